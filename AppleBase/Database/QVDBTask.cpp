#include "QVDBTask.h"

#include "Assignment.h"
#include "QVDBTransaction.h"
#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const QString kTable = QStringLiteral("ztask");
const QString kKeyColumn = QStringLiteral("ZUUID");
const QString kWriteCategory = QStringLiteral("task");
const QString kReadCategory = QStringLiteral("database");

// The failure the connection reports for its last statement (a transaction that could not begin).
QVSQLError connectionError(SQLite::Database &db)
{
    QVSQLError error;
    error.code = db.getErrorCode();
    error.message = QString::fromUtf8(db.getErrorMsg());
    return error;
}

// "<prefix><code>: <message>", the form of most of the table's reports.
QString errorText(const QString &prefix, const QVSQLError &error)
{
    return QStringLiteral("%1%2: %3").arg(prefix, QString::number(error.code), error.message);
}

// The report text maker for a fixed prefix.
std::function<QString(const QVSQLError &)> withPrefix(const QString &prefix)
{
    return [prefix](const QVSQLError &error) { return errorText(prefix, error); };
}

const QString kQueryTasksPrefix = QStringLiteral("QVDB::queryTasks, Err ");
const QString kQueryIntegerPrefix = QStringLiteral("QVDBTask::QueryIntegerValue:Err ");

// Sets the task's fields from its row through the task's own setters, then builds the nested
// records from their JSON texts. The stored start and attribute are restored as stored: the edit
// rules of setStartAt (a dated Next, Someday or Inbox task becomes planned) and setProjectId (an
// Inbox task given a project becomes Next) would move a task to another box merely by reading it.
TaskPtr taskFromRow(const QVResultSet &row)
{
    auto task = std::make_shared<Task>();
    task->setTitle(row.stringForColumn("ZTITLE"));
    if (isEmptyString(task->title())) {
        QVLogAssert(QStringLiteral("Found a task with empty title in local database"));
        return nullptr;
    }
    task->setAllday(row.boolForColumn("ZALLDAY"));
    task->setNotes(row.stringForColumn("ZNOTES"));
    task->setSender(row.stringForColumn("ZSENDER"));
    task->setSenderEmail(row.stringForColumn("ZSENDER_EMAIL"));
    task->setRepeatNo(row.stringForColumn("ZREPEATNO"));

    task->setDeleted(row.dateForColumn("ZDELETED"));
    task->setEndAt(row.dateForColumn("ZENDAT"));
    task->setCreated(row.dateForColumn("ZCREATED"));
    task->setHidden(row.dateForColumn("ZHIDDEN"));
    task->setArchived(row.dateForColumn("ZARCHIVED"));
    task->setCompleted(row.dateForColumn("ZCOMPLETED"));
    task->setTrashed(row.dateForColumn("ZTRASHED"));
    task->setStoredStartAt(row.dateForColumn("ZSTARTAT"));
    task->setSentAt(row.dateForColumn("ZSENTAT"));
    task->setUpdated(row.dateForColumn("ZUPDATED"));

    // Read at full width: the entity keeps these as 64-bit numbers.
    task->setPriority(row.longLongIntForColumn("ZPRIORITY"));

    const QString remindersJson = row.stringForColumn("ZREMINDER");
    const QString repeaterJson = row.stringForColumn("ZREPEATER");
    const QString assignmentJson = row.stringForColumn("ZASSIGNMENT");
    const QString tagsJson = row.stringForColumn("ZTAGS");
    const QString localAttachmentsJson = row.stringForColumn("ZLOCAL_ATTACHMENTS");
    task->setRemindersJson(remindersJson);
    task->setRepeaterJson(repeaterJson);
    task->setAssignmentJson(assignmentJson);
    task->setTagsJson(tagsJson);
    task->setLocalAttachmentsJson(localAttachmentsJson);

    task->setNow(row.boolForColumn("ZNOW"));
    task->setUuid(row.stringForColumn("ZUUID"));
    task->setSentOrigin(row.stringForColumn("ZSENT_ORIGIN"));
    task->setSource(row.stringForColumn("zsource"));
    task->setFromSubtask(row.stringForColumn("zfrom_subtask"));

    task->setProjectId(row.stringForColumn("ZPROJECT_ID"));
    task->setGoalId(row.stringForColumn("ZGOAL_ID"));
    task->setGoalTitle(row.stringForColumn("ZGOAL_NAME"));
    task->setContextId(row.stringForColumn("ZCONTEXT_ID"));
    task->setContextTitle(row.stringForColumn("ZCONTEXT_NAME"));
    task->setStoredAttribute(taskAttrStrToEnum(row.stringForColumn("ZATTRIBUTE")));

    task->setPosition(row.longLongIntForColumn("ZPOS"));
    task->setEstimatedTime(quint64(row.longLongIntForColumn("ZESTIMATED_TIME")));
    task->setSpentTime(quint64(row.longLongIntForColumn("ZSPENT_TIME")));
    task->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));

    if (!isBlank(remindersJson))
        task->setReminders(remindersFromJsonString(remindersJson));
    if (!isBlank(repeaterJson))
        task->setRepeater(RepeaterV4::fromJsonString(repeaterJson));
    if (!isBlank(tagsJson))
        task->setTags(tagsFromJsonString(tagsJson));
    if (!isBlank(assignmentJson))
        task->setAssignment(Assignment::fromDictionary(parseJsonText(assignmentJson, "assignment")));
    if (!isBlank(localAttachmentsJson))
        task->setLocalAttachments(localAttachmentsFromJsonString(localAttachmentsJson));

    const QVSQLValue medias = row.objectForColumn("zmedias");
    if (medias.type() == QVSQLValue::Type::Text)
        task->setMedias(mediasFromJsonString(medias.toString()));
    return task;
}

} // namespace

// ---- Building blocks ---------------------------------------------------------------------------

json QVDBTask::sqlParametersDictionaryOfTask(const TaskPtr &task, bool fromServer) const
{
    json parameters = json::object();
    if (!task)
        return parameters;
    task->updateJsonString();
    if (fromServer)
        setSQLValue(parameters, "ZUSN", task->serialNo());
    else
        setSQLValue(parameters, "ZLOCAL_ATTACHMENTS", task->localAttachmentsJson());
    setSQLValue(parameters, "ZUUID", task->uuid());
    setSQLValue(parameters, "ZPOS", task->position());
    setSQLValue(parameters, "ZPRIORITY", task->priority());
    setSQLValue(parameters, "ZALLDAY", task->allday());
    setSQLValue(parameters, "ZATTRIBUTE", taskAttrEnumToStr(QVTaskAttribute(task->attribute())));
    setSQLValue(parameters, "ZREPEATNO", task->repeatNo());
    setSQLValue(parameters, "ZNOW", task->now());
    setSQLValue(parameters, "ZTITLE", task->title());
    setSQLValue(parameters, "ZNOTES", task->notes());
    setSQLValue(parameters, "ZCREATED", task->created());
    setSQLValue(parameters, "ZUPDATED", task->updated());
    setSQLValue(parameters, "ZCOMPLETED", task->completed());
    setSQLValue(parameters, "ZARCHIVED", task->archived());
    setSQLValue(parameters, "ZTRASHED", task->trashed());
    setSQLValue(parameters, "ZDELETED", task->deleted());
    setSQLValue(parameters, "ZHIDDEN", task->hidden());
    setSQLValue(parameters, "ZSTARTAT", task->startAt());
    setSQLValue(parameters, "ZENDAT", task->endAt());
    setSQLValue(parameters, "ZSENDER", task->sender());
    setSQLValue(parameters, "ZSENDER_EMAIL", task->senderEmail());
    setSQLValue(parameters, "ZSENTAT", task->sentAt());
    setSQLValue(parameters, "ZSENT_ORIGIN", task->sentOrigin());
    setSQLValue(parameters, "zsource", task->source());
    setSQLValue(parameters, "zfrom_subtask", task->fromSubtask());
    setSQLValue(parameters, "ZPROJECT_ID", task->projectId());
    setSQLValue(parameters, "ZPROJECT_NAME", task->projectTitle());
    setSQLValue(parameters, "ZPROJECT_ACTIVE", task->isProjectActive());
    setSQLValue(parameters, "ZCONTEXT_ID", task->contextId());
    setSQLValue(parameters, "ZCONTEXT_NAME", task->contextTitle());
    setSQLValue(parameters, "ZGOAL_ID", task->goalId());
    setSQLValue(parameters, "ZGOAL_NAME", task->goalTitle());
    setSQLValue(parameters, "ZREPEATER", task->repeaterJson());
    setSQLValue(parameters, "ZASSIGNMENT", task->assignmentJson());
    setSQLValue(parameters, "ZREMINDER", task->remindersJson());
    setSQLValue(parameters, "zmax_reminder_time", task->maxReminderTime());
    setSQLValue(parameters, "ZTAGS", task->tagsJson());
    setSQLValue(parameters, "ZESTIMATED_TIME", qint64(task->estimatedTime()));
    setSQLValue(parameters, "ZSPENT_TIME", qint64(task->spentTime()));
    const QString medias = mediasJsonString(task->medias());
    if (!medias.isNull())
        setSQLValue(parameters, "zmedias", medias);
    return parameters;
}

bool QVDBTask::runQuery(const QString &sql, const QList<QVSQLValue> &args, const char *failedCheck,
                        const QString &category, const ReportText &reportText,
                        const std::function<void(const QVResultSet &)> &eachRow) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    QVSQLError error;
    std::unique_ptr<QVResultSet> results = SQLiteManager::executeQuery(*db, sql, args, &error);
    bool bRetCode = results != nullptr;
    if (bRetCode) {
        while (results->next())
            eachRow(*results);
        error = results->error();
        bRetCode = !results->failed();
    }
    if (!QVLogCheck(bRetCode, QVLogCheckForm::ProcessError, failedCheck, __FILE__, __LINE__, Q_FUNC_INFO)) {
        if (error.isSQLiteError())
            QVReportLog(category, reportText(error), sql);
        return false;
    }
    return true;
}

bool QVDBTask::runUpdate(const QString &sql, const QList<QVSQLValue> &args, const ReportText &reportText,
                         const QString &notes) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    QVSQLError error;
    const bool bRetCode = SQLiteManager::executeUpdate(*db, sql, args, &error);
    if (!QVLogProcessError(bRetCode)) {
        if (error.isSQLiteError() && reportText)
            QVReportLog(kWriteCategory, reportText(error), notes);
        return false;
    }
    return true;
}

QList<TaskPtr> QVDBTask::queryTasks(const QString &sql, const QList<QVSQLValue> &args) const
{
    QList<TaskPtr> tasks;
    const bool ok = runQuery(sql, args, "results != nil", kReadCategory, withPrefix(kQueryTasksPrefix),
                             [&](const QVResultSet &row) {
                                 if (TaskPtr task = taskFromRow(row))
                                     tasks << task;
                             });
    return ok ? tasks : QList<TaskPtr>();
}

qint64 QVDBTask::queryIntegerValue(const QString &sql, const QList<QVSQLValue> &args) const
{
    qint32 value = 0;
    bool first = true;
    const bool ok = runQuery(sql, args, "resultSet != nil", kReadCategory, withPrefix(kQueryIntegerPrefix),
                             [&](const QVResultSet &row) {
                                 if (first)
                                     value = row.intForColumnIndex(0);
                                 first = false;
                             });
    return ok ? qint64(value) : 0;
}

qint64 QVDBTask::queryLonglongValue(const QString &sql, const QList<QVSQLValue> &args) const
{
    return m_table.queryLonglongValue(sql, args);
}

std::optional<bool> QVDBTask::existence(const QString &uuid, const QString &repeatNo) const
{
    std::optional<bool> found;
    const auto readCount = [&](const QVResultSet &row) {
        if (!found)
            found = row.intForColumnIndex(0) > 0;
    };
    const bool ok =
        isBlank(repeatNo)
            ? runQuery(QStringLiteral("select count(*) from ztask where zuuid=? and (zrepeatno is null or zrepeatno = '')"),
                       {uuid}, "resultSet != nil", kReadCategory, withPrefix(kQueryIntegerPrefix), readCount)
            : runQuery(QStringLiteral("select count(*) from ztask where zuuid=? and zrepeatno=?"), {uuid, repeatNo},
                       "resultSet != nil", kReadCategory, withPrefix(kQueryIntegerPrefix), readCount);
    if (!ok)
        return std::nullopt;
    return found.value_or(false);
}

bool QVDBTask::isExisted(const QString &uuid, const QString &repeatNo) const
{
    if (isEmptyString(uuid)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    return existence(uuid, repeatNo).value_or(false);
}

qint64 QVDBTask::positionForTask(const QString &uuid, const QString &repeatNo) const
{
    if (isEmptyString(uuid)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return 0;
    }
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
    const bool isRepeatInstance = task->isRepeatInstance();
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    if (isEmptyString(task->uuid())) {
        QVLogWarning(QStringLiteral("savint task without uuid"));
        return false;
    }
    const QString operation = QStringLiteral("-[QVDBTask save:fromServer:]");
    const auto report = [&](const QVSQLError &error) {
        if (error.isSQLiteError())
            QVReportLog(kWriteCategory,
                        QStringLiteral("%1, %2, %3").arg(operation, QString::number(error.code), error.message),
                        task->description());
    };

    // The existence test and the write see the same table: a row added in between by another
    // connection would otherwise be inserted twice.
    QVDBTransaction transaction(*db);
    if (!transaction.isActive()) {
        const QVSQLError error = connectionError(*db);
        const bool bRetCode = false;
        QVLogProcessError(bRetCode);
        report(error);
        return false;
    }
    // A failed existence test must not be taken for "absent": that would insert a second row.
    const std::optional<bool> existed = existence(task->uuid(), task->repeatNo());
    if (!existed) {
        transaction.rollback();
        return false;
    }

    json parameters = sqlParametersDictionaryOfTask(task, fromServer);
    QString sql;
    if (*existed) {
        sql = SQLiteManager::sqlForUpdateOfTaskWithTablename(kTable, parameters, kKeyColumn, isRepeatInstance);
        if (!isRepeatInstance)
            parameters.erase("ZREPEATNO");   // the statement of the task itself names no ZREPEATNO
    } else {
        sql = SQLiteManager::sqlForInsertOfTable(kTable, parameters);
    }
    QVSQLError error;
    bool bRetCode = !sql.isNull() && SQLiteManager::executeUpdateWithParameterDictionary(*db, sql, parameters, &error);
    if (!QVLogProcessError(bRetCode)) {
        report(error);
        transaction.rollback();
        return false;
    }
    bRetCode = transaction.commit();
    return QVLogProcessError(bRetCode);
}

bool QVDBTask::destroy(const TaskPtr &task) const
{
    if (!QVLogProcessError(task != nil))
        return false;
    const ReportText reportText = [&task](const QVSQLError &error) {
        return QStringLiteral("QVDBTask::destroy:%1, Err %2: %3")
            .arg(task->description(), QString::number(error.code), error.message);
    };
    if (task->isRepeatInstance())
        return runUpdate(QStringLiteral("delete from ztask where zuuid=? and zrepeatno=?"),
                         {task->uuid(), task->repeatNo()}, reportText);
    return runUpdate(QStringLiteral("delete from ztask where zuuid=? and (zrepeatno is null or zrepeatno = '')"),
                     {task->uuid()}, reportText);
}

bool QVDBTask::archiveCompleted() const
{
    const QVDate now = QVDate::now();
    return runUpdate(QStringLiteral("update ztask set zarchived=?, zupdated=? where zarchived is null and zcompleted is "
                                    "not null and zdeleted is null and ztrashed is null and zhidden is null"),
                     {now, now}, withPrefix(QStringLiteral("QVDBTask::archiveCompleted, Err ")));
}

bool QVDBTask::clearTrashed() const
{
    const QVDate now = QVDate::now();
    return runUpdate(QStringLiteral("update ztask set zdeleted=?, zupdated=? where zdeleted is null and ztrashed not "
                                    "null and zhidden is null"),
                     {now, now}, withPrefix(QStringLiteral("QVDBTask::clearTrashed, Err ")));
}

std::optional<QList<TaskPtr>> QVDBTask::destroyVirtualTask(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return std::nullopt;
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return std::nullopt;
    const ReportText reportText = withPrefix(QStringLiteral("-[QVDBTask destroyVirtualTask:], Err "));
    const QVDate tomorrow = QVDate::tomorrow();

    // One transaction, so the answered tasks are exactly the deleted rows.
    QVDBTransaction transaction(*db);
    if (!transaction.isActive()) {
        const QVSQLError error = connectionError(*db);
        const bool bRetCode = false;
        QVLogProcessError(bRetCode);
        if (error.isSQLiteError())
            QVReportLog(kWriteCategory, reportText(error), uuid);
        return std::nullopt;
    }
    QList<TaskPtr> removed;
    bool bRetCode = runQuery(
        QStringLiteral("select * from ztask where zuuid=? and length(zrepeatno) > 0 and zstartat >= ?"), {uuid, tomorrow},
        "bRetCode", kWriteCategory, reportText, [&](const QVResultSet &row) {
            if (TaskPtr task = taskFromRow(row))
                removed << task;
        });
    if (bRetCode)
        bRetCode = runUpdate(QStringLiteral("delete from ztask where zuuid=? and length(zrepeatno) > 0 and zstartat >= ?"),
                             {uuid, tomorrow}, reportText, uuid);
    if (!bRetCode) {
        transaction.rollback();
        return std::nullopt;
    }
    bRetCode = transaction.commit();
    if (!QVLogProcessError(bRetCode))
        return std::nullopt;
    return removed;
}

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

bool QVDBTask::updateUSNColumn(quint64 usn, const QString &uuid, const QString &repeatNo) const
{
    const ReportText reportText = withPrefix(QStringLiteral("QVDBTask::updateUSNColumn:withUUID:,Err "));
    if (!isBlank(repeatNo))
        return runUpdate(QStringLiteral("update ztask set zusn=? where zuuid=? and zrepeatno=?"), {usn, uuid, repeatNo},
                         reportText);
    return runUpdate(QStringLiteral("update ztask set zusn=? where zuuid=? and (zrepeatno is null or zrepeatno = '')"),
                     {usn, uuid}, reportText);
}
