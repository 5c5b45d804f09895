/*
 * Keeps a list of dated records and hands those that have come due to a delegate, driven by one
 * single-shot timer. Each change to the list is made under the lock and then followed by
 * setTimer() on the centre's own thread, because a QTimer may only be started or stopped there.
 * When the timer fires, checkList() takes the due records out, delivers them with the lock
 * released and sets the timer again. Shutting down clears m_working, which every later step checks
 * before it starts the timer or delivers.
 */
#include "KWNotificationCenter.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

void shutdownSharedCenter()
{
    KWNotificationCenter::sharedInstance().shutdown();
}

} // namespace

KWNotificationCenter &KWNotificationCenter::sharedInstance()
{
    static KWNotificationCenter center;
    // Stop the timer while the application object still stands, before its event loop goes away.
    static const bool routineAdded = [] {
        // Qt runs post routines from the destructor of the application object, whereas the static
        // centre itself is destroyed only at program exit. The static flag registers the routine
        // once.
        qAddPostRoutine(shutdownSharedCenter);
        return true;
    }();
    Q_UNUSED(routineAdded);
    return center;
}

KWNotificationCenter::KWNotificationCenter()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &KWNotificationCenter::checkList);
    // Deliveries run in this object's event loop, so it belongs to the main thread wherever it is
    // made; the timer, its child, moves along.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && thread() != app->thread())
        moveToThread(app->thread());
}

KWNotificationCenter::~KWNotificationCenter()
{
    shutdown();
}

// A queued step runs later, so it must read the state afresh under the lock instead of relying on
// what the caller saw.
void KWNotificationCenter::onCentreThread(void (KWNotificationCenter::*step)())
{
    if (QThread::currentThread() == thread())
        (this->*step)();
    else
        QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
}

void KWNotificationCenter::shutdown()
{
    {
        // The block ends before setTimer() is called, here and in the methods below, because
        // setTimer() takes the same lock and QMutex is not recursive: holding it across a direct
        // call would deadlock.
        QMutexLocker locker(&m_lock);
        m_working = false;
    }
    onCentreThread(&KWNotificationCenter::setTimer);
}

bool KWNotificationCenter::isWorking() const
{
    QMutexLocker locker(&m_lock);
    return m_working;
}

qint64 KWNotificationCenter::nextCheckMilliseconds() const
{
    // This is the full interval the timer was started with, not the time still left of it.
    return m_timer.isActive() ? m_timer.interval() : -1;
}

void KWNotificationCenter::scheduleNotification(const KWNotificationPtr &notification)
{
    if (!notification || notification->deliveryDate().isNull())
        return;
    {
        QMutexLocker locker(&m_lock);
        m_list.append(notification);
    }
    onCentreThread(&KWNotificationCenter::setTimer);
}

void KWNotificationCenter::removeScheduledNotificationsWithType(qint32 notificationType)
{
    {
        QMutexLocker locker(&m_lock);
        m_list.removeIf([notificationType](const KWNotificationPtr &n) {
            return n->notificationType() == notificationType;
        });
    }
    onCentreThread(&KWNotificationCenter::setTimer);
}

void KWNotificationCenter::removeScheduledNotificationsWithType(qint32 notificationType, const QVariant &userData)
{
    {
        QMutexLocker locker(&m_lock);
        m_list.removeIf([&](const KWNotificationPtr &n) {
            return n->notificationType() == notificationType && n->userData() == userData;
        });
    }
    onCentreThread(&KWNotificationCenter::setTimer);
}

void KWNotificationCenter::removeAllScheduledNotifications()
{
    {
        QMutexLocker locker(&m_lock);
        m_list.clear();
    }
    onCentreThread(&KWNotificationCenter::setTimer);
}

QList<KWNotificationPtr> KWNotificationCenter::scheduledNotifications() const
{
    QMutexLocker locker(&m_lock);
    // The returned list is a copy that later changes to m_list do not affect, but its pointers
    // still lead to the centre's own records.
    return m_list;
}

void KWNotificationCenter::clockDidChange()
{
    onCentreThread(&KWNotificationCenter::checkSoon);
}

void KWNotificationCenter::checkSoon()
{
    // A zero wait makes checkList() run from the event loop, so a clock change never delivers from
    // inside the caller.
    if (isWorking())
        m_timer.start(0);
}

void KWNotificationCenter::setTimer()
{
    double waitMilliseconds = 0;
    {
        QMutexLocker locker(&m_lock);
        if (!m_working || m_list.isEmpty()) {
            locker.unlock();
            m_timer.stop();
            return;
        }
        double earliest = m_list.first()->deliveryDate().timeIntervalSince1970();
        for (const KWNotificationPtr &n : std::as_const(m_list))
            earliest = std::min(earliest, n->deliveryDate().timeIntervalSince1970());
        // Rounding up keeps the timer from firing just before the date: 12.3 ms become 13. A date
        // already past gives a negative wait, which the clamp below turns into 0.
        waitMilliseconds = std::ceil((earliest - QVDate::now().timeIntervalSince1970()) * 1000.0);
    }
    // The clamp comes before the conversion, so a date far ahead cannot overflow the int. A record
    // due in 25 s gives waits of about 10, 10 and 5 s, the first two looks finding nothing due.
    m_timer.start(int(std::clamp(waitMilliseconds, 0.0, double(maxSleepMilliseconds))));
}

void KWNotificationCenter::checkList()
{
    QList<KWNotificationPtr> due;
    {
        QMutexLocker locker(&m_lock);
        // A timeout may already be on its way when another thread calls shutdown(), so the flag is
        // checked here as well.
        if (!m_working)
            return;
        const double now = QVDate::now().timeIntervalSince1970();
        for (const KWNotificationPtr &n : std::as_const(m_list)) {
            // The list compares pointers, so a record scheduled twice enters `due` once, and the
            // removal below takes out both entries.
            if (n->deliveryDate().timeIntervalSince1970() <= now && !due.contains(n))
                due.append(n);
        }
        m_list.removeIf([&due](const KWNotificationPtr &n) { return due.contains(n); });
    }
    for (const KWNotificationPtr &n : std::as_const(due))
        deliver(n);
    // Runs after the deliveries, so it also counts records the delegate scheduled or removed
    // meanwhile.
    setTimer();
    Q_EMIT listChecked();
}

void KWNotificationCenter::deliver(const KWNotificationPtr &notification)
{
    // The delegate is loaded anew for each record. If it is cleared halfway through a round, the
    // remaining records are dropped, as they have already left the list.
    if (KWNotificationCenterDelegate *d = m_delegate.load())
        d->notificationCenterDeliverNotification(this, notification);
}
