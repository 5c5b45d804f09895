#include "QuorvaTest.h"

#include "SyncService.h"
#include "SyncServiceClient.h"

#include "QVDefines.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QSslCertificateExtension>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {
const QString intl = QString::fromLatin1(SyncService::international);
const QString cn = QString::fromLatin1(SyncService::mainlandChina);
const QString email = QStringLiteral("me@example.org");
const QString password = QStringLiteral("correct horse");

nlohmann::json parsed(const SyncService::Reply &reply)
{
    return nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
}

QString codeOf(const SyncService::Reply &reply)
{
    const nlohmann::json body = parsed(reply);
    return body.is_object() && body.contains("code") ? QString::fromStdString(body["code"].get<std::string>()) : QString();
}

// Hashes of the accounts most tests make: quick to derive (the count is a setting of the store).
constexpr int fastIterations = 1000;

// Sequence numbers of a new account's fixed boxes come first.
const quint64 boxes = quint64(SyncServiceStore::fixedBoxTypes().size());

QString textOf(const nlohmann::json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

qint64 storedIterations(const QString &path, const QString &email)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT iterations FROM accounts WHERE email = ?");
    query.bind(1, email.toStdString());
    return query.executeStep() ? query.getColumn(0).getInt64() : -1;
}

// A multipart body of the fields (name, value) and one file.
QByteArray multipartBody(const QList<QPair<QByteArray, QByteArray>> &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields)
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    body += "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.m4a\"\r\n"
            "Content-Type: audio/mp4\r\n\r\nsound\r\n--XyZ--\r\n";
    return body;
}
// Holds every key derivation of the store in its observer until released (all of them when it
// goes), in the order they began; counts those begun. Its state outlives a derivation still
// waking from it.
class HeldDerivations
{
public:
    explicit HeldDerivations(SyncServiceStore &store) : m_store(store)
    {
        m_store.setDerivationObserver([gate = m_gate](int) {
            std::unique_lock lock(gate->mutex);
            const int ticket = gate->begun++;
            gate->changed.wait(lock, [&] { return ticket < gate->allowed; });
        });
    }
    ~HeldDerivations()
    {
        m_store.setDerivationObserver(nullptr);
        allow(std::numeric_limits<int>::max());
    }
    int begun() const
    {
        std::lock_guard lock(m_gate->mutex);
        return m_gate->begun;
    }
    // Lets the derivations begun so far end; those that begin later wait.
    void releaseBegun() { allow(begun()); }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int begun = 0;
        int allowed = 0;
    };
    void allow(int count)
    {
        {
            std::lock_guard lock(m_gate->mutex);
            m_gate->allowed = std::max(m_gate->allowed, count);
        }
        m_gate->changed.notify_all();
    }

    SyncServiceStore &m_store;
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

// Names the user of a connection after its loopback address: 127.0.0.1 is the user that runs
// the service, 127.0.0.N another user (1000 + N), as long as it lives.
class PeersByAddress
{
public:
    explicit PeersByAddress(SyncService &service) : m_service(service)
    {
        const SyncService::PeerId owner = service.owner();
        service.setPeerLookup([owner](const QHostAddress &peer, quint16, const QHostAddress &, quint16) {
            const quint32 last = peer.toIPv4Address() & 0xff;
            return last == 1 ? owner : SyncService::PeerId(1000 + last);
        });
    }
    ~PeersByAddress() { m_service.setPeerLookup(nullptr); }

private:
    SyncService &m_service;
};

// The value of a header of an answer's head; empty when it has none.
QByteArray headerValue(const Answer &answer, const QByteArray &name)
{
    for (const QByteArray &line : answer.head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}
} // namespace

class TestSyncService : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SyncServiceStore> m_store;
    std::unique_ptr<SyncService> m_service;
    // The service on its own thread, reached over TLS sockets.
    SyncServiceThread m_served;
    QString m_certificate;

    QString storePath() const { return m_dir.filePath(QStringLiteral("s.sqlite")); }
    QString accountId() { return m_store->account(email)->uuid; }

    std::unique_ptr<QSslSocket> connectToServed()
    {
        auto socket = std::make_unique<QSslSocket>();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_certificate, QSsl::Pem);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket->setSslConfiguration(tls);
        socket->connectToHostEncrypted(QStringLiteral("localhost"), m_served.service().port(intl));
        if (!socket->waitForEncrypted(20000))
            return nullptr;
        return socket;
    }

    // A connection to the served service from a loopback address of its own (the whole 127/8
    // reaches the service on 127.0.0.1).
    std::unique_ptr<QSslSocket> connectFrom(const QString &source)
    {
        auto socket = std::make_unique<QSslSocket>();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_certificate, QSsl::Pem);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket->setSslConfiguration(tls);
        if (!socket->bind(QHostAddress(source)))
            return nullptr;
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_served.service().port(intl), QStringLiteral("localhost"));
        if (!socket->waitForEncrypted(20000))
            return nullptr;
        return socket;
    }

    // Sends a sign-in request from `source` with the credentials, without waiting for the answer.
    std::unique_ptr<QSslSocket> askLater(const QString &source, const QString &user, const QString &secret)
    {
        auto socket = connectFrom(source);
        if (socket)
            socket->write(signInRequest(user, secret));
        return socket;
    }

    // The answer of a sign-in request from `source`; status 0 when none came.
    Answer ask(const QString &source, const QString &user, const QString &secret)
    {
        const auto socket = askLater(source, user, secret);
        if (!socket)
            return {};
        QByteArray buffer;
        return readAnswer(*socket, buffer);
    }

    // Wrong passwords limited to 3 a minute on `clock`, and quick hashes, in the served service
    // until the guard goes.
    auto limitFailures(std::function<qint64()> clock)
    {
        SyncService &service = m_served.service();
        SyncServiceStore &store = m_served.store();
        service.setClock(std::move(clock));
        service.setFailureLimit(3, 60000);
        store.setPasswordIterations(fastIterations);
        return qScopeGuard([&service, &store] {
            service.setClock(nullptr);
            service.setFailureLimit(SyncService::defaultFailureLimit, SyncService::defaultFailureWindowMs);
            service.clearFailures();
            store.setPasswordIterations(SyncServiceStore::defaultPasswordIterations);
        });
    }

    SyncService::Reply send(const QByteArray &method, const QString &path, const nlohmann::json &body = nullptr,
                            const QString &region = intl)
    {
        return m_service->answer(region, method, QUrl(QStringLiteral("https://localhost") + path), basic(email, password),
                                 body.is_null() ? QByteArray() : QByteArray("application/json"),
                                 body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_certificate = m_dir.filePath(QStringLiteral("served-cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("served-key.pem"));
        QString error;
        QVERIFY2(makeServiceCertificate(m_certificate, key, {QStringLiteral("localhost")}, &error), qPrintable(error));
        QVERIFY2(m_served.start(m_dir.filePath(QStringLiteral("served.sqlite")), m_certificate, key, 0, 0, &error),
                 qPrintable(error));
        QVERIFY(m_served.store().createAccount(email, password, intl));
    }

    void init()
    {
        // Checks a test left running (wrong passwords of 600,000 iterations) are done first.
        QTRY_COMPARE_WITH_TIMEOUT(m_served.service().pendingVerifications(), 0, 120000);
        m_served.service().clearFailures();
        QVERIFY(m_dir.isValid());
        m_store = std::make_unique<SyncServiceStore>();
        QFile::remove(m_dir.filePath(QStringLiteral("s.sqlite")));
        QVERIFY(m_store->open(m_dir.filePath(QStringLiteral("s.sqlite"))));
        m_store->setPasswordIterations(fastIterations);
        QVERIFY(m_store->createAccount(email, password, intl));
        m_service = std::make_unique<SyncService>(*m_store);
    }

    void cleanup()
    {
        m_service.reset();
        m_store.reset();
    }

    void passwordIsKeptAsASaltedHash()
    {
        QVERIFY(!m_store->createAccount(QStringLiteral("ME@example.org"), QStringLiteral("other"), intl));
        QVERIFY(m_store->createAccount(QStringLiteral("two@example.org"), password, intl));
        QVERIFY(m_store->verify(QStringLiteral("two@example.org"), password));
        QVERIFY(!m_store->verify(QStringLiteral("two@example.org"), password + QLatin1Char(' ')));
        m_store.reset();
        m_service.reset();
        QFile file(m_dir.filePath(QStringLiteral("s.sqlite")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains(password.toUtf8()));
    }

    void signIn_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QString>("region");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("right") << basic(email, password) << intl << 200 << QString();
        QTest::newRow("letter case of the e-mail") << basic(QStringLiteral("Me@Example.org"), password) << intl << 200 << QString();
        QTest::newRow("wrong password") << basic(email, QStringLiteral("x")) << intl << 401 << QStringLiteral("E1001");
        QTest::newRow("colon in the password is kept") << basic(email, password + QStringLiteral(":x")) << intl << 401 << QStringLiteral("E1001");
        QTest::newRow("no credentials") << QByteArray() << intl << 401 << QStringLiteral("E1000");
        QTest::newRow("not base64 pair") << QByteArray("Basic !!!") << intl << 401 << QStringLiteral("E1001");
        QTest::newRow("other region") << basic(email, password) << cn << 301 << QStringLiteral("E301");
    }

    void signIn()
    {
        QFETCH(QByteArray, authorization);
        QFETCH(QString, region);
        QFETCH(int, status);
        QFETCH(QString, code);
        const SyncService::Reply reply = m_service->answer(region, "GET", QUrl(QStringLiteral("https://localhost/api/4/users/login")),
                                                           authorization, QByteArray(), QByteArray());
        QCOMPARE(reply.status, status);
        QCOMPARE(codeOf(reply), code);
        if (status == 200) {
            const nlohmann::json data = parsed(reply)["data"];
            QCOMPARE(QString::fromStdString(data["email"].get<std::string>()), email);
            QVERIFY(!data["uuid"].get<std::string>().empty());
        }
    }

    void uploadsAndConflicts_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const auto row = [](const char *name, const char *method, const char *path, const char *body, int status, const char *code) {
            QTest::newRow(name) << QByteArray(method) << QString::fromLatin1(path) << QString::fromUtf8(body) << status
                                << QString::fromLatin1(code);
        };
        // Before each row: after the fixed boxes, task "t1" (usn 1), tag "Home" (usn 2), goal "Run"
        // (usn 3) exist, the deleted project "p0" (usn 4) and the trashed project "Trip" (usn 5).
        row("create", "POST", "/api/4/tasks", R"({"uuid":"t2","title":"b"})", 200, "");
        row("create again", "POST", "/api/4/tasks", R"({"uuid":"t1","title":"a"})", 409, "E903");
        row("create without uuid", "POST", "/api/4/tasks", R"({"title":"a"})", 400, "E400");
        row("create, not JSON", "POST", "/api/4/tasks", "{", 400, "E400");
        row("tag name clash", "POST", "/api/4/tags", R"({"uuid":"g2","name":"home"})", 409, "E888");
        row("goal name clash", "POST", "/api/4/goals", R"({"uuid":"o2","title":"Run"})", 409, "E13003");
        row("the name of a trashed project is free", "POST", "/api/4/projects", R"({"uuid":"p2","name":"trip"})", 200, "");
        row("update", "PUT", "/api/4/tasks/update", R"({"uuid":"t1","usn":11,"title":"c"})", 200, "");
        row("update behind", "PUT", "/api/4/tasks/update", R"({"uuid":"t1","usn":10,"title":"c"})", 409, "E906");
        row("update of an unknown task", "PUT", "/api/4/tasks/update", R"({"uuid":"zz","usn":0})", 404, "E080");
        row("update of an unknown tag creates", "PUT", "/api/4/tags/update", R"({"uuid":"g9","name":"Work"})", 200, "");
        row("complete", "PUT", "/api/4/tasks/complete", R"({"uuid":"t1","usn":11,"timestamp":5})", 200, "");
        row("complete an unknown task", "PUT", "/api/4/tasks/complete", R"({"uuid":"zz","usn":1})", 404, "E080");
        row("unknown state", "PUT", "/api/4/tasks/fly", R"({"uuid":"t1","usn":11})", 404, "E404");
        row("unknown kind", "POST", "/api/4/planets", R"({"uuid":"p"})", 404, "E404");
        row("find", "PUT", "/api/4/tasks/find", R"({"title":"a"})", 200, "");
        row("task of an unknown project", "POST", "/api/4/tasks", R"({"uuid":"t3","project":"nope"})", 400, "E08027");
        row("task of an unknown context", "PUT", "/api/4/tasks/update", R"({"uuid":"t1","usn":11,"context":"nope"})", 400, "E08028");
        row("task of a deleted project", "POST", "/api/4/tasks", R"({"uuid":"t3","project":"p0"})", 400, "E08027");
        // A daily review has no uuid: its day is its key.
        row("daily review", "POST", "/api/4/daily_reviews", R"({"date":"20261215","rate":4})", 200, "");
        row("daily review update of a new day", "PUT", "/api/4/daily_reviews/update", R"({"date":"20261214","rate":3})", 200, "");
        row("daily review without its day", "POST", "/api/4/daily_reviews", R"({"rate":4})", 400, "E400");
    }

    void uploadsAndConflicts()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QCOMPARE(send("POST", QStringLiteral("/api/4/tasks"), {{"uuid", "t1"}, {"title", "a"}}).status, 200);
        QCOMPARE(send("POST", QStringLiteral("/api/4/tags"), {{"uuid", "g1"}, {"name", "Home"}}).status, 200);
        QCOMPARE(send("POST", QStringLiteral("/api/4/goals"), {{"uuid", "o1"}, {"title", "Run"}}).status, 200);
        QCOMPARE(send("POST", QStringLiteral("/api/4/projects"), {{"uuid", "p0"}, {"name", "Old"}, {"deleted", 9}}).status, 200);
        QCOMPARE(send("POST", QStringLiteral("/api/4/projects"), {{"uuid", "p1"}, {"name", "Trip"}, {"trashed", 9}}).status, 200);
        const SyncService::Reply reply = m_service->answer(intl, method, QUrl(QStringLiteral("https://localhost") + path),
                                                           basic(email, password), "application/json", body.toUtf8());
        QCOMPARE(reply.status, status);
        QCOMPARE(codeOf(reply), code);
        if (status == 200 && !path.endsWith(QLatin1String("/find")))
            QCOMPARE(parsed(reply)["usn"].get<quint64>(), boxes + 6);
        if (code == QLatin1String("E906") || code == QLatin1String("E903"))
            QCOMPARE(parsed(reply)["data"]["usn"].get<quint64>(), boxes + 1);
    }

    void pullIsPagedBySequenceNumber_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<quint64>("after");   // past the fixed boxes
        QTest::addColumn<QString>("length");
        QTest::addColumn<QStringList>("uuids");
        QTest::addColumn<quint64>("usn");
        const QString pull = QStringLiteral("pull");
        const QString checkout = QStringLiteral("checkout");
        QTest::newRow("first page") << pull << quint64(0) << QStringLiteral("2") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << quint64(2);
        QTest::newRow("last page") << pull << quint64(2) << QStringLiteral("2") << QStringList{QStringLiteral("c")} << quint64(3);
        QTest::newRow("nothing new") << checkout << quint64(3) << QStringLiteral("1024") << QStringList() << quint64(3);
        QTest::newRow("bad length") << checkout << quint64(0) << QStringLiteral("x") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << quint64(3);
    }

    void pullIsPagedBySequenceNumber()
    {
        QFETCH(QString, kind);
        QFETCH(quint64, after);
        QFETCH(QString, length);
        QFETCH(QStringList, uuids);
        QFETCH(quint64, usn);
        for (const char *uuid : {"a", "b", "c"})
            QCOMPARE(send("POST", QStringLiteral("/api/4/tasks"), {{"uuid", uuid}}).status, 200);
        const SyncService::Reply reply =
            send("GET", QStringLiteral("/api/4/%1?usn=%2&length=%3").arg(kind, QString::number(boxes + after), length));
        QCOMPARE(reply.status, 200);
        const nlohmann::json page = parsed(reply);
        QStringList got;
        for (const auto &task : page.value("tasks", nlohmann::json::array()))
            got.append(QString::fromStdString(task["uuid"].get<std::string>()));
        QCOMPARE(got, uuids);
        QCOMPARE(page["usn"].get<quint64>(), boxes + usn);
        QCOMPARE(page["max_usn"].get<quint64>(), boxes + 3);
        QVERIFY(page["goals"].is_array());
    }

    // A change of the account's profile (an account update, a new task mailbox address) takes the
    // next sequence number, and the pulls from below it bring the profile as "user", under that
    // number, on the one page whose numbers hold it: walking the pages from the first to the
    // last, whatever their length, meets it once; a pull from its number on does not.
    void pullBringsTheAccountChangedAfterTheCursor_data()
    {
        QTest::addColumn<bool>("mailboxReset");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("page");   // the page (from 0) that brings it
        QTest::newRow("an update, pages of one") << false << 1 << 1;
        QTest::newRow("an update, pages of two") << false << 2 << 0;
        QTest::newRow("an update, one page") << false << 1024 << 0;
        QTest::newRow("a mailbox reset, pages of one") << true << 1 << 1;
    }
    void pullBringsTheAccountChangedAfterTheCursor()
    {
        QFETCH(bool, mailboxReset);
        QFETCH(int, length);
        QFETCH(int, page);
        QCOMPARE(send("POST", QStringLiteral("/api/4/tasks"), {{"uuid", "a"}}).status, 200);
        const SyncService::Reply change = mailboxReset
                                              ? send("GET", QStringLiteral("/api/4/users/reset/email_to_task_address"))
                                              : send("PUT", QStringLiteral("/api/4/users/update"),
                                                     {{"time_format", 12}, {"week_start", "Saturday"}, {"usn", 1}});
        QCOMPARE(change.status, 200);
        QCOMPARE(send("POST", QStringLiteral("/api/4/tasks"), {{"uuid", "b"}}).status, 200);
        const nlohmann::json info = parsed(send("GET", QStringLiteral("/api/4/users/info")));

        QList<int> pagesWithUser;
        quint64 cursor = boxes;
        for (int index = 0; index < 8 && cursor < boxes + 3; ++index) {
            const nlohmann::json pulled =
                parsed(send("GET", QStringLiteral("/api/4/pull?usn=%1&length=%2").arg(cursor).arg(length)));
            QVERIFY(pulled.is_object());
            if (pulled.contains("user")) {
                pagesWithUser << index;
                nlohmann::json user = pulled["user"];
                QCOMPARE(user["usn"].get<quint64>(), boxes + 2);
                user.erase("usn");
                nlohmann::json expected = info;
                expected.erase("usn");
                QCOMPARE(QString::fromStdString(user.dump()), QString::fromStdString(expected.dump()));
            }
            cursor = pulled["usn"].get<quint64>();
        }
        QCOMPARE(pagesWithUser, QList<int>{page});
        QCOMPARE(cursor, boxes + 3);
        if (!mailboxReset)
            QCOMPARE(info["time_format"].get<int>(), 12);
        QVERIFY(!parsed(send("GET", QStringLiteral("/api/4/pull?usn=%1").arg(boxes + 2))).contains("user"));
    }

    // A new account holds one box per fixed type, in the client's order, shown, each with a uuid
    // of its own: the first download fills the client's box table.
    void newAccountHoldsTheFixedBoxes()
    {
        const SyncService::Reply reply = send("GET", QStringLiteral("/api/4/checkout?usn=0&length=1024"));
        QCOMPARE(reply.status, 200);
        const nlohmann::json page = parsed(reply);
        QStringList types;
        QSet<QString> uuids;
        quint64 usn = 0;
        for (const auto &box : page.value("boxes", nlohmann::json::array())) {
            types << textOf(box["type"]);
            uuids << textOf(box["uuid"]);
            QCOMPARE(box["hidden"].get<int>(), 0);
            QCOMPARE(box["usn"].get<quint64>(), ++usn);
        }
        QCOMPARE(types, QVDefines::getQuorvaBoxTypes());
        QCOMPARE(uuids.size(), types.size());
        QVERIFY(!uuids.contains(QString()));
        QCOMPARE(page["max_usn"].get<quint64>(), boxes);
        QCOMPARE(page.size(), size_t(4));   // goals, boxes, usn, max_usn: nothing else
    }

    // Every account has a task mailbox address in its profile: a new one from the start, one
    // made before gets one when it is next read and keeps it; the reset request gives another.
    void everyAccountHasATaskMailbox()
    {
        const auto address = [this] {
            const nlohmann::json info = parsed(send("GET", QStringLiteral("/api/4/users/info")));
            return info.is_object() && info.contains("email_to_task_address")
                       ? QString::fromStdString(info["email_to_task_address"].get<std::string>())
                       : QString();
        };
        const QString first = address();
        QVERIFY2(first.endsWith(QStringLiteral("@inbox.localhost")), qPrintable(first));
        QCOMPARE(address(), first);

        m_service.reset();
        m_store.reset();
        {
            SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
            db.exec("UPDATE accounts SET profile = json_remove(profile, '$.email_to_task_address')");
        }
        m_store = std::make_unique<SyncServiceStore>();
        QVERIFY(m_store->open(storePath()));
        m_service = std::make_unique<SyncService>(*m_store);
        const QString made = address();
        QVERIFY2(made.endsWith(QStringLiteral("@inbox.localhost")), qPrintable(made));
        QCOMPARE(address(), made);

        QCOMPARE(send("GET", QStringLiteral("/api/4/users/reset/email_to_task_address")).status, 200);
        QVERIFY(address() != made);
    }

    // An account made before accounts held the boxes gets the ones it lacks when the store is
    // opened, after its last sequence number, and only once.
    void olderAccountGetsTheBoxesAtOpen()
    {
        QCOMPARE(send("POST", QStringLiteral("/api/4/tasks"), {{"uuid", "t1"}}).status, 200);
        const QString id = accountId();
        m_service.reset();
        m_store.reset();
        QString kept;
        {
            SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement query(db, "SELECT uuid FROM objects WHERE kind = 'boxes' AND body LIKE '%\"today\"%'");
            QVERIFY(query.executeStep());
            kept = QString::fromStdString(query.getColumn(0).getString());
            db.exec("DELETE FROM objects WHERE kind = 'boxes' AND body NOT LIKE '%\"today\"%'");
        }
        for (int open = 0; open < 2; ++open) {
            m_store = std::make_unique<SyncServiceStore>();
            QVERIFY(m_store->open(storePath()));
            const std::vector<nlohmann::json> held = m_store->objectsOfKind(id, QStringLiteral("boxes"));
            QStringList types;
            for (const auto &box : held)
                types << textOf(box["type"]);
            QStringList expected = QVDefines::getQuorvaBoxTypes();
            expected.removeOne(QStringLiteral("today"));
            expected.prepend(QStringLiteral("today"));
            QCOMPARE(types, expected);
            QCOMPARE(textOf(held.front()["uuid"]), kept);
            QCOMPARE(held.back()["usn"].get<quint64>(), boxes + 1 + boxes - 1);
            QCOMPARE(m_store->maxUsn(id), boxes + 1 + boxes - 1);
        }
        m_service = std::make_unique<SyncService>(*m_store);
    }

    // Bodies nested deeper than 64 levels are refused while parsing, so nothing is built, stored
    // or written out from them; the service goes on answering.
    void deepJsonIsRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("status");
        for (const auto &[method, path] : {std::pair<const char *, const char *>{"POST", "/api/4/tasks"},
                                           std::pair<const char *, const char *>{"PUT", "/api/4/users/update"}}) {
            QTest::addRow("%s, 64 levels", path) << QByteArray(method) << QString::fromLatin1(path) << 64 << 200;
            QTest::addRow("%s, 65 levels", path) << QByteArray(method) << QString::fromLatin1(path) << 65 << 400;
            QTest::addRow("%s, 100000 levels", path) << QByteArray(method) << QString::fromLatin1(path) << 100000 << 400;
        }
    }

    void deepJsonIsRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, depth);
        QFETCH(int, status);
        // The object and depth - 1 arrays inside it.
        const QByteArray body = R"({"uuid":"deep","notes":)" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
        const quint64 before = m_store->maxUsn(accountId());
        const SyncService::Reply reply = m_service->answer(intl, method, QUrl(QStringLiteral("https://localhost") + path),
                                                           basic(email, password), "application/json", body);
        QCOMPARE(reply.status, status);
        if (status != 200) {
            QCOMPARE(codeOf(reply), QStringLiteral("E400"));
            QCOMPARE(m_store->maxUsn(accountId()), before);
        }
        QCOMPARE(send("GET", QStringLiteral("/api/4/checkout?usn=0&length=1024")).status, 200);
        QCOMPARE(send("GET", QStringLiteral("/api/4/users/info")).status, 200);
    }

    // A multipart upload's fields are checked before anything is stored: a field that is not
    // UTF-8 stores no file and uses no sequence number; a good upload stores the file and its
    // object under one number.
    void multipartFieldsAreCheckedFirst_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("status");
        QTest::newRow("audio") << QStringLiteral("audio") << QByteArray("title") << QByteArray("Grüße") << 200;
        QTest::newRow("audio, value not UTF-8") << QStringLiteral("audio") << QByteArray("title") << QByteArray("\xff\xfe") << 400;
        QTest::newRow("audio, name not UTF-8") << QStringLiteral("audio") << QByteArray("\xc3(") << QByteArray("x") << 400;
        QTest::newRow("audio, cut sequence") << QStringLiteral("audio") << QByteArray("title") << QByteArray("ab\xe2\x82") << 400;
        QTest::newRow("avatar, value not UTF-8") << QStringLiteral("avatars") << QByteArray("note") << QByteArray("\x80") << 400;
    }

    void multipartFieldsAreCheckedFirst()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(int, status);
        const QString id = accountId();
        const quint64 before = m_store->maxUsn(id);
        const QByteArray body = multipartBody({{"uuid", "au2"}, {name, value}});
        const SyncService::Reply reply = m_service->answer(intl, "POST", QUrl(QStringLiteral("https://localhost/api/4/") + kind),
                                                           basic(email, password), "multipart/form-data; boundary=XyZ", body);
        QCOMPARE(reply.status, status);
        const QString fileName = kind == QLatin1String("avatars") ? id : QStringLiteral("au2");
        if (status != 200) {
            QCOMPARE(codeOf(reply), QStringLiteral("E400"));
            QCOMPARE(m_store->maxUsn(id), before);
            QVERIFY(!m_store->file(id, kind, fileName));
            QVERIFY(!m_store->object(id, kind, QStringLiteral("au2"), QString()));
            return;
        }
        QCOMPARE(parsed(reply)["usn"].get<quint64>(), before + 1);
        QCOMPARE(m_store->file(id, kind, fileName).value_or(QByteArray()), QByteArray("sound"));
        const auto object = m_store->object(id, kind, QStringLiteral("au2"), QString());
        QVERIFY(object);
        QCOMPARE(object->usn, before + 1);
        QCOMPARE(textOf(object->body["title"]), QString::fromUtf8(value));
    }

    // New hashes use today's iteration count, stored beside the hash.
    void passwordHashesUseTheCurrentCount()
    {
        QCOMPARE(SyncServiceStore().passwordIterations(), 600000);
        m_store->setPasswordIterations(SyncServiceStore::defaultPasswordIterations);
        QVERIFY(m_store->createAccount(QStringLiteral("new@example.org"), password, intl));
        QCOMPARE(storedIterations(storePath(), QStringLiteral("new@example.org")), qint64(600000));
    }

    // An unknown e-mail costs one key derivation at the current count, as a wrong password does,
    // so that the answer's time does not tell which e-mails exist.
    void unknownEmailCostsWhatAWrongPasswordCosts()
    {
        m_store->setPasswordIterations(SyncServiceStore::defaultPasswordIterations);
        QVERIFY(m_store->createAccount(QStringLiteral("new@example.org"), password, intl));
        QList<int> derived;
        m_store->setDerivationObserver([&derived](int iterations) { derived << iterations; });
        QVERIFY(!m_store->verify(QStringLiteral("nobody@example.org"), password));
        QCOMPARE(derived, QList<int>{600000});
        derived.clear();
        QVERIFY(!m_store->verify(QStringLiteral("new@example.org"), QStringLiteral("wrong")));
        QCOMPARE(derived, QList<int>{600000});
        m_store->setDerivationObserver(nullptr);
    }

    // A hash of an older count keeps working; the first sign-in that matches replaces it with
    // one of the current count. Matched credentials are remembered, wrong ones never.
    void olderHashesKeepWorkingAndAreRaised()
    {
        const QString old = QStringLiteral("old@example.org");
        m_store->setPasswordIterations(20000);
        QVERIFY(m_store->createAccount(old, password, intl));
        QCOMPARE(storedIterations(storePath(), old), qint64(20000));
        m_store->setPasswordIterations(SyncServiceStore::defaultPasswordIterations);

        QList<int> derived;
        m_store->setDerivationObserver([&derived](int iterations) { derived << iterations; });
        QVERIFY(!m_store->verify(old, QStringLiteral("wrong")));
        QVERIFY(m_store->verify(old, password));
        QCOMPARE(derived, (QList<int>{20000, 20000, 600000}));
        QCOMPARE(storedIterations(storePath(), old), qint64(600000));
        derived.clear();
        QVERIFY(m_store->verify(old, password));
        QVERIFY(!m_store->verify(old, QStringLiteral("wrong")));
        QCOMPARE(derived, QList<int>{600000});   // only the wrong password was derived
        m_store->setDerivationObserver(nullptr);

        // A store that remembers nothing checks the new hash.
        SyncServiceStore fresh;
        QVERIFY(fresh.open(storePath()));
        QVERIFY(fresh.verify(old, password));
        QVERIFY(!fresh.verify(old, password + QLatin1Char('x')));
    }

    // The head of a request is read as it arrives: a body that is too large, or one without valid
    // credentials or a length, is refused at once and the connection closed, before the body
    // comes (here only its first bytes are ever sent).
    void requestHeadIsCheckedBeforeItsBody_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QByteArray right = "Authorization: " + basic(email, password) + "\r\n";
        QTest::newRow("too large") << right + "Content-Length: 400000000\r\n" << 413 << QStringLiteral("E413");
        QTest::newRow("no credentials") << QByteArray("Content-Length: 400000000\r\n") << 401 << QStringLiteral("E1000");
        QTest::newRow("wrong password") << "Authorization: " + basic(email, QStringLiteral("x")) + "\r\nContent-Length: 400000000\r\n"
                                        << 401 << QStringLiteral("E1001");
        QTest::newRow("no credentials, small body") << QByteArray("Content-Length: 100\r\n") << 401 << QStringLiteral("E1000");
        QTest::newRow("length not given") << right + "Transfer-Encoding: chunked\r\n" << 411 << QStringLiteral("E411");
        QTest::newRow("two lengths") << right + "Content-Length: 10\r\nContent-Length: 400000000\r\n" << 400 << QStringLiteral("E400");
    }

    void requestHeadIsCheckedBeforeItsBody()
    {
        QFETCH(QByteArray, fields);
        QFETCH(int, status);
        QFETCH(QString, code);
        const auto socket = connectToServed();
        QVERIFY(socket);
        socket->write("POST /api/4/tasks HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" + fields
                      + "\r\n{\"uuid\":");
        QByteArray buffer;
        const Answer answer = readAnswer(*socket, buffer);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.code(), code);
        QVERIFY(answer.head.toLower().contains("connection: close"));
        if (socket->state() != QAbstractSocket::UnconnectedState)
            QVERIFY(socket->waitForDisconnected(20000));
    }

    // A password check runs on the service's pool: while one is under way (held here in its key
    // derivation), a request with credentials known to be right is answered at once.
    void wrongPasswordsHoldUpNoOneElse()
    {
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
        HeldDerivations held(m_served.store());
        const auto wrong = askLater(QStringLiteral("127.0.0.1"), email, QStringLiteral("wrong"));
        QVERIFY(wrong);
        QVERIFY(wrong->waitForBytesWritten(20000));
        QTRY_COMPARE(held.begun(), 1);
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
        held.releaseBegun();
        QByteArray buffer;
        const Answer refused = readAnswer(*wrong, buffer);
        QCOMPARE(refused.status, 401);
        QCOMPARE(refused.code(), QStringLiteral("E1001"));
    }

    // The head of a request with a body is checked on the pool too: while its password check is
    // under way, other requests are answered and the connection is held; then a wrong password
    // is refused and the connection closed, a right one gets its body (sent meanwhile) read.
    void bodyRequestsWaitForTheirCheck_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("status");
        QTest::newRow("wrong password") << false << 401;
        QTest::newRow("right password") << true << 200;
    }
    void bodyRequestsWaitForTheirCheck()
    {
        QFETCH(bool, right);
        QFETCH(int, status);
        SyncServiceStore &store = m_served.store();
        const QString user = QStringLiteral("held-%1@example.org").arg(right ? QStringLiteral("right") : QStringLiteral("wrong"));
        const QString secret = QStringLiteral("held secret");
        store.setPasswordIterations(fastIterations);
        const auto restore = qScopeGuard([&] { store.setPasswordIterations(SyncServiceStore::defaultPasswordIterations); });
        QVERIFY(store.createAccount(user, secret, intl));
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
        HeldDerivations held(store);
        const auto socket = connectToServed();
        QVERIFY(socket);
        const QByteArray body = R"({"uuid":"held-task","title":"held"})";
        socket->write("POST /api/4/tasks HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nAuthorization: "
                      + basic(user, right ? secret : QStringLiteral("wrong")) + "\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n");
        QVERIFY(socket->waitForBytesWritten(20000));
        QTRY_COMPARE(held.begun(), 1);
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
        socket->write(body);
        QVERIFY(socket->waitForBytesWritten(20000));
        held.releaseBegun();
        QByteArray buffer;
        const Answer answer = readAnswer(*socket, buffer);
        QCOMPARE(answer.status, status);
        const auto tasks = store.objectsOfKind(store.account(user)->uuid, QStringLiteral("tasks"));
        QCOMPARE(tasks.size(), size_t(right ? 1 : 0));
        if (!right)
            QVERIFY(answer.head.toLower().contains("connection: close"));
    }

    // A request whose body came whole with its head is answered once, by the server: a wrong
    // password gets one 401 and the connection serves the next request.
    void wholeRequestIsAnsweredOnce()
    {
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
        const auto socket = connectToServed();
        QVERIFY(socket);
        const QByteArray body = R"({"uuid":"once","title":"once"})";
        socket->write("POST /api/4/tasks HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nAuthorization: "
                      + basic(email, QStringLiteral("wrong")) + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\n\r\n" + body);
        QByteArray buffer;
        QCOMPARE(readAnswer(*socket, buffer).status, 401);
        socket->write("GET /api/4/users/login HTTP/1.1\r\nHost: localhost\r\nAuthorization: " + basic(email, password)
                      + "\r\n\r\n");
        QCOMPARE(readAnswer(*socket, buffer).status, 200);
    }

    // Checks waiting beyond the bound are answered 503 at once, without a derivation.
    void passwordChecksAreBounded()
    {
        m_served.service().setMaxPendingVerifications(1);
        const auto restore = qScopeGuard(
            [&] { m_served.service().setMaxPendingVerifications(SyncService::defaultMaxPendingVerifications); });
        HeldDerivations held(m_served.store());
        const auto first = askLater(QStringLiteral("127.0.0.1"), QStringLiteral("a@example.org"), QStringLiteral("x"));
        QVERIFY(first);
        QVERIFY(first->waitForBytesWritten(20000));
        QTRY_COMPARE(held.begun(), 1);
        const Answer busy = ask(QStringLiteral("127.0.0.1"), QStringLiteral("b@example.org"), QStringLiteral("x"));
        QCOMPARE(busy.status, 503);
        QCOMPARE(held.begun(), 1);
        held.releaseBegun();
        QByteArray buffer;
        QCOMPARE(readAnswer(*first, buffer).status, 401);
    }

    // After `limit` wrong passwords within the window for one account (from any address; every
    // local client has the same one), that account's requests get 429 without a derivation, unless
    // their credentials are known to be right; the window passing lifts it. Other accounts are not
    // refused. An e-mail without an account is limited alike, so the answers do not tell which exist.
    void wrongPasswordsAreLimitedPerAccount_data()
    {
        QTest::addColumn<QStringList>("wrongUsers");
        QTest::addColumn<QString>("checked");   // tried next with `secret` from both addresses
        QTest::addColumn<bool>("exists");       // whether it has an account (of password `secret`)
        QTest::addColumn<int>("status");
        QTest::newRow("one account") << QStringList{"x@example.org", "X@example.org", "x@example.org"} << "x@example.org"
                                     << true << 429;
        QTest::newRow("other accounts") << QStringList{"u1@example.org", "u2@example.org", "u3@example.org"}
                                        << "z@example.org" << true << 200;
        QTest::newRow("no account") << QStringList{"nobody@example.org", "NOBODY@example.org", "nobody@example.org"}
                                    << "nobody@example.org" << false << 429;
    }
    void wrongPasswordsAreLimitedPerAccount()
    {
        QFETCH(QStringList, wrongUsers);
        QFETCH(QString, checked);
        QFETCH(bool, exists);
        QFETCH(int, status);
        SyncServiceStore &store = m_served.store();
        std::atomic<qint64> clock{1000000};
        const auto restore = limitFailures([&clock] { return clock.load(); });
        const QString secret = QStringLiteral("right one");
        if (exists)
            store.createAccount(checked, secret, intl);
        // Known to be right: signed in before the wrong passwords came.
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
        for (const QString &user : wrongUsers)
            QCOMPARE(ask(QStringLiteral("127.0.0.2"), user, QStringLiteral("wrong")).status, 401);
        std::atomic<int> derived{0};
        store.setDerivationObserver([&derived](int) { ++derived; });
        const auto unobserve = qScopeGuard([&] { store.setDerivationObserver(nullptr); });

        const int unlimited = exists ? 200 : 401;
        for (const QString &from : {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}) {
            const Answer answer = ask(from, checked, secret);
            QCOMPARE(answer.status, status == 429 ? 429 : unlimited);
            if (status == 429)
                QCOMPARE(answer.code(), QStringLiteral("E429"));
        }
        // A request with a body is refused from its head alike.
        if (status == 429) {
            const auto socket = connectToServed();
            QVERIFY(socket);
            socket->write("POST /api/4/tasks HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nAuthorization: "
                          + basic(checked, secret) + "\r\nContent-Length: 100\r\n\r\n{");
            QByteArray buffer;
            QCOMPARE(readAnswer(*socket, buffer).status, 429);
        }
        // A refused account costs no derivation; an account that is not refused costs one (then
        // its credentials are remembered).
        QCOMPARE(derived.load(), status == 429 ? 0 : 1);
        // Credentials known to be right pass from the address the wrong ones came from.
        QCOMPARE(ask(QStringLiteral("127.0.0.2"), email, password).status, 200);

        clock += 60001;
        QCOMPARE(ask(QStringLiteral("127.0.0.2"), checked, secret).status, unlimited);
    }

    // E-mails without an account are counted in a table of their own, of bounded size: however
    // many are made up, the service does not forget an account's wrong passwords to make room.
    void madeUpEmailsForgetNoAccountsFailures()
    {
        m_service->setFailureLimit(3, 60000);
        m_service->setClock([] { return qint64(1000000); });
        const QString victim = QStringLiteral("victim@example.org");
        QVERIFY(m_store->createAccount(victim, password, intl));
        const QUrl login(QStringLiteral("https://localhost/api/4/users/login"));
        const auto tryOnce = [&](const QString &user, const QString &secret) {
            std::optional<int> status;
            m_service->answerLater(m_service->owner(), intl, "GET", login, basic(user, secret), QByteArray(), QByteArray(),
                                   [&status](const SyncService::Reply &reply) { status = reply.status; });
            if (!QTest::qWaitFor([&status] { return status.has_value(); }, 20000))
                return 0;
            return *status;
        };
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tryOnce(victim, QStringLiteral("wrong")), 401);
        for (qsizetype i = 0; i <= SyncService::maxUnknownAccountsCounted; ++i)
            QCOMPARE(tryOnce(QStringLiteral("made-up-%1@example.org").arg(i), QStringLiteral("wrong")), 401);
        QCOMPARE(tryOnce(victim, password), 429);
    }

    // A signed-in client goes on working while another client sends wrong passwords for its
    // account minute after minute, for longer than remembered credentials live: its credentials
    // stay remembered as long as it uses them. Another account's first sign-in is not refused.
    void signedInClientOutlastsWrongPasswords()
    {
        SyncService &service = m_served.service();
        SyncServiceStore &store = m_served.store();
        std::atomic<qint64> clock{QDateTime::currentMSecsSinceEpoch()};
        service.setClock([&clock] { return clock.load(); });
        store.setClock([&clock] { return clock.load(); });
        service.setFailureLimit(3, 60000);
        store.setPasswordIterations(fastIterations);
        const auto restore = qScopeGuard([&] {
            service.setClock(nullptr);
            store.setClock(nullptr);
            service.setFailureLimit(SyncService::defaultFailureLimit, SyncService::defaultFailureWindowMs);
            service.clearFailures();
            store.setPasswordIterations(SyncServiceStore::defaultPasswordIterations);
        });
        const QString user = QStringLiteral("signed-in@example.org");
        const QString secret = QStringLiteral("signed-in secret");
        const QString newcomer = QStringLiteral("newcomer@example.org");
        QVERIFY(store.createAccount(user, secret, intl));
        QVERIFY(store.createAccount(newcomer, secret, intl));
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), user, secret).status, 200);
        QList<int> refused;
        for (qint64 passed = 0; passed <= 2 * SyncServiceStore::rememberedLifetimeMs; passed += 61000) {
            clock += 61000;
            for (int i = 0; i < 4; ++i)
                refused << ask(QStringLiteral("127.0.0.1"), user, QStringLiteral("wrong")).status;
            QCOMPARE(refused.last(), 429);
            QCOMPARE(ask(QStringLiteral("127.0.0.1"), user, secret).status, 200);
        }
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), newcomer, secret).status, 200);
        // Credentials not used for longer than they live are checked again (and refused while
        // the account is).
        clock += SyncServiceStore::rememberedLifetimeMs + 1;
        for (int i = 0; i < 3; ++i)
            ask(QStringLiteral("127.0.0.1"), newcomer, QStringLiteral("wrong"));
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), newcomer, secret).status, 429);
    }

    // A connection that writes pipelined requests as fast as it can and reads no answer is read
    // no faster than it reads: each byte it sends is looked at once, and while answers wait for it
    // nothing more is taken from it. A fresh sign-in on another connection (opened before, so
    // that its handshake's work does not count) is answered within a second meanwhile.
    void pipelinedFloodHoldsUpNoSignIn()
    {
        SyncServiceStore &store = m_served.store();
        store.setPasswordIterations(fastIterations);
        const auto restore = qScopeGuard([&] { store.setPasswordIterations(SyncServiceStore::defaultPasswordIterations); });
        const QString user = QStringLiteral("beside-a-flood@example.org");
        const QString secret = QStringLiteral("beside secret");
        QVERIFY(store.createAccount(user, secret, intl));
        const auto socket = connectToServed();
        QVERIFY(socket);
        PipelinedFlood flood([this] { return connectToServed(); }, "GET /web/x HTTP/1.1\r\nHost: l\r\n\r\n",
                             64 * 1024 * 1024);
        QTRY_VERIFY_WITH_TIMEOUT(flood.written() >= 1024 * 1024, 30000);
        QElapsedTimer signIn;
        signIn.start();
        socket->write(signInRequest(user, secret));
        QByteArray buffer;
        const Answer answer = readAnswer(*socket, buffer);
        const qint64 took = signIn.elapsed();
        QCOMPARE(answer.status, 200);
        QVERIFY2(took < 1000, qPrintable(QStringLiteral("the sign-in took %1 ms beside %2 bytes of requests")
                                             .arg(took)
                                             .arg(flood.written())));
        QVERIFY(flood.open());
    }

    // Wrong passwords another user sends for an account refuse that user only: the account's
    // owner signs in afresh. The user that sent them is told when it may try again.
    void wrongPasswordsOfAnotherUserKeepNoOneOut_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("owners");   // the owner's fresh sign-in after them
        QTest::newRow("another user") << QStringLiteral("127.0.0.2") << 200;
        QTest::newRow("the owner") << QStringLiteral("127.0.0.1") << 429;
    }
    void wrongPasswordsOfAnotherUserKeepNoOneOut()
    {
        QFETCH(QString, from);
        QFETCH(int, owners);
        SyncServiceStore &store = m_served.store();
        PeersByAddress peers(m_served.service());
        const auto restore = limitFailures([] { return qint64(5000000); });
        const QString user = QStringLiteral("owner-%1@example.org").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString secret = QStringLiteral("owner secret");
        QVERIFY(store.createAccount(user, secret, intl));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ask(from, user, QStringLiteral("wrong")).status, 401);
        const Answer refused = ask(from, user, QStringLiteral("wrong"));
        QCOMPARE(refused.status, 429);
        QCOMPARE(headerValue(refused, "Retry-After"), QByteArray("60"));
        const Answer fresh = ask(QStringLiteral("127.0.0.1"), user, secret);
        QCOMPARE(fresh.status, owners);
    }

    // Password checks are taken user by user, the owner's first: another user sending made-up
    // e-mails on many connections at once has a few checks waiting and is told at once to come
    // back for the rest; the owner's fresh sign-in is checked at once, on a thread of its own.
    void checksOfAnotherUserWaitTheirTurn()
    {
        SyncService &service = m_served.service();
        SyncServiceStore &store = m_served.store();
        PeersByAddress peers(service);
        store.setPasswordIterations(fastIterations);
        const auto restore = qScopeGuard([&] {
            service.clearFailures();
            store.setPasswordIterations(SyncServiceStore::defaultPasswordIterations);
        });
        const QString user = QStringLiteral("owner-in-turn@example.org");
        const QString secret = QStringLiteral("owner secret");
        QVERIFY(store.createAccount(user, secret, intl));
        auto held = std::make_unique<HeldDerivations>(store);
        std::vector<std::unique_ptr<QSslSocket>> flood;
        for (int i = 0; i < 12; ++i) {
            flood.push_back(askLater(QStringLiteral("127.0.0.2"), QStringLiteral("made-up-%1@example.org").arg(i),
                                     QStringLiteral("x")));
            QVERIFY(flood.back());
        }
        const int waiting = SyncService::maxPendingPerPeer;
        const auto answered = [&flood] {
            return std::count_if(flood.begin(), flood.end(), [](const auto &socket) { return socket->bytesAvailable() > 0; });
        };
        QTRY_COMPARE(answered(), qsizetype(flood.size()) - waiting);
        std::vector<QSslSocket *> checked;
        for (const auto &socket : flood) {
            if (socket->bytesAvailable() == 0) {
                checked.push_back(socket.get());
                continue;
            }
            QByteArray buffer;
            const Answer busy = readAnswer(*socket, buffer);
            QCOMPARE(busy.status, 503);
            QCOMPARE(headerValue(busy, "Retry-After"), QByteArray("1"));
        }
        QTRY_COMPARE(held->begun(), 2);
        const auto mine = askLater(QStringLiteral("127.0.0.1"), user, secret);
        QVERIFY(mine);
        QTRY_COMPARE(service.pendingVerifications(), waiting + 1);
        // The owner's check begins on its own thread while the other user's two hold the pool's;
        // those three end, and the other user's next two wait.
        QTRY_COMPARE(held->begun(), 3);
        held->releaseBegun();
        QByteArray buffer;
        QCOMPARE(readAnswer(*mine, buffer).status, 200);
        QVERIFY(service.pendingVerifications() > 0);
        held.reset();
        for (QSslSocket *socket : checked) {
            QByteArray own;
            QCOMPARE(readAnswer(*socket, own).status, 401);
        }
    }

    // Another user holds a few dozen connections at most, and other users together a few
    // hundred; one beyond is closed as it comes. The owner's connections are not counted
    // against them, and a connection that closes makes room.
    void connectionsAreLimitedPerUser()
    {
        SyncService &service = m_served.service();
        PeersByAddress peers(service);
        service.setConnectionLimits(2, 4);
        const auto restore = qScopeGuard([&] {
            service.setConnectionLimits(SyncService::defaultMaxConnectionsPerPeer, SyncService::defaultMaxOtherConnections);
        });
        QTRY_COMPARE(service.connections(1002) + service.connections(1003) + service.connections(1004), 0);
        std::vector<std::unique_ptr<QSslSocket>> held;
        const auto hold = [&held, this](const QString &from) {
            held.push_back(connectFrom(from));
            return held.back() != nullptr;
        };
        QVERIFY(hold(QStringLiteral("127.0.0.2")));
        QVERIFY(hold(QStringLiteral("127.0.0.2")));
        QVERIFY(hold(QStringLiteral("127.0.0.3")));
        QVERIFY(!connectFrom(QStringLiteral("127.0.0.2")));   // its own limit
        QVERIFY(hold(QStringLiteral("127.0.0.3")));
        QVERIFY(!connectFrom(QStringLiteral("127.0.0.4")));   // the others' limit
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
        held.front()->disconnectFromHost();
        QTRY_COMPARE(service.connections(1002), 1);
        QVERIFY(hold(QStringLiteral("127.0.0.2")));
    }

    // The user of a loopback connection is the one that holds its other end: the service's own
    // user for a connection of its own, another for a process running as another user; also when
    // the client's socket is an IPv6 one reaching 127.0.0.1 as ::ffff:127.0.0.1.
    void peerIsTheUserHoldingTheConnection_data()
    {
        QTest::addColumn<int>("uid");
        QTest::addColumn<bool>("ipv6");
        QTest::newRow("the service's user") << int(::geteuid()) << false;
        QTest::newRow("the service's user, IPv6 socket") << int(::geteuid()) << true;
        if (::geteuid() == 0) {
            QTest::newRow("another user") << 65534 << false;
            QTest::newRow("another user, IPv6 socket") << 65534 << true;
        }
    }
    void peerIsTheUserHoldingTheConnection()
    {
        QFETCH(int, uid);
        QFETCH(bool, ipv6);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const quint16 port = listener.serverPort();
        int release[2];
        QCOMPARE(::pipe(release), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only calls that are safe after a fork: connect as the user, wait for the word to end.
            ::close(release[1]);
            if (uid != int(::geteuid()) && ::setuid(uid_t(uid)) != 0)
                ::_exit(2);
            const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            sockaddr_in6 mapped{};   // ::ffff:127.0.0.1
            mapped.sin6_family = AF_INET6;
            mapped.sin6_port = htons(port);
            mapped.sin6_addr.s6_addr[10] = mapped.sin6_addr.s6_addr[11] = 0xff;
            std::memcpy(&mapped.sin6_addr.s6_addr[12], &address.sin_addr, 4);
            const bool connected = ipv6 ? ::connect(fd, reinterpret_cast<sockaddr *>(&mapped), sizeof mapped) == 0
                                        : ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
            if (fd < 0 || !connected)
                ::_exit(3);
            char byte;
            while (::read(release[0], &byte, 1) < 0) {
            }
            ::_exit(0);
        }
        ::close(release[0]);
        const auto reap = qScopeGuard([&] {
            ::close(release[1]);
            int status = 0;
            ::waitpid(child, &status, 0);
        });
        QVERIFY(listener.waitForNewConnection(20000));
        QTcpSocket *accepted = listener.nextPendingConnection();
        QVERIFY(accepted);
        QCOMPARE(SyncService::systemPeerLookup(accepted->peerAddress(), accepted->peerPort(), accepted->localAddress(),
                                               accepted->localPort()),
                 SyncService::PeerId(uid));
    }

    // Connections that never finish a TLS handshake (a port scan opens and closes them by the
    // hundred) are dropped and never stop the service from taking the next one.
    void unfinishedHandshakesAreDropped_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("closed") << false;
        QTest::newRow("reset") << true;
    }
    void unfinishedHandshakesAreDropped()
    {
        QFETCH(bool, abort);
        SyncService &service = m_served.service();
        // None is dropped for its deadline while the burst builds up.
        service.setHandshakeTimeout(120000);
        const auto restore = qScopeGuard([&] { service.setHandshakeTimeout(SyncService::defaultHandshakeTimeoutMs); });
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
        // In groups that fit into the listen queue, each taken by the service before the next.
        std::vector<std::unique_ptr<QTcpSocket>> scan;
        while (scan.size() < 200) {
            for (int i = 0; i < 40; ++i) {
                scan.push_back(std::make_unique<QTcpSocket>());
                scan.back()->connectToHost(QHostAddress::LocalHost, service.port(intl));
            }
            QTRY_COMPARE_WITH_TIMEOUT(service.handshakingConnections(), int(scan.size()), 20000);
        }
        for (const auto &socket : scan)
            QVERIFY(socket->state() == QAbstractSocket::ConnectedState || socket->waitForConnected(20000));
        for (const auto &socket : scan) {
            if (abort)
                socket->abort();
            else
                socket->disconnectFromHost();
        }
        QTRY_COMPARE_WITH_TIMEOUT(service.handshakingConnections(), 0, 20000);
        scan.clear();
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
    }

    // A connection that sends no hello, or bytes that are no hello, is dropped at the handshake
    // deadline or at once.
    void handshakeHasADeadline_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("silent") << QByteArray();
        QTest::newRow("no hello") << QByteArray("GET / HTTP/1.1\r\n\r\n");
    }
    void handshakeHasADeadline()
    {
        QFETCH(QByteArray, sent);
        SyncService &service = m_served.service();
        service.setHandshakeTimeout(300);
        const auto restore = qScopeGuard([&] { service.setHandshakeTimeout(SyncService::defaultHandshakeTimeoutMs); });
        QTcpSocket socket;
        QSignalSpy dropped(&socket, &QAbstractSocket::disconnected);
        socket.connectToHost(QHostAddress::LocalHost, service.port(intl));
        QVERIFY(socket.waitForConnected(20000));
        socket.write(sent);
        QVERIFY(dropped.wait(20000));
        QTRY_COMPARE(service.handshakingConnections(), 0);
    }

    // A connection that sends nothing (or stops halfway through a head) is closed after the idle time.
    void idleConnectionsAreClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a head") << QByteArray("GET /api/4/users/login HTTP/1.1\r\nHost: loc");
    }
    void idleConnectionsAreClosed()
    {
        QFETCH(QByteArray, sent);
        m_served.service().setIdleTimeout(300);
        const auto restore = qScopeGuard([&] { m_served.service().setIdleTimeout(SyncService::defaultIdleTimeoutMs); });
        const auto socket = connectToServed();
        QVERIFY(socket);
        if (!sent.isEmpty()) {
            socket->write(sent);
            QVERIFY(socket->waitForBytesWritten(20000));
        }
        QVERIFY(socket->state() == QAbstractSocket::UnconnectedState || socket->waitForDisconnected(20000));
    }

    // A request has the idle time from its first byte to come whole, head and body: one that
    // trickles in a byte at a time is closed, and so is a stream of empty lines before a request line.
    void slowRequestsAreClosed_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("trickled");
        QTest::newRow("head") << QByteArray("GET /api/4/users/login HTTP/1.1\r\n") << QByteArray("X");
        QTest::newRow("empty lines") << QByteArray("\r\n") << QByteArray("\r\n");
        QTest::newRow("body") << "POST /api/4/tasks HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                                 "Authorization: " + basic(email, password) + "\r\nContent-Length: 100000\r\n\r\n{"
                              << QByteArray(" ");
    }
    void slowRequestsAreClosed()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, trickled);
        // The body's credentials are known to be right, so it is admitted at once.
        QCOMPARE(ask(QStringLiteral("127.0.0.1"), email, password).status, 200);
        m_served.service().setIdleTimeout(500);
        const auto restore = qScopeGuard([&] { m_served.service().setIdleTimeout(SyncService::defaultIdleTimeoutMs); });
        const auto socket = connectToServed();
        QVERIFY(socket);
        QSignalSpy closed(socket.get(), &QAbstractSocket::disconnected);
        socket->write(start);
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, socket.get(), [&socket, &trickled] { socket->write(trickled); });
        trickle.start(100);
        QVERIFY(closed.wait(20000));
    }

    // The store and the files SQLite keeps beside it are readable by their owner only, also when
    // an earlier run left them readable by others.
    void storeFilesAreTheOwnersOnly_data()
    {
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("new store") << false;
        QTest::newRow("files of an earlier run") << true;
    }
    void storeFilesAreTheOwnersOnly()
    {
        QFETCH(bool, leftOpen);
        const QString path = m_dir.filePath(QStringLiteral("private.sqlite"));
        const QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
        const auto remove = qScopeGuard([&] {
            for (const QString &file : files)
                QFile::remove(file);
        });
        SyncServiceStore earlier;
        if (leftOpen) {
            QVERIFY(earlier.open(path));
            for (const QString &file : files) {
                QVERIFY2(QFileInfo::exists(file), qPrintable(file));
                QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
            }
        }
        SyncServiceStore store;
        QVERIFY(store.open(path));
        store.setPasswordIterations(fastIterations);
        QVERIFY(store.createAccount(QStringLiteral("private@example.org"), password, intl));
        for (const QString &file : files) {
            struct stat info {};
            QVERIFY2(::stat(QFile::encodeName(file).constData(), &info) == 0, qPrintable(file));
            QCOMPARE(info.st_mode & 07777, mode_t(0600));
        }
    }

    // Admitted bodies are counted across the reads they arrive in, so that the next request on
    // the connection is found and checked too.
    void admittedBodiesAreCountedAcrossReads()
    {
        m_served.service().setMaxBodyBytes(1024 * 1024);
        const auto socket = connectToServed();
        QVERIFY(socket);
        const QByteArray authorization = "Authorization: " + basic(email, password) + "\r\n";
        const QByteArray big = "{\"uuid\":\"big\",\"title\":\"" + QByteArray(900 * 1024, 'x') + "\"}";
        socket->write("POST /api/4/tasks HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" + authorization
                      + "Content-Length: " + QByteArray::number(big.size()) + "\r\n\r\n" + big);
        QByteArray buffer;
        QCOMPARE(readAnswer(*socket, buffer).status, 200);
        socket->write("GET /api/4/users/info HTTP/1.1\r\nHost: localhost\r\n" + authorization + "\r\n");
        QCOMPARE(readAnswer(*socket, buffer).status, 200);
        socket->write("POST /api/4/tasks HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" + authorization
                      + "Content-Length: " + QByteArray::number(1024 * 1024 + 1) + "\r\n\r\n{");
        const Answer refused = readAnswer(*socket, buffer);
        m_served.service().setMaxBodyBytes(SyncService::defaultMaxBodyBytes);
        QCOMPARE(refused.status, 413);
        QCOMPARE(m_served.store().objectsOfKind(m_served.store().account(email)->uuid, QStringLiteral("tasks")).size(), size_t(1));
    }

    // The certificate the service makes is a leaf for its host names, not an authority, and
    // only its owner may read the key.
    void certificateIsALeafOfItsHostNames()
    {
        const QString certificatePath = m_dir.filePath(QStringLiteral("leaf.pem"));
        const QString keyPath = m_dir.filePath(QStringLiteral("leaf-key.pem"));
        QString error;
        QVERIFY2(makeServiceCertificate(certificatePath, keyPath, {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}, &error),
                 qPrintable(error));
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificatePath);
        QCOMPARE(certificates.size(), 1);
        bool sawConstraints = false;
        for (const QSslCertificateExtension &extension : certificates.first().extensions()) {
            if (extension.name() != QLatin1String("basicConstraints"))
                continue;
            sawConstraints = true;
            QVERIFY(extension.isCritical());
            QCOMPARE(extension.value().toMap().value(QStringLiteral("ca")).toBool(), false);
        }
        QVERIFY(sawConstraints);
        const auto names = certificates.first().subjectAlternativeNames();
        QCOMPARE(names.values(QSsl::DnsEntry), QStringList{QStringLiteral("localhost")});
        QCOMPARE(names.values(QSsl::IpAddressEntry), QStringList{QStringLiteral("127.0.0.1")});
        QCOMPARE(QFile::permissions(keyPath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void certificateNamesAreHostNamesOnly()
    {
        const QString certificatePath = m_dir.filePath(QStringLiteral("bad.pem"));
        QString error;
        QVERIFY(!makeServiceCertificate(certificatePath, m_dir.filePath(QStringLiteral("bad-key.pem")),
                                        {QStringLiteral("localhost\nbasicConstraints = CA:TRUE")}, &error));
        QVERIFY(error.contains(QStringLiteral("not a host name")));
        QVERIFY(!QFile::exists(certificatePath));
    }

    // The service keeps its certificate and key while they serve, so that clients trusting the
    // certificate file keep connecting across restarts; otherwise it makes new ones.
    void certificateIsKeptWhileItServes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("reused");
        const QStringList local{QStringLiteral("localhost")};
        QTest::newRow("as it was") << QString() << local << true;
        QTest::newRow("key readable by others") << QStringLiteral("open key") << local << true;
        QTest::newRow("another host name") << QString() << QStringList{QStringLiteral("localhost"), QStringLiteral("quorva.test")} << false;
        QTest::newRow("key of another certificate") << QStringLiteral("other key") << local << false;
        QTest::newRow("an authority") << QStringLiteral("authority") << local << false;
        QTest::newRow("no certificate") << QStringLiteral("remove") << local << false;
    }

    void certificateIsKeptWhileItServes()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        QFETCH(bool, reused);
        QTemporaryDir dir;
        const QString certificatePath = dir.filePath(QStringLiteral("cert.pem"));
        const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
        bool wasReused = true;
        QString error;
        QVERIFY2(serviceCertificate(certificatePath, keyPath, {QStringLiteral("localhost")}, &error, &wasReused), qPrintable(error));
        QVERIFY(!wasReused);
        if (change == QLatin1String("open key")) {
            QVERIFY(QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        } else if (change == QLatin1String("other key")) {
            QVERIFY(makeServiceCertificate(dir.filePath(QStringLiteral("c2.pem")), dir.filePath(QStringLiteral("k2.pem")),
                                           {QStringLiteral("localhost")}));
            QVERIFY(QFile::remove(keyPath));
            QVERIFY(QFile::copy(dir.filePath(QStringLiteral("k2.pem")), keyPath));
        } else if (change == QLatin1String("authority")) {
            // The default openssl configuration makes a certificate authority.
            QVERIFY(QFile::remove(certificatePath) && QFile::remove(keyPath));
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                           QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                           QStringLiteral("-days"), QStringLiteral("300"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                           QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost"), QStringLiteral("-keyout"),
                           keyPath, QStringLiteral("-out"), certificatePath});
            QVERIFY(openssl.waitForFinished(60000));
            QCOMPARE(openssl.exitCode(), 0);
            const auto made = QSslCertificate::fromPath(certificatePath);
            QCOMPARE(made.size(), 1);
            bool authority = false;
            for (const QSslCertificateExtension &extension : made.first().extensions())
                authority = authority || extension.value().toMap().value(QStringLiteral("ca")).toBool();
            QVERIFY(authority);
        } else if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(certificatePath));
        }
        QFile before(certificatePath);
        const QByteArray previous = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();

        QVERIFY2(serviceCertificate(certificatePath, keyPath, names, &error, &wasReused), qPrintable(error));
        QCOMPARE(wasReused, reused);
        QFile after(certificatePath);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll() == previous, reused);
        QCOMPARE(QFile::permissions(keyPath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificatePath);
        QCOMPARE(certificates.size(), 1);
        for (const QString &name : names)
            QVERIFY(certificates.first().subjectAlternativeNames().values(QSsl::DnsEntry).contains(name));
    }

    void multipartUploadIsServedBack()
    {
        const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"uuid\"\r\n\r\nau1\r\n"
                                "--XyZ\r\nContent-Disposition: form-data; name=\"N\"; filename=\"N.tmp\"\r\n"
                                "Content-Type: image/png\r\n\r\n\x01\x02\r\nbytes\r\n--XyZ--\r\n";
        const SyncService::Reply stored = m_service->answer(intl, "POST", QUrl(QStringLiteral("https://localhost/api/4/avatars")),
                                                            basic(email, password), "multipart/form-data; boundary=XyZ", body);
        QCOMPARE(stored.status, 200);
        const QString userId = m_store->account(email)->uuid;
        const SyncService::Reply served = send("GET", QStringLiteral("/api/4/avatars/") + userId);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, QByteArray("\x01\x02\r\nbytes"));
    }

    // A notice given to an account comes with the next pull, unread and of its type; the
    // client's read upload stamps it read under a higher number, which the next pull brings.
    void noticesAreHandedToTheAccount()
    {
        const QString uuid = m_store->addNotice(accountId(), QStringLiteral("Welcome"), QStringLiteral("Hello"));
        QVERIFY(!uuid.isEmpty());
        nlohmann::json page = parsed(send("GET", QStringLiteral("/api/4/pull?usn=%1").arg(boxes)));
        QCOMPARE(page["notices"].size(), size_t(1));
        const nlohmann::json notice = page["notices"][0];
        QCOMPARE(QString::fromStdString(notice["uuid"].get<std::string>()), uuid);
        QCOMPARE(notice["notice_type"].get<std::string>(), std::string("SYSTEM"));
        QCOMPARE(notice["title"].get<std::string>(), std::string("Welcome"));
        QCOMPARE(notice["usn"].get<quint64>(), boxes + 1);
        QVERIFY(!notice.contains("read") || notice["read"].is_null());

        const SyncService::Reply read =
            send("PUT", QStringLiteral("/api/4/notices/read"), {{"uuid", uuid.toStdString()}, {"usn", boxes + 1}});
        QCOMPARE(read.status, 200);
        page = parsed(send("GET", QStringLiteral("/api/4/pull?usn=%1").arg(boxes + 1)));
        QCOMPARE(page["notices"].size(), size_t(1));
        QVERIFY(page["notices"][0]["read"].is_number());
        QCOMPARE(page["notices"][0]["usn"].get<quint64>(), boxes + 2);
    }

    // An invitation answered by the client comes back with its answer, so the next pull does not
    // take the answer away again.
    void answeredInvitationsComeBackAnswered_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("result");
        QTest::newRow("accept") << QStringLiteral("pass") << QStringLiteral("PASS");
        QTest::newRow("reject") << QStringLiteral("reject") << QStringLiteral("REJECT");
    }

    void answeredInvitationsComeBackAnswered()
    {
        QFETCH(QString, action);
        QFETCH(QString, result);
        const QString uuid = m_store->addNotice(accountId(), QString(), QString(), QStringLiteral("INVITE"), QStringLiteral("Ann"));
        QVERIFY(!uuid.isEmpty());
        const SyncService::Reply answered =
            send("PUT", QStringLiteral("/api/4/notices/") + action, {{"uuid", uuid.toStdString()}, {"usn", boxes + 1}});
        QCOMPARE(answered.status, 200);
        const nlohmann::json page = parsed(send("GET", QStringLiteral("/api/4/pull?usn=%1").arg(boxes + 1)));
        QCOMPARE(page["notices"].size(), size_t(1));
        const nlohmann::json notice = page["notices"][0];
        QVERIFY(notice.contains("result") && notice["result"].is_string());
        QCOMPARE(QString::fromStdString(notice["result"].get<std::string>()), result);
    }

    void forcedAnswersAreUsedUp()
    {
        m_service->force(QStringLiteral("/api/4/pull"), 500, QStringLiteral("E5"), 2);
        for (int i = 0; i < 2; ++i) {
            const auto forced = m_service->takeForced(QStringLiteral("/api/4/pull"));
            QVERIFY(forced);
            QCOMPARE(forced->status, 500);
        }
        QVERIFY(!m_service->takeForced(QStringLiteral("/api/4/pull")));
        QVERIFY(!m_service->takeForced(QStringLiteral("/api/4/checkout")));
    }
};

QUORVA_TEST_MAIN(TestSyncService)
#include "tst_SyncService.moc"
