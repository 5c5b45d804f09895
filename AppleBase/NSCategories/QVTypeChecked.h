#pragma once

#include <QString>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "QVDate.h"

// Typed access to wire dictionaries (nlohmann::json objects). Readers never trust the dictionary:
// a value of the wrong kind, an absent key and JSON null all read as none. Booleans count as
// numbers. Every timestamp that crosses the wire goes through setDateInMilliSeconds and
// dateForKeyInMilliSeconds, the one home of the daylight-saving shift of wire timestamps.

// Reading. `dict` may be any JSON value; a non-object reads as an empty dictionary.
const nlohmann::json *objectForKey(const nlohmann::json &dict, const char *key);     // null when absent or JSON null
QString stringForKey(const nlohmann::json &dict, const char *key);                    // null QString unless text
const nlohmann::json *numberForKey(const nlohmann::json &dict, const char *key);      // integer, float or boolean
const nlohmann::json *arrayForKey(const nlohmann::json &dict, const char *key);
const nlohmann::json *dictionaryForKey(const nlohmann::json &dict, const char *key);
bool BOOLForKey(const nlohmann::json &dict, const char *key);
QVDate dateForKeyInMilliSeconds(const nlohmann::json &dict, const char *key);

// The same readings of a value already looked up (null: absent; JSON null reads as none too), for
// readers that find a dictionary's values by other means than a key lookup.
QString stringOfValue(const nlohmann::json *value);
const nlohmann::json *numberOfValue(const nlohmann::json *value);
std::optional<qint64> longLongOfValue(const nlohmann::json *value);
std::optional<quint64> unsignedLongLongOfValue(const nlohmann::json *value);
bool BOOLOfValue(const nlohmann::json *value);
QVDate dateInMilliSecondsOfValue(const nlohmann::json *value);

// A value of a wire dictionary kept by a reader that makes no JSON value of the common scalars:
// none (absent or JSON null), a text without escapes (its UTF-8 bytes, held by the reader), an
// integer, a boolean, or a JSON value for anything else. The readings below answer what they
// answer for the same value made into JSON.
struct QVWireValue {
    enum class Kind : quint8 { None, Text, Integer, Unsigned, Boolean, Json };
    Kind kind = Kind::None;
    quint32 textSize = 0;
    union {
        const char *text = nullptr;   // Text
        qint64 integer;               // Integer: a negative number
        quint64 unsignedInteger;      // Unsigned: a number from 0
        bool boolean;                 // Boolean
        const nlohmann::json *jsonValue;   // Json (JSON null reads as none)
    };

    // The value of a key found in a JSON dictionary (null: absent).
    static QVWireValue of(const nlohmann::json *value);
    static QVWireValue ofJson(const nlohmann::json &value) { return {.kind = Kind::Json, .jsonValue = &value}; }
    static QVWireValue ofText(const char *text, quint32 size) { return {.kind = Kind::Text, .textSize = size, .text = text}; }
    static QVWireValue ofInteger(qint64 value) { return {.kind = Kind::Integer, .integer = value}; }
    static QVWireValue ofUnsigned(quint64 value) { return {.kind = Kind::Unsigned, .unsignedInteger = value}; }
    static QVWireValue ofBoolean(bool value) { return {.kind = Kind::Boolean, .boolean = value}; }
};
QString stringOfValue(const QVWireValue &value);
std::optional<qint64> longLongOfValue(const QVWireValue &value);
std::optional<quint64> unsignedLongLongOfValue(const QVWireValue &value);
bool BOOLOfValue(const QVWireValue &value);
QVDate dateInMilliSecondsOfValue(const QVWireValue &value);

// Numbers of numberForKey read at a given width (a fraction is dropped toward zero); none when
// the key holds no number.
std::optional<qint64> longLongForKey(const nlohmann::json &dict, const char *key);
std::optional<quint64> unsignedLongLongForKey(const nlohmann::json &dict, const char *key);
std::optional<double> doubleForKey(const nlohmann::json &dict, const char *key);

// A JSON number (or boolean) as the given width; 0 for anything else.
qint64 jsonNumberToLongLong(const nlohmann::json &number);
quint64 jsonNumberToUnsignedLongLong(const nlohmann::json &number);
double jsonNumberToDouble(const nlohmann::json &number);
qint32 jsonNumberToInt32(const nlohmann::json &number);   // as a 32-bit integer: the low 32 bits

// Writing. A null QString or a none date is stored as JSON null; the key is always present after.
void setUnCheckedObject(nlohmann::json &dict, const char *key, const QString &value);
void setUnCheckedObject(nlohmann::json &dict, const char *key, const nlohmann::json &value);
void setDateInMilliSeconds(nlohmann::json &dict, const char *key, const QVDate &date);   // none → 0

// The wire timestamp of a date and back, with the daylight-saving shift of the local time zone.
qint64 wireMilliSecondsFromDate(const QVDate &date);   // none → 0
QVDate dateFromWireMilliSeconds(qint64 milliseconds);   // 0 → none

// Texts and JSON strings.
std::string toStdString(const QString &text);
QString fromStdString(const std::string &text);
