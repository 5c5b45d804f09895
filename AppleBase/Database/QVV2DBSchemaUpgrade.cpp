/*
 * Reads the stored schema version once, then runs the steps that are due, the carry-over of
 * pending changes and the version write inside one transaction. Each step pairs a probe of the
 * file's schema with the one statement that fills the gap, so a statement runs only when its
 * result is absent. Failures travel upwards as false, with the reason in a QVSQLError that
 * upgradeDatabaseSchema owns, logs and answers with a rollback. The order matters: the conversion
 * follows the step that makes the operation-log table, and the version is written last.
 */
#include "QVV2DBSchemaUpgrade.h"

#include "QVDBTransaction.h"
#include "QVLog.h"
#include "QVOperationLegacyUpgrade.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

namespace {

// The statements of the steps, as the files of the older versions were upgraded with them.
const QString k323CreateTaskComment = QStringLiteral(
    "create table ZTASKCOMMENT          (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT,         ZREMOTEID VARCHAR,         "
    "ZTASK_ID VARCHAR,         ZREPEATNO VARCHAR,         ZCONTENT VARCHAR,         ZUSER_ID VARCHAR,         "
    "ZCREATED TIMESTAMP,         ZUPDATED TIMESTAMP,         ZDELETED TIMESTAMP)");
// The 17 here must stay equal to kCommentEntity, which the probe looks for before this row is
// inserted.
const QString k323RegisterTaskComment =
    QStringLiteral("insert into z_primarykey(z_ent, z_name, z_super, z_max) values (17, 'TaskComment', 0, 0)");
const QString k328CreateOperationLogs = QStringLiteral(
    "CREATE TABLE ZOperationLogs (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZOpType INTEGER, ZItemType INTEGER, "
    "ZItemId VARCHAR, ZExtraId VARCHAR, ZCreated timestamp)");
const QString k331CreateGoal = QStringLiteral(
    "CREATE TABLE ZGoal (z_pk INTEGER PRIMARY KEY AUTOINCREMENT, ztitle varchar, znotes varchar, zpos double, "
    "zremoteId varchar, zcreated timestamp, zcompleted timestamp, ztrashed timestamp, zdeleted timestamp, "
    "zupdated timestamp, zarchived timestamp)");
const QString k331TaskGoalId = QStringLiteral("ALTER TABLE ZTASK ADD COLUMN ZGOAL_ID VARCHAR");
const QString k331TaskGoal = QStringLiteral("ALTER TABLE ZTASK ADD COLUMN ZGOAL VARCHAR");
const QString k331ProjectGoalId = QStringLiteral("ALTER TABLE ZPROJECT ADD COLUMN ZGOAL_ID VARCHAR");
const QString k331ProjectGoal = QStringLiteral("ALTER TABLE ZPROJECT ADD COLUMN ZGOAL VARCHAR");
const QString k331CreateSubTask = QStringLiteral(
    "create table ZSubTask          (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT,          ZVERSION INTEGER,          "
    "ZREMOTEID VARCHAR,          ZTASK_ID VARCHAR,          ZREPEATNO VARCHAR,          ZTITLE VARCHAR,          "
    "ZAUTHOR VARCHAR,          ZCREATED TIMESTAMP,          ZUPDATED TIMESTAMP,          ZCOMPLETED TIMESTAMP,"
    "           ZDELETED TIMESTAMP)");
const QString k332BoxDeleted = QStringLiteral("ALTER TABLE ZBOX ADD COLUMN ZDELETED TIMESTAMP");

const QString kReadMetadata = QStringLiteral("select * from Z_Metadata");
const QString kWriteVersion = QStringLiteral("UPDATE Z_METADATA SET Z_VERSION=? WHERE ZUUID=?");
const QString kMetadataMarker = QStringLiteral("QUORVA");

// SQLite table names ignore case but a plain comparison of the stored name does not, hence nocase:
// a file with "ZTaskComment" must count as having ZTASKCOMMENT, or the create would fail.
const QString kTableProbe =
    QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ? collate nocase");
const QString kColumnProbe = QStringLiteral("select count(*) from pragma_table_info(?) where name = ? collate nocase");
const QString kCommentKindProbe = QStringLiteral("select count(*) from z_primarykey where z_ent = ?");
constexpr int kCommentEntity = 17;

// Whether a count query counts at least one row; none, with the failure in `error`, when it
// cannot be run.
std::optional<bool> probe(SQLite::Database &db, const QString &sql, const QList<QVSQLValue> &arguments,
                          QVSQLError *error)
{
    QVSQLError failure;
    std::unique_ptr<QVResultSet> resultSet = SQLiteManager::executeQuery(db, sql, arguments, &failure);
    // A count query gives one row even when it counts nothing, so a missing row means the query
    // failed and is kept apart from a count of 0.
    if (resultSet && resultSet->next())
        return resultSet->longLongIntForColumnIndex(0) > 0;
    // With no result set, `failure` was already filled by executeQuery. With one, the stepping
    // went wrong: its own error is taken, or code 0 with "no count" when it has none.
    if (resultSet)
        failure = resultSet->error().isSet() ? resultSet->error() : QVSQLError{0, QStringLiteral("no count")};
    if (error)
        *error = failure;
    return std::nullopt;
}

// Runs `statement` unless `present` tells that what it makes is there already.
bool runUnlessPresent(SQLite::Database &db, const std::optional<bool> &present, const QString &statement,
                      QVSQLError *error)
{
    // The probe could not be read and has already put its reason in `error`; running the statement
    // blindly might create something twice.
    if (!present)
        return false;
    if (*present)
        return true;
    return SQLiteManager::executeUpdate(db, statement, {}, error);
}

bool createTable(SQLite::Database &db, const QString &table, const QString &statement, QVSQLError *error)
{
    // The probe is an argument, so it has finished, and filled `error` if it failed, before
    // runUnlessPresent looks at its answer.
    return runUnlessPresent(db, probe(db, kTableProbe, {table}, error), statement, error);
}

bool addColumn(SQLite::Database &db, const QString &table, const QString &column, const QString &statement,
               QVSQLError *error)
{
    // SQLite refuses to add a column that exists, so each column is probed on its own; a table
    // holding just one of two new columns gets the other.
    return runUnlessPresent(db, probe(db, kColumnProbe, {table, column}, error), statement, error);
}

void logUpgradeError(int code, const QString &message)
{
    QVLogError(QStringLiteral("Err %1: %2").arg(QString::number(code), message));
}

} // namespace

bool QVV2DBSchemaUpgrade::upgradeDatabaseSchema(SQLite::Database &db)
{
    const qint64 version = currentSchemaVersion(db);
    // A file at 331 goes on, one at 332 or higher returns here untouched, without a transaction or
    // a log line.
    if (version > kTargetSchemaVersion - 1)
        return true;
    QVLogInfo(QStringLiteral("Try upgrade local database to schema version %1").arg(QString::number(kTargetSchemaVersion)));

    QVDBTransaction transaction(db);
    if (!transaction.isActive()) {
        logUpgradeError(db.getErrorCode(), QString::fromUtf8(db.getErrorMsg()));
        return false;
    }
    QVSQLError error;
    // Captures by reference, so it logs whatever the failing step last wrote to `error`.
    const auto fail = [&transaction, &error] {
        logUpgradeError(error.code, error.message);
        transaction.rollback();
        return false;
    };

    // Taken before step 328 may make the table: a file that has it already had its pending
    // changes carried over by an earlier upgrade whose version could not be recorded.
    const std::optional<bool> hadOperationLog = probe(db, kTableProbe, {QStringLiteral("ZOperationLogs")}, &error);
    // Every step goes by the version read from the file, not by the one the steps before reached.
    const bool bRetCode = hadOperationLog.has_value() && schemaUpdate323(db, version, &error)
                          && schemaUpdate328(db, version, &error) && schemaUpdate331(db, version, &error)
                          && schemaUpdate332(db, version, &error);
    // The && chain stops at the first failure, so `error` still describes that step and no later
    // one has overwritten it.
    if (!bRetCode)
        return fail();

    // The conversion runs before the version is recorded and inside the same transaction, so a
    // failed one leaves the file as it was and is tried again by the next upgrade.
    if (version <= 327 && *hadOperationLog) {
        QVLogInfo(QStringLiteral("Pending changes of this file were carried over before"));
    } else {
        // Files above 327 come here too, and dataMigration328 answers true at once. A file at 328,
        // for example, skips steps 323 and 328, runs 331 and 332, and has nothing to convert.
        if (!dataMigration328(version, db)) {
            QVLogError(QStringLiteral("Migrate local data failed."));
            // The conversion reports only true or false, so `error` has nothing to say about it
            // and fail() is not used.
            transaction.rollback();
            return false;
        }
        QVLogInfo(QStringLiteral("Local data successfully migrated"));
    }

    if (!SQLiteManager::executeUpdate(db, kWriteVersion, {kTargetSchemaVersion, kMetadataMarker}, &error))
        return fail();
    if (!transaction.commit()) {
        logUpgradeError(db.getErrorCode(), QString::fromUtf8(db.getErrorMsg()));
        return false;
    }
    QVLogInfo(QStringLiteral("Successfully upgraded local database to schema version %1")
                  .arg(QString::number(kTargetSchemaVersion)));
    return true;
}

qint64 QVV2DBSchemaUpgrade::currentSchemaVersion(SQLite::Database &db)
{
    std::unique_ptr<QVResultSet> resultSet = SQLiteManager::executeQuery(db, kReadMetadata);
    // 0 lies below every step's threshold, so a file whose version cannot be read goes through all
    // the steps, with the probes sparing what is there.
    if (!resultSet || !resultSet->next())
        return 0;
    return resultSet->longLongIntForColumn("Z_VERSION");
}

bool QVV2DBSchemaUpgrade::schemaUpdate323(SQLite::Database &db, qint64 currentSchemaVersion, QVSQLError *error)
{
    if (currentSchemaVersion > 322)
        return true;
    // The table and its z_primarykey row are probed separately: a file that has the table but not
    // the row gets just the row.
    return createTable(db, QStringLiteral("ZTASKCOMMENT"), k323CreateTaskComment, error)
           && runUnlessPresent(db, probe(db, kCommentKindProbe, {kCommentEntity}, error), k323RegisterTaskComment,
                               error);
}

bool QVV2DBSchemaUpgrade::schemaUpdate328(SQLite::Database &db, qint64 currentSchemaVersion, QVSQLError *error)
{
    if (currentSchemaVersion > 327)
        return true;
    return createTable(db, QStringLiteral("ZOperationLogs"), k328CreateOperationLogs, error);
}

bool QVV2DBSchemaUpgrade::schemaUpdate331(SQLite::Database &db, qint64 currentSchemaVersion, QVSQLError *error)
{
    if (currentSchemaVersion > 330)
        return true;
    const QString task = QStringLiteral("ZTASK");
    const QString project = QStringLiteral("ZPROJECT");
    const QString goalId = QStringLiteral("ZGOAL_ID");
    const QString goal = QStringLiteral("ZGOAL");
    return createTable(db, QStringLiteral("ZGoal"), k331CreateGoal, error)
           && addColumn(db, task, goalId, k331TaskGoalId, error) && addColumn(db, task, goal, k331TaskGoal, error)
           && addColumn(db, project, goalId, k331ProjectGoalId, error)
           && addColumn(db, project, goal, k331ProjectGoal, error)
           && createTable(db, QStringLiteral("ZSubTask"), k331CreateSubTask, error);
}

bool QVV2DBSchemaUpgrade::schemaUpdate332(SQLite::Database &db, qint64 currentSchemaVersion, QVSQLError *error)
{
    if (currentSchemaVersion > 331)
        return true;
    return addColumn(db, QStringLiteral("ZBOX"), QStringLiteral("ZDELETED"), k332BoxDeleted, error);
}

bool QVV2DBSchemaUpgrade::dataMigration328(qint64 currentSchemaVersion, SQLite::Database &db)
{
    if (currentSchemaVersion > 327)
        return true;
    // Reached for version 327 and lower. Within the upgrade, schemaUpdate328 has by then made sure
    // that ZOperationLogs exists.
    return QVOperationLegacyUpgrade::onUpgradeOperationsDBBefore327(db);
}

std::optional<bool> QVV2DBSchemaUpgrade::hasTable(SQLite::Database &db, const QString &table)
{
    // No error is passed on, so a caller learns that the probe failed only from the empty optional
    // and must not read that as "absent".
    return probe(db, kTableProbe, {table}, nullptr);
}

std::optional<bool> QVV2DBSchemaUpgrade::hasColumn(SQLite::Database &db, const QString &table, const QString &column)
{
    // A missing table gives false here, the same as a missing column.
    return probe(db, kColumnProbe, {table, column}, nullptr);
}
