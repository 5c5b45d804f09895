#pragma once

#include <QString>
#include <QtGlobal>

// Where QVSettings reads and writes: the signed-in account's display fields and the settings
// store of this computer. The engine installs its source at start-up (QVInstallServices) with
// QVSettings::setSource.
class QVSettingsSource
{
public:
    virtual ~QVSettingsSource() = default;

    // The account's date format, time format (12, 24, or 0 when unset) and week start. The
    // setters change the account and save it.
    virtual QString dateFormat() const = 0;
    virtual void setDateFormat(const QString &format) = 0;
    virtual qint64 timeFormat() const = 0;
    virtual void setTimeFormat(qint64 format) = 0;
    virtual QString weekStart() const = 0;

    // The settings store: whether it holds a value under the key, the value as an integer (0 for
    // none), and writing an integer through to the store's file.
    virtual bool hasSetting(const QString &key) const = 0;
    virtual qint64 integerSetting(const QString &key) const = 0;
    virtual void setIntegerSetting(qint64 value, const QString &key) = 0;
};
