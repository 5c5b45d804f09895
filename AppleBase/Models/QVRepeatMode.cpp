/*
 * Converts repeat modes between number and text, and reads integers out of repeat texts without
 * failing on malformed input.
 */
#include "QVRepeatMode.h"

#include <limits>

qint32 repeatModeStringToEnum(const QString &text)
{
    if (text.isNull())
        return QVRepeatModeNone;
    if (text == QVStrRepeaterModeDaily)
        return QVRepeatModeDaily;
    if (text == QVStrRepeaterModeWeekly)
        return QVRepeatModeWeekly;
    if (text == QVStrRepeaterModeMonthly)
        return QVRepeatModeMonthly;
    if (text == QVStrRepeaterModeYearly)
        return QVRepeatModeYearly;
    return QVRepeatModeNone;
}

QString repeatModeEnumToString(qint32 mode)
{
    switch (mode) {
    case QVRepeatModeDaily:
        return QVStrRepeaterModeDaily;
    case QVRepeatModeWeekly:
        return QVStrRepeaterModeWeekly;
    case QVRepeatModeMonthly:
        return QVStrRepeaterModeMonthly;
    case QVRepeatModeYearly:
        return QVStrRepeaterModeYearly;
    default:
        return {};
    }
}

// Skips white space, takes at most one sign and then reads digits up to the first other character.
// Without digits the value stays 0.
qint64 repeatTextIntegerValue(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulate as a negative number so that the lowest value fits.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    bool clamped = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const int digit = c.unicode() - '0';
        if (clamped)
            continue;
        // Tests whether the next step would pass the lowest value before taking it. With value
        // -922337203685477580, the digit 8 just fits and gives the lowest value, while 9 clamps.
        if (value < (lowest + digit) / 10) {
            clamped = true;
            value = lowest;
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart, so negating it would overflow; the highest
    // value is returned instead.
    if (value == lowest)
        return std::numeric_limits<qint64>::max();
    return -value;
}
