#pragma once

#include "QVRepeatPolicy.h"

#include <QList>

class QVRepeatWeeklyPolicy;
using QVRepeatWeeklyPolicyPtr = std::shared_ptr<QVRepeatWeeklyPolicy>;

// Weekly rules: every `cycle` weeks on the listed weekdays (0 Sunday … 6 Saturday), kept in
// ascending order. A new policy has no list at all, which its dictionary form tells apart from an
// empty list.
class QVRepeatWeeklyPolicy : public QVRepeatPolicy
{
public:
    QVRepeatWeeklyPolicy() = default;

    QVRepeatPolicyPtr copy() const override;
    QString description() const override;   // "Every %@ week(s), days:%@"

    bool hasWeekdays() const { return m_hasWeekdays; }
    QList<qint64> weekdays() const { return m_weekdays; }
    // Stores the list sorted in ascending order.
    void setWeekdays(const QList<qint64> &weekdays);
    // Back to no list.
    void clearWeekdays();

private:
    QList<qint64> m_weekdays;
    bool m_hasWeekdays = false;
};
