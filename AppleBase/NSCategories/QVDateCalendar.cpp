/*
 * Moves dates by offsets and measures the offset between two dates, whole days following the wall
 * clock and the rest counted as elapsed seconds. Both the seconds version and the measuring go
 * through the day-adding function, so they read a day alike. Stored day markers are handled
 * separately, from the local hour they fall on.
 */
#include "QVDateCalendar.h"

#include <QDateTime>

#include <cmath>

namespace {
constexpr double kSecondsPerDay = 86400.0;
}

QVDate QVDateAddingCalendarDays(const QVDate &date, qint64 days)
{
    const QDateTime local = date.toDateTime();
    if (!local.isValid())
        return {};
    const QDate day = local.date();
    const QTime time = local.time();
    const QVDate minute = date.ymdhm();
    // The wall-clock fields give a time that occurs twice at its first pass.
    QVDate moved = QVDate::dateInitWithYear(day.year(), day.month(), day.day() + days, time.hour(), time.minute());
    const bool secondPass = QVDate::dateInitWithYear(day.year(), day.month(), day.day(), time.hour(), time.minute()) != minute;
    if (secondPass && moved.isValid()) {
        // The second pass of that time, when the day has one: it reads as the same wall-clock
        // time with the offset `date` has.
        const QDateTime first = moved.toDateTime();
        // With offsets of -4 h for the first pass and -5 h for `date`, this lands 3600 s later. On
        // a summer day without the repeat, the clock reading differs and `moved` stands.
        const QVDate second = moved.addingSeconds(double(first.offsetFromUtc() - local.offsetFromUtc()));
        const QDateTime reading = second.toDateTime();
        if (second != moved && reading.date() == first.date() && reading.time() == first.time())
            moved = second;
    }
    // Puts back the seconds and fraction that ymdhm() cleared.
    return moved.addingSeconds(date.timeIntervalSince1970() - minute.timeIntervalSince1970());
}

QVDate QVDateAddingCalendarSeconds(const QVDate &date, double seconds)
{
    // Truncation gives the rest the sign of the offset: -90000 s is -1 day and -3600 s.
    const double days = std::trunc(seconds / kSecondsPerDay);
    // The bound also keeps the cast to qint64 in range.
    if (date.isNull() || !std::isfinite(days) || std::fabs(days) > 1e7)
        return date.addingSeconds(seconds);
    return QVDateAddingCalendarDays(date, qint64(days)).addingSeconds(seconds - days * kSecondsPerDay);
}

double QVDateCalendarSecondsBetween(const QVDate &from, const QVDate &to)
{
    if (from.isNull() || to.isNull())
        return 0;
    qint64 days = from.differenceInDaysTo(to);
    QVDate sameTime = QVDateAddingCalendarDays(from, days);
    // A whole day that would reach past `to` is not one: the rest, shorter than a day, is elapsed.
    if ((days > 0 && QVDate::isAfter(sameTime, to)) || (days < 0 && QVDate::isBefore(sameTime, to))) {
        // Monday 18:00 to Wednesday 09:00 starts at 2 days, drops to 1 and gives 86400 + 54000 s.
        days += days > 0 ? -1 : 1;
        sameTime = QVDateAddingCalendarDays(from, days);
    }
    if (sameTime.isNull())
        return to.timeIntervalSince1970() - from.timeIntervalSince1970();
    return double(days) * kSecondsPerDay + (to.timeIntervalSince1970() - sameTime.timeIntervalSince1970());
}

QVDate QVDateAsCalendarDay(const QVDate &date)
{
    constexpr qint64 kHour = 3600;
    const QDateTime local = date.toDateTime();
    if (!local.isValid())
        return date;
    const qint64 intoDay = local.time().msecsSinceStartOfDay();
    if (intoDay == 0 || intoDay % (15 * 60 * 1000) != 0)
        return date;
    const qint64 h = intoDay / 1000;
    const qint64 ours = local.offsetFromUtc();
    const auto isZoneOffset = [](qint64 offset) { return offset >= -12 * kHour && offset <= 14 * kHour; };
    // At 19:00 with offset -5 h, -24 h fits no zone but 0 h does, so the next day is taken.
    const bool sameDay = isZoneOffset(ours - h);
    const bool nextDay = isZoneOffset(ours - h + 24 * kHour);
    if (!sameDay && !nextDay)
        return date;
    const bool takeNextDay = nextDay && (!sameDay || h >= 12 * kHour);
    const QDate day = local.date().addDays(takeNextDay ? 1 : 0);
    return QVDate::dateInitWithYear(day.year(), day.month(), day.day());
}
