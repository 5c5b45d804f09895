#pragma once

#include "QVDate.h"

// Calendar readings of dates and offsets, in the local zone as it is at the call.
//
// An offset a person chooses, such as a reminder "1 day before" or a deadline "two days after"
// the start, is a count of whole days plus a rest shorter than a day. The whole days are
// calendar days at the same wall-clock time: across a daylight-saving change a day is 23 or 25
// hours, and "1 day before" 09:00 stays 09:00 the day before. The rest is elapsed time. Such an
// offset is kept in seconds as before (whole days as 86,400 s each), so stored forms and the
// service's values do not change; only their reading does.

// The same wall-clock time (fractions of a minute kept) `days` calendar days later, or earlier
// for a negative count. A time that occurs twice on that day (the hour repeated when the clocks go
// back) is taken in the pass `date` is in: a moment in the second pass stays in the second pass.
// None stays none.
QVDate QVDateAddingCalendarDays(const QVDate &date, qint64 days);

// `date` moved by an offset read as above.
QVDate QVDateAddingCalendarSeconds(const QVDate &date, double seconds);

// The inverse: the offset from `from` to `to`, whole calendar days counted only as far as they
// reach. 0 when either is none.
double QVDateCalendarSecondsBetween(const QVDate &from, const QVDate &to);
