#pragma once

#include "QVSortDescriptor.h"

// The order of the Someday box: tasks by priority descending, due date ascending (undated
// last), last update ascending. Other objects go after the tasks.
class QVSomedaySortDescriptor : public QVSortDescriptor
{
public:
    QVSomedaySortDescriptor() = default;

    static const QVSomedaySortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
