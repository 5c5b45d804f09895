/*
 * Carries a task from the caller's object to the database. saveTask normalises the object, decides
 * whether it is new, stamps it and writes the row with its operation; the follow-ups come after
 * that write. For a repeating master the follow-up is didSaveRepeatTask, which builds instances
 * from the stored master and sends them through saveTask again. The daily path,
 * makeMissingOccurrences, joins at keepOccurrence. That rule works because a row whose created and
 * updated times are equal counts as untouched, so these two stamps must be set with care.
 */
#include "QVBizTask.h"

#include "Goal.h"
#include "KWAgentInfo.h"
#include "LegacyRepeater.h"
#include "Project.h"
#include "QVBizManualSort.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVGlobalData.h"
#include "QVItemEditDelegate.h"
#include "QVLengthLimits.h"
#include "QVLog.h"
#include "QVOperation.h"
#include "QVRuleServices.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"
#include "Reminder.h"

namespace {

constexpr qsizetype kTitleLength = 255;
constexpr qsizetype kTagLength = 30;
constexpr qsizetype kTagCount = 5;
constexpr qsizetype kReminderCount = 5;

bool isLater(const QVDate &a, const QVDate &b)
{
    // Strictly later: a task that ends at the moment it starts is left unchanged.
    return a.timeIntervalSince1970() > b.timeIntervalSince1970();
}

bool isSet(const QString &field)
{
    // Tests for null, not for empty: a repeater field holding an empty but non-null text counts as
    // set, and a daily rule with such a field is refused.
    return !field.isNull();
}

std::shared_ptr<QVDatabase> database()
{
    return QVDatabase::current();
}

} // namespace

QVBizTask &QVBizTask::sharedInstance()
{
    static QVBizTask *const instance = new QVBizTask;
    return *instance;
}

ContactPtr QVBizTask::contactOfUserUUID(const QString &userId, const QString &email)
{
    if (isEmptyString(userId) && isEmptyString(email))
        return {};
    const QList<ContactPtr> &contacts = QVGlobalData::sharedInstance().contacts();
    // The user id wins over the e-mail: when one contact matches the id and another the address,
    // the first is returned. The address is tried only when the id finds nobody.
    ContactPtr contact = Contact::findContactByUserId(userId, contacts);
    if (!contact)
        contact = Contact::findContactByEmail(email, contacts);
    return contact;
}

QVBoxType QVBizTask::getTaskBoxType(const TaskPtr &task)
{
    if (!task)
        return QVBoxTypeNone;
    return task->getBoxType(QVGlobalData::sharedInstance().isTomorrowHidden());
}

// ---- Normalisation ----

bool QVBizTask::validate(const TaskPtr &task) const
{
    validate(task, true);
    return true;
}

// Fixes run in a fixed order because later ones build on earlier ones, above all the attribute
// steps. Every fix changes the caller's object, so the caller sees the shortened or corrected
// values too.
void QVBizTask::validate(const TaskPtr &task, bool shapeTags) const
{
    if (task->title().size() > kTitleLength) {
        QVLogAssert(QStringLiteral("Task title length exceeded, truncating"));
        task->setTitle(stringByCuttingToLength(task->title(), kTitleLength));
    }
    const qsizetype notesLength = lengthLimitTaskDescription();
    if (task->notes().size() > notesLength) {
        QVLogAssert(QStringLiteral("Task description length exceeded, truncating"));
        task->setNotes(stringByCuttingToLength(task->notes(), notesLength));
    }
    // A start of 10:00 with an end of 9:00 becomes 10:00 to 10:00; the start is the value that is
    // trusted.
    if (task->startAt().isValid() && task->endAt().isValid() && isLater(task->startAt(), task->endAt())) {
        QVLogAssert(QStringLiteral("There must be something wrong, startAt is greater than endAt. Task = %1")
                        .arg(task->description()));
        task->setEndAt(task->startAt());
    }
    // Has to run before the project and goal steps. A planned task without start that sits in a
    // project becomes Inbox here and Next just below; in the other order it would stay Inbox
    // inside a project.
    if (task->startAt().isNull() && task->attribute() == QVTaskAttributePlan) {
        QVLogAssert(QStringLiteral("There must be something wrong, startAt is nil but attribute is 'plan'. Task = %1")
                        .arg(task->description()));
        task->setAttribute(QVTaskAttributeInbox);
    }
    if (task->isInProject() && task->attribute() == QVTaskAttributeInbox) {
        QVLogAssert(QStringLiteral("There must be something wrong, Task under project but attribute is 'inbox'. "
                                   "Task = %1")
                        .arg(task->description()));
        task->setAttribute(QVTaskAttributeNext);
    }
    // For a task in both a project and a goal the step above has already set Next, so this one
    // does nothing and logs nothing.
    if (task->isInGoal() && task->attribute() == QVTaskAttributeInbox) {
        QVLogAssert(QStringLiteral("There must be something wrong, Task under goal but attribute is 'inbox'. "
                                   "Task = %1")
                        .arg(task->description()));
        task->setAttribute(QVTaskAttributeNext);
    }
    const qint32 attribute = task->attribute();
    // Logged only: the attribute and the start are both kept. A waiting task with a start is
    // reported just when it has no assignment.
    if (task->startAt().isValid()
        && (attribute == QVTaskAttributeNext || attribute == QVTaskAttributeNoPlan
            || (attribute == QVTaskAttributeWaiting && !task->hasAssignment()))) {
        QVLogAssert(QStringLiteral("Task has start time but has attribute next or noplan, or waiting without "
                                   "assignment"));
    }
    if (task->priority() < 0 || task->priority() > 3) {
        QVLogAssert(QStringLiteral("Task with a invalid priority value:%1").arg(QString::number(task->priority())));
        // Clamped to the nearer end: -2 becomes 0 and 7 becomes 3.
        task->setPriority(std::clamp<qint64>(task->priority(), 0, 3));
    }

    if (shapeTags) {
        QStringList tags;
        for (const QString &tag : task->tags()) {
            if (tag.isEmpty()) {
                QVLogAssert(QStringLiteral("Task tag name can not be empty"));
            } else if (tag.size() <= kTagLength) {
                tags << tag;
            } else {
                QVLogAssert(QStringLiteral("Task tag %1 length exceeded, truncating").arg(tag));
                tags << stringByCuttingToLength(tag, kTagLength);
            }
        }
        // Counted after empty names are dropped: seven tags with one empty leave six, of which the
        // first five are kept in their order.
        if (tags.size() > kTagCount) {
            QVLogAssert(QStringLiteral("Task tags count exceeded, truncating"));
            tags = tags.mid(0, kTagCount);
        }
        if (tags != task->tags())
            task->setTags(tags);
    }

    // The answers are not used: a rule or reminder that fails its check is logged and the save
    // goes on. The calls still matter for what they change, the rule's last day and the reminder
    // list.
    validateRepeater(task);
    validateReminders(task);
    validateAssignments(task);
}

// Stops at the first failing check. The start is tested early because the comparison with the last
// day further down needs a valid one.
bool QVBizTask::validateRepeater(const TaskPtr &task) const
{
    if (!task->hasRepeater())
        return true;
    const LegacyRepeaterPtr repeater = task->legacyRepeater();
    if (task->startAt().isNull()) {
        QVLogAssert(QStringLiteral("Task with repeater but no start time"));
        return false;
    }
    // Only planned and waiting tasks may repeat. The attribute is judged as the steps in validate
    // left it, so this check has to come after them.
    if (task->attribute() != QVTaskAttributePlan && task->attribute() != QVTaskAttributeWaiting) {
        QVLogAssert(QStringLiteral("Task with repeater but invalid attribute"));
        return false;
    }
    if (repeater->cycle() <= 0) {
        QVLogAssert(QStringLiteral("Task repeater cycle < 1"));
        return false;
    }
    if (repeater->mode().isEmpty()) {
        QVLogAssert(QStringLiteral("Task repeater mode can not be empty"));
        return false;
    }
    // A last day before the start becomes the start's day (kept, as every last day, as its midnight).
    if (repeater->endsOn().isValid() && isLater(task->startAt(), repeater->endsOn()))
        repeater->setEndsOn(task->startAt().ymd());

    // The comparison is exact and case-sensitive: "Daily" would end as an unknown mode.
    const QString mode = repeater->mode();
    if (mode == QLatin1String("daily"))
        return validateDailyRepeater(*repeater);
    if (mode == QLatin1String("weekly"))
        return validateWeeklyRepeater(*repeater);
    if (mode == QLatin1String("monthly"))
        return validateMonthlyRepeater(*repeater);
    if (mode == QLatin1String("yearly"))
        return validateYearlyRepeater(*repeater);
    QVLogAssert(QStringLiteral("Task with unknown repeat mode"));
    return false;
}

bool QVBizTask::validateDailyRepeater(const LegacyRepeater &repeater) const
{
    // A daily rule is described by its mode and cycle alone, so a field left over from another
    // mode fails it.
    if (isSet(repeater.date()) || isSet(repeater.day()) || isSet(repeater.reptMonth()) || isSet(repeater.reptWeek())) {
        QVLogAssert(QStringLiteral("Invalid daily repeater"));
        return false;
    }
    return true;
}

bool QVBizTask::validateWeeklyRepeater(const LegacyRepeater &repeater) const
{
    if (isSet(repeater.date()) || isSet(repeater.reptMonth()) || isSet(repeater.reptWeek())) {
        QVLogAssert(QStringLiteral("Invalid weekly repeater, should not have [date, month, week]"));
        return false;
    }
    if (!isSet(repeater.day())) {
        QVLogAssert(QStringLiteral("Invalid weekly repeater, should have [day]"));
        return false;
    }
    // Counts the parts between commas without reading them: "a,b,c" is three, and seven commas
    // make eight parts, which is refused even when some are empty. A repeated day counts each
    // time.
    if (repeater.day().split(QLatin1Char(',')).size() > 7) {
        QVLogAssert(QStringLiteral("Invalid weekly repeater, [day] field with too much days"));
        return false;
    }
    return true;
}

bool QVBizTask::validateMonthlyRepeater(const LegacyRepeater &repeater) const
{
    if (isSet(repeater.reptMonth())) {
        QVLogAssert(QStringLiteral("Invalid monthly repeater, should not have [month]"));
        return false;
    }
    if (!isSet(repeater.date()) && !isSet(repeater.reptWeek())) {
        QVLogAssert(QStringLiteral("Invalid monthly repeater, should have [date] or [week]"));
        return false;
    }
    // With the check before it, this leaves exactly one of the two: a monthly rule goes either by
    // date or by week.
    if (isSet(repeater.date()) && isSet(repeater.reptWeek())) {
        QVLogAssert(QStringLiteral("Invalid monthly repeater, [date] and [week] both exist"));
        return false;
    }
    // A week alone does not name a day of the month, so the weekday field must come with it.
    if (isSet(repeater.reptWeek()) && !isSet(repeater.day())) {
        QVLogAssert(QStringLiteral("Invalid monthly repeater, should have [day] with [week]"));
        return false;
    }
    return true;
}

bool QVBizTask::validateYearlyRepeater(const LegacyRepeater &repeater) const
{
    if (isSet(repeater.day()) || isSet(repeater.reptWeek())) {
        QVLogAssert(QStringLiteral("Invalid yearly repeater, should not have [day, week]"));
        return false;
    }
    // Both are needed, since a date without its month, or a month without its date, names no
    // single day of the year.
    if (!isSet(repeater.date()) || !isSet(repeater.reptMonth())) {
        QVLogAssert(QStringLiteral("Invalid yearly repeater, should have [date, month]"));
        return false;
    }
    return true;
}

bool QVBizTask::validateReminders(const TaskPtr &task) const
{
    if (!task->hasReminders())
        return true;
    // The cut goes by position and comes before relative reminders are dropped: of seven reminders
    // the first five are looked at, whatever their kind.
    if (task->reminders().size() > kReminderCount) {
        QVLogAssert(QStringLiteral("Task reminders count exceeded, truncating"));
        task->setReminders(task->reminders().mid(0, kReminderCount));
    }
    // Relative reminders are counted from the start, so without one they have no moment to fire
    // at.
    if (task->startAt().isNull())
        task->removeRelativeReminders();
    // The first reminder that fails ends the check with false; it stays in the list, and those
    // after it are not looked at.
    for (const ReminderPtr &reminder : task->reminders()) {
        QString failure;
        if (reminder->time().isNull())
            failure = QStringLiteral("Invalid reminder with empty time");
        else if (!reminder->isPopupMode() && !reminder->isEmailMode())
            failure = QStringLiteral("Reminder with unknown reminder mode");
        else if (!reminder->isAbsolute() && !reminder->isRelative())
            failure = QStringLiteral("Reminder with unknown reminder view");
        else if (reminder->isRelative() && task->startAt().isNull())
            failure = QStringLiteral("Relative reminder without start time");
        else if (reminder->isAbsolute() && task->hasRepeater())
            failure = QStringLiteral("Task with repeater can not set absolute reminder");
        // A null text means that no branch matched, so the reminder passed.
        if (!failure.isNull()) {
            QVLogAssert(failure);
            return false;
        }
    }
    return true;
}

bool QVBizTask::validateAssignments(const TaskPtr &) const
{
    return true;
}

void QVBizTask::resetPositionOfTask(const TaskPtr &task) const
{
    // Tested before the database is opened, so a task outside Next costs no read.
    if (task->getBoxType(false) != QVBoxTypeNext)
        return;
    const std::shared_ptr<QVDatabase> db = database();
    // Without a database the stored row counts as missing, and the task gets a new position.
    resetPositionOfTask(task, db ? db->dbTask().findById(task->uuid(), task->repeatNo()) : nullptr);
}

void QVBizTask::resetPositionOfTask(const TaskPtr &task, const TaskPtr &stored) const
{
    if (task->getBoxType(false) != QVBoxTypeNext)
        return;
    // Only entering Next gives a new position. Editing a task that was already stored there must
    // not move it in the order the user arranged.
    if (!stored || stored->getBoxType(false) != QVBoxTypeNext)
        task->setPosition(QVBizManualSort::newPositionForTask());
}

// ---- Saving ----

bool QVBizTask::save(const TaskPtr &task)
{
    // The type passed here is only a placeholder: with `givenOpType` false, saveTask picks create
    // or update itself and also watches for a completion.
    return saveTask(task, OpTypeUpdate, false);
}

bool QVBizTask::saveTask(const TaskPtr &task, qint32 opType)
{
    // With `givenOpType` true the caller's type is kept for a stored task, and the goal suggestion
    // that follows a completion is not made.
    return saveTask(task, opType, true);
}

bool QVBizTask::saveKeepingTags(const TaskPtr &task)
{
    return saveTask(task, OpTypeUpdate, false, false);
}

// Works in three stages: prepare the object, write row and operation, run the follow-ups. The
// object may already be changed when an early check refuses it, for example in its attribute or
// goal title. The follow-ups come after the write, so when one of them fails the answer is false
// although the task's own row is stored.
bool QVBizTask::saveTask(const TaskPtr &task, qint32 opType, bool givenOpType, bool shapeTags, bool asMade)
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = database();
    bool bRetCode = task && db;
    if (!QVLogProcessError(bRetCode))
        return false;

    // validate makes the same correction but logs it as an assertion; done here first, an ordinary
    // move into a project or goal leaves no such line.
    if ((task->isInProject() || task->isInGoal()) && task->attribute() == QVTaskAttributeInbox)
        task->setAttribute(QVTaskAttributeNext);
    if (task->isInProject())
        task->setProject(db->dbProject().findById(task->projectId()));
    // The goal's name is stored beside its uuid, as a downloaded copy of the task has it.
    if (!isEmptyString(task->goalId())) {
        // When the goal is not in the database, the title the task already carries is kept.
        if (const GoalPtr goal = db->dbGoal().findById(task->goalId()))
            task->setGoalTitle(goal->title());
    }
    if (!QVLogCheck(task->title().size() > 0, QVLogCheckForm::ProcessError, "[task.title length] > 0", __FILE__,
                    __LINE__, Q_FUNC_INFO))
        return false;
    // A task read without its detail is filled up first, so that validation and the row written
    // below work on the whole task.
    if (task->detailDataUnloaded())
        task->loadDetail();
    validate(task, shapeTags);
    // A uuid made now names no stored row yet, nor any instance.
    const QVNewItemStamps stamps(*task);
    // Kept because the source is replaced only along with a made uuid, and a failed write has to
    // put both back.
    const QString formerSource = task->source();
    const bool madeUuid = task->uuid().isEmpty();
    if (madeUuid) {
        task->setUuid(createUUID());
        task->setSource(KWAgentInfo::sharedInstance().clientIdentifier());
    }

    bool completion = false;
    // A uuid alone does not prove a stored row. A repeat instance carries its master's uuid with a
    // repeat number of its own, so it arrives here with a uuid and is still new until that pair
    // has a row.
    const bool isNew = madeUuid || !db->dbTask().isExisted(task->uuid(), task->repeatNo());
    // Read before the write, which replaces the old values. The former box, completion and start
    // are all needed further down.
    const TaskPtr stored = isNew ? nullptr : db->dbTask().findById(task->uuid(), task->repeatNo());
    if (isNew) {
        task->setCreated(now);
        opType = OpTypeCreate;
    } else if (!givenOpType) {
        opType = OpTypeUpdate;
        // True only for the step from open to completed. Saving a task that was already stored as
        // completed does not raise the suggestion again.
        completion = stored && stored->completed().isNull() && task->completed().isValid();
    }
    // A reminder that has a uuid keeps it, so saving again does not turn it into another reminder.
    for (const ReminderPtr &reminder : task->reminders()) {
        if (reminder->uuid().isEmpty())
            reminder->setUuid(createUUID());
    }
    // One `now` serves both stamps, so a new row has created equal to updated, which is the mark
    // isUntouchedOccurrence looks for. A later edit moves only updated and so ends that state.
    task->setUpdated(now);
    // A rebuilt row is not new, so its created time would stay behind updated and the row would
    // look edited by the user. Setting it again keeps the row open to the next rebuild.
    if (asMade)
        task->setCreated(now);
    resetPositionOfTask(task, stored);
    bRetCode = QVStoreWithOperation([&] { return db->dbTask().save(task, false); },
                                    [&] { return QVOperation::appendOpOfTask(*task, opType); });
    if (!QVLogProcessError(bRetCode)) {
        stamps.restore();
        if (madeUuid)
            task->setSource(formerSource);
        return false;
    }

    // Three cases follow: a master with a rule, a task with no repeat number and no rule, and an
    // instance. didSaveRepeatTask saves its instances through this method, so they must arrive
    // here without a rule, or the upkeep would start again for each.
    if (task->hasRepeater()) {
        bRetCode = didSaveRepeatTask(task);
        if (!QVLogProcessError(bRetCode))
            return false;
    } else if (task->repeatNo().isEmpty() && !madeUuid) {
        // A master whose rule was removed keeps no untouched instances from tomorrow on.
        removeUntouchedInstances(task->uuid());
    } else if (!task->repeatNo().isEmpty() && (!stored || stored->startAt() != task->startAt())) {
        // Reached for an instance that has no stored row yet or whose start changed; an edit that
        // keeps the start cannot collide with another row and skips the search.
        bRetCode = withdrawOtherRowsOfOccurrence(task, now);
        if (!QVLogProcessError(bRetCode))
            return false;
    }
    // Comes last, when the row and its follow-ups have succeeded, so reminders are never scheduled
    // for a task that was not stored.
    QVEditMessagePost::postUpdateRemindersOfTask(task);
    if (completion)
        QVRuleServices::installed().suggestCompletingGoalOfTask(task);
    return true;
}

bool QVBizTask::saveWithCheck(const TaskPtr &task, QVItemEditDelegate *observer)
{
    // A missing observer is only logged; the save still runs.
    if (!observer)
        QVLogAssert(QStringLiteral("Mehtod with check need observer to send message"));
    // Read before the save, because saving fills in the uuid and the task would then always look
    // changed rather than new.
    const bool wasNew = task && task->uuid().isEmpty();
    if (!save(task))
        return false;
    QVEditMessagePost::postTask(task, wasNew ? EditTypeCreated : EditTypeChanged, observer, this);
    suggestActivatingProjectOfTodayTask(task);
    return true;
}

void QVBizTask::suggestActivatingProjectOfTodayTask(const TaskPtr &task)
{
    if (!task || getTaskBoxType(task) != QVBoxTypeToday)
        return;
    const std::shared_ptr<QVDatabase> db = database();
    const ProjectPtr project = db ? db->dbProject().findById(task->projectId()) : nullptr;
    if (!project || project->isActive())
        return;
    QVRuleServices::installed().suggestActivatingProjectOfTask(task, project);
    // Cleared after the suggestion, which is handed the project with its notice as it was. The
    // project is saved only when the notice was still set, so later suggestions cause no further
    // write.
    if (project->activeNotice()) {
        project->setActiveNotice(false);
        QVRuleServices::installed().saveProject(project);
    }
}

// ---- Repeat instances ----

TaskPtr QVBizTask::instanceFromMaster(const TaskPtr &task, const QVDate &day) const
{
    // The master is the row with this uuid and no repeat number. It is read afresh and converted
    // in place, so the caller's task is not altered, and the instance follows what is stored
    // rather than unsaved changes.
    const TaskPtr master = database()->dbTask().findById(task->uuid(), QString());
    if (!master || master->uuid().isEmpty()) {
        QVLogWarning(QStringLiteral("Can not find repeat task related with task:%1").arg(task->description()));
        return nullptr;
    }
    // Number and start come from the same day, so the pair always names one occurrence.
    master->convertToRepeateInstanceWithRepeatNo(Task::getRepeatNo(day), day);
    return master;
}

TaskPtr QVBizTask::storedRowOfOccurrence(const Task &instance) const
{
    const QList<TaskPtr> rows =
        database()->dbTask().findInstancesOfOccurrence(instance.uuid(), instance.repeatNo(), instance.startAt());
    for (const TaskPtr &row : rows) {
        if (row->deleted().isNull())
            return row;
    }
    // A deleted row is still an answer. keepOccurrence needs it to see that the user deleted this
    // occurrence; with null here the day would be made again.
    return rows.isEmpty() ? nullptr : rows.first();
}

// Example: the instance of the 4th is moved to the 5th at 9:00, where the open instance of the 5th
// also starts. The row of the 5th is deleted and the moved one stays, so the day does not show the
// task twice.
bool QVBizTask::withdrawOtherRowsOfOccurrence(const TaskPtr &task, const QVDate &now)
{
    const std::shared_ptr<QVDatabase> db = database();
    // A task without start or already deleted stands for no moment, so it pushes no other row out.
    if (task->startAt().isNull() || task->deleted().isValid())
        return true;
    for (const TaskPtr &other : db->dbTask().findInstancesOfOccurrence(task->uuid(), task->repeatNo(), task->startAt())) {
        // Skips the task's own row, which the search finds too, and every row in a closed state,
        // since those record something that was done to them.
        if (other->repeatNo() == task->repeatNo() || other->completed().isValid() || other->trashed().isValid()
            || other->deleted().isValid() || other->archived().isValid() || other->hidden().isValid())
            continue;
        // Each row is withdrawn on its own: a failure ends the loop, and the rows handled before
        // it stay withdrawn.
        const bool bRetCode = QVStoreWithOperation([&] { return db->dbTask().markDeleted({other}, now); },
                                                   [&] { return QVOperation::appendOpOfTask(*other, OpTypeDelete); });
        if (!bRetCode)
            return false;
        // The object is stamped only after the store succeeded, so the listeners told below see
        // the row as deleted.
        other->setDeleted(now);
        other->setUpdated(now);
        QVEditMessagePost::postCancelRemindersOfTask(other);
        QVEditMessagePost::broadcastDidEditObjectNotification(other, EditTypeChanged);
    }
    return true;
}

// Example: a row created and updated at 8:00 is untouched. Edited at 9:00, it has an updated time
// later than created and belongs to the user from then on, even if the edit is later undone by
// hand.
bool QVBizTask::isUntouchedOccurrence(const Task &row)
{
    // A row the upkeep removed keeps those stamps, its deletion taken at the same moment.
    return row.isRepeatInstance() && row.completed().isNull() && row.trashed().isNull() && row.archived().isNull()
           && row.hidden().isNull() && row.created().isValid() && row.created() == row.updated()
           && (row.deleted().isNull() || row.deleted() == row.updated());
}

bool QVBizTask::keepOccurrence(const TaskPtr &instance, const TaskPtr &row, bool rebuild)
{
    // No row: write one. A row the user acted on: leave it. An untouched live row: leave it unless
    // `rebuild`. An untouched row that the upkeep had removed: write over it in either case.
    if (row && (!isUntouchedOccurrence(*row) || (!rebuild && row->deleted().isNull())))
        return false;
    if (row) {
        // With the number of the existing row, saveTask finds that row and queues an update
        // instead of making a second one. Nothing else is taken over, so a deletion stamp on the
        // old row does not pass to the instance.
        instance->setRepeatNo(row->repeatNo());
        instance->setSerialNo(row->serialNo());
    }
    // The last argument makes created equal to updated again, so the written row still counts as
    // untouched.
    return saveTask(instance, OpTypeUpdate, false, true, true);
}

bool QVBizTask::removeUntouchedInstances(const QString &uuid, const QString &keptRepeatNo)
{
    const std::shared_ptr<QVDatabase> db = database();
    const QVDate now = QVDate::now();
    // Optional so that a failed removal, with no value, differs from a successful one that found
    // nothing, an empty list. The first lambda fills it and the second reads it, so they must run
    // in that order.
    std::optional<QList<TaskPtr>> removed;
    // The rows and what the service hears of them go together: a row it holds leaves with its
    // deletion queued, one it never received with the operations queued for it.
    const bool bRetCode = db && QVStoreWithOperation(
        [&] { return (removed = db->dbTask().destroyVirtualTask(uuid, keptRepeatNo, now)).has_value(); },
        [&] {
            for (const TaskPtr &instance : *removed) {
                // A serial number above 0 marks a row the service holds. One with 42 gets a
                // deletion queued; one with 0 has its waiting operations dropped, so the service
                // never hears of it.
                const bool queued = instance->serialNo() > 0 ? QVOperation::appendOpOfTask(*instance, OpTypeDelete)
                                                              : QVOperation::removeOpLogOfTask(*instance);
                if (!queued)
                    return false;
            }
            return true;
        });
    // Must return before the loop below: without a database, or after a failed removal, `removed`
    // may hold no list to dereference.
    if (!QVLogProcessError(bRetCode))
        return false;
    for (const TaskPtr &instance : *removed) {
        if (instance->serialNo() > 0) {
            // All three stamps take the same moment, the form in which isUntouchedOccurrence still
            // recognises a row removed by the upkeep.
            instance->setDeleted(now);
            instance->setUpdated(now);
            instance->setCreated(now);
        }
        QVEditMessagePost::postCancelRemindersOfTask(instance);
    }
    return true;
}

// The order is fixed: find the row standing for tomorrow, remove the untouched rows except that
// one, then make today and rebuild tomorrow. The master must already be stored, since the
// instances are built from its row.
bool QVBizTask::didSaveRepeatTask(const TaskPtr &task)
{
    const std::shared_ptr<QVDatabase> db = database();
    bool bRetCode = task && task->hasRepeater() && db;
    if (!QVLogProcessError(bRetCode))
        return false;
    const LegacyRepeaterPtr repeater = task->legacyRepeater();
    const bool closed = task->completed().isValid() || task->trashed().isValid() || task->deleted().isValid()
                        || task->archived().isValid() || task->hidden().isValid();
    // Cut to midnight because the days it is compared with are midnights too: a start on the 3rd
    // at 15:00 would otherwise lie after the 3rd at 0:00, and the first day would be lost.
    const QVDate start = task->startAt().ymd();

    // Tomorrow's occurrence, and the row standing for it, which stays: it is made again below.
    const QVDate tomorrow = QVDate::tomorrowWithHour(0, 0);
    TaskPtr tomorrows;
    TaskPtr old;
    if (!closed && repeater->isValidRepeater(start, tomorrow, repeater->endsOn())) {
        tomorrows = instanceFromMaster(task, tomorrow);
        // Looked up before the removal, which would otherwise delete this row; its repeat number
        // is then passed on as the one to keep.
        if (tomorrows)
            old = storedRowOfOccurrence(*tomorrows);
    }

    // A failed removal leaves the rows as they were; the days below are still made.
    removeUntouchedInstances(task->uuid(), old ? old->repeatNo() : QString());
    // A closed master has lost its untouched instances above and gets no new ones.
    if (closed)
        return true;

    // Today's occurrence is made when no row stands for it (one made under another day's number
    // may start at its moment); the row standing for tomorrow's is rebuilt from the master when
    // nobody acted on it, so it follows the series' title and time and goes up as an update.
    const QVDate today = QVDate::todayWithHour(0, 0);
    if (repeater->isValidRepeater(start, today, repeater->endsOn())) {
        // No rebuild for today: a row that is already there stays as it is, even when the master's
        // title or time has just changed.
        if (const TaskPtr instance = instanceFromMaster(task, today))
            keepOccurrence(instance, storedRowOfOccurrence(*instance), false);
    }
    // Here `rebuild` is true, so an untouched row takes over the master's new values, while one
    // the user acted on is refused by keepOccurrence.
    if (tomorrows)
        keepOccurrence(tomorrows, old, true);
    return true;
}

// Existing live rows are left alone, so a second call on the same day finds what the first one
// made and adds nothing for it.
QList<TaskPtr> QVBizTask::makeMissingOccurrences()
{
    const std::shared_ptr<QVDatabase> db = database();
    if (!db)
        return {};
    const QVDate days[] = {QVDate::todayWithHour(0, 0), QVDate::tomorrowWithHour(0, 0)};
    QList<TaskPtr> made;
    for (const TaskPtr &master : db->dbTask().findOpenRepeatingTasks()) {
        const LegacyRepeaterPtr repeater = master->hasRepeater() ? master->legacyRepeater() : nullptr;
        if (!repeater)
            continue;
        // Taken from the master once, before the loop, so both days are tested against the series'
        // own first day.
        const QVDate start = master->startAt().ymd();
        for (const QVDate &day : days) {
            if (!repeater->isValidRepeater(start, day, repeater->endsOn()))
                continue;
            // A copy for each day, because the conversion changes the object: converting the
            // master itself for today would leave tomorrow to be made from an instance.
            const TaskPtr instance = master->copy();
            instance->convertToRepeateInstanceWithRepeatNo(Task::getRepeatNo(day), day);
            // A row of the occurrence, the user's or one a sync brought, stands for it.
            if (keepOccurrence(instance, storedRowOfOccurrence(*instance), false))
                made << instance;
        }
    }
    return made;
}
