/*
 * Applies the rules for saving, completing, trashing, activating and moving projects, in two
 * layers. The plain operations set fields on the given object and end in storeProject, which
 * stamps it, writes the row and appends the operation. The check operations put questions to the
 * user, settle tasks and goal, call the plain ones and post edit messages once the store has
 * succeeded. Both layers share m_updateFollows, which a move raises so that its state changes do
 * not look up the stored position. Fields are set before the write, so after a failure the object
 * can differ from its row.
 */
#include "QVBizProject.h"

#include "Context.h"
#include "Goal.h"
#include "QVAlertPresenter.h"
#include "QVBizGoal.h"
#include "QVBizManualSort.h"
#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVDBContext.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVLengthLimits.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVOperation.h"
#include "QVPropertyList.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"
#include "Task.h"

#include <QScopeGuard>
#include <QStringList>

namespace {

constexpr qsizetype kNameLength = 255;

} // namespace

QVBizProject &QVBizProject::sharedInstance()
{
    // Allocated once and not deleted, so no destructor runs at program exit, when other statics
    // may already be gone.
    static QVBizProject *const instance = new QVBizProject;
    return *instance;
}

QVBoxType QVBizProject::getProjectBoxType(const ProjectPtr &project)
{
    if (!project)
        return QVBoxTypeNone;
    return static_cast<QVBoxType>(project->getBoxType(QVGlobalData::sharedInstance().isTomorrowHidden()));
}

// ---- Normalisation ----

bool QVBizProject::validateGroupBy(const ProjectPtr &project) const
{
    const QString groupBy = project->groupBy();
    // Null and empty are told apart: null means no grouping and passes silently, an empty string
    // passes with a line. QString::isEmpty() is also true for null, so the null test has to come
    // first.
    if (groupBy.isNull())
        return true;
    if (groupBy.isEmpty()) {
        QVLogAssert(QStringLiteral("Project with a empty groupby method, should be nil or other valid value"));
        return true;
    }
    static const QStringList allowed{QStringLiteral("box"), QStringLiteral("start_at"), QStringLiteral("end_at"),
                                     QStringLiteral("context"), QStringLiteral("priority")};
    // The comparison is case-sensitive: "priority" passes, while "Priority" is logged and gives
    // false.
    if (allowed.contains(groupBy))
        return true;
    QVLogAssert(QStringLiteral("Project with a invalid groupby method"));
    return false;
}

// Title, notes, end and status are repaired in place; the other findings are only logged, and the
// answer of validateGroupBy is dropped, so an unknown grouping stays in the project. The project
// is dereferenced untested, so callers check for null first.
bool QVBizProject::validate(const ProjectPtr &project) const
{
    // A title of exactly 255 units is left alone; one of 256 is cut.
    if (project->title().size() > kNameLength) {
        QVLogAssert(QStringLiteral("Project name length exceeded, truncating"));
        project->setTitle(stringByCuttingToLength(project->title(), kNameLength));
    }
    const qsizetype notesLength = lengthLimitProjectDescription();
    if (project->notes().size() > notesLength) {
        QVLogAssert(QStringLiteral("Project description length exceeded, truncating"));
        project->setNotes(stringByCuttingToLength(project->notes(), notesLength));
    }
    // The start wins: with a start on the 10th and an end on the 7th, the end becomes the 10th.
    if (QVDate::isAfter(project->startAt(), project->endAt())) {
        QVLogAssert(QStringLiteral("Project endAt < startAt, adjusting"));
        project->setEndAt(project->startAt());
    }
    // Without a start the status is left as it is. With one, today counts as started: a start
    // today turns inactive into active, a start tomorrow turns active into inactive. Any other
    // status value is not touched here and is logged below. The operations that set the status by
    // hand must therefore leave a start that agrees with it, or the next save turns it round.
    if (project->startAt().isValid()) {
        const bool started = project->startAt().isTodayOrBefore();
        if (started && project->status() == QVProjectStatusInactive) {
            QVLogWarning(QStringLiteral("Project status and start time conflict"));
            project->setStatus(QVProjectStatusActive);
        } else if (!started && project->status() == QVProjectStatusActive) {
            QVLogWarning(QStringLiteral("Project status and start time conflict"));
            project->setStatus(QVProjectStatusInactive);
        }
    }
    if (project->status() != QVProjectStatusActive && project->status() != QVProjectStatusInactive)
        QVLogAssert(QStringLiteral("Project status field with a invalid value"));
    validateGroupBy(project);

    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (db && !isEmptyString(project->fromTask())) {
        const TaskPtr task = db->dbTask().findById(project->fromTask(), project->repeatNo());
        // A source task that is deleted, archived, trashed, completed, repeating or assigned is
        // reported, and only as a warning when it carries a hidden stamp. Neither the task nor the
        // project is changed, and a task that is not found is passed over.
        if (task
            && (task->deleted().isValid() || task->archived().isValid() || task->trashed().isValid()
                || task->completed().isValid() || task->hasRepeater() || task->hasAssignment())) {
            if (task->hidden().isValid())
                QVLogWarning(QStringLiteral("Project converted from task, and unexpected task modification after hidden"));
            else
                QVLogAssert(QStringLiteral("Project converted from unconvertable task"));
        }
    }
    // These findings are only logged too: a project pointing to a deleted context keeps its
    // contextId.
    if (db && !project->contextId().isNull()) {
        if (project->contextId().isEmpty()) {
            QVLogWarning(QStringLiteral("Project with a empty contextId, should be nil"));
        } else {
            const ContextPtr context = db->dbContext().findById(project->contextId());
            if (context && context->deleted().isValid())
                QVLogAssert(QStringLiteral("Project with a deleted context"));
        }
    }
    return true;
}

// ---- Plain operations ----

bool QVBizProject::storeProject(const ProjectPtr &project, qint32 opType, bool normalise, bool reload,
                                const QVDate &when)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(project && db, "project"))
        return false;
    if (normalise)
        validate(project);
    // Completing and trashing pass their own `now` as `when`, so the updated stamp equals the
    // completed or trashed stamp.
    project->setUpdated(when.isValid() ? when : QVDate::now());
    // The lookup has to precede the save, which overwrites the stored position. Reopening a
    // project stored at position 3 and moved to 9 hands 3 and 9 to QVAppendWithPosition. A new
    // project has no row and a move skips the lookup, so both hand over no earlier position.
    const ProjectPtr stored = m_updateFollows ? nullptr : db->dbProject().findById(project->uuid());
    const std::optional<qint64> positionBefore = stored ? std::optional(stored->position()) : std::nullopt;
    bool bRetCode = QVStoreWithOperation(
        [&] { return db->dbProject().save(project, false); },
        [&] {
            return QVAppendWithPosition([&](qint32 type) { return QVOperation::appendOpOfProject(*project, type); },
                                        opType, positionBefore, project->position());
        });
    if (!QVLogProcessError(bRetCode))
        return false;
    // Reached only after a successful store. Activating and deactivating pass false and skip the
    // reload.
    if (reload)
        QVGlobalData::sharedInstance().reloadProjects();
    return true;
}

bool QVBizProject::saveProject(const ProjectPtr &project)
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(project && db, "project"))
        return false;
    // Only the length counts, so a title made of spaces passes. The test comes before validate, so
    // a refused project has not been altered.
    if (!QVRuleCheck(project->title().size() > 0, "[project.title length] > 0"))
        return false;
    validate(project);

    // Taken before uuid, created and position are filled in, so that restore() can undo them when
    // the store fails. With the new uuid left in place, a retry would be treated as an update of a
    // row that was not written. Repairs made by validate stay.
    const QVNewItemStamps stamps(*project);
    qint32 opType = OpTypeUpdate;
    bool completion = false;
    if (isBlank(project->uuid())) {
        project->setUuid(createUUID());
        project->setCreated(now);
        project->setPosition(QVBizManualSort::newPositionForProject());
        opType = OpTypeCreate;
    } else if (!isEmptyString(project->goalId())) {
        // A completion can also arrive through an ordinary save. It counts only when the stored
        // row is not completed yet, so saving a completed project again does not bring up the goal
        // suggestion a second time. The row must be read before storeProject overwrites it.
        const ProjectPtr stored = db->dbProject().findById(project->uuid());
        completion = project->completed().isValid() && (!stored || stored->completed().isNull());
    }
    if (!storeProject(project, opType, false, true)) {
        stamps.restore();
        return false;
    }
    if (completion)
        suggestCompletingGoalOfProject(project);
    return true;
}

bool QVBizProject::completeProject(const ProjectPtr &project)
{
    if (!QVRuleCheck(project, "project"))
        return false;
    validate(project);
    const QVDate now = QVDate::now();
    project->setCompleted(now);
    if (!storeProject(project, OpTypeComplete, false, true, now))
        return false;
    suggestCompletingGoalOfProject(project);
    return true;
}

bool QVBizProject::unCompleteProject(const ProjectPtr &project)
{
    if (!QVRuleCheck(project, "project"))
        return false;
    validate(project);
    project->setCompleted(QVDate());
    // A trashed project keeps its position here, and unTrashProject likewise leaves that of a
    // completed one. When both stamps are cleared one after the other, only the second step
    // assigns a position: untrashing first keeps the old one because completed is still set, then
    // reopening puts the project last.
    if (project->trashed().isNull())
        project->setPosition(QVBizManualSort::newPositionForProject());
    return storeProject(project, OpTypeUncomplete, false, true);
}

bool QVBizProject::trashProject(const ProjectPtr &project)
{
    if (!QVRuleCheck(project, "project"))
        return false;
    validate(project);
    const QVDate now = QVDate::now();
    project->setTrashed(now);
    return storeProject(project, OpTypeTrash, false, true, now);
}

bool QVBizProject::unTrashProject(const ProjectPtr &project)
{
    if (!QVRuleCheck(project, "project"))
        return false;
    validate(project);
    project->setTrashed(QVDate());
    if (project->completed().isNull())
        project->setPosition(QVBizManualSort::newPositionForProject());
    return storeProject(project, OpTypeUntrash, false, true);
}

bool QVBizProject::activateProject(const ProjectPtr &project)
{
    if (!QVRuleCheck(project, "project"))
        return false;
    // validate is not called here. With a start after today the next saveProject would set the
    // status back to inactive, which is why activeWithCheck clears such a start before calling
    // this.
    project->setStatus(QVProjectStatusActive);
    project->setActiveNotice(true);
    return storeProject(project, OpTypeUpdate, false, false);
}

bool QVBizProject::deactivateProject(const ProjectPtr &project)
{
    if (!QVRuleCheck(project, "project"))
        return false;
    const QVDate now = QVDate::now();
    project->setStatus(QVProjectStatusInactive);
    // A start of today or earlier would make the next validate set the project active again, so it
    // is cleared. A start after today agrees with the inactive status and stays.
    if (project->startAt().isValid() && project->startAt().compareYMD(now) <= 0)
        project->setStartAt(QVDate());
    // Looks at the start as the step above left it. Deactivated on the 10th, a project from the
    // 1st to the 5th loses both dates, and one from the 1st to the 20th keeps its end. When a
    // later start remains, the end is not touched.
    if (project->startAt().isNull() && project->endAt().isValid() && project->endAt().compareYMD(now) <= 0)
        project->setEndAt(QVDate());
    return storeProject(project, OpTypeUpdate, false, false);
}

// ---- The goal of a project ----

void QVBizProject::suggestCompletingGoalOfProject(const ProjectPtr &project)
{
    if (project)
        QVBizGoal::sharedInstance().suggestCompletingGoal(project->goalId());
}

bool QVBizProject::reopenOrDetachGoal(const ProjectPtr &project, bool detachMissing, QVItemEditDelegate *observer)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    const GoalPtr goal = db ? db->dbGoal().findById(project->goalId()) : nullptr;
    // The gone test comes before the completed test, so a goal that is both trashed and completed
    // is detached, not reopened. With `detachMissing` false, a goalId without a row is left in
    // place and the answer is true. A missing database looks the same as a missing goal.
    if ((!goal && detachMissing) || (goal && QVIsTrashedDeletedOrArchived(*goal))) {
        project->setGoalId(QString());
        project->setGoalTitle(QString());
        // This stores the project on its own, with its own operation, before the caller changes
        // the project's state. If the caller's later step fails, the goal stays detached.
        bool bRetCode = saveProject(project);
        if (!QVLogProcessError(bRetCode))
            return false;
        QVEditMessagePost::postProject(project, EditTypeChanged, observer, this);
    } else if (goal && goal->completed().isValid()) {
        bool bRetCode = QVBizGoal::sharedInstance().uncompleteGoal(goal);
        if (!QVLogProcessError(bRetCode))
            return false;
        QVEditMessagePost::postGoal(goal, EditTypeUncompleted, observer, this);
    }
    return true;
}

bool QVBizProject::onUntrashProject(const ProjectPtr &project, QVItemEditDelegate *observer)
{
    // Must run before unTrashProject: once the trashed stamp is cleared, this test ends the goal
    // step early with true. A project without a goal id or goal title has nothing to settle and
    // also counts as success.
    if (!project || project->trashed().isNull() || isEmptyString(project->goalId())
        || isEmptyString(project->goalTitle()))
        return true;
    return reopenOrDetachGoal(project, true, observer);
}

bool QVBizProject::detachTasksFromProject(const ProjectPtr &project)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(project && db, "project"))
        return false;
    bool allStored = true;
    for (const TaskPtr &task : db->dbTask().findInProjectById(project->uuid(), false, true, false)) {
        task->setProject(nullptr);
        // save stands to the left of && so that it runs for each task. In the reverse order the
        // first failure would stop the remaining tasks from being stored.
        allStored = QVBizTask::sharedInstance().save(task) && allStored;
    }
    return allStored;
}

// ---- Check operations ----

bool QVBizProject::saveWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer)
{
    return saveWithCheck(project, checkNamesake(project), observer);
}

QVBizProject::Namesake QVBizProject::checkNamesake(const ProjectPtr &project)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    // Without a database the answer is None as well; saveWithCheck tests the database itself
    // before it stores anything.
    if (!project || !db)
        return Namesake::None;
    const ProjectPtr namesake = db->dbProject().findDuplicated(project);
    if (!namesake)
        return Namesake::None;
    if (namesake->completed().isNull()) {
        QVAlertPresenter::installed().tell(QVLocalizedString(lskey_alert_msg_project_same_name_exists));
        return Namesake::Refused;
    }
    // Any answer other than opening the existing project counts as a refusal, a dismissed question
    // included.
    if (QVAlertPresenter::installed().ask(QVAlertTagProjectNameExists, 0) != QVAlertAnswerOpenExisting)
        return Namesake::Refused;
    return Namesake::ReopenExisting;
}

bool QVBizProject::saveWithCheck(const ProjectPtr &project, Namesake answered, QVItemEditDelegate *observer)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(project && db, "project"))
        return false;
    if (answered == Namesake::Refused)
        return false;
    // The object to save and report: the caller's project, or the completed namesake if that is
    // reopened.
    ProjectPtr stored = project;
    if (answered == Namesake::ReopenExisting) {
        // Looked up again because the answer may come from an earlier checkNamesake call. If no
        // completed namesake turns up now, the caller's project itself is saved.
        const ProjectPtr namesake = db->dbProject().findDuplicated(project);
        if (namesake && namesake->completed().isValid()) {
            if (!unCompleteProject(namesake))
                return false;
            project->setUuid(namesake->uuid());
            stored = namesake;
        }
    }
    // Read before saveProject, which fills in a blank uuid; afterwards a new project could not be
    // told from a changed one. A reopened namesake already has its uuid and is reported as
    // changed.
    const bool hadUuid = !isBlank(stored->uuid());
    if (!saveProject(stored))
        return false;
    QVEditMessagePost::postProject(stored, hadUuid ? EditTypeChanged : EditTypeCreated, observer, this);
    return true;
}

bool QVBizProject::moveWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(project && db, "project"))
        return false;
    bool bRetCode = true;
    // The move's own update follows the state changes and carries the new position.
    m_updateFollows = true;
    // Lowers the flag on each way out, the early returns below included. Left raised on this
    // shared instance, it would make later operations skip the stored position too.
    const auto updateFollows = qScopeGuard([this] { m_updateFollows = false; });
    if (project->trashed().isValid()) {
        if (db->dbProject().findDuplicated(project)) {
            QVLogAssert(QStringLiteral("You should call willMoveProject first make sure no duplicated exists"));
            QVAlertPresenter::installed().tell(QVLocalizedString(lskey_alert_msg_project_same_name_exists));
            bRetCode = false;
            QVLogProcessError(bRetCode);
            return false;
        }
        // The goal step goes first because it acts only while the trashed stamp is set. If it
        // fails, && leaves the project in the trash.
        bRetCode = onUntrashProject(project, observer) && unTrashProject(project);
        if (!QVLogProcessError(bRetCode))
            return false;
    }
    // Tested after the trash step, so a project with both stamps passes through both. Leaving
    // aside what the goal step stores, it queues 500, then 700, then the 100 of the save below.
    if (project->completed().isValid()) {
        bRetCode = unCompleteProject(project);
        if (!QVLogProcessError(bRetCode))
            return false;
    }
    bRetCode = saveProject(project);
    if (!QVLogProcessError(bRetCode))
        return false;
    QVEditMessagePost::postProject(project, EditTypeMoved, observer, this);
    return true;
}

bool QVBizProject::completeWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(project && db, "project"))
        return false;
    const qint64 openTasks = db->dbTask().countOfTasksInProject(project->uuid());
    if (openTasks > 0) {
        const qint64 answer = QVAlertPresenter::installed().ask(QVAlertTagProjectWithUnfinishedTasks, openTasks);
        // Only the two explicit choices go on; any other answer ends the call before a task or the
        // project is changed.
        if (answer != QVAlertAnswerCompleteAll && answer != QVAlertAnswerTrashAll)
            return false;
        const bool completeAll = answer == QVAlertAnswerCompleteAll;
        const QList<TaskPtr> tasks = db->dbTask().findUncompletedWithoutTrashed(project->uuid());
        QVBizTaskState &taskState = QVBizTaskState::sharedInstance();
        for (const TaskPtr &task : tasks) {
            // A task that fails is logged and the loop goes on, so one failure does not keep the
            // project from being completed.
            if (completeAll ? taskState.complete(task) : taskState.trash(task))
                continue;
            QVLogError(QStringLiteral("%1 failed. task(name = %2, projectId = %3)")
                           .arg(completeAll ? QStringLiteral("completeTask") : QStringLiteral("trashTask"),
                                task->title(), project->uuid()));
        }
        // One message carrying the first task stands for the whole batch; there is none per task.
        if (!tasks.isEmpty())
            QVEditMessagePost::postTask(tasks.first(), completeAll ? EditTypeCompleted : EditTypeTrashed, observer,
                                        this);
    }
    bool bRetCode = completeProject(project);
    if (!QVLogProcessError(bRetCode))
        return false;
    QVEditMessagePost::postProject(project, EditTypeCompleted, observer, this);
    return true;
}

bool QVBizProject::uncompleteWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer)
{
    if (!QVRuleCheck(project, "project"))
        return false;
    // The goal is settled first, so a failure there leaves the project completed. Passing false
    // for `detachMissing` keeps the id of a goal that has no row.
    if (!isEmptyString(project->goalId()) && !reopenOrDetachGoal(project, false, observer))
        return false;
    bool bRetCode = unCompleteProject(project);
    if (!QVLogProcessError(bRetCode))
        return false;
    QVEditMessagePost::postProject(project, EditTypeUncompleted, observer, this);
    return true;
}

bool QVBizProject::trashWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(project && db, "project"))
        return false;
    const QList<TaskPtr> tasks = db->dbTask().findUncompletedWithoutTrashed(project->uuid());
    // The question is skipped when no task is open. Any answer other than trashing them all ends
    // the call with nothing changed.
    if (!tasks.isEmpty() && QVAlertPresenter::installed().ask(QVAlertTagTrashProjectTasks, 0, project->title()) != QVAlertAnswerTrashAll)
        return false;
    for (const TaskPtr &task : tasks)
        QVBizTaskState::sharedInstance().trash(task);
    if (!trashProject(project))
        return false;
    // Runs only once the project is in the trash, so a failed trashProject leaves the tasks in it.
    // The answer is not used: the project is already trashed and is reported either way.
    detachTasksFromProject(project);
    QVEditMessagePost::postProject(project, EditTypeTrashed, observer, this);
    suggestCompletingGoalOfProject(project);
    return true;
}

bool QVBizProject::untrashWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(project && db, "project"))
        return false;
    // Checked before the goal step, so a name conflict leaves both goal and project as they were.
    if (db->dbProject().findDuplicated(project)) {
        QVAlertPresenter::installed().tell(QVLocalizedString(lskey_alert_msg_project_same_name_exists));
        return false;
    }
    bool bRetCode = onUntrashProject(project, observer);
    if (!QVLogProcessError(bRetCode))
        return false;
    bRetCode = unTrashProject(project);
    if (!QVLogProcessError(bRetCode))
        return false;
    QVEditMessagePost::postProject(project, EditTypeUntrashed, observer, this);
    return true;
}

bool QVBizProject::activeWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer)
{
    if (!QVRuleCheck(project, "project"))
        return false;
    project->setStatus(QVProjectStatusActive);
    // An active project starting after today would be set back to inactive by validate at its next
    // save. A start of today or earlier fits the active status and stays.
    if (project->startAt().isAfterToday())
        project->setStartAt(QVDate());
    if (!activateProject(project))
        return false;
    QVEditMessagePost::postProject(project, EditTypeProjectActivated, observer, this);
    return true;
}

bool QVBizProject::deactiveWithCheck(const ProjectPtr &project, QVItemEditDelegate *observer)
{
    if (!QVRuleCheck(project, "project"))
        return false;
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    // The user is asked unless the setting is present and false. A missing settings list or a key
    // not yet written counts as yes, so presence is tested before the value.
    const bool askFirst = !settings || !settings->objectForKey(QVKeyAlertWhenDeactiveProject).isValid()
                          || settings->boolForKey(QVKeyAlertWhenDeactiveProject);
    if (askFirst) {
        const qint64 answer = QVAlertPresenter::installed().ask(QVAlertTagDeactivateProject, 0);
        // This answer is consent as well: the prompt is switched off and the deactivation goes
        // ahead. Without a settings list the choice is not kept, and the question returns next
        // time.
        if (answer == QVAlertAnswerNoMorePrompt) {
            if (settings) {
                settings->setBool(false, QVKeyAlertWhenDeactiveProject);
                settings->synchronize();
            }
        } else if (answer != QVAlertAnswerOK) {
            return false;
        }
    }
    // Deactivated by the user while tasks of it start or are due today: the user has seen them and
    // chosen. The one offer to activate it again for them would ask back at the next sync, here and
    // on every other computer of the account, so it is spent now; an activation arms it again.
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    // Has to come before deactivateProject, whose store writes the flag together with the status.
    if (db && !db->dbTask().findStartOrEndAtTodayInProject(project->uuid()).isEmpty())
        project->setActiveNotice(false);
    if (!deactivateProject(project))
        return false;
    QVEditMessagePost::postProject(project, EditTypeProjectDeactivated, observer, this);
    return true;
}
