/*
 * Orders a mix of tasks and other objects for the Tomorrow list. Grouped by start time, it
 * compares group names first and then picks an order within the group; otherwise it hands the pair
 * unchanged to the shared Scheduled comparator. The flag that chooses between them is the one
 * difference between the two shared instances.
 */
#include "QVTomorrowSortDescriptor.h"

#include "QVLocalizedKeys.h"
#include "QVScheduleSortDescriptor.h"

const QVTomorrowSortDescriptor &QVTomorrowSortDescriptor::groupbyStartTimeSortDescriptor()
{
    static const QVTomorrowSortDescriptor instance(true);
    return instance;
}

const QVTomorrowSortDescriptor &QVTomorrowSortDescriptor::groupbyOthersSortDescriptor()
{
    static const QVTomorrowSortDescriptor instance(false);
    return instance;
}

int QVTomorrowSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    return m_isGroupbyStartTime ? groupbyStartTimeCompareObject(first, second)
                                : groupbyOthersCompareObject(first, second);
}

int QVTomorrowSortDescriptor::groupbyStartTimeCompareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    // No kind guard: the Tomorrow box lists projects among its tasks.
    const QString group = comparableGroupName(first.get());
    if (const int byGroup = ascending(group, comparableGroupName(second.get())))
        return byGroup;
    // The groups are equal here, so the first one decides for both. Any group but all-day, such as
    // morning or afternoon, uses timedOrder.
    if (isGroup(group, lskey_groupby_all_day))
        return allDayOrder(first, second);
    return timedOrder(first, second);
}

int QVTomorrowSortDescriptor::groupbyOthersCompareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    return QVScheduleSortDescriptor::sortDescriptor().compareObject(first, second);
}
