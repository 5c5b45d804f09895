#pragma once

#include "QVDate.h"

#include <QList>
#include <QString>
#include <optional>

namespace SQLite {
class Database;
}

// Carries the pending changes of an older single-user database (schema version 327 or lower) out
// of its pending-change table `zoperations` into the operation-log table `ZOperationLogs` of the
// same file, so that the one-time import can replay them in row-id order. This is the operation
// log's conversion of that older table; it works only on the connection it is given and never
// on the signed-in user's database.
class QVOperationLegacyUpgrade
{
public:
    // One pending change of the older file, as it is copied and as it is read back.
    struct Operation
    {
        qint32 opType = 0;
        qint32 itemType = 0;
        QVDate created;
        QString uuid;
        QString extraId;       // null when absent
        QString relatedData;   // null when absent
        qint64 localId = 0;    // the row id in `ZOperationLogs`; 0 before it is stored
    };

    // Copies every row of `zoperations` into `ZOperationLogs`, the creations (operation 1) first
    // so that they get the lower row ids, then the rest, each part in the order the table yields
    // it. Each copy keeps the operation, item type, item id, extra id and, when the older table
    // has a ZDATA column, the payload; its recording time is now. A `ZOperationLogs` without the
    // zdata column gets it first.
    //
    // All or nothing: the copy runs in one transaction (joining the caller's when one is open)
    // and answers false, with nothing of it kept, when the older table exists but cannot be read,
    // the column cannot be added or any insert fails; the caller must then not consider the
    // changes carried over. A row without item id can never be replayed: it is logged and left
    // out, and does not fail the copy. A file without `zoperations` has nothing to carry: true.
    static bool onUpgradeOperationsDBBefore327(SQLite::Database &db);

    // One page of the operation-log table of the older file: up to `maxCount` rows from row id
    // `firstPk` on, in row-id order, each with its row id, operation, item type, item id, extra
    // id, recording time and, where the table has the zdata column, the payload. An empty list
    // past the last row; none, after the failed check "results != nil" (and a "database" report
    // of SQLite's failure with the statement as its note), when the table cannot be read.
    static std::optional<QList<Operation>> findOperationsFromPk(qint64 firstPk, qint64 maxCount, SQLite::Database &db);

    // "{created:…, itemtype:…, optype:…, uuid:…, extraid:…, relatedData:…}" for log lines and reports.
    static QString description(const Operation &operation);

private:
    QVOperationLegacyUpgrade() = delete;

    // The rows of one query on `zoperations`; false when the query cannot be run or read.
    static bool findOperationsLogsBefore327(const QString &sql, SQLite::Database &db, QList<Operation> &operations);
    // Inserts one row into `ZOperationLogs`; false when the insert fails.
    static bool appendOpLogToDB1_0(const Operation &operation, SQLite::Database &db);
};
