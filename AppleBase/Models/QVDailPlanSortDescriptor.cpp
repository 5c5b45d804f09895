/*
 * Hands each comparison to one of two other descriptors according to a flag, adding no rule of its
 * own.
 */
#include "QVDailPlanSortDescriptor.h"

#include "QVNextSortDescriptor.h"
#include "QVSingleProjectSortDescriptor.h"

const QVDailPlanSortDescriptor &QVDailPlanSortDescriptor::todaySortDescriptor()
{
    // Const, so the setter of the flag cannot turn this shared instance into the other order.
    static const QVDailPlanSortDescriptor instance(true);
    return instance;
}

const QVDailPlanSortDescriptor &QVDailPlanSortDescriptor::nextSortDescriptor()
{
    static const QVDailPlanSortDescriptor instance(false);
    return instance;
}

int QVDailPlanSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (m_isTodaySortDescriptor)
        return QVSingleProjectSortDescriptor::sortDescriptor().todayCompareTask(first, second);
    return QVNextSortDescriptor::sortDescriptor().compareObject(first, second);
}
