#pragma once

#include "Filter.h"
#include "QVSortDescriptor.h"

#include <QList>
#include <variant>

// An order by named values, one key after another, each ascending or descending: the order of a
// saved filter's list (Filter::getSortDesctripters), of search results and of a project's list
// shown ungrouped. The keys read are "priority" (tasks only), "position", the dates "created",
// "updated", "completed", "trashed", the comparable dates "comparableStartAt",
// "comparableEndAt", "comparableUpdated", "comparableSentAt", and the texts "title" and "name".
// A missing value (a key the object does not have, an unset date, a missing object) goes before
// every value in ascending order; an unknown key holds every pair equal.
class QVKeySortDescriptor : public QVSortDescriptor
{
public:
    explicit QVKeySortDescriptor(QList<Filter::SortDescriptor> keys) : m_keys(std::move(keys)) {}

    // "priority" descending, then "comparableEndAt", "comparableStartAt" and "updated" ascending.
    static const QVKeySortDescriptor &defaultTaskListSortDescriptor();
    // "created" descending.
    static const QVKeySortDescriptor &newestFirstSortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;

    const QList<Filter::SortDescriptor> &keys() const { return m_keys; }

private:
    // A missing value, a number (dates as seconds since 1970) or a text.
    using Value = std::variant<std::monostate, double, QString>;
    static Value valueForKey(const QVObject *object, const QString &key);
    static int compareValues(const Value &first, const Value &second);

    QList<Filter::SortDescriptor> m_keys;
};
