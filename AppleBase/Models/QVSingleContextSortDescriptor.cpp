/*
 * Orders two entries of a context list, first by which box group each belongs to and then by the
 * rule of that group. compareObject runs the kind guard, compares the group names, and passes
 * pairs from one group to groupCompare, which picks a rule by localized group name. The goal rule
 * borrows both static helpers. The shared rules hold no state, so the group names must already be
 * on the objects when a comparison starts.
 */
#include "QVSingleContextSortDescriptor.h"

#include "QVEnums.h"
#include "QVInboxSortDescriptor.h"
#include "QVLocalizedKeys.h"
#include "QVNextSortDescriptor.h"
#include "QVProjectsSortDescriptor.h"
#include "QVScheduleSortDescriptor.h"
#include "QVSingleProjectSortDescriptor.h"
#include "QVSomedaySortDescriptor.h"
#include "QVTableGroups.h"
#include "QVWaitingSortDescriptor.h"

const QVSingleContextSortDescriptor &QVSingleContextSortDescriptor::sortDescriptor()
{
    static const QVSingleContextSortDescriptor instance;
    return instance;
}

int QVSingleContextSortDescriptor::taskOrProjectGuard(const QVObjectPtr &first, const QVObjectPtr &second)
{
    const auto isTaskOrProject = [](const QVObjectPtr &object) {
        return object && (object->isTask() || object->isProject());
    };
    if (!isTaskOrProject(first))
        return 1;
    if (!isTaskOrProject(second))
        return -1;
    return 0;
}

int QVSingleContextSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    // Past this guard both pointers are non-null, which the position() calls below rely on.
    if (const int guard = taskOrProjectGuard(first, second))
        return guard;
    const QString group = comparableGroupName(first.get());
    const QString otherGroup = comparableGroupName(second.get());
    // Two missing names also count as different; both then get the not-found index, the answer is
    // 0 and the pair keeps its order.
    if (!isSameName(group, otherGroup))
        return groupIndexCompare(group, otherGroup, QVBoxTypeContextList, QVGroupTypeBox);
    // Equal positions answer 0 here, with no creation date as a tie-break.
    if (isGroup(group, lskey_quorva_now))
        return ascending(first->position(), second->position());
    return groupCompare(group, first, second, true);
}

int QVSingleContextSortDescriptor::groupCompare(const QString &group, const QVObjectPtr &first,
                                                const QVObjectPtr &second, bool withInactiveProjects)
{
    const QVSingleProjectSortDescriptor &project = QVSingleProjectSortDescriptor::sortDescriptor();
    if (isGroup(group, lskey_inbox))
        return QVInboxSortDescriptor::sortDescriptor().compareObject(first, second);
    if (isGroup(group, lskey_today))
        return project.todayCompareTask(first, second);
    if (isGroup(group, lskey_next))
        return QVNextSortDescriptor::sortDescriptor().compareObject(first, second);
    if (isGroup(group, lskey_tomorrow))
        return project.tomorrowCompareTask(first, second);
    if (isGroup(group, lskey_scheduled))
        return QVScheduleSortDescriptor::sortDescriptor().compareObject(first, second);
    if (isGroup(group, lskey_someday))
        return QVSomedaySortDescriptor::sortDescriptor().compareObject(first, second);
    if (isGroup(group, lskey_waiting) || isGroup(group, lskey_completed))
        return QVWaitingSortDescriptor::sortDescriptor().compareObject(first, second);
    if (isGroup(group, lskey_repeat))
        return project.repeatCompareTask(first, second);
    // With the flag off, this group falls through to the +1 below.
    if (withInactiveProjects && isGroup(group, lskey_inactive_projects))
        return QVProjectsSortDescriptor::sortDescriptor().compareObject(first, second);
    return 1;
}
