#pragma once

#include <QString>
#include <QStringList>

// The 48 half hours of a day that the time menus offer (item i: i / 2 hours, (i mod 2) × 30
// minutes). The account stores times as "HH:mm" (24-hour) texts whatever the user reads; the menus
// and buttons show them in the account's display format (24- or 12-hour).
namespace QVHalfHourTimes {

constexpr int count = 48;

// The stored form of item `index`: "HH:mm", two digits each.
QString storedText(int index);
// The 48 items' titles in the account's display format, today's date at each time.
QStringList displayTitles();
// A stored time in the display format; empty when the prompts cannot read it as "HH:mm" either.
QString displayText(const QString &stored);

} // namespace QVHalfHourTimes
