/*
 * Keeps the list of coming reminders and hands each one over when its minute has come. Changes to
 * a single task edit the list directly, while repeating tasks cause a full rebuild from the
 * generator; both are done under the schedule lock and then arm a one-shot timer for the earliest
 * due plan. The timer's check moves due plans out of the list, releases the lock and only then
 * delivers them to the delegate and the signal. A rebuild that finds the lock taken leaves a flag,
 * and the release of the lock queues the rebuild again.
 */
#include "QVRemindersManager.h"

#include "QVDesktopNotifications.h"
#include "QVLog.h"
#include "QVRemindersGenerator.h"
#include "Task.h"

#include <QMetaObject>
#include <algorithm>

namespace {

// Plans are one when they name the same task, instance and fire date (to the second); the start,
// title and text may differ between two generations of the same plan.
bool samePlan(const QVReminderScheduleInfo &a, const QVReminderScheduleInfo &b)
{
    return a.taskId() == b.taskId() && a.taskRepNo() == b.taskRepNo()
        && qint64(a.fireDate().timeIntervalSince1970()) == qint64(b.fireDate().timeIntervalSince1970());
}

// The first instant at which the plan counts as due: its fire date, or the next whole minute when
// it has seconds.
double dueAt(const QVReminderScheduleInfo &plan)
{
    // This must agree with checkReminders, which compares fire dates with the current time cut to
    // the minute: a plan for 10:05:20 isn't due at 10:05:40, as that counts as 10:05:00, but is at
    // 10:06:00.
    const QVDate minute = plan.fireDate().ymdhm();
    const double seconds = minute.timeIntervalSince1970();
    return plan.fireDate().timeIntervalSince1970() > seconds ? seconds + 60 : seconds;
}

} // namespace

QVRemindersManager::QVRemindersManager(QObject *parent) : QObject(parent)
{
    // Each check arms the next one itself, with a delay worked out from the plans at that time.
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_checkTimer, &QTimer::timeout, this, &QVRemindersManager::checkReminders);
}

QVRemindersManager::~QVRemindersManager() = default;

void QVRemindersManager::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

bool QVRemindersManager::usesDesktopNotifications() const
{
    QVDesktopNotifications &notifications = m_notifications ? *m_notifications : QVDesktopNotifications::instance();
    return notifications.isAvailable();
}

void QVRemindersManager::start()
{
    // Set before the rebuild, because armCheck does nothing while the manager isn't running.
    m_running = true;
    updateReminders();
}

void QVRemindersManager::stop()
{
    // The plans stay in the list and can still be changed; they just aren't checked until the next
    // start.
    m_running = false;
    m_checkTimer.stop();
    m_nextCheck = {};
}

// ---- Routing ----

void QVRemindersManager::scheduleTaskReminders(const TaskPtr &task)
{
    // The single-task path handles one instance only, so a change to a repeating task rebuilds the
    // whole schedule. A null task goes to the single path, which ignores it.
    if (task && task->hasRepeater())
        updateReminders();
    else
        scheduleSingle(task);
}

void QVRemindersManager::updateTaskReminders(const TaskPtr &task)
{
    if (task && task->hasRepeater())
        updateReminders();
    else
        updateSingle(task);
}

void QVRemindersManager::cancelTaskReminders(const TaskPtr &task)
{
    if (task && task->hasRepeater())
        updateReminders();
    else
        cancelSingle(task);
}

// ---- The schedule ----

void QVRemindersManager::lockSchedule()
{
    m_lock.lock();
}

bool QVRemindersManager::tryLockSchedule()
{
    return m_lock.tryLock();
}

void QVRemindersManager::unlockSchedule()
{
    m_lock.unlock();
    if (m_rebuildPending) {
        // Not from inside the holder's own call.
        QMetaObject::invokeMethod(this, [this] {
            // Asked again when the queued call runs, since another rebuild may have cleared the
            // flag by then; several releases thus lead to one rebuild.
            if (m_rebuildPending)
                updateReminders();
        }, Qt::QueuedConnection);
    }
}

void QVRemindersManager::updateReminders()
{
    // Generated before the lock is tried, so the lock isn't held during that work. If the lock is
    // taken, this list is dropped and the later rebuild makes a new one.
    const QList<QVReminderScheduleInfo> plans = QVRemindersGenerator::sortedReminderScheduleInfos();
    if (!tryLockSchedule()) {
        m_rebuildPending = true;
        return;
    }
    m_rebuildPending = false;
    // Plans that are past their fire date but not yet due (10:05:20 before 10:06:00) are no
    // longer generated: they stay until the check hands them over.
    const double now = (m_clock ? m_clock() : QVDate::now()).timeIntervalSince1970();
    QList<QVReminderScheduleInfo> waiting;
    for (const QVReminderScheduleInfo &plan : std::as_const(m_plans)) {
        if (plan.fireDate().timeIntervalSince1970() <= now)
            waiting.append(plan);
    }
    // The waiting plans go back first: they can't be cut off by the cap in scheduleReminders,
    // though they count towards it.
    cancelAllNotifications();
    for (const QVReminderScheduleInfo &plan : std::as_const(waiting))
        scheduleNotification(plan);
    scheduleReminders(plans);
    m_lock.unlock();
    armCheck();
    Q_EMIT scheduleChanged();
}

void QVRemindersManager::scheduleReminders(const QList<QVReminderScheduleInfo> &plans)
{
    const bool capped = !usesDesktopNotifications();
    for (const QVReminderScheduleInfo &plan : plans) {
        // Without desktop notifications the list stops at MaxPolledPlans and the rest of the given
        // order is left out. The rebuild after each delivery fills the freed places.
        if (capped && m_plans.size() >= MaxPolledPlans)
            break;
        scheduleNotification(plan);
    }
}

bool QVRemindersManager::scheduleNotification(const QVReminderScheduleInfo &plan)
{
    const bool known = std::any_of(m_plans.cbegin(), m_plans.cend(),
                                   [&plan](const QVReminderScheduleInfo &each) { return samePlan(each, plan); });
    // The plan already listed wins, so its title and text stay even when the new one differs in
    // them.
    if (known)
        return false;
    m_plans.append(plan);
    return true;
}

void QVRemindersManager::cancelAllNotifications()
{
    m_plans.clear();
}

void QVRemindersManager::scheduleSingle(const TaskPtr &task)
{
    if (!task || task->reminders().isEmpty())
        return;
    const QList<QVReminderScheduleInfo> plans = QVRemindersGenerator::validReminderScheduleInfosOf(task);
    lockSchedule();
    for (const QVReminderScheduleInfo &plan : plans)
        scheduleNotification(plan);
    unlockSchedule();
    armCheck();
    Q_EMIT scheduleChanged();
}

void QVRemindersManager::cancelSingle(const TaskPtr &task)
{
    if (!task || task->hasRepeater())
        return;
    lockSchedule();
    const QString uuid = task->uuid();
    const QString repeatNo = task->repeatNo();
    // Both the task and the instance number must match, so plans of other instances of the same
    // task stay. The change signal follows even when nothing matched.
    m_plans.removeIf([&](const QVReminderScheduleInfo &plan) {
        return plan.taskId() == uuid && plan.taskRepNo() == repeatNo;
    });
    unlockSchedule();
    armCheck();
    Q_EMIT scheduleChanged();
}

void QVRemindersManager::updateSingle(const TaskPtr &task)
{
    if (!task)
        return;
    // The old plans go first: a plan with a changed fire date counts as a different one, so the
    // former time would otherwise stay and fire as well.
    cancelSingle(task);
    // For a task in one of these states the update ends as a plain cancel.
    if (task->hidden().isValid() || task->deleted().isValid() || task->trashed().isValid()
        || task->completed().isValid())
        return;
    scheduleSingle(task);
}

// ---- Checks ----

void QVRemindersManager::checkReminders()
{
    m_nextCheck = {};
    const double minute = (m_clock ? m_clock() : QVDate::now()).ymdhm().timeIntervalSince1970();
    if (!tryLockSchedule()) {
        // The holder's release arms the next check.
        armCheck();
        return;
    }
    QList<QVReminderScheduleInfo> due;
    // Due plans leave the list while the lock is held, so a later check can't deliver them twice.
    m_plans.removeIf([&](const QVReminderScheduleInfo &plan) {
        if (plan.fireDate().timeIntervalSince1970() > minute)
            return false;
        due.append(plan);
        return true;
    });
    unlockSchedule();
    // Delivered after the release, so a receiver that changes the schedule in response finds the
    // lock free.
    for (const QVReminderScheduleInfo &plan : std::as_const(due))
        deliver(plan);
    if (!due.isEmpty())
        updateReminders();
    else
        armCheck();
}

void QVRemindersManager::deliver(const QVReminderScheduleInfo &plan)
{
    if (m_delegate)
        m_delegate->didFireReminder(plan);
    Q_EMIT reminderFired(plan);
}

void QVRemindersManager::armCheck()
{
    if (!m_running)
        return;
    const double now = (m_clock ? m_clock() : QVDate::now()).timeIntervalSince1970();
    // The wait never exceeds one interval, even with no plans, so a change of the system clock is
    // noticed by the next check at the latest.
    double next = now + CheckIntervalMilliseconds / 1000.0;
    for (const QVReminderScheduleInfo &plan : std::as_const(m_plans))
        next = std::min(next, dueAt(plan));
    // An overdue plan would give a negative delay; it is raised to zero, and the check runs as
    // soon as the event loop is reached.
    next = std::max(next, now);
    m_nextCheck = QVDate::fromTimeIntervalSince1970(next);
    // Rounded up so that the timer isn't set short of the due time: 12.3404 seconds become 12341
    // ms. A check a fraction too early would still see the previous minute and find nothing due.
    m_checkTimer.start(int(std::ceil((next - now) * 1000)));
}
