/*
 * Gives half-hour items and stored times their written forms; display text comes from putting the
 * time on today's date and formatting that date with the account's hour and minute setting.
 */
#include "QVHalfHourTimes.h"

#include "QVDate.h"
#include "QVPromptSchedule.h"
#include "QVSettings.h"

namespace QVHalfHourTimes {

QString storedText(int index)
{
    // Item 27 gives 27 / 2 = 13 hours and 1 × 30 minutes, so "13:30".
    return QString::asprintf("%02d:%02d", index / 2, (index % 2) * 30);
}

QStringList displayTitles()
{
    const QString format = QVSettings::getTimeFormatHourMinute();
    const QVDate day = QVDate::now();
    QStringList titles;
    titles.reserve(count);
    for (int i = 0; i < count; ++i)
        titles.append(QVDate::dateInitWithDate(day, i / 2, (i % 2) * 30).stringWithFormat(format));
    return titles;
}

QString displayText(const QString &stored)
{
    const int minutes = QVPromptSchedule::minutesOfTimeText(stored);
    if (minutes < 0)
        return QString();
    return QVDate::dateInitWithDate(QVDate::now(), minutes / 60, minutes % 60).stringWithFormat(QVSettings::getTimeFormatHourMinute());
}

} // namespace QVHalfHourTimes
