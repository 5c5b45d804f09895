#pragma once

#include "QVRepeatPolicy.h"

class QVRepeatYearlyPolicy;
using QVRepeatYearlyPolicyPtr = std::shared_ptr<QVRepeatYearlyPolicy>;

// Yearly rules: every `cycle` years on `dayOfMonth` of `monthOfYear` (0 January … 11 December);
// a negative day counts from the end of that month.
class QVRepeatYearlyPolicy : public QVRepeatPolicy
{
public:
    QVRepeatYearlyPolicy() = default;

    QVRepeatPolicyPtr copy() const override;
    QString description() const override;   // "Every %@ year(s), zeroBasedMonth:%@, dayofmonth:%@,"

    qint64 monthOfYear() const { return m_monthOfYear; }
    void setMonthOfYear(qint64 month) { m_monthOfYear = month; }
    qint64 dayOfMonth() const { return m_dayOfMonth; }
    void setDayOfMonth(qint64 day) { m_dayOfMonth = day; }

private:
    qint64 m_monthOfYear = 0;
    qint64 m_dayOfMonth = 0;
};
