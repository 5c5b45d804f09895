/*
 * Runs recorded changes through the uploader against a local sync service and checks both ends
 * afterwards. A data row seeds objects on the service, may force one reply, and records
 * operations; the upload loop then sends the top of the log and hands the reply back to the
 * uploader until the log is empty or the uploader ends the pass. The row passes when the status,
 * the remaining log, the local rows and one field on the service all match. The last two tests run
 * a whole engine pass instead, where pulling takes part. The HTTP client and property lists are
 * shared by the process, so they are set up and reset around the tests.
 */
#include "../Database/DatabaseTestFixture.h"
#include "LocalServiceFixture.h"
#include "SyncTestObjects.h"

#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVSyncOperationUploader.h"
#include "QVSyncResult.h"
#include "QVSynchronizer.h"
#include "QVUnansweredUpload.h"

#include <QSignalSpy>

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using namespace LocalServiceTest;
using namespace SyncTest;

namespace {

// Gathers finished and failed requests in one list, so the upload loop waits in one place and the
// uploader judges either outcome.
class Replies : public QVHttpClientDelegate
{
public:
    QList<QVHttpRequestOperationPtr> requests;
    void httpRequestDidFinish(const QVHttpRequestOperationPtr &operation) override { requests << operation; }
    void httpRequestDidFail(const QVHttpRequestOperationPtr &operation) override { requests << operation; }
};

// The engine's part of a pass, without the pull: the stored cursor and the result record.
class UploadPass : public QVSyncPass
{
public:
    QVSyncResult result;
    QVSyncResult &passResult() override { return result; }
    quint64 localMaxUsn() const override { return QVSyncReply().localMaxUSN(); }
    // The cursor only moves up. With 100 stored, a response number of 50 writes nothing and
    // returns 100, while 101 is stored and returned.
    quint64 updateLocalUSNWithResponseUSN(quint64 usn) override
    {
        const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        if (usn > syncInfo->unsignedIntegerForKey(QVKeyLocalMaxUSN)) {
            syncInfo->setUnsignedInteger(usn, QVKeyLocalMaxUSN);
            syncInfo->synchronize();
        }
        return syncInfo->unsignedIntegerForKey(QVKeyLocalMaxUSN);
    }
    bool logSyncException() const override { return true; }
};

} // namespace

// Uploads against the local sync service: the service's own refusals and forced replies, and
// the repairs that bring the change through in the end.
class TestQVSyncOperationUploader : public QObject
{
    Q_OBJECT

    LocalService m_service;
    Replies m_replies;
    QString m_path;
    QString m_accountId;
    int m_account = 0;

    QStringList queued() const { return queuedOperations(m_path); }

    // Uploads the log as a pass does (without pulling); `status` is 200 when the log emptied, else
    // the status that ended the run.
    void upload(int *status)
    {
        // One uploader and one pass serve the whole loop, so the status read at the end is the one
        // the uploader left in this pass's result.
        QVSyncOperationUploader uploader;
        UploadPass pass;
        QVHttpClient::sharedInstance()->setDelegate(&m_replies);
        uploader.beginPass(pass);
        *status = 200;
        int sent = 0;
        // The top is read afresh each round, because handling a reply may have removed, changed or
        // kept the operation; a kept one is simply sent again.
        while (const std::optional<QVOperation> top = QVOperation::getTopOperation()) {
            // Counts rounds, including those that send nothing. The 41st fails the test, so an
            // operation that is never taken off the log cannot loop forever.
            QVERIFY2(++sent <= 40, "the upload does not end");
            // Cleared before sending, so that the one request awaited below belongs to this send
            // and not to the previous round.
            m_replies.requests.clear();
            // False means there is no request to wait for. The operation must leave the log here,
            // or the next round would fetch the same one again.
            if (!uploader.sendOperation(pass, *top, false)) {
                QVERIFY(QVOperation::removeOpLog(*top));
                continue;
            }
            // Keeps the event loop running while it waits, which lets the network reply arrive.
            QTRY_COMPARE(m_replies.requests.size(), 1);
            if (uploader.handleReply(pass, *top, m_replies.requests.first()) == QVUploadStep::EndPass) {
                *status = int(pass.result.statusCode);
                return;
            }
        }
    }

    // One whole pass of the engine; its status.
    static qint64 runEnginePass()
    {
        // Here the engine itself receives the HTTP replies, in place of m_replies, and drives the
        // uploader on its own.
        QVSynchronizer engine;
        engine.setLogSyncException(true);
        engine.setUploader(std::make_shared<QVSyncOperationUploader>());
        QVHttpClient::sharedInstance()->setDelegate(&engine);
        QSignalSpy done(&engine, &QVSynchronizer::syncDone);
        engine.startSyncOperations();
        // -1000 covers both no end within 60 seconds and more than one syncDone. It can't equal
        // the expected 200, so the caller's comparison fails.
        if (!done.wait(60000) || done.size() != 1)
            return -1000;
        return done.first().first().toLongLong();
    }

    // Puts an object straight into the service's store, past its HTTP interface. The `usn`
    // argument overrides one given in the body.
    void seed(const QString &kind, const QString &uuid, quint64 usn, const QString &body)
    {
        nlohmann::json object = nlohmann::json::parse(body.toStdString());
        object["usn"] = usn;
        // Draws numbers until the account's highest reaches `usn`, so the object never carries a
        // number above the account's own maximum. If the account is already there, none are drawn.
        while (m_service.store().maxUsn(m_accountId) < usn)
            m_service.store().nextUsn(m_accountId);
        m_service.store().saveObject(m_accountId, kind, uuid, QString(), usn, object);
    }

    QString serviceField(const QString &kind, const QString &uuid, const char *key)
    {
        const auto object = m_service.store().object(m_accountId, kind, uuid, QString());
        if (!object)
            return QStringLiteral("<missing>");
        const auto it = object->body.find(key);
        return it == object->body.end() ? QStringLiteral("<none>") : QString::fromStdString(it->dump());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    void init()
    {
        restartLog();
        resetClientState();
        // A forced reply that an earlier test never used up would otherwise answer a request of
        // this one.
        m_service.service().clearForced();
        // The counter gives each test and data row an account of its own, so objects left in the
        // store by earlier rows stay out of sight.
        const QString accountEmail = QStringLiteral("sync%1@example.org").arg(++m_account);
        QVERIFY(m_service.store().createAccount(accountEmail, password, QString::fromLatin1(SyncService::international)));
        m_accountId = m_service.store().account(accountEmail)->uuid;
        storeAccount(accountEmail, password);
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        QVPropertyList::sharedInstanceReset();
        QVERIFY(storeObjects());
    }

    // Qt Test calls this after each data row, failed ones included, so the shared client, keychain
    // and property lists don't carry over into the next.
    void cleanup()
    {
        QVHttpClient::reset();
        QVKeychain::setInstance(nullptr);
        QVPropertyList::sharedInstanceReset();
        UnInitQuorvaLog();
    }

    void upload_data()
    {
        QTest::addColumn<QString>("seeded");      // "kind/uuid/usn/body" objects the service holds
        QTest::addColumn<QString>("forced");      // "path=status=body", once
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("queuedAfter");
        QTest::addColumn<QString>("local");       // a query of the local rows
        QTest::addColumn<QStringList>("localRows");
        QTest::addColumn<QString>("remote");      // "kind/uuid/key" on the service
        QTest::addColumn<QString>("remoteValue");

        const QStringList none;
        // An unset reference reads as empty text: "P1,C1" has both, ",C1" has lost its project.
        const QString task = QStringLiteral("select ifnull(zproject_id,'') || ',' || ifnull(zcontext_id,'') from ztask "
                                            "where zuuid='T1' and ifnull(zrepeatno,'')=''");
        // The task is recorded ahead of the project and context it refers to. Both references must
        // survive, locally and on the service.
        QTest::newRow("containers first, then the task")
            << "" << "" << QStringList{"50/1/T1/~", "40/1/P1/~", "20/1/C1/~"} << 200 << none << task
            << QStringList{"P1,C1"} << "tasks/T1/project" << R"("P1")";
        QTest::newRow("the service holds the tag's name: the local tag takes its uuid")
            << R"(tags/G9/3/{"uuid":"G9","name":"home"})" << "" << QStringList{"10/1/G1/~"} << 200 << none
            << "select zuuid from ztag" << QStringList{"G9"} << "tags/G1/uuid" << "<missing>";
        // P1 is neither seeded nor recorded, so the service can't know it. The task still goes up,
        // and the local row loses only the project.
        QTest::newRow("the service lacks the task's project: the task leaves it")
            << "" << "" << QStringList{"20/1/C1/~", "50/1/T1/~"} << 200 << none << task << QStringList{",C1"}
            << "tasks/T1/title" << R"("Call")";
        // Without the pull the engine runs first, the row never takes the service's number alone;
        // the pass ends after the resends, the operation kept for the next one.
        QTest::newRow("an out-of-date number, no pull: never stamped, kept after the resends")
            << R"(contexts/C1/50/{"uuid":"C1","name":"Old"})" << "" << QStringList{"20/100/C1/~"} << 409
            << QStringList{"20/100/C1/~"}
            << "select zusn > 50 from zcontext where zuuid='C1'" << QStringList{"0"} << "contexts/C1/name" << R"("Old")";
        // Project and context are seeded so that the created task can refer to them. The second
        // literal begins with the bar that separates seeded objects.
        QTest::newRow("the service does not know the task: created, then completed")
            << R"(projects/P1/1/{"uuid":"P1","name":"Work"})"
               R"(|contexts/C1/2/{"uuid":"C1","name":"Office"})"
            << "" << QStringList{"50/600/T1/~"} << 200 << none << "" << none << "tasks/T1/completed"
            << QString::number(wireAt(3));
        // The reply is forced once, so the create sent after the re-keying gets the service's
        // ordinary answer.
        QTest::newRow("forced project clash: re-keyed and created under the service's uuid")
            << "" << R"(/api/4/projects=409={"code":"E02004","data":{"uuid":"P9","name":"Work"}})"
            << QStringList{"40/1/P1/~"} << 200 << none << "select zuuid from zproject" << QStringList{"P9"}
            << "projects/P9/name" << R"("Work")";
        QTest::newRow("a create the service already holds is dropped")
            << R"(goals/O1/4/{"uuid":"O1","name":"Fit"})" << "" << QStringList{"25/1/O1/~"} << 200 << none << ""
            << none << "goals/O1/name" << R"("Fit")";
        QTest::newRow("401 ends the run and keeps the change")
            << "" << R"(/api/4/tags=401={"code":"E1001"})" << QStringList{"10/1/G1/~"} << 401
            << QStringList{"10/1/G1/~"} << "" << none << "tags/G1/uuid" << "<missing>";
        // The byte 0xfe is not valid UTF-8 and turns into a replacement character in the QString;
        // what is sent is still no JSON. The context queued behind the tag must get through.
        QTest::newRow("a body that is not JSON ends nothing but the one change")
            << "" << "/api/4/tags=409=\x01\xfe" << QStringList{"10/1/G1/~", "20/1/C1/~"} << 200 << none << "" << none
            << "contexts/C1/name" << R"("Office")";
    }

    void upload()
    {
        QFETCH(QString, seeded);
        QFETCH(QString, forced);
        QFETCH(QStringList, recorded);
        QFETCH(int, status);
        QFETCH(QStringList, queuedAfter);
        QFETCH(QString, local);
        QFETCH(QStringList, localRows);
        QFETCH(QString, remote);
        QFETCH(QString, remoteValue);
        // Only the first three slashes split an object, so its body may contain more of them, but
        // not a bar.
        for (const QString &object : seeded.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            seed(object.section(QLatin1Char('/'), 0, 0), object.section(QLatin1Char('/'), 1, 1),
                 object.section(QLatin1Char('/'), 2, 2).toULongLong(), object.section(QLatin1Char('/'), 3));
        // The body is everything after the second equals sign and may hold others. The final 1
        // limits the reply to one use.
        if (!forced.isEmpty())
            m_service.service().respond(forced.section(QLatin1Char('='), 0, 0),
                                        {forced.section(QLatin1Char('='), 1, 1).toInt(), forced.section(QLatin1Char('='), 2).toUtf8()},
                                        QByteArray(), 1);
        const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        syncInfo->setUnsignedInteger(100, QVKeyLocalMaxUSN);
        for (const QString &text : recorded)
            QVERIFY(QVOperation::appendOpLog(operationOf(text), false));
        int ended = 0;
        upload(&ended);
        // A failed check inside upload(int *) returns only from that function, so the failure has
        // to be looked up here before comparing a half-finished state.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ended, status);
        QCOMPARE(queued(), queuedAfter);
        // Rows with an empty query skip the local check, and their localRows are not looked at.
        if (!local.isEmpty())
            QCOMPARE(queryPlain(m_path, local), localRows);
        QCOMPARE(serviceField(remote.section(QLatin1Char('/'), 0, 0), remote.section(QLatin1Char('/'), 1, 1),
                              remote.section(QLatin1Char('/'), 2, 2).toLatin1().constData()),
                 remoteValue);
    }

    // Within a whole pass of the engine: the service holds a newer number than the cursor, so the
    // engine pulls again and the change is sent after that pull; the pass ends clean.
    void newerOnTheServicePullsFirstWithinThePass()
    {
        m_service.service().respond(QStringLiteral("/api/4/contexts/update"),
                                    {409, QByteArray(R"({"code":"E906","data":{"usn":500}})")}, QByteArray(), 1);
        QVERIFY(QVOperation::appendOpLog(operationOf("20/100/C1/~"), false));
        // Taken just before the pass, so that only pulls logged from here on are counted.
        const QuorvaTest::LogMark mark;
        QCOMPARE(runEnginePass(), qint64(200));
        QCOMPARE(mark.newText().count(QStringLiteral("pulling from usn:")), 2);   // the pass's pull and the one asked for
        QCOMPARE(queued(), QStringList());
        QCOMPARE(serviceField(QStringLiteral("contexts"), QStringLiteral("C1"), "name"), QStringLiteral(R"("Office")"));
    }

    // The service refuses the upload for the newer version another computer made: the pull that
    // follows brings it, and it takes the operation off the log. The upload is awaited no more.
    void versionPulledAfterARefusalEndsTheWait()
    {
        // The same seed, cursor and operation as the data row that ends with 409 and keeps its
        // change. With the engine able to pull, the pass ends with 200 and an empty log.
        seed(QStringLiteral("contexts"), QStringLiteral("C1"), 50, QStringLiteral(R"({"uuid":"C1","name":"Elsewhere"})"));
        QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo)->setUnsignedInteger(100, QVKeyLocalMaxUSN);
        QVERIFY(QVOperation::appendOpLog(operationOf("20/100/C1/~"), false));
        QCOMPARE(runEnginePass(), qint64(200));
        QCOMPARE(queued(), QStringList());
        // The service's name replaces the local one, so the refused change is given up and not
        // sent over it.
        QCOMPARE(QVDatabase::current()->dbContext().findById(QStringLiteral("C1"))->title(), QStringLiteral("Elsewhere"));
        QVERIFY(!QVUnansweredUpload::load());
    }
};

QUORVA_TEST_MAIN(TestQVSyncOperationUploader)
#include "tst_QVSyncOperationUploader.moc"
