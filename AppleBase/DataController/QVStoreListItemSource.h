#pragma once

#include "QVListItemSource.h"

// The list contents as the store holds them (nothing without a current database).
//
// The fixed boxes (with the projects and goals some of them show), a saved filter, a context and a
// goal are answered by their rule services (QVBizBox, QVBizFilter, QVBizContext, QVBizGoal); the
// daily plan reads the Today and Next boxes. A project's list, the lists of all projects, contexts
// and goals, the status-bar list and a search read the table classes.
class QVStoreListItemSource : public QVListItemSource
{
public:
    static const QVStoreListItemSource &shared();

    QList<QVObjectPtr> itemsInBox(QVBoxType type, const QVDate &scheduledAfter) const override;
    QList<QVObjectPtr> itemsInFilter(const Filter &filter) const override;
    QList<QVObjectPtr> itemsInProject(const Project &project) const override;
    QList<QVObjectPtr> tasksOfProject(const Project &project) const override;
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
    TaskPtr taskById(const QString &uuid, const QString &repeatNo) const override;
};
