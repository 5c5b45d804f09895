#pragma once

#include "QVSortDescriptor.h"

// The order of the list of all contexts: by manual position, then created, oldest first. Other
// objects go after the contexts.
class QVContextsSortDescriptor : public QVSortDescriptor
{
public:
    QVContextsSortDescriptor() = default;

    static const QVContextsSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
