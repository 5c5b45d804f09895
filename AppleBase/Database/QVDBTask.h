#pragma once

#include "QVDBTableAccess.h"
#include "QVSQLError.h"
#include "QVSQLValue.h"
#include "Assignment.h"
#include "Task.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class QVResultSet;

namespace SQLite {
class Database;
}

// The task table (ztask). A row is identified by its uuid together with its repeat number: the
// task itself (a plain task, or the template of a repeating one) has an empty repeat number
// (NULL or ''); each stored instance of a repeating task has the "yyyymmdd" of its day. The two
// kinds of rows never touch each other: saving, deleting or finding the task itself only ever
// matches the row with the empty repeat number, and an instance only its own row.
//
// Holds no state; every operation takes the shared connection of SQLiteManager anew and runs on
// the caller's thread. Failures answer false, an empty list, none or 0 after a process error
// naming the failed condition ("db != nil", "bRetCode", "results != nil", "resultSet != nil");
// when SQLite reported the error, a local error report follows, under "task" for writes and
// "database" for reads. Every outside value is bound as a parameter.
//
// Dates in the box queries are read from the clock (QVDate::now) and the local calendar at the
// call: today and tomorrow are the starts of those days.
class QVDBTask
{
public:
    // ---- Writing ----
    // Inserts the row of the task's uuid and repeat number, or updates it when it exists. ZUSN is
    // written only for server data (fromServer) and the local attachments only for local saves,
    // so neither side overwrites what the other owns. A save from the server clears the mark of
    // links not yet received (zmedias_unreceived), which a local save leaves as it is (see
    // takeInServiceMedias). The existence test and the write run in one
    // transaction (the caller's when one is open). A task without uuid is refused with the
    // warning "savint task without uuid"; a failed save leaves the stored row unchanged.
    bool save(const TaskPtr &task, bool fromServer) const;
    bool save(const TaskPtr &task) const { return save(task, false); }
    // Deletes the task's own row for good; the instances of a deleted template stay.
    bool destroy(const TaskPtr &task) const;
    // Archives every completed task that is not yet archived, deleted, trashed or hidden, with
    // archived = updated = now; one statement.
    bool archiveCompleted() const;
    // Marks every trashed task that is not deleted or hidden deleted (deleted = updated = now);
    // one statement.
    bool clearTrashed() const;
    // The rows archiveCompleted and clearTrashed would change, as findInCompleted and findInTrashed
    // list them; none when the query fails (never taken for an empty box).
    std::optional<QList<TaskPtr>> findCompletedToArchive() const;
    std::optional<QList<TaskPtr>> findTrashedToClear() const;
    // Sets archived (deleted) and updated to `time` on exactly the rows of these tasks, each found
    // by uuid and repeat number: one kept statement run per row, meant to run inside the caller's
    // transaction. False at the first failed row.
    bool markArchived(const QList<TaskPtr> &tasks, const QVDate &time) const;
    bool markDeleted(const QList<TaskPtr> &tasks, const QVDate &time) const;
    // Removes the stored instances of the repeating task that start at or after the start of
    // tomorrow and that nobody acted on (see kUntouchedInstance in the source), and answers them:
    // a row the service never received (no sequence number) is deleted, one it holds is marked
    // deleted with its made, changed and deleted stamps all `now` (still untouched: the upkeep may
    // make it again; its deletion is the caller's to queue). An instance without a start, the
    // instance of `keptRepeatNo` when given, a deleted one (a deleted occurrence keeps its row) and
    // one the user acted on stay. The look-up and the writes run in one transaction (the
    // caller's when one is open). None for an empty uuid or on failure.
    std::optional<QList<TaskPtr>> destroyVirtualTask(const QString &uuid, const QString &keptRepeatNo = QString(),
                                                     const QVDate &now = QVDate::now()) const;
    // Re-point the live tasks (not archived, deleted or hidden) from an old context, project or
    // goal uuid to a new one; the name copies stay. No error report is stored for these.
    bool updateContextId(const QString &oldId, const QString &newId) const;
    bool updateProjectId(const QString &oldId, const QString &newId) const;
    bool updateGoalId(const QString &oldId, const QString &newId) const;
    // Writes the server's sequence number into the row of that uuid and repeat number; true when
    // the statement ran, whether or not a row matched.
    bool updateUSNColumn(quint64 usn, const QString &uuid, const QString &repeatNo) const;
    // The row of that uuid and repeat number takes in the service's media links of the version it
    // holds, when it has not received them (marked, or zmedias NULL): its links become the
    // service's followed by those the user added meanwhile, and the mark goes. No other column
    // changes; a row that has received its links is left as it is. True when the statements ran,
    // whether or not a row matched.
    bool takeInServiceMedias(const QString &uuid, const QString &repeatNo, const QList<MediaPtr> &served) const;

    // ---- Building blocks ----
    // Column name → value of the task's row, after the task rebuilt its JSON texts. Every column
    // is present (a missing value as NULL) except: ZUSN only when fromServer, ZLOCAL_ATTACHMENTS
    // only when not, and zmedias only when its JSON text could be made ("[]" without links).
    nlohmann::json sqlParametersDictionaryOfTask(const TaskPtr &task, bool fromServer) const;
    // One task per row in the statement's order; rows with an empty title are skipped (with an
    // "[Assert]" line). Empty when nothing matches or the query cannot run.
    QList<TaskPtr> queryTasks(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    // The first column of the first row as a 32-bit integer widened to 64 bits; 0 without a row
    // or on failure.
    qint64 queryIntegerValue(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    // The same at full signed 64-bit width.
    qint64 queryLonglongValue(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    // Whether the row of that uuid and repeat number exists; an empty uuid writes the "[Assert]"
    // line "Empty UUID" and answers false.
    bool isExisted(const QString &uuid, const QString &repeatNo) const;
    // The stored position of that row, 0 without one; an empty uuid writes "Empty UUID".
    qint64 positionForTask(const QString &uuid, const QString &repeatNo) const;

    // ---- Boxes ----
    // "open" below means neither deleted, hidden, completed nor trashed; "shown" that the task is
    // in no project or in an active one.
    QList<TaskPtr> findInInbox() const;                       // newest first
    QList<TaskPtr> findInToday() const;                       // planned, started before tomorrow
    QList<TaskPtr> findInTomorrow() const;
    QList<TaskPtr> findInNext() const;
    // Planned tasks without rule that start at or after `date`, then every repeating template.
    QList<TaskPtr> findInSchedule(const QVDate &date) const;
    QList<TaskPtr> findInSomeday() const;
    QList<TaskPtr> findInWaiting() const;
    QList<TaskPtr> findInCompleted() const;                   // latest completed first
    QList<TaskPtr> findInTrashed() const;                     // latest trashed first
    // Open tasks of Inbox, Next and Someday whose deadline is before tomorrow.
    QList<TaskPtr> findDueTasksInInbox() const;
    QList<TaskPtr> findDueTasksInNext() const;
    QList<TaskPtr> findDueTasksInSomeday() const;

    // ---- Counters ----
    qint64 countOfTasksInInbox() const;
    qint64 countOfTasksInToday() const;
    qint64 countOfDueTasksInToday() const;
    qint64 countOfTasksInWaiting() const;
    qint64 countOfDueTasksInWaiting() const;
    // Open tasks without rule whose deadline is at most `hours` from now.
    qint64 countOfTasksOverdueInHours(qint64 hours) const;
    qint64 countOfTasksInProject(const QString &projectId) const;
    qint64 countOfUncompletedTasksInProject(const QString &projectId) const;
    qint64 countOfCompletedTaskInProject(const QString &projectId) const;
    qint64 countOfArchiveTasksInProject(const QString &projectId) const;   // deleted rows counted too
    qint64 countOfUnCompletedTasksInGoal(const QString &goalId) const;
    qint64 countOfTaskInContext(const QString &contextId) const;

    // ---- Projects, goals, contexts ----
    QList<TaskPtr> findInProjectById(const QString &projectId) const;
    // The live tasks of the project; each flag false leaves out the archived, the Completed-box
    // (completed, neither archived nor trashed) or the trashed tasks.
    QList<TaskPtr> findInProjectById(const QString &projectId, bool withArchived, bool withCompleted,
                                     bool withTrashed) const;
    QList<TaskPtr> findUncompletedWithoutTrashed(const QString &projectId) const;
    QList<TaskPtr> findNextInProject(const QString &projectId) const;
    QList<TaskPtr> findTrashedInProject(const QString &projectId) const;
    // Open tasks of the project that start today, or without start are due today.
    QList<TaskPtr> findStartOrEndAtTodayInProject(const QString &projectId) const;
    QList<TaskPtr> findInGoalById(const QString &goalId, bool withArchived, bool withCompleted,
                                  bool withTrashed) const;
    QList<TaskPtr> findCompletedInGoal(const QString &goalId) const;
    QList<TaskPtr> findTrashedInGoal(const QString &goalId) const;
    QList<TaskPtr> findInContextById(const QString &contextId) const;

    // ---- The day's work, search, reminders ----
    QList<TaskPtr> findCompletedAtToday() const;
    QList<TaskPtr> findSentAtToday() const;
    // Live tasks (completed, trashed and archived included) whose title or notes contain the
    // text, ASCII letters compared without case; "%", "_" and "\" in the text match only
    // themselves.
    QList<TaskPtr> findTaskByKey(const QString &key) const;
    QList<TaskPtr> findRepeatTasksWithReminders() const;
    // Open tasks without rule whose latest reminder is after `date`; empty for a none date.
    QList<TaskPtr> findNonRepeatTasksWithRemindersAfterTime(const QVDate &date) const;
    // The open, unarchived stored instances of the task that start after `date`; an empty uuid
    // writes "Empty UUID" and answers an empty list.
    QList<TaskPtr> findRepeatInstancesById(const QString &uuid, const QVDate &date) const;
    // The repeating tasks themselves (no repeat number) that are open, not archived and have a
    // start: those whose occurrences the day's upkeep keeps.
    QList<TaskPtr> findOpenRepeatingTasks() const;
    // The stored instances of the task, in any state, that stand for one occurrence: the row of
    // that repeat number, and every row starting at that moment (to the second) under another
    // number, as one made while the local day was another. The row of the number comes first, the
    // others by repeat number; empty for an empty uuid or on failure.
    QList<TaskPtr> findInstancesOfOccurrence(const QString &uuid, const QString &repeatNo, const QVDate &start) const;

    // ---- Single tasks (any state) ----
    // The row of that uuid and repeat number (the first when several match); an empty repeat
    // number selects only the task itself, never an instance. An empty uuid writes "Empty UUID".
    TaskPtr findById(const QString &uuid, const QString &repeatNo) const;
    // The same without the log line, where an empty id is an expected input.
    TaskPtr findByIdWithoutFilter(const QString &uuid, const QString &repeatNo) const;
    // The tasks made from that subtask; empty for an empty uuid.
    QList<TaskPtr> findBySubTaskUUID(const QString &subtaskId) const;
    // The rows that are not deleted (instances included) whose tag list names `name` exactly;
    // empty for an empty name.
    QList<TaskPtr> findCarryingTag(const QString &name) const;

    // ---- Positions ----
    // The highest position of any row, deleted ones included; 0 for an empty table.
    qint64 maxPosition() const;
    // Open, unarchived tasks with min <= position <= max, by position, then oldest first.
    QList<TaskPtr> findTasksWithPositionBetweenMin(qint64 min, qint64 max) const;

    // ---- The older single-user database (read once by the migration) ----
    // Readers of the previous version's file on its own connection: they never touch the user's
    // database and write nothing. Each gives none (or an empty list) when nothing matches and when
    // a statement fails; a failure also sets `*failed` when given, so a caller can tell a damaged
    // file from an object that is gone. Dates there are REAL seconds since 1970, like ours.
    //
    // The task of that uuid; a blank repeat number finds the task itself (ZREPEATNO NULL or ''),
    // any other only that instance. Fields are restored as stored, with its repeat rule
    // (ZREPEATER), assignment (ZASSIGNMENT), tags (a keyed archive in ZTAGS; blank names left out),
    // local attachments, reminders and linked notes. A row with an empty title yields no task (an
    // "[Assert]" line); of several rows the last one that yields a task is given.
    static TaskPtr findTask(const QString &uuid, const QString &repeatNo, SQLite::Database &db1_0,
                            bool *failed = nullptr);
    // The repeat rule of that zrepeater row, or none.
    static LegacyRepeaterPtr findRepeaterByPk(qint64 pk, SQLite::Database &db1_0, bool *failed = nullptr);
    // The assignment of that zassignment row with its items, or none.
    static AssignmentPtr findAssignmentByPk(qint64 pk, SQLite::Database &db1_0, bool *failed = nullptr);
    // The assignees (e-mail only) of that assignment row, in row order.
    static QList<AssignmentItemPtr> findItemsByAssignment(qint64 pk, SQLite::Database &db1_0, bool *failed = nullptr);
    // The reminders of that ztask row, in row order.
    static QList<ReminderPtr> findRemindersByTaskPk(qint64 pk, SQLite::Database &db1_0, bool *failed = nullptr);

private:
    // Makes the text of a local error report from SQLite's failure.
    using ReportText = std::function<QString(const QVSQLError &)>;
    // Runs a query and hands each row on; false after the process error `failedCheck` and, when
    // SQLite reported the error, a report under `category` with the statement as its notes.
    bool runQuery(const QString &sql, const QList<QVSQLValue> &args, const char *failedCheck, const QString &category,
                  const ReportText &reportText, const std::function<void(const QVResultSet &)> &eachRow) const;
    // Runs one write; false after the process error "bRetCode" and, when SQLite reported the
    // error and there is a `reportText`, a "task" report with the given notes.
    bool runUpdate(const QString &sql, const QList<QVSQLValue> &args, const ReportText &reportText,
                   const QString &notes = QString()) const;
    // runQuery with one task per row appended to `tasks` (rows with an empty title skipped).
    bool readTasks(const QString &sql, const QList<QVSQLValue> &args, const char *failedCheck, const QString &category,
                   const ReportText &reportText, QList<TaskPtr> &tasks) const;
    // Whether the row exists; none when the count could not be made.
    std::optional<bool> existence(const QString &uuid, const QString &repeatNo) const;
    TaskPtr findSingle(const QString &uuid, const QString &repeatNo) const;
    bool updateReference(const char *column, const QString &oldId, const QString &newId) const;
    std::optional<QList<TaskPtr>> queryTasksOrNone(const QString &sql) const;
    bool markStamp(const QList<TaskPtr> &tasks, const char *column, const QVDate &time) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBTask"), QStringLiteral("ztask"), QStringLiteral("ZUUID"),
                            QStringLiteral("task"), QStringLiteral("database")};
};
