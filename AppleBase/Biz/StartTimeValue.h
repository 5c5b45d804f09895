#pragma once

#include "QVDate.h"

#include <QtGlobal>

class Project;
class Task;

// The fields that place a task or a project in a box: for a task its all-day flag, start and
// attribute; for a project its start and status. A box move reads the value from the item, asks
// what the item would get in the target box, and applies the result; the caller saves the item.
//
// Moves into Tomorrow and Scheduled count calendar days in the local zone, so the proposed start
// keeps its time of day across a daylight-saving change.
class StartTimeValue
{
public:
    StartTimeValue() = default;

    // The task's allday, startAt and attribute.
    static StartTimeValue timeValueOfTask(const Task &task);
    // All-day, the project's startAt and status.
    static StartTimeValue timeValueOfProject(const Project &project);

    // What the task gets in box `boxType` (the task is not changed): Inbox, Next, Someday and
    // Waiting their attribute without a start; Today, Tomorrow and Scheduled the plan attribute
    // with a start of that box. Any other box leaves the value as the task's own.
    static StartTimeValue timeOfTask(const Task &task, qint32 boxType);
    // What the project gets in box `boxType`: Today active from today, Tomorrow inactive from
    // tomorrow, Next active and Someday inactive without a start, Scheduled inactive from the day
    // after tomorrow; any other box leaves the value as the project's own.
    static StartTimeValue timeOfProject(const Project &project, qint32 boxType);

    // Sets the task's all-day flag, its start (midnight of its day for an all-day task; none stays
    // none) and its attribute.
    void applyToTask(Task &task) const;
    // Sets the project's start to midnight of the value's day (none stays none) and its status.
    void applyToProject(Project &project) const;

    bool allDay() const { return m_allDay; }
    void setAllDay(bool allDay) { m_allDay = allDay; }
    QVDate date() const { return m_date; }
    void setDate(const QVDate &date) { m_date = date; }
    qint64 attrORstatus() const { return m_attrORstatus; }
    void setAttrORstatus(qint64 value) { m_attrORstatus = value; }

private:
    bool m_allDay = false;
    QVDate m_date;
    qint64 m_attrORstatus = 0;
};
