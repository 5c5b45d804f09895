/*
 * Orders the tasks of a project list by box group and then by the rule of the shared group.
 * compareObject does the dispatch; Today and Tomorrow share one routine that differs only in its
 * key list, Repeat ranks by recurrence, and the remaining groups defer to other shared rules.
 * Other list rules call the public comparisons directly, so these cannot count on the guard in
 * compareObject having run.
 */
#include "QVSingleProjectSortDescriptor.h"

#include "LegacyRepeater.h"
#include "QVEnums.h"
#include "QVLocalizedKeys.h"
#include "QVNextSortDescriptor.h"
#include "QVScheduleSortDescriptor.h"
#include "QVSomedaySortDescriptor.h"
#include "QVTableGroups.h"
#include "QVWaitingSortDescriptor.h"
#include "Task.h"

const QVSingleProjectSortDescriptor &QVSingleProjectSortDescriptor::sortDescriptor()
{
    static const QVSingleProjectSortDescriptor instance;
    return instance;
}

int QVSingleProjectSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isTask))
        return guard;

    const QString group = comparableGroupName(first.get());
    const QString otherGroup = comparableGroupName(second.get());
    // Past this point both names are present and equal, so testing the first one is enough to
    // choose the rule.
    if (!isSameName(group, otherGroup))
        return groupIndexCompare(group, otherGroup, QVBoxTypeProjectList, QVGroupTypeBox);

    // The guard relied on isTask(), while the cast checks the real class and gives null if the two
    // disagree.
    const TaskPtr firstTask = std::dynamic_pointer_cast<Task>(first);
    const TaskPtr secondTask = std::dynamic_pointer_cast<Task>(second);
    if (isGroup(group, lskey_today))
        return todayCompareTask(firstTask, secondTask);
    if (isGroup(group, lskey_next))
        return nextCompareTask(firstTask, secondTask);
    if (isGroup(group, lskey_tomorrow))
        return tomorrowCompareTask(firstTask, secondTask);
    if (isGroup(group, lskey_scheduled))
        return scheduleCompareTask(firstTask, secondTask);
    if (isGroup(group, lskey_someday))
        return somedayCompareTask(firstTask, secondTask);
    if (isGroup(group, lskey_waiting))
        return waitingCompareTask(firstTask, secondTask);
    if (isGroup(group, lskey_repeat))
        return repeatCompareTask(firstTask, secondTask);
    if (isGroup(group, lskey_completed))
        return completedCompareTask(firstTask, secondTask);
    // Reached when both tasks share a group name that has no branch above; the answer is +1 in
    // either order.
    return 1;
}

int QVSingleProjectSortDescriptor::startTimeGroupCompareTask(const QVObjectPtr &first, const QVObjectPtr &second,
                                                             qint32 boxType) const
{
    const QString subgroup = comparableSubgroupName(first.get());
    // Equal indexes mean the same known subgroup, or two names that are both absent from the keys.
    // The second case also goes on to the steps below, where the first object's name alone picks
    // the order.
    if (const int byGroup = groupIndexCompare(subgroup, comparableSubgroupName(second.get()), boxType,
                                              QVGroupTypeStartAt))
        return byGroup;
    if (isGroup(subgroup, lskey_groupby_all_day))
        return allDayOrder(first, second);
    return timedOrder(first, second);
}

int QVSingleProjectSortDescriptor::todayCompareTask(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    return startTimeGroupCompareTask(first, second, QVBoxTypeToday);
}

int QVSingleProjectSortDescriptor::nextCompareTask(const TaskPtr &first, const TaskPtr &second) const
{
    return QVNextSortDescriptor::sortDescriptor().compareObject(first, second);
}

int QVSingleProjectSortDescriptor::tomorrowCompareTask(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    return startTimeGroupCompareTask(first, second, QVBoxTypeTomorrow);
}

int QVSingleProjectSortDescriptor::scheduleCompareTask(const TaskPtr &first, const TaskPtr &second) const
{
    return QVScheduleSortDescriptor::sortDescriptor().compareObject(first, second);
}

int QVSingleProjectSortDescriptor::somedayCompareTask(const TaskPtr &first, const TaskPtr &second) const
{
    return QVSomedaySortDescriptor::sortDescriptor().compareObject(first, second);
}

int QVSingleProjectSortDescriptor::waitingCompareTask(const TaskPtr &first, const TaskPtr &second) const
{
    return QVWaitingSortDescriptor::sortDescriptor().compareObject(first, second);
}

int QVSingleProjectSortDescriptor::positionForTaskInRepeatGroup(const TaskPtr &task) const
{
    // A null task is expected: repeatCompareTask passes the result of a cast, which is null for a
    // project. Projects therefore rank 0, ahead of daily tasks.
    const LegacyRepeaterPtr rule = task ? task->legacyRepeater() : nullptr;
    if (!rule)
        return 0;
    // The tests run in order and the first match wins, so a rule that answers yes to several gets
    // the lowest rank.
    if (rule->isDaily())
        return 1;
    if (rule->isWeekday() || rule->isWeekly())
        return 2;
    if (rule->isMonthly())
        return 3;
    if (rule->isYearly())
        return 4;
    return 0;
}

int QVSingleProjectSortDescriptor::repeatCompareTask(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    const int firstOrder = positionForTaskInRepeatGroup(std::dynamic_pointer_cast<Task>(first));
    const int secondOrder = positionForTaskInRepeatGroup(std::dynamic_pointer_cast<Task>(second));
    // A daily task against a monthly one compares 1 with 3 and answers -1; a weekday and a weekly
    // rule both rank 2 and go on to the start date.
    if (const int byRule = ascending(firstOrder, secondOrder))
        return byRule;
    if (const int byStart = ascendingDate(comparableStartAt(first.get()), comparableStartAt(second.get())))
        return byStart;
    return createdOldestFirst(first, second);
}

int QVSingleProjectSortDescriptor::completedCompareTask(const TaskPtr &first, const TaskPtr &second) const
{
    return QVWaitingSortDescriptor::sortDescriptor().compareObject(first, second);
}
