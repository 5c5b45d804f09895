#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

// What an edit window writes on Save when the object may have changed in the store while the
// window was open (a sync brought another computer's change): only the fields the user changed,
// onto the object as stored now, so that nothing the window did not touch is written back from
// the window's older copy.

// No value, empty text and an empty list are one value: a field the window shows empty is
// unchanged when its object holds nothing there.
inline bool QVIsNoValue(const nlohmann::json &value)
{
    return value.is_null() || (value.is_string() && value.get_ref<const std::string &>().empty())
           || (value.is_array() && value.empty());
}

// Two values of a field, no value and empty counting the same.
inline bool QVSameFieldValue(const nlohmann::json &a, const nlohmann::json &b)
{
    return a == b || (QVIsNoValue(a) && QVIsNoValue(b));
}

// A window's value of a field against the one it opened with: text compared trimmed of white space
// and newlines at both ends (lists of texts item by item), as Save trims what it stores; so a
// value that only lost the spaces around it counts as unchanged by the user.
inline bool QVSameAfterTrimming(const nlohmann::json &a, const nlohmann::json &b)
{
    if (a.is_string() && b.is_string()) {
        const auto trim = [](const nlohmann::json &text) {
            return QString::fromStdString(text.get<std::string>()).trimmed();
        };
        return trim(a) == trim(b);
    }
    if (QVSameFieldValue(a, b))
        return true;
    if ((a.is_string() && b.is_null()) || (a.is_null() && b.is_string()))
        return QString::fromStdString((a.is_string() ? a : b).get<std::string>()).trimmed().isEmpty();
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (!QVSameAfterTrimming(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

// A group of fields of T that the window edits: the wire keys that tell whether the user changed
// it, how it goes from the window's copy onto the stored object, and whether a key's value in the
// window's copy is only Save's own cleaning of the value opened (trimming, unless the group's
// field is cleaned by a rule of its own). Fields that hang together (a start with the box it puts
// the object in) travel together.
template <class T>
struct QVEditedFieldGroup
{
    std::vector<const char *> keys;
    void (*apply)(const T &from, T &onto);
    bool (*onlyCleaned)(const nlohmann::json &opened, const nlohmann::json &edited) = QVSameAfterTrimming;
};

// Applies to `onto` every group whose keys differ between `opened` (the dictionary form of the
// object as the window took it) and `edited` (that of the window's copy `from`): those the user
// changed, and those Save only cleaned (trimmed, limited) while the stored object (`stored`, its
// dictionary form now) still holds them as opened; a cleaned field that another computer changed
// meanwhile keeps the stored value.
template <class T>
void QVApplyEditedFields(const std::vector<QVEditedFieldGroup<T>> &groups, const nlohmann::json &opened,
                         const nlohmann::json &edited, const nlohmann::json &stored, const T &from, T &onto)
{
    const auto value = [](const nlohmann::json &dict, const char *key) {
        const auto found = dict.find(key);
        return found == dict.end() ? nlohmann::json() : *found;
    };
    for (const QVEditedFieldGroup<T> &group : groups) {
        const auto any = [&](const auto &differ) { return std::any_of(group.keys.begin(), group.keys.end(), differ); };
        const bool changed =
            any([&](const char *key) { return !QVSameFieldValue(value(opened, key), value(edited, key)); });
        if (!changed)
            continue;
        const bool byUser =
            any([&](const char *key) { return !group.onlyCleaned(value(opened, key), value(edited, key)); });
        const bool storedAsOpened =
            !any([&](const char *key) { return !QVSameFieldValue(value(opened, key), value(stored, key)); });
        if (byUser || storedAsOpened)
            group.apply(from, onto);
    }
}
