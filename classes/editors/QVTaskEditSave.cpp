#include "QVTaskEditSave.h"

#include "AssignmentItem.h"
#include "Contact.h"
#include "Context.h"
#include "Project.h"
#include "QVAlertUtils.h"
#include "QVBizContact.h"
#include "QVBizContext.h"
#include "QVBizProject.h"
#include "QVBizTag.h"
#include "QVBizTask.h"
#include "QVBizTaskConvert.h"
#include "QVDBContact.h"
#include "QVDBContext.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVDBTag.h"
#include "QVDatabase.h"
#include "QVEditedFields.h"
#include "QVEntityListConversion.h"
#include "QVItemEditorWindowDelegate.h"
#include "QVLengthLimits.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"
#include "Tag.h"
#include "Task.h"

namespace {

QString trimmed(const QString &text)
{
    return stringByTrimWhiteSpaceAndNewLine(text);
}

// Shows the limit message of `key` filled with the limit.
void alertLimit(const char *key, qsizetype limit)
{
    QVAlertUtils::alertWithMessage(QVStringWithFormat(QVLocalizedString(key), {qint64(limit)}));
}

// Passes what a rule service reports while the task is being saved on to the window's opener.
class EditorReports final : public QVItemEditDelegate
{
public:
    EditorReports(QWidget *editor, QVItemEditorWindowDelegate *delegate) : m_editor(editor), m_delegate(delegate) {}

    void actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType editType) override
    {
        tell(project, editType);
    }
    void actorDidEditContext(void *, const std::shared_ptr<Context> &context, EditType editType) override
    {
        tell(context, editType);
    }
    void actorDidEditGoal(void *, const std::shared_ptr<Goal> &goal, EditType editType) override
    {
        tell(std::static_pointer_cast<QVObject>(goal), editType);
    }
    void tell(const QVObjectPtr &item, EditType editType) const
    {
        if (m_delegate && item)
            m_delegate->editorDidEditItem(m_editor, item, editType);
    }

private:
    QWidget *m_editor;
    QVItemEditorWindowDelegate *m_delegate;
};

// The checks of save before anything is made or stored: false, after its message, for the
// first limit the fields pass. The notes message wins over the title message.
bool checkLimits(const Task &task, const QVTaskEditFields &fields)
{
    const qsizetype notesLimit = lengthLimitTaskDescription();
    if (task.notes().size() > notesLimit) {
        alertLimit(lskey_limits_desc_max_length_formatter, notesLimit);
        return false;
    }
    if (task.title().size() > QVTaskEditSave::MaxTitleLength) {
        alertLimit(lskey_limits_title_max_length_formatter, QVTaskEditSave::MaxTitleLength);
        return false;
    }
    if (QVTaskEditSave::firstName(fields.projectTokens).size() > QVTaskEditSave::MaxProjectNameLength) {
        alertLimit(lskey_limits_project_name_max_length_formatter, QVTaskEditSave::MaxProjectNameLength);
        return false;
    }
    if (QVTaskEditSave::firstName(fields.contextTokens).size() > QVTaskEditSave::MaxContextNameLength) {
        alertLimit(lskey_limits_context_name_max_length_formatter, QVTaskEditSave::MaxContextNameLength);
        return false;
    }
    if (QVTaskEditSave::hasAssignee(fields.assignees) && QVTaskEditSave::getAssignee(fields.assignees).isEmpty()) {
        QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_alert_msg_send_invalid_assignee));
        return false;
    }
    return true;
}

// Sends the stored task to the contact of `email`; on success the working copy becomes the task
// as sent (unless a copy of an already sent task went out) and the contact moves to the front
// of the frequent contacts. On failure the working copy stays as stored.
bool sendTask(const TaskPtr &task, const QString &email, bool autoComplete)
{
    const TaskPtr sending = task->copy();
    const TaskPtr sent = QVBizTaskConvert::sharedInstance().sendTask(sending, email, autoComplete);
    if (!sent) {
        QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_alert_msg_send_task_failed));
        return false;
    }
    if (sent == sending)
        *task = *sent;
    if (const ContactPtr contact = QVDatabase::current()->dbContact().findByEmail(email))
        QVBizContact::sharedInstance().saveToFrequentContact(contact);
    return true;
}

// The tag list the window's rule makes of the names: trimmed, a name outside 1 to MaxTagLength
// characters dropped, each name once, the first MaxTags accepted ones kept.
QStringList tagsByRule(const QStringList &names)
{
    QStringList tags;
    for (const QString &token : names) {
        if (tags.size() >= QVTaskEditSave::MaxTags)
            break;
        // Names are compared once trimmed: " Home" and "Home" are one tag.
        const QString name = trimmed(token);
        if (name.isEmpty() || name.size() > QVTaskEditSave::MaxTagLength || tags.contains(name))
            continue;
        tags.append(name);
    }
    return tags;
}

// Whether the window's tags are what its rule makes of the tags it opened with, so Save's own
// cleaning rather than the user's change.
bool tagsOnlyCleaned(const nlohmann::json &opened, const nlohmann::json &edited)
{
    return edited == toTagsDictValue(tagsByRule(arrayWithTagsDictDict(nlohmann::json{{"tags", opened}})));
}

// The fields the task edit window edits (the rule before the reminders it filters).
const std::vector<QVEditedFieldGroup<Task>> &editedFields()
{
    static const std::vector<QVEditedFieldGroup<Task>> fields = {
        {{"title"}, [](const Task &from, Task &onto) { onto.setTitle(from.title()); }},
        {{"notes", "local_attachments"},
         [](const Task &from, Task &onto) {
             onto.setNotes(from.notes());
             onto.setLocalAttachments(from.localAttachments());
         }},
        {{"attribute", "start_at", "all_day"},
         [](const Task &from, Task &onto) {
             onto.setAttribute(from.attribute());
             onto.setStoredStartAt(from.startAt());
             onto.setAllday(from.allday());
         }},
        {{"end_at"}, [](const Task &from, Task &onto) { onto.setEndAt(from.endAt()); }},
        {{"priority"}, [](const Task &from, Task &onto) { onto.setPriority(from.priority()); }},
        {{"project"},
         [](const Task &from, Task &onto) {
             if (isEmptyString(from.projectId())) {
                 onto.setProject(nullptr);
                 return;
             }
             onto.setProjectId(from.projectId());
             onto.setProjectTitle(from.projectTitle());
             onto.setIsProjectActive(from.isProjectActive());
         }},
        {{"goal"},
         [](const Task &from, Task &onto) {
             onto.setGoalId(from.goalId());
             onto.setGoalTitle(from.goalTitle());
         }},
        {{"context"},
         [](const Task &from, Task &onto) {
             onto.setContextId(from.contextId());
             onto.setContextTitle(from.contextTitle());
         }},
        {{"tags"}, [](const Task &from, Task &onto) { onto.setTags(from.tags()); }, tagsOnlyCleaned},
        {{"repeater"},
         [](const Task &from, Task &onto) {
             if (from.legacyRepeater())
                 onto.setLegacyRepeater(from.legacyRepeater()->copy());
             else
                 onto.setRepeater(from.repeater());
         }},
        {{"reminders"}, [](const Task &from, Task &onto) { onto.setReminders(from.reminders()); }},
    };
    return fields;
}

// A copy of the task with its repeat rule and reminders read from their stored texts.
TaskPtr withDetail(const Task &task)
{
    const TaskPtr copy = task.copy();
    copy->loadDetail();
    return copy;
}

// The stored task as it is now with the groups of fields in which `edited` differs from `opened`
// taken from `edited`; null when the task is no longer stored.
TaskPtr changesOntoStored(const Task &opened, const Task &edited)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    const TaskPtr stored = db ? db->dbTask().findById(opened.uuid(), opened.repeatNo()) : nullptr;
    if (!stored)
        return nullptr;
    stored->loadDetail();
    // Relative reminders follow a moved start by themselves (the store moves those of the task
    // as stored): the window's reminders are the user's change only when they differ from what
    // the task it opened holds with the start set here.
    nlohmann::json openedForm = withDetail(opened)->toDictionary();
    if (edited.startAt() != opened.startAt()) {
        const TaskPtr moved = withDetail(opened);
        moved->setStartAt(edited.startAt());
        openedForm["reminders"] = moved->toDictionary()["reminders"];
    }
    QVApplyEditedFields(editedFields(), openedForm, withDetail(edited)->toDictionary(), stored->toDictionary(), edited,
                        *stored);
    return stored;
}

// Whether the field's first name is the one the window showed when it opened.
bool nameAsOpened(const QStringList &tokens, const QString &shown)
{
    return QVTaskEditSave::firstName(tokens) == trimmed(shown);
}

} // namespace

QString QVTaskEditSave::firstName(const QStringList &tokens)
{
    return tokens.isEmpty() ? QString() : trimmed(tokens.first());
}

bool QVTaskEditSave::save(Task &copy, const QVTaskEditFields &fields, QWidget *editor,
                          QVItemEditorWindowDelegate *delegate)
{
    const QString title = trimmed(QString(fields.title).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (title.isEmpty())
        return false;
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVLogProcessError(db != nullptr))
        return false;

    // The rule services work on a task they may hold on to; the window's copy follows it on
    // every way out.
    const TaskPtr task = std::make_shared<Task>(copy);
    struct WriteBack
    {
        Task &copy;
        const TaskPtr &task;
        ~WriteBack() { copy = *task; }
    } writeBack{copy, task};

    if (title != task->title())
        task->setTitle(title);
    if (fields.notesEditable && fields.notesFromView && !task->hasSender() && !task->hasAssignment())
        task->setNotes(fields.notesFromView(*task));
    const QString notes = trimmed(task->notes());
    task->setNotes(notes.isEmpty() ? QString() : notes);

    if (!checkLimits(*task, fields))
        return false;
    // A name the field showed from the start is the task's own reference, however that object
    // has fared since (renamed, trashed by another computer): it is left as it is.
    const Task *opened = fields.opened && !fields.opened->uuid().isEmpty() ? fields.opened.get() : nullptr;
    if (!opened || !nameAsOpened(fields.projectTokens, opened->isInProject() ? opened->projectTitle() : QString())) {
        if (!applyProjectInfo(*task, fields.projectTokens, editor, delegate))
            return false;
    }
    if (!opened || !nameAsOpened(fields.contextTokens, opened->contextId().isEmpty() ? QString() : opened->contextTitle())) {
        if (!applyContextInfo(*task, fields.contextTokens, editor, delegate))
            return false;
    }
    // Tags typed into the field make those that do not exist yet. Tags the field showed from the
    // start make nothing; the rule still cleans them (an older version or another computer may
    // have stored names it does not accept), and a list it leaves as it was stays as stored.
    if (!opened || fields.tagTokens != opened->tags())
        applyTagsInfo(*task, fields.tagTokens);
    else if (const QStringList tags = tagsByRule(fields.tagTokens); tags != opened->tags())
        task->setTags(tags);

    if (opened) {
        if (const TaskPtr stored = changesOntoStored(*opened, *task))
            *task = *stored;
    }
    // The window's rule alone shapes the tags: what it stores is within the limits, and a list it
    // left alone is kept as stored.
    if (!QVBizTask::sharedInstance().saveKeepingTags(task))
        return false;
    const QString email = getAssignee(fields.assignees);
    if (!email.isEmpty() && !sendTask(task, email, fields.autoComplete))
        return false;
    return true;
}

bool QVTaskEditSave::applyProjectInfo(Task &task, const QStringList &tokens, QWidget *editor,
                                      QVItemEditorWindowDelegate *delegate)
{
    const QString name = firstName(tokens);
    if (name.isEmpty()) {
        if (!isEmptyString(task.projectId()))
            task.setProject(nullptr);
        return true;
    }
    if (name.size() > MaxProjectNameLength) {
        alertLimit(lskey_limits_project_name_max_length_formatter, MaxProjectNameLength);
        return false;
    }
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVLogProcessError(db != nullptr))
        return true;

    QString projectId = db->dbProject().findIdByName(name);
    ProjectPtr created;
    if (projectId.isEmpty()) {
        ProjectPtr namesake;
        for (const ProjectPtr &project : db->dbProject().findByName(name)) {
            if (project->archived().isNull() && project->trashed().isNull()) {
                namesake = project;
                break;
            }
        }
        if (namesake) {
            // A completed namesake is reopened, as quick add does; the task's own project stays
            // as it is.
            if (namesake->completed().isNull()) {
                QVLogAssert(QStringLiteral("Completed but not archived or trashed has checked before, invalid here"));
                projectId = namesake->uuid();
            } else if (namesake->uuid() == task.projectId()) {
                projectId = namesake->uuid();
            } else {
                EditorReports reports(editor, delegate);
                if (QVBizProject::sharedInstance().uncompleteWithCheck(namesake, &reports))
                    projectId = namesake->uuid();
            }
        } else {
            auto project = std::make_shared<Project>();
            project->setTitle(name);
            if (QVBizProject::sharedInstance().saveProject(project)) {
                projectId = project->uuid();
                created = project;
            }
        }
    }
    if (projectId.isEmpty())
        return true;

    if (task.attribute() == QVTaskAttributeInbox)
        task.setAttribute(QVTaskAttributeNext);
    task.setGoalId(QString());
    task.setGoalTitle(QString());
    if (const ProjectPtr project = created ? created : db->dbProject().findById(projectId))
        task.setProject(project);
    else
        task.setProjectId(projectId);
    if (created)
        EditorReports(editor, delegate).tell(created, EditTypeCreated);
    return true;
}

bool QVTaskEditSave::applyContextInfo(Task &task, const QStringList &tokens, QWidget *editor,
                                      QVItemEditorWindowDelegate *delegate)
{
    const QString name = firstName(tokens);
    if (name.isEmpty()) {
        if (!isEmptyString(task.contextId())) {
            task.setContextId(QString());
            task.setContextTitle(QString());
        }
        return true;
    }
    if (name.size() > MaxContextNameLength) {
        alertLimit(lskey_limits_context_name_max_length_formatter, MaxContextNameLength);
        return false;
    }
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVLogProcessError(db != nullptr))
        return true;

    QString contextId = db->dbContext().findIdByName(name);
    if (contextId.isEmpty()) {
        auto context = std::make_shared<Context>();
        context->setTitle(name);
        if (QVBizContext::sharedInstance().saveContext(context)) {
            contextId = context->uuid();
            EditorReports(editor, delegate).tell(context, EditTypeCreated);
        }
    }
    if (!contextId.isEmpty()) {
        task.setContextId(contextId);
        task.setContextTitle(name);
    }
    return true;
}

void QVTaskEditSave::applyTagsInfo(Task &task, const QStringList &tokens)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    const QStringList tags = tagsByRule(tokens);
    for (const QString &name : tags) {
        if (db && !db->dbTag().isNameExisted(name)) {
            auto tag = std::make_shared<Tag>();
            tag->setTitle(name);
            QVBizTag::sharedInstance().saveTag(tag);
        }
    }
    if (task.tags().isEmpty() || task.tags() != tags)
        task.setTags(tags);
}

namespace {

// The first token that names anybody; null when there is none.
const QVTaskEditFields::Assignee *firstAssignee(const QList<QVTaskEditFields::Assignee> &assignees)
{
    for (const QVTaskEditFields::Assignee &assignee : assignees) {
        if (!isEmptyString(trimmed(assignee.text)) || !isEmptyString(assignee.email))
            return &assignee;
    }
    return nullptr;
}

} // namespace

bool QVTaskEditSave::hasAssignee(const QList<QVTaskEditFields::Assignee> &assignees)
{
    return firstAssignee(assignees) != nullptr;
}

QString QVTaskEditSave::getAssignee(const QList<QVTaskEditFields::Assignee> &assignees)
{
    const QVTaskEditFields::Assignee *token = firstAssignee(assignees);
    if (!token)
        return QString();
    const QVTaskEditFields::Assignee &first = *token;
    QString email = first.email;
    if (isEmptyString(email)) {
        // A token without its contact's address: the address in its "name (e-mail)" text.
        const QList<AssignmentItemPtr> items = AssignmentItem::itemsFromContactStrings({first.text});
        if (!items.isEmpty())
            email = items.first()->email();
    }
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (isEmptyString(email) || !isVaildEmail(email) || !db || !db->dbContact().findByEmail(email)) {
        QVLogAssert(QStringLiteral("Invalid email address as assignee: %1").arg(first.text));
        return QString();
    }
    return email;
}
