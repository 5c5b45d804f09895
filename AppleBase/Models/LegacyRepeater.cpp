/*
 * Converts a repeat rule held as texts into a RepeaterV4 with a policy for its kind, and also
 * copies it, prints it and answers the kind tests. Those tests all go through isRepeatMode, and
 * the weekly and monthly ones look at the day, week and date texts as well. The conversion
 * branches on them in a fixed order.
 */
#include "LegacyRepeater.h"

#include "QVLog.h"
#include "QVRepeatDailyPolicy.h"
#include "QVRepeatMonthlyPolicy.h"
#include "QVRepeatWeeklyPolicy.h"
#include "QVRepeatYearlyPolicy.h"
#include "QVStringHelpers.h"
#include "RepeaterV4.h"

#include <QStringList>

namespace {

// Compared as one whole text, so the same days in another order, such as "5,4,3,2,1", count as
// plain weekly.
constexpr QLatin1String kWorkingDays("1,2,3,4,5");

// Keeps a null text distinguishable from an empty one in the printed form.
QString nullMarked(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

RepeaterV4Ptr LegacyRepeater::toNewRepeater() const
{
    auto rule = std::make_shared<RepeaterV4>();
    if (isDaily()) {
        auto policy = std::make_shared<QVRepeatDailyPolicy>();
        policy->setCycle(m_cycle);
        rule->setMode(QVRepeatModeDaily);
        rule->setPolicy(policy);
    } else if (isWeekly() || isWeekday()) {
        // isWeekly excludes the working-day text, so the condition has to name both tests. Either
        // way the days end up in one weekly policy: "1,3,5" becomes the list 1, 3, 5.
        auto policy = std::make_shared<QVRepeatWeeklyPolicy>();
        policy->setCycle(m_cycle);
        QList<qint64> weekdays;
        if (!m_day.isNull()) {
            // A present but empty text gives the single weekday 0.
            for (const QString &part : m_day.split(QLatin1Char(',')))
                weekdays.append(repeatTextIntegerValue(part));
        }
        policy->setWeekdays(weekdays);
        rule->setMode(QVRepeatModeWeekly);
        rule->setPolicy(policy);
    } else if (isMonthly()) {
        auto policy = std::make_shared<QVRepeatMonthlyPolicy>();
        policy->setCycle(m_cycle);
        // The date is tested first, so a rule holding a date as well as a week and a day becomes a
        // day-of-month rule.
        if (isMonthlyDate()) {
            policy->setOption(QVRepeatMonthlyPolicy::ByDayOfMonth);
            policy->setDayOfMonth(repeatTextIntegerValue(m_date));
        } else if (isMonthlyWeek()) {
            policy->setOption(QVRepeatMonthlyPolicy::ByWeekday);
            policy->setWeekOfMonth(repeatTextIntegerValue(m_reptWeek));
            policy->setDayOfWeek(repeatTextIntegerValue(m_day));
        } else {
            // A monthly rule with neither a date nor a full week and day is logged but still
            // returned as monthly, with no week or day passed to its policy.
            QVLogAssert(QStringLiteral("Invalid legacy repeater, convert to new repeater failed."));
            policy->setOption(QVRepeatMonthlyPolicy::ByWeekday);
        }
        rule->setMode(QVRepeatModeMonthly);
        rule->setPolicy(policy);
    } else if (isYearly()) {
        auto policy = std::make_shared<QVRepeatYearlyPolicy>();
        policy->setCycle(m_cycle);
        policy->setMonthOfYear(repeatTextIntegerValue(m_reptMonth));
        policy->setDayOfMonth(repeatTextIntegerValue(m_date));
        rule->setMode(QVRepeatModeYearly);
        rule->setPolicy(policy);
    } else {
        // An unknown or null mode gets no policy, though the end date below is still carried over.
        rule->setMode(QVRepeatModeNone);
    }
    rule->setEndsOn(m_endsOn);
    return rule;
}

LegacyRepeaterPtr LegacyRepeater::copy() const
{
    // Each field is copied by hand, so a field added to the class must be added here too.
    auto rule = std::make_shared<LegacyRepeater>();
    rule->m_mode = m_mode;
    rule->m_cycle = m_cycle;
    rule->m_reptMonth = m_reptMonth;
    rule->m_reptWeek = m_reptWeek;
    rule->m_day = m_day;
    rule->m_date = m_date;
    rule->m_endsOn = m_endsOn;
    return rule;
}

QString LegacyRepeater::description() const
{
    // Passing all the texts in one arg call fills the places together, so a field that itself
    // contains "%1" is not expanded again.
    return QStringLiteral("{mode:%1, cycle:%2, month:%3, week:%4, day:%5, date:%6, endsOn:%7}")
        .arg(nullMarked(m_mode), QString::number(m_cycle), nullMarked(m_reptMonth), nullMarked(m_reptWeek),
             nullMarked(m_day), nullMarked(m_date), m_endsOn.description());
}

bool LegacyRepeater::isRepeatMode(const QString &mode) const
{
    // Qt treats a null and an empty string as equal, so the null check keeps a rule without a mode
    // from matching an empty mode text.
    return !m_mode.isNull() && m_mode == mode;
}

bool LegacyRepeater::isDaily() const
{
    return isRepeatMode(QVStrRepeaterModeDaily);
}

bool LegacyRepeater::isWeekday() const
{
    return isRepeatMode(QVStrRepeaterModeWeekly) && m_day == kWorkingDays;
}

bool LegacyRepeater::isWeekly() const
{
    return isRepeatMode(QVStrRepeaterModeWeekly) && !isWeekday();
}

bool LegacyRepeater::isMonthly() const
{
    return isRepeatMode(QVStrRepeaterModeMonthly);
}

bool LegacyRepeater::isMonthlyDate() const
{
    return isMonthly() && !isBlank(m_date);
}

bool LegacyRepeater::isMonthlyWeek() const
{
    return isMonthly() && !isBlank(m_day) && !isBlank(m_reptWeek);
}

bool LegacyRepeater::isYearly() const
{
    return isRepeatMode(QVStrRepeaterModeYearly);
}
