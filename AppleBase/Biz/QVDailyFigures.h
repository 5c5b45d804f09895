#pragma once

#include "QVDate.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

class DailyReview;
class QVObject;
class Task;

// The figures of the daily plan, review and performance pages.
class QVDailyFigures
{
public:
    QVDailyFigures() = delete;

    // The minutes of a working day: from the account's working start to its working end, less the
    // lunch break (all four "HH:mm" texts). 0 when any of the four is missing or unreadable.
    static qint64 durationOfDailyWork();
    // The day key of a daily review: year, month and day as "%d%02d%02d" (9 March 2026 gives
    // "20260309"). A null text for none.
    static QString performanceDateString(const QVDate &date);
    // The tasks to review today: those completed today (earliest completion first), then the
    // Today box, grouped under "today" with their time-of-day subgroups and context positions and
    // sorted as in a project's list, then those sent today (earliest first).
    static QList<std::shared_ptr<Task>> loadReviewingItemsAtToday();
    // The review of the day of `date` made from the items, not stored: one snapshot per task, and
    // for a project that is not completed one of the task it was made from while that task is
    // still stored; other items add nothing.
    static std::shared_ptr<DailyReview> performanceFromReviewingItems(const QList<std::shared_ptr<QVObject>> &items,
                                                                      const QVDate &date);
    // The stored review of today as today's tasks are now: a copy of `stored` (rate, notes and all)
    // whose snapshots are made again from today's items (loadReviewingItemsAtToday). None when
    // `stored` is none. Not stored, and the snapshots shown count as no edit: a save of the copy
    // (its rate or notes) leaves the stored list of reviewed tasks as it stands then.
    static std::shared_ptr<DailyReview> reviewOfTodayAsItIs(const std::shared_ptr<DailyReview> &stored,
                                                           const QVDate &today);
    // Today at the hour and minute of an "hours:minutes" text ("9:5" is 09:05); none unless the
    // text splits at ":" into exactly two parts.
    static QVDate dateFromStringWithHHmmFormat(const QString &text);
};
