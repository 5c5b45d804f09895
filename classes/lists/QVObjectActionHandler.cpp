/*
 * Carries out a menu choice on the objects it was made for. perform() sends the action to its
 * method; the picks and setNow walk the objects one by one, load a task's detail, change it and
 * store it through save(), which finds the right store for a task or a project. Objects of a kind
 * the action does not fit are passed over. Because storing happens object by object, a method that
 * returns midway leaves the earlier changes in place.
 */
#include "QVObjectActionHandler.h"

#include "QVStringFormat.h"

#include "Contact.h"
#include "Goal.h"
#include "Project.h"
#include "QVAlertPresenter.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVDatabase.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "TaskComment.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {

// Both the limit and the number named in the alert.
constexpr int maxTags = 5;

// The static cast is right only because isTask() is asked first; null and other kinds give null.
// asProject works the same way.
TaskPtr asTask(const QVObjectPtr &object)
{
    return object && object->isTask() ? std::static_pointer_cast<Task>(object) : nullptr;
}

ProjectPtr asProject(const QVObjectPtr &object)
{
    return object && object->isProject() ? std::static_pointer_cast<Project>(object) : nullptr;
}

// The task must not be null; callers test that first.
bool isClosed(const TaskPtr &task)
{
    return task->archived().isValid() || task->trashed().isValid();
}

void copyText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

// URLs go to the desktop's own handler unless the opener is replaced. The observer is handed on to
// the stores with each save.
QVObjectActionHandler::QVObjectActionHandler(QVItemEditDelegate *observer)
    : m_observer(observer), m_urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

// Must name the same actions as the switch in perform(); an action added to just one of them would
// be offered and not done, or the reverse.
bool QVObjectActionHandler::handles(QVObjectAction action)
{
    switch (action) {
    case QVObjectAction::SetNow:
    case QVObjectAction::UnsetNow:
    case QVObjectAction::PickProject:
    case QVObjectAction::PickContext:
    case QVObjectAction::PickGoal:
    case QVObjectAction::PickTag:
    case QVObjectAction::PickPriority:
    case QVObjectAction::CopyTitle:
    case QVObjectAction::CopyComments:
    case QVObjectAction::EmailComments:
        return true;
    default:
        return false;
    }
}

// True means the action belongs here, not that something changed: copying comments with no task
// selected still answers true.
bool QVObjectActionHandler::perform(const QVObjectActionChoice &choice)
{
    // The comment actions look at the first object alone. If that is a project, they do nothing,
    // even with tasks after it.
    const TaskPtr firstTask = choice.objects.isEmpty() ? nullptr : asTask(choice.objects.first());
    switch (choice.action) {
    case QVObjectAction::SetNow: setNow(choice.objects, true); return true;
    case QVObjectAction::UnsetNow: setNow(choice.objects, false); return true;
    case QVObjectAction::PickProject: pickProject(choice); return true;
    case QVObjectAction::PickContext: pickContext(choice); return true;
    case QVObjectAction::PickGoal: pickGoal(choice); return true;
    case QVObjectAction::PickTag: pickTag(choice); return true;
    case QVObjectAction::PickPriority: pickPriority(choice.objects, choice.priority); return true;
    case QVObjectAction::CopyTitle: copyTitle(choice.objects); return true;
    case QVObjectAction::CopyComments:
        if (firstTask)
            copyComments(firstTask);
        return true;
    case QVObjectAction::EmailComments:
        if (firstTask)
            emailComments(firstTask);
        return true;
    default:
        return false;
    }
}

// Answers what the store's check answers; a goal, null or other kind is not stored and gives
// false.
bool QVObjectActionHandler::save(const QVObjectPtr &object)
{
    if (const TaskPtr task = asTask(object))
        return QVBizTask::sharedInstance().saveWithCheck(task, m_observer);
    if (const ProjectPtr project = asProject(object))
        return QVBizProject::sharedInstance().saveWithCheck(project, m_observer);
    return false;
}

// ---- Copy and mail -----------------------------------------------------------------------------

void QVObjectActionHandler::copyTitle(const QList<QVObjectPtr> &objects) const
{
    // An empty selection leaves the clipboard as it is, whereas an object without a known title
    // replaces its content with empty text.
    if (objects.isEmpty())
        return;
    const QVObjectPtr &object = objects.first();
    QString title;
    if (const TaskPtr task = asTask(object))
        title = task->title();
    else if (const ProjectPtr project = asProject(object))
        title = project->title();
    else if (object && object->isGoal())
        title = std::static_pointer_cast<Goal>(object)->title();
    copyText(title);
}

// No value means no signed-in user id, which is also logged; empty text means no task, no database
// or no comments. Both callers here turn the first into the second.
std::optional<QString> QVObjectActionHandler::commentsText(const TaskPtr &task)
{
    const QVUserAccount &account = QVUserAccount::currentAccount();
    if (account.userId().isEmpty()) {
        QVLogError(QStringLiteral("fatal: current without user id"));
        return std::nullopt;
    }
    const auto database = QVDatabase::current();
    if (!task || !database)
        return QString();
    QString text;
    // Asks by repeat number as well as id, so the comments are those of this one repeat of the
    // task.
    for (const TaskCommentPtr &comment : database->dbComment().findByTaskId(task->uuid(), task->repeatNo())) {
        QString name;
        // The user's own comments are named from the account, without a contact lookup.
        if (comment->author() == account.userId()) {
            name = QStringLiteral("%1(%2)").arg(account.accountName(), account.email());
        } else if (const ContactPtr contact = QVBizTask::contactOfUserUUID(comment->author(), comment->authorEmail())) {
            name = contact->representedName();
        } else {
            name = QVLocalizedString("unknown_contact");
        }
        // A block is the name, a line break, the content and an empty line, so the text ends with
        // two line breaks.
        text += name + QLatin1Char('\n') + comment->content() + QStringLiteral("\n\n");
    }
    return text;
}

QUrl QVObjectActionHandler::commentsMailUrl(const TaskPtr &task)
{
    const QString title = task ? task->title() : QString();
    const QString body = QStringLiteral("---------------------------Sent from Quorva for Linux---------------------------\n\n\n")
                         + commentsText(task).value_or(QString());
    // Subject and body are encoded first, as a bare "&" in a title would end the subject. Both go
    // into one arg() call, which fills the places in a single pass; chained calls could take a
    // percent code in the encoded title for a place marker.
    const QString address = QStringLiteral("mailto:?subject=%1&BODY=%2").arg(urlEncode(title), urlEncode(body));
    // The text is already encoded, so it is parsed as such and not encoded again. Strict mode
    // turns a malformed address into an invalid URL instead of mending it.
    return QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
}

void QVObjectActionHandler::copyComments(const TaskPtr &task) const
{
    copyText(commentsText(task).value_or(QString()));
}

bool QVObjectActionHandler::emailComments(const TaskPtr &task) const
{
    // False when there is no opener or it fails; perform() does not pass this on.
    return m_urlOpener && m_urlOpener(commentsMailUrl(task));
}

// ---- Now and priority --------------------------------------------------------------------------

void QVObjectActionHandler::setNow(const QList<QVObjectPtr> &objects, bool now)
{
    for (const QVObjectPtr &object : objects) {
        const TaskPtr task = asTask(object);
        // Archived and trashed tasks are passed over, and the rest of the selection is still
        // handled.
        if (!task || isClosed(task))
            continue;
        task->loadDetail();
        if (now)
            task->addToQuorvaNow();
        else
            task->removeFromQuorvaNow();
        save(task);
    }
}

void QVObjectActionHandler::pickPriority(const QList<QVObjectPtr> &objects, qint64 priority)
{
    // Priorities run from 0 to 3; a value outside leaves the whole selection untouched.
    if (priority < 0 || priority > 3)
        return;
    for (const QVObjectPtr &object : objects) {
        const TaskPtr task = asTask(object);
        if (!task || isClosed(task))
            continue;
        task->loadDetail();
        task->setPriority(priority);
        save(task);
    }
}

// ---- Name picks --------------------------------------------------------------------------------

void QVObjectActionHandler::pickTag(const QVObjectActionChoice &choice)
{
    for (const QVObjectPtr &object : choice.objects) {
        const TaskPtr task = asTask(object);
        if (!task)
            continue;
        task->loadDetail();
        // An archived task ends the whole pick, not just its own turn: later tasks stay as they
        // are, earlier ones are already stored.
        if (task->archived().isValid())
            return;
        QStringList tags = task->tags();
        // The menu's mark decides what happens to a tag the task already has: marked removes it,
        // unmarked keeps it. With an unmarked "home" picked for two tasks of which one has it,
        // that one keeps it and the other gains it.
        if (tags.contains(choice.title)) {
            if (choice.checked)
                tags.removeAll(choice.title);
        } else {
            // Tested before adding: a task with four tags gets its fifth, one with five brings up
            // the alert and ends the pick. Removing a tag is not held back by the limit.
            if (tags.size() >= maxTags) {
                QVAlertPresenter::installed().tell(
                    QVStringWithFormat(QVLocalizedString("limits_tag_max_length_formatter"), {qint64(maxTags)}));
                return;
            }
            tags.append(choice.title);
        }
        task->setTags(tags);
        save(task);
    }
}

void QVObjectActionHandler::pickProject(const QVObjectActionChoice &choice)
{
    const auto database = QVDatabase::current();
    if (!database)
        return;
    for (const QVObjectPtr &object : choice.objects) {
        const TaskPtr task = asTask(object);
        if (!task)
            continue;
        task->loadDetail();
        if (task->archived().isValid())
            return;
        const QString id = database->dbProject().findIdByName(choice.title);
        const ProjectPtr project = id.isEmpty() ? nullptr : database->dbProject().findById(id);
        // A name that no longer leads to a project ends the pick before this task is changed.
        if (!project)
            return;
        // A task already in the project leaves it if the name was marked, and otherwise is stored
        // with its project unchanged.
        if (task->projectTitle() == choice.title) {
            if (choice.checked)
                task->setProject(nullptr);
        } else {
            task->setProject(project);
            // A task belongs to a project or to a goal directly, not both, so joining a project
            // clears the goal; pickName does the reverse.
            task->setGoalId(QString());
            task->setGoalTitle(QString());
        }
        save(task);
    }
}

void QVObjectActionHandler::pickContext(const QVObjectActionChoice &choice)
{
    pickName(choice, NameKind::Context);
}

void QVObjectActionHandler::pickGoal(const QVObjectActionChoice &choice)
{
    pickName(choice, NameKind::Goal);
}

// The goal or context of each task or project: an unmarked name is set with the id of its live
// row (a task that takes a goal leaves its project), a marked one is cleared, a name without a
// live row passes the object over.
void QVObjectActionHandler::pickName(const QVObjectActionChoice &choice, NameKind kind)
{
    const auto database = QVDatabase::current();
    if (!database)
        return;
    const bool goal = kind == NameKind::Goal;
    for (const QVObjectPtr &object : choice.objects) {
        const TaskPtr task = asTask(object);
        const ProjectPtr project = asProject(object);
        if (!task && !project)
            continue;
        if (task) {
            // Just tasks get this step. A project goes on without a check of its archived date.
            task->loadDetail();
            if (task->archived().isValid())
                return;
        }
        const QString current = goal ? (task ? task->goalTitle() : project->goalTitle())
                                     : (task ? task->contextTitle() : project->contextTitle());
        // Both stay empty when a marked name is picked again, so the setters below serve for
        // clearing as well as setting.
        QString id;
        QString name;
        if (current == choice.title) {
            // The object already has the name and the menu did not mark it, as can happen in a
            // mixed selection: keep it and store the object as it is.
            if (!choice.checked) {
                save(object);
                continue;
            }
        } else {
            id = goal ? database->dbGoal().findIdByName(choice.title) : database->dbContext().findIdByName(choice.title);
            if (id.isEmpty())
                continue;   // gone since the menu was made: a name without its row would be stored
            name = choice.title;
        }
        // Taking a goal removes the task from its project, but clearing one leaves the project
        // alone, since the id is then empty.
        if (goal && task) {
            task->setGoalId(id);
            task->setGoalTitle(name);
            if (!id.isEmpty())
                task->setProject(nullptr);
        } else if (goal) {
            // The object is a project here: those that are neither task nor project were passed
            // over at the top of the loop.
            project->setGoalId(id);
            project->setGoalTitle(name);
        } else if (task) {
            task->setContextId(id);
            task->setContextTitle(name);
        } else {
            project->setContextId(id);
            project->setContextTitle(name);
        }
        save(object);
    }
}
