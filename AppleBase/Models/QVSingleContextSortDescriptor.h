#pragma once

#include "QVSortDescriptor.h"

// The order of the list of one context, grouped by box: tasks and projects by their group (the
// list model's group name) in the order of the context list's box groups, unknown names after
// every known group; the do-it-now group by manual position; every other group by the order of
// its own box (groupCompare). Other objects go after.
class QVSingleContextSortDescriptor : public QVSortDescriptor
{
public:
    QVSingleContextSortDescriptor() = default;

    static const QVSingleContextSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;

    // Two items of the same box group, by that group's own order: Inbox, Next, Scheduled,
    // Someday and Waiting by their box rules, Today, Tomorrow and Repeat as in a project's list,
    // Completed by the Waiting rule and, when `withInactiveProjects`, the inactive projects by the
    // all-projects rule. Any other group answers +1.
    static int groupCompare(const QString &group, const QVObjectPtr &first, const QVObjectPtr &second,
                            bool withInactiveProjects);
    // +1 when the first is neither a task nor a project, else -1 when the second is neither.
    static int taskOrProjectGuard(const QVObjectPtr &first, const QVObjectPtr &second);
};
