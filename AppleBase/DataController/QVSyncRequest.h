#pragma once

#include "QVOperation.h"

#include <QByteArray>
#include <QString>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class QVHttpClient;

// The one request that uploads a pending operation to the sync service: a JSON request (method,
// path relative to the API root, body), a multipart upload (fields and one file part) or a file
// download (an https address fetched into a file of the user's folder).
struct QVSyncRequest {
    enum class Kind { Json, Upload, Download };
    Kind kind = Kind::Json;
    QString method;
    QString path;            // relative path; the address of a download
    QByteArray bodyJson;     // compact JSON text of the body or of the upload's fields; empty for none
    QByteArray data;         // the upload's file part
    QString mimeType;        // of the file part
    QString fileName;        // of a download, in the user's folder
    bool waitUntilDone = false;

    // The body as JSON (null when there is none).
    nlohmann::json body() const;
};

// The temporary file that holds a downloaded audio note until it is stored.
inline const QString QVSyncAudioTempFileName = QStringLiteral("quorva_audio_temp.aud");

// Builds the request of one operation from the local store: the object is looked up by the
// operation's item id (and repeat number, date text or user id, by kind), and the path, method
// and body are chosen by item type and operation type. None, after a log line, when no request can
// be built (object missing or empty, operation not supported for the kind, query that is not a
// JSON object); the caller then drops the operation. The avatar download and delete never block.
std::optional<QVSyncRequest> QVSyncRequestOf(const QVOperation &operation, bool waitUntilDone);

// Hands the request to the client with the operation attached; false when the client refused it.
bool QVSyncSendRequest(QVHttpClient &client, const QVOperation &operation, const QVSyncRequest &request);

