#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include <nlohmann/json_fwd.hpp>
#include <plist/plist.h>

// Conversions between the three forms a property-list value takes in the program: libplist
// nodes (files), QVariant (stores in memory) and nlohmann::json (wire dictionaries).
//
// Property-list values in a QVariant:
//   text           QString
//   integer        qint64 (QMetaType::LongLong); an unsigned value above 2^63-1 is quint64
//                  (QMetaType::ULongLong). int, uint, qint32 and quint32 are accepted on writing.
//   real           double (float accepted on writing, widened)
//   boolean        bool
//   date           QDateTime (UTC on reading; XML files keep whole seconds)
//   data           QByteArray
//   array          QVariantList (QStringList accepted on writing)
//   dictionary     QVariantMap (QVariantHash accepted on writing)
// A property list cannot hold "none": an invalid QVariant, and any kind not listed above, has no
// node; inside arrays and dictionaries such an element is left out with a warning line.

// A node for the value, owned by the caller (plist_free), or nullptr when the value has no
// property-list form.
plist_t QVPlistFromVariant(const QVariant &value);
// The value of a node; an invalid QVariant for nullptr or a node kind without a value.
QVariant QVVariantFromPlist(plist_t node);

// Whole documents. The XML text of a dictionary (XML property list 1.0), or nullopt when it
// cannot be serialised. Parsing accepts XML and binary property lists and answers nullopt
// unless the text is a property list whose root is a dictionary.
std::optional<QByteArray> QVPlistXMLFromMap(const QVariantMap &map);
std::optional<QVariantMap> QVPlistMapFromData(const QByteArray &data);

// QVariant ↔ JSON. Signed and unsigned 64-bit integers, doubles and booleans keep their kinds in
// both directions; an invalid QVariant is JSON null and JSON null an invalid QVariant. Property
// lists have no counterpart of null: QVVariantFromJson leaves null members of objects out, and
// null array elements stay invalid QVariants. A date becomes its ISO 8601 text (UTC, with
// milliseconds) and data its Base64 text: JSON has no kinds for them, so they come back as text.
nlohmann::json QVJsonFromVariant(const QVariant &value);
QVariant QVVariantFromJson(const nlohmann::json &json);
QVariantMap QVVariantMapFromJson(const nlohmann::json &json);   // empty unless an object
