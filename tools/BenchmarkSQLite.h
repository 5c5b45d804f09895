#pragma once

// What the store benchmarks share: the failure exit, timing, a bare SQLite connection for the
// baselines, fresh databases, copies of stored rows, the statements the store's connection ran,
// and the ratio lines they print. Header only; each benchmark is one program.

#include "BenchmarkFigures.h"

#include "QVDatabase.h"
#include "SQLiteManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace Benchmark {

inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

[[noreturn]] inline void fail(const QString &what)
{
    out() << "failed: " << what << "\n";
    out().flush();
    std::exit(1);
}

// A bare connection of our own to a database file.
struct BareConnection
{
    explicit BareConnection(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail(QStringLiteral("open %1").arg(path));
    }
    ~BareConnection() { sqlite3_close(db); }
    BareConnection(const BareConnection &) = delete;
    BareConnection &operator=(const BareConnection &) = delete;
    void exec(const char *sql) const
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_stmt *prepare(const QByteArray &sql) const
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
        return statement;
    }
    // Steps a prepared statement that returns no rows, then resets it.
    void stepOnce(sqlite3_stmt *statement) const
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(statement);
    }
    sqlite3 *db = nullptr;
};

// A fresh copy of the empty template database in a new folder.
inline QString freshTemplateCopy(const QTemporaryDir &root, const QString &name)
{
    const QString folder = root.filePath(name);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Quorva.sqlite"));
    if (!QFile::copy(QStringLiteral(":/database/Quorva.sqlite"), path))
        fail(QStringLiteral("copy the template"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The whole numbers given on the command line after the program's name, in order, each one
// missing taking its default; nothing when one is not above zero.
inline std::optional<std::vector<int>> positiveArguments(int argc, char *argv[], std::vector<int> values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (int(i) + 1 < argc)
            values[i] = QString::fromLocal8Bit(argv[i + 1]).toInt();
        if (values[i] <= 0)
            return std::nullopt;
    }
    return values;
}

// Opens a fresh user database as the store's connection; answers its path.
inline QString openStore(const QTemporaryDir &root, const QString &name)
{
    const QString folder = root.filePath(name);
    QDir().mkpath(folder);
    if (!QDir::setCurrent(folder) || !InitDB() || !SQLiteManager::sharedInstance().db())
        fail(QStringLiteral("open the store in %1").arg(folder));
    return QDir(folder).filePath(QStringLiteral("Quorva.sqlite"));
}

// Every stored row of one table (in row-id order), column by column without Z_PK, as SQLite
// values of their own, with the INSERT that stores such a row again.
struct StoredRows
{
    QByteArray insertSql;
    int columns = 0;
    std::vector<sqlite3_value *> values;
    StoredRows() = default;
    StoredRows(const StoredRows &) = delete;
    StoredRows &operator=(const StoredRows &) = delete;
    ~StoredRows()
    {
        for (sqlite3_value *value : values)
            sqlite3_value_free(value);
    }
    size_t rowCount() const { return columns ? values.size() / size_t(columns) : 0; }
    // Binds row `row` to an INSERT prepared from insertSql.
    void bind(sqlite3_stmt *statement, size_t row) const
    {
        for (int i = 0; i < columns; ++i)
            sqlite3_bind_value(statement, i + 1, values[row * size_t(columns) + size_t(i)]);
    }
};

// `where`: a condition narrowing the rows (none: every row).
inline void readStoredRows(const QString &path, const QByteArray &table, StoredRows &rows, const QByteArray &where = {})
{
    BareConnection connection(path);
    sqlite3_stmt *statement =
        connection.prepare("select * from " + table + (where.isEmpty() ? "" : " where " + where) + " order by Z_PK");
    rows.columns = sqlite3_column_count(statement) - 1;
    QByteArray names;
    QByteArray placeholders;
    for (int i = 1; i <= rows.columns; ++i) {
        names += (i > 1 ? ", " : "") + QByteArray(sqlite3_column_name(statement, i));
        placeholders += i > 1 ? ", ?" : "?";
    }
    rows.insertSql = "insert into " + table + " (" + names + ") values (" + placeholders + ")";
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 1; i <= rows.columns; ++i)
            rows.values.push_back(sqlite3_value_dup(sqlite3_column_value(statement, i)));
    }
    sqlite3_finalize(statement);
}

// Inserts the rows into the database at `path` with one prepared INSERT, in one transaction or
// committing after every `rowsPerCommit` rows, the baseline of the store's writes; answers the
// milliseconds it took.
inline double bareInsert(const BareConnection &connection, const StoredRows &rows,
                         size_t rowsPerCommit = std::numeric_limits<size_t>::max())
{
    QElapsedTimer timer;
    timer.start();
    connection.exec("begin exclusive transaction");
    sqlite3_stmt *statement = connection.prepare(rows.insertSql);
    for (size_t row = 0; row < rows.rowCount(); ++row) {
        if (row > 0 && row % rowsPerCommit == 0) {
            connection.exec("commit transaction");
            connection.exec("begin exclusive transaction");
        }
        rows.bind(statement, row);
        connection.stepOnce(statement);
    }
    sqlite3_finalize(statement);
    connection.exec("commit transaction");
    return milliseconds(timer);
}

inline double bareInsert(const QString &path, const StoredRows &rows,
                         size_t rowsPerCommit = std::numeric_limits<size_t>::max())
{
    const BareConnection connection(path);
    return bareInsert(connection, rows, rowsPerCommit);
}

// The statements the store's connection runs while traced, with their values written in.
inline QList<QByteArray> &traced()
{
    static QList<QByteArray> statements;
    return statements;
}

inline int traceStatement(unsigned, void *, void *statement, void *)
{
    if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement))) {
        traced() << QByteArray(sql);
        sqlite3_free(sql);
    }
    return 0;
}

inline void traceStore(bool on)
{
    sqlite3_trace_v2(SQLiteManager::sharedInstance().db()->getHandle(), on ? SQLITE_TRACE_STMT : 0,
                     on ? traceStatement : nullptr, nullptr);
}

// Steps the statement and reads every column of every row as SQLite hands it over.
inline double bareRead(const BareConnection &connection, const QByteArray &sql, int &rowCount)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = connection.prepare(sql);
    const int columns = sqlite3_column_count(statement);
    qint64 checksum = 0;
    rowCount = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rowCount;
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER: checksum += sqlite3_column_int64(statement, i); break;
            case SQLITE_FLOAT: checksum += qint64(sqlite3_column_double(statement, i)); break;
            case SQLITE_TEXT:
                checksum += sqlite3_column_text(statement, i)[0] + sqlite3_column_bytes(statement, i);
                break;
            case SQLITE_BLOB: checksum += sqlite3_column_bytes(statement, i); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(statement);
    const double elapsed = milliseconds(timer);
    if (checksum == 42)
        out() << "";
    return elapsed;
}

// Steps each statement and reads every column it selects; answers how many values it read.
inline qint64 readBare(const BareConnection &connection, const QList<QByteArray> &statements)
{
    qint64 values = 0;
    for (const QByteArray &sql : statements) {
        sqlite3_stmt *statement = connection.prepare(sql);
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                if (sqlite3_column_type(statement, i) == SQLITE_TEXT)
                    values += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                                                sqlite3_column_bytes(statement, i))
                                  .isEmpty()
                                  ? 0
                                  : 1;
                else
                    values += sqlite3_column_int64(statement, i) != 0;
            }
        }
        sqlite3_finalize(statement);
    }
    return values;
}

inline QString figure(double ms)
{
    return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

inline void printRatio(const QString &what, const std::vector<double> &ours, const std::vector<double> &bare)
{
    const RatioFigures ratios = ratioFigures(ours, bare);
    out() << QStringLiteral("%1: store %2, bare SQLite %3, ratio %4 (min %5, max %6)\n")
                 .arg(what, figure(median(ours)), figure(median(bare)), QString::number(ratios.median, 'f', 2),
                      QString::number(ratios.min, 'f', 2), QString::number(ratios.max, 'f', 2));
}

} // namespace Benchmark
