#pragma once

#include "SyncServiceStore.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <condition_variable>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <QHostAddress>
#include <QThreadPool>

#include <unistd.h>

class QAbstractHttpServer;
class QThread;

// The local sync service: the HTTPS interface the client expects, for two regions on two ports
// of 127.0.0.1, over one store. Accounts sign in with HTTP Basic; pull and checkout are paged by
// sequence number; uploads of every item kind get a sequence number or a conflict code. Tests can
// force a status and code on a path, or make a path never answer.
//
// Passwords are checked on a small pool of threads of their own, never on the thread that serves
// the connections, so a request with a wrong password (a key derivation of hundreds of thousands
// of iterations) holds up no other request; credentials that matched a few minutes ago are taken
// at once (the owner's checks have a thread of their own besides). Every local client comes from
// the same address, so what one client does is charged to
// the user that runs it (the peer's user id, known for loopback connections), never to another:
// wrong passwords are limited per account tried and per user that tried them (after
// `failureLimit` of them within the window, that user's requests for that account whose
// credentials are not already known to be right get 429 without a derivation; an e-mail without
// an account is counted alike, in a table of bounded size); the pool takes the users' checks in
// turn, those of the user that runs the service first, and each other user may have a few waiting
// and a few dozen connections open. A connection that has not finished its TLS handshake within
// `handshakeTimeout`, a request that has not come whole (head and body) within `idleTimeout` from
// its first byte, and a connection idle for `idleTimeout` are closed. A connection's requests are
// taken one at a time: while one waits for its answer, or answers wait for the peer to read them,
// the connection is not read.
class SyncService : public QObject
{
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int retryAfterSeconds = 0;   // a "Retry-After" header when above 0 (429, 503)
    };
    // The user id of the local process at the other end of a connection; -1 when unknown.
    using PeerId = qint64;
    static constexpr PeerId unknownPeer = -1;
    // Finds the user id holding the peer's end of a loopback TCP connection (address and port of
    // the peer, then of the service's end). The default reads the system's socket table; tests
    // name the peer themselves.
    using PeerLookup = std::function<PeerId(const QHostAddress &peerAddress, quint16 peerPort,
                                            const QHostAddress &localAddress, quint16 localPort)>;
    static PeerId systemPeerLookup(const QHostAddress &peerAddress, quint16 peerPort, const QHostAddress &localAddress,
                                   quint16 localPort);
    struct Forced {
        int status = 0;
        QString code;
        int remaining = -1;   // requests still forced; -1 for every one
        bool hang = false;    // accept the request and never answer
        std::optional<Reply> reply;   // answer exactly this (any body, bytes as given)
        QByteArray location;          // with a reply: its "Location" header, when not empty
    };

    static constexpr const char *international = "international_server";
    static constexpr const char *mainlandChina = "mainlandchina_server";

    explicit SyncService(SyncServiceStore &store, QObject *parent = nullptr);
    ~SyncService() override;

    // The user the service serves first: the one that runs it (tests may name another).
    void setOwner(PeerId owner) { m_owner.store(owner); }
    PeerId owner() const { return m_owner.load(); }
    // None: the system's.
    void setPeerLookup(PeerLookup lookup);
    PeerId lookUpPeer(const QHostAddress &peerAddress, quint16 peerPort, const QHostAddress &localAddress,
                      quint16 localPort) const;

    // Listens on 127.0.0.1 for both regions with TLS; a port 0 picks a free one. False with the
    // reason in `error`.
    // `anyPortIfTaken`: a port another program holds is replaced by a free one.
    bool listen(const QSslCertificate &certificate, const QSslKey &key, quint16 internationalPort,
                quint16 mainlandChinaPort, QString *error = nullptr, bool anyPortIfTaken = false);
    quint16 port(const QString &region) const;

    // Request bodies above this many bytes are refused (413) from their head, before they are read.
    static constexpr qint64 defaultMaxBodyBytes = 32 * 1024 * 1024;
    void setMaxBodyBytes(qint64 bytes);
    // What a request head that announces a body gets before the body is read: 401 without valid
    // credentials, 429 while its account is refused for wrong passwords, 503 while
    // too many password checks wait, 413 for a body above the cap; none when the body may be
    // read. Never a key derivation on the calling thread: the refusal at once (`refusal` set) or
    // admission at once (remembered credentials), or Checking: the pool checks the password and
    // `done` gets the refusal, or none for admission, on the service's thread. A body that has
    // arrived whole (`bodyArrived`) needs no check here: the request's own check answers it.
    enum class Admission { Admitted, Refused, Checking };
    Admission admitLater(PeerId peer, const QByteArray &authorization, qint64 bodyLength, bool bodyArrived,
                         Reply &refusal, std::function<void(const std::optional<Reply> &)> done);
    // Password checks waiting or running on the pool.
    int pendingVerifications() const { return m_pending.load(); }

    // Wrong passwords allowed per account tried within the window before its requests get 429
    // (until the oldest of them leaves the window). E-mails without an account are counted for
    // this many at most (those tried longest ago are forgotten first).
    static constexpr int defaultFailureLimit = 10;
    static constexpr qint64 defaultFailureWindowMs = 60 * 1000;
    static constexpr qsizetype maxUnknownAccountsCounted = 1024;
    void setFailureLimit(int failures, qint64 windowMs);
    // Forgets every wrong password counted so far.
    void clearFailures();
    // The clock of the failure window, in milliseconds (tests move it on); none: a steady clock.
    void setClock(std::function<qint64()> clock);
    // Connections without a byte in either direction for this long are closed, and so are those
    // whose request (head and body, empty lines before it included) has not come whole this long
    // after its first byte.
    static constexpr int defaultIdleTimeoutMs = 30 * 1000;
    void setIdleTimeout(int milliseconds);
    int idleTimeout() const { return m_idleTimeoutMs.load(); }
    // Connections whose TLS handshake has not ended this long after they were accepted are
    // dropped; until then they are not handed to the HTTP server and do not count as pending.
    static constexpr int defaultHandshakeTimeoutMs = 10 * 1000;
    void setHandshakeTimeout(int milliseconds);
    int handshakeTimeout() const { return m_handshakeTimeoutMs.load(); }
    // Accepted connections whose handshake is under way (the listeners count them).
    int handshakingConnections() const { return m_handshaking.load(); }
    void handshakeBegun() { ++m_handshaking; }
    void handshakeEnded() { --m_handshaking; }
    // Password checks waiting or running at most; a request beyond gets 503 at once. The user
    // that runs the service is refused only for its own checks, beyond that bound; any other user
    // may have `maxPendingPerPeer` of them waiting.
    static constexpr int defaultMaxPendingVerifications = 64;
    static constexpr int maxPendingPerPeer = 4;
    void setMaxPendingVerifications(int count);
    // Connections (handshakes under way included) each user other than the one that runs the
    // service may hold, and all of them together; one beyond is closed when accepted.
    static constexpr int defaultMaxConnectionsPerPeer = 32;
    static constexpr int defaultMaxOtherConnections = 256;
    void setConnectionLimits(int perPeer, int others);
    // Connections open now, of one user.
    int connections(PeerId peer) const;
    // Counts a connection accepted from `peer`: false (and not counted) when it is one too many.
    bool connectionOpened(PeerId peer);
    void connectionClosed(PeerId peer);

    // Forces the next `times` requests (-1: all) of an exact path to answer `status` with {"code": code}.
    void force(const QString &path, int status, const QString &code = QString(), int times = -1);
    // The next `times` requests (-1: all) of the path are read and never answered.
    void hang(const QString &path, int times = -1);
    // The next `times` requests (-1: all) of the path get exactly `reply` (status, body bytes and
    // content type as given, so a test can send what a broken or hostile server would), with a
    // "Location" header when `location` is not empty.
    void respond(const QString &path, const Reply &reply, const QByteArray &location = QByteArray(), int times = -1);
    void clearForced();
    // Called on the service's thread with every answer it worked out, before the answer is
    // written: a kill test ends its client there so that the client never reads an answer the
    // store already holds. Set it before requests arrive.
    using AnswerObserver = std::function<void(const QByteArray &method, const QString &path, int status)>;
    void setAnswerObserver(AnswerObserver observer) { m_answerObserver = std::move(observer); }
    const AnswerObserver &answerObserver() const { return m_answerObserver; }

    // The answer to one request, credentials checked on the calling thread; public for the tests
    // of the protocol.
    Reply answer(const QString &region, const QByteArray &method, const QUrl &url, const QByteArray &authorization,
                 const QByteArray &contentType, const QByteArray &body);
    // The answer to one request as the servers give it, handed to `done` on the service's thread:
    // at once when it needs no password check (or the credentials are remembered), otherwise once
    // the pool has checked them; 429 while the account is refused, 503 while too many
    // checks wait.
    void answerLater(PeerId peer, const QString &region, const QByteArray &method, const QUrl &url,
                     const QByteArray &authorization, const QByteArray &contentType, const QByteArray &body,
                     std::function<void(const Reply &)> done);
    // The forcing switch that applies to the path, used up by one.
    std::optional<Forced> takeForced(const QString &path);

private:
    // The e-mail and password of a Basic "Authorization" value (both empty when it holds no pair);
    // none without Basic credentials.
    static std::optional<std::pair<QString, QString>> credentialsOf(const QByteArray &authorization);
    // The answer that needs no account (web pages, unknown paths, missing credentials), or none
    // with the e-mail and password to check.
    std::optional<Reply> screen(const QByteArray &method, const QUrl &url, const QByteArray &authorization,
                                QString &email, QString &password);
    // The answer for the account the credentials gave (none: they were wrong).
    Reply answerFor(const QString &region, const std::optional<SyncServiceStore::Account> &account,
                    const QByteArray &method, const QUrl &url, const QByteArray &contentType, const QByteArray &body);
    // Wrong passwords of one user for one account: the seconds until the account is no longer
    // refused to that user (0: not refused); counting one (`known`: the e-mail has an account);
    // forgetting the user's count after a right one.
    int refusedFor(PeerId peer, const QString &email);
    void countFailure(PeerId peer, const QString &email, bool known);
    void countSuccess(PeerId peer, const QString &email);

    // Runs the password check on the pool and hands the account (none: wrong) to `done` on the
    // service's thread, the failure or success counted; 503 at once (false) while too many wait.
    bool verifyLater(PeerId peer, const QString &email, const QString &password,
                     std::function<void(const std::optional<SyncServiceStore::Account> &)> done);
    // The next check the pool runs: the owner's first, then one of each other user in turn (only
    // the owner's: none when the owner has none waiting).
    std::function<void()> nextCheck(bool ownersOnly);
    qint64 now() const;
    Reply route(const SyncServiceStore::Account &account, const QByteArray &method, const QStringList &parts,
                const QUrl &url, const QByteArray &contentType, const QByteArray &body);
    Reply page(const SyncServiceStore::Account &account, const QUrl &url);
    static Reply webPage(const QString &path);
    Reply upload(const SyncServiceStore::Account &account, const QString &kind, const QString &action,
                 const QByteArray &contentType, const QByteArray &body);
    Reply multipart(const SyncServiceStore::Account &account, const QString &kind, const QByteArray &contentType,
                    const QByteArray &body);

    SyncServiceStore &m_store;
    QHash<QString, QAbstractHttpServer *> m_servers;
    // The port of each region, kept at listening: port() is asked from other threads, and the
    // server's own list walks children that its thread adds and removes for every connection.
    QHash<QString, quint16> m_ports;
    QMutex m_forcedLock;
    QHash<QString, Forced> m_forced;
    AnswerObserver m_answerObserver;
    std::atomic<qint64> m_maxBodyBytes{defaultMaxBodyBytes};
    std::atomic<int> m_idleTimeoutMs{defaultIdleTimeoutMs};
    std::atomic<int> m_handshakeTimeoutMs{defaultHandshakeTimeoutMs};
    std::atomic<int> m_handshaking{0};
    std::atomic<int> m_maxPending{defaultMaxPendingVerifications};
    std::atomic<int> m_pending{0};
    std::atomic<PeerId> m_owner{PeerId(::geteuid())};
    PeerLookup m_peerLookup;
    // The password checks waiting, per user, and the users in the order of their turns (only the
    // service's thread queues; the pool's threads take).
    QMutex m_checksLock;
    QHash<PeerId, QList<std::function<void()>>> m_checks;
    QList<PeerId> m_turns;
    mutable QMutex m_peersLock;
    QHash<PeerId, int> m_pendingOf;     // checks waiting or running per user
    QHash<PeerId, int> m_connections;   // open per user
    std::atomic<int> m_maxConnectionsPerPeer{defaultMaxConnectionsPerPeer};
    std::atomic<int> m_maxOtherConnections{defaultMaxOtherConnections};
    mutable QMutex m_failuresLock;
    // Keys: the user id, a space and the e-mail (case folded).
    QHash<QString, QList<qint64>> m_failures;          // e-mail of an account -> times of wrong passwords
    QHash<QString, QList<qint64>> m_unknownFailures;   // alike for e-mails without an account, bounded
    int m_failureLimit = defaultFailureLimit;
    qint64 m_failureWindowMs = defaultFailureWindowMs;
    std::function<qint64()> m_clock;
    // Last, so that they are done (their checks finished) before the rest goes.
    QThreadPool m_verifiers;
    QThreadPool m_ownerVerifier;   // the owner's checks only
};

// Makes a self-signed leaf certificate (not a certificate authority) and its key (PEM files) for
// the host names (DNS names, or IPv4 addresses) with the openssl program. The key file is
// readable by its owner only. False with the reason in `error` (openssl missing or failing, a
// name that is not a host name, a folder that cannot be written).
bool makeServiceCertificate(const QString &certificatePath, const QString &keyPath, const QStringList &hostNames,
                            QString *error = nullptr);
// The service's certificate and key at these paths: the ones there when they still serve (a leaf
// for every host name, valid for another month, the key its own), otherwise new ones. Keeping
// them across restarts keeps clients that trust the certificate file able to connect.
bool serviceCertificate(const QString &certificatePath, const QString &keyPath, const QStringList &hostNames,
                        QString *error = nullptr, bool *reused = nullptr);

// The service on a thread of its own, for programs that block their main thread while they wait
// for a request.
class SyncServiceThread
{
public:
    SyncServiceThread();
    ~SyncServiceThread();
    // Opens the store, loads the certificate and listens; false with the reason in `error`.
    bool start(const QString &storePath, const QString &certificatePath, const QString &keyPath,
               quint16 internationalPort = 0, quint16 mainlandChinaPort = 0, QString *error = nullptr,
               bool anyPortIfTaken = false);
    SyncService &service() { return *m_service; }
    SyncServiceStore &store() { return m_store; }
    // Sets the service's answer observer on the service's thread, where it is read, and returns
    // once it is set: for a program whose requests come from other processes, which would
    // otherwise leave nothing that orders the setting before the reading.
    void setAnswerObserver(SyncService::AnswerObserver observer);

private:
    // Runs `call` on the service's thread and returns when it ran; what either side wrote before is
    // seen by the other after.
    void onServiceThread(const std::function<void()> &call);
    // On the service's thread, when woken: runs the call handed over, if any.
    void runHandedCall();

    SyncServiceStore m_store;
    std::unique_ptr<QThread> m_thread;
    SyncService *m_service = nullptr;
    // The call is handed over under this lock, and its end handed back under it: Qt's own queue
    // and QThread::wait order the two threads too, but with locks that ThreadSanitizer cannot see
    // in a Qt built without it. The event that wakes the service's thread carries nothing.
    std::mutex m_callLock;
    std::condition_variable m_callDone;
    const std::function<void()> *m_call = nullptr;   // waiting for the service's thread, or running
    std::unique_ptr<QObject> m_waker;   // on the service's thread; its event runs the call
};
