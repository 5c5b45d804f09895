/*
 * Checks the two bulk operations, emptying the trash and archiving what is completed, on goals,
 * projects and tasks together. A fixture builds items in a mix of states and clears the operation
 * log; the test runs the bulk call and compares snapshot() and the log with full expected lists,
 * so an item that should stay untouched is checked as well. The failure test breaks one step with
 * a trigger or a renamed table and expects the store and the log to be as before the call.
 */
#include "RuleTestFixture.h"

#include "QVBizTaskBulk.h"

using namespace RuleTest;

// Items are made through the rule services, then put into their states by plain statements, so
// that the operation log holds only what the bulk operation queues.
class TestQVBizTaskBulk : public QObject
{
    Q_OBJECT

    QString m_path;

    // Writes straight to the table, which queues no operation. The name goes into the statement
    // unescaped and selects every row that bears it, so fixture names have to be free of
    // apostrophes and unique within their table.
    void set(const QString &table, const QString &name, const QString &assignments)
    {
        const QString nameColumn = table == "zproject" || table == "zcontext" ? "zname" : "ztitle";
        execPlain(m_path, QStringLiteral("update %1 set %2 where %3 = '%4'").arg(table, assignments, nameColumn, name));
    }

    // "<name>: <states>" of every row, the states among deleted, archived, trashed, completed,
    // and the project and goal a task or project belongs to.
    QStringList snapshot()
    {
        // ifnull() keeps a missing repeat number, project or goal from turning the whole joined
        // text into null. The four flags are 0 or 1: "G archived: 0110" is a goal that is archived
        // and trashed, neither deleted nor completed. The rows come sorted as text, where a space
        // precedes a colon, so "T done and trashed" stands before "T done".
        return queryPlain(m_path,
                          "select ztitle || ifnull(' #' || zrepeatno, '') || ': ' || (zdeleted is not null) || "
                          "(zarchived is not null) || (ztrashed is not null) || (zcompleted is not null) || ' p=' || "
                          "ifnull(zproject_name, '') || ' g=' || ifnull(zgoal_name, '') from ztask "
                          "union all select zname || ': ' || (zdeleted is not null) || (zarchived is not null) || "
                          "(ztrashed is not null) || (zcompleted is not null) || ' g=' || ifnull(zgoal_name, '') "
                          "from zproject union all select ztitle || ': ' || (zdeleted is not null) || "
                          "(zarchived is not null) || (ztrashed is not null) || (zcompleted is not null) from zgoal "
                          "order by 1");
    }

    void trashFixture()
    {
        const GoalPtr goal = storedGoal("G trashed");
        // An open project under a goal that will be trashed: it has to survive the clearing and
        // lose its goal.
        storedProject("P in trashed goal", goal);
        storedGoal("G archived");
        const ProjectPtr project = storedProject("P trashed");
        storedTask("T left in trashed project", project);
        storedProject("P archived");
        storedTask("T trashed");
        // Trashed and hidden at once, which keeps it out of the clearing.
        storedTask("T hidden");
        storedTask("T open");
        set("zgoal", "G trashed", "ztrashed = 1");
        set("zgoal", "G archived", "ztrashed = 1, zarchived = 1");
        set("zproject", "P trashed", "ztrashed = 1");
        set("zproject", "P archived", "ztrashed = 1, zarchived = 1");
        set("ztask", "T trashed", "ztrashed = 1");
        set("ztask", "T hidden", "ztrashed = 1, zhidden = 1");
        // A trashed instance of a repeating task: a row of its own.
        execPlain(m_path, "insert into ztask (zuuid, zrepeatno, ztitle, zattribute, zcreated, ztrashed) "
                          "values ('INSTANCE', '20261214', 'T instance', 'plan', 1, 1)");
        clearOperations(m_path);
    }

    void archiveFixture()
    {
        const GoalPtr goal = storedGoal("G done");
        storedTask("T trashed in done goal", nullptr, goal);
        storedTask("T open in done goal", nullptr, goal);
        const ProjectPtr project = storedProject("P done");
        storedTask("T open in done project", project);
        storedTask("T done in done project", project);
        storedTask("T done");
        storedTask("T done and trashed");
        set("zgoal", "G done", "zcompleted = 1");
        set("ztask", "T trashed in done goal", "ztrashed = 1");
        set("zproject", "P done", "zcompleted = 1");
        set("ztask", "T done in done project", "zcompleted = 1");
        set("ztask", "T done", "zcompleted = 2");
        set("ztask", "T done and trashed", "zcompleted = 1, ztrashed = 1");
        clearOperations(m_path);
    }

private Q_SLOTS:
    // A fixed time lets the test compare the stored update time as a literal.
    void initTestCase() { QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(1790000000)); }

    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    void emptyBoxesQueueNothing()
    {
        storedTask("T open");
        clearOperations(m_path);
        // Having nothing to do counts as success, not failure.
        QVERIFY(QVBizTaskBulk::sharedInstance().clearTrashed());
        QVERIFY(QVBizTaskBulk::sharedInstance().archiveCompeleted());
        QCOMPARE(operations(m_path), QStringList());
    }

    void clearTrashed()
    {
        trashFixture();
        QVERIFY(QVBizTaskBulk::sharedInstance().clearTrashed());
        // Trashed goals and projects differ once archived: "G archived" is left alone, while "P
        // archived" is deleted too. The project and the task whose parent was deleted stay open
        // and lose the link, shown by the empty g= and p=.
        QCOMPARE(snapshot(), QStringList({
                                 "G archived: 0110",
                                 "G trashed: 1010",
                                 "P archived: 1110 g=",
                                 "P in trashed goal: 0000 g=",
                                 "P trashed: 1010 g=",
                                 "T hidden: 0010 p= g=",
                                 "T instance #20261214: 1010 p= g=",
                                 "T left in trashed project: 0000 p= g=",
                                 "T open: 0000 p= g=",
                                 "T trashed: 1010 p= g=",
                             }));
        // Sorted, as the order of queueing is not part of what is checked.
        QStringList ops = operations(m_path);
        ops.sort();
        // Five deletions (200) and two updates (100) for the items that lost their parent. What
        // did not change, such as "T hidden", has no entry.
        QCOMPARE(ops, QStringList({"goal G trashed 200", "project P archived 200", "project P in trashed goal 100",
                                   "project P trashed 200", "task T instance 200", "task T left in trashed project 100",
                                   "task T trashed 200"}));
        // For the instance, the entry also has to carry the repeat number, since that is part of
        // what identifies its row.
        QCOMPARE(queryPlain(m_path, "select zextraid from ZOperationLogs where zitemid = 'INSTANCE'"),
                 QStringList{"20261214"});
        QCOMPARE(queryPlain(m_path, "select distinct zupdated from ztask where zdeleted is not null"),
                 QStringList{"1790000000.0"});
    }

    void archiveCompleted()
    {
        archiveFixture();
        QVERIFY(QVBizTaskBulk::sharedInstance().archiveCompeleted());
        // An open task loses a completed project but keeps a completed goal; a trashed task loses
        // the goal. "T done in done project" is archived with its project and stays in it, and "T
        // done and trashed" is not archived at all.
        QCOMPARE(snapshot(), QStringList({
                                 "G done: 0101",
                                 "P done: 0101 g=",
                                 "T done and trashed: 0011 p= g=",
                                 "T done in done project: 0101 p=P done g=",
                                 "T done: 0101 p= g=",
                                 "T open in done goal: 0000 p= g=G done",
                                 "T open in done project: 0000 p= g=",
                                 "T trashed in done goal: 0010 p= g=",
                             }));
        QStringList ops = operations(m_path);
        ops.sort();
        QCOMPARE(ops, QStringList({"goal G done 300", "project P done 300", "task T done 300",
                                   "task T done in done project 300", "task T open in done project 100",
                                   "task T trashed in done goal 100"}));
    }

    // Whatever step fails, the store is left as it was and nothing is queued.
    void failureLeavesTheStoreUnchanged_data()
    {
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QString>("failure");
        const QString refuseOps = "create trigger refuse before insert on ZOperationLogs "
                                  "begin select raise(abort, 'refused'); end";
        QTest::newRow("clear: an append") << false << refuseOps;
        QTest::newRow("clear: the goal query") << false << "alter table zgoal rename to zgoal_gone";
        QTest::newRow("clear: the project query") << false << "alter table zproject rename to zproject_gone";
        QTest::newRow("clear: marking a goal")
            << false << "create trigger refuse before update of zdeleted on zgoal begin select raise(abort, 'x'); end";
        // Fires on updates that set zgoal_id, the step that takes a project out of its deleted
        // goal.
        QTest::newRow("clear: a detached project's save")
            << false << "create trigger refuse before update of zgoal_id on zproject "
                        "begin select raise(abort, 'x'); end";
        QTest::newRow("archive: an append") << true << refuseOps;
        QTest::newRow("archive: the task query") << true << "alter table ztask rename to ztask_gone";
        QTest::newRow("archive: marking a goal")
            << true << "create trigger refuse before update of zarchived on zgoal begin select raise(abort, 'x'); end";
        QTest::newRow("archive: a detached task's save")
            << true << "create trigger refuse before update of zproject_id on ztask "
                       "begin select raise(abort, 'x'); end";
    }

    void failureLeavesTheStoreUnchanged()
    {
        QFETCH(bool, archive);
        QFETCH(QString, failure);
        archive ? archiveFixture() : trashFixture();
        // Taken before the failure is set up, since snapshot() cannot read a renamed table.
        const QStringList before = snapshot();
        execPlain(m_path, failure);
        QVBizTaskBulk &bulk = QVBizTaskBulk::sharedInstance();
        QVERIFY(!(archive ? bulk.archiveCompeleted() : bulk.clearTrashed()));
        // The third word is the table: "alter table zgoal rename to zgoal_gone" gives "zgoal", and
        // zgoal_gone is renamed back so that snapshot() can read it again. The triggers may stay,
        // as they stop writes and not reads.
        if (failure.startsWith("alter table")) {
            const QString table = failure.section(' ', 2, 2);
            execPlain(m_path, QStringLiteral("alter table %1_gone rename to %1").arg(table));
        }
        QCOMPARE(snapshot(), before);
        QCOMPARE(operations(m_path), QStringList());
    }
};

QUORVA_TEST_MAIN(TestQVBizTaskBulk)
#include "tst_QVBizTaskBulk.moc"
