#pragma once

#include <QString>
#include <QtGlobal>

// General helpers of the interface.
class QVUtils
{
public:
    QVUtils() = delete;

    // Kinds of list (the owner type of a list model) as the empty-list texts tell them apart.
    enum ListKind : qint32 {
        ListKindBox = 0,            // the box type tells which
        ListKindFilter = 1,
        ListKindProject = 2,
        ListKindProjects = 3,
        ListKindContext = 4,
        ListKindGoal = 5,
        ListKindContexts = 6,
        ListKindGoals = 7,
        ListKindContact = 8,
        ListKindStatusItem = 9,
        ListKindSearchResults = 10,
        ListKindDailyPlanToday = 11,
        ListKindDailyPlanNext = 12,
    };

    // The title of the board an empty list shows: the localized text for the kind and, for a
    // box, the box type; an empty text for search results. Whether the list ever had a task does
    // not change it.
    static QString emptyTitleForList(qint32 listKind, qint32 boxType, bool everHasTask);
    // The message of that board; an empty text where there is none.
    static QString emptyMessageForList(qint32 listKind, qint32 boxType);

    // After a sync: the warning that the account's time zone differs from the computer's, at most
    // once a day (the day is kept under QVKeyLastTimezoneAlertDate in the settings store, which is
    // written when a warning is given). Null when there is nothing to say.
    static QString checkTimeZoneConsistent();

    // The account's zone as "GMT+8:00", read from its time-zone text (such as
    // "(GMT+08:00) Beijing"): the hours from the first "+" (else "-") to the next ":", the
    // minutes from there to the next ")". A text lacking these parts is described from the
    // account's offset in hours instead, as the computer's zone is.
    static QString accountZoneText(const QString &timezoneText, double offsetHours);
    // A zone of the given standard offset in hours: "GMT+8:00", "GMT+5:30", "GMT-3:30".
    static QString zoneTextForOffset(double offsetHours);
};
