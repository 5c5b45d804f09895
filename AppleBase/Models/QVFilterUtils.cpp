/*
 * Resolves date tokens into query values and builds the entries of a tag filter. A token becomes
 * day offsets in dayRangeOfToken, dates in filterDateRange and UTC texts in startAtAndEndAtClause.
 * Offsets stay whole days until daySinceToday turns them into dates. Tags are counted by name,
 * sorted and put after two fixed entries; their dates come from the given function or, in the
 * short overload, from the current look-ups.
 */
#include "QVFilterUtils.h"

#include "QVEntityLookups.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVSettings.h"
#include "Tag.h"
#include "Task.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace {

// Day offsets from today: [start, end).
using DayRange = std::pair<qint64, qint64>;

std::optional<DayRange> dayRangeOfToken(const QString &token, qint32 weekStartsOn)
{
    const QVDate today = QVDate::today();
    if (today.isNull())
        return std::nullopt;
    if (token == QLatin1String("today"))
        return DayRange(0, 1);
    if (token == QLatin1String("tomorrow"))
        return DayRange(1, 2);

    // w: today's weekday, 1 Monday … 7 Sunday. The week begins on its last day numbered
    // weekStartsOn on or before today; its work days on the first Monday on or after that day.
    const qint64 sundayBased = today.dayOfWeek();
    const qint64 w = sundayBased == 0 ? 7 : sundayBased;
    // A week start outside 1 to 7 counts as Monday.
    const qint64 ws = (weekStartsOn >= 1 && weekStartsOn <= 7) ? weekStartsOn : 1;
    // On a Wednesday (w = 3) with weeks from Sunday (ws = 7), weekStart is 7 - 3 - 7 = -3 and
    // workStart is -3 + 1 = -2, the Monday.
    const qint64 weekStart = w >= ws ? ws - w : ws - w - 7;
    const qint64 workStart = weekStart + (8 - ws) % 7;
    if (token == QLatin1String("this_week"))
        return DayRange(weekStart, weekStart + 7);
    if (token == QLatin1String("next_week"))
        return DayRange(weekStart + 7, weekStart + 14);
    if (token == QLatin1String("this_workday"))
        return DayRange(workStart, workStart + 5);
    if (token == QLatin1String("next_workday"))
        return DayRange(workStart + 7, workStart + 12);

    // d: today's day of the month; m: days of this month; m2: days of the next month.
    const qint64 d = today.day();
    const qint64 m = QVDate::getMaxDayOf1BasedMonth(today);
    // On 10 March, d is 10 and m is 31: this month is [-9, 22), and offset 22 is 1 April, where
    // next month begins.
    if (token == QLatin1String("this_month"))
        return DayRange(1 - d, 1 - d + m);
    if (token == QLatin1String("next_month")) {
        const qint64 m2 = QVDate::getMaxDayOf1BasedMonth(QVDate::daySinceToday(m - d + 1));
        return DayRange(m - d + 1, m - d + 1 + m2);
    }

    if (token.contains(QLatin1Char(':'))) {
        const QStringList parts = token.split(QLatin1Char(':'));
        // The token's second offset is inclusive, so 1 is added: -7:-1 gives [-7, 0). A side
        // without digits counts as 0, and parts after the second are ignored.
        return DayRange(leadingIntegerValue(parts.value(0)), leadingIntegerValue(parts.value(1)) + 1);
    }
    return std::nullopt;
}

struct TagUse
{
    QString tagName;
    qint64 rate = 0;
    QVDate created;
    qsizetype firstUse = 0;
};

} // namespace

qint64 leadingIntegerValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // One past the largest 32-bit value is the magnitude of the smallest, so -2147483648 can be
    // reached while positive values stop at 2147483647. Clamping at each digit keeps value * 10
    // within 64 bits however long the text is.
    constexpr qint64 kLimit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        value = std::min(kLimit, value * 10 + (text.at(i).unicode() - '0'));
    if (negative)
        return -value;
    return std::min(value, kLimit - 1);
}

std::optional<std::pair<QVDate, QVDate>> filterDateRange(const QString &token, qint32 weekStartsOn)
{
    const std::optional<DayRange> days = dayRangeOfToken(token, weekStartsOn);
    if (!days)
        return std::nullopt;
    const QVDate start = QVDate::daySinceToday(days->first);
    const QVDate end = QVDate::daySinceToday(days->second);
    // One null end is enough to drop the whole range.
    if (start.isNull() || end.isNull())
        return std::nullopt;
    return std::make_pair(start, end);
}

QString sqliteTimeString(const QVDate &date)
{
    if (date.isNull())
        return QString();
    // description(): "yyyy-MM-dd HH:mm:ss +0000" in UTC.
    return date.description().left(19);
}

QVFilterDateClause startAtAndEndAtClause(const QString &condition, const QString &token)
{
    return startAtAndEndAtClause(condition, token, QVSettings::getWeekStartsOn());
}

QVFilterDateClause startAtAndEndAtClause(const QString &condition, const QString &token, qint32 weekStartsOn)
{
    QVFilterDateClause clause;
    clause.condition = condition;
    if (const auto range = filterDateRange(token, weekStartsOn)) {
        clause.startText = sqliteTimeString(range->first);
        clause.endText = sqliteTimeString(range->second);
    }
    return clause;
}

QStringList getAvailableFilters(const QList<QVObjectPtr> &items)
{
    return getAvailableFilters(items, [](const QString &name) {
        const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
        // With no look-ups each tag counts as undated, so equally used tags fall back to the order
        // of first use.
        if (!lookups)
            return QVDate();
        const TagPtr tag = lookups->findTagByName(name);
        return tag ? tag->created() : QVDate();
    });
}

QStringList getAvailableFilters(const QList<QVObjectPtr> &items,
                                const std::function<QVDate(const QString &)> &tagCreated)
{
    QList<TagUse> uses;
    QHash<QString, qsizetype> indexOfName;
    for (const QVObjectPtr &item : items) {
        if (!item || !item->isTask())
            continue;
        const auto *task = static_cast<const Task *>(item.get());
        for (const QString &name : task->tags()) {
            const auto found = indexOfName.constFind(name);
            if (found != indexOfName.constEnd()) {
                // The hash holds positions, not pointers, because appending to uses may move its
                // elements. A name listed twice on one task counts twice.
                ++uses[*found].rate;
                continue;
            }
            TagUse use;
            use.tagName = name;
            use.rate = 1;
            // Asked once per distinct name, however many tasks use it.
            use.created = tagCreated ? tagCreated(name) : QVDate();
            use.firstUse = uses.size();
            // Must run before the append, while size() is still the index the new entry will get.
            indexOfName.insert(name, uses.size());
            uses << use;
        }
    }

    std::stable_sort(uses.begin(), uses.end(), [](const TagUse &a, const TagUse &b) {
        if (a.rate != b.rate)
            return a.rate > b.rate;
        // Dated tags are parted from undated ones before dates are compared, so an invalid date is
        // never ranked by its time value. The final key, firstUse, is unique, so no two entries
        // tie.
        if (a.created.isValid() != b.created.isValid())
            return a.created.isValid();
        if (a.created.isValid() && a.created != b.created)
            return a.created.timeIntervalSince1970() > b.created.timeIntervalSince1970();
        return a.firstUse < b.firstUse;
    });

    QStringList entries{QVLocalizedString(lskey_filter_nothing), QVLocalizedString(lskey_filter_untagged)};
    for (const TagUse &use : uses)
        entries << use.tagName;
    return entries;
}
