#pragma once

#include "QVDate.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class Audio;
struct QVAccountUnsentEdits;
class Box;
class Contact;
class Context;
class DailyReview;
class Filter;
class Goal;
class GuideTip;
class Notice;
class Project;
class SubTask;
class Tag;
class Task;
class TaskComment;
class UserAvatar;

// What a pending change does to its item. Stored as ZOPTYPE; the names serve log lines only.
enum OpType : qint32 {
    OpTypeNone = 0,
    OpTypeCreate = 1,
    OpTypeUpdate = 100,
    OpTypeRead = 110,
    OpTypeReject = 111,
    OpTypeAccept = 112,
    OpTypeDelete = 200,
    OpTypeArchive = 300,
    OpTypeTrash = 400,
    OpTypeUntrash = 500,
    OpTypeComplete = 600,
    OpTypeUncomplete = 700,
    OpTypeHide = 701,          // a task turned into a project, or a comment hidden with it
    OpTypeBatchArchive = 720,  // the items listed in the payload's "objects"
    OpTypeBatchDelete = 730,
    OpTypeDownload = 800,
    OpTypePull = 801,          // only in memory
    OpTypeAuthenticate = 900,
    OpTypeFind = 1000,
};

// The kind of item a pending change concerns. Stored as ZITEMTYPE; the upload goes from the lowest
// kind to the highest, so that containers reach the service before what they contain.
enum ItemType : qint32 {
    ItemTypeNone = 0,
    ItemTypeBox = 1,
    ItemTypeFilter = 2,
    ItemTypeTag = 10,
    ItemTypeContext = 20,
    ItemTypeGoal = 25,
    ItemTypeSubTask = 27,
    ItemTypeContact = 30,
    ItemTypeProject = 40,
    ItemTypeTask = 50,
    ItemTypeComment = 70,
    ItemTypeNotice = 80,
    ItemTypeAccount = 90,
    ItemTypeAll = 200,
    ItemTypePull = 201,        // only in memory
    ItemTypeAudio = 210,
    ItemTypeAudioList = 220,
    ItemTypeGuideTip = 230,
    ItemTypeDailyReview = 240,
    ItemTypeAvatar = 300,
    ItemTypeCalendarPull = 400,// only in memory
};

// Posted (default centre, no sender) after an operation has been stored for good, with the stored
// record under QVKeyNotificationUserInfoOperation. The application answers by starting a sync.
inline const QString QVNotificationNameQVOperationAppend = QStringLiteral("QVNotificationNameQVOperationAppend");
inline const QString QVKeyNotificationUserInfoOperation = QStringLiteral("QVKeyNotificationUserInfoOperation");

// The operation log: the queue of local changes that still have to reach the sync service, kept in
// ZOperationLogs of the signed-in user's database. A QVOperation is one pending change (a plain
// value); the class operations record, choose and remove them.
//
// Recording. A rule service writes its row and records its operation inside one
// QVOperationTransaction, so that a change is either stored with its operation or not at all:
//
//   QVOperationTransaction transaction;
//   bool bRetCode = transaction.isActive() && table.save(task, false)
//                   && QVOperation::appendOpOfTask(*task, OpTypeUpdate);
//   bRetCode = bRetCode ? transaction.commit() : (transaction.rollback(), false);
//
// An append joins the caller's transaction; its announcement waits until that transaction has
// committed (and is dropped when it rolls back). Outside any transaction it is posted at once.
//
// Uploading. The synchroniser takes getTopOperation(), uploads it and then removeOpLog() it. Of
// every group of rows with the same item id, extra id and operation only the newest row is a
// candidate; the lowest item type goes first, then, within a kind, a query of the service (a find:
// the rows of that kind wait for the links it brings, see QVDBTask::takeInServiceMedias), then
// the group whose newest row is oldest. The removal deletes the group up to the uploaded row, so
// a row recorded during the upload stays.
//
// Every value is bound; failures answer false (or none) after a log line and, for SQLite's own
// failures, a local error report under "dioperation".
class QVOperation
{
public:
    QVOperation() = default;
    QVOperation(qint32 opType, qint32 itemType, const QString &uuid, const QString &extraId = QString(),
                const QVDate &created = QVDate::now());

    qint32 opType() const { return m_opType; }
    void setOpType(qint32 opType) { m_opType = opType; }
    qint32 itemType() const { return m_itemType; }
    void setItemType(qint32 itemType) { m_itemType = itemType; }
    QVDate created() const { return m_created; }
    void setCreated(const QVDate &created) { m_created = created; }
    // The item id: the entity's uuid or the key its append names.
    QString uuid() const { return m_uuid; }
    void setUuid(const QString &uuid) { m_uuid = uuid; }
    // The second key (a task instance's repeat number, an avatar's image id, the kind of a query);
    // none for most kinds. None and "" are stored apart (NULL and '').
    QString extraId() const { return m_extraId; }
    void setExtraId(const QString &extraId) { m_extraId = extraId; }
    // The payload, none when absent.
    QString relatedData() const { return m_relatedData; }
    void setRelatedData(const QString &relatedData) { m_relatedData = relatedData; }
    // The row id of a record read from the table; 0 for one that was never stored.
    qint64 localId() const { return m_localId; }
    void setLocalId(qint64 localId) { m_localId = localId; }
    // The random token of a record read from the table, written into its row when it was stored.
    // Unlike the row id it never comes back: a store that loses writes numbers its rows again from
    // where it was, but a later row gets a token of its own. Empty for a row stored without one.
    QString token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }

    // "{created:…, itemtype:…, optype:…, uuid:…, extraid:…, relatedData:…}" for log lines.
    QString description() const;
    bool operator==(const QVOperation &other) const = default;

    // ---- Recording ----
    // Stores one row (refused without item id) and, with `triggerSync`, announces it.
    static bool appendOpLog(const QVOperation &operation, bool triggerSync);
    static bool appendOpLog(const QVOperation &operation) { return appendOpLog(operation, true); }

    // One record for the entity: its item type, its uuid as item id and no extra id, except the
    // task (extra id: its repeat number), the daily review (item id: its date text) and the
    // avatar (item id: its user id, extra id: its image id; a download is not announced).
    static bool appendOpOfTask(const Task &task, qint32 opType);
    static bool appendOpOfProject(const Project &project, qint32 opType);
    static bool appendOpOfContext(const Context &context, qint32 opType);
    static bool appendOpOfGoal(const Goal &goal, qint32 opType);
    static bool appendOpOfTag(const Tag &tag, qint32 opType);
    static bool appendOpOfBox(const Box &box, qint32 opType);
    static bool appendOpOfFilter(const Filter &filter, qint32 opType);
    static bool appendOpOfContact(const Contact &contact, qint32 opType);
    static bool appendOpOfNotice(const Notice &notice, qint32 opType);
    static bool appendOpOfComment(const TaskComment &comment, qint32 opType);
    static bool appendOpOfSubTask(const SubTask &subtask, qint32 opType);
    static bool appendOpOfAudio(const Audio &audio, qint32 opType);
    static bool appendOpOfGuideTip(const GuideTip &guideTip, qint32 opType);
    static bool appendOpOfDailyReview(const DailyReview &review, qint32 opType);
    static bool appendOpOfAvatar(const UserAvatar &avatar, qint32 opType);

    // Whether a row has that item id, item type and operation (extra id not compared); a failed
    // query counts as no row.
    static bool isOpExist(const QString &itemId, qint32 itemType, qint32 opType);
    // Whether the record read from the log (its local id, token, item id, item type and
    // operation) is still there; none when the log cannot be read, which never means "gone". A
    // record without token (kept by an earlier version, which logged none) is matched by the rest
    // against a row without token only: every row this version logs has one.
    static std::optional<bool> isStillQueued(const QVOperation &operation);
    // The token of the stored record's row, written now when the row was stored without one (by an
    // earlier version). Empty when the row is gone or cannot be written.
    static QString tokenOf(const QVOperation &operation);

    // The account's own changes: an update of its synced settings, and a download of its
    // information (item id "<e-mail>_800").
    // The update carries the fields set since the last one, with their values before
    // (QVUserAccount::takeEditNote).
    static bool appendOpOfUpdateAccount();
    static bool appendOpOfGetUserInfo();
    // The edits of the account updates of `email` still queued, oldest first; a failed read counts
    // as none queued.
    static QVAccountUnsentEdits queuedAccountEdits(const QString &email);
    // A server query (operation 1000) whose item id is the compact JSON of `query`; false for a
    // value that is not an object.
    static bool appendOpOfFindTaskConfirm(const nlohmann::json &query);
    static bool appendOpOfFindProjectConfirm(const nlohmann::json &query);
    // The record that starts every sync pass; never stored.
    static QVOperation operationOfPull();

    // ---- Reading ----
    // The next operation to upload; none when the log is empty or cannot be read.
    static std::optional<QVOperation> getTopOperation();

    // ---- Removing ----
    // After an upload: the operation's group up to its row (a batch operation: its row only).
    static bool removeOpLog(const QVOperation &operation);
    static bool removeOpLogByLocalId(qint64 localId);
    static bool removeBatchOpLog(const QVOperation &operation);
    // Every row of the item id with that extra id; a none or empty extra id matches NULL and ''.
    static bool removeOpLogWithItemId(const QString &itemId, const QString &extraId);
    static bool clearOpLogWith(const QString &itemId, const QString &extraId);
    // Before an object from the server is stored: its pending rows. The task's removal first
    // undoes a pending local conversion of the task into a project (revertTaskConvertProject).
    static bool removeOpLogOfTask(const Task &task);
    static bool removeOpLogOfProject(const Project &project);
    static bool removeOpLogOfContext(const Context &context);
    static bool removeOpLogOfTag(const Tag &tag);
    static bool removeOpLogOfBox(const Box &box);
    static bool removeOpLogOfGoal(const Goal &goal);
    static bool removeOpLogOfSubTask(const SubTask &subtask);
    static bool removeOpLogOfAvatar(const UserAvatar &avatar);

    // ---- Upkeep ----
    // The item id of every row becomes `newId` where it was `oldId`.
    static bool updateOpLogUUID(const QString &oldId, const QString &newId);
    // Undoes the local traces of a conversion of the task into a project that has not been
    // uploaded yet (a pending hide of the task): the project made from it (found by its source
    // task, whatever its name) and its pending rows go, the tasks still in it are detached, hidden
    // subtasks and comments come back and the tasks made from subtasks go. Records nothing.
    static void revertTaskConvertProject(const Task &task);

    // ---- Names ----
    static QString opType2Str(qint32 opType);
    static QString itemType2Str(qint32 itemType);

private:
    static bool appendOfEntity(qint32 itemType, const QString &uuid, qint32 opType);
    static bool appendFindConfirm(const nlohmann::json &query, qint32 itemType);
    static bool removeByItemId(const QString &itemId, const char *what);

    qint32 m_opType = 0;
    qint32 m_itemType = 0;
    QVDate m_created;
    QString m_uuid;
    QString m_extraId;
    QString m_relatedData;
    qint64 m_localId = 0;
    QString m_token;
};

Q_DECLARE_METATYPE(QVOperation)
