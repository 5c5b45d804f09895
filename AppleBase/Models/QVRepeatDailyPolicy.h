#pragma once

#include "QVRepeatPolicy.h"

class QVRepeatDailyPolicy;
using QVRepeatDailyPolicyPtr = std::shared_ptr<QVRepeatDailyPolicy>;

// Daily rules: every `cycle` days.
class QVRepeatDailyPolicy : public QVRepeatPolicy
{
public:
    QVRepeatDailyPolicy() = default;

    QVRepeatPolicyPtr copy() const override;
    QString description() const override;   // "Every %@ day(s)"
};
