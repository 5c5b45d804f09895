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
    // The inactive projects the filter selects, then its tasks, each in their table's order. The
    // list model orders them by the filter's sort keys.
    QList<QVObjectPtr> itemsInFilter(const FilterPtr &filter) const;

private:
    QVBizFilter() = default;
};
