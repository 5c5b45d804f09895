#pragma once

#include "QVSettingsSource.h"

#include <QString>

// The user's display preferences. The date format, time format and first day of the week are
// fields of the signed-in account (saved with it and synced); the dock-badge choice and the
// due-soon window belong to this computer and live in the settings store. Both are reached
// through the installed source (QVSettingsSource). Nothing is kept here: every call reads the
// source afresh. Without a source every read answers as for an account and a store that hold
// nothing, and every change is dropped. Main thread only.
//
// Date patterns use Unicode (UTS #35) letters, for ICU formatting.
class QVSettings
{
public:
    // The source every call goes through; not owned, nullptr removes it.
    static void setSource(QVSettingsSource *source);

    // The account's date format ("mm/dd/yyyy", "dd/mm/yyyy" or "yyyy-mm-dd"); "mm/dd/yyyy" when
    // it has none. The setter saves the account.
    static QString getDayFormat();
    static void setDayFormat(const QString &format);

    // QVStrTimeFormat12 for a 12-hour account, else QVStrTimeFormat24. The setter stores 12 for
    // QVStrTimeFormat12 and 24 for any other text, and saves the account.
    static QString getTimeFormat();
    static void setTimeFormat(const QString &format);

    // "HH:mm", or for a 12-hour account the localized pattern of "date_format_24_hour_minute"
    // ("hh:mm a" when the tables have no text for it).
    static QString getTimeFormatHourMinute();
    static QString getDateFormatMonthDay();
    static QString getDateFormatYearMonthDay();
    static QString getDateFormatWeekYearMonthDay();
    static QString getDateFormatMonthDayHourMinute();
    static QString getDateFormatHourMinuteMonthDay();
    static QString getDateFormatYearMonthDayHourMinute();
    static QString getDateFormatHourMinuteYearMonthDay();

    // The first day of the week: 6 Saturday, 1 Monday, 7 otherwise (Sunday, none, other texts).
    static qint32 getWeekStartsOn();

    // Bit mask of what the dock badge counts (2 Inbox, 4 Today, 8 overdue, 16 due soon); 4 when
    // never set. The setter writes the settings store to its file.
    static qint64 appBadgeOption();
    static void setAppBadgeOption(qint64 option);

    // The due-soon window: 0-4 mean 1 to 5 days, 5 one week; 0 when never set. The setter writes
    // the settings store to its file.
    static qint32 getDueSoonOption();
    static void setDueSoonOption(qint32 option);
};
