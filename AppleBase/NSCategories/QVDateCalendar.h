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

// A calendar day kept as a moment: an all-day date or a rule's last day is stored as the instant of
// the midnight that began its day in the zone where it was set, with no zone recorded. Read in
// another zone, that instant falls on another hour, up to a day off: the UTC midnight of a Friday
// is Thursday 19:00 in New York. This gives the local midnight of the day it was set for.
//
// The date reads here as h into a day X (h on a quarter hour, not 00:00). As the midnight of X it
// was set in a zone whose offset is ours minus h; as the midnight of the day after X, in one whose
// offset is ours plus 24 hours minus h. Only offsets that zones have (-12 to +14 hours) count;
// where both do, the nearer midnight is taken: the day is right wherever the two zones lie less
// than twelve hours apart, and for a move of up to 14 hours east. A date already at midnight, off
// the quarter hours every zone's offset keeps to (23:59), or fitting no zone, stays as it is; none
// stays none.
QVDate QVDateAsCalendarDay(const QVDate &date);
