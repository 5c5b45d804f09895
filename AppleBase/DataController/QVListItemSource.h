#pragma once

#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVEnums.h"
#include "Task.h"

#include <QList>

// What a list model reads: the items of each kind of owner, and its owners again by uuid. The
// list model asks only through this interface; QVStoreListItemSource answers from the store.
class QVListItemSource
{
public:
    virtual ~QVListItemSource() = default;

    // The content of a fixed box (Inbox to Trash); `scheduledAfter` is the first day of the
    // Scheduled box. Any other type gives nothing.
    virtual QList<QVObjectPtr> itemsInBox(QVBoxType type, const QVDate &scheduledAfter) const = 0;
    virtual QList<QVObjectPtr> itemsInFilter(const Filter &filter) const = 0;
    // The tasks of a project's list: not archived; for a trashed project its trashed tasks
    // without the completed ones, otherwise its completed tasks and no trashed one.
    virtual QList<QVObjectPtr> itemsInProject(const Project &project) const = 0;
    // Every task of a project that some list may show, whatever its state: not deleted, hidden or
    // archived, completed and trashed ones included. A list whose project row comes or goes tests
    // each of them against itself.
    virtual QList<QVObjectPtr> tasksOfProject(const Project &project) const = 0;
    virtual QList<QVObjectPtr> itemsInContext(const Context &context) const = 0;
    virtual QList<QVObjectPtr> itemsInGoal(const Goal &goal) const = 0;
    // The projects that are not deleted, trashed, completed or archived.
    virtual QList<QVObjectPtr> allProjects() const = 0;
    // The contexts that are not deleted.
    virtual QList<QVObjectPtr> allContexts() const = 0;
    // The goals that are not deleted, trashed, completed or archived.
    virtual QList<QVObjectPtr> allGoals() const = 0;
    // The tasks of the status-bar list.
    virtual QList<QVObjectPtr> tasksForStatusItem() const = 0;
    // The tasks, then the projects, whose text holds the key.
    virtual QList<QVObjectPtr> itemsBySearchKey(const QString &key) const = 0;

    // The stored owners by uuid; null when no longer stored.
    virtual ProjectPtr projectById(const QString &uuid) const = 0;
    virtual ContextPtr contextById(const QString &uuid) const = 0;
    virtual GoalPtr goalById(const QString &uuid) const = 0;
    // The stored task of the uuid and repeat number (empty for the task itself); null when no
    // longer stored.
    virtual TaskPtr taskById(const QString &uuid, const QString &repeatNo) const = 0;
};
