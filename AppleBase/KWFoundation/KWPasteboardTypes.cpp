/*
 * Converts between an Item and the property list that travels with a drag, and decides which text
 * types may stand in for each other. Writing leaves out empty texts and reading checks the type of
 * each value, so a list with missing or foreign entries still gives a usable Item.
 */
#include "KWPasteboardTypes.h"

#include "QVKeys.h"

namespace {

QString textValue(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // The type is checked first because toString() would also convert other kinds, turning the
    // number 5 into "5".
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

qint64 integerValue(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:   // written as signed; an unsigned value keeps its bits
        return value.toLongLong();
    // Doubles, texts and missing keys all end here, so a position stored as "3" reads as 0.
    default:
        return 0;
    }
}

} // namespace

bool KWPasteboardTypes::typeConformsTo(const QString &type, const QString &accepted)
{
    // The rule works one way only: plain text is not accepted where UTF-8 is asked for.
    return type == accepted || (accepted == TypeText && type == TypeUTF8PlainText);
}

QVariantMap KWPasteboardTypes::propertyListWithUUID(const QString &uuid)
{
    return {{QVKeyObjectUUID, uuid}};
}

QVariantMap KWPasteboardTypes::propertyListWithPlacement(const Item &item)
{
    QVariantMap list = propertyListWithUUID(item.uuid);
    if (!item.repeatNo.isEmpty())
        list.insert(KeyRepeatNo, item.repeatNo);
    if (!item.groupName.isEmpty())
        list.insert(KeyGroupName, item.groupName);
    if (!item.subgroupName.isEmpty())
        list.insert(KeySubgroupName, item.subgroupName);
    // Stored as qlonglong, one of the types integerValue() accepts when the list is read back.
    list.insert(KeyContextPosition, QVariant::fromValue<qlonglong>(item.contextPosition));
    return list;
}

KWPasteboardTypes::Item KWPasteboardTypes::itemFromPropertyList(const QVariantMap &propertyList)
{
    Item item;
    item.uuid = textValue(propertyList, QVKeyObjectUUID);
    item.repeatNo = textValue(propertyList, KeyRepeatNo);
    item.groupName = textValue(propertyList, KeyGroupName);
    item.subgroupName = textValue(propertyList, KeySubgroupName);
    item.contextPosition = integerValue(propertyList, KeyContextPosition);
    return item;
}
