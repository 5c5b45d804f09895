/*
 * Orders two entries of a goal list, choosing the comparison by kind before looking at groups.
 * Pairs of projects and pairs of tasks each compare group names against the goal list's keys, and
 * only pairs within one group reach a finer rule.
 */
#include "QVSingleGoalSortDescriptor.h"

#include "QVEnums.h"
#include "QVProjectsSortDescriptor.h"
#include "QVSingleContextSortDescriptor.h"
#include "QVTableGroups.h"

const QVSingleGoalSortDescriptor &QVSingleGoalSortDescriptor::sortDescriptor()
{
    static const QVSingleGoalSortDescriptor instance;
    return instance;
}

int QVSingleGoalSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = QVSingleContextSortDescriptor::taskOrProjectGuard(first, second))
        return guard;
    if (first->isProject() && second->isProject())
        return compareProject(first, second);
    if (first->isTask() && second->isTask())
        return compareTask(first, second);
    // A mixed pair keeps the item of the earlier run in front, so input with its tasks ahead of
    // its projects comes out that way.
    return -1;
}

int QVSingleGoalSortDescriptor::compareProject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    const QString group = comparableGroupName(first.get());
    const QString otherGroup = comparableGroupName(second.get());
    if (!isSameName(group, otherGroup))
        return groupIndexCompare(group, otherGroup, QVBoxTypeGoalList, QVGroupTypeBox);
    return QVProjectsSortDescriptor::sortDescriptor().compareObject(first, second);
}

int QVSingleGoalSortDescriptor::compareTask(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    const QString group = comparableGroupName(first.get());
    const QString otherGroup = comparableGroupName(second.get());
    if (!isSameName(group, otherGroup))
        return groupIndexCompare(group, otherGroup, QVBoxTypeGoalList, QVGroupTypeBox);
    // The false leaves out the inactive-projects rule; tasks sharing that group name answer +1.
    return QVSingleContextSortDescriptor::groupCompare(group, first, second, false);
}
