/*
 * Walks the rows of one prepared statement and turns the columns of the current row into Qt
 * values. A getter by name passes through indexOrWarn to a position, and storedType then picks the
 * conversion for what SQLite holds there. A missing column travels on as -1, which storedType
 * answers with SQLITE_NULL, so it needs no branch in the getters. Values can be read only after
 * next() returned true. The name table is built at the first look-up and rebuilt after the first
 * step.
 */
#include "QVResultSet.h"

#include "QVLog.h"
#include "QVSQLStatement.h"

#include <sqlite3.h>

namespace {

// FNV-1a over the ASCII-lower-cased bytes: column names differ in case only.
quint32 nameHash(const char *name)
{
    quint32 hash = 2166136261u;
    for (const char *c = name; *c; ++c) {
        // Folding must agree with qstricmp: "ZTITLE" and "ztitle" have to start at the same slot,
        // or the look-up would miss.
        const char lower = (*c >= 'A' && *c <= 'Z') ? char(*c - 'A' + 'a') : *c;
        hash = (hash ^ quint8(lower)) * 16777619u;
    }
    return hash;
}

// A power of two, so that size - 1 works as a bit mask, and at least twice the columns, so that
// free slots remain to end each probe. 4 columns give 8 slots, 5 give 16.
size_t slotCountFor(int columns)
{
    size_t size = 8;
    while (size < size_t(columns) * 2)
        size *= 2;
    return size;
}

} // namespace

// The count is read through m_statement, as the parameter has been moved from by then; this relies
// on m_statement being declared before m_columnCount. The statement must not be null.
QVResultSet::QVResultSet(std::unique_ptr<QVSQLStatement> statement, const QString &sql)
    : m_statement(std::move(statement)), m_sql(sql), m_columnCount(m_statement->columnCount())
{
}

void QVResultSet::resolveColumns() const
{
    m_resolved = true;
    // Old entries go completely; an index of -1 marks a free slot.
    m_slots.assign(slotCountFor(m_columnCount), NameSlot());
    const size_t mask = m_slots.size() - 1;
    for (int i = 0; i < m_columnCount; ++i) {
        const char *name = sqlite3_column_name(m_statement->handle(), i);
        // A column without a name stays out of the table and can be read by position only.
        if (!name)
            continue;
        size_t slot = nameHash(name) & mask;
        bool taken = false;
        while (m_slots[slot].index >= 0) {
            // The first of two equal names wins, as SQLite's own lookup does.
            if (qstricmp(m_slots[slot].name.constData(), name) == 0) {
                taken = true;
                break;
            }
            // Tries the following slot and wraps at the end: with 8 slots, 7 is followed by (7 +
            // 1) & 7 = 0.
            slot = (slot + 1) & mask;
        }
        if (!taken)
            m_slots[slot] = {QByteArray(name), i};
    }
}

// Defined here because the header only declares QVSQLStatement, and the unique_ptr needs the whole
// type to delete it.
QVResultSet::~QVResultSet() = default;

bool QVResultSet::next()
{
    // Cleared before anything can return, so that after the last row or a failure the getters read
    // NULL instead of asking SQLite.
    m_hasRow = false;
    if (failed())
        return false;
    const QVSQLStatement::Step step = m_statement->step();
    // A kept statement is compiled again at its first step when the schema changed since (another
    // connection added a column): "select *" may then have other columns than before.
    if (!m_stepped) {
        m_stepped = true;
        m_columnCount = m_statement->columnCount();
        // Only the table is renewed: a QVColumn resolved before this step keeps its old position.
        m_resolved = false;
    }
    switch (step) {
    case QVSQLStatement::Step::Row: m_hasRow = true; break;
    case QVSQLStatement::Step::Done: break;
    // Also reached when binding a value failed earlier, as the statement's step() then reports
    // that error without running. Keeping the error here makes later calls return early.
    case QVSQLStatement::Step::Failed:
        m_error = m_statement->error();
        QVLogError(QStringLiteral("DB Error: %1 \"%2\" while stepping \"%3\"")
                       .arg(QString::number(m_error.code), m_error.message, m_sql));
        break;
    }
    return m_hasRow;
}

int QVResultSet::columnCount() const
{
    return m_columnCount;
}

int QVResultSet::columnIndexForName(const char *name) const
{
    if (!name)
        return -1;
    if (!m_resolved)
        resolveColumns();
    const size_t mask = m_slots.size() - 1;
    // Entries are never removed singly, so the first free slot proves that the name is absent.
    for (size_t slot = nameHash(name) & mask; m_slots[slot].index >= 0; slot = (slot + 1) & mask) {
        if (qstricmp(m_slots[slot].name.constData(), name) == 0)
            return m_slots[slot].index;
    }
    return -1;
}

int QVResultSet::indexOrWarn(const char *name) const
{
    return indexOrWarn(QVColumn{columnIndexForName(name), name});
}

int QVResultSet::indexOrWarn(const QVColumn &column) const
{
    // Logged at each read, so a missing column read in a loop warns once per row.
    if (column.index < 0)
        QVLogWarning(
            QStringLiteral("Warning: I could not find the column named '%1'.").arg(QString::fromUtf8(column.name)));
    return column.index;
}

// SQLite leaves a read without a row or outside the columns undefined, so getters ask here first.
// They ask before fetching the value, because a conversion by SQLite can change the reported type.
int QVResultSet::storedType(int index) const
{
    if (!m_hasRow || index < 0 || index >= m_columnCount)
        return SQLITE_NULL;
    return sqlite3_column_type(m_statement->handle(), index);
}

QVSQLValue QVResultSet::objectForColumnIndex(int index) const
{
    sqlite3_stmt *statement = m_statement->handle();
    switch (storedType(index)) {
    case SQLITE_INTEGER: return QVSQLValue(qint64(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT: return QVSQLValue(sqlite3_column_double(statement, index));
    case SQLITE_TEXT: return QVSQLValue(stringForColumnIndex(index));
    case SQLITE_BLOB: {
        const void *blob = sqlite3_column_blob(statement, index);
        const int size = sqlite3_column_bytes(statement, index);
        // An empty blob must become a non-null array, since QVSQLValue takes a null one for NULL.
        // The bytes are copied, as SQLite's buffer lasts only until the next step at most.
        return QVSQLValue(size > 0 && blob ? QByteArray(static_cast<const char *>(blob), size) : QByteArray(""));
    }
    default: return {};
    }
}

QString QVResultSet::stringForColumnIndex(int index) const
{
    sqlite3_stmt *statement = m_statement->handle();
    switch (storedType(index)) {
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The text straight from SQLite's buffer; an empty text stays empty, not none.
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
        // Asked after the text, so that it counts the UTF-8 bytes of that text.
        const int size = sqlite3_column_bytes(statement, index);
        return QString::fromUtf8(text ? text : "", size);
    }
    case SQLITE_INTEGER: return QString::number(qint64(sqlite3_column_int64(statement, index)));
    // 17 significant digits let the same double be read back: 0.1 becomes 0.10000000000000001.
    case SQLITE_FLOAT: return QString::number(sqlite3_column_double(statement, index), 'g', 17);
    default: return {};
    }
}

// 4294967297 reads as 1 and 4294967295 as -1.
qint32 QVResultSet::intForColumnIndex(int index) const
{
    // The low 32 bits, as a 32-bit read of an INTEGER gives them.
    return qint32(quint32(quint64(longLongIntForColumnIndex(index)) & 0xffffffffu));
}

qint64 QVResultSet::longLongIntForColumnIndex(int index) const
{
    sqlite3_stmt *statement = m_statement->handle();
    switch (storedType(index)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT: return qint64(sqlite3_column_double(statement, index));
    // The whole text must be an integer: " 42 " reads as 42, but "3.7" as 0.
    case SQLITE_TEXT: return stringForColumnIndex(index).trimmed().toLongLong();
    default: return 0;
    }
}

QVDate QVResultSet::dateForColumnIndex(int index) const
{
    // The type is asked once: each question to SQLite takes the connection's lock.
    const int type = storedType(index);
    // Keeps NULL apart from a stored 0, which is a real date at zero seconds since 1970.
    return type == SQLITE_NULL ? QVDate() : QVDate::fromTimeIntervalSince1970(doubleOfStoredType(type, index));
}

double QVResultSet::doubleForColumnIndex(int index) const
{
    return doubleOfStoredType(storedType(index), index);
}

// The type must come from storedType for the same index; its SQLITE_NULL for a bad position then
// ends in the default without touching SQLite.
double QVResultSet::doubleOfStoredType(int type, int index) const
{
    sqlite3_stmt *statement = m_statement->handle();
    switch (type) {
    case SQLITE_INTEGER: return double(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, index);
    case SQLITE_TEXT: return stringForColumnIndex(index).toDouble();
    default: return 0;
    }
}

bool QVResultSet::columnIsNull(const char *name) const
{
    return storedType(indexOrWarn(name)) == SQLITE_NULL;
}

QString QVResultSet::stringForColumn(const char *name) const
{
    return stringForColumnIndex(indexOrWarn(name));
}

QVDate QVResultSet::dateForColumn(const char *name) const
{
    return dateForColumnIndex(indexOrWarn(name));
}

qint32 QVResultSet::intForColumn(const char *name) const
{
    return intForColumnIndex(indexOrWarn(name));
}

qint64 QVResultSet::longLongIntForColumn(const char *name) const
{
    return longLongIntForColumnIndex(indexOrWarn(name));
}

// Undoes the signed storage of large numbers: a stored -1 reads as 18446744073709551615.
quint64 QVResultSet::unsignedLongLongIntForColumn(const char *name) const
{
    return quint64(longLongIntForColumnIndex(indexOrWarn(name)));
}

// Tests all 64 bits: 4294967296 is true here though intForColumn gives 0. A REAL is truncated
// first, so 0.5 is false.
bool QVResultSet::boolForColumn(const char *name) const
{
    return longLongIntForColumnIndex(indexOrWarn(name)) != 0;
}

double QVResultSet::doubleForColumn(const char *name) const
{
    return doubleForColumnIndex(indexOrWarn(name));
}

// A TEXT gives its UTF-8 bytes; an INTEGER or REAL gives a null array.
QByteArray QVResultSet::dataForColumn(const char *name) const
{
    return objectForColumnIndex(indexOrWarn(name)).toByteArray();
}

QVSQLValue QVResultSet::objectForColumn(const char *name) const
{
    return objectForColumnIndex(indexOrWarn(name));
}

bool QVResultSet::columnIsNull(const QVColumn &column) const
{
    return storedType(indexOrWarn(column)) == SQLITE_NULL;
}

QString QVResultSet::stringForColumn(const QVColumn &column) const
{
    return stringForColumnIndex(indexOrWarn(column));
}

QVDate QVResultSet::dateForColumn(const QVColumn &column) const
{
    return dateForColumnIndex(indexOrWarn(column));
}

qint32 QVResultSet::intForColumn(const QVColumn &column) const
{
    return intForColumnIndex(indexOrWarn(column));
}

qint64 QVResultSet::longLongIntForColumn(const QVColumn &column) const
{
    return longLongIntForColumnIndex(indexOrWarn(column));
}

quint64 QVResultSet::unsignedLongLongIntForColumn(const QVColumn &column) const
{
    return quint64(longLongIntForColumnIndex(indexOrWarn(column)));
}

bool QVResultSet::boolForColumn(const QVColumn &column) const
{
    return longLongIntForColumnIndex(indexOrWarn(column)) != 0;
}

// The position is used without a new look-up; the name serves only the warning, and as a bare
// pointer it must stay valid as long as the column is used.
QVSQLValue QVResultSet::objectForColumn(const QVColumn &column) const
{
    return objectForColumnIndex(indexOrWarn(column));
}
