#pragma once

#include "QVSQLError.h"
#include "QVSQLValue.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <functional>
#include <QMutex>
#include <memory>
#include <span>

#include <nlohmann/json_fwd.hpp>

namespace SQLite {
class Database;
}
class QVResultSet;
class QVSQLStatement;
class QVStatementCache;

// The missing object as the database layer's failed checks name it, so that
// `QVLogProcessError(db != nil)` logs the condition "db != nil".
inline constexpr std::nullptr_t nil = nullptr;

// Table names and the column-added notice, exported for observers.
extern const QString QVDatabaseTableTask;                      // "ZTask"
extern const QString QVDatabaseTableProject;                   // "ZProject"
extern const QString QVDatabaseTableAvatar;                    // "ZUserAvatars"
extern const QString QVDatabaseColumnDidChangedNotification;   // "com.quorva.database.columnChanged"
extern const QString QVDatabaseKeyTable;                       // user-info key of the table's name
extern const QString QVDatabaseKeyColumn;                      // user-info key of the column's name

// The process-wide owner of the one SQLite connection to the signed-in user's database, and the
// statement builders and runners that every table class uses.
//
// The connection is opened lazily by the first db() call after a path is recorded, read-write-
// create in serialized mode, with a 2-second busy wait; a new path replaces (and closes) the old
// connection, and a failed opening is tried again by the next call. Statements run on the shared
// connection are prepared once and kept by their text (QVStatementCache): a later run of the same
// text resets and binds the kept statement again. Each opening adds the tables and columns of the
// template that a file made from an earlier one lacks (QVAddMissingTemplateSchema); when that added
// the column zmedias to the task or project table and the table holds rows, it tells the
// column-added observer (table, column) before db() returns, task table first, so the observer
// may run statements itself (it queues the query that asks the service for the media links).
// The rows whose links that query is to bring are then marked as not having received them
// (zmedias_unreceived = 1, QVMediasAwaited::FromQuery): when the file gains the mark column with
// a query of the table's kind queued, every row the table holds.
//
// Every outside value reaches SQLite as a bound parameter: positional "?" parameters from a list
// of values, or named ":KEY" parameters from a parameter dictionary (a JSON object whose keys are
// the column names, which are also the parameter names). Only table and column names supplied by
// the code itself are pasted into statement text. No exception leaves this class: a failing
// statement answers its failure value, writes an "[ERROR]" line with SQLite's code and message
// and, when asked, hands that failure back in a QVSQLError.
class SQLiteManager
{
public:
    static SQLiteManager &sharedInstance();

    QString databaseFilepath() const { return m_databaseFilepath; }
    void setDatabaseFilepath(const QString &path) { m_databaseFilepath = path; }

    // The open connection for databaseFilepath, or nullptr when no path is recorded or the file
    // cannot be opened.
    SQLite::Database *db();
    // Forgets the path and closes the connection (sign-out, or before another user's store opens).
    void closeDatabase();

    // Column maintenance on the shared connection. Names are pasted into the statement text.
    static bool hasTable(SQLite::Database &db, const QString &table);   // in the main schema
    quint32 rowCountInTable(const QString &table);   // every row, soft-deleted ones too; 0 on failure
    bool databaseHasColumn(const QString &column, const QString &table);
    // Adds the column; false for an empty name, a column the table already has, or a failure.
    bool databaseAddColumn(const QString &column, const QString &type, const QString &table);
    // Adds the column and, when that worked and the table holds rows, posts
    // QVDatabaseColumnDidChangedNotification synchronously on the calling thread, with the table
    // and column under QVDatabaseKeyTable and QVDatabaseKeyColumn.
    bool databaseAddAndNotifiyColumn(const QString &column, const QString &type, const QString &table);
    // The notification alone, for a column added by other means (when the table holds rows).
    void notifyColumnAdded(const QString &column, const QString &table);

    // Statement builders.
    // The first column of the first row read as a 32-bit integer; 0 without a row or on failure.
    static qint64 countWithSql(const QString &sql, const QList<QVSQLValue> &arguments = {});
    // "insert into T (K1, K2) values (:K1, :K2)" in the dictionary's key order.
    static QString sqlForInsertOfTable(const QString &table, const nlohmann::json &parametersDictionary);
    // "update T set K1=:K1, K2=:K2 where ID=:ID"; a null text (and an "[Assert]" line) for an
    // empty identifier key.
    static QString sqlForUpdateOfTable(const QString &table, const nlohmann::json &parametersDictionary,
                                       const QString &identifierKey);
    // The task table's update: ZREPEATNO is never set; a repeat instance is matched by key and
    // repeat number, the task itself by key and an empty or NULL repeat number.
    static QString sqlForUpdateOfTaskWithTablename(const QString &table, const nlohmann::json &parametersDictionary,
                                                   const QString &identifierKey, bool isRepeatInstance);

    // Statement runners on a given connection (the shared one, or another such as the older
    // database's). A statement whose parameters do not all get a value fails without running.
    static bool executeUpdate(SQLite::Database &db, const QString &sql, const QList<QVSQLValue> &arguments = {},
                              QVSQLError *error = nullptr);
    static bool executeUpdateWithValues(SQLite::Database &db, const QString &sql, std::span<const QVSQLValue> values,
                                        QVSQLError *error = nullptr);
    // Named parameters: each ":KEY" of the statement takes the dictionary's entry KEY (compared
    // with its case); entries the statement does not name are not bound.
    static bool executeUpdateWithParameterDictionary(SQLite::Database &db, const QString &sql,
                                                     const nlohmann::json &parametersDictionary,
                                                     QVSQLError *error = nullptr);
    // The prepared and bound query, not yet stepped; nullptr when it cannot be run.
    static std::unique_ptr<QVResultSet> executeQuery(SQLite::Database &db, const QString &sql,
                                                     const QList<QVSQLValue> &arguments = {},
                                                     QVSQLError *error = nullptr);
    // Whether the connection is inside a transaction.
    static bool isInTransaction(SQLite::Database &db);
    // The failure SQLite reports on the connection right now (a transaction that could not begin
    // or end), or none when its last call succeeded.
    static QVSQLError connectionError(SQLite::Database &db);

    // The statement of `sql` for one run, not yet bound: on the shared connection a kept one when
    // the same text ran before, else newly prepared (and kept after its run). nullptr, with
    // SQLite's failure in `error` and an "[ERROR]" line, when it cannot be prepared.
    static std::unique_ptr<QVSQLStatement> prepareStatement(SQLite::Database &db, const QString &sql,
                                                            QVSQLError &error);
    // Finalizes the kept statements of the shared connection (done by itself when a column is
    // added and when the connection closes).
    void clearStatementCache();
    // How many statements the shared connection keeps now.
    int cachedStatementCount();

private:
    SQLiteManager();
    ~SQLiteManager();

    void closeConnection();
    std::shared_ptr<QVStatementCache> statementCacheFor(SQLite::Database &db);
    // Marks the rows of the task or project table whose media links a queued query is to bring.
    static bool markUnreceivedMedias(SQLite::Database &db, const QString &table);

    QString m_databaseFilepath;
    QString m_openedPath;
    std::unique_ptr<SQLite::Database> m_dbInstance;
    QMutex m_cacheMutex;   // guards m_statementCache, which other threads read
    std::shared_ptr<QVStatementCache> m_statementCache;
};
