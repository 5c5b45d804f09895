#pragma once

#include "AssignmentItem.h"

#include <QList>
#include <QString>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class Assignment;
using AssignmentPtr = std::shared_ptr<Assignment>;

// The assignees of a sent task and the auto-complete choice made when it was sent. A plain record
// carried inside a task: its dictionary form is nested under the task's "assignment" key, and its
// JSON text fills the task row's assignment column. No items and unset items are the same here.
class Assignment
{
public:
    Assignment() = default;

    // An assignment from its dictionary form; null when the value is not a dictionary.
    static AssignmentPtr fromDictionary(const nlohmann::json &dict);

    // "autocomplete": a number, YES for any non-zero integer value, NO when missing; "items": each
    // dictionary element read as an item, kept when its e-mail or user id is non-empty (other
    // elements are skipped). False, nothing read, for a value that is not a dictionary.
    bool initWithDictionay(const nlohmann::json &dict);
    // {"autocomplete": the flag as a boolean number, "items": the items' dictionaries in order,
    // an empty list when there are none}.
    nlohmann::json toDictionary() const;
    // A new assignment with the same flag and a copy of the item list; the items are shared.
    AssignmentPtr copy() const;
    // The JSON text of toDictionary().
    QString description() const;

    bool isAutoComplete() const { return m_autocomplete; }
    bool autocomplete() const { return m_autocomplete; }
    void setAutocomplete(bool autocomplete) { m_autocomplete = autocomplete; }
    const QList<AssignmentItemPtr> &items() const { return m_items; }
    void setItems(const QList<AssignmentItemPtr> &items) { m_items = items; }

private:
    bool m_autocomplete = false;
    QList<AssignmentItemPtr> m_items;
};
