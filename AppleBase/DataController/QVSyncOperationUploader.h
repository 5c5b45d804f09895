#pragma once

#include "QVSyncReply.h"
#include "QVSyncUploader.h"

// The uploader the engine installs: each operation goes out as the request QVSyncRequestOf builds
// for it, and its reply is handled by QVSyncReply. Downloads and query results are stored by
// QVDataCatcher. When the service holds a newer version of an object, the uploader starts a pull
// page on the engine and the upload goes on after the pull.
class QVSyncOperationUploader : public QVSyncUploader, private QVSyncReplyStore
{
public:
    QVSyncOperationUploader();

    void beginPass(QVSyncPass &pass) override;
    bool sendOperation(QVSyncPass &pass, const QVOperation &operation, bool waitUntilDone) override;
    QVUploadStep handleReply(QVSyncPass &pass, const QVOperation &operation,
                             const QVHttpRequestOperationPtr &request) override;

    QVSyncReply &replies() { return m_replies; }

private:
    void storeDownloadedAudio(const QString &audioId, const QString &fileName) override;
    void storeDownloadedAvatar(const QVOperation &operation, const QByteArray &data) override;
    bool storeFound(qint32 itemType, const nlohmann::json &objects) override;

    QVSyncReply m_replies;
};
