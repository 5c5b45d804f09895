/*
 * Turns lists, dates, tasks, projects, goals and repeat rules into localized text, and keeps a few
 * dates in the settings property list. The time-info methods answer a deleted or completed item
 * with its date stamp; for other tasks and projects they join a start part and a due part and
 * colour them by offset and length, so the parts must match the joined text exactly. The
 * repeat-rule helpers return a null string for a rule they cannot put into words. The time zone
 * alert and the moving of due tasks store today's date so that they act at most once a day.
 */
#include "QVUtils.h"

#include "KWColor.h"
#include "KWFont.h"
#include "KWUtilities.h"
#include "LegacyRepeater.h"
#include "Project.h"
#include "QVBizTask.h"
#include "QVCommentNotes.h"
#include "QVDate.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVDefines.h"
#include "QVEnums.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVObject.h"
#include "QVPropertyList.h"
#include "QVRepeatMode.h"
#include "QVSettings.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "Task.h"
#include "TaskComment.h"

#include <QSet>
#include <QTextCharFormat>
#include <QTimeZone>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// A null key, given here for search results, means no title and becomes an empty string in
// emptyTitleForList. Box types without a title of their own leave the switch and get the general
// one.
const char *emptyTitleKey(qint32 listKind, qint32 boxType)
{
    if (listKind == QVUtils::ListKindBox) {
        switch (boxType) {
        case QVBoxTypeCompleted: return "empty_msg_title_completed";
        case QVBoxTypeTrash: return "empty_msg_title_trashed";
        case QVBoxTypeProjects: return "empty_msg_title_projects";
        case QVBoxTypeGoals: return "empty_goals_title";
        default: break;
        }
    }
    if (listKind == QVUtils::ListKindProjects)
        return "empty_msg_title_projects";
    if (listKind == QVUtils::ListKindSearchResults)
        return nullptr;
    return "empty_msg_title";
}

// Unlike the titles, messages have no general text to fall back on: a kind or box type that is not
// listed gives null, which emptyMessageForList turns into an empty string.
const char *emptyMessageKey(qint32 listKind, qint32 boxType)
{
    switch (listKind) {
    case QVUtils::ListKindBox:
        switch (boxType) {
        case QVBoxTypeInbox: return "empty_inbox";
        case QVBoxTypeToday: return "empty_today";
        case QVBoxTypeTomorrow: return "empty_tomorrow";
        case QVBoxTypeNext: return "empty_next";
        case QVBoxTypeScheduled: return "empty_scheduled";
        case QVBoxTypeSomeday: return "empty_someday";
        case QVBoxTypeWaiting: return "empty_waiting";
        case QVBoxTypeCompleted: return "empty_completed";
        case QVBoxTypeTrash: return "empty_trash";
        case QVBoxTypeUser: return "empty_custom";
        case QVBoxTypeGoals: return "empty_goals";
        case QVBoxTypeFilters: return "empty_filters";
        default: return nullptr;
        }
    case QVUtils::ListKindFilter: return "empty_custom";
    case QVUtils::ListKindProject: return "empty_project";
    case QVUtils::ListKindProjects: return "empty_projects";
    case QVUtils::ListKindContext: return "empty_context";
    case QVUtils::ListKindGoal: return "empty_goal";
    case QVUtils::ListKindContexts: return "empty_contexts";
    case QVUtils::ListKindGoals: return "empty_goals";
    case QVUtils::ListKindSearchResults: return "no_results";
    default: return nullptr;
    }
}

} // namespace

QString QVUtils::emptyTitleForList(qint32 listKind, qint32 boxType, bool everHasTask)
{
    Q_UNUSED(everHasTask);
    const char *key = emptyTitleKey(listKind, boxType);
    return key ? QVLocalizedString(key) : QStringLiteral("");
}

QString QVUtils::emptyMessageForList(qint32 listKind, qint32 boxType)
{
    const char *key = emptyMessageKey(listKind, boxType);
    return key ? QVLocalizedString(key) : QStringLiteral("");
}

QString QVUtils::zoneTextForOffset(double offsetHours)
{
    // The hours are cut toward zero and the minutes come from what is left: 5.5 gives 5 and 30,
    // "GMT+5:30", and -3.5 gives -3 and 30, "GMT-3:30".
    const int hours = int(offsetHours);   // toward zero
    const int minutes = int(std::fabs(offsetHours - hours) * 60.0);
    // A zone less than an hour west of Greenwich keeps its sign even though its hours are 0.
    const QString sign = (offsetHours < 0) ? QStringLiteral("-") : QStringLiteral("+");
    const QString hoursText = sign + QString::number(std::abs(hours));
    if (minutes == 0)
        return QStringLiteral("GMT%1:00").arg(hoursText);
    return QStringLiteral("GMT%1:%2").arg(hoursText, QString::number(minutes));
}

QString QVUtils::accountZoneText(const QString &timezoneText, double offsetHours)
{
    // Reads the hours between the sign and the colon and the minutes between the colon and the
    // closing bracket: "(GMT+08:00)" gives 8 and "00", shown as "GMT+8:00". A minus is looked for
    // when the text has no plus.
    qsizetype signAt = timezoneText.indexOf(QLatin1Char('+'));
    if (signAt < 0)
        signAt = timezoneText.indexOf(QLatin1Char('-'));
    const qsizetype colonAt = signAt < 0 ? -1 : timezoneText.indexOf(QLatin1Char(':'), signAt);
    const qsizetype closeAt = colonAt < 0 ? -1 : timezoneText.indexOf(QLatin1Char(')'), colonAt);
    bool ok = false;
    const double hours =
        colonAt < 0 ? 0.0 : timezoneText.mid(signAt, colonAt - signAt).trimmed().toDouble(&ok);
    // A plain zone name such as "Europe/Paris" has no sign or colon to read, so its text is made
    // from the numeric offset.
    if (!ok || closeAt < 0)
        return zoneTextForOffset(offsetHours);
    const QString minutes = timezoneText.mid(colonAt + 1, closeAt - colonAt - 1);
    return QVStringWithFormat(QStringLiteral("GMT%+2.0f:%@"), {QVariant(hours), QVariant(minutes)});
}

// Returns a null string when there is nothing to tell. Zone names, offsets and shown texts are
// compared in turn, and any match ends the check before the settings are touched.
QString QVUtils::checkTimeZoneConsistent()
{
    const QVUserAccount &account = QVUserAccount::currentAccount();
    const QString userTimezone = account.userTimezone();
    if (isEmptyString(userTimezone) || userTimezone.trimmed().isEmpty())
        return QString();
    if (userTimezone == QString::fromUtf8(QTimeZone::systemTimeZoneId()))
        return QString();

    // Zones with different names but the same offset count as consistent. The account's offset is
    // narrowed to float so that both sides are compared at the same precision.
    const float localOffset = QVDate::localTimeZoneOffset();
    if (float(account.offset()) == localOffset)
        return QString();

    const QString accountText = accountZoneText(userTimezone, account.offset());
    const QString localText = zoneTextForOffset(localOffset);
    if (accountText == localText)
        return QString();

    std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (!settings)
        return QString();
    const QVDate today = QVDate::today();
    const QVDate lastAlert = settings->dateForKey(QVKeyLastTimezoneAlertDate);
    // A stored date of today or later holds back another alert.
    if (lastAlert.isValid() && !QVDate::isBefore(lastAlert, today))
        return QString();

    const QString text = QVStringWithFormat(QVLocalizedString("timezone_inconsistent"),
                                            {QVariant(accountText), QVariant(localText)});
    // Stored just when a text is returned, so a check that finds no difference leaves the day's
    // alert unused.
    settings->setDate(today, QVKeyLastTimezoneAlertDate);
    settings->synchronize();
    return text;
}

// ---- Time-info texts ------------------------------------------------------------------------------

namespace {

QString LS(const char *key)
{
    return QVLocalizedString(key);
}

QString timeText(const QVDate &date)
{
    return date.stringWithFormat(QVSettings::getTimeFormatHourMinute());
}

// Month-day for a date of this year, year-month-day otherwise; a timed date adds a space and the
// time of day.
QString dayPattern(const QVDate &date, bool timed)
{
    const QString pattern = date.isThisYear() ? QVSettings::getDateFormatMonthDay()
                                              : QVSettings::getDateFormatYearMonthDay();
    return timed ? pattern + QLatin1Char(' ') + QVSettings::getTimeFormatHourMinute() : pattern;
}

QString dayText(const QVDate &date, bool timed)
{
    return date.stringWithFormat(dayPattern(date, timed));
}

// The date and time at which an item was deleted, completed or sent.
QString stampText(const QVDate &date)
{
    return date.stringWithFormat(isLanguageEnglish() ? QVSettings::getDateFormatHourMinuteYearMonthDay()
                                                     : QVSettings::getDateFormatYearMonthDayHourMinute());
}

// English phrases that follow a word inside a sentence are written in lower case.
QString lowerInEnglish(const QString &text, bool lower)
{
    return lower && isLanguageEnglish() ? text.toLower() : text;
}

QString wordSeparator()
{
    return isLanguageEnglish() ? QStringLiteral(" ") : QStringLiteral("");
}

// "first - second", or the one that is not empty.
QString joinedParts(const QString &first, const QString &separator, const QString &second)
{
    if (!first.isEmpty() && !second.isEmpty())
        return first + separator + second;
    return first.isEmpty() ? second : first;
}

// In these lists a start that falls today is shown without the word for today: taskStartPart then
// gives the time alone, or nothing for an all-day task.
bool isTimeBoxNumber(qint32 boxType)
{
    return boxType == QVBoxTypeToday || boxType == QVBoxTypeTomorrow || boxType == QVBoxTypeScheduled;
}

QTextCharFormat colorFormat(quint64 rgb)
{
    QTextCharFormat format;
    format.setForeground(KWColorFromRGB(rgb));
    return format;
}

QTextCharFormat infoFormat(quint64 rgb)
{
    // Carries the font as well as the colour and is used for a whole text; colorFormat sets the
    // foreground alone and is laid over a part of it afterwards.
    QTextCharFormat format = colorFormat(rgb);
    format.setFont(KWFont12(), QTextCharFormat::FontPropertiesAll);
    return format;
}

// When an item in Trash was deleted, or one in Completed completed; none for any other box.
std::optional<QVAttributedString> finishedText(QVBoxType itemBox, const QVObject &item)
{
    // No value tells the caller that the item is still open and its text has to be built from its
    // start and deadline.
    if (itemBox != QVBoxTypeTrash && itemBox != QVBoxTypeCompleted)
        return std::nullopt;
    const bool trashed = itemBox == QVBoxTypeTrash;
    const QString text = LS(trashed ? lskey_date_deleted_at : lskey_date_completed_at)
                         + stampText(trashed ? item.trashed() : item.completed());
    return QVAttributedString(text, infoFormat(QVUtils::AheadColorRGB));
}

// The colour of a task's start or due part: due once a timed date has come (none counts as
// come), or on and after an all-day date's day (none counts as ahead).
quint64 taskDateColor(const QVDate &date, bool allday)
{
    if (allday)
        return date.isTodayOrBefore() ? QVUtils::DueColorRGB : QVUtils::AheadColorRGB;
    return QVDate::isAfter(date, QVDate::now()) ? QVUtils::AheadColorRGB : QVUtils::DueColorRGB;
}

// The start part of a task's time info.
QString taskStartPart(const QVDate &start, bool allday, qint32 boxType)
{
    if (start.isNull())
        return QStringLiteral("");
    const bool timeBox = isTimeBoxNumber(boxType);
    if (start.isToday()) {
        if (allday)
            return timeBox ? QStringLiteral("") : LS(lskey_date_today);
        return timeBox ? timeText(start) : LS(lskey_date_today) + wordSeparator() + timeText(start);
    }
    // The word for tomorrow stays in every list, the Tomorrow list included; the shortening above
    // applies to today alone.
    if (start.isTomorrow())
        return allday ? LS(lskey_date_tomorrow) : LS(lskey_date_tomorrow) + wordSeparator() + timeText(start);
    return dayText(start, !allday);
}

// "Due …" for a task's deadline.
QString taskDuePhrase(const QVDate &deadline, bool allday)
{
    if (deadline.isToday() || deadline.isTomorrow()) {
        const bool today = deadline.isToday();
        if (allday)
            return LS(today ? lskey_date_due_today : lskey_date_due_tomorrow);
        const QString word = LS(today ? lskey_date_today : lskey_date_tomorrow);
        // English puts the time before the day word, other languages put the day word first and
        // without a space.
        if (isLanguageEnglish())
            return LS(lskey_date_due_by) + timeText(deadline) + QLatin1Char(' ') + word;
        return LS(lskey_date_due_by) + word + timeText(deadline);
    }
    // All-day deadlines and languages other than English use the common day pattern. A timed
    // English deadline goes on to patterns of its own that put the time first.
    if (allday || !isLanguageEnglish())
        return LS(lskey_date_due_by) + dayText(deadline, !allday);
    const QString pattern = deadline.isThisYear() ? QVSettings::getDateFormatHourMinuteMonthDay()
                                                  : QVSettings::getDateFormatHourMinuteYearMonthDay();
    return LS(lskey_date_due_by) + deadline.stringWithFormat(pattern);
}

// "<box>, " before the due phrase of an item without a start shown outside its own box.
QString boxWordBeforeDue(qint32 itemBox, qint32 listBox, std::initializer_list<std::pair<qint32, const char *>> words)
{
    // An Inbox item listed elsewhere gets the word for Inbox and a comma before its due phrase; in
    // the Inbox list itself the word would say nothing new and is left out.
    for (const auto &[box, key] : words) {
        if (itemBox == box && listBox != box)
            return LS(key) + LS(lskey_punctuation_comma);
    }
    return QStringLiteral("");
}

// The time info of a task in Waiting: where it went and when, then its deadline.
QString taskWaitingText(const Task &task, qint32 boxType)
{
    const bool english = isLanguageEnglish();
    // Left empty in the Waiting list itself, where the word would repeat the list's name.
    const QString boxWord = boxType == QVBoxTypeWaiting ? QStringLiteral("") : LS(lskey_waiting);
    const QVDate sent = task.sentAt();
    QString sentPhrase = QStringLiteral("");
    if (sent.isToday() || sent.isTomorrow()) {
        const bool today = sent.isToday();
        const QString word = LS(today ? lskey_date_today : lskey_date_tomorrow);
        if (english)
            sentPhrase = LS(lskey_date_sent_at) + timeText(sent) + QLatin1Char(' ') + (today ? word.toLower() : word);
        else
            sentPhrase = LS(lskey_date_sent_at) + word + timeText(sent);
    } else if (sent.isValid()) {
        sentPhrase = LS(lskey_date_sent_at) + stampText(sent);
    }

    // Without a sent date the box word stands alone rather than trailing a comma.
    QString head = sentPhrase;
    // The sent phrase follows the box word inside one sentence here, so English lowers its case.
    // joinedParts leaves the comma out when there is no sent phrase.
    if (!boxWord.isEmpty())
        head = joinedParts(boxWord, LS(lskey_punctuation_comma), lowerInEnglish(sentPhrase, true));

    const QVDate deadline = task.endAt();
    // The due phrase keeps its capital when nothing stands before it.
    const QString due = deadline.isValid() ? lowerInEnglish(taskDuePhrase(deadline, task.allday()), !head.isEmpty())
                                           : QStringLiteral("");
    return joinedParts(head, LS(lskey_punctuation_comma), due);
}

} // namespace

QString QVUtils::formatDateWithQVSettings(const QVDate &date, bool allday)
{
    const QString day = QVSettings::getDateFormatYearMonthDay();
    if (allday)
        return date.stringWithFormat(day);
    return date.stringWithFormat(QVStringWithFormat(QStringLiteral("%@ %@"),
                                                    {QVariant(day), QVariant(QVSettings::getTimeFormatHourMinute())}));
}

QString QVUtils::formatStartDate(const QVDate &start, bool allday, qint32 boxType, const QString &group,
                                 QColor &color, bool hasAssignment)
{
    const QVDate now = QVDate::now();
    bool ahead = false;
    // Rows in Completed and Trash keep the calm colour however old their start is. Elsewhere an
    // all-day start is due from its own day on, since a comparison of 0 is not ahead, while a
    // timed start is due once its moment has passed.
    if (boxType == QVBoxTypeCompleted || boxType == QVBoxTypeTrash)
        ahead = true;
    else if (allday)
        ahead = start.compareYMD(now) > 0;
    else
        ahead = QVDate::isAfter(start, now);
    color = KWColorFromRGB(ahead ? RowAheadColorRGB : RowDueColorRGB);

    // The colour is already set at this point, so the caller gets one even with an empty text.
    if (start.isNull())
        return QStringLiteral("");
    const qint64 weekStart = QVSettings::getWeekStartsOn();
    const bool today = start.isToday();
    const bool tomorrow = start.isTomorrow();
    const QString monthDay = start.stringWithFormat(QVSettings::getDateFormatMonthDay());
    const QString weekday = QVDefines::daysOfTheWeekAbbreviated().value(start.dayOfWeek());
    // Lists whose rows all lie in today need no "Today" before a time.
    const bool todayList = boxType == QVBoxTypeToday || boxType == QVBoxTypeProjectList
                           || boxType == QVBoxTypeGoalList || boxType == QVBoxTypeContextList
                           || boxType == QVBoxTypeDailyPlan;

    // The cases from here on are tried in order and the first match answers, so their order
    // decides the text. A day of this week that has already passed shows its weekday here instead
    // of reaching the plain month and day below, and so does a late December day seen in early
    // January of the same week, which therefore shows no year.
    if (start.isThisWeek(weekStart) && !today && !tomorrow)
        return monthDay + QLatin1Char(' ') + weekday;
    if (start.year() < now.year()) {
        // With an assignment a start in an earlier year is written out in full, with the time of
        // day unless it is all-day.
        if (!hasAssignment)
            return start.stringWithFormat(LS(lskey_date_format_year));
        return start.stringWithFormat(LS(allday ? lskey_date_format_year_month_day
                                                : lskey_date_format_year_month_day_hour_minute));
    }
    if (start.compareYMD(now) < 0)
        return monthDay;
    if (today) {
        if (!allday)
            return todayList ? timeText(start) : LS(lskey_today) + QLatin1Char(' ') + timeText(start);
        // Empty where the list or the group's heading already says today. The group is compared
        // with the localized word, so callers have to pass the heading as it is shown.
        return (todayList || group == LS(lskey_today)) ? QStringLiteral("") : LS(lskey_today);
    }
    if (tomorrow) {
        // The same rule as for today: the word is dropped when the list or the group heading
        // already says it.
        const bool tomorrowList = boxType == QVBoxTypeTomorrow || group == LS(lskey_tomorrow);
        if (!allday)
            return tomorrowList ? timeText(start) : LS(lskey_tomorrow) + QLatin1Char(' ') + timeText(start);
        return tomorrowList ? QStringLiteral("") : LS(lskey_tomorrow);
    }
    if (start.isNextWeek(weekStart)) {
        if (group == LS(lskey_groupby_time_nextweek))
            return monthDay + QLatin1Char(' ') + weekday;
        // The localized adjective and the weekday are joined first, and the result is itself used
        // as the key of another localized string.
        return monthDay + QLatin1Char(' ') + QVLocalizedString(LS(lskey_next_adj) + weekday);
    }
    if (start.isThisYear())
        return monthDay;
    return start.stringWithFormat(LS(lskey_date_format_year));
}

QString QVUtils::formatEndDate(const QVDate &deadline, QColor &color)
{
    if (deadline.isNull()) {
        color = KWColorFromRGB(RowAheadColorRGB);
        return QStringLiteral("");
    }
    // Whole days from today, negative once the deadline has passed: -1 has a text of its own, -3
    // is written as 3 days overdue, and 0 is due today.
    const qint64 days = QVDate::today().differenceInDaysTo(deadline);
    if (days < 0) {
        color = KWColorFromRGB(RowDueColorRGB);
        return days == -1 ? LS(lskey_one_day_overdue)
                          : QVStringWithFormat(LS(lskey_ndays_overdue_formatter), {QVariant(qint64(-days))});
    }
    if (days == 0) {
        color = KWColorFromRGB(RowDueColorRGB);
        return LS(lskey_due);
    }
    color = KWColorFromRGB(RowAheadColorRGB);
    // Up to 14 days are counted down; from day 15 on the date itself is shown, in a pattern that
    // depends on whether it lies in this year.
    if (days <= 14)
        return days == 1 ? LS(lskey_one_day_left) : QVStringWithFormat(LS(lskey_ndays_left_fromatter), {QVariant(days)});
    if (deadline.isThisYear())
        return deadline.stringWithFormat(QVSettings::getDateFormatMonthDay());
    return deadline.stringWithFormat(LS(lskey_date_format_year));
}

QVAttributedString QVUtils::formatTimeInfoOfTask(const Task &task, qint32 boxType)
{
    const QVBoxType itemBox = task.getBoxType(QVGlobalData::sharedInstance().isTomorrowHidden());
    if (const std::optional<QVAttributedString> finished = finishedText(itemBox, task))
        return *finished;

    const QVDate start = task.startAt();
    const QVDate deadline = task.endAt();
    const bool allday = task.allday();
    const bool timeBox = isTimeBoxNumber(boxType);
    const QString sep = wordSeparator();
    // A first version of the start part: the branches below shorten it or clear it when the due
    // part already says enough.
    QString startPart = taskStartPart(start, allday, boxType);
    QString duePart = QStringLiteral("");
    QString text;

    if (itemBox == QVBoxTypeWaiting) {
        // Has to be cleared, because its length is used below to recolour the beginning of the
        // text, and the waiting text does not begin with it.
        startPart = QStringLiteral("");
        text = taskWaitingText(task, boxType);
    } else {
        if (deadline.isNull()) {
            // The start alone.
        } else if (start.isNull()) {
            const QString boxWord = boxWordBeforeDue(itemBox, boxType,
                                                     {{QVBoxTypeInbox, lskey_inbox},
                                                      {QVBoxTypeSomeday, lskey_someday},
                                                      {QVBoxTypeNext, lskey_next}});
            // The due phrase is lowered in English when a box word precedes it, as in "Inbox, due
            // today".
            duePart = boxWord + lowerInEnglish(taskDuePhrase(deadline, allday), !boxWord.isEmpty());
        } else {
            const bool startToday = start.isToday();
            const bool startTodayInTimeBox = startToday && timeBox;
            if (deadline.isToday()) {
                if (!allday) {
                    if (startToday) {
                        // Both ends lie today, so the two times stand alone in any list, in the
                        // manner of "9:00 - 17:00".
                        startPart = timeText(start);
                        duePart = timeText(deadline);
                    } else {
                        duePart = LS(lskey_date_today) + sep + timeText(deadline);
                    }
                } else if (!timeBox || startToday) {
                    // An all-day task due today reads as one due phrase when it also starts today
                    // or the list is not a time box. In a time box with another start day, both
                    // ends are kept.
                    startPart = QStringLiteral("");
                    duePart = LS(lskey_date_due_today);
                } else {
                    duePart = LS(lskey_date_today);
                }
            } else if (deadline.isTomorrow()) {
                if (!allday) {
                    if (startTodayInTimeBox)
                        startPart = timeText(start);
                    // A deadline on the start's own day needs no second day word: a start tomorrow
                    // at 9:00 with a deadline at 17:00 reads like "Tomorrow 9:00 - 17:00".
                    duePart = (!startTodayInTimeBox && start.isSameDay(deadline))
                                  ? timeText(deadline)
                                  : LS(lskey_date_tomorrow) + sep + timeText(deadline);
                } else if (startTodayInTimeBox) {
                    startPart = QStringLiteral("");
                    duePart = LS(lskey_date_due_tomorrow);
                } else {
                    duePart = LS(lskey_date_tomorrow);
                }
            } else {
                const QString endText = dayText(deadline, !allday);
                if (!allday) {
                    if (startTodayInTimeBox)
                        startPart = timeText(start);
                    duePart = (!startTodayInTimeBox && start.isSameDay(deadline)) ? timeText(deadline) : endText;
                } else if (startTodayInTimeBox) {
                    // With the start hidden a bare date could be taken for it, so the due words
                    // are put before the deadline.
                    startPart = QStringLiteral("");
                    duePart = LS(lskey_date_due_by) + endText;
                } else {
                    duePart = endText;
                }
            }
        }
        text = joinedParts(startPart, QStringLiteral(" - "), duePart);
    }

    // The whole text first takes the deadline's colour, then the start part, which begins at
    // offset 0, takes its own. With no deadline the start part is the entire text, so its colour
    // covers everything.
    QVAttributedString result(text, infoFormat(taskDateColor(deadline, allday)));
    if (!startPart.isEmpty())
        result.addAttributes(colorFormat(taskDateColor(start, allday)), 0, int(startPart.size()));
    return result;
}

QVAttributedString QVUtils::formatTimeInfoOfProject(const Project &project, qint32 boxType)
{
    const QVBoxType itemBox = project.getBoxType(QVGlobalData::sharedInstance().isTomorrowHidden());
    if (const std::optional<QVAttributedString> finished = finishedText(itemBox, project))
        return *finished;

    const QVDate start = project.startAt();
    const QVDate deadline = project.endAt();
    // Projects show days without times, so this flag decides just whether the start is dropped in
    // favour of a due phrase.
    const bool startTodayInTimeBox = start.isToday() && isTimeBoxNumber(boxType);
    QString startPart = QStringLiteral("");
    if (start.isToday())
        startPart = LS(lskey_date_today);
    else if (start.isTomorrow())
        startPart = LS(lskey_date_tomorrow);
    else if (start.isValid())
        startPart = dayText(start, false);

    QString duePart = QStringLiteral("");
    if (start.isNull() && deadline.isValid()) {
        // Waiting is among these words because waiting projects take this path, while waiting
        // tasks have a text of their own.
        const QString boxWord = boxWordBeforeDue(itemBox, boxType,
                                                 {{QVBoxTypeInbox, lskey_inbox},
                                                  {QVBoxTypeWaiting, lskey_waiting},
                                                  {QVBoxTypeNext, lskey_next}});
        QString due;
        if (deadline.isToday())
            due = LS(lskey_date_due_today);
        else if (deadline.isTomorrow())
            due = LS(lskey_date_due_tomorrow);
        else
            due = LS(lskey_date_due_by) + dayText(deadline, false);
        duePart = boxWord + lowerInEnglish(due, !boxWord.isEmpty());
    } else if (deadline.isToday()) {
        if (start.isToday()) {
            // Starting and ending today becomes a single due phrase in every list, not in the time
            // boxes alone as for the later deadlines below.
            startPart = QStringLiteral("");
            duePart = LS(lskey_date_due_today);
        } else {
            duePart = LS(lskey_date_today);
        }
    } else if (deadline.isTomorrow()) {
        if (startTodayInTimeBox) {
            startPart = QStringLiteral("");
            duePart = LS(lskey_date_due_tomorrow);
        } else {
            duePart = LS(lskey_date_tomorrow);
        }
    } else if (deadline.isValid()) {
        const QString endText = dayText(deadline, false);
        if (startTodayInTimeBox) {
            startPart = QStringLiteral("");
            duePart = LS(lskey_date_due_by) + endText;
        } else {
            duePart = endText;
        }
    }

    const QString text = joinedParts(startPart, QStringLiteral(" - "), duePart);
    QVAttributedString result(text, infoFormat(AheadColorRGB));
    // The opposite of the task colouring: the text starts in the ahead colour and the due part
    // alone can change, counted from the end. In a text of 20 characters with a due part of 8 the
    // change begins at 12. The check for an empty due part keeps out projects without a deadline.
    if (deadline.isTodayOrBefore() && !duePart.isEmpty())
        result.addAttributes(colorFormat(DueColorRGB), int(text.size() - duePart.size()), int(duePart.size()));
    return result;
}

std::optional<QVAttributedString> QVUtils::formatTimeInfoOfGoal(const std::shared_ptr<QVObject> &goal)
{
    if (!goal)
        return std::nullopt;
    // Deletion is tested first, so a goal that was completed and then deleted shows its deletion
    // date. An open goal gets no box and therefore no text.
    const QVBoxType box = goal->trashed().isValid()     ? QVBoxTypeTrash
                          : goal->completed().isValid() ? QVBoxTypeCompleted
                                                        : QVBoxTypeNone;
    return finishedText(box, *goal);
}

// ---- Repeat-rule and comment texts ------------------------------------------------------------------

namespace {

// A number written in a rule's text field, read as a 32-bit integer.
qint32 ruleNumber(const QString &text)
{
    // Clamped before the narrowing: 3000000000 becomes 2147483647 instead of wrapping round to a
    // negative number.
    return qint32(std::clamp<qint64>(repeatTextIntegerValue(text), INT_MIN, INT_MAX));
}

QString weeklyDayList(const QString &days, qint64 cycle, bool &wholeRule)
{
    // Sorting makes the order of the stored days irrelevant: "5,1,3,2,4" becomes "1,2,3,4,5" and
    // is recognised as the weekdays. The comparison is exact, so a list with spaces or repeated
    // days goes through the general part below.
    QStringList pieces = days.split(QLatin1Char(','));
    pieces.sort();
    const QString sorted = pieces.join(QLatin1Char(','));
    wholeRule = false;
    if (sorted == QLatin1String("0,1,2,3,4,5,6")) {
        // With a cycle of 1 the returned text is already the complete rule, and wholeRule tells
        // formatRepeater not to wrap it. With a cycle of 2 it names just the days and still needs
        // the interval around it.
        wholeRule = cycle == 1;
        return LS(wholeRule ? lskey_daily_formatter : lskey_whole_week);
    }
    if (sorted == QLatin1String("1,2,3,4,5")) {
        wholeRule = cycle == 1;
        return LS(wholeRule ? lskey_every_weekday : lskey_weekdays);
    }

    // The set removes repeated days, and pieces that are not numbers are skipped.
    QSet<int> present;
    for (const QString &piece : std::as_const(pieces)) {
        bool ok = false;
        const int weekday = piece.trimmed().toInt(&ok);
        if (ok)
            present.insert(weekday);
    }
    const QStringList &names = QVDefines::daysOfTheWeekAbbreviated();
    QString list;
    // Fixes the order of the names, with 0 last: "0,3,1,3" lists days 1, 3 and 0, whatever order
    // they were stored in.
    for (int weekday : {1, 2, 3, 4, 5, 6, 0}) {
        if (!present.contains(weekday))
            continue;
        const QString name = names.value(weekday);
        // The list grows by formatting the text so far together with the next name, so three days
        // pass through the formatter twice.
        list = list.isEmpty() ? name : QVStringWithFormat(LS(lskey_multi_formatter), {QVariant(list), QVariant(name)});
    }
    return list.isEmpty() ? QString() : list;
}

QString monthlyDayText(const LegacyRepeater &rule)
{
    // A day of the month wins over a week and weekday when the rule has both.
    if (!isBlank(rule.date())) {
        const qint32 day = ruleNumber(rule.date());
        if (day >= 1)
            return QVStringWithFormat(LS(lskey_day_formatter), {QVariant(day)});
        // Negative days count from the end of the month: -1 reads entry 0 and -3 reads entry 2.
        return QVDefines::getLastDaysStrings().value(-day - 1);   // none outside -1 to -3
    }
    if (isBlank(rule.reptWeek()))
        return QString();
    const qint32 week = ruleNumber(rule.reptWeek());
    const qint32 weekday = ruleNumber(rule.day());
    // Accepts weeks 1 to 4 or -1 for the last one, and weekdays 0 to 6. A blank weekday is refused
    // as well, whatever number it was read as.
    if (week < -1 || week == 0 || week > 4 || weekday < 0 || weekday > 6 || isBlank(rule.day()))
        return QString();
    // Entry 0 of the formatters serves the last week; weeks 1 to 4 use the entry of their own
    // number.
    const QString ordinalFormat = QVDefines::getCountableFormatters().value(week == -1 ? 0 : week);
    return QVStringWithFormat(ordinalFormat, {QVariant(QVDefines::daysOfTheWeekAbbreviated().value(weekday))});
}

QString yearlyDateText(const LegacyRepeater &rule)
{
    // Months count from 0 here, as they index the formatter lists directly: 0 is the first month
    // and 11 the last.
    const qint32 month = ruleNumber(rule.reptMonth());
    const qint32 day = ruleNumber(rule.date());
    if (month < 0 || month > 11 || day < -3)
        return QString();
    // Days -1 to -3 count from the end of the month and use formatters that take a text instead of
    // a day number.
    if (day < 0)
        return QVStringWithFormat(QVDefines::getLastDaysOfMonthFormatters().value(month),
                                  {QVariant(QVDefines::getLastDaysStrings().value(-day - 1))});
    return QVStringWithFormat(QVDefines::getDateOfMonthFormatters().value(month), {QVariant(day)});
}

// The rule text with its interval: `single` for every period, `multiple` for every n-th.
QString withInterval(const char *single, const char *multiple, qint64 cycle, const QString &text)
{
    if (cycle == 1)
        return QVStringWithFormat(LS(single), {QVariant(text)});
    // The number comes before the text in the arguments, so localized formats have to expect them
    // in that order.
    return QVStringWithFormat(LS(multiple), {QVariant(cycle), QVariant(text)});
}

} // namespace

QString QVUtils::formatRepeater(const std::shared_ptr<LegacyRepeater> &repeater, bool withEndsOn)
{
    // No rule gives an empty string, whereas a rule that cannot be put into words gives a null one
    // further down; callers can tell the two apart with isNull().
    if (!repeater || repeater->mode().isNull() || repeater->cycle() <= 0)
        return QStringLiteral("");
    const LegacyRepeater &rule = *repeater;
    const qint64 cycle = rule.cycle();
    const QString mode = rule.mode();

    QString text;
    if (mode == QVStrRepeaterModeDaily) {
        text = cycle == 1 ? LS(lskey_daily_formatter)
                          : QVStringWithFormat(LS(lskey_dailys_formatter), {QVariant(cycle)});
    } else if (mode == QVStrRepeaterModeWeekly) {
        bool wholeRule = false;
        const QString days = weeklyDayList(rule.day(), cycle, wholeRule);
        // Null days are passed on unwrapped so that the null test below still sees them.
        if (wholeRule || days.isNull())
            text = days;
        else
            text = withInterval(lskey_weekly_formatter, lskey_weeklys_formatter, cycle, days);
    } else if (mode == QVStrRepeaterModeMonthly) {
        const QString day = monthlyDayText(rule);
        if (!day.isNull())
            text = withInterval(lskey_monthly_formatter, lskey_monthlys_formatter, cycle, day);
    } else if (mode == QVStrRepeaterModeYearly) {
        const QString date = yearlyDateText(rule);
        if (!date.isNull())
            text = withInterval(lskey_yearly_formatter, lskey_yearlys_formatter, cycle, date);
    }
    if (text.isNull())
        return QString();

    // The end date is added last, around the finished rule text, and is formatted as an all-day
    // date, so no time of day appears.
    if (withEndsOn && rule.endsOn().isValid())
        text = QVStringWithFormat(LS(lskey_until_formatter),
                                  {QVariant(text), QVariant(formatDateWithQVSettings(rule.endsOn(), true))});
    return text;
}

qint64 QVUtils::getDayOfMonthByWeek(qint64 week, qint64 weekday, const QVDate &refDate)
{
    // An invalid date gives 0, which cannot be mistaken for a day: other results are at least 1,
    // or -1 to -3.
    if (!QVLogCheckError(refDate.isValid()))
        return 0;
    const qint64 daysInMonth = QVDate::getMaxDayOf1BasedMonth(refDate);
    // Brings any weekday into 0 to 6, negative ones too: 7 becomes 0 and -1 becomes 6.
    const qint64 wanted = ((weekday % 7) + 7) % 7;
    qint64 day = 0;
    if (week == -1) {
        const qint64 lastWeekday = QVDate::dateInitWithYear(refDate.year(), refDate.month(), daysInMonth).dayOfWeek();
        // Steps back from the month's last day to the wanted weekday: if day 31 is weekday 3 and
        // weekday 1 is wanted, (3 - 1 + 7) % 7 = 2 gives day 29.
        day = daysInMonth - (lastWeekday - wanted + 7) % 7;
    } else {
        const qint64 firstWeekday = QVDate::dateInitWithYear(refDate.year(), refDate.month(), 1).dayOfWeek();
        // Steps forward from day 1 in the same way: if day 1 is weekday 3 and weekday 1 is wanted,
        // 1 + (1 - 3 + 7) % 7 gives day 6.
        const qint64 first = 1 + (wanted - firstWeekday + 7) % 7;
        // Weeks are limited to 1 to 5, and a fifth week the month does not have falls back to the
        // fourth: from day 6, week 5 gives 34, which in a month of 31 days becomes 27.
        day = first + 7 * (std::clamp<qint64>(week, 1, 5) - 1);
        while (day > daysInMonth)
            day -= 7;
    }
    // The last three days are answered as -1 to -3, the form that the monthly and yearly rule
    // texts read as days from the end: in a month of 31 days, 31 gives -1, 29 gives -3 and 28
    // stays 28.
    if (day > daysInMonth - 3)
        return day - daysInMonth - 1;
    return day;
}

QString QVUtils::formatCommetsForNotes(const QList<std::shared_ptr<TaskComment>> &comments)
{
    return QVFormatCommentsForNotes(comments);
}

// ---- Moving tasks between boxes ----

QList<TaskPtr> QVUtils::moveDueTasksToToday()
{
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!settings || !database)
        return {};
    const QVDate today = QVDate::today();
    const QVDate lastRun = settings->dateForKey(QVKeyLastMovingDueTasksToTodayCheckDate);
    // Once a run has been recorded for today, further calls return an empty list without querying
    // the database.
    if (lastRun.isValid() && lastRun.timeIntervalSince1970() >= today.timeIntervalSince1970())
        return {};

    const QVDBTask &table = database->dbTask();
    const QList<TaskPtr> due = table.findDueTasksInInbox() + table.findDueTasksInNext() + table.findDueTasksInSomeday();
    QList<TaskPtr> moved;
    for (const TaskPtr &task : due) {
        task->setAttribute(QVTaskAttributePlan);
        // The deadline becomes the start as well, so the task is planned for the day it is due.
        task->setStartAt(task->endAt());
        // A task that could not be saved is left out of the result, and the loop goes on with the
        // next one.
        if (QVLogProcessErrorContinue(QVBizTask::sharedInstance().save(task)))
            moved << task;
    }
    // Recorded after the loop and also when nothing was due, so the three queries are not repeated
    // until another day.
    settings->setDate(today, QVKeyLastMovingDueTasksToTodayCheckDate);
    settings->synchronize();
    return moved;
}

void QVUtils::setInboxEmpty()
{
    setInboxEmpty(QVDate::now());
}

void QVUtils::setInboxEmpty(const QVDate &moment)
{
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    // An existing time stamp is kept, so repeated calls preserve the moment at which the inbox
    // first became empty.
    if (!settings || settings->objectForKey(QVKeyClearTimeStampInbox).isValid())
        return;
    settings->setDate(moment, QVKeyClearTimeStampInbox);
    settings->synchronize();
}

void QVUtils::setInboxFilled()
{
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (!settings)
        return;
    // Removing the stamp lets the next setInboxEmpty record a new moment.
    settings->removeObjectForKey(QVKeyClearTimeStampInbox);
    settings->synchronize();
}
