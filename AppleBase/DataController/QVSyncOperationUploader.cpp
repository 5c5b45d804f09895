/*
 * Carries one queued operation at a time to the sync service and turns its answer into the
 * engine's next step. sendOperation builds the request, records it as sent and passes it on;
 * handleReply sorts the answer into success or failure, lets the reply handler work on it and
 * merges the outcome into the pass result. The uploader is also the store that handler calls back
 * for downloads and query results, which go on to QVDataCatcher.
 */
#include "QVSyncOperationUploader.h"

#include "QVDataCatcher.h"
#include "QVDatabase.h"
#include "QVHttpClient.h"
#include "QVLog.h"
#include "QVSyncRequest.h"
#include "QVSyncResult.h"
#include "QVUnansweredUpload.h"

#include <nlohmann/json.hpp>

QVSyncOperationUploader::QVSyncOperationUploader()
{
    m_replies.setReplyStore(this);
}

void QVSyncOperationUploader::beginPass(QVSyncPass &pass)
{
    m_replies.beginPass();
    m_replies.setPass(&pass);
}

bool QVSyncOperationUploader::sendOperation(QVSyncPass &pass, const QVOperation &operation, bool waitUntilDone)
{
    // Set again on each call, since the reply handler reads and raises the cursor through this
    // pass.
    m_replies.setPass(&pass);
    const std::shared_ptr<QVHttpClient> client = QVHttpClient::sharedInstance();
    if (!QVLogProcessError(client != nullptr))
        return false;
    const std::optional<QVSyncRequest> request = QVSyncRequestOf(operation, waitUntilDone);
    if (!request)
        return false;
    if (!QVUnansweredUpload::noteSent(operation, *request)) {
        // Unrecorded, the echo of a lost answer would be taken for another computer's version and
        // replace what was queued since: the upload waits for the next pass.
        QVLogError(QStringLiteral("the upload of %1 could not be recorded: it waits for the next pass")
                       .arg(operation.description()));
        // The other early returns leave the pass result as it is; here the status records the
        // store failure.
        pass.passResult().statusCode = QVSyncStatusStoreFailed;
        return false;
    }
    return QVSyncSendRequest(*client, operation, *request);
}

QVUploadStep QVSyncOperationUploader::handleReply(QVSyncPass &pass, const QVOperation &operation,
                                                  const QVHttpRequestOperationPtr &request)
{
    m_replies.setPass(&pass);
    const int status = request ? request->statusCode() : 0;
    QVSyncReplyOutcome outcome;
    // Tried before the real reply is looked at, so even a good answer is handled as a network
    // failure.
    if (m_answerLoss && m_answerLoss(operation)) {
        pass.passResult().statusCode = 0;
        pass.passResult().noReply = QVNoReply::NetworkFailure;
        outcome = m_replies.handleFailure(operation, 0, QByteArray());
    } else if (request && !request->failed() && status == 200) {
        // Only a 200 gets here; a 201, even when not marked failed, goes to handleFailure.
        outcome = m_replies.handleSuccess(operation, request->responseData());
    } else {
        if (request && request->failed()) {
            // User info and query are cut off so that they are not logged with the address.
            QVLogError(QStringLiteral("request:%1").arg(request->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
            QVLogError(QStringLiteral("request error:%1").arg(request->errorString()));
        }
        outcome = m_replies.handleFailure(operation, status, request ? request->responseData() : QByteArray());
    }
    // Handled: an operation that left the log is no longer awaited.
    QVUnansweredUpload::forgetSettled();
    // Flags add up over the pass: once one reply has set tasksUpdated, a later reply without task
    // changes leaves it true.
    QVSyncResult &result = pass.passResult();
    result.tasksUpdated = result.tasksUpdated || outcome.tasksUpdated;
    result.projectsUpdated = result.projectsUpdated || outcome.projectsUpdated;
    result.contextsUpdated = result.contextsUpdated || outcome.contextsUpdated;
    result.goalsUpdated = result.goalsUpdated || outcome.goalsUpdated;
    result.tagsUpdated = result.tagsUpdated || outcome.tagsUpdated;
    result.hasExceptionLog = result.hasExceptionLog || outcome.hasExceptionLog;
    switch (outcome.action) {
    case QVSyncReplyOutcome::Action::Next:
        return QVUploadStep::Next;
    case QVSyncReplyOutcome::Action::EndPass:
        result.statusCode = outcome.statusCode;
        return QVUploadStep::EndPass;
    case QVSyncReplyOutcome::Action::PullFirst:
        return QVUploadStep::PullThenNext;
    }
    return QVUploadStep::Next;
}

void QVSyncOperationUploader::storeDownloadedAudio(const QString &audioId, const QString &fileName)
{
    QVDataCatcher::sharedInstance().onDownloadAudio(audioId, fileName);
}

void QVSyncOperationUploader::storeDownloadedAvatar(const QVOperation &operation, const QByteArray &data)
{
    QVDataCatcher::sharedInstance().onDownloadAvatar(operation, data);
}

// Runs inside the transaction the reply handler opened for the query's answer. No value means not
// stored, and the handler rolls back; false means stored without a change and does not stop the
// commit.
std::optional<bool> QVSyncOperationUploader::storeFound(qint32 itemType, const nlohmann::json &objects)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return std::nullopt;
    bool updated = false;
    // Stays false for a kind other than task or project, which then answers no value.
    bool stored = false;
    QVDataCatcher::Outcome outcome;
    // Every object the service holds with links came with the answer and was taken in: a row of
    // that kind still awaiting its links has none there.
    if (itemType == ItemTypeTask)
        stored = QVDataCatcher::sharedInstance().onDownloadTasks(&objects, updated, false, &outcome);
    else if (itemType == ItemTypeProject)
        stored = QVDataCatcher::sharedInstance().onDownloadProjects(&objects, updated, &outcome);
    // The awaited marks are changed only when everything was stored, since the chain stops at the
    // first failure.
    stored = stored && !outcome.storageFailed
             && db->remarkAwaitedMedias(itemType, QVMediasAwaited::None, QVMediasAwaited::None);
    return stored ? std::optional(updated) : std::nullopt;
}
