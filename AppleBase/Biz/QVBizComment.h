#pragma once

#include "TaskComment.h"

// The comment rule service: saves new task comments and hides stored ones. Each operation writes
// the row and appends exactly one operation (item type comment) in one transaction. Stateless;
// main thread only.
class QVBizComment
{
public:
    static QVBizComment &sharedInstance();

    // Only a new comment (no uuid) with content is stored; operation 1.
    bool saveTaskComment(const TaskCommentPtr &comment);
    // A stored comment with content is marked hidden; operation 701.
    bool hideComment(const TaskCommentPtr &comment);

private:
    QVBizComment() = default;
};
