#include "QVUserDefaults.h"

#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace {
QMutex s_mutex;
}

QVUserDefaults &QVUserDefaults::standardUserDefaults()
{
    static QVUserDefaults defaults;
    return defaults;
}

QVUserDefaults::QVUserDefaults() = default;

QSettings &QVUserDefaults::settings() const
{
    // The path is formed on first use so that a test can point XDG_CONFIG_HOME elsewhere first.
    static QSettings s(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                           .filePath(QStringLiteral("Quorva/Quorva.conf")),
                       QSettings::IniFormat);
    return s;
}

QVariant QVUserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&s_mutex);
    return settings().value(key);
}

QString QVUserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() != QMetaType::QString)
        return {};
    return v.toString();
}

qint64 QVUserDefaults::integerForKey(const QString &key) const
{
    return objectForKey(key).toLongLong();
}

bool QVUserDefaults::boolForKey(const QString &key) const
{
    return objectForKey(key).toBool();
}

bool QVUserDefaults::hasKey(const QString &key) const
{
    QMutexLocker lock(&s_mutex);
    return settings().contains(key);
}

void QVUserDefaults::setObject(const QVariant &value, const QString &key)
{
    QMutexLocker lock(&s_mutex);
    if (!value.isValid())
        settings().remove(key);
    else
        settings().setValue(key, value);
}

void QVUserDefaults::removeObjectForKey(const QString &key)
{
    QMutexLocker lock(&s_mutex);
    settings().remove(key);
}

bool QVUserDefaults::synchronize()
{
    QMutexLocker lock(&s_mutex);
    settings().sync();
    return settings().status() == QSettings::NoError;
}
