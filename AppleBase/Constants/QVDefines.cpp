/*
 * Supplies priority titles and colours and the fixed word lists used for boxes, weekdays, months
 * and repeat rules. Priorities come from one constant table and their titles are localized on
 * every call. The lists are function-local statics returned by reference: they are built on first
 * use and stay valid afterwards. Localized lists therefore keep the language that was active at
 * that first call.
 */
#include "QVDefines.h"

#include "KWColor.h"
#include "QVEnums.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"

#include <array>
#include <initializer_list>

namespace {

// Holds the localization key instead of the text, which lets the table be a compile-time constant
// and leaves the lookup to the time of the call. The row's position is the priority itself, so
// rows must not be reordered.
struct PriorityRow
{
    const char *titleKey;
    quint64 rgb;
};

// Indexed by priority.
constexpr std::array<PriorityRow, 4> kPriorities{{
    {lskey_not_set, 0xEEEEEE},
    {lskey_priority_low, 0x85C3F2},
    {lskey_priority_medium, 0x207CC2},
    {lskey_priority_high, 0xC05318},
}};

// Must be checked before a priority is cast to size_t for indexing, since -1 would turn into a
// huge index.
bool isKnownPriority(qint64 priority)
{
    return priority >= 0 && priority < qint64(kPriorities.size());
}

// Keeps the order of the keys, which callers rely on when they index the lists below.
QStringList localized(std::initializer_list<const char *> keys)
{
    QStringList texts;
    texts.reserve(qsizetype(keys.size()));
    for (const char *key : keys)
        texts.append(QVLocalizedString(key));
    return texts;
}

} // namespace

QString QVDefines::priorityTitle(qint64 priority)
{
    if (!isKnownPriority(priority))
        return QString();
    return QVLocalizedString(kPriorities[size_t(priority)].titleKey);
}

qint64 QVDefines::priorityFromLocalizedTitle(const QString &title)
{
    // Qt compares a null string as equal to an empty one, so without this test a null title could
    // match a priority whose localized title is empty.
    if (title.isNull())
        return QVPriorityNone;
    for (qint64 priority = 0; priority < qint64(kPriorities.size()); ++priority) {
        // Matches against the titles in the current language, ignoring case. If two priorities
        // share a title, the lower one wins.
        if (title.compare(priorityTitle(priority), Qt::CaseInsensitive) == 0)
            return priority;
    }
    return QVPriorityNone;
}

QColor QVDefines::priorityColor(qint64 priority)
{
    // An unknown priority gets the colour of row 0, whereas priorityTitle answers it with a null
    // text.
    return KWColorFromRGB(kPriorities[isKnownPriority(priority) ? size_t(priority) : 0].rgb);
}

const QStringList &QVDefines::getQuorvaBoxTypes()
{
    static const QStringList types{QVStrBoxInbox,    QVStrBoxToday,   QVStrBoxNext,  QVStrBoxTomorrow,
                                   QVStrBoxScheduled, QVStrBoxSomeday, QVStrBoxWaiting, QVStrBoxTrash,
                                   QVStrBoxCompleted, QVStrBoxProjects};
    return types;
}

const QStringList &QVDefines::daysOfTheWeekAbbreviated()
{
    // A function-local static: built once, even when several threads ask at the same time.
    static const QStringList days
        = localized({lskey_sun, lskey_mon, lskey_tue, lskey_wed, lskey_thu, lskey_fri, lskey_sat});
    return days;
}

const QStringList &QVDefines::getWeekOfMonthOrdinals()
{
    // "The last" comes at the end here, at index 4, after the first to fourth at 0 to 3.
    static const QStringList ordinals{QVStrFirst, QVStrSecond, QVStrThird, QVStrFourth, QVStrTheLast};
    return ordinals;
}

const QStringList &QVDefines::getCountableFormatters()
{
    // Here the "last" form comes first: index 0 is the last one and 1 to 4 are the first to
    // fourth. An index into getWeekOfMonthOrdinals() therefore cannot be used for this list.
    static const QStringList formatters = localized(
        {lskey_last_formatter, lskey_first_formatter, lskey_second_formatter, lskey_third_formatter,
         lskey_fourth_formatter});
    return formatters;
}

const QStringList &QVDefines::getLastDaysStrings()
{
    static const QStringList days = localized({lskey_last1, lskey_last2, lskey_last3});
    return days;
}

const QStringList &QVDefines::getDateOfMonthFormatters()
{
    // January is at index 0, so a month number from 1 to 12 needs 1 subtracted.
    static const QStringList formatters = localized(
        {lskey_jan_formatter, lskey_feb_formatter, lskey_mar_formatter, lskey_apr_formatter,
         lskey_may_formatter, lskey_jun_formatter, lskey_jul_formatter, lskey_aug_formatter,
         lskey_sep_formatter, lskey_oct_formatter, lskey_nov_formatter, lskey_dec_formatter});
    return formatters;
}

const QStringList &QVDefines::getLastDaysOfMonthFormatters()
{
    // Uses the same month order as getDateOfMonthFormatters(), so one index serves both lists.
    static const QStringList formatters = localized(
        {lskey_jan_last_formatter, lskey_feb_last_formatter, lskey_mar_last_formatter,
         lskey_apr_last_formatter, lskey_may_last_formatter, lskey_jun_last_formatter,
         lskey_jul_last_formatter, lskey_aug_last_formatter, lskey_sep_last_formatter,
         lskey_oct_last_formatter, lskey_nov_last_formatter, lskey_dec_last_formatter});
    return formatters;
}
