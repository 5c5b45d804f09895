/*
 * Compares two objects by kind through the shared kind guard and, for two tasks, by creation date.
 * The order has no state, so one instance serves every caller.
 */
#include "QVInboxSortDescriptor.h"

const QVInboxSortDescriptor &QVInboxSortDescriptor::sortDescriptor()
{
    static const QVInboxSortDescriptor instance;
    return instance;
}

int QVInboxSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isTask))
        return guard;
    if (first->created().isNull())
        return -1;
    if (second->created().isNull())
        return 1;
    // Reached only when both tasks have a creation date.
    return descendingDate(first->created(), second->created());
}
