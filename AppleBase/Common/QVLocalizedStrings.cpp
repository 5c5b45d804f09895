/*
 * Builds the localized ordinal phrase for a weekday by joining the ordinal and a weekday-group
 * suffix into a localization key. getOrdinal picks the method for its ordinal, and those methods
 * share phrase, which asks suffixForWeekday for the group and then looks the key up. No state is
 * kept here, so the language is settled anew by each lookup.
 */
#include "QVLocalizedStrings.h"

#include "QVEnums.h"
#include "QVLocalizedString.h"

namespace {

// The key suffix of a weekday's group, or nullptr for a text that names no weekday.
const char *suffixForWeekday(const QString &weekday)
{
    // For example, QVStrMon with the ordinal "first" gives the key "first_124".
    if (weekday == QVStrMon || weekday == QVStrMonday || weekday == QVStrTue || weekday == QVStrTuesday
        || weekday == QVStrThu || weekday == QVStrThursday)
        return "_124";
    if (weekday == QVStrWed || weekday == QVStrWednesday || weekday == QVStrFri || weekday == QVStrFriday
        || weekday == QVStrSat || weekday == QVStrSaturday)
        return "_356";
    if (weekday == QVStrSun || weekday == QVStrSunday)
        return "_7";
    return nullptr;
}

QString phrase(QLatin1String ordinal, const QString &weekday)
{
    const char *suffix = suffixForWeekday(weekday);
    // Stops before the lookup, which would answer an unknown key with the key itself instead of
    // the null text callers expect.
    if (!suffix)
        return QString();
    return QVLocalizedString(QString(ordinal) + QLatin1String(suffix));
}

} // namespace

QString QVLocalizedStrings::getFirstByDay(const QString &weekday)
{
    return phrase(QVStrFirst, weekday);
}

QString QVLocalizedStrings::getSecondByDay(const QString &weekday)
{
    return phrase(QVStrSecond, weekday);
}

QString QVLocalizedStrings::getThirdByDay(const QString &weekday)
{
    return phrase(QVStrThird, weekday);
}

QString QVLocalizedStrings::getFourthByDay(const QString &weekday)
{
    return phrase(QVStrFourth, weekday);
}

QString QVLocalizedStrings::getTheLastByDay(const QString &weekday)
{
    return phrase(QVStrTheLast, weekday);
}

QString QVLocalizedStrings::getOrdinal(const QString &ordinal, const QString &whenAppendingBy)
{
    if (ordinal == QVStrFirst)
        return getFirstByDay(whenAppendingBy);
    if (ordinal == QVStrSecond)
        return getSecondByDay(whenAppendingBy);
    if (ordinal == QVStrThird)
        return getThirdByDay(whenAppendingBy);
    if (ordinal == QVStrFourth)
        return getFourthByDay(whenAppendingBy);
    if (ordinal == QVStrTheLast)
        return getTheLastByDay(whenAppendingBy);
    // Reached by an unknown ordinal, whatever the weekday.
    return QString();
}
