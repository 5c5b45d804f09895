#include "QVSettings.h"

#include "QVKeys.h"
#include "QVLocalizedString.h"
#include "QVPropertyList.h"
#include "QVUserAccount.h"

namespace {

const QString kDayFormatYearFirst = QStringLiteral("yyyy-mm-dd");
const QString kDayFormatMonthFirst = QStringLiteral("mm/dd/yyyy");

enum class DateFamily { YearFirst, MonthFirst, DayFirst, None };

DateFamily dateFamily()
{
    const QString format = QVUserAccount::currentAccount().dateFormat();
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

std::shared_ptr<QVPropertyList> settingsStore()
{
    return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
}

} // namespace

QString QVSettings::getDayFormat()
{
    const QString format = QVUserAccount::currentAccount().dateFormat();
    return format.isNull() ? kDayFormatMonthFirst : format;
}

void QVSettings::setDayFormat(const QString &format)
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    account.setDateFormat(format);
    account.save();
}

QString QVSettings::getTimeFormat()
{
    return QVUserAccount::currentAccount().timeFormat() == 12 ? QVStrTimeFormat12 : QVStrTimeFormat24;
}

void QVSettings::setTimeFormat(const QString &format)
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    account.setTimeFormat(format == QVStrTimeFormat12 ? 12 : 24);
    account.save();
}

QString QVSettings::getTimeFormatHourMinute()
{
    if (QVUserAccount::currentAccount().timeFormat() != 12)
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
    return QStringLiteral("EEEE yyyy/MM/dd");
}

QString QVSettings::getDateFormatMonthDayHourMinute()
{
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
    const QString weekStart = QVUserAccount::currentAccount().weekStart();
    if (weekStart == QVStrWeekStartSaturday)
        return 6;
    if (weekStart == QVStrWeekStartMonday)
        return 1;
    return 7;
}

qint64 QVSettings::appBadgeOption()
{
    const std::shared_ptr<QVPropertyList> store = settingsStore();
    if (!store || !store->objectForKey(QVKeyAppBadgeOption).isValid())
        return 4;
    return store->integerForKey(QVKeyAppBadgeOption);
}

void QVSettings::setAppBadgeOption(qint64 option)
{
    if (const std::shared_ptr<QVPropertyList> store = settingsStore()) {
        store->setInteger(option, QVKeyAppBadgeOption);
        store->synchronize();
    }
}

qint32 QVSettings::getDueSoonOption()
{
    const std::shared_ptr<QVPropertyList> store = settingsStore();
    return store ? qint32(store->integerForKey(QVKeyDueSoonOption)) : 0;
}

void QVSettings::setDueSoonOption(qint32 option)
{
    if (const std::shared_ptr<QVPropertyList> store = settingsStore()) {
        store->setInteger(option, QVKeyDueSoonOption);
        store->synchronize();
    }
}
