/*
 * Runs task completion, trashing, their reversals and moving against a store opened for each test,
 * then compares what came out with expected text. A named fixture puts a task into its starting
 * state, the operation log is cleared, one action runs, and the test reads back the log, the rows,
 * the reminder requests, the alerts and the edits heard by an observer. Clearing has to come after
 * building, because the fixtures use the same operations that are being tested. Further tests
 * accept a raised suggestion, make a write fail halfway, and follow a daily repeating task through
 * several actions.
 */
#include "RuleTestFixture.h"

#include "LegacyRepeater.h"
#include "QVAppDelegateInterface.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVEditMessagePost.h"
#include "QVNotificationCenter.h"

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;
using QuorvaTest::RecordingObserver;

namespace {

// Hears the reminder requests, each "<request> <task title>".
class ReminderRequests final : public QVAppDelegateInterface
{
public:
    // Registers itself as the one app delegate for as long as it lives. Tests create it after the
    // fixture or master is stored, so requests made during setup are not in the list.
    ReminderRequests() { QVEditMessagePost::setAppDelegate(this); }
    ~ReminderRequests() override { QVEditMessagePost::setAppDelegate(nullptr); }
    void scheduleSingleTaskReminders(const TaskPtr &task) override { requests << "schedule " + task->title(); }
    void updateSingleTaskReminders(const TaskPtr &task) override { requests << "update " + task->title(); }
    void cancelSingleTaskReminders(const TaskPtr &task) override { requests << "cancel " + task->title(); }
    QStringList requests;
};

// Returns the edit type of every did-edit-object notification posted while run executes, in order.
// Other notification names are ignored.
QStringList broadcastsDuring(const std::function<void()> &run)
{
    QStringList broadcasts;
    const QMetaObject::Connection connection =
        QObject::connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified,
                         [&](const QString &name, const QVariantMap &info) {
                             if (name == QVNotificationNameDidEditObject)
                                 broadcasts << info.value(QVKeyNotificationUserInfoEditType).toString();
                         });
    run();
    // The lambda holds the local list by reference, so the connection must end before this
    // function returns; a later notification would otherwise write to a dead list.
    QObject::disconnect(connection);
    return broadcasts;
}

} // namespace

class TestQVBizTaskState : public QObject
{
    Q_OBJECT

    QString m_path;

    // Looks the task up again through the current database, so checks do not rest on the object
    // the test already holds. The key is the uuid together with the repeat number.
    TaskPtr reread(const TaskPtr &task) const
    {
        return QVDatabase::current()->dbTask().findById(task->uuid(), task->repeatNo());
    }

    // The fixture a row names; answers the task acted on.
    TaskPtr build(const QString &fixture)
    {
        // An unknown fixture name falls through every branch and gives a null task, which
        // checkOperations catches before acting. Whatever a branch logs while building is still in
        // the log on return, so callers clear it.
        QVBizTaskState &state = QVBizTaskState::sharedInstance();
        if (fixture == "open") {
            return storedTask("T");
        }
        if (fixture == "completed") {
            const TaskPtr t = storedTask("T");
            state.complete(t);
            return t;
        }
        if (fixture == "trashed") {
            const TaskPtr t = storedTask("T");
            state.trash(t);
            return t;
        }
        if (fixture == "completed, goal completed") {
            const GoalPtr g = storedGoal("G");
            const TaskPtr t = storedTask("T", nullptr, g);
            state.complete(t);
            QVBizGoal::sharedInstance().completeGoal(g);
            return t;
        }
        if (fixture == "completed, goal trashed") {
            const TaskPtr t = storedTask("T", nullptr, storedGoal("G"));
            state.complete(t);
            // Changes the row with plain SQL, so the goal object already in memory does not learn
            // of it. There is no where clause, which is enough because the fixture stores a single
            // goal.
            execPlain(m_path, "update zgoal set ztrashed = 1");
            return t;
        }
        if (fixture == "completed, goal missing") {
            const TaskPtr t = storedTask("T", nullptr, storedGoal("G"));
            state.complete(t);
            // The statement removes only the goal's row and does not itself touch ztask, so the
            // task is left belonging to a goal that can no longer be found.
            execPlain(m_path, "delete from zgoal");
            return t;
        }
        if (fixture == "trashed, goal missing") {
            const TaskPtr t = storedTask("T", nullptr, storedGoal("G"));
            state.trash(t);
            execPlain(m_path, "delete from zgoal");
            return t;
        }
        if (fixture == "completed in completed project, goal deleted") {
            const GoalPtr g = storedGoal("G");
            const ProjectPtr p = storedProject("P", g);
            // The task is given only the project; the goal is reached through the project, not set
            // on the task.
            const TaskPtr t = storedTask("T", p);
            state.complete(t);
            QVBizProject::sharedInstance().completeProject(p);
            execPlain(m_path, "update zgoal set zdeleted = 1");
            return t;
        }
        if (fixture == "trashed, project missing") {
            const TaskPtr t = storedTask("T", storedProject("P"));
            state.trash(t);
            execPlain(m_path, "delete from zproject");
            return t;
        }
        if (fixture == "trashed and completed") {
            const TaskPtr t = storedTask("T");
            state.complete(t);
            state.trash(t);
            // Set on the object and not saved here. The move action later works from this value,
            // which is how the row about moving to Next gets its target.
            t->setAttribute(QVTaskAttributeNext);
            return t;
        }
        if (fixture == "completed in inactive project, starts today") {
            auto p = std::make_shared<Project>();
            p->setTitle("P");
            p->setStatus(QVProjectStatusInactive);
            QVBizProject::sharedInstance().saveProject(p);
            auto t = std::make_shared<Task>();
            t->setTitle("T");
            t->setProject(p);
            t->setAttribute(QVTaskAttributePlan);
            // The rows treat 14 December 2026 as today, so this start time makes the task one that
            // begins today inside an inactive project.
            t->setStoredStartAt(localDate(2026, 12, 14, 8));
            QVBizTask::sharedInstance().save(t);
            state.complete(t);
            return t;
        }
        // The goal has just this one task, so completing or trashing it leaves the goal with no
        // open task, and the rows expect "suggest 30".
        if (fixture == "last open task of a goal")
            return storedTask("T", nullptr, storedGoal("G"));
        return nullptr;
    }

    // Maps an action name to the checking variant of the operation, the one that can alert and
    // report to an observer. An unknown name answers false, the same as a refused operation.
    bool act(const QString &action, const TaskPtr &task, QVItemEditDelegate *observer)
    {
        QVBizTaskState &state = QVBizTaskState::sharedInstance();
        if (action == "complete")
            return state.completeWithCheck(task, observer);
        if (action == "uncomplete")
            return state.uncompleteWithCheck(task, observer);
        if (action == "trash")
            return state.trashWithCheck(task, observer);
        if (action == "untrash")
            return state.untrashWithCheck(task, observer);
        if (action == "move")
            return state.moveWithCheck(task, observer);
        return false;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so every row
    // builds on a store opened for it. A failed check here stops the row from running.
    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { closeRuleStore(); }

    void plainOperations_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("reminders");
        QTest::addColumn<QString>("state");   // completed, trashed

        QTest::newRow("complete") << "open" << "complete" << "task T 600" << "cancel T" << "1|0";
        // Example: the fixture completes T, the log is cleared, and reopening must then leave
        // exactly "task T 700", one reminder request "schedule T", and a row with neither date
        // set, read as "0|0".
        QTest::newRow("uncomplete") << "completed" << "uncomplete" << "task T 700" << "schedule T" << "0|0";
        QTest::newRow("trash") << "open" << "trash" << "task T 400" << "cancel T" << "0|1";
        QTest::newRow("untrash") << "trashed" << "untrash" << "task T 500" << "schedule T" << "0|0";
        // Trashing a completed task sets the second column without clearing the first, hence
        // "1|1".
        QTest::newRow("trash keeps completion") << "completed" << "trash" << "task T 400" << "cancel T" << "1|1";
    }

    void plainOperations()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, action);
        QFETCH(QString, op);
        QFETCH(QString, reminders);
        QFETCH(QString, state);

        const TaskPtr task = build(fixture);
        clearOperations(m_path);
        ReminderRequests requests;
        QVBizTaskState &states = QVBizTaskState::sharedInstance();
        // These are the variants without checks or observer. Any name other than the first three
        // runs untrash, so a new action needs its own branch here.
        const bool done = action == "complete"     ? states.complete(task)
                          : action == "uncomplete" ? states.uncomplete(task)
                          : action == "trash"      ? states.trash(task)
                                                   : states.untrash(task);
        QVERIFY(done);
        QCOMPARE(operations(m_path), QStringList{op});
        QCOMPARE(requests.requests, QStringList{reminders});
        // There is no where clause, so this also proves that exactly one task row exists; a second
        // one would add an entry to the list.
        QCOMPARE(queryPlain(m_path, "select zcompleted is not null, ztrashed is not null from ztask"),
                 QStringList{state});
        // An exact comparison, so it relies on now() giving the same value here as when the row
        // was written.
        QCOMPARE(reread(task)->updated(), QVDate::now());
    }

    void failedAppendStoresNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("action");
        QTest::newRow("complete") << "open" << "complete";
        QTest::newRow("uncomplete") << "completed" << "uncomplete";
        QTest::newRow("trash") << "open" << "trash";
        QTest::newRow("untrash") << "trashed" << "untrash";
    }

    // Proves that a task change and its log entry stand or fall together: when the entry cannot be
    // added, the row keeps every column and the observer hears nothing.
    void failedAppendStoresNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, action);
        const TaskPtr task = build(fixture);
        const QStringList rowsBefore = queryPlain(m_path, "select * from ztask");
        // Must follow the fixture, whose own operations still need to be logged.
        refuseOperations(m_path);
        RecordingObserver observer;
        QVERIFY(!act(action, task, &observer));
        QCOMPARE(queryPlain(m_path, "select * from ztask"), rowsBefore);
        QCOMPARE(observer.edits, QStringList());
    }

    void checkOperations_data()
    {
        // Three results per row: alerts shown, log entries in order, and edits the observer hears
        // in order. Log entries and edits need not match one to one.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("edits");
        using S = QStringList;

        QTest::newRow("complete") << "open" << "complete" << S{} << S{"task T 600"} << S{"task T 4"};
        QTest::newRow("complete the last task of a goal")
            << "last open task of a goal" << "complete" << S{"suggest 30"} << S{"task T 600"} << S{"task T 4"};
        QTest::newRow("trash") << "open" << "trash" << S{} << S{"task T 400"} << S{"task T 6"};
        QTest::newRow("trash the last task of a goal")
            << "last open task of a goal" << "trash" << S{"suggest 30"} << S{"task T 400"} << S{"task T 6"};
        // The order matters: both goal entries come before the task's, and the observer likewise
        // hears of the goal before the task.
        QTest::newRow("uncomplete: completed goal reopened first")
            << "completed, goal completed" << "uncomplete" << S{} << S{"goal G 700", "goal G 100", "task T 700", "task T 100"}
            << S{"goal G 5", "task T 5"};
        // The goal gets no entry of its own. The task is written once before it is reopened, which
        // adds a leading "task T 100" and an extra edit "task T 2".
        QTest::newRow("uncomplete: trashed goal is left")
            << "completed, goal trashed" << "uncomplete" << S{} << S{"task T 100", "task T 700", "task T 100"}
            << S{"task T 2", "task T 5"};
        // Unlike the trashed goal above, a missing one causes no write ahead of the reopening. The
        // untrash row for a missing goal further down does expect that extra write.
        QTest::newRow("uncomplete: a missing goal changes nothing")
            << "completed, goal missing" << "uncomplete" << S{} << S{"task T 700", "task T 100"} << S{"task T 5"};
        // The project is written first, then reopened, and only then the task. The deleted goal
        // itself gets no entry.
        QTest::newRow("uncomplete: completed project with a deleted goal")
            << "completed in completed project, goal deleted" << "uncomplete" << S{}
            << S{"project P 100", "project P 700", "project P 100", "task T 700", "task T 100"}
            << S{"project P 2", "project P 5", "task T 5"};
        // The project's entry is logged but not reported to the observer, who hears only of the
        // task; the activation itself is left to the suggestion.
        QTest::newRow("uncomplete: inactive project suggested for activation")
            << "completed in inactive project, starts today" << "uncomplete" << S{"suggest 5"}
            << S{"project P 100", "task T 700"} << S{"task T 5"};
        QTest::newRow("untrash") << "trashed" << "untrash" << S{} << S{"task T 500"} << S{"task T 7"};
        QTest::newRow("untrash: missing project is left")
            << "trashed, project missing" << "untrash" << S{} << S{"task T 100", "task T 500", "task T 100"}
            << S{"task T 2", "task T 7"};
        QTest::newRow("untrash: missing goal is left")
            << "trashed, goal missing" << "untrash" << S{} << S{"task T 100", "task T 500", "task T 100"}
            << S{"task T 2", "task T 7"};
        // Leaving the trash is logged before leaving completion, and the move is logged last. The
        // observer still hears a single edit for all three.
        QTest::newRow("move to Next out of the trash and out of completed")
            << "trashed and completed" << "move" << S{} << S{"task T 500", "task T 700", "task T 100"}
            << S{"task T 14"};
    }

    void checkOperations()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, action);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, edits);

        const TaskPtr task = build(fixture);
        QVERIFY(task);
        clearOperations(m_path);
        RecordingAlertPresenter alerts;
        RecordingObserver observer;
        QVERIFY(act(action, task, &observer));
        QCOMPARE(alerts.shown(), shown);
        QCOMPARE(operations(m_path), ops);
        QCOMPARE(observer.edits, edits);
    }

    void activationSuggestionTaken()
    {
        const TaskPtr task = build("completed in inactive project, starts today");
        const ProjectPtr project = QVDatabase::current()->dbProject().findById(task->projectId());
        // The start is set both on the object and in the row, so the final check that it is null
        // shows that accepting the suggestion cleared it.
        project->setStartAt(localDate(2026, 12, 14, 7));
        // Format 'f' with no decimals writes all the digits of the seconds. The default format
        // keeps six significant digits, which would turn a ten-digit value into something like
        // 1.79723e+09, up to 5000 seconds off.
        execPlain(m_path, "update zproject set zstartat = "
                              + QString::number(localDate(2026, 12, 14, 7).timeIntervalSince1970(), 'f', 0));
        clearOperations(m_path);
        RecordingAlertPresenter alerts;
        QVERIFY(QVBizTaskState::sharedInstance().uncompleteWithCheck(task, nullptr));
        QCOMPARE(alerts.shown(), QStringList{"suggest 5"});
        // Reopening has logged entries of its own, so the log is cleared again to leave only what
        // accepting the suggestion writes.
        clearOperations(m_path);

        // Index 0 is the first suggestion shown. No observer was passed, so the edit is picked up
        // from the notification center. A QVERIFY inside the lambda leaves only the lambda; the
        // comparison around it still runs.
        QCOMPARE(broadcastsDuring([&] { QVERIFY(alerts.acceptSuggestion(0)); }), QStringList{"9"});
        QCOMPARE(operations(m_path), QStringList{"project P 100"});
        const ProjectPtr stored = QVDatabase::current()->dbProject().findById(task->projectId());
        QVERIFY(stored->isActive());
        QVERIFY(stored->startAt().isNull());
    }

    // Accepting the suggestion logs 600 and broadcasts "4" for the goal, the same numbers that
    // completing a task gives for the task.
    void goalSuggestionTaken()
    {
        const TaskPtr task = build("last open task of a goal");
        RecordingAlertPresenter alerts;
        QVERIFY(QVBizTaskState::sharedInstance().completeWithCheck(task, nullptr));
        clearOperations(m_path);
        QCOMPARE(broadcastsDuring([&] { QVERIFY(alerts.acceptSuggestion(0)); }), QStringList{"4"});
        QCOMPARE(operations(m_path), QStringList{"goal G 600"});
    }

    // A failed reopening reports nothing and answers false, whatever was reopened before it.
    void uncompleteFailureAnswersFalse()
    {
        const TaskPtr task = build("completed, goal completed");
        // The trigger aborts any update that sets a task's completion to null. It watches ztask
        // only, so the goal is reopened first and then the task's own update fails.
        execPlain(m_path, "create trigger refuse after update of zcompleted on ztask "
                          "when new.zcompleted is null begin select raise(abort, 'refused by test'); end");
        clearOperations(m_path);
        RecordingObserver observer;
        QVERIFY(!QVBizTaskState::sharedInstance().uncompleteWithCheck(task, &observer));
        QCOMPARE(observer.edits, QStringList{"goal G 5"});
        // The goal's entries remain although the call answered false: its reopening is not undone
        // when the task's fails.
        QCOMPARE(operations(m_path), (QStringList{"goal G 700", "goal G 100"}));
    }

    void repeatingMaster_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("instances");
        // Instances are named by day as year, month and day. Trashing the master removes the one
        // for the 15th and keeps the one for the 14th.
        QTest::newRow("trash keeps today's instance") << QStringList{"trash"} << QStringList{"20261214"};
        QTest::newRow("restore remakes tomorrow's") << QStringList{"trash", "untrash"}
                                                    << QStringList{"20261214", "20261215"};
        // Restoring brings back tomorrow's instance only if the master is open. Here it was
        // completed before being trashed and still is afterwards, so only the 14th remains.
        QTest::newRow("restoring a completed master makes none")
            << QStringList{"complete", "trash", "untrash"} << QStringList{"20261214"};
        QTest::newRow("complete keeps today's instance") << QStringList{"complete"} << QStringList{"20261214"};
        QTest::newRow("reopen remakes tomorrow's") << QStringList{"complete", "uncomplete"}
                                                   << QStringList{"20261214", "20261215"};
        QTest::newRow("moved to Someday loses its rule and tomorrow's")
            << QStringList{"move to Someday"} << QStringList{"20261214"};
    }

    void repeatingMaster()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, instances);
        auto repeater = std::make_shared<LegacyRepeater>();
        repeater->setMode(QStringLiteral("daily"));
        repeater->setCycle(1);
        auto master = std::make_shared<Task>();
        master->setTitle("Stretch");
        master->setAttribute(QVTaskAttributePlan);
        // The master starts on the 13th, a day before the day the rows call today, and no expected
        // list has an instance for the 13th.
        master->setStoredStartAt(localDate(2026, 12, 13, 9));
        master->setLegacyRepeater(repeater);
        QVERIFY(QVBizTask::sharedInstance().save(master));
        ReminderRequests requests;

        QVBizTaskState &state = QVBizTaskState::sharedInstance();
        for (const QString &action : actions) {
            if (action == "move to Someday") {
                // The new attribute is set on the object first, and moveWithCheck then stores it
                // and drops the repeat rule and the start date. Both are checked on the task
                // looked up again.
                master->setAttribute(QVTaskAttributeNoPlan);
                QVERIFY(state.moveWithCheck(master, nullptr));
                QVERIFY(!reread(master)->hasRepeater());
                QVERIFY(reread(master)->startAt().isNull());
                continue;
            }
            const bool done = action == "complete"     ? state.complete(master)
                              : action == "uncomplete" ? state.uncomplete(master)
                              : action == "trash"      ? state.trash(master)
                                                       : state.untrash(master);
            QVERIFY(done);
        }
        // The master has an empty repeat number and is filtered out, leaving the instances.
        // Sorting by this text is also sorting by date, which keeps the comparison stable.
        QCOMPARE(queryPlain(m_path, "select zrepeatno from ztask where zrepeatno <> '' order by zrepeatno"), instances);
        // Checks only that the master's cancellation is among the requests, so others made along
        // the way do not matter.
        if (actions.first() == "trash" || actions.first() == "move to Someday")
            QVERIFY(requests.requests.contains(QStringLiteral("cancel Stretch")));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file;
// without it the class's meta-object code would be undefined at link time.
QUORVA_TEST_MAIN(TestQVBizTaskState)
#include "tst_QVBizTaskState.moc"
