/*
 * Converts QVariant trees to and from two other forms, libplist nodes and nlohmann JSON values, by
 * walking containers recursively. For files, QVPlistXMLFromMap builds a node tree with
 * QVPlistFromVariant and prints it as XML, while QVPlistMapFromData parses bytes and copies the
 * tree out with QVVariantFromPlist; both free their tree before returning, so results never point
 * into library memory. The two forms treat values they cannot express differently: property-list
 * containers leave them out, JSON puts null in their place. No state is kept between calls.
 */
#include "QVPropertyListConversion.h"

#include "QVLog.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// libplist keeps dates as seconds and microseconds relative to 2001-01-01 00:00:00 UTC.
constexpr qint64 kSecondsFrom1970To2001 = 978307200;

// The node and its children are freed when the holder goes.
struct PlistHolder
{
    // May be null, as after a failed parse. Must be a root: a child is freed with its parent.
    plist_t node = nullptr;
    explicit PlistHolder(plist_t n) : node(n) {}
    ~PlistHolder()
    {
        if (node)
            plist_free(node);
    }
    // A copy would free the same tree twice.
    PlistHolder(const PlistHolder &) = delete;
    PlistHolder &operator=(const PlistHolder &) = delete;
};

// The library's node constructor takes every integer as signed on writing, so an unsigned value
// above 2^63-1 would come out negative. Its XML reader marks such a value as unsigned, so that
// node is made by reading its own XML text.
plist_t newUnsignedNode(quint64 value)
{
    // Up to 9223372036854775807 the signed and the unsigned reading agree, so the plain
    // constructor is enough.
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return plist_new_uint(value);
    const QByteArray xml = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><integer>")
                           + QByteArray::number(value) + QByteArrayLiteral("</integer></plist>");
    // Stays null if the reader fails; the containers then treat the value as one without a
    // property-list form.
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    return node;
}

// An integer node holds 64 bits and a mark telling whether they are signed; the mark shows only
// in the node's XML text, which is asked for when the top bit is set.
QVariant integerNodeValue(plist_t node)
{
    uint64_t bits = 0;
    plist_get_uint_val(node, &bits);
    // Small values come back as qint64 even if they were stored from an unsigned type, so 5 has
    // one type after loading.
    if (bits <= quint64(std::numeric_limits<qint64>::max()))
        return QVariant(qint64(bits));
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    // With all 64 bits set, the text "<integer>-1" means -1, and otherwise the value is
    // 18446744073709551615. fromRawData does not copy, so the XML buffer may be freed only after
    // this search.
    const bool negative = xml && QByteArray::fromRawData(xml, int(length)).contains("<integer>-");
    if (xml)
        plist_to_xml_free(xml);
    if (negative)
        return QVariant(qint64(bits));
    return QVariant(quint64(bits));
}

plist_t newDateNode(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return nullptr;
    const qint64 msecs = dateTime.toMSecsSinceEpoch() - kSecondsFrom1970To2001 * 1000;
    qint64 seconds = msecs / 1000;
    qint64 milliseconds = msecs % 1000;
    // C++ division rounds toward zero, but the fraction must not be negative: -1500 ms first
    // splits into -1 s and -500 ms, then becomes -2 s and 500 ms.
    if (milliseconds < 0) {
        seconds -= 1;
        milliseconds += 1000;
    }
    // The library takes 32-bit seconds, which reach from December 1932 to January 2069. Other
    // dates are refused here, as the cast below would turn them into different dates.
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
        QVLogWarning(QStringLiteral("date %1 is outside the property-list date range")
                         .arg(dateTime.toUTC().toString(Qt::ISODate)));
        return nullptr;
    }
    // The XML form has whole seconds only, so the fraction does not survive a save and reload.
    return plist_new_date(int32_t(seconds), int32_t(milliseconds * 1000));
}

QDateTime dateNodeValue(plist_t node)
{
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // The reverse of newDateNode: 0 seconds gives 978307200000 ms, the start of 2001 in UTC.
    const qint64 msecs = (qint64(seconds) + kSecondsFrom1970To2001) * 1000 + qint64(microseconds) / 1000;
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
}

void appendToArray(plist_t array, const QVariant &element)
{
    // The array takes over the child, so it must not be freed here. An element without a form
    // closes the gap: of three elements with a bad middle one, two are written and the third moves
    // to index 1.
    if (plist_t child = QVPlistFromVariant(element))
        plist_array_append_item(array, child);
    else
        QVLogWarning(QStringLiteral("array element of type %1 has no property-list form; left out")
                         .arg(QString::fromLatin1(element.typeName() ? element.typeName() : "(none)")));
}

void setInDictionary(plist_t dict, const QString &key, const QVariant &value)
{
    // The dictionary owns the child afterwards. The temporary UTF-8 key lives until the end of the
    // statement, which is enough because the library copies it.
    if (plist_t child = QVPlistFromVariant(value))
        plist_dict_set_item(dict, key.toUtf8().constData(), child);
    else
        QVLogWarning(QStringLiteral("value of key %1 (type %2) has no property-list form; left out")
                         .arg(key, QString::fromLatin1(value.typeName() ? value.typeName() : "(none)")));
}

} // namespace

// The returned node belongs to the caller until it is put into a container. Null means that the
// value has no property-list form, which includes an invalid variant.
plist_t QVPlistFromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        // A negative value is passed as its 64-bit pattern, which the library writes as signed
        // again: -1 stays -1.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return newUnsignedNode(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QDateTime:
        return newDateNode(value.toDateTime());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        // The length is passed along, so zero bytes within the data are kept.
        return plist_new_data(data.constData(), uint64_t(data.size()));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        // toList also turns a QStringList into a list of string variants, so one loop serves both
        // types.
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            appendToArray(array, element);
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            setInDictionary(dict, it.key(), it.value());
        return dict;
    }
    // A hash hands over its keys in no fixed order, so equal content can give differently ordered
    // XML; a QVariantMap is sorted by key.
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            setInDictionary(dict, it.key(), it.value());
        return dict;
    }
    default:
        return nullptr;
    }
}

// Copies everything out of the node, which stays with its owner. An invalid result stands for a
// null node or a node type not handled here.
QVariant QVVariantFromPlist(plist_t node)
{
    if (!node)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT:
        return integerNodeValue(node);
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        // Comes back as a plain number, so writing it again gives an integer node and not a UID.
        return QVariant(quint64(uid));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        // The fallback is empty but not null, so callers that test isNull() still see a stored
        // text.
        return QVariant(text ? QString::fromUtf8(text, qsizetype(length)) : QString(QLatin1String("")));
    }
    case PLIST_DATE:
        return QVariant(dateNodeValue(node));
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *data = plist_get_data_ptr(node, &length);
        return QVariant(data ? QByteArray(data, qsizetype(length)) : QByteArray(""));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const QVariant element = QVVariantFromPlist(plist_array_get_item(node, i));
            // An element without a value is left out, so later indexes can move down.
            if (element.isValid())
                list.append(element);
        }
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        // The iterator is allocated by the library and has to be freed by this code, as is done
        // after the loop.
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return map;
        for (;;) {
            char *key = nullptr;
            plist_t child = nullptr;
            // The key is a fresh copy that must be freed in each round; the child still belongs to
            // the dictionary and must not be.
            plist_dict_next_item(node, iter, &key, &child);
            // A null key marks the end of the dictionary.
            if (!key)
                break;
            const QVariant element = QVVariantFromPlist(child);
            if (element.isValid())
                map.insert(QString::fromUtf8(key), element);
            std::free(key);
        }
        std::free(iter);
        return map;
    }
    default:
        return {};
    }
}

std::optional<QByteArray> QVPlistXMLFromMap(const QVariantMap &map)
{
    // The holder frees the whole tree on every way out, including the early returns.
    PlistHolder root(QVPlistFromVariant(QVariant(map)));
    if (!root.node)
        return std::nullopt;
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.node, &xml, &length);
    if (!xml)
        return std::nullopt;
    // Copied first, because the library's buffer is released on the next line.
    QByteArray text(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return text;
}

std::optional<QVariantMap> QVPlistMapFromData(const QByteArray &data)
{
    // The library takes a 32-bit length; a larger size would be cut by the cast and only part of
    // the data parsed.
    if (data.isEmpty() || data.size() > qsizetype(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    plist_t node = nullptr;
    // The library detects the format itself, so a binary property list loads as well, although
    // saving writes XML.
    plist_from_memory(data.constData(), uint32_t(data.size()), &node);
    // Made after parsing, since it copies the pointer as it is at that moment. It also frees a
    // tree whose root turns out not to be a dictionary.
    PlistHolder root(node);
    if (!root.node || plist_get_node_type(root.node) != PLIST_DICT)
        return std::nullopt;
    return QVVariantFromPlist(root.node).toMap();
}

// Not fully reversible: dates and byte arrays become strings, and QVVariantFromJson gives them
// back as strings.
json QVJsonFromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return json(std::int64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Kept apart from the signed case so that values above 2^63-1 stay positive.
        return json(std::uint64_t(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN and infinity have no JSON notation; the library prints them as null.
        return value.toDouble();
    case QMetaType::QDateTime:
        // Always in UTC with milliseconds, as in "2024-01-02T03:04:05.006Z".
        return value.toDateTime().toUTC().toString(Qt::ISODateWithMs).toStdString();
    case QMetaType::QByteArray:
        return value.toByteArray().toBase64().toStdString();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // A default json value is null; starting from array() makes an empty list come out as [].
        json array = json::array();
        // Elements without a JSON form become null and so keep the positions of the others, unlike
        // in appendToArray.
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            array.push_back(QVJsonFromVariant(element));
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // As with arrays, an empty map must give {} and not null.
        json object = json::object();
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                object[it.key().toStdString()] = QVJsonFromVariant(it.value());
        } else {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                object[it.key().toStdString()] = QVJsonFromVariant(it.value());
        }
        return object;
    }
    default:
        QVLogWarning(QStringLiteral("value of type %1 has no JSON form")
                         .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "(none)")));
        return nullptr;
    }
}

QVariant QVVariantFromJson(const json &value)
{
    switch (value.type()) {
    case json::value_t::null:
    // The library uses this type for the result of a failed parse without exceptions; it is read
    // like null.
    case json::value_t::discarded:
        return {};
    case json::value_t::boolean:
        return QVariant(value.get<bool>());
    case json::value_t::number_integer:
        return QVariant(qint64(value.get<std::int64_t>()));
    // The parser marks non-negative integers as unsigned. Those that fit become qint64, so 5 has
    // the same type as when read from a property list.
    case json::value_t::number_unsigned: {
        const std::uint64_t u = value.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return QVariant(qint64(u));
        return QVariant(quint64(u));
    }
    case json::value_t::number_float:
        return QVariant(value.get<double>());
    case json::value_t::string:
        return QVariant(QString::fromStdString(value.get_ref<const std::string &>()));
    // Text JSON has no such type; it comes from the library's binary formats or from values built
    // in code.
    case json::value_t::binary: {
        const auto &bytes = value.get_binary();
        return QVariant(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    }
    case json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        // Null elements stay in the list as invalid variants, so indexes match the JSON array.
        for (const json &element : value)
            list.append(QVVariantFromJson(element));
        return list;
    }
    case json::value_t::object:
        return QVVariantMapFromJson(value);
    }
    return {};
}

// Anything but an object gives an empty map, which a caller cannot tell from an empty object.
QVariantMap QVVariantMapFromJson(const json &value)
{
    QVariantMap map;
    if (!value.is_object())
        return map;
    for (auto it = value.cbegin(); it != value.cend(); ++it) {
        // A null member counts as absent: {"a":null,"b":1} gives a map with only "b".
        if (it->is_null())
            continue;
        map.insert(QString::fromStdString(it.key()), QVVariantFromJson(*it));
    }
    return map;
}
