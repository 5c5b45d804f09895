#pragma once

#include "Filter.h"
#include "QVSQLValue.h"
#include "Task.h"

#include <QList>
#include <QString>

// The task query of a saved filter. The tests that SQL can express (status, start and due
// ranges, priorities, contexts, projects, senders) become one statement over ZTASK; the assignee
// and tag tests are applied to the loaded tasks in memory. Only live tasks (not deleted,
// archived, trashed or hidden) outside projects or in active projects are listed.
//
// The statement agrees with the in-memory test of Filter: a blank entry (none, "", "<null>")
// stands for a column that is NULL, empty or "<null>", and excluding senders keeps the tasks
// without a sender. Date ranges follow the account's week start. Every value of the condition is
// bound, never pasted into the statement.
class QVDBTaskFilterQuery
{
public:
    struct Statement
    {
        QString sql;
        QList<QVSQLValue> arguments;
    };

    // The statement for a condition (none: no tests), weeks starting on `weekStartsOn`.
    static Statement statementForCondition(const FilterCondition *condition, qint32 weekStartsOn);
    // The same with the account's week start.
    static Statement statementForFilter(const Filter &filter);

    // The assignee test, then the tag test, on tasks the statement loaded; order kept.
    static QList<TaskPtr> applyInMemoryTests(const QList<TaskPtr> &tasks, const FilterCondition *condition);
    // The tasks of a saved filter: the statement on the task table, then the in-memory tests.
    static QList<TaskPtr> findInFilter(const Filter &filter);
};
