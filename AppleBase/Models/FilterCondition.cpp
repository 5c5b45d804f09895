/*
 * Holds the tests of a saved filter and converts them between JSON, the column texts of a filter
 * row and typed fields. Small helpers do the list work in both directions, keeping a null entry
 * (no value) apart from a text. Reading resets each field before filling it, and writing emits a
 * null for what is unset, so a key is present whatever its field holds. Priorities keep the kind
 * in which they came, number or text, and are reduced to whole numbers only when priorityValue is
 * asked.
 */
#include "FilterCondition.h"

#include "QVFilterUtils.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"

#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The texts of a JSON list: text entries as they are, null entries as none; entries of any other
// kind are dropped.
QStringList textsOfArray(const json &array)
{
    // Dropped entries leave no gap: ["a", 3, null] gives two entries, "a" and a null text.
    QStringList texts;
    for (const json &entry : array) {
        if (entry.is_string())
            texts << fromStdString(entry.get<std::string>());
        else if (entry.is_null())
            texts << QString();
    }
    return texts;
}

// A null text is written as null in either mode. With blankAsNull the literal "<null>" is too,
// whereas an empty, non-null text is still written as "".
json arrayOfTexts(const QStringList &texts, bool blankAsNull)
{
    json array = json::array();
    for (const QString &text : texts) {
        if (text.isNull() || (blankAsNull && text == QLatin1String("<null>")))
            array.push_back(nullptr);
        else
            array.push_back(toStdString(text));
    }
    return array;
}

// Null and empty texts differ here: null leaves the list unset, while "" gives a list with one
// empty entry. Empty parts are kept, so "a,,b" gives three entries.
std::optional<QStringList> splitAtComma(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    return text.split(QLatin1Char(','));
}

// {"action": "in"/"nin", "email": [...]} for a non-empty list, else null.
json peopleValue(const std::optional<QStringList> &people, bool include)
{
    // Nothing is written for the include flag in this case, so a flag set without a list does not
    // survive being written and read back.
    if (!people || people->isEmpty())
        return nullptr;
    json value = json::object();
    value["action"] = include ? "in" : "nin";
    // Passing false keeps a literal "<null>" as text here, unlike in the tag, project and context
    // lists.
    value["email"] = arrayOfTexts(*people, false);
    return value;
}

// Leaves both outputs untouched when the key holds no dictionary, so the caller must reset them
// beforehand.
void readPeople(const json &dict, const char *key, std::optional<QStringList> &people, bool &include)
{
    const json *value = dictionaryForKey(dict, key);
    if (!value)
        return;
    // Any action but "in", a missing one included, means exclude.
    include = stringForKey(*value, "action") == QLatin1String("in");
    if (const json *emails = arrayForKey(*value, "email"))
        people = textsOfArray(*emails);
    else
        people.reset();
}

// Keeps three cases apart in the log text: an unset list shows as (null), an empty one as [], and
// a null entry as (null) inside the brackets.
QString listText(const std::optional<QStringList> &list)
{
    if (!list)
        return QStringLiteral("(null)");
    QStringList shown;
    for (const QString &entry : *list)
        shown << (entry.isNull() ? QStringLiteral("(null)") : entry);
    return QLatin1Char('[') + shown.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString textOrNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

FilterConditionPtr FilterCondition::fromDictionary(const json &dict)
{
    // The result of the read can be ignored because initWithDictionay always returns true.
    auto condition = std::make_shared<FilterCondition>();
    condition->initWithDictionay(dict);
    return condition;
}

bool FilterCondition::initWithDictionay(const json &dict)
{
    m_startAt = stringForKey(dict, "start_at");
    m_endAt = stringForKey(dict, "end_at");
    m_status = stringForKey(dict, "status");

    // Tags take over an empty array as a set, empty list. Projects and contexts below treat an
    // empty array as unset.
    m_tags.reset();
    if (const json *tags = arrayForKey(dict, "tags"))
        m_tags = textsOfArray(*tags);
    m_projects.reset();
    // Emptiness is tested on the JSON array, before entries are dropped: [3] gives a set but empty
    // list, which toDictionary later writes as null.
    if (const json *projects = arrayForKey(dict, "projects"); projects && !projects->empty())
        m_projects = textsOfArray(*projects);
    m_contexts.reset();
    if (const json *contexts = arrayForKey(dict, "contexts"); contexts && !contexts->empty())
        m_contexts = textsOfArray(*contexts);

    m_priorities.reset();
    if (const json *priorities = arrayForKey(dict, "priority"); priorities && !priorities->empty()) {
        QVariantList values;
        for (const json &entry : *priorities) {
            // The float test must come first, because is_number() is also true for floats and 1.5
            // would otherwise end up as an integer.
            if (entry.is_number_float())
                values << entry.get<double>();
            else if (entry.is_number() || entry.is_boolean())
                values << jsonNumberToLongLong(entry);
            else if (entry.is_string())
                values << fromStdString(entry.get<std::string>());
            else
                values << QVariant();
        }
        m_priorities = values;
    }

    // List and flag are reset together, since readPeople may return without setting either.
    m_senders.reset();
    m_includeSenders = false;
    readPeople(dict, "senders", m_senders, m_includeSenders);
    m_assignees.reset();
    m_includeAssignees = false;
    readPeople(dict, "assign_to", m_assignees, m_includeAssignees);
    return true;
}

FilterConditionPtr FilterCondition::initWithStatus(const QString &status, const QString &forwordedBy,
                                                   const QString &assignTo, const QString &startAt,
                                                   const QString &endAt, const QString &priority,
                                                   const QString &contexts, const QString &projects,
                                                   const std::optional<QStringList> &tags, bool forwardedIn,
                                                   bool assignIn)
{
    auto condition = std::make_shared<FilterCondition>();
    condition->m_status = status;
    condition->m_senders = splitAtComma(forwordedBy);
    condition->m_assignees = splitAtComma(assignTo);
    condition->m_startAt = startAt;
    condition->m_endAt = endAt;
    // Entries stay texts, so "1,3" is stored as "1" and "3"; priorityValue turns them into numbers
    // when tasks are tested.
    if (const std::optional<QStringList> priorities = splitAtComma(priority)) {
        QVariantList values;
        for (const QString &entry : *priorities)
            values << entry;
        condition->m_priorities = values;
    }
    condition->m_contexts = splitAtComma(contexts);
    condition->m_projects = splitAtComma(projects);
    condition->m_tags = tags;
    condition->m_includeSenders = forwardedIn;
    condition->m_includeAssignees = assignIn;
    return condition;
}

json FilterCondition::toDictionary() const
{
    json dict = json::object();
    setUnCheckedObject(dict, "start_at", m_startAt);
    setUnCheckedObject(dict, "end_at", m_endAt);
    setUnCheckedObject(dict, "status", m_status);
    // A set but empty tag list is written as [], while empty project and context lists become
    // null, mirroring how the three are read.
    dict["tags"] = m_tags ? arrayOfTexts(*m_tags, true) : json(nullptr);
    dict["projects"] = (m_projects && !m_projects->isEmpty()) ? arrayOfTexts(*m_projects, true) : json(nullptr);
    dict["contexts"] = (m_contexts && !m_contexts->isEmpty()) ? arrayOfTexts(*m_contexts, true) : json(nullptr);

    json priorities = nullptr;
    if (m_priorities && !m_priorities->isEmpty()) {
        priorities = json::array();
        for (const QVariant &entry : *m_priorities) {
            // The stored type picks the JSON type, so that a text "2" stays a text and 2.0 stays a
            // float.
            switch (entry.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
                priorities.push_back(entry.toDouble());
                break;
            case QMetaType::QString:
                priorities.push_back(toStdString(entry.toString()));
                break;
            // An invalid QVariant stands for a null entry and goes back out as null.
            case QMetaType::UnknownType:
                priorities.push_back(nullptr);
                break;
            // Covers integers and booleans alike; a true entry is written as 1.
            default:
                priorities.push_back(entry.toLongLong());
                break;
            }
        }
    }
    dict["priority"] = priorities;
    dict["senders"] = peopleValue(m_senders, m_includeSenders);
    dict["assign_to"] = peopleValue(m_assignees, m_includeAssignees);
    return dict;
}

QString FilterCondition::description() const
{
    QStringList priorities;
    for (const QVariant &entry : m_priorities.value_or(QVariantList()))
        priorities << (entry.isValid() ? entry.toString() : QStringLiteral("(null)"));
    // The values go into a single arg() call, which fills the places in one pass. With chained
    // calls, a "%2" inside a status or tag would be taken for a place to fill.
    return QStringLiteral("status:%1, senders:%2, assignTo:%3, startAt:%4, endAt:%5, priority:%6, contexts:%7, "
                          "projects:%8, tags:%9, includeAssignees:%10, includeSenders:%11")
        .arg(textOrNull(m_status), listText(m_senders), listText(m_assignees), textOrNull(m_startAt),
             textOrNull(m_endAt),
             m_priorities ? QLatin1Char('[') + priorities.join(QStringLiteral(", ")) + QLatin1Char(']')
                          : QStringLiteral("(null)"),
             listText(m_contexts), listText(m_projects), listText(m_tags),
             m_includeAssignees ? QStringLiteral("YES") : QStringLiteral("NO"),
             m_includeSenders ? QStringLiteral("YES") : QStringLiteral("NO"));
}

// Shared by the in-memory priority test, so a change here changes which tasks a filter shows.
qint64 FilterCondition::priorityValue(const QVariant &entry)
{
    switch (entry.typeId()) {
    case QMetaType::QString:
        return leadingIntegerValue(entry.toString());
    case QMetaType::Double:
    case QMetaType::Float: {
        // Toward zero; out-of-range values saturate and a NaN counts as 0.
        const double value = entry.toDouble();
        // Only a NaN differs from itself. It has to be caught before the range tests, since it
        // fails both and would reach the cast, where its result is undefined.
        if (!(value == value))
            return 0;
        // As a double this literal rounds up to 2^63, one more than qint64 can hold, so the test
        // needs >= to keep that value from the cast.
        if (value >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (value <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
        return qint64(value);
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return entry.toLongLong();
    // An invalid entry, read from a JSON null, ends here.
    default:
        return 0;
    }
}
