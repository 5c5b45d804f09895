/*
 * Works out which pop-up reminders are still to fire, for the whole database or for one task.
 * Repeating tasks are first expanded into unsaved Task objects, one for each day ahead on which
 * the rule matches and no stored row stands for the occurrence; after that they are handled like
 * plain tasks. The whole plan is sorted by time and cut to MaxScheduled, while the plan for one
 * task is bounded by isInOneWeek() and freed of duplicates. Expanding needs a current database and
 * yields nothing without one.
 */
#include "QVRemindersGenerator.h"

#include "LegacyRepeater.h"
#include "QVDBTask.h"
#include "QVDateCalendar.h"
#include "QVDatabase.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVSettings.h"
#include "QVStringFormat.h"

#include <QSet>
#include <algorithm>

namespace {

// The same local time of day as `date`, on the day that lies as many calendar days after `toDay`
// as `date`'s day lies after `fromDay` (fractions of a second kept).
QVDate movedByCalendarDays(const QVDate &date, const QVDate &fromDay, const QVDate &toDay)
{
    // Adding calendar days instead of seconds keeps 09:00 at 09:00 when the clocks change in
    // between.
    return QVDateAddingCalendarDays(date, fromDay.differenceInDaysTo(toDay));
}

// The account's date format, with its time format unless all-day.
QString formatWithAccountSettings(const QVDate &date, bool allday)
{
    QString pattern = QVSettings::getDateFormatYearMonthDay();
    if (!allday)
        pattern += QLatin1Char(' ') + QVSettings::getTimeFormatHourMinute();
    return date.stringWithFormat(pattern);
}

bool firesAfterNow(const ReminderPtr &reminder, const QVDate &now)
{
    return reminder && reminder->isPopupMode() && QVDate::isAfter(reminder->time(), now);
}

} // namespace

QList<QVReminderScheduleInfo> QVRemindersGenerator::sortedReminderScheduleInfos()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!QVLogProcessError(database != nullptr))
        return {};
    QList<TaskPtr> tasks = database->dbTask().findNonRepeatTasksWithRemindersAfterTime(QVDate::now());
    const QList<TaskPtr> repeating = database->dbTask().findRepeatTasksWithReminders();
    for (const TaskPtr &task : repeating) {
        // Skips the walk over the days ahead, with its database lookups, for a task that has
        // nothing to fire.
        if (!task->reminders().isEmpty())
            tasks += firingVirtualInstancesOfRepeatTask(task);
    }

    QList<ReminderPtr> reminders = getValidRemindersFromTasks(tasks);
    // Sorting has to come before the cut below, so that the earliest reminders are the ones kept.
    // Being stable, it leaves reminders of the same instant in task order, plain tasks before
    // repeating ones.
    std::stable_sort(reminders.begin(), reminders.end(), [](const ReminderPtr &a, const ReminderPtr &b) {
        return a->time().timeIntervalSince1970() < b->time().timeIntervalSince1970();
    });

    QList<QVReminderScheduleInfo> infos;
    for (const ReminderPtr &reminder : std::as_const(reminders)) {
        // Counts the infos made, not the reminders visited, so a reminder whose task is not found
        // takes up no place.
        if (infos.size() >= MaxScheduled)
            break;
        if (const TaskPtr task = getTaskFrom(tasks, reminder->representedTaskId()))
            infos.append(scheduleInfoFromReminder(reminder, task));
    }
    return infos;
}

QList<QVReminderScheduleInfo> QVRemindersGenerator::validReminderScheduleInfosOf(const TaskPtr &task)
{
    if (!task)
        return {};
    // A repeating task is represented only by its computed occurrences, never by its own row; if
    // it has no legacyRepeater() the result is empty.
    const QList<TaskPtr> tasks = task->hasRepeater() ? firingVirtualInstancesOfRepeatTask(task) : QList<TaskPtr>{task};
    QList<QVReminderScheduleInfo> infos;
    QSet<QVReminderScheduleInfo> seen;
    for (const TaskPtr &each : tasks) {
        for (const QVReminderScheduleInfo &info : scheduleInfoOfTask(each)) {
            // Title and body do not count in the comparison, so two reminders of one occurrence at
            // the same instant give one info, the first met. The result keeps occurrence order and
            // is not sorted by time.
            if (seen.contains(info))
                continue;
            seen.insert(info);
            infos.append(info);
        }
    }
    return infos;
}

QList<ReminderPtr> QVRemindersGenerator::getValidRemindersFromTasks(const QList<TaskPtr> &tasks)
{
    // Read once, so that every reminder is measured against the same instant.
    const QVDate now = QVDate::now();
    QList<ReminderPtr> reminders;
    for (const TaskPtr &task : tasks) {
        if (!task)
            continue;
        for (const ReminderPtr &reminder : task->reminders()) {
            if (!firesAfterNow(reminder, now))
                continue;
            // The flat list no longer shows which task a reminder came from; this id is what
            // getTaskFrom() later uses to find it.
            reminder->setRepresentedTaskId(task->representedId());
            reminders.append(reminder);
        }
    }
    return reminders;
}

QList<QVReminderScheduleInfo> QVRemindersGenerator::scheduleInfoOfTask(const TaskPtr &task)
{
    QList<QVReminderScheduleInfo> infos;
    if (!task)
        return infos;
    const QVDate now = QVDate::now();
    for (const ReminderPtr &reminder : task->reminders()) {
        // The week limit applies only on this path; sortedReminderScheduleInfos() limits by number
        // instead.
        if (firesAfterNow(reminder, now) && reminder->time().isInOneWeek())
            infos.append(scheduleInfoFromReminder(reminder, task));
    }
    return infos;
}

QVReminderScheduleInfo QVRemindersGenerator::scheduleInfoFromReminder(const ReminderPtr &reminder, const TaskPtr &task)
{
    QVReminderScheduleInfo info;
    if (!reminder || !task)
        return info;
    // An occurrence carries the uuid of its repeating task, so only the repeat number set next
    // tells two occurrences apart.
    info.setTaskId(task->uuid());
    info.setTaskRepNo(task->repeatNo());
    info.setStartAt(task->startAt());
    info.setFireDate(reminder->time());
    info.setTitle(task->title());
    info.setInfo(formatTaskTimeInfoForReminder(task));
    return info;
}

QList<TaskPtr> QVRemindersGenerator::firingVirtualInstancesOfRepeatTask(const TaskPtr &task)
{
    QList<TaskPtr> instances;
    if (!task || !task->legacyRepeater())
        return instances;
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!QVLogProcessError(database != nullptr))
        return instances;
    const QVDate startDay = task->startAt().ymd();
    const LegacyRepeaterPtr rule = task->legacyRepeater();
    // Offset 0 is today and the last day checked is today + DaysAhead - 1. Today's occurrence is
    // included even if its reminders have passed; firesAfterNow() drops those later.
    for (int offset = 0; offset < DaysAhead; ++offset) {
        const QVDate checkDate = QVDate::daySinceToday(offset);
        const QString repeatNo = Task::getRepeatNo(checkDate);
        if (!rule->isValidRepeater(startDay, checkDate, rule->endsOn()))
            continue;
        // An occurrence that already has a row under this number gets no computed twin beside it.
        if (database->dbTask().isExisted(task->uuid(), repeatNo))
            continue;
        // A row made while the local day was another may stand for this occurrence under the
        // number of that day: its own reminders fire.
        const TaskPtr planned = makeVirtualTaskForReminder(task, repeatNo, checkDate);
        // The occurrence is built before this check because the lookup needs its moved start.
        // Without a valid start the lookup is skipped and the occurrence is kept.
        if (planned->startAt().isValid()
            && !database->dbTask().findInstancesOfOccurrence(task->uuid(), repeatNo, planned->startAt()).isEmpty())
            continue;
        instances.append(planned);
    }
    return instances;
}

TaskPtr QVRemindersGenerator::makeVirtualTaskForReminder(const TaskPtr &task, const QString &repeatNo,
                                                         const QVDate &checkDate)
{
    if (!task)
        return {};
    auto instance = std::make_shared<Task>();
    instance->setTitle(task->title());
    instance->setUuid(task->uuid());
    instance->setAllday(task->allday());
    instance->setRepeatNo(repeatNo);

    const QVDate startDay = task->startAt().ymd();
    const QVDate day = checkDate.ymd();
    // With no start day there is no distance to move by, so the instance is returned with only its
    // title, uuid, all-day flag and repeat number set.
    if (startDay.isNull() || day.isNull())
        return instance;
    instance->setStoredStartAt(movedByCalendarDays(task->startAt(), startDay, day));
    // The end moves by the start's distance, which keeps the span: a task from 3 May to 5 May,
    // repeated on 10 May, ends on 12 May.
    instance->setEndAt(movedByCalendarDays(task->endAt(), startDay, day));

    QList<ReminderPtr> reminders;
    for (const ReminderPtr &reminder : task->reminders()) {
        // Works on a copy, since the repeating task still needs its own reminder times for the
        // other occurrences. With a start on 3 May and a reminder on 2 May at 18:00, the
        // occurrence of 10 May is reminded on 9 May at 18:00.
        ReminderPtr moved = reminder->copy();
        moved->setTime(movedByCalendarDays(reminder->time(), startDay, day));
        reminders.append(moved);
    }
    if (!reminders.isEmpty())
        instance->setReminders(reminders);
    return instance;
}

QString QVRemindersGenerator::formatTaskTimeInfoForReminder(const TaskPtr &task)
{
    QString text;
    if (!task)
        return text;
    const bool allday = task->allday();
    // Start and end are each added only when valid, so a task with neither gives an empty body.
    // The all-day flag picks both the wording and whether a time is shown.
    if (task->startAt().isValid()) {
        text += QVStringWithFormat(QVLocalizedString(allday ? lskey_newline_start_on_colon_obj_formatter
                                                            : lskey_newline_start_at_colon_obj_formatter),
                                   {QVariant(formatWithAccountSettings(task->startAt(), allday))});
    }
    if (task->endAt().isValid()) {
        text += QVStringWithFormat(QVLocalizedString(allday ? lskey_newline_due_on_colon_obj_formatter
                                                            : lskey_newline_due_at_colon_obj_formatter),
                                   {QVariant(formatWithAccountSettings(task->endAt(), allday))});
    }
    return text;
}

TaskPtr QVRemindersGenerator::getTaskFrom(const QList<TaskPtr> &tasks, const QString &representedId)
{
    // Returns the first match in list order, or null when no task has the id.
    for (const TaskPtr &task : tasks) {
        if (task && task->representedId() == representedId)
            return task;
    }
    return {};
}
