/*
 * Fills one fresh database with tasks, projects, goals and a context, then checks what each box
 * lists and how saving a box is recorded. initTestCase() must succeed first: it fixes the clock
 * and stores the items that the later tests read. The data-driven tests call the box service and
 * compare titles with the rows of their _data functions, in order where the order matters and
 * sorted where it does not. The saving tests add box rows and operations to the same store but
 * leave the listed items as they are.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Context.h"
#include "Goal.h"
#include "LegacyRepeater.h"
#include "Project.h"
#include "QVBizBox.h"
#include "QVBizManualSort.h"
#include "QVEnums.h"
#include "QVGlobalData.h"
#include "QVOperation.h"
#include "QVRepeatMode.h"
#include "QVStringHelpers.h"
#include "Task.h"

using namespace DatabaseTest;
using QuorvaTest::localSeconds;

namespace {

// Dates fall in 2026, in local time: at(3, 11, 10) is 11 March at 10:00 and at(3, 4) is midnight
// on 4 March.
QVDate at(int month, int day, int hour = 0)
{
    return QVDate::fromTimeIntervalSince1970(localSeconds(2026, month, day, hour));
}

// Keeps the order of the items. The kind is checked before the cast, and an item that is no task,
// project or goal is skipped, so it shows up as a shorter list.
QStringList titles(const QList<QVObjectPtr> &items)
{
    QStringList list;
    for (const QVObjectPtr &item : items) {
        if (item->isTask())
            list << std::static_pointer_cast<Task>(item)->title();
        else if (item->isProject())
            list << std::static_pointer_cast<Project>(item)->title();
        else if (item->isGoal())
            list << std::static_pointer_cast<Goal>(item)->title();
    }
    return list;
}

// Takes a copy, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// One store holding an item of every kind the boxes tell apart; now is Wednesday 2026-03-11 10:00.
class TestQVBizBox : public QObject
{
    Q_OBJECT

    QString m_path;

    // Builds a project without storing it. The uuid is set here so that tasks can refer to the
    // project before it is saved; an omitted start leaves it without a date.
    ProjectPtr project(const QString &title, qint32 status, const QVDate &start = {})
    {
        auto project = std::make_shared<Project>();
        project->setUuid(createUUID());
        project->setTitle(title);
        project->setStatus(status);
        project->setStartAt(start);
        project->setCreated(at(1, 1));
        return project;
    }

    GoalPtr goal(const QString &title)
    {
        auto goal = std::make_shared<Goal>();
        goal->setUuid(createUUID());
        goal->setTitle(title);
        goal->setCreated(at(1, 1));
        return goal;
    }

    // Tasks get the same creation date, 1 March, unless the caller changes it afterwards. The
    // order of the inbox therefore rests on the one task that is given 2 March.
    TaskPtr task(const QString &title, qint32 attribute, const QVDate &start = {}, const ProjectPtr &owner = {})
    {
        auto task = std::make_shared<Task>();
        task->setUuid(createUUID());
        task->setTitle(title);
        task->setStartAt(start);
        task->setAttribute(attribute);
        task->setCreated(at(3, 1));
        if (owner)
            task->setProject(owner);
        return task;
    }

    // The three overloads write through the database layer, not through the box service under
    // test. A failing QVERIFY returns from the helper alone: the failure is recorded, but the
    // caller goes on with its next item.
    void save(const TaskPtr &t) { QVERIFY(QVDatabase::current()->dbTask().save(t)); }
    void save(const ProjectPtr &p) { QVERIFY(QVDatabase::current()->dbProject().save(p, false)); }
    void save(const GoalPtr &g) { QVERIFY(QVDatabase::current()->dbGoal().save(g)); }

private Q_SLOTS:
    void initTestCase()
    {
        // Today, tomorrow and the day after are counted from this moment: 11, 12 and 13 March. The
        // boxes' expected contents depend on it.
        QVDate::setFixedNow(at(3, 11, 10));
        restartLog();
        m_path = openFreshDatabase();
        // A failure here ends the setup, and Qt Test then runs none of the test functions.
        QVERIFY(!m_path.isEmpty());

        auto context = std::make_shared<Context>();
        context->setUuid(createUUID());
        context->setTitle("office");
        // todayCarriesContextPositions() expects this 500 on the task that is given the context.
        context->setPosition(500);
        QVERIFY(QVDatabase::current()->dbContext().save(context));
        // The context was written straight to the database, so the shared global data is reloaded
        // to take it in.
        QVGlobalData::sharedInstance().reloadContexts();

        const ProjectPtr open = project("P open", QVProjectStatusActive);
        // The three inactive projects differ by start: 12 March belongs to Tomorrow, 20 March to
        // the schedule, and the one without a start is expected in no list.
        const ProjectPtr inactiveTomorrow = project("P inactive tomorrow", QVProjectStatusInactive, at(3, 12, 9));
        const ProjectPtr inactiveLater = project("P inactive later", QVProjectStatusInactive, at(3, 20));
        const ProjectPtr inactiveNoStart = project("P inactive no start", QVProjectStatusInactive);
        const ProjectPtr done = project("P done", QVProjectStatusActive);
        done->setCompleted(at(3, 5));
        const GoalPtr goalTrashed = goal("G trashed");
        goalTrashed->setTrashed(at(3, 7));
        const GoalPtr goalDone = goal("G done");
        goalDone->setCompleted(at(3, 9));
        const ProjectPtr trashedInGoal = project("P trashed in goal", QVProjectStatusActive);
        // Project and goal are both in the trash; the Trash box is expected to list the goal
        // alone, not the project inside it.
        trashedInGoal->setGoalId(goalTrashed->uuid());
        trashedInGoal->setGoalTitle(goalTrashed->title());
        trashedInGoal->setTrashed(at(3, 7));
        // Projects and goals are stored before the tasks that point to them.
        for (const ProjectPtr &p : {open, inactiveTomorrow, inactiveLater, inactiveNoStart, done, trashedInGoal})
            save(p);
        save(goalTrashed);
        save(goalDone);

        const TaskPtr inboxOld = task("inbox old", QVTaskAttributeInbox);
        const TaskPtr inboxNew = task("inbox new", QVTaskAttributeInbox);
        inboxNew->setCreated(at(3, 2));
        const TaskPtr inboxDone = task("inbox done", QVTaskAttributeInbox);
        inboxDone->setCompleted(at(3, 10));
        // Started on 4 March, a week before the fixed now, and still open: Today is expected to
        // keep it.
        const TaskPtr overdue = task("started last week", QVTaskAttributePlan, at(3, 4, 9));
        const TaskPtr today = task("today at the office", QVTaskAttributePlan, at(3, 11, 9));
        today->setContextId(context->uuid());
        today->setContextTitle(context->title());
        const TaskPtr tomorrow = task("tomorrow", QVTaskAttributePlan, at(3, 12, 15));
        const TaskPtr later = task("later", QVTaskAttributePlan, at(3, 20, 8));
        // Same start as "started last week", but the daily rule moves it: it is expected in the
        // schedule and not in Today.
        const TaskPtr repeating = task("repeating", QVTaskAttributePlan, at(3, 4, 9));
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QVStrRepeaterModeDaily);
        rule->setCycle(1);
        repeating->setLegacyRepeater(rule);
        const TaskPtr next = task("next", QVTaskAttributeNext, {}, open);
        const TaskPtr someday = task("someday", QVTaskAttributeNoPlan);
        const TaskPtr waiting = task("waiting", QVTaskAttributeWaiting);
        // Tasks of inactive projects: hidden from every box of open work.
        const TaskPtr inactiveToday = task("inactive today", QVTaskAttributePlan, at(3, 11, 9), inactiveTomorrow);
        // Open and marked as next, yet its project is inactive until 20 March, so the Next box
        // must not show it.
        const TaskPtr inactiveNext = task("inactive next", QVTaskAttributeNext, {}, inactiveLater);
        // A task whose copy of its project's flag still says active: the project list leaves it out.
        const TaskPtr staleSomeday = task("stale someday", QVTaskAttributeNoPlan, {}, inactiveNoStart);
        // Set by hand after task() has attached the project, so that the task's own flag
        // contradicts the project's inactive status. Done earlier, attaching the project could
        // replace it.
        staleSomeday->setIsProjectActive(true);
        // The same contradiction for a dated task: it starts tomorrow, but neither Tomorrow nor
        // the schedule is expected to list it.
        const TaskPtr staleTomorrow = task("stale tomorrow", QVTaskAttributePlan, at(3, 12, 9), inactiveTomorrow);
        staleTomorrow->setIsProjectActive(true);
        // Completed and Trash.
        const TaskPtr doneInProject = task("done in done project", QVTaskAttributeNext, {}, done);
        // Its project was completed too, on 5 March, so the Completed box is expected to show "P
        // done" and not this task.
        doneInProject->setCompleted(at(3, 4));
        const TaskPtr doneAlone = task("done in open project", QVTaskAttributeNext, {}, open);
        // The project is still open, so this task stands in the Completed box by itself.
        doneAlone->setCompleted(at(3, 8));
        const TaskPtr trashedInProject = task("trashed in trashed project", QVTaskAttributeNext, {}, trashedInGoal);
        // Two levels deep: the task's project is trashed and so is that project's goal. "G
        // trashed" is the one entry expected for the three of them.
        trashedInProject->setTrashed(at(3, 7));
        const TaskPtr trashedInGoalTask = task("trashed in trashed goal", QVTaskAttributeInbox);
        // Attached to the goal directly, with no project between. It was trashed on 6 March, a day
        // before the goal, and is still expected to be left out in the goal's favour.
        trashedInGoalTask->setGoalId(goalTrashed->uuid());
        trashedInGoalTask->setGoalTitle(goalTrashed->title());
        trashedInGoalTask->setTrashed(at(3, 6));
        const TaskPtr trashedAlone = task("trashed alone", QVTaskAttributeInbox);
        trashedAlone->setTrashed(at(3, 10));
        const TaskPtr trashedEarlier = task("trashed earlier", QVTaskAttributeNext);
        // The attribute differs from that of "trashed alone", so the Trash box is seen to list
        // tasks whatever box they came from.
        trashedEarlier->setTrashed(at(3, 3));
        for (const TaskPtr &t : {inboxOld, inboxNew, inboxDone, overdue, today, tomorrow, later, repeating, next,
                                 someday, waiting, inactiveToday, inactiveNext, staleSomeday, staleTomorrow,
                                 doneInProject, doneAlone, trashedInProject, trashedInGoalTask, trashedAlone,
                                 trashedEarlier})
            save(t);
    }

    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    void ordered_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("inbox, newest first") << int(QVBoxTypeInbox) << QStringList{"inbox new", "inbox old"};
        // Sorted by completion date across kinds: 10 March (task), 9 March (goal), 8 March (task),
        // 5 March (project).
        QTest::newRow("completed, newest first")
            << int(QVBoxTypeCompleted) << QStringList{"inbox done", "G done", "done in open project", "P done"};
        // Sorted by trashing date: 10, 7 and 3 March, with the goal between the two tasks.
        QTest::newRow("trash, newest first") << int(QVBoxTypeTrash)
                                             << QStringList{"trashed alone", "G trashed", "trashed earlier"};
        QTest::newRow("tomorrow, tasks then projects")
            << int(QVBoxTypeTomorrow) << QStringList{"tomorrow", "P inactive tomorrow"};
    }

    void ordered()
    {
        QFETCH(int, box);
        QFETCH(QStringList, expected);
        const QVBizBox &boxes = QVBizBox::sharedInstance();
        QList<QVObjectPtr> items;
        switch (box) {
        case QVBoxTypeInbox: items = boxes.itemsInInbox(); break;
        case QVBoxTypeCompleted: items = boxes.itemsInCompleted(); break;
        case QVBoxTypeTrash: items = boxes.itemsInTrashed(); break;
        case QVBoxTypeTomorrow: items = boxes.itemsInTomorrow(); break;
        // A row naming a box without a case fails here instead of comparing an empty list.
        default: QFAIL("no such box");
        }
        QCOMPARE(titles(items), expected);
    }

    // The rows give contents without order: unordered() sorts both sides, so a change of order in
    // these boxes goes unnoticed here.
    void unordered_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("expected");
        // "inactive today" has the same start as "today at the office", 11 March 9:00, and is
        // missing from the row because its project is inactive.
        QTest::newRow("today: overdue start too, no rule, no inactive project")
            << int(QVBoxTypeToday) << QStringList{"started last week", "today at the office"};
        QTest::newRow("next") << int(QVBoxTypeNext) << QStringList{"next"};
        QTest::newRow("someday: not the stale task of a project without start")
            << int(QVBoxTypeSomeday) << QStringList{"someday"};
        QTest::newRow("waiting") << int(QVBoxTypeWaiting) << QStringList{"waiting"};
    }

    void unordered()
    {
        QFETCH(int, box);
        QFETCH(QStringList, expected);
        const QVBizBox &boxes = QVBizBox::sharedInstance();
        QList<QVObjectPtr> items;
        switch (box) {
        case QVBoxTypeToday: items = boxes.itemsInToday(); break;
        case QVBoxTypeNext: items = boxes.itemsInNext(); break;
        case QVBoxTypeSomeday: items = boxes.itemsInSomeday(); break;
        case QVBoxTypeWaiting: items = boxes.itemsInWaiting(); break;
        default: QFAIL("no such box");
        }
        QCOMPARE(sorted(titles(items)), sorted(expected));
    }

    void scheduled_data()
    {
        QTest::addColumn<bool>("tomorrowHidden");
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<QStringList>("projects");
        // The first day is 13 March, so items of 12 March are missing. "repeating" is expected in
        // both rows although its start, 4 March, lies before either first day.
        QTest::newRow("from the day after tomorrow")
            << false << QStringList{"later", "repeating"} << QStringList{"P inactive later"};
        QTest::newRow("Tomorrow hidden: from tomorrow")
            << true << QStringList{"tomorrow", "later", "repeating"}
            << QStringList{"P inactive tomorrow", "P inactive later"};
    }

    void scheduled()
    {
        QFETCH(bool, tomorrowHidden);
        QFETCH(QStringList, tasks);
        QFETCH(QStringList, projects);
        // With the clock fixed, this is 12 March when Tomorrow is hidden and 13 March otherwise.
        const QVDate first = tomorrowHidden ? QVDate::tomorrow() : QVDate::afterTomorrow();
        const QList<QVObjectPtr> items = QVBizBox::sharedInstance().itemsInSchedule(first);
        // Tasks first, then projects.
        const QStringList all = titles(items);
        // The sizes are compared first so that the split below falls in the right place: with
        // Tomorrow hidden, five titles split into three tasks and two projects. A project among
        // the tasks then fails the comparison, while the order inside each part is left open.
        QCOMPARE(all.size(), tasks.size() + projects.size());
        QCOMPARE(sorted(all.mid(0, tasks.size())), sorted(tasks));
        QCOMPARE(sorted(all.mid(tasks.size())), sorted(projects));
    }

    void todayCarriesContextPositions()
    {
        QHash<QString, qint64> positions;
        for (const QVObjectPtr &item : QVBizBox::sharedInstance().itemsInToday()) {
            // The cast is unchecked and relies on the stored items giving Today nothing but tasks,
            // as the "today" row of unordered_data() expects.
            const auto t = std::static_pointer_cast<Task>(item);
            positions.insert(t->title(), t->contextPosition());
        }
        // A title missing from the hash would read as 0, so this also fails when the task is not
        // in Today at all.
        QCOMPARE(positions.value("today at the office"), qint64(500));
        // This task has no context and is expected to carry the largest usable position instead.
        QCOMPARE(positions.value("started last week"), QVBizManualSort::MaxUsablePosition);
    }

    void saveBoxQueuesCreateThenUpdate()
    {
        auto box = std::make_shared<Box>();
        box->setType(QVBoxTypeWaiting);
        QVERIFY(QVBizBox::sharedInstance().saveBox(box));
        // The box came in without a uuid; the first save has to give it one, and the queries below
        // find its rows by it.
        QVERIFY(!box->uuid().isEmpty());
        // Exact equality works because the clock is fixed; with a running clock the two times
        // could differ.
        QCOMPARE(box->created(), QVDate::now());
        QCOMPARE(box->updated(), QVDate::now());
        QVERIFY(QVBizBox::sharedInstance().saveBox(box));
        const QString quoted = "'" + box->uuid() + "'";
        // Each row reads "operation|item type" in the order recorded: the first save leaves
        // operation 1 and the second, of the same object, operation 100.
        QCOMPARE(queryPlain(m_path, "select zoptype, zitemtype from ZOperationLogs where zitemid = " + quoted
                                        + " order by z_pk"),
                 QStringList({"1|1", "100|1"}));
        // A single row shows that the second save updated the box instead of inserting it again.
        QCOMPARE(queryPlain(m_path, "select count(*) from zbox where zuuid = " + quoted), QStringList{"1"});
    }

    // A failed append leaves neither the row nor the new identity.
    void saveBoxRollsBackWhenTheOperationFails()
    {
        // The trigger aborts every insert into the operation log, so the save fails at its append
        // while the box table itself still accepts rows.
        execPlain(m_path, "create trigger fail_box_op before insert on ZOperationLogs "
                          "begin select raise(abort, 'no operation'); end");
        auto box = std::make_shared<Box>();
        box->setType(QVBoxTypeSomeday);
        QVERIFY(!QVBizBox::sharedInstance().saveBox(box));
        // The object must be back without a uuid; otherwise a later attempt would carry the
        // identity of a box that was never stored.
        QVERIFY(box->uuid().isEmpty());
        // The store is shared, so the trigger has to go before another test appends an operation.
        execPlain(m_path, "drop trigger fail_box_op");
        // The other saving test uses the waiting type, so a count of 0 for someday speaks for this
        // save alone.
        QCOMPARE(queryPlain(m_path, "select count(*) from zbox where ztype = 'someday'"), QStringList{"0"});
    }

    // The braces pass an empty pointer, which saveBox() has to answer with false.
    void saveBoxRefusesNone() { QVERIFY(!QVBizBox::sharedInstance().saveBox({})); }
};

QUORVA_TEST_MAIN(TestQVBizBox)
#include "tst_QVBizBox.moc"
