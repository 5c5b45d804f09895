// The task table's readers of the older single-user database.

#include "QVDBTask.h"

#include "Assignment.h"
#include "QVEntityListConversion.h"
#include "QVLegacyRows.h"
#include "QVLog.h"
#include "QVResultSet.h"
#include "QVStringHelpers.h"


// Reads the matching rows in full first, then makes a second pass that fetches the repeater,
// assignment and reminders of each one through the finders below, on the same connection and with
// the same `failed` pointer. When several rows match, the last one wins. The result is null when
// the main query fails or when no row with a title is found. A nested read that yields nothing
// does not discard the task, which is then returned without that part.
TaskPtr QVDBTask::findTask(const QString &uuid, const QString &repeatNo, SQLite::Database &db1_0, bool *failed)
{
    // A blank repeat number asks for the task itself, whose row may hold either NULL or an empty
    // text in zrepeatno. `= NULL` is never true in SQL, so that case needs its own statement
    // instead of a second bound value.
    const bool instance = !isBlank(repeatNo);
    const QString sql = instance
                            ? QStringLiteral("select * from ztask where zremoteid=? and zrepeatno=?")
                            : QStringLiteral("select * from ztask where zremoteid=? and (zrepeatno is null or zrepeatno='')");
    // The arguments must match the placeholders of the statement chosen above: one for the task
    // itself, two for an instance.
    QList<QVSQLValue> arguments{uuid};
    if (instance)
        arguments << repeatNo;
    const QVDBReport report{QStringLiteral("task"), [](const QVSQLError &error) {
                                return QStringLiteral("QVDBTask::findTasksFromPk:, Err %1: %2")
                                    .arg(QString::number(error.code), error.message);
                            },
                            QString()};

    // The rows are read first: the nested reads below run their own statements on the connection.
    struct Row
    {
        // The keys and raw texts stay beside the task only until the second pass, which turns them
        // into objects.
        TaskPtr task;
        qint64 pk = 0;
        qint32 repeater = 0;
        qint32 assignment = 0;
        std::optional<QStringList> tags;
        QString localAttachments;
    };
    QList<Row> rows;
    const bool ok = legacyQuery(
        db1_0, sql, arguments, failed,
        [&rows](const QVResultSet &row) {
            Row read;
            auto task = std::make_shared<Task>();
            task->setTitle(row.stringForColumn("ZTITLE"));
            // This return leaves only the callback for the current row. The untitled row is never
            // added, so a query that succeeds can still end in a null result.
            if (isEmptyString(task->title())) {
                QVLogAssert(QStringLiteral("Found a task with empty title in local database"));
                return;
            }
            task->setAllday(row.boolForColumn("ZALLDAY"));
            task->setNotes(row.stringForColumn("ZNOTES"));
            task->setSenderEmail(row.stringForColumn("ZFORWARDEDBY"));
            task->setStoredAttribute(taskAttrStrToEnum(row.stringForColumn("ZATTRIBUTE")));
            task->setRepeatNo(row.stringForColumn("ZREPEATNO"));
            task->setDeleted(row.dateForColumn("ZDELETED"));
            task->setEndAt(row.dateForColumn("ZENDAT"));
            task->setCreated(row.dateForColumn("ZCREATED"));
            task->setHidden(row.dateForColumn("ZHIDDEN"));
            task->setArchived(row.dateForColumn("ZARCHIVED"));
            task->setCompleted(row.dateForColumn("ZCOMPLETED"));
            task->setTrashed(row.dateForColumn("ZTRASHED"));
            task->setStoredStartAt(row.dateForColumn("ZSTARTAT"));
            task->setUpdated(row.dateForColumn("ZUPDATED"));
            task->setPriority(row.intForColumn("ZPRIORITY"));
            read.repeater = row.intForColumn("ZREPEATER");
            read.assignment = row.intForColumn("ZASSIGNMENT");
            task->setNow(row.boolForColumn("ZNOW"));
            task->setUuid(row.stringForColumn("ZREMOTEID"));
            task->setProjectId(row.stringForColumn("ZPROJECT_ID"));
            task->setContextId(row.stringForColumn("ZCONTEXT_ID"));
            if (!isEmptyString(task->contextId()))
                task->setContextTitle(row.stringForColumn("ZCONTEXT"));
            task->setGoalId(row.stringForColumn("ZGOAL_ID"));
            task->setGoalTitle(row.stringForColumn("ZGOAL"));
            read.tags = legacyArchivedTexts(row, "ZTAGS");
            read.localAttachments = row.stringForColumn("ZLOCAL_ATTACHMENTS");
            read.pk = row.longLongIntForColumn("Z_PK");
            task->setMedias(legacyMediasOfRow(row));
            read.task = task;
            rows << read;
        },
        report);
    // Rows collected before the failure are dropped, so a partly read result is never returned.
    if (!ok)
        return nullptr;

    TaskPtr last;
    for (const Row &read : std::as_const(rows)) {
        const TaskPtr &task = read.task;
        // Only keys above 0 are looked up. With ZREPEATER 12 the row z_pk=12 is fetched, while 0
        // means there is nothing to fetch. The setter is skipped as well when the lookup finds no
        // row.
        if (read.repeater > 0) {
            if (LegacyRepeaterPtr repeater = findRepeaterByPk(read.repeater, db1_0, failed))
                task->setLegacyRepeater(repeater);
        }
        if (read.assignment > 0) {
            if (AssignmentPtr assignment = findAssignmentByPk(read.assignment, db1_0, failed))
                task->setAssignment(assignment);
        }
        if (read.tags) {
            QStringList tags;
            // Blank entries are filtered out: "home" and "" become just "home". If nothing is
            // left, setTags is not called and the task keeps the tags it was created with.
            for (const QString &tag : *read.tags) {
                if (!isBlank(tag))
                    tags << tag;
            }
            if (!tags.isEmpty())
                task->setTags(tags);
        }
        task->setLocalAttachments(localAttachmentsFromJsonString(read.localAttachments));
        // After the rule: a repeating task keeps no absolute reminders.
        task->setReminders(findRemindersByTaskPk(read.pk, db1_0, failed));
        last = task;
    }
    return last;
}

// Null means that no row was delivered, whether the key is unknown or the query failed, because
// the result of legacyQuery is not tested here.
LegacyRepeaterPtr QVDBTask::findRepeaterByPk(qint64 pk, SQLite::Database &db1_0, bool *failed)
{
    LegacyRepeaterPtr repeater;
    legacyQuery(db1_0, QStringLiteral("select * from zrepeater where z_pk=?"), {pk}, failed,
               [&repeater](const QVResultSet &row) {
                   // The first row is kept and later ones are ignored.
                   if (repeater)
                       return;
                   repeater = std::make_shared<LegacyRepeater>();
                   repeater->setMode(row.stringForColumn("ZMODE"));
                   repeater->setCycle(row.intForColumn("ZCYCLE"));
                   repeater->setReptMonth(row.stringForColumn("ZMONTH"));
                   repeater->setReptWeek(row.stringForColumn("ZWEEK"));
                   repeater->setDay(row.stringForColumn("ZDAY"));
                   repeater->setDate(row.stringForColumn("ZDATE"));
                   repeater->setEndsOn(row.dateForColumn("ZENDSON"));
               });
    return repeater;
}

// The row itself supplies only the autocomplete setting. The items live in a table of their own
// and are attached in a second step.
AssignmentPtr QVDBTask::findAssignmentByPk(qint64 pk, SQLite::Database &db1_0, bool *failed)
{
    AssignmentPtr assignment;
    legacyQuery(db1_0, QStringLiteral("select * from zassignment where z_pk=?"), {pk}, failed,
               [&assignment](const QVResultSet &row) {
                   if (assignment)
                       return;
                   assignment = std::make_shared<Assignment>();
                   assignment->setAutocomplete(assignmentAutoCompleteStr2BOOL(row.stringForColumn("ZAUTOCOMPLETE")));
               });
    // The items are read after the first query has returned, not inside its callback, so the two
    // statements do not overlap on the connection. Without an assignment row there is nothing to
    // attach them to, and the second query is skipped.
    if (assignment)
        assignment->setItems(findItemsByAssignment(pk, db1_0, failed));
    return assignment;
}

// Items come in the order of their primary keys. A failed query gives an empty list, even if some
// items had already been read.
QList<AssignmentItemPtr> QVDBTask::findItemsByAssignment(qint64 pk, SQLite::Database &db1_0, bool *failed)
{
    QList<AssignmentItemPtr> items;
    const bool ok = legacyQuery(db1_0, QStringLiteral("select * from zassignmentitem where zassignment=? order by z_pk"),
                               {pk}, failed, [&items](const QVResultSet &row) {
                                   auto item = std::make_shared<AssignmentItem>();
                                   item->setEmail(row.stringForColumn("ZCONTACT"));
                                   items << item;
                               });
    return ok ? items : QList<AssignmentItemPtr>();
}

// Takes the Z_PK of the task row, not its uuid, since zreminder refers to tasks by that key. As
// with the assignment items, the list is complete or empty, never partial.
QList<ReminderPtr> QVDBTask::findRemindersByTaskPk(qint64 pk, SQLite::Database &db1_0, bool *failed)
{
    QList<ReminderPtr> reminders;
    const bool ok = legacyQuery(db1_0, QStringLiteral("select * from zreminder where ztask=? order by z_pk"), {pk},
                               failed, [&reminders](const QVResultSet &row) {
                                   auto reminder = std::make_shared<Reminder>();
                                   reminder->setUuid(row.stringForColumn("ZID"));
                                   reminder->setMode(row.stringForColumn("ZMODE"));
                                   reminder->setTime(row.dateForColumn("ZTIME"));
                                   reminder->setView(row.stringForColumn("ZVIEW"));
                                   reminder->setSent(row.boolForColumn("ZSENT"));
                                   reminders << reminder;
                               });
    return ok ? reminders : QList<ReminderPtr>();
}
