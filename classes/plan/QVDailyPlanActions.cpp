/*
 * Works on the task object it is handed and leaves storing it to the caller; day shifts go through
 * local time.
 */
#include "QVDailyPlanActions.h"

#include "QVEnums.h"
#include "Task.h"

#include <QDateTime>

namespace QVDailyPlanActions {

QVDate addCalendarDays(const QVDate &date, qint64 days)
{
    // A null date has no day to shift and comes back null.
    if (date.isNull())
        return date;
    return QVDate::fromDateTime(date.toDateTime().toLocalTime().addDays(days));
}

void toggleToday(Task &task)
{
    const QVDate start = task.startAt();
    if (!start.isNull() && start.isToday()) {
        task.setStartAt(QVDate());
        task.setAttribute(QVTaskAttributeNext);
        return;
    }
    if (start.isNull()) {
        task.setAllday(true);
        task.setStartAt(QVDate::today());
        task.setAttribute(QVTaskAttributePlan);
        return;
    }
    // Positive for a past start: from the 3rd to the 5th is 2, so a deadline on the 6th moves to
    // the 8th.
    const qint64 days = start.differenceInDaysTo(QVDate::today());
    // Taken before the start moves: a start past the deadline would drag the deadline along.
    const QVDate deadline = task.endAt();
    task.setStartAt(task.allday() ? QVDate::today() : QVDate::todayWithHour(start.hour(), start.minute()));
    if (!deadline.isNull())
        task.setEndAt(addCalendarDays(deadline, days));
    task.setAttribute(QVTaskAttributePlan);
}

qint32 nextPriority(qint32 priority)
{
    // 3 wraps round to 0.
    return (priority + 1) % 4;
}

} // namespace QVDailyPlanActions
