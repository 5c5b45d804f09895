/*
 * Holds one SQL value in a variant and converts it to and from JSON and the C++ types. The
 * alternative in the variant decides type(), on which comparison rests. Null texts, dates and data
 * leave the variant empty, which is NULL. Numbers convert among each other, but a text is never
 * parsed as a number, nor a number written as text.
 */
#include "QVSQLValue.h"

#include "QVTypeChecked.h"

#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

// A null QString is NULL, while an empty one is stored as an empty TEXT.
QVSQLValue::QVSQLValue(const QString &text)
{
    if (!text.isNull())
        m_value = text;
}

QVSQLValue::QVSQLValue(const char *utf8Text)
{
    // Without this test a null QString would be stored, and it would count as Text, not NULL.
    if (utf8Text)
        m_value = QString::fromUtf8(utf8Text);
}

QVSQLValue::QVSQLValue(const QVDate &date)
{
    if (date.isValid())
        m_value = date.timeIntervalSince1970();
}

// QByteArray("") is empty but not null, so it stays a zero-length blob.
QVSQLValue::QVSQLValue(const QByteArray &data)
{
    if (!data.isNull())
        m_value = data;
}

QVSQLValue QVSQLValue::fromJson(const json &value)
{
    switch (value.type()) {
    case json::value_t::string: return QVSQLValue(fromStdString(value.get_ref<const std::string &>()));
    case json::value_t::boolean: return QVSQLValue(value.get<bool>());
    case json::value_t::number_integer: return QVSQLValue(value.get<qint64>());
    case json::value_t::number_unsigned: return QVSQLValue(value.get<quint64>());
    case json::value_t::number_float: return QVSQLValue(value.get<double>());
    case json::value_t::binary: {
        const json::binary_t &bytes = value.get_binary();
        return QVSQLValue(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    }
    case json::value_t::array:
    // An object such as {"a":1} becomes plain text, so toJson gives back a string, not an object.
    case json::value_t::object: return QVSQLValue(fromStdString(value.dump()));
    case json::value_t::null:
    case json::value_t::discarded: break;
    }
    return {};
}

json QVSQLValue::toJson() const
{
    if (const auto *v = std::get_if<qint64>(&m_value))
        return json(*v);
    if (const auto *v = std::get_if<quint64>(&m_value))
        return json(*v);
    if (const auto *v = std::get_if<double>(&m_value))
        return json(*v);
    if (const auto *v = std::get_if<QString>(&m_value))
        return json(toStdString(*v));
    if (const auto *v = std::get_if<QByteArray>(&m_value)) {
        const auto *begin = reinterpret_cast<const std::uint8_t *>(v->constData());
        return json::binary(std::vector<std::uint8_t>(begin, begin + v->size()));
    }
    return json(nullptr);
}

QVSQLValue::Type QVSQLValue::type() const
{
    // The numbers are positions in the variant's list of types, so reordering that list means
    // changing them too. Signed and unsigned share Integer, as SQLite has one integer type.
    switch (m_value.index()) {
    case 1:
    case 2: return Type::Integer;
    case 3: return Type::Real;
    case 4: return Type::Text;
    case 5: return Type::Blob;
    default: return Type::Null;
    }
}

qint64 QVSQLValue::toLongLong() const
{
    if (const auto *v = std::get_if<qint64>(&m_value))
        return *v;
    if (const auto *v = std::get_if<quint64>(&m_value))
        return qint64(*v);
    if (const auto *v = std::get_if<double>(&m_value)) {
        // Out-of-range reals would be undefined as a cast; clamp them like SQLite does.
        if (*v >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (*v <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        // NaN is unequal to itself and gives 0.
        return *v == *v ? qint64(*v) : 0;
    }
    return 0;
}

quint64 QVSQLValue::toUnsignedLongLong() const
{
    if (const auto *v = std::get_if<quint64>(&m_value))
        return *v;
    return quint64(toLongLong());
}

double QVSQLValue::toDouble() const
{
    if (const auto *v = std::get_if<double>(&m_value))
        return *v;
    if (const auto *v = std::get_if<qint64>(&m_value))
        return double(*v);
    if (const auto *v = std::get_if<quint64>(&m_value))
        return double(*v);
    return 0;
}

QString QVSQLValue::toString() const
{
    if (const auto *v = std::get_if<QString>(&m_value))
        return *v;
    return {};
}

QByteArray QVSQLValue::toByteArray() const
{
    if (const auto *v = std::get_if<QByteArray>(&m_value))
        return *v;
    if (const auto *v = std::get_if<QString>(&m_value))
        return v->toUtf8();
    return {};
}

// Types are compared first, so Integer 1 differs from Real 1.0. Integers compare by their 64 bits:
// a signed -1 equals an unsigned 18446744073709551615.
bool operator==(const QVSQLValue &a, const QVSQLValue &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case QVSQLValue::Type::Null: return true;
    case QVSQLValue::Type::Integer: return a.toLongLong() == b.toLongLong();
    case QVSQLValue::Type::Real: return a.toDouble() == b.toDouble();
    case QVSQLValue::Type::Text: return a.toString() == b.toString();
    case QVSQLValue::Type::Blob: return a.toByteArray() == b.toByteArray();
    }
    return false;
}

// A value made from a bool is entered as the number 1 or 0, not as true or false, since the
// variant keeps flags as integers.
void setSQLValue(json &dict, const char *key, const QVSQLValue &value)
{
    setUnCheckedObject(dict, key, value.toJson());
}
