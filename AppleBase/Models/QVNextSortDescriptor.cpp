/*
 * Compares two tasks by manual position and falls back to the creation date when the positions are
 * equal. The kind guard runs first and settles pairs that are not both tasks.
 */
#include "QVNextSortDescriptor.h"

const QVNextSortDescriptor &QVNextSortDescriptor::sortDescriptor()
{
    static const QVNextSortDescriptor instance;
    return instance;
}

int QVNextSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isTask))
        return guard;
    if (const int byPosition = ascending(first->position(), second->position()))
        return byPosition;
    return createdOldestFirst(first, second);
}
