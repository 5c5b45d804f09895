/*
 * Checks how one queued change, written as slash-separated text, becomes the HTTP request that
 * would carry it; no service is started here. init() fills a fresh store and fixes the clock, then
 * operationOf() turns the text into an operation and QVSyncRequestOf() answers with a request or
 * an empty optional. A large table covers JSON requests row by row. Separate tests cover the log
 * line for a missing object, the wait flag and the avatar upload, whose body is raw bytes instead
 * of JSON.
 */
#include "../Database/DatabaseTestFixture.h"
#include "SyncTestObjects.h"

#include "QVPropertyList.h"
#include "QVSyncRequest.h"
#include "QVUserAccount.h"

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using namespace SyncTest;

// Keeps no members: what the tests share is the store, the log and the fixed clock, which init()
// sets up again for each data row, so rows do not depend on their order.
class TestQVSyncRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The order counts: the log runs before the store is opened, and the objects need the open
        // store. A failed QVERIFY returns from init() at once, and Qt Test then skips the test
        // function.
        restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(storeObjects());
        QVDate::setFixedNow(at(30));
    }

    void cleanup()
    {
        // The fixed time is process-wide, so it is replaced here rather than left at at(30) for
        // whatever runs next.
        QVDate::setFixedNow(QVDate());
        UnInitQuorvaLog();
    }

    // The method, the path and the fields of the body that matter; "-" for no request.
    void request_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");   // the expected entries, as a JSON object

        // Qt Test calls a _data function before init(), when the clock is not fixed yet. The
        // expected "now" is therefore computed from the same 30 that init() uses, not read from
        // the clock.
        const QString t = QString::number(wireAt(30));   // now
        QTest::newRow("task create sends the whole task")
            << "50/1/T1/~" << "POST" << "/api/4/tasks" << R"({"uuid":"T1","title":"Call","project":"P1"})";
        // Operation 701 has no path of its own for a task and goes out as an update; for a
        // comment, further down, the same number has its own "hide" path.
        QTest::newRow("task hide sends the whole task as an update")
            << "50/701/T1/~" << "PUT" << "/api/4/tasks/update" << R"({"uuid":"T1","title":"Call"})";
        // Each kind of time on the task has its own number (1 update, 3 completion, 4 trash, 5
        // archive, 6 delete), so a timestamp taken from the wrong field fails its row.
        QTest::newRow("task complete: its completion time")
            << "50/600/T1/~" << "PUT" << "/api/4/tasks/complete"
            << QStringLiteral(R"({"uuid":"T1","repeat_no":null,"usn":7,"timestamp":%1})").arg(wireAt(3));
        // Same id as the row above, but 9 is expected instead of 3: falling back to the plain T1
        // would give the wrong time.
        QTest::newRow("task instance: looked up by repeat number, which the record carries")
            << "50/600/T1/20261214" << "PUT" << "/api/4/tasks/complete"
            << QStringLiteral(R"({"uuid":"T1","repeat_no":"20261214","timestamp":%1})").arg(wireAt(9));
        QTest::newRow("task trash") << "50/400/T1/~" << "PUT" << "/api/4/tasks/trash"
                                    << QStringLiteral(R"({"timestamp":%1})").arg(wireAt(4));
        QTest::newRow("task untrash: its update time") << "50/500/T1/~" << "PUT" << "/api/4/tasks/untrash"
                                                       << QStringLiteral(R"({"timestamp":%1})").arg(wireAt(1));
        // For a task, operation 200 maps to "clear"; subtasks, tags and contexts use "delete" for
        // it.
        QTest::newRow("task delete clears") << "50/200/T1/~" << "PUT" << "/api/4/tasks/clear"
                                            << QStringLiteral(R"({"timestamp":%1})").arg(wireAt(6));
        QTest::newRow("task archive") << "50/300/T1/~" << "PUT" << "/api/4/tasks/archive"
                                      << QStringLiteral(R"({"timestamp":%1})").arg(wireAt(5));
        QTest::newRow("goal complete: its completion time") << "25/600/O1/~" << "PUT" << "/api/4/goals/complete"
                                                            << QStringLiteral(R"({"uuid":"O1","usn":7,"timestamp":%1})").arg(wireAt(2));
        QTest::newRow("goal uncomplete: its update time") << "25/700/O1/~" << "PUT" << "/api/4/goals/uncomplete"
                                                          << QStringLiteral(R"({"timestamp":%1})").arg(wireAt(1));
        QTest::newRow("project update") << "40/100/P1/~" << "PUT" << "/api/4/projects/update" << R"({"uuid":"P1"})";
        QTest::newRow("subtask uncomplete: its update time") << "27/700/S1/~" << "PUT" << "/api/4/subtasks/uncomplete"
                                                             << QStringLiteral(R"({"timestamp":%1})").arg(wireAt(1));
        QTest::newRow("subtask delete") << "27/200/S1/~" << "PUT" << "/api/4/subtasks/delete" << R"({"uuid":"S1"})";
        QTest::newRow("tag create") << "10/1/G1/~" << "POST" << "/api/4/tags" << R"({"uuid":"G1"})";
        QTest::newRow("tag delete") << "10/200/G1/~" << "PUT" << "/api/4/tags/delete" << R"({"uuid":"G1","usn":7})";
        QTest::newRow("tags are never updated") << "10/100/G1/~" << "-" << "" << "";
        QTest::newRow("context delete") << "20/200/C1/~" << "PUT" << "/api/4/contexts/delete" << R"({"uuid":"C1"})";
        QTest::newRow("comment hide: its hiding time") << "70/701/M1/~" << "PUT" << "/api/4/comments/hide"
                                                       << QStringLiteral(R"({"uuid":"M1","timestamp":%1})").arg(wireAt(7));
        QTest::newRow("comments are never updated") << "70/100/M1/~" << "-" << "" << "";
        QTest::newRow("contact create: name, e-mail and uuid only")
            << "30/1/K1/~" << "POST" << "/api/4/contacts" << R"({"name":"Ann","email":"ann@example.org","uuid":"K1"})";
        QTest::newRow("notice pass: its update time") << "80/112/N1/~" << "PUT" << "/api/4/notices/pass"
                                                      << QStringLiteral(R"({"timestamp":%1})").arg(wireAt(1));
        QTest::newRow("notice read") << "80/110/N1/~" << "PUT" << "/api/4/notices/read"
                                     << QStringLiteral(R"({"timestamp":%1})").arg(wireAt(8));
        QTest::newRow("notices are never updated") << "80/100/N1/~" << "-" << "" << "";
        QTest::newRow("account information") << "90/800/x_800/~" << "GET" << "/api/4/users/info" << "null";
        // The timestamp is the current time, 30 under the fixed clock, not one of the times used
        // for the other rows.
        QTest::newRow("avatar delete") << "300/200/u1/~" << "PUT" << "/api/4/avatars/delete"
                                       << QStringLiteral(R"({"user_id":"u1","timestamp":%1})").arg(t);
        // "?" becomes %3F, "#" becomes %23 and the space %20. Left as they are, "?" would start a
        // query and "#" a fragment, cutting the id short.
        QTest::newRow("avatar download: the user id is one encoded segment")
            << "300/800/..?b#c d/~" << "GET" << "/api/4/avatars/..%3Fb%23c%20d" << "null";
        // Percent-encoding leaves dots alone, so ".." would stay a parent step and lead out of
        // /api/4/avatars; no request is made instead.
        QTest::newRow("avatar download of a dot-dot id is refused") << "300/800/../~" << "-" << "" << "";
        QTest::newRow("avatar download of a dot id is refused") << "300/800/./~" << "-" << "" << "";
        // The third field is the query itself and becomes the body. The next two rows show its
        // limits: an array is valid JSON but refused, and kind 20 has no find.
        QTest::newRow("task find with a query object")
            << R"(50/1000/{"title":"Call"}/50)" << "PUT" << "/api/4/tasks/find" << R"({"title":"Call"})";
        QTest::newRow("find whose query is not an object") << "50/1000/[1,2]/50" << "-" << "" << "";
        QTest::newRow("find of another kind") << R"(20/1000/{"a":1}/20)" << "-" << "" << "";
        QTest::newRow("update of a task deleted meanwhile") << "50/100/T9/~" << "-" << "" << "";
        QTest::newRow("box create is not supported") << "1/1/B1/~" << "-" << "" << "";
        QTest::newRow("audio list sends nothing") << "220/1/A1/~" << "-" << "" << "";
        QTest::newRow("unknown kind") << "77/1/X1/~" << "-" << "" << "";
    }

    void request()
    {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        const std::optional<QVSyncRequest> request = QVSyncRequestOf(operationOf(operation), false);
        // Leaves before the body is parsed: these rows hold an empty string, on which json::parse
        // would throw.
        if (method == QLatin1String("-")) {
            QVERIFY(!request);
            return;
        }
        QVERIFY(request);
        QCOMPARE(request->kind, QVSyncRequest::Kind::Json);
        QCOMPARE(request->method, method);
        QCOMPARE(request->path, path);
        const nlohmann::json expected = nlohmann::json::parse(body.toStdString());
        const nlohmann::json sent = request->body();
        // A row with "null" demands that no body be sent, as for the GET requests.
        if (expected.is_null()) {
            QVERIFY(sent.is_null());
            return;
        }
        // Only the keys a row lists are compared; others in the sent body are ignored. Comparing
        // dumped text also tells types apart, so 7 does not match "7".
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // Must precede the lookup: operator[] on a const json object is undefined for a key
            // that is absent.
            QVERIFY2(sent.contains(it.key()), it.key().c_str());
            QCOMPARE(QString::fromStdString(sent[it.key()].dump()), QString::fromStdString(it.value().dump()));
        }
    }

    void missingObjectIsLoggedWithTheOperationName()
    {
        // Taken before the call, so that newText() covers what the call logs. The T9 row above
        // shows only that no request comes; this shows the reason given.
        QuorvaTest::LogMark mark;
        QVERIFY(!QVSyncRequestOf(operationOf("50/100/T9/~"), false));
        QVERIFY(mark.newText().contains(QStringLiteral("can not find object with operation:UPDATE")));
    }

    // The wait flag goes through, except for the avatar download and delete.
    void waitFlag_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("waits");
        // The other tests pass false, so this row is what proves that true gets through; the
        // avatar rows prove that it is dropped.
        QTest::newRow("task update") << "50/100/T1/~" << true;
        QTest::newRow("avatar download") << "300/800/u1/~" << false;
        QTest::newRow("avatar delete") << "300/200/u1/~" << false;
    }

    void waitFlag()
    {
        QFETCH(QString, operation);
        QFETCH(bool, waits);
        const std::optional<QVSyncRequest> request = QVSyncRequestOf(operationOf(operation), true);
        QVERIFY(request);
        QCOMPARE(request->waitUntilDone, waits);
    }

    void avatarUploadIsTheImageAlone()
    {
        const std::optional<QVSyncRequest> request = QVSyncRequestOf(operationOf("300/100/u1/~"), false);
        QVERIFY(request);
        QCOMPARE(request->kind, QVSyncRequest::Kind::Upload);
        QCOMPARE(request->path, QStringLiteral("/api/4/avatars"));
        QCOMPARE(request->mimeType, QStringLiteral("image/png"));
        // The length of 4 is explicit, and 0x89 is not valid UTF-8 on its own, so a detour through
        // text would change the bytes.
        QCOMPARE(request->data, QByteArray("\x89PNG", 4));
        QVERIFY(request->bodyJson.isEmpty());
        // A user id with no image gives no request, rather than an upload of zero bytes.
        QVERIFY(!QVSyncRequestOf(operationOf("300/100/nobody/~"), false));
    }
};

QUORVA_TEST_MAIN(TestQVSyncRequest)
#include "tst_QVSyncRequest.moc"
