#pragma once

#include "Project.h"
#include "Task.h"

class QVItemEditDelegate;

// The state changes of a task: complete, reopen, trash, restore and move to another box.
//
// A plain operation (complete, uncomplete, trash, untrash) stamps the task, writes its row and
// appends its operation in one transaction (a change is stored with its operation or not at all;
// a reopened or restored task that takes a new position in Next gets an update after it), keeps a
// repeating task's stored instances right and asks for its reminders to be
// cancelled or scheduled. A check operation first reopens or leaves the task's goal and project
// where needed, runs the plain operations and reports the edits to the observer given with the
// call (null: nobody is told). It answers false when a step failed, and then reports nothing
// more; steps already done stay done.
//
// The suggestions (complete a goal whose last item is done, activate the inactive project of a
// task that starts today) go through the installed alert presenter; an accepted suggestion is
// announced with QVNotificationNameDidEditObject. One process-wide instance; main thread only.
class QVBizTaskState
{
public:
    static QVBizTaskState &sharedInstance();

    // ---- Plain operations ----
    bool complete(const TaskPtr &task);     // 600; reminders cancelled; may suggest the goal
    bool uncomplete(const TaskPtr &task);   // 700; may get a new position; reminders scheduled
    bool trash(const TaskPtr &task);        // 400; reminders cancelled
    bool untrash(const TaskPtr &task);      // 500; may get a new position; reminders scheduled

    // ---- Check operations ----
    bool completeWithCheck(const TaskPtr &task, QVItemEditDelegate *observer);    // 4
    // A gone goal or project is left (the task stored, edit type 2), a completed goal or project
    // reopened (5), the project's activation suggested; then the task is reopened (5).
    bool uncompleteWithCheck(const TaskPtr &task, QVItemEditDelegate *observer);
    bool trashWithCheck(const TaskPtr &task, QVItemEditDelegate *observer);       // 6
    bool untrashWithCheck(const TaskPtr &task, QVItemEditDelegate *observer);     // 7 (2 first when left)
    // Stores a task the caller gave its target box's attribute (and start): Inbox, Next and
    // Someday clear the start and repeat rule; restored and reopened first. 14.
    bool moveWithCheck(const TaskPtr &task, QVItemEditDelegate *observer);
    // Prepares a trashed task for leaving the trash: a missing or gone goal or project is left
    // (the task stored, edit type 2), a completed one reopened. True for a task not in the trash.
    bool onUntrashTask(const TaskPtr &task, QVItemEditDelegate *observer);

    // ---- Suggestions ----
    // When the task's goal has nothing left to do, suggests completing the goal.
    void suggestCompletingGoalOfTask(const TaskPtr &task);
    // Suggests activating the project of a task that starts today; taking it activates the project
    // (a start of today or earlier cleared) and announces edit type 9.
    void suggestActivatingProject(const ProjectPtr &project);

private:
    QVBizTaskState() = default;
    // Stores the task with its state operation, and an update after it when the change gave the
    // task another position than its stored row's.
    bool store(const TaskPtr &task, qint32 opType);
    // True while a move runs its state changes: its own update follows them.
    bool m_updateFollows = false;
    // After a completion or trash: a repeating master's instances remade, else the instances from
    // tomorrow on of a master dropped.
    bool instanceUpkeep(const TaskPtr &task);
    // The goal and project steps of reopening (`leavingTrash` false) or of leaving the trash.
    bool reopenOrDetachParents(const TaskPtr &task, bool leavingTrash, QVItemEditDelegate *observer);
};
