#pragma once

#include "QVDBTableAccess.h"
#include "SubTask.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace SQLite {
class Database;
}

// The subtasks (zsubtask), one row per subtask keyed by uuid. A subtask belongs to a task
// instance: the task's uuid (ZTASK_ID) and a repeat number (ZREPEATNO), where NULL and the empty
// text both stand for the task itself. Subtasks are soft-deleted by setting `deleted` and saving;
// destroy() removes a row for good once the server reported the deletion. Every write is one
// statement and joins a transaction the caller has open.
class QVDBSubtask
{
public:
    // Inserts or updates the subtask's row; ZUSN is written only for a copy from the server.
    bool save(const SubTaskPtr &subtask, bool fromServer) const;
    bool destroy(const SubTaskPtr &subtask) const;
    // Whether a row with that uuid exists, live or soft-deleted; false for an empty uuid.
    bool isIdExist(const QString &uuid) const;

    // The live subtasks of the task instance, by position, then oldest first; empty for an empty
    // task uuid.
    QList<SubTaskPtr> findByTaskId(const QString &taskId, const QString &repeatNo) const;
    // The number of live subtasks of the task instance; 0 for an empty task uuid.
    qint64 countOfSubTasksInTask(const QString &taskId, const QString &repeatNo) const;
    // The subtask, when exactly one row has that uuid (soft-deleted or not); null otherwise.
    SubTaskPtr findById(const QString &uuid) const;
    // The stored position; 0 without such a row or for an empty uuid.
    qint64 positionForSubtask(const QString &uuid) const;
    // Every row, of any task and soft-deleted or not, with min <= position <= max, by position,
    // then oldest first.
    QList<SubTaskPtr> findSubtasksWithPositionBetweenMin(qint64 min, qint64 max) const;

    // The subtask of the older database's row whose remote id is `uuid` (the last one when several
    // match); null when none matches or the query fails. Columns the older table lacks read as
    // none or 0.
    // A failed statement (a damaged file) also sets `*failed` when given.
    static SubTaskPtr findSubTask(const QString &uuid, SQLite::Database &db1_0, bool *failed = nullptr);

    // Column name → value of the row (ZUSN only when fromServer).
    nlohmann::json sqlParametersDictionaryOfSubtask(const SubTask &subtask, bool fromServer) const;

private:
    QList<SubTaskPtr> querySubTasks(const QString &sql, const QList<QVSQLValue> &args) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBSubtask"), QStringLiteral("ZSUBTASK"), QStringLiteral("ZUUID"),
                            QStringLiteral("subtask")};
};
