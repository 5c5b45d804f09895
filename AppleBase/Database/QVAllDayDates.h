#pragma once

// An all-day task's start and deadline are kept as the instant of the midnight that begins their
// day in the zone where they were set (REAL seconds in the store, milliseconds on the wire). Read
// in another zone, that instant falls on another hour, up to a day off: the UTC midnight of a
// Friday is Thursday 19:00 in New York.
//
// QVReanchorAllDayDates moves every stored all-day date that reads as another zone's midnight
// (a time on a quarter hour other than 00:00, whose distance from our offset is that of a zone's
// offset) to the local midnight of the day it was set for. Where two zones could have set it, the
// nearer midnight is taken: the day is right wherever the two zones lie less than twelve hours
// apart, and for a move of up to 14 hours east. A time that no zone's midnight gives (23:59) is
// left alone. Only those two columns change: the day is the same, so the row keeps its updated
// time and sequence number and nothing is queued for the service. Runs in one transaction on the
// current database; false when a statement failed.
bool QVReanchorAllDayDates();
