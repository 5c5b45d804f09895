/*
 * Answers requests for list contents with plain object pointers, taken from a rule service or
 * straight from a table. Table results come as typed lists and pass through objects or append,
 * which turn them into the common pointer type. The class holds no state: the methods that read
 * tables first take hold of the current database and answer empty or null without one.
 */
#include "QVStoreListItemSource.h"

#include "QVBizBox.h"
#include "QVBizContext.h"
#include "QVBizFilter.h"
#include "QVBizGoal.h"
#include "QVDatabase.h"

namespace {

// A list of derived pointers does not convert to a list of base pointers, so each one is converted
// on its own. The objects are shared with the source list, not copied.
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
    const QVBizBox &boxes = QVBizBox::sharedInstance();
    switch (type) {
    case QVBoxTypeInbox:
        return boxes.itemsInInbox();
    case QVBoxTypeToday:
        return boxes.itemsInToday();
    case QVBoxTypeTomorrow:
        return boxes.itemsInTomorrow();
    case QVBoxTypeNext:
        return boxes.itemsInNext();
    case QVBoxTypeScheduled:
        // The only box for which scheduledAfter counts.
        return boxes.itemsInSchedule(scheduledAfter);
    case QVBoxTypeSomeday:
        return boxes.itemsInSomeday();
    case QVBoxTypeWaiting:
        return boxes.itemsInWaiting();
    case QVBoxTypeCompleted:
        return boxes.itemsInCompleted();
    case QVBoxTypeTrash:
        return boxes.itemsInTrashed();
    // A box type without a list here shows as empty, not as an error.
    default:
        return {};
    }
}

QList<QVObjectPtr> QVStoreListItemSource::itemsInFilter(const Filter &filter) const
{
    // The service takes a shared pointer, so it gets one to a copy and the caller keeps its own
    // object. The context and goal lists do the same.
    return QVBizFilter::sharedInstance().itemsInFilter(std::make_shared<Filter>(filter));
}

QList<QVObjectPtr> QVStoreListItemSource::itemsInProject(const Project &project) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    // The last two flags are opposites: a project without a valid trashed date passes true and
    // false, one with it false and true. tasksOfProject passes true for both, whatever the
    // project's state.
    const bool trashed = project.trashed().isValid();
    return objects(database->dbTask().findInProjectById(project.uuid(), false, !trashed, trashed));
}

QList<QVObjectPtr> QVStoreListItemSource::tasksOfProject(const Project &project) const
{
    // The local pointer keeps the database alive until the read is over, even if the current one
    // is replaced meanwhile.
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? objects(database->dbTask().findInProjectById(project.uuid(), false, true, true))
                    : QList<QVObjectPtr>();
}

QList<QVObjectPtr> QVStoreListItemSource::itemsInContext(const Context &context) const
{
    return objects(QVBizContext::sharedInstance().itemsInContext(std::make_shared<Context>(context)));
}

QList<QVObjectPtr> QVStoreListItemSource::itemsInGoal(const Goal &goal) const
{
    return QVBizGoal::sharedInstance().itemsInGoal(std::make_shared<Goal>(goal));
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
    // An empty key finds nothing here, without asking the tables.
    if (!database || key.isEmpty())
        return {};
    // Tasks come first and projects follow: with 3 tasks and 2 projects found, the projects stand
    // at indexes 3 and 4.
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

TaskPtr QVStoreListItemSource::taskById(const QString &uuid, const QString &repeatNo) const
{
    // An occurrence of a repeating task is found by its uuid together with repeatNo.
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? database->dbTask().findById(uuid, repeatNo) : nullptr;
}
