/*
 * Lets kindGuard settle pairs that are not two tasks, then leaves two tasks to
 * startPriorityDueUpdated, through one shared instance without state.
 */
#include "QVTaskListDefaultSortDescriptor.h"

const QVTaskListDefaultSortDescriptor &QVTaskListDefaultSortDescriptor::sortDescriptor()
{
    static const QVTaskListDefaultSortDescriptor instance;
    return instance;
}

int QVTaskListDefaultSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isTask))
        return guard;
    return startPriorityDueUpdated(first, second);
}
