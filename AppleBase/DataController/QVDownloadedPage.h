#pragma once

#include "Task.h"

#include <QByteArray>
#include <array>
#include <forward_list>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

// A page of the pull or of the first download, read from its text in one pass. The tasks list,
// most of a large page, is read straight into each task's values, with no document of the page
// and no key looked up twice; every other member of the page is kept as json::parse makes it.
// What a task reads from its entry is what it reads from the same dictionary parsed as a whole
// (Task::initWithDictionay): the same text rules (the lexer is the same), the last of repeated
// keys, JSON null as an absent key. A page moves but is not copied: its entries point into its
// text and into values of their own.
class QVDownloadedPage
{
public:
    // One element of the page's "tasks" array.
    struct TaskEntry {
        bool isDictionary = false;
        int memberCount = 0;
        // Each single value; a plain text or number is held as such, pointing into the page's text.
        std::array<QVWireValue, Task::WireKeyCount> values;
        // Every other key (null: none). The quick reading leaves out a key holding JSON null,
        // which the nested parts' readers take for absent; the event reader keeps it.
        nlohmann::json rest;

        TaskEntry() = default;
        TaskEntry(TaskEntry &&) = default;
        TaskEntry &operator=(TaskEntry &&) = default;
        TaskEntry(const TaskEntry &) = delete;
        TaskEntry &operator=(const TaskEntry &) = delete;

        // The task of the entry; null for an element that is not a dictionary or has no member,
        // as QVObject::fromDictionary answers. May throw what the nested parts' readers throw.
        TaskPtr task() const;

        // A JSON value for the single-value key `key`, which then reads it.
        nlohmann::json &jsonValue(int key);

    private:
        std::forward_list<nlohmann::json> m_jsonValues;   // never moved: `values` point into it
    };

    // The page of `body`; none when the text is not one JSON object (invalid, truncated, another
    // value, text after it).
    static std::optional<QVDownloadedPage> read(const QByteArray &body);

    // Every member of the page as parsed, but an array under "tasks".
    const nlohmann::json &members() const { return m_members; }
    // True when the page's "tasks" is an array: its elements are then in tasks().
    bool hasTaskList() const { return m_hasTaskList; }
    const std::vector<TaskEntry> &tasks() const { return m_tasks; }

private:
    class Reader;
    class QuickReader;
    nlohmann::json m_members = nlohmann::json::object();
    bool m_hasTaskList = false;
    std::vector<TaskEntry> m_tasks;
    std::shared_ptr<const void> m_text;   // the text the entries' plain values point into
};
