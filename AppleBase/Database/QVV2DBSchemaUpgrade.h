#pragma once

#include "QVSQLError.h"

#include <QString>
#include <optional>

namespace SQLite {
class Database;
}

// Brings the schema of the older single-user database to version 332 in place, before the
// one-time import replays its pending changes: the comment, operation-log, goal and subtask
// tables, the goal columns of tasks and projects and the deletion column of boxes; a file at
// version 327 or lower also has its older pending-change table carried into the operation-log
// table. The version is kept in the file's metadata row marked "QUORVA".
//
// Works on a connection that the caller has opened and keeps; only that file is touched. Each
// step is named after the version it leads to and runs when the version stored in the file is
// below it. A step leaves out a statement whose table or column is already there (so a file
// whose version was never recorded can be upgraded again), and any statement that fails makes
// the whole upgrade fail. All of it, the conversion included, is one transaction: on failure
// nothing of it stays in the file, the version is not recorded, and the next attempt starts over.
class QVV2DBSchemaUpgrade
{
public:
    static constexpr int kTargetSchemaVersion = 332;

    // True when the file is at version 332 (or was above 331 already) and, where due, its pending
    // changes were carried over; false otherwise, with an "[ERROR]" line and the file unchanged.
    static bool upgradeDatabaseSchema(SQLite::Database &db);

    // The version of the first metadata row; 0 when there is no row (or it cannot be read).
    static qint64 currentSchemaVersion(SQLite::Database &db);

    // The steps, each with the version read from the file before any step ran. True when the
    // step was not due or all its statements ran; false with the failure in `error`.
    static bool schemaUpdate323(SQLite::Database &db, qint64 currentSchemaVersion, QVSQLError *error = nullptr);
    static bool schemaUpdate328(SQLite::Database &db, qint64 currentSchemaVersion, QVSQLError *error = nullptr);
    static bool schemaUpdate331(SQLite::Database &db, qint64 currentSchemaVersion, QVSQLError *error = nullptr);
    static bool schemaUpdate332(SQLite::Database &db, qint64 currentSchemaVersion, QVSQLError *error = nullptr);

    // True when the version is above 327 (nothing due); otherwise the answer of the conversion of
    // the older pending-change table.
    static bool dataMigration328(qint64 currentSchemaVersion, SQLite::Database &db);

    // Whether the file has the table, or the table the column (names compared without regard to
    // case); none when that cannot be read.
    static std::optional<bool> hasTable(SQLite::Database &db, const QString &table);
    static std::optional<bool> hasColumn(SQLite::Database &db, const QString &table, const QString &column);

private:
    QVV2DBSchemaUpgrade() = delete;
};
