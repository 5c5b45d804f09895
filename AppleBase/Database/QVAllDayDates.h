#pragma once

#include "Project.h"
#include "Task.h"

// An all-day task's start and deadline are kept as the instant of the midnight that begins their
// day in the zone where they were set (REAL seconds in the store, milliseconds on the wire). Read
// in another zone, that instant falls on another hour, up to a day off: the UTC midnight of a
// Friday is Thursday 19:00 in New York. QVDateAsCalendarDay (NSCategories/QVDateCalendar.h) gives
// the local midnight of the day such a date was set for.

// Puts an all-day task's start and deadline on the local midnight of the days they were set for;
// its relative reminders move with the start, keeping their offset to it ("a day before at 09:00"
// stays 09:00 the day before). Nothing else of the task changes. True when a date moved. A task
// with times of day is left alone.
bool QVAnchorAllDayDates(Task &task);
// A project's start and deadline are days (every road that sets them sets a midnight): the same
// for them. True when a date moved.
bool QVAnchorAllDayDates(Project &project);

// Does the same to every stored all-day task and every project that reads as another zone's
// midnight: only the start, deadline and reminder columns change. The days are the same, so each
// row keeps its updated time and sequence number and nothing is queued for the service. Runs in one
// transaction on the current database; false when a statement failed.
bool QVReanchorAllDayDates();
