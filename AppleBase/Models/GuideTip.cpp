/*
 * Adds the content text to the base dictionary form, both when reading and when writing.
 */
#include "GuideTip.h"

#include "QVEntityListConversion.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

bool GuideTip::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_content = stringForKey(dict, "content");
    return true;
}

json GuideTip::toDictionary() const
{
    json dict = QVObject::toDictionary();
    // Null content leaves the key out; an empty but non-null text still passes this test.
    if (!m_content.isNull())
        setUnCheckedObject(dict, "content", m_content);
    return dict;
}

QString GuideTip::description() const
{
    return jsonText(toDictionary());
}
