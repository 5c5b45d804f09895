#pragma once

// The two bulk operations of the task rules that act on whole boxes: emptying the Trash (every
// trashed task, project and goal marked deleted, 200 each) and archiving the Completed box (every
// completed task, project and goal marked archived, 300 each). The items that stay behind in a
// changed project or goal are detached from it and stored through the task and project rules
// (100 each).
//
// Everything one call changes is stored in one transaction: the rows that were fetched are
// exactly the rows marked, every one with its operation, and any failure (a query, a mark, an
// append or the store of a detached item) rolls the whole change back and answers false. No edit
// type is reported; the caller refreshes its pages. Main thread only.
class QVBizTaskBulk
{
public:
    static QVBizTaskBulk &sharedInstance();

    bool clearTrashed() const;
    bool archiveCompeleted() const;   // spelled as its callers know it

private:
    QVBizTaskBulk() = default;
};
