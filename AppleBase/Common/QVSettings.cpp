/*
 * Turns the account's raw date and time settings into display patterns, and passes the remaining
 * preferences to and from the installed source. Date getters first sort the stored format into one
 * of four families and then pick a fixed pattern for it. The combined getters join the results of
 * the simpler ones, so a change to a basic pattern reaches them as well. The only state shared
 * here is the source pointer, which has to be installed before reads give anything but defaults.
 */
#include "QVSettings.h"

#include "QVKeys.h"
#include "QVLocalizedString.h"

#include <atomic>

namespace {

// Code that needs the source loads this pointer once into a local, then tests and uses that same
// copy, so a concurrent setSource(nullptr) cannot turn a tested pointer null. The atomic guards
// only the pointer: the source object must outlive any call that has loaded it.
std::atomic<QVSettingsSource *> s_source{nullptr};

QString accountDateFormat()
{
    const QVSettingsSource *source = s_source.load();
    return source ? source->dateFormat() : QString();
}

qint64 accountTimeFormat()
{
    const QVSettingsSource *source = s_source.load();
    return source ? source->timeFormat() : 0;
}

const QString kDayFormatYearFirst = QStringLiteral("yyyy-mm-dd");
const QString kDayFormatMonthFirst = QStringLiteral("mm/dd/yyyy");

// None (no format stored) is kept apart from MonthFirst because the weekday pattern treats the two
// differently; the other date getters give them the same result.
enum class DateFamily { YearFirst, MonthFirst, DayFirst, None };

DateFamily dateFamily()
{
    const QString format = accountDateFormat();
    // Tests for null, not for empty: an empty but non-null format passes on and ends up as
    // DayFirst, like any text that matches neither constant.
    if (format.isNull())
        return DateFamily::None;
    if (format == kDayFormatYearFirst)
        return DateFamily::YearFirst;
    if (format == kDayFormatMonthFirst)
        return DateFamily::MonthFirst;
    return DateFamily::DayFirst;
}

QString joined(const QString &first, const QString &second)
{
    return first + QLatin1Char(' ') + second;
}

} // namespace

void QVSettings::setSource(QVSettingsSource *source)
{
    s_source.store(source);
}

QString QVSettings::getDayFormat()
{
    const QString format = accountDateFormat();
    return format.isNull() ? kDayFormatMonthFirst : format;
}

void QVSettings::setDayFormat(const QString &format)
{
    if (QVSettingsSource *source = s_source.load())
        source->setDateFormat(format);
}

QString QVSettings::getTimeFormat()
{
    // Only 12 selects the 12-hour form, so an unset format (0), or having no source, reads as
    // 24-hour.
    return accountTimeFormat() == 12 ? QVStrTimeFormat12 : QVStrTimeFormat24;
}

void QVSettings::setTimeFormat(const QString &format)
{
    if (QVSettingsSource *source = s_source.load())
        source->setTimeFormat(format == QVStrTimeFormat12 ? 12 : 24);
}

QString QVSettings::getTimeFormatHourMinute()
{
    if (accountTimeFormat() != 12)
        return QStringLiteral("HH:mm");
    // A key missing from every table comes back as the key itself, which is no pattern.
    const QString key = QStringLiteral("date_format_24_hour_minute");
    const QString pattern = QVLocalizedString(key);
    if (pattern.isEmpty() || pattern == key)
        return QStringLiteral("hh:mm a");
    return pattern;
}

QString QVSettings::getDateFormatMonthDay()
{
    switch (dateFamily()) {
    case DateFamily::YearFirst:
        return QStringLiteral("MM-dd");
    case DateFamily::DayFirst:
        return QStringLiteral("dd/MM");
    case DateFamily::MonthFirst:
    case DateFamily::None:
        break;
    }
    return QStringLiteral("MM/dd");
}

QString QVSettings::getDateFormatYearMonthDay()
{
    switch (dateFamily()) {
    case DateFamily::YearFirst:
        return QStringLiteral("yyyy-MM-dd");
    case DateFamily::DayFirst:
        return QStringLiteral("dd/MM/yyyy");
    case DateFamily::MonthFirst:
    case DateFamily::None:
        break;
    }
    return QStringLiteral("MM/dd/yyyy");
}

QString QVSettings::getDateFormatWeekYearMonthDay()
{
    switch (dateFamily()) {
    case DateFamily::YearFirst:
        return QStringLiteral("EEEE yyyy-MM-dd");
    case DateFamily::MonthFirst:
        return QStringLiteral("EEEE MM/dd/yyyy");
    case DateFamily::DayFirst:
        return QStringLiteral("EEEE dd/MM/yyyy");
    case DateFamily::None:
        break;
    }
    // With no stored format the date part is "yyyy/MM/dd", a pattern that none of the stored
    // formats produces. Folding this case into MonthFirst would change what such accounts see.
    return QStringLiteral("EEEE yyyy/MM/dd");
}

QString QVSettings::getDateFormatMonthDayHourMinute()
{
    // For a day-first, 24-hour account this gives "dd/MM HH:mm".
    return joined(getDateFormatMonthDay(), getTimeFormatHourMinute());
}

QString QVSettings::getDateFormatHourMinuteMonthDay()
{
    return joined(getTimeFormatHourMinute(), getDateFormatMonthDay());
}

QString QVSettings::getDateFormatYearMonthDayHourMinute()
{
    return joined(getDateFormatYearMonthDay(), getTimeFormatHourMinute());
}

QString QVSettings::getDateFormatHourMinuteYearMonthDay()
{
    return joined(getTimeFormatHourMinute(), getDateFormatYearMonthDay());
}

qint32 QVSettings::getWeekStartsOn()
{
    const QVSettingsSource *source = s_source.load();
    const QString weekStart = source ? source->weekStart() : QString();
    if (weekStart == QVStrWeekStartSaturday)
        return 6;
    if (weekStart == QVStrWeekStartMonday)
        return 1;
    return 7;
}

qint64 QVSettings::appBadgeOption()
{
    const QVSettingsSource *source = s_source.load();
    // Asks whether a value exists before reading it, since integerSetting gives 0 both for a
    // stored 0 and for no value. A user who turned everything off (0) must not get the default 4
    // back.
    if (!source || !source->hasSetting(QVKeyAppBadgeOption))
        return 4;
    return source->integerSetting(QVKeyAppBadgeOption);
}

void QVSettings::setAppBadgeOption(qint64 option)
{
    if (QVSettingsSource *source = s_source.load())
        source->setIntegerSetting(option, QVKeyAppBadgeOption);
}

qint32 QVSettings::getDueSoonOption()
{
    const QVSettingsSource *source = s_source.load();
    // Needs no existence test, unlike the badge option, because the default equals the 0 that the
    // store returns for a missing value.
    return source ? qint32(source->integerSetting(QVKeyDueSoonOption)) : 0;
}

void QVSettings::setDueSoonOption(qint32 option)
{
    if (QVSettingsSource *source = s_source.load())
        source->setIntegerSetting(option, QVKeyDueSoonOption);
}
