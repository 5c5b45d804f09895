/*
 * Orders waiting tasks key by key after kindGuard has settled pairs that are not two tasks; a
 * later key counts just when all earlier ones tie.
 */
#include "QVWaitingSortDescriptor.h"

const QVWaitingSortDescriptor &QVWaitingSortDescriptor::sortDescriptor()
{
    static const QVWaitingSortDescriptor instance;
    return instance;
}

int QVWaitingSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isTask))
        return guard;
    const QVObject *a = first.get();
    const QVObject *b = second.get();
    if (const int byPriority = descending(priorityOf(a), priorityOf(b)))
        return byPriority;
    // With equal priority, a task with a due date goes before one without.
    if (const int byDue = ascendingDate(comparableEndAt(a), comparableEndAt(b)))
        return byDue;
    if (const int bySent = ascendingDate(comparableSentAt(a), comparableSentAt(b)))
        return bySent;
    return ascendingDate(comparableUpdated(a), comparableUpdated(b));
}
