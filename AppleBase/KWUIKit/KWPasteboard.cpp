#include "KWPasteboard.h"

#include "QVKeys.h"
#include "QVLog.h"
#include "QVPropertyListConversion.h"

namespace {

QString textValue(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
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
    default:
        return 0;
    }
}

} // namespace

bool KWPasteboard::typeConformsTo(const QString &type, const QString &accepted)
{
    return type == accepted || (accepted == TypeText && type == TypeUTF8PlainText);
}

bool KWPasteboard::writePropertyList(QMimeData &mimeData, const QVariantMap &propertyList, const QStringList &types)
{
    const std::optional<QByteArray> xml = QVPlistXMLFromMap(propertyList);
    if (!QVLogProcessError(xml.has_value()))
        return false;
    for (const QString &type : types)
        mimeData.setData(type, *xml);
    mimeData.setData(TypePrivate, *xml);
    return true;
}

std::optional<QVariantMap> KWPasteboard::readPropertyList(const QMimeData &mimeData, const QStringList &acceptedTypes,
                                                          QString *readType)
{
    const QStringList offered = mimeData.formats();
    for (const QString &accepted : acceptedTypes) {
        for (const QString &type : offered) {
            if (!typeConformsTo(type, accepted))
                continue;
            const std::optional<QVariantMap> list = QVPlistMapFromData(mimeData.data(type));
            if (!list)
                return std::nullopt;
            if (readType)
                *readType = accepted;
            return list;
        }
    }
    return std::nullopt;
}

QVariantMap KWPasteboard::propertyListWithUUID(const QString &uuid)
{
    return {{QVKeyObjectUUID, uuid}};
}

QVariantMap KWPasteboard::propertyListWithPlacement(const Item &item)
{
    QVariantMap list = propertyListWithUUID(item.uuid);
    if (!item.repeatNo.isEmpty())
        list.insert(KeyRepeatNo, item.repeatNo);
    if (!item.groupName.isEmpty())
        list.insert(KeyGroupName, item.groupName);
    if (!item.subgroupName.isEmpty())
        list.insert(KeySubgroupName, item.subgroupName);
    list.insert(KeyContextPosition, QVariant::fromValue<qlonglong>(item.contextPosition));
    return list;
}

KWPasteboard::Item KWPasteboard::itemFromPropertyList(const QVariantMap &propertyList)
{
    Item item;
    item.uuid = textValue(propertyList, QVKeyObjectUUID);
    item.repeatNo = textValue(propertyList, KeyRepeatNo);
    item.groupName = textValue(propertyList, KeyGroupName);
    item.subgroupName = textValue(propertyList, KeySubgroupName);
    item.contextPosition = integerValue(propertyList, KeyContextPosition);
    return item;
}
