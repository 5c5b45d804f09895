#pragma once

#include "QVDate.h"
#include "QVSQLError.h"
#include "QVSQLValue.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QVSQLStatement;

// A column of a query resolved once by name (QVResultSet::column), read on every row by position.
struct QVColumn
{
    int index = -1;             // -1 when the query has no such column
    const char *name = nullptr;
};

// The rows of one query, stepped with next() and read by column name (compared without regard to
// case, as SQLite names columns) with the getter that matches the column's stored type. Made by
// SQLiteManager::executeQuery; it lives no longer than the operation that ran the query, and hands
// its statement back to the connection's cache when it goes. A failing step ends the rows and
// leaves its failure in error(). Readers of many rows resolve their columns once, at the first
// row, with column() and read through the resolved columns; names are looked up again after the
// first step, when SQLite may have compiled a kept statement anew for a changed schema.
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
    // The column of that name, resolved once so that readers of many rows skip the look-up.
    QVColumn column(const char *name) const { return {columnIndexForName(name), name}; }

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

    // The same for a resolved column; a column the query lacks logs the same warning.
    bool columnIsNull(const QVColumn &column) const;
    QString stringForColumn(const QVColumn &column) const;
    QVDate dateForColumn(const QVColumn &column) const;
    qint32 intForColumn(const QVColumn &column) const;
    qint64 longLongIntForColumn(const QVColumn &column) const;
    quint64 unsignedLongLongIntForColumn(const QVColumn &column) const;
    bool boolForColumn(const QVColumn &column) const;
    QVSQLValue objectForColumn(const QVColumn &column) const;

    // The same by column position, for single-column queries.
    QVSQLValue objectForColumnIndex(int index) const;
    QString stringForColumnIndex(int index) const;
    qint32 intForColumnIndex(int index) const;
    qint64 longLongIntForColumnIndex(int index) const;

private:
    friend class SQLiteManager;
    QVResultSet(std::unique_ptr<QVSQLStatement> statement, const QString &sql);

    void resolveColumns() const;
    int indexOrWarn(const char *name) const;
    int indexOrWarn(const QVColumn &column) const;
    int storedType(int index) const;   // SQLITE_NULL for no row or a bad position
    QVDate dateForColumnIndex(int index) const;
    double doubleForColumnIndex(int index) const;
    double doubleOfStoredType(int type, int index) const;   // as doubleForColumnIndex, the type known

    std::unique_ptr<QVSQLStatement> m_statement;
    QString m_sql;
    int m_columnCount = 0;
    mutable bool m_resolved = false;   // names are looked up on first need
    // Column positions by name, found through a hash of the name without regard to case (as
    // SQLite names columns), so a look-up allocates nothing.
    struct NameSlot
    {
        QByteArray name;
        int index = -1;
    };
    mutable std::vector<NameSlot> m_slots;
    bool m_hasRow = false;
    bool m_stepped = false;
    QVSQLError m_error;
};
