/*
 * Base behaviour for copying and logging, overridden by each period's policy.
 */
#include "QVRepeatPolicy.h"

QVRepeatPolicyPtr QVRepeatPolicy::copy() const
{
    // The copy constructor is protected, so std::make_shared could not call it.
    return QVRepeatPolicyPtr(new QVRepeatPolicy(*this));
}

QString QVRepeatPolicy::description() const
{
    return QStringLiteral("Every %1 period(s)").arg(m_cycle);
}
