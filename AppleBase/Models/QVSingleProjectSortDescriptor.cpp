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
    if (!isSameName(group, otherGroup))
        return groupIndexCompare(group, otherGroup, QVBoxTypeProjectList, QVGroupTypeBox);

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
    return 1;
}

int QVSingleProjectSortDescriptor::startTimeGroupCompareTask(const TaskPtr &first, const TaskPtr &second,
                                                             qint32 boxType) const
{
    const Task *a = first.get();
    const Task *b = second.get();
    const QString subgroup = comparableSubgroupName(a);
    if (const int byGroup = groupIndexCompare(subgroup, comparableSubgroupName(b), boxType, QVGroupTypeStartAt))
        return byGroup;
    if (isGroup(subgroup, lskey_groupby_all_day)) {
        if (const int byContext = ascending(contextPosition(a), contextPosition(b)))
            return byContext;
        if (const int byPriority = descending(priorityOf(a), priorityOf(b)))
            return byPriority;
        return createdOldestFirst(first, second);
    }
    if (const int byStart = ascendingDate(comparableStartAt(a), comparableStartAt(b)))
        return byStart;
    return descendingDate(comparableUpdated(a), comparableUpdated(b));
}

int QVSingleProjectSortDescriptor::todayCompareTask(const TaskPtr &first, const TaskPtr &second) const
{
    return startTimeGroupCompareTask(first, second, QVBoxTypeToday);
}

int QVSingleProjectSortDescriptor::nextCompareTask(const TaskPtr &first, const TaskPtr &second) const
{
    return QVNextSortDescriptor::sortDescriptor().compareObject(first, second);
}

int QVSingleProjectSortDescriptor::tomorrowCompareTask(const TaskPtr &first, const TaskPtr &second) const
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
    const LegacyRepeaterPtr rule = task ? task->legacyRepeater() : nullptr;
    if (!rule)
        return 0;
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

int QVSingleProjectSortDescriptor::repeatCompareTask(const TaskPtr &first, const TaskPtr &second) const
{
    if (const int byRule = ascending(positionForTaskInRepeatGroup(first), positionForTaskInRepeatGroup(second)))
        return byRule;
    if (const int byStart = ascendingDate(comparableStartAt(first.get()), comparableStartAt(second.get())))
        return byStart;
    return createdOldestFirst(first, second);
}

int QVSingleProjectSortDescriptor::completedCompareTask(const TaskPtr &first, const TaskPtr &second) const
{
    return QVWaitingSortDescriptor::sortDescriptor().compareObject(first, second);
}
