#include "QVKeyedArchive.h"

#include "QVLog.h"

#include <plist/plist.h>

#include <cstring>

namespace {

// Frees a parsed property list when it goes.
struct PlistRoot
{
    plist_t node = nullptr;
    ~PlistRoot()
    {
        if (node)
            plist_free(node);
    }
};

// The UID a node holds: a UID node of a binary archive, or the {"CF$UID": n} dictionary of an XML one.
std::optional<quint64> uidOf(plist_t node)
{
    if (!node)
        return std::nullopt;
    if (plist_get_node_type(node) == PLIST_UID) {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return quint64(uid);
    }
    if (plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) == 1) {
        plist_t value = plist_dict_get_item(node, "CF$UID");
        if (value && plist_get_node_type(value) == PLIST_UINT) {
            uint64_t uid = 0;
            plist_get_uint_val(value, &uid);
            return quint64(uid);
        }
    }
    return std::nullopt;
}

// The text of a string node, never null (an empty text stays a text, apart from a null entry).
QString stringOf(plist_t node)
{
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    const QString value = text ? QString::fromUtf8(text, qsizetype(length)) : QString();
    return value.isNull() ? QStringLiteral("") : value;
}

class ArchiveReader
{
public:
    explicit ArchiveReader(plist_t objects) : m_objects(objects) {}

    // The archived object of the UID; nullptr for one outside "$objects".
    plist_t object(quint64 uid) const
    {
        if (uid >= plist_array_get_size(m_objects))
            return nullptr;
        return plist_array_get_item(m_objects, uint32_t(uid));
    }

    // The class name of an archived object ("$class" → "$classname"); empty when it has none.
    QString className(plist_t object) const
    {
        const std::optional<quint64> classUid = uidOf(plist_dict_get_item(object, "$class"));
        plist_t classObject = classUid ? this->object(*classUid) : nullptr;
        if (!classObject || plist_get_node_type(classObject) != PLIST_DICT)
            return {};
        plist_t name = plist_dict_get_item(classObject, "$classname");
        return name && plist_get_node_type(name) == PLIST_STRING ? stringOf(name) : QString();
    }

    // One entry of the list: a text, or a null QString for a null object; none for anything else.
    std::optional<QString> text(plist_t reference) const
    {
        const std::optional<quint64> uid = uidOf(reference);
        if (!uid)
            return std::nullopt;
        if (*uid == 0)
            return QString();   // the archive's own null object, "$null"
        plist_t entry = object(*uid);
        if (!entry)
            return std::nullopt;
        if (plist_get_node_type(entry) == PLIST_STRING)
            return stringOf(entry);
        if (plist_get_node_type(entry) != PLIST_DICT)
            return std::nullopt;
        if (className(entry) == QLatin1String("NSNull"))
            return QString();
        plist_t mutableText = plist_dict_get_item(entry, "NS.string");
        if (mutableText && plist_get_node_type(mutableText) == PLIST_STRING)
            return stringOf(mutableText);
        return std::nullopt;
    }

private:
    plist_t m_objects;
};

std::optional<QStringList> refuse(const char *why)
{
    QVLogWarning(QStringLiteral("Unreadable archived list: %1").arg(QString::fromUtf8(why)));
    return std::nullopt;
}

} // namespace

std::optional<QStringList> QVKeyedArchiveStringList(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > qsizetype(std::numeric_limits<uint32_t>::max()))
        return refuse("no property list");
    PlistRoot root;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root.node);
    if (!root.node || plist_get_node_type(root.node) != PLIST_DICT)
        return refuse("no property list");

    plist_t objects = plist_dict_get_item(root.node, "$objects");
    plist_t top = plist_dict_get_item(root.node, "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT)
        return refuse("not a keyed archive");
    const ArchiveReader reader(objects);

    const std::optional<quint64> rootUid = uidOf(plist_dict_get_item(top, "root"));
    plist_t list = rootUid ? reader.object(*rootUid) : nullptr;
    if (!list || plist_get_node_type(list) != PLIST_DICT)
        return refuse("no root object");
    plist_t entries = plist_dict_get_item(list, "NS.objects");
    if (!entries || plist_get_node_type(entries) != PLIST_ARRAY)
        return refuse("the root is not a list");

    QStringList texts;
    const uint32_t count = plist_array_get_size(entries);
    for (uint32_t i = 0; i < count; ++i) {
        const std::optional<QString> text = reader.text(plist_array_get_item(entries, i));
        if (!text)
            return refuse("an entry is not a text");
        texts << *text;
    }
    return texts;
}
