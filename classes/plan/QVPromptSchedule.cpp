/*
 * Works out when the daily prompt is next due, and the next noon and midnight, from the `now`,
 * settings and state passed in; nothing is kept between calls. nextPromptDate first picks a day,
 * then reads that day's entry in the seven weekly time texts. A null date means no prompt can be
 * scheduled.
 */
#include "QVPromptSchedule.h"

#include <QRegularExpression>

namespace QVPromptSchedule {

namespace {

// The index of a day's entry: Monday 0 … Sunday 6.
int entryIndex(const QVDate &day)
{
    const qint64 weekday = day.dayOfWeek();   // 0 Sunday … 6 Saturday
    return weekday == 0 ? 6 : int(weekday - 1);
}

// 00:00 of the day `days` calendar days after the date's day.
QVDate dayAfter(const QVDate &date, qint64 days)
{
    // The day number may run past the month's end (31 + 1), so dateInitWithYear has to carry it
    // over.
    return QVDate::dateInitWithYear(date.year(), date.month(), date.day() + days);
}

// The coming Monday seen from `now`: a week ahead on a Monday.
QVDate nextMondayFrom(const QVDate &now)
{
    const qint64 weekday = now.dayOfWeek();
    // Counting Sunday as 7 makes 8 - iso give 1 on a Sunday and 7 on a Monday.
    const qint64 iso = weekday == 0 ? 7 : weekday;
    return dayAfter(now, 8 - iso);
}

} // namespace

// Minutes since midnight, "9:05" giving 545; -1 for text that doesn't match or is out of range,
// such as "24:00".
int minutesOfTimeText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return -1;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return -1;
    return hour * 60 + minute;
}

QVDate nextPromptDate(const QVDate &now, const Settings &settings, const State &state)
{
    if (!settings.remind || settings.times.size() != 7 || now.isNull())
        return {};
    const QVDate today = now.ymd();
    QVDate day;
    if (state.lastAlert.isValid() && state.lastAlert.compareYMD(now) == 0) {
        day = dayAfter(now, 1);
    } else {
        const int minutes = minutesOfTimeText(settings.times.at(entryIndex(today)));
        if (minutes < 0)
            return {};
        const QVDate at = QVDate::dateInitWithDate(today, minutes / 60, minutes % 60);
        // The flag is today's only when the day stored beside it is today.
        const bool noMoreToday = state.noMoreToday && state.noMoreDay.isValid() && state.noMoreDay.compareYMD(now) == 0;
        // Up to 30 minutes late, today's time still stands, so the result may lie in the past: for
        // 9:00, 9:20 still yields 9:00 today.
        if (now.timeIntervalSince1970() > at.addSomeMinites(30).timeIntervalSince1970() || noMoreToday)
            day = dayAfter(now, 1);
        else
            day = at;
    }
    if (day.isWeekends() && !settings.onWeekends)
        day = nextMondayFrom(now);
    // Read again because the day may have moved, and each weekday has its own time.
    const int minutes = minutesOfTimeText(settings.times.at(entryIndex(day)));
    if (minutes < 0)
        return {};
    return QVDate::dateInitWithDate(day, minutes / 60, minutes % 60);
}

QVDate nextNoon(const QVDate &now)
{
    const QVDate noon = QVDate::dateInitWithDate(now, 12, 0);
    // At exactly 12:00 today's noon is returned.
    if (now.timeIntervalSince1970() > noon.timeIntervalSince1970())
        return QVDate::dateInitWithDate(dayAfter(now, 1), 12, 0);
    return noon;
}

QVDate nextMidnight(const QVDate &now)
{
    return dayAfter(now, 1);
}

bool isDeliveredOnItsDay(const QVDate &deliveryDate, const QVDate &now)
{
    return deliveryDate.isValid() && deliveryDate.compareYMD(now) == 0;
}

} // namespace QVPromptSchedule
