/*
 * Compares two objects for the Today list in one of two ways, chosen by a flag that each shared
 * instance gets when it is built. Both ways let kindGuard settle pairs that are not two tasks,
 * then look at the group names. A nonzero result at any step ends the comparison.
 */
#include "QVTodaySortDescriptor.h"

#include "QVLocalizedKeys.h"

const QVTodaySortDescriptor &QVTodaySortDescriptor::groupbyStartTimeSortDescriptor()
{
    static const QVTodaySortDescriptor instance(true);
    return instance;
}

const QVTodaySortDescriptor &QVTodaySortDescriptor::groupbyOthersSortDescriptor()
{
    static const QVTodaySortDescriptor instance(false);
    return instance;
}

int QVTodaySortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    return m_isGroupbyStartTime ? groupbyStartTimeCompareObject(first, second)
                                : groupbyOthersCompareObject(first, second);
}

int QVTodaySortDescriptor::groupbyStartTimeCompareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isTask))
        return guard;
    const QString group = comparableGroupName(first.get());
    if (const int byGroup = ascending(group, comparableGroupName(second.get())))
        return byGroup;
    // Both tasks are in the same group from here on, so testing the first one's group is enough.
    if (isGroup(group, lskey_groupby_all_day))
        return allDayOrder(first, second);
    if (isGroup(group, lskey_quorva_now))
        return doItNowOrder(first, second);
    return timedOrder(first, second);
}

int QVTodaySortDescriptor::groupbyOthersCompareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isTask))
        return guard;
    const QVObject *a = first.get();
    const QVObject *b = second.get();
    const bool firstNow = isGroup(comparableGroupName(a), lskey_quorva_now);
    const bool secondNow = isGroup(comparableGroupName(b), lskey_quorva_now);
    if (firstNow && secondNow)
        return doItNowOrder(first, second);
    // This must come before the general order; otherwise a do-it-now task with a later start would
    // sort behind an ordinary task that starts earlier.
    if (firstNow != secondNow)
        return firstNow ? -1 : 1;
    return startPriorityDueUpdated(first, second);
}
