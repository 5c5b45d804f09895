/*
 * Works in two steps: describe() turns the selected objects into a list of plain entries, and
 * build() turns such a list into a QMenu. For the first step a Builder picks the entries from the
 * kind, number and state of the objects and from the names and lookups in the
 * QVObjectActionMenuSource, then markEnabled() greys out what the target does not take. Each
 * action entry carries its own objects, so the choice handed to the target does not depend on the
 * list's later selection. The second step reads nothing but the entries, and a triggered entry
 * comes back to the caller as a QVObjectActionChoice through the event loop.
 */
#include "QVObjectActionMenu.h"

#include "Context.h"
#include "Goal.h"
#include "Project.h"
#include "QVBizTask.h"
#include "QVDatabase.h"
#include "QVDefines.h"
#include "QVGlobalData.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVSharingViewController.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {

using Entry = QVObjectActionEntry;

// Archived, trashed and completed are kept as dates: a valid date means the object is in that
// state.
bool isSet(const QVDate &date)
{
    return date.isValid();
}

// Null for a null object as well as for another kind, so callers can test and cast in one `if`.
// The static cast relies on isTask() having answered first; the project and goal versions work the
// same way.
TaskPtr asTask(const QVObjectPtr &object)
{
    return object && object->isTask() ? std::static_pointer_cast<Task>(object) : nullptr;
}

ProjectPtr asProject(const QVObjectPtr &object)
{
    return object && object->isProject() ? std::static_pointer_cast<Project>(object) : nullptr;
}

GoalPtr asGoal(const QVObjectPtr &object)
{
    return object && object->isGoal() ? std::static_pointer_cast<Goal>(object) : nullptr;
}

// The goal and context names of a task or project; none for anything else.
QString goalNameOf(const QVObjectPtr &object)
{
    if (const TaskPtr task = asTask(object))
        return task->goalTitle();
    if (const ProjectPtr project = asProject(object))
        return project->goalTitle();
    return {};
}

QString contextNameOf(const QVObjectPtr &object)
{
    if (const TaskPtr task = asTask(object))
        return task->contextTitle();
    if (const ProjectPtr project = asProject(object))
        return project->contextTitle();
    return {};
}

// Collects the entries for one describe() call. It keeps references to the source and to
// `handles`, so it must not outlive them, and fill() appends to m_entries, so it is meant to run
// once per Builder.
class Builder
{
public:
    Builder(const QList<QVObjectPtr> &objects, QVObjectActionMenu::Mode mode, const QVObjectActionMenuSource &source,
            const QVObjectActionMenu::Handles &handles)
        : m_objects(withoutNulls(objects)), m_processing(mode == QVObjectActionMenu::Mode::Processing), m_source(source),
          m_handles(handles)
    {
    }

    // The number of objects is looked at before their kind: two or more go to the shared menu even
    // when all are of one kind. A single object of a kind not tested here leaves the list empty.
    QList<Entry> fill()
    {
        if (m_objects.isEmpty())
            return {};
        if (m_objects.size() > 1)
            fillWithObjects();
        else if (const TaskPtr task = asTask(m_objects.first()))
            fillWithTask(task);
        else if (const ProjectPtr project = asProject(m_objects.first()))
            fillWithProject(project);
        else if (m_objects.first()->isContext())
            fillWithContext();
        else if (const GoalPtr goal = asGoal(m_objects.first()))
            fillWithGoal(goal);
        return m_entries;
    }

private:
    const QList<QVObjectPtr> m_objects;

    static QList<QVObjectPtr> withoutNulls(QList<QVObjectPtr> objects)
    {
        // Works on the by-value copy, so the caller's list stays as it is. Because nulls go before
        // the count is taken, a null and one task get the full single-task menu.
        objects.removeAll(nullptr);
        return objects;
    }
    const bool m_processing;
    const QVObjectActionMenuSource &m_source;
    const QVObjectActionMenu::Handles &m_handles;
    QList<Entry> m_entries;

    // Needs at least one object; fill() returns early on an empty list, before any entry is made.
    QList<QVObjectPtr> first() const { return {m_objects.first()}; }

    // Priority and service keep their default of -1, and `enabled` stays true until markEnabled()
    // has passed over the finished list.
    void append(const char *key, QVObjectAction action, const QList<QVObjectPtr> &objects)
    {
        Entry entry;
        entry.title = QVLocalizedString(key);
        entry.action = action;
        entry.objects = objects;
        m_entries.append(entry);
    }
    void appendSeparator()
    {
        Entry entry;
        entry.kind = Entry::Kind::Separator;
        m_entries.append(entry);
    }
    // The entry's own action stays None; what can be chosen lies in the children.
    void appendSubmenu(const char *key, const QString &menuTitle, const QList<Entry> &children)
    {
        Entry entry;
        entry.kind = Entry::Kind::Submenu;
        entry.title = QVLocalizedString(key);
        entry.menuTitle = menuTitle;
        entry.children = children;
        m_entries.append(entry);
    }

    void appendEdit() { append("edit", QVObjectAction::Edit, first()); }
    void appendUntrash() { append("untrash", QVObjectAction::Untrash, m_objects); }
    void appendDelete() { append("delete", QVObjectAction::Delete, m_objects); }
    void appendCopy()
    {
        append("copy_title", QVObjectAction::CopyTitle, first());
        appendDumpAndShare();
    }

    // Without `handles` the answer is false, so Dump and Share must be asked for explicitly.
    // markEnabled() reads a missing `handles` the other way round, as a target that takes
    // everything.
    bool takes(QVObjectAction action) const { return m_handles && m_handles(action); }
    // Copy as JSON and the Share sub-menu, for a target that takes them.
    void appendDumpAndShare()
    {
        if (takes(QVObjectAction::Dump))
            append(lskey_copy_as_json, QVObjectAction::Dump, first());
        if (!takes(QVObjectAction::Share))
            return;
        // Decided once and used for both the order and the titles of the services, so that the two
        // agree.
        const bool chinese = QVSharingViewController::isSimplifiedChineseInterface();
        QList<Entry> children;
        for (QVSharingViewController::Service service : QVSharingViewController::serviceOrder(chinese)) {
            Entry item;
            item.title = QVSharingViewController::serviceTitle(service, chinese);
            item.action = QVObjectAction::Share;
            item.objects = first();
            item.service = int(service);
            children.append(item);
        }
        appendSubmenu("share", QStringLiteral("ShareMenu"), children);
    }

    // "Now" when no task has the flag, "Not now" when all have it; nothing for mixed flags, no
    // task, or a task outside Today and Next.
    void appendNowItem()
    {
        QList<QVObjectPtr> tasks;
        int flagged = 0;
        for (const QVObjectPtr &object : m_objects) {
            const TaskPtr task = asTask(object);
            // Projects and other kinds in a mixed selection are passed over; they neither block
            // the entry nor end up among its objects.
            if (!task)
                continue;
            // Without a boxOf function the box counts as none, which fails the test below and
            // leaves the entry out.
            const QVBoxType box = m_source.boxOf ? m_source.boxOf(task) : QVBoxTypeNone;
            if (box != QVBoxTypeToday && box != QVBoxTypeNext)
                return;
            tasks.append(object);
            flagged += task->now() ? 1 : 0;
        }
        // Needed before the comparison below: with no task, 0 flagged would equal 0 tasks and add
        // an entry without objects.
        if (tasks.isEmpty())
            return;
        // With three tasks, 3 flagged gives the entry that clears the flag and 0 flagged the one
        // that sets it; 1 or 2 flagged add nothing.
        if (flagged == tasks.size())
            append("not_quorva_now", QVObjectAction::UnsetNow, tasks);
        else if (flagged == 0)
            append("quorva_now", QVObjectAction::SetNow, tasks);
    }

    // Keeps the order of the selection, which is also the order in which a pick receives its
    // objects.
    QList<QVObjectPtr> collect(bool projectsToo) const
    {
        QList<QVObjectPtr> collected;
        for (const QVObjectPtr &object : m_objects)
            if (asTask(object) || (projectsToo && asProject(object)))
                collected.append(object);
        return collected;
    }

    // One checkable pick per name; checked when every collected object has the name.
    void appendPickMenu(const char *key, const QString &menuTitle, const QStringList &names, QVObjectAction action,
                        bool projectsToo, const std::function<bool(const QVObjectPtr &, const QString &)> &has)
    {
        const QList<QVObjectPtr> collected = collect(projectsToo);
        // An empty collection has to stop here, since all_of is true for an empty range and would
        // check every name. Without names the sub-menu would have no entries.
        if (collected.isEmpty() || names.isEmpty())
            return;
        QList<Entry> children;
        for (const QString &name : names) {
            Entry item;
            item.title = name;
            item.action = action;
            item.objects = collected;
            // For two tasks tagged A and A, B, the tag A is checked and B is not. Both entries
            // still carry both tasks.
            item.checked = std::all_of(collected.cbegin(), collected.cend(),
                                       [&](const QVObjectPtr &object) { return has(object, name); });
            children.append(item);
        }
        appendSubmenu(key, menuTitle, children);
    }

    // An object without a goal, project or context has an empty name here, which must not count as
    // a match even if the name list holds an empty text.
    static bool named(const QString &value, const QString &name) { return !value.isEmpty() && value == name; }

    void appendGoalMenu()
    {
        appendPickMenu("goal", QStringLiteral("GoalMenu"), m_source.goalNames, QVObjectAction::PickGoal, true,
                       [](const QVObjectPtr &object, const QString &name) { return named(goalNameOf(object), name); });
    }
    void appendProjectMenu()
    {
        appendPickMenu("project", QStringLiteral("ProjectMenu"), m_source.projectNames, QVObjectAction::PickProject, false,
                       [](const QVObjectPtr &object, const QString &name) {
                           // asTask() is not null here: projectsToo is false, so collect() has
                           // kept tasks only. The tag check below relies on the same.
                           return named(asTask(object)->projectTitle(), name);
                       });
    }
    void appendContextMenu()
    {
        appendPickMenu("context", QStringLiteral("ContextMenu"), m_source.contextNames, QVObjectAction::PickContext, true,
                       [](const QVObjectPtr &object, const QString &name) { return named(contextNameOf(object), name); });
    }
    void appendTagMenu()
    {
        appendPickMenu("tags", QStringLiteral("TagMenu"), m_source.tagNames, QVObjectAction::PickTag, false,
                       [](const QVObjectPtr &object, const QString &name) {
                           return !name.isEmpty() && asTask(object)->tags().contains(name);
                       });
    }
    // The four priorities, the first task's checked.
    void appendPriorityMenu()
    {
        const QList<QVObjectPtr> tasks = collect(false);
        if (tasks.isEmpty())
            return;
        QList<Entry> children;
        for (qint64 priority = 0; priority <= 3; ++priority) {
            Entry item;
            item.title = QVDefines::priorityTitle(priority);
            item.action = QVObjectAction::PickPriority;
            item.priority = priority;
            item.objects = tasks;
            // Unlike the name picks, this looks at the first task alone: tasks with priorities 2
            // and 0 show 2 checked, though the entry carries both.
            item.checked = asTask(tasks.first())->priority() == priority;
            children.append(item);
        }
        appendSubmenu("priority", QStringLiteral("Priority"), children);
    }
    // Copy and e-mail the task's comments; true when the task has any.
    bool appendCommentMenu(const TaskPtr &task)
    {
        // A source without a hasComments function counts as a task without comments.
        if (!m_source.hasComments || !m_source.hasComments(task))
            return false;
        Entry copy;
        copy.title = QVLocalizedString("copy_all_comments");
        copy.action = QVObjectAction::CopyComments;
        copy.objects = {task};
        // Copied once the objects are set, so both entries act on the same task and differ only in
        // title and action.
        Entry mail = copy;
        mail.title = QVLocalizedString("email_comments");
        mail.action = QVObjectAction::EmailComments;
        appendSubmenu("comments", QStringLiteral("Comments"), {copy, mail});
        return true;
    }

    // Archived is tested before trashed, so a task that is both gets no menu at all; one that is
    // only trashed can just be taken back.
    void fillWithTask(const TaskPtr &task)
    {
        if (isSet(task->archived()))
            return;
        if (isSet(task->trashed())) {
            appendUntrash();
            return;
        }
        appendEdit();
        appendNowItem();
        // Processing mode ends here, with edit, the now flag and delete; conversion, copying and
        // the picks belong to the normal mode.
        if (m_processing) {
            appendSeparator();
            appendDelete();
            return;
        }
        if (task->canConvertToProject())
            append("convert_to_project", QVObjectAction::Convert, first());
        appendCopy();
        appendSeparator();
        appendGoalMenu();
        appendProjectMenu();
        appendContextMenu();
        appendTagMenu();
        appendPriorityMenu();
        appendSeparator();
        // The separator follows only when the comments sub-menu was added; otherwise it would
        // stand directly after the previous one.
        if (appendCommentMenu(task))
            appendSeparator();
        appendDelete();
    }

    void fillWithProject(const ProjectPtr &project)
    {
        if (isSet(project->archived()))
            return;
        if (isSet(project->trashed())) {
            appendUntrash();
            return;
        }
        appendEdit();
        // A completed project is offered neither activation nor deactivation.
        if (!isSet(project->completed())) {
            if (project->isActive())
                append("deactivate", QVObjectAction::Deactivate, first());
            else
                append("activate", QVObjectAction::Activate, first());
        }
        appendCopy();
        appendSeparator();
        appendGoalMenu();
        appendContextMenu();
        appendSeparator();
        appendDelete();
    }

    // A context gets no copy entry, and with it no JSON or Share entries, since those are added by
    // appendCopy().
    void fillWithContext()
    {
        appendEdit();
        appendSeparator();
        appendDelete();
    }

    void fillWithGoal(const GoalPtr &goal)
    {
        if (isSet(goal->trashed())) {
            appendUntrash();
            return;
        }
        appendEdit();
        appendCopy();
        appendSeparator();
        appendDelete();
    }

    // The first object decides which menu a mixed selection gets, so the order of the objects
    // matters. A trashed task or project at the head reduces the menu to untrash, which then
    // carries the whole selection.
    void fillWithObjects()
    {
        const QVObjectPtr &head = m_objects.first();
        const TaskPtr headTask = asTask(head);
        const ProjectPtr headProject = asProject(head);
        if ((headTask && isSet(headTask->trashed())) || (headProject && isSet(headProject->trashed()))) {
            appendUntrash();
            return;
        }
        appendNowItem();
        appendDelete();
        if (m_processing)
            return;
        appendSeparator();
        appendGoalMenu();
        // With projects only, the project menu still drops out, because appendPickMenu() finds no
        // task to collect.
        if (headTask || headProject)
            appendProjectMenu();
        appendContextMenu();
        // A task followed by a project gets tags and priority, carrying just the task; the same
        // two with the project first get neither.
        if (headTask) {
            appendTagMenu();
            appendPriorityMenu();
        }
    }
};

// Goes down into sub-menus and sets only action entries. A sub-menu entry itself stays enabled
// even when all of its children are disabled.
void markEnabled(QList<Entry> &entries, const QVObjectActionMenu::Handles &handles)
{
    for (Entry &entry : entries) {
        if (entry.kind == Entry::Kind::Submenu)
            markEnabled(entry.children, handles);
        else if (entry.kind == Entry::Kind::Action)
            entry.enabled = !handles || handles(entry.action);
    }
}

void fillMenu(QMenu *menu, const QList<Entry> &entries, const QVObjectActionMenu::Triggered &triggered)
{
    for (const Entry &entry : entries) {
        switch (entry.kind) {
        case Entry::Kind::Separator:
            menu->addSeparator();
            break;
        case Entry::Kind::Submenu: {
            // Parented to the menu above it, so deleting the top menu deletes its sub-menus too.
            auto *submenu = new QMenu(entry.title, menu);
            submenu->setObjectName(entry.menuTitle);
            fillMenu(submenu, entry.children, triggered);
            menu->addMenu(submenu);
            break;
        }
        case Entry::Kind::Action: {
            QAction *action = menu->addAction(entry.title);
            action->setEnabled(entry.enabled);
            // Only a checked entry is made checkable; the others stay plain actions without a
            // check box.
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            // Copied now, so that it outlasts the menu and keeps the check mark as shown: a
            // checkable QAction flips its own state on a click before it emits triggered.
            const QVObjectActionChoice choice = entry.choice();
            // The command runs from the event loop once the menu's own handling of the key or
            // click has ended: it may take the menu's list away (a task turned into a project
            // opens the project's page), or ask a question whose event loop would delete the
            // hidden menu, while the menu's code still runs.
            QObject::connect(action, &QAction::triggered, menu, [triggered, choice] {
                // The call is queued on the application object, not on the menu, because Qt drops
                // calls queued for an object that is deleted first. The inner lambda holds its own
                // copies for the same reason.
                if (triggered)
                    QMetaObject::invokeMethod(QCoreApplication::instance(), [triggered, choice] { triggered(choice); },
                                              Qt::QueuedConnection);
            });
            break;
        }
        }
    }
}

} // namespace

// The name lists are taken at the moment of the call, while the box and the comments are looked up
// only when the Builder asks for them.
QVObjectActionMenuSource QVObjectActionMenuSource::current()
{
    const QVGlobalData &data = QVGlobalData::sharedInstance();
    QVObjectActionMenuSource source;
    source.goalNames = data.goalsName();
    source.projectNames = data.projectsName();
    source.contextNames = data.contextsName();
    source.tagNames = data.tagsName();
    source.boxOf = [](const TaskPtr &task) { return QVBizTask::getTaskBoxType(task); };
    source.hasComments = [](const TaskPtr &task) {
        // Fetched on each call, so the lookup uses the database that is current then; without one
        // the task counts as having no comments. The uuid is paired with the repeat number, so the
        // lookup is for that one repetition of the task.
        const auto database = QVDatabase::current();
        return database && !database->dbComment().findByTaskId(task->uuid(), task->repeatNo()).isEmpty();
    };
    return source;
}

QList<QVObjectActionEntry> QVObjectActionMenu::describe(const QList<QVObjectPtr> &objects, Mode mode,
                                                        const QVObjectActionMenuSource &source, const Handles &handles)
{
    QList<Entry> entries = Builder(objects, mode, source, handles).fill();
    // Runs on the finished tree, since the Builder does not set `enabled`. Dump and Share were
    // already left out for a target that does not take them; other refused actions stay visible
    // but disabled.
    markEnabled(entries, handles);
    return entries;
}

QMenu *QVObjectActionMenu::build(const QList<QVObjectActionEntry> &entries, const Triggered &triggered, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    fillMenu(menu, entries, triggered);
    return menu;
}
