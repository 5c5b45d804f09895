/*
 * Exercises the general table access class through a small goal table. A GoalRow is turned into a
 * JSON dictionary keyed by column name and saved under its uuid, and rows come back through
 * goalFromRow() or as single values. Failures are checked in two places, the log and the
 * zexception table, whose rows are read in the order they were stored. The one m_goals object
 * serves all tests while init() changes the database beneath it, so it has to work with whatever
 * connection is current.
 */
#include "DatabaseTestFixture.h"

#include "QVDBTableAccess.h"
#include "QVDBTransaction.h"

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using nlohmann::json;

namespace {

// A plain aggregate: makeGoal() fills it by position, so the order of the fields here and the
// values there must change together.
struct GoalRow
{
    QString uuid;
    QString title;
    quint64 usn = 0;
    qint64 position = 0;
    QVDate created;
};
using GoalRowPtr = std::shared_ptr<GoalRow>;

GoalRow makeGoal(const QString &uuid, const QString &title, quint64 usn = 0, qint64 position = 0,
              const QVDate &created = QVDate())
{
    return GoalRow{uuid, title, usn, position, created};
}

// A table class as the pattern makes it: the dictionary holds ZUSN only for server data.
json parametersOf(const GoalRow &goal, bool fromServer)
{
    json parameters = json::object();
    setSQLValue(parameters, "ZUUID", goal.uuid);
    setSQLValue(parameters, "ZTITLE", goal.title);
    setSQLValue(parameters, "ZPOS", goal.position);
    setSQLValue(parameters, "ZCREATED", goal.created);
    // Leaving the key out is not the same as passing an empty value. An update leaves a column
    // that is not named as it was, while an empty date is written as NULL.
    if (fromServer)
        setSQLValue(parameters, "ZUSN", goal.usn);
    return parameters;
}

GoalRowPtr goalFromRow(const QVResultSet &row)
{
    auto goal = std::make_shared<GoalRow>();
    goal->uuid = row.stringForColumn("ZUUID");
    // Written as ZTITLE and read as ztitle: the case of a column name is not meant to matter.
    goal->title = row.stringForColumn("ztitle");
    goal->usn = row.unsignedLongLongIntForColumn("ZUSN");
    goal->position = row.longLongIntForColumn("ZPOS");
    goal->created = row.dateForColumn("ZCREATED");
    return goal->title.isEmpty() ? nullptr : goal;   // a row reader may skip rows
}

} // namespace

// The strings given to m_goals turn up again in the expected reports: QVDBGoal starts the name of
// a failed query, and the last one, goal, is the report's category.
class TestQVDBTableAccess : public QObject
{
    Q_OBJECT

    QVDBTableAccess m_goals{QStringLiteral("QVDBGoal"), QStringLiteral("zgoal"), QStringLiteral("ZUUID"),
                            QStringLiteral("goal")};
    QString m_path;

    // The operation name and the title do not affect what is stored in zgoal. They end up in the
    // report of a failed write, the title as its notes.
    bool save(const GoalRow &goal, bool fromServer = false)
    {
        return m_goals.save(goal.uuid, parametersOf(goal, fromServer), QStringLiteral("-[QVDBGoal save:fromServer:]"),
                            goal.title);
    }

    // Sorting by primary key gives the order of storing, which lets the tests address reports by
    // index. The columns of a row are joined with a bar.
    QStringList storedReports()
    {
        return queryPlain(m_path, QStringLiteral("select zrestype, zexception, ZNOTES from zexception order by Z_PK"));
    }

private Q_SLOTS:
    // Each test starts with an empty zexception table, so the report counts below are absolute
    // numbers.
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    void saveInsertsThenUpdatesByKey()
    {
        GoalRow goal = makeGoal(QStringLiteral("G1"), QStringLiteral("first"), 9, qint64(1) << 40,
                             QVDate::fromTimeIntervalSince1970(1.5));
        QVERIFY(!m_goals.exists(goal.uuid));
        QVERIFY(save(goal, true));
        QVERIFY(m_goals.exists(goal.uuid));

        // A local save leaves the stored sequence number alone; an empty field becomes NULL.
        goal.title = QStringLiteral("second");
        // This 5 must not reach the table: the save below is local, so the stored 9 stays.
        goal.usn = 5;
        goal.created = QVDate();
        QVERIFY(save(goal));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZTITLE, ZUSN, ZCREATED, ZPOS from zgoal")),
                 QStringList{QStringLiteral("second|9|<null>|%1").arg(qint64(1) << 40)});
        // From the server the number is taken as it is, even though 5 is lower than the stored 9.
        goal.usn = 5;
        QVERIFY(save(goal, true));
        QCOMPARE(m_goals.queryLonglongValue(QStringLiteral("select zusn from zgoal where zuuid = ?"), {goal.uuid}), 5);

        QVERIFY(m_goals.destroy(goal.uuid, QStringLiteral("-[QVDBGoal destroy:]"), QString()));
        QVERIFY(!m_goals.exists(goal.uuid));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zgoal")), 0);
    }

    // A null key and an empty one are both refused, each with its own log line, in saving as well
    // as in destroying.
    void anEmptyKeyWritesNothing()
    {
        QVERIFY(!save(makeGoal(QString(), QStringLiteral("nameless"))));
        QVERIFY(!m_goals.destroy(QStringLiteral(""), QStringLiteral("-[QVDBGoal destroy:]"), QString()));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zgoal")), 0);
        QCOMPARE(logLines(QStringLiteral("Empty UUID")).size(), 2);
    }

    void queriesReadRowsInOrder()
    {
        // Positions run against the letters, so sorting by zpos gives c, b, a. With b dropped for
        // its empty title, c and a remain.
        for (const auto &[uuid, title, position] :
             {std::tuple{"a", "A", 3}, std::tuple{"b", "", 2}, std::tuple{"c", "C", 1}})
            QVERIFY(save(makeGoal(QString::fromLatin1(uuid), QString::fromLatin1(title), 0, position)));

        const auto goals = m_goals.queryObjects<GoalRow>(QStringLiteral("select * from zgoal order by zpos"), {}, goalFromRow);
        QVERIFY(goals);
        QCOMPARE(goals->size(), 2);   // the row without a title was skipped
        QCOMPARE(goals->at(0)->uuid, QStringLiteral("c"));
        QCOMPARE(goals->at(1)->position, 3);

        // Positions 3 and 2 match. The row without a title counts here, since single-value queries
        // do not go through goalFromRow().
        QCOMPARE(m_goals.queryIntValue(QStringLiteral("select count(*) from zgoal where zpos > ?"), {1}), 2);
        QCOMPARE(m_goals.queryStringValue(QStringLiteral("select ztitle from zgoal where zuuid = ?"), {"a"}),
                 QStringLiteral("A"));
        // No matching row gives a null string, which a caller can tell from a stored empty one.
        QVERIFY(m_goals.queryStringValue(QStringLiteral("select ztitle from zgoal where zuuid = ?"), {"zz"}).isNull());
        QCOMPARE(m_goals.queryStringArray(QStringLiteral("select zuuid from zgoal order by zuuid desc")),
                 (QStringList{"c", "b", "a"}));
        // An aggregate over no rows still returns one row, holding NULL, and that reads as 0. A
        // caller cannot tell it from a real 0.
        QCOMPARE(m_goals.queryLonglongValue(QStringLiteral("select max(zpos) from zgoal where zpos > 99")), 0);
    }

    // A failed write logs "bRetCode" and leaves two reports: the stored log line ("app") and the
    // table's own, under its category, naming the operation and SQLite's code and message.
    void failuresAreLoggedAndReported()
    {
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // The trigger makes an otherwise valid insert fail inside SQLite, with constraint code 19
        // and the text given to raise().
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("create trigger refuse before insert on zgoal "
                                                                  "begin select raise(abort, 'refused'); end")));
        QVERIFY(!save(makeGoal(QStringLiteral("G"), QStringLiteral("goal notes"))));
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(bRetCode)")).size(), 1);
        QStringList reports = storedReports();
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports.at(0).startsWith(QStringLiteral("app|")));
        QCOMPARE(reports.at(1), QStringLiteral("goal|-[QVDBGoal save:fromServer:], 19, refused|goal notes"));

        const QString sql = QStringLiteral("select * from zgoals");
        QVERIFY(!m_goals.queryObjects<GoalRow>(sql, {}, goalFromRow));
        QCOMPARE(m_goals.queryIntValue(sql), 0);
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(resultSet != nil)")).size(), 2);
        reports = storedReports();
        // Two reports from the save, then two for each failed read: 2 + 2 + 2. The table's own
        // reports follow the stored log lines, so they sit at 1, 3 and 5.
        QCOMPARE(reports.size(), 6);
        // For a failed read the notes hold the SQL text.
        QCOMPARE(reports.at(3), QStringLiteral("goal|QVDBGoal::query, Err 1: no such table: zgoals|%1").arg(sql));
        QVERIFY(reports.at(5).startsWith(QStringLiteral("goal|QVDBGoal::queryIntegerValue, Err 1:")));
    }

    void reportsMadeInsideARolledBackTransactionAreKept()
    {
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("create trigger refuse before insert on zgoal "
                                                                  "when new.ZTITLE = 'second' "
                                                                  "begin select raise(abort, 'refused'); end")));
        {
            QVDBTransaction transaction(*db);
            QVERIFY(transaction.isActive());
            QVERIFY(save(makeGoal(QStringLiteral("A"), QStringLiteral("first"))));
            // An abort raised in a trigger undoes only its own statement and leaves the
            // transaction open, so row A is still pending until the rollback below.
            QVERIFY(!save(makeGoal(QStringLiteral("B"), QStringLiteral("second"))));
            QVERIFY(transaction.rollback());
        }
        // Row A went with the rollback, but both reports made before it are there, in the same
        // order as without a transaction.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUUID from zgoal")), QStringList());
        const QStringList reports = storedReports();
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports.at(0).startsWith(QStringLiteral("app|")));
        QCOMPARE(reports.at(1), QStringLiteral("goal|-[QVDBGoal save:fromServer:], 19, refused|second"));
    }

    void readsReportUnderTheirOwnCategory()
    {
        // The fifth argument gives reads a category of their own, while writes keep the fourth.
        // m_goals is built without it, and its reads report as goal.
        const QVDBTableAccess tasks(QStringLiteral("QVDBTask"), QStringLiteral("ztask"), QStringLiteral("ZUUID"),
                                    QStringLiteral("task"), QStringLiteral("database"));
        QVERIFY(tasks.queryStringArray(QStringLiteral("select zmissing from ztask")).isEmpty());
        QVERIFY(!tasks.executeUpdate(QStringLiteral("update ztask set zmissing = 1"), {}, QStringLiteral("QVDBTask::x")));
        const QStringList reports = storedReports();
        QCOMPARE(reports.size(), 4);
        // Reads word the code as "Err 1:", writes as a bare number between commas.
        QVERIFY(reports.at(1).startsWith(QStringLiteral("database|QVDBTask::queryStringArray, Err 1: no such column")));
        QVERIFY(reports.at(3).startsWith(QStringLiteral("task|QVDBTask::x, 1, no such column")));
    }

    void withoutAConnectionNothingRuns()
    {
        // Kept so that the connection can be brought back: the count at the end of this test needs
        // it.
        const QString path = SQLiteManager::sharedInstance().databaseFilepath();
        SQLiteManager::sharedInstance().setDatabaseFilepath(QString());
        QVERIFY(!save(makeGoal(QStringLiteral("G"), QStringLiteral("t"))));
        QVERIFY(!m_goals.query(QStringLiteral("select * from zgoal"), {}, [](const QVResultSet &) {}));
        // This statement needs no table, so the 0 can only come from the missing connection.
        QCOMPARE(m_goals.queryIntValue(QStringLiteral("select 1")), 0);
        SQLiteManager::sharedInstance().setDatabaseFilepath(path);
        // Each failed check is logged once; the report it would make cannot be stored either.
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(db != nil)")).size(), 3 * 2);
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zexception")), 0);
    }
};

QUORVA_TEST_MAIN(TestQVDBTableAccess)
#include "tst_QVDBTableAccess.moc"
