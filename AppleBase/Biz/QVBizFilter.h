#pragma once

#include "Filter.h"
#include "QVObject.h"

#include <QList>

// The rule service of saved filters: saves and deletes them, each row with its operation in one
// transaction, and lists what a filter shows. One process-wide instance; main thread only.
class QVBizFilter
{
public:
    static QVBizFilter &sharedInstance();

    // A filter without uuid is new (1), any other changed (100); false for an empty title. The
    // cached filters are reloaded after a save.
    bool saveFilter(const FilterPtr &filter) const;
    // Marks it deleted (the row stays) and queues 200; every cached list is reloaded.
    bool deleteFilter(const FilterPtr &filter) const;
    // The inactive projects the filter selects and its tasks. With an order (orderBy) all of them
    // are sorted together by the filter's sort keys; without one the projects come first, then
    // the tasks, each in their table's order.
    QList<QVObjectPtr> itemsInFilter(const FilterPtr &filter) const;

private:
    QVBizFilter() = default;
};
