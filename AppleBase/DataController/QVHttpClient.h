#pragma once

#include "QVHttpRequestOperation.h"

#include <QMutex>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class QNetworkAccessManager;
class QSaveFile;
class QVDNSBreaker;

// The one client of the sync service's HTTPS interface. It forms every request (the region's
// base URL, the fixed headers, the account's Basic authorization, JSON bodies and form queries),
// picks for each request between the API host's cached address and its name, and runs requests
// in several modes:
// - queued: returns at once; the delegate hears on the main thread;
// - blocking: waits (10 s time-out) and tells the delegate on the calling thread;
// - synchronous: waits (30 s) and returns the finished request, retrying once by name when the
//   cached address failed;
// - multipart upload and file download.
// Waiting requests run on a worker thread with its own network manager; the caller's thread only
// waits. Redirects are never followed (a 301 reaches the caller), cookies and caches are never
// used, and the server's certificate is always verified: on the address route against the API
// host name. Certificates in the file of the setting QVKeyServerCAFile are trusted besides the
// system's, for the API host only. The "Authorization" header goes only to the API host (https,
// its port, by name or by its cached address), never to a host that a link names, also when the
// link has no scheme ("//host/x"). A reply body longer than the setting QVKeyHttpMaxReplyBytes is
// aborted and the request fails with nothing kept.
//
// The operation a request carries out is an opaque QVariant, handed back in the request's user
// information under QVKeyHttpRequestQVOperation; an invalid QVariant means none.
class QVHttpClient : public QObject, public std::enable_shared_from_this<QVHttpClient>
{
    Q_OBJECT
public:
    // The client of the selected region, made on first use (any thread).
    static std::shared_ptr<QVHttpClient> sharedInstance();
    // Forgets the shared client; requests under way finish and report as before.
    static void reset();
    // The delegate every new client gets (the synchroniser installs itself).
    static void setDefaultDelegate(QVHttpClientDelegate *delegate);

    explicit QVHttpClient(const QString &serverAddress);
    ~QVHttpClient() override;

    QUrl baseURL() const { return m_baseURL; }
    QVHttpClientDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVHttpClientDelegate *delegate) { m_delegate = delegate; }
    QVDNSBreaker *dnsBreaker() const { return m_dnsBreaker.get(); }

    // Sets the header from the current account's e-mail and its stored password, or clears it
    // when there is no e-mail or no password (answers false then).
    bool udpateAuthorizationInfo();
    void setAuthorization(const QString &userName, const QString &password);
    void clearAuthorization();
    QByteArray authorization() const;
    // Clears the header of the shared client, if one exists (at sign-out).
    static void clearSharedAuthorization();

    QByteArray userAgent() const { return m_userAgent; }
    QByteArray acceptLanguage() const { return m_acceptLanguage; }
    // "en;q=1, de;q=0.9, …" of the given languages.
    static QByteArray acceptLanguageOf(const QStringList &languages);
    // Percent-encoded "key=value" pairs joined by "&": an object gives key[subkey], an array key[].
    static QByteArray formQuery(const nlohmann::json &parameters);

    // Builds one request for a method and a path relative to the base URL (or an absolute URL);
    // null with an error line when none can be made.
    QVHttpRequestOperationPtr makeURLRequest(const QString &method, const QString &path,
                                             const nlohmann::json &parameters);

    void enqueueQVOperation(const QVariant &operation, const QString &method, const QString &path,
                            const nlohmann::json &param);
    void enqueueBlockingQVOperation(const QVariant &operation, const QString &method, const QString &path,
                                    const nlohmann::json &parameters);
    void startRequestQVOperation(const QVariant &operation, const QString &method, const QString &path,
                                 const nlohmann::json &parameters, bool waitUntilDone);
    // With "GET" and a parameter text, the query "updated_after=<text>" (encoded) is added; the text
    // is also read as JSON for the parameters. Always true.
    bool postQuorvaSyncOperation(const QString &method, const QString &path, const QString &parameters,
                                 const QVariant &operation, bool isBlocking);
    QVHttpRequestOperationPtr startRequest(const QString &method, const QString &path,
                                           const nlohmann::json &parameters);
    // A multipart POST of the parameters and one file part; `data` null counts as missing.
    bool enqueueUploadingQVOperation(const QVariant &operation, const nlohmann::json &parameters,
                                     const QByteArray &data, const QString &path, const QString &mimeType,
                                     bool waitUntilDone);
    // Fetches an https URL into a file of the current folder (the user's folder), named by the
    // base name of `fileName`. The file is replaced only when the reply is 2xx.
    bool downloadFile(const QString &fileURL, const QVariant &operation, const QString &fileName, bool isBlocking);

    static constexpr const char *multipartBoundary = "Boundary+0xAbCdEfGbOuNdArY";

    // Time-outs in milliseconds, from the settings.
    static int queuedTimeout();
    static int blockingTimeout();
    static int synchronousTimeout();
    // The largest reply body in bytes, from the settings (32 MiB by default).
    static qint64 maxReplyBytes();

private:
    using Done = std::function<void(const QVHttpRequestOperationPtr &)>;
    QString baseHost() const { return m_baseURL.host(); }
    bool goesByAddress(const QVHttpRequestOperationPtr &op) const;
    // `peerName`: the name the certificate is checked against instead of the URL's host;
    // `trustServerCA`: whether the certificates of the CA file setting count.
    void applyRequestSettings(QNetworkRequest &request, const QString &peerName, bool trustServerCA) const;
    // Whether a URL is the API's: https, the base's port, and the API host or its cached address.
    bool isAPIEndpoint(const QUrl &url, const QString &addressHost) const;
    QVHttpRequestOperationPtr buildRequest(const QString &method, const QString &path, const QByteArray &body,
                                           const QByteArray &contentType, const QByteArray &query);
    void upkeep(const QVHttpRequestOperationPtr &op);
    void runQueued(const QVHttpRequestOperationPtr &op, int timeout, Done done, std::shared_ptr<QSaveFile> sink = {});
    void runWaiting(const QVHttpRequestOperationPtr &op, int timeout);
    void postDidFinishMessageToDelegate(const QVHttpRequestOperationPtr &op);
    void postDidFailMessageToDelegate(const QVHttpRequestOperationPtr &op);
    // The outcome of a request that did not wait (main thread) and of one that waited (calling thread).
    void postOutcome(const QVHttpRequestOperationPtr &op);
    void postWaitedOutcome(const QVHttpRequestOperationPtr &op, bool blockingMode);
    static QVariantMap userInfoOf(const QVariant &operation, bool blocking);

    QUrl m_baseURL;
    QVHttpClientDelegate *m_delegate = nullptr;
    std::unique_ptr<QVDNSBreaker> m_dnsBreaker;
    QByteArray m_userAgent;
    QByteArray m_acceptLanguage;
    mutable QMutex m_headerLock;
    QByteArray m_authorization;
};
