#include "SQLiteManager.h"

#include "QVDBTableAccess.h"
#include "QVDuplicateRows.h"

#include "QVNotificationCenter.h"

#include "QVLog.h"
#include "QVResultSet.h"
#include "QVSQLStatement.h"
#include "QVStoreTemplate.h"
#include "QVTypeChecked.h"

#include <QFile>
#include <QMutexLocker>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

using nlohmann::json;

const QString QVDatabaseTableTask = QStringLiteral("ZTask");
const QString QVDatabaseTableProject = QStringLiteral("ZProject");
const QString QVDatabaseTableAvatar = QStringLiteral("ZUserAvatars");
const QString QVDatabaseColumnDidChangedNotification = QStringLiteral("com.quorva.database.columnChanged");
const QString QVDatabaseKeyTable = QStringLiteral("com.quorva.database.key.table");
const QString QVDatabaseKeyColumn = QStringLiteral("com.quorva.databse.key.column");

namespace {

constexpr int kBusyTimeoutMilliseconds = 2000;

const QString kMediasUnreceived = QStringLiteral("zmedias_unreceived");

void logFailure(const QString &sql, const QVSQLError &error)
{
    QVLogError(QStringLiteral("DB Error: %1 \"%2\" in \"%3\"").arg(QString::number(error.code), error.message, sql));
}

// A statement of `sql` for one run, bound by `bind`; nullptr, with the failure in `error` and an
// "[ERROR]" line, when preparing or binding fails. `bind` answers the number of distinct
// parameters it bound, which must cover every parameter of the statement.
std::unique_ptr<QVSQLStatement> prepare(SQLite::Database &db, const QString &sql,
                                        const std::function<int(QVSQLStatement &)> &bind, QVSQLError &error)
{
    error = {};
    std::unique_ptr<QVSQLStatement> statement = SQLiteManager::prepareStatement(db, sql, error);
    if (!statement)
        return nullptr;
    const int bound = bind(*statement);
    if (statement->error().isSet()) {
        error = statement->error();
        logFailure(sql, error);
        return nullptr;
    }
    const int expected = statement->parameterCount();
    if (bound != expected) {
        error = {0, QStringLiteral("the bind count (%1) is not correct for the # of variables in the query (%2)")
                        .arg(QString::number(bound), QString::number(expected))};
        logFailure(sql, error);
        return nullptr;
    }
    return statement;
}

std::function<int(QVSQLStatement &)> positionalBinder(std::span<const QVSQLValue> arguments)
{
    return [arguments](QVSQLStatement &statement) {
        // More arguments than parameters never binds; fewer leaves a parameter without a value.
        if (qsizetype(arguments.size()) > statement.parameterCount())
            return int(arguments.size());
        statement.bindAll(arguments);
        return int(arguments.size());
    };
}

bool step(QVSQLStatement &statement, const QString &sql, QVSQLError &error)
{
    if (statement.run())
        return true;
    error = statement.error();
    logFailure(sql, error);
    return false;
}

QStringList keysOf(const json &dict)
{
    QStringList keys;
    if (dict.is_object()) {
        for (auto it = dict.begin(); it != dict.end(); ++it)
            keys << fromStdString(it.key());
    }
    return keys;
}

QString updateSetList(const QStringList &keys, const QString &skippedKey)
{
    QString sql;
    bool first = true;
    for (const QString &key : keys) {
        if (!skippedKey.isNull() && key == skippedKey)
            continue;
        sql += (first ? QStringLiteral("%1=:%1") : QStringLiteral(", %1=:%1")).arg(key);
        first = false;
    }
    return sql;
}

} // namespace

SQLiteManager &SQLiteManager::sharedInstance()
{
    static SQLiteManager manager;
    return manager;
}

SQLiteManager::SQLiteManager() = default;

SQLiteManager::~SQLiteManager()
{
    closeConnection();
}

SQLite::Database *SQLiteManager::db()
{
    if (m_databaseFilepath.isNull())
        return nullptr;
    if (m_dbInstance && m_openedPath == m_databaseFilepath)
        return m_dbInstance.get();

    // The kept statements go first: a connection with statements left cannot close.
    closeConnection();
    try {
        m_dbInstance = std::make_unique<SQLite::Database>(
            QFile::encodeName(m_databaseFilepath).toStdString(),
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, kBusyTimeoutMilliseconds);
    } catch (const std::exception &e) {
        QVLogError(QStringLiteral("cannot open database %1: %2").arg(m_databaseFilepath, QString::fromUtf8(e.what())));
        m_dbInstance.reset();
        return nullptr;
    }
    m_openedPath = m_databaseFilepath;
    {
        QMutexLocker lock(&m_cacheMutex);
        m_statementCache = std::make_shared<QVStatementCache>(m_dbInstance->getHandle());
    }
    // Temporary storage in memory: above all the journal of a savepoint inside a transaction,
    // which otherwise goes to a temporary file once past 64 KiB and then costs a write call for
    // every page each later savepoint touches (the applier opens one per downloaded object). Run
    // once, so not kept among the statements.
    if (sqlite3_exec(m_dbInstance->getHandle(), "pragma temp_store = memory", nullptr, nullptr, nullptr) != SQLITE_OK)
        QVLogWarning(QStringLiteral("temporary storage stays in files: %1")
                         .arg(QString::fromUtf8(sqlite3_errmsg(m_dbInstance->getHandle()))));

    // Files made from older templates lack the media links column; the task table is handled
    // first. A file without the table gets it whole, the column with it, from the template. The
    // rest of the template goes in first (the operation log's token among it), so that the
    // column-added observer can queue the query that brings the links.
    QStringList withoutMedias;
    QStringList withoutMarks;
    for (const QString &table : {QVDatabaseTableTask, QVDatabaseTableProject}) {
        if (!hasTable(*m_dbInstance, table))
            continue;
        const bool hasMedias = databaseHasColumn(QStringLiteral("zmedias"), table);
        if (!hasMedias)
            withoutMedias << table;
        if (!hasMedias || !databaseHasColumn(kMediasUnreceived, table))
            withoutMarks << table;
    }
    // The tables and columns of the template that a file from an earlier one lacks.
    QVAddMissingTemplateSchema(*m_dbInstance);
    for (const QString &table : std::as_const(withoutMedias)) {
        if (databaseHasColumn(QStringLiteral("zmedias"), table))
            notifyColumnAdded(QStringLiteral("zmedias"), table);
    }
    // The rows of such a table await the links the queued query brings: those stored before the
    // column was added, and those an earlier version stored after it, before it marked rows (the
    // links it kept may be only those the user added while the query was queued).
    for (const QString &table : std::as_const(withoutMarks)) {
        if (databaseHasColumn(kMediasUnreceived, table))
            markUnreceivedMedias(*m_dbInstance, table);
    }
    // Copies of a row that an earlier version stored are folded into one before anything reads.
    // Its statements run once a connection, so they are not kept.
    QVRemoveDuplicateRows(*m_dbInstance);
    clearStatementCache();
    return m_dbInstance.get();
}

void SQLiteManager::closeDatabase()
{
    m_databaseFilepath.clear();
    closeConnection();
}

void SQLiteManager::closeConnection()
{
    std::shared_ptr<QVStatementCache> cache;
    {
        QMutexLocker lock(&m_cacheMutex);
        cache.swap(m_statementCache);
    }
    if (cache)
        cache->clear();
    // Releasing the connection closes it.
    m_dbInstance.reset();
    m_openedPath.clear();
}

std::shared_ptr<QVStatementCache> SQLiteManager::statementCacheFor(SQLite::Database &db)
{
    QMutexLocker lock(&m_cacheMutex);
    if (m_statementCache && m_statementCache->connection() == db.getHandle())
        return m_statementCache;
    return nullptr;
}

void SQLiteManager::clearStatementCache()
{
    QMutexLocker lock(&m_cacheMutex);
    if (m_statementCache)
        m_statementCache->clear();
}

int SQLiteManager::cachedStatementCount()
{
    QMutexLocker lock(&m_cacheMutex);
    return m_statementCache ? m_statementCache->size() : 0;
}

std::unique_ptr<QVSQLStatement> SQLiteManager::prepareStatement(SQLite::Database &db, const QString &sql,
                                                                QVSQLError &error)
{
    error = {};
    std::shared_ptr<QVStatementCache> cache = sharedInstance().statementCacheFor(db);
    if (cache) {
        if (sqlite3_stmt *kept = cache->take(sql))
            return std::make_unique<QVSQLStatement>(kept, sql, std::move(cache));
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int resultCode = sqlite3_prepare_v3(db.getHandle(), text.constData(), int(text.size()),
                                              cache ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
    if (resultCode != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        error = resultCode != SQLITE_OK
                    ? QVSQLError{resultCode, QString::fromUtf8(sqlite3_errmsg(db.getHandle()))}
                    : QVSQLError{SQLITE_MISUSE, QStringLiteral("not an SQL statement")};
        logFailure(sql, error);
        return nullptr;
    }
    return std::make_unique<QVSQLStatement>(statement, sql, std::move(cache));
}

bool SQLiteManager::hasTable(SQLite::Database &db, const QString &table)
{
    std::unique_ptr<QVResultSet> rows = executeQuery(
        db, QStringLiteral("select 1 from main.sqlite_master where type = 'table' and upper(name) = upper(?)"), {table});
    return rows && rows->next();
}

quint32 SQLiteManager::rowCountInTable(const QString &table)
{
    return quint32(countWithSql(QStringLiteral("select count(*) from %1").arg(table)));
}

bool SQLiteManager::databaseHasColumn(const QString &column, const QString &table)
{
    SQLite::Database *database = db();
    if (!database)
        return false;
    // Preparing is enough: a missing column or table makes it fail.
    const QByteArray sql = QStringLiteral("SELECT %1 from %2").arg(column, table).toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int resultCode =
        sqlite3_prepare_v2(database->getHandle(), sql.constData(), int(sql.size()), &statement, nullptr);
    const bool found = resultCode == SQLITE_OK && statement && sqlite3_column_count(statement) > 0;
    sqlite3_finalize(statement);
    return found;
}

bool SQLiteManager::databaseAddColumn(const QString &column, const QString &type, const QString &table)
{
    if (column.isEmpty() || databaseHasColumn(column, table))
        return false;
    SQLite::Database *database = db();
    if (!database)
        return false;
    const bool added =
        executeUpdate(*database, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(table, column, type));
    // Kept statements were compiled for the old columns ("select *" among them).
    if (added)
        clearStatementCache();
    return added;
}

bool SQLiteManager::databaseAddAndNotifiyColumn(const QString &column, const QString &type, const QString &table)
{
    const bool added = databaseAddColumn(column, type, table);
    if (added)
        notifyColumnAdded(column, table);
    return added;
}

void SQLiteManager::notifyColumnAdded(const QString &column, const QString &table)
{
    if (rowCountInTable(table) != 0) {
        QVNotificationCenter::defaultCenter().post(QVDatabaseColumnDidChangedNotification,
                                                   {{QVDatabaseKeyTable, table}, {QVDatabaseKeyColumn, column}});
    }
}

bool SQLiteManager::markUnreceivedMedias(SQLite::Database &db, const QString &table)
{
    // The query the column-added observer queues for the table's kind: operation 1000 (find) of
    // item type 50 (task) or 40 (project).
    const qint32 itemType = table.compare(QVDatabaseTableTask, Qt::CaseInsensitive) == 0 ? 50 : 40;
    return executeUpdate(db,
                         QStringLiteral("update %1 set %2 = ? where exists (select 1 from "
                                        "ZOperationLogs where ZOPTYPE = 1000 and ZITEMTYPE = ?)")
                             .arg(table, kMediasUnreceived),
                         {qint32(QVMediasAwaited::FromQuery), itemType});
}

qint64 SQLiteManager::countWithSql(const QString &sql, const QList<QVSQLValue> &arguments)
{
    SQLite::Database *database = sharedInstance().db();
    if (!QVLogProcessError(database != nil))
        return 0;
    std::unique_ptr<QVResultSet> resultSet = executeQuery(*database, sql, arguments);
    if (!resultSet || !resultSet->next())
        return 0;
    return resultSet->intForColumnIndex(0);
}

QString SQLiteManager::sqlForInsertOfTable(const QString &table, const json &parametersDictionary)
{
    // The keys are taken once, so the n-th column and the n-th parameter name the same key.
    const QStringList keys = keysOf(parametersDictionary);
    QString columns;
    QString values;
    for (int i = 0; i < keys.size(); ++i) {
        columns += (i == 0 ? QStringLiteral("%1") : QStringLiteral(", %1")).arg(keys.at(i));
        values += (i == 0 ? QStringLiteral(":%1") : QStringLiteral(", :%1")).arg(keys.at(i));
    }
    return QStringLiteral("insert into %1 (").arg(table) + columns + QStringLiteral(") values (") + values
           + QStringLiteral(")");
}

QString SQLiteManager::sqlForUpdateOfTable(const QString &table, const json &parametersDictionary,
                                           const QString &identifierKey)
{
    if (identifierKey.isEmpty()) {
        QVLogAssert(QStringLiteral("Empty identifierKey"));
        return {};
    }
    return QStringLiteral("update %1 set ").arg(table) + updateSetList(keysOf(parametersDictionary), QString())
           + QStringLiteral(" where %1=:%1").arg(identifierKey);
}

QString SQLiteManager::sqlForUpdateOfTaskWithTablename(const QString &table, const json &parametersDictionary,
                                                       const QString &identifierKey, bool isRepeatInstance)
{
    if (identifierKey.isEmpty()) {
        QVLogAssert(QStringLiteral("Empty identifierKey"));
        return {};
    }
    const QString repeatNoKey = QStringLiteral("ZREPEATNO");
    QString sql = QStringLiteral("update %1 set ").arg(table)
                  + updateSetList(keysOf(parametersDictionary), repeatNoKey);
    if (isRepeatInstance)
        sql += QStringLiteral(" where %1=:%1 and %2=:%2").arg(identifierKey, repeatNoKey);
    else
        sql += QStringLiteral(" where %1=:%1 and (zrepeatno is null or zrepeatno = '')").arg(identifierKey);
    return sql;
}

bool SQLiteManager::executeUpdate(SQLite::Database &db, const QString &sql, const QList<QVSQLValue> &arguments,
                                  QVSQLError *error)
{
    return executeUpdateWithValues(db, sql, std::span<const QVSQLValue>(arguments.constData(), size_t(arguments.size())),
                                   error);
}

bool SQLiteManager::executeUpdateWithValues(SQLite::Database &db, const QString &sql,
                                            std::span<const QVSQLValue> arguments, QVSQLError *error)
{
    QVSQLError failure;
    std::unique_ptr<QVSQLStatement> statement = prepare(db, sql, positionalBinder(arguments), failure);
    const bool ok = statement && step(*statement, sql, failure);
    if (error)
        *error = failure;
    return ok;
}

bool SQLiteManager::executeUpdateWithParameterDictionary(SQLite::Database &db, const QString &sql,
                                                         const json &parametersDictionary, QVSQLError *error)
{
    const auto binder = [&parametersDictionary](QVSQLStatement &statement) {
        QSet<int> bound;
        if (!parametersDictionary.is_object())
            return 0;
        for (auto it = parametersDictionary.begin(); it != parametersDictionary.end(); ++it) {
            const int index = statement.parameterIndex((":" + it.key()).c_str());
            if (index <= 0)
                continue;   // not named by this statement
            if (!statement.bind(index, QVSQLValue::fromJson(it.value())))
                break;
            bound.insert(index);
        }
        return int(bound.size());
    };
    QVSQLError failure;
    std::unique_ptr<QVSQLStatement> statement = prepare(db, sql, binder, failure);
    const bool ok = statement && step(*statement, sql, failure);
    if (error)
        *error = failure;
    return ok;
}

std::unique_ptr<QVResultSet> SQLiteManager::executeQuery(SQLite::Database &db, const QString &sql,
                                                         const QList<QVSQLValue> &arguments, QVSQLError *error)
{
    QVSQLError failure;
    std::unique_ptr<QVSQLStatement> statement = prepare(
        db, sql, positionalBinder(std::span<const QVSQLValue>(arguments.constData(), size_t(arguments.size()))),
        failure);
    if (error)
        *error = failure;
    if (!statement)
        return nullptr;
    return std::unique_ptr<QVResultSet>(new QVResultSet(std::move(statement), sql));
}

bool SQLiteManager::isInTransaction(SQLite::Database &db)
{
    return sqlite3_get_autocommit(db.getHandle()) == 0;
}

QVSQLError SQLiteManager::connectionError(SQLite::Database &db)
{
    const int code = db.getErrorCode();
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE)
        return {};
    return {code, QString::fromUtf8(db.getErrorMsg())};
}
