#pragma once

#include "QVReminderScheduleInfo.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class Task;
class QVDesktopNotifications;

// Told of each planned reminder that falls due, on the main thread.
class QVReminderDelegate
{
public:
    virtual ~QVReminderDelegate() = default;
    virtual void didFireReminder(const QVReminderScheduleInfo &info) = 0;
};

// Keeps the planned reminders of the signed-in user's tasks (from QVRemindersGenerator) and hands
// each to the delegate when it falls due. The program keeps the plans itself in both ways of
// showing them: the desktop's notification service cannot hold a notification for later, and
// without one the program shows its own panels.
//
// A plan is due once its fire date is not later than the current time cut to the minute: 10:05:00
// fires from 10:05:00, 10:05:20 from 10:06:00. The check runs at each plan's due minute and at
// least every 10 seconds, so a plan whose time passed while the computer slept (or the clock was
// changed) fires once, at the next check. Each due plan is handed over once, then the schedule is
// rebuilt.
//
// No plan is kept twice: plans with the same task uuid, repeat number and fire date are one.
// The schedule is guarded by one lock; a whole rebuild that finds it held runs as soon as the
// holder releases it. Main thread only.
class QVRemindersManager : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QVDate()>;
    using TaskPtr = std::shared_ptr<Task>;

    // The most plans a rebuild keeps while the program shows its own panels.
    static constexpr qsizetype MaxPolledPlans = 64;
    static constexpr int CheckIntervalMilliseconds = 10 * 1000;

    explicit QVRemindersManager(QObject *parent = nullptr);
    ~QVRemindersManager() override;

    void setDelegate(QVReminderDelegate *delegate) { m_delegate = delegate; }
    // The time the checks read (QVDate::now unless set).
    void setClock(Clock clock);
    // Where the service is asked about (the process-wide instance unless set); not owned.
    void setNotifications(QVDesktopNotifications *notifications) { m_notifications = notifications; }
    // Whether the desktop shows notifications (asked on every call).
    bool usesDesktopNotifications() const;

    // Starts the checks (at start of the signed-in state) and stops them.
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // ---- What the rule services ask, routed: a repeating task rebuilds the whole schedule ----
    void scheduleTaskReminders(const TaskPtr &task);
    void updateTaskReminders(const TaskPtr &task);
    void cancelTaskReminders(const TaskPtr &task);

    // Rebuilds the whole schedule from the generator.
    void updateReminders();
    // Adds the planned reminders of one task (a task without reminders changes nothing).
    void scheduleSingle(const TaskPtr &task);
    // Removes the plans of one task, then plans it again unless it is hidden, deleted, trashed or
    // completed.
    void updateSingle(const TaskPtr &task);
    // Removes the plans of one task or instance; a repeating task is left alone.
    void cancelSingle(const TaskPtr &task);
    // Removes every plan.
    void cancelAllNotifications();
    // Adds plans in order (at most MaxPolledPlans in all without a notification service).
    void scheduleReminders(const QList<QVReminderScheduleInfo> &plans);
    // One check: hands over the due plans, then rebuilds when any was due.
    void checkReminders();

    // The schedule's lock. A rebuild asked for while it is held runs once it is released.
    void lockSchedule();
    bool tryLockSchedule();
    void unlockSchedule();

    QList<QVReminderScheduleInfo> scheduledNotifications() const { return m_plans; }
    // When the next check runs (null when none is armed).
    QVDate nextCheck() const { return m_nextCheck; }

Q_SIGNALS:
    // A plan fell due (after the delegate was told).
    void reminderFired(const QVReminderScheduleInfo &info);
    void scheduleChanged();

private:
    bool scheduleNotification(const QVReminderScheduleInfo &plan);
    void armCheck();
    void deliver(const QVReminderScheduleInfo &plan);

    QList<QVReminderScheduleInfo> m_plans;
    QMutex m_lock;
    bool m_rebuildPending = false;
    QVReminderDelegate *m_delegate = nullptr;
    QVDesktopNotifications *m_notifications = nullptr;
    Clock m_clock;
    QTimer m_checkTimer;
    QVDate m_nextCheck;
    bool m_running = false;
};
