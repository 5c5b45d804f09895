#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QVRepeatPolicy;
using QVRepeatPolicyPtr = std::shared_ptr<QVRepeatPolicy>;

// The period-specific part of a repeat rule in its current form (RepeaterV4). The base holds the
// interval: the rule falls every `cycle` periods; below 1 it never falls. Each repeat mode has its
// subclass. A new policy has every number 0.
class QVRepeatPolicy
{
public:
    QVRepeatPolicy() = default;
    virtual ~QVRepeatPolicy() = default;

    // An independent copy of the same class with every field copied.
    virtual QVRepeatPolicyPtr copy() const;
    // Text for logs.
    virtual QString description() const;

    qint64 cycle() const { return m_cycle; }
    void setCycle(qint64 cycle) { m_cycle = cycle; }

protected:
    QVRepeatPolicy(const QVRepeatPolicy &) = default;
    QVRepeatPolicy &operator=(const QVRepeatPolicy &) = default;

private:
    qint64 m_cycle = 0;
};
