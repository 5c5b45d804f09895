#pragma once

#include "QVSortDescriptor.h"

// The order of the Waiting box: tasks by priority descending, due date, sent date and last
// update ascending (undated last in each). Other objects go after the tasks.
class QVWaitingSortDescriptor : public QVSortDescriptor
{
public:
    QVWaitingSortDescriptor() = default;

    static const QVWaitingSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
