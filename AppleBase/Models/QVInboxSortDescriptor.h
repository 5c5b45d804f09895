#pragma once

#include "QVSortDescriptor.h"

// The order of the Inbox: tasks without a creation date first, then the newest first. Other
// objects go after the tasks.
class QVInboxSortDescriptor : public QVSortDescriptor
{
public:
    QVInboxSortDescriptor() = default;

    static const QVInboxSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
