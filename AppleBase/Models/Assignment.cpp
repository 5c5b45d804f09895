/*
 * Converts the assignee list of a sent task between its JSON dictionary and its fields.
 * fromDictionary builds an object, lets initWithDictionay fill it and gives null when that
 * refuses; toDictionary is the way back, and description prints its result. Reading drops items
 * that name nobody, so a read followed by a write can give a shorter list.
 */
#include "Assignment.h"

#include "QVEntityListConversion.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

AssignmentPtr Assignment::fromDictionary(const json &dict)
{
    auto assignment = std::make_shared<Assignment>();
    if (!assignment->initWithDictionay(dict))
        return {};
    return assignment;
}

bool Assignment::initWithDictionay(const json &dict)
{
    if (!dict.is_object())
        return false;
    m_autocomplete = longLongForKey(dict, "autocomplete").value_or(0) != 0;
    // Collected apart and assigned in one step, so a second read replaces the earlier items
    // instead of adding to them.
    QList<AssignmentItemPtr> items;
    if (const json *array = arrayForKey(dict, "items")) {
        for (const json &element : *array) {
            const AssignmentItemPtr item = AssignmentItem::fromDictionary(element);
            if (item && (!isEmptyString(item->email()) || !isEmptyString(item->userId())))
                items << item;
        }
    }
    m_items = items;
    return true;
}

json Assignment::toDictionary() const
{
    json dict = json::object();
    dict["autocomplete"] = m_autocomplete;
    json items = json::array();
    for (const AssignmentItemPtr &item : m_items) {
        // setItems takes a list as it comes, null pointers included; they are passed over here
        // rather than dereferenced.
        if (item)
            items.push_back(item->toDictionary());
    }
    dict["items"] = std::move(items);
    return dict;
}

AssignmentPtr Assignment::copy() const
{
    return std::make_shared<Assignment>(*this);
}

QString Assignment::description() const
{
    return jsonText(toDictionary());
}
