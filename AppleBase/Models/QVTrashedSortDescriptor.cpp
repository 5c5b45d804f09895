/*
 * Lets entityGuard settle a pair first and compares the two trash dates after that, through one
 * shared instance without state.
 */
#include "QVTrashedSortDescriptor.h"

const QVTrashedSortDescriptor &QVTrashedSortDescriptor::sortDescriptor()
{
    static const QVTrashedSortDescriptor instance;
    return instance;
}

int QVTrashedSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = entityGuard(first, second))
        return guard;
    return latestFirstUndatedLast(first->trashed(), second->trashed());
}
