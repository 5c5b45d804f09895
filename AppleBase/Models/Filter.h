#pragma once

#include "FilterCondition.h"
#include "QVObject.h"

#include <QList>
#include <QString>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class Filter;
using FilterPtr = std::shared_ptr<Filter>;

// A saved filter: a user-made list in the sidebar showing the tasks (and, through the project
// table's query, the inactive projects) that meet its condition. It carries a name, the grouping
// and the sort order of its list, and one condition.
//
// In memory a filter tests tasks only (isItemCompatibleWithFilter), counting weeks from Monday;
// the database queries count them from the account's week start.
class Filter : public QVObject
{
public:
    // One key of a list's sort: the item property (or sort key) and its direction.
    struct SortDescriptor
    {
        QString key;
        bool ascending = true;

        friend bool operator==(const SortDescriptor &, const SortDescriptor &) = default;
    };

    Filter() = default;

    // A filter from its wire form; null for a missing or empty dictionary.
    static FilterPtr fromDictionary(const nlohmann::json &dict) { return QVObject::fromDictionary<Filter>(dict); }

    // The base keys, "name", "group_by", "order_by" (the first element's parts joined by ",") and
    // the condition, read from the condition keys at the top level.
    bool initWithDictionay(const nlohmann::json &dict) override;
    // The base keys (no "pos"), "type" "user", "group_by", "name", "order_by" (a list holding the
    // parts of orderBy; left out, after an error line, when orderBy is blank) and then every key
    // of the condition's dictionary at the top level.
    nlohmann::json toDictionary() const override;
    // The JSON text of toDictionary().
    QString description() const override;

    bool isFilter() const override { return true; }

    // This very filter, or another filter with the same non-blank uuid.
    bool isEqual(const QVObject *other) const;

    // The filters sorted by title as pinyin text, without regard to case or character width
    // (Contact::compareAsPinyin); filters of equal titles keep their order. Null entries are
    // dropped.
    static QList<FilterPtr> sortedByTitle(QList<FilterPtr> filters);

    // Whether a task meets the condition: it must be a task that is not deleted, archived,
    // trashed or hidden, and pass the status, start, due, priority, context, project, sender,
    // assignee and tag tests that are set. Projects and other items never match.
    bool isItemCompatibleWithFilter(const QVObject *item) const;
    // Whether the date lies in the range of the token, weeks counted from Monday; false for no
    // date and for an unknown token.
    static bool isDate(const QVDate &date, const QString &token);

    // The sort of the filter's list: none for a blank orderBy; otherwise the chosen key
    // ("start_at" → comparableStartAt, "end_at" → comparableEndAt, any other key as it stands),
    // ascending unless the direction is "desc", then priority descending, comparableEndAt,
    // comparableStartAt and updated ascending.
    QList<SortDescriptor> getSortDesctripters() const;

    // The fields a local save writes when they changed (see QVObject).
    enum Field : quint32 { FieldTitle = FirstOwnField, FieldGroupBy, FieldOrderBy, FieldCondition };
    QString title() const { return m_title; }
    void setTitle(const QString &title) { setField(m_title, title, FieldTitle); }
    QString groupBy() const { return m_groupBy; }
    void setGroupBy(const QString &groupBy) { setField(m_groupBy, groupBy, FieldGroupBy); }
    QString orderBy() const { return m_orderBy; }
    void setOrderBy(const QString &orderBy) { setField(m_orderBy, orderBy, FieldOrderBy); }
    FilterConditionPtr condition() const { return m_condition; }
    // The condition is compared by its text, which the store's writer makes from it.
    void setCondition(const FilterConditionPtr &condition) { m_condition = condition; }
    // The condition's JSON text as the filter table last stored or read it.
    QString conditionJsonString() const { return m_conditionJsonString; }
    void setConditionJsonString(const QString &text) { setField(m_conditionJsonString, text, FieldCondition); }
    // The text the store's writer made from the condition; whether that changed the condition is
    // the writer's to mark.
    void storeConditionText(const QString &text) { m_conditionJsonString = text; }

private:
    QString m_title;
    QString m_groupBy;
    QString m_orderBy;
    FilterConditionPtr m_condition;
    QString m_conditionJsonString;
};
