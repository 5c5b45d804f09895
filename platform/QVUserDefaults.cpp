#include "QVUserDefaults.h"

#include "QVStandardPaths.h"

#include <QDir>
#include <QFileInfo>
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

namespace {

// The defaults name the last account, its user id, the hosts and the trusted certificates: like
// the data folder, they are the user's alone. The file is made private before QSettings first
// writes it (a rewrite keeps the permissions of the file it replaces); one an earlier version
// left readable to others is narrowed.
QString privateSettingsFile()
{
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                             .filePath(QStringLiteral("Quorva/Quorva.conf"));
    if (!QVStandardPaths::makePrivateDirectory(QFileInfo(path).absolutePath())
        || !QVStandardPaths::makePrivateFile(path))
        qWarning("The settings file %s could not be made private", qPrintable(path));
    return path;
}

} // namespace

QSettings &QVUserDefaults::settings() const
{
    // The path is formed on first use so that a test can point XDG_CONFIG_HOME elsewhere first.
    static QSettings s(privateSettingsFile(), QSettings::IniFormat);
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
