/*
 * Takes the result of entityGuard when it is not 0, and otherwise orders the pair by completion
 * date, through one shared instance.
 */
#include "QVCompletedSortDescriptor.h"

const QVCompletedSortDescriptor &QVCompletedSortDescriptor::sortDescriptor()
{
    static const QVCompletedSortDescriptor instance;
    return instance;
}

int QVCompletedSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = entityGuard(first, second))
        return guard;
    return latestFirstUndatedLast(first->completed(), second->completed());
}
