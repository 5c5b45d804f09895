/*
 * Checks that the SQL statement built for a filter condition, followed by the in-memory tests,
 * lists the same tasks as the filter's own matching of task objects. A set of generated tasks is
 * written once to a fresh database and also kept as objects, and the tests share both. The clock
 * is set to a fixed moment before each test, because conditions such as "today" are relative to
 * it. Further tests cover rules of the statement itself: the week start, excluded senders, bound
 * values and inactive projects.
 */
#include "DatabaseTestFixture.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Filter.h"
#include "FilterCondition.h"
#include "QVDBTaskFilterQuery.h"
#include "QVFilterUtils.h"
#include "Task.h"

#include <QHash>

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using nlohmann::json;

namespace {

// The result depends on the local time zone, so this may be called only after initTestCase() has
// set the zone. A fixture built earlier could lie hours away from the local midnights that the day
// conditions use.
QVDate localAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

// A task of the fixture and its row. The fields vary with the index so that every test of a
// condition meets tasks on both sides of it.
TaskPtr fixtureTask(int i)
{
    // Indexed by i % 4: midnight, shortly after it, noon and the last minute of the day. The first
    // and last of these sit at the two ends of a day, where a wrong comparison in a range would
    // show.
    static const int kTimes[][2] = {{0, 0}, {0, 30}, {12, 0}, {23, 59}};
    auto task = std::make_shared<Task>();
    task->setUuid(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')));
    // Days from 18 February to 12 May 2025, one per task, at changing times of day.
    const QDate day = QDate(2025, 2, 18).addDays(i);
    const int *time = kTimes[i % 4];
    // Tasks 0, 7, 14 and so on get no start. T035, whose day is 25 March, is the one without a
    // start in the week around the fixed now.
    if (i % 7 != 0)
        task->setStoredStartAt(localAt(day.year(), day.month(), day.day(), time[0], time[1]));
    // The due day lies zero to four days after the task's day, so start and due conditions pick
    // different tasks. T004 belongs to 22 February and is due on 26 February; T000, T011, T022 and
    // so on have no due date.
    if (i % 11 != 0) {
        const QDate due = day.addDays(i % 5);
        task->setEndAt(localAt(due.year(), due.month(), due.day(), time[0], time[1]));
    }
    task->setPriority(i % 4);
    // Tasks with i % 3 == 0 have no context. The second id contains quotes, which would break a
    // statement that pasted the value in as text.
    if (i % 3 == 1)
        task->setContextId(QStringLiteral("C-1"));
    else if (i % 3 == 2)
        task->setContextId(QStringLiteral("C-'2'"));
    if (i % 4 == 0) {
        task->setProjectId(QStringLiteral("P-1"));
        task->setIsProjectActive(true);
    }
    // nullptr leaves the sender unset while "" sets an empty address, so both forms of a missing
    // sender occur: T010 has none, T013 an empty one. The last address carries a quote.
    static const char *kSenders[] = {nullptr, "a@x.com", "b@x.com", "", "c'd@x.com"};
    if (kSenders[i % 5])
        task->setSenderEmail(QString::fromUtf8(kSenders[i % 5]));
    if (i % 6 == 0)
        task->setCompleted(localAt(2025, 3, 1));
    if (i % 3 == 1)
        task->setTags({QStringLiteral("home")});
    else if (i % 3 == 2)
        task->setTags({QStringLiteral("work"), QStringLiteral("home")});
    // Like the tags above, the assignment exists on the object only, since insertRow() writes no
    // column for either.
    if (i % 4 == 1) {
        auto assignment = std::make_shared<Assignment>();
        assignment->setItems({std::make_shared<AssignmentItem>(QStringLiteral("u-d"), QStringLiteral("d@x.com"))});
        task->setAssignment(assignment);
    }
    // One task each is deleted, hidden and trashed, so the statement and the in-memory matching
    // must also agree on these states.
    if (i == 5)
        task->setDeleted(localAt(2025, 3, 2));
    if (i == 9)
        task->setHidden(localAt(2025, 3, 2));
    if (i == 13)
        task->setTrashed(localAt(2025, 3, 2));
    return task;
}

// Binds the task's values to one insert. A task without a project gets null for ZPROJECT_ACTIVE,
// not false, so its row does not look like that of an inactive project. Answers false when no
// database is open or the insert fails.
bool insertRow(const Task &task)
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    return db
           && SQLiteManager::executeUpdate(
               *db,
               QStringLiteral("insert into ztask (ZUUID, ZCOMPLETED, ZSTARTAT, ZENDAT, ZPRIORITY, ZCONTEXT_ID, "
                              "ZPROJECT_ID, ZPROJECT_ACTIVE, ZSENDER_EMAIL, ZDELETED, ZARCHIVED, ZTRASHED, ZHIDDEN) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {task.uuid(), task.completed(), task.startAt(), task.endAt(), task.priority(), task.contextId(),
                task.projectId(), task.projectId().isNull() ? QVSQLValue() : QVSQLValue(task.isProjectActive()),
                task.senderEmail(), task.deleted(), task.archived(), task.trashed(), task.hidden()});
}

} // namespace

class TestQVDBFilterQuery : public QObject
{
    Q_OBJECT

    QList<TaskPtr> m_tasks;
    // Leads from a row's uuid to the same object that m_tasks holds, including the tags and
    // assignment that the row lacks.
    QHash<QString, TaskPtr> m_byUuid;

    // The uuids the statement and the in-memory part of the query list, sorted.
    QStringList queried(const FilterCondition *condition, qint32 weekStartsOn)
    {
        const QVDBTaskFilterQuery::Statement statement =
            QVDBTaskFilterQuery::statementForCondition(condition, weekStartsOn);
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        std::unique_ptr<QVResultSet> rows = SQLiteManager::executeQuery(*db, statement.sql, statement.arguments);
        // The text is no task's uuid, so a failed statement cannot pass for an empty result, which
        // is a valid answer for some conditions.
        if (!rows)
            return {QStringLiteral("<failed>")};
        QList<TaskPtr> loaded;
        // Only the uuid is taken from the row. The task itself comes from the fixture, because the
        // in-memory tests need fields that were never stored.
        while (rows->next())
            loaded << m_byUuid.value(rows->stringForColumn("ZUUID"));
        // The loop ends on an error as well as after the last row, so a list cut short must be
        // told apart from a complete one.
        if (rows->failed())
            return {QStringLiteral("<failed>")};
        QStringList uuids;
        for (const TaskPtr &task : QVDBTaskFilterQuery::applyInMemoryTests(loaded, condition))
            uuids << task->uuid();
        // The order of the rows is not under test; sorting here and in matchedInMemory() lets the
        // lists be compared directly.
        uuids.sort();
        return uuids;
    }

    // Asks the filter about each fixture task without touching the database, which gives the
    // expected side of the comparison.
    QStringList matchedInMemory(const Filter &filter)
    {
        QStringList uuids;
        for (const TaskPtr &task : m_tasks) {
            if (filter.isItemCompatibleWithFilter(task.get()))
                uuids << task->uuid();
        }
        uuids.sort();
        return uuids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The zone comes first because fixtureTask() below turns local times into dates.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        for (int i = 0; i < 84; ++i) {
            const TaskPtr task = fixtureTask(i);
            QVERIFY(insertRow(*task));
            m_tasks << task;
            m_byUuid.insert(task->uuid(), task);
        }
    }

    void cleanupTestCase() { UnInitQuorvaLog(); }

    // Wednesday 26 March 2025, 10:30, four days before the clocks move.
    void init() { QVDate::setFixedNow(localAt(2025, 3, 26, 10, 30)); }
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    // With weeks starting on Monday, the statement and the in-memory test list the same tasks.
    void sqlAndMemoryAgree_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("no tests") << "{}";
        // Each token gives two rows, one for the start and one for the due date. "5:2" has its
        // ends in reverse order; the test does not say what that should list, only that both ways
        // list the same.
        for (const char *token : {"today", "tomorrow", "this_week", "next_week", "this_workday", "next_workday",
                                  "this_month", "next_month", "0:0", "-7:-1", "-3:10", "5:2", "someday"}) {
            QTest::addRow("start %s", token) << QStringLiteral("{\"start_at\": \"%1\"}").arg(QLatin1String(token));
            QTest::addRow("due %s", token) << QStringLiteral("{\"end_at\": \"%1\"}").arg(QLatin1String(token));
        }
        QTest::newRow("completed") << "{\"status\": \"completed\"}";
        QTest::newRow("uncompleted") << "{\"status\": \"uncompleted\"}";
        QTest::newRow("one priority") << "{\"priority\": [3]}";
        // Mixes a number, a number as text and a fraction, so both sides must read each of them as
        // the same priority.
        QTest::newRow("priorities as numbers and texts") << "{\"priority\": [1, \"3\", 2.9]}";
        // This row and the next ones write "none" in three forms: the text "<null>", a JSON null
        // and an empty string.
        QTest::newRow("no context") << "{\"contexts\": [\"<null>\"]}";
        QTest::newRow("no context or quoted context") << "{\"contexts\": [null, \"C-'2'\"]}";
        QTest::newRow("one context") << "{\"contexts\": [\"C-1\"]}";
        QTest::newRow("no project") << "{\"projects\": [\"\"]}";
        QTest::newRow("project") << "{\"projects\": [\"P-1\", \"P-2\"]}";
        QTest::newRow("senders in") << "{\"senders\": {\"action\": \"in\", \"email\": [\"a@x.com\", \"c'd@x.com\"]}}";
        QTest::newRow("senders not in") << "{\"senders\": {\"action\": \"nin\", \"email\": [\"a@x.com\", \"b@x.com\"]}}";
        QTest::newRow("one sender not in") << "{\"senders\": {\"action\": \"nin\", \"email\": [\"a@x.com\"]}}";
        QTest::newRow("no sender") << "{\"senders\": {\"action\": \"in\", \"email\": [\"<null>\"]}}";
        QTest::newRow("any sender") << "{\"senders\": {\"action\": \"nin\", \"email\": [\"<null>\"]}}";
        QTest::newRow("no sender or a") << "{\"senders\": {\"action\": \"in\", \"email\": [\"\", \"a@x.com\"]}}";
        QTest::newRow("assignees in") << "{\"assign_to\": {\"action\": \"in\", \"email\": [\"d@x.com\"]}}";
        QTest::newRow("assignees not in") << "{\"assign_to\": {\"action\": \"nin\", \"email\": [\"d@x.com\"]}}";
        QTest::newRow("tags") << "{\"tags\": [\"work\"]}";
        QTest::newRow("untagged") << "{\"tags\": [null]}";
        QTest::newRow("unknown tag") << "{\"tags\": [\"nothing\"]}";
        QTest::newRow("everything together")
            << "{\"status\": \"uncompleted\", \"start_at\": \"this_month\", \"end_at\": \"-30:30\", \"priority\": [1, 2], "
                   "\"contexts\": [\"C-1\", null], \"senders\": {\"action\": \"nin\", \"email\": [\"b@x.com\"]}, "
                   "\"assign_to\": {\"action\": \"nin\", \"email\": [\"d@x.com\"]}, \"tags\": [\"home\"]}";
    }

    void sqlAndMemoryAgree()
    {
        QFETCH(QString, condition);
        Filter filter;
        filter.setCondition(FilterCondition::fromDictionary(json::parse(condition.toStdString())));
        const QStringList inMemory = matchedInMemory(filter);
        // The 1 stands for Monday. Another week start would make the week conditions differ, as
        // the in-memory test does not take one.
        QCOMPARE(queried(filter.condition().get(), 1), inMemory);
    }

    // The fixture reaches both sides of the tests it is used for.
    void fixtureCoversBothSides()
    {
        Filter thisWeek;
        thisWeek.setCondition(FilterCondition::fromDictionary(json::parse("{\"start_at\": \"this_week\"}")));
        const QStringList week = matchedInMemory(thisWeek);
        // The week is 24 to 30 March, the days of T034 to T040. T035 has no start, so six of the
        // 84 tasks start in it, and agreement on this condition is not agreement on an empty or a
        // full list.
        QVERIFY(week.size() >= 4);
        QVERIFY(week.size() < m_tasks.size() / 2);
    }

    // Excluding senders keeps the tasks without a sender address.
    void excludingSendersKeepsTasksWithoutSender()
    {
        FilterCondition condition;
        condition.setSenders(QStringList{QStringLiteral("a@x.com"), QStringLiteral("b@x.com")});
        // In SQL, a null compared with "not in" gives null and drops the row, so tasks without a
        // sender stay listed only if the statement allows for them.
        condition.setIncludeSenders(false);
        const QStringList listed = queried(&condition, 1);
        QVERIFY(listed.contains(QStringLiteral("T010")));   // i % 5 == 0: no sender
        QVERIFY(!listed.contains(QStringLiteral("T011")));  // a@x.com
        QVERIFY(!listed.contains(QStringLiteral("T012")));  // b@x.com
        QVERIFY(listed.contains(QStringLiteral("T014")));   // c'd@x.com
    }

    // The statement's weeks follow the given week start; the in-memory test always starts on
    // Monday. On Wednesday 26 March a Sunday week runs from the 23rd to the 29th.
    void sqlWeeksFollowTheWeekStart()
    {
        FilterCondition condition;
        condition.setStartAt(QStringLiteral("this_week"));
        const QStringList monday = queried(&condition, 1);
        // With 7 the week starts on Sunday. The two weeks share Monday to Saturday and differ only
        // in which Sunday they take in, so T033 and T040 each belong to exactly one of them.
        const QStringList sunday = queried(&condition, 7);
        // T033 starts on Sunday 23 March, T040 on Sunday 30 March.
        QVERIFY(sunday.contains(QStringLiteral("T033")));
        QVERIFY(!monday.contains(QStringLiteral("T033")));
        QVERIFY(monday.contains(QStringLiteral("T040")));
        QVERIFY(!sunday.contains(QStringLiteral("T040")));
    }

    // Condition values are bound: the statement text holds none of them, and dates only as
    // places.
    void valuesAreBound()
    {
        FilterCondition condition;
        condition.setStartAt(QStringLiteral("today"));
        condition.setContexts(QStringList{QStringLiteral("x' OR 1=1 --")});
        condition.setSenders(QStringList{QStringLiteral("o'brien@x.com")});
        condition.setPriorities(QVariantList{QStringLiteral("1) OR (1=1")});
        const QVDBTaskFilterQuery::Statement statement = QVDBTaskFilterQuery::statementForCondition(&condition, 1);
        QVERIFY(!statement.sql.contains(QStringLiteral("OR 1=1")));
        QVERIFY(!statement.sql.contains(QStringLiteral("brien")));
        QVERIFY(!statement.sql.contains(QStringLiteral("2025")));
        // Two arguments are the ends of today, from local midnight on the 26th to local midnight
        // on the 27th. That leaves three for the one context, the one sender and the one priority.
        QCOMPARE(statement.arguments.size(), 5);
        QCOMPARE(statement.arguments.at(0).toString(), sqliteTimeString(localAt(2025, 3, 26)));
        QCOMPARE(statement.arguments.at(1).toString(), sqliteTimeString(localAt(2025, 3, 27)));
        // No fixture task has this context. An empty list also shows that the statement ran, since
        // queried() answers a failure with an entry.
        QVERIFY(queried(&condition, 1).isEmpty());
    }

    void tasksOfInactiveProjectsAreLeftOut()
    {
        FilterCondition condition;
        condition.setProjects(QStringList{QStringLiteral("P-1")});
        const QStringList before = queried(&condition, 1);
        QVERIFY(before.contains(QStringLiteral("T004")));
        // Only the row changes; the object in m_tasks still has an active project. The flag is set
        // back at the end because the database is shared by the whole class, and the row would
        // otherwise disagree with its object.
        execPlain(SQLiteManager::sharedInstance().databaseFilepath(),
                  QStringLiteral("update ztask set ZPROJECT_ACTIVE = 0 where ZUUID = 'T004'"));
        QVERIFY(!queried(&condition, 1).contains(QStringLiteral("T004")));
        execPlain(SQLiteManager::sharedInstance().databaseFilepath(),
                  QStringLiteral("update ztask set ZPROJECT_ACTIVE = 1 where ZUUID = 'T004'"));
    }
};

// The include below brings in the meta-object code for the Q_OBJECT class declared in this source
// file; without it the program would not link.
QUORVA_TEST_MAIN(TestQVDBFilterQuery)
#include "tst_QVDBFilterQuery.moc"
