#pragma once

#include <QString>
#include <QtGlobal>

// The period of a repeat rule, as a number (the current form) and as a text (the legacy form and
// the repeat texts).
enum QVRepeatMode : qint32 {
    QVRepeatModeNone = 0,      // unset or invalid
    QVRepeatModeDaily = 1,
    QVRepeatModeWeekly = 2,
    QVRepeatModeMonthly = 3,
    QVRepeatModeYearly = 4,
};

inline constexpr QLatin1String QVStrRepeaterModeDaily("daily");
inline constexpr QLatin1String QVStrRepeaterModeWeekly("weekly");
inline constexpr QLatin1String QVStrRepeaterModeMonthly("monthly");
inline constexpr QLatin1String QVStrRepeaterModeYearly("yearly");

// Exactly the four mode texts give 1-4 (case matters); anything else, a null text included, 0.
qint32 repeatModeStringToEnum(const QString &text);
// 1-4 give their texts; any other value a null text.
QString repeatModeEnumToString(qint32 mode);

// The integer value of a number inside a repeat text: leading white space, an optional sign and
// the leading digits ("12", "-3", "5x" → 5); anything else gives 0. Values beyond the signed
// 64-bit range are clamped to it.
qint64 repeatTextIntegerValue(const QString &text);
