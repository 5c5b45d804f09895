#pragma once

#include <QString>

// Ordinal phrases for monthly repeat rules ("first Monday", "last Sunday"). Some languages inflect
// the ordinal by the weekday's gender, so every ordinal has three texts, chosen by the weekday in
// ISO order: Monday, Tuesday and Thursday use "<ordinal>_124"; Wednesday, Friday and Saturday
// "<ordinal>_356"; Sunday "<ordinal>_7".
//
// Weekdays are the short or long weekday constants of QVEnums.h ("mon" … "sun", "monday" …
// "sunday"), ordinals the week-of-month constants ("first" … "fourth", "the_last"); both compare
// exactly. Any other text gives a null QString.
class QVLocalizedStrings
{
public:
    QVLocalizedStrings() = delete;

    static QString getFirstByDay(const QString &weekday);
    static QString getSecondByDay(const QString &weekday);
    static QString getThirdByDay(const QString &weekday);
    static QString getFourthByDay(const QString &weekday);
    static QString getTheLastByDay(const QString &weekday);

    // The phrase of `ordinal` for the weekday `whenAppendingBy`.
    static QString getOrdinal(const QString &ordinal, const QString &whenAppendingBy);
};
