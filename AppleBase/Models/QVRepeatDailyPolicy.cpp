/*
 * Supplies the daily rule's copy, which keeps the subclass, and its log text.
 */
#include "QVRepeatDailyPolicy.h"

QVRepeatPolicyPtr QVRepeatDailyPolicy::copy() const
{
    return std::make_shared<QVRepeatDailyPolicy>(*this);
}

QString QVRepeatDailyPolicy::description() const
{
    return QStringLiteral("Every %1 day(s)").arg(cycle());
}
