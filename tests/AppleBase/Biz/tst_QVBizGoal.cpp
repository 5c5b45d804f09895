/*
 * Checks the rules for goals: names must be unique among open goals, completing or trashing a goal
 * also affects the items in it, and a trashed goal can come back. Most tests store a goal with
 * items, clear the operations of that setup, call QVBizGoal, and compare the alerts, operations,
 * observer edits and rows. RecordingAlertPresenter supplies the prepared answers and records what
 * was shown. The lists are compared in order, so the sequence in which a goal and its items are
 * handled is part of what is checked. init and cleanup open and close the store around each test.
 */
#include "RuleTestFixture.h"

#include "QVDBGoal.h"

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;
using QuorvaTest::RecordingObserver;

class TestQVBizGoal : public QObject
{
    Q_OBJECT

    QString m_path;

    // Goal G with an open task, a completed task, and project P (open task inside) and a
    // completed project D.
    GoalPtr buildGoalWithItems()
    {
        const GoalPtr g = storedGoal("G");
        storedTask("Open", nullptr, g);
        QVBizTaskState::sharedInstance().complete(storedTask("Done", nullptr, g));
        const ProjectPtr p = storedProject("P", g);
        // Inner gets no goal of its own and belongs to G only through P. That is why its last
        // column in itemRows is 0 from the start.
        storedTask("Inner", p);
        QVBizProject::sharedInstance().completeProject(storedProject("D", g));
        return g;
    }

    // Gives one line per task and project: kind and title, then 1 or 0 for completed, trashed and
    // still in a goal. "task Inner|1|0|0" is a completed task that is not trashed and has no goal
    // id. A null id and "-" both count as no goal.
    QStringList itemRows() const
    {
        return queryPlain(m_path, "select 'task ' || ztitle, zcompleted is not null, ztrashed is not null, "
                                  "ifnull(zgoal_id, '-') <> '-' from ztask union all "
                                  "select 'project ' || zname, zcompleted is not null, ztrashed is not null, "
                                  "ifnull(zgoal_id, '-') <> '-' from zproject order by 1");
    }

private Q_SLOTS:
    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { closeRuleStore(); }

    void saveWithCheck_data()
    {
        QTest::addColumn<QString>("existing");   // "open", "completed", "trashed" or empty
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<qint64>>("answers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("edits");
        using L = QList<qint64>;
        using S = QStringList;
        // "tell" marks a message that only informs, while "ask" marks a question that takes an
        // answer from the list.
        const QString taken = "tell A goal with this name already exists. Please choose another name.";

        QTest::newRow("new") << "" << "Run" << L{} << true << S{} << S{"goal Run 1"} << S{"goal Run 1"};
        QTest::newRow("open namesake refuses") << "open" << "Run" << L{} << false << S{taken} << S{} << S{};
        // The title is trimmed before names are compared, so " Run\n" meets the stored "Run".
        QTest::newRow("open namesake met after trimming")
            << "open" << " Run\n" << L{} << false << S{taken} << S{} << S{};
        // Names are compared with case, so "run" may exist next to "Run".
        QTest::newRow("other case is no namesake") << "open" << "run" << L{} << true << S{} << S{"goal run 1"}
                                                   << S{"goal run 1"};
        QTest::newRow("trashed namesake does not count")
            << "trashed" << "Run" << L{} << true << S{} << S{"goal Run 1"} << S{"goal Run 1"};
        // The result is true although the new goal is not stored: the completed one is reopened in
        // its place, with two operations but a single edit.
        QTest::newRow("completed namesake reopened instead")
            << "completed" << "Run" << L{QVAlertAnswerOpenExisting} << true << S{"ask 27"} << S{"goal Run 700", "goal Run 100"}
            << S{"goal Run 5"};
        // Cancelling returns false and changes nothing, so the completed goal stays completed and
        // the new one is not stored.
        QTest::newRow("completed namesake, new one kept editing")
            << "completed" << "Run" << L{QVAlertAnswerCancel} << false << S{"ask 27"} << S{} << S{};
        // Refused without any alert, unlike a name that is taken.
        QTest::newRow("blank title refused") << "" << " \n " << L{} << false << S{} << S{} << S{};
    }

    void saveWithCheck()
    {
        QFETCH(QString, existing);
        QFETCH(QString, title);
        QFETCH(QList<qint64>, answers);
        QFETCH(bool, result);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, edits);

        if (!existing.isEmpty()) {
            const GoalPtr other = storedGoal("Run");
            if (existing == "completed")
                QVBizGoal::sharedInstance().completeGoal(other);
            if (existing == "trashed")
                QVBizGoal::sharedInstance().trashGoal(other);
        }
        clearOperations(m_path);
        // Counted after the namesake is stored, so the number only changes if the call under test
        // adds a goal.
        const QStringList goalsBefore = queryPlain(m_path, "select count(*) from zgoal");

        RecordingAlertPresenter alerts(answers);
        RecordingObserver observer;
        auto goal = std::make_shared<Goal>();
        goal->setTitle(title);
        QCOMPARE(QVBizGoal::sharedInstance().saveWithCheck(goal, &observer), result);
        QCOMPARE(alerts.shown(), shown);
        QCOMPARE(operations(m_path), ops);
        QCOMPARE(observer.edits, edits);
        // The number of goals must stay the same after a refusal, and also when the result is true
        // but an alert was shown, which is the case where the old goal was reopened.
        if (!result || !shown.isEmpty())
            QCOMPARE(queryPlain(m_path, "select count(*) from zgoal"), goalsBefore);
    }

    // The stored goal carries the same name as the one being saved, because it is the same goal.
    // It must not count as its own namesake.
    void renameToOwnName()
    {
        const GoalPtr goal = storedGoal("Run");
        RecordingAlertPresenter alerts;
        QVERIFY(QVBizGoal::sharedInstance().saveWithCheck(goal, nullptr));
        QCOMPARE(alerts.shown(), QStringList());
    }

    void cascades_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("answer");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("rows");   // item, completed, trashed, still in the goal

        // The goal's operation comes first but its edit last. Inner is reached through P, and both
        // tasks come before the project. Done and D are already completed and get no operation.
        QTest::newRow("complete, completing all") << "complete" << qint64(QVAlertAnswerCompleteAll)
            << QStringList{"goal G 600", "task Open 600", "task Inner 600", "project P 600"}
            << QStringList{"task Open 4", "task Inner 4", "project P 4", "goal G 4"}
            << QStringList{"project D|1|0|1", "project P|1|0|1", "task Done|1|0|1", "task Inner|1|0|0",
                           "task Open|1|0|1"};
        // The goal itself is still completed with 600; the answer only decides what happens to its
        // open items. These are trashed but keep their goal id, and Inner is reported with 6 where
        // Open and P get 15.
        QTest::newRow("complete, trashing all") << "complete" << qint64(QVAlertAnswerTrashAll)
            << QStringList{"goal G 600", "task Open 400", "task Inner 400", "project P 400"}
            << QStringList{"task Open 15", "task Inner 6", "project P 15", "goal G 4"}
            << QStringList{"project D|1|0|1", "project P|0|1|1", "task Done|1|0|1", "task Inner|0|1|0",
                           "task Open|0|1|1"};
        // Here the goal's operation comes last, after its items. Done and D are not trashed: they
        // get an update, 100, and lose the goal id, and the observer receives no edit for them.
        QTest::newRow("trash: open items trashed, finished ones leave the goal")
            << "trash" << qint64(QVAlertAnswerTrashAll)
            << QStringList{"task Open 400", "task Inner 400", "project P 400", "task Done 100", "project D 100",
                           "goal G 400"}
            << QStringList{"task Open 15", "task Inner 6", "project P 15", "goal G 6"}
            << QStringList{"project D|1|0|0", "project P|0|1|1", "task Done|1|0|0", "task Inner|0|1|0",
                           "task Open|0|1|1"};
        // Cancelling stops the whole action, the goal's own completion included, so the rows are
        // just as buildGoalWithItems left them.
        QTest::newRow("complete, cancelled") << "complete" << qint64(QVAlertAnswerCancel) << QStringList()
                                             << QStringList()
                                             << QStringList{"project D|1|0|1", "project P|0|0|1", "task Done|1|0|1",
                                                            "task Inner|0|0|0", "task Open|0|0|1"};
        QTest::newRow("trash, cancelled") << "trash" << qint64(QVAlertAnswerCancel) << QStringList() << QStringList()
                                          << QStringList{"project D|1|0|1", "project P|0|0|1", "task Done|1|0|1",
                                                         "task Inner|0|0|0", "task Open|0|0|1"};
    }

    void cascades()
    {
        QFETCH(QString, action);
        QFETCH(qint64, answer);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, rows);

        const GoalPtr goal = buildGoalWithItems();
        clearOperations(m_path);
        RecordingAlertPresenter alerts({answer});
        RecordingObserver observer;
        QVBizGoal &goals = QVBizGoal::sharedInstance();
        const bool done = action == "complete" ? goals.completeWithCheck(goal, &observer)
                                               : goals.trashWithCheck(goal, &observer);
        // Each answer but Cancel must carry the action through and return true.
        QCOMPARE(done, answer != QVAlertAnswerCancel);
        // Completing and trashing ask different questions, 29 and 28, and each asks just once for
        // all items together.
        QCOMPARE(alerts.shown(), QStringList{action == "complete" ? "ask 29" : "ask 28"});
        // The question before a trash names the goal.
        if (action != "complete")
            QCOMPARE(alerts.askedNames(), QStringList{goal->title()});
        QCOMPARE(operations(m_path), ops);
        QCOMPARE(observer.edits, edits);
        QCOMPARE(itemRows(), rows);
    }

    void finishedGoalAsksNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("ops");
        QTest::newRow("complete") << "complete" << QStringList{"goal G 600"};
        // The finished task still has to leave the goal before the goal is trashed, so its update
        // comes first. Completing the goal leaves that task alone.
        QTest::newRow("trash") << "trash" << QStringList{"task Done 100", "goal G 400"};
    }

    void finishedGoalAsksNothing()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, ops);
        const GoalPtr goal = storedGoal("G");
        QVBizTaskState::sharedInstance().complete(storedTask("Done", nullptr, goal));
        clearOperations(m_path);
        // No answers are prepared, since no question is expected; one that was asked would show up
        // in shown().
        RecordingAlertPresenter alerts;
        QVERIFY(action == "complete" ? QVBizGoal::sharedInstance().completeWithCheck(goal, nullptr)
                                     : QVBizGoal::sharedInstance().trashWithCheck(goal, nullptr));
        QCOMPARE(alerts.shown(), QStringList());
        QCOMPARE(operations(m_path), ops);
    }

    void untrash_data()
    {
        QTest::addColumn<bool>("liveNamesake");
        QTest::addColumn<bool>("result");
        QTest::newRow("free name") << false << true;
        QTest::newRow("name taken meanwhile") << true << false;
    }

    void untrash()
    {
        QFETCH(bool, liveNamesake);
        QFETCH(bool, result);
        const GoalPtr goal = storedGoal("G");
        // Stored after G so that there is a later position to compare with: a restored goal has to
        // end up behind it.
        const GoalPtr later = storedGoal("Later");
        QVBizGoal::sharedInstance().trashGoal(goal);
        // The name can be reused only because G is already in the trash. Storing the namesake
        // first would not recreate the case of a name taken meanwhile.
        if (liveNamesake)
            storedGoal("G");
        clearOperations(m_path);
        RecordingAlertPresenter alerts;
        RecordingObserver observer;
        QCOMPARE(QVBizGoal::sharedInstance().untrashWithCheck(goal, &observer), result);
        // Restoring queues two operations for the goal, 500 and then 100, but the observer gets
        // one edit. A refusal queues nothing and shows one alert instead.
        QCOMPARE(operations(m_path), result ? (QStringList{"goal G 500", "goal G 100"}) : QStringList());
        QCOMPARE(observer.edits, result ? QStringList{"goal G 7"} : QStringList());
        QCOMPARE(alerts.shown().size(), result ? 0 : 1);
        if (result)
            QVERIFY(goal->position() > later->position());
    }

    void failedAppendStoresNothing()
    {
        const GoalPtr goal = storedGoal("G");
        // Keeps all columns, so that a partial write to any of them would be noticed.
        const QStringList rowsBefore = queryPlain(m_path, "select * from zgoal");
        refuseOperations(m_path);
        goal->setTitle("Renamed");
        QVERIFY(!QVBizGoal::sharedInstance().saveGoal(goal));
        // The object still carries the title "Renamed" from the failed save, so the comparison
        // below also shows whether completing it lets that title into the row.
        QVERIFY(!QVBizGoal::sharedInstance().completeGoal(goal));
        QCOMPARE(queryPlain(m_path, "select * from zgoal"), rowsBefore);
    }

    void itemsInGoal_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("items");
        // Under is missing because P is listed and already shows it. The trashed project appears
        // in neither case.
        QTest::newRow("open") << "open" << QStringList{"P", "D", "Open", "Done"};
        // A completed goal does not list the open project P, so Under has no listed project to
        // appear beneath and is listed itself.
        QTest::newRow("completed") << "completed" << QStringList{"D", "Open", "Done", "Under"};
    }

    void itemsInGoal()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, items);
        const GoalPtr goal = buildGoalWithItems();
        const ProjectPtr trashed = storedProject("Trashed", goal);
        QVBizProject::sharedInstance().trashProject(trashed);
        // Shown under its project wherever that project is listed.
        storedTask("Under", QVDatabase::current()->dbProject().findByName("P").value(0), goal);
        // Set on the object only and not saved: itemsInGoal goes by the state of the goal it is
        // given.
        if (state == "completed")
            goal->setCompleted(QVDate::now());
        QStringList titles;
        for (const QVObjectPtr &item : QVBizGoal::sharedInstance().itemsInGoal(goal)) {
            if (const auto project = std::dynamic_pointer_cast<Project>(item))
                titles << project->title();
            else if (const auto task = std::dynamic_pointer_cast<Task>(item))
                titles << task->title();
        }
        // Both lists are sorted, so this test checks which items are returned and not their order.
        titles.sort();
        items.sort();
        QCOMPARE(titles, items);
    }

    void countOfUnfinishedItems()
    {
        const GoalPtr goal = buildGoalWithItems();
        // The two are Open and P. Inner is not counted separately from its project, and Done and D
        // are finished.
        QCOMPARE(QVBizGoal::sharedInstance().countOfUnCompletedItemsInGoal(goal->uuid()), qint64(2));
        // An empty id gives 0 even though Inner, an open task without a goal id, is in the store.
        QCOMPARE(QVBizGoal::sharedInstance().countOfUnCompletedItemsInGoal(QString()), qint64(0));
    }
};

QUORVA_TEST_MAIN(TestQVBizGoal)
#include "tst_QVBizGoal.moc"
