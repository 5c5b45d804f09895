/*
 * Copies a monthly rule as its own class and writes its log text. The text shows the day and the
 * weekday fields together, whichever option is set.
 */
#include "QVRepeatMonthlyPolicy.h"

QVRepeatPolicyPtr QVRepeatMonthlyPolicy::copy() const
{
    return std::make_shared<QVRepeatMonthlyPolicy>(*this);
}

QString QVRepeatMonthlyPolicy::description() const
{
    return QStringLiteral("Every %1 month(s), date:%2, week:%3, weekday:%4")
        .arg(QString::number(cycle()), QString::number(m_dayOfMonth), QString::number(m_weekOfMonth),
             QString::number(m_dayOfWeek));
}
