#include "QVScheduleSortDescriptor.h"

const QVScheduleSortDescriptor &QVScheduleSortDescriptor::sortDescriptor()
{
    static const QVScheduleSortDescriptor instance;
    return instance;
}

int QVScheduleSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    // No kind guard: the Scheduled box lists inactive projects among its tasks.
    const QVObject *a = first.get();
    const QVObject *b = second.get();
    if (const int byStart = ascendingDate(comparableStartAt(a), comparableStartAt(b)))
        return byStart;
    if (const int byPriority = descending(priorityOf(a), priorityOf(b)))
        return byPriority;
    if (const int byDue = ascendingDate(comparableEndAt(a), comparableEndAt(b)))
        return byDue;
    return ascendingDate(comparableUpdated(a), comparableUpdated(b));
}
