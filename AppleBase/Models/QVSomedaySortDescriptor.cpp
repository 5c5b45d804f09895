/*
 * Compares two tasks through a chain of keys in which the first difference decides.
 */
#include "QVSomedaySortDescriptor.h"

const QVSomedaySortDescriptor &QVSomedaySortDescriptor::sortDescriptor()
{
    static const QVSomedaySortDescriptor instance;
    return instance;
}

int QVSomedaySortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isTask))
        return guard;
    const QVObject *a = first.get();
    const QVObject *b = second.get();
    // Priorities 3 and 1 answer -1, so the higher goes first; the due date matters only when they
    // are equal.
    if (const int byPriority = descending(priorityOf(a), priorityOf(b)))
        return byPriority;
    if (const int byDue = ascendingDate(comparableEndAt(a), comparableEndAt(b)))
        return byDue;
    return ascendingDate(comparableUpdated(a), comparableUpdated(b));
}
