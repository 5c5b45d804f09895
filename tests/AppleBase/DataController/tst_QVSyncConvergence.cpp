#include "../Database/DatabaseTestFixture.h"
#include "LocalServiceFixture.h"

#include "Context.h"
#include "Project.h"
#include "QVBizContext.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVPropertyList.h"
#include "QVSyncOperationUploader.h"
#include "QVSyncRequest.h"
#include "QVSynchronizer.h"
#include "RepeaterV4.h"
#include "Task.h"

#include <QSignalSpy>
#include <QUuid>

using namespace DatabaseTest;
using namespace LocalServiceTest;

// Two computers of one account, each with its own user folder, syncing with one service in turns:
// what either changes reaches the other after a pass of each.
class TestQVSyncConvergence : public QObject
{
    Q_OBJECT

    LocalService m_service;
    QString m_folders[2];

    // Makes computer `index` the current one: its folder, its database, its sync information.
    void use(int index)
    {
        QVERIFY(QDir::setCurrent(m_folders[index]));
        QVERIFY(InitDB());
        QVPropertyList::sharedInstanceReset();
    }
    QString databaseOf(int index) const { return QDir(m_folders[index]).filePath(QStringLiteral("Quorva.sqlite")); }
    // What both computers must agree on: live tasks, projects and contexts with their names and
    // references, and whether a task is in the Trash.
    QStringList contentOf(int index) const
    {
        const QString path = databaseOf(index);
        return queryPlain(path, QStringLiteral("select 'task', zuuid, ifnull(ztitle, ''), ifnull(zproject_id, ''), "
                                               "ifnull(zcontext_id, ''), ztrashed is not null, ifnull(zrepeater, '') != '' from ZTASK "
                                               "where zdeleted is null and ifnull(zrepeatno, '') = '' order by zuuid"))
               + queryPlain(path, QStringLiteral("select 'project', zuuid, zname from ZPROJECT where zdeleted is null "
                                                 "order by zuuid"))
               + queryPlain(path, QStringLiteral("select 'context', zuuid, zname from ZCONTEXT where zdeleted is null "
                                                 "order by zuuid"));
    }
    QStringList pendingOf(int index) const
    {
        return queryPlain(databaseOf(index), QStringLiteral("select zitemtype, zitemid from ZOperationLogs"));
    }
    void sync(int index, QVSynchronizer &synchronizer)
    {
        use(index);
        QSignalSpy done(&synchronizer, &QVSynchronizer::syncDone);
        synchronizer.startSyncOperations();
        QVERIFY(done.wait(60000));
        QCOMPARE(done.first().first().toLongLong(), 200);
        QCOMPARE(pendingOf(index), QStringList());
    }

    // Sends the oldest pending operation of the current computer straight to the service, which
    // stores it; the answer never reaches the computer (as when the program is killed in
    // between), so the operation stays queued and the row keeps its former sequence number.
    void uploadLosingTheAnswer()
    {
        const std::optional<QVOperation> operation = QVOperation::getTopOperation();
        QVERIFY(operation);
        const std::optional<QVSyncRequest> request = QVSyncRequestOf(*operation, false);
        QVERIFY(request);
        QUrl url(QStringLiteral("https://localhost"));
        url.setPath(request->path);
        const QByteArray authorization = "Basic " + (QVUserAccount::currentAccount().email() + QLatin1Char(':') + password).toUtf8().toBase64();
        QCOMPARE(m_service.service()
                     .answer(QString::fromLatin1(SyncService::international), request->method.toLatin1(), url,
                             authorization, "application/json", request->bodyJson)
                     .status,
                 200);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    void init()
    {
        restartLog();
        resetClientState();
        const QString email = QStringLiteral("c-%1@example.org").arg(QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(m_service.store().createAccount(email, password, QString::fromLatin1(SyncService::international)));
        storeAccount(email, password);
        for (QString &folder : m_folders) {
            folder = newFolderPath();
            QVERIFY(QDir().mkpath(folder));
        }
    }
    void cleanup() { UnInitQuorvaLog(); }

    void editsOnEitherComputer_data()
    {
        QTest::addColumn<int>("first");
        QTest::newRow("the first computer starts") << 0;
        QTest::newRow("the second computer starts") << 1;
    }
    void editsOnEitherComputer()
    {
        QFETCH(int, first);
        const int second = 1 - first;
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());

        // The first computer makes a project, a context and a task in both.
        use(first);
        auto project = std::make_shared<Project>();
        project->setTitle(QStringLiteral("House"));
        QVERIFY(QVBizProject::sharedInstance().saveProject(project));
        auto context = std::make_shared<Context>();
        context->setTitle(QStringLiteral("@home"));
        QVERIFY(QVBizContext::sharedInstance().saveContext(context));
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Paint the door"));
        task->setProjectId(project->uuid());
        task->setContextId(context->uuid());
        QVERIFY(QVBizTask::sharedInstance().save(task));
        sync(first, synchronizer);
        sync(second, synchronizer);
        QCOMPARE(contentOf(second), contentOf(first));
        QCOMPARE(contentOf(second).filter(QStringLiteral("Paint the door")).size(), 1);

        // The second computer renames the task and adds one; the first trashes the task and
        // deletes the context before it has seen those changes.
        use(second);
        TaskPtr seen = QVDatabase::current()->dbTask().findById(task->uuid(), QString());
        QVERIFY(seen);
        seen->setTitle(QStringLiteral("Paint the front door"));
        QVERIFY(QVBizTask::sharedInstance().save(seen));
        auto added = std::make_shared<Task>();
        added->setTitle(QStringLiteral("Buy brushes"));
        QVERIFY(QVBizTask::sharedInstance().save(added));
        auto repeating = std::make_shared<Task>();
        repeating->setTitle(QStringLiteral("Water the plants"));
        repeating->setStoredStartAt(QVDate::now());
        repeating->setRepeater(RepeaterV4::fromJsonString(QStringLiteral(R"({"mode":"daily","daily":{"cycle":2}})")));
        QVERIFY(QVBizTask::sharedInstance().save(repeating));
        sync(second, synchronizer);

        use(first);
        ContextPtr local = QVDatabase::current()->dbContext().findById(context->uuid());
        QVERIFY(local);
        QVERIFY(QVBizContext::sharedInstance().deleteContext(local));
        sync(first, synchronizer);
        use(first);
        TaskPtr toTrash = QVDatabase::current()->dbTask().findById(added->uuid(), QString());
        QVERIFY(toTrash);
        QVERIFY(QVBizTaskState::sharedInstance().trash(toTrash));
        sync(first, synchronizer);
        sync(second, synchronizer);
        // A pass more on the first brings what the service made of the deletion back.
        sync(first, synchronizer);

        const QStringList agreed = contentOf(first);
        QCOMPARE(contentOf(second), agreed);
        QCOMPARE(agreed.filter(QStringLiteral("Paint the front door")).size(), 1);
        QCOMPARE(agreed.filter(QStringLiteral("Buy brushes")).size(), 1);
        QVERIFY(agreed.filter(QStringLiteral("Buy brushes")).first().endsWith(QStringLiteral("|1|0")));
        QCOMPARE(agreed.filter(QStringLiteral("Water the plants")).size(), 1);
        QVERIFY(agreed.filter(QStringLiteral("Water the plants")).first().endsWith(QStringLiteral("|0|1")));
        QCOMPARE(agreed.filter(QStringLiteral("@home")), QStringList());
    }

    // The service took an upload of a task, a create or an update, but its answer never arrived:
    // the row keeps its former sequence number (none for the create) and the operation stays
    // queued. An edit made after that goes out on the next pass and reaches the other computer,
    // not replaced by the pulled copy of the upload.
    void editAfterLostAnswer_data()
    {
        QTest::addColumn<bool>("createAcknowledged");
        QTest::newRow("the create's answer lost") << false;
        QTest::newRow("an update's answer lost") << true;
    }
    void editAfterLostAnswer()
    {
        QFETCH(bool, createAcknowledged);
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());
        use(0);
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Call the plumber"));
        QVERIFY(QVBizTask::sharedInstance().save(task));
        if (createAcknowledged) {
            sync(0, synchronizer);
            use(0);
            task = QVDatabase::current()->dbTask().findById(task->uuid(), QString());
            QVERIFY(task);
            QVERIFY(task->serialNo() != 0);
            QVDate::setFixedNow(QVDate::now().addingSeconds(30));
            task->setTitle(QStringLiteral("Call the plumber today"));
            const bool saved = QVBizTask::sharedInstance().save(task);
            QVDate::setFixedNow(QVDate());
            QVERIFY(saved);
        }
        uploadLosingTheAnswer();
        if (QTest::currentTestFailed())
            return;

        QVDate::setFixedNow(QVDate::now().addingSeconds(60));
        task->setTitle(QStringLiteral("Call the plumber at nine"));
        const bool saved = QVBizTask::sharedInstance().save(task);
        QVDate::setFixedNow(QVDate());
        QVERIFY(saved);
        sync(0, synchronizer);
        sync(1, synchronizer);
        QCOMPARE(contentOf(1), contentOf(0));
        QCOMPARE(contentOf(1).filter(QStringLiteral("Call the plumber at nine")).size(), 1);
    }

    // A repeating task made on one computer comes to the other in one page with the instances its
    // upkeep made there. The upkeep here makes the same instances while the page is applied; the
    // server's copies met later in the page replace them with their operations, so nothing is
    // left to upload (an upload would end the pass with the forced status).
    void downloadedRepeatingTaskUploadsNothing()
    {
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());
        use(1);
        auto repeating = std::make_shared<Task>();
        repeating->setTitle(QStringLiteral("Water the plants"));
        repeating->setStoredStartAt(QVDate::now());
        repeating->setRepeater(RepeaterV4::fromJsonString(QStringLiteral(R"({"mode":"daily","daily":{"cycle":1}})")));
        QVERIFY(QVBizTask::sharedInstance().save(repeating));
        sync(1, synchronizer);
        QVERIFY(queryPlain(databaseOf(1), QStringLiteral("select count(*) from ZTASK where length(zrepeatno) > 0"))
                != QStringList{QStringLiteral("0")});

        for (const QString &path : {QStringLiteral("/api/4/tasks"), QStringLiteral("/api/4/tasks/update")})
            m_service.service().force(path, 500);
        sync(0, synchronizer);
        m_service.service().clearForced();
        const QString instances = QStringLiteral("select zrepeatno, ifnull(zusn, 0) > 0 from ZTASK where length(zrepeatno) > 0 "
                                                 "order by zrepeatno");
        QCOMPARE(queryPlain(databaseOf(0), instances), queryPlain(databaseOf(1), instances));
    }
};

QUORVA_TEST_MAIN(TestQVSyncConvergence)
#include "tst_QVSyncConvergence.moc"
