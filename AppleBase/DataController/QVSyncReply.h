#pragma once

#include "QVOperation.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class Context;
class QVSyncPass;
class Goal;
class Project;
class Tag;
class Task;
class TaskComment;

// Where the replies of downloads and queries are stored: the applier of downloaded objects
// implements it. Without one, such replies are taken off the log and stored nowhere.
class QVSyncReplyStore
{
public:
    virtual ~QVSyncReplyStore() = default;
    // A downloaded audio note, in the file of the user's folder.
    virtual void storeDownloadedAudio(const QString &audioId, const QString &fileName) = 0;
    // A downloaded avatar picture of the user the operation names.
    virtual void storeDownloadedAvatar(const QVOperation &operation, const QByteArray &data) = 0;
    // The objects a query for media links found (item type 40 or 50) in the download form: stored,
    // and no row of the kind awaits its links any more. Whether any was stored; none when not all
    // of it could be (the caller's transaction then undoes the rest).
    virtual std::optional<bool> storeFound(qint32 itemType, const nlohmann::json &objects) = 0;
};

// What the engine does after the reply to one uploaded operation.
struct QVSyncReplyOutcome {
    enum class Action {
        Next,        // take the next operation (a repaired one stays queued and comes again)
        PullFirst,   // the service holds a newer version: pull (with the request's blocking flag), then go on
        EndPass,     // end the pass with `statusCode`; the operation stays queued
    };
    Action action = Action::Next;
    qint64 statusCode = 200;
    bool tasksUpdated = false;      // a task query stored tasks, or a conflict repair changed tasks
    bool projectsUpdated = false;   // a project query stored projects, or a conflict repair changed projects
    // A conflict repair re-keyed or folded a context, goal or tag (the lists show the kept one).
    bool contextsUpdated = false;
    bool goalsUpdated = false;
    bool tagsUpdated = false;
    bool hasExceptionLog = false;   // a sync error record was written
};

// Handles the replies to uploaded operations: takes a sent operation off the log and writes the
// service's sequence number back into its row, or, by status and the service's error code,
// repairs and keeps the operation, drops it, or ends the pass.
//
// One object serves one pass (beginPass() starts the next): an operation that fails and stays
// queued is sent again at most QVSyncMaxResends times in a pass and then dropped with a sync error
// record, so that no reply the service keeps giving makes a pass send one operation for ever.
//
// The pull cursor (QVKeyLocalMaxUSN of the sync information) is raised by an upload's reply only
// when the service's number is the cursor plus one, that is when nobody else changed anything in
// between; otherwise the next pull brings our own object back, which is harmless, while a raise
// past other devices' changes would lose them. A 409 "E906" for a version the cursor is past
// moves the cursor back below that version, so that the pull brings it again.
class QVSyncReply
{
public:
    static constexpr int QVSyncMaxResends = 3;

    QVSyncReply() = default;

    void beginPass() { m_failures.clear(); }
    // The engine's pass, whose cursor and logging switch the replies then use (none: the stored
    // cursor and this object's switch).
    void setPass(QVSyncPass *pass) { m_pass = pass; }
    void setReplyStore(QVSyncReplyStore *store) { m_store = store; }
    bool logSyncException() const { return m_logSyncException; }
    void setLogSyncException(bool log) { m_logSyncException = log; }

    // A reply with status 200.
    QVSyncReplyOutcome handleSuccess(const QVOperation &operation, const QByteArray &reply);
    // Any other status (0 when no reply came).
    QVSyncReplyOutcome handleFailure(const QVOperation &operation, int status, const QByteArray &reply);

    // Deletes the local row of an item (tasks by uuid and repeat number, avatars by user id).
    // Daily reviews are never deleted. False for a missing uuid, an unknown kind or a failed delete.
    static bool destroyItem(qint32 itemType, const QString &uuid, const QString &extraId);
    static bool destroyItemOfOperation(const QVOperation &operation);

    // Conflicts (409): the service holds an object of the same name under another uuid, given in
    // the reply's "data". The local object takes the service's uuid, with its pending operations
    // and (contexts, projects, goals) the references to it. True when the conflict counts as resolved.
    static bool resolveTagConflict(Tag &tag, const QByteArray &reply);
    static bool resolveContextConflict(Context &context, const QByteArray &reply);
    static bool resolveProjectConflict(Project &project, const QByteArray &reply);
    static bool resolveGoalConflict(Goal &goal, const QByteArray &reply);
    // Data errors (400): a task whose project or context the service does not hold loses the
    // reference and is stored again; comments have no repair.
    static bool resolveTaskDataError(Task &task, const QByteArray &reply);
    static bool resolveCommentDataError(TaskComment &comment, const QByteArray &reply);

    // The code of the sync error record of an item type; 0 for a type without records.
    static qint32 errorItemCode(qint32 itemType);
    // The pull cursor, and its raise after an upload (see above); gives the cursor after.
    quint64 localMaxUSN() const;
    quint64 raiseLocalMaxUSNAfterUpload(quint64 usn);
    // Moves the stored cursor back to `usn` when it is past it, so that the next pull brings the
    // versions after it again; false when the store cannot be written.
    static bool rewindLocalMaxUSN(quint64 usn);

private:
    bool mayResend(const QVOperation &operation);
    // The answer of a query for media links (a JSON object whose "data" lists what it found) is
    // stored, the rows of its kind no longer awaiting their links, in one transaction with the
    // query's removal from the log; when that fails, the query stays and the pass ends.
    QVSyncReplyOutcome takeInFound(const QVOperation &operation, const nlohmann::json &body);
    // A query for media links refused, or answered by something that is not its answer: it
    // leaves the log, and the rows of its kind that await their links await them from the pull
    // from the start, which follows at once (the store's cursor goes to 0 in the same transaction).
    QVSyncReplyOutcome leaveFoundToThePull(const QVOperation &operation);
    bool resolveConflict(const QVOperation &operation, const QString &code, const QByteArray &reply);
    QVSyncReplyOutcome recreateTask(const QVOperation &operation, const Task &task);
    QVSyncReplyOutcome notResolved(const QVOperation &operation, int status, const QString &code);
    void logException(const QVOperation &operation, int status, const QString &code, QVSyncReplyOutcome &outcome);

    QVSyncReplyStore *m_store = nullptr;
    QVSyncPass *m_pass = nullptr;
    bool m_logSyncException = true;
    QHash<QString, int> m_failures;
};
