/*
 * Moves subtasks between their table rows and SubTask objects. Reads pass through querySubTasks,
 * which builds an object from each row and marks it as read from the store; a later local save
 * looks at that mark to decide whether the changed columns are enough. Saving hands the table
 * access object a dictionary of column values, the map from fields to columns and a way to read
 * the row again. The reader of the older database stands apart: it works on the connection it is
 * given and leaves its objects unmarked.
 */
#include "QVDBSubtask.h"

#include "QVLegacyRows.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

namespace {

// Builds the object of one row of the current table. The columns are read by name, so the query
// has to select all of them, as the "select *" statements here do.
SubTaskPtr subtaskFromRow(const QVResultSet &row)
{
    auto subtask = std::make_shared<SubTask>();
    subtask->setUuid(row.stringForColumn("ZUUID"));
    subtask->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    subtask->setPosition(row.longLongIntForColumn("ZPOS"));
    subtask->setCreated(row.dateForColumn("ZCREATED"));
    subtask->setUpdated(row.dateForColumn("ZUPDATED"));
    subtask->setDeleted(row.dateForColumn("ZDELETED"));
    subtask->setCompleted(row.dateForColumn("ZCOMPLETED"));
    subtask->setArchived(row.dateForColumn("ZARCHIVED"));
    subtask->setHidden(row.dateForColumn("ZHIDDEN"));
    subtask->setTitle(row.stringForColumn("ZTITLE"));
    subtask->setTaskId(row.stringForColumn("ZTASK_ID"));
    subtask->setRepeatNo(row.stringForColumn("ZREPEATNO"));
    // An object with this mark is saved locally by its changed columns alone, unless a key field
    // changed (see QVWritesChangedFields).
    subtask->markReadFromStore();
    return subtask;
}

// Tells a partial save which columns a changed field writes, beside the common ones in
// QVChangedColumns. Task uuid and repeat number name a task instance only together, so a change of
// either writes both columns.
const QVFieldColumns kSubtaskFields[] = {{SubTask::FieldTitle, {"ZTITLE"}},
                                         {SubTask::FieldHidden, {"ZHIDDEN"}},
                                         {SubTask::FieldTaskId, {"ZTASK_ID", "ZREPEATNO"}},
                                         {SubTask::FieldRepeatNo, {"ZTASK_ID", "ZREPEATNO"}}};

// The older database's row; its table may lack ZPOS, ZARCHIVED and ZHIDDEN.
SubTaskPtr subtaskFromLegacyRow(const QVResultSet &row)
{
    // A column the result lacks has a negative index; the optional columns are tested this way
    // before they are read.
    const auto has = [&row](const char *column) { return row.columnIndexForName(column) >= 0; };
    auto subtask = std::make_shared<SubTask>();
    if (has("ZVERSION"))
        subtask->setSpecVersion(row.longLongIntForColumn("ZVERSION"));
    // The older table keeps the uuid under ZREMOTEID; it becomes the ZUUID key when the object is
    // saved.
    subtask->setUuid(row.stringForColumn("ZREMOTEID"));
    subtask->setTaskId(row.stringForColumn("ZTASK_ID"));
    subtask->setRepeatNo(row.stringForColumn("ZREPEATNO"));
    subtask->setTitle(row.stringForColumn("ZTITLE"));
    if (has("ZPOS"))
        subtask->setPosition(row.longLongIntForColumn("ZPOS"));
    subtask->setDeleted(row.dateForColumn("ZDELETED"));
    subtask->setCreated(row.dateForColumn("ZCREATED"));
    subtask->setCompleted(row.dateForColumn("ZCOMPLETED"));
    subtask->setUpdated(row.dateForColumn("ZUPDATED"));
    if (has("ZARCHIVED"))
        subtask->setArchived(row.dateForColumn("ZARCHIVED"));
    if (has("ZHIDDEN"))
        subtask->setHidden(row.dateForColumn("ZHIDDEN"));
    // Returned without the mark of a stored row, since the row it came from is in another
    // database: a partial update would look for a row that the user's database need not have.
    return subtask;
}

} // namespace

bool QVDBSubtask::save(const SubTaskPtr &subtask, bool fromServer) const
{
    if (!QVLogProcessError(subtask != nil))
        return false;
    const QString uuid = subtask->uuid();
    // The dictionary is always the full one; a partial save picks its columns from it and binds
    // the key from it too. The uuid was copied beforehand, so the reread looks for the same row
    // whatever happens to the object in between.
    return m_table.saveEntity(uuid, subtask, fromServer, sqlParametersDictionaryOfSubtask(*subtask, fromServer),
                              kSubtaskFields,
                              QVDBTableAccess::rereadInto<SubTask>(subtask, [&] { return findById(uuid); }),
                              QStringLiteral("-[QVDBSubtask save:fromServer:]"), subtask->description());
}

// Removes the row itself, not just its live state; an empty uuid is refused by the table access
// object.
bool QVDBSubtask::destroy(const SubTaskPtr &subtask) const
{
    if (!QVLogProcessError(subtask != nil))
        return false;
    return m_table.destroy(subtask->uuid(), QStringLiteral("-[QVDBSubtask destroy:]"), subtask->description());
}

bool QVDBSubtask::isIdExist(const QString &uuid) const
{
    return m_table.exists(uuid);
}

QList<SubTaskPtr> QVDBSubtask::findByTaskId(const QString &taskId, const QString &repeatNo) const
{
    if (taskId.isEmpty())
        return {};
    if (!repeatNo.isEmpty())
        return querySubTasks(QStringLiteral("select * from ZSUBTASK where ZTASK_ID=? and ZREPEATNO=? and zdeleted is "
                                            "null order by zpos asc, zcreated asc"),
                             {taskId, repeatNo});
    // The task's own subtasks need a statement of their own: in SQL "ZREPEATNO = ''" is not true
    // for NULL, so rows holding NULL would be missed by the one above.
    return querySubTasks(QStringLiteral("select * from ZSUBTASK where ZTASK_ID=? and (ZREPEATNO is null or ZREPEATNO "
                                        "= '') and zdeleted is null order by zpos asc, zcreated asc"),
                         {taskId});
}

// Uses the same conditions as findByTaskId, so that the count equals the length of that list;
// change both together.
qint64 QVDBSubtask::countOfSubTasksInTask(const QString &taskId, const QString &repeatNo) const
{
    if (taskId.isEmpty())
        return 0;
    if (!repeatNo.isEmpty())
        return m_table.queryLonglongValue(
            QStringLiteral("select count(*) from ZSUBTASK where ZTASK_ID=? and ZREPEATNO=? and zdeleted is null"),
            {taskId, repeatNo});
    return m_table.queryLonglongValue(QStringLiteral("select count(*) from ZSUBTASK where ZTASK_ID=? and (ZREPEATNO "
                                                     "is null or ZREPEATNO = '') and zdeleted is null"),
                                      {taskId});
}

SubTaskPtr QVDBSubtask::findById(const QString &uuid) const
{
    if (uuid.isEmpty())
        return nullptr;
    const QList<SubTaskPtr> subtasks = querySubTasks(QStringLiteral("select * from zsubtask where zuuid=?"), {uuid});
    // Two rows of one uuid give null too, rather than an arbitrary one of them.
    return subtasks.size() == 1 ? subtasks.first() : nullptr;
}

qint64 QVDBSubtask::positionForSubtask(const QString &uuid) const
{
    if (uuid.isEmpty()) {
        QVLogAssert(QStringLiteral("Empty uuid"));
        return 0;
    }
    // A missing row and a failed query also read as 0, so 0 does not prove that a row is stored at
    // that position.
    return m_table.queryLonglongValue(QStringLiteral("select zpos from zsubtask where zuuid=?"), {uuid});
}

// Both bounds are included: of rows at 1, 2 and 3, the range 2 to 3 gives two. A min above max
// gives none.
QList<SubTaskPtr> QVDBSubtask::findSubtasksWithPositionBetweenMin(qint64 min, qint64 max) const
{
    return querySubTasks(QStringLiteral("select * from ZSUBTASK where ZPOS>=? and ZPOS<=? order by zpos asc, "
                                        "zcreated asc"),
                         {min, max});
}

SubTaskPtr QVDBSubtask::findSubTask(const QString &uuid, SQLite::Database &db1_0, bool *failed)
{
    const QString sql = QStringLiteral("select * from zsubtask where zremoteid=?");
    const QVDBReport report = QVDBReport::ofOperation(QStringLiteral("subtask"),
                                                      QStringLiteral("+[QVDBSubtask findSubTask:inDB1_0:]"), sql);
    SubTaskPtr found;
    // Each matching row overwrites the one before. When the query fails after some rows, what was
    // found so far is dropped and null returned.
    if (!legacyQuery(db1_0, sql, {uuid}, failed, [&](const QVResultSet &row) { found = subtaskFromLegacyRow(row); },
                     report))
        return nullptr;
    return found;
}

nlohmann::json QVDBSubtask::sqlParametersDictionaryOfSubtask(const SubTask &subtask, bool fromServer) const
{
    nlohmann::json parameters = nlohmann::json::object();
    // Needed even when only other columns are written, because the update's condition binds :ZUUID
    // from this dictionary.
    setSQLValue(parameters, "ZUUID", subtask.uuid());
    // A column left out here is not written, so a local save keeps the sequence number stored with
    // the last copy from the server.
    if (fromServer)
        setSQLValue(parameters, "ZUSN", subtask.serialNo());
    setSQLValue(parameters, "ZPOS", subtask.position());
    setSQLValue(parameters, "ZCREATED", subtask.created());
    setSQLValue(parameters, "ZUPDATED", subtask.updated());
    setSQLValue(parameters, "ZDELETED", subtask.deleted());
    setSQLValue(parameters, "ZCOMPLETED", subtask.completed());
    setSQLValue(parameters, "ZARCHIVED", subtask.archived());
    setSQLValue(parameters, "ZHIDDEN", subtask.hidden());
    setSQLValue(parameters, "ZTITLE", subtask.title());
    setSQLValue(parameters, "ZTASK_ID", subtask.taskId());
    setSQLValue(parameters, "ZREPEATNO", subtask.repeatNo());
    return parameters;
}

QList<SubTaskPtr> QVDBSubtask::querySubTasks(const QString &sql, const QList<QVSQLValue> &args) const
{
    // A failed query becomes an empty list here, which callers cannot tell from no match.
    return m_table.queryObjects<SubTask>(sql, args, subtaskFromRow).value_or(QList<SubTaskPtr>());
}
