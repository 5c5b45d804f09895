#pragma once

#include "QVRepeatPolicy.h"

class QVRepeatMonthlyPolicy;
using QVRepeatMonthlyPolicyPtr = std::shared_ptr<QVRepeatMonthlyPolicy>;

// Monthly rules: every `cycle` months, either on a day of the month (option 1: `dayOfMonth`
// 1-31, or negative to count from the month's end, -1 the last day) or on a weekday in a week of
// the month (option 0: `weekOfMonth` 1-4 for the first to fourth seven-day block or -1 for the
// last seven days, `dayOfWeek` 0 Sunday … 6 Saturday).
class QVRepeatMonthlyPolicy : public QVRepeatPolicy
{
public:
    enum Option : qint32 { ByWeekday = 0, ByDayOfMonth = 1 };

    QVRepeatMonthlyPolicy() = default;

    QVRepeatPolicyPtr copy() const override;
    QString description() const override;   // "Every %@ month(s), date:%@, week:%@, weekday:%@"

    qint32 option() const { return m_option; }
    void setOption(qint32 option) { m_option = option; }
    qint64 weekOfMonth() const { return m_weekOfMonth; }
    void setWeekOfMonth(qint64 week) { m_weekOfMonth = week; }
    qint64 dayOfWeek() const { return m_dayOfWeek; }
    void setDayOfWeek(qint64 day) { m_dayOfWeek = day; }
    qint64 dayOfMonth() const { return m_dayOfMonth; }
    void setDayOfMonth(qint64 day) { m_dayOfMonth = day; }

private:
    qint32 m_option = 0;
    qint64 m_weekOfMonth = 0;
    qint64 m_dayOfWeek = 0;
    qint64 m_dayOfMonth = 0;
};
