#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

// What an edit window writes on Save when the object may have changed in the store while the
// window was open (a sync brought another computer's change): only the fields the user changed,
// onto the object as stored now, so that nothing the window did not touch is written back from
// the window's older copy.

// A group of fields of T that the window edits: the wire keys that tell whether the user changed
// it, and how it goes from the window's copy onto the stored object. Fields that hang together
// (a start with the box it puts the object in) travel together.
template <class T>
struct QVEditedFieldGroup
{
    std::vector<const char *> keys;
    void (*apply)(const T &from, T &onto);
};

// Applies to `onto` every group whose keys differ between `opened` (the dictionary form of the
// object as the window took it) and `edited` (that of the window's copy `from`).
template <class T>
void QVApplyEditedFields(const std::vector<QVEditedFieldGroup<T>> &groups, const nlohmann::json &opened,
                         const nlohmann::json &edited, const T &from, T &onto)
{
    const auto value = [](const nlohmann::json &dict, const char *key) {
        const auto found = dict.find(key);
        return found == dict.end() ? nlohmann::json() : *found;
    };
    for (const QVEditedFieldGroup<T> &group : groups) {
        const bool changed = std::any_of(group.keys.begin(), group.keys.end(), [&](const char *key) {
            return value(opened, key) != value(edited, key);
        });
        if (changed)
            group.apply(from, onto);
    }
}
