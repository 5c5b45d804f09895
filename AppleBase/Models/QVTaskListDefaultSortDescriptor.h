#pragma once

#include "QVSortDescriptor.h"

// The order of a box list of any other type: start ascending (undated last), priority
// descending, due ascending, last update ascending. Other objects go after the tasks.
class QVTaskListDefaultSortDescriptor : public QVSortDescriptor
{
public:
    QVTaskListDefaultSortDescriptor() = default;

    static const QVTaskListDefaultSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
