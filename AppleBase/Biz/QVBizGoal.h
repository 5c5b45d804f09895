#pragma once

#include "Goal.h"

#include <QList>
#include <QString>

class QVItemEditDelegate;
class QVObject;

// The goal rule service: save, complete, reopen, trash and restore goals. It keeps goal names
// unique among the live goals, carries a goal's completion or trashing down to its tasks and
// projects, takes what stays behind out of a trashed goal, and lists a goal page's items.
//
// A plain operation trims and stamps the goal, then writes its row and appends exactly one
// operation in one transaction. A check operation asks the user where needed, runs the plain
// operations and reports the edits to the observer given with the call (null: nobody is told); it
// answers false when it failed or the user cancelled, and reports nothing then. One process-wide
// instance; main thread only.
class QVBizGoal
{
public:
    // What a pre-check decided.
    enum PreCheck : qint32 {
        PreCheckGoOn = 0,
        PreCheckDeclined = 1,        // the user declined in the alert
        PreCheckRefused = 2,         // an alert told why, or reopening a namesake failed
        PreCheckReopenedNamesake = 3 // handled by reopening a completed namesake (save only)
    };

    static QVBizGoal &sharedInstance();

    // ---- Plain operations: one row and one operation ----
    // Title trimmed; false when it is then empty. A goal without uuid is new (1), else 100.
    bool saveGoal(const GoalPtr &goal);
    bool completeGoal(const GoalPtr &goal);     // 600
    bool uncompleteGoal(const GoalPtr &goal);   // 700, goes last
    // 400; the goal's remaining tasks and completed projects are taken out of it first.
    bool trashGoal(const GoalPtr &goal);
    bool unTrashGoal(const GoalPtr &goal);      // 500, goes last

    // ---- Check operations ----
    bool saveWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer);        // 1 or 2
    bool completeWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer);    // 4
    bool uncompleteWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer);  // 5
    bool trashWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer);       // 6
    bool untrashWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer);     // 7

    // ---- Steps of the check operations ----
    // A namesake among the live goals (the trimmed title, compared exactly): an open one is
    // refused with a message; a completed one may be reopened instead (edit type 5).
    PreCheck preCheckOfSave(const GoalPtr &goal, QVItemEditDelegate *observer);
    // With unfinished items, asks; on confirmation trashes them first.
    PreCheck preCheckOfTrash(const GoalPtr &goal, QVItemEditDelegate *observer);
    // Refuses, with a message, a title taken by a live goal meanwhile.
    PreCheck preCheckOfUnTrash(const GoalPtr &goal);
    void completeAllTasksAndProjectsUnderGoal(const GoalPtr &goal, QVItemEditDelegate *observer);
    void trashAllTasksAndProjectsUnderGoal(const GoalPtr &goal, QVItemEditDelegate *observer);
    // Clears the goal from its remaining tasks and completed projects, each stored with its own
    // update. True when every store succeeded.
    bool detachTasksAndProjectsFromGoal(const GoalPtr &goal);

    // ---- Queries ----
    // The goal page: its projects, then its tasks that are not under one of those projects.
    QList<std::shared_ptr<QVObject>> itemsInGoal(const GoalPtr &goal) const;
    // Open projects and tasks of the goal; 0 for an empty id.
    qint64 countOfUnCompletedItemsInGoal(const QString &goalId) const;

    // When the goal (by id) is open and has nothing left to do, suggests completing it; taking
    // the suggestion completes it and broadcasts edit type 4.
    void suggestCompletingGoal(const QString &goalId);

private:
    QVBizGoal() = default;
    // Stamped (changed at `when`, none: now) and stored with its operation (and an update after a
    // state operation that gave it a new position), goal names reloaded.
    bool storeGoal(const GoalPtr &goal, qint32 opType, const QVDate &when = QVDate());
    // The open tasks of the goal, then each open project with its open tasks, completed or
    // trashed; a failure is logged and the walk goes on.
    void closeAllUnderGoal(const GoalPtr &goal, bool trash, QVItemEditDelegate *observer);
};
