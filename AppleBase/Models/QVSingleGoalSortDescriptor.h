#pragma once

#include "QVSortDescriptor.h"

// The order of the list of one goal, grouped by box: the tasks before the projects (a task and a
// project answer -1 in either order); each kind by its group (the list model's group name) in the
// order of the goal list's box groups, unknown names after every known group; within a group the
// projects by the all-projects rule and the tasks by their box's order as in a context's list.
// Other objects go after.
class QVSingleGoalSortDescriptor : public QVSortDescriptor
{
public:
    QVSingleGoalSortDescriptor() = default;

    static const QVSingleGoalSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
    int compareProject(const QVObjectPtr &first, const QVObjectPtr &second) const;
    int compareTask(const QVObjectPtr &first, const QVObjectPtr &second) const;
};
