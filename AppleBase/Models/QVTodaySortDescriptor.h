#pragma once

#include "QVSortDescriptor.h"

// The order of the Today box and of the status-bar list. Grouped by start time, tasks are kept
// together by group name (the order of the groups themselves comes from the list's group keys):
// the all-day group by context position, priority descending, then created, oldest first; the
// do-it-now group by manual position, then creation instant; the other groups by start
// ascending, then the most recently updated first. Grouped otherwise (or not at all), the
// do-it-now tasks lead by manual position, then the rest by start ascending, priority descending,
// due ascending and last update ascending. Other objects go after the tasks.
class QVTodaySortDescriptor : public QVSortDescriptor
{
public:
    explicit QVTodaySortDescriptor(bool groupbyStartTime = false) : m_isGroupbyStartTime(groupbyStartTime) {}

    static const QVTodaySortDescriptor &groupbyStartTimeSortDescriptor();
    static const QVTodaySortDescriptor &groupbyOthersSortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
    int groupbyStartTimeCompareObject(const QVObjectPtr &first, const QVObjectPtr &second) const;
    int groupbyOthersCompareObject(const QVObjectPtr &first, const QVObjectPtr &second) const;

    bool isGroupbyStartTime() const { return m_isGroupbyStartTime; }
    void setIsGroupbyStartTime(bool flag) { m_isGroupbyStartTime = flag; }

private:
    bool m_isGroupbyStartTime = false;
};
