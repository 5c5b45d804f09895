#pragma once

#include "KWNotification.h"
#include "KWNotificationCenterDelegate.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class QThread;

// In-process timers at fixed times of day (the daily plan and review prompts, the noon and
// midnight refreshes, and their snoozes). Code schedules records with a delivery date; one worker
// thread hands every due record to the delegate on the main thread.
//
// The worker sleeps until the earliest date in the list or until the list changes, never longer
// than maxSleepMilliseconds, so a jump of the wall clock (a suspended computer, a changed time)
// is noticed soon; it does not poll while nothing is due. Dates are compared with QVDate::now(),
// so a fixed test clock applies; clockDidChange() makes the worker look again at once.
//
// A record is due when its date is not later than now. Records due at the same check are
// delivered one after the other in the order they were scheduled. Delivery is queued to the
// centre's thread (the main thread) and not awaited, so the delegate may schedule or remove
// records from within it. A record taken by the worker is delivered even if the list is emptied
// before the main thread gets to it.
//
// The centre is a QObject of the main thread. The scheduling operations may be called from any
// thread; the list is guarded by one lock that is never held while sleeping or delivering.
class KWNotificationCenter : public QObject
{
    Q_OBJECT
public:
    // The shared centre, made (and its worker started) on first use. Its worker is stopped when
    // the application object is destroyed.
    static KWNotificationCenter &sharedInstance();

    // A centre of one's own with a running worker; the destructor stops and joins it.
    KWNotificationCenter();
    ~KWNotificationCenter() override;
    KWNotificationCenter(const KWNotificationCenter &) = delete;
    KWNotificationCenter &operator=(const KWNotificationCenter &) = delete;

    // Not owned; the owner clears it (nullptr) before it goes. Read on the main thread at each
    // delivery.
    void setDelegate(KWNotificationCenterDelegate *delegate) { m_delegate.store(delegate); }
    KWNotificationCenterDelegate *delegate() const { return m_delegate.load(); }

    // Appends the record to the list. A null record or one without a delivery date is ignored.
    // The same record may be appended more than once; it is delivered once. The worker reads the
    // record's date while it waits, so to move a record, remove it, change it and schedule it again.
    void scheduleNotification(const KWNotificationPtr &notification);
    // Removes every record of that kind.
    void removeScheduledNotificationsWithType(qint32 notificationType);
    // Empties the list (at sign-out).
    void removeAllScheduledNotifications();
    // The records waiting, in the order they were scheduled.
    QList<KWNotificationPtr> scheduledNotifications() const;

    // Makes the worker compare the list with the clock again now.
    void clockDidChange();

    // Stops the worker and waits for it to end. Records still waiting are kept but never
    // delivered. Called at shutdown; further calls do nothing.
    void shutdown();
    bool isWorking() const;

    // The longest the worker sleeps while records wait.
    static constexpr qint64 maxSleepMilliseconds = 10000;

private:
    void startWorker();
    void workerLoop();
    void deliver(const KWNotificationPtr &notification);

    std::atomic<KWNotificationCenterDelegate *> m_delegate{nullptr};
    mutable QMutex m_lock;              // guards m_list and m_working
    QWaitCondition m_changed;           // the list, the clock or the working flag changed
    QList<KWNotificationPtr> m_list;
    bool m_working = false;
    std::unique_ptr<QThread> m_worker;
};
