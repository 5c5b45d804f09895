#pragma once

#include "SubTask.h"

// The subtask rule service: saves, completes, reopens and deletes a task's subtasks. Each
// operation writes the row and appends exactly one operation (item type subtask) in one
// transaction; it reports to nobody. Stateless; main thread only.
class QVBizSubTask
{
public:
    static QVBizSubTask &sharedInstance();

    // Title trimmed (and left trimmed in the caller's object), then refused when blank or
    // without task id; cut to 255 UTF-16 units (never inside a surrogate pair). A subtask
    // without uuid is new (1; handed in completed, it is completed when created), else 100.
    bool saveSubTask(const SubTaskPtr &subtask);
    bool completeSubTask(const SubTaskPtr &subtask);     // 600
    bool uncompleteSubTask(const SubTaskPtr &subtask);   // 700
    bool deleteSubTask(const SubTaskPtr &subtask);       // 200; the row stays, marked deleted

private:
    QVBizSubTask() = default;
    bool store(const SubTaskPtr &subtask, qint32 opType, const QVDate &now);
};
