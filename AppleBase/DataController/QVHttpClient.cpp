/*
 * Builds HTTP requests for the service, runs them with or without waiting, and reports the outcome
 * to a delegate or to the caller. Parameters become a query or a body, buildRequest picks the host
 * (by name or by an address cached in the DNS breaker) and adds the headers, and perform drives
 * the reply under a time and a size limit. Requests that do not wait share one network manager;
 * each waiting one gets a worker thread with a manager of its own. After a run, upkeep feeds the
 * result back to the address cache, which decides how the next request is addressed.
 */
#include "QVHttpClient.h"

#include "KWAgentInfo.h"
#include "QVDNSBreaker.h"
#include "QVHttpSettings.h"
#include "QVKeys.h"
#include "QVLog.h"
#include "QVServerRegion.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {
// Guards g_shared and changes of g_defaultDelegate. sharedInstance lets go of it while it builds a
// client.
QMutex g_sharedLock;
std::shared_ptr<QVHttpClient> g_shared;
QVHttpClientDelegate *g_defaultDelegate = nullptr;

// A stored setting counts only when it converts to an int above zero; a missing, malformed, zero
// or negative one gives the fallback. The result goes to a QTimer, so the unit is milliseconds.
int timeoutSetting(const QString &key, int fallback)
{
    bool ok = false;
    const int value = QVUserDefaults::standardUserDefaults().objectForKey(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// The form text of one scalar. formQuery and the multipart upload share it, so a value is written
// alike in both.
QString textOf(const nlohmann::json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.is_null())
        return QString();
    // Numbers end up here and keep their JSON spelling, for example 12 or 1.5.
    return QString::fromStdString(value.dump());
}

// (name, text) pairs of a parameters dictionary, nested values named key[subkey] and key[].
void collectPairs(const QString &key, const nlohmann::json &value, QList<QPair<QString, nlohmann::json>> &pairs)
{
    // Recursion flattens the tree to its scalars: {"a":{"b":1},"c":[2,3]} gives a[b]=1, c[]=2 and
    // c[]=3. An empty object or array leaves no pair at all.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            // The empty key marks the top level, where a name stands without brackets.
            collectPairs(key.isEmpty() ? name : QStringLiteral("%1[%2]").arg(key, name), it.value(), pairs);
        }
    } else if (value.is_array()) {
        for (const auto &element : value)
            collectPairs(key + QStringLiteral("[]"), element, pairs);
    } else {
        // The value stays JSON here, so that formQuery can still tell null from an empty string.
        pairs.append({key, value});
    }
}

// Parameters that are not an object (null, a number, a list) have no names to send and give an
// empty list.
QList<QPair<QString, nlohmann::json>> pairsOf(const nlohmann::json &parameters)
{
    QList<QPair<QString, nlohmann::json>> pairs;
    if (parameters.is_object())
        collectPairs(QString(), parameters, pairs);
    return pairs;
}

// The network manager of the requests that do not wait, on the main thread, for the life of the
// process. It is never destroyed: at exit, its teardown could wait on threads that are gone.
QNetworkAccessManager *mainThreadNetwork()
{
    // The manager belongs to the thread that makes this first call. runQueued calls it on the
    // client's thread, which sharedInstance has set to the main one.
    static QNetworkAccessManager *network = [] {
        auto *manager = new QNetworkAccessManager;
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return manager;
    }();
    return network;
}

// Runs the request on `network` (in that manager's thread); `done` is called there once it ended.
// The reply body goes into `sink` when one is given. A body longer than the request's limit is
// aborted: the request fails and keeps nothing of it.
void perform(QNetworkAccessManager *network, const QVHttpRequestOperationPtr &op, const std::shared_ptr<QSaveFile> &sink,
             const std::function<void()> &done)
{
    using Ending = QVHttpRequestOperation::Ending;
    QNetworkReply *reply = op->requestBody().isEmpty()
        ? network->sendCustomRequest(op->request(), op->method())
        : network->sendCustomRequest(op->request(), op->method(), op->requestBody());
    // The state of the run is held by shared pointers because the handlers below outlive this
    // function, which returns as soon as the request is sent.
    auto ending = std::make_shared<Ending>(Ending::AsReplied);
    auto certificateRefused = std::make_shared<bool>(false);
    auto data = std::make_shared<QByteArray>();
    auto received = std::make_shared<qint64>(0);
    // As a child of the reply, the timer is deleted together with it.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // The ending is set before abort(), since aborting makes the reply emit finished, whose
    // handler reads it.
    QObject::connect(timer, &QTimer::timeout, reply, [reply, ending] {
        *ending = Ending::TimedOut;
        reply->abort();
    });
    // Only notes the refusal for finish(). The errors are not ignored, so the connection still
    // fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [certificateRefused](const QList<QSslError> &) { *certificateRefused = true; });
    // Moves what has arrived into the sink or the buffer. Once the ending is no longer AsReplied
    // it does nothing, so bytes left over after a timeout or an oversized body are not added.
    const auto take = [reply, sink, data, received, ending, op] {
        if (*ending != Ending::AsReplied)
            return;
        const QByteArray chunk = reply->readAll();
        *received += chunk.size();
        // The count covers the whole body, not the chunk: with a limit of 100, chunks of 60 and 40
        // pass, and one more byte aborts. The chunk that crosses the limit is not stored.
        if (*received > op->maxReplyBytes()) {
            *ending = Ending::TooLarge;
            // Drops the buffered part. Chunks already written to a sink remain there until the
            // sink's owner discards them, as downloadFile does.
            data->clear();
            QVLogError(QStringLiteral("the reply of %1 passed %2 bytes: aborted, nothing kept")
                           .arg(op->url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery),
                                QString::number(op->maxReplyBytes())));
            reply->abort();
            return;
        }
        if (sink)
            sink->write(chunk);
        else
            data->append(chunk);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, timer, op, data, ending, certificateRefused, take, done] {
        // The order matters: the last bytes must be taken before finish() receives the data, and
        // they may themselves pass the limit and change the ending. done comes last, because its
        // callers read the finished operation.
        timer->stop();
        take();
        op->finish(reply, *data, *ending, *certificateRefused);
        reply->deleteLater();
        done();
    });
    // One limit for the whole exchange, sending included; arriving data does not restart it. The
    // operation's timeout must therefore be set before perform, as runQueued and runWaiting do.
    timer->start(op->timeout());
}
} // namespace

std::shared_ptr<QVHttpClient> QVHttpClient::sharedInstance()
{
    {
        QMutexLocker locker(&g_sharedLock);
        if (g_shared)
            return g_shared;
    }
    // Made outside the lock: reading the region and the password may wait for the keychain.
    auto client = std::make_shared<QVHttpClient>(QVServerRegion::serverAddress());
    // The client and its cache answer on the main thread, whichever thread made them.
    if (QCoreApplication *app = QCoreApplication::instance(); app && client->thread() != app->thread()) {
        // An object can be moved only from the thread it lives in, which is still the current one
        // here. The breaker is a separate object and has to be moved by its own call.
        client->moveToThread(app->thread());
        client->m_dnsBreaker->moveToThread(app->thread());
    }
    QMutexLocker locker(&g_sharedLock);
    // Two threads may both have built a client. The first to get here wins, and the other's client
    // is dropped when its pointer goes, so that all callers share one.
    if (!g_shared)
        g_shared = client;
    return g_shared;
}

void QVHttpClient::reset()
{
    // Declared before the locker, so it is destroyed after it: if this was the last reference, the
    // client is deleted with the lock already released. Running requests hold a reference of their
    // own and finish on the old client.
    std::shared_ptr<QVHttpClient> old;
    QMutexLocker locker(&g_sharedLock);
    old.swap(g_shared);
}

// Applies to clients made later and to the shared one if it exists. The pointer is not owned here,
// so the delegate has to outlive its use.
void QVHttpClient::setDefaultDelegate(QVHttpClientDelegate *delegate)
{
    QMutexLocker locker(&g_sharedLock);
    g_defaultDelegate = delegate;
    if (g_shared)
        g_shared->setDelegate(delegate);
}

QVHttpClient::QVHttpClient(const QString &serverAddress)
    : m_baseURL(QStringLiteral("https://%1").arg(serverAddress))
    , m_delegate(g_defaultDelegate)
{
    // The language and agent headers are computed once and stay fixed for the life of this client;
    // the authorization can change later.
    m_acceptLanguage = acceptLanguageOf(QLocale::system().uiLanguages());
    m_userAgent = KWAgentInfo::sharedInstance().httpAgentRepresentation().toUtf8();
    udpateAuthorizationInfo();
    m_dnsBreaker = std::make_unique<QVDNSBreaker>();

    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    // The seed addresses are entered only once. The flag is stored even when no address was
    // configured, so later clients skip this block.
    if (!defaults.boolForKey(QVKeyHasIPSetDefault)) {
        const auto seed = [this, &defaults](const QString &region, const QString &key) {
            const QString address = defaults.stringForKey(key);
            // The region's host text is read as a URL to keep only its host part, without a port,
            // the form in which baseHost() is looked up later.
            if (!address.isEmpty())
                m_dnsBreaker->setIP(address, QUrl(QStringLiteral("https://%1").arg(QVServerRegion::hostOfRegion(region))).host());
        };
        seed(QVStrServerNameInternational, QVKeySeedAddressInternational);
        seed(QVStrServerNameMainlandChina, QVKeySeedAddressMainlandChina);
        defaults.setObject(true, QVKeyHasIPSetDefault);
        defaults.synchronize();
    }
}

QVHttpClient::~QVHttpClient() = default;

// Default of 30 seconds, for requests whose caller goes on working.
int QVHttpClient::queuedTimeout()
{
    return timeoutSetting(QVKeyHttpTimeoutQueued, 30000);
}

// Default of 10 seconds, shorter than the others because the caller stands still meanwhile.
int QVHttpClient::blockingTimeout()
{
    return timeoutSetting(QVKeyHttpTimeoutBlocking, 10000);
}

// Default of 30 seconds for each attempt of startRequest, which may make two.
int QVHttpClient::synchronousTimeout()
{
    return timeoutSetting(QVKeyHttpTimeoutSynchronous, 30000);
}

qint64 QVHttpClient::maxReplyBytes()
{
    bool ok = false;
    const qint64 value = QVUserDefaults::standardUserDefaults().objectForKey(QVKeyHttpMaxReplyBytes).toLongLong(&ok);
    // 32 MiB, or 33554432 bytes. The cast makes the product 64-bit, matching the type of the
    // setting.
    return ok && value > 0 ? value : qint64(32) * 1024 * 1024;
}

// Reloads the credentials of the current account. True only when a header was set; without an
// email or a password the header is cleared, and requests go out with no Authorization.
bool QVHttpClient::udpateAuthorizationInfo()
{
    const QString email = QVUserAccount::currentAccount().email();
    if (isEmptyString(email)) {
        clearAuthorization();
        return false;
    }
    const QString password = QVUserAccount::keychainGetPassword(email);
    if (isEmptyString(password)) {
        // Without a password the old header would speak for an account that is no longer ours.
        clearAuthorization();
        return false;
    }
    setAuthorization(email, password);
    return true;
}

void QVHttpClient::setAuthorization(const QString &userName, const QString &password)
{
    // HTTP Basic form: user a with password b gives "a:b", sent as "Basic YTpi". It is encoded
    // before locking, so the lock covers just the assignment.
    const QByteArray value = "Basic " + (userName + QLatin1Char(':') + password).toUtf8().toBase64();
    QMutexLocker locker(&m_headerLock);
    m_authorization = value;
}

void QVHttpClient::clearAuthorization()
{
    QMutexLocker locker(&m_headerLock);
    m_authorization.clear();
}

// Returns a copy taken under the lock, because requests may be built on one thread while another
// changes the credentials.
QByteArray QVHttpClient::authorization() const
{
    QMutexLocker locker(&m_headerLock);
    return m_authorization;
}

// Acts only on an existing client; it does not create one just to clear it.
void QVHttpClient::clearSharedAuthorization()
{
    QMutexLocker locker(&g_sharedLock);
    if (g_shared)
        g_shared->clearAuthorization();
}

// Ranks the languages by falling weight: three of them give "x;q=1, y;q=0.9, z;q=0.8".
QByteArray QVHttpClient::acceptLanguageOf(const QStringList &languages)
{
    QByteArrayList entries;
    for (qsizetype n = 0; n < languages.size(); ++n) {
        const double q = 1.0 - 0.1 * double(n);
        entries.append(languages.at(n).toUtf8() + ";q=" + QByteArray::number(q, 'g', 1));
        // Ends after the entry with weight 0.5, so at most six languages are listed. The small
        // margin absorbs rounding in the subtraction.
        if (q <= 0.5 + 1e-9)
            break;
    }
    return entries.join(", ");
}

QByteArray QVHttpClient::formQuery(const nlohmann::json &parameters)
{
    QByteArrayList items;
    for (const auto &[name, value] : pairsOf(parameters)) {
        // The brackets made by collectPairs are kept as they are; other reserved characters in the
        // name are encoded.
        QByteArray item = QUrl::toPercentEncoding(name, "[]");
        // Null gives the bare name and an empty string gives "name=", so a server can tell them
        // apart.
        if (!value.is_null())
            item += '=' + QUrl::toPercentEncoding(textOf(value));
        items.append(item);
    }
    return items.join('&');
}

void QVHttpClient::applyRequestSettings(QNetworkRequest &request, const QString &peerName, bool trustServerCA) const
{
    // Redirects are not followed, so a 3xx answer reaches the caller as the reply itself, and the
    // headers set here are not sent on to the place it names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Each request goes to the network, and nothing is stored: no cache, no cookies. Credentials
    // travel only in the header that buildRequest sets.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The extra certificates are added to the default ones, not put in their place, and only for
    // the API endpoint.
    const QString caFile = trustServerCA ? QVUserDefaults::standardUserDefaults().stringForKey(QVKeyServerCAFile) : QString();
    if (!caFile.isEmpty())
        tls.addCaCertificates(caFile, QSsl::Pem);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    // When the URL holds an address, the certificate still names the host, so the check needs that
    // name explicitly.
    if (!peerName.isEmpty())
        request.setPeerVerifyName(peerName);
}

// Scheme, port and host must all match. A missing port counts as 443, so a base without a port
// equals a URL with :443 but not one with :8443. The host may be the API's name or the cached
// address in use.
bool QVHttpClient::isAPIEndpoint(const QUrl &url, const QString &addressHost) const
{
    if (url.scheme() != QLatin1String("https") || url.port(443) != m_baseURL.port(443) || url.host().isEmpty())
        return false;
    return url.host().compare(baseHost(), Qt::CaseInsensitive) == 0
        || (!addressHost.isEmpty() && url.host().compare(addressHost, Qt::CaseInsensitive) == 0);
}

// Common to JSON, form and multipart requests. Returns null when no valid URL results, so callers
// must check. The timeout is left to the caller.
QVHttpRequestOperationPtr QVHttpClient::buildRequest(const QString &method, const QString &path, const QByteArray &body,
                                                      const QByteArray &contentType, const QByteArray &query)
{
    const QString relative = path.isNull() ? QString() : path;
    QUrl base = m_baseURL;
    QString addressHost;
    const QString address = m_dnsBreaker->IPForHostName(baseHost());
    if (!address.isEmpty()) {
        QUrl byAddress = m_baseURL;
        byAddress.setHost(address);
        if (!byAddress.isValid() || byAddress.host().isEmpty()) {
            // An address that cannot stand as a URL's host is forgotten, and this request goes by
            // name.
            m_dnsBreaker->setIP(QString(), baseHost());
        } else {
            base = byAddress;
            addressHost = byAddress.host();
        }
    }
    // A path of the API has neither scheme nor host. "//host/x" is relative to QUrl, yet it names
    // another host: it is resolved against the base by name, as a link would be.
    const QUrl target(relative);
    const bool toAPI = target.scheme().isEmpty() && target.authority().isEmpty() && !relative.startsWith(QLatin1String("//"));
    // Three cases: an API path goes to the base, possibly by address; a "//host/x" reference takes
    // only the scheme from the base; an absolute URL is used as given.
    QUrl url = toAPI ? base.resolved(target) : target.isRelative() ? m_baseURL.resolved(target) : target;
    if (!url.isValid()) {
        QVLogError(QStringLiteral("invalid request URL for path:%1").arg(relative));
        return nullptr;
    }
    // Appends to a query already in the path: "a=1" with "b=2" gives "a=1&b=2". The existing part
    // is taken fully encoded, so that an escaped & inside a value does not become a separator.
    if (!query.isEmpty()) {
        const QString joined = url.hasQuery() ? url.query(QUrl::FullyEncoded) + QLatin1Char('&') + QString::fromLatin1(query)
                                              : QString::fromLatin1(query);
        url.setQuery(joined, QUrl::TolerantMode);
    }

    // Credentials and the service's own CA go to the API host only, by name or by its cached
    // address (where the certificate is checked against the host name), never to a host that a
    // link names.
    const bool toEndpoint = isAPIEndpoint(url, addressHost);
    // Tells whether this URL really uses the address. If so, the host name is passed on for the
    // certificate check; otherwise TLS checks against the URL's own host.
    const bool byAddress = toEndpoint && !addressHost.isEmpty() && url.host().compare(addressHost, Qt::CaseInsensitive) == 0;
    QNetworkRequest request(url);
    applyRequestSettings(request, byAddress ? baseHost() : QString(), toEndpoint);
    request.setRawHeader("User-Agent", m_userAgent);
    request.setRawHeader("Accept-Language", m_acceptLanguage);
    const QByteArray credentials = authorization();
    if (toEndpoint && !credentials.isEmpty())
        request.setRawHeader("Authorization", credentials);
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
    auto op = std::make_shared<QVHttpRequestOperation>(request, method.toUtf8(), body);
    op->setMaxReplyBytes(maxReplyBytes());
    return op;
}

QVHttpRequestOperationPtr QVHttpClient::makeURLRequest(const QString &method, const QString &path,
                                                        const nlohmann::json &parameters)
{
    QByteArray body;
    QByteArray contentType;
    QByteArray query;
    if (!parameters.is_null() && !parameters.is_discarded()) {
        // These methods carry their parameters in the query; the others send them as a JSON body.
        // The comparison is case-sensitive.
        if (method == QLatin1String("GET") || method == QLatin1String("HEAD") || method == QLatin1String("DELETE")) {
            query = formQuery(parameters);
        } else {
            contentType = "application/json; charset=utf-8";
            // dump() throws when a string is not valid UTF-8. The error is logged here and does
            // not reach the caller.
            try {
                body = QByteArray::fromStdString(parameters.dump());
            } catch (const nlohmann::json::exception &error) {
                std::fprintf(stderr, "QVHttpClient makeURLRequest: %s\n", error.what());
                body.clear();
            }
        }
    }
    QVHttpRequestOperationPtr op = buildRequest(method, path, body, contentType, query);
    // A starting value; runQueued and runWaiting replace it with the one for their mode.
    if (op)
        op->setTimeout(queuedTimeout());
    return op;
}

// buildRequest puts the cached address in place of the host, so an API request whose host differs
// from the base went by address.
bool QVHttpClient::goesByAddress(const QVHttpRequestOperationPtr &op) const
{
    return op->url().host().compare(baseHost(), Qt::CaseInsensitive) != 0;
}

// Acts in two cases: a success by name lets the breaker check and update its address, and a
// failure by address forgets it, so the next request goes by name. A failure by name or a success
// by address changes nothing.
void QVHttpClient::upkeep(const QVHttpRequestOperationPtr &op)
{
    if (!goesByAddress(op)) {
        if (!op->failed())
            m_dnsBreaker->checkAndUpdateIPWithHost(baseHost());
    } else if (op->failed()) {
        m_dnsBreaker->setIP(QString(), baseHost());
    }
}

void QVHttpClient::runQueued(const QVHttpRequestOperationPtr &op, int timeout, Done done, std::shared_ptr<QSaveFile> sink)
{
    op->setTimeout(timeout);
    // The client stays alive while its request runs, also after a reset: the reply's handler
    // holds it. The network manager is not the client's, so the client may go with the handler.
    std::shared_ptr<QVHttpClient> self = shared_from_this();
    const auto start = [self, op, done, sink] {
        perform(mainThreadNetwork(), op, sink, [self, op, done] {
            self->upkeep(op);
            done(op);
        });
    };
    // Network objects must be used in their own thread. On another thread the start is posted to
    // the client's event loop, and this method returns before anything is sent.
    if (QThread::currentThread() == thread())
        start();
    else
        QMetaObject::invokeMethod(this, start, Qt::QueuedConnection);
}

// Blocks the calling thread until the operation has ended. It leaves the address cache and the
// delegate alone; callers see to both afterwards.
void QVHttpClient::runWaiting(const QVHttpRequestOperationPtr &op, int timeout)
{
    op->setTimeout(timeout);
    std::unique_ptr<QThread> worker(QThread::create([op] {
        // A manager works only in the thread that made it and needs a running event loop there. A
        // private pair lets the wait work even on the main thread, whose own loop is stopped by
        // it.
        QNetworkAccessManager network;
        network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        QEventLoop loop;
        bool ended = false;
        perform(&network, op, {}, [&] {
            ended = true;
            loop.quit();
        });
        // quit() has no effect on a loop that has not started. Were the request over before this
        // point, exec() would wait forever without the check.
        if (!ended)
            loop.exec();
    }));
    worker->start();
    // Once the worker has ended, the operation can be read here without a lock.
    worker->wait();
}

// Travels with the request, so that the delegate can tell which operation ended and in which mode.
QVariantMap QVHttpClient::userInfoOf(const QVariant &operation, bool blocking)
{
    return QVariantMap{{QVKeyHttpRequestQVOperation, operation}, {QVKeyHttpRequestIsBlocking, blocking}};
}

void QVHttpClient::postDidFinishMessageToDelegate(const QVHttpRequestOperationPtr &op)
{
    if (m_delegate)
        m_delegate->httpRequestDidFinish(op);
}

void QVHttpClient::postDidFailMessageToDelegate(const QVHttpRequestOperationPtr &op)
{
    if (m_delegate)
        m_delegate->httpRequestDidFail(op);
}

// The ending of a request that did not wait. runQueued has already called upkeep, so it is not
// repeated here.
void QVHttpClient::postOutcome(const QVHttpRequestOperationPtr &op)
{
    if (op->failed()) {
        if (op->timedOut())
            QVLogError(QStringLiteral("Non-Blocking request [TIMEOUT], error:%1").arg(op->errorString()));
        postDidFailMessageToDelegate(op);
    } else {
        postDidFinishMessageToDelegate(op);
    }
}

void QVHttpClient::enqueueQVOperation(const QVariant &operation, const QString &method, const QString &path,
                                      const nlohmann::json &param)
{
    const QVHttpRequestOperationPtr op = makeURLRequest(method, path, param);
    // No valid URL: buildRequest has logged it, and the delegate gets no message.
    if (!op)
        return;
    op->setUserInfo(userInfoOf(operation, false));
    // Capturing this is enough, because runQueued's own handler keeps the client alive until after
    // this call.
    runQueued(op, queuedTimeout(), [this](const QVHttpRequestOperationPtr &finished) { postOutcome(finished); });
}

void QVHttpClient::enqueueBlockingQVOperation(const QVariant &operation, const QString &method, const QString &path,
                                              const nlohmann::json &parameters)
{
    const QVHttpRequestOperationPtr op = makeURLRequest(method, path, parameters);
    if (!op)
        return;
    op->setUserInfo(userInfoOf(operation, true));
    runWaiting(op, blockingTimeout());
    postWaitedOutcome(op, true);
}

// The counterpart of postOutcome for runWaiting, which does no upkeep of its own. The delegate is
// called on the thread that waited. blockingMode affects only the log lines.
void QVHttpClient::postWaitedOutcome(const QVHttpRequestOperationPtr &op, bool blockingMode)
{
    upkeep(op);
    if (!op->failed()) {
        postDidFinishMessageToDelegate(op);
        return;
    }
    if (op->timedOut())
        QVLogError(QStringLiteral("Blocking request [TIMEOUT], error:%1").arg(op->errorString()));
    else if (blockingMode)
        QVLogError(QStringLiteral("Blocking request faild: %1").arg(op->errorString()));
    if (blockingMode)
        QVLogInfo(QStringLiteral("post error message to delegate"));
    postDidFailMessageToDelegate(op);
}

void QVHttpClient::startRequestQVOperation(const QVariant &operation, const QString &method, const QString &path,
                                           const nlohmann::json &parameters, bool waitUntilDone)
{
    if (waitUntilDone)
        enqueueBlockingQVOperation(operation, method, path, parameters);
    else
        enqueueQVOperation(operation, method, path, parameters);
}

bool QVHttpClient::postQuorvaSyncOperation(const QString &method, const QString &path, const QString &parameters,
                                           const QVariant &operation, bool isBlocking)
{
    QString target = path;
    // For a GET the raw parameter text is itself the value: "list?p=1" with "12:30" gives
    // "list?p=1&updated_after=12%3A30".
    if (method == QLatin1String("GET") && !parameters.isNull()) {
        target += path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        target += QStringLiteral("updated_after=") + QString::fromLatin1(QUrl::toPercentEncoding(parameters));
    }
    nlohmann::json params;
    if (!parameters.isNull()) {
        // Parsed without exceptions. Text that is not JSON, such as 12:30, becomes null and adds
        // nothing more; a bare number parses but has no names, so it adds no query either.
        params = nlohmann::json::parse(parameters.toStdString(), nullptr, false);
        if (params.is_discarded())
            params = nullptr;
    }
    if (isBlocking)
        enqueueBlockingQVOperation(operation, method, target, params);
    else
        enqueueQVOperation(operation, method, target, params);
    // Carries no result of the request: it is true on both paths.
    return true;
}

// Waits and hands the operation back instead of calling the delegate. The result is null when no
// URL could be built.
QVHttpRequestOperationPtr QVHttpClient::startRequest(const QString &method, const QString &path,
                                                      const nlohmann::json &parameters)
{
    QVHttpRequestOperationPtr op;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Built anew for each attempt, since the host is chosen while building: with the address
        // forgotten, the second operation goes by name.
        op = makeURLRequest(method, path, parameters);
        if (!op)
            return op;
        runWaiting(op, synchronousTimeout());
        if (attempt == 0 && goesByAddress(op) && op->failed()) {
            // The cached address failed: forget it and go by name at once.
            m_dnsBreaker->setIP(QString(), baseHost());
            continue;
        }
        // Reached by a first attempt that needs no repeat and by any second one, so the cache is
        // updated once for the final result.
        upkeep(op);
        break;
    }
    if (op->timedOut())
        QVLogError(QStringLiteral("[TIMEOUT] error:%1").arg(op->errorString()));
    return op;
}

bool QVHttpClient::enqueueUploadingQVOperation(const QVariant &operation, const nlohmann::json &parameters,
                                               const QByteArray &data, const QString &path, const QString &mimeType,
                                               bool waitUntilDone)
{
    if (!QVLogCheck(operation.isValid(), QVLogCheckForm::ProcessError, "op != nil", __FILE__, __LINE__, Q_FUNC_INFO))
        return false;
    if (!QVLogCheck(!data.isNull(), QVLogCheckForm::ProcessError, "objectData != nil", __FILE__, __LINE__, Q_FUNC_INFO))
        return false;

    // A fresh identifier serves as the name of the file part and, with .tmp added, as its file
    // name.
    const QString partName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString fileName = partName + QStringLiteral(".tmp");
    const QByteArray boundary = multipartBoundary;
    QByteArray body;
    // Each parameter becomes a text part before the file. A blank line ends a part's headers, and
    // the boundary with two more dashes closes the body.
    for (const auto &[name, value] : pairsOf(parameters)) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
        body += textOf(value).toUtf8() + "\r\n";
    }
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + partName.toUtf8() + "\"; filename=\"" + fileName.toUtf8() + "\"\r\n";
    body += "Content-Type: " + mimeType.toUtf8() + "\r\n\r\n";
    body += data + "\r\n";
    body += "--" + boundary + "--\r\n";

    // Calls buildRequest directly, because makeURLRequest would turn the parameters into JSON. The
    // boundary in the header must equal the one used in the body.
    const QVHttpRequestOperationPtr op = buildRequest(HttpPOST, path, body,
                                                      "multipart/form-data; boundary=" + boundary, QByteArray());
    if (!QVLogCheck(op != nullptr, QVLogCheckForm::ProcessError, "request != nil", __FILE__, __LINE__, Q_FUNC_INFO))
        return false;
    op->setUserInfo(userInfoOf(operation, false));
    if (!waitUntilDone) {
        runQueued(op, queuedTimeout(), [this](const QVHttpRequestOperationPtr &finished) { postOutcome(finished); });
        return true;
    }
    // Uses the queued limit, not the shorter blocking one, although the caller waits: the time
    // also has to cover sending the data.
    runWaiting(op, queuedTimeout());
    postWaitedOutcome(op, false);
    return true;
}

bool QVHttpClient::downloadFile(const QString &fileURL, const QVariant &operation, const QString &fileName, bool isBlocking)
{
    Q_UNUSED(isBlocking);   // a download never blocks
    if (!QVLogCheck(!fileURL.isNull(), QVLogCheckForm::ProcessError, "fileURL != nil", __FILE__, __LINE__, Q_FUNC_INFO))
        return false;
    if (!QVLogCheck(operation.isValid(), QVLogCheckForm::ProcessError, "op != nil", __FILE__, __LINE__, Q_FUNC_INFO))
        return false;
    if (!QVLogCheck(!fileName.isNull(), QVLogCheckForm::ProcessError, "fileName != nil", __FILE__, __LINE__, Q_FUNC_INFO))
        return false;
    // Only over TLS, and only into a plain file of the user's folder.
    const QUrl target(fileURL);
    // Resolved here only to check the scheme; the request is built from the original text below.
    const QUrl resolved = target.isRelative() ? m_baseURL.resolved(target) : target;
    if (!QVLogCheck(resolved.scheme() == QLatin1String("https"), QVLogCheckForm::ProcessError, "https", __FILE__,
                    __LINE__, Q_FUNC_INFO))
        return false;
    // Drops any folders: "a/b.txt" becomes "b.txt". "a/" leaves nothing and "a/.." leaves "..",
    // which is why the check follows.
    const QString baseName = QFileInfo(fileName).fileName();
    if (!QVLogCheck(!baseName.isEmpty() && baseName != QLatin1String(".") && baseName != QLatin1String(".."),
                    QVLogCheckForm::ProcessError, "safe file name", __FILE__, __LINE__, Q_FUNC_INFO))
        return false;

    const QVHttpRequestOperationPtr op = makeURLRequest(HttpGET, fileURL, nlohmann::json());
    if (!QVLogCheck(op != nullptr, QVLogCheckForm::ProcessError, "urlRequest != nil", __FILE__, __LINE__, Q_FUNC_INFO))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so an
    // existing file stays whole until the download is complete. The folder is the process's
    // current one at this moment.
    auto sink = std::make_shared<QSaveFile>(QDir::current().filePath(baseName));
    if (!QVLogCheck(sink->open(QIODevice::WriteOnly), QVLogCheckForm::ProcessError, "requestOp != nil", __FILE__,
                    __LINE__, Q_FUNC_INFO))
        return false;
    op->setUserInfo(userInfoOf(operation, false));
    runQueued(op, queuedTimeout(), [this, sink, fileURL](const QVHttpRequestOperationPtr &finished) {
        // The status is checked too: an unfollowed 302, for example, has a body that is not the
        // wanted file.
        const bool complete = !finished->failed() && finished->statusCode() >= 200 && finished->statusCode() <= 299;
        if (complete && !sink->commit()) {
            QVLogError(QStringLiteral("fileURL:%1, cannot write %2: %3").arg(fileURL, sink->fileName(), sink->errorString()));
        } else if (!complete) {
            sink->cancelWriting();
            sink->commit();   // discards the temporary file
        }
        if (finished->failed())
            QVLogError(QStringLiteral("fileURL:%1, status:%2, error:%3")
                           .arg(fileURL, QString::number(finished->statusCode()), finished->errorString()));
        // Comes after the commit, so the delegate is told once the file has been put in place or
        // discarded.
        postOutcome(finished);
    }, sink);
    return true;
}
