#include "StartTimeValue.h"

#include "Project.h"
#include "QVEnums.h"
#include "QVGlobalData.h"
#include "Task.h"

namespace {

// Tomorrow at the next whole hour after now; 23:59 during the 23 o'clock hour.
QVDate tomorrowAtNextHour()
{
    const QVDate now = QVDate::now();
    if (now.hour() == 23)
        return QVDate::tomorrowWithHour(23, 59);
    return QVDate::tomorrowWithHour(now.hour() + 1, 0);
}

// The start a task gets in Scheduled: after Tomorrow (after Today alone while the Tomorrow box is
// hidden), a later start of its own winning.
QVDate scheduledStart(const Task &task)
{
    const bool tomorrowHidden = QVGlobalData::sharedInstance().isTomorrowHidden();
    QVDate proposed = QVDate::tomorrowDate();
    if (!tomorrowHidden)
        proposed = proposed.nextIntegralDayAndHour();

    const QVDate start = task.startAt();
    if (start.isValid()) {
        if (QVDate::isAfter(start, proposed))
            return start;
        if (!task.allday()) {
            // The start's time of day on the first day of the box, counted in calendar days.
            const QVDate day = tomorrowHidden ? QVDate::tomorrow() : QVDate::afterTomorrow();
            return day.dateAtHour(start.hour(), start.minute(), 0);
        }
    }
    return proposed;
}

} // namespace

StartTimeValue StartTimeValue::timeValueOfTask(const Task &task)
{
    StartTimeValue value;
    value.m_allDay = task.allday();
    value.m_date = task.startAt();
    value.m_attrORstatus = task.attribute();
    return value;
}

StartTimeValue StartTimeValue::timeValueOfProject(const Project &project)
{
    StartTimeValue value;
    value.m_allDay = true;
    value.m_date = project.startAt();
    value.m_attrORstatus = project.status();
    return value;
}

StartTimeValue StartTimeValue::timeOfTask(const Task &task, qint32 boxType)
{
    StartTimeValue value = timeValueOfTask(task);
    switch (boxType) {
    case QVBoxTypeInbox:
        value.m_attrORstatus = QVTaskAttributeInbox;
        value.m_date = QVDate();
        break;
    case QVBoxTypeNext:
        value.m_attrORstatus = QVTaskAttributeNext;
        value.m_date = QVDate();
        break;
    case QVBoxTypeSomeday:
        value.m_attrORstatus = QVTaskAttributeNoPlan;
        value.m_date = QVDate();
        break;
    case QVBoxTypeWaiting:
        value.m_attrORstatus = QVTaskAttributeWaiting;
        value.m_date = QVDate();
        break;
    case QVBoxTypeToday:
        value.m_attrORstatus = QVTaskAttributePlan;
        value.m_date = task.allday() ? QVDate::today() : QVDate::now().nextIntegralHour();
        break;
    case QVBoxTypeTomorrow:
        value.m_attrORstatus = QVTaskAttributePlan;
        if (task.startAt().isValid() && !task.allday())
            value.m_date = QVDate::tomorrowWithHour(task.startAt().hour(), task.startAt().minute());
        else
            value.m_date = tomorrowAtNextHour();
        break;
    case QVBoxTypeScheduled:
        value.m_attrORstatus = QVTaskAttributePlan;
        value.m_date = scheduledStart(task);
        if (task.allday())
            value.m_date = value.m_date.ymd();
        break;
    default:
        break;
    }
    return value;
}

StartTimeValue StartTimeValue::timeOfProject(const Project &project, qint32 boxType)
{
    StartTimeValue value = timeValueOfProject(project);
    switch (boxType) {
    case QVBoxTypeToday:
        value.m_attrORstatus = QVProjectStatusActive;
        value.m_date = QVDate::today();
        break;
    case QVBoxTypeTomorrow:
        value.m_attrORstatus = QVProjectStatusInactive;
        value.m_date = QVDate::tomorrow();
        break;
    case QVBoxTypeNext:
        value.m_attrORstatus = QVProjectStatusActive;
        value.m_date = QVDate();
        break;
    case QVBoxTypeScheduled:
        // Midnight two calendar days ahead, whatever daylight-saving change lies between.
        value.m_attrORstatus = QVProjectStatusInactive;
        value.m_date = QVDate::afterTomorrow();
        break;
    case QVBoxTypeSomeday:
        value.m_attrORstatus = QVProjectStatusInactive;
        value.m_date = QVDate();
        break;
    default:
        break;
    }
    return value;
}

void StartTimeValue::applyToTask(Task &task) const
{
    task.setAllday(m_allDay);
    // The final start goes in at once, so the task's own rules (end after start, reminders that
    // follow the start) see one change only.
    task.setStartAt(task.allday() ? m_date.ymd() : m_date);
    task.setAttribute(qint32(m_attrORstatus));
}

void StartTimeValue::applyToProject(Project &project) const
{
    project.setStartAt(m_date.ymd());
    project.setStatus(qint32(m_attrORstatus));
}
