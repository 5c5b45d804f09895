#pragma once

#include "Goal.h"
#include "QVDBTableAccess.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include <nlohmann/json_fwd.hpp>

namespace SQLite {
class Database;
}

// The goal table (zgoal), keyed by ZUUID. Task and project rows carry the uuid of their goal
// (zgoal_id) with a copy of its name (zgoal_name): saving an existing goal rewrites the name
// copies and removing it clears id and name together, in one transaction with the goal's own row.
// That transaction is the caller's when one is open (the caller then decides); otherwise the call
// owns one, committed only when every statement and the commit succeeded and rolled back
// otherwise. Completing, trashing and deleting a goal are saves with the matching time set.
//
// An open goal is neither deleted, trashed, completed nor archived. Failures answer false, none,
// an empty list or 0 after a process error; when SQLite reported the error, a local error report
// follows under "goal". Every outside value is bound as a parameter.
class QVDBGoal
{
public:
    // ---- Writing ----
    // Inserts the row or updates the row of the same uuid; an update also copies the name into
    // the goal's task and project rows. A goal without uuid is refused.
    bool save(const GoalPtr &goal, bool fromServer) const;
    bool save(const GoalPtr &goal) const { return save(goal, false); }
    // Deletes the row for good and detaches every task and project.
    bool destroy(const GoalPtr &goal) const;
    // Archives every completed goal that is not archived, trashed or deleted; one statement.
    bool archiveCompleted() const;
    // Marks every trashed goal that is not archived or deleted as deleted; one statement.
    bool clearTrashed() const;
    // Re-keys the goal's row only; the task and project references are moved by their tables.
    // Refuses an empty id.
    bool updateId(const QString &oldId, const QString &newId) const;

    // ---- Finders ----
    // Whether a row (in any state) has that uuid; an empty uuid logs "Empty UUID" and answers false.
    bool isExist(const QString &uuid) const;
    // The name of, or the goal with, that uuid when exactly one row has it; none otherwise and
    // for an empty uuid (without a query).
    QString findNameById(const QString &uuid) const;
    GoalPtr findById(const QString &uuid) const;
    // The open goals, or their names, by position.
    QList<GoalPtr> findAll() const;
    QStringList findAllNames() const;
    // Completed goals that are neither archived, trashed nor deleted; trashed goals that are
    // neither archived nor deleted.
    QList<GoalPtr> findInCompleted() const;
    QList<GoalPtr> findInTrashed() const;
    // The same two lists (the rows archiveCompleted and clearTrashed would change); none when the
    // query fails.
    std::optional<QList<GoalPtr>> findCompletedToArchive() const;
    std::optional<QList<GoalPtr>> findTrashedToClear() const;
    // Sets archived (deleted) and updated to `time` on exactly the rows of these goals, one kept
    // statement run per row, meant to run inside the caller's transaction.
    bool markArchived(const QList<GoalPtr> &goals, const QVDate &time) const;
    bool markDeleted(const QList<GoalPtr> &goals, const QVDate &time) const;
    // The uuid of the first open goal with that name; none for an empty name.
    QString findIdByName(const QString &name) const;
    // The goals of that name that are neither deleted, trashed nor archived, the completed ones
    // only when asked; empty for an empty name.
    QList<GoalPtr> findByName(const QString &name, bool withComplete) const;
    // How many goals of that name are neither archived, trashed nor deleted (completed count).
    qint64 countOfGoalByName(const QString &name) const;
    // The highest position of every row in any state; 0 for an empty table.
    qint64 maxPosition() const;
    // Open goals with min <= position <= max, by position.
    QList<GoalPtr> findGoalsWithPositionBetweenMin(qint64 min, qint64 max) const;
    // The row's position; 0 when no row has that uuid.
    qint64 positionForGoal(const QString &uuid) const;

    // The goal of the older database's row whose remote id is `uuid` (the last such row), or
    // none. It has no sequence number, archive time or grouping.
    // A failed statement (a damaged file) also sets `*failed` when given.
    static GoalPtr findGoal(const QString &uuid, SQLite::Database &db1_0, bool *failed = nullptr);

    // ---- Building blocks ----
    // Column name → value of the goal's row; ZUSN only for a goal from the server.
    nlohmann::json sqlParametersDictionaryOfGoal(const GoalPtr &goal, bool fromServer) const;
    // One goal per row; an empty list on failure.
    QList<GoalPtr> queryGoals(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    // The first column of every row as text, NULL values skipped.
    QStringList queryStringArray(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    // The first column of the first row as a signed 64-bit integer; 0 without a row.
    qint64 queryIntValue(const QString &sql, const QList<QVSQLValue> &args = {}) const;

private:
    bool markStamp(const QList<GoalPtr> &goals, const char *column, const QVDate &time) const;
    // One statement; on failure a "bRetCode" process error and, when SQLite reported the error, a
    // report with the text made from SQLite's code and message, without notes.
    bool runUpdate(const QString &sql, const QList<QVSQLValue> &args,
                   const std::function<QString(const QString &code, const QString &message)> &reportText) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBGoal"), QStringLiteral("zgoal"), QStringLiteral("ZUUID"),
                            QStringLiteral("goal")};
};
