#pragma once

#include "QVSortDescriptor.h"

// The order of the Scheduled box, for any mix of kinds: start date ascending (undated last),
// priority descending (objects other than tasks count as no priority), due date ascending,
// last update ascending.
class QVScheduleSortDescriptor : public QVSortDescriptor
{
public:
    QVScheduleSortDescriptor() = default;

    static const QVScheduleSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
