#include "QVStoreListItemSource.h"

#include "QVDatabase.h"
#include "QVDBTaskFilterQuery.h"
#include "QVStringHelpers.h"

namespace {

template <class T>
void append(QList<QVObjectPtr> &items, const QList<std::shared_ptr<T>> &more)
{
    items.reserve(items.size() + more.size());
    for (const std::shared_ptr<T> &item : more)
        items.append(item);
}

template <class T>
QList<QVObjectPtr> objects(const QList<std::shared_ptr<T>> &list)
{
    QList<QVObjectPtr> items;
    append(items, list);
    return items;
}

} // namespace

const QVStoreListItemSource &QVStoreListItemSource::shared()
{
    static const QVStoreListItemSource source;
    return source;
}

QList<QVObjectPtr> QVStoreListItemSource::itemsInBox(QVBoxType type, const QVDate &scheduledAfter) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    const QVDBTask &tasks = database->dbTask();
    switch (type) {
    case QVBoxTypeInbox:
        return objects(tasks.findInInbox());
    case QVBoxTypeToday:
        return objects(tasks.findInToday());
    case QVBoxTypeTomorrow:
        return objects(tasks.findInTomorrow());
    case QVBoxTypeNext:
        return objects(tasks.findInNext());
    case QVBoxTypeScheduled:
        return objects(tasks.findInSchedule(scheduledAfter));
    case QVBoxTypeSomeday:
        return objects(tasks.findInSomeday());
    case QVBoxTypeWaiting:
        return objects(tasks.findInWaiting());
    case QVBoxTypeCompleted:
        return objects(tasks.findInCompleted());
    case QVBoxTypeTrash:
        return objects(tasks.findInTrashed());
    default:
        return {};
    }
}

QList<QVObjectPtr> QVStoreListItemSource::itemsInFilter(const Filter &filter) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    // The inactive projects that meet the condition, then its tasks.
    QList<QVObjectPtr> items = objects(database->dbProject().findInFilter(filter));
    append(items, QVDBTaskFilterQuery::findInFilter(filter));
    return items;
}

QList<QVObjectPtr> QVStoreListItemSource::itemsInProject(const Project &project) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    const bool trashed = project.trashed().isValid();
    return objects(database->dbTask().findInProjectById(project.uuid(), false, !trashed, trashed));
}

QList<QVObjectPtr> QVStoreListItemSource::itemsInContext(const Context &context) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    // The context's open tasks outside projects or in active ones.
    QList<QVObjectPtr> items;
    for (const TaskPtr &task : database->dbTask().findInContextById(context.uuid())) {
        if (task && (isEmptyString(task->projectId()) || task->isProjectActive()))
            items.append(task);
    }
    return items;
}

QList<QVObjectPtr> QVStoreListItemSource::itemsInGoal(const Goal &goal) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    const QVDBProject &projectTable = database->dbProject();
    const QVDBTask &taskTable = database->dbTask();
    QList<ProjectPtr> projects;
    QList<TaskPtr> tasks;
    if (goal.trashed().isValid()) {
        projects = projectTable.findTrashedInGoalById(goal.uuid());
        tasks = taskTable.findTrashedInGoal(goal.uuid());
    } else {
        projects = goal.completed().isValid() ? projectTable.findCompletedInGoalById(goal.uuid())
                                              : projectTable.findInGoalById(goal.uuid(), true, true);
        tasks = taskTable.findInGoalById(goal.uuid(), true, true, false);
    }
    // A task of a listed project shows under its project.
    QSet<QString> listed;
    for (const ProjectPtr &project : projects)
        listed.insert(project->uuid());
    QList<QVObjectPtr> items = objects(projects);
    for (const TaskPtr &task : tasks) {
        if (isEmptyString(task->projectId()) || !listed.contains(task->projectId()))
            items.append(task);
    }
    return items;
}

QList<QVObjectPtr> QVStoreListItemSource::allProjects() const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? objects(database->dbProject().findAll()) : QList<QVObjectPtr>();
}

QList<QVObjectPtr> QVStoreListItemSource::allContexts() const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? objects(database->dbContext().findAll()) : QList<QVObjectPtr>();
}

QList<QVObjectPtr> QVStoreListItemSource::allGoals() const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? objects(database->dbGoal().findAll()) : QList<QVObjectPtr>();
}

QList<QVObjectPtr> QVStoreListItemSource::tasksForStatusItem() const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? objects(database->dbTask().findInToday()) : QList<QVObjectPtr>();
}

QList<QVObjectPtr> QVStoreListItemSource::itemsBySearchKey(const QString &key) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database || key.isEmpty())
        return {};
    QList<QVObjectPtr> items = objects(database->dbTask().findTaskByKey(key));
    append(items, database->dbProject().findProjectByKey(key));
    return items;
}

ProjectPtr QVStoreListItemSource::projectById(const QString &uuid) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? database->dbProject().findById(uuid) : nullptr;
}

ContextPtr QVStoreListItemSource::contextById(const QString &uuid) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? database->dbContext().findById(uuid) : nullptr;
}

GoalPtr QVStoreListItemSource::goalById(const QString &uuid) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? database->dbGoal().findById(uuid) : nullptr;
}
