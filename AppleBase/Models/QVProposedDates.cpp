/*
 * Works out proposed dates from a task's start, its all-day flag and the current time, without
 * changing the task.
 */
#include "QVProposedDates.h"

#include "Task.h"

QVDate QVProposedDates::computeStartTime(const Task &task)
{
    const QVDate start = task.startAt();
    if (start.isValid() && !QVDate::isBefore(start, QVDate::tomorrow()))
        return start;
    QVDate candidate = QVDate::now().nextIntegralHour();
    // Keeps only the time of day: a start yesterday at 9:15 gives today at 9:15.
    if (start.isValid() && !task.allday())
        candidate = QVDate::todayWithHour(start.hour(), start.minute());
    if (task.allday())
        return candidate.ymd();
    return candidate;
}

QVDate QVProposedDates::computeDeadline(const Task &task)
{
    const QVDate start = task.startAt();
    const QVDate now = QVDate::now();
    if (task.allday()) {
        const QVDate today = QVDate::today();
        return QVDate::isAfter(start, today) ? start : today;
    }
    if (start.isValid()) {
        const QVDate day = QVDate::isAfter(start, now) ? start.ymd() : QVDate::today();
        // An hour later would be hour 24, so the day's last minute is used; a 14:30 start gives
        // 15:30.
        if (start.hour() == 23)
            return day.dateAtHour(23, 59, 0);
        return day.dateAtHour(start.hour() + 1, start.minute(), 0);
    }
    // At 21:40, two hours more is 23:40, cut to 23:00; from 22:00 on the sum would reach the next
    // day.
    if (now.hour() < 22)
        return now.addIntervalHour(2).ymdh();
    return QVDate::todayWithHour(23, 59);
}
