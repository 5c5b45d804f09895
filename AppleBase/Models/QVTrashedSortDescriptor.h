#pragma once

#include "QVSortDescriptor.h"

// The order of the Trash: the most recently trashed first, items without a trash date last. Any
// entity takes part.
class QVTrashedSortDescriptor : public QVSortDescriptor
{
public:
    QVTrashedSortDescriptor() = default;

    static const QVTrashedSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
