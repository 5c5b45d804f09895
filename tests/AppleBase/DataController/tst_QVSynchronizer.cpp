#include "../Database/DatabaseTestFixture.h"
#include "LocalServiceFixture.h"

#include "QVAppDelegateInterface.h"
#include "QVEditMessagePost.h"
#include "QVKeys.h"
#include "QVOperation.h"
#include "QVPropertyList.h"
#include "QVSyncOperationUploader.h"
#include "QVSynchronizer.h"
#include "Task.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QUuid>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

using namespace DatabaseTest;
using namespace LocalServiceTest;
using nlohmann::json;

namespace {

std::vector<json> wires(const char *prefix, int count, const char *field)
{
    std::vector<json> bodies;
    bodies.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::string uuid = std::string(prefix) + "-" + std::to_string(i);
        bodies.push_back({{"uuid", uuid}, {field, uuid}});
    }
    return bodies;
}

// Acts on the end of a pass as the application does on 301: switch region and sync again.
class RegionSwitchingDelegate : public QVAppDelegateInterface
{
public:
    explicit RegionSwitchingDelegate(QVSynchronizer &sync) : m_sync(sync) {}
    void scheduleSingleTaskReminders(const std::shared_ptr<Task> &) override {}
    void updateSingleTaskReminders(const std::shared_ptr<Task> &) override {}
    void cancelSingleTaskReminders(const std::shared_ptr<Task> &) override {}
    void onSyncDone(const QVSyncResult &result) override
    {
        statuses << result.statusCode;
        if (result.statusCode == 301) {
            QVServerRegion::switchServer();
            QVServerRegion::saveSeverOption();
            QMetaObject::invokeMethod(&m_sync, [this] { m_sync.startSyncOperations(); }, Qt::QueuedConnection);
        }
    }
    QList<qint64> statuses;

private:
    QVSynchronizer &m_sync;
};

// An uploader that sends each operation as a harmless request and answers as told: by item id,
// a step ("next", "end", "pull", "stop": next after asking the pass to stop) or "refuse" (cannot
// be sent). "next" and "pull" take the operation off the log, as an upload does.
class ScriptedUploader : public QVSyncUploader
{
public:
    explicit ScriptedUploader(QVSynchronizer &sync) : m_sync(sync) {}
    QHash<QString, QString> script;
    QStringList sent;
    int passes = 0;

    void beginPass(QVSyncPass &) override { ++passes; }
    bool sendOperation(QVSyncPass &, const QVOperation &operation, bool waitUntilDone) override
    {
        if (script.value(operation.uuid()) == QLatin1String("refuse"))
            return false;
        sent << operation.uuid();
        QVHttpClient::sharedInstance()->startRequestQVOperation(QVariant::fromValue(operation), HttpGET,
                                                                QStringLiteral("/api/4/users/info"), json(),
                                                                waitUntilDone);
        return true;
    }
    QVUploadStep handleReply(QVSyncPass &pass, const QVOperation &operation, const QVHttpRequestOperationPtr &) override
    {
        const QString what = script.value(operation.uuid(), QStringLiteral("next"));
        if (what == QLatin1String("end")) {
            pass.passResult().statusCode = 499;
            return QVUploadStep::EndPass;
        }
        QVOperation::removeOpLog(operation);
        if (what == QLatin1String("stop"))
            m_sync.setForceStopSyncFlag(true);
        return what == QLatin1String("pull") ? QVUploadStep::PullThenNext : QVUploadStep::Next;
    }

private:
    QVSynchronizer &m_sync;
};

// The uploader the engine installs, which signs out (closes the store) when told, as soon as an
// upload has gone out: its answer then comes to a closed store.
class SigningOutUploader : public QVSyncOperationUploader
{
public:
    bool signOut = false;
    bool sendOperation(QVSyncPass &pass, const QVOperation &operation, bool waitUntilDone) override
    {
        const bool sent = QVSyncOperationUploader::sendOperation(pass, operation, waitUntilDone);
        if (sent && signOut) {
            QVDatabase::replaceCurrent(nullptr);
            SQLiteManager::sharedInstance().closeDatabase();
        }
        return sent;
    }
};

} // namespace

class TestQVSynchronizer : public QObject
{
    Q_OBJECT

    LocalService m_service;
    QString m_path;
    QString m_accountId;

    QStringList rows(const QString &sql) const { return queryPlain(m_path, sql); }
    static quint64 cursor()
    {
        return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo)->unsignedIntegerForKey(QVKeyLocalMaxUSN);
    }
    void seed(const char *kind, int count, const char *field = "title")
    {
        m_service.store().addObjects(m_accountId, QString::fromLatin1(kind), wires(kind, count, field));
    }
    // A local change still waiting for the upload.
    void pendingTask()
    {
        auto task = std::make_shared<Task>();
        task->setUuid(QStringLiteral("local-1"));
        task->setTitle(QStringLiteral("mine"));
        QVERIFY(QVDatabase::current()->dbTask().save(task, false));
        QVERIFY(QVOperation::appendOpOfTask(*task, OpTypeCreate));
    }
    QStringList pending() const { return rows(QStringLiteral("select zitemtype, zitemid from ZOperationLogs")); }
    // A new title for the pending task, queued as an update.
    static void retitle(const QString &title)
    {
        const TaskPtr task = QVDatabase::current()->dbTask().findById(QStringLiteral("local-1"), QString());
        QVERIFY(task);
        task->setTitle(title);
        QVERIFY(QVDatabase::current()->dbTask().save(task, false));
        QVERIFY(QVOperation::appendOpOfTask(*task, OpTypeUpdate));
    }
    // The store in write-ahead mode, as a killed program leaves it: every frame in the -wal, none
    // written back into the file.
    void keepEveryFrameInTheWal()
    {
        execPlain(m_path, QStringLiteral("pragma journal_mode = wal"));
        sqlite3 *handle = SQLiteManager::sharedInstance().db()->getHandle();
        QCOMPARE(sqlite3_wal_autocheckpoint(handle, 0), SQLITE_OK);
        QCOMPARE(sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    }
    // Closes the store, overwrites 64 bytes of the -wal frame that starts at `frame` (SQLite then
    // drops it and every frame after it) and opens the store again with the sync information read
    // from its file.
    void damageWalFrameAndReopen(qint64 frame)
    {
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        QFile file(m_path + QStringLiteral("-wal"));
        QVERIFY(file.size() > frame);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(frame + 24 + 100));
        QCOMPARE(file.write(QByteArray(64, '\x5a')), qint64(64));
        file.close();
        QVERIFY(InitDB());
        QVPropertyList::sharedInstanceReset();
    }

    // One pass, with the answer of every upload lost when `lose` (the service applies them, the
    // pass ends without a reply) or received.
    static void passLosingTheAnswers(QVSynchronizer &sync, QVSyncOperationUploader &uploader, bool lose)
    {
        uploader.setAnswerLoss([lose](const QVOperation &) { return lose; });
        const qint64 status = runPass(sync);
        uploader.setAnswerLoss({});
        QCOMPARE(status, lose ? 0 : 200);
    }
    std::optional<SyncServiceStore::Object> servedTask()
    {
        return m_service.store().object(m_accountId, QStringLiteral("tasks"), QStringLiteral("local-1"), QString());
    }
    QString servedTitle()
    {
        const json title = servedField(m_service, m_accountId, QStringLiteral("tasks"), QStringLiteral("local-1"), "title");
        return title.is_string() ? QString::fromStdString(title.get<std::string>()) : QString();
    }
    // Two passes, after which the service and the store hold the task under `title` at one
    // sequence number, and nothing is queued.
    void endEqual(QVSynchronizer &sync, const QString &title)
    {
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(runPass(sync), 200);
        const std::optional<SyncServiceStore::Object> served = servedTask();
        QVERIFY(served);
        const TaskPtr stored = QVDatabase::current()->dbTask().findById(QStringLiteral("local-1"), QString());
        QVERIFY(stored);
        QCOMPARE(servedTitle(), title);
        QCOMPARE(stored->title(), title);
        QCOMPARE(stored->serialNo(), served->usn);
        QVERIFY(pending().isEmpty());
    }
    // The store's files, copied into `folder` while the store is closed.
    void copyStoreTo(const QString &folder)
    {
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            if (QFileInfo::exists(m_path + suffix))
                QVERIFY(QFile::copy(m_path + suffix, folder + QStringLiteral("/store") + suffix));
        }
        QVERIFY(InitDB());
    }
    // The store's files put back from `folder`, then opened again with the sync information read
    // from its file (which keeps what it had).
    void putBackAndReopen(const QString &folder)
    {
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(m_path + suffix);
            if (QFileInfo::exists(folder + QStringLiteral("/store") + suffix))
                QVERIFY(QFile::copy(folder + QStringLiteral("/store") + suffix, m_path + suffix));
        }
        QVERIFY(InitDB());
        QVPropertyList::sharedInstanceReset();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    void init()
    {
        restartLog();
        resetClientState();
        m_service.service().clearForced();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        QVPropertyList::sharedInstanceReset();
        m_accountId = signInNewAccount(m_service);
        QVERIFY(!m_accountId.isEmpty());
    }
    void cleanup()
    {
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.setObject(m_service.hostOf(SyncService::international), QVKeyAPIHostInternational);
        defaults.removeObjectForKey(QVKeyHttpMaxReplyBytes);
        QVEditMessagePost::setAppDelegate(nullptr);
        UnInitQuorvaLog();
    }

    // A pull of several pages stores every object, leaves the cursor at the server's maximum and
    // reports the kinds of every page, not only of the last.
    void pullOverPages()
    {
        seed("projects", 1024, "name");
        seed("tasks", 1100);
        QVSynchronizer sync;
        QSignalSpy states(&sync, &QVSynchronizer::syncStateChanged);
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(rows(QStringLiteral("select count(*) from ZPROJECT")), QStringList{"1024"});
        QCOMPARE(rows(QStringLiteral("select count(*) from ZTASK")), QStringList{"1100"});
        QCOMPARE(cursor(), quint64(2124));
        QVERIFY(sync.syncResult().projectsUpdated);
        QVERIFY(sync.syncResult().tasksUpdated);
        QVERIFY(sync.syncResult().hasUpdateFromSync());
        QCOMPARE(sync.syncResult().maxUsn, quint64(2124));
        QCOMPARE(sync.syncState(), 2);
        QCOMPARE(states.size(), 2);
        QVERIFY(logLines().join('\n').contains(QStringLiteral("pulling from usn:2048")));
    }

    // Any reply to a pull other than 200 ends the pass with that status: nothing applied, the
    // cursor and the pending changes as they were.
    void nonSuccessPullEndsPass_data()
    {
        QTest::addColumn<int>("status");
        for (int status : {400, 401, 404, 409, 426, 500, 503})
            QTest::addRow("%d", status) << status;
    }
    void nonSuccessPullEndsPass()
    {
        QFETCH(int, status);
        seed("tasks", 3);
        pendingTask();
        m_service.service().force(QStringLiteral("/api/4/pull"), status, QStringLiteral("E%1").arg(status), 1);
        QVSynchronizer sync;
        QCOMPARE(runPass(sync), status);
        QCOMPARE(cursor(), quint64(0));
        QCOMPARE(rows(QStringLiteral("select zuuid from ZTASK")), QStringList{QStringLiteral("local-1")});
        QCOMPARE(pending(), QStringList{QStringLiteral("50|local-1")});
        QVERIFY(!sync.isSyncing());
        // The next pass is not blocked by the failed one.
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(cursor(), quint64(3));
    }

    // A refusal for a limit names how long to wait ("Retry-After" in seconds, an hour at most);
    // the pass's result carries it, and nothing for any other refusal.
    void refusalForALimitNamesTheWait_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("retryAfter");   // sent; 0: none
        QTest::addColumn<int>("kept");
        QTest::newRow("429") << 429 << 30 << 30;
        QTest::newRow("503") << 503 << 1 << 1;
        QTest::newRow("429 without a time") << 429 << 0 << 0;
        QTest::newRow("429 for a day") << 429 << 86400 << 3600;
        QTest::newRow("500") << 500 << 30 << 0;
    }
    void refusalForALimitNamesTheWait()
    {
        QFETCH(int, status);
        QFETCH(int, retryAfter);
        QFETCH(int, kept);
        SyncService::Reply refusal{status, R"({"code":"E429"})", "application/json"};
        refusal.retryAfterSeconds = retryAfter;
        m_service.service().respond(QStringLiteral("/api/4/pull"), refusal, QByteArray(), 1);
        QVSynchronizer sync;
        QCOMPARE(runPass(sync), status);
        QCOMPARE(sync.syncResult().retryAfterSeconds, kept);
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(sync.syncResult().retryAfterSeconds, 0);
    }

    // The cursor follows the page's "usn", never beyond "max_usn", and never goes down.
    void cursorOfAPage_data()
    {
        QTest::addColumn<quint64>("storedCursor");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<quint64>("cursorAfter");
        QTest::newRow("usn above max_usn") << quint64(0) << QByteArray(R"({"goals":[],"usn":500,"max_usn":400})")
                                           << quint64(400);
        QTest::newRow("stored cursor above max_usn") << quint64(1000) << QByteArray(R"({"goals":[],"usn":5,"max_usn":5})")
                                                     << quint64(1000);
        QTest::newRow("no max_usn") << quint64(7) << QByteArray(R"({"goals":[],"usn":9})") << quint64(7);
        QTest::newRow("a number too big for a signed field")
            << quint64(0) << QByteArray(R"({"goals":[],"usn":18446744073709551615,"max_usn":18446744073709551615})")
            << quint64(18446744073709551615ULL);
    }
    void cursorOfAPage()
    {
        QFETCH(quint64, storedCursor);
        QFETCH(QByteArray, body);
        QFETCH(quint64, cursorAfter);
        QVSynchronizer sync;
        if (storedCursor)
            sync.updateLocalUSNWithResponseUSN(storedCursor);
        m_service.service().respond(QStringLiteral("/api/4/pull"), SyncService::Reply{200, body, "application/json"},
                                    QByteArray(), 1);
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(cursor(), cursorAfter);
    }

    // Replies no sound server sends end the pass with an error; nothing stored is lost, the
    // cursor stays, no credentials leave for another host.
    void hostileReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("redirect");
        QTest::addColumn<qint64>("expected");
        const QByteArray page = R"({"goals":[],"tasks":[{"uuid":"local-1","title":"server"}],"usn":1,"max_usn":1})";
        QTest::newRow("invalid UTF-8") << 200 << QByteArray(page).replace("server", "\xc3\x28\xff") << false
                                       << QVSyncStatusBadReply;
        QTest::newRow("truncated body") << 200 << page.left(page.size() / 2) << false << QVSyncStatusBadReply;
        QTest::newRow("not an object") << 200 << QByteArray("[1,2,3]") << false << QVSyncStatusBadReply;
        QTest::newRow("empty body") << 200 << QByteArray() << false << QVSyncStatusBadReply;
        QByteArray huge = R"({"goals":[],"usn":100000,"max_usn":100000,"tasks":[)";
        for (int i = 0; i < 100000; ++i)
            huge += (i ? ",{\"uuid\":\"h" : "{\"uuid\":\"h") + QByteArray::number(i) + "\"}";
        huge += "]}";
        QTest::newRow("a page of 100,000 objects") << 200 << huge << false << QVSyncStatusBadReply;
        QTest::newRow("usn of the wrong type")
            << 200 << QByteArray(R"({"goals":[],"tasks":[],"usn":"5","max_usn":9})") << false << QVSyncStatusPullStalled;
        QTest::newRow("a page that does not move the cursor")
            << 200 << QByteArray(R"({"goals":[],"usn":0,"max_usn":9})") << false << QVSyncStatusPullStalled;
        QTest::newRow("redirect to another host") << 302 << QByteArray() << true << qint64(302);
    }
    void hostileReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, redirect);
        QFETCH(qint64, expected);
        pendingTask();
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress::LocalHost));
        const QByteArray location =
            redirect ? QByteArray("https://127.0.0.1:") + QByteArray::number(elsewhere.serverPort()) + "/api/4/pull" : QByteArray();
        m_service.service().respond(QStringLiteral("/api/4/pull"), SyncService::Reply{status, body, "application/json"},
                                    location, 1);
        QVSynchronizer sync;
        QCOMPARE(runPass(sync), expected);
        QCOMPARE(cursor(), quint64(0));
        QCOMPARE(rows(QStringLiteral("select zuuid, ztitle from ZTASK")), QStringList{QStringLiteral("local-1|mine")});
        QCOMPARE(pending(), QStringList{QStringLiteral("50|local-1")});
        QVERIFY(!elsewhere.hasPendingConnections());
        QVERIFY(!elsewhere.waitForNewConnection(0));
    }

    // When objects of a page cannot be stored, the cursor stays and the pass ends with an error;
    // the next pass brings the page again.
    void storageFailureKeepsCursor()
    {
        seed("tasks", 5);
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on ZTASK when new.zuuid='tasks-3' "
                                         "begin select raise(abort, 'disk full'); end"));
        QVSynchronizer sync;
        QCOMPARE(runPass(sync), QVSyncStatusStoreFailed);
        QCOMPARE(cursor(), quint64(0));
        execPlain(m_path, QStringLiteral("drop trigger refuse"));
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(cursor(), quint64(5));
        QCOMPARE(rows(QStringLiteral("select count(*) from ZTASK")), QStringList{"5"});
    }

    // A stop request is honoured between pages: after the reply in flight, no further request.
    void forceStopBetweenPages()
    {
        seed("tasks", 2100);
        QVSynchronizer sync;
        QSignalSpy done(&sync, &QVSynchronizer::syncDone);
        sync.startSyncOperations();
        sync.startSyncOperations();   // a pass runs: nothing new starts
        sync.setForceStopSyncFlag(true);
        QVERIFY(done.wait(60000));
        QCOMPARE(done.size(), 1);
        QCOMPARE(cursor(), quint64(1024));
        QVERIFY(!sync.forceStopSyncFlag());
        QVERIFY(logLines().join('\n').contains(QStringLiteral("Force Quit")));
        QCOMPARE(QVSynchronizer::lastSyncID(), QVSynchronizer::currentSyncID());
    }

    // Signed out, and another store opened (a new sign-in) while the pull's reply was on its way:
    // the reply is applied neither to the new store nor to its cursor.
    void replyAfterTheStoreChangedIsNotApplied()
    {
        seed("tasks", 10);
        QVSynchronizer sync;
        QSignalSpy done(&sync, &QVSynchronizer::syncDone);
        sync.startSyncOperations();
        const QString other = openFreshDatabase();
        QVERIFY(!other.isEmpty());
        QVPropertyList::sharedInstanceReset();
        QVERIFY(done.wait(60000));
        QCOMPARE(queryPlain(other, QStringLiteral("select count(*) from ZTASK")), QStringList{"0"});
        QCOMPARE(cursor(), quint64(0));
        QCOMPARE(rows(QStringLiteral("select count(*) from ZTASK")), QStringList{"0"});
        QVERIFY(!sync.isSyncing());
    }

    // The account lives in the other region: the service answers 301, the application switches
    // region and syncs again, and the second pass reaches the right service.
    void movedRegionSwitchesAndRetries()
    {
        const QString email = QStringLiteral("moved-%1@example.org").arg(QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(m_service.store().createAccount(email, password, QString::fromLatin1(SyncService::mainlandChina)));
        m_service.store().addObjects(m_service.store().account(email)->uuid, QStringLiteral("tasks"),
                                     wires("tasks", 2, "title"));
        storeAccount(email, password);
        QVSynchronizer sync;
        RegionSwitchingDelegate delegate(sync);
        QVEditMessagePost::setAppDelegate(&delegate);
        QSignalSpy done(&sync, &QVSynchronizer::syncDone);
        sync.startSyncOperations();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 60000);
        QCOMPARE(delegate.statuses, (QList<qint64>{301, 200}));
        QVERIFY(QVServerRegion::isCurrentServerMainlandChina());
        QCOMPARE(rows(QStringLiteral("select count(*) from ZTASK")), QStringList{"2"});
    }

    // The upload takes the log one operation at a time, drops what cannot be sent and follows
    // the uploader's answer to each reply.
    void uploadLoop_data()
    {
        QTest::addColumn<QStringList>("script");   // "item id=answer"
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("pendingAfter");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<int>("pulls");
        QTest::newRow("all sent") << QStringList() << QStringList{"a", "b", "c"} << QStringList() << qint64(200) << 1;
        QTest::newRow("one cannot be sent") << QStringList{"b=refuse"} << QStringList{"a", "c"} << QStringList()
                                            << qint64(200) << 1;
        QTest::newRow("a reply ends the pass") << QStringList{"b=end"} << QStringList{"a", "b"}
                                               << QStringList{"50|b", "50|c", "220|list", "999|unknown"} << qint64(499) << 1;
        QTest::newRow("a reply asks for a pull") << QStringList{"a=pull"} << QStringList{"a", "b", "c"} << QStringList()
                                                 << qint64(200) << 2;
        QTest::newRow("stop requested during the upload") << QStringList{"a=stop"} << QStringList{"a"}
                                                           << QStringList{"50|b", "50|c", "220|list", "999|unknown"} << qint64(200) << 1;
    }
    void uploadLoop()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, pendingAfter);
        QFETCH(qint64, status);
        QFETCH(int, pulls);
        for (const QString uuid : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            auto task = std::make_shared<Task>();
            task->setUuid(uuid);
            QVERIFY(QVOperation::appendOpOfTask(*task, OpTypeUpdate));
        }
        // Operations that can never be sent go without a request.
        QVERIFY(QVOperation::appendOpLog(QVOperation(OpTypeUpdate, ItemTypeAudioList, QStringLiteral("list"))));
        QVERIFY(QVOperation::appendOpLog(QVOperation(OpTypeUpdate, 999, QStringLiteral("unknown"))));
        QVSynchronizer sync;
        auto uploader = std::make_shared<ScriptedUploader>(sync);
        for (const QString &line : script)
            uploader->script.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        sync.setUploader(uploader);
        restartLog();
        QCOMPARE(runPass(sync), status);
        QCOMPARE(uploader->sent, sent);
        QCOMPARE(uploader->passes, 1);
        QCOMPARE(pending(), pendingAfter);
        QCOMPARE(logLines().filter(QStringLiteral("pulling from usn")).size(), pulls);
        QVERIFY(!sync.isSyncing());
    }

    // The first download fills an empty store over pages; a later failure keeps what came.
    void firstDownload()
    {
        seed("tasks", 5000);
        QVSynchronizer sync;
        QVERIFY(!sync.everDownloadData());
        QVERIFY(sync.downloadInitialData());
        QCOMPARE(sync.syncState(), 2);
        QCOMPARE(sync.syncResult().statusCode, 200);
        QCOMPARE(sync.syncResult().maxUsn, quint64(5000));
        QCOMPARE(rows(QStringLiteral("select count(*) from ZTASK")), QStringList{"5000"});
        QVERIFY(sync.everDownloadData());
        QVERIFY(!sync.isSyncing());
        QVERIFY(logLines().join('\n').contains(QStringLiteral("total=1024, updated=1024")));
    }

    void firstDownloadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("500") << 500 << QByteArray("{}") << qint64(500);
        QTest::newRow("401") << 401 << QByteArray(R"({"code":"E1001"})") << qint64(401);
        QTest::newRow("truncated") << 200 << QByteArray(R"({"goals":[],"usn":)") << QVSyncStatusBadReply;
        QTest::newRow("stalled") << 200 << QByteArray(R"({"goals":[],"usn":0,"max_usn":5000})") << QVSyncStatusPullStalled;
        // Asked to stop (the program quits): no further page is asked for.
        QTest::newRow("stopped") << 0 << QByteArray() << qint64(0);
    }
    void firstDownloadFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, expected);
        seed("tasks", 1030);
        // The first page comes; the second is broken.
        QVSynchronizer sync;
        QVERIFY(sync.pullOfCheckout().statusCode == 200);
        if (status == 0)
            sync.setForceStopSyncFlag(true);
        else
            m_service.service().respond(QStringLiteral("/api/4/checkout"), SyncService::Reply{status, body, "application/json"},
                                        QByteArray(), -1);
        QVERIFY(!sync.checkout());
        QVERIFY(!sync.forceStopSyncFlag());
        QCOMPARE(sync.syncState(), 3);
        QCOMPARE(sync.syncResult().statusCode, expected);
        QCOMPARE(cursor(), quint64(1024));
        QCOMPARE(rows(QStringLiteral("select count(*) from ZTASK")), QStringList{"1024"});
    }

    // The pages of a first download share transactions, but a kill at any page leaves no cursor
    // ahead of the rows that survive it. At every page request (the download waiting for the
    // answer) the files are copied as a kill would leave them: the database with its journal,
    // which the copy's opening rolls back, and the sync information. A download stopped after its
    // third page keeps the three pages and their cursor.
    void firstDownloadNeverRaisesCursorAheadOfRows()
    {
        seed("tasks", 4 * 1024 + 10);
        const QTemporaryDir snapshots;
        QVERIFY(snapshots.isValid());
        const QString syncInfo = QDir::current().filePath(QVPropertyList::filePathForType(QVPropertyListTypeSyncInfo));
        QStringList taken;
        QVSynchronizer sync;
        m_service.service().setAnswerObserver([&](const QByteArray &, const QString &path, int) {
            if (!path.startsWith(QLatin1String("/api/4/checkout")))
                return;
            const QString folder = snapshots.filePath(QString::number(taken.size()));
            QDir().mkpath(folder);
            for (const QString &file : {m_path, m_path + QStringLiteral("-journal"), syncInfo}) {
                if (QFile::exists(file))
                    QFile::copy(file, QDir(folder).filePath(QFileInfo(file).fileName()));
            }
            taken << folder;
            if (taken.size() == 3)
                sync.setForceStopSyncFlag(true);
        });
        const bool downloaded = sync.checkout();
        m_service.service().setAnswerObserver({});
        QVERIFY(!downloaded);
        QCOMPARE(sync.syncResult().statusCode, 0);
        QCOMPARE(taken.size(), 3);
        for (const QString &folder : std::as_const(taken)) {
            const QString infoCopy = QDir(folder).filePath(QFileInfo(syncInfo).fileName());
            const std::optional<QVariantMap> info =
                QFile::exists(infoCopy) ? QVPropertyList::readFile(infoCopy) : std::optional(QVariantMap());
            QVERIFY(info);
            const quint64 killedCursor = info->value(QVKeyLocalMaxUSN).toULongLong();
            SQLite::Database copy(QFile::encodeName(QDir(folder).filePath(QStringLiteral("Quorva.sqlite"))).toStdString(),
                                  SQLite::OPEN_READWRITE);
            const quint64 killedRows = quint64(copy.execAndGet("select count(*) from ZTASK").getInt64());
            QVERIFY2(killedCursor <= killedRows, qPrintable(QStringLiteral("%1: cursor %2, rows %3")
                                                                .arg(folder, QString::number(killedCursor),
                                                                     QString::number(killedRows))));
        }
        QCOMPARE(cursor(), quint64(3 * 1024));
        QCOMPARE(rows(QStringLiteral("select count(*) from ZTASK")), QStringList{"3072"});
    }

    // A pass or first download that gets no reply says why: a refused connection, or a page past
    // the size limit, of which nothing is stored.
    void unansweredPassTellsWhy_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("checkout");
        QTest::addColumn<int>("reason");
        for (const bool checkout : {false, true}) {
            const char *road = checkout ? "first download" : "pass";
            QTest::addRow("%s, refused", road) << QStringLiteral("refused") << checkout << int(QVNoReply::ConnectionRefused);
            QTest::addRow("%s, page too large", road) << QStringLiteral("large") << checkout << int(QVNoReply::TooLarge);
        }
    }
    void unansweredPassTellsWhy()
    {
        QFETCH(QString, cause);
        QFETCH(bool, checkout);
        QFETCH(int, reason);
        seed("tasks", 10);
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        if (cause == QLatin1String("refused")) {
            pointAtClosedPort();
        } else {
            defaults.setObject(200, QVKeyHttpMaxReplyBytes);
        }
        QVSynchronizer sync;
        if (checkout)
            QVERIFY(!sync.checkout());
        else
            QCOMPARE(runPass(sync), 0);
        QCOMPARE(sync.syncResult().statusCode, 0);
        QCOMPARE(int(sync.syncResult().noReply), reason);
        QCOMPARE(cursor(), quint64(0));
        QCOMPARE(rows(QStringLiteral("select count(*) from ZTASK")), QStringList{"0"});
    }

    // A store in write-ahead mode loses its last committed writes after they were synced: the
    // program killed just after a task was added and uploaded (the cursor raised past it), then a
    // damaged frame of the -wal, which SQLite drops with every frame after it. The store's copy of
    // the cursor went with them: the next pass pulls again from there and brings the task back.
    void droppedWritesArePulledAgain()
    {
        seed("tasks", 3);
        keepEveryFrameInTheWal();
        QVSynchronizer sync;
        sync.setUploader(std::make_shared<QVSyncOperationUploader>());
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(cursor(), quint64(3));
        const QString wal = m_path + QStringLiteral("-wal");
        const qint64 synced = QFileInfo(wal).size();
        QVERIFY(synced > 32);

        pendingTask();
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(cursor(), quint64(4));   // the service gave the task usn 4
        QVERIFY(pending().isEmpty());

        // The first frame written after the first pass damaged. The next start: the task is gone
        // from the store, the sync information still past it.
        damageWalFrameAndReopen(synced);
        QVERIFY(!QVDatabase::current()->dbTask().findById(QStringLiteral("local-1"), QString()));
        QCOMPARE(cursor(), quint64(4));
        restartLog();
        QCOMPARE(runPass(sync), 200);
        const TaskPtr back = QVDatabase::current()->dbTask().findById(QStringLiteral("local-1"), QString());
        QVERIFY(back);
        QCOMPARE(back->title(), QStringLiteral("mine"));
        QCOMPARE(cursor(), quint64(4));
        const QStringList said = logLines().filter(QStringLiteral("the store lost writes"));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("back to usn:3")), qPrintable(said.first()));
        QVERIFY(logLines().join('\n').contains(QStringLiteral("pulling from usn:3")));
    }

    // After the store lost writes, the log numbers the next operation as it numbered the lost one:
    // an edit of the same object then is not the answer of the upload sent before, whether that
    // upload was answered or its answer was lost too. The service's version, there first, wins
    // whole on both sides, and nothing stays queued.
    void editAfterLostWritesIsNotTakenForTheAnsweredUpload_data()
    {
        QTest::addColumn<bool>("answerLost");
        QTest::addColumn<bool>("copyPutBack");
        for (const bool lost : {false, true}) {
            for (const bool copy : {false, true})
                QTest::addRow("%s, %s", lost ? "answer lost" : "answered", copy ? "copy put back" : "damaged frame")
                    << lost << copy;
        }
    }
    void editAfterLostWritesIsNotTakenForTheAnsweredUpload()
    {
        QFETCH(bool, answerLost);
        QFETCH(bool, copyPutBack);
        if (!copyPutBack)
            keepEveryFrameInTheWal();
        QVSynchronizer sync;
        const auto uploader = std::make_shared<QVSyncOperationUploader>();
        sync.setUploader(uploader);
        pendingTask();
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(cursor(), quint64(1));
        const qint64 synced = QFileInfo(m_path + QStringLiteral("-wal")).size();
        QTemporaryDir copy;
        if (copyPutBack)
            copyStoreTo(copy.path());
        retitle(QStringLiteral("v2"));
        passLosingTheAnswers(sync, *uploader, answerLost);
        QCOMPARE(cursor(), quint64(answerLost ? 1 : 2));
        QCOMPARE(servedTitle(), QStringLiteral("v2"));

        if (copyPutBack)
            putBackAndReopen(copy.path());
        else
            damageWalFrameAndReopen(synced);
        QCOMPARE(QVDatabase::current()->dbTask().findById(QStringLiteral("local-1"), QString())->title(),
                 QStringLiteral("mine"));
        retitle(QStringLiteral("v3"));
        endEqual(sync, QStringLiteral("v2"));
    }

    // A table of synced objects that the opening made anew (a store of an older version, or one
    // that lost it) is filled again by the next pass, a pull from the start, with no first
    // download at sign-in and no failing statement at the opening.
    // An edit queued after an upload whose answer was lost outlasts it too: the pulled copy of that
    // upload is still taken as its answer, and the edit goes out.
    void tableMadeAnewIsPulledAgain_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("editAfterLostAnswer");
        QTest::newRow("boxes") << QStringLiteral("ZBOX") << false;
        QTest::newRow("tasks") << QStringLiteral("ZTASK") << false;
        QTest::newRow("boxes, an edit queued after a lost answer") << QStringLiteral("ZBOX") << true;
        QTest::newRow("tags, an edit queued after a lost answer") << QStringLiteral("ZTAG") << true;
    }
    void tableMadeAnewIsPulledAgain()
    {
        QFETCH(QString, table);
        QFETCH(bool, editAfterLostAnswer);
        seed("boxes", 4);
        seed("tasks", 5);
        QVSynchronizer sync;
        const auto uploader = std::make_shared<QVSyncOperationUploader>();
        sync.setUploader(uploader);
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(cursor(), quint64(9));
        quint64 served = 9;
        if (editAfterLostAnswer) {
            pendingTask();
            QCOMPARE(runPass(sync), 200);
            retitle(QStringLiteral("v2"));
            passLosingTheAnswers(sync, *uploader, true);
            retitle(QStringLiteral("v3"));
            served = 12;
        }
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        execPlain(m_path, QStringLiteral("drop table %1").arg(table));

        restartLog();
        QVERIFY(InitDB());
        QVERIFY(sync.everDownloadData());
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(rows(QStringLiteral("select count(*) from ZBOX")), QStringList{"4"});
        QCOMPARE(rows(QStringLiteral("select count(*) from ZTASK where zuuid like 'tasks-%'")), QStringList{"5"});
        QCOMPARE(cursor(), served);
        if (editAfterLostAnswer) {
            QCOMPARE(servedTitle(), QStringLiteral("v3"));
            QCOMPARE(QVDatabase::current()->dbTask().findById(QStringLiteral("local-1"), QString())->title(),
                     QStringLiteral("v3"));
            QVERIFY(pending().isEmpty());
        }
        QVERIFY(logLines().join('\n').contains(QStringLiteral("pulling from usn:0")));
        const QStringList failed = logLines().filter(QStringLiteral("[ERROR]"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join('\n')));
    }

    // The upload of "v2" went out and the service took it, but its answer was never applied, and
    // the store then went through what the row names; "v3" was queued after it. The record of the
    // upload still names it: the pulled "v2" is taken as its answer, and "v3" goes out.
    void editAfterAnUnappliedAnswerGoesOut_data()
    {
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("signed out while the answer was on its way") << true;
        QTest::newRow("record and log of the version before tokens") << false;
    }
    void editAfterAnUnappliedAnswerGoesOut()
    {
        QFETCH(bool, signedOut);
        QVSynchronizer sync;
        const auto uploader = std::make_shared<SigningOutUploader>();
        sync.setUploader(uploader);
        pendingTask();
        QCOMPARE(runPass(sync), 200);
        retitle(QStringLiteral("v2"));
        if (signedOut) {
            uploader->signOut = true;
            runPass(sync);
            uploader->signOut = false;
            QVERIFY(!QVDatabase::current());
        } else {
            // The version before wrote no token into the log's rows nor into the record.
            passLosingTheAnswers(sync, *uploader, true);
            retitle(QStringLiteral("v3"));
            QVDatabase::replaceCurrent(nullptr);
            SQLiteManager::sharedInstance().closeDatabase();
            execPlain(m_path, QStringLiteral("alter table ZOperationLogs drop column ZTOKEN"));
            const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
            json record = json::parse(syncInfo->stringForKey(QVKeyUploadAwaitingAnswer).toStdString());
            QVERIFY(record["operation"].erase("token") == 1);
            syncInfo->setString(QString::fromStdString(record.dump()), QVKeyUploadAwaitingAnswer);
            QVERIFY(syncInfo->synchronize());
        }
        QCOMPARE(servedTitle(), QStringLiteral("v2"));
        QVERIFY(InitDB());
        QVPropertyList::sharedInstanceReset();
        if (signedOut)
            retitle(QStringLiteral("v3"));
        endEqual(sync, QStringLiteral("v3"));
    }

    // An upload whose record cannot be written (here its row's token) is not sent unrecorded: the
    // pass ends and the operation waits for the next one.
    void uploadThatCannotBeRecordedWaits()
    {
        QVSynchronizer sync;
        sync.setUploader(std::make_shared<QVSyncOperationUploader>());
        pendingTask();
        execPlain(m_path, QStringLiteral("update ZOperationLogs set ZTOKEN = null; "
                                         "create trigger keep_token before update of ZTOKEN on ZOperationLogs "
                                         "begin select raise(abort, 'read only'); end"));
        QCOMPARE(runPass(sync), QVSyncStatusStoreFailed);
        QVERIFY(!servedTask());
        QCOMPARE(pending(), QStringList{QStringLiteral("50|local-1")});

        execPlain(m_path, QStringLiteral("drop trigger keep_token"));
        QCOMPARE(runPass(sync), 200);
        QVERIFY(servedTask());
        QVERIFY(pending().isEmpty());
    }

    // While the service gives no reply, a pass a second logs nothing of its own after the first:
    // the shell says once that the service went and once that it answers again.
    void unansweredPassesAreLoggedOnce()
    {
        seed("tasks", 2);
        pointAtClosedPort();
        QVSynchronizer sync;
        restartLog();
        QCOMPARE(runPass(sync), 0);
        const QStringList first = logLines();
        QCOMPARE(first.filter(QStringLiteral("pulling from usn:0")).size(), 1);
        for (int pass = 0; pass < 3; ++pass)
            QCOMPARE(runPass(sync), 0);
        QCOMPARE(logLines(), first);

        QVUserDefaults::standardUserDefaults().setObject(m_service.hostOf(SyncService::international),
                                                         QVKeyAPIHostInternational);
        QVHttpClient::reset();
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(cursor(), quint64(2));
        // Answered: the next pass says where it pulls from again.
        QCOMPARE(runPass(sync), 200);
        QCOMPARE(logLines().filter(QStringLiteral("pulling from usn:")).size(), 2);
        QCOMPARE(logLines().filter(QStringLiteral("pulling from usn:2")).size(), 1);
    }

    void sideRequests()
    {
        QVSynchronizer sync;
        const std::optional<QString> address = sync.resetQuorvaEmailAddress();
        QVERIFY(address && address->endsWith(QStringLiteral("@inbox.localhost")));
        m_service.service().force(QStringLiteral("/api/4/users/reset/email_to_task_address"), 200, QString(), 1);
        QVERIFY(!sync.resetQuorvaEmailAddress());

        QSignalSpy calendar(&sync, &QVSynchronizer::calendarPullDidRespond);
        QSignalSpy done(&sync, &QVSynchronizer::syncDone);
        m_service.service().force(QStringLiteral("/api/4/calendar/pull"), 404, QStringLiteral("E404"), 1);
        sync.requestGCalSync();
        QVERIFY(calendar.wait(30000));
        QCOMPARE(calendar.first().first().toLongLong(), 404);
        // What the calendar brought is fetched by a pass of its own.
        QVERIFY(done.wait(30000));

        // A request that failed is told too, so that the user hears of it.
        calendar.clear();
        m_service.service().force(QStringLiteral("/api/4/calendar/pull"), 502, QString(), 1);
        sync.requestGCalSync();
        QVERIFY(calendar.wait(30000));
        QCOMPARE(calendar.first().first().toLongLong(), 502);
    }

    void apiPathSegments_data()
    {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringList{"avatars", "u1"} << QStringLiteral("/api/4/avatars/u1");
        QTest::newRow("slash and query") << QStringList{"avatars", "../users/x?a=1#f"}
                                         << QStringLiteral("/api/4/avatars/..%2Fusers%2Fx%3Fa%3D1%23f");
        QTest::newRow("dot-dot segment is refused") << QStringList{"avatars", ".."} << QString();
        QTest::newRow("dot segment is refused") << QStringList{"avatars", "."} << QString();
        QTest::newRow("empty segment is refused") << QStringList{"avatars", ""} << QString();
        QTest::newRow("dots within a segment") << QStringList{"avatars", "..."} << QStringLiteral("/api/4/avatars/...");
        QTest::newRow("space and unicode") << QStringList{"avatars", "a b\u00e9"} << QStringLiteral("/api/4/avatars/a%20b%C3%A9");
    }
    void apiPathSegments()
    {
        QFETCH(QStringList, segments);
        QFETCH(QString, path);
        const QString made = QVSyncApiPath(segments);
        QCOMPARE(made, path);
        QCOMPARE(made.isNull(), path.isNull());
    }
};

QUORVA_TEST_MAIN(TestQVSynchronizer)
#include "tst_QVSynchronizer.moc"
