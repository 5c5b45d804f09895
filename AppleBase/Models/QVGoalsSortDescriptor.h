#pragma once

#include "QVSortDescriptor.h"

// The order of the list of all goals: by manual position, then created, oldest first. Other
// objects go after the goals.
class QVGoalsSortDescriptor : public QVSortDescriptor
{
public:
    QVGoalsSortDescriptor() = default;

    static const QVGoalsSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
