/*
 * Reads a box record from its dictionary, writes it back and compares boxes by uuid. A read sets
 * the type and the hidden flag afresh, so a box rebuilt from its own toDictionary comes out with
 * no type and not hidden.
 */
#include "Box.h"

#include "QVStringHelpers.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

bool Box::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_groupBy = stringForKey(dict, "group_by");
    m_type = boxTypeStrToEnum(stringForKey(dict, "type"));
    m_hidden = longLongForKey(dict, "hidden").value_or(0) != 0;
    return true;
}

json Box::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "group_by", m_groupBy);
    return dict;
}

QString Box::description() const
{
    const auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("(null)") : value; };
    return QStringLiteral("{uuid:%1, groupby:%2, type:%3, deleted:%4, hidden:%5}")
        .arg(text(uuid()), text(m_groupBy), text(boxTypeEnumToStr(m_type)), deleted().description(),
             QString::number(m_hidden ? 1 : 0));
}

bool Box::isEqual(const QVObject *other) const
{
    if (!other || !other->isBox())
        return false;
    if (other == this)
        return true;
    // Two separate objects that both lack a uuid are not equal; without the empty tests all boxes
    // without one would match each other.
    return !isEmptyString(uuid()) && !isEmptyString(other->uuid()) && uuid() == other->uuid();
}
