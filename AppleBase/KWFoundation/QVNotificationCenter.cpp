#include "QVNotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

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
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        post(name, userInfo);
        return;
    }
    QMetaObject::invokeMethod(app, [name, userInfo] { QVNotificationCenter::defaultCenter().post(name, userInfo); },
                              Qt::QueuedConnection);
}
