#pragma once

#include "QVDate.h"
#include "QVSQLError.h"
#include "QVSQLValue.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

namespace SQLite {
class Statement;
}

// The rows of one query, stepped with next() and read by column name (compared without regard to
// case, as SQLite names columns) with the getter that matches the column's stored type. Made by
// SQLiteManager::executeQuery; it lives no longer than the operation that ran the query. A
// failing step ends the rows and leaves its failure in error().
//
//   std::unique_ptr<QVResultSet> resultSet = SQLiteManager::executeQuery(*db, sql, {uuid}, &error);
//   while (resultSet && resultSet->next())
//       titles << resultSet->stringForColumn("ZTITLE");
class QVResultSet
{
public:
    ~QVResultSet();
    QVResultSet(const QVResultSet &) = delete;
    QVResultSet &operator=(const QVResultSet &) = delete;

    // Steps to the next row: false after the last row and when the step fails (see error()).
    bool next();
    const QVSQLError &error() const { return m_error; }
    bool failed() const { return m_error.isSet(); }

    int columnCount() const;
    int columnIndexForName(const char *name) const;   // -1 when the query has no such column

    // Getters of the current row by column name. A name the query lacks logs a warning and reads
    // as NULL.
    bool columnIsNull(const char *name) const;
    QString stringForColumn(const char *name) const;              // null for NULL
    QVDate dateForColumn(const char *name) const;                  // none for NULL, else REAL seconds
    qint32 intForColumn(const char *name) const;                   // 0 for NULL
    qint64 longLongIntForColumn(const char *name) const;           // 0 for NULL
    quint64 unsignedLongLongIntForColumn(const char *name) const;  // the INTEGER's 64 bits; 0 for NULL
    bool boolForColumn(const char *name) const;                    // true for an integer other than 0
    double doubleForColumn(const char *name) const;                // 0 for NULL
    QByteArray dataForColumn(const char *name) const;              // null for NULL
    QVSQLValue objectForColumn(const char *name) const;            // the value in its stored type

    // The same by column position, for single-column queries.
    QVSQLValue objectForColumnIndex(int index) const;
    QString stringForColumnIndex(int index) const;
    qint32 intForColumnIndex(int index) const;
    qint64 longLongIntForColumnIndex(int index) const;

private:
    friend class SQLiteManager;
    QVResultSet(std::unique_ptr<SQLite::Statement> statement, const QString &sql);

    int indexOrWarn(const char *name) const;

    std::unique_ptr<SQLite::Statement> m_statement;
    QString m_sql;
    QHash<QByteArray, int> m_columns;   // lower-case name → position
    bool m_hasRow = false;
    QVSQLError m_error;
};
