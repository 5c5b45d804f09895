#include "QuorvaTest.h"

#include "SyncService.h"

#include <QTemporaryDir>
#include <QUrlQuery>

namespace {
const QString intl = QString::fromLatin1(SyncService::international);
const QString cn = QString::fromLatin1(SyncService::mainlandChina);
const QString email = QStringLiteral("me@example.org");
const QString password = QStringLiteral("correct horse");

QByteArray basic(const QString &user, const QString &secret)
{
    return "Basic " + (user + QLatin1Char(':') + secret).toUtf8().toBase64();
}

nlohmann::json parsed(const SyncService::Reply &reply)
{
    return nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
}

QString codeOf(const SyncService::Reply &reply)
{
    const nlohmann::json body = parsed(reply);
    return body.is_object() && body.contains("code") ? QString::fromStdString(body["code"].get<std::string>()) : QString();
}
} // namespace

class TestSyncService : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SyncServiceStore> m_store;
    std::unique_ptr<SyncService> m_service;

    SyncService::Reply send(const QByteArray &method, const QString &path, const nlohmann::json &body = nullptr,
                            const QString &region = intl)
    {
        return m_service->answer(region, method, QUrl(QStringLiteral("https://localhost") + path), basic(email, password),
                                 body.is_null() ? QByteArray() : QByteArray("application/json"),
                                 body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_store = std::make_unique<SyncServiceStore>();
        QFile::remove(m_dir.filePath(QStringLiteral("s.sqlite")));
        QVERIFY(m_store->open(m_dir.filePath(QStringLiteral("s.sqlite"))));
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
        // Before each row: task "t1" (usn 1), tag "Home" (usn 2), goal "Run" (usn 3) exist, and the
        // deleted project "p0" (usn 4).
        row("create", "POST", "/api/4/tasks", R"({"uuid":"t2","title":"b"})", 200, "");
        row("create again", "POST", "/api/4/tasks", R"({"uuid":"t1","title":"a"})", 409, "E903");
        row("create without uuid", "POST", "/api/4/tasks", R"({"title":"a"})", 400, "E400");
        row("create, not JSON", "POST", "/api/4/tasks", "{", 400, "E400");
        row("tag name clash", "POST", "/api/4/tags", R"({"uuid":"g2","name":"home"})", 409, "E888");
        row("goal name clash", "POST", "/api/4/goals", R"({"uuid":"o2","title":"Run"})", 409, "E13003");
        row("update", "PUT", "/api/4/tasks/update", R"({"uuid":"t1","usn":1,"title":"c"})", 200, "");
        row("update behind", "PUT", "/api/4/tasks/update", R"({"uuid":"t1","usn":0,"title":"c"})", 409, "E906");
        row("update of an unknown task", "PUT", "/api/4/tasks/update", R"({"uuid":"zz","usn":0})", 404, "E080");
        row("update of an unknown tag creates", "PUT", "/api/4/tags/update", R"({"uuid":"g9","name":"Work"})", 200, "");
        row("complete", "PUT", "/api/4/tasks/complete", R"({"uuid":"t1","usn":1,"timestamp":5})", 200, "");
        row("complete an unknown task", "PUT", "/api/4/tasks/complete", R"({"uuid":"zz","usn":1})", 404, "E080");
        row("unknown state", "PUT", "/api/4/tasks/fly", R"({"uuid":"t1","usn":1})", 404, "E404");
        row("unknown kind", "POST", "/api/4/planets", R"({"uuid":"p"})", 404, "E404");
        row("find", "PUT", "/api/4/tasks/find", R"({"title":"a"})", 200, "");
        row("task of an unknown project", "POST", "/api/4/tasks", R"({"uuid":"t3","project":"nope"})", 400, "E08027");
        row("task of an unknown context", "PUT", "/api/4/tasks/update", R"({"uuid":"t1","usn":1,"context":"nope"})", 400, "E08028");
        row("task of a deleted project", "POST", "/api/4/tasks", R"({"uuid":"t3","project":"p0"})", 400, "E08027");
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
        const SyncService::Reply reply = m_service->answer(intl, method, QUrl(QStringLiteral("https://localhost") + path),
                                                           basic(email, password), "application/json", body.toUtf8());
        QCOMPARE(reply.status, status);
        QCOMPARE(codeOf(reply), code);
        if (status == 200 && !path.endsWith(QLatin1String("/find")))
            QCOMPARE(parsed(reply)["usn"].get<quint64>(), quint64(5));
        if (code == QLatin1String("E906") || code == QLatin1String("E903"))
            QCOMPARE(parsed(reply)["data"]["usn"].get<quint64>(), quint64(1));
    }

    void pullIsPagedBySequenceNumber_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("uuids");
        QTest::addColumn<quint64>("usn");
        QTest::newRow("first page") << QStringLiteral("/api/4/pull?usn=0&length=2") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << quint64(2);
        QTest::newRow("last page") << QStringLiteral("/api/4/pull?usn=2&length=2") << QStringList{QStringLiteral("c")} << quint64(3);
        QTest::newRow("nothing new") << QStringLiteral("/api/4/checkout?usn=3&length=1024") << QStringList() << quint64(3);
        QTest::newRow("bad length") << QStringLiteral("/api/4/checkout?usn=0&length=x") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << quint64(3);
    }

    void pullIsPagedBySequenceNumber()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, uuids);
        QFETCH(quint64, usn);
        for (const char *uuid : {"a", "b", "c"})
            QCOMPARE(send("POST", QStringLiteral("/api/4/tasks"), {{"uuid", uuid}}).status, 200);
        const SyncService::Reply reply = send("GET", path);
        QCOMPARE(reply.status, 200);
        const nlohmann::json page = parsed(reply);
        QStringList got;
        for (const auto &task : page.value("tasks", nlohmann::json::array()))
            got.append(QString::fromStdString(task["uuid"].get<std::string>()));
        QCOMPARE(got, uuids);
        QCOMPARE(page["usn"].get<quint64>(), usn);
        QCOMPARE(page["max_usn"].get<quint64>(), quint64(3));
        QVERIFY(page["goals"].is_array());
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
