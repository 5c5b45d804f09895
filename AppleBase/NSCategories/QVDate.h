#pragma once

#include <QtGlobal>
#include <QString>

#include <bit>

class QDateTime;
class QTimeZone;

// The calendar fields of a date (Gregorian, local zone). Era 1 is AD, 0 BC.
struct QVDateComponents
{
    qint64 era = 0;
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;
    qint64 hour = 0;
    qint64 minute = 0;
    qint64 second = 0;

    friend bool operator==(const QVDateComponents &, const QVDateComponents &) = default;
};

// A point in time as the whole system keeps it: seconds since 1970-01-01 00:00:00 UTC as a
// double, so sub-millisecond values and REAL database columns round-trip exactly. A
// default-constructed QVDate is "none" (no date). Conversion to QDateTime is only for the edges.
//
// Calendar helpers. Every calendar operation works in the process's local time zone as it is at
// the moment of the call (nothing is cached), by calendar days and months: adding a day keeps the
// wall-clock time even across a daylight-saving change. Out-of-range fields are normalised (day 32
// of January is 1 February, hour 24 is 00:00 of the next day, day 0 is the last day of the
// previous month). Some operations are described as working in "the user's current calendar" and
// others in "a Gregorian calendar"; on Linux there is no per-user calendar setting, so both are
// the proleptic Gregorian calendar here.
//
// Weekday numbering differs between operations, each keeps its own:
//   dayOfWeek, getWeekdayZeroBased: 0 Sunday … 6 Saturday
//   week start of isThisWeek / isNextWeek: 1 Monday … 7 Sunday (ISO numbering; 6 is Saturday)
//
// An instance operation on a none date answers as a message to nothing would: 0, false, none or a
// null text. Every "now" comes from QVDate::now().
class QVDate
{
public:
    QVDate() = default;
    static QVDate fromTimeIntervalSince1970(double seconds);
    static QVDate fromDateTime(const QDateTime &dateTime);   // an invalid QDateTime gives none

    // The current time. Tests may fix it; a none date returns to the real clock.
    static QVDate now();
    // 4001-01-01 00:00:00 UTC: the date lists sort an item without a date by, after every real one.
    static QVDate distantFuture() { return fromTimeIntervalSince1970(64092211200.0); }
    static void setFixedNow(const QVDate &date);

    bool isNull() const { return !isSet(); }
    bool isValid() const { return isSet(); }
    double timeIntervalSince1970() const { return isSet() ? m_seconds : 0; }   // 0 for none
    // Local time; invalid for none and for a date too far off for a QDateTime (beyond about
    // 292 million years), which has no calendar fields either.
    QDateTime toDateTime() const;

    QVDate addingSeconds(double seconds) const;                  // none stays none

    // Wire milliseconds without any daylight-saving shift: seconds × 1000.0, truncated toward
    // zero (held at the 64-bit limits), and back as value / 1000.0 seconds.
    qint64 milliSecondsTimeIntervalSince1970() const;
    static QVDate dateWithMilliSecondsTimeIntervalSince1970(qint64 milliseconds);

    // Two nones are equal; a none never equals a date.
    friend bool operator==(const QVDate &a, const QVDate &b)
    { return a.isSet() == b.isSet() && (!a.isSet() || a.m_seconds == b.m_seconds); }
    friend bool operator!=(const QVDate &a, const QVDate &b) { return !(a == b); }

    // Text for logs: "yyyy-MM-dd HH:mm:ss +0000" in UTC, "(null)" for none.
    QString description() const;

    // ---- Calendar fields (local zone) ----
    qint64 year() const;
    qint64 month() const;               // 1-12
    qint64 monthZeroBased() const;      // 0-11
    qint64 day() const;                 // 1-31
    qint64 dayOfMonth() const;          // same as day()
    qint64 hour() const;                // 0-23
    qint64 minute() const;              // 0-59
    qint64 dayOfWeek() const;           // 0 Sunday … 6 Saturday
    qint64 getWeekdayZeroBased() const; // 0 Sunday … 6 Saturday
    qint64 getWeekdayOrdinalOfMonth() const;   // 1 for days 1-7, 2 for 8-14, … 5
    QVDateComponents components() const;
    static qint64 getMaxDayOf1BasedMonth(const QVDate &date);   // days of the date's month; 0 for none

    // ---- Truncation and construction ----
    static QVDate today();                      // midnight of the current day
    static QVDate daySinceToday(qint64 days);   // midnight of today + days (may be ≤ 0)
    static QVDate tomorrow();
    static QVDate afterTomorrow();
    static QVDate tomorrowDate();               // now one calendar day later, whole seconds
    static QVDate nextMonday();                 // the coming Monday; on a Monday a week later
    static QVDate todayWithHour(qint64 hour, qint64 minute);
    static QVDate tomorrowWithHour(qint64 hour, qint64 minute);
    static QVDate dateInitWithYear(qint64 year, qint64 month, qint64 day);
    static QVDate dateInitWithYear(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute);
    static QVDate dateInitWithDate(const QVDate &date, qint64 hour, qint64 minute);   // none → none

    QVDate ymd() const;     // midnight of the date's day
    QVDate ymdh() const;    // minutes and seconds cleared
    QVDate ymdhm() const;   // seconds cleared
    QVDate dateAtHour(qint64 hour, qint64 minute, qint64 second) const;
    QVDate addIntervalHour(qint64 hours) const;     // elapsed time: hours × 3600 s
    QVDate addSomeMinites(qint64 minutes) const;
    // The next whole hour; 23:59:00 of the same day instead of the next day's 00:00.
    QVDate nextIntegralHour() const;
    QVDate nextIntegralDayAndHour() const;          // day + 1 and hour + 1, minutes cleared

    // ---- Comparisons and differences ----
    // -1 when this date's calendar day is earlier than the other's, 0 the same day, 1 later.
    qint64 compareYMD(const QVDate &other) const;
    static bool isBefore(const QVDate &a, const QVDate &other);   // false when either is none
    static bool isAfter(const QVDate &a, const QVDate &other);    // false when either is none
    static bool isEqualEvenNil(const QVDate &a, const QVDate &other);
    static bool equalEvenNil(const QVDate &a, const QVDate &toAnother);
    qint64 differenceInDaysTo(const QVDate &other) const;      // calendar days between the two days
    qint64 differenceInMniutesTo(const QVDate &other) const;   // whole minutes, toward zero

    // ---- Day tests (the clock is read at the call) ----
    bool isSameDay(const QVDate &other) const;
    bool isToday() const;
    bool isTomorrow() const;
    bool isBeforeToday() const;
    bool isTodayOrBefore() const;
    bool isAfterToday() const;
    bool isInOneWeek() const;
    bool isThisYear() const;
    bool isThisMonth() const;
    bool isAfterThisMonth() const;
    bool isThisWeek(qint64 weekStart) const;    // weekStart 1 Monday … 7 Sunday
    bool isNextWeek(qint64 weekStart) const;
    bool isWeekends() const;

    // ---- Parts of the day (seconds ignored) ----
    bool isMorning() const;        // before 12:00
    bool isAfternoon() const;      // 12:00 to 18:00 inclusive
    bool isNight() const;          // 18:01 to 23:59
    bool isBeforeHour14() const;   // up to 14:00 inclusive

    // ---- Text ----
    // Formats with a Unicode (UTS #35) date pattern such as "yyyy-MM-dd", in the default ICU
    // locale and the local zone. A null text for none.
    QString stringWithFormat(const QString &pattern) const;
    // Parses the whole text with a Unicode date pattern; none for an empty text or no match.
    static QVDate dateFromString(const QString &text, const QString &format);
    // The localized text of an offset such as a reminder's before the start, "1 day 2 hours ahead".
    // The offset is read as the calendar offsets of QVDateCalendar.h are: each 86,400 s is one
    // calendar day (23 or 25 hours across a clock change), the rest hours and minutes, so the text
    // names the same moment whatever day it is read on.
    static QString timeIntervalToFmtString(double seconds);

    // ---- Time zone ----
    // The local zone's standard offset from GMT in hours (daylight saving left out), e.g. 5.5.
    static float localTimeZoneOffset();
    // The system's zone (TZ, else the system setting), kept per thread and looked up again only
    // when it may have changed: at once when TZ changes, within a second when the system setting
    // changes. A lookup reads the zone's files; dates read in bulk share one.
    static QTimeZone localZone();

private:
    // None is kept as one NaN of its own in place of the seconds, so a date takes 8 bytes. No
    // arithmetic makes it (a NaN keeps the payload of its operand, and a none date's seconds are
    // never computed with), and fromTimeIntervalSince1970 turns it into an ordinary NaN.
    static constexpr quint64 kNoneBits = 0x7ff800000a110eedULL;
    bool isSet() const { return std::bit_cast<quint64>(m_seconds) != kNoneBits; }

    double m_seconds = std::bit_cast<double>(kNoneBits);
};
