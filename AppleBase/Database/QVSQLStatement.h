#pragma once

#include "QVSQLError.h"
#include "QVSQLValue.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QHash>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The prepared statements of one connection, kept by their statement text so that a statement
// run again is reset and bound anew instead of being compiled again. A statement is taken out
// while it runs and put back when its run ends, so a statement in use is never handed out twice
// (a nested run of the same text prepares a second one, which is kept too when the first is back
// already, or finalized). Thread-safe; SQLite's serialized mode guards the connection itself.
//
// clear() finalizes every kept statement and makes the cache refuse statements handed back later:
// it is called before the connection closes and when its schema changes.
class QVStatementCache
{
public:
    explicit QVStatementCache(sqlite3 *db) : m_db(db) {}
    ~QVStatementCache();
    QVStatementCache(const QVStatementCache &) = delete;
    QVStatementCache &operator=(const QVStatementCache &) = delete;

    sqlite3 *connection() const { return m_db; }
    // A kept statement of that text, or nullptr; the caller owns it until it gives it back.
    sqlite3_stmt *take(const QString &sql);
    // Keeps a reset statement for the next run of its text, or finalizes it.
    void giveBack(const QString &sql, sqlite3_stmt *statement, quint64 generation);
    void clear();
    quint64 generation() const;
    int size() const;

    // How many statements are kept at most; beyond that, statements handed back are finalized.
    static constexpr int maxStatements = 256;

private:
    // A statement text as the key of the kept statements. Its hash reads the length and the ends
    // of the text only, so that long statements run often are not read whole for every run; equal
    // hashes are told apart by comparing the whole texts.
    struct Key
    {
        QString text;
        friend bool operator==(const Key &a, const Key &b) { return a.text == b.text; }
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            const QStringView text(key.text);
            constexpr qsizetype edge = 48;
            if (text.size() <= 2 * edge)
                return ::qHash(text, seed);
            return qHashMulti(seed, text.size(), text.first(edge), text.last(edge));
        }
    };

    sqlite3 *m_db;
    mutable QMutex m_mutex;
    QHash<Key, sqlite3_stmt *> m_idle;
    std::atomic<quint64> m_generation{0};
};

// One prepared statement for one run: bound, stepped and read through this object, then reset
// and handed back to its connection's cache (or finalized) when the object goes. Made by
// SQLiteManager. No SQLite call here throws; each answers whether it worked and leaves SQLite's
// failure in error().
class QVSQLStatement
{
public:
    QVSQLStatement(sqlite3_stmt *statement, const QString &sql, std::shared_ptr<QVStatementCache> cache);
    ~QVSQLStatement();
    QVSQLStatement(const QVSQLStatement &) = delete;
    QVSQLStatement &operator=(const QVSQLStatement &) = delete;

    sqlite3_stmt *handle() const { return m_statement; }
    const QString &sql() const { return m_sql; }

    int parameterCount() const;
    // The position of a named parameter (":KEY"), 0 when the statement does not name it.
    int parameterIndex(const char *name) const;
    // Binds the value to the 1-based parameter position.
    bool bind(int index, const QVSQLValue &value);
    // Binds the values to the first positions, in order. A text is stored as the bytes
    // QString::toUtf8 makes of it.
    bool bindAll(std::span<const QVSQLValue> values);

    // One step: Row while a row is at hand, Done after the last one, Failed with error() set.
    enum class Step { Row, Done, Failed };
    Step step();
    // Steps until the statement is done; false with error() set when a step fails.
    bool run();

    int columnCount() const;
    const QVSQLError &error() const { return m_error; }

private:
    bool check(int resultCode);

    sqlite3_stmt *m_statement;
    QString m_sql;
    std::shared_ptr<QVStatementCache> m_cache;
    quint64 m_generation = 0;
    QVSQLError m_error;
    // UTF-8 copies of bound texts, kept until the run ends so SQLite may read them in place:
    // those of bindAll written one after another into one buffer, the others each in its own.
    std::vector<QByteArray> m_boundTexts;
    QByteArray m_textBuffer;
    // Whether a value was bound since the statement was made or reset: until then every
    // parameter is NULL.
    bool m_bindsMade = false;
};
