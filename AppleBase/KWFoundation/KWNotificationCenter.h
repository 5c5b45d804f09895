#pragma once

#include "KWNotification.h"
#include "KWNotificationCenterDelegate.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>

// In-process timers at fixed times of day (the daily plan and review prompts, the noon and
// midnight refreshes, and their snoozes). Code schedules records with a delivery date; the centre
// hands every due record to the delegate from its thread's event loop (the main thread).
//
// One single-shot timer is set for the earliest date in the list, never longer than
// maxSleepMilliseconds, so a jump of the wall clock (a suspended computer, a changed time) is
// noticed soon; it is set again whenever the list changes and stopped while the list is empty,
// so nothing polls while nothing waits. Dates are compared with QVDate::now(), so a fixed test
// clock applies; clockDidChange() makes the centre look again at once.
//
// A record is due when its date is not later than now. Each look at the list takes every due
// record out of it and then delivers them one after the other in the order they were scheduled.
// Delivery calls the delegate directly, with no lock held, so the delegate may schedule or remove
// records from within it; a record taken at the same look is delivered even when the delegate
// removes it or empties the list first. Scheduling never delivers from within the call: a record
// that is due already goes at the next turn of the event loop.
//
// The centre is a QObject of the main thread wherever it is made. The scheduling operations may
// be called from any thread: the list is guarded by one lock, never held while delivering, and
// the timer is set on the centre's thread (queued there from other threads).
class KWNotificationCenter : public QObject
{
    Q_OBJECT
public:
    // The shared centre, made on first use. It stops when the application object is destroyed.
    static KWNotificationCenter &sharedInstance();

    // A centre of one's own, working from the start; the destructor stops it.
    KWNotificationCenter();
    ~KWNotificationCenter() override;
    KWNotificationCenter(const KWNotificationCenter &) = delete;
    KWNotificationCenter &operator=(const KWNotificationCenter &) = delete;

    // Not owned; the owner clears it (nullptr) before it goes. Read at each delivery.
    void setDelegate(KWNotificationCenterDelegate *delegate) { m_delegate.store(delegate); }
    KWNotificationCenterDelegate *delegate() const { return m_delegate.load(); }

    // Appends the record to the list. A null record or one without a delivery date is ignored.
    // The same record may be appended more than once; it is delivered once. The centre reads the
    // record's date at each look, so to move a record, remove it, change it and schedule it again.
    void scheduleNotification(const KWNotificationPtr &notification);
    // Removes every record of that kind.
    void removeScheduledNotificationsWithType(qint32 notificationType);
    // Removes every record of that kind that carries `userData` (an invalid QVariant: the records
    // made without any).
    void removeScheduledNotificationsWithType(qint32 notificationType, const QVariant &userData);
    // Empties the list (at sign-out).
    void removeAllScheduledNotifications();
    // The records waiting, in the order they were scheduled.
    QList<KWNotificationPtr> scheduledNotifications() const;

    // Makes the centre compare the list with the clock again, at the next turn of its event loop.
    void clockDidChange();

    // Stops the centre: records still waiting are kept but never delivered. Called at shutdown;
    // further calls do nothing.
    void shutdown();
    bool isWorking() const;

    // The wait the timer was last set to while it runs, in milliseconds; -1 while nothing is set
    // (an empty list, or after shutdown). On the centre's thread.
    qint64 nextCheckMilliseconds() const;

    // The longest the timer waits while records wait.
    static constexpr qint64 maxSleepMilliseconds = 10000;

Q_SIGNALS:
    // After each look at the list, once its deliveries are done.
    void listChecked();

private:
    // Run on the centre's thread: at once when called there, otherwise queued to it.
    void onCentreThread(void (KWNotificationCenter::*step)());
    // Sets the timer for the earliest record, or stops it.
    void setTimer();
    void checkSoon();
    void checkList();
    void deliver(const KWNotificationPtr &notification);

    std::atomic<KWNotificationCenterDelegate *> m_delegate{nullptr};
    mutable QMutex m_lock;   // guards m_list and m_working
    QList<KWNotificationPtr> m_list;
    bool m_working = true;
    QTimer m_timer{this};
};
