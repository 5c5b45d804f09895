/*
 * Turns each post into one notified() signal of a single shared object.
 */
#include "QVNotificationCenter.h"

#include "KWMainThread.h"

QVNotificationCenter &QVNotificationCenter::defaultCenter()
{
    static QVNotificationCenter center;
    return center;
}

QVNotificationCenter::QVNotificationCenter() = default;

void QVNotificationCenter::post(const QString &name, const QVariantMap &userInfo)
{
    Q_EMIT notified(name, userInfo);
}

void QVNotificationCenter::postOnMainThread(const QString &name, const QVariantMap &userInfo)
{
    // Name and details are captured by copy, as a queued post may run after the caller has
    // returned.
    KWRunOnMainThread([name, userInfo] { QVNotificationCenter::defaultCenter().post(name, userInfo); });
}
