#pragma once

#include "QVDate.h"

#include <QtGlobal>

class Task;

// What the daily plan's buttons and keys do to a task, before it is saved.
namespace QVDailyPlanActions {

// The Today button of a row: a task starting today leaves for Next (start cleared, attribute next);
// a task of another day starts today (all day, or at its own hour and minute) and its deadline
// moves by as many calendar days, keeping its wall-clock time; a task without dates becomes an
// all-day plan task of today.
void toggleToday(Task &task);

// The same local time `days` calendar days later (earlier when negative), across clock changes.
QVDate addCalendarDays(const QVDate &date, qint64 days);

// P: none, low, medium, high, none again.
qint32 nextPriority(qint32 priority);

} // namespace QVDailyPlanActions
