/*
 * Converts a saved filter to and from its dictionary, tests tasks against it and works out the
 * sort of its list. The filter's own keys and those of its condition share one flat dictionary, so
 * reading hands the whole dictionary to FilterCondition and writing merges the condition's keys
 * back in. The sort travels as one comma-joined text, which getSortDesctripters splits again.
 * Matching runs a chain of tests that returns false at the first failure.
 */
#include "Filter.h"

#include "Contact.h"
#include "QVEntityListConversion.h"
#include "QVEnums.h"
#include "QVFilterUtils.h"
#include "QVLog.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"
#include "Task.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// In memory, weeks run from Monday to Sunday whatever the account's setting.
constexpr qint32 kMonday = 1;

// Whether a list entry stands for the value: a blank entry for a blank value, any other entry
// for an equal text.
bool entryMatches(const QString &entry, const QString &value)
{
    // A blank entry is compared by blankness rather than by text, so it matches a task whose value
    // is missing in whatever blank form.
    if (isJsonStringBlank(entry))
        return isJsonStringBlank(value);
    return entry == value;
}

bool anyEntryMatches(const QStringList &entries, const QString &value)
{
    for (const QString &entry : entries) {
        if (entryMatches(entry, value))
            return true;
    }
    return false;
}

} // namespace

bool Filter::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_title = stringForKey(dict, "name");
    m_groupBy = stringForKey(dict, "group_by");
    // Cleared first, so that a missing or malformed "order_by" leaves no earlier sort behind when
    // an object is read again.
    m_orderBy = QString();
    // Only the first element counts: [["start_at","desc"]] becomes "start_at,desc".
    if (const json *orderBy = arrayForKey(dict, "order_by"); orderBy && !orderBy->empty()) {
        const json &first = orderBy->front();
        if (first.is_array()) {
            QStringList parts;
            bool texts = true;
            for (const json &part : first) {
                // Once a part is not a text the flag stays false, and the whole sort is dropped
                // rather than kept in part.
                texts = texts && part.is_string();
                if (texts)
                    parts << fromStdString(part.get<std::string>());
            }
            if (texts)
                m_orderBy = parts.join(QLatin1Char(','));
        }
    }
    // FilterCondition::fromDictionary never returns null, so a filter that was read has a
    // condition even when no condition key was present.
    m_condition = FilterCondition::fromDictionary(dict);
    return true;
}

json Filter::toDictionary() const
{
    json dict = QVObject::toDictionary();
    dict["type"] = toStdString(QString(QVStrBoxUser));
    setUnCheckedObject(dict, "group_by", m_groupBy);
    setUnCheckedObject(dict, "name", m_title);
    // The reverse of the reading step: "start_at,desc" is written as [["start_at","desc"]], a list
    // within a list.
    if (!isJsonStringBlank(m_orderBy)) {
        json parts = json::array();
        for (const QString &part : m_orderBy.split(QLatin1Char(',')))
            parts.push_back(toStdString(part));
        dict["order_by"] = json::array({parts});
    } else {
        QVLogError(QStringLiteral("Filter Box's orderby can not be empty"));
    }
    if (m_condition) {
        // Held in a local so that begin() and end() belong to the same object. A condition key
        // equal to one already written would replace it.
        const json condition = m_condition->toDictionary();
        for (auto it = condition.begin(); it != condition.end(); ++it)
            dict[it.key()] = it.value();
    }
    return dict;
}

QString Filter::description() const
{
    return jsonText(toDictionary());
}

bool Filter::isEqual(const QVObject *other) const
{
    if (other == this)
        return true;
    if (!other || !other->isFilter())
        return false;
    // Two filters without a uuid are equal only if they are the same object, which the first test
    // has settled.
    return !isJsonStringBlank(uuid()) && !isJsonStringBlank(other->uuid()) && uuid() == other->uuid();
}

QList<FilterPtr> Filter::sortedByTitle(QList<FilterPtr> filters)
{
    // Nulls must go before sorting, because the comparison dereferences both pointers. The list is
    // taken by value, so the caller's own list keeps its order and nulls.
    filters.removeAll(FilterPtr());
    std::stable_sort(filters.begin(), filters.end(), [](const FilterPtr &a, const FilterPtr &b) {
        return Contact::compareAsPinyin(a->title(), b->title()) < 0;
    });
    return filters;
}

bool Filter::isDate(const QVDate &date, const QString &token)
{
    if (date.isNull())
        return false;
    const auto range = filterDateRange(token, kMonday);
    if (!range)
        return false;
    const double seconds = date.timeIntervalSince1970();
    // The range is half-open: a date exactly at its start matches, one exactly at its end does
    // not.
    return range->first.timeIntervalSince1970() <= seconds && seconds < range->second.timeIntervalSince1970();
}

bool Filter::isItemCompatibleWithFilter(const QVObject *item) const
{
    if (!item || !item->isTask())
        return false;
    const auto *task = dynamic_cast<const Task *>(item);
    if (!task)
        return false;
    if (task->deleted().isValid() || task->archived().isValid() || task->trashed().isValid()
        || task->hidden().isValid())
        return false;
    // Without a condition, each task that got past the state tests matches.
    if (!m_condition)
        return true;
    const FilterCondition &condition = *m_condition;

    if (!isJsonStringBlank(condition.status())) {
        // Any other non-blank status asks for tasks that are not completed.
        const bool wantsCompleted = condition.status() == QLatin1String("completed");
        if (task->completed().isValid() != wantsCompleted)
            return false;
    }
    // Once a token is set, a task without that date fails, since isDate is false for a null date.
    if (!isJsonStringBlank(condition.startAt()) && !isDate(task->startAt(), condition.startAt()))
        return false;
    if (!isJsonStringBlank(condition.endAt()) && !isDate(task->endAt(), condition.endAt()))
        return false;

    // Entries are compared as whole numbers, so both the text "2" and the number 2.9 match
    // priority 2. An empty list sets no test.
    if (const auto &priorities = condition.priorities(); priorities && !priorities->isEmpty()) {
        bool found = false;
        for (const QVariant &entry : *priorities)
            found = found || FilterCondition::priorityValue(entry) == task->priority();
        if (!found)
            return false;
    }
    if (const auto &contexts = condition.contexts(); contexts && !contexts->isEmpty()
        && !anyEntryMatches(*contexts, task->contextId()))
        return false;
    if (const auto &projects = condition.projects(); projects && !projects->isEmpty()
        && !anyEntryMatches(*projects, task->projectId()))
        return false;
    if (const auto &senders = condition.senders(); senders && !senders->isEmpty()) {
        // The flag turns the test round: with the list [a], including keeps only tasks sent by a,
        // and excluding rejects exactly those.
        if (anyEntryMatches(*senders, task->senderEmail()) != condition.includeSenders())
            return false;
    }
    if (const auto &assignees = condition.assignees(); assignees && !assignees->isEmpty()) {
        if (task->haveAssignment(*assignees) != condition.includeAssignees())
            return false;
    }
    // Tags have no exclude flag, unlike senders and assignees.
    if (const auto &tags = condition.tags(); tags && !tags->isEmpty() && !task->haveTag(*tags))
        return false;
    return true;
}

QList<Filter::SortDescriptor> Filter::getSortDesctripters() const
{
    if (isJsonStringBlank(m_orderBy))
        return {};
    const QStringList parts = m_orderBy.split(QLatin1Char(','));
    QString key = parts.value(0);
    if (key == QLatin1String("start_at"))
        key = QStringLiteral("comparableStartAt");
    else if (key == QLatin1String("end_at"))
        key = QStringLiteral("comparableEndAt");
    // With no second part value(1) is a null text, so "priority" alone sorts ascending.
    const bool ascending = parts.value(1) != QLatin1String("desc");
    // The fixed keys only break ties. The chosen key may occur again among them, where it changes
    // nothing, as items tied on it the first time are still tied.
    return {{key, ascending},
            {QStringLiteral("priority"), false},
            {QStringLiteral("comparableEndAt"), true},
            {QStringLiteral("comparableStartAt"), true},
            {QStringLiteral("updated"), true}};
}
