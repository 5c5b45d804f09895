#pragma once

#include "QVHttpRequestOperation.h"
#include "QVSyncReply.h"

class QVHttpClient;

// The upload half of a sync pass: sends one pending operation as its request and handles the
// reply that comes back for it. The engine calls send() for the operation it takes from the log and
// handleReply() from its client delegate; the outcome says whether it takes the next operation,
// pulls first or ends the pass.
class QVSyncUploader
{
public:
    QVSyncUploader() = default;

    // Starts the request of the operation on the client; false when none can be built or the
    // client refused it (the caller then drops the operation and takes the next).
    bool send(QVHttpClient &client, const QVOperation &operation, bool waitUntilDone);
    // The reply (or failure) of a request sent by send().
    QVSyncReplyOutcome handleReply(const QVHttpRequestOperationPtr &request);

    QVSyncReply &replies() { return m_replies; }

private:
    QVSyncReply m_replies;
};
