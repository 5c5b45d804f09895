/*
 * Joins the two halves of an upload: send() builds an operation's request and gives it to the
 * client, and handleReply() takes the operation back out of the finished request and passes the
 * reply to m_replies.
 */
#include "QVSyncUploader.h"

#include "QVHttpClient.h"
#include "QVLog.h"
#include "QVSyncRequest.h"

bool QVSyncUploader::send(QVHttpClient &client, const QVOperation &operation, bool waitUntilDone)
{
    if (!QVLogProcessError(!operation.uuid().isEmpty()))
        return false;
    const std::optional<QVSyncRequest> request = QVSyncRequestOf(operation, waitUntilDone);
    return request && QVSyncSendRequest(client, operation, *request);
}

QVSyncReplyOutcome QVSyncUploader::handleReply(const QVHttpRequestOperationPtr &request)
{
    if (!request || !request->operation().canConvert<QVOperation>()) {
        QVLogError(QStringLiteral("reply without its operation"));
        // Without the operation nothing can be taken off the log, so the pass ends, with status 0
        // when there is no request at all.
        return {QVSyncReplyOutcome::Action::EndPass, request ? request->statusCode() : 0};
    }
    const QVOperation operation = request->operation().value<QVOperation>();
    const int status = request->statusCode();
    if (!request->failed() && status == 200)
        return m_replies.handleSuccess(operation, request->responseData());
    if (request->failed() && !QVHttpRequestOperation::isAcceptableStatus(status)) {
        // User info and query are cut from the address before it is logged.
        QVLogError(QStringLiteral("request:%1").arg(request->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        QVLogError(QStringLiteral("request error:%1").arg(request->errorString()));
    }
    return m_replies.handleFailure(operation, status, request->responseData());
}
