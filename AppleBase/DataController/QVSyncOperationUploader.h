#pragma once

#include "QVSyncReply.h"
#include "QVSyncUploader.h"

#include <functional>

// The uploader the engine installs: each operation goes out as the request QVSyncRequestOf builds
// for it, and its reply is handled by QVSyncReply. Downloads and query results are stored by
// QVDataCatcher. When the service holds a newer version of an object, the engine pulls first and
// the upload goes on after the pull. Each operation is noted as awaiting its answer
// (QVUnansweredUpload) just before its request goes out, and forgotten once it has left the log.
class QVSyncOperationUploader : public QVSyncUploader, private QVSyncReplyStore
{
public:
    QVSyncOperationUploader();

    void beginPass(QVSyncPass &pass) override;
    bool sendOperation(QVSyncPass &pass, const QVOperation &operation, bool waitUntilDone) override;
    QVUploadStep handleReply(QVSyncPass &pass, const QVOperation &operation,
                             const QVHttpRequestOperationPtr &request) override;

    QVSyncReply &replies() { return m_replies; }
    // For tests of lost answers: a reply whose operation `lose` answers true for is dropped as if
    // it never came (the service did what the request asked); none: every reply is handled.
    void setAnswerLoss(std::function<bool(const QVOperation &)> lose) { m_answerLoss = std::move(lose); }

private:
    void storeDownloadedAudio(const QString &audioId, const QString &fileName) override;
    void storeDownloadedAvatar(const QVOperation &operation, const QByteArray &data) override;
    std::optional<bool> storeFound(qint32 itemType, const nlohmann::json &objects) override;

    QVSyncReply m_replies;
    std::function<bool(const QVOperation &)> m_answerLoss;
};
