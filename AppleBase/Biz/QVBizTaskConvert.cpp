/*
 * Turns one kind of item into another and builds tasks from typed input, handing the storing to
 * the rule services. Sending and converting first settle the main item and only then move its
 * children, because the children need the uuid of the new owner or a committed project. Failures
 * of the main item answer null, whereas a child that cannot be stored is logged or passed over and
 * the work goes on. Quick add is the exception in storing: it may save a project, a context and
 * tags, but returns the task itself unsaved.
 */
#include "QVBizTaskConvert.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Audio.h"
#include "Context.h"
#include "QVAlertPresenter.h"
#include "QVBizAudio.h"
#include "QVBizComment.h"
#include "QVBizContext.h"
#include "QVBizProject.h"
#include "QVBizSubTask.h"
#include "QVBizTag.h"
#include "QVBizTask.h"
#include "QVCommentNotes.h"
#include "QVDBAudio.h"
#include "QVDBContact.h"
#include "QVDBContext.h"
#include "QVDBProject.h"
#include "QVDBSubtask.h"
#include "QVDBTaskComment.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVGlobalData.h"
#include "QVItemEditDelegate.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVOperation.h"
#include "QVOperationTransaction.h"
#include "QVStringHelpers.h"
#include "Tag.h"
#include "TaskComment.h"

#include <QSet>

namespace {

QString trimmed(const QString &text)
{
    return stringByTrimWhiteSpaceAndNewLine(text);
}

// A built title: one longer than 255 units keeps its first 254.
QString builtTitle(const QString &title)
{
    // The limit tested is one above the length kept: a title of 255 units stays whole, while one
    // of 256 is cut to 254.
    return title.size() > QVBizTaskConvert::MaxBuiltTitleLength + 1
               ? stringByCuttingToLength(title, QVBizTaskConvert::MaxBuiltTitleLength)
               : title;
}

} // namespace

QVBizTaskConvert &QVBizTaskConvert::sharedInstance()
{
    static QVBizTaskConvert instance;
    return instance;
}

// ---- Sending ----

TaskPtr QVBizTaskConvert::sendTask(const TaskPtr &task, const QString &assigneeEmail, bool autoComplete)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVLogProcessError(task && db))
        return nullptr;
    // The address is checked for its form before the contact lookup, so the two failures are
    // logged with different messages.
    if (isEmptyString(assigneeEmail) || !isVaildEmail(assigneeEmail)) {
        QVLogAssert(QStringLiteral("Invalid email address:%1").arg(assigneeEmail));
        return nullptr;
    }
    const ContactPtr contact = db->dbContact().findByEmail(assigneeEmail);
    if (!contact) {
        QVLogAssert(QStringLiteral("Contact with email:%1 not found").arg(assigneeEmail));
        return nullptr;
    }
    // The assignment holds exactly one item, with the user id taken from the stored contact.
    // assigneeNameOfTask later reads this first item.
    auto item = std::make_shared<AssignmentItem>();
    item->setEmail(assigneeEmail);
    item->setUserId(contact->userId());
    auto assignment = std::make_shared<Assignment>();
    assignment->setItems({item});
    assignment->setAutocomplete(autoComplete);
    const QVDate now = QVDate::now();

    // The first sending changes the caller's own task object and returns that same object, so no
    // children have to be copied. The start and both kinds of repeat rule go, since the task now
    // waits for someone else.
    if (!task->hasAssignment()) {
        task->setContextId(QString());
        task->setContextTitle(QString());
        task->setAssignment(assignment);
        task->setAttribute(QVTaskAttributeWaiting);
        task->setSentAt(now);
        task->setStartAt(QVDate());
        task->setRepeater(nullptr);
        task->setLegacyRepeater(nullptr);
        return QVBizTask::sharedInstance().save(task) ? task : nullptr;
    }

    // The key of the original is kept for copyChildren, which looks up the children by it. The
    // copy gets an empty uuid and repeat number so that it is not saved over the original.
    const QString uuid = task->uuid();
    const QString repeatNo = task->repeatNo();
    const TaskPtr copy = task->getCopyForEdit();
    copy->setUuid(QString());
    copy->setRepeatNo(QString());
    copy->setContextId(QString());
    copy->setContextTitle(QString());
    copy->setRepeater(nullptr);
    copy->setLegacyRepeater(nullptr);
    copy->setSentOrigin(task->representedId());
    copy->setSentAt(now);
    // The copied assignment still names the earlier assignee and is removed for the first save;
    // the new one is set only after the children are in place.
    copy->setAssignment(nullptr);
    // This save has to come before copyChildren, which writes the uuid of the copy into each
    // child.
    if (!QVBizTask::sharedInstance().save(copy))
        return nullptr;
    copyChildren(uuid, repeatNo, copy);
    copy->setAssignment(assignment);
    // The second save stores the assignment. A caller gets the copy only when both saves worked.
    return QVBizTask::sharedInstance().save(copy) ? copy : nullptr;
}

// Reuses the objects read from the database as the copies: the uuid is blanked, the task key is
// changed to that of the copy, and the object is saved as a new item. A child that fails is logged
// and skipped, and the caller is not told, so a sent copy can lack some children. The copy must
// already have been saved.
void QVBizTaskConvert::copyChildren(const QString &uuid, const QString &repeatNo, const TaskPtr &copy)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    for (const SubTaskPtr &subtask : db->dbSubTask().findByTaskId(uuid, repeatNo)) {
        subtask->setUuid(QString());
        subtask->setTaskId(copy->uuid());
        subtask->setRepeatNo(copy->repeatNo());
        if (!QVBizSubTask::sharedInstance().saveSubTask(subtask))
            QVLogAssert(QStringLiteral("Failed copying subtask to new copy of sending task"));
    }
    for (const TaskCommentPtr &comment : db->dbComment().findByTaskId(uuid, repeatNo)) {
        comment->setUuid(QString());
        comment->setTaskId(copy->uuid());
        comment->setRepeatNo(copy->repeatNo());
        if (!QVBizComment::sharedInstance().saveTaskComment(comment))
            QVLogAssert(QStringLiteral("Failed copying comment to new copy of sending task"));
    }
    for (const AudioPtr &audio : db->dbAudio().findByTaskId(uuid, repeatNo)) {
        audio->setUuid(QString());
        audio->setTaskId(copy->uuid());
        audio->setTaskRepeatNO(copy->repeatNo());
        if (!QVBizAudio::sharedInstance().saveAudio(audio))
            QVLogAssert(QStringLiteral("Failed copying audio to new copy of sending task"));
    }
}

// ---- Subtasks and tags ----

TaskPtr QVBizTaskConvert::convertFromSubTask(const SubTaskPtr &subtask, const ProjectPtr &project)
{
    if (!QVLogProcessError(subtask != nullptr))
        return nullptr;
    auto task = std::make_shared<Task>();
    task->setProject(project);
    task->setAttribute(QVTaskAttributeNext);
    // Keeps the link back to the subtask. The subtask itself is not touched here; convertToProject
    // hides it after this call has succeeded.
    task->setFromSubtask(subtask->uuid());
    task->setTitle(builtTitle(subtask->title()));
    const QVDate now = QVDate::now();
    task->setCreated(now);
    task->setUpdated(now);
    // Copies the date as it is, so an open subtask with a null date gives an open task.
    task->setCompleted(subtask->completed());
    return QVBizTask::sharedInstance().save(task) ? task : nullptr;
}

void QVBizTaskConvert::saveNewTag(const QStringList &names)
{
    // One snapshot of the cached names; a name given twice is stored once.
    QStringList known = QVGlobalData::sharedInstance().tagsName();
    for (const QString &name : names) {
        if (known.contains(name))
            continue;
        // Added before the tag is saved, so a name whose save fails is not tried again within the
        // same call.
        known.append(name);
        auto tag = std::make_shared<Tag>();
        tag->setTitle(name);
        QVBizTag::sharedInstance().saveTag(tag);
    }
}

bool QVBizTaskConvert::saveTags(const QStringList &names, const TaskPtr &task)
{
    // An empty list leaves the tags the task already has; it does not clear them.
    if (names.isEmpty() || !task)
        return true;
    QStringList distinct;
    for (const QString &name : names) {
        if (!distinct.contains(name))
            distinct.append(name);
    }
    QStringList tags;
    // Duplicates are dropped before the limit is applied, so they use up no place: a, a, b, c, d,
    // e, f gives a, b, c, d, e.
    for (const QString &name : distinct.mid(0, MaxTags)) {
        const QString tag = trimmed(name);
        // As with titles, the limit tested is one above the length kept: a tag of 30 units stays
        // whole, one of 31 is cut to 29.
        tags.append(tag.size() > MaxTagLength + 1 ? stringByCuttingToLength(tag, MaxTagLength) : tag);
    }
    // Receives the trimmed and cut names, so the stored tags have the same text as those on the
    // task.
    saveNewTag(tags);
    task->setTags(tags);
    return true;
}

// ---- Quick add ----

TaskPtr QVBizTaskConvert::makeTaskFromTaskData(const QVSmartTaskData &typed, QVItemEditDelegate *delegate)
{
    const QVSmartTaskData data = typed.withNamesTrimmed();
    if (isEmptyString(data.title))
        return nullptr;
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    auto task = std::make_shared<Task>();
    if (!QVLogProcessError(task && db))
        return nullptr;
    task->setTitle(builtTitle(data.title));
    // A cut title keeps its whole text in the notes, which the parser never fills.
    if (task->title().size() < data.title.size())
        task->setNotes(data.title);
    task->setPriority(data.priority);
    task->setAllday(data.allDay);
    task->setStartAt(data.startAt);
    task->setEndAt(data.endAt);
    // A valid start makes a planned task. Without one, a due date of today or earlier serves as
    // the start too: due yesterday gives a start of yesterday and Plan. Due tomorrow keeps its due
    // date but goes to the Inbox, as does a task with no dates.
    if (data.startAt.isValid()) {
        task->setAttribute(QVTaskAttributePlan);
    } else if (data.endAt.isValid() && data.endAt.isTodayOrBefore()) {
        task->setStartAt(data.endAt);
        task->setAttribute(QVTaskAttributePlan);
    } else {
        task->setAttribute(QVTaskAttributeInbox);
    }

    if (!isEmptyString(data.projectName)) {
        const QString &name = data.projectName;
        QString chosenId;
        ProjectPtr candidate;
        for (const ProjectPtr &project : db->dbProject().findByName(name)) {
            // Archived, trashed and deleted projects do not count as a match, so a name that only
            // they bear leads to a new project.
            if (project->archived().isValid() || project->trashed().isValid() || project->deleted().isValid())
                continue;
            if (project->getBoxType(false) == QVBoxTypeCompleted) {
                candidate = project;
            } else {
                chosenId = project->uuid();
                candidate = nullptr;
            }
        }
        if (candidate) {
            // Reopening can fail. No new project is made in that case, because the branch that
            // makes one is reached only without a completed candidate.
            if (QVBizProject::sharedInstance().uncompleteWithCheck(candidate, delegate))
                chosenId = candidate->uuid();
        } else if (chosenId.isEmpty()) {
            auto project = std::make_shared<Project>();
            project->setTitle(name);
            if (QVBizProject::sharedInstance().saveProject(project))
                chosenId = project->uuid();
        }
        // An empty id here means that no project could be found, reopened or stored; the task is
        // then still built, just without a project.
        if (!chosenId.isEmpty()) {
            task->setProject(db->dbProject().findById(chosenId));
            // A task with a project does not stay in the Inbox and becomes Next. A planned task
            // keeps its attribute, which was settled above from the dates.
            if (task->attribute() == QVTaskAttributeInbox)
                task->setAttribute(QVTaskAttributeNext);
        }
    }

    if (!isEmptyString(data.contextName)) {
        const QString &name = data.contextName;
        const QString contextId = db->dbContext().findIdByName(name);
        if (!contextId.isEmpty()) {
            task->setContextId(contextId);
            task->setContextTitle(name);
        } else {
            auto context = std::make_shared<Context>();
            context->setTitle(name);
            // When the new context cannot be stored, the task goes on without one rather than
            // carrying a title with no id.
            if (QVBizContext::sharedInstance().saveContext(context)) {
                task->setContextId(context->uuid());
                task->setContextTitle(context->title());
            }
        }
    }
    saveTags(data.tags, task);
    // The caller has to save the task. The project, context and tags made on the way are already
    // stored, whether or not it does.
    return task;
}

// ---- Converting into a project ----

qint64 QVBizTaskConvert::preCheckOfConvertToProject(const TaskPtr &task)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!task || !db)
        return 0;
    for (const ProjectPtr &project : db->dbProject().findByName(task->title())) {
        // Completed projects count as well, since only the archived and trashed dates are looked
        // at. The first match ends the search, so the user is told once.
        if (project->archived().isNull() && project->trashed().isNull()) {
            QVAlertPresenter::installed().tell(QVLocalizedString(lskey_alert_msg_project_same_name_exists));
            return 2;
        }
    }
    return 0;
}

ProjectPtr QVBizTaskConvert::convertToProject(const TaskPtr &task, QVItemEditDelegate *observer)
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVLogProcessError(task && db))
        return nullptr;
    // Runs before anything is built or stored, so a refusal leaves nothing to undo.
    const qint64 code = preCheckOfConvertToProject(task);
    if (code != 0) {
        QVLogInfo(QStringLiteral("drop converting process, check code:%1").arg(code));
        return nullptr;
    }

    auto project = std::make_shared<Project>();
    project->setTitle(task->title());
    project->setStartAt(task->startAt().ymd());
    project->setEndAt(task->endAt().ymd());
    project->setContextTitle(task->contextTitle());
    project->setContextId(task->contextId());
    project->setLocalAttachments(task->localAttachments());
    project->setGoalId(task->goalId());
    project->setGoalTitle(task->goalTitle());
    project->setMedias(task->medias());

    // Read once and used twice: their text goes into the project notes here, and the same objects
    // are hidden after the commit.
    const QList<TaskCommentPtr> comments = db->dbComment().findByTaskId(task->uuid(), task->repeatNo());
    const QString commentText = comments.isEmpty() ? QString() : QVFormatCommentsForNotes(comments);
    QString notes = task->notes();
    // Blank notes are replaced by the comment text; otherwise the comments follow after an empty
    // line.
    if (isBlank(notes))
        notes = commentText.isEmpty() ? QString() : commentText;
    else if (!isEmptyString(commentText))
        notes += QStringLiteral("\n\n") + commentText;
    // The cut applies to the joined text, so the comments at its end are lost first. Notes of 9990
    // units, the 2 line breaks and 100 units of comments make 10092, of which 10000 stay: all the
    // notes and the first 8 units of the comments.
    if (notes.size() > MaxProjectNotesLength)
        notes = stringByCuttingToLength(notes, MaxProjectNotesLength);
    project->setNotes(notes);

    const QVBoxType box = QVBizTask::getTaskBoxType(task);
    // This must come before the status is worked out below: a waiting task that starts next week
    // loses its start here and so does not become inactive because of that date.
    if (box == QVBoxTypeWaiting || box == QVBoxTypeInbox)
        project->setStartAt(QVDate());
    project->setFromTask(task->uuid());
    project->setRepeatNo(task->repeatNo());
    // A project starting tomorrow becomes inactive, one starting today or without a start active,
    // unless the task was in NoPlan, which makes it inactive whatever the date.
    const bool inactive = task->attribute() == QVTaskAttributeNoPlan
                          || (project->startAt().isValid() && project->startAt().isAfterToday());
    project->setStatus(inactive ? QVProjectStatusInactive : QVProjectStatusActive);

    // The project is stored before the task is hidden, and both in one transaction: a failure
    // of either leaves the task as it was, with its subtasks and comments, and no project.
    const QVDate hiddenBefore = task->hidden();
    {
        QVOperationTransaction transaction;
        bool bRetCode = transaction.isActive() && QVBizProject::sharedInstance().saveProject(project);
        if (bRetCode) {
            task->setHidden(now);
            bRetCode = QVBizTask::sharedInstance().saveTask(task, OpTypeHide);
        }
        // The comma expression rolls back and then yields false, so one flag covers a failed
        // start, save, hide or commit.
        bRetCode = bRetCode ? transaction.commit() : (transaction.rollback(), false);
        if (!QVLogProcessError(bRetCode)) {
            task->setHidden(hiddenBefore);
            // Brings the cached projects back in line with the database, where the new project no
            // longer exists.
            QVGlobalData::sharedInstance().reloadProjects();
            return nullptr;
        }
    }

    // From here on the conversion is committed; trouble with a comment or subtask no longer undoes
    // it.
    for (const TaskCommentPtr &comment : comments)
        QVBizComment::sharedInstance().hideComment(comment);
    for (const SubTaskPtr &subtask : db->dbSubTask().findByTaskId(task->uuid(), task->repeatNo())) {
        // A subtask is hidden only once its task has been stored. One that fails stays visible, so
        // its content is not lost.
        if (const TaskPtr made = convertFromSubTask(subtask, project)) {
            subtask->setHidden(QVDate::now());
            QVBizSubTask::sharedInstance().saveSubTask(subtask);
        } else {
            QVLogError(QStringLiteral("Failed convert subtask:%1 to task, under project:%2")
                           .arg(subtask->description(), project->description()));
        }
    }

    if (observer) {
        QVEditMessagePost::postTask(task, EditTypeTaskTurnedIntoProject, observer, this);
        QVEditMessagePost::postProject(project, EditTypeProjectMadeFromTask, observer, this);
    }
    return project;
}

// ---- Display names ----

QString QVBizTaskConvert::contactIdentifierWthUserUUID(const QString &userId, const QString &email)
{
    if (isEmptyString(userId) && isEmptyString(email))
        return QString();
    QString text;
    if (const ContactPtr contact = QVBizTask::contactOfUserUUID(userId, email))
        text = isEmptyString(contact->name()) ? contact->email() : contact->name();
    else if (!isEmptyString(email))
        text = email;
    // Reached with an empty text when only an unmatched user id was given, or when the matched
    // contact has neither name nor e-mail.
    if (isEmptyString(text))
        text = QVLocalizedString(lskey_unknown_contact);
    return text;
}

QString QVBizTaskConvert::senderNameOfTask(const TaskPtr &task)
{
    if (!task || !task->hasSender())
        return QString();
    return contactIdentifierWthUserUUID(task->sender(), task->senderEmail());
}

QString QVBizTaskConvert::assigneeNameOfTask(const TaskPtr &task)
{
    // The list must be checked for items before first() is called, which requires a list that is
    // not empty.
    if (!task || !task->hasAssignment() || !task->assignment() || task->assignment()->items().isEmpty())
        return QString();
    const AssignmentItemPtr first = task->assignment()->items().first();
    return contactIdentifierWthUserUUID(first->userId(), first->email());
}
