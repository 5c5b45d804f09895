/*
 * Keeps the queue of unsent local changes as rows of ZOperationLogs. The public appends reduce an
 * entity to item type, item id, extra id and operation and meet in appendOpLog, the one INSERT,
 * which announces the row or leaves that to the open transaction. getTopOperation turns the next
 * row back into a QVOperation, and the same value goes to removeOpLog after the upload, because
 * its row id bounds what is deleted. Writes pass through runWrite, so failures are logged and
 * reported alike. The queue is not cached in memory: its order comes from Z_PK and the type
 * numbers, so renumbering an ItemType changes the upload order.
 */
#include "QVOperation.h"

#include "Audio.h"
#include "Box.h"
#include "Contact.h"
#include "Context.h"
#include "DailyReview.h"
#include "Filter.h"
#include "Goal.h"
#include "GuideTip.h"
#include "Notice.h"
#include "Project.h"
#include "QVDBTableAccess.h"
#include "QVDatabase.h"
#include "QVLog.h"
#include "QVNotificationCenter.h"
#include "QVOperationTransaction.h"
#include "QVReportLog.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "SubTask.h"
#include "Tag.h"
#include "Task.h"
#include "TaskComment.h"
#include "UserAvatar.h"

#include <QHash>
#include <QUuid>
#include <QVariant>

#include <nlohmann/json.hpp>

namespace {

const QString kCategory = QStringLiteral("dioperation");

const QVDBTableAccess &table()
{
    static const QVDBTableAccess access{QStringLiteral("QVOperation"), QStringLiteral("ZOperationLogs"),
                                        QStringLiteral("ZITEMID"), kCategory};
    return access;
}

// "<what>, Err <code>: <message>", or "Err <code>: <message>" without a name.
QString errorText(const QString &what, const QVSQLError &error)
{
    // Both values go into one arg() call, which fills the places in a single pass: a "%1" inside
    // SQLite's message stays text instead of being taken for a place to fill.
    const QString text = QStringLiteral("Err %1: %2").arg(QString::number(error.code), error.message);
    return what.isEmpty() ? text : QStringLiteral("%1, %2").arg(what, text);
}

// A local error report of SQLite's failure (made inside a transaction, it is stored once that has
// ended, so a rollback does not take it along).
void reportFailure(const QVSQLError &error, const QString &what, const QString &notes)
{
    if (error.isSQLiteError())
        QVReportLog(kCategory, errorText(what, error), notes);
}

// One write; false after the "bRetCode" process error and a report of SQLite's failure.
bool runWrite(const QString &sql, const QList<QVSQLValue> &arguments, const QString &what, const QString &notes)
{
    QVSQLError error;
    const bool bRetCode = table().run(sql, arguments, error);
    if (!QVLogProcessError(bRetCode)) {
        reportFailure(error, what, notes);
        return false;
    }
    return true;
}

// The rows of one item and extra id: a none or empty extra id stands for both NULL and ''.
QString extraIdCondition(const QString &extraId, QList<QVSQLValue> &arguments)
{
    // The value is appended to `arguments` only in the second case, so the condition has to be the
    // last one in its statement and this call has to come after the other arguments are listed.
    // Repeat number "3" gives "ZEXTRAID = ?" with "3" bound last; an empty one gives a condition
    // without a place and leaves the list as it was.
    if (extraId.isEmpty())
        return QStringLiteral("(ZEXTRAID is null or ZEXTRAID = '')");
    arguments << extraId;
    return QStringLiteral("ZEXTRAID = ?");
}

// The reverse of the INSERT in appendOpLog, plus the row id. It reads every column by name, so the
// query has to select all of ZOperationLogs.
QVOperation operationFromRow(const QVResultSet &row)
{
    QVOperation operation;
    operation.setLocalId(row.longLongIntForColumn("Z_PK"));
    operation.setOpType(row.intForColumn("ZOPTYPE"));
    operation.setItemType(row.intForColumn("ZITEMTYPE"));
    operation.setUuid(row.stringForColumn("ZITEMID"));
    operation.setExtraId(row.stringForColumn("ZEXTRAID"));
    operation.setCreated(row.dateForColumn("ZCREATED"));
    operation.setRelatedData(row.stringForColumn("ZDATA"));
    operation.setToken(row.stringForColumn("ZTOKEN"));
    return operation;
}

// 32 hexadecimal digits, without braces or hyphens.
QString newToken()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// `condition` becomes part of the statement's text, so it may hold only fixed SQL with places for
// values; the values themselves belong in `arguments`. A failed query answers false, like an empty
// result.
bool isOpExistWhere(const QString &condition, const QList<QVSQLValue> &arguments)
{
    bool found = false;
    table().query(QStringLiteral("select 1 from ZOperationLogs where %1 limit 1").arg(condition), arguments,
                  [&](const QVResultSet &) { found = true; });
    return found;
}

} // namespace

// The payload, row id and token stay empty: the payload is set afterwards where one is needed, and
// the other two are filled only when a row is read.
QVOperation::QVOperation(qint32 opType, qint32 itemType, const QString &uuid, const QString &extraId,
                         const QVDate &created)
    : m_opType(opType), m_itemType(itemType), m_created(created), m_uuid(uuid), m_extraId(extraId)
{
}

QString QVOperation::description() const
{
    // One arg() call for all six values, since an item id may be the JSON of a query and could
    // itself contain "%2", which a chain of single calls would replace.
    return QStringLiteral("{created:%1, itemtype:%2, optype:%3, uuid:%4, extraid:%5, relatedData:%6}")
        .arg(m_created.description(), itemType2Str(m_itemType), opType2Str(m_opType), m_uuid, m_extraId,
             m_relatedData);
}

// ---- Recording ----

bool QVOperation::appendOpLog(const QVOperation &operation, bool triggerSync)
{
    // Refused before anything is written: removal and lookup find rows by item id, so a row
    // without one could be reached by its row id only.
    if (operation.uuid().isEmpty()) {
        QVLogAssert(QStringLiteral("QVOperation should has a uuid:%1").arg(operation.description()));
        QVLogError(QStringLiteral("[Error] save refused, a LocalItemOperation with Empty UUID:%1")
                       .arg(operation.description()));
        return false;
    }
    // The row gets a fresh token whatever token `operation` carries, and its row id is not passed
    // on either. Appending a record that was read from the log therefore makes a new, separate
    // row.
    const bool bRetCode = runWrite(
        QStringLiteral("INSERT INTO ZOperationLogs (ZOPTYPE, ZITEMTYPE, ZITEMID, ZEXTRAID, ZCreated, zdata, ZTOKEN) "
                       "VALUES (?,?,?,?,?,?,?)"),
        {operation.opType(), operation.itemType(), operation.uuid(), operation.extraId(), operation.created(),
         operation.relatedData(), newToken()},
        QStringLiteral("appendOpLog"), operation.description());
    if (!bRetCode)
        return false;
    // holdAnnouncement is asked only when an announcement is wanted; true means the open
    // transaction has taken it over. The value posted is the caller's own, so it carries neither
    // the row id nor the token of the row just inserted.
    if (triggerSync && !QVOperationTransaction::holdAnnouncement(operation)) {
        QVNotificationCenter::defaultCenter().post(
            QVNotificationNameQVOperationAppend,
            {{QVKeyNotificationUserInfoOperation, QVariant::fromValue(operation)}});
    }
    return true;
}

// Nothing checks for a waiting row of the same kind: two updates of one entity make two rows,
// which getTopOperation treats as one group. The item type passed here also decides the entity's
// place in the upload.
bool QVOperation::appendOfEntity(qint32 itemType, const QString &uuid, qint32 opType)
{
    return appendOpLog(QVOperation(opType, itemType, uuid));
}

bool QVOperation::appendOpOfTask(const Task &task, qint32 opType)
{
    // With the repeat number as extra id, each instance of a repeating task forms its own group,
    // and sending or removing one leaves the rows of the others alone.
    return appendOpLog(QVOperation(opType, ItemTypeTask, task.uuid(), task.repeatNo()));
}

bool QVOperation::appendOpOfProject(const Project &project, qint32 opType)
{
    return appendOfEntity(ItemTypeProject, project.uuid(), opType);
}

bool QVOperation::appendOpOfContext(const Context &context, qint32 opType)
{
    return appendOfEntity(ItemTypeContext, context.uuid(), opType);
}

bool QVOperation::appendOpOfGoal(const Goal &goal, qint32 opType)
{
    return appendOfEntity(ItemTypeGoal, goal.uuid(), opType);
}

bool QVOperation::appendOpOfTag(const Tag &tag, qint32 opType)
{
    return appendOfEntity(ItemTypeTag, tag.uuid(), opType);
}

bool QVOperation::appendOpOfBox(const Box &box, qint32 opType)
{
    return appendOfEntity(ItemTypeBox, box.uuid(), opType);
}

bool QVOperation::appendOpOfFilter(const Filter &filter, qint32 opType)
{
    return appendOfEntity(ItemTypeFilter, filter.uuid(), opType);
}

bool QVOperation::appendOpOfContact(const Contact &contact, qint32 opType)
{
    return appendOfEntity(ItemTypeContact, contact.uuid(), opType);
}

bool QVOperation::appendOpOfNotice(const Notice &notice, qint32 opType)
{
    return appendOfEntity(ItemTypeNotice, notice.uuid(), opType);
}

bool QVOperation::appendOpOfComment(const TaskComment &comment, qint32 opType)
{
    return appendOfEntity(ItemTypeComment, comment.uuid(), opType);
}

bool QVOperation::appendOpOfSubTask(const SubTask &subtask, qint32 opType)
{
    return appendOfEntity(ItemTypeSubTask, subtask.uuid(), opType);
}

bool QVOperation::appendOpOfAudio(const Audio &audio, qint32 opType)
{
    return appendOfEntity(ItemTypeAudio, audio.uuid(), opType);
}

bool QVOperation::appendOpOfGuideTip(const GuideTip &guideTip, qint32 opType)
{
    return appendOfEntity(ItemTypeGuideTip, guideTip.uuid(), opType);
}

// Daily reviews and avatars are always appended, even when a row of the same item and operation
// is waiting: that row may be the one being uploaded, and its removal after the upload would
// otherwise take this edit with it. The upload sends a group once, at its newest row.
bool QVOperation::appendOpOfDailyReview(const DailyReview &review, qint32 opType)
{
    // The date text is the key, so all edits of one day's review fall into one group per
    // operation.
    return appendOfEntity(ItemTypeDailyReview, review.date(), opType);
}

bool QVOperation::appendOpOfAvatar(const UserAvatar &avatar, qint32 opType)
{
    // The image id keeps two pictures of one user in separate groups, so uploading one does not
    // remove the row of the other.
    return appendOpLog(QVOperation(opType, ItemTypeAvatar, avatar.userId(), avatar.imageId()),
                       opType != OpTypeDownload);
}

bool QVOperation::isOpExist(const QString &itemId, qint32 itemType, qint32 opType)
{
    bool found = false;
    table().query(QStringLiteral("select 1 from ZOperationLogs where ZITEMID = ? and ZITEMTYPE = ? and ZOPTYPE = ? "
                                 "limit 1"),
                  {itemId, itemType, opType}, [&](const QVResultSet &) { found = true; });
    return found;
}

std::optional<bool> QVOperation::isStillQueued(const QVOperation &operation)
{
    // The order follows the places in the statement; the token comes last because its condition,
    // pasted in at the end, has a place only when there is a token.
    QList<QVSQLValue> arguments{operation.localId(), operation.uuid(), operation.itemType(), operation.opType()};
    QString token = QStringLiteral("ZTOKEN is null");
    if (!operation.token().isEmpty()) {
        token = QStringLiteral("ZTOKEN = ?");
        arguments << operation.token();
    }
    bool found = false;
    // The item id is compared too, so a record read before updateOpLogUUID changed its row's item
    // id answers false even though the row still exists under the new id.
    const bool read = table().query(QStringLiteral("select 1 from ZOperationLogs where Z_PK = ? and ZITEMID = ? and "
                                                   "ZITEMTYPE = ? and ZOPTYPE = ? and %1 limit 1")
                                        .arg(token),
                                    arguments, [&](const QVResultSet &) { found = true; });
    // Kept apart from "not found", so that a caller does not drop its record because of a read
    // error.
    if (!read)
        return std::nullopt;
    return found;
}

QString QVOperation::tokenOf(const QVOperation &operation)
{
    if (!operation.token().isEmpty())
        return operation.token();
    // The "is null" condition leaves a token written in the meantime untouched. For the same
    // reason the value is read back below rather than returned from here: the row's token may not
    // be the one just generated.
    if (!runWrite(QStringLiteral("update ZOperationLogs set ZTOKEN = ? where Z_PK = ? and ZTOKEN is null"),
                  {newToken(), operation.localId()}, QStringLiteral("tokenOf"), operation.description()))
        return QString();
    QString token;
    table().query(QStringLiteral("select ZTOKEN from ZOperationLogs where Z_PK = ?"), {operation.localId()},
                  [&](const QVResultSet &row) { token = row.stringForColumn("ZTOKEN"); });
    return token;
}

bool QVOperation::appendOpOfUpdateAccount()
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    QVOperation update(OpTypeUpdate, ItemTypeAccount, account.email());
    // The note becomes the row's payload; queuedAccountEdits later finds it by the same e-mail,
    // item type and operation.
    update.setRelatedData(account.takeEditNote());
    return appendOpLog(update);
}

QVAccountUnsentEdits QVOperation::queuedAccountEdits(const QString &email)
{
    QVAccountUnsentEdits edits;
    // Ordering by row id hands the notes over in the order the edits were recorded.
    table().query(QStringLiteral("select ZDATA from ZOperationLogs where ZITEMID = ? and ZITEMTYPE = ? and ZOPTYPE = ? "
                                 "order by Z_PK"),
                  {email, qint32(ItemTypeAccount), qint32(OpTypeUpdate)},
                  [&](const QVResultSet &row) { edits.addQueuedUpdate(row.stringForColumn("ZDATA")); });
    return edits;
}

bool QVOperation::appendOpOfGetUserInfo()
{
    // The suffix gives the download an item id of its own, so removals and renames that go by the
    // bare e-mail do not touch it.
    const QString itemId = QStringLiteral("%1_%2").arg(QVUserAccount::currentAccount().email(),
                                                        QString::number(qint32(OpTypeDownload)));
    return appendOpLog(QVOperation(OpTypeDownload, ItemTypeAccount, itemId));
}

// The query itself serves as item id, so recording the same query twice gives two rows of one
// group, which is sent once.
bool QVOperation::appendFindConfirm(const nlohmann::json &query, qint32 itemType)
{
    if (!query.is_object())
        return false;
    std::string text;
    try {
        // An indent of -1 writes one line without spaces, and nlohmann's default object sorts its
        // keys, so equal queries give equal text and share a group. `strict` throws on text that
        // is not valid UTF-8; the catch turns that into a logged refusal.
        text = query.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception &error) {
        QVLogError(QStringLiteral("append find task error: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    // The extra id is the item type as text, "50" for tasks and "40" for projects. Groups are
    // formed without looking at the item type, so without it the same query for both kinds would
    // merge and one would be lost.
    return appendOpLog(QVOperation(OpTypeFind, itemType, QString::fromStdString(text), QString::number(itemType)));
}

bool QVOperation::appendOpOfFindTaskConfirm(const nlohmann::json &query)
{
    return appendFindConfirm(query, ItemTypeTask);
}

bool QVOperation::appendOpOfFindProjectConfirm(const nlohmann::json &query)
{
    return appendFindConfirm(query, ItemTypeProject);
}

// It has row id 0 and no token. Handing it to removeOpLog would match no row, since the bound
// there is the row id.
QVOperation QVOperation::operationOfPull()
{
    return QVOperation(OpTypePull, ItemTypePull, QStringLiteral("QVOperation-UUID-Pull"));
}

// ---- Reading ----

std::optional<QVOperation> QVOperation::getTopOperation()
{
    std::optional<QVOperation> top;
    // The inner select keeps the newest row of each group; the outer one sorts those rows, where
    // "zoptype = ?" is 1 for a find and so comes first under desc. Say rows 1 and 3 update task A,
    // row 2 updates task B, row 4 is a task find and row 5 updates a project. The candidates are
    // 2, 3, 4 and 5; the project's row 5 (type 40) goes first, then the find 4, then 2, then 3.
    const QString sql = QStringLiteral(
        "select ZOperationLogs.* from ZOperationLogs, "
        "(select max(z_pk) z from ZOperationLogs group by zitemid, zextraid, zoptype) a "
        "where ZOperationLogs.z_pk = a.z order by zitemtype asc, ZOperationLogs.zoptype = ? desc, "
        "ZOperationLogs.z_pk asc limit 0, 1");
    const QVDBReport report{kCategory, [](const QVSQLError &error) { return errorText("getTopOperation", error); },
                            QString()};
    const bool ok = QVDBTableAccess::query(sql, {qint32(OpTypeFind)}, "resultSet != nil", report, [&](const QVResultSet &row) {
        if (!top)
            top = operationFromRow(row);
    });
    // A query that fails part way gives none, even if a row had been read by then.
    return ok ? top : std::nullopt;
}

// ---- Removing ----

bool QVOperation::removeOpLog(const QVOperation &operation)
{
    // Without an item id no group can be named, so only the row itself goes. Leaving it would make
    // getTopOperation offer it again.
    if (operation.uuid().isEmpty()) {
        QVLogError(QStringLiteral("[Error] removing a LocalItemOperation with Empty UUID:%1")
                       .arg(operation.description()));
        return removeOpLogByLocalId(operation.localId());
    }
    // A batch row names its items in its payload, so an older row with the same key may list
    // different ones and is not replaced by it. Only the uploaded row goes; the older one gets its
    // own turn.
    if (operation.opType() == OpTypeBatchArchive || operation.opType() == OpTypeBatchDelete)
        return removeBatchOpLog(operation);
    // The values stand in the order of the places, with the extra id, if any, added last. If rows
    // 4 and 7 form the group and row 9 was recorded while 7 was uploading, the bound of 7 deletes
    // 4 and 7 and leaves 9.
    QList<QVSQLValue> arguments{operation.uuid(), operation.opType(), operation.localId()};
    const QString extra = extraIdCondition(operation.extraId(), arguments);
    return runWrite(QStringLiteral("delete from ZOperationLogs where ZITEMID = ? and ZOPTYPE = ? and Z_PK <= ? and %1")
                        .arg(extra),
                    arguments, QStringLiteral("removeOpLog"), operation.description());
}

bool QVOperation::removeOpLogByLocalId(qint64 localId)
{
    return runWrite(QStringLiteral("delete from ZOperationLogs where Z_PK = ?"), {localId},
                    QStringLiteral("removeOpLog"), QStringLiteral("removeOpLogByLocalId"));
}

bool QVOperation::removeBatchOpLog(const QVOperation &operation)
{
    return runWrite(QStringLiteral("delete from ZOperationLogs where Z_PK = ?"), {operation.localId()},
                    QStringLiteral("removeBatchOpLog"), QString());
}

// Unlike removeOpLog it looks at neither the operation nor the row id, so rows recorded during a
// running upload go as well.
bool QVOperation::removeOpLogWithItemId(const QString &itemId, const QString &extraId)
{
    QList<QVSQLValue> arguments{itemId};
    const QString extra = extraIdCondition(extraId, arguments);
    return runWrite(QStringLiteral("delete from ZOperationLogs where ZITEMID = ? and %1").arg(extra), arguments,
                    QStringLiteral("removeOpLogWithItemId:extraId:"), QString());
}

// Selects the same rows as removeOpLogWithItemId; only the report differs, which has no name
// before "Err" and lists the ids in its notes.
bool QVOperation::clearOpLogWith(const QString &itemId, const QString &extraId)
{
    QList<QVSQLValue> arguments{itemId};
    const QString extra = extraIdCondition(extraId, arguments);
    // The note names the rows for the report; the values are bound, never pasted into the statement.
    return runWrite(QStringLiteral("delete from ZOperationLogs where ZITEMID = ? and %1").arg(extra), arguments,
                    QString(), QStringLiteral("delete ZOperationLogs of itemid %1, extraid %2").arg(itemId, extraId));
}

// Deletes the item's rows whatever their operation, type or extra id. That suits kinds stored
// without an extra id; a task needs removeOpLogOfTask, or the rows of its other repeat instances
// would go too. `what` only serves the report.
bool QVOperation::removeByItemId(const QString &itemId, const char *what)
{
    return runWrite(QStringLiteral("delete from ZOperationLogs where ZITEMID = ?"), {itemId},
                    QStringLiteral("removeOpLog"), QString::fromLatin1(what));
}

bool QVOperation::removeOpLogOfTask(const Task &task)
{
    // Has to run before the delete: the conversion is recognised by the task's pending hide row,
    // which the delete takes away.
    revertTaskConvertProject(task);
    QList<QVSQLValue> arguments{task.uuid()};
    const QString extra = extraIdCondition(task.repeatNo(), arguments);
    return runWrite(QStringLiteral("delete from ZOperationLogs where ZITEMID = ? and %1").arg(extra), arguments,
                    QStringLiteral("removeOpLog"), QStringLiteral("removeOpLogOfTask"));
}

bool QVOperation::removeOpLogOfProject(const Project &project)
{
    return removeByItemId(project.uuid(), "removeOpLogOfProject");
}

bool QVOperation::removeOpLogOfContext(const Context &context)
{
    return removeByItemId(context.uuid(), "removeOpLogOfContext");
}

bool QVOperation::removeOpLogOfTag(const Tag &tag)
{
    return removeByItemId(tag.uuid(), "removeOpLogOfTag");
}

bool QVOperation::removeOpLogOfBox(const Box &box)
{
    return removeByItemId(box.uuid(), "removeOpLogOfBox");
}

bool QVOperation::removeOpLogOfGoal(const Goal &goal)
{
    return removeByItemId(goal.uuid(), "removeOpLogOfGoal");
}

bool QVOperation::removeOpLogOfSubTask(const SubTask &subtask)
{
    return removeByItemId(subtask.uuid(), "removeOpLogOfSubTask");
}

bool QVOperation::removeOpLogOfAvatar(const UserAvatar &avatar)
{
    // Counts as success, because appendOpLog refuses an empty item id and so no avatar row can be
    // waiting.
    if (avatar.userId().isEmpty())
        return true;
    // The extra id is left out, so the rows of all the user's images go; the item type spares rows
    // of other kinds stored under the same id.
    return runWrite(QStringLiteral("delete from ZOperationLogs where ZITEMID = ? and ZITEMTYPE = ?"),
                    {avatar.userId(), qint32(ItemTypeAvatar)}, QStringLiteral("removeOpLog"),
                    QStringLiteral("removeOpLogOfAvatar"));
}

// ---- Upkeep ----

bool QVOperation::updateOpLogUUID(const QString &oldId, const QString &newId)
{
    // Row ids and tokens stay, so the rows keep their place in the queue. Copies read earlier
    // still hold the old item id and no longer match in removeOpLog or isStillQueued.
    return runWrite(QStringLiteral("update ZOperationLogs set ZITEMID = ? where ZITEMID = ?"), {newId, oldId},
                    QString(), QStringLiteral("update ZOperationLogs itemid %1 to %2").arg(oldId, newId));
}

// The pending hide row is the sign that the conversion is still local, since removeOpLog deletes
// it after the upload; without it nothing is touched. The work then goes from the project to its
// member tasks, the subtasks and the comments, each time dropping the queued rows so that the
// service does not hear of a conversion that no longer exists here.
void QVOperation::revertTaskConvertProject(const Task &task)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database || task.uuid().isEmpty())
        return;
    // The values follow the condition below: item id, operation, then the extra id if there is
    // one.
    QList<QVSQLValue> arguments{task.uuid(), qint32(OpTypeHide)};
    const QString extra = extraIdCondition(task.repeatNo(), arguments);
    if (!isOpExistWhere(QStringLiteral("ZITEMID = ? and ZOPTYPE = ? and %1").arg(extra), arguments))
        return;

    // The project made from the task, found by its source task: the user may have renamed it.
    const QList<ProjectPtr> projects = database->dbProject().findByFromTask(task.uuid());
    if (projects.isEmpty())
        return;
    const ProjectPtr project = projects.first();
    // The queued rows go along with the project; otherwise the next upload would send a project
    // that is no longer stored.
    removeOpLogOfProject(*project);
    database->dbProject().destroy(project);
    // The member tasks still refer to the project by its uuid after its row is gone, which is how
    // they are found. Each is kept and saved without a project.
    for (const TaskPtr &member : database->dbTask().findInProjectById(project->uuid())) {
        member->setProject(nullptr);
        database->dbTask().save(member, false);
    }

    for (const SubTaskPtr &subtask : database->dbSubTask().findByTaskId(task.uuid(), task.repeatNo())) {
        // A null date means the subtask is visible, so there is nothing to bring back and its own
        // pending edits stay queued.
        if (subtask->hidden().isNull())
            continue;
        subtask->setHidden(QVDate());
        database->dbSubTask().save(subtask, false);
        removeOpLogOfSubTask(*subtask);
        for (const TaskPtr &made : database->dbTask().findBySubTaskUUID(subtask->uuid())) {
            // This call runs revertTaskConvertProject on the made task too, so if that task was
            // itself turned into a project, that conversion is undone first. It needs the task's
            // pending rows and links, hence before destroy.
            removeOpLogOfTask(*made);
            database->dbTask().destroy(made);
        }
    }

    for (const TaskCommentPtr &comment : database->dbComment().findByTaskId(task.uuid(), task.repeatNo())) {
        if (comment->hidden().isNull())
            continue;
        comment->setHidden(QVDate());
        database->dbComment().save(comment, false);
        // Comments are recorded without an extra id, and the empty one here matches those rows.
        clearOpLogWith(comment->uuid(), QString());
    }
}

// ---- Names ----

QString QVOperation::opType2Str(qint32 opType)
{
    static const QHash<qint32, QString> names{
        {OpTypeNone, QStringLiteral("NOOP")},
        {OpTypeCreate, QStringLiteral("CREATE")},
        {OpTypeUpdate, QStringLiteral("UPDATE")},
        {OpTypeRead, QStringLiteral("READ")},
        {OpTypeReject, QStringLiteral("REJECT")},
        {OpTypeAccept, QStringLiteral("PASS")},
        {OpTypeDelete, QStringLiteral("DELETE")},
        {OpTypeArchive, QStringLiteral("ARCHIVE")},
        {OpTypeTrash, QStringLiteral("TRASH")},
        {OpTypeUntrash, QStringLiteral("UNTRASH")},
        {OpTypeComplete, QStringLiteral("COMPLETE")},
        {OpTypeUncomplete, QStringLiteral("UNCOMPLETE")},
        {OpTypeBatchArchive, QStringLiteral("BATDH_ARCHIVE")},
        {OpTypeBatchDelete, QStringLiteral("BATCH_DELETE")},
        {OpTypeDownload, QStringLiteral("DOWNLOAD")},
        {OpTypeAuthenticate, QStringLiteral("AUTHENTICATE")},
        {OpTypeFind, QStringLiteral("FIND")},
    };
    // A code without an entry gives its digits, so 42 is logged as "42" and a log line never lacks
    // the value.
    return names.value(opType, QString::number(opType));
}

QString QVOperation::itemType2Str(qint32 itemType)
{
    static const QHash<qint32, QString> names{
        {ItemTypeNone, QStringLiteral("NONE")},
        {ItemTypeBox, QStringLiteral("BOX")},
        {ItemTypeTag, QStringLiteral("TAG")},
        {ItemTypeContext, QStringLiteral("CONTEXT")},
        {ItemTypeGoal, QStringLiteral("GOAL")},
        {ItemTypeSubTask, QStringLiteral("SUBTASK")},
        {ItemTypeContact, QStringLiteral("CONTACT")},
        {ItemTypeProject, QStringLiteral("PROJECT")},
        {ItemTypeTask, QStringLiteral("TASK")},
        {ItemTypeComment, QStringLiteral("TASK_COMMENT")},
        {ItemTypeNotice, QStringLiteral("NOTICE")},
        {ItemTypeAccount, QStringLiteral("ACCOUNT")},
        {ItemTypeAll, QStringLiteral("ALL")},
        {ItemTypeAudio, QStringLiteral("AUDIO")},
        {ItemTypeAudioList, QStringLiteral("AUDIO_LIST")},
        {ItemTypeGuideTip, QStringLiteral("GUIDETIP")},
        {ItemTypeDailyReview, QStringLiteral("DailyReview")},
        {ItemTypeAvatar, QStringLiteral("AVATAR")},
        {ItemTypeCalendarPull, QStringLiteral("GCAL_SYNC")},
    };
    // Falls back to the digits in the same way as opType2Str.
    return names.value(itemType, QString::number(itemType));
}
