/*
 * Keeps the outcome of sync passes in zerror through the shared connection. Both writers count the
 * matching rows first and then update or insert, so repeating a call refreshes a row instead of
 * adding another. A clean pass stamps the marker row and removes the item rows; a failed item
 * leaves the marker as it was, so a read can return both. Without an open database the writers
 * answer false and the read gives an empty list.
 */
#include "QVErrorLog.h"

#include "QVResultSet.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>
#include <optional>

namespace {

constexpr qint32 kSuccessKind = 0;

// The first column of the first row as an integer; none when there is no connection or the
// query fails.
std::optional<qint64> count(SQLite::Database &db, const QString &sql, const QList<QVSQLValue> &arguments)
{
    std::unique_ptr<QVResultSet> resultSet = SQLiteManager::executeQuery(db, sql, arguments);
    if (!resultSet)
        return std::nullopt;
    // A result without rows counts as 0. The failed() check below tells that case from a broken
    // read, which must not pass for "no row yet" and lead to an insert.
    const qint64 value = resultSet->next() ? resultSet->longLongIntForColumnIndex(0) : 0;
    if (resultSet->failed())
        return std::nullopt;
    return value;
}

} // namespace

bool QVErrorLog::logSuccess()
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!db)
        return false;
    const std::optional<qint64> markers =
        count(*db, QStringLiteral("select count(*) cnt from zerror where ZItemType = ?"), {kSuccessKind});
    if (!markers)
        return false;
    const QVDate now = QVDate::now();
    // With rows of kinds 0, 2 and 3 the count is 1, so the marker is updated here, and the delete
    // below then takes the other two rows.
    const bool marked =
        *markers > 0
            ? SQLiteManager::executeUpdate(*db, QStringLiteral("update zerror set ZCreated = ? where ZItemType = ?"),
                                           {now, kSuccessKind})
            : SQLiteManager::executeUpdate(*db, QStringLiteral("insert into zerror(ZItemType, ZCreated) values(?, ?)"),
                                           {kSuccessKind, now});
    const bool cleared =
        SQLiteManager::executeUpdate(*db, QStringLiteral("delete from zerror where ZItemType != ?"), {kSuccessKind});
    return marked && cleared;
}

bool QVErrorLog::logItem(const QString &itemId, const QString &extraId, qint32 itemType, const QString &errorCode)
{
    if (itemId.isEmpty())
        return false;
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!db)
        return false;
    // In SQL, "ZExtraId = NULL" matches no row, so a missing extra id needs its own "is null"
    // statements. Without them the count would stay 0 and a repeated failure of the same item
    // would add a row every time.
    const bool hasExtra = !extraId.isEmpty();
    const std::optional<qint64> rows =
        hasExtra ? count(*db,
                         QStringLiteral("select count(*) from zerror where ZItemType = ? and ZItemId = ? and ZExtraId = ?"),
                         {itemType, itemId, extraId})
                 : count(*db,
                         QStringLiteral("select count(*) from zerror where ZItemType = ? and ZItemId = ? and ZExtraId is null"),
                         {itemType, itemId});
    if (!rows)
        return false;
    const QVDate now = QVDate::now();
    if (*rows > 0) {
        if (hasExtra)
            return SQLiteManager::executeUpdate(
                *db,
                QStringLiteral("update zerror set ZErrorCode = ?, ZCreated = ? where ZItemType = ? and ZItemId = ? and ZExtraId = ?"),
                {errorCode, now, itemType, itemId, extraId});
        return SQLiteManager::executeUpdate(
            *db,
            QStringLiteral("update zerror set ZErrorCode = ?, ZCreated = ? where ZItemType = ? and ZItemId = ? and ZExtraId is null"),
            {errorCode, now, itemType, itemId});
    }
    // An empty extra id has to go in as NULL, not as an empty text, or the "is null" lookup above
    // would miss this row at the next failure.
    return SQLiteManager::executeUpdate(
        *db,
        QStringLiteral("insert into zerror(ZItemType, ZItemId, ZExtraId, ZErrorCode, ZCreated) values(?, ?, ?, ?, ?)"),
        {itemType, itemId, hasExtra ? QVSQLValue(extraId) : QVSQLValue(), errorCode, now});
}

QList<QVErrorLog> QVErrorLog::findAll()
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!db)
        return {};
    std::unique_ptr<QVResultSet> resultSet =
        SQLiteManager::executeQuery(*db, QStringLiteral("select * from zerror order by zcreated desc"));
    if (!resultSet)
        return {};
    QList<QVErrorLog> logs;
    while (resultSet->next()) {
        QVErrorLog log;
        log.setPk(resultSet->longLongIntForColumn("Z_PK"));
        log.setItemType(resultSet->intForColumn("ZItemType"));
        log.setItemRemoteId(resultSet->stringForColumn("ZItemId"));
        log.setItemExtraId(resultSet->stringForColumn("ZExtraId"));
        log.setErrorCode(resultSet->stringForColumn("ZErrorCode"));
        log.setCreated(resultSet->dateForColumn("ZCreated"));
        logs << log;
    }
    // A read that breaks off midway drops the rows gathered so far, so a partial list is not taken
    // for the whole log.
    if (resultSet->failed())
        return {};
    return logs;
}
