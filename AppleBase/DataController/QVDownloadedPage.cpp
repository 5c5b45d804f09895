#include "QVDownloadedPage.h"

#include <string_view>
#include <unordered_map>

#include <simdjson.h>

using nlohmann::json;

namespace {

// The single-value key of a task's dictionary form, or -1.
int taskWireKeyOf(std::string_view key)
{
    static const std::unordered_map<std::string_view, int> keys = [] {
        std::unordered_map<std::string_view, int> map;
        for (int key = 0; key < Task::WireKeyCount; ++key)
            map.emplace(Task::wireKeyName(Task::WireKey(key)), key);
        return map;
    }();
    const auto it = keys.find(key);
    return it == keys.end() ? -1 : it->second;
}

// Builds one value from the reader's events as the document parser builds it: a repeated key
// keeps its last value.
class ValueBuilder
{
public:
    void begin(json &target)
    {
        m_target = &target;
        m_open.clear();
        m_member = nullptr;
    }
    // A scalar; true when it completed the value.
    bool value(json value)
    {
        if (m_open.empty()) {
            *m_target = std::move(value);
            return true;
        }
        place(std::move(value));
        return false;
    }
    void open(json container)
    {
        json *slot = m_target;
        if (m_open.empty())
            *m_target = std::move(container);
        else
            slot = &place(std::move(container));
        m_open.push_back(slot);
    }
    // True when it completed the value.
    bool close()
    {
        m_open.pop_back();
        return m_open.empty();
    }
    void key(const std::string &key) { m_member = &(*m_open.back())[key]; }

private:
    json &place(json value)
    {
        json &top = *m_open.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return top.back();
        }
        *m_member = std::move(value);
        return *m_member;
    }

    json *m_target = nullptr;
    json *m_member = nullptr;
    std::vector<json *> m_open;   // the containers from the value down to the innermost open one
};

} // namespace

// The events of the page's text (nlohmann's SAX interface), sorted by where they occur.
class QVDownloadedPage::Reader
{
public:
    explicit Reader(QVDownloadedPage &page) : m_page(page) {}

    bool null() { return scalar(json(nullptr)); }
    bool boolean(bool value) { return scalar(json(value)); }
    bool number_integer(json::number_integer_t value) { return scalar(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return scalar(json(value)); }
    bool number_float(json::number_float_t value, const std::string &) { return scalar(json(value)); }
    bool string(std::string &value) { return scalar(json(value)); }
    bool binary(json::binary_t &) { return false; }

    bool start_object(std::size_t) { return open(json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }
    bool key(std::string &key)
    {
        switch (m_place) {
        case Place::Page:
            m_pageKey = key;
            if (key == "tasks") {
                m_page.m_members.erase("tasks");
                m_page.m_tasks.clear();
                m_page.m_hasTaskList = false;
            }
            m_place = Place::PageValue;
            return true;
        case Place::Task:
            ++m_page.m_tasks.back().memberCount;
            m_wireKey = taskWireKeyOf(key);
            if (m_wireKey < 0)
                m_taskKey = key;
            m_place = Place::TaskValue;
            return true;
        case Place::Value:
            m_builder.key(key);
            return true;
        default:
            return false;
        }
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

    bool complete() const { return m_place == Place::End; }

private:
    enum class Place {
        Start,       // before the page
        Page,        // in the page, before a key or its end
        PageValue,   // after a key of the page
        TaskList,    // in the page's task array, before an element or its end
        Task,        // in a task's dictionary, before a key or its end
        TaskValue,   // after a key of a task
        Value,       // in a value being built; m_after follows it
        End,
    };

    // An object or array begins (the parser has checked that the brackets match).
    bool open(json container)
    {
        const bool isObject = container.is_object();
        switch (m_place) {
        case Place::Start:
            m_place = Place::Page;
            return isObject;
        case Place::TaskList:
            m_page.m_tasks.emplace_back();
            if (isObject) {
                m_page.m_tasks.back().isDictionary = true;
                m_place = Place::Task;
                return true;
            }
            // An element that is not a dictionary: kept only as such.
            m_builder.begin(m_discarded);
            m_after = Place::TaskList;
            m_place = Place::Value;
            break;
        case Place::PageValue:
            if (!isObject && m_pageKey == "tasks") {
                m_page.m_hasTaskList = true;
                m_place = Place::TaskList;
                return true;
            }
            beginValue();
            break;
        case Place::TaskValue:
            beginValue();
            break;
        case Place::Value:
            break;
        default:
            return false;
        }
        m_builder.open(std::move(container));
        return true;
    }
    bool close()
    {
        switch (m_place) {
        case Place::Page:
            m_place = Place::End;
            return true;
        case Place::Task:
        case Place::TaskList:
            m_place = m_place == Place::Task ? Place::TaskList : Place::Page;
            return true;
        case Place::Value:
            if (m_builder.close())
                m_place = m_after;
            return true;
        default:
            return false;
        }
    }

    // Where the value after the current key goes.
    json &valueSlot()
    {
        if (m_place == Place::PageValue)
            return m_page.m_members[m_pageKey];
        TaskEntry &entry = m_page.m_tasks.back();
        return m_wireKey >= 0 ? entry.jsonValue(m_wireKey) : entry.rest[m_taskKey];
    }
    void beginValue()
    {
        m_builder.begin(valueSlot());
        m_after = m_place == Place::PageValue ? Place::Page : Place::Task;
        m_place = Place::Value;
    }
    bool scalar(json value)
    {
        switch (m_place) {
        case Place::PageValue:
            m_page.m_members[m_pageKey] = std::move(value);
            m_place = Place::Page;
            return true;
        case Place::TaskValue:
            valueSlot() = std::move(value);
            m_place = Place::Task;
            return true;
        case Place::TaskList:
            m_page.m_tasks.emplace_back();
            return true;
        case Place::Value:
            if (m_builder.value(std::move(value)))
                m_place = m_after;
            return true;
        default:
            // A page that is a single scalar, or anything after the page.
            return false;
        }
    }

    QVDownloadedPage &m_page;
    Place m_place = Place::Start;
    Place m_after = Place::Page;
    std::string m_pageKey;
    std::string m_taskKey;
    int m_wireKey = -1;
    ValueBuilder m_builder;
    json m_discarded;
};

// The quick reading of a page (simdjson's On-Demand iteration over the bytes): the page's object,
// the task array and each task's keys are walked by simdjson, once its strict parser has checked
// the whole text (structure, UTF-8, literals, numbers, unescaped control characters). Each value is
// then taken from its own text: a plain string or a short integer directly, anything else (escaped
// strings, other numbers, arrays, objects) through nlohmann's parser, so every value is the one the
// event reader would make. It answers nothing where it cannot vouch for that (an error, an escaped
// key, a value nlohmann refuses), and the event reader then reads the page and decides.
class QVDownloadedPage::QuickReader
{
public:
    std::optional<QVDownloadedPage> read(const QByteArray &body)
    {
        // The page keeps the text: its tasks' plain texts point into it.
        const auto kept = std::make_shared<const simdjson::padded_string>(body.constData(), size_t(body.size()));
        const simdjson::padded_string &text = *kept;
        // The walk below trusts the text's brackets, commas and colons, which On-Demand does not
        // check everywhere: the whole text is first checked by simdjson's strict parser.
        // The parsers keep their buffers from page to page (one pair per thread): made afresh for
        // each page, their memory came new from the system every time.
        thread_local simdjson::dom::parser checker;
        thread_local simdjson::ondemand::parser parser;
        simdjson::dom::element root;
        if (checker.parse(text).get(root))
            return std::nullopt;
        simdjson::ondemand::document document;
        simdjson::ondemand::object members;
        if (parser.iterate(text).get(document) || document.get_object().get(members))
            return std::nullopt;
        QVDownloadedPage page;
        for (auto member : members) {
            simdjson::ondemand::field field;
            std::string_view key;
            if (std::move(member).get(field) || !keyOf(field, key))
                return std::nullopt;
            simdjson::ondemand::value value = field.value();
            if (key == "tasks") {
                page.m_members.erase("tasks");
                page.m_tasks.clear();
                page.m_hasTaskList = false;
                simdjson::ondemand::json_type type;
                if (value.type().get(type))
                    return std::nullopt;
                if (type == simdjson::ondemand::json_type::array) {
                    page.m_hasTaskList = true;
                    if (!readTasks(value, page.m_tasks))
                        return std::nullopt;
                    continue;
                }
            }
            if (!valueOf(value, page.m_members[std::string(key)]))
                return std::nullopt;
        }
        // Nothing may follow the page.
        const char *after = nullptr;
        if (!document.current_location().get(after))
            return std::nullopt;
        page.m_text = kept;
        return page;
    }

private:
    // The single-value key of a task's member, or -1. The tasks of a page mostly list their keys
    // in one order: the key at the same place in the task before is tried first.
    int wireKeyAt(size_t place, std::string_view key)
    {
        if (place < m_keyAt.size() && m_keyAt[place].first == key)
            return m_keyAt[place].second;
        const int wireKey = taskWireKeyOf(key);
        if (place < m_keyAt.size())
            m_keyAt[place] = {key, wireKey};
        else if (place == m_keyAt.size())
            m_keyAt.emplace_back(key, wireKey);
        return wireKey;
    }

    bool readTasks(simdjson::ondemand::value &list, std::vector<TaskEntry> &tasks)
    {
        simdjson::ondemand::array elements;
        if (list.get_array().get(elements))
            return false;
        for (auto element : elements) {
            simdjson::ondemand::value value;
            simdjson::ondemand::json_type type;
            if (std::move(element).get(value) || value.type().get(type))
                return false;
            TaskEntry &entry = tasks.emplace_back();
            if (type != simdjson::ondemand::json_type::object) {
                json discarded;
                if (!valueOf(value, discarded))
                    return false;
                continue;
            }
            entry.isDictionary = true;
            simdjson::ondemand::object object;
            if (value.get_object().get(object))
                return false;
            for (auto member : object) {
                simdjson::ondemand::field field;
                std::string_view key;
                if (std::move(member).get(field) || !keyOf(field, key))
                    return false;
                simdjson::ondemand::value taskValue = field.value();
                const int wireKey = wireKeyAt(size_t(entry.memberCount++), key);
                if (wireKey >= 0) {
                    if (!wireValueOf(taskValue, entry, wireKey))
                        return false;
                } else if (!restValueOf(taskValue, entry.rest, key)) {
                    return false;
                }
            }
        }
        return true;
    }

    std::vector<std::pair<std::string_view, int>> m_keyAt;   // in the page's text

    // The key's text; false for a key with an escape, whose reading is left to nlohmann.
    static bool keyOf(simdjson::ondemand::field &field, std::string_view &key)
    {
        const char *start = field.key().raw();
        const char *end = start;
        while (*end != '"') {
            if (*end == '\\')
                return false;
            ++end;
        }
        key = std::string_view(start, size_t(end - start));
        return true;
    }

    // A single value of a task: a common scalar as such (a plain text pointing into the page's
    // text), anything else as JSON.
    static bool wireValueOf(simdjson::ondemand::value &value, TaskEntry &entry, int key)
    {
        simdjson::ondemand::json_type type;
        if (value.type().get(type))
            return false;
        if (type != simdjson::ondemand::json_type::object && type != simdjson::ondemand::json_type::array) {
            QVWireValue &target = entry.values[size_t(key)];
            if (const std::string_view text = trimmed(value.raw_json_token()); scalarOf(text, target))
                return true;
        }
        return valueOf(value, entry.jsonValue(key));
    }

    // Another key of a task. The nested parts read JSON null as an absent key, so a null is
    // not kept (it only takes the place of an earlier value of the same key).
    static bool restValueOf(simdjson::ondemand::value &value, json &rest, std::string_view key)
    {
        simdjson::ondemand::json_type type;
        if (value.type().get(type))
            return false;
        if (type == simdjson::ondemand::json_type::null && trimmed(value.raw_json_token()) == "null") {
            if (rest.is_object())
                rest.erase(std::string(key));
            return true;
        }
        return valueOf(value, rest[std::string(key)]);
    }

    static bool valueOf(simdjson::ondemand::value &value, json &target)
    {
        simdjson::ondemand::json_type type;
        if (value.type().get(type))
            return false;
        std::string_view text;
        if (type == simdjson::ondemand::json_type::object) {
            simdjson::ondemand::object object;
            if (value.get_object().get(object) || object.raw_json().get(text))
                return false;
            if (trimmed(text) == "{}") {
                target = json::object();
                return true;
            }
        } else if (type == simdjson::ondemand::json_type::array) {
            simdjson::ondemand::array array;
            if (value.get_array().get(array) || array.raw_json().get(text))
                return false;
            if (trimmed(text) == "[]") {
                target = json::array();
                return true;
            }
        } else {
            text = value.raw_json_token();
            if (scalarOf(trimmed(text), target))
                return true;
        }
        target = json::parse(text.begin(), text.end(), nullptr, false);
        return !target.is_discarded();
    }

    // The text without the white space after it.
    static std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }

    // The common scalars, read as nlohmann reads them: a string without escapes, an integer of at
    // most 18 digits (no leading zero; a negative one, "-0" too, is signed as nlohmann makes it),
    // true, false and null. False for anything else.
    static bool scalarOf(std::string_view text, QVWireValue &target)
    {
        if (text.size() >= 2 && text.front() == '"') {
            const std::string_view inner = text.substr(1, text.size() - 2);
            if (text.back() != '"' || inner.find_first_of("\\\"") != std::string_view::npos)
                return false;
            target = QVWireValue::ofText(inner.data(), quint32(inner.size()));
            return true;
        }
        if (text == "true" || text == "false") {
            target = QVWireValue::ofBoolean(text == "true");
            return true;
        }
        if (text == "null") {
            target = QVWireValue();
            return true;
        }
        const bool negative = !text.empty() && text.front() == '-';
        const std::string_view digits = negative ? text.substr(1) : text;
        if (digits.empty() || digits.size() > 18 || (digits.front() == '0' && digits.size() > 1))
            return false;
        std::uint64_t number = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            number = number * 10 + std::uint64_t(c - '0');
        }
        target = negative ? QVWireValue::ofInteger(-qint64(number)) : QVWireValue::ofUnsigned(number);
        return true;
    }
    static bool scalarOf(std::string_view text, json &target)
    {
        QVWireValue value;
        if (!scalarOf(text, value))
            return false;
        switch (value.kind) {
        case QVWireValue::Kind::Text: target = std::string(value.text, value.textSize); break;
        case QVWireValue::Kind::Boolean: target = value.boolean; break;
        case QVWireValue::Kind::Integer: target = json::number_integer_t(value.integer); break;
        case QVWireValue::Kind::Unsigned: target = json::number_unsigned_t(value.unsignedInteger); break;
        case QVWireValue::Kind::None:
        case QVWireValue::Kind::Json: target = nullptr; break;
        }
        return true;
    }
};

std::optional<QVDownloadedPage> QVDownloadedPage::read(const QByteArray &body)
{
    if (std::optional<QVDownloadedPage> page = QuickReader().read(body))
        return page;
    QVDownloadedPage page;
    Reader reader(page);
    if (!json::sax_parse(body.constData(), body.constData() + body.size(), &reader) || !reader.complete())
        return std::nullopt;
    return page;
}

TaskPtr QVDownloadedPage::TaskEntry::task() const
{
    if (!isDictionary || memberCount == 0)
        return nullptr;
    Task::WireValues wire;
    wire.values = values;
    wire.rest = rest.is_object() ? &rest : nullptr;
    auto task = std::make_shared<Task>();
    task->initWithWireValues(wire);
    return task;
}

json &QVDownloadedPage::TaskEntry::jsonValue(int key)
{
    json &value = m_jsonValues.emplace_front();
    values[size_t(key)] = QVWireValue::ofJson(value);
    return value;
}
