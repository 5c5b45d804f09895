/*
 * Converts a repeat rule between JSON, a policy object in memory and the older LegacyRepeater
 * form. The mode steers all of it: it selects the policy class, names the period object in the
 * JSON and decides which legacy fields are filled. Reading goes from text to dictionary to mode to
 * policy, and writing goes back the same way. Mode and policy are separate fields that should
 * agree, so the writers cast the policy and fall back to zeros when it does not fit. An invalid
 * mode is logged on reading, writing and copying, and leaves a rule without its period part.
 */
#include "RepeaterV4.h"

#include "KWUtilities.h"
#include "LegacyRepeater.h"
#include "QVEntityListConversion.h"
#include "QVDateCalendar.h"
#include "QVLog.h"
#include "QVRepeatDailyPolicy.h"
#include "QVRepeatMonthlyPolicy.h"
#include "QVRepeatWeeklyPolicy.h"
#include "QVRepeatYearlyPolicy.h"
#include "QVTypeChecked.h"

#include <QStringList>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const char kInvalidRepeater[] = "Invalid repeater";

// A number of a period object at full signed 64-bit width; 0 when missing or not a number.
qint64 numberOf(const json &dict, const char *key)
{
    return longLongForKey(dict, key).value_or(0);
}

// Takes a null pointer, so a missing key and an empty object count alike. With "date" empty and
// "week" filled, a monthly rule is read by weekday.
bool isNonEmptyObject(const json *value)
{
    return value && value->is_object() && !value->empty();
}

// The weekdays of a weekly object's "days": numbers as they are, texts by their integer value,
// anything else skipped.
QList<qint64> weekdaysOf(const json &period)
{
    QList<qint64> days;
    const json *array = arrayForKey(period, "days");
    if (!array)
        return days;
    for (const json &entry : *array) {
        // JSON booleans are a type of their own, for which is_number() is false, so they need a
        // separate test. The list 2, "4", null gives 2 and 4.
        if (entry.is_number() || entry.is_boolean())
            days.append(jsonNumberToLongLong(entry));
        else if (entry.is_string())
            days.append(repeatTextIntegerValue(fromStdString(entry.get_ref<const std::string &>())));
    }
    return days;
}

// A new policy of the mode's class, every number 0 and no weekday list; null for an invalid mode.
QVRepeatPolicyPtr newPolicy(qint32 mode)
{
    switch (mode) {
    case QVRepeatModeDaily:
        return std::make_shared<QVRepeatDailyPolicy>();
    case QVRepeatModeWeekly:
        return std::make_shared<QVRepeatWeeklyPolicy>();
    case QVRepeatModeMonthly:
        return std::make_shared<QVRepeatMonthlyPolicy>();
    case QVRepeatModeYearly:
        return std::make_shared<QVRepeatYearlyPolicy>();
    default:
        return {};
    }
}

// An empty period is valid input and gives a policy whose numbers are all 0.
QVRepeatPolicyPtr policyFromPeriod(qint32 mode, const json &period)
{
    switch (mode) {
    case QVRepeatModeDaily: {
        auto policy = std::make_shared<QVRepeatDailyPolicy>();
        policy->setCycle(numberOf(period, "cycle"));
        return policy;
    }
    case QVRepeatModeWeekly: {
        auto policy = std::make_shared<QVRepeatWeeklyPolicy>();
        policy->setCycle(numberOf(period, "cycle"));
        policy->setWeekdays(weekdaysOf(period));   // a read rule always has a list, maybe empty
        return policy;
    }
    case QVRepeatModeMonthly: {
        auto policy = std::make_shared<QVRepeatMonthlyPolicy>();
        policy->setCycle(numberOf(period, "cycle"));
        const json *date = dictionaryForKey(period, "date");
        const json *week = dictionaryForKey(period, "week");
        // "date" wins when both objects are filled: a day_of_month of 15 makes a rule for day 15,
        // and "week" is not read.
        if (isNonEmptyObject(date)) {
            policy->setOption(QVRepeatMonthlyPolicy::ByDayOfMonth);
            policy->setDayOfMonth(numberOf(*date, "day_of_month"));
        } else if (isNonEmptyObject(week)) {
            policy->setOption(QVRepeatMonthlyPolicy::ByWeekday);
            policy->setWeekOfMonth(numberOf(*week, "week_of_month"));
            policy->setDayOfWeek(numberOf(*week, "day_of_week"));
        } else {
            // With neither object filled the rule counts as by weekday, which is also what
            // periodFromPolicy assumes when it has no monthly policy.
            policy->setOption(QVRepeatMonthlyPolicy::ByWeekday);
        }
        return policy;
    }
    case QVRepeatModeYearly: {
        auto policy = std::make_shared<QVRepeatYearlyPolicy>();
        policy->setCycle(numberOf(period, "cycle"));
        policy->setMonthOfYear(numberOf(period, "month"));
        policy->setDayOfMonth(numberOf(period, "day_of_month"));
        return policy;
    }
    default:
        return {};
    }
}

// The period object of a mode. A missing policy, or one of another class than the mode asks for,
// writes every number as 0 (and "days" as null).
json periodFromPolicy(qint32 mode, const QVRepeatPolicyPtr &policy)
{
    json period = json::object();
    // The cycle is read through the base class, so a policy of any class supplies it and just a
    // null policy gives 0.
    period["cycle"] = policy ? policy->cycle() : qint64(0);
    switch (mode) {
    case QVRepeatModeWeekly: {
        const auto weekly = std::dynamic_pointer_cast<QVRepeatWeeklyPolicy>(policy);
        // An existing but empty list is written as an empty array and a missing list as null. The
        // difference does not survive reading, which sets a list in both cases.
        if (weekly && weekly->hasWeekdays()) {
            // The policy keeps its list sorted, so "days" is ascending.
            json days = json::array();
            for (qint64 day : weekly->weekdays())
                days.push_back(day);
            period["days"] = days;
        } else {
            period["days"] = nullptr;
        }
        break;
    }
    case QVRepeatModeMonthly: {
        const auto monthly = std::dynamic_pointer_cast<QVRepeatMonthlyPolicy>(policy);
        const qint32 option = monthly ? monthly->option() : qint32(QVRepeatMonthlyPolicy::ByWeekday);
        // In this branch monthly cannot be null, because a failed cast has already set the option
        // to ByWeekday. The weekday branch can be reached without a policy and so has to test the
        // pointer.
        if (option == QVRepeatMonthlyPolicy::ByDayOfMonth) {
            period["date"] = json{{"day_of_month", monthly->dayOfMonth()}};
        } else if (option == QVRepeatMonthlyPolicy::ByWeekday) {
            period["week"] = json{{"week_of_month", monthly ? monthly->weekOfMonth() : qint64(0)},
                                  {"day_of_week", monthly ? monthly->dayOfWeek() : qint64(0)}};
        }
        break;
    }
    case QVRepeatModeYearly: {
        const auto yearly = std::dynamic_pointer_cast<QVRepeatYearlyPolicy>(policy);
        period["month"] = yearly ? yearly->monthOfYear() : qint64(0);
        period["day_of_month"] = yearly ? yearly->dayOfMonth() : qint64(0);
        break;
    }
    // A daily rule has nothing beyond its cycle.
    default:
        break;
    }
    return period;
}

} // namespace

RepeaterV4Ptr RepeaterV4::fromJsonString(const QString &text)
{
    const json dict = parseJsonText(text, "repeater");
    // A null result means there is nothing to read; it gives a null rule without the warning
    // below.
    if (dict.is_null())
        return {};
    RepeaterV4Ptr rule = QVObject::fromDictionary<RepeaterV4>(dict);
    if (!rule)
        QVLogWarning(QStringLiteral("Repeater JSON text holds no repeat rule, ignored"));
    return rule;
}

bool RepeaterV4::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    const QString modeText = stringForKey(dict, "mode");
    m_mode = repeatModeStringToEnum(modeText);
    // The last day is kept as the midnight that began it where the rule was made; read here, it is
    // that same calendar day, as an all-day date is.
    m_endsOn = QVDateAsCalendarDay(dateForKeyInMilliSeconds(dict, "ends_on"));
    // Cleared before the mode is checked, so an object that is read again with an invalid mode
    // does not keep its earlier policy.
    m_policy.reset();
    if (m_mode == QVRepeatModeNone) {
        QVLogAssert(QString::fromLatin1(kInvalidRepeater));
        // Reading still succeeds: the caller gets a rule with its base fields and last day, but
        // with no mode and no policy.
        return true;
    }
    // The mode text is itself the key of the period object. The temporary string lives until the
    // end of this statement, so its c_str() stays valid during the call.
    const json *period = dictionaryForKey(dict, toStdString(modeText).c_str());
    m_policy = policyFromPeriod(m_mode, period ? *period : json::object());
    return true;
}

json RepeaterV4::toDictionary() const
{
    json dict = QVObject::toDictionary();
    const QString modeText = repeatModeEnumToString(m_mode);
    setUnCheckedObject(dict, "mode", modeText);
    setDateInMilliSeconds(dict, "ends_on", m_endsOn);
    // The mode text is needed as a key below, so a mode without one ends here, with the base
    // fields, "mode" and "ends_on" but no period object.
    if (modeText.isNull()) {
        QVLogAssert(QString::fromLatin1(kInvalidRepeater));
        return dict;
    }
    dict[toStdString(modeText)] = periodFromPolicy(m_mode, m_policy);
    return dict;
}

QString RepeaterV4::toJsonString() const
{
    return jsonText(toDictionary());
}

LegacyRepeaterPtr RepeaterV4::toLegacyRepater() const
{
    auto legacy = std::make_shared<LegacyRepeater>();
    legacy->setEndsOn(m_endsOn);
    legacy->setCycle(m_policy ? m_policy->cycle() : 0);
    // Without a policy the numbers read as 0, as in the dictionary form.
    const QVRepeatPolicyPtr policy = m_policy ? m_policy : newPolicy(m_mode);
    switch (m_mode) {
    case QVRepeatModeDaily:
        legacy->setMode(QVStrRepeaterModeDaily);
        break;
    case QVRepeatModeWeekly: {
        legacy->setMode(QVStrRepeaterModeWeekly);
        const auto weekly = std::dynamic_pointer_cast<QVRepeatWeeklyPolicy>(policy);
        // A rule without a weekday list leaves the legacy day unset; weekdays 2 and 4 give "2,4".
        if (weekly && weekly->hasWeekdays()) {
            QStringList days;
            for (qint64 day : weekly->weekdays())
                days << i2S(day);
            // An empty list still gives a day text, the empty one.
            const QString joined = days.join(QLatin1Char(','));
            // Joining no items can give a null string, which would look like an unset day, so it
            // is replaced by an empty one that is not null.
            legacy->setDay(joined.isNull() ? QStringLiteral("") : joined);
        }
        break;
    }
    case QVRepeatModeMonthly: {
        legacy->setMode(QVStrRepeaterModeMonthly);
        if (const auto monthly = std::dynamic_pointer_cast<QVRepeatMonthlyPolicy>(policy)) {
            if (monthly->option() == QVRepeatMonthlyPolicy::ByDayOfMonth) {
                legacy->setDate(i2S(monthly->dayOfMonth()));
            } else if (monthly->option() == QVRepeatMonthlyPolicy::ByWeekday) {
                // The legacy day has two uses: a comma-separated list in a weekly rule and a
                // single weekday here. The legacy date likewise holds the day of the month for
                // both monthly and yearly rules.
                legacy->setReptWeek(i2S(monthly->weekOfMonth()));
                legacy->setDay(i2S(monthly->dayOfWeek()));
            }
        }
        break;
    }
    case QVRepeatModeYearly: {
        legacy->setMode(QVStrRepeaterModeYearly);
        if (const auto yearly = std::dynamic_pointer_cast<QVRepeatYearlyPolicy>(policy)) {
            legacy->setReptMonth(i2S(yearly->monthOfYear()));
            legacy->setDate(i2S(yearly->dayOfMonth()));
        }
        break;
    }
    default:
        break;
    }
    return legacy;
}

// Mode, last day and policy are all that is carried over; the base fields are those of a new rule.
RepeaterV4Ptr RepeaterV4::copy() const
{
    auto rule = std::make_shared<RepeaterV4>();
    rule->m_mode = m_mode;
    rule->m_endsOn = m_endsOn;
    // With an invalid mode the copy has no policy, even if this rule holds one.
    if (repeatModeEnumToString(m_mode).isNull()) {
        QVLogAssert(QString::fromLatin1(kInvalidRepeater));
        return rule;
    }
    // The policy is duplicated through its own copy() instead of sharing the pointer, so that the
    // two rules can be changed separately. A missing policy becomes a new one of the mode's class,
    // so a copy with a valid mode has a policy even where this rule has none.
    rule->m_policy = m_policy ? m_policy->copy() : newPolicy(m_mode);
    return rule;
}

QString RepeaterV4::description() const
{
    return jsonText(toDictionary());
}
