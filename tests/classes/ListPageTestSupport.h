#pragma once

// Helpers of the list pages' tests: a list source of fixed items, a content factory that records
// the pages, panes and editors the pages ask for (and makes the program's box pages), and an
// edit-message receiver that records what reaches it.

#include "ShellTestFixture.h"

#include "KWViewController.h"
#include "QVDesktopContentFactory.h"
#include "QVItemEditDelegate.h"
#include "QVListItemSource.h"
#include "QVTaskProcessingPane.h"
#include "QVWindowContentFactory.h"
#include "SearchBox.h"

#include <QStringList>

namespace ListPageTest {

using namespace ShellTest;

// A list source of fixed items: the boxes' items, the projects' list, the projects found by id
// and the tasks of each project (by its uuid); nothing else.
class FixedSource : public QVListItemSource
{
public:
    QHash<int, QList<QVObjectPtr>> boxes;
    QList<QVObjectPtr> projects;
    QHash<QString, ProjectPtr> projectsById;
    QHash<QString, QList<QVObjectPtr>> projectTasks;

    QList<QVObjectPtr> itemsInBox(QVBoxType type, const QVDate &) const override { return boxes.value(type); }
    QList<QVObjectPtr> itemsInFilter(const Filter &) const override { return {}; }
    QList<QVObjectPtr> itemsInProject(const Project &project) const override { return projectTasks.value(project.uuid()); }
    QList<QVObjectPtr> tasksOfProject(const Project &project) const override { return projectTasks.value(project.uuid()); }
    QList<QVObjectPtr> itemsInContext(const Context &) const override { return {}; }
    QList<QVObjectPtr> itemsInGoal(const Goal &) const override { return {}; }
    QList<QVObjectPtr> allProjects() const override { return projects; }
    QList<QVObjectPtr> allContexts() const override { return {}; }
    QList<QVObjectPtr> allGoals() const override { return {}; }
    QList<QVObjectPtr> tasksForStatusItem() const override { return {}; }
    QList<QVObjectPtr> itemsBySearchKey(const QString &) const override { return {}; }
    ProjectPtr projectById(const QString &uuid) const override { return projectsById.value(uuid); }
    ContextPtr contextById(const QString &) const override { return nullptr; }
    GoalPtr goalById(const QString &) const override { return nullptr; }
    // Tasks stored since the lists were filled, by uuid: they come first.
    QHash<QString, TaskPtr> storedTasks;
    // The stored copy: a task of storedTasks, else one held in a box or a project's list.
    TaskPtr taskById(const QString &uuid, const QString &repeatNo) const override
    {
        if (const TaskPtr task = storedTasks.value(uuid); task && task->repeatNo() == repeatNo)
            return task;
        QList<QList<QVObjectPtr>> lists = boxes.values();
        lists += projectTasks.values();
        for (const QList<QVObjectPtr> &list : std::as_const(lists))
            for (const QVObjectPtr &item : list)
                if (const auto task = std::dynamic_pointer_cast<Task>(item);
                    task && task->uuid() == uuid && task->repeatNo() == repeatNo)
                    return task;
        return nullptr;
    }
};

// A short name of an item: "task Buy", "project Alpha", "search abc", "box 3".
inline QString nameOf(const QVObjectPtr &item)
{
    if (!item)
        return QStringLiteral("nothing");
    if (const auto search = std::dynamic_pointer_cast<SearchBox>(item))
        return QStringLiteral("search ") + search->key();
    if (const auto box = std::dynamic_pointer_cast<Box>(item))
        return QStringLiteral("box %1").arg(qint32(box->type()));
    if (const auto task = std::dynamic_pointer_cast<Task>(item))
        return QStringLiteral("task ") + task->title();
    if (const auto project = std::dynamic_pointer_cast<Project>(item))
        return QStringLiteral("project ") + project->title();
    if (const auto goal = std::dynamic_pointer_cast<Goal>(item))
        return QStringLiteral("goal ") + goal->title();
    if (const auto context = std::dynamic_pointer_cast<Context>(item))
        return QStringLiteral("context ") + context->title();
    return QStringLiteral("object");
}

// A pushed page or pane the factory made.
class MadePage : public KWViewController, public QVTaskProcessingPane
{
public:
    explicit MadePage(const QString &name) { view()->setWindowTitle(name); }
    QStringList ids;
    bool processing = false;
    int nextTaskAsked = 0;
    void setOnProcessingTaskIds(const QStringList &taskIds) override { ids = taskIds; }
    void setOnPrcessingMode(bool on) override { processing = on; }
    void processNextTask() override { ++nextTaskAsked; }
};

// Records what the pages ask for; box pages are the program's own, everything else a MadePage.
class RecordingFactory : public QVWindowContentFactory
{
public:
    QStringList calls;
    QList<QVObjectPtr> editedItems;
    QList<std::shared_ptr<MadePage>> made;
    QVDesktopContentFactory program;

    RecordingFactory() { install(this); }
    ~RecordingFactory() override { install(nullptr); }

    KWViewControllerPtr makeListPage(const QVObjectPtr &item, const QRect &frame, bool focus,
                                     QVItemEditDelegate *parent) override
    {
        if (item && item->isBox() && !item->isSearchBox())
            return program.makeListPage(item, frame, focus, parent);
        calls << QStringLiteral("page ") + nameOf(item);
        made << std::make_shared<MadePage>(nameOf(item));
        parents << parent;
        return made.last();
    }
    KWViewControllerPtr makeTaskPane(const std::shared_ptr<Task> &task, const QRect &, KWViewController *parentPage,
                                     const QVObjectPtr &owner) override
    {
        calls << QStringLiteral("pane %1 in %2").arg(nameOf(task), nameOf(owner));
        made << std::make_shared<MadePage>(nameOf(task));
        parentPages << parentPage;
        return made.last();
    }
    QWidget *makeEditor(const QVObjectPtr &item, QWidget *, const QVEditorDelegates &) override
    {
        calls << QStringLiteral("editor ") + nameOf(item);
        editedItems << item;
        return nullptr;
    }
    QList<QVItemEditDelegate *> parents;
    QList<KWViewController *> parentPages;
};

// Records the edit messages that reach it: "task <uuid> <type> from <sender>".
class RecordingParent : public QVItemEditDelegate
{
public:
    QStringList heard;
    QList<void *> senders;
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType type) override
    {
        heard << QStringLiteral("task %1 %2").arg(task->title()).arg(int(type));
        senders << actor;
    }
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType type) override
    {
        heard << QStringLiteral("project %1 %2").arg(project->title()).arg(int(type));
        senders << actor;
    }
};

inline TaskPtr makeTask(const QString &title, const QStringList &tags = {}, double created = 0)
{
    auto task = std::make_shared<Task>();
    task->setUuid(QStringLiteral("T-") + title);
    task->setTitle(title);
    task->setStoredAttribute(QVTaskAttributeNext);
    task->setTags(tags);
    task->setCreated(QVDate::fromTimeIntervalSince1970(1700000000.0 + created));
    return task;
}

inline BoxPtr makeBox(QVBoxType type)
{
    auto box = std::make_shared<Box>();
    box->setUuid(QStringLiteral("B-%1").arg(qint32(type)));
    box->setType(type);
    return box;
}

} // namespace ListPageTest
