// The fixed finders and counters of the task table: boxes, projects, goals, contexts, the day's
// work, search, reminders, single tasks and positions.

#include "QVDBTask.h"

#include "QVLog.h"
#include "QVStringHelpers.h"

#include <algorithm>

namespace {

// Row states, as conditions on the task table.
const QString kLive = QStringLiteral("zdeleted is null and zhidden is null");
// Built from kLive, so it must stay below it: constants at namespace scope in one file are
// initialized from top to bottom. It does not test zarchived, so finders that must leave out
// archived tasks add that clause themselves.
const QString kOpen = kLive + QStringLiteral(" and zcompleted is null and ztrashed is null");
// Tasks without a project pass, and tasks of a project pass only while zproject_active is 1. The
// outer parentheses keep the `or` together when the condition is joined to others with `and`.
const QString kProjectShown =
    QStringLiteral("(zproject_id is null or (zproject_id is not null and zproject_active=1))");
const QString kNotRepeating = QStringLiteral("zrepeater is null");

// A row of the task itself: no repeat number.
const QString kMasterRow = QStringLiteral("(zrepeatno is null or zrepeatno = '')");

// The condition is pasted in as it is, so it may end with an `order by`. It must consist of fixed
// SQL, with values passed as `?` arguments.
QString selectWhere(const QString &condition)
{
    return QStringLiteral("select * from ztask where ") + condition;
}

// Takes the same conditions as selectWhere, which lets a box and its counter share one definition.
QString countWhere(const QString &condition)
{
    return QStringLiteral("select count(*) from ztask where ") + condition;
}

// Joins without adding parentheses, so a condition containing `or` must bring its own. For
// example, "a" and "b or c" would become "a and b or c", which SQL reads as "(a and b) or c".
QString all(std::initializer_list<QString> conditions)
{
    QStringList parts(conditions);
    return parts.join(QStringLiteral(" and "));
}

// The box conditions shared by finders and counters.
QString todayCondition()
{
    // Holds one placeholder, for the end of the day, which callers fill with tomorrow. There is no
    // lower limit, so open tasks that started on earlier days stay in the box. A null zstartat
    // fails the comparison and leaves the task out.
    return all({QStringLiteral("zattribute='plan'"), kOpen, kNotRepeating, kProjectShown, QStringLiteral("zstartat < ?")});
}

QString waitingCondition()
{
    return all({QStringLiteral("zattribute='waiting'"), kOpen, kProjectShown});
}

QString inboxCondition()
{
    // Unlike the other boxes, this one does not look at whether the project is active.
    return all({QStringLiteral("zattribute='inbox'"), kOpen, QStringLiteral("zarchived is null")});
}

QString uncompletedInProjectCondition()
{
    // Expects the project id as its single argument.
    return all({kOpen, QStringLiteral("zarchived is null"), QStringLiteral("zproject_id = ?")});
}

// The clauses of the archived, completed and trashed flags, in the order archived, trashed,
// completed. A false completed flag leaves out the tasks of the Completed box.
QString flagClauses(bool withArchived, bool withCompleted, bool withTrashed)
{
    QString clauses;
    // Each clause starts with " and ", so the result can only follow a condition that is not
    // empty. With all three flags true nothing is added.
    if (!withArchived)
        clauses += QStringLiteral(" and zarchived is null");
    if (!withTrashed)
        clauses += QStringLiteral(" and ztrashed is null");
    // Only tasks that are completed and neither archived nor trashed are excluded. A task both
    // completed and archived therefore still passes with withArchived true and withCompleted
    // false. The `is null` tests never yield NULL themselves, so the `not` is safe from unknown
    // results.
    if (!withCompleted)
        clauses += QStringLiteral(" and not(zarchived is null and ztrashed is null and zcompleted is not null)");
    return clauses;
}

// The LIKE pattern that finds `text` anywhere, with the pattern characters of the text itself
// escaped by "\" (the statement says ESCAPE '\').
QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The backslash must be escaped too, or a text ending in one would turn the closing "%"
        // into a literal character. For example, "50%_a" becomes "%50\%\_a%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

// ---- Boxes -------------------------------------------------------------------------------------

QList<TaskPtr> QVDBTask::findInInbox() const
{
    return queryTasks(selectWhere(inboxCondition()) + QStringLiteral(" order by zcreated desc"));
}

QList<TaskPtr> QVDBTask::findInToday() const
{
    return queryTasks(selectWhere(todayCondition()), {QVDate::tomorrow()});
}

QList<TaskPtr> QVDBTask::findInTomorrow() const
{
    // The range includes its start and excludes its end, so a task starting exactly at
    // afterTomorrow() is left out. The dates are bound in the order of the placeholders.
    return queryTasks(selectWhere(all({QStringLiteral("zattribute='plan'"), kOpen, kNotRepeating,
                                       QStringLiteral("zstartat >= ? and zstartat < ?"), kProjectShown})),
                      {QVDate::tomorrow(), QVDate::afterTomorrow()});
}

QList<TaskPtr> QVDBTask::findInNext() const
{
    return queryTasks(selectWhere(all({QStringLiteral("zattribute='next'"), kOpen, kProjectShown})));
}

QList<TaskPtr> QVDBTask::findInSchedule(const QVDate &date) const
{
    // Two queries make up the list: first the non-repeating tasks starting at `date` or later,
    // then the repeating ones whatever their start. The opposite tests on zrepeater keep a row
    // from appearing in both. The joined list is not sorted.
    QList<TaskPtr> tasks = queryTasks(selectWhere(all({QStringLiteral("zattribute='plan'"), kOpen, kNotRepeating,
                                                       QStringLiteral("zstartat >= ?"), kProjectShown})),
                                      {date});
    tasks << queryTasks(selectWhere(
        all({QStringLiteral("zattribute='plan'"), kOpen, QStringLiteral("zrepeater is not null"), kProjectShown})));
    return tasks;
}

QList<TaskPtr> QVDBTask::findInSomeday() const
{
    return queryTasks(selectWhere(all({QStringLiteral("zattribute='noplan'"), kOpen, kProjectShown})));
}

QList<TaskPtr> QVDBTask::findInWaiting() const
{
    return queryTasks(selectWhere(waitingCondition()));
}

QList<TaskPtr> QVDBTask::findInCompleted() const
{
    // Here a missing result and an empty box look the same. Callers that must tell them apart use
    // findCompletedToArchive directly.
    return findCompletedToArchive().value_or(QList<TaskPtr>());
}

QList<TaskPtr> QVDBTask::findInTrashed() const
{
    return findTrashedToClear().value_or(QList<TaskPtr>());
}

std::optional<QList<TaskPtr>> QVDBTask::findCompletedToArchive() const
{
    // Archived and trashed tasks are left out even when completed, which matches the Completed box
    // as flagClauses defines it.
    return queryTasksOrNone(selectWhere(QStringLiteral("zcompleted is not null and zdeleted is null and zarchived is "
                                                       "null and ztrashed is null and zhidden is null order by "
                                                       "zcompleted desc")));
}

std::optional<QList<TaskPtr>> QVDBTask::findTrashedToClear() const
{
    // Completion and archiving are not tested, so a completed task that was trashed is listed here
    // and not among the completed ones.
    return queryTasksOrNone(selectWhere(
        QStringLiteral("ztrashed is not null and zdeleted is null and zhidden is null order by ztrashed desc")));
}

QList<TaskPtr> QVDBTask::findDueTasksInInbox() const
{
    // There is no lower limit on zendat, so overdue tasks are included along with those due today.
    return queryTasks(selectWhere(all({QStringLiteral("zattribute='inbox'"), kOpen,
                                       QStringLiteral("zendat is not null and zendat < ?")})),
                      {QVDate::tomorrow()});
}

QList<TaskPtr> QVDBTask::findDueTasksInNext() const
{
    return queryTasks(selectWhere(all({QStringLiteral("zattribute='next'"), kOpen,
                                       QStringLiteral("zendat is not null and zendat < ?"), kProjectShown})),
                      {QVDate::tomorrow()});
}

QList<TaskPtr> QVDBTask::findDueTasksInSomeday() const
{
    return queryTasks(selectWhere(all({QStringLiteral("zattribute='noplan'"), kOpen,
                                       QStringLiteral("zendat is not null and zendat < ?"), kProjectShown})),
                      {QVDate::tomorrow()});
}

// ---- Counters ----------------------------------------------------------------------------------

qint64 QVDBTask::countOfTasksInInbox() const
{
    return queryIntegerValue(countWhere(inboxCondition()));
}

qint64 QVDBTask::countOfTasksInToday() const
{
    return queryIntegerValue(countWhere(todayCondition()), {QVDate::tomorrow()});
}

qint64 QVDBTask::countOfDueTasksInToday() const
{
    // Taken once and bound twice, so the start and the due test use the same moment even if
    // midnight passes in between.
    const QVDate tomorrow = QVDate::tomorrow();
    return queryIntegerValue(countWhere(todayCondition() + QStringLiteral(" and zendat < ?")), {tomorrow, tomorrow});
}

qint64 QVDBTask::countOfTasksInWaiting() const
{
    return queryIntegerValue(countWhere(waitingCondition()));
}

qint64 QVDBTask::countOfDueTasksInWaiting() const
{
    // Tasks without a due date are not counted, because comparing a null zendat yields NULL, which
    // does not satisfy the condition.
    return queryIntegerValue(countWhere(waitingCondition() + QStringLiteral(" and (zendat < ?)")), {QVDate::tomorrow()});
}

qint64 QVDBTask::countOfTasksOverdueInHours(qint64 hours) const
{
    // The limit lies ahead of now: 24 counts the tasks already overdue plus those due within the
    // next 24 hours, and 0 counts only those due by now.
    return queryIntegerValue(countWhere(all({kNotRepeating, kOpen, QStringLiteral("zendat is not null and zendat <= ?")})),
                             {QVDate::now().addIntervalHour(hours)});
}

qint64 QVDBTask::countOfTasksInProject(const QString &projectId) const
{
    // Counts only open, unarchived tasks, with the same statement as
    // countOfUncompletedTasksInProject.
    return queryIntegerValue(countWhere(uncompletedInProjectCondition()), {projectId});
}

qint64 QVDBTask::countOfUncompletedTasksInProject(const QString &projectId) const
{
    return queryIntegerValue(countWhere(uncompletedInProjectCondition()), {projectId});
}

qint64 QVDBTask::countOfCompletedTaskInProject(const QString &projectId) const
{
    // A completed task leaves this count once it is archived or trashed.
    return queryIntegerValue(countWhere(QStringLiteral("zcompleted is not null and zdeleted is null and ztrashed is null "
                                                       "and zarchived is null and zhidden is null and zproject_id = ?")),
                             {projectId});
}

qint64 QVDBTask::countOfArchiveTasksInProject(const QString &projectId) const
{
    // Completion is not tested, so archived tasks count whether or not they were finished.
    return queryIntegerValue(
        countWhere(QStringLiteral("zarchived is not null and zhidden is null and zproject_id = ?")), {projectId});
}

qint64 QVDBTask::countOfUnCompletedTasksInGoal(const QString &goalId) const
{
    return queryIntegerValue(countWhere(all({kOpen, QStringLiteral("zarchived is null"), QStringLiteral("zgoal_id = ?")})),
                             {goalId});
}

qint64 QVDBTask::countOfTaskInContext(const QString &contextId) const
{
    // The condition is the one findInContextById uses, so the number agrees with the length of
    // that list.
    return queryIntegerValue(countWhere(all({kOpen, QStringLiteral("zcontext_id = ?")})), {contextId});
}

// ---- Projects, goals, contexts -----------------------------------------------------------------

QList<TaskPtr> QVDBTask::findInProjectById(const QString &projectId) const
{
    // Completed and archived tasks are included, and only trashed ones are held back. The overload
    // with flags gives finer control.
    return queryTasks(selectWhere(all({kLive, QStringLiteral("ztrashed is null"), QStringLiteral("zproject_id = ?")})),
                      {projectId});
}

QList<TaskPtr> QVDBTask::findInProjectById(const QString &projectId, bool withArchived, bool withCompleted,
                                           bool withTrashed) const
{
    // The flag clauses contain no placeholders, so the project id remains the only argument
    // whatever the flags are.
    return queryTasks(selectWhere(all({kLive, QStringLiteral("zproject_id = ?")})
                                  + flagClauses(withArchived, withCompleted, withTrashed)),
                      {projectId});
}

QList<TaskPtr> QVDBTask::findUncompletedWithoutTrashed(const QString &projectId) const
{
    // Archived tasks that were never completed are included here, while
    // countOfUncompletedTasksInProject leaves them out, so the two may differ.
    return queryTasks(selectWhere(all({kLive, QStringLiteral("ztrashed is null and zcompleted is null"),
                                       QStringLiteral("zproject_id = ?")})),
                      {projectId});
}

QList<TaskPtr> QVDBTask::findNextInProject(const QString &projectId) const
{
    // The project is given, so the plain test for an active project replaces kProjectShown, whose
    // branch for tasks without a project could not match.
    return queryTasks(selectWhere(all({QStringLiteral("zattribute='next'"), kOpen, QStringLiteral("zproject_active=1"),
                                       QStringLiteral("zproject_id=?")})),
                      {projectId});
}

QList<TaskPtr> QVDBTask::findTrashedInProject(const QString &projectId) const
{
    return queryTasks(selectWhere(all({QStringLiteral("ztrashed is not null"), kLive, QStringLiteral("zproject_id = ?")})),
                      {projectId});
}

QList<TaskPtr> QVDBTask::findStartOrEndAtTodayInProject(const QString &projectId) const
{
    const QVDate today = QVDate::today();
    const QVDate tomorrow = QVDate::tomorrow();
    // The start decides, and the due date counts only for tasks without a start. A task that
    // started yesterday and is due today is therefore not listed. The five arguments follow the
    // placeholders: project, the start range, then the due range.
    return queryTasks(
        selectWhere(all({QStringLiteral("zproject_id = ?"), kOpen, QStringLiteral("zarchived is null"),
                         QStringLiteral("((zstartat is not null and zstartat >= ? and zstartat < ?) or (zstartat is "
                                        "null and zendat is not null and zendat >= ? and zendat < ?))")})),
        {projectId, today, tomorrow, today, tomorrow});
}

QList<TaskPtr> QVDBTask::findInGoalById(const QString &goalId, bool withArchived, bool withCompleted,
                                        bool withTrashed) const
{
    return queryTasks(selectWhere(all({kLive, QStringLiteral("zgoal_id = ?")})
                                  + flagClauses(withArchived, withCompleted, withTrashed)),
                      {goalId});
}

QList<TaskPtr> QVDBTask::findCompletedInGoal(const QString &goalId) const
{
    return queryTasks(selectWhere(all({QStringLiteral("zgoal_id = ?"), kLive,
                                       QStringLiteral("zcompleted is not null and zarchived is null and ztrashed is null")})),
                      {goalId});
}

QList<TaskPtr> QVDBTask::findTrashedInGoal(const QString &goalId) const
{
    return queryTasks(selectWhere(all({QStringLiteral("zgoal_id = ?"), kLive,
                                       QStringLiteral("zarchived is null and ztrashed is not null")})),
                      {goalId});
}

QList<TaskPtr> QVDBTask::findInContextById(const QString &contextId) const
{
    return queryTasks(selectWhere(all({kOpen, QStringLiteral("zcontext_id = ?")})), {contextId});
}

// ---- The day's work, search, reminders ---------------------------------------------------------

QList<TaskPtr> QVDBTask::findCompletedAtToday() const
{
    // Archiving is not tested, so a task completed today still shows up after it has been
    // archived.
    return queryTasks(selectWhere(QStringLiteral("zdeleted is null and zcompleted is not null and ztrashed is null and "
                                                 "zhidden is null and zcompleted >= ? and zcompleted < ?")),
                      {QVDate::today(), QVDate::tomorrow()});
}

QList<TaskPtr> QVDBTask::findSentAtToday() const
{
    return queryTasks(selectWhere(all({kOpen, QStringLiteral("zsentat >= ? and zsentat < ?")})),
                      {QVDate::today(), QVDate::tomorrow()});
}

QList<TaskPtr> QVDBTask::findTaskByKey(const QString &key) const
{
    // One pattern is bound twice, for title and notes. An empty key gives "%%", which matches any
    // title or notes that are not NULL.
    const QString pattern = containsPattern(key);
    // SQLite's LIKE ignores case for ASCII letters by default. The doubled backslash in the C++
    // literal is a single one in the SQL, the same character containsPattern puts in front. kLive
    // alone is used, so completed, archived and trashed tasks are searched too.
    return queryTasks(
        selectWhere(all({kLive, QStringLiteral("(ztitle like ? escape '\\' or znotes like ? escape '\\')")})),
        {pattern, pattern});
}

QList<TaskPtr> QVDBTask::findRepeatTasksWithReminders() const
{
    return queryTasks(selectWhere(all({QStringLiteral("zstartat is not null"), kOpen,
                                       QStringLiteral("zrepeater is not null and zreminder is not null")})));
}

QList<TaskPtr> QVDBTask::findNonRepeatTasksWithRemindersAfterTime(const QVDate &date) const
{
    // Without a date there is nothing to compare with, so no query is run.
    if (date.isNull())
        return {};
    // The comparison is strict: a task whose zmax_reminder_time equals `date` is left out, as is
    // one where the column is NULL.
    return queryTasks(selectWhere(all({kOpen, QStringLiteral("zmax_reminder_time > ?"), kNotRepeating})), {date});
}

QList<TaskPtr> QVDBTask::findRepeatInstancesById(const QString &uuid, const QVDate &date) const
{
    if (isEmptyString(uuid)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return {};
    }
    // `length(zrepeatno) > 0` rejects both forms of the task's own row: the length of an empty
    // text is 0, and that of NULL is NULL. Only instances starting strictly after `date` remain.
    return queryTasks(selectWhere(QStringLiteral("zdeleted is null and zcompleted is null and ztrashed is null and "
                                                 "zarchived is null and zhidden is null and length(zrepeatno) > 0 and "
                                                 "zuuid=? and zstartat > ?")),
                      {uuid, date});
}

QList<TaskPtr> QVDBTask::findOpenRepeatingTasks() const
{
    // The ifnull test treats an empty zrepeater like a null one, which a plain `is not null` would
    // let through. kMasterRow keeps the instances out, so each row is a repeating task itself.
    return queryTasks(selectWhere(all({kMasterRow, kOpen, QStringLiteral("zarchived is null"),
                                       QStringLiteral("ifnull(zrepeater, '') <> ''"), QStringLiteral("zstartat is not null")})));
}

QList<TaskPtr> QVDBTask::findInstancesOfOccurrence(const QString &uuid, const QString &repeatNo,
                                                   const QVDate &start) const
{
    if (isEmptyString(uuid))
        return {};
    // A moment worked out again in another zone may differ in the parts of a second.
    const QVDate from = start.isValid() ? start.addingSeconds(-1) : QVDate();
    const QVDate to = start.isValid() ? start.addingSeconds(1) : QVDate();
    // Both the match and the sort key compare with this number. In SQL a comparison with NULL
    // yields NULL instead of true or false, so a null string is replaced first.
    const QString number = repeatNo.isNull() ? QStringLiteral("") : repeatNo;
    // An instance matches by its number or by a start less than one second away: for 12:00:00,
    // anything between 11:59:59 and 12:00:01, both excluded. `zrepeatno<>?` sorts as 0 for the
    // same number and 1 otherwise, so an exact match comes ahead of those found by time. Row
    // states are not tested.
    return queryTasks(selectWhere(QStringLiteral("zuuid=? and length(zrepeatno) > 0 and (zrepeatno=? or "
                                                 "(zstartat > ? and zstartat < ?)) order by zrepeatno<>?, zrepeatno")),
                      {uuid, number, from, to, number});
}

// ---- Single tasks ------------------------------------------------------------------------------

TaskPtr QVDBTask::findSingle(const QString &uuid, const QString &repeatNo) const
{
    // No state is tested, so deleted, hidden or trashed rows are found as well. A blank repeat
    // number selects the task's own row and never one of its instances.
    const QList<TaskPtr> tasks =
        isBlank(repeatNo) ? queryTasks(selectWhere(QStringLiteral("zuuid = ? and ") + kMasterRow), {uuid})
                          : queryTasks(selectWhere(QStringLiteral("zuuid = ? and zrepeatno = ?")), {uuid, repeatNo});
    return tasks.isEmpty() ? nullptr : tasks.first();
}

TaskPtr QVDBTask::findById(const QString &uuid, const QString &repeatNo) const
{
    // An empty uuid is logged here, while findByIdWithoutFilter returns null without a log entry.
    // Otherwise both run the same search.
    if (isEmptyString(uuid)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return nullptr;
    }
    return findSingle(uuid, repeatNo);
}

TaskPtr QVDBTask::findByIdWithoutFilter(const QString &uuid, const QString &repeatNo) const
{
    if (isEmptyString(uuid))
        return nullptr;
    return findSingle(uuid, repeatNo);
}

QList<TaskPtr> QVDBTask::findBySubTaskUUID(const QString &subtaskId) const
{
    if (isEmptyString(subtaskId))
        return {};
    // Row states are not tested, so completed and deleted tasks are returned too.
    return queryTasks(selectWhere(QStringLiteral("zfrom_subtask = ?")), {subtaskId});
}

QList<TaskPtr> QVDBTask::findCarryingTag(const QString &name) const
{
    if (name.isEmpty())
        return {};
    // The tag list is a JSON text, which holds a name of printable ASCII without quotes or
    // backslashes as it is: such a name narrows the rows by the column. The names are compared here.
    const bool verbatim = std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        // "work" and "a_b" qualify, the latter because containsPattern escapes its underscore.
        // "café" does not, since é lies above the ASCII range, so every undeleted row with tags is
        // then loaded and compared below.
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\');
    });
    QString condition = QStringLiteral("zdeleted is null and ztags is not null");
    QList<QVSQLValue> arguments;
    // The clause and its argument are added together, so the placeholders and the arguments always
    // agree in number.
    if (verbatim) {
        condition += QStringLiteral(" and ztags like ? escape '\\'");
        arguments.append(containsPattern(name));
    }
    QList<TaskPtr> carrying;
    for (const TaskPtr &task : queryTasks(selectWhere(condition), arguments)) {
        // The LIKE only narrows the rows and may return too many: "work" also finds a task tagged
        // "homework". This comparison of whole names, which respects case, makes the final
        // decision.
        if (task->tags().contains(name))
            carrying.append(task);
    }
    return carrying;
}

// ---- Positions ---------------------------------------------------------------------------------

qint64 QVDBTask::maxPosition() const
{
    // Covers every row, deleted and completed ones included, so a larger value is beyond any
    // position still stored in the table. On an empty table SQL's max() gives NULL.
    return queryLonglongValue(QStringLiteral("select max(zpos) from ztask"));
}

QList<TaskPtr> QVDBTask::findTasksWithPositionBetweenMin(qint64 min, qint64 max) const
{
    // Both ends are included, so the tasks standing at `min` and `max` are returned too. Tasks
    // sharing a position are ordered by creation, oldest first. If `min` is greater than `max`,
    // nothing matches.
    return queryTasks(selectWhere(all({QStringLiteral("zpos >= ? and zpos <= ?"), kOpen, QStringLiteral("zarchived is null")})
                                  + QStringLiteral(" order by zpos asc, zcreated asc")),
                      {min, max});
}
