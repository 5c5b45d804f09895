#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Display tables that go with the enumerations of QVEnums.h: priority titles and colours, the
// fixed boxes, and the localized weekday, week-of-month and day-of-month tables from which
// repeat-rule texts are built.
//
// Each table is built on its first request and kept for the life of the process, so the
// localized ones keep the texts of the language in force at their first use.
class QVDefines
{
public:
    QVDefines() = delete;

    // The localized title of a priority 0 to 3, or a null QString for any other number.
    static QString priorityTitle(qint64 priority);
    // The priority whose localized title equals `title` ignoring case (0, 1, 2, 3 tested in
    // that order); 0 when none does or the title is null.
    static qint64 priorityFromLocalizedTitle(const QString &title);
    // The colour of a priority; outside 0 to 3 the colour of priority 0.
    static QColor priorityColor(qint64 priority);

    // "inbox", "today", "next", "tomorrow", "scheduled", "someday", "waiting", "trash",
    // "completed", "projects": the fixed boxes in the order the list of shown boxes keeps.
    static const QStringList &getQuorvaBoxTypes();
    // Short weekday names indexed Sunday 0 … Saturday 6 (the numbering of repeat rules).
    // Safe to ask for from any thread.
    static const QStringList &daysOfTheWeekAbbreviated();
    // "first", "second", "third", "fourth", "the_last" (not localized).
    static const QStringList &getWeekOfMonthOrdinals();
    // Formats with one text placeholder (a weekday name): index 0 the last week of a month,
    // 1 to 4 the first to fourth.
    static const QStringList &getCountableFormatters();
    // The last, second-to-last and third-to-last day of a month: index n-1 stands for day -n.
    static const QStringList &getLastDaysStrings();
    // Formats with one integer placeholder (a day of the month) per month, January first.
    static const QStringList &getDateOfMonthFormatters();
    // Formats with one text placeholder (an entry of getLastDaysStrings) per month, January first.
    static const QStringList &getLastDaysOfMonthFormatters();
};
