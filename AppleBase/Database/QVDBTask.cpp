/*
 * Reads and writes rows of ztask, where a task and its repeat instances share a uuid and the
 * repeat number tells them apart. Reads go through readTasks, which resolves the columns at the
 * first row and has taskFromRow build each task. A save writes either the changed columns, from a
 * dictionary of values, or the whole row, through TaskRowValues and its ready statement texts.
 * Both routes need the task's JSON texts brought up to date first. Smaller updates run statement
 * by statement through m_table, while destroyVirtualTask joins its steps in one transaction.
 */
#include "QVDBTask.h"

#include "Assignment.h"
#include "QVDBTransaction.h"
#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <SQLiteCpp/Database.h>

#include <array>
#include <span>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const QString kTable = QStringLiteral("ztask");
const QString kKeyColumn = QStringLiteral("ZUUID");
// Failed writes are reported under this category and failed reads under the next one, except the
// read inside destroyVirtualTask, which belongs to a write and is reported as such.
const QString kWriteCategory = QStringLiteral("task");
const QString kReadCategory = QStringLiteral("database");

// "<prefix><code>: <message>", the form of most of the table's reports.
QString errorText(const QString &prefix, const QVSQLError &error)
{
    // One arg call takes all three values, so a percent sign and digit inside SQLite's message
    // stay as they are instead of being taken for a placeholder.
    return QStringLiteral("%1%2: %3").arg(prefix, QString::number(error.code), error.message);
}

// The report text maker for a fixed prefix.
std::function<QString(const QVSQLError &)> withPrefix(const QString &prefix)
{
    // The prefix is captured by value, so the function can outlive the caller's string; existence
    // keeps two of them in static reports.
    return [prefix](const QVSQLError &error) { return errorText(prefix, error); };
}

const QString kQueryTasksPrefix = QStringLiteral("QVDB::queryTasks, Err ");
const QString kQueryIntegerPrefix = QStringLiteral("QVDBTask::QueryIntegerValue:Err ");

// The columns a task row is read from, resolved once per query.
struct TaskColumns
{
    // Needs a row of a running query, because names are resolved against its result. That is why
    // readTasks makes it inside the row callback and not before the query.
    explicit TaskColumns(const QVResultSet &row)
        : title(row.column("ZTITLE")), allday(row.column("ZALLDAY")), notes(row.column("ZNOTES")),
          sender(row.column("ZSENDER")), senderEmail(row.column("ZSENDER_EMAIL")), repeatNo(row.column("ZREPEATNO")),
          deleted(row.column("ZDELETED")), endAt(row.column("ZENDAT")), created(row.column("ZCREATED")),
          hidden(row.column("ZHIDDEN")), archived(row.column("ZARCHIVED")), completed(row.column("ZCOMPLETED")),
          trashed(row.column("ZTRASHED")), startAt(row.column("ZSTARTAT")), sentAt(row.column("ZSENTAT")),
          updated(row.column("ZUPDATED")), priority(row.column("ZPRIORITY")), reminders(row.column("ZREMINDER")),
          repeater(row.column("ZREPEATER")), assignment(row.column("ZASSIGNMENT")), tags(row.column("ZTAGS")),
          localAttachments(row.column("ZLOCAL_ATTACHMENTS")), now(row.column("ZNOW")), uuid(row.column("ZUUID")),
          sentOrigin(row.column("ZSENT_ORIGIN")), source(row.column("zsource")),
          fromSubtask(row.column("zfrom_subtask")), projectId(row.column("ZPROJECT_ID")),
          goalId(row.column("ZGOAL_ID")), goalName(row.column("ZGOAL_NAME")), contextId(row.column("ZCONTEXT_ID")),
          contextName(row.column("ZCONTEXT_NAME")), attribute(row.column("ZATTRIBUTE")), position(row.column("ZPOS")),
          estimatedTime(row.column("ZESTIMATED_TIME")), spentTime(row.column("ZSPENT_TIME")), usn(row.column("ZUSN")),
          medias(row.column("zmedias"))
    {
    }
    // Members are initialised in this order whatever the constructor's list says, so a new column
    // goes to the same place in both.
    QVColumn title, allday, notes, sender, senderEmail, repeatNo, deleted, endAt, created, hidden, archived, completed,
        trashed, startAt, sentAt, updated, priority, reminders, repeater, assignment, tags, localAttachments, now, uuid,
        sentOrigin, source, fromSubtask, projectId, goalId, goalName, contextId, contextName, attribute, position,
        estimatedTime, spentTime, usn, medias;
};

// "[]", what some rows hold for an empty list: read as the empty list without parsing it.
bool isEmptyJsonList(const QString &text)
{
    // The match is exact: "[ ]" with a space inside has three characters and goes to the parser
    // like any other text.
    return text.size() == 2 && text.at(0) == QLatin1Char('[') && text.at(1) == QLatin1Char(']');
}

// Sets the task's fields from its row through the task's own setters, then builds the nested
// records from their JSON texts. The stored start and attribute are restored as stored: the edit
// rules of setStartAt (a dated Next, Someday or Inbox task becomes planned) and setProjectId (an
// Inbox task given a project becomes Next) would move a task to another box merely by reading it.
TaskPtr taskFromRow(const QVResultSet &row, const TaskColumns &c)
{
    // The title is checked before a task is made. A row without one gives null, which readTasks
    // leaves out of its list without failing the query.
    QString title = row.stringForColumn(c.title);
    if (isEmptyString(title)) {
        QVLogAssert(QStringLiteral("Found a task with empty title in local database"));
        return nullptr;
    }
    auto task = std::make_shared<Task>();
    task->setTitle(title);
    task->setAllday(row.boolForColumn(c.allday));
    task->setNotes(row.stringForColumn(c.notes));
    task->setSender(row.stringForColumn(c.sender));
    task->setSenderEmail(row.stringForColumn(c.senderEmail));
    task->setRepeatNo(row.stringForColumn(c.repeatNo));

    task->setDeleted(row.dateForColumn(c.deleted));
    task->setEndAt(row.dateForColumn(c.endAt));
    task->setCreated(row.dateForColumn(c.created));
    task->setHidden(row.dateForColumn(c.hidden));
    task->setArchived(row.dateForColumn(c.archived));
    task->setCompleted(row.dateForColumn(c.completed));
    task->setTrashed(row.dateForColumn(c.trashed));
    // Stored start, see above: setStartAt would look at the attribute and could change it.
    task->setStoredStartAt(row.dateForColumn(c.startAt));
    task->setSentAt(row.dateForColumn(c.sentAt));
    task->setUpdated(row.dateForColumn(c.updated));

    // Read at full width: the entity keeps these as 64-bit numbers.
    task->setPriority(row.longLongIntForColumn(c.priority));

    // The texts are kept in locals because each is used twice: handed to the task as it is, and
    // parsed further down into the nested record.
    const QString remindersJson = row.stringForColumn(c.reminders);
    const QString repeaterJson = row.stringForColumn(c.repeater);
    const QString assignmentJson = row.stringForColumn(c.assignment);
    const QString tagsJson = row.stringForColumn(c.tags);
    const QString localAttachmentsJson = row.stringForColumn(c.localAttachments);
    task->setRemindersJson(remindersJson);
    task->setRepeaterJson(repeaterJson);
    task->setAssignmentJson(assignmentJson);
    task->setTagsJson(tagsJson);
    task->setLocalAttachmentsJson(localAttachmentsJson);

    task->setNow(row.boolForColumn(c.now));
    task->setUuid(row.stringForColumn(c.uuid));
    task->setSentOrigin(row.stringForColumn(c.sentOrigin));
    task->setSource(row.stringForColumn(c.source));
    task->setFromSubtask(row.stringForColumn(c.fromSubtask));

    task->setProjectId(row.stringForColumn(c.projectId));
    task->setGoalId(row.stringForColumn(c.goalId));
    task->setGoalTitle(row.stringForColumn(c.goalName));
    task->setContextId(row.stringForColumn(c.contextId));
    task->setContextTitle(row.stringForColumn(c.contextName));
    task->setStoredAttribute(taskAttrStrToEnum(row.stringForColumn(c.attribute)));

    task->setPosition(row.longLongIntForColumn(c.position));
    // The column is signed while the task's number is unsigned. TaskRowValues casts the other way,
    // so the 64 bits survive a read and a write even above the signed range.
    task->setEstimatedTime(quint64(row.longLongIntForColumn(c.estimatedTime)));
    task->setSpentTime(quint64(row.longLongIntForColumn(c.spentTime)));
    task->setSerialNo(row.unsignedLongLongIntForColumn(c.usn));

    // Three cases: "[]" sets an empty list without parsing, blank or null text leaves what a new
    // task has, and other text is parsed.
    if (isEmptyJsonList(remindersJson))
        task->setReminders({});
    else if (!isBlank(remindersJson))
        task->setReminders(remindersFromJsonString(remindersJson));
    // A repeater is a single record and not a list, so there is no "[]" case to catch here.
    if (!isBlank(repeaterJson))
        task->setRepeater(RepeaterV4::fromJsonString(repeaterJson));
    if (isEmptyJsonList(tagsJson))
        task->setTags({});
    else if (!isBlank(tagsJson))
        task->setTags(tagsFromJsonString(tagsJson));
    if (!isBlank(assignmentJson))
        task->setAssignment(Assignment::fromDictionary(parseJsonText(assignmentJson, "assignment")));
    // Here "[]" and blank text are treated alike: the setter is not called and the new task keeps
    // its own initial attachments.
    if (!isBlank(localAttachmentsJson) && !isEmptyJsonList(localAttachmentsJson))
        task->setLocalAttachments(localAttachmentsFromJsonString(localAttachmentsJson));

    // A task is made without medias: "[]" leaves it so.
    const QVSQLValue medias = row.objectForColumn(c.medias);
    // The value's type is tested first, so a null or non-text value in the column leaves the
    // medias alone instead of being parsed as text.
    if (medias.type() == QVSQLValue::Type::Text && !isEmptyJsonList(medias.toString()))
        task->setMedias(mediasFromJsonString(medias.toString()));
    // Has to stay behind the last setter: a mark placed earlier would come before fields that are
    // still being filled from the row.
    task->markReadFromStore();
    return task;
}

// The columns a local save of a task writes for each changed field.
const QVFieldColumns kTaskFields[] = {
    {Task::FieldPriority, {"ZPRIORITY"}},
    {Task::FieldSchedule,
     {"ZATTRIBUTE", "ZSTARTAT", "ZENDAT", "ZALLDAY", "ZREMINDER", "zmax_reminder_time", "ZREPEATER"}},
    {Task::FieldNow, {"ZNOW"}},
    {Task::FieldTitle, {"ZTITLE"}},
    {Task::FieldNotes, {"ZNOTES"}},
    {Task::FieldHidden, {"ZHIDDEN"}},
    {Task::FieldSender, {"ZSENDER", "ZSENDER_EMAIL", "ZSENTAT", "ZSENT_ORIGIN"}},
    {Task::FieldSource, {"zsource"}},
    {Task::FieldFromSubtask, {"zfrom_subtask"}},
    {Task::FieldProject, {"ZPROJECT_ID", "ZPROJECT_NAME", "ZPROJECT_ACTIVE"}},
    {Task::FieldContext, {"ZCONTEXT_ID", "ZCONTEXT_NAME"}},
    {Task::FieldGoal, {"ZGOAL_ID", "ZGOAL_NAME"}},
    {Task::FieldAssignment, {"ZASSIGNMENT"}},
    {Task::FieldTags, {"ZTAGS"}},
    {Task::FieldEstimatedTime, {"ZESTIMATED_TIME"}},
    {Task::FieldSpentTime, {"ZSPENT_TIME"}},
    {Task::FieldLocalAttachments, {"ZLOCAL_ATTACHMENTS"}},
    {Task::FieldMedias, {"zmedias"}}};

// The task's key: its uuid and, for an instance, its repeat number. A copy given another key is a
// new row and is written whole.
constexpr quint32 kTaskKeyFields = (1u << QVObject::FieldUuid) | (1u << Task::FieldRepeatNo);

// The columns of a task row, in the order its values are bound: the owner's column first (ZUSN
// for server data, the local attachments otherwise), then these, then, for server data, the mark
// of links not yet received (cleared: a copy of the service brings them), then zmedias when there
// is text for it. A local save leaves the mark as it is.
constexpr const char *kTaskColumns[] = {
    "ZUUID",          "ZPOS",         "ZPRIORITY",     "ZALLDAY",      "ZATTRIBUTE",     "ZREPEATNO",
    "ZNOW",           "ZTITLE",       "ZNOTES",        "ZCREATED",     "ZUPDATED",       "ZCOMPLETED",
    "ZARCHIVED",      "ZTRASHED",     "ZDELETED",      "ZHIDDEN",      "ZSTARTAT",       "ZENDAT",
    "ZSENDER",        "ZSENDER_EMAIL", "ZSENTAT",      "ZSENT_ORIGIN", "zsource",        "zfrom_subtask",
    "ZPROJECT_ID",    "ZPROJECT_NAME", "ZPROJECT_ACTIVE", "ZCONTEXT_ID", "ZCONTEXT_NAME", "ZGOAL_ID",
    "ZGOAL_NAME",     "ZREPEATER",    "ZASSIGNMENT",   "ZREMINDER",    "zmax_reminder_time", "ZTAGS",
    "ZESTIMATED_TIME", "ZSPENT_TIME"};
// Taken from the array, so a column added there moves the positions of the mark and the medias in
// columnOf along with it. The matching value must then be appended in TaskRowValues at the same
// place.
constexpr int kTaskColumnCount = int(std::size(kTaskColumns));

// The task's value for each column of its row, in column order. Read from a task whose JSON texts
// are up to date.
struct TaskRowValues
{
    // Copies the values out of the task, so later changes to the task do not reach a TaskRowValues
    // already made.
    TaskRowValues(const Task &task, bool fromServer) : fromServer(fromServer)
    {
        // The largest row has the owner's column, the fixed columns, the mark and zmedias, which
        // makes three more than kTaskColumnCount.
        values.reserve(kTaskColumnCount + 3);
        // Position 0 depends on who saves. Server data leaves the local attachments column out of
        // the statement, and a local save leaves out ZUSN, so neither overwrites what the other
        // one owns.
        if (fromServer)
            values.append(task.serialNo());
        else
            values.append(task.localAttachmentsJson());
        // From here on the order must follow kTaskColumns exactly. Nothing checks it: two swapped
        // lines would store each value in the other's column without an error.
        values.append(task.uuid());
        values.append(task.position());
        values.append(task.priority());
        values.append(task.allday());
        // The attribute is stored as text, and taskFromRow turns it back with taskAttrStrToEnum.
        values.append(taskAttrEnumToStr(QVTaskAttribute(task.attribute())));
        values.append(task.repeatNo());
        values.append(task.now());
        values.append(task.title());
        values.append(task.notes());
        values.append(task.created());
        values.append(task.updated());
        values.append(task.completed());
        values.append(task.archived());
        values.append(task.trashed());
        values.append(task.deleted());
        values.append(task.hidden());
        values.append(task.startAt());
        values.append(task.endAt());
        values.append(task.sender());
        values.append(task.senderEmail());
        values.append(task.sentAt());
        values.append(task.sentOrigin());
        values.append(task.source());
        values.append(task.fromSubtask());
        values.append(task.projectId());
        values.append(task.projectTitle());
        values.append(task.isProjectActive());
        values.append(task.contextId());
        values.append(task.contextTitle());
        values.append(task.goalId());
        values.append(task.goalTitle());
        values.append(task.repeaterJson());
        values.append(task.assignmentJson());
        values.append(task.remindersJson());
        values.append(task.maxReminderTime());
        values.append(task.tagsJson());
        // Cast to the signed type the column is read with; see the reverse cast in taskFromRow.
        values.append(qint64(task.estimatedTime()));
        values.append(qint64(task.spentTime()));
        // The mark must be appended before the medias, because columnOf names position
        // kTaskColumnCount + 1 of server data zmedias_unreceived and the one after it zmedias.
        if (fromServer)
            values.append(QVSQLValue());
        // The text for an empty list is the same for every task, so it is made once and reused.
        static const QString noMedias = mediasJsonString({});
        const QString medias = task.medias().isEmpty() ? noMedias : mediasJsonString(task.medias());
        // A null text means there is nothing to store: zmedias is then left out of the statement
        // and an update keeps what the row holds. An empty list that gives a text such as "[]" is
        // written.
        withMedias = !medias.isNull();
        if (withMedias)
            values.append(medias);
    }

    const char *column(int index) const { return columnOf(index, fromServer); }
    // With 38 fixed columns, position 0 is the owner's column, 1 is ZUUID and 38 is ZSPENT_TIME.
    // Position 39 is zmedias_unreceived for server data and zmedias for a local save; position 40
    // is zmedias for server data. It is static because shape needs the names before there are any
    // values.
    static const char *columnOf(int index, bool fromServer)
    {
        if (index == 0)
            return fromServer ? "ZUSN" : "ZLOCAL_ATTACHMENTS";
        if (index <= kTaskColumnCount)
            return kTaskColumns[index - 1];
        return fromServer && index == kTaskColumnCount + 1 ? "zmedias_unreceived" : "zmedias";
    }

    // The statement that stores these values, made once for each shape by the statement builders:
    // an insert, or the update of the task itself or of one instance.
    enum Kind { Insert, UpdateTask, UpdateInstance };
    // The reference stays valid for the rest of the program, as the texts live in the static table
    // of shape.
    const QString &statement(Kind kind) const { return shape(kind).sql; }
    // The values in the order of the statement's parameters, so they are bound by position.
    std::span<const QVSQLValue> arguments(Kind kind);

    bool fromServer;
    // Set by the constructor once the medias text is known; together with fromServer it selects
    // the statement's shape.
    bool withMedias = false;
    // The inline capacity is the largest possible row, so the values need no separate heap block
    // for the array itself.
    QVarLengthArray<QVSQLValue, kTaskColumnCount + 3> values;

private:
    struct Shape
    {
        QString sql;
        QList<int> valueOfParameter;   // for each parameter in turn, its position in `values`
    };
    const Shape &shape(Kind kind) const;

    // Backs the span that arguments returns. The span is good until the next call of arguments and
    // no longer than this object lives.
    QVarLengthArray<QVSQLValue, kTaskColumnCount + 3> m_arguments;
};

// Twelve shapes: three kinds of statement, each for four sets of columns. They are built together
// at the first call, and C++ lets one thread build a function's static while others wait.
const TaskRowValues::Shape &TaskRowValues::shape(Kind kind) const
{
    static const std::array<Shape, 12> shapes = [] {
        std::array<Shape, 12> made;
        // Bit 0 of the index stands for server data and bit 1 for a medias text: 0 is local
        // without medias, 1 server without, 2 local with and 3 server with.
        for (int index = 0; index < 4; ++index) {
            const bool server = index & 1;
            // Gives 39 columns for index 0, 40 for 1 and 2, and 41 for 3, the same numbers of
            // values the constructor appends in those cases.
            const int count = 1 + kTaskColumnCount + (server ? 1 : 0) + ((index & 2) ? 1 : 0);
            // Only the names are filled in, since the text is shared by all tasks. A json object
            // iterates its keys in sorted order and not in the order they were added, so the text
            // need not follow column order; valueOfParameter bridges the two.
            json columns = json::object();
            for (int i = 0; i < count; ++i)
                columns[columnOf(i, server)] = nullptr;
            // The kind's number times 4 plus the index gives the place in the table:
            // UpdateInstance for server data with medias is 2 * 4 + 3 = 11, the last entry.
            for (Kind each : {Insert, UpdateTask, UpdateInstance}) {
                Shape &entry = made[size_t(each * 4 + index)];
                entry.sql = each == Insert ? SQLiteManager::sqlForInsertOfTable(kTable, columns)
                                           : SQLiteManager::sqlForUpdateOfTaskWithTablename(
                                                 kTable, columns, kKeyColumn, each == UpdateInstance);
                // SQLite numbers named parameters by their first appearance in the text; a name
                // met again keeps its number.
                static const QRegularExpression parameter(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
                // Collects each name once, in order of first appearance. A text with :B, :A and :B
                // again gives B, A, so two values are bound and not three.
                QStringList names;
                for (auto it = parameter.globalMatch(entry.sql); it.hasNext();) {
                    const QString name = it.next().captured(1);
                    if (!names.contains(name))
                        names << name;
                }
                // Turns each name into the position of its value: a local statement whose first
                // parameter is :ZUUID starts with 1. The comparison is case-sensitive, and a name
                // matching no column would add no entry and shift the values after it, so the
                // builders' parameter names must equal the column names.
                for (const QString &name : std::as_const(names)) {
                    for (int i = 0; i < count; ++i) {
                        if (name == QLatin1String(columnOf(i, server)))
                            entry.valueOfParameter << i;
                    }
                }
            }
        }
        return made;
    }();
    // Must use the same numbering as the loop above: four entries per kind, 2 for medias and 1 for
    // server data.
    return shapes[size_t(kind * 4 + (withMedias ? 2 : 0) + (fromServer ? 1 : 0))];
}

// Copies the values from column order into parameter order. The array is cleared first, so the
// call can be repeated with another kind on the same object.
std::span<const QVSQLValue> TaskRowValues::arguments(Kind kind)
{
    m_arguments.clear();
    for (const int value : shape(kind).valueOfParameter)
        m_arguments.append(values.at(value));
    return {m_arguments.constData(), size_t(m_arguments.size())};
}

} // namespace

// ---- Building blocks ---------------------------------------------------------------------------

json QVDBTask::sqlParametersDictionaryOfTask(const TaskPtr &task, bool fromServer) const
{
    // A null task gives an empty object, not a json null, so the caller can still treat the answer
    // as a dictionary.
    json parameters = json::object();
    if (!task)
        return parameters;
    // The row is filled from the JSON texts and not from the nested records; without this call,
    // changes to tags or reminders could be missed.
    task->updateJsonString();
    const TaskRowValues row(*task, fromServer);
    // Goes by the number of values, which is 39 to 41 depending on the owner and the medias, so a
    // column without a value does not appear in the dictionary.
    for (int i = 0; i < row.values.size(); ++i)
        setSQLValue(parameters, row.column(i), row.values.at(i));
    return parameters;
}

// The statement text doubles as the report's notes, so a failed read shows which query it was.
bool QVDBTask::runQuery(const QString &sql, const QList<QVSQLValue> &args, const char *failedCheck,
                        const QString &category, const ReportText &reportText,
                        const std::function<void(const QVResultSet &)> &eachRow) const
{
    return m_table.query(sql, args, failedCheck, QVDBReport{category, reportText, sql}, eachRow);
}

// Notes are whatever identifies the row for the caller, such as a uuid or a task's description.
bool QVDBTask::runUpdate(const QString &sql, const QList<QVSQLValue> &args, const ReportText &reportText,
                         const QString &notes) const
{
    return m_table.run(sql, args, QVDBReport{kWriteCategory, reportText, notes});
}

// Appends to the caller's list while rows arrive. After a failure the list may hold the rows read
// so far, so the answer has to be checked before the list is used.
bool QVDBTask::readTasks(const QString &sql, const QList<QVSQLValue> &args, const char *failedCheck,
                         const QString &category, const ReportText &reportText, QList<TaskPtr> &tasks) const
{
    // Left empty until the first row; later rows reuse the resolved columns, so the name lookups
    // are paid once per query.
    std::optional<TaskColumns> columns;
    return runQuery(sql, args, failedCheck, category, reportText, [&](const QVResultSet &row) {
        if (!columns)
            columns.emplace(row);
        if (TaskPtr task = taskFromRow(row, *columns))
            tasks << task;
    });
}

QList<TaskPtr> QVDBTask::queryTasks(const QString &sql, const QList<QVSQLValue> &args) const
{
    QList<TaskPtr> tasks;
    const bool ok = readTasks(sql, args, "results != nil", kReadCategory, withPrefix(kQueryTasksPrefix), tasks);
    // Rows read before a failure are dropped, so a caller never takes part of a result for the
    // whole. An empty list can therefore mean a failure or no match; queryTasksOrNone tells them
    // apart.
    return ok ? tasks : QList<TaskPtr>();
}

std::optional<QList<TaskPtr>> QVDBTask::queryTasksOrNone(const QString &sql) const
{
    QList<TaskPtr> tasks;
    if (!readTasks(sql, {}, "results != nil", kReadCategory, withPrefix(kQueryTasksPrefix), tasks))
        return std::nullopt;
    return tasks;
}

qint64 QVDBTask::queryIntegerValue(const QString &sql, const QList<QVSQLValue> &args) const
{
    // Read at 32 bits, which suits counts and flags. Wider columns such as zpos go through
    // queryLonglongValue.
    qint32 value = 0;
    bool first = true;
    const bool ok = runQuery(sql, args, "resultSet != nil", kReadCategory, withPrefix(kQueryIntegerPrefix),
                             [&](const QVResultSet &row) {
                                 // The callback runs for every row, but the first one decides and
                                 // the rest are passed over.
                                 if (first)
                                     value = row.intForColumnIndex(0);
                                 first = false;
                             });
    // A query without rows also answers 0, so the caller cannot tell 0 from no row or from a
    // failure.
    return ok ? qint64(value) : 0;
}

qint64 QVDBTask::queryLonglongValue(const QString &sql, const QList<QVSQLValue> &args) const
{
    return m_table.queryLonglongValue(sql, args);
}

// Three answers: true, false, and none for a failed query. The difference matters to save, which
// hands the answer to upsert: a failure read as "no row" would lead to an insert beside an
// existing row.
std::optional<bool> QVDBTask::existence(const QString &uuid, const QString &repeatNo) const
{
    bool found = false;
    const auto readRow = [&](const QVResultSet &) { found = true; };
    // Asked before every save: the statements and their reports are made once. The first
    // matching row answers; the rows are not counted.
    static const QString taskSql =
        QStringLiteral("select 1 from ztask where zuuid=? and (zrepeatno is null or zrepeatno = '') limit 1");
    // An instance is matched by its exact number, while the task itself may hold null or an empty
    // text there, hence the two forms of condition used throughout this table.
    static const QString instanceSql = QStringLiteral("select 1 from ztask where zuuid=? and zrepeatno=? limit 1");
    static const QVDBReport taskReport{kReadCategory, withPrefix(kQueryIntegerPrefix), taskSql};
    static const QVDBReport instanceReport{kReadCategory, withPrefix(kQueryIntegerPrefix), instanceSql};
    // A blank number asks for the task itself, not for any row of that uuid, so instances alone do
    // not make the task exist.
    const bool ok = isBlank(repeatNo)
                        ? m_table.query(taskSql, {uuid}, "resultSet != nil", taskReport, readRow)
                        : m_table.query(instanceSql, {uuid, repeatNo}, "resultSet != nil", instanceReport, readRow);
    if (!ok)
        return std::nullopt;
    return found;
}

bool QVDBTask::isExisted(const QString &uuid, const QString &repeatNo) const
{
    if (isEmptyString(uuid)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    // A failed query counts as not existing here; code that must know the difference uses
    // existence.
    return existence(uuid, repeatNo).value_or(false);
}

qint64 QVDBTask::positionForTask(const QString &uuid, const QString &repeatNo) const
{
    if (isEmptyString(uuid)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return 0;
    }
    // The uuid alone would match the task and all its instances, so the repeat condition is needed
    // in both forms to read the right row's position.
    if (!isBlank(repeatNo))
        return queryLonglongValue(QStringLiteral("select zpos from ztask where zuuid = ? and zrepeatno = ?"),
                                  {uuid, repeatNo});
    return queryLonglongValue(
        QStringLiteral("select zpos from ztask where zuuid = ? and (zrepeatno is null or zrepeatno = '')"), {uuid});
}

// ---- Writing -----------------------------------------------------------------------------------

bool QVDBTask::save(const TaskPtr &task, bool fromServer) const
{
    if (!QVLogProcessError(task != nil))
        return false;
    // Decides further down which row is meant: the instance with this repeat number or the task
    // itself.
    const bool isRepeatInstance = task->isRepeatInstance();
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    // Without a uuid there is no key to find the row by, so the save is refused before anything is
    // written.
    if (isEmptyString(task->uuid())) {
        QVLogWarning(QStringLiteral("savint task without uuid"));
        return false;
    }
    const QString operation = QStringLiteral("-[QVDBTask save:fromServer:]");
    QVDBReport report = QVDBReport::ofOperation(kWriteCategory, operation);
    // The description is handed over as a function, so it need not be built for a save that
    // succeeds. It refers to the local task parameter, so the report must not be kept beyond this
    // call.
    report.notesWhenReported = [&task] { return task->description(); };
    // Two routes: this one writes the changed columns of a local save, the one below the whole
    // row. The key fields are passed along because a changed uuid or repeat number means another
    // row.
    if (QVWritesChangedFields(*task, fromServer, kTaskKeyFields)) {
        const json parameters = sqlParametersDictionaryOfTask(task, false);
        // Copies of the key, so that reread does not depend on the task object it is about to
        // overwrite.
        const QString uuid = task->uuid();
        const QString repeatNo = task->repeatNo();
        // Replaces the contents of the caller's task object with the stored row, so others holding
        // the same pointer see the new state. It answers false when the row cannot be found and
        // then leaves the task untouched.
        const auto reread = [&] {
            const TaskPtr stored = findSingle(uuid, repeatNo);
            if (!stored)
                return false;
            // What the task holds beyond its row stays as it is.
            const bool observed = task->hasKVObserver();
            const bool detailUnloaded = task->detailDataUnloaded();
            // TaskColumns does not read ZPROJECT_ACTIVE, so a task built by taskFromRow does not
            // carry this value and it has to be taken over from the old object.
            const bool projectActive = task->isProjectActive();
            const qint64 contextPosition = task->contextPosition();
            const QString group = task->comparableGroupName();
            const QString subgroup = task->comparableSubgroupName();
            // Comes before the overwrite, while the task still holds the state that a rollback has
            // to bring back.
            QVRestoreOnRollback(task);
            *task = *stored;
            if (observed)
                task->addSelfObservers();
            task->setDetailDataUnloaded(detailUnloaded);
            task->setContextPosition(contextPosition);
            task->setComparableGroupName(group);
            task->setComparableSubgroupName(subgroup);
            task->setIsProjectActive(projectActive);
            // Marked again after the setters above, which put back values and do not stand for
            // edits to be saved.
            task->markReadFromStore();
            return true;
        };
        // The condition uses named parameters that the dictionary already holds, so the key's
        // values need no binding of their own.
        const QString row = isRepeatInstance ? QStringLiteral("ZUUID=:ZUUID and ZREPEATNO=:ZREPEATNO")
                                             : QStringLiteral("ZUUID=:ZUUID and (zrepeatno is null or zrepeatno = '')");
        return m_table.saveChangedColumns(parameters, QVChangedColumns(*task, kTaskFields), row,
                                          QVSaveNeedsLiveRow(*task), reread, report);
    }
    // The first function tells whether the row exists, the second writes it as an insert or an
    // update accordingly.
    const bool stored = m_table.upsert([&] { return existence(task->uuid(), task->repeatNo()); },
                                       [&](bool existed, QVSQLError &error) {
                                           // Must come before TaskRowValues, which copies the JSON
                                           // texts when it is made.
                                           task->updateJsonString();
                                           TaskRowValues row(*task, fromServer);
                                           // A row not found is inserted, whether task or
                                           // instance. For an existing row the instance form also
                                           // compares the repeat number, so saving one instance
                                           // does not overwrite its siblings.
                                           const TaskRowValues::Kind kind = !existed          ? TaskRowValues::Insert
                                                                            : isRepeatInstance ? TaskRowValues::UpdateInstance
                                                                                               : TaskRowValues::UpdateTask;
                                           // The row object lives until the call has returned,
                                           // which the span of arguments depends on.
                                           return m_table.runWithValues(row.statement(kind), row.arguments(kind), error);
                                       },
                                       report);
    return stored;
}

bool QVDBTask::destroy(const TaskPtr &task) const
{
    if (!QVLogProcessError(task != nil))
        return false;
    const ReportText reportText = [&task](const QVSQLError &error) {
        return QStringLiteral("QVDBTask::destroy:%1, Err %2: %3")
            .arg(task->description(), QString::number(error.code), error.message);
    };
    // Deleting by uuid alone would take the task and its instances together; each branch removes
    // just the row of the given key.
    if (task->isRepeatInstance())
        return runUpdate(QStringLiteral("delete from ztask where zuuid=? and zrepeatno=?"),
                         {task->uuid(), task->repeatNo()}, reportText);
    return runUpdate(QStringLiteral("delete from ztask where zuuid=? and (zrepeatno is null or zrepeatno = '')"),
                     {task->uuid()}, reportText);
}

bool QVDBTask::archiveCompleted() const
{
    // One moment is used for both columns, so the archived and updated times of a row agree
    // exactly.
    const QVDate now = QVDate::now();
    return runUpdate(QStringLiteral("update ztask set zarchived=?, zupdated=? where zarchived is null and zcompleted is "
                                    "not null and zdeleted is null and ztrashed is null and zhidden is null"),
                     {now, now}, withPrefix(QStringLiteral("QVDBTask::archiveCompleted, Err ")));
}

bool QVDBTask::clearTrashed() const
{
    const QVDate now = QVDate::now();
    // A soft deletion: the rows stay with their deleted time set. The archived time is not tested,
    // so a trashed task that is also archived is included.
    return runUpdate(QStringLiteral("update ztask set zdeleted=?, zupdated=? where zdeleted is null and ztrashed not "
                                    "null and zhidden is null"),
                     {now, now}, withPrefix(QStringLiteral("QVDBTask::clearTrashed, Err ")));
}

bool QVDBTask::markArchived(const QList<TaskPtr> &tasks, const QVDate &time) const
{
    return markStamp(tasks, "zarchived", time);
}

bool QVDBTask::markDeleted(const QList<TaskPtr> &tasks, const QVDate &time) const
{
    return markStamp(tasks, "zdeleted", time);
}

// The column name goes into the text because SQLite cannot bind names; it must stay a literal from
// this code, as with the two callers above. The values are bound.
bool QVDBTask::markStamp(const QList<TaskPtr> &tasks, const char *column, const QVDate &time) const
{
    const QString sql = QStringLiteral("update ztask set %1=?, zupdated=? where zuuid=? and ifnull(zrepeatno, '')=?")
                            .arg(QLatin1String(column));
    for (const TaskPtr &task : tasks) {
        // The condition turns a null number in the row into an empty text, so the bound value must
        // be an empty text too: comparing with SQL NULL matches no row.
        const QString repeatNo = task->repeatNo().isNull() ? QStringLiteral("") : task->repeatNo();
        // Stops at the first failure. Tasks stamped before it are not undone here, so a caller
        // that needs all or nothing opens a transaction around the call.
        if (!runUpdate(sql, {time, time, task->uuid(), repeatNo},
                       withPrefix(QStringLiteral("QVDBTask::markStamp, Err ")), task->description()))
            return false;
    }
    return true;
}

namespace {
// An instance nobody acted on: open in every state, and written last when it was made (the upkeep
// makes and remakes an instance with one moment for both; any change of the user's stamps it again).
const QString kUntouchedInstance = QStringLiteral(
    "zcompleted is null and ztrashed is null and zarchived is null and zhidden is null and zdeleted is null and "
    "zcreated is not null and zcreated = zupdated");
} // namespace

// Removes the untouched future instances of a repeating task and answers them as they were before.
// None means that nothing was removed, while an empty list means that no instance matched.
std::optional<QList<TaskPtr>> QVDBTask::destroyVirtualTask(const QString &uuid, const QString &keptRepeatNo,
                                                           const QVDate &now) const
{
    if (isEmptyString(uuid))
        return std::nullopt;
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return std::nullopt;
    const ReportText reportText = withPrefix(QStringLiteral("-[QVDBTask destroyVirtualTask:], Err "));
    // Instances starting before this moment, today's included, do not match and stay.
    const QVDate tomorrow = QVDate::tomorrow();

    // One transaction, so the answered tasks are exactly the removed rows.
    QVDBTransaction transaction(*db);
    if (!transaction.isActive()) {
        // Fetched at once, before another call on the connection can replace its last error.
        const QVSQLError error = SQLiteManager::connectionError(*db);
        const bool bRetCode = false;
        QVLogProcessError(bRetCode);
        if (error.isSQLiteError())
            QVReportLog(kWriteCategory, reportText(error), uuid);
        return std::nullopt;
    }
    // Every instance has a number, so none is kept for an empty one.
    const QString kept = keptRepeatNo.isNull() ? QStringLiteral("") : keptRepeatNo;
    // Shared by the three statements below, so they pick by the same rule; its parameters are
    // uuid, tomorrow and kept, in that order. The length test leaves out the task itself, whose
    // number is null or empty. With kept as an empty text the inequality holds for every instance,
    // whereas a null would match none.
    const QString rows = QStringLiteral("zuuid=? and length(zrepeatno) > 0 and zstartat >= ? and zrepeatno <> ? and ")
                         + kUntouchedInstance;
    QList<TaskPtr> removed;
    // The read has to come first: once the next statement sets the deleted time, the rows no
    // longer meet the condition.
    bool bRetCode = readTasks(QStringLiteral("select * from ztask where ") + rows, {uuid, tomorrow, kept}, "bRetCode",
                              kWriteCategory, reportText, removed);
    // The service's copy goes with a deletion the caller queues (the row keeps one moment for its
    // made, changed and deleted stamps: the upkeep may make it again); a row it never received
    // goes now.
    if (bRetCode)
        bRetCode = runUpdate(QStringLiteral("update ztask set zdeleted=?, zupdated=?, zcreated=? where %1 and "
                                            "ifnull(zusn, 0) > 0")
                                 .arg(rows),
                             {now, now, now, uuid, tomorrow, kept}, reportText, uuid);
    // Takes the rows whose sequence number is null or 0, which the update above passed over, so
    // the two statements never touch the same row.
    if (bRetCode)
        bRetCode = runUpdate(QStringLiteral("delete from ztask where %1 and ifnull(zusn, 0) = 0").arg(rows),
                             {uuid, tomorrow, kept}, reportText, uuid);
    // A failure in any of the three steps undoes the earlier ones and discards the list already
    // read.
    if (!bRetCode) {
        transaction.rollback();
        return std::nullopt;
    }
    // The list is answered only after the commit succeeds; until then the removal is not final.
    bRetCode = transaction.commit();
    if (!QVLogProcessError(bRetCode))
        return std::nullopt;
    return removed;
}

// Moves tasks from one id to another in the given column. Archived, deleted and hidden tasks keep
// the old id, while completed and trashed ones are moved. Names stored beside the id and the
// updated time are not changed. Both placeholders take the same column name, which must be a
// literal as in the callers below.
bool QVDBTask::updateReference(const char *column, const QString &oldId, const QString &newId) const
{
    return runUpdate(QStringLiteral("update ztask set %1=? where zarchived is null and zdeleted is null and zhidden is "
                                    "null and %1=?")
                         .arg(QLatin1String(column)),
                     {newId, oldId}, ReportText());
}

bool QVDBTask::updateContextId(const QString &oldId, const QString &newId) const
{
    return updateReference("zcontext_id", oldId, newId);
}

bool QVDBTask::updateProjectId(const QString &oldId, const QString &newId) const
{
    return updateReference("zproject_id", oldId, newId);
}

bool QVDBTask::updateGoalId(const QString &oldId, const QString &newId) const
{
    return updateReference("zgoal_id", oldId, newId);
}

bool QVDBTask::takeInServiceMedias(const QString &uuid, const QString &repeatNo, const QList<MediaPtr> &served) const
{
    // The condition folds a null repeat number into an empty text on both sides, so one statement
    // form serves the task itself and an instance.
    return m_table.takeInServiceMedias(QStringLiteral("zuuid=? and ifnull(zrepeatno, '')=?"),
                                       {uuid, repeatNo.isNull() ? QStringLiteral("") : repeatNo}, served,
                                       {kWriteCategory, withPrefix(QStringLiteral("QVDBTask::takeInServiceMedias, Err ")),
                                        uuid});
}

bool QVDBTask::updateUSNColumn(quint64 usn, const QString &uuid, const QString &repeatNo) const
{
    // Both branches write the sequence number alone and leave zupdated as it is, so recording it
    // does not make the row look edited.
    const ReportText reportText = withPrefix(QStringLiteral("QVDBTask::updateUSNColumn:withUUID:,Err "));
    if (!isBlank(repeatNo))
        return runUpdate(QStringLiteral("update ztask set zusn=? where zuuid=? and zrepeatno=?"), {usn, uuid, repeatNo},
                         reportText);
    return runUpdate(QStringLiteral("update ztask set zusn=? where zuuid=? and (zrepeatno is null or zrepeatno = '')"),
                     {usn, uuid}, reportText);
}
