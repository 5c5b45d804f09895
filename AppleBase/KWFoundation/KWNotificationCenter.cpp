#include "KWNotificationCenter.h"

#include "QVLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void shutdownSharedCenter()
{
    KWNotificationCenter::sharedInstance().shutdown();
}

} // namespace

KWNotificationCenter &KWNotificationCenter::sharedInstance()
{
    static KWNotificationCenter center;
    // Stop the worker while the application object still stands, before its queue goes away.
    static const bool routineAdded = [] {
        qAddPostRoutine(shutdownSharedCenter);
        return true;
    }();
    Q_UNUSED(routineAdded);
    return center;
}

KWNotificationCenter::KWNotificationCenter()
{
    // Deliveries are queued to this object, so it belongs to the main thread wherever it is made.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && thread() != app->thread())
        moveToThread(app->thread());
    startWorker();
}

KWNotificationCenter::~KWNotificationCenter()
{
    shutdown();
}

void KWNotificationCenter::startWorker()
{
    QMutexLocker locker(&m_lock);
    if (m_working)
        return;
    m_working = true;
    m_worker.reset(QThread::create([this] { workerLoop(); }));
    m_worker->setObjectName(QStringLiteral("notificationCenterQueque"));
    m_worker->start();
}

void KWNotificationCenter::shutdown()
{
    {
        QMutexLocker locker(&m_lock);
        m_working = false;
        m_changed.wakeAll();
    }
    if (m_worker) {
        if (m_worker->isRunning() && QThread::currentThread() == m_worker.get()) {
            QVLogAssert(QStringLiteral("KWNotificationCenter::shutdown called from its own worker"));
            return;
        }
        m_worker->wait();
        m_worker.reset();
    }
}

bool KWNotificationCenter::isWorking() const
{
    QMutexLocker locker(&m_lock);
    return m_working;
}

void KWNotificationCenter::scheduleNotification(const KWNotificationPtr &notification)
{
    if (!notification || notification->deliveryDate().isNull())
        return;
    QMutexLocker locker(&m_lock);
    m_list.append(notification);
    m_changed.wakeAll();
}

void KWNotificationCenter::removeScheduledNotificationsWithType(qint32 notificationType)
{
    QMutexLocker locker(&m_lock);
    m_list.removeIf([notificationType](const KWNotificationPtr &n) {
        return n->notificationType() == notificationType;
    });
    m_changed.wakeAll();
}

void KWNotificationCenter::removeAllScheduledNotifications()
{
    QMutexLocker locker(&m_lock);
    m_list.clear();
    m_changed.wakeAll();
}

QList<KWNotificationPtr> KWNotificationCenter::scheduledNotifications() const
{
    QMutexLocker locker(&m_lock);
    return m_list;
}

void KWNotificationCenter::clockDidChange()
{
    QMutexLocker locker(&m_lock);
    m_changed.wakeAll();
}

void KWNotificationCenter::workerLoop()
{
    QMutexLocker locker(&m_lock);
    while (m_working) {
        if (m_list.isEmpty()) {
            m_changed.wait(&m_lock);
            continue;
        }

        const double now = QVDate::now().timeIntervalSince1970();
        KWNotificationPtr due;
        double earliest = std::numeric_limits<double>::infinity();
        for (const KWNotificationPtr &n : std::as_const(m_list)) {
            const double when = n->deliveryDate().timeIntervalSince1970();
            if (when <= now) {
                due = n;
                break;
            }
            earliest = std::min(earliest, when);
        }

        if (due) {
            m_list.removeAll(due);
            locker.unlock();
            QMetaObject::invokeMethod(this, [this, due] { deliver(due); }, Qt::QueuedConnection);
            locker.relock();
            continue;
        }

        const double waitMs = std::ceil((earliest - now) * 1000.0);
        const qint64 sleepMs = std::clamp<qint64>(waitMs > double(maxSleepMilliseconds) ? maxSleepMilliseconds
                                                                                     : qint64(waitMs),
                                                  1, maxSleepMilliseconds);
        m_changed.wait(&m_lock, QDeadlineTimer(sleepMs));
    }
}

void KWNotificationCenter::deliver(const KWNotificationPtr &notification)
{
    if (KWNotificationCenterDelegate *d = m_delegate.load())
        d->notificationCenterDeliverNotification(this, notification);
}
