#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>

// The user-information keys of a request made for an operation of the operation log.
inline const QString QVKeyHttpRequestQVOperation = QStringLiteral("QVKeyHttpQVOperation");
inline const QString QVKeyHttpRequestIsBlocking = QStringLiteral("QVKeyHttpIsBlocking");

inline const QString HttpGET = QStringLiteral("GET");
inline const QString HttpPOST = QStringLiteral("POST");
inline const QString HttpPUT = QStringLiteral("PUT");

// Why a request got no answer, in the terms the user is told: its time ran out, the host refused
// the connection, the host's certificate was not trusted, the reply passed the size limit, or some
// other network failure (no such host, the connection dropped).
enum class QVNoReply { None, TimedOut, ConnectionRefused, CertificateRefused, TooLarge, NetworkFailure };

// At most the first few hundred bytes of a reply body, as text for a log line; a longer body is
// marked as cut with its full size.
QString QVReplyExcerpt(const QByteArray &body);

// One request of the HTTP client and, once it has finished, its outcome: the request as sent,
// the reply's status (0 without a reply), body and text, and the error of a failure. Replies
// with a status of 200-299 or 400-499 are answers; anything else, and no reply, is a failure.
class QVHttpRequestOperation
{
public:
    QVHttpRequestOperation(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body)
        : m_request(request), m_method(method), m_body(body)
    {
    }

    const QNetworkRequest &request() const { return m_request; }
    QUrl url() const { return m_request.url(); }
    QByteArray method() const { return m_method; }
    QByteArray requestBody() const { return m_body; }

    int statusCode() const { return m_statusCode; }
    QByteArray responseData() const { return m_responseData; }
    // The body decoded in the charset the reply names, UTF-8 when it names none.
    QString responseString() const;
    QByteArray responseHeader(const QByteArray &name) const { return m_responseHeaders.value(name.toLower()); }

    bool finished() const { return m_finished; }
    // Whether the request failed: no reply, or a status outside 200-299 and 400-499.
    bool failed() const { return m_error != QNetworkReply::NoError; }
    QNetworkReply::NetworkError error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    bool timedOut() const { return m_timedOut; }
    // Why the request failed without an answer; None for an answer or a failure status.
    QVNoReply noReply() const;

    // The time-out in milliseconds the request runs with.
    int timeout() const { return m_timeout; }
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    // The largest reply body the request accepts; a longer one is aborted and counts as no reply.
    qint64 maxReplyBytes() const { return m_maxReplyBytes; }
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

    QVariantMap userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap &info) { m_userInfo = info; }
    // The operation this request carries out, and whether it was made in the blocking mode.
    QVariant operation() const { return m_userInfo.value(QVKeyHttpRequestQVOperation); }
    bool isBlocking() const { return m_userInfo.value(QVKeyHttpRequestIsBlocking).toBool(); }

    static bool isAcceptableStatus(int status)
    {
        return (status >= 200 && status <= 299) || (status >= 400 && status <= 499);
    }

    // How a reply ended besides what the reply itself tells.
    enum class Ending { AsReplied, TimedOut, TooLarge };
    // Filled by the client when the reply has ended; `certificateRefused` when the peer's
    // certificate failed verification.
    void finish(QNetworkReply *reply, const QByteArray &data, Ending ending, bool certificateRefused = false);

private:
    QNetworkRequest m_request;
    QByteArray m_method;
    QByteArray m_body;
    int m_timeout = 30000;
    qint64 m_maxReplyBytes = 32 * 1024 * 1024;
    int m_statusCode = 0;
    QByteArray m_responseData;
    QHash<QByteArray, QByteArray> m_responseHeaders;
    bool m_finished = false;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    bool m_certificateRefused = false;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorString;
    QVariantMap m_userInfo;
};

using QVHttpRequestOperationPtr = std::shared_ptr<QVHttpRequestOperation>;

// Told how the requests made for operations end. The client sends the messages of queued
// requests on the main thread, those of waiting requests on the waiting thread.
class QVHttpClientDelegate
{
public:
    virtual ~QVHttpClientDelegate() = default;
    virtual void httpRequestDidFinish(const QVHttpRequestOperationPtr &operation) { Q_UNUSED(operation); }
    virtual void httpRequestDidFail(const QVHttpRequestOperationPtr &operation) { Q_UNUSED(operation); }
};
