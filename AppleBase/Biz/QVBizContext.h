#pragma once

#include "Context.h"
#include "Task.h"

#include <QList>

class QVItemEditDelegate;

// The context rule service: stores new and changed contexts, deletes a context together with its
// use by tasks and projects, and lists a context page's tasks. A save writes the row and appends
// its operation in one transaction; a delete marks the context deleted, clears it from every task
// and project, and appends the updates of the open ones and the context's delete, all in one
// transaction. One process-wide instance; main thread only.
class QVBizContext
{
public:
    static QVBizContext &sharedInstance();

    // A new context (blank uuid) gets a uuid, `created` and a position after the highest one and
    // queues 1; any other queues 100. False for an empty name.
    bool saveContext(const ContextPtr &context);
    // Deletes it: 100 for each open task and project that used it, then 200 for it.
    bool deleteContext(const ContextPtr &context);
    // True when the delete may go ahead: no open task uses the context, or the user confirmed.
    bool preCheckOfDelete(const ContextPtr &context);
    // Asks when open tasks use it, deletes it and reports edit type 15. False when the user
    // cancelled or the delete failed; nothing is reported then.
    bool deleteWithCheck(const ContextPtr &context, QVItemEditDelegate *observer);
    // The context's open tasks that have no project or an active one, in the table's order.
    QList<TaskPtr> itemsInContext(const ContextPtr &context) const;

private:
    QVBizContext() = default;
};
