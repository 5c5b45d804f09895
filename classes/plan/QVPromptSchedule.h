#pragma once

#include "QVDate.h"

#include <QStringList>

// When the daily plan and review prompts and the noon and midnight refreshes are due next: pure
// functions of the moment given and the settings read, in the local zone by calendar days (a day
// ahead keeps the wall-clock time across a daylight-saving change).
namespace QVPromptSchedule {

// What the account says of one prompt.
struct Settings
{
    bool remind = false;
    QStringList times;        // seven "HH:mm" texts, Monday first, Sunday last
    bool onWeekends = false;  // prompts on Saturday and Sunday too
};

// What the settings store says of one prompt.
struct State
{
    QVDate lastAlert;          // when the prompt was last started
    bool noMoreToday = false;  // the user asked for no more prompts…
    QVDate noMoreDay;          // …on this day; the flag counts on that day only
};

// The prompt's next delivery date, or none when nothing is to be scheduled (reminders off, not
// seven times, a time that does not read as "HH:mm"):
// - started today already: tomorrow's time;
// - otherwise today's time when now is at most 30 minutes past it and no "no more today" flag of
//   today stands, else tomorrow's;
// - a Saturday or Sunday without weekend prompts becomes the coming Monday.
QVDate nextPromptDate(const QVDate &now, const Settings &settings, const State &state);

// 12:00 today, or 12:00 of the next calendar day once that has passed.
QVDate nextNoon(const QVDate &now);
// 00:00 of the next calendar day.
QVDate nextMidnight(const QVDate &now);

// A prompt shows only on the calendar day it was due; one delivered later (the computer slept
// through it) is scheduled again instead.
bool isDeliveredOnItsDay(const QVDate &deliveryDate, const QVDate &now);

// "HH:mm" (hour 0-23, one or two digits; minute two digits) → minutes after midnight; -1 otherwise.
int minutesOfTimeText(const QString &text);

} // namespace QVPromptSchedule
