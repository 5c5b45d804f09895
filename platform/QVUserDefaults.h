#pragma once

#include <QString>
#include <QVariant>

class QSettings;

// The application's user defaults: one domain shared by every account used on this computer,
// kept by QSettings in $XDG_CONFIG_HOME/Quorva/Quorva.conf. Values are QVariants; an absent key
// reads as an invalid QVariant. Use on the main thread, except for the log state, which the log
// writer reads and writes at opening and closing.
class QVUserDefaults
{
public:
    static QVUserDefaults &standardUserDefaults();

    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;       // null QString when absent or not text
    qint64 integerForKey(const QString &key) const;       // 0 when absent
    bool boolForKey(const QString &key) const;            // false when absent
    bool hasKey(const QString &key) const;

    void setObject(const QVariant &value, const QString &key);   // an invalid value removes the key
    void removeObjectForKey(const QString &key);
    bool synchronize();                                          // writes to disk; true on success

private:
    QVUserDefaults();
    QSettings &settings() const;
};
