/*
 * Moves task comments between ztaskcomment rows and TaskComment objects. Writes go through
 * m_table: save hands it the column values, the table tying fields to columns, and a callback that
 * reads the row back through findById. Reads of the user's database share queryComments and
 * commentFromRow, while findTaskComment works on a connection given by its caller and maps the
 * differently named columns of the older table itself.
 */
#include "QVDBTaskComment.h"

#include "QVLegacyRows.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

namespace {

TaskCommentPtr commentFromRow(const QVResultSet &row)
{
    auto comment = std::make_shared<TaskComment>();
    comment->setUuid(row.stringForColumn("ZUUID"));
    comment->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    comment->setCreated(row.dateForColumn("ZCREATED"));
    comment->setUpdated(row.dateForColumn("ZUPDATED"));
    comment->setDeleted(row.dateForColumn("ZDELETED"));
    comment->setArchived(row.dateForColumn("ZARCHIVED"));
    comment->setHidden(row.dateForColumn("ZHIDDEN"));
    comment->setContent(row.stringForColumn("ZCONTENT"));
    comment->setTaskId(row.stringForColumn("ZTASK_ID"));
    comment->setRepeatNo(row.stringForColumn("ZREPEATNO"));
    comment->setAuthor(row.stringForColumn("ZAUTHOR"));
    comment->setAuthorEmail(row.stringForColumn("ZAUTHOR_EMAIL"));
    // Comes after the setters, once the object holds the row's values. commentFromLegacyRow has no
    // such call, so a comment from the older database is not marked as read from the store.
    comment->markReadFromStore();
    return comment;
}

// Ties each field to the columns that carry it. Task id and repeat number both list the same two
// columns because only the pair identifies the task instance; author and author e-mail are paired
// in the same way. A new content field needs an entry here as well as lines in commentFromRow and
// sqlParametersDictionaryOfComment.
const QVFieldColumns kCommentFields[] = {{TaskComment::FieldContent, {"ZCONTENT"}},
                                         {TaskComment::FieldHidden, {"ZHIDDEN"}},
                                         {TaskComment::FieldTaskId, {"ZTASK_ID", "ZREPEATNO"}},
                                         {TaskComment::FieldRepeatNo, {"ZTASK_ID", "ZREPEATNO"}},
                                         {TaskComment::FieldAuthor, {"ZAUTHOR", "ZAUTHOR_EMAIL"}},
                                         {TaskComment::FieldAuthorEmail, {"ZAUTHOR", "ZAUTHOR_EMAIL"}}};

// The older database's row; a table made by its schema upgrade has no ZHIDDEN.
TaskCommentPtr commentFromLegacyRow(const QVResultSet &row)
{
    // Sequence number, archived date and author e-mail are not read here, so they keep the values
    // of a newly made TaskComment.
    auto comment = std::make_shared<TaskComment>();
    comment->setUuid(row.stringForColumn("ZREMOTEID"));
    comment->setTaskId(row.stringForColumn("ZTASK_ID"));
    comment->setRepeatNo(row.stringForColumn("ZREPEATNO"));
    comment->setContent(row.stringForColumn("ZCONTENT"));
    comment->setAuthor(row.stringForColumn("ZUSER_ID"));
    comment->setDeleted(row.dateForColumn("ZDELETED"));
    comment->setCreated(row.dateForColumn("ZCREATED"));
    comment->setUpdated(row.dateForColumn("ZUPDATED"));
    // The column is looked up first because the table may lack it; a negative index leaves the
    // hidden date unset.
    if (row.columnIndexForName("ZHIDDEN") >= 0)
        comment->setHidden(row.dateForColumn("ZHIDDEN"));
    return comment;
}

} // namespace

bool QVDBTaskComment::save(const TaskCommentPtr &comment, bool fromServer) const
{
    // QVLogProcessError gives the condition back, so a null comment is logged and refused here,
    // before the lines below dereference it.
    if (!QVLogProcessError(comment != nil))
        return false;
    // The callback below captures this local by reference, so it may only be run while save is
    // still executing, not stored for later.
    const QString uuid = comment->uuid();
    return m_table.saveEntity(uuid, comment, fromServer, sqlParametersDictionaryOfComment(*comment, fromServer),
                              kCommentFields,
                              QVDBTableAccess::rereadInto<TaskComment>(comment, [&] { return findById(uuid); }),
                              QStringLiteral("-[QVDBTaskComment save:fromServer:]"), comment->description());
}

bool QVDBTaskComment::destroy(const TaskCommentPtr &comment) const
{
    if (!QVLogProcessError(comment != nil))
        return false;
    return m_table.destroy(comment->uuid(), QStringLiteral("-[QVDBTaskComment destroy:]"),
                           QStringLiteral("QVDBTaskComment::destroy(%1)").arg(comment->description()));
}

bool QVDBTaskComment::isIdExist(const QString &uuid) const
{
    return m_table.exists(uuid);
}

QList<TaskCommentPtr> QVDBTaskComment::findByTaskId(const QString &taskId, const QString &repeatNo) const
{
    // Two statements are needed because "ZREPEATNO=?" is never true for NULL. A repeat number such
    // as "20240105" finds only that day's comments; an empty one finds the rows holding NULL or
    // '', which are the comments of the task itself.
    if (taskId.isEmpty())
        return {};
    if (!repeatNo.isEmpty())
        return queryComments(
            QStringLiteral("select * from ZTASKCOMMENT where ZTASK_ID=? and ZREPEATNO=? order by zcreated asc"),
            {taskId, repeatNo});
    return queryComments(QStringLiteral("select * from ZTASKCOMMENT where ZTASK_ID=? and (ZREPEATNO is null or "
                                        "ZREPEATNO = '') order by zcreated asc"),
                         {taskId});
}

TaskCommentPtr QVDBTaskComment::findById(const QString &uuid) const
{
    if (uuid.isEmpty())
        return nullptr;
    const QList<TaskCommentPtr> comments =
        queryComments(QStringLiteral("select * from ztaskcomment where zuuid=?"), {uuid});
    return comments.isEmpty() ? nullptr : comments.first();
}

TaskCommentPtr QVDBTaskComment::findTaskComment(const QString &uuid, SQLite::Database &db1_0, bool *failed)
{
    const QString sql = QStringLiteral("select * from ztaskcomment where zremoteid=?");
    const QVDBReport report = QVDBReport::ofOperation(QStringLiteral("comment"),
                                                      QStringLiteral("+[QVDBTaskComment findTaskComment:inDB1_0:]"), sql);
    // Each row replaces the one before, so the last match remains. When the query fails, null is
    // returned even if a row had already been read.
    TaskCommentPtr found;
    if (!legacyQuery(db1_0, sql, {uuid}, failed, [&](const QVResultSet &row) { found = commentFromLegacyRow(row); },
                     report))
        return nullptr;
    return found;
}

nlohmann::json QVDBTaskComment::sqlParametersDictionaryOfComment(const TaskComment &comment, bool fromServer) const
{
    nlohmann::json parameters = nlohmann::json::object();
    setSQLValue(parameters, "ZUUID", comment.uuid());
    // For a local save the key is left out entirely, so the comment's own number cannot replace
    // the one the server assigned.
    if (fromServer)
        setSQLValue(parameters, "ZUSN", comment.serialNo());
    setSQLValue(parameters, "ZCREATED", comment.created());
    setSQLValue(parameters, "ZUPDATED", comment.updated());
    setSQLValue(parameters, "ZDELETED", comment.deleted());
    setSQLValue(parameters, "ZARCHIVED", comment.archived());
    setSQLValue(parameters, "ZHIDDEN", comment.hidden());
    setSQLValue(parameters, "ZCONTENT", comment.content());
    setSQLValue(parameters, "ZTASK_ID", comment.taskId());
    setSQLValue(parameters, "ZREPEATNO", comment.repeatNo());
    setSQLValue(parameters, "ZAUTHOR", comment.author());
    setSQLValue(parameters, "ZAUTHOR_EMAIL", comment.authorEmail());
    return parameters;
}

QList<TaskCommentPtr> QVDBTaskComment::queryComments(const QString &sql, const QList<QVSQLValue> &args) const
{
    // A failed query becomes an empty list here, so callers cannot tell it from no match: findById
    // answers null and findByTaskId an empty list in both cases.
    return m_table.queryObjects<TaskComment>(sql, args, commentFromRow).value_or(QList<TaskCommentPtr>());
}
