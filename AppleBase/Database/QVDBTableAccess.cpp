#include "QVDBTableAccess.h"

#include "QVLog.h"
#include "QVReportLog.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

namespace {

void reportWriteFailure(const QString &category, const QString &operation, const QVSQLError &error,
                        const QString &notes)
{
    if (error.isSQLiteError())
        QVReportLog(category, QStringLiteral("%1, %2, %3").arg(operation, QString::number(error.code), error.message),
                    notes);
}

} // namespace

QVDBTableAccess::QVDBTableAccess(const QString &owner, const QString &table, const QString &keyColumn,
                                 const QString &category, const QString &queryCategory)
    : m_owner(owner), m_table(table), m_keyColumn(keyColumn), m_category(category),
      m_queryCategory(queryCategory.isNull() ? category : queryCategory)
{
}

bool QVDBTableAccess::exists(const QString &key) const
{
    if (key.isEmpty()) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    return SQLiteManager::countWithSql(QStringLiteral("select count(*) from %1 where %2=?").arg(m_table, m_keyColumn),
                                       {key})
           > 0;
}

bool QVDBTableAccess::save(const QString &key, const nlohmann::json &parametersDictionary, const QString &operation,
                           const QString &notes) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    if (key.isEmpty()) {
        // A row without its key could never be found again; nothing is written.
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    const QString sql = exists(key)
                            ? SQLiteManager::sqlForUpdateOfTable(m_table, parametersDictionary, m_keyColumn)
                            : SQLiteManager::sqlForInsertOfTable(m_table, parametersDictionary);
    QVSQLError error;
    const bool bRetCode =
        !sql.isNull() && SQLiteManager::executeUpdateWithParameterDictionary(*db, sql, parametersDictionary, &error);
    if (!QVLogProcessError(bRetCode)) {
        reportWriteFailure(m_category, operation, error, notes);
        return false;
    }
    return true;
}

bool QVDBTableAccess::destroy(const QString &key, const QString &operation, const QString &notes) const
{
    if (key.isEmpty()) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    return executeUpdate(QStringLiteral("delete from %1 where %2=?").arg(m_table, m_keyColumn), {key}, operation,
                         notes);
}

bool QVDBTableAccess::executeUpdate(const QString &sql, const QList<QVSQLValue> &arguments, const QString &operation,
                                    const QString &notes) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    QVSQLError error;
    const bool bRetCode = SQLiteManager::executeUpdate(*db, sql, arguments, &error);
    if (!QVLogProcessError(bRetCode)) {
        reportWriteFailure(m_category, operation, error, notes);
        return false;
    }
    return true;
}

bool QVDBTableAccess::runQuery(const QString &operation, const QString &sql, const QList<QVSQLValue> &arguments,
                               const std::function<void(const QVResultSet &)> &eachRow) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    QVSQLError error;
    std::unique_ptr<QVResultSet> resultSet = SQLiteManager::executeQuery(*db, sql, arguments, &error);
    bool bRetCode = false;
    if (QVLogProcessError(resultSet != nil)) {
        while (resultSet->next())
            eachRow(*resultSet);
        error = resultSet->error();
        bRetCode = !resultSet->failed();
        QVLogProcessError(bRetCode);
    }
    if (!bRetCode && error.isSQLiteError())
        QVReportLog(m_queryCategory,
                    QStringLiteral("%1::%2, Err %3: %4").arg(m_owner, operation, QString::number(error.code), error.message),
                    sql);
    return bRetCode;
}

bool QVDBTableAccess::query(const QString &sql, const QList<QVSQLValue> &arguments,
                            const std::function<void(const QVResultSet &)> &eachRow) const
{
    return runQuery(QStringLiteral("query"), sql, arguments, eachRow);
}

qint32 QVDBTableAccess::queryIntValue(const QString &sql, const QList<QVSQLValue> &arguments) const
{
    return qint32(queryLonglongValue(sql, arguments));
}

qint64 QVDBTableAccess::queryLonglongValue(const QString &sql, const QList<QVSQLValue> &arguments) const
{
    qint64 value = 0;
    bool first = true;
    const bool ok = runQuery(QStringLiteral("queryIntegerValue"), sql, arguments, [&](const QVResultSet &row) {
        if (first)
            value = row.longLongIntForColumnIndex(0);
        first = false;
    });
    return ok ? value : 0;
}

QString QVDBTableAccess::queryStringValue(const QString &sql, const QList<QVSQLValue> &arguments) const
{
    QString value;
    bool first = true;
    const bool ok = runQuery(QStringLiteral("queryStringValue"), sql, arguments, [&](const QVResultSet &row) {
        if (first)
            value = row.stringForColumnIndex(0);
        first = false;
    });
    return ok ? value : QString();
}

QStringList QVDBTableAccess::queryStringArray(const QString &sql, const QList<QVSQLValue> &arguments) const
{
    QStringList values;
    const bool ok = runQuery(QStringLiteral("queryStringArray"), sql, arguments,
                             [&](const QVResultSet &row) { values << row.stringForColumnIndex(0); });
    return ok ? values : QStringList();
}
