/*
 * Maps a context to and from its dictionary, decides whether a box owns it, and gives it a
 * pasteboard form that carries its uuid alone. Pasting and reloadPosition both depend on
 * QVEntityLookups::current(): a paste finds the context by that uuid rather than rebuilding it
 * from the pasted data. When there are no lookups, a paste gives null and a reload gives position
 * 0.
 */
#include "Context.h"

#include "Box.h"
#include "KWPasteboardTypes.h"
#include "QVEntityListConversion.h"
#include "QVEntityLookups.h"
#include "QVTypeChecked.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// "pos" as a signed 64-bit number, 0 when missing; the two extremes are pulled in by one, so a
// read position is always inside the usable range.
qint64 positionForKey(const json &dict)
{
    const qint64 position = longLongForKey(dict, "pos").value_or(0);
    // The largest value, 9223372036854775807, reads as 9223372036854775806, so one can be added to
    // or taken from a read position without overflow.
    return std::clamp(position, std::numeric_limits<qint64>::min() + 1, std::numeric_limits<qint64>::max() - 1);
}

} // namespace

bool Context::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    // The title and the grouping are assigned directly, past setField, through which the setters
    // report changed fields.
    m_title = stringForKey(dict, "name");
    m_groupBy = stringForKey(dict, "group_by");
    setPosition(positionForKey(dict));
    return true;
}

json Context::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "name", m_title);
    setUnCheckedObject(dict, "group_by", m_groupBy);
    dict["pos"] = position();
    return dict;
}

QString Context::description() const
{
    return jsonText(toDictionary());
}

bool Context::isEditable() const
{
    return deleted().isNull();
}

bool Context::isBelongTo(const QVObject *owner) const
{
    // The order matters: the null test guards isBox(), and isBox() has to hold before the
    // static_cast to Box is valid.
    if (!owner || !owner->isBox() || !static_cast<const Box *>(owner)->isBoxType(QVBoxTypeContexts))
        return false;
    return trashed().isNull() && completed().isNull() && archived().isNull() && deleted().isNull();
}

bool Context::isEqual(const QVObject *other) const
{
    if (!other || !other->isContext())
        return false;
    // The same object equals itself even while it has no uuid; two separate objects need one.
    if (other == this)
        return true;
    return !uuid().isNull() && !other->uuid().isNull() && uuid() == other->uuid();
}

void Context::reloadPosition()
{
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    // Overwrites the position in memory in either case, so a value set but not yet stored is lost.
    setPosition(lookups ? lookups->positionForContext(uuid()) : 0);
}

// ---- Pasteboard form ----

QStringList Context::writableTypesForPasteboard() const
{
    return KWPasteboardTypes::typesForString();
}

QVariantMap Context::pasteboardPropertyListForType(const QString &) const
{
    return KWPasteboardTypes::propertyListWithUUID(uuid());
}

QStringList Context::readableTypesForPasteboard()
{
    return {KWPasteboardTypes::TypeText};
}

qint32 Context::readingOptionsForType(const QString &)
{
    // Asks for the data as a property list, the form that fromPasteboardPropertyList takes.
    return KWPasteboardTypes::ReadingAsPropertyList;
}

ContextPtr Context::fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &)
{
    const QString uuid = KWPasteboardTypes::itemFromPropertyList(propertyList).uuid;
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    // The pointer has to be tested before the call below, and an empty uuid names no context, so
    // it is not looked up.
    if (uuid.isEmpty() || !lookups)
        return {};
    return lookups->findContextById(uuid);
}
