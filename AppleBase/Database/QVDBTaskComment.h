#pragma once

#include "QVDBTableAccess.h"
#include "TaskComment.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace SQLite {
class Database;
}

// The task comments (ztaskcomment), one row per comment keyed by uuid. A comment belongs to a
// task instance: the task's uuid (ZTASK_ID) and a repeat number (ZREPEATNO), where NULL and the
// empty text both stand for the task itself. Comments are hidden by setting `hidden` and saving;
// destroy() removes a row for good once the server reported the deletion. Every write is one
// statement and joins a transaction the caller has open.
class QVDBTaskComment
{
public:
    // Inserts or updates the comment's row; ZUSN is written only for a copy from the server.
    bool save(const TaskCommentPtr &comment, bool fromServer) const;
    bool destroy(const TaskCommentPtr &comment) const;
    // Whether a row with that uuid exists; false for an empty uuid.
    bool isIdExist(const QString &uuid) const;

    // Every comment of the task instance, hidden and soft-deleted ones included, oldest first;
    // empty for an empty task uuid.
    QList<TaskCommentPtr> findByTaskId(const QString &taskId, const QString &repeatNo) const;
    // The first comment with that uuid; null when there is none or for an empty uuid.
    TaskCommentPtr findById(const QString &uuid) const;

    // The comment of the older database's row whose remote id is `uuid` (the last one when
    // several match), its author taken from ZUSER_ID and without author e-mail; null when none
    // matches or the query fails. A missing ZHIDDEN column reads as not hidden.
    // A failed statement (a damaged file) also sets `*failed` when given.
    static TaskCommentPtr findTaskComment(const QString &uuid, SQLite::Database &db1_0, bool *failed = nullptr);

    // Column name → value of the row (ZUSN only when fromServer).
    nlohmann::json sqlParametersDictionaryOfComment(const TaskComment &comment, bool fromServer) const;

private:
    QList<TaskCommentPtr> queryComments(const QString &sql, const QList<QVSQLValue> &args) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBTaskComment"), QStringLiteral("ztaskcomment"), QStringLiteral("ZUUID"),
                            QStringLiteral("comment")};
};
