/*
 * Runs the list, count and single-task queries of the task table against one shared set of tasks
 * and compares the ids or numbers they give. initTestCase fixes the time zone and the clock, then
 * stores two projects and the tasks; the later tests only read them, so adding or changing one
 * task can alter the expected result of many rows. Queries travel through the data tables as
 * std::function objects and run only in boxes, lists and counts. The last test opens an empty
 * database for a while and then goes back to the shared one.
 */
#include "DatabaseTestFixture.h"

#include "Project.h"
#include "QVDBTask.h"
#include "Reminder.h"
#include "RepeaterV4.h"
#include "Task.h"

#include <QFileInfo>
#include <functional>

using namespace DatabaseTest;

namespace {

// Asks for the current database on each call, so after openFreshDatabase in
// maxPositionOfAnEmptyTable it reads the empty table and not the fixture.
const QVDBTask &table()
{
    return QVDatabase::current()->dbTask();
}

// Days of May 2024 in Berlin; "now" is Wednesday 15 May, 10:00.
QVDate may(int day, int hour = 0, int minute = 0)
{
    // Depends on the zone set in initTestCase. Berlin is two hours ahead of UTC in May, so may(16)
    // is 22:00 UTC on the 15th.
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2024, 5, day, hour, minute));
}

// A stored instance of a repeating task shows up with its suffix, as in "rep_20240520", so it can
// be told from "rep" itself.
QStringList idsOf(const QList<TaskPtr> &tasks)
{
    QStringList ids;
    for (const TaskPtr &task : tasks)
        ids << task->representedId();
    return ids;
}

// Works on a copy and keeps duplicates, so a query that gives one task twice still fails the
// comparison.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

using Query = std::function<QList<TaskPtr>()>;
using Counter = std::function<qint64()>;

} // namespace

// Both are std::function types with different results, so each needs its own declaration before it
// can be a test column.
Q_DECLARE_METATYPE(Query)
Q_DECLARE_METATYPE(Counter)

class TestQVDBTaskQueries : public QObject
{
    Q_OBJECT

    QString m_path;

    // Stores one task of the fixture: `uuid` (with an optional "_repeatNo"), its attribute and
    // whatever `change` sets.
    void add(const QString &id, QVTaskAttribute attribute, const std::function<void(Task &)> &change = {})
    {
        auto task = std::make_shared<Task>();
        // "rep_20240515" splits at index 3 into uuid "rep" and repeatNo "20240515". Without an
        // underscore the index is -1 and repeatNo stays unset, which is why the other fixture
        // names use hyphens.
        const qsizetype split = id.indexOf(QLatin1Char('_'));
        task->setUuid(split < 0 ? id : id.left(split));
        if (split >= 0)
            task->setRepeatNo(id.mid(split + 1));
        task->setTitle(QStringLiteral("Task ") + id);
        task->setCreated(may(1));
        task->setUpdated(may(1));
        // The default argument is an empty std::function, and calling one throws
        // std::bad_function_call.
        if (change)
            change(*task);
        // Set after change has run, so no setter called there has the last word on the attribute.
        task->setStoredAttribute(attribute);
        // A failure returns from add alone; the test is marked as failed, but initTestCase goes on
        // to the next task.
        QVERIFY(table().save(task, true));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The zone comes first because may() turns local times into seconds, and the very next
        // line already uses it.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QVDate::setFixedNow(may(15, 10));
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());

        const auto project = [](const QString &uuid, QVProjectStatus status) {
            auto p = std::make_shared<Project>();
            p->setUuid(uuid);
            p->setTitle(uuid);
            p->setStatus(status);
            QVERIFY(QVDatabase::current()->dbProject().save(p, true));
        };
        // One active and one inactive project, stored before the tasks that refer to them. The
        // inactive one must keep its tasks out of Today and Next.
        project(QStringLiteral("P-on"), QVProjectStatusActive);
        project(QStringLiteral("P-off"), QVProjectStatusInactive);
        // Gives back a function that can serve as the whole change or be called inside a longer
        // one. It keeps only the pointer, which is fine for string literals as they last for the
        // whole run.
        const auto in = [](const char *projectId) {
            return [projectId](Task &t) { t.setProjectId(QString::fromLatin1(projectId)); };
        };

        // Created a day before inbox-new, so the newest-first order puts it second. Only inbox-new
        // has a deadline and appears among the due tasks.
        add(QStringLiteral("inbox-old"), QVTaskAttributeInbox, [](Task &t) { t.setCreated(may(13)); });
        add(QStringLiteral("inbox-new"), QVTaskAttributeInbox, [](Task &t) {
            t.setCreated(may(14));
            t.setEndAt(may(14));
        });
        add(QStringLiteral("inbox-archived"), QVTaskAttributeInbox, [](Task &t) { t.setArchived(may(14)); });
        // Started yesterday and still open, so it belongs to Today. Its deadline of 18:00 is
        // exactly eight hours after the fixed now, which tests the edge of
        // countOfTasksOverdueInHours(8).
        add(QStringLiteral("today-overdue"), QVTaskAttributePlan, [](Task &t) {
            t.setStoredStartAt(may(14, 9));
            t.setEndAt(may(15, 18));
            t.setGoalId(QStringLiteral("G1"));
            t.setContextId(QStringLiteral("C1"));
        });
        add(QStringLiteral("today-now"), QVTaskAttributePlan, [](Task &t) {
            t.setStoredStartAt(may(15));
            t.setContextId(QStringLiteral("C1"));
            // The reminder is at 12:00, two hours after now; the two reminder rows in lists_data
            // query on either side of that moment.
            ReminderPtr reminder = Reminder::initWithDefault();
            reminder->setAbsoluteReminder();
            reminder->setTime(may(15, 12));
            t.setReminders({reminder});
        });
        // Starts at the same time as today-now; the inactive project is what must keep it out of
        // Today.
        add(QStringLiteral("today-off"), QVTaskAttributePlan, [&](Task &t) {
            t.setStoredStartAt(may(15));
            in("P-off")(t);
        });
        add(QStringLiteral("today-on"), QVTaskAttributePlan, [&](Task &t) {
            t.setStoredStartAt(may(15, 8));
            in("P-on")(t);
        });
        // The first moment of tomorrow: it must count for Tomorrow and not for Today.
        add(QStringLiteral("tomorrow-midnight"), QVTaskAttributePlan, [](Task &t) { t.setStoredStartAt(may(16)); });
        add(QStringLiteral("later"), QVTaskAttributePlan, [](Task &t) {
            t.setStoredStartAt(may(20));
            t.setPosition(10);
        });
        // The repeating task itself. Although it starts today at 09:00, it is expected under
        // Scheduled, while its stored instance of 15 May is the one found in Today.
        add(QStringLiteral("rep"), QVTaskAttributePlan, [](Task &t) {
            t.setStoredStartAt(may(15, 9));
            t.setRepeater(RepeaterV4::fromJsonString(QStringLiteral(R"({"mode":"daily","daily":{"cycle":1}})")));
            ReminderPtr reminder = Reminder::initWithDefault();
            reminder->setRelativeReminder();
            reminder->setTime(may(15, 8, 45));
            t.setReminders({reminder});
        });
        add(QStringLiteral("rep_20240515"), QVTaskAttributePlan, [](Task &t) { t.setStoredStartAt(may(15, 9)); });
        add(QStringLiteral("rep_20240520"), QVTaskAttributePlan, [](Task &t) { t.setStoredStartAt(may(20, 9)); });
        add(QStringLiteral("next-a"), QVTaskAttributeNext, [&](Task &t) {
            in("P-on")(t);
            t.setGoalId(QStringLiteral("G1"));
            // Beyond 32 bits. Cut to 32 bits it would read as 705032704, and the highest position
            // in counts_data would no longer match.
            t.setPosition(5000000000);
        });
        add(QStringLiteral("next-null-active"), QVTaskAttributeNext, in("P-on"));
        add(QStringLiteral("next-due"), QVTaskAttributeNext, [](Task &t) {
            t.setEndAt(may(15, 8));
            t.setPosition(-5000000000);
        });
        add(QStringLiteral("next-off"), QVTaskAttributeNext, in("P-off"));
        // Has a start date, yet the NoPlan attribute keeps it in Someday and out of Scheduled.
        add(QStringLiteral("someday"), QVTaskAttributeNoPlan, [](Task &t) { t.setStoredStartAt(may(18)); });
        add(QStringLiteral("someday-due"), QVTaskAttributeNoPlan, [](Task &t) { t.setEndAt(may(14)); });
        add(QStringLiteral("waiting-due"), QVTaskAttributeWaiting, [](Task &t) {
            t.setEndAt(may(14));
            t.setSentAt(may(15, 9));
        });
        add(QStringLiteral("waiting"), QVTaskAttributeWaiting);
        add(QStringLiteral("done-today"), QVTaskAttributeNext, [&](Task &t) {
            t.setCompleted(may(15, 8));
            in("P-on")(t);
            t.setGoalId(QStringLiteral("G1"));
        });
        add(QStringLiteral("done-yesterday"), QVTaskAttributeInbox, [](Task &t) { t.setCompleted(may(14, 12)); });
        // Both completed and archived, so it must be missing from the Completed box and from the
        // project's completed count, but present in its archived count.
        add(QStringLiteral("done-archived"), QVTaskAttributeNext, [&](Task &t) {
            t.setCompleted(may(10));
            t.setArchived(may(11));
            in("P-on")(t);
        });
        // Both completed and trashed; the trash wins, in the query as well as in getBoxType.
        add(QStringLiteral("trash-done"), QVTaskAttributeNext, [&](Task &t) {
            t.setCompleted(may(12));
            t.setTrashed(may(13));
            in("P-on")(t);
        });
        add(QStringLiteral("trash"), QVTaskAttributeInbox, [](Task &t) {
            t.setTrashed(may(14));
            t.setGoalId(QStringLiteral("G1"));
        });
        // Unlike a trashed task, this one is expected in no box, not even the trash; findById
        // still gives it, as singleTasks checks.
        add(QStringLiteral("deleted"), QVTaskAttributeNext, [](Task &t) { t.setDeleted(may(14)); });
        add(QStringLiteral("hidden"), QVTaskAttributeNext, [](Task &t) { t.setHidden(may(14)); });
        add(QStringLiteral("no-title"), QVTaskAttributeNext);

        // Changes the two rows after saving, by plain SQL. With ZPROJECT_ACTIVE NULL the task must
        // drop out of Next although P-on is active, while the project's own lists still give it.
        // The empty title makes the other row invisible to the queries.
        execPlain(m_path, QStringLiteral("update ztask set ZPROJECT_ACTIVE = NULL where ZUUID = 'next-null-active'; "
                                         "update ztask set ZTITLE = '' where ZUUID = 'no-title'"));
    }

    void cleanupTestCase()
    {
        // Replaces the 15 May set in initTestCase, which is static state and would outlast the
        // test object.
        QVDate::setFixedNow(QVDate());
    }

    // Each box gives the right tasks, in its order where it has one, and each of them computes
    // that same box from its own fields.
    void boxes_data()
    {
        QTest::addColumn<Query>("query");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("box");

        // The typed parameters turn each lambda into a Query before it is streamed; Qt Test
        // insists that the value has exactly the type of its column. The box goes in as int, as
        // QVBoxType has no metatype declared here.
        const auto row = [](const char *name, Query query, bool ordered, const QStringList &expected, QVBoxType box) {
            QTest::newRow(name) << query << ordered << expected << int(box);
        };
        // The lambdas copy this pointer and run after the function has returned, so the fixture
        // database has to stay open until the rows are done.
        const QVDBTask *t = &table();
        row("inbox, newest first", [t] { return t->findInInbox(); }, true,
            {QStringLiteral("inbox-new"), QStringLiteral("inbox-old")}, QVBoxTypeInbox);
        row("today: overdue, stored instance, active project", [t] { return t->findInToday(); }, false,
            {QStringLiteral("today-overdue"), QStringLiteral("today-now"), QStringLiteral("today-on"),
             QStringLiteral("rep_20240515")},
            QVBoxTypeToday);
        row("tomorrow from 00:00", [t] { return t->findInTomorrow(); }, false, {QStringLiteral("tomorrow-midnight")},
            QVBoxTypeTomorrow);
        row("next", [t] { return t->findInNext(); }, false, {QStringLiteral("next-a"), QStringLiteral("next-due")},
            QVBoxTypeNext);
        // The two dated tasks come by start, 20 May 00:00 and then 09:00. The repeating one
        // follows them although it starts on 15 May, and tomorrow-midnight falls before the given
        // date.
        row("scheduled: dated tasks, then repeating ones", [t] { return t->findInSchedule(QVDate::afterTomorrow()); },
            true, {QStringLiteral("later"), QStringLiteral("rep_20240520"), QStringLiteral("rep")}, QVBoxTypeScheduled);
        row("someday", [t] { return t->findInSomeday(); }, false,
            {QStringLiteral("someday"), QStringLiteral("someday-due")}, QVBoxTypeSomeday);
        row("waiting", [t] { return t->findInWaiting(); }, false,
            {QStringLiteral("waiting-due"), QStringLiteral("waiting")}, QVBoxTypeWaiting);
        row("completed, latest first", [t] { return t->findInCompleted(); }, true,
            {QStringLiteral("done-today"), QStringLiteral("done-yesterday")}, QVBoxTypeCompleted);
        row("trash, latest first", [t] { return t->findInTrashed(); }, true,
            {QStringLiteral("trash"), QStringLiteral("trash-done")}, QVBoxTypeTrash);
        row("due in inbox", [t] { return t->findDueTasksInInbox(); }, false, {QStringLiteral("inbox-new")},
            QVBoxTypeInbox);
        row("due in next", [t] { return t->findDueTasksInNext(); }, false, {QStringLiteral("next-due")}, QVBoxTypeNext);
        row("due in someday", [t] { return t->findDueTasksInSomeday(); }, false, {QStringLiteral("someday-due")},
            QVBoxTypeSomeday);
    }

    void boxes()
    {
        QFETCH(Query, query);
        QFETCH(bool, ordered);
        QFETCH(QStringList, expected);
        QFETCH(int, box);
        const QList<TaskPtr> tasks = query();
        const QStringList ids = idsOf(tasks);
        // Where a query has no fixed order, both sides are sorted, so only the set of ids and
        // their number count.
        QCOMPARE(ordered ? ids : sorted(ids), ordered ? expected : sorted(expected));
        for (const TaskPtr &task : tasks)
            QVERIFY2(int(task->getBoxType(false)) == box, qPrintable(task->representedId()));
    }

    void lists_data()
    {
        QTest::addColumn<Query>("query");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QStringList>("expected");

        // The rows below capture by copy, because t, on and g1 are gone by the time lists runs the
        // queries.
        const QVDBTask *t = &table();
        const QString on = QStringLiteral("P-on");
        const QString g1 = QStringLiteral("G1");
        const auto row = [](const char *name, Query query, bool ordered, const QStringList &expected) {
            QTest::newRow(name) << query << ordered << expected;
        };
        // Called without flags, the query includes completed and archived tasks but not trashed
        // ones. The rows after it spell the flags out.
        row("project: live, not trashed", [=] { return t->findInProjectById(on); }, false,
            {QStringLiteral("today-on"), QStringLiteral("next-a"), QStringLiteral("next-null-active"),
             QStringLiteral("done-today"), QStringLiteral("done-archived")});
        row("project NO NO NO", [=] { return t->findInProjectById(on, false, false, false); }, false,
            {QStringLiteral("today-on"), QStringLiteral("next-a"), QStringLiteral("next-null-active")});
        // The first flag alone lets done-archived in although that task is completed too;
        // done-today, completed but not archived, stays out.
        row("project archived YES", [=] { return t->findInProjectById(on, true, false, false); }, false,
            {QStringLiteral("today-on"), QStringLiteral("next-a"), QStringLiteral("next-null-active"),
             QStringLiteral("done-archived")});
        row("project YES YES YES", [=] { return t->findInProjectById(on, true, true, true); }, false,
            {QStringLiteral("today-on"), QStringLiteral("next-a"), QStringLiteral("next-null-active"),
             QStringLiteral("done-today"), QStringLiteral("done-archived"), QStringLiteral("trash-done")});
        row("project uncompleted", [=] { return t->findUncompletedWithoutTrashed(on); }, false,
            {QStringLiteral("today-on"), QStringLiteral("next-a"), QStringLiteral("next-null-active")});
        row("project next", [=] { return t->findNextInProject(on); }, false, {QStringLiteral("next-a")});
        row("project trashed", [=] { return t->findTrashedInProject(on); }, false, {QStringLiteral("trash-done")});
        row("project today", [=] { return t->findStartOrEndAtTodayInProject(on); }, false, {QStringLiteral("today-on")});
        row("goal NO NO NO", [=] { return t->findInGoalById(g1, false, false, false); }, false,
            {QStringLiteral("today-overdue"), QStringLiteral("next-a")});
        row("goal YES YES YES", [=] { return t->findInGoalById(g1, true, true, true); }, false,
            {QStringLiteral("today-overdue"), QStringLiteral("next-a"), QStringLiteral("done-today"),
             QStringLiteral("trash")});
        row("goal completed", [=] { return t->findCompletedInGoal(g1); }, false, {QStringLiteral("done-today")});
        row("goal trashed", [=] { return t->findTrashedInGoal(g1); }, false, {QStringLiteral("trash")});
        row("context", [=] { return t->findInContextById(QStringLiteral("C1")); }, false,
            {QStringLiteral("today-overdue"), QStringLiteral("today-now")});
        row("completed today", [=] { return t->findCompletedAtToday(); }, false, {QStringLiteral("done-today")});
        row("sent today", [=] { return t->findSentAtToday(); }, false, {QStringLiteral("waiting-due")});
        row("repeating with reminders", [=] { return t->findRepeatTasksWithReminders(); }, false,
            {QStringLiteral("rep")});
        row("reminders after now", [=] { return t->findNonRepeatTasksWithRemindersAfterTime(QVDate::now()); }, false,
            {QStringLiteral("today-now")});
        // The bound equals the reminder time of today-now, and the empty result shows that "after"
        // is strict.
        row("reminders after noon", [=] { return t->findNonRepeatTasksWithRemindersAfterTime(may(15, 12)); }, false,
            QStringList());
        // The repeating task itself is not among its instances, though it has the same uuid.
        row("instances after today 00:00", [=] { return t->findRepeatInstancesById(QStringLiteral("rep"), may(15)); },
            false, {QStringLiteral("rep_20240515"), QStringLiteral("rep_20240520")});
        row("instances after tomorrow", [=] { return t->findRepeatInstancesById(QStringLiteral("rep"), may(16)); },
            false, {QStringLiteral("rep_20240520")});
        row("positions above 0", [=] { return t->findTasksWithPositionBetweenMin(1, 6000000000); }, true,
            {QStringLiteral("later"), QStringLiteral("next-a")});
        // The lower bound is the position of next-due itself, so it is inclusive. Cut to 32 bits,
        // the position would be -705032704 and fall outside the range.
        row("positions at full width", [=] { return t->findTasksWithPositionBetweenMin(-5000000000, -4999999999); },
            true, {QStringLiteral("next-due")});
        // The search ignores case and matches the phrase as a whole: "Task done-today" contains
        // it, "Task trash-done" does not. Archived tasks are found too.
        row("search", [=] { return t->findTaskByKey(QStringLiteral("task DONE")); }, false,
            {QStringLiteral("done-today"), QStringLiteral("done-yesterday"), QStringLiteral("done-archived")});
        row("made from a subtask", [=] { return t->findBySubTaskUUID(QStringLiteral("nothing")); }, false,
            QStringList());
    }

    void lists()
    {
        QFETCH(Query, query);
        QFETCH(bool, ordered);
        QFETCH(QStringList, expected);
        const QStringList ids = idsOf(query());
        QCOMPARE(ordered ? ids : sorted(ids), ordered ? expected : sorted(expected));
    }

    void counts_data()
    {
        QTest::addColumn<Counter>("counter");
        QTest::addColumn<qint64>("expected");

        const QVDBTask *t = &table();
        const QString on = QStringLiteral("P-on");
        // The qint64 parameter widens the plain int literals below to the type of the column.
        const auto row = [](const char *name, Counter counter, qint64 expected) {
            QTest::newRow(name) << counter << expected;
        };
        row("inbox", [=] { return t->countOfTasksInInbox(); }, 2);
        row("today", [=] { return t->countOfTasksInToday(); }, 4);
        row("due today: deadline before tomorrow", [=] { return t->countOfDueTasksInToday(); }, 1);
        row("waiting", [=] { return t->countOfTasksInWaiting(); }, 2);
        row("due waiting", [=] { return t->countOfDueTasksInWaiting(); }, 1);
        // Deadlines up to 10:00 belong to inbox-new, next-due, someday-due and waiting-due. Eight
        // hours more reach 18:00 and add today-overdue, so the limit itself counts.
        row("overdue now", [=] { return t->countOfTasksOverdueInHours(0); }, 4);
        row("overdue within 8 hours", [=] { return t->countOfTasksOverdueInHours(8); }, 5);
        row("project open", [=] { return t->countOfTasksInProject(on); }, 3);
        row("project uncompleted", [=] { return t->countOfUncompletedTasksInProject(on); }, 3);
        // Only done-today counts: done-archived is archived and trash-done is in the trash.
        row("project completed", [=] { return t->countOfCompletedTaskInProject(on); }, 1);
        row("project archived", [=] { return t->countOfArchiveTasksInProject(on); }, 1);
        row("goal uncompleted", [=] { return t->countOfUnCompletedTasksInGoal(QStringLiteral("G1")); }, 2);
        row("context", [=] { return t->countOfTaskInContext(QStringLiteral("C1")); }, 2);
        row("unknown project", [=] { return t->countOfTasksInProject(QStringLiteral("none")); }, 0);
        row("highest position", [=] { return t->maxPosition(); }, 5000000000);
    }

    void counts()
    {
        QFETCH(Counter, counter);
        QFETCH(qint64, expected);
        QCOMPARE(counter(), expected);
    }

    void singleTasks()
    {
        // A null repeatNo asks for the repeating task itself, not for one of its instances.
        QCOMPARE(table().findById(QStringLiteral("rep"), QString())->representedId(), QStringLiteral("rep"));
        QCOMPARE(table().findById(QStringLiteral("rep"), QStringLiteral("20240520"))->representedId(),
                 QStringLiteral("rep_20240520"));
        // The daily rule covers 16 May as well, but no row is stored for that day, and findById
        // does not make one up.
        QVERIFY(!table().findById(QStringLiteral("rep"), QStringLiteral("20240516")));
        // Any state is found.
        QVERIFY(table().findById(QStringLiteral("deleted"), QString()));
        QVERIFY(table().findByIdWithoutFilter(QStringLiteral("hidden"), QString()));
        // A row without title is found by no query at all.
        QVERIFY(!table().findById(QStringLiteral("no-title"), QString()));
    }

    void maxPositionOfAnEmptyTable()
    {
        // Holds on to the fixture's database object while another one is current.
        const std::shared_ptr<QVDatabase> fixture = QVDatabase::current();
        const QString fixturePath = m_path;
        // The new path is not kept in m_path, which goes on naming the fixture.
        QVERIFY(!openFreshDatabase().isEmpty());
        QCOMPARE(table().maxPosition(), qint64(0));
        QVERIFY(table().findInToday().isEmpty());
        // InitDB takes no path, so the working directory is moved back to the fixture's folder
        // before it opens the database again.
        QDir::setCurrent(QFileInfo(fixturePath).path());
        QVERIFY(InitDB());
    }
};

QUORVA_TEST_MAIN(TestQVDBTaskQueries)
#include "tst_QVDBTaskQueries.moc"
