#include "SyncService.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSslCertificateExtension>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QtEndian>
#include <QUtf8StringView>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace {
const QStringList kKinds = {QStringLiteral("boxes"),    QStringLiteral("filters"),  QStringLiteral("tags"),
                            QStringLiteral("contexts"), QStringLiteral("goals"),    QStringLiteral("subtasks"),
                            QStringLiteral("contacts"), QStringLiteral("projects"), QStringLiteral("tasks"),
                            QStringLiteral("comments"), QStringLiteral("notices"),  QStringLiteral("audio"),
                            QStringLiteral("guides"),   QStringLiteral("daily_reviews"), QStringLiteral("avatars")};
// Kinds whose names must not clash within an account.
const QStringList kNamedKinds = {QStringLiteral("tags"), QStringLiteral("contexts"), QStringLiteral("projects"),
                                 QStringLiteral("goals")};

// Deepest nesting of arrays and objects a body may have.
constexpr int kMaxJsonDepth = 64;
// Longest request head (request line and header fields) read before it is refused.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// What a connection may have read and not yet handed to the HTTP server: requests it has not
// taken, or bytes read while the connection is held (a password check or an answer under way, or
// answers waiting for the peer), in the TLS socket's buffer of decrypted bytes and again in its
// buffer of encrypted ones. An admitted request body may have its whole length beside it.
constexpr qint64 kHeldReadBytes = 64 * 1024;
// Answer bytes waiting for the peer to read them (decrypted and encrypted) beyond which the
// connection is held: no further request is taken from it, nor read.
constexpr qint64 kWriteBacklogBytes = 256 * 1024;
// How often a connection held for its answers looks whether the peer has read them.
constexpr int kDrainCheckMs = 50;

struct TooDeep {
};

// The body as JSON; discarded when it is not JSON or nests deeper than kMaxJsonDepth (refused
// while parsing, before anything is built from it).
nlohmann::json parseBody(const QByteArray &body)
{
    using Event = nlohmann::json::parse_event_t;
    try {
        return nlohmann::json::parse(
            body.constData(), body.constData() + body.size(),
            [](int depth, Event event, nlohmann::json &) {
                if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth)
                    throw TooDeep{};
                return true;
            },
            false);
    } catch (const TooDeep &) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
}

SyncService::Reply json(int status, const nlohmann::json &body)
{
    return {status, QByteArray::fromStdString(body.dump()), "application/json"};
}

SyncService::Reply error(int status, const char *code, const nlohmann::json &data = nullptr)
{
    nlohmann::json body = {{"code", code}};
    if (!data.is_null())
        body["data"] = data;
    return json(status, body);
}

// Refused for the wrong passwords of the user that asks, until `seconds` have passed.
SyncService::Reply tooManyFailures(int seconds)
{
    SyncService::Reply reply = error(429, "E429");
    reply.retryAfterSeconds = seconds;
    return reply;
}

// Too many password checks of the user that asks wait already.
SyncService::Reply busy()
{
    SyncService::Reply reply = error(503, "E503");
    reply.retryAfterSeconds = 1;
    return reply;
}

QString textField(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

quint64 usnOf(const nlohmann::json &object)
{
    const auto it = object.find("usn");
    if (it == object.end() || !it->is_number())
        return 0;
    return it->is_number_unsigned() ? it->get<quint64>() : quint64(std::max<qint64>(0, it->get<qint64>()));
}

bool isStamped(const nlohmann::json &object, const char *field)
{
    const auto it = object.find(field);
    return it != object.end() && it->is_number() && it->get<double>() != 0;
}

bool isDeleted(const nlohmann::json &object)
{
    return isStamped(object, "deleted");
}

// A name is taken by an object that is still in use: one in the trash or archived leaves its name
// free, as the client's own namesake checks do.
bool holdsName(const nlohmann::json &object)
{
    return !isDeleted(object) && !isStamped(object, "trashed") && !isStamped(object, "archived");
}

QString nameOf(const nlohmann::json &object)
{
    const QString name = textField(object, "name");
    return name.isEmpty() ? textField(object, "title") : name;
}

QByteArray methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    default: return "OTHER";
    }
}

QByteArray headerOf(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

// The head of an answer the gate writes itself, after which the connection closes.
QByteArray closingHead(const SyncService::Reply &reply)
{
    static const QHash<int, QByteArray> reasons = {{400, "Bad Request"}, {401, "Unauthorized"},
                                                   {411, "Length Required"}, {413, "Content Too Large"},
                                                   {429, "Too Many Requests"}, {503, "Service Unavailable"},
                                                   {431, "Request Header Fields Too Large"}};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasons.value(reply.status, "Error")
        + "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size());
    if (reply.retryAfterSeconds > 0)
        head += "\r\nRetry-After: " + QByteArray::number(reply.retryAfterSeconds);
    return head + "\r\nConnection: close\r\n\r\n";
}

// Who a connection comes from, and its place in the service's count of them: a child of the
// socket from the moment it is accepted, so that the count goes down with the socket however it
// goes (its signals may be blocked by then).
class ConnectionSlot : public QObject
{
public:
    ConnectionSlot(QTcpSocket *socket, SyncService *service, SyncService::PeerId peer)
        : QObject(socket), m_service(service), m_peer(peer)
    {
    }
    ~ConnectionSlot() override { m_service->connectionClosed(m_peer); }
    SyncService::PeerId peer() const { return m_peer; }
    static SyncService::PeerId peerOf(const QObject *socket)
    {
        for (const QObject *child : socket->children()) {
            if (const auto *slot = dynamic_cast<const ConnectionSlot *>(child))
                return slot->m_peer;
        }
        return SyncService::unknownPeer;
    }

private:
    SyncService *m_service;
    SyncService::PeerId m_peer;
};

// The request heads of a connection, read as their bytes arrive: before the HTTP server's parser
// reads them (our readyRead slot is connected before the server's), every head is looked at; a
// request with a body that is too large, whose credentials are wrong or whose length is not given
// is answered and the connection closed, so that its body is never buffered. Credentials that are
// not remembered are checked on the service's pool meanwhile the connection is held (hold()).
// Bodies of admitted requests are only counted, to find the next head. Each byte is looked at
// once: the server takes one request per readyRead and leaves the rest unread, so a second slot,
// connected after the server's, notes how much of what is left the gate has seen.
//
// The server is handed one request at a time: while the answer of one is under way (a password
// check) the connection is held, and while requests the server has not taken, or answers the peer
// has not read, pile up, no more is read from the peer.
class RequestGate : public QObject
{
public:
    RequestGate(QTcpSocket *socket, SyncService *service) : QObject(socket), m_socket(socket), m_service(service)
    {
        connect(socket, &QIODevice::readyRead, this, &RequestGate::inspect);
        // A connection that neither sends nor is sent anything for a while is closed, and so is
        // one whose request has not come whole that long after its first byte: bytes that trickle
        // in (empty lines before a request line, a head, a body) do not keep it.
        m_idle.setSingleShot(true);
        m_idle.setInterval(service->idleTimeout());
        m_request.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, &RequestGate::expire);
        connect(&m_request, &QTimer::timeout, this, &RequestGate::expire);
        connect(socket, &QIODevice::bytesWritten, this, [this] {
            if (!m_closing)
                m_idle.start();
            limitReading();
        });
        // Answers are encrypted as they are written: what waits for the peer is encrypted.
        if (auto *tls = qobject_cast<QSslSocket *>(socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, this, &RequestGate::limitReading);
        // The socket's signals are blocked while it is held: a connection held for its answers
        // looks for itself whether the peer has taken them.
        m_drain.setInterval(kDrainCheckMs);
        connect(&m_drain, &QTimer::timeout, this, &RequestGate::drained);
        m_idle.start();
        limitReading();
    }

    static RequestGate *of(QObject *socket)
    {
        for (QObject *child : socket->children()) {
            if (auto *gate = dynamic_cast<RequestGate *>(child))
                return gate;
        }
        return nullptr;
    }

    // Connected once the HTTP server has connected its own readyRead slot.
    void followServer()
    {
        connect(m_socket, &QIODevice::readyRead, this, &RequestGate::afterServer);
    }

    // The server took a request; its answer is written (answered()) now or later.
    void taken() { ++m_unanswered; }
    void answered()
    {
        if (m_unanswered > 0)
            --m_unanswered;
        release();
    }

private:
    // Closed politely first; a peer that does not even take the close is cut off.
    void expire()
    {
        if (m_closing) {
            m_socket->abort();
            release();
            return;
        }
        m_closing = true;
        m_request.stop();
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_idle.start();
        else
            release();
    }

    // A byte that belongs to no body starts a request (empty lines before its request line
    // included) unless one is under way; its deadline runs until the request is whole.
    void beginRequest()
    {
        if (m_inRequest)
            return;
        m_inRequest = true;
        m_request.start(m_service->idleTimeout());
    }
    void endRequest()
    {
        m_inRequest = false;
        m_request.stop();
    }

    void inspect()
    {
        const qint64 available = m_socket->bytesAvailable();
        if (available <= m_examined) {
            // Nothing new: the server asking itself for the next request it holds.
            m_examined = available;
            return;
        }
        if (!m_closing)
            m_idle.start();
        const QByteArray fresh = m_socket->peek(available);
        qsizetype at = qsizetype(m_examined);
        m_examined = fresh.size();
        while (at < fresh.size()) {
            if (m_bodyLeft > 0) {
                const qint64 take = std::min<qint64>(m_bodyLeft, fresh.size() - at);
                m_bodyLeft -= take;
                at += qsizetype(take);
                if (m_bodyLeft == 0)
                    endRequest();
                continue;
            }
            beginRequest();
            if (m_head.isEmpty()) {
                // Empty lines before a request line are allowed.
                while (at < fresh.size() && (fresh.at(at) == '\r' || fresh.at(at) == '\n'))
                    ++at;
                if (at == fresh.size())
                    break;
            }
            // The end of the head is looked for in the new bytes only (with the last three of
            // what came of it before).
            qsizetype headEnd = -1;   // in `fresh`, just past the empty line
            if (!m_head.isEmpty()) {
                const qsizetype kept = std::min<qsizetype>(3, m_head.size());
                const qsizetype found = (m_head.right(kept) + fresh.mid(at, 3)).indexOf("\r\n\r\n");
                if (found >= 0)
                    headEnd = at + found + 4 - kept;
            }
            if (headEnd < 0) {
                const qsizetype found = fresh.indexOf("\r\n\r\n", at);
                if (found >= 0)
                    headEnd = found + 4;
            }
            if (m_head.size() + (headEnd < 0 ? fresh.size() : headEnd) - at > kMaxHeadBytes)
                return refuse(error(431, "E431"));
            if (headEnd < 0) {
                m_head.append(fresh.constData() + at, fresh.size() - at);
                break;
            }
            m_head.append(fresh.constData() + at, headEnd - at);
            at = headEnd;
            const std::optional<SyncService::Reply> refusal = admit(fresh.size() - at);
            m_head.clear();
            if (refusal)
                return refuse(*refusal);
            if (m_bodyLeft == 0)
                endRequest();
        }
        // A checked request whose body has come whole is the HTTP server's by now: it checks the
        // password itself and answers; the gate's verdict would be a second answer.
        if (m_bodyLeft == 0)
            m_checks.clear();
        if (!m_checks.isEmpty())
            hold();
    }

    // After the server's slot: what is left unread has been looked at; a request the server took
    // whose answer is not written yet holds the connection.
    void afterServer()
    {
        m_examined = m_socket->bytesAvailable();
        if (m_unanswered > 0 || backlogged())
            hold();
        limitReading();
    }

    // Answer bytes the peer has not read yet.
    qint64 waiting() const
    {
        const auto *tls = qobject_cast<const QSslSocket *>(m_socket);
        return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    }
    bool backlogged() const { return waiting() > kWriteBacklogBytes; }

    // The connection is never read without a bound: a TLS socket reads the peer's bytes into
    // buffers of its own, encrypted and then decrypted, whatever its reader takes, up to its read
    // buffer size (both of them). Up to kHeldReadBytes of requests wait; the body of an admitted
    // request may come whole besides, as the HTTP server takes a request only whole.
    void limitReading()
    {
        if (m_closing && m_socket->state() == QAbstractSocket::UnconnectedState)
            return;
        qint64 bound = kHeldReadBytes;
        if (!m_held && m_bodyLeft > 0)
            bound += kHeldReadBytes + m_requestBytes;
        m_socket->setReadBufferSize(bound);
    }

    // A connection held for its answers goes on once the peer has read enough of them; bytes
    // going out keep it from being idle meanwhile.
    void drained()
    {
        const qint64 left = waiting();
        if (left < std::exchange(m_lastWaiting, left) && !m_closing)
            m_idle.start();
        if (left > kWriteBacklogBytes && m_socket->state() != QAbstractSocket::UnconnectedState)
            return;
        m_drain.stop();
        release();
    }

    // Reads the head's body length and credentials: the refusal, or none when the body may follow.
    // `arrived`: the bytes after the head in hand.
    std::optional<SyncService::Reply> admit(qint64 arrived)
    {
        const QList<QByteArray> lines = m_head.split('\n');
        QByteArray authorization;
        std::optional<qint64> length;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "transfer-encoding")
                return error(411, "E411");
            if (name == "authorization") {
                authorization = value;
            } else if (name == "content-length") {
                static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
                if (!digits.match(QString::fromLatin1(value)).hasMatch())
                    return error(400, "E400");
                const qint64 given = value.toLongLong();
                if (length && *length != given)
                    return error(400, "E400");
                length = given;
            }
        }
        const qint64 bodyLength = length.value_or(0);
        m_requestBytes = m_head.size() + bodyLength;
        if (bodyLength > 0) {
            SyncService::Reply refusal;
            const QPointer<RequestGate> self(this);
            const quint64 check = ++m_lastCheck;
            switch (m_service->admitLater(ConnectionSlot::peerOf(m_socket), authorization, bodyLength,
                                          arrived >= bodyLength, refusal,
                                          [self, check](const std::optional<SyncService::Reply> &verdict) {
                                              if (self)
                                                  self->checked(check, verdict);
                                          })) {
            case SyncService::Admission::Refused:
                return refusal;
            case SyncService::Admission::Checking:
                m_checks.insert(check);
                break;
            case SyncService::Admission::Admitted:
                break;
            }
        }
        m_bodyLeft = bodyLength;
        return std::nullopt;
    }

    // While a password check or an answer is under way, the connection is held: the HTTP server
    // hears nothing more of it (it has what it took) and no more than a little is read from the
    // peer. Signals go from the next read on; the server's handler of this one still runs.
    void hold()
    {
        if (backlogged() && !m_drain.isActive()) {
            m_lastWaiting = waiting();
            m_drain.start();
        }
        if (m_held)
            return;
        m_held = true;
        m_socket->setReadBufferSize(kHeldReadBytes);
        m_socket->blockSignals(true);
        // The check is the service's time, not the peer's: the request's deadline waits for it.
        if (m_request.isActive()) {
            m_requestLeft = std::max(1, m_request.remainingTime());
            m_request.stop();
        }
    }

    // Lets a held connection go once nothing holds it any more (or it has closed): the server
    // hears of a close it missed, or of what came meanwhile.
    void release()
    {
        const bool closed = m_socket->state() == QAbstractSocket::UnconnectedState;
        if (!m_held || (!closed && (!m_checks.isEmpty() || m_unanswered > 0)))
            return;
        if (!closed && backlogged())
            return hold();
        m_drain.stop();
        m_held = false;
        m_socket->blockSignals(false);
        if (m_inRequest && m_requestLeft > 0 && !m_closing)
            m_request.start(m_requestLeft);
        m_requestLeft = 0;
        if (closed) {
            Q_EMIT m_socket->disconnected();   // the server's clean-up, missed while held
            return;
        }
        limitReading();
        if (m_socket->bytesAvailable() > 0)
            Q_EMIT m_socket->readyRead();
    }

    // The check's verdict: a refusal answers and closes; once every check has admitted, the
    // connection goes on with what came meanwhile.
    void checked(quint64 check, const std::optional<SyncService::Reply> &refusal)
    {
        if (!m_checks.remove(check))
            return;
        if (refusal) {
            m_held = false;
            m_drain.stop();
            m_socket->blockSignals(false);
            limitReading();
            return refuse(*refusal);
        }
        release();
    }

    void refuse(const SyncService::Reply &reply)
    {
        // Nothing else reads this connection from now on; what arrives until it closes is dropped.
        QObject::disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
        connect(m_socket, &QIODevice::readyRead, this, [this] { m_socket->skip(m_socket->bytesAvailable()); });
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_socket->skip(m_socket->bytesAvailable());
        m_examined = 0;
        m_closing = true;
        m_socket->write(closingHead(reply) + reply.body);
        m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    SyncService *m_service;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    qint64 m_examined = 0;      // bytes at the front of what is unread that were looked at
    int m_unanswered = 0;       // requests the server took whose answer is not written
    QTimer m_idle;
    QTimer m_request;           // the deadline of the request under way
    QTimer m_drain;             // while held for answers the peer has not read
    qint64 m_lastWaiting = 0;   // answer bytes waiting at the last look
    qint64 m_requestBytes = 0;  // head and body of the request under way
    bool m_inRequest = false;
    int m_requestLeft = 0;      // what was left of it when the connection was held
    bool m_closing = false;
    QSet<quint64> m_checks;   // password checks under way whose verdict the gate gives
    quint64 m_lastCheck = 0;
    bool m_held = false;
};

// The TLS listener of one region: every connection it hands to the HTTP server has its gate.
// It runs the handshakes itself: a connection is a pending one only once encrypted, and one that
// closes, fails or outlasts the handshake deadline first is dropped. (A connection that went away
// before its handshake ended could otherwise stay counted against the listener's pending
// connections, and once those were full no connection was taken any more.)
class GatedSslServer : public QSslServer
{
public:
    GatedSslServer(SyncService *service) : QSslServer(service), m_service(service) {}
    ~GatedSslServer() override
    {
        // Handshakes under way end unheard with the listener: the service is going away.
        for (QObject *child : findChildren<QObject *>())
            child->disconnect(this);
    }

    void incomingConnection(qintptr descriptor) override
    {
        // Every connection counts against its user's share from here on (handshake included).
        // Its user is known from the descriptor alone, so that one beyond the share costs no more
        // than its accept and close: no socket object, no TLS.
        const std::optional<SyncService::PeerId> peer = peerOf(int(descriptor));
        if (!peer || !m_service->connectionOpened(*peer)) {
            refuse(int(descriptor));
            return;
        }
        auto *socket = new QSslSocket(this);
        socket->setSslConfiguration(sslConfiguration());
        if (!socket->setSocketDescriptor(descriptor)) {
            m_service->connectionClosed(*peer);
            ::close(int(descriptor));
            delete socket;
            return;
        }
        // Bounded from the first byte: the handshake's records, and what comes before the gate.
        socket->setReadBufferSize(kHeldReadBytes);
        new ConnectionSlot(socket, m_service, *peer);
        m_service->handshakeBegun();
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        const auto finish = [this, socket, deadline, open = std::make_shared<bool>(true)](bool encrypted) {
            if (!std::exchange(*open, false))
                return;
            QObject::disconnect(socket, nullptr, this, nullptr);
            deadline->stop();
            deadline->deleteLater();
            m_service->handshakeEnded();
            if (encrypted) {
                addPendingConnection(socket);
                return;
            }
            socket->abort();
            socket->deleteLater();
        };
        connect(socket, &QSslSocket::encrypted, this, [finish] { finish(true); });
        connect(socket, &QAbstractSocket::disconnected, this, [finish] { finish(false); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [finish] { finish(false); });
        connect(deadline, &QTimer::timeout, this, [finish] { finish(false); });
        deadline->start(m_service->handshakeTimeout());
        socket->startServerEncryption();
    }

    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = QSslServer::nextPendingConnection();
        if (socket)
            m_new.append(new RequestGate(socket, m_service));
        return socket;
    }

    // Called once the HTTP server has taken the pending connections (and connected to them).
    void serverTookConnections()
    {
        for (const QPointer<RequestGate> &gate : std::exchange(m_new, {})) {
            if (gate)
                gate->followServer();
        }
    }

private:
    // The user at the other end of an accepted descriptor; none when it has no ends (gone already).
    std::optional<SyncService::PeerId> peerOf(int descriptor) const
    {
        sockaddr_storage peer{};
        sockaddr_storage local{};
        socklen_t peerSize = sizeof peer;
        socklen_t localSize = sizeof local;
        if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0
            || ::getsockname(descriptor, reinterpret_cast<sockaddr *>(&local), &localSize) != 0)
            return std::nullopt;
        return m_service->lookUpPeer(QHostAddress(reinterpret_cast<const sockaddr *>(&peer)), portOf(peer),
                                     QHostAddress(reinterpret_cast<const sockaddr *>(&local)), portOf(local));
    }
    static quint16 portOf(const sockaddr_storage &address)
    {
        if (address.ss_family == AF_INET)
            return qFromBigEndian(reinterpret_cast<const sockaddr_in &>(address).sin_port);
        if (address.ss_family == AF_INET6)
            return qFromBigEndian(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
        return 0;
    }
    // Closed with a reset: nothing of it stays behind on this side (no closing handshake, no
    // waiting state).
    static void refuse(int descriptor)
    {
        const linger reset{1, 0};
        ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(descriptor);
    }

    SyncService *m_service;
    QList<QPointer<RequestGate>> m_new;   // gates whose server has not connected yet
};

// One region's listener.
class RegionServer : public QAbstractHttpServer
{
public:
    RegionServer(SyncService *service, const QString &region)
        : QAbstractHttpServer(service), m_service(service), m_region(region)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        if (const auto forced = m_service->takeForced(request.url().path())) {
            if (forced->hang)
                return true;
            if (forced->reply) {
                writeReply(request, socket, *forced->reply, forced->location);
                return true;
            }
            nlohmann::json body = nlohmann::json::object();
            if (!forced->code.isEmpty())
                body["code"] = forced->code.toStdString();
            makeResponder(request, socket)
                .write(QByteArray::fromStdString(body.dump()), "application/json",
                       QHttpServerResponder::StatusCode(forced->status));
            return true;
        }
        // The answer may come after a password check on the pool: the request lives as long as
        // its connection, which may close meanwhile.
        const QByteArray method = methodText(request.method());
        const QString path = request.url().path();
        const QHttpServerRequest *asked = &request;
        const QPointer<QTcpSocket> connection(socket);
        const QPointer<RequestGate> gate(RequestGate::of(socket));
        if (gate)
            gate->taken();
        m_service->answerLater(ConnectionSlot::peerOf(socket), m_region, method, request.url(),
                               headerOf(request, "Authorization"), headerOf(request, "Content-Type"), request.body(),
                               [this, asked, connection, gate, method, path](const SyncService::Reply &reply) {
                                   if (!connection || connection->state() != QAbstractSocket::ConnectedState)
                                       return;
                                   if (const SyncService::AnswerObserver &observer = m_service->answerObserver())
                                       observer(method, path, reply.status);
                                   writeReply(*asked, connection.data(), reply);
                                   if (gate)
                                       gate->answered();
                               });
        return true;
    }

    // The reply with its "Retry-After" and, when not empty, a "Location" header.
    void writeReply(const QHttpServerRequest &request, QTcpSocket *socket, const SyncService::Reply &reply,
                    const QByteArray &location = QByteArray())
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        responder.writeHeader("Content-Type", reply.contentType);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        if (reply.retryAfterSeconds > 0)
            responder.writeHeader("Retry-After", QByteArray::number(reply.retryAfterSeconds));
        if (!location.isEmpty())
            responder.writeHeader("Location", location);
        responder.writeBody(reply.body);
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    SyncService *m_service;
    QString m_region;
};
} // namespace

SyncService::SyncService(SyncServiceStore &store, QObject *parent)
    : QObject(parent), m_store(store)
{
    // A few checks at a time: each is one core's work for a good part of a second.
    m_verifiers.setMaxThreadCount(2);
    m_ownerVerifier.setMaxThreadCount(1);
}

SyncService::~SyncService()
{
    // The connections go first, while the counts they leave are still there.
    qDeleteAll(m_servers);
    m_servers.clear();
    m_verifiers.waitForDone();
    m_ownerVerifier.waitForDone();
}

void SyncService::setPeerLookup(PeerLookup lookup)
{
    QMutexLocker locker(&m_peersLock);
    m_peerLookup = std::move(lookup);
}

SyncService::PeerId SyncService::lookUpPeer(const QHostAddress &peerAddress, quint16 peerPort,
                                            const QHostAddress &localAddress, quint16 localPort) const
{
    PeerLookup lookup;
    {
        QMutexLocker locker(&m_peersLock);
        lookup = m_peerLookup;
    }
    return lookup ? lookup(peerAddress, peerPort, localAddress, localPort)
                  : systemPeerLookup(peerAddress, peerPort, localAddress, localPort);
}

namespace {
// The user id the kernel's socket diagnostics give for the TCP socket of `family` whose own end is
// `source`:`sourcePort` and whose other end is `destination`:`destinationPort` (addresses in
// network order, 4 bytes for IPv4, 16 for IPv6); none when there is no such socket. One question
// for exactly that socket, answered within the send: the cost does not grow with the number of
// sockets on the machine.
std::optional<SyncService::PeerId> diagnosedOwner(int family, const void *source, quint16 sourcePort,
                                                  const void *destination, quint16 destinationPort)
{
    const int diagnostics = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diagnostics < 0)
        return std::nullopt;
    const auto closing = qScopeGuard([diagnostics] { ::close(diagnostics); });
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST;
    question.request.sdiag_family = quint8(family);
    question.request.sdiag_protocol = IPPROTO_TCP;
    question.request.idiag_states = ~0U;
    question.request.id.idiag_sport = qToBigEndian(sourcePort);
    question.request.id.idiag_dport = qToBigEndian(destinationPort);
    const size_t addressSize = family == AF_INET ? 4 : 16;
    std::memcpy(question.request.id.idiag_src, source, addressSize);
    std::memcpy(question.request.id.idiag_dst, destination, addressSize);
    question.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    question.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diagnostics, &question, sizeof question, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel)
        != ssize_t(sizeof question))
        return std::nullopt;
    // The kernel has queued its answer (the socket's description, or an error) by the time the
    // send returns.
    alignas(nlmsghdr) char answer[2048];
    ssize_t received = 0;
    do {
        received = ::recv(diagnostics, answer, sizeof answer, MSG_DONTWAIT);
    } while (received < 0 && errno == EINTR);
    int left = int(std::max<ssize_t>(received, 0));
    for (auto *part = reinterpret_cast<const nlmsghdr *>(answer); NLMSG_OK(part, left); part = NLMSG_NEXT(part, left)) {
        if (part->nlmsg_type != SOCK_DIAG_BY_FAMILY || part->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            break;
        const auto *found = static_cast<const inet_diag_msg *>(NLMSG_DATA(part));
        if (found->id.idiag_sport == question.request.id.idiag_sport
            && found->id.idiag_dport == question.request.id.idiag_dport)
            return SyncService::PeerId(found->idiag_uid);
    }
    return std::nullopt;
}
} // namespace

SyncService::PeerId SyncService::systemPeerLookup(const QHostAddress &peerAddress, quint16 peerPort,
                                                  const QHostAddress &localAddress, quint16 localPort)
{
    // The peer's own socket is the one whose own end is the peer's address and whose other end
    // is ours. A client's IPv6 socket reaching 127.0.0.1 through its mapped address
    // (::ffff:127.0.0.1) is the kernel's IPv6 socket of an IPv4 connection: asked for as IPv4
    // first, then as IPv6 with the mapped addresses.
    bool peerIsV4 = false;
    bool localIsV4 = false;
    const quint32 peerV4 = qToBigEndian(peerAddress.toIPv4Address(&peerIsV4));
    const quint32 localV4 = qToBigEndian(localAddress.toIPv4Address(&localIsV4));
    if (peerIsV4 && localIsV4) {
        if (const auto owner = diagnosedOwner(AF_INET, &peerV4, peerPort, &localV4, localPort))
            return *owner;
    }
    const bool bothV6 = peerAddress.protocol() == QAbstractSocket::IPv6Protocol
        && localAddress.protocol() == QAbstractSocket::IPv6Protocol;
    if (!(peerIsV4 && localIsV4) && !bothV6)
        return unknownPeer;
    const auto asV6 = [](const QHostAddress &address, bool isV4, quint32 v4) {
        if (!isV4)
            return address.toIPv6Address();
        Q_IPV6ADDR mapped{};   // ::ffff:a.b.c.d
        mapped[10] = mapped[11] = 0xff;
        std::memcpy(&mapped[12], &v4, 4);
        return mapped;
    };
    const Q_IPV6ADDR peerV6 = asV6(peerAddress, peerIsV4, peerV4);
    const Q_IPV6ADDR localV6 = asV6(localAddress, localIsV4, localV4);
    return diagnosedOwner(AF_INET6, &peerV6, peerPort, &localV6, localPort).value_or(unknownPeer);
}

void SyncService::setConnectionLimits(int perPeer, int others)
{
    m_maxConnectionsPerPeer.store(std::max(1, perPeer));
    m_maxOtherConnections.store(std::max(1, others));
}

int SyncService::connections(PeerId peer) const
{
    QMutexLocker locker(&m_peersLock);
    return m_connections.value(peer);
}

bool SyncService::connectionOpened(PeerId peer)
{
    QMutexLocker locker(&m_peersLock);
    const PeerId owner = m_owner.load();
    if (peer != owner) {
        int others = 0;
        for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
            if (it.key() != owner)
                others += it.value();
        }
        if (m_connections.value(peer) >= m_maxConnectionsPerPeer.load() || others >= m_maxOtherConnections.load())
            return false;
    }
    ++m_connections[peer];
    return true;
}

void SyncService::connectionClosed(PeerId peer)
{
    QMutexLocker locker(&m_peersLock);
    const auto it = m_connections.find(peer);
    if (it != m_connections.end() && --*it <= 0)
        m_connections.erase(it);
}

void SyncService::setFailureLimit(int failures, qint64 windowMs)
{
    QMutexLocker locker(&m_failuresLock);
    m_failureLimit = std::max(1, failures);
    m_failureWindowMs = std::max<qint64>(1, windowMs);
}

void SyncService::clearFailures()
{
    QMutexLocker locker(&m_failuresLock);
    m_failures.clear();
    m_unknownFailures.clear();
}

void SyncService::setClock(std::function<qint64()> clock)
{
    QMutexLocker locker(&m_failuresLock);
    m_clock = std::move(clock);
}

void SyncService::setIdleTimeout(int milliseconds)
{
    m_idleTimeoutMs.store(std::max(1, milliseconds));
}

void SyncService::setHandshakeTimeout(int milliseconds)
{
    m_handshakeTimeoutMs.store(std::max(1, milliseconds));
}

void SyncService::setMaxPendingVerifications(int count)
{
    m_maxPending.store(std::max(1, count));
}

qint64 SyncService::now() const
{
    // With m_failuresLock held.
    if (m_clock)
        return m_clock();
    static QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

namespace {
// The key of one user's count of wrong passwords for one e-mail.
QString failureKey(SyncService::PeerId peer, const QString &email)
{
    return QString::number(peer) + QLatin1Char(' ') + email.toCaseFolded();
}

// Drops the times that left the window; whether any are left.
bool pruned(QList<qint64> &times, qint64 since)
{
    times.removeIf([since](qint64 at) { return at <= since; });
    return !times.isEmpty();
}
} // namespace

int SyncService::refusedFor(PeerId peer, const QString &email)
{
    QMutexLocker locker(&m_failuresLock);
    const qint64 at = now();
    const qint64 since = at - m_failureWindowMs;
    const QString key = failureKey(peer, email);
    for (QHash<QString, QList<qint64>> *table : {&m_failures, &m_unknownFailures}) {
        const auto it = table->find(key);
        if (it == table->end())
            continue;
        if (!pruned(*it, since)) {
            table->erase(it);
        } else if (it->size() >= m_failureLimit) {
            // Lifted when the oldest of the last `limit` leaves the window.
            const qint64 left = it->at(it->size() - m_failureLimit) + m_failureWindowMs - at;
            return int(std::max<qint64>(1, (left + 999) / 1000));
        }
    }
    return 0;
}

void SyncService::countFailure(PeerId peer, const QString &email, bool known)
{
    QMutexLocker locker(&m_failuresLock);
    const qint64 at = now();
    QHash<QString, QList<qint64>> &table = known ? m_failures : m_unknownFailures;
    const QString key = failureKey(peer, email);
    if (!known && !table.contains(key) && table.size() >= maxUnknownAccountsCounted) {
        // E-mails without an account are as many as anybody makes up: their table keeps its size,
        // the ones whose failures left the window first, then the one tried longest ago. It is
        // not the table of the store's accounts, whose counts no number of made-up e-mails
        // forgets.
        const qint64 since = at - m_failureWindowMs;
        table.removeIf([since](QHash<QString, QList<qint64>>::iterator it) { return !pruned(*it, since); });
        if (table.size() >= maxUnknownAccountsCounted) {
            auto oldest = table.begin();
            for (auto it = table.begin(); it != table.end(); ++it) {
                if (it->last() < oldest->last())
                    oldest = it;
            }
            table.erase(oldest);
        }
    }
    QList<qint64> &times = table[key];
    times.append(at);
    // Only the newest count: the rest have no say in the window.
    if (times.size() > m_failureLimit)
        times.remove(0, times.size() - m_failureLimit);
}

void SyncService::countSuccess(PeerId peer, const QString &email)
{
    QMutexLocker locker(&m_failuresLock);
    m_failures.remove(failureKey(peer, email));
}

bool SyncService::listen(const QSslCertificate &certificate, const QSslKey &key, quint16 internationalPort,
                         quint16 mainlandChinaPort, QString *error, bool anyPortIfTaken)
{
    const QList<QPair<QString, quint16>> regions = {{QString::fromLatin1(international), internationalPort},
                                                    {QString::fromLatin1(mainlandChina), mainlandChinaPort}};
    for (const auto &[region, wanted] : regions) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        // Clients are not asked for certificates, so the system's authorities are of no use here;
        // without them a connection's TLS context is made in a fraction of the time.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        configuration.setCaCertificates({});
        auto *listener = new GatedSslServer(this);
        listener->setSslConfiguration(configuration);
        if (!listener->listen(QHostAddress::LocalHost, wanted)
            && !(anyPortIfTaken && wanted != 0 && listener->listen(QHostAddress::LocalHost, 0))) {
            if (error)
                *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(QString::number(wanted), listener->errorString());
            delete listener;
            return false;
        }
        auto *server = new RegionServer(this, region);
        server->bind(listener);
        // After the server's own handler: the gates of the connections it took follow it.
        connect(listener, &QTcpServer::pendingConnectionAvailable, listener,
                [listener] { listener->serverTookConnections(); });
        m_servers.insert(region, server);
        m_ports.insert(region, listener->serverPort());
    }
    return true;
}

quint16 SyncService::port(const QString &region) const
{
    return m_ports.value(region, 0);
}

void SyncService::force(const QString &path, int status, const QString &code, int times)
{
    QMutexLocker locker(&m_forcedLock);
    m_forced.insert(path, Forced{status, code, times, false, std::nullopt, QByteArray()});
}

void SyncService::hang(const QString &path, int times)
{
    QMutexLocker locker(&m_forcedLock);
    m_forced.insert(path, Forced{0, QString(), times, true, std::nullopt, QByteArray()});
}

void SyncService::respond(const QString &path, const Reply &reply, const QByteArray &location, int times)
{
    QMutexLocker locker(&m_forcedLock);
    Forced forced{0, QString(), times, false, reply, location};
    m_forced.insert(path, forced);
}

void SyncService::clearForced()
{
    QMutexLocker locker(&m_forcedLock);
    m_forced.clear();
}

std::optional<SyncService::Forced> SyncService::takeForced(const QString &path)
{
    QMutexLocker locker(&m_forcedLock);
    const auto it = m_forced.find(path);
    if (it == m_forced.end())
        return std::nullopt;
    const Forced forced = *it;
    if (it->remaining > 0 && --it->remaining == 0)
        m_forced.erase(it);
    return forced;
}

std::optional<std::pair<QString, QString>> SyncService::credentialsOf(const QByteArray &authorization)
{
    if (!authorization.startsWith("Basic "))
        return std::nullopt;
    const QByteArray credentials = QByteArray::fromBase64(authorization.mid(6).trimmed());
    const qsizetype colon = credentials.indexOf(':');
    if (colon <= 0)
        return std::pair<QString, QString>();
    return std::pair(QString::fromUtf8(credentials.left(colon)), QString::fromUtf8(credentials.mid(colon + 1)));
}

void SyncService::setMaxBodyBytes(qint64 bytes)
{
    m_maxBodyBytes.store(bytes);
}

std::optional<SyncService::Reply> SyncService::screen(const QByteArray &method, const QUrl &url,
                                                      const QByteArray &authorization, QString &email,
                                                      QString &password)
{
    const QString path = url.path();
    if (method == "GET" && (path.startsWith(QLatin1String("/auth/")) || path.startsWith(QLatin1String("/web/"))))
        return webPage(path);
    if (!path.startsWith(QLatin1String("/api/4/")))
        return error(404, "E404");
    const auto credentials = credentialsOf(authorization);
    if (!credentials)
        return error(401, "E1000");
    if (credentials->first.isEmpty())
        return error(401, "E1001");
    email = credentials->first;
    password = credentials->second;
    return std::nullopt;
}

SyncService::Reply SyncService::answer(const QString &region, const QByteArray &method, const QUrl &url,
                                       const QByteArray &authorization, const QByteArray &contentType,
                                       const QByteArray &body)
{
    QString email;
    QString password;
    if (auto early = screen(method, url, authorization, email, password))
        return *early;
    return answerFor(region, m_store.verify(email, password), method, url, contentType, body);
}

SyncService::Admission SyncService::admitLater(PeerId peer, const QByteArray &authorization, qint64 bodyLength,
                                               bool bodyArrived, Reply &refusal,
                                               std::function<void(const std::optional<Reply> &)> done)
{
    const auto credentials = credentialsOf(authorization);
    if (!credentials) {
        refusal = error(401, "E1000");
        return Admission::Refused;
    }
    if (credentials->first.isEmpty()) {
        refusal = error(401, "E1001");
        return Admission::Refused;
    }
    // A body above the cap is refused once the credentials are known to be right (wrong ones hear
    // only that).
    const bool tooLarge = bodyLength > m_maxBodyBytes.load();
    if (m_store.remembers(credentials->first, credentials->second)) {
        const bool right = m_store.verify(credentials->first, credentials->second).has_value();
        if (right && !tooLarge)
            return Admission::Admitted;
        refusal = right ? error(413, "E413") : error(401, "E1001");
        return Admission::Refused;
    }
    if (const int seconds = refusedFor(peer, credentials->first)) {
        refusal = tooManyFailures(seconds);
        return Admission::Refused;
    }
    // Nothing is left to keep from being read: the server checks the password with the request.
    if (bodyArrived && !tooLarge)
        return Admission::Admitted;
    const bool queued = verifyLater(peer, credentials->first, credentials->second,
                                    [done, tooLarge](const std::optional<SyncServiceStore::Account> &account) {
                                        if (!account)
                                            done(error(401, "E1001"));
                                        else if (tooLarge)
                                            done(error(413, "E413"));
                                        else
                                            done(std::nullopt);
                                    });
    if (!queued) {
        refusal = busy();
        return Admission::Refused;
    }
    return Admission::Checking;
}

bool SyncService::verifyLater(PeerId peer, const QString &email, const QString &password,
                              std::function<void(const std::optional<SyncServiceStore::Account> &)> done)
{
    {
        // The user that runs the service is refused only for its own checks; any other user for
        // its own few, or while the others have the bound of them waiting.
        QMutexLocker locker(&m_peersLock);
        const PeerId owner = m_owner.load();
        const int mine = m_pendingOf.value(peer);
        const int others = m_pending.load() - m_pendingOf.value(owner);
        if (peer == owner ? mine >= m_maxPending.load() : mine >= maxPendingPerPeer || others >= m_maxPending.load())
            return false;
        ++m_pendingOf[peer];
    }
    ++m_pending;
    auto check = [this, peer, email, password, done = std::move(done)] {
        const std::optional<SyncServiceStore::Account> account = m_store.verify(email, password);
        const bool known = account || m_store.account(email).has_value();
        QMetaObject::invokeMethod(
            this,
            [this, peer, email, known, account, done] {
                --m_pending;
                {
                    QMutexLocker locker(&m_peersLock);
                    const auto it = m_pendingOf.find(peer);
                    if (it != m_pendingOf.end() && --*it <= 0)
                        m_pendingOf.erase(it);
                }
                if (account)
                    countSuccess(peer, email);
                else
                    countFailure(peer, email, known);
                done(account);
            },
            Qt::QueuedConnection);
    };
    {
        QMutexLocker locker(&m_checksLock);
        m_checks[peer].append(std::move(check));
        if (!m_turns.contains(peer))
            m_turns.append(peer);
    }
    // A run of the pool for each check queued: it takes whichever checks are next until none is
    // left. The owner's checks have a thread of their own besides, so that they never wait for a
    // derivation of another user's to end.
    m_verifiers.start([this] {
        while (const std::function<void()> next = nextCheck(false))
            next();
    });
    if (peer == m_owner.load()) {
        m_ownerVerifier.start([this] {
            while (const std::function<void()> next = nextCheck(true))
                next();
        });
    }
    return true;
}

std::function<void()> SyncService::nextCheck(bool ownersOnly)
{
    QMutexLocker locker(&m_checksLock);
    const PeerId owner = m_owner.load();
    if (m_turns.isEmpty() || (ownersOnly && !m_checks.contains(owner)))
        return {};
    const PeerId peer = m_checks.contains(owner) ? owner : m_turns.first();
    m_turns.removeOne(peer);
    QList<std::function<void()>> &queue = m_checks[peer];
    std::function<void()> next = queue.takeFirst();
    // The user goes to the end of the line with what it has left.
    if (queue.isEmpty())
        m_checks.remove(peer);
    else
        m_turns.append(peer);
    return next;
}

void SyncService::answerLater(PeerId peer, const QString &region, const QByteArray &method, const QUrl &url,
                              const QByteArray &authorization, const QByteArray &contentType, const QByteArray &body,
                              std::function<void(const Reply &)> done)
{
    QString email;
    QString password;
    if (auto early = screen(method, url, authorization, email, password))
        return done(*early);
    if (m_store.remembers(email, password))
        return done(answerFor(region, m_store.verify(email, password), method, url, contentType, body));
    if (const int seconds = refusedFor(peer, email))
        return done(tooManyFailures(seconds));
    const bool queued = verifyLater(peer, email, password,
                                    [this, region, method, url, contentType, body,
                                     done](const std::optional<SyncServiceStore::Account> &account) {
                                        done(answerFor(region, account, method, url, contentType, body));
                                    });
    if (!queued)
        done(busy());
}

SyncService::Reply SyncService::answerFor(const QString &region, const std::optional<SyncServiceStore::Account> &account,
                                          const QByteArray &method, const QUrl &url, const QByteArray &contentType,
                                          const QByteArray &body)
{
    const QString path = url.path();
    if (!account)
        return error(401, "E1001");
    if (account->region != region)
        return error(301, "E301", {{"server", account->region.toStdString()}});
    try {
        return route(*account, method, path.mid(7).split(QLatin1Char('/'), Qt::SkipEmptyParts), url, contentType, body);
    } catch (const std::exception &e) {
        return error(500, "E500", {{"message", e.what()}});
    }
}

SyncService::Reply SyncService::webPage(const QString &path)
{
    // The web application's pages that the program shows in its web windows: a page for the
    // web-page window, and a provider's sign-in page (its answer, a redirect to the success or
    // failure address, is set by a test with respond()).
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QByteArray title;
    QByteArray text;
    if (parts.size() == 2 && parts[0] == QLatin1String("web")) {
        title = "Local page " + parts[1].toHtmlEscaped().toUtf8();
        text = "This page comes from the local sync service.";
    } else if (parts.size() == 2 && parts[0] == QLatin1String("auth") && parts[1] != QLatin1String("client")) {
        title = "Sign in with " + parts[1].toHtmlEscaped().toUtf8();
        text = "Choose an account of " + parts[1].toHtmlEscaped().toUtf8() + " to sign in to Quorva.";
    } else if (parts.size() == 3 && parts[0] == QLatin1String("auth") && parts[1] == QLatin1String("client")
               && (parts[2] == QLatin1String("success") || parts[2] == QLatin1String("failure"))) {
        title = parts[2] == QLatin1String("success") ? "Signed in" : "Sign-in failed";
        text = "You may close this window.";
    } else {
        return error(404, "E404");
    }
    Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
        + "</title></head><body style=\"font-family:sans-serif\"><h1>" + title + "</h1><p>" + text + "</p></body></html>";
    return reply;
}

SyncService::Reply SyncService::route(const SyncServiceStore::Account &account, const QByteArray &method,
                                      const QStringList &parts, const QUrl &url, const QByteArray &contentType,
                                      const QByteArray &body)
{
    const QString first = parts.value(0);
    if (first == QLatin1String("users")) {
        const QString second = parts.value(1);
        if (method == "GET" && second == QLatin1String("login") && parts.size() == 2)
            return json(200, {{"data", account.profile}});
        if (method == "GET" && second == QLatin1String("info") && parts.size() == 2)
            return json(200, account.profile);
        if (method == "PUT" && second == QLatin1String("update") && parts.size() == 2) {
            const nlohmann::json changes = parseBody(body);
            if (!changes.is_object())
                return error(400, "E400");
            SyncServiceStore::Account changed = account;
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                if (it.key() != "uuid" && it.key() != "email" && it.key() != "account" && it.key() != "usn")
                    changed.profile[it.key()] = it.value();
            }
            const quint64 usn = m_store.saveProfileWithNextUsn(changed);
            if (usn == 0)
                return error(500, "E500");
            return json(200, {{"usn", usn}});
        }
        if (method == "GET" && parts == QStringList{QStringLiteral("users"), QStringLiteral("reset"), QStringLiteral("email_to_task_address")}) {
            const QString address = SyncServiceStore::newTaskMailboxAddress();
            SyncServiceStore::Account changed = account;
            changed.profile["email_to_task_address"] = address.toStdString();
            if (m_store.saveProfileWithNextUsn(changed) == 0)
                return error(500, "E500");
            return json(200, {{"data", {{"email_to_task_address", address.toStdString()}}}});
        }
        return error(404, "E404");
    }
    if (method == "GET" && parts == QStringList{QStringLiteral("calendar"), QStringLiteral("pull")})
        return json(200, nlohmann::json::object());
    if (method == "GET" && parts.size() == 1 && (first == QLatin1String("pull") || first == QLatin1String("checkout")))
        return page(account, url);
    if (method == "GET" && first == QLatin1String("avatars") && parts.size() == 2) {
        const auto data = m_store.file(account.uuid, first, parts.at(1));
        if (!data)
            return error(404, "E404");
        return {200, *data, "application/octet-stream"};
    }
    if (kKinds.contains(first)) {
        if (method == "POST" && parts.size() == 1)
            return upload(account, first, QStringLiteral("create"), contentType, body);
        if (method == "PUT" && parts.size() == 2)
            return upload(account, first, parts.at(1), contentType, body);
    }
    return error(404, "E404");
}

SyncService::Reply SyncService::page(const SyncServiceStore::Account &account, const QUrl &url)
{
    const QUrlQuery query(url);
    const quint64 after = query.queryItemValue(QStringLiteral("usn")).toULongLong();
    bool ok = false;
    int length = query.queryItemValue(QStringLiteral("length")).toInt(&ok);
    if (!ok || length <= 0 || length > 1024)
        length = 1024;
    const quint64 maxUsn = m_store.maxUsn(account.uuid);
    nlohmann::json reply = {{"goals", nlohmann::json::array()}};
    quint64 last = maxUsn;
    const auto objects = m_store.objectsAfter(account.uuid, after, length);
    for (const auto &[kind, object] : objects) {
        if (kind == QLatin1String("audio") || kind == QLatin1String("avatars"))
            continue;
        reply[kind.toStdString()].push_back(object);
    }
    if (!objects.empty() && qsizetype(objects.size()) == length)
        last = usnOf(objects.back().second);
    // The account's profile comes with the page whose numbers hold its last change.
    if (account.profileUsn > after && account.profileUsn <= last) {
        nlohmann::json user = account.profile;
        user["usn"] = account.profileUsn;
        reply["user"] = std::move(user);
    }
    reply["usn"] = last;
    reply["max_usn"] = maxUsn;
    return json(200, reply);
}

SyncService::Reply SyncService::upload(const SyncServiceStore::Account &account, const QString &kind,
                                       const QString &action, const QByteArray &contentType, const QByteArray &body)
{
    if (contentType.startsWith("multipart/form-data"))
        return multipart(account, kind, contentType, body);
    const nlohmann::json sent = parseBody(body);
    if (!sent.is_object())
        return error(400, "E400");
    if (action == QLatin1String("find")) {
        nlohmann::json found = nlohmann::json::array();
        for (const auto &object : m_store.objectsOfKind(account.uuid, kind)) {
            if (!isDeleted(object))
                found.push_back(object);
        }
        return json(200, {{"data", found}});
    }
    if (kind == QLatin1String("avatars") && action == QLatin1String("delete"))
        return json(200, {{"usn", m_store.nextUsn(account.uuid)}});

    // A daily review carries no uuid: the day it reviews ("date") is its key.
    const QString uuid = kind == QLatin1String("daily_reviews") ? textField(sent, "date") : textField(sent, "uuid");
    const QString repeatNo = textField(sent, "repeat_no");
    if (uuid.isEmpty())
        return error(400, "E400");
    const auto existing = m_store.object(account.uuid, kind, uuid, repeatNo);
    const bool isTask = kind == QLatin1String("tasks");
    nlohmann::json stored;

    if (isTask && (action == QLatin1String("create") || action == QLatin1String("update"))) {
        // A task may refer only to a project and a context the account holds.
        const auto refersToMissing = [&](const char *key, const QString &refKind) {
            const QString ref = textField(sent, key);
            if (ref.isEmpty())
                return false;
            const auto target = m_store.object(account.uuid, refKind, ref, QString());
            return !target || isDeleted(target->body);
        };
        if (refersToMissing("project", QStringLiteral("projects")))
            return error(400, "E08027");
        if (refersToMissing("context", QStringLiteral("contexts")))
            return error(400, "E08028");
    }
    if (action == QLatin1String("create") || (action == QLatin1String("update") && !existing && !isTask)) {
        if (existing && !isDeleted(existing->body))
            return error(409, "E903", {{"usn", existing->usn}});
        if (kNamedKinds.contains(kind) && !nameOf(sent).isEmpty()) {
            for (const auto &other : m_store.objectsOfKind(account.uuid, kind)) {
                if (holdsName(other) && textField(other, "uuid") != uuid
                    && nameOf(other).compare(nameOf(sent), Qt::CaseInsensitive) == 0)
                    return error(409, kind == QLatin1String("goals") ? "E13003" : "E888", other);
            }
        }
        stored = sent;
    } else {
        if (!existing)
            return isTask ? error(404, "E080") : error(404, "E404");
        if (sent.contains("usn") && usnOf(sent) < existing->usn)
            return error(409, "E906", {{"usn", existing->usn}});
        if (action == QLatin1String("update")) {
            stored = sent;
        } else {
            stored = existing->body;
            const auto ts = sent.find("timestamp");
            const nlohmann::json when = ts != sent.end() && ts->is_number() ? *ts : nlohmann::json(QDateTime::currentMSecsSinceEpoch());
            static const QHash<QString, std::pair<const char *, bool>> fields = {
                {QStringLiteral("complete"), {"completed", true}},   {QStringLiteral("uncomplete"), {"completed", false}},
                {QStringLiteral("archive"), {"archived", true}},     {QStringLiteral("trash"), {"trashed", true}},
                {QStringLiteral("untrash"), {"trashed", false}},     {QStringLiteral("clear"), {"deleted", true}},
                {QStringLiteral("delete"), {"deleted", true}},       {QStringLiteral("read"), {"read", true}},
                {QStringLiteral("hide"), {"hidden", true}},          {QStringLiteral("pass"), {"accepted", true}},
                {QStringLiteral("reject"), {"rejected", true}}};
            const auto field = fields.constFind(action);
            if (field == fields.constEnd())
                return error(404, "E404");
            stored[field->first] = field->second ? when : nlohmann::json(0);
            stored["updated"] = when;
            // An answered invitation comes back with its answer, which the client shows.
            if (kind == QLatin1String("notices") && (action == QLatin1String("pass") || action == QLatin1String("reject")))
                stored["result"] = action == QLatin1String("pass") ? "PASS" : "REJECT";
        }
    }
    const quint64 usn = m_store.saveWithNextUsn(account.uuid, kind, uuid, repeatNo, stored);
    if (usn == 0)
        return error(500, "E500");
    return json(200, {{"usn", usn}});
}

SyncService::Reply SyncService::multipart(const SyncServiceStore::Account &account, const QString &kind,
                                          const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return error(400, "E400");
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    nlohmann::json fields = nlohmann::json::object();
    QByteArray file;
    bool hasFile = false;
    qsizetype position = body.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            break;
        const qsizetype next = body.indexOf(delimiter, position);
        if (next < 0)
            break;
        QByteArray part = body.mid(position, next - position);
        if (part.startsWith("\r\n"))
            part.remove(0, 2);
        if (part.endsWith("\r\n"))
            part.chop(2);
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split >= 0) {
            const QByteArray headers = part.left(split);
            const QByteArray content = part.mid(split + 4);
            const qsizetype nameAt = headers.indexOf("name=\"");
            const QByteArray name = nameAt >= 0 ? headers.mid(nameAt + 6, headers.indexOf('"', nameAt + 6) - nameAt - 6) : QByteArray();
            if (headers.contains("filename=\"")) {
                if (hasFile)
                    return error(400, "E400");
                file = content;
                hasFile = true;
            } else {
                // Field names and values become JSON text: UTF-8 only.
                if (name.isEmpty() || !QUtf8StringView(name).isValidUtf8() || !QUtf8StringView(content).isValidUtf8())
                    return error(400, "E400");
                fields[name.toStdString()] = content.toStdString();
            }
        }
        position = next;
    }
    if (!hasFile)
        return error(400, "E400");
    const bool isAvatar = kind == QLatin1String("avatars");
    const QString name = isAvatar ? account.uuid : textField(fields, "uuid");
    if (name.isEmpty())
        return error(400, "E400");
    const quint64 usn = m_store.saveUpload(account.uuid, kind, name, file,
                                           isAvatar ? std::nullopt : std::optional<nlohmann::json>(fields));
    if (usn == 0)
        return error(500, "E500");
    return json(200, {{"usn", usn}});
}

namespace {
// A certificate is made to last this long and made anew when less than the margin is left.
constexpr int kCertificateDays = 365;
constexpr qint64 kCertificateMarginSecs = 30 * 86400;

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Host names and IPv4 addresses the certificate may name: letters, digits, dots and dashes only,
// so that nothing else reaches the openssl configuration.
bool isHostName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    return pattern.match(name).hasMatch();
}

bool isIPv4(const QString &name)
{
    QHostAddress address;
    return address.setAddress(name) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

// Whether the pair can be used again: a leaf certificate valid for a while yet that names every
// host, and the private key of its public key.
bool isReusable(const QString &certificatePath, const QString &keyPath, const QStringList &hostNames)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificatePath, QSsl::Pem);
    if (certificates.size() != 1 || certificates.first().isNull())
        return false;
    const QSslCertificate &certificate = certificates.first();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (certificate.effectiveDate() > now || certificate.expiryDate() < now.addSecs(kCertificateMarginSecs))
        return false;
    bool leaf = false;
    for (const QSslCertificateExtension &extension : certificate.extensions()) {
        if (extension.oid() == QLatin1String("2.5.29.19"))
            leaf = !extension.value().toMap().value(QStringLiteral("ca")).toBool();
    }
    if (!leaf)
        return false;
    const auto alternatives = certificate.subjectAlternativeNames();
    for (const QString &host : hostNames) {
        if (!alternatives.values(isIPv4(host) ? QSsl::IpAddressEntry : QSsl::DnsEntry).contains(host))
            return false;
    }
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return false;
    const QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        return false;
    // The key is ours when openssl derives the certificate's public key from it.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-in"), keyPath, QStringLiteral("-pubout")});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return false;
    const QSslKey publicKey(openssl.readAllStandardOutput(), QSsl::Ec, QSsl::Pem, QSsl::PublicKey);
    return !publicKey.isNull() && publicKey.toDer() == certificate.publicKey().toDer();
}

// Runs `run` on a thread of its own and returns what it returned. For the QProcess runs of
// openssl: Qt starts a child with a vfork-like clone whose child shares the starting thread's
// ThreadSanitizer state and leaves that thread's locks unseen from then on, so that the caller's
// later hand-overs to other threads would be taken for races; the thread spoilt so ends here.
template <class Run>
auto onThreadOfItsOwn(Run run)
{
    decltype(run()) result{};
    std::thread([&] { result = run(); }).join();
    return result;
}

bool makeCertificateHere(const QString &certificatePath, const QString &keyPath, const QStringList &hostNames,
                         QString *error)
{
    if (hostNames.isEmpty())
        return failWith(error, QStringLiteral("the certificate needs a host name"));
    QStringList names;
    for (const QString &host : hostNames) {
        if (!isHostName(host))
            return failWith(error, QStringLiteral("not a host name: %1").arg(host));
        names.append(QStringLiteral("%1:%2").arg(isIPv4(host) ? QStringLiteral("IP") : QStringLiteral("DNS"), host));
    }
    // A leaf for the service's names, not a certificate authority: the client trusts exactly it.
    QTemporaryFile configuration;
    if (!configuration.open())
        return failWith(error, QStringLiteral("cannot write the openssl configuration: %1").arg(configuration.errorString()));
    configuration.write(QStringLiteral("[req]\ndistinguished_name = name\nx509_extensions = leaf\nprompt = no\n"
                                       "[name]\nCN = %1\n"
                                       "[leaf]\nbasicConstraints = critical, CA:FALSE\n"
                                       "keyUsage = critical, digitalSignature\nextendedKeyUsage = serverAuth\n"
                                       "subjectKeyIdentifier = hash\nsubjectAltName = %2\n")
                            .arg(hostNames.first(), names.join(QLatin1Char(',')))
                            .toLatin1());
    configuration.flush();

    // Made beside the final files and moved in place once both exist, so that a failure leaves the
    // previous pair (or none), never half of one.
    const QString newKey = keyPath + QStringLiteral(".new");
    const QString newCertificate = certificatePath + QStringLiteral(".new");
    QFile::remove(newKey);
    QFile::remove(newCertificate);
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.setChildProcessModifier([] { ::umask(077); });
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"), configuration.fileName(),
                   QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QString::number(kCertificateDays), QStringLiteral("-keyout"), newKey, QStringLiteral("-out"), newCertificate});
    if (!openssl.waitForStarted(60000))
        return failWith(error, QStringLiteral("cannot run the openssl program: %1").arg(openssl.errorString()));
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        QFile::remove(newKey);
        QFile::remove(newCertificate);
        return failWith(error, QStringLiteral("openssl could not make the certificate: %1")
                                   .arg(QString::fromLocal8Bit(openssl.readAll()).trimmed()));
    }
    QFile::setPermissions(newKey, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(keyPath);
    QFile::remove(certificatePath);
    if (!QFile::rename(newKey, keyPath) || !QFile::rename(newCertificate, certificatePath))
        return failWith(error, QStringLiteral("cannot store the certificate in %1").arg(QFileInfo(certificatePath).absolutePath()));
    return true;
}
} // namespace

bool makeServiceCertificate(const QString &certificatePath, const QString &keyPath, const QStringList &hostNames,
                            QString *error)
{
    return onThreadOfItsOwn([&] { return makeCertificateHere(certificatePath, keyPath, hostNames, error); });
}

bool serviceCertificate(const QString &certificatePath, const QString &keyPath, const QStringList &hostNames,
                        QString *error, bool *reused)
{
    const bool reuse = onThreadOfItsOwn([&] { return isReusable(certificatePath, keyPath, hostNames); });
    if (reused)
        *reused = reuse;
    if (!reuse)
        return makeServiceCertificate(certificatePath, keyPath, hostNames, error);
    // Only its owner reads the key.
    QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

namespace {

// Lives on the service's thread; each event it gets runs what `run` does there. The event is
// only a wake-up: what runs is handed over under a lock, not through Qt's queue.
class ServiceThreadWaker : public QObject
{
public:
    explicit ServiceThreadWaker(std::function<void()> run) : m_run(std::move(run)) {}
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_run();
        return true;
    }

private:
    const std::function<void()> m_run;
};

} // namespace

SyncServiceThread::SyncServiceThread() = default;

SyncServiceThread::~SyncServiceThread()
{
    if (!m_thread)
        return;
    if (m_service) {
        onServiceThread([this] {
            delete m_service;
            // What the service's connections left to be deleted later goes now, while this call
            // still orders it before the caller goes on.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        m_service = nullptr;
    }
    // Nothing of the service is left on its thread: the rest is Qt's.
    m_thread->quit();
    m_thread->wait();
}

void SyncServiceThread::onServiceThread(const std::function<void()> &call)
{
    std::unique_lock lock(m_callLock);
    m_call = &call;
    lock.unlock();
    QCoreApplication::postEvent(m_waker.get(), new QEvent(QEvent::User));
    lock.lock();
    m_callDone.wait(lock, [this] { return m_call == nullptr; });
}

void SyncServiceThread::runHandedCall()
{
    // The call runs under the lock, so that all it wrote is seen by the caller, which waits.
    const std::lock_guard lock(m_callLock);
    if (!m_call)
        return;
    (*m_call)();
    m_call = nullptr;
    m_callDone.notify_all();
}

void SyncServiceThread::setAnswerObserver(SyncService::AnswerObserver observer)
{
    onServiceThread([&] { m_service->setAnswerObserver(std::move(observer)); });
}

bool SyncServiceThread::start(const QString &storePath, const QString &certificatePath, const QString &keyPath,
                              quint16 internationalPort, quint16 mainlandChinaPort, QString *error, bool anyPortIfTaken)
{
    QString reason;
    if (!m_store.open(storePath, &reason))
        return failWith(error, QStringLiteral("cannot open the store %1: %2").arg(storePath, reason));
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("cannot read the certificate or its key"));
    const QSslCertificate certificate(&certificateFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return failWith(error, QStringLiteral("the certificate or its key cannot be read as PEM"));
    m_thread = std::make_unique<QThread>();
    // Made before the thread starts, which orders it before all the thread reads of it.
    m_waker = std::make_unique<ServiceThreadWaker>([this] { runHandedCall(); });
    m_waker->moveToThread(m_thread.get());
    m_thread->start();
    m_service = new SyncService(m_store);
    m_service->moveToThread(m_thread.get());
    bool listening = false;
    // The service is made here and used on its thread from now on; the call waits for the answer.
    onServiceThread([&] {
        listening = m_service->listen(certificate, key, internationalPort, mainlandChinaPort, error, anyPortIfTaken);
    });
    return listening;
}
