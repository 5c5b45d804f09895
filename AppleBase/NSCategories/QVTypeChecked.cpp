/*
 * Reads typed values out of JSON dictionaries and writes them back. The readers by key look it up
 * with objectForKey, which answers null for an absent key or JSON null, and pass the pointer on to
 * a test of its kind, where null stands for none. Numbers go through numberOfValue, which lets
 * booleans in as well, before they are converted to a given width. Scalars in a QVWireValue take
 * the same road as short-lived JSON values. Dates travel as milliseconds, with the local
 * daylight-saving shift added on writing and taken off on reading.
 */
#include "QVTypeChecked.h"

#include "QVDate.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

bool isNumberValue(const json &v)
{
    return v.is_number() || v.is_boolean();
}

// A double truncated toward zero, clamped to the signed 64-bit range (NaN reads as 0).
qint64 truncatedToInt64(double d)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d))
        return 0;
    const double t = std::trunc(d);
    // As a double this constant rounds up to 2^63, so the values let through all fit. 1e19 becomes
    // the largest qint64.
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(t);
}

// The seconds the local zone's daylight saving adds at an instant; 0 outside it.
int daylightShiftAt(qint64 ms)
{
    const QTimeZone zone = QVDate::localZone();
    if (!zone.hasDaylightTime())
        return 0;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return zone.isDaylightTime(at) ? zone.daylightTimeOffset(at) : 0;
}

} // namespace

const json *objectForKey(const json &dict, const char *key)
{
    if (!dict.is_object())
        return nullptr;
    const auto it = dict.find(key);
    if (it == dict.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString stringOfValue(const json *v)
{
    if (!v || !v->is_string())
        return {};
    return fromStdString(v->get_ref<const std::string &>());
}

QVWireValue QVWireValue::of(const json *value)
{
    return value && !value->is_null() ? ofJson(*value) : QVWireValue();
}

namespace {

// Reads a wire value through the reading of its JSON form: a number or boolean is made on the
// stack (no allocation), a text stands as any string (only stringOfValue reads its characters).
template <class Read>
auto readAsJson(const QVWireValue &value, Read read)
{
    static const json anyText = "";
    switch (value.kind) {
    case QVWireValue::Kind::None: return read(nullptr);
    case QVWireValue::Kind::Text: return read(&anyText);
    case QVWireValue::Kind::Integer: {
        // The JSON value lives only until read returns, so read has to answer by value and must
        // not hand back the pointer.
        const json number = json::number_integer_t(value.integer);
        return read(&number);
    }
    case QVWireValue::Kind::Unsigned: {
        const json number = json::number_unsigned_t(value.unsignedInteger);
        return read(&number);
    }
    case QVWireValue::Kind::Boolean: {
        const json flag = value.boolean;
        return read(&flag);
    }
    case QVWireValue::Kind::Json: break;
    }
    return read(value.jsonValue);
}

} // namespace

QString stringOfValue(const QVWireValue &value)
{
    if (value.kind == QVWireValue::Kind::Text)
        return QString::fromUtf8(value.text, qsizetype(value.textSize));
    // A number or boolean has no text form here and reads as a null QString.
    return value.kind == QVWireValue::Kind::Json ? stringOfValue(value.jsonValue) : QString();
}

std::optional<qint64> longLongOfValue(const QVWireValue &value)
{
    return readAsJson(value, [](const json *v) { return longLongOfValue(v); });
}

std::optional<quint64> unsignedLongLongOfValue(const QVWireValue &value)
{
    return readAsJson(value, [](const json *v) { return unsignedLongLongOfValue(v); });
}

bool BOOLOfValue(const QVWireValue &value)
{
    return readAsJson(value, [](const json *v) { return BOOLOfValue(v); });
}

QVDate dateInMilliSecondsOfValue(const QVWireValue &value)
{
    return readAsJson(value, [](const json *v) { return dateInMilliSecondsOfValue(v); });
}

QString stringForKey(const json &dict, const char *key)
{
    return stringOfValue(objectForKey(dict, key));
}

const json *numberOfValue(const json *v)
{
    return (v && isNumberValue(*v)) ? v : nullptr;
}

const json *numberForKey(const json &dict, const char *key)
{
    return numberOfValue(objectForKey(dict, key));
}

const json *arrayForKey(const json &dict, const char *key)
{
    const json *v = objectForKey(dict, key);
    return (v && v->is_array()) ? v : nullptr;
}

const json *dictionaryForKey(const json &dict, const char *key)
{
    const json *v = objectForKey(dict, key);
    return (v && v->is_object()) ? v : nullptr;
}

qint64 jsonNumberToLongLong(const json &n)
{
    if (n.is_boolean())
        return n.get<bool>() ? 1 : 0;
    // nlohmann counts an unsigned number as an integer too, so this test has to come first to make
    // the wrap explicit; 2^63 reads as -2^63.
    if (n.is_number_unsigned())
        return qint64(n.get<quint64>());   // wraps above 2^63-1, as a 64-bit reinterpretation
    if (n.is_number_integer())
        return n.get<qint64>();
    if (n.is_number_float())
        return truncatedToInt64(n.get<double>());
    return 0;
}

quint64 jsonNumberToUnsignedLongLong(const json &n)
{
    if (n.is_number_unsigned())
        return n.get<quint64>();
    if (n.is_number_float()) {
        const double d = n.get<double>();
        // Below 2^64 the cast is defined. Negative, NaN and larger values go through the signed
        // conversion instead: -1.5 gives -1, which wraps to 2^64-1, and 1e20 gives 2^63-1.
        if (d >= 0 && d < 18446744073709551616.0)
            return quint64(std::trunc(d));
        return quint64(truncatedToInt64(d));
    }
    return quint64(jsonNumberToLongLong(n));
}

double jsonNumberToDouble(const json &n)
{
    if (n.is_boolean())
        return n.get<bool>() ? 1.0 : 0.0;
    if (n.is_number())
        return n.get<double>();
    return 0.0;
}

qint32 jsonNumberToInt32(const json &n)
{
    // The unsigned steps keep the low 32 bits without a signed overflow: 4294967297 gives 1 and -1
    // stays -1.
    return qint32(quint32(quint64(jsonNumberToLongLong(n)) & 0xffffffffu));
}

bool BOOLOfValue(const json *value)
{
    const json *v = numberOfValue(value);
    // The test works on the 32-bit form, so 0.5, truncated to 0, reads as false.
    return v && jsonNumberToInt32(*v) != 0;
}

bool BOOLForKey(const json &dict, const char *key)
{
    return BOOLOfValue(objectForKey(dict, key));
}

std::optional<qint64> longLongOfValue(const json *value)
{
    const json *v = numberOfValue(value);
    if (!v)
        return std::nullopt;
    return jsonNumberToLongLong(*v);
}

std::optional<qint64> longLongForKey(const json &dict, const char *key)
{
    return longLongOfValue(objectForKey(dict, key));
}

std::optional<quint64> unsignedLongLongOfValue(const json *value)
{
    const json *v = numberOfValue(value);
    if (!v)
        return std::nullopt;
    return jsonNumberToUnsignedLongLong(*v);
}

std::optional<quint64> unsignedLongLongForKey(const json &dict, const char *key)
{
    return unsignedLongLongOfValue(objectForKey(dict, key));
}

std::optional<double> doubleForKey(const json &dict, const char *key)
{
    const json *v = numberForKey(dict, key);
    if (!v)
        return std::nullopt;
    return jsonNumberToDouble(*v);
}

qint64 wireMilliSecondsFromDate(const QVDate &date)
{
    if (date.isNull())
        return 0;
    const qint64 ms = date.milliSecondsTimeIntervalSince1970();
    // The shift is looked up at the instant itself. With one hour of daylight saving, 3600 seconds
    // add 3,600,000 milliseconds to the timestamp; outside it the timestamp goes out unchanged.
    const int shift = daylightShiftAt(ms);
    return shift ? qint64(std::trunc(double(ms) + double(shift) * 1000.0)) : ms;
}

QVDate dateFromWireMilliSeconds(qint64 ms)
{
    // 0 is how a none date is written, so it must not come back as 1 January 1970.
    if (ms == 0)
        return {};
    const QVDate d = QVDate::dateWithMilliSecondsTimeIntervalSince1970(ms);
    const int shift = daylightShiftAt(ms);
    return shift ? d.addingSeconds(-double(shift)) : d;
}

QVDate dateInMilliSecondsOfValue(const json *value)
{
    const json *v = numberOfValue(value);
    // A missing or non-numeric value becomes 0, which the next call turns into a none date.
    const qint64 ms = v ? jsonNumberToLongLong(*v) : 0;
    return dateFromWireMilliSeconds(ms);
}

QVDate dateForKeyInMilliSeconds(const json &dict, const char *key)
{
    return dateInMilliSecondsOfValue(objectForKey(dict, key));
}

void setUnCheckedObject(json &dict, const char *key, const QString &value)
{
    // Any other kind of value, JSON null included, is replaced by an empty object and its content
    // is lost; the key access below would throw on an array or a text.
    if (!dict.is_object())
        dict = json::object();
    if (value.isNull())
        dict[key] = nullptr;
    else
        dict[key] = toStdString(value);
}

void setUnCheckedObject(json &dict, const char *key, const json &value)
{
    if (!dict.is_object())
        dict = json::object();
    dict[key] = value;
}

void setDateInMilliSeconds(json &dict, const char *key, const QVDate &date)
{
    // The value is made into JSON here to hand over a number, so a none date is stored as 0 and
    // not as JSON null.
    setUnCheckedObject(dict, key, json(wireMilliSecondsFromDate(date)));
}

std::string toStdString(const QString &text)
{
    // The size is passed along, so zero bytes inside the text are kept.
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

QString fromStdString(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
