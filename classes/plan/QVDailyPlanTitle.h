#pragma once

#include "QVAttributedString.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

// The daily plan's title: "Daily Plan" and how much of the working day the Today estimates leave
// (or, past it, how much is arranged), in hours and minutes. Pure functions of the day's working
// minutes and the estimates' total.
namespace QVDailyPlanTitle {

// Whether the estimates fit the working day (left) or exceed it (arranged), with the minutes the
// phrase shows: what is left, or the whole total.
struct Phrase
{
    bool left = true;
    qint64 minutes = 0;
};
Phrase phraseOf(qint64 workMinutes, qint64 totalMinutes);

// The phrase after the title, two spaces first: "  1 hour 30 mins left", "  45 mins arranged".
// Built from English pieces, or (Japanese, simplified Chinese) from the localized formats.
QString phraseText(qint64 workMinutes, qint64 totalMinutes, bool english);
// #777777 while time is left, #BB5001 when the day is over-full.
QColor phraseColour(qint64 workMinutes, qint64 totalMinutes);
// The localized title followed by the phrase in its colour.
QVAttributedString title(qint64 workMinutes, qint64 totalMinutes, bool english);

} // namespace QVDailyPlanTitle
