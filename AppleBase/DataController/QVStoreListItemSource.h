#pragma once

#include "QVListItemSource.h"

// The list contents as the store holds them, read through the table classes of the current
// database (nothing without one).
//
// The fixed boxes, the context and goal lists and the daily plan read the tasks of the box,
// context or goal only; the projects and goals those lists also show come with the rules of
// the box contents. A saved filter reads its task query.
class QVStoreListItemSource : public QVListItemSource
{
public:
    static const QVStoreListItemSource &shared();

    QList<QVObjectPtr> itemsInBox(QVBoxType type, const QVDate &scheduledAfter) const override;
    QList<QVObjectPtr> itemsInFilter(const Filter &filter) const override;
    QList<QVObjectPtr> itemsInProject(const Project &project) const override;
    QList<QVObjectPtr> itemsInContext(const Context &context) const override;
    QList<QVObjectPtr> itemsInGoal(const Goal &goal) const override;
    QList<QVObjectPtr> allProjects() const override;
    QList<QVObjectPtr> allContexts() const override;
    QList<QVObjectPtr> allGoals() const override;
    QList<QVObjectPtr> tasksForStatusItem() const override;
    QList<QVObjectPtr> itemsBySearchKey(const QString &key) const override;

    ProjectPtr projectById(const QString &uuid) const override;
    ContextPtr contextById(const QString &uuid) const override;
    GoalPtr goalById(const QString &uuid) const override;
};
