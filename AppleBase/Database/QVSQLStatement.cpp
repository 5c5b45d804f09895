#include "QVSQLStatement.h"

#include <QMutexLocker>
#include <QStringEncoder>
#include <QVarLengthArray>
#include <sqlite3.h>

QVStatementCache::~QVStatementCache()
{
    clear();
}

sqlite3_stmt *QVStatementCache::take(const QString &sql)
{
    QMutexLocker lock(&m_mutex);
    return m_idle.take(Key{sql});
}

void QVStatementCache::giveBack(const QString &sql, sqlite3_stmt *statement, quint64 generation)
{
    {
        QMutexLocker lock(&m_mutex);
        // One lookup: a text already kept keeps its first statement.
        if (generation == m_generation && m_idle.size() < maxStatements) {
            sqlite3_stmt *&kept = m_idle[Key{sql}];
            if (!kept) {
                kept = statement;
                return;
            }
        }
    }
    sqlite3_finalize(statement);
}

void QVStatementCache::clear()
{
    QHash<Key, sqlite3_stmt *> idle;
    {
        QMutexLocker lock(&m_mutex);
        idle.swap(m_idle);
        ++m_generation;
    }
    for (sqlite3_stmt *statement : std::as_const(idle))
        sqlite3_finalize(statement);
}

quint64 QVStatementCache::generation() const
{
    return m_generation.load();
}

int QVStatementCache::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_idle.size());
}

QVSQLStatement::QVSQLStatement(sqlite3_stmt *statement, const QString &sql, std::shared_ptr<QVStatementCache> cache)
    : m_statement(statement), m_sql(sql), m_cache(std::move(cache))
{
    if (m_cache)
        m_generation = m_cache->generation();
}

QVSQLStatement::~QVSQLStatement()
{
    if (!m_statement)
        return;
    if (!m_cache) {
        sqlite3_finalize(m_statement);
        return;
    }
    // Ends the run and drops the values before the texts they point into go.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_cache->giveBack(m_sql, m_statement, m_generation);
}

bool QVSQLStatement::check(int resultCode)
{
    if (resultCode == SQLITE_OK)
        return true;
    m_error = {resultCode, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)))};
    return false;
}

int QVSQLStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_statement);
}

int QVSQLStatement::parameterIndex(const char *name) const
{
    return sqlite3_bind_parameter_index(m_statement, name);
}

bool QVSQLStatement::bind(int index, const QVSQLValue &value)
{
    m_bindsMade = true;
    switch (value.type()) {
    case QVSQLValue::Type::Null: return check(sqlite3_bind_null(m_statement, index));
    case QVSQLValue::Type::Integer:
        return check(sqlite3_bind_int64(m_statement, index, sqlite3_int64(value.toLongLong())));
    case QVSQLValue::Type::Real: return check(sqlite3_bind_double(m_statement, index, value.toDouble()));
    case QVSQLValue::Type::Text: {
        m_boundTexts.push_back(value.toString().toUtf8());
        const QByteArray &text = m_boundTexts.back();
        return check(sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_STATIC));
    }
    case QVSQLValue::Type::Blob: {
        const QByteArray data = value.toByteArray();
        // A zero-length blob stays a blob; a null pointer would store NULL.
        if (data.isEmpty())
            return check(sqlite3_bind_zeroblob(m_statement, index, 0));
        m_boundTexts.push_back(data);
        return check(sqlite3_bind_blob(m_statement, index, data.constData(), int(data.size()), SQLITE_STATIC));
    }
    }
    return false;
}

bool QVSQLStatement::bindAll(std::span<const QVSQLValue> values)
{
    // A row of many columns binds many values, most of them NULL or short texts: the NULLs a
    // fresh or reset statement holds already are not bound again, and the texts are written
    // into one buffer made once, large enough for all of them so that it never moves.
    const bool parametersAreNull = !m_bindsMade;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QVarLengthArray<QString, 48> texts;
    qsizetype room = 1;   // never empty, so that an empty text is bound as text, not NULL
    for (const QVSQLValue &value : values) {
        if (value.type() == QVSQLValue::Type::Text) {
            texts.append(value.toString());
            room += encoder.requiredSpace(texts.back().size());
        }
    }
    char *out = nullptr;
    if (!texts.isEmpty()) {
        if (!m_textBuffer.isEmpty())
            m_boundTexts.push_back(std::move(m_textBuffer));
        m_textBuffer = QByteArray(room, Qt::Uninitialized);
        out = m_textBuffer.data();
    }
    qsizetype textIndex = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = int(i) + 1;
        const QVSQLValue &value = values[i];
        const QVSQLValue::Type type = value.type();
        if (type == QVSQLValue::Type::Null && parametersAreNull)
            continue;
        if (type != QVSQLValue::Type::Text) {
            if (!bind(index, value))
                return false;
            continue;
        }
        const QString &text = texts.at(textIndex++);
        char *const start = out;
        out = encoder.appendToBuffer(start, text);
        if (encoder.hasError()) {
            // A lone surrogate: toUtf8 has its own replacement for it.
            encoder.resetState();
            out = start;
            if (!bind(index, value))
                return false;
            continue;
        }
        m_bindsMade = true;
        if (!check(sqlite3_bind_text(m_statement, index, start, int(out - start), SQLITE_STATIC)))
            return false;
    }
    return true;
}

QVSQLStatement::Step QVSQLStatement::step()
{
    if (m_error.isSet())
        return Step::Failed;
    const int resultCode = sqlite3_step(m_statement);
    if (resultCode == SQLITE_ROW)
        return Step::Row;
    if (resultCode == SQLITE_DONE)
        return Step::Done;
    check(resultCode);
    return Step::Failed;
}

bool QVSQLStatement::run()
{
    Step result = Step::Row;
    while (result == Step::Row)
        result = step();
    return result == Step::Done;
}

int QVSQLStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}
