#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class FilterCondition;
using FilterConditionPtr = std::shared_ptr<FilterCondition>;

// The conditions of a saved filter. Not an entity: it travels inside its filter, as the filter's
// wire form (its keys at the top level) and, as JSON text, in the filter table's condition
// column. Filter tests tasks against it in memory; the task and project tables turn it into SQL.
//
// A list may be unset (std::nullopt) or set; the dictionary form keeps some empty lists apart
// from unset ones (see toDictionary). A blank list entry (none, "" or "<null>") stands for the
// absence of a value: a task without context, project, sender or tags.
class FilterCondition
{
public:
    // Every field unset, both flags false.
    FilterCondition() = default;

    // From the condition keys of a dictionary (a filter's wire form or the parsed condition
    // column). Always makes a condition; missing keys and values of the wrong type leave their
    // fields unset.
    static FilterConditionPtr fromDictionary(const nlohmann::json &dict);
    bool initWithDictionay(const nlohmann::json &dict);

    // From the columns of a filter row of the older single-user database: the texts of senders,
    // assignees, priorities, contexts and projects are split at "," (a null text leaves the list
    // unset); the tag list is taken as it is; status, tokens and flags unchanged.
    static FilterConditionPtr initWithStatus(const QString &status, const QString &forwordedBy,
                                             const QString &assignTo, const QString &startAt, const QString &endAt,
                                             const QString &priority, const QString &contexts,
                                             const QString &projects, const std::optional<QStringList> &tags,
                                             bool forwardedIn, bool assignIn);

    // The nine condition keys, each always present:
    //   "start_at", "end_at", "status": the text or null;
    //   "tags": the list with blank entries written as null, [] for a set empty list, null unset;
    //   "projects", "contexts": the list with blank entries written as null; null unset or empty;
    //   "priority": the entries unchanged; null unset or empty;
    //   "senders", "assign_to": {"action": "in"/"nin", "email": [...]} when the list is non-empty,
    //   else null.
    nlohmann::json toDictionary() const;
    // One line naming every field, for logs.
    QString description() const;

    // The whole-number value of a priority entry: a number truncated toward zero, a text by its
    // leading integer (0 without one), anything else 0.
    static qint64 priorityValue(const QVariant &entry);

    QString status() const { return m_status; }
    void setStatus(const QString &status) { m_status = status; }
    QString startAt() const { return m_startAt; }
    void setStartAt(const QString &token) { m_startAt = token; }
    QString endAt() const { return m_endAt; }
    void setEndAt(const QString &token) { m_endAt = token; }
    bool includeSenders() const { return m_includeSenders; }
    void setIncludeSenders(bool include) { m_includeSenders = include; }
    bool includeAssignees() const { return m_includeAssignees; }
    void setIncludeAssignees(bool include) { m_includeAssignees = include; }
    const std::optional<QStringList> &senders() const { return m_senders; }
    void setSenders(const std::optional<QStringList> &senders) { m_senders = senders; }
    const std::optional<QStringList> &assignees() const { return m_assignees; }
    void setAssignees(const std::optional<QStringList> &assignees) { m_assignees = assignees; }
    // Numbers (qint64 or double) or numeric texts.
    const std::optional<QVariantList> &priorities() const { return m_priorities; }
    void setPriorities(const std::optional<QVariantList> &priorities) { m_priorities = priorities; }
    const std::optional<QStringList> &contexts() const { return m_contexts; }
    void setContexts(const std::optional<QStringList> &contexts) { m_contexts = contexts; }
    const std::optional<QStringList> &projects() const { return m_projects; }
    void setProjects(const std::optional<QStringList> &projects) { m_projects = projects; }
    const std::optional<QStringList> &tags() const { return m_tags; }
    void setTags(const std::optional<QStringList> &tags) { m_tags = tags; }

private:
    QString m_status;
    QString m_startAt;
    QString m_endAt;
    bool m_includeSenders = false;
    bool m_includeAssignees = false;
    std::optional<QStringList> m_senders;
    std::optional<QStringList> m_assignees;
    std::optional<QVariantList> m_priorities;
    std::optional<QStringList> m_contexts;
    std::optional<QStringList> m_projects;
    std::optional<QStringList> m_tags;
};
