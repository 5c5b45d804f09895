#pragma once

#include "QVSortDescriptor.h"

// The order of the daily plan's two lists: its Today list as the Today group of a project's list
// (by time-of-day subgroup), its Next list by the Next rule.
class QVDailPlanSortDescriptor : public QVSortDescriptor
{
public:
    explicit QVDailPlanSortDescriptor(bool todaySortDescriptor = false) : m_isTodaySortDescriptor(todaySortDescriptor) {}

    static const QVDailPlanSortDescriptor &todaySortDescriptor();
    static const QVDailPlanSortDescriptor &nextSortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;

    bool isTodaySortDescriptor() const { return m_isTodaySortDescriptor; }
    void setIsTodaySortDescriptor(bool flag) { m_isTodaySortDescriptor = flag; }

private:
    bool m_isTodaySortDescriptor = false;
};
