#include "QVResultSet.h"

#include "QVLog.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

QVResultSet::QVResultSet(std::unique_ptr<SQLite::Statement> statement, const QString &sql)
    : m_statement(std::move(statement)), m_sql(sql)
{
    const int count = m_statement->getColumnCount();
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QByteArray(m_statement->getColumnName(i)).toLower();
        // The first of two equal names wins, as SQLite's own lookup does.
        if (!m_columns.contains(name))
            m_columns.insert(name, i);
    }
}

QVResultSet::~QVResultSet() = default;

bool QVResultSet::next()
{
    m_hasRow = false;
    if (failed())
        return false;
    try {
        m_hasRow = m_statement->executeStep();
    } catch (const SQLite::Exception &e) {
        m_error = {e.getErrorCode(), QString::fromUtf8(e.what())};
    } catch (const std::exception &e) {
        m_error = {-1, QString::fromUtf8(e.what())};
    }
    if (failed())
        QVLogError(QStringLiteral("DB Error: %1 \"%2\" while stepping \"%3\"")
                       .arg(QString::number(m_error.code), m_error.message, m_sql));
    return m_hasRow;
}

int QVResultSet::columnCount() const
{
    return m_statement->getColumnCount();
}

int QVResultSet::columnIndexForName(const char *name) const
{
    return m_columns.value(QByteArray(name).toLower(), -1);
}

int QVResultSet::indexOrWarn(const char *name) const
{
    const int index = columnIndexForName(name);
    if (index < 0)
        QVLogWarning(QStringLiteral("Warning: I could not find the column named '%1'.").arg(QString::fromUtf8(name)));
    return index;
}

QVSQLValue QVResultSet::objectForColumnIndex(int index) const
{
    if (!m_hasRow || index < 0 || index >= columnCount())
        return {};
    const SQLite::Column column = m_statement->getColumn(index);
    switch (column.getType()) {
    case SQLITE_INTEGER: return QVSQLValue(qint64(column.getInt64()));
    case SQLITE_FLOAT: return QVSQLValue(column.getDouble());
    case SQLITE_TEXT: {
        const char *text = column.getText();
        return QVSQLValue(QString::fromUtf8(text, column.getBytes()));
    }
    case SQLITE_BLOB: {
        const int size = column.getBytes();
        const void *blob = column.getBlob();
        return QVSQLValue(size > 0 && blob ? QByteArray(static_cast<const char *>(blob), size) : QByteArray(""));
    }
    default: return {};
    }
}

QString QVResultSet::stringForColumnIndex(int index) const
{
    const QVSQLValue value = objectForColumnIndex(index);
    switch (value.type()) {
    case QVSQLValue::Type::Null: return {};
    case QVSQLValue::Type::Text: return value.toString();
    case QVSQLValue::Type::Blob: return QString::fromUtf8(value.toByteArray());
    case QVSQLValue::Type::Integer: return QString::number(value.toLongLong());
    case QVSQLValue::Type::Real: return QString::number(value.toDouble(), 'g', 17);
    }
    return {};
}

qint32 QVResultSet::intForColumnIndex(int index) const
{
    // The low 32 bits, as a 32-bit read of an INTEGER gives them.
    return qint32(quint32(quint64(longLongIntForColumnIndex(index)) & 0xffffffffu));
}

qint64 QVResultSet::longLongIntForColumnIndex(int index) const
{
    const QVSQLValue value = objectForColumnIndex(index);
    if (value.type() == QVSQLValue::Type::Text)
        return value.toString().trimmed().toLongLong();
    return value.toLongLong();
}

bool QVResultSet::columnIsNull(const char *name) const
{
    return objectForColumnIndex(indexOrWarn(name)).isNull();
}

QString QVResultSet::stringForColumn(const char *name) const
{
    return stringForColumnIndex(indexOrWarn(name));
}

QVDate QVResultSet::dateForColumn(const char *name) const
{
    const QVSQLValue value = objectForColumnIndex(indexOrWarn(name));
    if (value.isNull())
        return {};
    return QVDate::fromTimeIntervalSince1970(value.type() == QVSQLValue::Type::Text ? value.toString().toDouble()
                                                                                    : value.toDouble());
}

qint32 QVResultSet::intForColumn(const char *name) const
{
    return intForColumnIndex(indexOrWarn(name));
}

qint64 QVResultSet::longLongIntForColumn(const char *name) const
{
    return longLongIntForColumnIndex(indexOrWarn(name));
}

quint64 QVResultSet::unsignedLongLongIntForColumn(const char *name) const
{
    return quint64(longLongIntForColumnIndex(indexOrWarn(name)));
}

bool QVResultSet::boolForColumn(const char *name) const
{
    return longLongIntForColumnIndex(indexOrWarn(name)) != 0;
}

double QVResultSet::doubleForColumn(const char *name) const
{
    const QVSQLValue value = objectForColumnIndex(indexOrWarn(name));
    if (value.type() == QVSQLValue::Type::Text)
        return value.toString().toDouble();
    return value.toDouble();
}

QByteArray QVResultSet::dataForColumn(const char *name) const
{
    return objectForColumnIndex(indexOrWarn(name)).toByteArray();
}

QVSQLValue QVResultSet::objectForColumn(const char *name) const
{
    return objectForColumnIndex(indexOrWarn(name));
}
