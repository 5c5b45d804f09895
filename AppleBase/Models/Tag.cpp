/*
 * Carries a tag to and from its dictionary: the base class reads or writes the shared keys first,
 * then the rank and the title, which travels under "name", follow.
 */
#include "Tag.h"

#include "QVEntityListConversion.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

bool Tag::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_rank = longLongForKey(dict, "rank").value_or(0);
    m_title = stringForKey(dict, "name");
    return true;
}

json Tag::toDictionary() const
{
    json dict = QVObject::toDictionary();
    dict["rank"] = m_rank;
    setUnCheckedObject(dict, "name", m_title);
    return dict;
}

QString Tag::description() const
{
    return jsonText(toDictionary());
}
