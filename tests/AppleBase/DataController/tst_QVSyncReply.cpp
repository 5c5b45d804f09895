/*
 * Feeds service replies for uploaded operations to the reply handler and checks what they leave
 * behind: the returned action, the operations still queued, the sync error records and the changed
 * rows. Operations are written as short text labels. A test puts them in the log, takes one back
 * as the log holds it, and passes it to handleFailure or handleSuccess with a raw JSON body. The
 * results are then read mostly through plain SQL on the database path. The operation log, the
 * shared property list with its cursor and the fixed clock outlive a single call, so init() and
 * cleanup() set them up and take them down around each data row.
 */
#include "../Database/DatabaseTestFixture.h"
#include "SyncTestObjects.h"

#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVSyncReply.h"

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using namespace SyncTest;

// Needed for the Action column in failure_data() and its QFETCH. The macro has to stand at global
// scope and before the first use of the type as a column, so it comes ahead of the anonymous
// namespace.
Q_DECLARE_METATYPE(QVSyncReplyOutcome::Action)

namespace {
using Action = QVSyncReplyOutcome::Action;
}

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. Column names and types there must match the QFETCH lines, or the
// test stops at run time.
class TestQVSyncReply : public QObject
{
    Q_OBJECT

    QString m_path;

    // Gives labels in the form the tests queue, so both sides compare as text. In 50/1/T1/20261215
    // the third part is the item's uuid and the fourth the occurrence of a repeating task; ~
    // stands there when there is none.
    QStringList queued() const { return queuedOperations(m_path); }

    QStringList errorRecords() const
    {
        // A row comes back as its columns joined by a bar, such as 2|T1|E906. A record without a
        // code ends in an empty part, as in 5|G1|, because ifnull replaces the null. Ordering by
        // the key keeps the comparison stable, and records of item type 0 are left out.
        return queryPlain(m_path, QStringLiteral("select ZItemType, ZItemId, ifnull(ZErrorCode, '') from zerror "
                                                 "where ZItemType != 0 order by z_pk"));
    }

    // Sets the number up to which this computer counts as up to date. A failed QVERIFY in a helper
    // like this marks the test failed but returns from the helper alone, so the caller still runs
    // on.
    static void setCursor(quint64 usn)
    {
        const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        syncInfo->setUnsignedInteger(usn, QVKeyLocalMaxUSN);
        // The value has to reach the file, not just the shared instance: cursorAfterUpload()
        // resets that instance and reads the cursor back.
        QVERIFY(syncInfo->synchronize());
    }

    // Queues the operations and gives the first one as the log holds it.
    static QVOperation stored(const QStringList &operations)
    {
        // If the log refuses the operation, the caller gets a default QVOperation and nothing else
        // is queued.
        if (!QVOperation::appendOpLog(operationOf(operations.first()), false))
            return {};
        // Read while it is the sole entry, so the top is the first operation whatever order the
        // log uses. This needs an empty log on entry, which init() or a drained queue provides.
        const QVOperation first = QVOperation::getTopOperation().value_or(QVOperation());
        // For a list of one, mid(1) is empty and nothing more is queued.
        queue(operations.mid(1));
        return first;
    }

    static void queue(const QStringList &operations)
    {
        // Stops at the first operation the log refuses; those after it are then not queued.
        for (const QString &text : operations)
            QVERIFY(QVOperation::appendOpLog(operationOf(text), false));
    }

private Q_SLOTS:
    // Runs before each data row, so a row may rename, fold or delete the stored objects without
    // touching the next one.
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        // Drops the shared list before setCursor() fetches it, so the cursor is written through a
        // new instance and not one that an earlier row used.
        QVPropertyList::sharedInstanceReset();
        QVERIFY(storeObjects());
        // The numbers in the replies are chosen around this 100: 120 is newer, 90 is older and 101
        // is the next one.
        setCursor(100);
        QVDate::setFixedNow(at(30));
    }

    // Qt Test calls this after a failed row as well, so a test that returns early does not leave
    // its fixed clock or property list to the next.
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        QVPropertyList::sharedInstanceReset();
        UnInitQuorvaLog();
    }

    // Every error reply the upload acts on, with the repair it makes: what stays queued, the sync
    // error records, and a look at the rows the repair changes.
    void failure_data()
    {
        QTest::addColumn<QStringList>("recorded");   // the first one failed
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("queuedAfter");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("check");          // a query of the changed rows
        QTest::addColumn<QStringList>("checkRows");

        const QStringList none;
        // 120 lies above the cursor of 100, so a pull can bring the newer version. The operation
        // stays queued to go up afterwards, and the row keeps its number 7.
        QTest::newRow("E906, newer on the service: pull first, keep it")
            << QStringList{"50/100/T1/~"} << 409 << R"({"code":"E906","data":{"usn":120}})" << Action::PullFirst
            << QStringList{"50/100/T1/~"} << none << "select zusn from ztask where zuuid='T1' and zrepeatno is null"
            << QStringList{"7"};
        // 90 lies below the cursor, so a pull starting at 100 would not bring that version. The
        // row compares the action, the queue and the task's number, not where the cursor ends up.
        QTest::newRow("E906, older than the cursor: pulled again from below it, kept, its number unchanged")
            << QStringList{"50/100/T1/~"} << 409 << R"({"code":"E906","data":{"usn":90}})" << Action::PullFirst
            << QStringList{"50/100/T1/~"} << none
            << "select zusn from ztask where zuuid='T1' and (zrepeatno is null or zrepeatno='')" << QStringList{"7"};
        // Without a number there is nothing to pull towards. The failed task operation goes and
        // the project's operation behind it stays. The empty check column means that failure()
        // runs no query.
        QTest::newRow("E906 without a number: dropped with a record")
            << QStringList{"50/100/T1/~", "40/100/P1/~"} << 409 << R"({"code":"E906"})" << Action::Next
            << QStringList{"40/100/P1/~"} << QStringList{"2|T1|E906"} << "" << none;
        // "120" in quotes is not taken as a number, so this ends like a reply without one; the
        // project's own number stays 7.
        QTest::newRow("E906 whose number is text: dropped with a record")
            << QStringList{"40/100/P1/~"} << 409 << R"({"code":"E906","data":{"usn":"120"}})" << Action::Next << none
            << QStringList{"3|P1|E906"} << "select zusn from zproject where zuuid='P1'" << QStringList{"7"};
        // The uuid 9 is a number and not a string, so no new uuid can be taken from it and the
        // project keeps P1.
        QTest::newRow("E888 project whose server object has a number for its uuid: not resolved")
            << QStringList{"40/1/P1/~"} << 409 << R"({"code":"E888","data":{"uuid":9,"name":"Work"}})" << Action::Next
            << none << QStringList{"3|P1|E888"} << "select zuuid from zproject" << QStringList{"P1"};
        // The service has the object already, so the create has nothing left to do and goes
        // silently. The same code on an update, two rows below, leaves a record instead.
        QTest::newRow("E903 on a create: a duplicate, dropped without record")
            << QStringList{"50/1/T1/~"} << 409 << R"({"code":"E903"})" << Action::Next << none << none << "" << none;
        // Differs from the plain duplicate above by the occurrence in the label and the number in
        // the reply: the other computer's version has to be pulled before this one can go up.
        QTest::newRow("E903 on the create of an occurrence another computer made: pull first, keep it")
            << QStringList{"50/1/T1/20261215"} << 409 << R"({"code":"E903","data":{"usn":120}})" << Action::PullFirst
            << QStringList{"50/1/T1/20261215"} << none << "" << none;
        QTest::newRow("E903 on an update: not resolved")
            << QStringList{"50/100/T1/~"} << 409 << R"({"code":"E903"})" << Action::Next << none
            << QStringList{"2|T1|E903"} << "" << none;
        // Both queued operations of G1 must name G9 afterwards, not just the failed one. An
        // operation left under G1 would point to a uuid that no longer has a row.
        QTest::newRow("E888 tag of the same title: takes the service's uuid")
            << QStringList{"10/1/G1/~", "10/200/G1/~"} << 409 << R"({"code":"E888","data":{"uuid":"G9","name":"home"}})"
            << Action::Next << QStringList{"10/1/G9/~", "10/200/G9/~"} << none
            << "select zuuid from ztag order by zuuid" << QStringList{"G9"};
        // Another title means another tag, so neither the row nor the operation changes and the
        // create is sent again. repeatedRefusalEnds() covers how that comes to an end.
        QTest::newRow("E888 tag of another title: kept unchanged")
            << QStringList{"10/1/G1/~"} << 409 << R"({"code":"E888","data":{"uuid":"G9","name":"Garden"}})" << Action::Next
            << QStringList{"10/1/G1/~"} << none << "select zuuid from ztag" << QStringList{"G1"};
        QTest::newRow("tag with another code: not resolved")
            << QStringList{"10/1/G1/~"} << 409 << R"({"code":"E999"})" << Action::Next << none
            << QStringList{"5|G1|E999"} << "" << none;
        // In the raw string the \n is two characters, which the JSON parser turns into a newline,
        // so the name ends in a space and a line break. The query gives the task's reference first
        // and then the context's own uuid, and both must be C9.
        QTest::newRow("E888 context differing by trailing spaces: re-keyed with its tasks and projects")
            << QStringList{"20/1/C1/~"} << 409 << R"({"code":"E888","data":{"uuid":"C9","name":"Office \n"}})"
            << Action::Next << QStringList{"20/1/C9/~"} << none
            << "select zcontext_id from ztask where zuuid='T3' union all select zuuid from zcontext"
            << QStringList{"C9", "C9"};
        // The tasks hold the context's name beside its uuid, so both must change together; one
        // C9|OFFICE comes from T3 and the other from the context row.
        QTest::newRow("E888 context spelled otherwise: re-keyed, takes the service's name, and so do its tasks")
            << QStringList{"20/1/C1/~"} << 409 << R"({"code":"E888","data":{"uuid":"C9","name":"OFFICE"}})"
            << Action::Next << QStringList{"20/1/C9/~"} << none
            << "select zcontext_id || '|' || zcontext_name from ztask where zuuid='T3' union all "
               "select zuuid || '|' || zname from zcontext"
            << QStringList{"C9|OFFICE", "C9|OFFICE"};
        // The task's queued create stays as it is, since its label names the task and not the
        // project. The reference inside T3 is what moves to P9.
        QTest::newRow("E02003 project: re-keyed with its tasks")
            << QStringList{"40/1/P1/~", "50/1/T1/~"} << 409 << R"({"code":"E02003","data":{"uuid":"P9","name":"Work"}})"
            << Action::Next << QStringList{"40/1/P9/~", "50/1/T1/~"} << none
            << "select zproject_id from ztask where zuuid='T3' union all select zuuid from zproject" << QStringList{"P9", "P9"};
        QTest::newRow("E13003 goal: re-keyed")
            << QStringList{"25/1/O1/~"} << 409 << R"({"code":"E13003","data":{"uuid":"O9","name":"Fit"}})" << Action::Next
            << QStringList{"25/1/O9/~"} << none << "select zuuid from zgoal" << QStringList{"O9"};
        // Here data is a plain string and not an object, so it gives no uuid to take even though
        // the text looks like one. The goal keeps O1 and the operation ends in a record.
        QTest::newRow("E888 goal without the service's object: not resolved")
            << QStringList{"25/1/O1/~"} << 409 << R"({"code":"E888","data":"O9"})" << Action::Next << none
            << QStringList{"13|O1|E888"} << "select zuuid from zgoal" << QStringList{"O1"};
        QTest::newRow("conflict of a kind without repair: not resolved")
            << QStringList{"27/1/S1/~"} << 409 << R"({"code":"E888"})" << Action::Next << none
            << QStringList{"9|S1|E888"} << "" << none;
        // The service does not know the task, so a create (50/1) must reach it before the update
        // can. It is put ahead of the failed operation, which stays to be sent after it.
        QTest::newRow("E080 of a local task: the create goes first, then the failed operation")
            << QStringList{"50/600/T1/~"} << 404 << R"({"code":"E080"})" << Action::Next
            << QStringList{"50/1/T1/~", "50/600/T1/~"} << none << "" << none;
        // T8 has no row in the store, so there is nothing to make a create from, and the operation
        // is dropped.
        QTest::newRow("E080 of a task gone locally: dropped with a record")
            << QStringList{"50/600/T8/~"} << 404 << R"({"code":"E080"})" << Action::Next << none
            << QStringList{"2|T8|E080"} << "" << none;
        QTest::newRow("other 404: dropped with a record")
            << QStringList{"20/100/C1/~"} << 404 << R"({"code":"E404"})" << Action::Next << none
            << QStringList{"4|C1|E404"} << "" << none;
        // The repaired task goes up again without its project, which is why the operation stays.
        // The ifnull lets the test accept either null or an empty string as no project.
        QTest::newRow("E08027: the task leaves its project, kept")
            << QStringList{"50/100/T1/~"} << 400 << R"({"code":"E08027"})" << Action::Next << QStringList{"50/100/T1/~"}
            << none << "select ifnull(zproject_id,'') from ztask where zuuid='T1' and ifnull(zrepeatno,'')=''"
            << QStringList{""};
        // The id and the name are joined, so the result is empty only when both were cleared; a
        // name left behind would show.
        QTest::newRow("E08028: the task leaves its context, kept")
            << QStringList{"50/100/T1/~"} << 400 << R"({"code":"E08028"})" << Action::Next << QStringList{"50/100/T1/~"}
            << none
            << "select ifnull(zcontext_id,'') || ifnull(zcontext_name,'') from ztask where zuuid='T1' and ifnull(zrepeatno,'')=''"
            << QStringList{""};
        // Both operations of M1 go, the failed one and the one behind it, while the task's update
        // stays. No error record is written, unlike for an unresolved conflict.
        QTest::newRow("comment error: every operation of the comment dropped")
            << QStringList{"70/1/M1/~", "70/701/M1/~", "50/100/T1/~"} << 400 << R"({"code":"E12002"})" << Action::Next
            << QStringList{"50/100/T1/~"} << none << "" << none;
        QTest::newRow("400 of a subtask: every operation of the subtask dropped")
            << QStringList{"27/1/S1/~", "27/600/S1/~"} << 400 << R"({"code":"E400"})" << Action::Next << none << none
            << "" << none;
        // This reply, a missing reply and a 503 are the three cases here that end the pass. The
        // operation stays queued without a record, and failure() also compares the status handed
        // back for them.
        QTest::newRow("401 ends the pass, kept")
            << QStringList{"50/100/T1/~"} << 401 << R"({"code":"E1001"})" << Action::EndPass
            << QStringList{"50/100/T1/~"} << none << "" << none;
        QTest::newRow("no reply ends the pass, kept")
            << QStringList{"50/100/T1/~"} << 0 << "" << Action::EndPass << QStringList{"50/100/T1/~"} << none << "" << none;
        // The body is not JSON, so the status alone has to decide.
        QTest::newRow("503 ends the pass, kept")
            << QStringList{"40/100/P1/~"} << 503 << "<html>" << Action::EndPass << QStringList{"40/100/P1/~"} << none
            << "" << none;
        // An upload and a download of the same avatar part ways: the refused upload stays queued
        // for another try, while a download of something not found is dropped without a record.
        QTest::newRow("avatar upload refused: kept") << QStringList{"300/100/u1/~"} << 403 << "{}" << Action::Next
                                                     << QStringList{"300/100/u1/~"} << none << "" << none;
        QTest::newRow("avatar download not found: dropped")
            << QStringList{"300/800/u1/~"} << 404 << "{}" << Action::Next << none << none << "" << none;
        // The text breaks off after the colon, so no code can be read from it. The operation is
        // still dropped with a record, and the code part of that record is empty: 5|G1|.
        QTest::newRow("reply that is not JSON: not resolved")
            << QStringList{"10/1/G1/~"} << 409 << "\xff{\"code\":" << Action::Next << none << QStringList{"5|G1|"} << ""
            << none;
    }

    void failure()
    {
        QFETCH(QStringList, recorded);
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(Action, action);
        QFETCH(QStringList, queuedAfter);
        QFETCH(QStringList, records);
        QFETCH(QString, check);
        QFETCH(QStringList, checkRows);
        const QVOperation failed = stored(recorded);
        QVSyncReply handler;
        // The handler gets the operation as the log holds it, the status (0 for no reply) and the
        // undecoded body. It changes the log and the database itself, so the checks below read
        // both again.
        const QVSyncReplyOutcome outcome = handler.handleFailure(failed, status, reply.toLatin1());
        QCOMPARE(outcome.action, action);
        if (action == Action::EndPass)
            QCOMPARE(outcome.statusCode, qint64(status));
        QCOMPARE(queued(), queuedAfter);
        QCOMPARE(errorRecords(), records);
        // The flag must be true exactly when a record was written, so rows that expect none also
        // prove that it stays false.
        QCOMPARE(outcome.hasExceptionLog, !records.isEmpty());
        if (!check.isEmpty())
            QCOMPARE(queryPlain(m_path, check), checkRows);
    }

    // The service's namesake may be in the store already (pulled before the local object went up):
    // the local object is folded into it, its references move there and its queued operations go,
    // and the store never holds two rows of one uuid.
    void conflictWithAStoredNamesakeFolds_data()
    {
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("namesake");   // the stored row of the service's uuid
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("checkRows");
        QTest::addColumn<QStringList>("queuedAfter");

        // The two operations of P1 go with it, while the create of T3 stays. The single project
        // row P9|554|1 shows that P1 is gone and that the stored row kept its number 554 and its
        // place in the trash; T3 now refers to P9.
        QTest::newRow("project, in the trash on this computer")
            << QStringList{"40/1/P1/~", "40/100/P1/~", "50/1/T3/~"}
            << R"({"code":"E888","data":{"uuid":"P9","name":"Work"}})"
            << "insert into zproject (zuuid, zname, zusn, ztrashed, zstatus) values ('P9', 'Work', 554, 10, 'active')"
            << "select zuuid || '|' || zusn || '|' || (ztrashed is not null) from zproject union all "
               "select zproject_id from ztask where zuuid = 'T3'"
            << QStringList{"P9|554|1", "P9"} << QStringList{"50/1/T3/~"};
        // The stored row's number 40 stays, not the 7 of the local context, because the local one
        // is folded into it and not the other way round.
        QTest::newRow("context")
            << QStringList{"20/1/C1/~"} << R"({"code":"E888","data":{"uuid":"C9","name":"Office"}})"
            << "insert into zcontext (zuuid, zname, zusn) values ('C9', 'Office', 40)"
            << "select zuuid || '|' || zusn from zcontext union all select zcontext_id from ztask where zuuid = 'T3'"
            << QStringList{"C9|40", "C9"} << QStringList{};
        QTest::newRow("goal")
            << QStringList{"25/1/O1/~"} << R"({"code":"E13003","data":{"uuid":"O9","name":"Fit"}})"
            << "insert into zgoal (zuuid, ztitle, zusn) values ('O9', 'Fit', 41)"
            << "select zuuid || '|' || zusn from zgoal" << QStringList{"O9|41"} << QStringList{};
        QTest::newRow("tag")
            << QStringList{"10/1/G1/~"} << R"({"code":"E888","data":{"uuid":"G9","name":"home"}})"
            << "insert into ztag (zuuid, zname, zusn) values ('G9', 'home', 42)"
            << "select zuuid || '|' || zusn from ztag" << QStringList{"G9|42"} << QStringList{};
        // The kept row is spelled office, so T3 must take that name along with C9; otherwise the
        // task would show a name that no context row has.
        QTest::newRow("context spelled otherwise: its tasks and projects name the kept one")
            << QStringList{"20/1/C1/~"} << R"({"code":"E888","data":{"uuid":"C9","name":"office"}})"
            << "insert into zcontext (zuuid, zname, zusn) values ('C9', 'office', 40)"
            << "select zuuid || '|' || zname from zcontext union all "
               "select zcontext_id || '|' || zcontext_name from ztask where zuuid = 'T3'"
            << QStringList{"C9|office", "C9|office"} << QStringList{};
        QTest::newRow("project spelled otherwise: its tasks name the kept one")
            << QStringList{"40/1/P1/~"} << R"({"code":"E888","data":{"uuid":"P9","name":"work"}})"
            << "insert into zproject (zuuid, zname, zusn, zstatus) values ('P9', 'work', 554, 'active')"
            << "select zuuid || '|' || zname from zproject union all "
               "select zproject_id || '|' || zproject_name from ztask where zuuid = 'T3'"
            << QStringList{"P9|work", "P9|work"} << QStringList{};
    }

    void conflictWithAStoredNamesakeFolds()
    {
        QFETCH(QStringList, recorded);
        QFETCH(QString, reply);
        QFETCH(QString, namesake);
        QFETCH(QString, check);
        QFETCH(QStringList, checkRows);
        QFETCH(QStringList, queuedAfter);
        // Must come before the reply is handled: with no row of that uuid in the store, the
        // handler would re-key the local object instead of folding it.
        execPlain(m_path, namesake);
        const QVOperation failed = stored(recorded);
        QVSyncReply handler;
        const QVSyncReplyOutcome outcome = handler.handleFailure(failed, 409, reply.toLatin1());
        QCOMPARE(outcome.action, Action::Next);
        // A fold counts as a resolved conflict, so it leaves no error record.
        QCOMPARE(errorRecords(), QStringList());
        QCOMPARE(queryPlain(m_path, check), checkRows);
        QCOMPARE(queued(), queuedAfter);
    }

    // A fold of names equal but for case or end blanks is what the repair expects and logs no
    // assertion; a name the service should not have matched still does.
    void namedConflictAssertsOnlyForAnotherName_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("asserts");
        // Differs both by case and by a blank at the end, so the two tolerances have to work
        // together.
        QTest::newRow("context differing by case") << "20/1/C1/~"
                                                   << R"({"code":"E888","data":{"uuid":"C9","name":"OFFICE "}})" << false;
        QTest::newRow("project differing by end blanks")
            << "40/1/P1/~" << R"({"code":"E888","data":{"uuid":"P9","name":" Work\n"}})" << false;
        // Fitness is not Fit under either tolerance, so an assertion is logged. The action is Next
        // all the same.
        QTest::newRow("goal of another name") << "25/1/O1/~"
                                              << R"({"code":"E13003","data":{"uuid":"O9","name":"Fitness"}})" << true;
    }

    void namedConflictAssertsOnlyForAnotherName()
    {
        QFETCH(QString, operation);
        QFETCH(QString, reply);
        QFETCH(bool, asserts);
        const QVOperation failed = stored({operation});
        // Set after the operation is stored, so that only text logged from here on is searched.
        QuorvaTest::LogMark mark;
        QVSyncReply handler;
        QCOMPARE(handler.handleFailure(failed, 409, reply.toUtf8()).action, Action::Next);
        const QString logged = mark.newText();
        // Comparing the two booleans checks both directions: a missing assertion fails the row
        // just as an unexpected one does.
        QVERIFY2(logged.contains(QStringLiteral("[Assert]")) == asserts, qPrintable(logged));
    }

    // The service takes tag names that differ only by case for the same: the local tag goes into
    // the service's (re-keyed, or folded into the stored row of the service's uuid), takes its
    // name, and the tasks that carry the local name carry the kept one, with their updates queued;
    // nothing else stays queued for the tag but a create the service then answers as a duplicate.
    void tagSpelledOtherwiseFoldsIntoTheServices_data()
    {
        QTest::addColumn<QString>("local");         // the local tag's name
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("namesake");      // a stored row of the service's uuid, or none
        QTest::addColumn<QStringList>("taskTags");  // T3's tags before
        QTest::addColumn<QStringList>("tags");      // the tag rows after
        QTest::addColumn<QStringList>("taskTagsAfter");
        QTest::addColumn<QStringList>("queuedAfter");

        // G1|home becomes G9|Home, and T3's tags home, Shop become Home, Shop with their order
        // kept. The create stays queued under G9, followed by the update of T3.
        QTest::newRow("differing by case, not stored: re-keyed under the service's name")
            << "home" << R"({"code":"E888","data":{"uuid":"G9","name":"Home"}})" << QString() << QStringList{"home", "Shop"}
            << QStringList{"G9|Home"} << QStringList{"Home", "Shop"} << QStringList{"10/1/G9/~", "50/100/T3/~"};
        // The stored name is taken exactly, with its trailing blank, both in the tag row and in
        // T3. The tag's create is gone because G9 is already a stored row, so the update of T3 is
        // all that stays.
        QTest::newRow("differing by case and blanks, stored: folded into the stored row")
            << "home" << R"({"code":"E888","data":{"uuid":"G9","name":"HOME "}})"
            << "insert into ztag (zuuid, zname, zusn) values ('G9', 'HOME ', 42)" << QStringList{"Shop", "home"}
            << QStringList{"G9|HOME "} << QStringList{"Shop", "HOME "} << QStringList{"50/100/T3/~"};
        // Replacing home by Home would give the task Home twice, so the second must be left out.
        QTest::newRow("a task carrying both names keeps one")
            << "home" << R"({"code":"E888","data":{"uuid":"G9","name":"Home"}})"
            << "insert into ztag (zuuid, zname, zusn) values ('G9', 'Home', 42)" << QStringList{"home", "Home"}
            << QStringList{"G9|Home"} << QStringList{"Home"} << QStringList{"50/100/T3/~"};
        // É and é differ by case outside ASCII, so a comparison that folds just A to Z would miss
        // this match. The quotes are escaped once for C++ and once for JSON, and the name must
        // come out with plain quotes in the tag row and in the task.
        QTest::newRow("a name of accents and quotes, not stored")
            << QString::fromUtf8("café \"ô\"") << QString::fromUtf8("{\"code\":\"E888\",\"data\":{\"uuid\":\"G9\",\"name\":\"CAFÉ \\\"Ô\\\"\"}}")
            << QString() << QStringList{"Shop", QString::fromUtf8("café \"ô\"")}
            << QStringList{QString::fromUtf8("G9|CAFÉ \"Ô\"")} << QStringList{"Shop", QString::fromUtf8("CAFÉ \"Ô\"")}
            << QStringList{"10/1/G9/~", "50/100/T3/~"};
    }

    void tagSpelledOtherwiseFoldsIntoTheServices()
    {
        QFETCH(QString, local);
        QFETCH(QString, reply);
        QFETCH(QString, namesake);
        QFETCH(QStringList, taskTags);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, taskTagsAfter);
        QFETCH(QStringList, queuedAfter);
        if (!namesake.isEmpty())
            execPlain(m_path, namesake);
        const auto db = QVDatabase::current();
        const TagPtr tag = db->dbTag().findById(QStringLiteral("G1"));
        QVERIFY(tag);
        // The name and the task's tags have to be stored before the reply is handled, since the
        // repair works on what the store holds at that time.
        tag->setTitle(local);
        QVERIFY(db->dbTag().save(tag, true));
        const TaskPtr task = db->dbTask().findById(QStringLiteral("T3"), QString());
        QVERIFY(task);
        task->setTags(taskTags);
        QVERIFY(db->dbTask().save(task, true));
        const QVOperation failed = stored({"10/1/G1/~"});
        QVSyncReply handler;
        // The body is encoded as UTF-8 because JSON requires it; the Latin-1 byte of É would make
        // the text invalid.
        const QVSyncReplyOutcome outcome = handler.handleFailure(failed, 409, reply.toUtf8());
        QCOMPARE(outcome.action, Action::Next);
        QCOMPARE(errorRecords(), QStringList());
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zuuid || '|' || zname from ztag order by zuuid")), tags);
        // Fetches the task again, as the object in hand still has the tags set on it above.
        QCOMPARE(db->dbTask().findById(QStringLiteral("T3"), QString())->tags(), taskTagsAfter);
        QCOMPARE(queued(), queuedAfter);
    }

    // The row of a uuid is never given to a second row, whatever asks for it.
    void aTakenUuidIsNeverGivenToAnotherRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("project") << "zproject";
        QTest::newRow("context") << "zcontext";
        QTest::newRow("goal") << "zgoal";
        QTest::newRow("tag") << "ztag";
    }

    void aTakenUuidIsNeverGivenToAnotherRow()
    {
        QFETCH(QString, table);
        execPlain(m_path, QStringLiteral("insert into %1 (zuuid) values ('A'), ('B')").arg(table));
        const auto db = QVDatabase::current();
        // Starts as true so that the check below passes only if the chosen updateId() really
        // returned false.
        bool moved = true;
        if (table == QLatin1String("zproject"))
            moved = db->dbProject().updateId(QStringLiteral("A"), QStringLiteral("B"));
        else if (table == QLatin1String("zcontext"))
            moved = db->dbContext().updateId(QStringLiteral("A"), QStringLiteral("B"));
        else if (table == QLatin1String("zgoal"))
            moved = db->dbGoal().updateId(QStringLiteral("A"), QStringLiteral("B"));
        else
            moved = db->dbTag().updateId(QStringLiteral("A"), QStringLiteral("B"));
        QVERIFY(!moved);
        // The refusal must also leave both rows in place: neither A renamed nor B replaced.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zuuid from %1 where zuuid in ('A', 'B') order by zuuid")
                                        .arg(table)),
                 QStringList({"A", "B"}));
    }

    // A long reply reaches the log only as its first few hundred bytes with its size.
    void loggedReplyIsCut_data()
    {
        // The two rows take different paths to the log, an error line for a task and a warning
        // line for an avatar, and both must cut the reply.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::newRow("task, error line") << "50/100/T1/~" << 500;
        QTest::newRow("avatar, warning line") << "300/1/u1/~" << 500;
    }
    void loggedReplyIsCut()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        // The text around the filler is 27 bytes, so the whole reply has 20027 and the log must
        // say (20027 bytes).
        const QByteArray reply = QByteArray("{\"code\":\"E500\",\"detail\":\"") + QByteArray(20000, 'x') + "\"}";
        QuorvaTest::LogMark mark;
        QVSyncReply handler;
        handler.handleFailure(stored({operation}), status, reply);
        const QString logged = mark.newText();
        QVERIFY2(logged.contains(QStringLiteral("{\"code\":\"E500\"")), qPrintable(logged));
        // The failure message is itself cut to 2000 characters, so that a reply logged in full
        // does not flood the test output.
        QVERIFY2(logged.contains(QStringLiteral("(%1 bytes)").arg(reply.size())), qPrintable(logged.left(2000)));
        // Counts each x in the new log text, including those in ordinary words, so the limit is an
        // upper bound and not the exact length of the cut.
        QVERIFY(logged.count(QLatin1Char('x')) < 400);
    }

    void noRecordsWhenSwitchedOff()
    {
        // The same operation, status and code leave 2|T1|E903 in failure_data(). With the switch
        // off just the record is missing; the operation is dropped as before.
        const QVOperation failed = stored({"50/100/T1/~"});
        QVSyncReply handler;
        handler.setLogSyncException(false);
        const QVSyncReplyOutcome outcome = handler.handleFailure(failed, 409, R"({"code":"E903"})");
        QVERIFY(!outcome.hasExceptionLog);
        QCOMPARE(errorRecords(), QStringList());
        QCOMPARE(queued(), QStringList());
    }

    // A reply the service keeps giving: the pass answers each time as the handler says (sending
    // the next queued operation, which fails the same way, or succeeds for a create the handler
    // queued) and must come to an empty log with a record of the dropped operation.
    void repeatedRefusalEnds_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("tag of another title") << "10/1/G1/~" << 409 << R"({"code":"E888","data":{"uuid":"G9","name":"x"}})"
                                              << QStringList{"5|G1|E888"};
        // The reply names the uuid that the context already has, so re-keying changes nothing and
        // the same refusal would come back without end.
        QTest::newRow("context conflict naming the same uuid")
            << "20/1/C1/~" << 409 << R"({"code":"E888","data":{"uuid":"C1","name":"Office"}})" << QStringList{"4|C1|E888"};
        // Each refusal puts a create in front, which the loop answers as a success, and then the
        // update is refused again. The number of resends has to end this, not the state of the
        // task.
        QTest::newRow("E080 although the create went through") << "50/600/T1/~" << 404 << R"({"code":"E080"})"
                                                               << QStringList{"2|T1|E080"};
        // The body is an empty object without a code, so the record ends in an empty part.
        QTest::newRow("avatar upload refused") << "300/100/u1/~" << 413 << "{}" << QStringList{"15|u1|"};
        QTest::newRow("task data error repaired but refused again") << "50/100/T1/~" << 400 << R"({"code":"E08028"})"
                                                                    << QStringList{"2|T1|E08028"};
    }

    void repeatedRefusalEnds()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QStringList, records);
        queue({operation});
        QVSyncReply handler;
        int sent = 0;
        // Plays the upload pass: send the top of the log, answer it, and look again until the log
        // is empty.
        while (const std::optional<QVOperation> top = QVOperation::getTopOperation()) {
            // Stops the test when the handler keeps an operation queued forever; without it the
            // loop would hang.
            QVERIFY2(++sent <= 20, "the operation is sent without end");
            // A create that the handler queued itself succeeds, such as 50/1/T1/~ in the E080
            // case. When the operation under test is a create, as 10/1/G1/~ is, it must go on
            // failing, hence the comparison of labels.
            if (top->opType() == OpTypeCreate && operation != labelOf(*top))
                handler.handleSuccess(*top, R"({"usn":101})");
            else
                handler.handleFailure(*top, status, reply.toLatin1());
        }
        // The operation must have been given all its resends; dropping it at the first refusal
        // would also empty the log but fail here.
        QVERIFY(sent > QVSyncReply::QVSyncMaxResends);
        QCOMPARE(errorRecords(), records);
        handler.beginPass();   // a new pass tries again
        // The loop has emptied the log, as stored() needs. The same handler is used on purpose,
        // since a new one would not show that beginPass() resets its counts.
        const QVOperation again = stored({operation});
        QVERIFY(handler.handleFailure(again, status, reply.toLatin1()).action != Action::EndPass);
        QVERIFY(queued().contains(operation));
    }

    // An operation the service refuses again and again as out of date is never dropped (the pull
    // that follows each refusal may still bring the version it needs): after the resends of one
    // pass the pass ends with it queued and no record, and the next pass tries again.
    void repeatedOutOfDateEndsThePass_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("an older number") << R"({"code":"E906","data":{"usn":90}})";
        QTest::newRow("a newer number the pull never reaches") << R"({"code":"E906","data":{"usn":500}})";
    }
    void repeatedOutOfDateEndsThePass()
    {
        QFETCH(QString, reply);
        queue({"50/100/T1/~"});
        QVSyncReply handler;
        int sent = 0;
        QVSyncReplyOutcome outcome;
        // The log does not run empty here, unlike in repeatedRefusalEnds(), so the loop waits for
        // the action that ends the pass.
        do {
            QVERIFY2(++sent <= 20, "the operation is sent without end");
            const std::optional<QVOperation> top = QVOperation::getTopOperation();
            QVERIFY(top);
            outcome = handler.handleFailure(*top, 409, reply.toLatin1());
        } while (outcome.action != Action::EndPass);
        // One first sending and then QVSyncMaxResends more, the last of which ends the pass.
        QCOMPARE(sent, QVSyncReply::QVSyncMaxResends + 1);
        QCOMPARE(outcome.statusCode, 409);
        QCOMPARE(queued(), QStringList{"50/100/T1/~"});
        QCOMPARE(errorRecords(), QStringList());
        handler.beginPass();
        // The operation is still in the log, so it is taken from there and not queued again.
        // PullFirst shows that the count of resends began anew.
        QCOMPARE(handler.handleFailure(*QVOperation::getTopOperation(), 409, reply.toLatin1()).action, Action::PullFirst);
    }

    // The cursor follows an upload only when nobody else changed anything in between.
    void cursorAfterUpload_data()
    {
        QTest::addColumn<quint64>("usn");
        QTest::addColumn<quint64>("cursor");
        // 101 directly follows the cursor of 100, so nothing lies between and the cursor can move
        // along.
        QTest::newRow("the next number") << quint64(101) << quint64(101);
        // The numbers 101 to 104 belong to changes not yet seen here. Moving the cursor to 105
        // would make the next pull skip them, so it stays at 100.
        QTest::newRow("past other devices' changes") << quint64(105) << quint64(100);
        QTest::newRow("below the cursor") << quint64(50) << quint64(100);
        QTest::newRow("the cursor itself") << quint64(100) << quint64(100);
    }

    void cursorAfterUpload()
    {
        QFETCH(quint64, usn);
        QFETCH(quint64, cursor);
        const QVOperation sent = stored({"40/100/P1/~"});
        QVSyncReply handler;
        const QVSyncReplyOutcome outcome =
            handler.handleSuccess(sent, QByteArray::fromStdString(nlohmann::json{{"usn", usn}}.dump()));
        QCOMPARE(outcome.action, Action::Next);
        QCOMPARE(queued(), QStringList());
        // The row takes the service's number in all four cases, also where the cursor does not
        // follow it.
        QCOMPARE(queryPlain(m_path, "select zusn from zproject where zuuid='P1'"), QStringList{QString::number(usn)});
        QVPropertyList::sharedInstanceReset();   // read back from the file
        // A new handler on a reset list has just the file to read from, so this also proves that
        // the cursor was saved.
        QCOMPARE(QVSyncReply().localMaxUSN(), cursor);
    }

    // A deletion the service took removes the row, only then; an occurrence of a repeating task
    // keeps its row marked deleted, with the deletion's number, so that nothing makes it again.
    void deleteRemovesTheRowOnlyOnSuccess_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("row");   // the row's number, or none
        QTest::addColumn<QString>("after");
        QTest::newRow("context") << "20/200/C1/~" << "select zusn from zcontext where zuuid='C1'" << "";
        QTest::newRow("occurrence of a repeating task")
            << "50/200/T1/20261214" << "select zusn from ztask where zuuid='T1' and zrepeatno='20261214'" << "101";
    }
    void deleteRemovesTheRowOnlyOnSuccess()
    {
        QFETCH(QString, operation);
        QFETCH(QString, row);
        QFETCH(QString, after);
        const QVOperation sent = stored({operation});
        QVSyncReply handler;
        // No reply says nothing about whether the deletion arrived, so the row must stay with its
        // number 7 and the operation stays queued for the success below.
        handler.handleFailure(sent, 0, QByteArray());
        QCOMPARE(queryPlain(m_path, row), QStringList{"7"});
        handler.handleSuccess(sent, R"({"usn":101})");
        // An empty expectation means that the query finds no row at all, which is different from
        // one row with an empty value. The occurrence keeps its row and takes the number 101.
        QCOMPARE(queryPlain(m_path, row), after.isEmpty() ? QStringList() : QStringList{after});
        QCOMPARE(queued(), QStringList());
        // A deletion moves the cursor by the same rule as an upload: 101 follows 100.
        QCOMPARE(handler.localMaxUSN(), quint64(101));
    }

    void dailyReviewsAreNeverDestroyed()
    {
        // The returned false is what counts as a refusal here. Besides daily reviews, a task
        // without an id and the type ItemTypeAll are turned down, as neither names one single row.
        QVERIFY(!QVSyncReply::destroyItem(ItemTypeDailyReview, QStringLiteral("2026-12-01"), QString()));
        QVERIFY(!QVSyncReply::destroyItem(ItemTypeTask, QString(), QString()));
        QVERIFY(!QVSyncReply::destroyItem(ItemTypeAll, QStringLiteral("x"), QString()));
    }
};

// The moc file is included after this because the class with Q_OBJECT is defined in a .cpp file
// and not in a header; its generated code needs the full class above it.
QUORVA_TEST_MAIN(TestQVSyncReply)
#include "tst_QVSyncReply.moc"
