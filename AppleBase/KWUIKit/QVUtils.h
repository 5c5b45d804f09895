#pragma once

#include "QVAttributedString.h"
#include "QVDate.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class LegacyRepeater;
class Project;
class QVObject;
class Task;
class TaskComment;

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

    // ---- Time-info texts ----
    // Colours of the dates in lists and headers (opaque RGB): a date that is due or past, and one
    // that lies ahead or belongs to a finished item.
    static constexpr quint64 DueColorRGB = 0xD27128;       // time-info texts
    static constexpr quint64 AheadColorRGB = 0x7C92A6;
    static constexpr quint64 RowDueColorRGB = 0xD5731E;    // row date texts
    static constexpr quint64 RowAheadColorRGB = 0x9DB0C2;

    // A date for reminders and repeat rules: year-month-day of the account's date format, and
    // for a timed date a space and the account's time format. A null text for none.
    static QString formatDateWithQVSettings(const QVDate &date, bool allday);
    // The start column of a task or project row in the list of box (or list kind) `boxType`,
    // whose rows are grouped under `group`. `color` is always set: the ahead colour in Completed
    // and Trash and for a start still ahead (timed: later than now; all-day: a later day), else
    // the due colour. An empty text for no start.
    static QString formatStartDate(const QVDate &start, bool allday, qint32 boxType, const QString &group,
                                   QColor &color, bool hasAssignment);
    // The deadline column of a row: "n days overdue", "Due" today, "n days left" up to 14 days
    // ahead, the date beyond that. `color` is always set. An empty text (ahead colour) for none.
    static QString formatEndDate(const QVDate &deadline, QColor &color);
    // The dates of a task for its detail pane, shown in the list of box (or list kind) `boxType`:
    // start and deadline ("start - due"), or when it was deleted, completed or sent. 12-point
    // system font; the start part and the due part each coloured by whether they are due.
    static QVAttributedString formatTimeInfoOfTask(const Task &task, qint32 boxType);
    // The dates of a project for its page header, in the same way (projects have no times).
    static QVAttributedString formatTimeInfoOfProject(const Project &project, qint32 boxType);
    // When a goal was deleted or completed, in the ahead colour; none for an open goal (or none).
    static std::optional<QVAttributedString> formatTimeInfoOfGoal(const std::shared_ptr<QVObject> &goal);

    // ---- Repeat-rule and comment texts ----
    // The rule as a sentence ("Every 2 weeks on Mon, Wed"), with ", until <date>" when
    // `withEndsOn` is set and the rule has an end. An empty text for no rule, no mode or an
    // interval below 1; a null text for a mode other than the four, a monthly rule with neither
    // a day nor a week of the month, or a rule whose days lie outside the tables (no weekday,
    // a monthly day of 0 or below -3, a week outside -1 to 4, a month outside 0 to 11).
    static QString formatRepeater(const std::shared_ptr<LegacyRepeater> &repeater, bool withEndsOn);
    // The day of the month of the `week`-th (1-4, -1 the last) weekday `weekday` (0 Sunday) of
    // the month of `refDate`; the last three days of the month are given as -1, -2, -3 (the
    // last, the one before, …). A week beyond the month's weekdays gives its last such weekday,
    // a week below 1 the first; weekdays count modulo 7. 0 for no reference date.
    static qint64 getDayOfMonthByWeek(qint64 week, qint64 weekday, const QVDate &refDate);
    // The comments as plain text for a project's notes: each its content, a line break, the
    // author ("Me" for the signed-in user) and its creation time, separated by blank lines. A
    // null text (and an error line) when no user is signed in.
    static QString formatCommetsForNotes(const QList<std::shared_ptr<TaskComment>> &comments);

    // ---- Moving tasks between boxes ----
    // Once per calendar day: the open due tasks (deadline before tomorrow) of the Inbox, then
    // Next, then Someday become plan tasks starting at their deadline, each saved through the task
    // rules, and today is recorded under QVKeyLastMovingDueTasksToTodayCheckDate in the settings
    // store. Answers the tasks moved; empty when the move already ran today.
    static QList<std::shared_ptr<Task>> moveDueTasksToToday();
    // Records the moment the Inbox became empty (QVKeyClearTimeStampInbox), keeping an earlier one.
    static void setInboxEmpty();
    // The same with the moment given (the caller's clock).
    static void setInboxEmpty(const QVDate &moment);
    // Forgets that moment.
    static void setInboxFilled();
};
