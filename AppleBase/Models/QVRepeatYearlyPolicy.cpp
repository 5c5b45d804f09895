/*
 * Copies a yearly rule as its own class and writes its log text, where the month stays zero-based,
 * so January shows as 0.
 */
#include "QVRepeatYearlyPolicy.h"

QVRepeatPolicyPtr QVRepeatYearlyPolicy::copy() const
{
    return std::make_shared<QVRepeatYearlyPolicy>(*this);
}

QString QVRepeatYearlyPolicy::description() const
{
    return QStringLiteral("Every %1 year(s), zeroBasedMonth:%2, dayofmonth:%3,")
        .arg(QString::number(cycle()), QString::number(m_monthOfYear), QString::number(m_dayOfMonth));
}
