#pragma once

#include "QVDate.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <variant>

#include <nlohmann/json_fwd.hpp>

// One value bound to a statement parameter, in the form SQLite stores it: NULL, INTEGER, REAL,
// TEXT or BLOB. Texts, dates and data convert implicitly, so positional arguments read
// `{uuid, deadline, 5}`. A null QString, a none date and a null QByteArray are NULL; a date is
// REAL seconds since 1970; a flag is INTEGER 0 or 1; an unsigned 64-bit number is stored as the
// same 64 bits in the signed INTEGER and comes back unchanged through toUnsignedLongLong().
class QVSQLValue
{
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    QVSQLValue() = default;
    QVSQLValue(std::nullptr_t) {}
    QVSQLValue(const QString &text);
    QVSQLValue(const char *utf8Text);
    QVSQLValue(const QVDate &date);
    QVSQLValue(const QByteArray &data);
    QVSQLValue(bool flag) : m_value(qint64(flag ? 1 : 0)) {}
    QVSQLValue(int value) : m_value(qint64(value)) {}
    QVSQLValue(long value) : m_value(qint64(value)) {}
    QVSQLValue(long long value) : m_value(qint64(value)) {}
    QVSQLValue(unsigned int value) : m_value(qint64(value)) {}
    QVSQLValue(unsigned long value) : m_value(quint64(value)) {}
    QVSQLValue(unsigned long long value) : m_value(quint64(value)) {}
    QVSQLValue(double value) : m_value(value) {}

    // A value of a parameter dictionary: null, text, boolean, signed, unsigned or floating
    // number, binary data; an array or object is bound as its JSON text.
    static QVSQLValue fromJson(const nlohmann::json &value);
    // The dictionary form of this value (an unsigned number stays unsigned; data is binary).
    nlohmann::json toJson() const;

    Type type() const;
    bool isNull() const { return type() == Type::Null; }

    qint64 toLongLong() const;            // integers as stored, reals truncated, else 0
    quint64 toUnsignedLongLong() const;   // the 64 bits of toLongLong()
    double toDouble() const;
    QString toString() const;             // text, or null for anything but text
    QByteArray toByteArray() const;       // data, or the UTF-8 bytes of a text

    friend bool operator==(const QVSQLValue &a, const QVSQLValue &b);
    friend bool operator!=(const QVSQLValue &a, const QVSQLValue &b) { return !(a == b); }

private:
    std::variant<std::monostate, qint64, quint64, double, QString, QByteArray> m_value;
};

// Enters `value` under `key` in a parameter dictionary (a JSON object), NULL included, so the
// column is always written: setSQLValue(dict, "ZCREATED", task->created()).
void setSQLValue(nlohmann::json &dict, const char *key, const QVSQLValue &value);
