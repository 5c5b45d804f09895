#include "QVScheduleSortDescriptor.h"

const QVScheduleSortDescriptor &QVScheduleSortDescriptor::sortDescriptor()
{
    static const QVScheduleSortDescriptor instance;
    return instance;
}

int QVScheduleSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    // No kind guard: the Scheduled box lists inactive projects among its tasks.
    return startPriorityDueUpdated(first, second);
}
