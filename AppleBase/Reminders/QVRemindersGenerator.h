#pragma once

#include "QVReminderScheduleInfo.h"
#include "Reminder.h"
#include "Task.h"

#include <QList>

// Which pop-up reminders are due to fire. Keeps no state: every call reads the task table of the
// current database and the clock (QVDate::now) afresh. E-mail reminders are never planned here.
//
// A repeating task is expanded into instances of today and the six days after it for the days that
// have no stored instance row of their own (the repeat upkeep stores today's and tomorrow's, which
// are then planned as tasks of their own). The days are calendar days of the local zone, and each
// instance keeps the template's local times of day, so a daylight-saving change in the week moves
// no reminder off its wall-clock time.
class QVRemindersGenerator
{
public:
    // Every planned reminder of all tasks, earliest first, at most MaxScheduled.
    static QList<QVReminderScheduleInfo> sortedReminderScheduleInfos();
    // The planned reminders of one task (of its instances of the coming week when it repeats)
    // before the start of the day seven days from today, without duplicates, unsorted.
    static QList<QVReminderScheduleInfo> validReminderScheduleInfosOf(const TaskPtr &task);

    // The pop-up reminders of the tasks that fire after now, each marked in memory with the
    // representedId of its task.
    static QList<ReminderPtr> getValidRemindersFromTasks(const QList<TaskPtr> &tasks);
    // The task's pop-up reminders that fire after now and before the start of the day seven days
    // from today.
    static QList<QVReminderScheduleInfo> scheduleInfoOfTask(const TaskPtr &task);
    static QVReminderScheduleInfo scheduleInfoFromReminder(const ReminderPtr &reminder, const TaskPtr &task);
    // The unstored instances of the repeating task from today on for seven days, in day order.
    static QList<TaskPtr> firingVirtualInstancesOfRepeatTask(const TaskPtr &task);
    // The instance of the day `checkDate` (not stored): title, uuid and all-day flag of the task,
    // the repeat number given; start, deadline and reminders on the same local times of day as the
    // task's, moved by the calendar days from the task's start day to the check date's day.
    static TaskPtr makeVirtualTaskForReminder(const TaskPtr &task, const QString &repeatNo, const QVDate &checkDate);
    // The notification body: the start line, then the due line, for what the task has.
    static QString formatTaskTimeInfoForReminder(const TaskPtr &task);
    // The first task whose representedId is the id; null when none.
    static TaskPtr getTaskFrom(const QList<TaskPtr> &tasks, const QString &representedId);

    static constexpr qsizetype MaxScheduled = 48;
    static constexpr int DaysAhead = 7;
};
