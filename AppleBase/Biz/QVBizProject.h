#pragma once

#include "Project.h"

#include <QString>

class QVItemEditDelegate;

// The project rule service: every change to a project passes through it on its way to the project
// table and the operation log. A plain operation normalises and stamps the project, then writes
// its row and appends exactly one operation in one transaction (a change is stored with its
// operation or not at all). A check operation asks the user where needed, carries the change over
// to the project's tasks and goal, runs the plain operations and reports the edits to the observer
// given with the call (null: nobody is told).
//
// A check operation answers false when it failed or when the user cancelled; nothing is reported
// then. Cascade steps already done stay done. One process-wide instance; main thread only.
class QVBizProject
{
public:
    static QVBizProject &sharedInstance();

    // ---- Normalisation (never refuses: fixes in place, writes an "[Assert]" line per finding) ----
    // Name cut to 255 and description to 10,000 UTF-16 units (never inside a surrogate pair), end
    // not before start, status made to fit the start (started: active; starts after today:
    // inactive), then the grouping, the source task and the context checked. Answers true.
    bool validate(const ProjectPtr &project) const;
    // True for no grouping and the allowed ones ("box", "start_at", "end_at", "context",
    // "priority"); an empty one passes with a line.
    bool validateGroupBy(const ProjectPtr &project) const;
    // The project's box with the user's Tomorrow setting.
    static QVBoxType getProjectBoxType(const ProjectPtr &project);

    // ---- Plain operations: one row and one operation ----
    // A new project (blank uuid) gets a uuid, `created` and a position after the highest one and
    // queues 1; any other queues 100. False for an empty name.
    bool saveProject(const ProjectPtr &project);
    bool completeProject(const ProjectPtr &project);     // 600
    bool unCompleteProject(const ProjectPtr &project);   // 700; outside the trash it goes last
    bool trashProject(const ProjectPtr &project);        // 400
    bool unTrashProject(const ProjectPtr &project);      // 500; when not completed it goes last
    bool activateProject(const ProjectPtr &project);     // 100, status active, notice on
    bool deactivateProject(const ProjectPtr &project);   // 100, status inactive, past dates cleared

    // ---- Check operations ----
    // Refuses a name taken by an open project; offers to reopen a completed namesake instead,
    // which is then stored and reported (the caller's object takes its uuid). Edit type 1 or 2.
    bool saveWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer);
    // The namesake step of saveWithCheck alone, for a caller that must know the answer before it
    // stores anything else: no live namesake; refused (an open one has the name, its alert shown,
    // or the user would not reopen a completed one); or the user chose to reopen the completed one.
    enum class Namesake { None, Refused, ReopenExisting };
    Namesake checkNamesake(const ProjectPtr &project);
    // saveWithCheck with the namesake step already answered (nothing is asked again).
    bool saveWithCheck(const ProjectPtr &project, Namesake answered, QVItemEditDelegate *observer);
    // Stores a project the caller moved to another box, restoring or reopening it first. 14.
    bool moveWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer);
    // Asks what to do with open tasks (complete or trash them all), then completes. Tasks 4 or 6,
    // project 4.
    bool completeWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer);
    // Reopens a completed goal or leaves a gone one, then the project. Goal 5 or project 2; 5.
    bool uncompleteWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer);
    // Trashes the open tasks (after asking), the project, and takes the rest out of it. 6.
    bool trashWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer);
    // Refuses a name taken meanwhile, reopens the goal or leaves a gone one, restores. 7.
    bool untrashWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer);
    // Activates (a start after today is cleared). 9.
    bool activeWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer);
    // Deactivates after a notice the user can turn off. 10.
    bool deactiveWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer);

    // ---- Steps of the check operations ----
    // The goal step of leaving the trash: a gone goal is cleared from the project (stored, edit
    // type 2), a completed one reopened (goal edit type 5). True when nothing failed.
    bool onUntrashProject(const ProjectPtr &project, QVItemEditDelegate *observer);
    // Takes the tasks left in a trashed project (completed ones) out of it, each stored with its
    // own update. True when every store succeeded.
    bool detachTasksFromProject(const ProjectPtr &project);
    // When the project's goal has nothing left to do, suggests completing the goal.
    void suggestCompletingGoalOfProject(const ProjectPtr &project);
    // The project's goal before the project is reopened or restored: a trashed, deleted or
    // archived goal (and, with `detachMissing`, one that no longer exists) is cleared from the
    // project, which is stored (edit type 2); a completed one is reopened (goal edit type 5).
    // False when a store failed.
    bool reopenOrDetachGoal(const ProjectPtr &project, bool detachMissing, QVItemEditDelegate *observer);

private:
    QVBizProject() = default;
    // Normalised, stamped (changed at `when`, none: now), stored with its operation (and an
    // update after a state operation that gave it a new position), project names reloaded.
    bool storeProject(const ProjectPtr &project, qint32 opType, bool normalise, bool reload,
                      const QVDate &when = QVDate());
    // True while a move runs its state changes: its own update follows them.
    bool m_updateFollows = false;
};
