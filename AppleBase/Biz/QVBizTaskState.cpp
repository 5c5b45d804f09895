/*
 * Changes the state of a task in two layers. The plain operations set the dates, store the task
 * with an operation through store, look after repeat instances and then update the reminders. The
 * check operations wrap them: they first bring the task's goal and project into a fitting state
 * where needed, and afterwards post the edit to the observer. The member m_updateFollows links
 * moveWithCheck to store, telling it that a full save comes later and that the position need not
 * be compared. The order matters throughout, since later steps run only after the earlier ones
 * have succeeded.
 */
#include "QVBizTaskState.h"

#include "Goal.h"
#include "QVAlertPresenter.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"

#include <QScopeGuard>

QVBizTaskState &QVBizTaskState::sharedInstance()
{
    // Allocated once and not deleted, so no destructor runs at program exit.
    static QVBizTaskState *const instance = new QVBizTaskState;
    return *instance;
}

// ---- Plain operations ----

bool QVBizTaskState::store(const TaskPtr &task, qint32 opType)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    // The old position has to be read before the save below overwrites the row. While a move is
    // under way the read is skipped and no old position is passed on.
    const TaskPtr stored = task && db && !m_updateFollows ? db->dbTask().findById(task->uuid(), task->repeatNo()) : nullptr;
    const std::optional<qint64> positionBefore = stored ? std::optional(stored->position()) : std::nullopt;
    // A null task or a missing database makes this false before either callback runs.
    bool bRetCode = task && db
                    && QVStoreWithOperation([&] { return db->dbTask().save(task, false); },
                                            [&] {
                                                // The append is handed over as a function of the
                                                // operation type, together with the old and the new
                                                // position, so the helper can decide from both what
                                                // to append.
                                                return QVAppendWithPosition(
                                                    [&](qint32 type) { return QVOperation::appendOpOfTask(*task, type); },
                                                    opType, positionBefore, task->position());
                                            });
    return QVLogProcessError(bRetCode);
}

// Tells three cases apart. A task with a repeat rule has its series brought up to date, and
// failure there counts. A task with neither rule nor repeat number has its untouched instances
// removed, with no result checked. A task with a repeat number is itself an instance and needs
// nothing.
bool QVBizTaskState::instanceUpkeep(const TaskPtr &task)
{
    if (task->hasRepeater()) {
        bool bRetCode = QVBizTask::sharedInstance().didSaveRepeatTask(task);
        return QVLogProcessError(bRetCode);
    }
    if (task->repeatNo().isEmpty())
        QVBizTask::sharedInstance().removeUntouchedInstances(task->uuid());
    return true;
}

bool QVBizTaskState::complete(const TaskPtr &task)
{
    const QVDate now = QVDate::now();
    if (!QVRuleCheck(task, "task"))
        return false;
    task->setCompleted(now);
    task->setUpdated(now);
    // The upkeep runs only after the task is stored, and reminders are cancelled only after both,
    // so a failed completion keeps its reminders.
    if (!store(task, OpTypeComplete) || !instanceUpkeep(task))
        return false;
    QVEditMessagePost::postCancelRemindersOfTask(task);
    // The suggestion is made here, so completeWithCheck does not repeat it. For trashing it is the
    // other way round: trash leaves it to trashWithCheck.
    suggestCompletingGoalOfTask(task);
    return true;
}

bool QVBizTaskState::uncomplete(const TaskPtr &task)
{
    const QVDate now = QVDate::now();
    if (!QVRuleCheck(task, "task"))
        return false;
    task->setCompleted(QVDate());
    task->setUpdated(now);
    // Must precede store, which saves the position with the row and compares it with the one
    // stored before.
    QVBizTask::sharedInstance().resetPositionOfTask(task);
    if (!store(task, OpTypeUncomplete) || !instanceUpkeep(task))
        return false;
    QVEditMessagePost::postScheduleRemindersOfTask(task);
    return true;
}

bool QVBizTaskState::trash(const TaskPtr &task)
{
    const QVDate now = QVDate::now();
    if (!QVRuleCheck(task, "task"))
        return false;
    task->setTrashed(now);
    task->setUpdated(now);
    if (!store(task, OpTypeTrash) || !instanceUpkeep(task))
        return false;
    QVEditMessagePost::postCancelRemindersOfTask(task);
    return true;
}

bool QVBizTaskState::untrash(const TaskPtr &task)
{
    const QVDate now = QVDate::now();
    if (!QVRuleCheck(task, "task"))
        return false;
    task->setTrashed(QVDate());
    task->setUpdated(now);
    QVBizTask::sharedInstance().resetPositionOfTask(task);
    if (!store(task, OpTypeUntrash))
        return false;
    // Narrower than instanceUpkeep: only an open task with a repeat rule has its series updated,
    // and no instances are removed here.
    if (task->completed().isNull() && task->hasRepeater()) {
        bool bRetCode = QVBizTask::sharedInstance().didSaveRepeatTask(task);
        if (!QVLogProcessError(bRetCode))
            return false;
    }
    QVEditMessagePost::postScheduleRemindersOfTask(task);
    return true;
}

// ---- Suggestions ----

void QVBizTaskState::suggestCompletingGoalOfTask(const TaskPtr &task)
{
    if (task)
        QVBizGoal::sharedInstance().suggestCompletingGoal(task->goalId());
}

void QVBizTaskState::suggestActivatingProject(const ProjectPtr &project)
{
    if (!project)
        return;
    // Nothing changes until the suggestion is taken up. The closure holds its own shared pointer,
    // so the project lives on after this method has returned.
    QVAlertPresenter::installed().suggest(QVAlertTagActivateProject, [project] {
        project->setStatus(QVProjectStatusActive);
        // A start that has been reached is cleared on activation: one of yesterday goes, one of
        // next week stays.
        if (project->startAt().isValid() && project->startAt().isTodayOrBefore())
            project->setStartAt(QVDate());
        if (QVBizProject::sharedInstance().activateProject(project))
            QVEditMessagePost::broadcastDidEditObjectNotification(project, EditTypeProjectActivated);
    });
}

// ---- Check operations ----

bool QVBizTaskState::completeWithCheck(const TaskPtr &task, QVItemEditDelegate *observer)
{
    bool bRetCode = complete(task);
    if (!QVLogProcessError(bRetCode))
        return false;
    QVEditMessagePost::postTask(task, EditTypeCompleted, observer, this);
    return true;
}

bool QVBizTaskState::trashWithCheck(const TaskPtr &task, QVItemEditDelegate *observer)
{
    if (!trash(task))
        return false;
    QVEditMessagePost::postTask(task, EditTypeTrashed, observer, this);
    suggestCompletingGoalOfTask(task);
    return true;
}

// Prepares the goal and project of a task that is about to become live again. A parent that is
// trashed, deleted or archived is detached; one that is merely completed is reopened. A parent
// that cannot be found is detached only with leavingTrash, otherwise the reference stays. Both
// detachments are collected in one flag and saved together at the end.
bool QVBizTaskState::reopenOrDetachParents(const TaskPtr &task, bool leavingTrash, QVItemEditDelegate *observer)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(task && db, "task"))
        return false;
    bool detach = false;
    bool bRetCode = true;

    // QString distinguishes null from empty: when leaving the trash, an id that is empty but not
    // null still goes to the lookup, while otherwise it counts as no goal.
    const bool hasGoal = leavingTrash ? !task->goalId().isNull() : !isEmptyString(task->goalId());
    if (hasGoal) {
        const GoalPtr goal = db->dbGoal().findById(task->goalId());
        if ((!goal && leavingTrash) || (goal && QVIsTrashedDeletedOrArchived(*goal))) {
            task->setGoalId(QString());
            task->setGoalTitle(QString());
            detach = true;
        } else if (goal && goal->completed().isValid()) {
            bRetCode = QVBizGoal::sharedInstance().uncompleteGoal(goal);
            if (!QVLogProcessError(bRetCode))
                return false;
            QVEditMessagePost::postGoal(goal, EditTypeUncompleted, observer, this);
        }
    }

    if (!isEmptyString(task->projectId())) {
        const ProjectPtr project = db->dbProject().findById(task->projectId());
        QVBizProject &projects = QVBizProject::sharedInstance();
        if ((!project && leavingTrash) || (project && QVIsTrashedDeletedOrArchived(*project))) {
            task->setProject(nullptr);
            detach = true;
        } else if (project && project->completed().isValid()) {
            // The project's own goal is dealt with before the project, so the project is not
            // reopened when its goal could not be handled.
            if (!isEmptyString(project->goalId())) {
                bRetCode = projects.reopenOrDetachGoal(project, false, observer);
                if (!QVLogProcessError(bRetCode))
                    return false;
            }
            bRetCode = projects.unCompleteProject(project);
            if (!QVLogProcessError(bRetCode))
                return false;
            QVEditMessagePost::postProject(project, EditTypeUncompleted, observer, this);
        }
        if (project) {
            // When leaving the trash the task still bears its trashed date, so the project's state
            // is what counts; otherwise the task's own dates decide.
            const bool live = leavingTrash ? !QVIsTrashedDeletedOrArchived(*project)
                                           : task->trashed().isNull() && task->archived().isNull();
            if (!project->isActive() && task->startAt().isValid() && task->startAt().isTodayOrBefore() && live) {
                suggestActivatingProject(project);
                // Saved only when the flag was still set, so later suggestions for the same
                // project need no further save.
                if (project->activeNotice()) {
                    project->setActiveNotice(false);
                    bRetCode = projects.saveProject(project);
                    if (!QVLogProcessError(bRetCode))
                        return false;
                }
            }
        }
    }

    // Runs before the caller changes the state of the task, so a detached task is stored and
    // reported as changed first, and then again with its new state.
    if (detach) {
        bRetCode = QVBizTask::sharedInstance().save(task);
        if (!QVLogProcessError(bRetCode))
            return false;
        QVEditMessagePost::postTask(task, EditTypeChanged, observer, this);
    }
    return true;
}

bool QVBizTaskState::uncompleteWithCheck(const TaskPtr &task, QVItemEditDelegate *observer)
{
    // The parents come first; if they cannot be handled, the task stays completed.
    if (!reopenOrDetachParents(task, false, observer))
        return false;
    bool bRetCode = uncomplete(task);
    if (!QVLogProcessError(bRetCode))
        return false;
    QVEditMessagePost::postTask(task, EditTypeUncompleted, observer, this);
    return true;
}

bool QVBizTaskState::onUntrashTask(const TaskPtr &task, QVItemEditDelegate *observer)
{
    // A task outside the trash needs no preparation. A null task goes on to reopenOrDetachParents,
    // whose check rejects it.
    if (task && task->trashed().isNull())
        return true;
    return reopenOrDetachParents(task, true, observer);
}

bool QVBizTaskState::untrashWithCheck(const TaskPtr &task, QVItemEditDelegate *observer)
{
    bool bRetCode = onUntrashTask(task, observer);
    if (!QVLogProcessError(bRetCode))
        return false;
    // Has to follow onUntrashTask, which does nothing once the trashed date is gone.
    bRetCode = untrash(task);
    if (!QVLogProcessError(bRetCode))
        return false;
    QVEditMessagePost::postTask(task, EditTypeUntrashed, observer, this);
    return true;
}

bool QVBizTaskState::moveWithCheck(const TaskPtr &task, QVItemEditDelegate *observer)
{
    if (!QVRuleCheck(task, "task"))
        return false;
    // The caller has already set the target attribute. These three targets hold tasks without a
    // start, so an old start and the legacy repeat rule are dropped.
    const qint32 attribute = task->attribute();
    if (attribute == QVTaskAttributeNoPlan || attribute == QVTaskAttributeNext || attribute == QVTaskAttributeInbox) {
        task->setStartAt(QVDate());
        task->setLegacyRepeater(nullptr);
    }
    bool bRetCode = true;
    // The move's own update follows the state changes and carries the new position.
    m_updateFollows = true;
    // Resets the flag on each return, including the failures below. The instance is shared, so a
    // flag left set would make later calls to store skip the old position.
    const auto updateFollows = qScopeGuard([this] { m_updateFollows = false; });
    // A task both trashed and completed passes through both blocks: it is stored by untrash, then
    // by uncomplete, and finally by the save below.
    if (task->trashed().isValid()) {
        bRetCode = onUntrashTask(task, observer) && untrash(task);
        if (!QVLogProcessError(bRetCode))
            return false;
    }
    if (task->completed().isValid()) {
        // The plain operation is used, so no uncompleted edit is posted; the observer hears of the
        // move instead.
        bRetCode = uncomplete(task);
        if (!QVLogProcessError(bRetCode))
            return false;
    }
    bRetCode = QVBizTask::sharedInstance().save(task);
    if (!QVLogProcessError(bRetCode))
        return false;
    QVEditMessagePost::postTask(task, EditTypeMoved, observer, this);
    return true;
}
