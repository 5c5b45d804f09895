/*
 * Builds the lists behind the fixed boxes and stores box records. Each list method fetches the
 * current database anew, runs its queries and returns an empty list when there is no database.
 * Task-only boxes just convert the result to base pointers, while boxes that mix types first
 * collect the uuids of the containers (projects, goals) and drop the items that sit inside one of
 * them. saveBox is the one writer: it works on a copy and hands the result back to the caller's
 * record after the store has succeeded.
 */
#include "QVBizBox.h"

#include "Goal.h"
#include "Project.h"
#include "QVBizManualSort.h"
#include "QVDatabase.h"
#include "QVLog.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"
#include "Task.h"

#include <QSet>
#include <algorithm>

namespace {

// Builds the base-pointer list from the iterator range. The shared pointers are copied, not the
// objects, so a change made through one list shows in the other.
template<typename T>
QList<QVObjectPtr> objects(const QList<std::shared_ptr<T>> &items)
{
    return QList<QVObjectPtr>(items.cbegin(), items.cend());
}

template<typename T>
QSet<QString> uuidsOf(const QList<std::shared_ptr<T>> &items)
{
    QSet<QString> uuids;
    for (const auto &item : items)
        uuids.insert(item->uuid());
    return uuids;
}

// An item without a parent id counts as not listed, whatever the set holds. Without the empty
// test, one container with an empty uuid would hide every item that has no parent.
bool listedIn(const QSet<QString> &uuids, const QString &uuid)
{
    return !isEmptyString(uuid) && uuids.contains(uuid);
}

// The tasks that are not in one of the projects, followed by the projects.
QList<QVObjectPtr> tasksThenProjects(const QList<TaskPtr> &tasks, const QList<ProjectPtr> &projects)
{
    const QSet<QString> projectIds = uuidsOf(projects);
    QList<QVObjectPtr> items;
    for (const TaskPtr &task : tasks) {
        // With project P listed, a task of P is dropped, while a task of some other project Q and
        // a task without a project both stay.
        if (!listedIn(projectIds, task->projectId()))
            items.append(task);
    }
    items += objects(projects);
    return items;
}

// Completed and Trash: the projects outside the goals, the tasks outside both, then the goals,
// newest first by `stamp`.
QList<QVObjectPtr> nestedByTime(const QList<TaskPtr> &tasks, const QList<ProjectPtr> &projects,
                                const QList<GoalPtr> &goals, QVDate (QVObject::*stamp)() const)
{
    // Both sets are built from the full lists before anything is filtered. A project dropped
    // because its goal is listed therefore still hides its own tasks, which are reached through
    // goal, then project.
    const QSet<QString> goalIds = uuidsOf(goals);
    const QSet<QString> projectIds = uuidsOf(projects);
    QList<QVObjectPtr> items;
    for (const ProjectPtr &project : projects) {
        if (!listedIn(goalIds, project->goalId()))
            items.append(project);
    }
    for (const TaskPtr &task : tasks) {
        // Either parent is enough to drop the task. A task in listed project P is left out even
        // when its goal is not in the list.
        if (!listedIn(projectIds, task->projectId()) && !listedIn(goalIds, task->goalId()))
            items.append(task);
    }
    items += objects(goals);
    // The member pointer selects the date to compare, so one function serves both completed and
    // trashed. Being stable, the sort keeps the order of insertion for equal stamps: projects,
    // then tasks, then goals. Stamps 100, 300, 200 come out as 300, 200, 100.
    std::stable_sort(items.begin(), items.end(), [stamp](const QVObjectPtr &a, const QVObjectPtr &b) {
        return ((*a).*stamp)().timeIntervalSince1970() > ((*b).*stamp)().timeIntervalSince1970();
    });
    return items;
}

} // namespace

QVBizBox &QVBizBox::sharedInstance()
{
    static QVBizBox instance;
    return instance;
}

QList<QVObjectPtr> QVBizBox::itemsInInbox() const
{
    const auto database = QVDatabase::current();
    return database ? objects(database->dbTask().findInInbox()) : QList<QVObjectPtr>();
}

QList<QVObjectPtr> QVBizBox::itemsInToday() const
{
    const auto database = QVDatabase::current();
    if (!database)
        return {};
    const QList<TaskPtr> tasks = database->dbTask().findInToday();
    // The position is set on the task objects themselves, and the returned list shares those
    // objects, so it must be filled in before the list is handed on.
    for (const TaskPtr &task : tasks)
        task->setContextPosition(QVBizManualSort::positionOfContext(task->contextId()));
    return objects(tasks);
}

QList<QVObjectPtr> QVBizBox::itemsInTomorrow() const
{
    const auto database = QVDatabase::current();
    if (!database)
        return {};
    return tasksThenProjects(database->dbTask().findInTomorrow(), database->dbProject().findInTomorrow());
}

QList<QVObjectPtr> QVBizBox::itemsInNext() const
{
    const auto database = QVDatabase::current();
    return database ? objects(database->dbTask().findInNext()) : QList<QVObjectPtr>();
}

QList<QVObjectPtr> QVBizBox::itemsInSchedule(const QVDate &date) const
{
    const auto database = QVDatabase::current();
    if (!database)
        return {};
    // Both queries get the same date, so tasks and projects cover the same period, and a task of a
    // listed project is dropped by tasksThenProjects.
    return tasksThenProjects(database->dbTask().findInSchedule(date), database->dbProject().findInSchedule(date));
}

QList<QVObjectPtr> QVBizBox::itemsInSomeday() const
{
    const auto database = QVDatabase::current();
    if (!database)
        return {};
    // These projects serve only as a filter and are not added to the result. A task whose project
    // is missing from this set stays in the list.
    const QSet<QString> inactive = uuidsOf(database->dbProject().findInactiveProjects());
    QList<QVObjectPtr> items;
    for (const TaskPtr &task : database->dbTask().findInSomeday()) {
        if (!listedIn(inactive, task->projectId()))
            items.append(task);
    }
    return items;
}

QList<QVObjectPtr> QVBizBox::itemsInWaiting() const
{
    const auto database = QVDatabase::current();
    return database ? objects(database->dbTask().findInWaiting()) : QList<QVObjectPtr>();
}

QList<QVObjectPtr> QVBizBox::itemsInCompleted() const
{
    const auto database = QVDatabase::current();
    if (!database)
        return {};
    return nestedByTime(database->dbTask().findInCompleted(), database->dbProject().findInCompleted(),
                        database->dbGoal().findInCompleted(), &QVObject::completed);
}

QList<QVObjectPtr> QVBizBox::itemsInTrashed() const
{
    const auto database = QVDatabase::current();
    if (!database)
        return {};
    return nestedByTime(database->dbTask().findInTrashed(), database->dbProject().findInTrashed(),
                        database->dbGoal().findInTrashed(), &QVObject::trashed);
}

bool QVBizBox::saveBox(const BoxPtr &box) const
{
    if (!QVLogProcessError(box != nullptr))
        return false;
    const auto database = QVDatabase::current();
    if (!QVLogProcessError(database != nullptr))
        return false;

    // Stamped on a copy first, so a failed store leaves the caller's record as it was.
    const BoxPtr stamped = std::make_shared<Box>(*box);
    const QVDate now = QVDate::now();
    // Assumed to be an update until the uuid turns out to be empty. The choice has to be made
    // before createUUID() fills it, since afterwards new and stored boxes look alike.
    qint32 opType = OpTypeUpdate;
    if (isEmptyString(stamped->uuid())) {
        stamped->setUuid(createUUID());
        stamped->setCreated(now);
        opType = OpTypeCreate;
    }
    stamped->setUpdated(now);

    const bool bRetCode = QVStoreWithOperation([&] { return database->dbBox().save(stamped, false); },
                                               [&] { return QVOperation::appendOpOfBox(*stamped, opType); });
    if (!QVLogProcessError(bRetCode))
        return false;
    *box = *stamped;
    return true;
}
