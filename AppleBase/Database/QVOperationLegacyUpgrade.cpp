/*
 * Moves the pending changes of an older file into its operation-log table and reads that table
 * back in pages. The upgrade collects the old rows in memory, creations first, adds the payload
 * column where it is missing and inserts the rows in list order, all in one transaction. The
 * import can then page through the result by row id. Text forms of the codes serve the log lines
 * and reports; the tables keep the numbers.
 */
#include "QVOperationLegacyUpgrade.h"

#include "QVDBTableAccess.h"
#include "QVDBTransaction.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "QVV2DBSchemaUpgrade.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

namespace {

const QString kOperationLogTable = QStringLiteral("ZOperationLogs");
const QString kPayloadColumn = QStringLiteral("zdata");
const QString kOldOperationTable = QStringLiteral("zoperations");

// A code without a name is shown as its number, so 999 gives "999" and an unexpected row can still
// be recognised in the log.
QString opType2Str(qint32 opType)
{
    switch (opType) {
    case 0: return QStringLiteral("NOOP");
    case 1: return QStringLiteral("CREATE");
    case 100: return QStringLiteral("UPDATE");
    case 110: return QStringLiteral("READ");
    case 111: return QStringLiteral("REJECT");
    case 112: return QStringLiteral("PASS");
    case 200: return QStringLiteral("DELETE");
    case 300: return QStringLiteral("ARCHIVE");
    case 400: return QStringLiteral("TRASH");
    case 500: return QStringLiteral("UNTRASH");
    case 600: return QStringLiteral("COMPLETE");
    case 700: return QStringLiteral("UNCOMPLETE");
    case 720: return QStringLiteral("BATDH_ARCHIVE");
    case 730: return QStringLiteral("BATCH_DELETE");
    case 800: return QStringLiteral("DOWNLOAD");
    case 900: return QStringLiteral("AUTHENTICATE");
    case 1000: return QStringLiteral("FIND");
    default: return QString::number(opType);
    }
}

// These item codes are numbered differently from the kinds in zerror: a task is 50 here and 2
// there, so the two must not be mixed.
QString itemType2Str(qint32 itemType)
{
    switch (itemType) {
    case 0: return QStringLiteral("NONE");
    case 1: return QStringLiteral("BOX");
    case 10: return QStringLiteral("TAG");
    case 20: return QStringLiteral("CONTEXT");
    case 25: return QStringLiteral("GOAL");
    case 27: return QStringLiteral("SUBTASK");
    case 30: return QStringLiteral("CONTACT");
    case 40: return QStringLiteral("PROJECT");
    case 50: return QStringLiteral("TASK");
    case 70: return QStringLiteral("TASK_COMMENT");
    case 80: return QStringLiteral("NOTICE");
    case 90: return QStringLiteral("ACCOUNT");
    case 200: return QStringLiteral("ALL");
    case 210: return QStringLiteral("AUDIO");
    case 220: return QStringLiteral("AUDIO_LIST");
    case 230: return QStringLiteral("GUIDETIP");
    case 240: return QStringLiteral("DailyReview");
    case 300: return QStringLiteral("AVATAR");
    case 400: return QStringLiteral("GCAL_SYNC");
    default: return QString::number(itemType);
    }
}

// Makes an absent value visible in the log: null prints as "(null)", while an empty text prints as
// nothing.
QString orNullText(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

bool QVOperationLegacyUpgrade::onUpgradeOperationsDBBefore327(SQLite::Database &db)
{
    QVDBTransaction transaction(db);
    if (!QVLogProcessError(transaction.isActive()))
        return false;
    // Failing exits after the transaction has begun go through this, so that no added column or
    // copied row outlives a false answer.
    const auto fail = [&transaction] {
        transaction.rollback();
        return false;
    };

    // No value means the lookup itself failed, which must not be confused with a file that has no
    // such table: the first fails the upgrade, the second is a success with nothing to do.
    const std::optional<bool> hasOldTable = QVV2DBSchemaUpgrade::hasTable(db, kOldOperationTable);
    if (!QVLogProcessError(hasOldTable.has_value()))
        return fail();
    if (!*hasOldTable) {
        QVLogInfo(QStringLiteral("No pending changes to carry over: the file has no %1 table").arg(kOldOperationTable));
        return transaction.commit();
    }

    // Creations first, so that the server learns of each object before it learns of its changes.
    QList<Operation> operations;
    // Both queries append to the same list, and the list order decides the insert order. If the
    // table yields an update (100) of item A before its creation (1), the list still holds the
    // creation first.
    if (!findOperationsLogsBefore327(QStringLiteral("select * from zoperations where zoptype = 1"), db, operations)
        || !findOperationsLogsBefore327(QStringLiteral("select * from zoperations where zoptype != 1"), db,
                                        operations))
        return fail();
    if (operations.isEmpty())
        return transaction.commit();

    // The operation-log table of these files was made without the payload column.
    const std::optional<bool> hasPayloadColumn = QVV2DBSchemaUpgrade::hasColumn(db, kOperationLogTable, kPayloadColumn);
    // The column is added only after a lookup that succeeded and did not find it, since SQLite
    // refuses to add a column that already exists. A failed lookup leaves bRetCode false and ends
    // in the same exit as a failed ALTER.
    bool bRetCode = hasPayloadColumn.has_value();
    if (bRetCode && !*hasPayloadColumn)
        bRetCode = SQLiteManager::executeUpdate(db, QStringLiteral("ALTER TABLE ZOperationLogs ADD COLUMN zdata text"));
    if (!QVLogProcessError(bRetCode))
        return fail();

    for (const Operation &operation : std::as_const(operations)) {
        if (operation.uuid.isEmpty()) {
            // Nothing could ever replay a change without its item; it is left behind.
            QVLogAssert(QStringLiteral("QVOperation should has a uuid:%1").arg(description(operation)));
            QVLogError(QStringLiteral("[Error] save refused, a LocalItemOperation with Empty UUID:%1")
                           .arg(description(operation)));
            continue;
        }
        // The insert relies on the zdata column ensured above, because it names that column even
        // when the payload is null.
        bRetCode = appendOpLogToDB1_0(operation, db);
        // The whole copy is undone, so going on would only copy what is thrown away.
        if (!QVLogCheckError(bRetCode))
            return fail();
    }
    // The commit's own result is the answer, so a copy that could not be committed is not reported
    // as carried over.
    return transaction.commit();
}

bool QVOperationLegacyUpgrade::findOperationsLogsBefore327(const QString &sql, SQLite::Database &db,
                                                           QList<Operation> &operations)
{
    std::unique_ptr<QVResultSet> resultSet = SQLiteManager::executeQuery(db, sql);
    if (!QVLogProcessError(resultSet != nil))
        return false;
    // Looked up once for the whole result. Where the column is missing, relatedData stays null and
    // is later stored as an absent payload.
    const bool hasPayload = resultSet->columnIndexForName("ZDATA") >= 0;
    while (resultSet->next()) {
        Operation operation;
        operation.opType = resultSet->intForColumn("ZOPTYPE");
        operation.itemType = resultSet->intForColumn("ZITEMTYPE");
        operation.uuid = resultSet->stringForColumn("ZITEMID");
        operation.extraId = resultSet->stringForColumn("ZEXTRAID");
        if (hasPayload)
            operation.relatedData = resultSet->stringForColumn("ZDATA");
        // The older rows' own times are not kept.
        operation.created = QVDate::now();
        operations << operation;
    }
    // Tells the end of the rows from a read error. After an error the list may already hold some
    // rows, so the caller must discard it, as the upgrade does.
    return QVLogProcessError(!resultSet->failed());
}

// localId is not written: the table assigns the row id, which is why insert order matters to the
// later paging.
bool QVOperationLegacyUpgrade::appendOpLogToDB1_0(const Operation &operation, SQLite::Database &db)
{
    QVSQLError error;
    const bool bRetCode = SQLiteManager::executeUpdate(
        db,
        QStringLiteral("INSERT INTO ZOperationLogs (ZOPTYPE, ZITEMTYPE, ZITEMID, ZEXTRAID, ZCreated, zdata)      "
                       "VALUES (?,?,?,?,?,?)"),
        {operation.opType, operation.itemType, operation.uuid, operation.extraId, operation.created,
         operation.relatedData},
        &error);
    // The report is limited to errors that come from SQLite itself; any other failure still
    // reaches the caller through the false result.
    if (!bRetCode && error.isSQLiteError()) {
        QVReportLog(QStringLiteral("dioperation"),
                    QStringLiteral("appendOpLog, Err %1: %2").arg(QString::number(error.code), error.message),
                    description(operation));
    }
    return bRetCode;
}

std::optional<QList<QVOperationLegacyUpgrade::Operation>>
QVOperationLegacyUpgrade::findOperationsFromPk(qint64 firstPk, qint64 maxCount, SQLite::Database &db)
{
    // Pages start at a row id, not at an offset, so gaps do no harm. With ids 1, 2, 5 and 9 and a
    // maxCount of 2, firstPk 1 gives 1 and 2; continuing from the last localId plus one, 3, gives
    // 5 and 9.
    const QString sql = QStringLiteral("select * from ZOperationLogs where z_pk >= ? order by z_pk asc limit 0, ?");
    const QVDBReport report{QStringLiteral("database"),
                            [](const QVSQLError &error) {
                                return QStringLiteral("findOperationsFromPk, Err %1: %2")
                                    .arg(QString::number(error.code), error.message);
                            },
                            sql};
    QList<Operation> operations;
    const bool ok = QVDBTableAccess::query(
        sql, {firstPk, maxCount}, "results != nil", report,
        [&operations](const QVResultSet &row) {
            Operation operation;
            operation.localId = row.longLongIntForColumn("Z_PK");
            operation.opType = row.intForColumn("ZOPTYPE");
            operation.itemType = row.intForColumn("ZITEMTYPE");
            operation.uuid = row.stringForColumn("ZITEMID");
            operation.extraId = row.stringForColumn("ZEXTRAID");
            operation.created = row.dateForColumn("ZCREATED");
            // Carried over from the pending-change table of the oldest files.
            const QVColumn payload = row.column("zdata");
            if (payload.index >= 0)
                operation.relatedData = row.stringForColumn(payload);
            operations << operation;
        },
        &db);
    // Rows read before a failure are dropped, so a caller does not mistake a broken page for a
    // short last one.
    if (!ok)
        return std::nullopt;
    return operations;
}

QString QVOperationLegacyUpgrade::description(const Operation &operation)
{
    // The multi-argument arg() fills all places in one pass, so a "%1" inside a payload or id is
    // left as text.
    return QStringLiteral("{created:%1, itemtype:%2, optype:%3, uuid:%4, extraid:%5, relatedData:%6}")
        .arg(operation.created.description(), itemType2Str(operation.itemType), opType2Str(operation.opType),
             orNullText(operation.uuid), orNullText(operation.extraId), orNullText(operation.relatedData));
}
