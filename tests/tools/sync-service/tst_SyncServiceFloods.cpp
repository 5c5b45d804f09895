#include "QuorvaTest.h"

#include "SyncService.h"
#include "SyncServiceClient.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <vector>

// The local service against floods of another user of the machine, or of one connection: the
// owner's fresh sign-in (a new connection, its handshake and a password check) is answered
// meanwhile, and the service's memory stays bounded. The service runs in this process on a thread
// of its own; the flood's connections belong to another user: as root, sockets the kernel
// accounts to the user "nobody" (made while this thread's file-system user is nobody's, so that
// the service finds that user as it finds any other); otherwise sockets bound to 127.0.0.2, which
// the service is told is another user. Every flood is bounded in count and time and stops by
// itself. The service's memory is the process's resident size: its peak during a flood beside
// the size the flood began with (the test's own few clients are in it too).
namespace {
const QString intl = QString::fromLatin1(SyncService::international);
const QString ownerEmail = QStringLiteral("owner@example.org");
const QString ownerPassword = QStringLiteral("owner secret");
constexpr uid_t nobody = 65534;

bool asRoot()
{
    return ::geteuid() == 0;
}

// The user id the service sees for the flood's connections.
SyncService::PeerId otherUser()
{
    return asRoot() ? SyncService::PeerId(nobody) : SyncService::PeerId(1002);
}

// A TCP connection to 127.0.0.1:port held by the other user; -1 when it could not be made.
int otherUsersConnection(quint16 port)
{
    if (asRoot())
        ::setfsuid(nobody);
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (asRoot())
        ::setfsuid(0);
    if (descriptor < 0)
        return -1;
    // Blocking calls never wait long: a refused connection is closed at once.
    const timeval bound{5, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!asRoot()) {
        address.sin_addr.s_addr = htonl(0x7f000002);
        if (::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(descriptor);
            return -1;
        }
    }
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

QSslConfiguration trusting()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// The other user's TLS connection; none when the service closed it (or it could not be made).
std::unique_ptr<QSslSocket> otherUsersTls(quint16 port)
{
    const int descriptor = otherUsersConnection(port);
    if (descriptor < 0)
        return nullptr;
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(trusting());
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        return nullptr;
    }
    socket->startClientEncryption();
    if (!socket->waitForEncrypted(20000))
        return nullptr;
    return socket;
}

// A field of this process's status, in kB.
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The peak of the resident size from now on, measured against the size now.
class MemoryPeak
{
public:
    MemoryPeak()
    {
        // "5" resets the peak (VmHWM) to the current resident size.
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        m_reset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        reset.close();
        m_start = statusKb("VmRSS");
    }
    bool valid() const { return m_reset && m_start > 0; }
    qint64 growthKb() const { return statusKb("VmHWM") - m_start; }

private:
    bool m_reset = false;
    qint64 m_start = 0;
};

// Threads that each run `step` again and again (with the number of the step across all of them)
// until `limit` steps are done, half a minute has passed, or the flood goes.
class Flood
{
public:
    using Step = std::function<void(int)>;
    Flood(int threads, int limit, Step step)
    {
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back(QThread::create([this, limit, step] {
                QElapsedTimer clock;
                clock.start();
                for (int n = m_next++; !m_stop && n < limit && clock.elapsed() < 30000; n = m_next++) {
                    step(n);
                    ++m_done;
                }
            }));
            m_threads.back()->start();
        }
    }
    ~Flood()
    {
        m_stop = true;
        for (const auto &thread : m_threads)
            thread->wait();
    }
    int done() const { return m_done.load(); }

private:
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_next{0};
    std::atomic<int> m_done{0};
};

// One request of the other user on a connection of its own; the answer's status (0: none, the
// connection refused).
int otherUserAsks(quint16 port, const QByteArray &request)
{
    const auto socket = otherUsersTls(port);
    if (!socket)
        return 0;
    socket->write(request);
    QByteArray buffer;
    return readAnswer(*socket, buffer).status;
}
} // namespace

class TestSyncServiceFloods : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    SyncServiceThread m_served;

    SyncService &service() { return m_served.service(); }
    quint16 port() { return service().port(intl); }

    // The owner's fresh sign-in: a connection of its own, its handshake and a password check.
    // The answer's status, and how long it took in ms.
    std::pair<int, qint64> ownerSignsIn(const QString &email)
    {
        QElapsedTimer clock;
        clock.start();
        QSslSocket socket;
        socket.setSslConfiguration(trusting());
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port());
        if (!socket.waitForEncrypted(20000))
            return {0, clock.elapsed()};
        socket.write(signInRequest(email, ownerPassword));
        QByteArray buffer;
        const int status = readAnswer(socket, buffer).status;
        return {status, clock.elapsed()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString certificate = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QString error;
        QVERIFY2(makeServiceCertificate(certificate, key, {QStringLiteral("localhost")}, &error), qPrintable(error));
        QVERIFY2(m_served.start(m_dir.filePath(QStringLiteral("service.sqlite")), certificate, key, 0, 0, &error),
                 qPrintable(error));
        if (!asRoot()) {
            // 127.0.0.1 is the owner, 127.0.0.2 the other user.
            const SyncService::PeerId owner = service().owner();
            service().setPeerLookup([owner](const QHostAddress &peer, quint16, const QHostAddress &, quint16) {
                return (peer.toIPv4Address() & 0xff) == 1 ? owner : SyncService::PeerId(1002);
            });
        }
        qInfo("the flood's user: %lld (%s)", otherUser(), asRoot() ? "sockets of the user nobody" : "named through the lookup");
    }

    void cleanupTestCase() { service().setPeerLookup(nullptr); }

    void init()
    {
        // What one row's flood left (checks under way, connections closing) is gone first.
        QTRY_COMPARE_WITH_TIMEOUT(service().pendingVerifications(), 0, 120000);
        QTRY_COMPARE_WITH_TIMEOUT(service().connections(otherUser()), 0, 60000);
        service().clearFailures();
    }

    // Another user floods the service: the owner's fresh sign-in (its first, a password check at
    // the full count of iterations) is answered meanwhile, and the service's memory stays within
    // a few MB a connection.
    void ownerSignsInDuringAFlood_data()
    {
        QTest::addColumn<int>("flood");
        QTest::newRow("32 idle connections, 4 threads reconnecting") << 0;
        QTest::newRow("50 wrong passwords at once for the owner's e-mail") << 1;
        QTest::newRow("500 made-up e-mails") << 2;
    }
    void ownerSignsInDuringAFlood()
    {
        QFETCH(int, flood);
        const QString email = QStringLiteral("owner-%1@example.org").arg(flood);
        QVERIFY(m_served.store().createAccount(email, ownerPassword, intl));
        const quint16 servicePort = port();
        const MemoryPeak memory;
        QVERIFY(memory.valid());

        std::vector<std::unique_ptr<QSslSocket>> idle;
        std::unique_ptr<Flood> running;
        std::atomic<int> refused{0};
        if (flood == 0) {
            // Its share of connections, idle, then more refused as fast as they come.
            while (idle.size() < size_t(SyncService::defaultMaxConnectionsPerPeer)) {
                idle.push_back(otherUsersTls(servicePort));
                QVERIFY(idle.back());
            }
            QCOMPARE(service().connections(otherUser()), SyncService::defaultMaxConnectionsPerPeer);
            running = std::make_unique<Flood>(4, 200000, [servicePort, &refused](int) {
                const int descriptor = otherUsersConnection(servicePort);
                if (descriptor < 0)
                    return;
                char byte = 0;
                ::send(descriptor, "\x16", 1, MSG_NOSIGNAL);
                if (::recv(descriptor, &byte, 1, 0) <= 0)
                    ++refused;
                ::close(descriptor);
            });
        } else if (flood == 1) {
            running = std::make_unique<Flood>(50, 5000, [servicePort, &refused](int) {
                if (otherUserAsks(servicePort, signInRequest(ownerEmail, QStringLiteral("wrong"))) == 0)
                    ++refused;
            });
        } else {
            running = std::make_unique<Flood>(32, 500, [servicePort](int n) {
                otherUserAsks(servicePort, signInRequest(QStringLiteral("made-up-%1@example.org").arg(n), QStringLiteral("x")));
            });
        }
        // Well under way before the owner comes.
        QTRY_VERIFY_WITH_TIMEOUT(running->done() >= (flood == 2 ? 20 : 200), 60000);
        const int before = running->done();
        const auto [status, took] = ownerSignsIn(email);
        const int during = running->done() - before;
        const qint64 growth = memory.growthKb();
        qInfo("the owner's sign-in: %d after %lld ms, beside %d of the flood's requests or connections (%d refused at "
              "once); memory: +%lld kB at most",
              status, took, during, refused.load(), growth);
        QCOMPARE(status, 200);
        // Answered, not timed: a loaded machine may take a few seconds.
        QVERIFY2(took < 15000, qPrintable(QStringLiteral("the sign-in took %1 ms").arg(took)));
        if (flood == 0)
            QCOMPARE(service().connections(otherUser()), SyncService::defaultMaxConnectionsPerPeer);
        running.reset();
        idle.clear();
        // A few MB for each of the other user's connections at most (the flood's own clients
        // included).
        QVERIFY2(growth < 4 * 1024 * SyncService::defaultMaxConnectionsPerPeer,
                 qPrintable(QStringLiteral("+%1 kB").arg(growth)));
    }

    // One connection writes pipelined requests and never reads an answer: the service reads
    // no more of it than it holds for a connection (requests waiting, answers waiting, plain and
    // encrypted), and the owner's fresh sign-in is answered beside it.
    void pipelinedRequestsUnreadAnswersStayBounded_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("web pages") << QByteArray("GET /web/x HTTP/1.1\r\nHost: l\r\n\r\n");
        QTest::newRow("pulls of an account") << "GET /api/4/pull?usn=0 HTTP/1.1\r\nHost: l\r\nAuthorization: "
                + basic(ownerEmail, ownerPassword) + "\r\n\r\n";
    }
    void pipelinedRequestsUnreadAnswersStayBounded()
    {
        QFETCH(QByteArray, request);
        const QString email = QStringLiteral("beside-%1@example.org").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(m_served.store().createAccount(email, ownerPassword, intl));
        if (!m_served.store().account(ownerEmail))
            QVERIFY(m_served.store().createAccount(ownerEmail, ownerPassword, intl));
        const quint16 servicePort = port();
        const MemoryPeak memory;
        QVERIFY(memory.valid());
        PipelinedFlood flood([servicePort] { return otherUsersTls(servicePort); }, request, 64 * 1024 * 1024);
        QTRY_VERIFY_WITH_TIMEOUT(flood.written() >= 8 * 1024 * 1024 || flood.stoppedWriting(), 60000);
        const auto [status, took] = ownerSignsIn(email);
        QTRY_VERIFY_WITH_TIMEOUT(flood.stoppedWriting(), 120000);
        const qint64 growth = memory.growthKb();
        qInfo("the owner's sign-in: %d after %lld ms; %lld bytes written of which the service read a part; memory: "
              "+%lld kB at most",
              status, took, flood.written(), growth);
        QCOMPARE(status, 200);
        QVERIFY2(took < 15000, qPrintable(QStringLiteral("the sign-in took %1 ms").arg(took)));
        QVERIFY(flood.open());
        QVERIFY2(growth < 32 * 1024, qPrintable(QStringLiteral("+%1 kB").arg(growth)));
    }
};

QUORVA_TEST_MAIN(TestSyncServiceFloods)
#include "tst_SyncServiceFloods.moc"
