#pragma once

#include "QVHttpRequestOperation.h"
#include "QVOperation.h"

#include <QStringList>
#include <QUrl>
#include <QtGlobal>

// The relative path "/api/4/<segment>/<segment>…" with every segment percent-encoded, so that a
// value from the server (a user id, an image id) stays one segment and never adds a query or a
// fragment. A segment that is empty, "." or ".." gives a null path: encoded or not, the URL
// parser would read it as a step within the path ("%2E%2E" decodes to ".." and is resolved).
inline QString QVSyncApiPath(const QStringList &segments)
{
    QString path = QStringLiteral("/api/4");
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QString();
        path += QLatin1Char('/');
        path += QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return path;
}

class QVSyncResult;

// What the synchroniser offers the uploader during a pass: the pass's result record and the
// pull cursor (the local maximum sequence number, only ever raised).
class QVSyncPass
{
public:
    virtual ~QVSyncPass() = default;
    virtual QVSyncResult &passResult() = 0;
    virtual quint64 localMaxUsn() const = 0;
    // Raises the stored cursor to `usn` when it is higher; answers the cursor afterwards.
    virtual quint64 updateLocalUSNWithResponseUSN(quint64 usn) = 0;
    // Whether the logging of sync error records is on for this pass.
    virtual bool logSyncException() const = 0;
};

// What the synchroniser does after the uploader has handled a reply.
enum class QVUploadStep {
    Next,     // take the next operation of the log
    Wait,     // the uploader started another request itself; its reply comes back here
    EndPass,  // end the pass now, with the result's statusCode as its outcome
    PullThenNext,  // the service holds newer objects: pull (every page), then take the next operation
};

// The upload half of a sync pass. After the pull the synchroniser takes the operations of the log
// one at a time (QVOperation::getTopOperation) and hands each to sendOperation; when the reply of
// that request arrives (on the main thread) it hands it to handleReply and acts on the answer.
// At most one request is in flight. The synchroniser is the HTTP client's delegate: requests are
// made with QVHttpClient and carry the QVOperation (as a QVariant) in their user information.
class QVSyncUploader
{
public:
    virtual ~QVSyncUploader() = default;

    // A pass begins (per-pass bookkeeping, such as resend counts, starts afresh).
    virtual void beginPass(QVSyncPass &pass) { Q_UNUSED(pass); }

    // Starts the request for one operation of the log (never the pull). True when a request was
    // started; false when the operation cannot be sent, and the synchroniser then removes it from
    // the log and takes the next one, unless the uploader set the pass's status to
    // QVSyncStatusStoreFailed (what the upload needs could not be stored): the pass then ends and
    // the operation stays for the next one.
    virtual bool sendOperation(QVSyncPass &pass, const QVOperation &operation, bool waitUntilDone) = 0;

    // The outcome of a request started by sendOperation: an answer (request->failed() false; 200
    // is success, any other status a failure of the item) or a transport failure (no reply, 3xx,
    // 5xx; request->statusCode() 0 without a reply). The synchroniser has already set the
    // result's statusCode to the reply's status. Removing or repairing the operation in the log
    // is the uploader's part.
    virtual QVUploadStep handleReply(QVSyncPass &pass, const QVOperation &operation,
                                     const QVHttpRequestOperationPtr &request) = 0;
};
