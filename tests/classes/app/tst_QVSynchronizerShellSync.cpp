// The shell's sync road over the sync engine, against the local sync service: a pass's result
// reaches the handler once the engine no longer syncs, a start during a pass starts nothing, and
// the first download runs after a running pass, off the main thread, and answers on it.

#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVSynchronizer.h"
#include "QVSynchronizerShellSync.h"
#include "QVSyncResult.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using namespace LocalServiceTest;

// One local service serves all tests, while every row gets an empty database and a new account, so
// objects placed for one row are not pulled by another. Each test builds its own engine and shell
// sync, with the engine first: locals are destroyed in reverse order, so it outlives the object
// that refers to it.
class TestQVSynchronizerShellSync : public QObject
{
    Q_OBJECT

    LocalService m_service;
    QString m_accountId;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    void init()
    {
        resetClientState();
        // Forced answers belong to the service, which lives as long as the test object. A 426 left
        // over from one row would otherwise still answer the next row's pull.
        m_service.service().clearForced();
        QVERIFY(!openFreshDatabase().isEmpty());
        QVPropertyList::sharedInstanceReset();
        m_accountId = signInNewAccount(m_service);
        QVERIFY(!m_accountId.isEmpty());
    }

    void cleanup() { QVDatabase::replaceCurrent(nullptr); }

    void passResult_data()
    {
        QTest::addColumn<int>("forced");   // 0: the service answers
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("tasksUpdated");
        // Forced 0 lets the service answer by itself, which gives status 200 and the pulled task.
        // The other rows expect the forced status to reach the handler unchanged, with nothing
        // marked as updated.
        QTest::newRow("tasks pulled") << 0 << 200 << true;
        QTest::newRow("newer client needed") << 426 << 426 << false;
        QTest::newRow("signed out by the service") << 401 << 401 << false;
    }

    void passResult()
    {
        QFETCH(int, forced);
        QFETCH(int, status);
        QFETCH(bool, tasksUpdated);
        // The task waits at the service in every row. In the forced rows tasksUpdated is therefore
        // false because the pull was refused, not because there was nothing to pull.
        m_service.store().addObjects(m_accountId, QStringLiteral("tasks"),
                                     {nlohmann::json{{"uuid", "t-1"}, {"title", "pulled"}}});
        if (forced)
            m_service.service().force(QStringLiteral("/api/4/pull"), forced);
        QVSynchronizer engine;
        QVSynchronizerShellSync sync(engine);
        QList<QVShellSyncResult> results;
        // Starts as true, so only a handler that ran and found the sync ended can turn it false.
        // The state is read inside the handler because that is the moment the shell acts on the
        // result.
        bool runningWhenDelivered = true;
        sync.setResultHandler([&](const QVShellSyncResult &result) {
            runningWhenDelivered = sync.isRunning();
            results.append(result);
        });
        // Attached before start(), since the change to running would otherwise be missed and the
        // count of 2 at the end would not hold.
        QSignalSpy states(&engine, &QVSynchronizer::syncStateChanged);
        sync.start();
        // The sync has to count as running as soon as start() returns, before the event loop
        // turns. The second start() below relies on this to find a pass under way.
        QVERIFY(sync.isRunning());
        sync.start();   // a pass runs: nothing more starts
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 60000);
        QCOMPARE(results.first().statusCode, status);
        QCOMPARE(results.first().tasksUpdated, tasksUpdated);
        QCOMPARE(results.first().listsUpdated, tasksUpdated);
        QVERIFY(!runningWhenDelivered);
        // A second pass would add its own running and finished changes and bring the count to 4.
        QCOMPARE(states.size(), 2);   // one pass: running, then finished
    }

    // Every kind the lists show counts as a change of the lists; contacts, guide tips and daily
    // reviews do not. Guide tips are told apart (the open Collection Triggers pane follows them).
    void listsUpdatedByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("lists");
        for (const char *kind : {"tags", "projects", "contexts", "tasks", "boxes", "filters", "comments", "subtasks",
                                 "goals", "notices"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << true;
        // "nothing" has no entry in the table of flags, so its row converts an untouched result
        // and checks that no update is reported by default.
        for (const char *kind : {"contacts", "guide tips", "daily reviews", "nothing"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
    }
    void listsUpdatedByKind()
    {
        QFETCH(QString, kind);
        QFETCH(bool, lists);
        QVSyncResult result;
        // Maps each kind to the address of its flag in the result, so a row sets exactly one. The
        // pointers hold as long as the result, which stays in place until the test ends.
        const QHash<QString, bool *> flags{
            {QStringLiteral("tags"), &result.tagsUpdated},         {QStringLiteral("projects"), &result.projectsUpdated},
            {QStringLiteral("contexts"), &result.contextsUpdated}, {QStringLiteral("tasks"), &result.tasksUpdated},
            {QStringLiteral("boxes"), &result.boxesUpdated},       {QStringLiteral("filters"), &result.filtersUpdated},
            {QStringLiteral("comments"), &result.commentsUpdated}, {QStringLiteral("subtasks"), &result.subTasksUpdated},
            {QStringLiteral("goals"), &result.goalsUpdated},       {QStringLiteral("notices"), &result.noticesUpdated},
            {QStringLiteral("contacts"), &result.contactsUpdated}, {QStringLiteral("guide tips"), &result.guideTipUpdated},
            {QStringLiteral("daily reviews"), &result.dailyReviewUpdated}};
        if (bool *flag = flags.value(kind))
            *flag = true;
        const QVShellSyncResult shell = QVSynchronizerShellSync::shellResult(result);
        QCOMPARE(shell.listsUpdated, lists);
        // The separate flags must follow their own kind alone. "goals" sets listsUpdated and none
        // of these three, "tasks" sets listsUpdated and tasksUpdated, and "guide tips" sets
        // guideTipsUpdated while listsUpdated stays false.
        QCOMPARE(shell.tasksUpdated, kind == QLatin1String("tasks"));
        QCOMPARE(shell.projectsUpdated, kind == QLatin1String("projects"));
        QCOMPARE(shell.guideTipsUpdated, kind == QLatin1String("guide tips"));
    }

    // The engine's answer to a calendar pull reaches the shell's handler, a failed request too.
    void calendarReplyReachesTheHandler_data()
    {
        QTest::addColumn<int>("forced");
        QTest::addColumn<QString>("code");
        QTest::newRow("refused") << 412 << QStringLiteral("E41202");
        QTest::newRow("service fault") << 503 << QString();
    }
    void calendarReplyReachesTheHandler()
    {
        QFETCH(int, forced);
        QFETCH(QString, code);
        m_service.service().force(QStringLiteral("/api/4/calendar/pull"), forced, code, 1);
        QVSynchronizer engine;
        QVSynchronizerShellSync sync(engine);
        QList<QPair<qint64, QString>> replies;
        sync.setCalendarReplyHandler([&](qint64 status, const QString &text) { replies.append({status, text}); });
        sync.requestCalendarPull();
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 60000);
        QCOMPARE(replies.first().first, qint64(forced));
        // Only the 412 row has a code to look for, and the reply's text must carry it. For the 503
        // row the status alone is checked.
        if (!code.isEmpty())
            QVERIFY2(replies.first().second.contains(code), qPrintable(replies.first().second));
        // The reply may come while the engine is still busy. Waiting for the end keeps the engine
        // and the shell sync from being destroyed in the middle of a request.
        QTRY_VERIFY_WITH_TIMEOUT(!sync.isRunning(), 60000);
    }

    void firstDownload()
    {
        m_service.store().addObjects(m_accountId, QStringLiteral("tasks"),
                                     {nlohmann::json{{"uuid", "t-2"}, {"title", "downloaded"}}});
        QVSynchronizer engine;
        QVSynchronizerShellSync sync(engine);
        QVERIFY(!sync.everDownloadData());
        QStringList events;
        QEventLoop loop;
        sync.setResultHandler([&](const QVShellSyncResult &result) { events << QStringLiteral("pass %1").arg(result.statusCode); });
        // A pass still running (one of a previous sign-in) ends before the download starts.
        sync.start();
        QVERIFY(sync.isRunning());
        // The callback notes three things in order: the outcome, the thread it runs on, and
        // whether the sync still counts as running. The single list of events then proves both
        // their content and their order.
        sync.downloadInitialData([&](bool downloaded, int status) {
            events << QStringLiteral("download %1 %2").arg(downloaded).arg(status);
            events << (QThread::currentThread() == QCoreApplication::instance()->thread() ? QStringLiteral("main thread")
                                                                                            : QStringLiteral("other thread"));
            events << (sync.isRunning() ? QStringLiteral("running") : QStringLiteral("ended"));
            loop.quit();
        });
        // Nothing may be delivered from inside the two calls above. Results come only once the
        // event loop runs.
        QVERIFY(events.isEmpty());
        // Ends the loop after 60 s if no answer comes, so a stuck download fails at the comparison
        // below instead of hanging the run.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        // "pass 200" first shows that the running pass was allowed to end before the download
        // began. In "download 1 200" the 1 is the bool true as arg() writes it.
        QCOMPARE(events, (QStringList{QStringLiteral("pass 200"), QStringLiteral("download 1 200"),
                                      QStringLiteral("main thread"), QStringLiteral("ended")}));
        QVERIFY(sync.everDownloadData());
        QCOMPARE(QVDatabase::current()->dbTask().findById(QStringLiteral("t-2"), QString())->title(),
                 QStringLiteral("downloaded"));
    }

    // At exit: a running download is asked to stop and its thread waited for.
    void finishDownloadWaitsForTheThread()
    {
        QVSynchronizer engine;
        QVSynchronizerShellSync sync(engine);
        // The callback is empty because the outcome does not matter here. No event loop runs
        // before finishDownload(), so the download is stopped right after it was started.
        sync.downloadInitialData([](bool, int) {});
        QVERIFY(sync.isRunning());
        sync.finishDownload();
        // Checked without any waiting: by the time finishDownload() returns, the thread must have
        // ended. The stop request must be cleared as well, so that it does not stay set on the
        // engine.
        QVERIFY(!sync.isRunning());
        QVERIFY(!engine.isSyncing());
        QVERIFY(!engine.forceStopSyncFlag());
    }
};

QUORVA_TEST_MAIN(TestQVSynchronizerShellSync)
#include "tst_QVSynchronizerShellSync.moc"
