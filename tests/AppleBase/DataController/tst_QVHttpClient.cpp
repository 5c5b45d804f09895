/*
 * Exercises the HTTP client against local servers and checks what reaches the caller: status,
 * body, the reason for a missing reply, the thread, the headers and the files left on disk. A test
 * prepares the local service or a second TLS server, sends a request in one of the client's modes,
 * and reads the outcome from the returned operation or from the messages that a recording delegate
 * collected. The shared client, the user defaults, the keychain and the default TLS configuration
 * are common to the whole process, so init and cleanup set them up anew around each data row.
 */
#include "LocalServiceFixture.h"
#include "QVLog.h"
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QThread>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

using namespace LocalServiceTest;

// Makes the enum a metatype for the "reason" column of noReplyIsToldApart_data, whose values
// QFETCH looks up by type.
Q_DECLARE_METATYPE(QVNoReply)

namespace {
// Records the delegate messages with the thread each came on.
class Recorder : public QObject, public QVHttpClientDelegate
{
    Q_OBJECT
public:
    // The thread pointer is kept for comparison only: a test's worker thread may be gone while its
    // message is still in the list.
    struct Message {
        bool finished;
        QVHttpRequestOperationPtr operation;
        QThread *thread;
    };
    QList<Message> messages;

    void httpRequestDidFinish(const QVHttpRequestOperationPtr &operation) override
    {
        // The message is stored before the signal goes out, so a test woken by told() finds it in
        // the list.
        messages.append({true, operation, QThread::currentThread()});
        Q_EMIT told();
    }
    void httpRequestDidFail(const QVHttpRequestOperationPtr &operation) override
    {
        messages.append({false, operation, QThread::currentThread()});
        Q_EMIT told();
    }

Q_SIGNALS:
    // Gives QSignalSpy::wait something to wait on while it runs the event loop; the delegate calls
    // alone are no signals.
    void told();
};

// A TLS server of the test's own on loopback, with a certificate for "localhost" and "127.0.0.1"
// made for it: it answers every request with 200 and keeps the head of each request it saw.
class OtherServer : public QObject
{
public:
    // Returns false if the folder, the certificate or the key cannot be made or read, or if
    // listening fails. The steps build on each other: certificate and key are written to files,
    // loaded into the TLS configuration, and the configuration is set before listen, so that the
    // first connection already uses it.
    bool start()
    {
        if (!m_dir.isValid())
            return false;
        m_certificate = m_dir.filePath(QStringLiteral("other.pem"));
        const QString keyPath = m_dir.filePath(QStringLiteral("other.key"));
        QString error;
        if (!makeServiceCertificate(m_certificate, keyPath, {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}, &error)) {
            qWarning("other server: %s", qPrintable(error));
            return false;
        }
        QFile key(keyPath);
        if (!key.open(QIODevice::ReadOnly))
            return false;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate());
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
        // The server asks its clients for no certificate of their own. This does not loosen the
        // client's check of this server.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &OtherServer::accept);
        // No port is given, so the system picks a free one; port() tells which, once listening has
        // succeeded.
        return m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    QString certificatePath() const { return m_certificate; }
    // If the file cannot be read, the list is empty and value(0) gives a null certificate instead
    // of an access out of range.
    QSslCertificate certificate() const { return QSslCertificate::fromPath(m_certificate).value(0); }

    QList<QByteArray> requests;   // each request's head, header names in lower case

private:
    void accept()
    {
        // Empties the queue, so that several connections waiting at one signal are all taken.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            // One buffer for each connection, kept alive by the lambda that holds it. A head may
            // arrive in pieces, for example "GET /x HT" and then the rest, and has to be joined
            // before its end can be found.
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                received->append(socket->readAll());
                // The blank line ends the head. Without it the data stays in the buffer until the
                // next readyRead.
                const qsizetype end = received->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // The whole head is lowered, values included, so a test can search for a header
                // name however the client spelled it, but cannot compare values by case.
                requests.append(received->left(end).toLower());
                received->clear();
                // The length of 2 is that of the body "{}". "Connection: close" keeps the client
                // from using the connection again, so the next request needs a new one with its
                // own handshake.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                              "Connection: close\r\n\r\n{}");
                // Closes only after the pending bytes are written, so the answer is not cut off.
                socket->disconnectFromHost();
            });
        }
    }

    QTemporaryDir m_dir;
    QString m_certificate;
    QSslServer m_server;
};

const QString loginPath = QStringLiteral("/api/4/users/login");
const QString avatarPath = QStringLiteral("/api/4/avatars");

// Gives the "code" member of a JSON body, or an empty string. A body that is not JSON parses to a
// discarded value instead of throwing, and is then no object. {"code":"E777"} gives E777 and
// {"x":1} gives an empty string; a code that is present must be a string.
QString codeOf(const QVHttpRequestOperationPtr &op)
{
    const nlohmann::json body = nlohmann::json::parse(op->responseData().toStdString(), nullptr, false);
    return body.is_object() && body.contains("code") ? QString::fromStdString(body["code"].get<std::string>()) : QString();
}
} // namespace

class TestQVHttpClient : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    OtherServer m_other;
    // The default TLS configuration as it was before the first test. cleanup() puts it back, and a
    // test that needs more trust adds it to a copy.
    QSslConfiguration m_systemTLS;
    Recorder m_recorder;
    QVKeychainMemory *m_keychain = nullptr;

    // Fetches the shared client at each call and sets the recorder again, because a reset drops
    // the client that had it. A test that goes on sending after QVHttpClient::reset() has to come
    // through here once more.
    std::shared_ptr<QVHttpClient> client()
    {
        std::shared_ptr<QVHttpClient> shared = QVHttpClient::sharedInstance();
        shared->setDelegate(&m_recorder);
        return shared;
    }

    // Runs one request in a mode; the outcome is the delegate's message (or the returned request
    // of the synchronous mode).
    QVHttpRequestOperationPtr runInMode(const QString &mode, const QString &method, const QString &path, bool *finished,
                                        bool *blockingFlag)
    {
        // A null result means that the mode did not behave as agreed: no message within 10
        // seconds, more or fewer than one message, a message on another thread, or one that does
        // not carry "op-1" back. Callers check for null before they look at anything else.
        const QVariant operation(QStringLiteral("op-1"));
        m_recorder.messages.clear();
        QSignalSpy told(&m_recorder, &Recorder::told);
        if (mode == QLatin1String("synchronous")) {
            // This mode hands back the request itself and leaves before the checks on the
            // delegate's messages. Both out values are therefore set here, the outcome from
            // failed() and the flag as false.
            const QVHttpRequestOperationPtr op = client()->startRequest(method, path, nlohmann::json());
            *finished = !op->failed();
            *blockingFlag = false;
            return op;
        }
        if (mode == QLatin1String("queued")) {
            client()->startRequestQVOperation(operation, method, path, nlohmann::json(), false);
            // wait() counts only signals that come after it starts, so an answer this early would
            // also make the wait below run out and the method return null. The warning tells that
            // case from a missing answer.
            if (!m_recorder.messages.isEmpty())
                qWarning("a queued request answered before its call returned");
            if (!told.wait(10000))
                return nullptr;
        } else if (mode == QLatin1String("blocking")) {
            // The last argument makes the call return only after the delegate was told, so no wait
            // follows and the message is looked for at once.
            client()->startRequestQVOperation(operation, method, path, nlohmann::json(), true);
        } else if (mode == QLatin1String("upload")) {
            client()->enqueueUploadingQVOperation(operation, nlohmann::json{{"uuid", "a-1"}}, QByteArray("image bytes"), path,
                                                  QStringLiteral("image/png"), true);
        } else if (mode == QLatin1String("upload-queued")) {
            // The same upload with false as its last argument returns before the answer is in and
            // needs the event loop, like a queued request.
            client()->enqueueUploadingQVOperation(operation, nlohmann::json{{"uuid", "a-1"}}, QByteArray("image bytes"), path,
                                                  QStringLiteral("image/png"), false);
            if (!told.wait(10000))
                return nullptr;
        }
        // Exactly one message is allowed: a second one would mean that a request was reported
        // twice.
        if (m_recorder.messages.size() != 1)
            return nullptr;
        const Recorder::Message message = m_recorder.messages.first();
        // The delegate has to be told on the thread that made the call; for the queued modes this
        // happens while wait() runs that thread's event loop.
        if (message.thread != QThread::currentThread())
            return nullptr;
        *finished = message.finished;
        *blockingFlag = message.operation->isBlocking();
        // The value given with the request has to come back with its answer, since it tells the
        // delegate which request the message belongs to.
        if (message.operation->operation() != operation)
            return nullptr;
        return message.operation;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        QVERIFY(m_other.start());
        // Taken before a test changes the default, so that cleanup() has the untouched
        // configuration to return to.
        m_systemTLS = QSslConfiguration::defaultConfiguration();
        QuorvaTest::restartLog();
    }

    void cleanupTestCase()
    {
        UnInitQuorvaLog();
    }

    void init()
    {
        m_keychain = resetClientState();
        // Each test thus starts with an account whose e-mail and password the service accepts;
        // tests about other credentials change this themselves.
        storeAccount(email, password);
        // An answer forced in an earlier row must not meet the first request of the next one.
        m_service.service().clearForced();
        m_recorder.messages.clear();
    }

    void cleanup()
    {
        // Qt Test calls this after each row, even one that stopped at a failed check. A changed
        // host, CA file, reply limit or TLS trust therefore does not carry over, and tests need
        // not restore these on every way out.
        QVHttpClient::reset();
        QVKeychain::setInstance(nullptr);
        QSslConfiguration::setDefaultConfiguration(m_systemTLS);
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.setObject(m_service.hostOf(SyncService::international), QVKeyAPIHostInternational);
        defaults.setObject(m_service.certificate(), QVKeyServerCAFile);
        defaults.removeObjectForKey(QVKeyHttpMaxReplyBytes);
        m_other.requests.clear();
    }

    // Runs a queued request (or a download into a folder of its own) and answers its outcome.
    QVHttpRequestOperationPtr runQueued(const QString &path, bool download)
    {
        // Null means that the download was refused or that no message came within 10 seconds.
        QSignalSpy told(&m_recorder, &Recorder::told);
        if (download) {
            QTemporaryDir folder;
            const QString previous = QDir::currentPath();
            // The download saves under a bare name in the current folder, which is a setting of
            // the whole process. It is moved to a temporary folder until the answer is in, and put
            // back before either return and before that folder is removed.
            QDir::setCurrent(folder.path());
            const bool started = client()->downloadFile(path, QVariant(1), QStringLiteral("a.bin"), false);
            // A refused download sends no message, so the wait is skipped instead of running for
            // its full 10 seconds.
            const bool ended = started && told.wait(10000);
            QDir::setCurrent(previous);
            if (!ended)
                return nullptr;
        } else {
            client()->enqueueQVOperation(QVariant(1), HttpGET, path, nlohmann::json());
            if (!told.wait(10000))
                return nullptr;
        }
        // Tests may have sent other requests before, such as an upload, so the last message is the
        // one that was just waited for.
        return m_recorder.messages.last().operation;
    }

    // ---- Status classes in every mode --------------------------------------------------------

    void statusReachesTheCaller_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("forced");      // 0: the service's own answer (200)
        QTest::addColumn<bool>("finished");
        // Five modes times six statuses give 30 rows with names like "queued 404"; a forced status
        // of 0 is shown as 200 in the name.
        for (const char *mode : {"queued", "blocking", "synchronous", "upload", "upload-queued"}) {
            for (int status : {0, 404, 401, 301, 500, 503}) {
                // Finished means that the service gave a usable answer, which includes a 4xx: 404
                // and 401 finish, while 301, 500 and 503 fail. The 0 stands for the service's own
                // 200 and finishes too.
                const bool finishes = status == 0 || (status >= 400 && status < 500);
                QTest::addRow("%s %d", mode, status ? status : 200) << QString::fromLatin1(mode) << status << finishes;
            }
        }
    }

    void statusReachesTheCaller()
    {
        QFETCH(QString, mode);
        QFETCH(int, forced);
        QFETCH(bool, finished);
        // Matches "upload" and "upload-queued" alike; both send a POST to the avatar path, the
        // other modes a GET to the login path.
        const bool upload = mode.startsWith(QLatin1String("upload"));
        const QString path = upload ? avatarPath : loginPath;
        // With 0 nothing is forced and the service answers by itself, so there is no code to
        // compare at the end either.
        if (forced)
            m_service.service().force(path, forced, QStringLiteral("E777"));
        bool didFinish = false;
        bool blockingFlag = false;
        const QVHttpRequestOperationPtr op = runInMode(mode, upload ? HttpPOST : HttpGET, path, &didFinish, &blockingFlag);
        QVERIFY(op);
        QCOMPARE(op->statusCode(), forced ? forced : 200);
        QCOMPARE(didFinish, finished);
        // The delegate method that was called and the operation's own flag have to agree: a 401
        // arrives as finished with failed() false, a 500 as failed with failed() true.
        QCOMPARE(op->failed(), !finished);
        // Only the "blocking" mode sets the flag. An upload that also ends within its call still
        // reports false.
        QCOMPARE(blockingFlag, mode == QLatin1String("blocking"));
        if (forced)
            QCOMPARE(codeOf(op), QStringLiteral("E777"));   // the body reaches the caller on failure too
    }

    // The reset follows the call directly, before this thread's event loop has run, so the message
    // is still to come when the shared client is dropped. The request must nevertheless complete
    // and be told to the recorder exactly once.
    void queuedRequestOutlivesAReset()
    {
        QSignalSpy told(&m_recorder, &Recorder::told);
        client()->enqueueQVOperation(QVariant(7), HttpGET, loginPath, nlohmann::json());
        QVHttpClient::reset();
        QVERIFY(told.wait(10000));
        QCOMPARE(m_recorder.messages.size(), 1);
        QCOMPARE(m_recorder.messages.first().operation->statusCode(), 200);
    }

    void blockingRequestTellsTheCallingThread()
    {
        // Fetched on the test thread, so that the delegate is already set when the worker starts
        // and the worker does nothing but send.
        const std::shared_ptr<QVHttpClient> shared = client();
        QThread *caller = nullptr;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            caller = QThread::currentThread();
            shared->enqueueBlockingQVOperation(QVariant(8), HttpGET, loginPath, nlohmann::json());
        }));
        worker->start();
        // While this waits, the test thread's event loop stands still. The request can end only if
        // the client runs it and tells the delegate on the worker's own thread. Once the wait is
        // over the worker has ended, so caller and the messages can be read without a lock.
        QVERIFY(worker->wait(30000));
        QCOMPARE(m_recorder.messages.size(), 1);
        QCOMPARE(m_recorder.messages.first().thread, caller);
        QVERIFY(m_recorder.messages.first().finished);
        QVERIFY(m_recorder.messages.first().operation->isBlocking());
    }

    void unknownCredentialsGive401WithE1001()
    {
        storeAccount(email, QStringLiteral("wrong"));
        // The client takes over the stored account's credentials in this call, so it has to follow
        // the change of password.
        client()->udpateAuthorizationInfo();
        const QVHttpRequestOperationPtr op = client()->startRequest(HttpGET, loginPath, nlohmann::json());
        QCOMPARE(op->statusCode(), 401);
        // A 401 is an answer of the service and not a failure of the request, so the caller can
        // read the code in its body.
        QVERIFY(!op->failed());
        QCOMPARE(codeOf(op), QStringLiteral("E1001"));
    }

    // ---- Time-outs -------------------------------------------------------------------------

    void unansweredRequestTimesOut_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("queued") << QStringLiteral("queued");
        QTest::newRow("blocking") << QStringLiteral("blocking");
        QTest::newRow("synchronous") << QStringLiteral("synchronous");
        QTest::newRow("upload") << QStringLiteral("upload");
    }

    void unansweredRequestTimesOut()
    {
        QFETCH(QString, mode);
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        // All three limits are lowered in every row, so that a row need not know which of them its
        // mode goes by.
        for (const QString &key : {QVKeyHttpTimeoutQueued, QVKeyHttpTimeoutBlocking, QVKeyHttpTimeoutSynchronous})
            defaults.setObject(400, key);
        const bool upload = mode == QLatin1String("upload");
        m_service.service().hang(upload ? avatarPath : loginPath);
        // Starts as true, so that the check for false below passes only if the run really set it.
        bool didFinish = true;
        bool blockingFlag = false;
        QElapsedTimer clock;
        clock.start();
        const QVHttpRequestOperationPtr op = runInMode(mode, upload ? HttpPOST : HttpGET, upload ? avatarPath : loginPath,
                                                       &didFinish, &blockingFlag);
        QVERIFY(op);
        QVERIFY(!didFinish);
        QVERIFY(op->timedOut());
        // Status 0 stands for no HTTP answer at all.
        QCOMPARE(op->statusCode(), 0);
        // The bound lies below the 10 seconds that runInMode waits, so the lowered limit has to be
        // what ended the request.
        QVERIFY(clock.elapsed() < 8000);
    }

    // A request without an answer says why: its time ran out, the connection was refused, the
    // certificate was not trusted.
    void noReplyIsToldApart_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QVNoReply>("reason");
        QTest::newRow("answer") << QStringLiteral("none") << QVNoReply::None;
        QTest::newRow("time-out") << QStringLiteral("hang") << QVNoReply::TimedOut;
        QTest::newRow("refused connection") << QStringLiteral("closed port") << QVNoReply::ConnectionRefused;
        QTest::newRow("refused certificate") << QStringLiteral("no CA file") << QVNoReply::CertificateRefused;
    }
    void noReplyIsToldApart()
    {
        QFETCH(QString, cause);
        QFETCH(QVNoReply, reason);
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        // The cause "none" matches no branch and leaves the working set-up of init() in place.
        if (cause == QLatin1String("hang")) {
            defaults.setObject(400, QVKeyHttpTimeoutSynchronous);
            m_service.service().hang(loginPath);
        } else if (cause == QLatin1String("closed port")) {
            pointAtClosedPort();
        } else if (cause == QLatin1String("no CA file")) {
            // Without this file nothing vouches for the service's certificate, so the handshake
            // fails although the service is running.
            defaults.removeObjectForKey(QVKeyServerCAFile);
        }
        const QVHttpRequestOperationPtr op = client()->startRequest(HttpGET, loginPath, nlohmann::json());
        QCOMPARE(op->noReply(), reason);
        // Every reason other than None has to count as a failure too.
        QCOMPARE(op->failed(), reason != QVNoReply::None);
    }

    // A reply past the size limit is aborted with an error line and nothing of it is kept: no
    // body for the caller, no file of a download.
    void replyPastTheLimitKeepsNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("queued") << QStringLiteral("queued");
        QTest::newRow("synchronous") << QStringLiteral("synchronous");
        QTest::newRow("download") << QStringLiteral("download");
    }
    void replyPastTheLimitKeepsNothing()
    {
        QFETCH(QString, mode);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        // The image of 4096 bytes is uploaded first and the limit of 1024 is set only afterwards,
        // so the upload succeeds and fetching the same image back is what goes past the limit.
        const QByteArray image(4096, 'i');
        QVERIFY(client()->enqueueUploadingQVOperation(QVariant(1), nlohmann::json(), image, avatarPath,
                                                      QStringLiteral("image/png"), true));
        QCOMPARE(m_recorder.messages.last().operation->statusCode(), 200);
        // The service hands out an avatar under the uuid of the account that uploaded it.
        const QString avatar = QStringLiteral("/api/4/avatars/%1").arg(m_service.store().account(email)->uuid);
        QVUserDefaults::standardUserDefaults().setObject(1024, QVKeyHttpMaxReplyBytes);
        // Set after the upload, so that the text looked at below comes from the limited request.
        QuorvaTest::LogMark mark;
        QVHttpRequestOperationPtr op;
        if (mode == QLatin1String("synchronous")) {
            op = client()->startRequest(HttpGET, avatar, nlohmann::json());
        } else if (mode == QLatin1String("queued")) {
            op = runQueued(avatar, false);
        } else {
            // Not sent through runQueued, which would save into a folder of its own; the check for
            // leftover files at the end needs the download to use this test's folder.
            QSignalSpy told(&m_recorder, &Recorder::told);
            QVERIFY(client()->downloadFile(QStringLiteral("https://%1%2").arg(m_service.hostOf(SyncService::international), avatar),
                                           QVariant(2), QStringLiteral("avatar.png"), false));
            // If no message comes, op stays null and the check after the folder is restored
            // reports it.
            if (told.wait(10000))
                op = m_recorder.messages.last().operation;
        }
        // A failed check returns from the test at once, so the process's folder is put back before
        // the first of them.
        QDir::setCurrent(previous);
        QVERIFY(op);
        QVERIFY(op->failed());
        QCOMPARE(op->statusCode(), 0);
        QCOMPARE(op->noReply(), QVNoReply::TooLarge);
        QVERIFY(op->responseData().isEmpty());
        QVERIFY2(mark.newText().contains(QStringLiteral("passed 1024 bytes: aborted")), qPrintable(mark.newText()));
        // Hidden files are listed as well, so a partly written file with a leading dot would be
        // noticed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // ---- The address route -----------------------------------------------------------------

    void cachedAddressIsUsedWithTheHostNamesCertificate()
    {
        // The request goes to the bare address while the service's certificate names "localhost"
        // only. A 200 thus shows that the certificate is still checked against the host name for
        // which the address was cached. The port is kept, and an answered request leaves the cache
        // entry in place.
        client()->dnsBreaker()->setIP(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        const QVHttpRequestOperationPtr op = client()->startRequest(HttpGET, loginPath, nlohmann::json());
        QCOMPARE(op->url().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(op->url().port(), int(m_service.port(SyncService::international)));
        QCOMPARE(op->statusCode(), 200);
        QCOMPARE(client()->dnsBreaker()->IPForHostName(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    }

    void certificateIsCheckedAgainstTheHost()
    {
        // The certificate names "localhost" only: reached by the bare address, it is refused.
        QVUserDefaults::standardUserDefaults().setObject(QStringLiteral("127.0.0.1:%1").arg(m_service.port(SyncService::international)),
                                                          QVKeyAPIHostInternational);
        // The client is dropped so that a new one starts out with the changed host.
        QVHttpClient::reset();
        const QVHttpRequestOperationPtr op = client()->startRequest(HttpGET, loginPath, nlohmann::json());
        // The handshake ends the attempt before any HTTP is exchanged, so there is no status. It
        // is the same address as in the test above, refused here because the address itself is now
        // the name to check.
        QCOMPARE(op->statusCode(), 0);
        QCOMPARE(op->error(), QNetworkReply::SslHandshakeFailedError);
        QVUserDefaults::standardUserDefaults().setObject(m_service.hostOf(SyncService::international), QVKeyAPIHostInternational);
    }

    void withoutTheCAFileTheServiceIsNotTrusted()
    {
        QVUserDefaults::standardUserDefaults().removeObjectForKey(QVKeyServerCAFile);
        const QVHttpRequestOperationPtr op = client()->startRequest(HttpGET, loginPath, nlohmann::json());
        QVUserDefaults::standardUserDefaults().setObject(m_service.certificate(), QVKeyServerCAFile);
        QCOMPARE(op->statusCode(), 0);
        QVERIFY(op->failed());
    }

    void failedAddressIsDroppedAndSynchronousRetriesByName()
    {
        // Nothing listens on 127.0.0.2: the try by address fails, the retry by name succeeds.
        client()->dnsBreaker()->setIP(QStringLiteral("127.0.0.2"), QStringLiteral("localhost"));
        QSignalSpy lookedUp(client()->dnsBreaker(), &QVDNSBreaker::hostLookedUp);
        const QVHttpRequestOperationPtr op = client()->startRequest(HttpGET, loginPath, nlohmann::json());
        // The operation handed back is the retry, so its URL holds the name and not 127.0.0.2.
        QCOMPARE(op->url().host(), QStringLiteral("localhost"));
        QCOMPARE(op->statusCode(), 200);
        // The success by name looks the host up and caches its address.
        QVERIFY(lookedUp.wait(10000));
        QCOMPARE(client()->dnsBreaker()->IPForHostName(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    }

    void addressKeptOnAnswerDroppedOnFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        // A 404 shows that the address leads to a working service, so it stays cached; a 500
        // counts against the address and removes it.
        QTest::newRow("404 keeps") << 404 << true;
        QTest::newRow("500 drops") << 500 << false;
    }

    void addressKeptOnAnswerDroppedOnFailure()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        client()->dnsBreaker()->setIP(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        m_service.service().force(loginPath, status, QString(), 1);
        QSignalSpy told(&m_recorder, &Recorder::told);
        client()->enqueueQVOperation(QVariant(1), HttpGET, loginPath, nlohmann::json());
        QVERIFY(told.wait(10000));
        // A queued request is not repeated by name here: the operation told to the delegate is the
        // one sent to the address, with the forced status.
        QCOMPARE(m_recorder.messages.last().operation->url().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(m_recorder.messages.last().operation->statusCode(), status);
        // An empty string means that no address is cached. For the 500, kept is false, so
        // isEmpty() has to be true.
        QCOMPARE(client()->dnsBreaker()->IPForHostName(QStringLiteral("localhost")).isEmpty(), !kept);
    }

    void addressWithoutHostIsDroppedWhileBuilding()
    {
        // "a b.c.d.e" contains a space and cannot be the host of a URL. The entry is placed in the
        // user defaults and the client dropped, so that the new client loads it from there.
        QVUserDefaults::standardUserDefaults().setObject(QVariantMap{{QStringLiteral("localhost"), QStringLiteral("a b.c.d.e")}},
                                                          QVKeyIPCache);
        QVHttpClient::reset();
        const QVHttpRequestOperationPtr op = client()->makeURLRequest(HttpGET, loginPath, nlohmann::json());
        QCOMPARE(op->url().host(), QStringLiteral("localhost"));
        // Building a request changes the cache as a side effect: the useless entry is gone and the
        // URL falls back to the host name, although nothing was sent.
        QVERIFY(!client()->dnsBreaker()->hostName2ip().contains(QStringLiteral("localhost")));
    }

    // ---- Headers and credentials -----------------------------------------------------------

    void authorizationGoesToTheAPIHostOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("carried");
        QTest::newRow("relative path") << loginPath << true;
        // Scheme, host and port together make up the API host. The rows below differ from this one
        // in port, host or scheme, and each difference alone is enough to leave the credentials
        // out.
        QTest::newRow("absolute, API host") << QStringLiteral("https://localhost:%1/api/4/users/login").arg(m_service.port(SyncService::international)) << true;
        QTest::newRow("absolute, other port") << QStringLiteral("https://localhost:%1/api/4/users/login").arg(m_service.port(SyncService::mainlandChina)) << false;
        QTest::newRow("absolute, other host") << QStringLiteral("https://files.example.net/a.png") << false;
        QTest::newRow("absolute, plain http") << QStringLiteral("http://localhost:%1/x").arg(m_service.port(SyncService::international)) << false;
    }

    void authorizationGoesToTheAPIHostOnly()
    {
        QFETCH(QString, path);
        QFETCH(bool, carried);
        client()->udpateAuthorizationInfo();
        // Only builds the request, so the hosts named in the rows are not contacted.
        const QVHttpRequestOperationPtr op = client()->makeURLRequest(HttpGET, path, nlohmann::json());
        // Basic authentication sends the Base64 form of the UTF-8 text "email:password".
        const QByteArray expected = "Basic " + (email + QLatin1Char(':') + password).toUtf8().toBase64();
        QCOMPARE(op->request().rawHeader("Authorization"), carried ? expected : QByteArray());
        // These two headers carry nothing of the account and are present for every row, whatever
        // its host.
        QVERIFY(!op->request().rawHeader("User-Agent").isEmpty());
        QVERIFY(!op->request().rawHeader("Accept-Language").isEmpty());
    }

    // Paths that name another host or port: the request goes there (the other server's
    // certificate trusted as a public one would be), without the account's credentials.
    void credentialsStayWithTheAPIEndpoint_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("cachedAddress");
        QTest::addColumn<bool>("download");
        // Qt Test calls the data function after initTestCase, so the other server is already
        // listening and its port is known.
        const QString other = QStringLiteral("127.0.0.1:%1").arg(m_other.port());
        QTest::newRow("no scheme, other host") << QStringLiteral("//%1/x").arg(other) << false << false;
        QTest::newRow("no scheme, other host, download") << QStringLiteral("//%1/x").arg(other) << false << true;
        QTest::newRow("other host") << QStringLiteral("https://%1/x").arg(other) << false << false;
        QTest::newRow("API host, other port") << QStringLiteral("https://localhost:%1/x").arg(m_other.port()) << false << false;
        QTest::newRow("no scheme, API host, other port")
            << QStringLiteral("//localhost:%1/x").arg(m_other.port()) << false << false;
        QTest::newRow("cached address, other port") << QStringLiteral("//%1/x").arg(other) << true << false;
    }
    void credentialsStayWithTheAPIEndpoint()
    {
        QFETCH(QString, path);
        QFETCH(bool, cachedAddress);
        QFETCH(bool, download);
        QSslConfiguration trusting = m_systemTLS;
        trusting.addCaCertificate(m_other.certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
        if (cachedAddress)
            client()->dnsBreaker()->setIP(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        client()->udpateAuthorizationInfo();
        // Makes sure that there are credentials to leave out; without any, the checks below would
        // pass for the wrong reason.
        QVERIFY(!client()->authorization().isEmpty());
        const QVHttpRequestOperationPtr op = runQueued(path, download);
        QVERIFY(op);
        QCOMPARE(op->statusCode(), 200);
        QCOMPARE(m_other.requests.size(), 1);
        // Looks at what the server really received. The request line comes first in the head, so a
        // header name always follows a newline. The next check asks the same of the operation.
        QVERIFY2(!m_other.requests.first().contains("\nauthorization:"), m_other.requests.first().constData());
        QVERIFY(op->request().rawHeader("Authorization").isEmpty());
    }

    // The CA file vouches for the API host only: another host or port showing a certificate of
    // that file is refused before any request reaches it.
    void serverCAIsTrustedForTheAPIHostOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("reached");
        QTest::newRow("API path") << loginPath << true;
        QTest::newRow("other host") << QStringLiteral("https://127.0.0.1:%1/x") << false;
        QTest::newRow("API host, other port") << QStringLiteral("https://localhost:%1/x") << false;
    }
    void serverCAIsTrustedForTheAPIHostOnly()
    {
        QFETCH(QString, path);
        QFETCH(bool, reached);
        // A server of its own on a new port: the network manager may keep a connection made to
        // the shared one with other trust.
        OtherServer other;
        QVERIFY(other.start());
        // The server is new in each row, so its port is known only now; the data rows carry %1 in
        // its place. The API path has no placeholder and stays as it is.
        if (path.contains(QLatin1String("%1")))
            path = path.arg(other.port());
        QTemporaryDir dir;
        QFile both(dir.filePath(QStringLiteral("ca.pem")));
        QVERIFY(both.open(QIODevice::WriteOnly));
        QFile service(m_service.certificate());
        QVERIFY(service.open(QIODevice::ReadOnly));
        // Both certificates go into one CA file. The refusal in the last two rows can then not
        // come from an unknown certificate, only from the host or port that shows it.
        both.write(service.readAll() + "\n" + other.certificate().toPem());
        // Closing writes the buffered data out, so the client finds the complete file when it
        // reads it by name.
        both.close();
        QVUserDefaults::standardUserDefaults().setObject(both.fileName(), QVKeyServerCAFile);
        const QVHttpRequestOperationPtr op = runQueued(path, false);
        QVERIFY(op);
        QCOMPARE(op->statusCode(), reached ? 200 : 0);
        QCOMPARE(op->noReply(), reached ? QVNoReply::None : QVNoReply::CertificateRefused);
        // Holds in each row: the API path goes to the local service, and the other two end in the
        // handshake, before a request is written.
        QVERIFY(other.requests.isEmpty());
    }

    void authorizationFollowsTheStoredAccount_data()
    {
        QTest::addColumn<QString>("accountEmail");
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<bool>("carried");
        QTest::newRow("e-mail and password") << email << true << true;
        QTest::newRow("no e-mail") << QString() << false << false;
        // No password is stored for this address, so an e-mail alone must not produce an
        // authorization.
        QTest::newRow("e-mail without password") << QStringLiteral("other@example.org") << false << false;
    }

    void authorizationFollowsTheStoredAccount()
    {
        QFETCH(QString, accountEmail);
        QFETCH(bool, withPassword);
        QFETCH(bool, carried);
        // An earlier authorization is set on purpose. The rows without credentials then show that
        // it is removed, not merely that none was made.
        client()->setAuthorization(QStringLiteral("previous@example.org"), QStringLiteral("old"));
        QVUserAccount::currentAccount().setEmail(accountEmail);
        if (withPassword)
            QVUserAccount::keychainSaveAccount(accountEmail, password);
        client()->udpateAuthorizationInfo();
        QCOMPARE(!client()->authorization().isEmpty(), carried);
        const QVHttpRequestOperationPtr op = client()->startRequest(HttpGET, loginPath, nlohmann::json());
        // A request without authorization is still sent, and the service answers it with 401.
        QCOMPARE(op->statusCode(), carried ? 200 : 401);
    }

    void signOutClearsTheAuthorization()
    {
        client()->udpateAuthorizationInfo();
        // Checked before signing out, so that the empty value afterwards can only come from
        // setNotLoggedIn(), which needs no further update call.
        QVERIFY(!client()->authorization().isEmpty());
        QVUserAccount::setNotLoggedIn();
        QVERIFY(client()->authorization().isEmpty());
    }

    void acceptLanguage_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QByteArray>("header");
        // The weight falls by 0.1 with each place: the first language has 1, the second 0.9, and
        // the sixth, "f" in the next row, has 0.5. The "g" and "h" after it are left out.
        QTest::newRow("two") << QStringList{QStringLiteral("en"), QStringLiteral("de")} << QByteArray("en;q=1, de;q=0.9");
        QTest::newRow("eight, cut after q 0.5")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h")}
            << QByteArray("a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5");
        QTest::newRow("none") << QStringList() << QByteArray();
    }

    void acceptLanguage()
    {
        QFETCH(QStringList, languages);
        QFETCH(QByteArray, header);
        QCOMPARE(QVHttpClient::acceptLanguageOf(languages), header);
    }

    // ---- Bodies and queries ----------------------------------------------------------------

    void parametersBecomeQueryOrJson_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        // A nested object becomes a[b]=1, and an array repeats its name as c[]=1&c[]=2. In "x
        // y&z+" the space, the ampersand and the plus are escaped, as a bare & would begin a new
        // parameter and a bare + can be read as a space.
        QTest::newRow("GET nested") << HttpGET << QStringLiteral("/api/4/x") << QByteArray("a[b]=1&c[]=1&c[]=2&d=x%20y%26z%2B") << QByteArray();
        // The query already in the path stays in front and the parameters are joined to it with an
        // ampersand.
        QTest::newRow("GET path with query") << HttpGET << QStringLiteral("/api/4/x?usn=0") << QByteArray("usn=0&a[b]=1&c[]=1&c[]=2&d=x%20y%26z%2B") << QByteArray();
        QTest::newRow("PUT json") << HttpPUT << QStringLiteral("/api/4/x") << QByteArray()
                                  << QByteArray(R"({"a":{"b":1},"c":[1,2],"d":"x y&z+"})");
    }

    void parametersBecomeQueryOrJson()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        // {"c", {1, 2}} becomes an array because its inner list has no string keys, while {{"b",
        // 1}} becomes an object. The default json type sorts its keys, so the expected text of the
        // body does not depend on the order written here.
        const nlohmann::json parameters = {{"a", {{"b", 1}}}, {"c", {1, 2}}, {"d", "x y&z+"}};
        const QVHttpRequestOperationPtr op = client()->makeURLRequest(method, path, parameters);
        // Compared in encoded form, since decoding would hide whether an ampersand was escaped or
        // stands between two parameters.
        QCOMPARE(op->url().query(QUrl::FullyEncoded).toLatin1(), query);
        QCOMPARE(op->requestBody(), body);
        QCOMPARE(op->request().rawHeader("Content-Type"), body.isEmpty() ? QByteArray() : QByteArray("application/json; charset=utf-8"));
    }

    void updatedAfterIsEncoded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        // A null text leaves the parameter out altogether instead of sending it empty.
        QTest::newRow("no text") << QString() << QStringLiteral("/api/4/calendar/pull");
        QTest::newRow("plain") << QStringLiteral("1700000000000") << QStringLiteral("/api/4/calendar/pull");
        // Left unescaped, the ampersand would add a second parameter "usn" and the # would cut off
        // the rest as a fragment.
        QTest::newRow("delimiters") << QStringLiteral("2026-01-01 10:00&usn=9#x") << QStringLiteral("/api/4/calendar/pull");
    }

    void updatedAfterIsEncoded()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QSignalSpy told(&m_recorder, &Recorder::told);
        QVERIFY(client()->postQuorvaSyncOperation(HttpGET, path, text, QVariant(1), false));
        QVERIFY(told.wait(10000));
        const QUrl url = m_recorder.messages.last().operation->url();
        QCOMPARE(url.path(), path);
        const QUrlQuery query(url);
        QCOMPARE(query.hasQueryItem(QStringLiteral("updated_after")), !text.isNull());
        QCOMPARE(query.queryItemValue(QStringLiteral("updated_after"), QUrl::FullyDecoded), text);
        // Counting the items catches a text that was split in two, which the comparison by name
        // alone might not show.
        QCOMPARE(query.queryItems().size(), text.isNull() ? 0 : 1);
        QCOMPARE(m_recorder.messages.last().operation->statusCode(), 200);
    }

    // ---- Uploads and downloads -------------------------------------------------------------

    void uploadsRefuseMissingPartsAndNameEachPartAnew()
    {
        // An upload needs both an operation value and data. Without either, the call returns false
        // at once and the delegate hears nothing, so a caller must not wait for a message.
        QVERIFY(!client()->enqueueUploadingQVOperation(QVariant(), nlohmann::json(), QByteArray("x"), avatarPath,
                                                       QStringLiteral("image/png"), true));
        QVERIFY(!client()->enqueueUploadingQVOperation(QVariant(1), nlohmann::json(), QByteArray(), avatarPath,
                                                       QStringLiteral("image/png"), true));
        QVERIFY(m_recorder.messages.isEmpty());
        for (int i = 0; i < 2; ++i)
            QVERIFY(client()->enqueueUploadingQVOperation(QVariant(1), nlohmann::json(), QByteArray("same"), avatarPath,
                                                          QStringLiteral("image/png"), true));
        QCOMPARE(m_recorder.messages.size(), 2);
        const QByteArray first = m_recorder.messages.at(0).operation->requestBody();
        const QByteArray second = m_recorder.messages.at(1).operation->requestBody();
        // The same bytes are sent twice and the boundary is constant, so the bodies can differ
        // only in the headers of the part, where each upload gets a name of its own.
        QVERIFY(first != second);
        // The order is fixed by the multipart format: the part's headers, a blank line, the data,
        // and the boundary closed by two more dashes.
        QVERIFY(first.contains("Content-Type: image/png\r\n\r\nsame\r\n--Boundary+0xAbCdEfGbOuNdArY--"));
        QCOMPARE(m_recorder.messages.at(0).operation->request().rawHeader("Content-Type"),
                 QByteArray("multipart/form-data; boundary=Boundary+0xAbCdEfGbOuNdArY"));
    }

    void downloadReplacesTheFileOnlyOn2xx_data()
    {
        QTest::addColumn<int>("forced");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("200") << 0 << QStringLiteral("avatar.png") << QByteArray("image bytes");
        // Folders in the name are dropped: "../../elsewhere/avatar.png" is saved as "avatar.png"
        // in the current folder and does not lead out of it.
        QTest::newRow("200, name with folders") << 0 << QStringLiteral("../../elsewhere/avatar.png") << QByteArray("image bytes");
        QTest::newRow("404 keeps the file") << 404 << QStringLiteral("avatar.png") << QByteArray("old");
        QTest::newRow("500 keeps the file") << 500 << QStringLiteral("avatar.png") << QByteArray("old");
    }

    void downloadReplacesTheFileOnlyOn2xx()
    {
        QFETCH(int, forced);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        {
            // The inner scope closes the file, so that "old" is on disk before the download may
            // replace it.
            QFile old(folder.filePath(QStringLiteral("avatar.png")));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // Gives the service the image that the download fetches. It comes before the forced
        // status, which concerns the download only.
        QVERIFY(client()->enqueueUploadingQVOperation(QVariant(1), nlohmann::json(), QByteArray("image bytes"), avatarPath,
                                                      QStringLiteral("image/png"), true));
        const QString userId = m_service.store().account(email)->uuid;
        const QString url = QStringLiteral("https://%1/api/4/avatars/%2").arg(m_service.hostOf(SyncService::international), userId);
        if (forced)
            m_service.service().force(QStringLiteral("/api/4/avatars/%1").arg(userId), forced);
        // The upload has left its message in the list, which has to be empty for the check right
        // after the download call.
        m_recorder.messages.clear();
        QSignalSpy told(&m_recorder, &Recorder::told);
        QVERIFY(client()->downloadFile(url, QVariant(2), name, true));
        QVERIFY(m_recorder.messages.isEmpty());   // a download never blocks
        QVERIFY(told.wait(10000));
        // Finished does not mean that a file was written: the 404 finishes like the 200 but leaves
        // the old content, and only the 500 is told as failed.
        QCOMPARE(m_recorder.messages.last().finished, forced != 500);
        QFile file(folder.filePath(QStringLiteral("avatar.png")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        // Still a single file: the old one was replaced or kept, with no temporary file left
        // beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QDir::setCurrent(previous);
    }

    void downloadRefusesUnsafeRequests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain http") << QStringLiteral("http://localhost/a.png") << QStringLiteral("a.png");
        // The last part of the name is a folder, so there is no file that could be written.
        QTest::newRow("name is a folder") << QStringLiteral("https://localhost/a.png") << QStringLiteral("..");
        QTest::newRow("no name") << QStringLiteral("https://localhost/a.png") << QString();
        QTest::newRow("no URL") << QString() << QStringLiteral("a.png");
    }

    void downloadRefusesUnsafeRequests()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        // The refusal shows only in the returned false. No message follows, so a caller must
        // handle it on the spot.
        QVERIFY(!client()->downloadFile(url, QVariant(1), name, false));
        QVERIFY(m_recorder.messages.isEmpty());
    }

    // ---- Seeding of the address cache ------------------------------------------------------

    void seedingHappensOnce()
    {
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        // Without this mark the next client seeds its cache again. The host ends in ".invalid",
        // which never resolves, so the address found below can come only from the seed.
        defaults.removeObjectForKey(QVKeyHasIPSetDefault);
        defaults.setObject(QStringLiteral("seed.invalid"), QVKeyAPIHostInternational);
        defaults.setObject(QStringLiteral("10.1.2.3"), QVKeySeedAddressInternational);
        QVHttpClient::reset();
        QCOMPARE(client()->dnsBreaker()->IPForHostName(QStringLiteral("seed.invalid")), QStringLiteral("10.1.2.3"));
        QVERIFY(defaults.boolForKey(QVKeyHasIPSetDefault));
        // An empty address removes the entry for the host.
        client()->dnsBreaker()->setIP(QString(), QStringLiteral("seed.invalid"));
        QVHttpClient::reset();
        // The seed address is still in the user defaults, but the mark set by the first client
        // keeps the second from using it, so an entry once dropped does not come back.
        QVERIFY(client()->dnsBreaker()->IPForHostName(QStringLiteral("seed.invalid")).isEmpty());
        defaults.removeObjectForKey(QVKeySeedAddressInternational);
        defaults.setObject(m_service.hostOf(SyncService::international), QVKeyAPIHostInternational);
    }
};

QUORVA_TEST_MAIN(TestQVHttpClient)
#include "tst_QVHttpClient.moc"
