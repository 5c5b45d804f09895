/*
 * Empties the trash and archives completed items, each as one callback handed to inOneTransaction.
 * Both callbacks work down the same ladder: tasks, then projects, then goals, so the changes to
 * tasks are already stored when their project is handled. At each level the callback fetches the
 * rows, marks them, detaches what stays behind and appends the operations. Any step that answers
 * false ends the callback, and the wrapper then rolls back what the earlier steps wrote.
 */
#include "QVBizTaskBulk.h"

#include "Goal.h"
#include "Project.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVLog.h"
#include "QVOperation.h"
#include "QVOperationTransaction.h"
#include "QVRuleStore.h"
#include "Task.h"

#include <functional>

namespace {

// Appends one operation per item; false at the first failure.
template<typename T>
bool appendEach(const QList<std::shared_ptr<T>> &items, const std::function<bool(const T &)> &append)
{
    for (const auto &item : items) {
        if (!append(*item))
            return false;
    }
    return true;
}

// Takes the tasks out of their project one by one and stops at the first failed save. Tasks saved
// before that stay changed until the caller's transaction is rolled back, so call it only inside
// one. An empty list answers true.
bool detachFromProject(const QList<TaskPtr> &tasks)
{
    for (const TaskPtr &task : tasks) {
        task->setProject(nullptr);
        if (!QVBizTask::sharedInstance().save(task))
            return false;
    }
    return true;
}

// Works for tasks and projects alike, since both have these two setters. Id and title are cleared
// together so that no title outlives its id.
template<typename T>
void clearGoal(T &item)
{
    item.setGoalId(QString());
    item.setGoalTitle(QString());
}

bool detachFromGoal(const QList<TaskPtr> &tasks, const QList<ProjectPtr> &projects)
{
    for (const TaskPtr &task : tasks) {
        clearGoal(*task);
        if (!QVBizTask::sharedInstance().save(task))
            return false;
    }
    for (const ProjectPtr &project : projects) {
        clearGoal(*project);
        if (!QVBizProject::sharedInstance().saveProject(project))
            return false;
    }
    return true;
}

// Runs `change` inside one transaction that is committed only when it succeeded.
bool inOneTransaction(const std::function<bool()> &change)
{
    QVOperationTransaction transaction;
    // Without an active transaction the change is not started, because its writes could not be
    // undone as a whole.
    if (!QVLogProcessError(transaction.isActive()))
        return false;
    if (!change()) {
        transaction.rollback();
        return false;
    }
    // The result of the commit is the result of the call, so a change that ran through but could
    // not be committed still answers false.
    return QVLogProcessError(transaction.commit());
}

} // namespace

QVBizTaskBulk &QVBizTaskBulk::sharedInstance()
{
    static QVBizTaskBulk instance;
    return instance;
}

bool QVBizTaskBulk::clearTrashed() const
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVLogProcessError(db != nullptr))
        return false;
    // Taken once before the transaction, so rows marked at the three levels carry the same time.
    const QVDate now = QVDate::now();
    return inOneTransaction([&] {
        const std::optional<QList<TaskPtr>> tasks = db->dbTask().findTrashedToClear();
        // An absent list means failure and ends the run; an empty list passes this check and
        // simply leaves nothing to append.
        if (!QVRuleCheck(tasks, "tasks != nil"))
            return false;
        // The marking comes first and && skips the operations when it fails. Task is named
        // explicitly because a lambda cannot be matched to the std::function parameter by
        // deduction.
        bool bRetCode = db->dbTask().markDeleted(*tasks, now)
                        && appendEach<Task>(*tasks, [](const Task &t) { return QVOperation::appendOpOfTask(t, OpTypeDelete); });
        if (!QVLogProcessError(bRetCode))
            return false;

        const std::optional<QList<ProjectPtr>> projects = db->dbProject().findTrashedToClear();
        if (!QVRuleCheck(projects, "projects != nil"))
            return false;
        if (!QVLogProcessError(db->dbProject().markDeleted(*projects, now)))
            return false;
        for (const ProjectPtr &project : *projects) {
            // The tasks must be detached and saved before the delete operation of their project is
            // appended; a failed save leaves that operation out.
            bRetCode = detachFromProject(db->dbTask().findInProjectById(project->uuid(), true, true, false))
                       && QVOperation::appendOpOfProject(*project, OpTypeDelete);
            if (!QVLogProcessError(bRetCode))
                return false;
        }

        const std::optional<QList<GoalPtr>> goals = db->dbGoal().findTrashedToClear();
        if (!QVRuleCheck(goals, "goals != nil"))
            return false;
        if (!QVLogProcessError(db->dbGoal().markDeleted(*goals, now)))
            return false;
        for (const GoalPtr &goal : *goals) {
            // Both queries are arguments, so they have run before the first item is detached;
            // their order between themselves is not fixed.
            bRetCode = detachFromGoal(db->dbTask().findInGoalById(goal->uuid(), true, true, false),
                                      db->dbProject().findInGoalById(goal->uuid(), true, true))
                       && QVOperation::appendOpOfGoal(*goal, OpTypeDelete);
            if (!QVLogProcessError(bRetCode))
                return false;
        }
        return true;
    });
}

bool QVBizTaskBulk::archiveCompeleted() const
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVLogProcessError(db != nullptr))
        return false;
    const QVDate now = QVDate::now();
    return inOneTransaction([&] {
        const std::optional<QList<TaskPtr>> tasks = db->dbTask().findCompletedToArchive();
        if (!QVRuleCheck(tasks, "tasks != nil"))
            return false;
        bool bRetCode = db->dbTask().markArchived(*tasks, now)
                        && appendEach<Task>(*tasks, [](const Task &t) { return QVOperation::appendOpOfTask(t, OpTypeArchive); });
        if (!QVLogProcessError(bRetCode))
            return false;

        const std::optional<QList<ProjectPtr>> projects = db->dbProject().findCompletedToArchive();
        if (!QVRuleCheck(projects, "projects != nil"))
            return false;
        if (!QVLogProcessError(db->dbProject().markArchived(*projects, now)))
            return false;
        for (const ProjectPtr &project : *projects) {
            // Its open and its trashed tasks leave it; its completed ones are archived with it.
            bRetCode = detachFromProject(db->dbTask().findInProjectById(project->uuid(), false, false, true))
                       && QVOperation::appendOpOfProject(*project, OpTypeArchive);
            if (!QVLogProcessError(bRetCode))
                return false;
        }

        const std::optional<QList<GoalPtr>> goals = db->dbGoal().findCompletedToArchive();
        if (!QVRuleCheck(goals, "goals != nil"))
            return false;
        for (const GoalPtr &goal : *goals) {
            // Only its trashed items leave it; its open ones keep the goal.
            bRetCode = detachFromGoal(db->dbTask().findTrashedInGoal(goal->uuid()),
                                      db->dbProject().findTrashedInGoalById(goal->uuid()))
                       && QVOperation::appendOpOfGoal(*goal, OpTypeArchive);
            if (!QVLogProcessError(bRetCode))
                return false;
        }
        // Unlike the tasks and projects above, the goals are marked after their loop. This last
        // mark therefore decides whether everything before it is committed.
        return QVLogProcessError(db->dbGoal().markArchived(*goals, now));
    });
}
