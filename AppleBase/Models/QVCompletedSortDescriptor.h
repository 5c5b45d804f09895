#pragma once

#include "QVSortDescriptor.h"

// The order of the Completed box: the most recently completed first, items without a completion
// date last. Any entity takes part.
class QVCompletedSortDescriptor : public QVSortDescriptor
{
public:
    QVCompletedSortDescriptor() = default;

    static const QVCompletedSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
