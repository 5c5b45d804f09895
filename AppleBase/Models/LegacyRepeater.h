#pragma once

#include "QVObject.h"
#include "QVRepeatMode.h"

class RepeaterV4;
class LegacyRepeater;
using RepeaterV4Ptr = std::shared_ptr<RepeaterV4>;
using LegacyRepeaterPtr = std::shared_ptr<LegacyRepeater>;

// A repeat rule in its working form, the numbers kept as decimal texts: the repeat editor edits
// it, the rule services validate it and the occurrence test runs on it. It holds the same rule as
// RepeaterV4 and converts to it freely. Two rules are equal only when they are the same object.
//
//   mode       "daily", "weekly", "monthly" or "yearly"
//   cycle      the interval: every `cycle` periods
//   reptMonth  yearly: the zero-based month
//   reptWeek   monthly by weekday: the week of the month (1-4, or -1 for the last)
//   day        weekly: the weekday numbers joined by "," (every working day is exactly
//              "1,2,3,4,5"); monthly by weekday: one weekday number
//   date       monthly by day and yearly: the day of the month, negative to count from the end
//   endsOn     the rule's last day, as the local midnight of that day; none = no end
class LegacyRepeater : public QVObject
{
public:
    LegacyRepeater() = default;

    // The same rule in the current form.
    RepeaterV4Ptr toNewRepeater() const;
    // An independent copy of every field but the base fields.
    LegacyRepeaterPtr copy() const;

    // "{mode:%@, cycle:%@, month:%@, week:%@, day:%@, date:%@, endsOn:%@}"
    QString description() const override;

    // Kind tests. Mode texts are compared exactly; a text is blank when it is null or empty. A
    // monthly rule holding both a date and a week counts as by day of the month, as every user
    // asks isMonthlyDate first.
    bool isRepeatMode(const QString &mode) const;
    bool isDaily() const;
    bool isWeekday() const;      // weekly on exactly "1,2,3,4,5"
    bool isWeekly() const;       // weekly, and not isWeekday
    bool isMonthly() const;
    bool isMonthlyDate() const;  // monthly with a date
    bool isMonthlyWeek() const;  // monthly with a day and a week
    bool isYearly() const;

    // ---- Occurrence test ----
    // Whether `date` is an occurrence of the rule for a task starting on `start`, bounded by `end`.
    // Callers pass the start and the date at 00:00 of their days, so the start day itself can
    // occur, and the end day can occur whatever time of that day `end` holds. A cycle below 1
    // never occurs; neither does a date before the start or after the end. A rule whose kind
    // cannot be told logs an assertion and never occurs. Without a start or a date there is
    // nothing to count from, and the answer is false.
    bool isValidRepeater(const QVDate &start, const QVDate &date, const QVDate &end) const;

    // The tests of each kind, reached through isValidRepeater, which has checked the cycle.
    // Days, weeks, months and years are counted by calendar, in the local zone.
    bool isDaily(const QVDate &start, const QVDate &date) const;
    // Weekly and every working day: the listed weekdays of every `cycle`-th week, weeks beginning
    // on the account's first weekday and counted from the week that holds the start.
    bool isWeekly(const QVDate &start, const QVDate &date) const;
    bool isMonthlyDate(const QVDate &start, const QVDate &date) const;
    // Week 1-4 is the n-th seven-day block of the month, -1 its last seven days.
    bool isMonthlyWeek(const QVDate &start, const QVDate &date) const;
    bool isYearly(const QVDate &start, const QVDate &date) const;

    // Whether the weekday (0 Sunday … 6 Saturday) is one of the "," separated numbers of `day`.
    bool hasDay(qint64 weekday) const;
    // The day of the month a rule's day number names in the month of `date`: a negative number
    // counts from the month's end (-1 the last day, -2 the day before); zero and positive numbers
    // are returned unchanged.
    static qint64 getDayOfMonthByRepeater(const QVDate &date, qint64 day);

    QString mode() const { return m_mode; }
    void setMode(const QString &mode) { m_mode = mode; }
    qint64 cycle() const { return m_cycle; }
    void setCycle(qint64 cycle) { m_cycle = cycle; }
    QString reptMonth() const { return m_reptMonth; }
    void setReptMonth(const QString &month) { m_reptMonth = month; }
    QString reptWeek() const { return m_reptWeek; }
    void setReptWeek(const QString &week) { m_reptWeek = week; }
    QString day() const { return m_day; }
    void setDay(const QString &day) { m_day = day; }
    QString date() const { return m_date; }
    void setDate(const QString &date) { m_date = date; }
    QVDate endsOn() const { return m_endsOn; }
    void setEndsOn(const QVDate &endsOn) { m_endsOn = endsOn; }

    bool isRepeater() const override { return true; }

private:
    QString m_mode;
    qint64 m_cycle = 0;
    QString m_reptMonth;
    QString m_reptWeek;
    QString m_day;
    QString m_date;
    QVDate m_endsOn;
};
