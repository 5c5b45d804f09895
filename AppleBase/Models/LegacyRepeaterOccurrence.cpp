// The occurrence test of LegacyRepeater: whether a day is an occurrence of the rule.

#include "LegacyRepeater.h"

#include "QVLog.h"
#include "QVSettings.h"
#include "QVStringHelpers.h"

#include <QStringList>

namespace {

// Whether a per-kind test has something to count: two dates and a cycle it can divide by.
bool canCount(qint64 cycle, const QVDate &start, const QVDate &date)
{
    return cycle >= 1 && start.isValid() && date.isValid();
}

// Whole months from the start's month to the date's month.
qint64 monthsBetween(const QVDate &start, const QVDate &date)
{
    return (date.year() - start.year()) * 12 + date.monthZeroBased() - start.monthZeroBased();
}

} // namespace

bool LegacyRepeater::isValidRepeater(const QVDate &start, const QVDate &date, const QVDate &end) const
{
    if (m_cycle < 1)
        return false;
    if (QVDate::isBefore(date, start))
        return false;
    if (QVDate::isAfter(date, end))
        return false;

    if (isDaily())
        return isDaily(start, date);
    if (isWeekly() || isWeekday())
        return isWeekly(start, date);
    if (isMonthlyDate())
        return isMonthlyDate(start, date);
    if (isMonthlyWeek())
        return isMonthlyWeek(start, date);
    if (isYearly())
        return isYearly(start, date);
    QVLogAssert(QStringLiteral("unvaliable repeater type"));
    return false;
}

bool LegacyRepeater::isDaily(const QVDate &start, const QVDate &date) const
{
    if (!canCount(m_cycle, start, date))
        return false;
    return isDaily() && start.differenceInDaysTo(date) % m_cycle == 0;
}

bool LegacyRepeater::isWeekly(const QVDate &start, const QVDate &date) const
{
    if (!canCount(m_cycle, start, date))
        return false;
    if (!isRepeatMode(QVStrRepeaterModeWeekly) || !hasDay(date.dayOfWeek()))
        return false;

    // The start's weekday counted from the account's first weekday (1 Monday, 6 Saturday,
    // 7 Sunday), so that the distance back to the week's first day is 0 to 6.
    const qint64 weekStart = QVSettings::getWeekStartsOn();
    qint64 startWeekday = start.dayOfWeek();
    if (startWeekday == 0)
        startWeekday = 7;
    if (startWeekday < weekStart)
        startWeekday += 7;
    // Back to the week's first day by calendar days: stepping back in 24-hour spans lands on the
    // day before when the week holds the change to summer time.
    const QVDate weekFirstDay =
        QVDate::dateInitWithYear(start.year(), start.month(), start.day() - (startWeekday - weekStart));
    const qint64 days = weekFirstDay.differenceInDaysTo(date);
    return (days / 7) % m_cycle == 0;
}

bool LegacyRepeater::isMonthlyDate(const QVDate &start, const QVDate &date) const
{
    if (!canCount(m_cycle, start, date))
        return false;
    const qint64 months = monthsBetween(start, date);
    return months >= 0 && isMonthly() && months % m_cycle == 0 && !isBlank(m_date)
        && getDayOfMonthByRepeater(date, repeatTextIntegerValue(m_date)) == date.dayOfMonth();
}

bool LegacyRepeater::isMonthlyWeek(const QVDate &start, const QVDate &date) const
{
    if (!canCount(m_cycle, start, date))
        return false;
    const qint64 months = monthsBetween(start, date);
    const qint64 day = date.dayOfMonth();
    const qint64 week = repeatTextIntegerValue(m_reptWeek);
    qint64 alsoWeek = week;

    // The seven-day block of the month holding the day: 1 for days 1-7 … 5 for days 29-31. The
    // fifth block always lies in the last seven days, and so may the end of the fourth.
    qint64 block = (day + 6) / 7;
    if (block == 5) {
        block = -1;
    } else if (block == 4 && QVDate::getMaxDayOf1BasedMonth(date) - day < 7) {
        if (isBlank(m_date) || repeatTextIntegerValue(m_date) == -1) {
            block = -1;
            if (week == 4)
                alsoWeek = -1;
        }
    }

    return isMonthly() && !isBlank(m_reptWeek) && !isBlank(m_day) && months % m_cycle == 0
        && (block == alsoWeek || block == week) && date.dayOfWeek() == repeatTextIntegerValue(m_day);
}

bool LegacyRepeater::isYearly(const QVDate &start, const QVDate &date) const
{
    if (!canCount(m_cycle, start, date))
        return false;
    return isYearly() && (date.year() - start.year()) % m_cycle == 0
        && date.monthZeroBased() == repeatTextIntegerValue(m_reptMonth)
        && getDayOfMonthByRepeater(date, repeatTextIntegerValue(m_date)) == date.dayOfMonth();
}

bool LegacyRepeater::hasDay(qint64 weekday) const
{
    // No day text has no weekdays; an empty one reads as the single weekday 0.
    if (m_day.isNull())
        return false;
    const QStringList parts = m_day.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (repeatTextIntegerValue(part) == weekday)
            return true;
    }
    return false;
}

qint64 LegacyRepeater::getDayOfMonthByRepeater(const QVDate &date, qint64 day)
{
    if (day >= 0)
        return day;
    return QVDate::getMaxDayOf1BasedMonth(date) + day + 1;
}
