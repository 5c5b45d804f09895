/*
 * Computes the figures behind daily planning and review from the account's working hours and the
 * current database. Today's tasks are gathered and ordered by loadReviewingItemsAtToday(), turned
 * into snapshots by performanceFromReviewingItems(), and reviewOfTodayAsItIs() chains the two to
 * refresh a copy of a stored review. Nothing here writes to the database; the tasks are changed
 * only in memory, by the group names and context positions given to them before sorting. Text
 * parsing and date ordering sit in local helpers.
 */
#include "QVDailyFigures.h"

#include "DailyReview.h"
#include "Project.h"
#include "QVBizManualSort.h"
#include "QVDatabase.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVObject.h"
#include "QVSingleProjectSortDescriptor.h"
#include "QVUserAccount.h"
#include "Task.h"
#include "TaskReviewInfo.h"

#include <algorithm>

namespace {

// The leading integer of a text: blanks skipped, an optional sign, then digits; 0 without any.
qint64 leadingInteger(const QString &text)
{
    // Reading stops at the first character that is not a digit, so " 12ab" gives 12 and "ab" gives
    // 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        const int digit = text.at(i).unicode() - u'0';
        // Tested before multiplying, because signed overflow is undefined. With 922337203685477580
        // read so far, a next digit of 7 still fits and gives the largest qint64, while 8 makes
        // the limit one smaller and returns the saturated value for the sign.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// A working-hours text of the account as a time of day; none when missing or unreadable.
QVDate timeOfDay(const QString &text)
{
    return QVDate::dateFromString(text, QStringLiteral("HH:mm"));
}

// The time-of-day subgroup of a Today task; a null text for a task without a start.
QString todaySubgroupName(const Task &task)
{
    const QVDate start = task.startAt();
    if (start.isNull())
        return {};
    // This test comes before the all-day one, so an all-day task from an earlier day counts as
    // before today.
    if (start.isBeforeToday())
        return QVLocalizedString("groupby_time_before_today");
    if (task.allday())
        return QVLocalizedString("groupby_all_day");
    // Noon itself belongs to the afternoon: 11:59 is morning, 12:00 is not.
    if (start.hour() < 12)
        return QVLocalizedString("groupby_morning");
    return QVLocalizedString("groupby_afternoon");   // the evening included
}

// Sorted by a date ascending, items without one last; equal dates keep their order.
void sortByDate(QList<TaskPtr> &tasks, QVDate (Task::*date)() const)
{
    std::stable_sort(tasks.begin(), tasks.end(), [date](const TaskPtr &a, const TaskPtr &b) {
        const QVDate da = ((*a).*date)();
        const QVDate db = ((*b).*date)();
        // Two missing dates compare as equal and a missing one never comes before a present one.
        // std::stable_sort needs such a consistent order.
        if (da.isNull() || db.isNull())
            return !da.isNull() && db.isNull();
        return da.timeIntervalSince1970() < db.timeIntervalSince1970();
    });
}

} // namespace

qint64 QVDailyFigures::durationOfDailyWork()
{
    const QVUserAccount &account = QVUserAccount::currentAccount();
    const QVDate workStart = timeOfDay(account.workingStartTime());
    const QVDate workEnd = timeOfDay(account.workingEndTime());
    if (workStart.isNull() || workEnd.isNull())
        return 0;
    const QVDate lunchStart = timeOfDay(account.lunchBreakStartTime());
    const QVDate lunchEnd = timeOfDay(account.lunchBreakEndTime());
    if (lunchStart.isNull() || lunchEnd.isNull())
        return 0;
    // For example, work from 09:00 to 18:00 with lunch from 12:00 to 13:00 gives 540 - 60 = 480.
    return workStart.differenceInMniutesTo(workEnd) - lunchStart.differenceInMniutesTo(lunchEnd);
}

QString QVDailyFigures::performanceDateString(const QVDate &date)
{
    if (date.isNull()) {
        QVLogAssert(QStringLiteral("no date for a daily review key"));
        return {};
    }
    // The year is not padded; month and day are filled to two digits, so for four-digit years the
    // keys sort as text in date order.
    return QStringLiteral("%1%2%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QList<TaskPtr> QVDailyFigures::loadReviewingItemsAtToday()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!QVLogProcessError(database != nullptr))
        return {};
    const QVDBTask &table = database->dbTask();

    QList<TaskPtr> completed = table.findCompletedAtToday();
    sortByDate(completed, &Task::completed);
    QList<TaskPtr> sent = table.findSentAtToday();
    sortByDate(sent, &Task::sentAt);

    QList<TaskPtr> today = table.findInToday();
    const QString todayGroup = QVLocalizedString("today");
    // Group, subgroup and context position are set before the sort so that the ordering can use
    // them. They are set on the loaded task objects themselves.
    for (const TaskPtr &task : today) {
        task->setComparableGroupName(todayGroup);
        task->setComparableSubgroupName(todaySubgroupName(*task));
        task->setContextPosition(QVBizManualSort::positionOfContext(task->contextId()));
    }
    QVSortDescriptor::sort(today, QVSingleProjectSortDescriptor::sortDescriptor());

    QList<TaskPtr> items;
    items.reserve(completed.size() + today.size() + sent.size());
    items << completed << today << sent;
    return items;
}

DailyReviewPtr QVDailyFigures::performanceFromReviewingItems(const QList<QVObjectPtr> &items, const QVDate &date)
{
    auto review = std::make_shared<DailyReview>();
    review->setDate(performanceDateString(date));

    // The database may be missing here: tasks still give their snapshots, and projects then add
    // nothing.
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    QList<TaskReviewInfoPtr> snapshots;
    for (const QVObjectPtr &item : items) {
        if (!item)
            continue;
        if (item->isTask()) {
            snapshots << TaskReviewInfo::copyDataFromTask(static_cast<const Task &>(*item));
        } else if (item->isProject()) {
            const auto &project = static_cast<const Project &>(*item);
            // A project not made from a task has no source to look up.
            if (!project.completed().isNull() || project.fromTask().isEmpty() || !database)
                continue;
            // The project's repeat number goes into the lookup along with the task id, so the
            // source is sought as that particular instance.
            const TaskPtr source = database->dbTask().findById(project.fromTask(), project.repeatNo());
            if (source)
                snapshots << TaskReviewInfo::copyDataFromTask(*source);
        }
    }
    review->setTasksReviewInfo(snapshots);
    return review;
}

DailyReviewPtr QVDailyFigures::reviewOfTodayAsItIs(const DailyReviewPtr &stored, const QVDate &today)
{
    if (!stored)
        return nullptr;
    QList<QVObjectPtr> items;
    for (const TaskPtr &task : loadReviewingItemsAtToday())
        items.append(task);
    // Works on a copy, so the stored object keeps its own snapshot list. The field marks are
    // copied last, after the snapshots are set, so that they end up as they are in the stored
    // review.
    auto review = std::make_shared<DailyReview>(*stored);
    review->setTasksReviewInfo(performanceFromReviewingItems(items, today)->tasksReviewInfo().value_or(QList<TaskReviewInfoPtr>()));
    review->copyFieldMarks(*stored);
    return review;
}

QVDate QVDailyFigures::dateFromStringWithHHmmFormat(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return {};
    // Parts without leading digits count as 0, so "9:" means 09:00. The numbers are passed on
    // without a range check here.
    return QVDate::todayWithHour(leadingInteger(parts.at(0)), leadingInteger(parts.at(1)));
}
