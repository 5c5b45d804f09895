/*
 * Puts the dates of projects and all-day tasks on the calendar day that QVDateAsCalendarDay gives
 * for them. The two QVAnchorAllDayDates overloads change one object in memory and tell whether a
 * date moved; QVReanchorAllDayDates runs them over the stored rows. It first reads and collects
 * the rows that move, then writes them all in one transaction, so a failed write leaves neither
 * table half changed.
 */
#include "QVAllDayDates.h"

#include "QVDateCalendar.h"
#include "QVDBTableAccess.h"
#include "QVDBTransaction.h"
#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

namespace {

const QVDBTableAccess &taskTable()
{
    static const QVDBTableAccess table(QStringLiteral("QVAllDayDates"), QStringLiteral("ztask"), QStringLiteral("ZUUID"),
                                       QStringLiteral("task"), QStringLiteral("database"));
    return table;
}

const QVDBTableAccess &projectTable()
{
    static const QVDBTableAccess table(QStringLiteral("QVAllDayDates"), QStringLiteral("zproject"),
                                       QStringLiteral("ZUUID"), QStringLiteral("project"), QStringLiteral("database"));
    return table;
}

} // namespace

// Unlike for tasks, no all-day flag is tested: both dates of a project are taken as days.
bool QVAnchorAllDayDates(Project &project)
{
    const QVDate startAt = QVDateAsCalendarDay(project.startAt());
    const QVDate endAt = QVDateAsCalendarDay(project.endAt());
    if (startAt == project.startAt() && endAt == project.endAt())
        return false;
    project.setEndAt(endAt);
    project.setStartAt(startAt);
    return true;
}

bool QVAnchorAllDayDates(Task &task)
{
    // A task with times of day keeps its dates untouched.
    if (!task.allday())
        return false;
    const QVDate startAt = QVDateAsCalendarDay(task.startAt());
    const QVDate endAt = QVDateAsCalendarDay(task.endAt());
    if (startAt == task.startAt() && endAt == task.endAt())
        return false;
    // The deadline first: the start's setter keeps a deadline from lying before the start.
    task.setEndAt(endAt);
    // When only the deadline was off its day, the start's setter is not called and the reminders
    // stay where they are.
    if (startAt != task.startAt())
        task.setStartAt(startAt);   // moves the relative reminders with it
    return true;
}

// True also when no row had to move; false when there is no database, or when a read, a write or
// the commit fails.
bool QVReanchorAllDayDates()
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    struct Row
    {
        qint64 rowId;
        QVDate startAt;
        QVDate endAt;
        // Set when a relative reminder moved with the start.
        bool remindersMoved;
        QString reminders;
        QVDate maxReminderTime;
    };
    QList<Row> moved;
    // The callback only collects: no row is updated while the select is still stepping through the
    // table.
    bool bRetCode = taskTable().query(
        QStringLiteral("select rowid as ZROWID, ZSTARTAT, ZENDAT, ZREMINDER from ztask where zallday=1 "
                       "and (zstartat is not null or zendat is not null)"),
        {}, [&](const QVResultSet &row) {
            const QVDate startAt = row.dateForColumn("ZSTARTAT");
            const QVDate endAt = row.dateForColumn("ZENDAT");
            if (QVDateAsCalendarDay(startAt) == startAt && QVDateAsCalendarDay(endAt) == endAt)
                return;   // on its day already: the reminders are not read
            Task task;
            task.setAllday(true);
            // The stored dates go in before the reminders, so the only change of start that the
            // reminders go through is the one made by the anchoring below.
            task.setStoredStartAt(startAt);
            task.setEndAt(endAt);
            const QString reminders = row.stringForColumn("ZREMINDER");
            if (!reminders.isNull())
                task.setReminders(remindersFromJsonString(reminders));
            // Taken from the task rather than from the column, so that a mere difference in how
            // the JSON is written does not count as a moved reminder.
            const QString remindersBefore = task.remindersJson();
            if (!QVAnchorAllDayDates(task))
                return;
            const bool remindersMoved = task.remindersJson() != remindersBefore;
            // These are the values after anchoring, read back from the task, so they include
            // whatever its setters adjusted.
            moved << Row{row.longLongIntForColumn("ZROWID"), task.startAt(), task.endAt(), remindersMoved,
                         task.remindersJson(), task.maxReminderTime()};
        });
    struct ProjectRow
    {
        qint64 rowId;
        QVDate startAt;
        QVDate endAt;
    };
    QList<ProjectRow> movedProjects;
    // A failed task query skips the project query, and the check below then returns false before
    // anything is written.
    bRetCode = bRetCode
               && projectTable().query(
                   QStringLiteral("select rowid as ZROWID, ZSTARTAT, ZENDAT from zproject "
                                  "where zstartat is not null or zendat is not null"),
                   {}, [&](const QVResultSet &row) {
                       Project project;
                       project.setStartAt(row.dateForColumn("ZSTARTAT"));
                       project.setEndAt(row.dateForColumn("ZENDAT"));
                       if (QVAnchorAllDayDates(project))
                           movedProjects << ProjectRow{row.longLongIntForColumn("ZROWID"), project.startAt(),
                                                       project.endAt()};
                   });
    // With nothing to move this returns true without opening a transaction.
    if (!bRetCode || (moved.isEmpty() && movedProjects.isEmpty()))
        return bRetCode;

    QVDBTransaction transaction(*db);
    if (!QVLogProcessError(transaction.isActive()))
        return false;
    for (const Row &row : std::as_const(moved)) {
        const QString rowId = QString::number(row.rowId);
        bRetCode = taskTable().executeUpdate(QStringLiteral("update ztask set zstartat=?, zendat=? where rowid=?"),
                                             {row.startAt, row.endAt, row.rowId},
                                             QStringLiteral("-[QVAllDayDates reanchor]"), rowId);
        // The reminder text and its latest time are written together, as the second must fit the
        // first. For a task whose reminders did not move, both columns keep what they hold.
        if (bRetCode && row.remindersMoved)
            bRetCode = taskTable().executeUpdate(
                QStringLiteral("update ztask set zreminder=?, zmax_reminder_time=? where rowid=?"),
                {row.reminders, row.maxReminderTime, row.rowId}, QStringLiteral("-[QVAllDayDates reanchor]"), rowId);
        if (!bRetCode)
            break;
    }
    // After a failed task update bRetCode is false, so no project is written and the rollback
    // follows.
    for (qsizetype i = 0; bRetCode && i < movedProjects.size(); ++i) {
        const ProjectRow &row = movedProjects[i];
        bRetCode = projectTable().executeUpdate(QStringLiteral("update zproject set zstartat=?, zendat=? where rowid=?"),
                                                {row.startAt, row.endAt, row.rowId},
                                                QStringLiteral("-[QVAllDayDates reanchor]"), QString::number(row.rowId));
    }
    // Takes back the task rows as well when a project update fails.
    if (!bRetCode) {
        transaction.rollback();
        return false;
    }
    bRetCode = transaction.commit();
    return QVLogProcessError(bRetCode);
}
