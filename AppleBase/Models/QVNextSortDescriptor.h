#pragma once

#include "QVSortDescriptor.h"

// The order of the Next box and of the daily plan's Next list: tasks by manual position, then
// created, oldest first. Other objects go after the tasks.
class QVNextSortDescriptor : public QVSortDescriptor
{
public:
    QVNextSortDescriptor() = default;

    static const QVNextSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
