#pragma once

#include "QVSortDescriptor.h"

// The order of the Tomorrow box, for any mix of kinds. Grouped by start time, items are kept
// together by group name: the all-day group by context position, priority descending (objects
// other than tasks count as no priority), then created, oldest first; the other groups by start
// ascending, then the most recently updated first. Grouped otherwise, the Scheduled order.
class QVTomorrowSortDescriptor : public QVSortDescriptor
{
public:
    explicit QVTomorrowSortDescriptor(bool groupbyStartTime = false) : m_isGroupbyStartTime(groupbyStartTime) {}

    static const QVTomorrowSortDescriptor &groupbyStartTimeSortDescriptor();
    static const QVTomorrowSortDescriptor &groupbyOthersSortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
    int groupbyStartTimeCompareObject(const QVObjectPtr &first, const QVObjectPtr &second) const;
    int groupbyOthersCompareObject(const QVObjectPtr &first, const QVObjectPtr &second) const;

    bool isGroupbyStartTime() const { return m_isGroupbyStartTime; }
    void setIsGroupbyStartTime(bool flag) { m_isGroupbyStartTime = flag; }

private:
    bool m_isGroupbyStartTime = false;
};
