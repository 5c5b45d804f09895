#pragma once

#include "QVObject.h"
#include "QVRepeatMode.h"
#include "QVRepeatPolicy.h"

class RepeaterV4;
class LegacyRepeater;
using RepeaterV4Ptr = std::shared_ptr<RepeaterV4>;
using LegacyRepeaterPtr = std::shared_ptr<LegacyRepeater>;

// A repeat rule in its stored and exchanged form: the task's "repeater" on the wire and, as JSON
// text, its repeat column. The period-specific part is the policy, whose class follows the mode
// (daily, weekly, monthly, yearly policy for modes 1-4). A rule has no identity of its own: its
// base fields are only those an incoming dictionary carried, written back unchanged, and it never
// reads or writes "usn". Two rules are equal only when they are the same object.
class RepeaterV4 : public QVObject
{
public:
    RepeaterV4() = default;

    // The rule of a JSON text (the repeat column); null for a blank text and, after a log line,
    // for a text that is not a JSON object or gives no rule.
    static RepeaterV4Ptr fromJsonString(const QString &text);

    bool initWithDictionay(const nlohmann::json &dict) override;
    // Sorts a weekly policy's weekdays in place before writing them.
    nlohmann::json toDictionary() const override;
    // The JSON text of the dictionary form, as the repeat column stores it.
    QString toJsonString() const;

    // The same rule in the legacy (working) form.
    LegacyRepeaterPtr toLegacyRepater() const;
    // An independent copy: same mode and end, a new policy with every field copied; the base
    // fields are not copied.
    RepeaterV4Ptr copy() const;

    // The JSON text of the dictionary form.
    QString description() const override;

    qint32 mode() const { return m_mode; }
    void setMode(qint32 mode) { m_mode = mode; }
    QVRepeatPolicyPtr policy() const { return m_policy; }
    void setPolicy(const QVRepeatPolicyPtr &policy) { m_policy = policy; }
    // The rule's last day: the local midnight of that day (none: no end). Read from a dictionary,
    // a midnight set in another zone is the same calendar day here.
    QVDate endsOn() const { return m_endsOn; }
    void setEndsOn(const QVDate &endsOn) { m_endsOn = endsOn; }

    bool isRepeater() const override { return true; }

private:
    qint32 m_mode = QVRepeatModeNone;
    QVRepeatPolicyPtr m_policy;
    QVDate m_endsOn;
};
