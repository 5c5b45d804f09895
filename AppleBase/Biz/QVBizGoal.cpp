/*
 * Runs the life of a goal: saving, completing, trashing, and their reversals, with the effects on
 * the tasks and projects inside it. The plain operations set dates on the goal and end in
 * storeGoal, which writes row and operation together. The ...WithCheck methods wrap them: a
 * pre-check may ask the user, refuse, or close the open items, then the plain operation runs, and
 * the edit is posted after it succeeded. Closing everything under a goal goes through
 * closeAllUnderGoal, which hands the work to the task and project services item by item, not in
 * one transaction.
 */
#include "QVBizGoal.h"

#include "Project.h"
#include "QVAlertPresenter.h"
#include "QVBizManualSort.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVGlobalData.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"
#include "Task.h"

#include <QSet>

QVBizGoal &QVBizGoal::sharedInstance()
{
    static QVBizGoal *const instance = new QVBizGoal;
    return *instance;
}

// ---- Plain operations ----

bool QVBizGoal::storeGoal(const GoalPtr &goal, qint32 opType, const QVDate &when)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(goal && db, "goal"))
        return false;
    // Completing and trashing pass their own time, so that mark and the update date are the same
    // instant. Callers that pass no valid time get the current one.
    goal->setUpdated(when.isValid() ? when : QVDate::now());
    // The old row must be read before save() overwrites it, as it is the source of the previous
    // position. A new goal has no row yet, so positionBefore stays empty.
    const GoalPtr stored = db->dbGoal().findById(goal->uuid());
    const std::optional<qint64> positionBefore = stored ? std::optional(stored->position()) : std::nullopt;
    bool bRetCode = QVStoreWithOperation(
        [&] { return db->dbGoal().save(goal, false); },
        [&] {
            // The type is a parameter of the callback, so QVAppendWithPosition decides which
            // operation types to append from the requested type and the two positions.
            return QVAppendWithPosition([&](qint32 type) { return QVOperation::appendOpOfGoal(*goal, type); }, opType,
                                        positionBefore, goal->position());
        });
    if (!QVLogProcessError(bRetCode))
        return false;
    QVGlobalData::sharedInstance().reloadGoalsName();
    return true;
}

bool QVBizGoal::saveGoal(const GoalPtr &goal)
{
    const QVDate now = QVDate::now();
    if (!QVRuleCheck(goal, "goal"))
        return false;
    // Trimmed before the length check, so a title made only of spaces becomes empty and is refused
    // instead of being stored.
    goal->setTitle(stringByTrimWhiteSpaceAndNewLine(goal->title()));
    if (!QVRuleCheck(goal->title().size() > 0, "[g.title length] > 0"))
        return false;
    // Taken after the trim but before uuid, created and position are assigned, for the restore()
    // at the end.
    const QVNewItemStamps stamps(*goal);
    qint32 opType = OpTypeUpdate;
    if (goal->uuid().isNull()) {
        goal->setUuid(createUUID());
        goal->setCreated(now);
        goal->setPosition(QVBizManualSort::newPositionForGoal());
        opType = OpTypeCreate;
    }
    // storeGoal sets the update date and reloads the goal names itself, so neither is done here.
    if (storeGoal(goal, opType))
        return true;
    stamps.restore();
    return false;
}

bool QVBizGoal::completeGoal(const GoalPtr &goal)
{
    if (!QVRuleCheck(goal, "goal"))
        return false;
    const QVDate now = QVDate::now();
    goal->setCompleted(now);
    return storeGoal(goal, OpTypeComplete, now);
}

bool QVBizGoal::uncompleteGoal(const GoalPtr &goal)
{
    if (!QVRuleCheck(goal, "goal"))
        return false;
    // An empty date is what marks a goal as not completed.
    goal->setCompleted(QVDate());
    // The goal gets a fresh position on its return instead of its former one. storeGoal sees the
    // difference from the stored row and passes both positions on.
    goal->setPosition(QVBizManualSort::newPositionForGoal());
    return storeGoal(goal, OpTypeUncomplete);
}

bool QVBizGoal::trashGoal(const GoalPtr &goal)
{
    if (!QVRuleCheck(goal, "goal"))
        return false;
    const QVDate now = QVDate::now();
    goal->setTrashed(now);
    // On the trashWithCheck path, preCheckOfTrash has already dealt with the open items. This step
    // cuts the link from items that should not follow the goal, such as its completed projects.
    detachTasksAndProjectsFromGoal(goal);
    return storeGoal(goal, OpTypeTrash, now);
}

bool QVBizGoal::unTrashGoal(const GoalPtr &goal)
{
    if (!QVRuleCheck(goal, "goal"))
        return false;
    goal->setTrashed(QVDate());
    goal->setPosition(QVBizManualSort::newPositionForGoal());
    return storeGoal(goal, OpTypeUntrash);
}

// ---- Pre-checks ----

QVBizGoal::PreCheck QVBizGoal::preCheckOfSave(const GoalPtr &goal, QVItemEditDelegate *observer)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(goal && db, "goal"))
        return PreCheckRefused;
    // Compared as it will be stored, so " Goal" meets "Goal".
    goal->setTitle(stringByTrimWhiteSpaceAndNewLine(goal->title()));
    // Holds the first other goal with exactly this title. It decides the outcome: none lets the
    // save go on, an open one refuses it, and a completed one can be reopened instead.
    GoalPtr namesake;
    for (const GoalPtr &candidate : db->dbGoal().findByName(goal->title(), true)) {
        // A stored goal finds itself by name when it is saved again, and must not count as its own
        // namesake.
        if (!goal->uuid().isNull() && candidate->uuid() == goal->uuid())
            continue;
        // Candidates are compared again by exact, case-sensitive title, so "Goal" and "goal" do
        // not collide whatever the query returned.
        if (candidate->title() == goal->title()) {
            namesake = candidate;
            break;
        }
    }
    if (!namesake)
        return PreCheckGoOn;
    if (namesake->completed().isNull()) {
        QVAlertPresenter::installed().tell(QVLocalizedString(lskey_alert_msg_goal_use_another_name));
        return PreCheckRefused;
    }
    // Any answer but opening the existing goal leaves both goals as they are and ends the save.
    if (QVAlertPresenter::installed().ask(QVAlertTagGoalNameExists, 0) != QVAlertAnswerOpenExisting)
        return PreCheckDeclined;
    if (!uncompleteGoal(namesake))
        return PreCheckRefused;
    // The edit is posted for the namesake, not for the goal the user was entering. saveWithCheck
    // then returns true without storing the entered goal.
    QVEditMessagePost::postGoal(namesake, EditTypeUncompleted, observer, this);
    return PreCheckReopenedNamesake;
}

QVBizGoal::PreCheck QVBizGoal::preCheckOfTrash(const GoalPtr &goal, QVItemEditDelegate *observer)
{
    if (!QVRuleCheck(goal, "goal"))
        return PreCheckRefused;
    if (countOfUnCompletedItemsInGoal(goal->uuid()) == 0)
        return PreCheckGoOn;
    // Only the explicit choice to trash everything goes on; any other answer returns before an
    // item has been touched.
    if (QVAlertPresenter::installed().ask(QVAlertTagTrashGoalWithUnfinishedItems, 0, goal->title()) != QVAlertAnswerTrashAll)
        return PreCheckDeclined;
    // The items are closed here, before trashWithCheck trashes the goal itself. completeWithCheck
    // works the other way round: goal first, items after.
    trashAllTasksAndProjectsUnderGoal(goal, observer);
    return PreCheckGoOn;
}

QVBizGoal::PreCheck QVBizGoal::preCheckOfUnTrash(const GoalPtr &goal)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(goal && db, "goal"))
        return PreCheckRefused;
    // A trashed goal may have lost its name to another one in the meantime, so the name is checked
    // before it comes back.
    if (db->dbGoal().countOfGoalByName(goal->title()) > 0) {
        QVAlertPresenter::installed().tell(QVLocalizedString(lskey_alert_msg_goal_use_another_name));
        return PreCheckRefused;
    }
    return PreCheckGoOn;
}

// ---- Check operations ----

bool QVBizGoal::saveWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer)
{
    const PreCheck check = preCheckOfSave(goal, observer);
    // Counts as success although this goal was not saved: the user chose to continue with the
    // reopened one.
    if (check == PreCheckReopenedNamesake)
        return true;
    if (check != PreCheckGoOn)
        return false;
    // Remembered before saveGoal, which gives a new goal its uuid. Tested afterwards, a new goal
    // would be posted as changed instead of created.
    const bool hadUuid = !goal->uuid().isEmpty();
    if (!saveGoal(goal))
        return false;
    QVEditMessagePost::postGoal(goal, hadUuid ? EditTypeChanged : EditTypeCreated, observer, this);
    return true;
}

bool QVBizGoal::completeWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer)
{
    if (!QVRuleCheck(goal, "goal"))
        return false;
    // Keeps this value when nothing is open, in which case the user is not asked.
    qint64 answer = QVAlertAnswerOK;
    if (countOfUnCompletedItemsInGoal(goal->uuid()) > 0) {
        answer = QVAlertPresenter::installed().ask(QVAlertTagCompleteGoalWithUnfinishedItems, 0);
        // Every other answer cancels before the goal or its items have changed.
        if (answer != QVAlertAnswerCompleteAll && answer != QVAlertAnswerTrashAll)
            return false;
    }
    // The goal is stored before the items are closed, so if this fails the items stay open.
    if (!completeGoal(goal))
        return false;
    if (answer == QVAlertAnswerTrashAll)
        trashAllTasksAndProjectsUnderGoal(goal, observer);
    else if (answer == QVAlertAnswerCompleteAll)
        completeAllTasksAndProjectsUnderGoal(goal, observer);
    // Posted after the items, so the observer hears of each closed task and project before it
    // hears of the goal.
    QVEditMessagePost::postGoal(goal, EditTypeCompleted, observer, this);
    return true;
}

bool QVBizGoal::uncompleteWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer)
{
    if (!uncompleteGoal(goal))
        return false;
    QVEditMessagePost::postGoal(goal, EditTypeUncompleted, observer, this);
    return true;
}

bool QVBizGoal::trashWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer)
{
    // Declined and refused are treated alike: both end here without a report for the goal.
    if (preCheckOfTrash(goal, observer) != PreCheckGoOn)
        return false;
    if (!trashGoal(goal))
        return false;
    QVEditMessagePost::postGoal(goal, EditTypeTrashed, observer, this);
    return true;
}

bool QVBizGoal::untrashWithCheck(const GoalPtr &goal, QVItemEditDelegate *observer)
{
    if (preCheckOfUnTrash(goal) != PreCheckGoOn)
        return false;
    if (!unTrashGoal(goal))
        return false;
    QVEditMessagePost::postGoal(goal, EditTypeUntrashed, observer, this);
    return true;
}

// ---- Cascades ----

void QVBizGoal::completeAllTasksAndProjectsUnderGoal(const GoalPtr &goal, QVItemEditDelegate *observer)
{
    closeAllUnderGoal(goal, false, observer);
}

void QVBizGoal::trashAllTasksAndProjectsUnderGoal(const GoalPtr &goal, QVItemEditDelegate *observer)
{
    closeAllUnderGoal(goal, true, observer);
}

void QVBizGoal::closeAllUnderGoal(const GoalPtr &goal, bool trash, QVItemEditDelegate *observer)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(goal && db, "goal"))
        return;
    QVBizTaskState &taskState = QVBizTaskState::sharedInstance();
    // One closure covers both cases, so the loops below are the same for trashing and completing.
    const auto closeTask = [&](const TaskPtr &task) { return trash ? taskState.trash(task) : taskState.complete(task); };
    const QString verb = trash ? QStringLiteral("trash") : QStringLiteral("complete");
    // Tasks of the goal itself go with their parent when trashed; those of its projects are trashed.
    const EditType goalTaskEdit = trash ? EditTypeRemovedWithParent : EditTypeCompleted;
    const EditType projectTaskEdit = trash ? EditTypeTrashed : EditTypeCompleted;

    // The list is fetched once, before the loop starts, so closing tasks does not disturb the
    // iteration. A failure is logged and the loop goes on: if the third of five tasks fails, the
    // other four are still closed and posted.
    for (const TaskPtr &task : db->dbTask().findInGoalById(goal->uuid(), false, false, false)) {
        if (closeTask(task))
            QVEditMessagePost::postTask(task, goalTaskEdit, observer, this);
        else
            QVLogError(QStringLiteral("%1 task failed. task title=%2, goal title=%3").arg(verb, task->title(), goal->title()));
    }
    for (const ProjectPtr &project : db->dbProject().findInGoalById(goal->uuid(), false, false)) {
        // The tasks of a project are closed and posted before the project itself. A failed task
        // does not hold its project back.
        for (const TaskPtr &task : db->dbTask().findUncompletedWithoutTrashed(project->uuid())) {
            if (closeTask(task))
                QVEditMessagePost::postTask(task, projectTaskEdit, observer, this);
            else
                QVLogError(QStringLiteral("%1 failed. task(name = %2, projectId = %3)")
                               .arg(trash ? QStringLiteral("trash task") : QStringLiteral("completeTask"),
                                    task->title(), project->uuid()));
        }
        QVBizProject &projects = QVBizProject::sharedInstance();
        // Only the chosen branch is evaluated, so each project is either trashed or completed, and
        // its edit is posted only when that succeeded.
        if (trash ? projects.trashProject(project) : projects.completeProject(project))
            QVEditMessagePost::postProject(project, goalTaskEdit, observer, this);
        else
            QVLogError(QStringLiteral("%1 project failed. project title=%2, goal title=%3")
                           .arg(verb, project->title(), goal->title()));
    }
}

bool QVBizGoal::detachTasksAndProjectsFromGoal(const GoalPtr &goal)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(goal && db, "goal"))
        return false;
    const QList<TaskPtr> tasks = db->dbTask().findInGoalById(goal->uuid(), false, true, false);
    const QList<ProjectPtr> projects = db->dbProject().findCompletedInGoalById(goal->uuid());
    bool allStored = true;
    for (const TaskPtr &task : tasks) {
        // Id and title are cleared together, since the task carries both and a leftover title
        // would still name the goal.
        task->setGoalId(QString());
        task->setGoalTitle(QString());
        // save() stands to the left of && on purpose, so it runs for every task even after an
        // earlier one failed. Reversed, the first failure would skip all later saves.
        allStored = QVBizTask::sharedInstance().save(task) && allStored;
    }
    for (const ProjectPtr &project : projects) {
        project->setGoalId(QString());
        project->setGoalTitle(QString());
        // Same order of operands as for the tasks: each project is saved, and one failure is
        // enough to make the result false.
        allStored = QVBizProject::sharedInstance().saveProject(project) && allStored;
    }
    return allStored;
}

// ---- Queries ----

QList<QVObjectPtr> QVBizGoal::itemsInGoal(const GoalPtr &goal) const
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    QList<QVObjectPtr> items;
    if (!QVRuleCheck(goal && db, "goal"))
        return items;
    QList<ProjectPtr> projects;
    QList<TaskPtr> tasks;
    // Trashed is tested before completed, so a goal that is both shows its trashed items.
    if (goal->trashed().isValid()) {
        projects = db->dbProject().findTrashedInGoalById(goal->uuid());
        tasks = db->dbTask().findTrashedInGoal(goal->uuid());
    } else if (goal->completed().isValid()) {
        projects = db->dbProject().findCompletedInGoalById(goal->uuid());
        tasks = db->dbTask().findInGoalById(goal->uuid(), true, true, false);
    } else {
        projects = db->dbProject().findInGoalById(goal->uuid(), true, true);
        tasks = db->dbTask().findInGoalById(goal->uuid(), true, true, false);
    }
    QSet<QString> projectIds;
    for (const ProjectPtr &project : projects) {
        items.append(project);
        projectIds.insert(project->uuid());
    }
    for (const TaskPtr &task : tasks) {
        // Tasks shown through a listed project are skipped. With project P listed, a task of P is
        // left out, while a task without a project, or one whose project is not in the list, is
        // added after the projects.
        if (isEmptyString(task->projectId()) || !projectIds.contains(task->projectId()))
            items.append(task);
    }
    return items;
}

qint64 QVBizGoal::countOfUnCompletedItemsInGoal(const QString &goalId) const
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    // A missing id or database counts as zero, which callers read as nothing open.
    if (isEmptyString(goalId) || !db)
        return 0;
    // Projects and tasks are simply added: two open projects and three open tasks give 5. The
    // callers in this class only compare the sum with zero.
    return db->dbProject().countOfUnCompletedProjectsInGoal(goalId) + db->dbTask().countOfUnCompletedTasksInGoal(goalId);
}

void QVBizGoal::suggestCompletingGoal(const QString &goalId)
{
    if (isEmptyString(goalId) || countOfUnCompletedItemsInGoal(goalId) != 0)
        return;
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    // The count above is also zero without a database, so this is where that case ends: the goal
    // stays null and nothing is suggested.
    const GoalPtr goal = db ? db->dbGoal().findById(goalId) : nullptr;
    // A goal that is already completed needs no suggestion.
    if (!goal || goal->completed().isValid())
        return;
    // The goal is captured by value, so the callback holds its own reference and the object lives
    // as long as the callback does. `this` is the process-wide instance, which is not deleted.
    QVAlertPresenter::installed().suggest(QVAlertTagAllGoalItemsDone, [this, goal] {
        bool bRetCode = completeGoal(goal);
        // Sent as a broadcast because the callback has no observer to pass on, and only after the
        // goal was stored as completed.
        if (QVLogProcessError(bRetCode))
            QVEditMessagePost::broadcastDidEditObjectNotification(goal, EditTypeCompleted);
    });
}
