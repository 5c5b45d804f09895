#include "QVSyncReply.h"

#include "Audio.h"
#include "Box.h"
#include "Contact.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "GuideTip.h"
#include "Notice.h"
#include "Project.h"
#include "QVDatabase.h"
#include "QVErrorLog.h"
#include "QVHttpRequestOperation.h"
#include "QVKeys.h"
#include "QVLog.h"
#include "QVOperationTransaction.h"
#include "QVPropertyList.h"
#include "QVReportLog.h"
#include "QVSyncRequest.h"
#include "QVSyncResult.h"
#include "QVSyncUploader.h"
#include "QVTypeChecked.h"
#include "QVUserAccount.h"
#include "SubTask.h"
#include "Tag.h"
#include "Task.h"
#include "TaskComment.h"

#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

const char *const kFunction = "-[QVSynchronizer handleFailure:shouldStopUpload:]";

nlohmann::json parsed(const QByteArray &reply)
{
    nlohmann::json value = nlohmann::json::parse(reply.toStdString(), nullptr, false);
    return value.is_discarded() ? nlohmann::json(nullptr) : value;
}

QString codeOf(const nlohmann::json &reply)
{
    return stringForKey(reply, "code");
}

const nlohmann::json &dataOf(const nlohmann::json &reply)
{
    static const nlohmann::json none;
    const nlohmann::json *data = dictionaryForKey(reply, "data");
    return data ? *data : none;
}

bool isWriteBack(qint32 opType)
{
    switch (opType) {
    case OpTypeCreate: case OpTypeUpdate: case OpTypeRead: case OpTypeReject: case OpTypeAccept:
    case OpTypeArchive: case OpTypeTrash: case OpTypeUntrash: case OpTypeComplete: case OpTypeUncomplete:
    case OpTypeHide:
        return true;
    default:
        return false;
    }
}

// The local object's dictionary for the "Error not resolved" report.
QString objectRepresentation(const QVOperation &op)
{
    QString data;
    if (const auto db = QVDatabase::current()) {
        QVObjectPtr object;
        switch (op.itemType()) {
        case ItemTypeBox: object = db->dbBox().findById(op.uuid()); break;
        case ItemTypeFilter: object = db->dbFilter().findById(op.uuid()); break;
        case ItemTypeTag: object = db->dbTag().findById(op.uuid()); break;
        case ItemTypeContext: object = db->dbContext().findById(op.uuid()); break;
        case ItemTypeProject: object = db->dbProject().findById(op.uuid()); break;
        case ItemTypeTask: object = db->dbTask().findById(op.uuid(), op.extraId()); break;
        case ItemTypeComment: object = db->dbComment().findById(op.uuid()); break;
        case ItemTypeDailyReview: object = db->dbDailyReview().findByDateString(op.uuid()); break;
        default: break;
        }
        if (object)
            data = QString::fromStdString(object->toDictionary().dump());
    }
    return QStringLiteral("op:%1, data:%2").arg(op.description(), data);
}

// What a conflict repair does to the store for one named kind (tags, contexts, projects, goals).
// `rekey` gives the local object the service's uuid: its row and the references of other rows.
// When a row of the service's uuid is in the store already (pulled before the local object's
// upload, or a namesake folded earlier), re-keying would leave two rows of one uuid: `fold` then
// moves the references to that row and deletes the local one, whose queued operations go too.
// `settle` then stores the kept row again, with the given title when there is one (the service's
// spelling of a re-keyed object's name), so that the copies of its name in other rows (tasks,
// projects) follow the kept row.
struct NamedRows
{
    std::function<bool(const QVDatabase &, const QString &)> present;
    std::function<bool(const QVDatabase &, const QString &oldId, const QString &newId)> rekey;
    std::function<bool(const QVDatabase &, const QString &oldId, const QString &newId)> fold;
    std::function<bool(const QVDatabase &, const QString &id, const QString &title)> settle;
};

// Gives an object of a named kind the service's uuid, or folds it into the row that holds it, in
// one transaction with its queued operations. `serverTitle`: the title a re-keyed row takes, none
// to keep its own.
bool adoptServerUuid(const QString &oldId, const QString &newId, const QString &serverTitle, const NamedRows &rows)
{
    if (newId.isEmpty() || oldId == newId)
        return true;   // nothing to move; a repeat ends at the resend cap
    const auto db = QVDatabase::current();
    if (!QVLogProcessError(db != nullptr))
        return false;
    QVOperationTransaction transaction;
    bool bRetCode = transaction.isActive();
    const bool folding = bRetCode && rows.present(*db, newId);
    if (folding) {
        QVLogInfo(QStringLiteral("conflict: %1 folded into the stored %2").arg(oldId, newId));
        bRetCode = rows.fold(*db, oldId, newId) && QVOperation::removeOpLogWithItemId(oldId, QString())
                   && rows.settle(*db, newId, QString());
    } else if (bRetCode) {
        bRetCode = rows.rekey(*db, oldId, newId) && QVOperation::updateOpLogUUID(oldId, newId)
                   && (serverTitle.isEmpty() || rows.settle(*db, newId, serverTitle));
    }
    bRetCode = bRetCode ? transaction.commit() : (transaction.rollback(), false);
    return QVLogCheckError(bRetCode);
}

// Stores the row of `id` again through its table (which renews the copies of its name), with
// `title` when one is given.
template <class Table>
bool settleNamedRow(const Table &table, const QString &id, const QString &title)
{
    const auto row = table.findById(id);
    if (!QVLogProcessError(row != nullptr))
        return false;
    if (!title.isEmpty())
        row->setTitle(title);
    return table.save(row, false);
}

// Whether the service takes two names (of tags, contexts, projects or goals) for the same: equal
// but for case and blanks at the ends.
bool sameServiceName(const QString &first, const QString &second)
{
    return first.trimmed().compare(second.trimmed(), Qt::CaseInsensitive) == 0;
}

// Renames the tag `from` to `to` in every task that carries it (a task that carries both keeps
// one), each task stored as a local change with its update queued, so that the service's tasks
// carry the same names.
bool renameTagInTasks(const QVDatabase &db, const QString &from, const QString &to)
{
    if (from == to)
        return true;
    for (const TaskPtr &task : db.dbTask().findCarryingTag(from)) {
        QStringList tags;
        for (const QString &name : task->tags()) {
            const QString renamed = name == from ? to : name;
            if (!tags.contains(renamed))
                tags << renamed;
        }
        task->setTags(tags);
        task->setUpdated(QVDate::now());
        if (!db.dbTask().save(task, false) || !QVOperation::appendOpOfTask(*task, OpTypeUpdate))
            return false;
    }
    return true;
}

template <class T>
std::shared_ptr<T> serverObject(const QByteArray &reply)
{
    return QVObject::fromDictionary<T>(dataOf(parsed(reply)));
}

// The kinds whose rows a conflict repair of an item type may change: the object's own kind and
// the kinds that refer to it (or, for tags, carry its name).
void noteRepairedConflict(qint32 itemType, QVSyncReplyOutcome &outcome)
{
    switch (itemType) {
    case ItemTypeTag: outcome.tagsUpdated = outcome.tasksUpdated = true; break;
    case ItemTypeContext: outcome.contextsUpdated = outcome.tasksUpdated = outcome.projectsUpdated = true; break;
    case ItemTypeProject: outcome.projectsUpdated = outcome.tasksUpdated = true; break;
    case ItemTypeGoal: outcome.goalsUpdated = outcome.tasksUpdated = outcome.projectsUpdated = true; break;
    default: break;
    }
}

QString failureKey(const QVOperation &op)
{
    return QStringLiteral("%1|%2|%3|%4").arg(QString::number(op.itemType()), QString::number(op.opType()), op.uuid(),
                                             op.extraId());
}

} // namespace

// ---------------------------------------------------------------- the cursor

quint64 QVSyncReply::localMaxUSN() const
{
    if (m_pass)
        return m_pass->localMaxUsn();
    const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
    return syncInfo ? syncInfo->unsignedIntegerForKey(QVKeyLocalMaxUSN) : 0;
}

quint64 QVSyncReply::raiseLocalMaxUSNAfterUpload(quint64 usn)
{
    const quint64 cursor = localMaxUSN();
    if (cursor == std::numeric_limits<quint64>::max() || usn != cursor + 1)
        return cursor;
    if (m_pass)
        return m_pass->updateLocalUSNWithResponseUSN(usn);
    const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
    if (!syncInfo)
        return cursor;
    syncInfo->setUnsignedInteger(usn, QVKeyLocalMaxUSN);
    QVLogCheckError(syncInfo->synchronize());
    return usn;
}

bool QVSyncReply::rewindLocalMaxUSN(quint64 usn)
{
    const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
    if (!syncInfo)
        return false;
    if (syncInfo->unsignedIntegerForKey(QVKeyLocalMaxUSN) <= usn)
        return true;
    QVLogInfo(QStringLiteral("the pull goes back to usn:%1").arg(usn));
    syncInfo->setUnsignedInteger(usn, QVKeyLocalMaxUSN);
    return QVLogCheckError(syncInfo->synchronize());
}

// ---------------------------------------------------------------- success

QVSyncReplyOutcome QVSyncReply::handleSuccess(const QVOperation &op, const QByteArray &reply)
{
    QVSyncReplyOutcome outcome;
    const nlohmann::json body = parsed(reply);
    const quint64 usn = unsignedLongLongForKey(body, "usn").value_or(0);

    // The operation leaves the log together with the write-back of the service's number (or the
    // delete of the row), so that no interruption leaves the row without the number it was given.
    const auto removeWith = [&op](const std::function<bool()> &write) {
        QVOperationTransaction transaction;
        bool bRetCode = transaction.isActive() && QVOperation::removeOpLog(op) && write();
        bRetCode = bRetCode ? transaction.commit() : (transaction.rollback(), false);
        if (!bRetCode)
            QVOperation::removeOpLog(op);
        return bRetCode;
    };
    if (op.opType() == OpTypeFind)
        return takeInFound(op, body);
    if (isWriteBack(op.opType())) {
        bool written = false;
        if (op.itemType() == ItemTypeAvatar) {
            QVOperation::removeOpLog(op);
            written = QVUserAccount::updateUserUSN(usn);
            QVLogInfo(QStringLiteral("Successfully uploaded avatar"));
        } else if (const auto db = QVDatabase::current()) {
            written = removeWith([&] { return db->updateUSN(usn, op.itemType(), op.uuid(), op.extraId()); });
        } else {
            QVOperation::removeOpLog(op);
        }
        if (written)
            raiseLocalMaxUSNAfterUpload(usn);
        return outcome;
    }
    if (op.opType() != OpTypeDelete)
        QVOperation::removeOpLog(op);
    switch (op.opType()) {
    case OpTypeDelete:
        if (op.itemType() == ItemTypeTask && !op.extraId().isEmpty()) {
            // A deleted occurrence of a repeating task keeps its row, marked deleted, as the
            // deletions a pull brings do: the occurrence has a row, so no upkeep makes it again.
            if (const auto db = QVDatabase::current())
                removeWith([&] { return db->updateUSN(usn, op.itemType(), op.uuid(), op.extraId()); });
            else
                QVOperation::removeOpLog(op);
        } else {
            removeWith([&op] { return destroyItemOfOperation(op); });
        }
        raiseLocalMaxUSNAfterUpload(usn);
        break;
    case OpTypeDownload:
        if (op.itemType() == ItemTypeAudio) {
            if (m_store)
                m_store->storeDownloadedAudio(op.uuid(), QVSyncAudioTempFileName);
            raiseLocalMaxUSNAfterUpload(usn);
        } else if (op.itemType() == ItemTypeAvatar) {
            if (m_store)
                m_store->storeDownloadedAvatar(op, reply);
            raiseLocalMaxUSNAfterUpload(usn);
        } else if (op.itemType() == ItemTypeAccount) {
            // The copy is taken whole but for the fields of an account update queued meanwhile:
            // their edits stay over it, and that update sends them.
            QVUserAccount &account = QVUserAccount::currentAccount();
            if (account.takeServiceCopy(body, QVOperation::queuedAccountEdits(account.email()))) {
                account.save();
                // Announced as the pull announces the account it brings: prompts, lists and panes follow.
                QVUserAccount::announceSettingsChanged();
            }
        }
        break;
    case OpTypeNone:
        break;
    default:
        QVLogAssert(QStringLiteral("un-handled operation"));
        break;
    }
    return outcome;
}

// ---------------------------------------------------------------- queries for media links

QVSyncReplyOutcome QVSyncReply::takeInFound(const QVOperation &op, const nlohmann::json &body)
{
    const nlohmann::json *found = arrayForKey(body, "data");
    if (!found) {
        QVLogError(QStringLiteral("op:%1 answered without the list of what it found").arg(op.description()));
        return leaveFoundToThePull(op);
    }
    QVSyncReplyOutcome outcome;
    if (!m_store) {
        QVOperation::removeOpLog(op);
        return outcome;
    }
    QVOperationTransaction transaction;
    std::optional<bool> updated;
    bool bRetCode = transaction.isActive() && (updated = m_store->storeFound(op.itemType(), *found))
                    && QVOperation::removeOpLog(op);
    bRetCode = bRetCode ? transaction.commit() : (transaction.rollback(), false);
    if (!QVLogCheckError(bRetCode)) {
        QVLogError(QStringLiteral("the answer of %1 could not be stored: the query stays for the next pass")
                       .arg(op.description()));
        outcome.action = QVSyncReplyOutcome::Action::EndPass;
        outcome.statusCode = QVSyncStatusStoreFailed;
        return outcome;
    }
    if (op.itemType() == ItemTypeTask)
        outcome.tasksUpdated = *updated;
    else if (op.itemType() == ItemTypeProject)
        outcome.projectsUpdated = *updated;
    return outcome;
}

QVSyncReplyOutcome QVSyncReply::leaveFoundToThePull(const QVOperation &op)
{
    QVSyncReplyOutcome outcome;
    const auto db = QVDatabase::current();
    if (!db || (op.itemType() != ItemTypeTask && op.itemType() != ItemTypeProject)) {
        QVOperation::removeOpLog(op);
        return outcome;
    }
    QVOperationTransaction transaction;
    const std::optional<bool> awaited = transaction.isActive() ? db->awaitsMedias(op.itemType()) : std::nullopt;
    bool bRetCode = awaited && QVOperation::removeOpLog(op);
    if (bRetCode && *awaited) {
        bRetCode = db->remarkAwaitedMedias(op.itemType(), QVMediasAwaited::None, QVMediasAwaited::FromPull)
                   && db->dbSyncCursor().setStoredUsn(0);
    }
    bRetCode = bRetCode ? transaction.commit() : (transaction.rollback(), false);
    if (!QVLogCheckError(bRetCode)) {
        outcome.action = QVSyncReplyOutcome::Action::EndPass;
        outcome.statusCode = QVSyncStatusStoreFailed;
        return outcome;
    }
    if (!*awaited)
        return outcome;
    QVLogInfo(QStringLiteral("the media links %1 was to bring come with a pull from the start").arg(op.description()));
    rewindLocalMaxUSN(0);
    outcome.action = QVSyncReplyOutcome::Action::PullFirst;
    return outcome;
}

// ---------------------------------------------------------------- failure

bool QVSyncReply::mayResend(const QVOperation &op)
{
    return ++m_failures[failureKey(op)] <= QVSyncMaxResends;
}

QVSyncReplyOutcome QVSyncReply::handleFailure(const QVOperation &op, int status, const QByteArray &reply)
{
    QVSyncReplyOutcome outcome;
    const QString replyText = status != 0 ? QVReplyExcerpt(reply) : QString();
    const nlohmann::json body = status != 0 ? parsed(reply) : nlohmann::json();
    const QString code = codeOf(body);

    const bool answered = QVHttpRequestOperation::isAcceptableStatus(status);
    if (op.itemType() == ItemTypeAvatar) {
        if (status != 404)
            QVLogWarning(QStringLiteral("op:%1, status:%2, response:%3").arg(op.description(), QString::number(status), replyText));
        if (op.opType() == OpTypeDownload) {
            QVOperation::removeOpLog(op);
            return outcome;
        }
        if (!answered) {
            outcome.action = QVSyncReplyOutcome::Action::EndPass;
            outcome.statusCode = status;
            return outcome;
        }
        // An upload the service refuses stays queued, a bounded number of times.
        if (mayResend(op))
            return outcome;
        return notResolved(op, status, code);
    }
    // A query for media links that the service refuses is not asked again: the pull brings them.
    if (op.opType() == OpTypeFind && (status == 400 || status == 404 || status == 409)) {
        QVLogError(QStringLiteral("op:%1, status:%2, response:%3").arg(op.description(), QString::number(status), replyText));
        return leaveFoundToThePull(op);
    }
    // A conflict is the service's answer to what another device did meanwhile, repaired here (a
    // namesake folded, a sequence number taken): noted, not an error; one that is not repaired is
    // logged as an exception below.
    if (status == 409)
        QVLogInfo(QStringLiteral("op:%1, conflict:%2").arg(op.description(), code));
    else
        QVLogError(QStringLiteral("op:%1, status:%2, response:%3").arg(op.description(), QString::number(status), replyText));

    if (status == 409) {
        // An occurrence of a repeating task that the service holds already, made by another
        // computer of the account on the same day, is taken from the service like a newer
        // version: the pull brings its row, which replaces this one and its queued create.
        const bool occurrenceHeld = code == QLatin1String("E903") && op.itemType() == ItemTypeTask
                                    && op.opType() == OpTypeCreate && !op.extraId().isEmpty();
        if (code == QLatin1String("E906") || occurrenceHeld) {
            const std::optional<quint64> serverUsn = unsignedLongLongForKey(dataOf(body), "usn");
            if (!serverUsn)
                return notResolved(op, status, code);
            // The row is behind the service's version of the object. The row never takes the
            // service's number alone (it would then claim fields it never received): the object
            // is pulled, and that version replaces the row and the queued changes (a daily
            // review's operation stays and goes again with the version's number). When the
            // cursor is past that version already (a version that could not be stored, or a
            // number an earlier version of this program stamped), the pull starts again just
            // below it. An operation refused so again and again ends the pass and stays queued
            // for the next one.
            if (!mayResend(op)) {
                outcome.action = QVSyncReplyOutcome::Action::EndPass;
                outcome.statusCode = status;
                return outcome;
            }
            if (*serverUsn <= localMaxUSN() && !rewindLocalMaxUSN(*serverUsn == 0 ? 0 : *serverUsn - 1)) {
                outcome.action = QVSyncReplyOutcome::Action::EndPass;
                outcome.statusCode = status;
                return outcome;
            }
            outcome.action = QVSyncReplyOutcome::Action::PullFirst;
            return outcome;
        }
        if (code == QLatin1String("E903")) {
            if (op.opType() != OpTypeCreate)
                return notResolved(op, status, code);
            QVOperation::removeOpLog(op);
            QVReportLog(QStringLiteral("http"),
                        QStringLiteral("%1, %2, %3, Duplicated CREATE OP").arg(QString::fromLatin1(kFunction), QString::number(status), code),
                        op.description());
            return outcome;
        }
        // A repaired object may now live under the service's uuid, folded into a row the lists
        // show already: they are to show the store as it is now.
        const bool repaired = resolveConflict(op, code, reply);
        if (repaired && mayResend(op)) {
            noteRepairedConflict(op.itemType(), outcome);
            return outcome;
        }
        QVSyncReplyOutcome dropped = notResolved(op, status, code);
        if (repaired)
            noteRepairedConflict(op.itemType(), dropped);
        return dropped;
    }
    if (status == 404) {
        if (code == QLatin1String("E080") && op.itemType() == ItemTypeTask) {
            const auto db = QVDatabase::current();
            const TaskPtr task = db ? db->dbTask().findById(op.uuid(), op.extraId()) : nullptr;
            if (task && mayResend(op))
                return recreateTask(op, *task);
        }
        QVOperation::removeOpLog(op);
        QVReportLog(QStringLiteral("http"), QStringLiteral("%1: 404 Error").arg(QString::fromLatin1(kFunction)), op.description());
        return notResolved(op, status, code);
    }
    if (status == 400) {
        bool resolved = false;
        if (const auto db = QVDatabase::current()) {
            if (op.itemType() == ItemTypeTask) {
                if (const TaskPtr task = db->dbTask().findById(op.uuid(), op.extraId()))
                    resolved = resolveTaskDataError(*task, reply);
            } else if (op.itemType() == ItemTypeComment) {
                if (const TaskCommentPtr comment = db->dbComment().findById(op.uuid()))
                    resolved = resolveCommentDataError(*comment, reply);
            }
        }
        if (resolved && mayResend(op))
            return outcome;
        QVOperation::removeOpLogWithItemId(op.uuid(), op.extraId());
        if (resolved)
            logException(op, status, code, outcome);   // repaired, yet refused again and again
        return outcome;
    }
    outcome.action = QVSyncReplyOutcome::Action::EndPass;
    outcome.statusCode = status;
    return outcome;
}

QVSyncReplyOutcome QVSyncReply::recreateTask(const QVOperation &op, const Task &task)
{
    // The create goes first: the failed operation is queued again after it.
    QVReportLog(QStringLiteral("app"),
                QStringLiteral("%1: recreate operation log for creating task").arg(QString::fromLatin1(kFunction)),
                task.description());
    QVOperationTransaction transaction;
    bool bRetCode = transaction.isActive() && QVOperation::appendOpOfTask(task, OpTypeCreate);
    if (bRetCode && op.opType() != OpTypeCreate) {
        QVOperation again(op.opType(), op.itemType(), op.uuid(), op.extraId(),
                          QVDate::fromTimeIntervalSince1970(QVDate::now().timeIntervalSince1970() + 0.001));
        again.setRelatedData(op.relatedData());
        bRetCode = QVOperation::removeOpLog(op) && QVOperation::appendOpLog(again, false);
    }
    bRetCode = bRetCode ? transaction.commit() : (transaction.rollback(), false);
    QVLogCheckError(bRetCode);
    return {};
}

QVSyncReplyOutcome QVSyncReply::notResolved(const QVOperation &op, int status, const QString &code)
{
    QVSyncReplyOutcome outcome;
    QVOperation::removeOpLog(op);
    logException(op, status, code, outcome);
    QVReportLog(QStringLiteral("http"), QStringLiteral("%1, Error not resolved").arg(QString::fromLatin1(kFunction)),
                objectRepresentation(op));
    return outcome;
}

void QVSyncReply::logException(const QVOperation &op, int status, const QString &code, QVSyncReplyOutcome &outcome)
{
    if (!m_logSyncException || (m_pass && !m_pass->logSyncException()) || status == 0 || op.opType() == OpTypeNone)
        return;
    const qint32 itemCode = errorItemCode(op.itemType());
    if (itemCode == 0)
        return;
    if (QVErrorLog::logItem(op.uuid(), op.extraId(), itemCode, code))
        outcome.hasExceptionLog = true;
}

qint32 QVSyncReply::errorItemCode(qint32 itemType)
{
    switch (itemType) {
    case ItemTypeBox: return 1;
    case ItemTypeTask: return 2;
    case ItemTypeProject: return 3;
    case ItemTypeContext: return 4;
    case ItemTypeTag: return 5;
    case ItemTypeComment: return 6;
    case ItemTypeContact: return 7;
    case ItemTypeSubTask: return 9;
    case ItemTypeNotice: return 10;
    case ItemTypeDailyReview: return 11;
    case ItemTypeFilter: return 12;
    case ItemTypeGoal: return 13;
    case ItemTypeAccount: return 14;
    case ItemTypeAvatar: return 15;
    case ItemTypeGuideTip: return 16;
    case ItemTypeAudio: return 17;
    case ItemTypePull: return 18;
    default: return 0;
    }
}

// ---------------------------------------------------------------- conflicts

bool QVSyncReply::resolveConflict(const QVOperation &op, const QString &code, const QByteArray &reply)
{
    const auto db = QVDatabase::current();
    if (!db)
        return false;
    switch (op.itemType()) {
    case ItemTypeTag:
        if (const TagPtr tag = db->dbTag().findById(op.uuid()))
            return resolveTagConflict(*tag, reply);
        return false;
    case ItemTypeContext:
        if (const ContextPtr context = db->dbContext().findById(op.uuid()))
            return resolveContextConflict(*context, reply);
        return false;
    case ItemTypeProject:
        if (const ProjectPtr project = db->dbProject().findById(op.uuid()))
            return resolveProjectConflict(*project, reply);
        return false;
    case ItemTypeGoal:
        if (const GoalPtr goal = db->dbGoal().findById(op.uuid()))
            return resolveGoalConflict(*goal, reply);
        return false;
    default:
        Q_UNUSED(code);
        return false;
    }
}

bool QVSyncReply::resolveTagConflict(Tag &tag, const QByteArray &reply)
{
    const QString code = codeOf(parsed(reply));
    if (code != QLatin1String("E888")) {
        QVLogError(QStringLiteral("%1:%2").arg(QStringLiteral("unknown 'Tag' confict code"), code));
        return false;
    }
    // The service takes names that differ only by case for the same name: such a tag is folded
    // into the service's like one of the very same name, and the tasks that carry it take the
    // kept tag's name. A tag of another name is left alone (its repeats end at the resend cap).
    const TagPtr remote = serverObject<Tag>(reply);
    if (!remote || !sameServiceName(remote->title(), tag.title()))
        return true;
    const QString localTitle = tag.title();
    const NamedRows rows{[](const QVDatabase &db, const QString &id) { return db.dbTag().isIdExisted(id); },
                         [](const QVDatabase &db, const QString &oldId, const QString &newId) {
                             return db.dbTag().updateId(oldId, newId);
                         },
                         [&tag](const QVDatabase &db, const QString &, const QString &) {
                             return db.dbTag().destroy(std::make_shared<Tag>(tag));
                         },
                         [&localTitle](const QVDatabase &db, const QString &id, const QString &title) {
                             const TagPtr kept = db.dbTag().findById(id);
                             if (!QVLogProcessError(kept != nullptr))
                                 return false;
                             if (!title.isEmpty() && title != kept->title()) {
                                 kept->setTitle(title);
                                 if (!db.dbTag().save(kept, false))
                                     return false;
                             }
                             return renameTagInTasks(db, localTitle, kept->title());
                         }};
    if (!adoptServerUuid(tag.uuid(), remote->uuid(), remote->title() != localTitle ? remote->title() : QString(), rows))
        return false;
    if (!remote->uuid().isEmpty())
        tag.setUuid(remote->uuid());
    return true;
}

namespace {
template <class T>
bool resolveNamedConflict(T &local, const QByteArray &reply, const QStringList &codes, const char *unknown,
                          const NamedRows &rows)
{
    const QString code = codeOf(parsed(reply));
    if (!codes.contains(code)) {
        QVLogError(QStringLiteral("%1:%2").arg(QString::fromLatin1(unknown), code));
        return false;
    }
    const auto remote = serverObject<T>(reply);
    if (!remote || remote->uuid().isEmpty())
        return false;
    // A re-keyed row takes the service's spelling of the name (the service takes names that
    // differ only by case for the same); blanks at the ends alone change nothing. Such a fold is
    // the expected case; only a name the service should not have taken for ours is a fault.
    const bool spelledApart = remote->title().trimmed() != local.title().trimmed();
    if (!sameServiceName(remote->title(), local.title()))
        QVLogAssert(QStringLiteral("Title not equal, why conflict?"));
    else if (spelledApart)
        QVLogInfo(QStringLiteral("\"%1\" folded into the service's \"%2\"").arg(local.title(), remote->title()));
    if (!adoptServerUuid(local.uuid(), remote->uuid(), spelledApart ? remote->title() : QString(), rows))
        return false;
    local.setUuid(remote->uuid());
    return true;
}
} // namespace

bool QVSyncReply::resolveContextConflict(Context &context, const QByteArray &reply)
{
    const auto references = [](const QVDatabase &db, const QString &oldId, const QString &newId) {
        return db.dbTask().updateContextId(oldId, newId) && db.dbProject().updateContextId(oldId, newId);
    };
    return resolveNamedConflict(
        context, reply, {QStringLiteral("E888")}, "unknown 'Context' confict code",
        {[](const QVDatabase &db, const QString &id) { return db.dbContext().isIdExisted(id); },
         [references](const QVDatabase &db, const QString &oldId, const QString &newId) {
             return db.dbContext().updateId(oldId, newId) && references(db, oldId, newId);
         },
         [references, &context](const QVDatabase &db, const QString &oldId, const QString &newId) {
             return references(db, oldId, newId) && db.dbContext().destroy(std::make_shared<Context>(context));
         },
         [](const QVDatabase &db, const QString &id, const QString &title) {
             return settleNamedRow(db.dbContext(), id, title);
         }});
}

bool QVSyncReply::resolveProjectConflict(Project &project, const QByteArray &reply)
{
    return resolveNamedConflict(
        project, reply, {QStringLiteral("E888"), QStringLiteral("E02003"), QStringLiteral("E02004")},
        "unknown 'Project' confict code",
        {[](const QVDatabase &db, const QString &id) { return db.dbProject().isProjectExist(id); },
         [](const QVDatabase &db, const QString &oldId, const QString &newId) {
             return db.dbProject().updateId(oldId, newId) && db.dbTask().updateProjectId(oldId, newId);
         },
         [&project](const QVDatabase &db, const QString &oldId, const QString &newId) {
             return db.dbTask().updateProjectId(oldId, newId) && db.dbProject().destroy(std::make_shared<Project>(project));
         },
         [](const QVDatabase &db, const QString &id, const QString &title) {
             return settleNamedRow(db.dbProject(), id, title);
         }});
}

bool QVSyncReply::resolveGoalConflict(Goal &goal, const QByteArray &reply)
{
    const auto references = [](const QVDatabase &db, const QString &oldId, const QString &newId) {
        return db.dbTask().updateGoalId(oldId, newId) && db.dbProject().updateGoalId(oldId, newId);
    };
    return resolveNamedConflict(
        goal, reply, {QStringLiteral("E888"), QStringLiteral("E13003")}, "unknown 'Goal' confict code",
        {[](const QVDatabase &db, const QString &id) { return db.dbGoal().isExist(id); },
         [references](const QVDatabase &db, const QString &oldId, const QString &newId) {
             return db.dbGoal().updateId(oldId, newId) && references(db, oldId, newId);
         },
         [references, &goal](const QVDatabase &db, const QString &oldId, const QString &newId) {
             return references(db, oldId, newId) && db.dbGoal().destroy(std::make_shared<Goal>(goal));
         },
         [](const QVDatabase &db, const QString &id, const QString &title) {
             return settleNamedRow(db.dbGoal(), id, title);
         }});
}

bool QVSyncReply::resolveTaskDataError(Task &task, const QByteArray &reply)
{
    const QString code = codeOf(parsed(reply));
    if (code == QLatin1String("E08027")) {
        task.setProject(nullptr);
    } else if (code == QLatin1String("E08028")) {
        task.setContextTitle(QString());
        task.setContextId(QString());
    } else {
        return false;
    }
    const auto db = QVDatabase::current();
    return db && db->dbTask().save(std::make_shared<Task>(task), false);
}

bool QVSyncReply::resolveCommentDataError(TaskComment &comment, const QByteArray &reply)
{
    Q_UNUSED(comment);
    const QString code = codeOf(parsed(reply));
    static const QStringList known = {QStringLiteral("E12001"), QStringLiteral("E12002"), QStringLiteral("E12003"),
                                      QStringLiteral("E12004")};
    if (!known.contains(code))
        QVLogError(QStringLiteral("%1:%2").arg(QStringLiteral("unknown 'Comment' confict code"), code));
    return false;
}

// ---------------------------------------------------------------- deleting

bool QVSyncReply::destroyItem(qint32 itemType, const QString &uuid, const QString &extraId)
{
    if (!QVLogProcessError(!uuid.isNull()))
        return false;
    const auto db = QVDatabase::current();
    if (!QVLogProcessError(db != nullptr))
        return false;
    bool bRetCode = false;
    const auto destroyFound = [](const auto &table, const auto &object) { return object && table.destroy(object); };
    switch (itemType) {
    case ItemTypeBox: bRetCode = destroyFound(db->dbBox(), db->dbBox().findById(uuid)); break;
    case ItemTypeFilter: bRetCode = destroyFound(db->dbFilter(), db->dbFilter().findById(uuid)); break;
    case ItemTypeTag: bRetCode = destroyFound(db->dbTag(), db->dbTag().findById(uuid)); break;
    case ItemTypeContext: bRetCode = destroyFound(db->dbContext(), db->dbContext().findById(uuid)); break;
    case ItemTypeGoal: bRetCode = destroyFound(db->dbGoal(), db->dbGoal().findById(uuid)); break;
    case ItemTypeSubTask: bRetCode = destroyFound(db->dbSubTask(), db->dbSubTask().findById(uuid)); break;
    case ItemTypeContact: bRetCode = destroyFound(db->dbContact(), db->dbContact().findById(uuid)); break;
    case ItemTypeProject: bRetCode = destroyFound(db->dbProject(), db->dbProject().findById(uuid)); break;
    case ItemTypeNotice: bRetCode = destroyFound(db->dbNotice(), db->dbNotice().findById(uuid)); break;
    case ItemTypeAudio: bRetCode = destroyFound(db->dbAudio(), db->dbAudio().findById(uuid)); break;
    case ItemTypeGuideTip: bRetCode = destroyFound(db->dbGuideTip(), db->dbGuideTip().findById(uuid)); break;
    case ItemTypeTask: bRetCode = destroyFound(db->dbTask(), db->dbTask().findById(uuid, extraId)); break;
    case ItemTypeAvatar: bRetCode = db->dbUserAvatar().destroyWithUserId(uuid); break;
    case ItemTypeDailyReview:
        QVLogAssert(QStringLiteral("DailyReview shall not be destroyed"));
        return false;
    default:
        QVReportLog(QStringLiteral("app"),
                    QStringLiteral("destroyItem, Unknown QVOperation type:%1").arg(QVOperation::itemType2Str(itemType)),
                    QString());
        return false;
    }
    return QVLogProcessError(bRetCode);
}

bool QVSyncReply::destroyItemOfOperation(const QVOperation &operation)
{
    return QVLogCheckError(destroyItem(operation.itemType(), operation.uuid(), operation.extraId()));
}
