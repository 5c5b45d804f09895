/*
 * Checks QVBizProject from the plain services up to the operations that question the user, with
 * their effects on tasks and goals. A data row names a starting state and an action; build sets up
 * the first and act runs the second, while a scripted alert presenter answers the questions.
 * Results are compared on several sides: rows read by SQL, operations appended in order, alerts
 * shown and edits reported to an observer. The setup appends operations too, so a test that
 * compares operations after a setup clears them first. Dates in the rows take 14 December 2026 as
 * today.
 */
#include "RuleTestFixture.h"

#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVEditMessagePost.h"
#include "QVKeys.h"
#include "QVNotificationCenter.h"
#include "QVPropertyList.h"

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;
using QuorvaTest::RecordingObserver;

namespace {

const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E");   // one character, two UTF-16 units

// Asks the database again by uuid, so that a check speaks about the stored project and not about
// the object the test has been changing.
ProjectPtr reread(const ProjectPtr &project)
{
    return QVDatabase::current()->dbProject().findById(project->uuid());
}

} // namespace

class TestQVBizProject : public QObject
{
    Q_OBJECT

    QString m_path;

    // The fixture a row names, built through the plain services; answers the project acted on.
    ProjectPtr build(const QString &fixture)
    {
        // The services called here append operations of their own, which is why checkOperations
        // clears them once the fixture stands.
        QVBizTaskState &state = QVBizTaskState::sharedInstance();
        QVBizProject &projects = QVBizProject::sharedInstance();
        if (fixture == "three open tasks") {
            const ProjectPtr p = storedProject("P");
            storedTask("T1", p);
            storedTask("T2", p);
            storedTask("T3", p);
            return p;
        }
        if (fixture == "open and completed tasks") {
            const ProjectPtr p = storedProject("P");
            storedTask("Open", p);
            // Leaves one open and one completed task in the same project. Trashing the project
            // treats the two differently: the open one goes to the trash with it, the completed
            // one leaves the project.
            state.complete(storedTask("Done", p));
            return p;
        }
        if (fixture == "no tasks")
            return storedProject("P");
        if (fixture == "trashed, goal deleted") {
            const GoalPtr g = storedGoal("G");
            const ProjectPtr p = storedProject("P", g);
            projects.trashProject(p);
            // The mark is set with plain SQL, so no goal service runs and the project still points
            // at the goal. Untrashing then has a deleted goal to leave.
            execPlain(m_path, "update zgoal set zdeleted = 1");
            return p;
        }
        if (fixture == "trashed, goal completed") {
            const GoalPtr g = storedGoal("G");
            const ProjectPtr p = storedProject("P", g);
            projects.trashProject(p);
            // The goal is completed after the project went to the trash, which gives a trashed
            // project under a completed goal.
            QVBizGoal::sharedInstance().completeGoal(g);
            return p;
        }
        if (fixture == "completed, goal completed") {
            const GoalPtr g = storedGoal("G");
            const ProjectPtr p = storedProject("P", g);
            projects.completeProject(p);
            QVBizGoal::sharedInstance().completeGoal(g);
            return p;
        }
        if (fixture == "completed, goal trashed") {
            const GoalPtr g = storedGoal("G");
            const ProjectPtr p = storedProject("P", g);
            projects.completeProject(p);
            QVBizGoal::sharedInstance().trashGoal(g);
            return p;
        }
        if (fixture == "trashed and completed") {
            const ProjectPtr p = storedProject("P");
            projects.completeProject(p);
            // Completing first and trashing second leaves both marks on the project, and the move
            // row expects both to be undone.
            projects.trashProject(p);
            return p;
        }
        if (fixture == "trashed, open namesake") {
            const ProjectPtr p = storedProject("P");
            projects.trashProject(p);
            // The namesake is stored only once the first P is in the trash. The trashed one is
            // returned, so untrashing it meets an open project of the same title.
            storedProject("P");
            return p;
        }
        if (fixture == "starts next week") {
            const ProjectPtr p = storedProject("P");
            // A week after today. Saving an active project with a later start makes it inactive,
            // as the validation rows show, so this one is ready to be activated.
            p->setStartAt(localDate(2026, 12, 21));
            projects.saveProject(p);
            return p;
        }
        if (fixture == "started yesterday, due today") {
            const ProjectPtr p = storedProject("P");
            // The start is past and the end is still today, so neither date lies on a later day
            // and deactivation clears both.
            p->setStartAt(localDate(2026, 12, 13, 9));
            p->setEndAt(localDate(2026, 12, 14, 18));
            projects.saveProject(p);
            return p;
        }
        if (fixture == "starts tomorrow") {
            const ProjectPtr p = storedProject("P");
            // Both dates fall after today, the case in which deactivation keeps them.
            p->setStartAt(localDate(2026, 12, 15, 9));
            p->setEndAt(localDate(2026, 12, 16, 18));
            projects.saveProject(p);
            return p;
        }
        return nullptr;
    }

    // Turns the action text of a data row into the matching check operation. The observer may be
    // null and is passed on as it is. An unknown text answers false, just like a refused
    // operation, so add a branch here before a row uses a new action.
    bool act(const QString &action, const ProjectPtr &project, QVItemEditDelegate *observer)
    {
        QVBizProject &projects = QVBizProject::sharedInstance();
        if (action == "complete")
            return projects.completeWithCheck(project, observer);
        if (action == "uncomplete")
            return projects.uncompleteWithCheck(project, observer);
        if (action == "trash")
            return projects.trashWithCheck(project, observer);
        if (action == "untrash")
            return projects.untrashWithCheck(project, observer);
        if (action == "move")
            return projects.moveWithCheck(project, observer);
        if (action == "activate")
            return projects.activeWithCheck(project, observer);
        if (action == "deactivate")
            return projects.deactiveWithCheck(project, observer);
        return false;
    }

    QStringList taskStates() const
    {
        // Yields one line per task, such as "Done|1|0|1": completed, not trashed, without a
        // project. Flags instead of times keep the expected text free of the clock, and ordering
        // by title makes two lists comparable. Tasks with a zrepeatno are left out.
        return queryPlain(m_path, "select ztitle, zcompleted is not null, ztrashed is not null, "
                                  "ifnull(zproject_id, '-') = '-' from ztask where zrepeatno is null "
                                  "or zrepeatno = '' order by ztitle");
    }

private Q_SLOTS:
    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
        // Drops the shared lists so that settings are read afresh; an instance kept from an
        // earlier test could still hold its choice not to be asked again.
        QVPropertyList::sharedInstanceReset();
    }

    void cleanup()
    {
        QVPropertyList::sharedInstanceReset();
        closeRuleStore();
    }

    void validation_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<double>("startAt");   // seconds; 0 for none
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("storedNotes");
        QTest::addColumn<qint32>("storedStatus");
        QTest::addColumn<QString>("logged");

        // The longest title and the longest notes that are stored whole; the next row adds one
        // character to each.
        const QString n255(255, 'n');
        const QString d10000(10000, 'd');
        const qint32 active = QVProjectStatusActive;
        const qint32 inactive = QVProjectStatusInactive;
        QTest::newRow("limits stay whole") << n255 << d10000 << active << 0.0 << QString() << n255 << d10000
                                           << active << QString();
        // Title and notes are both one too long and both are cut, though only the title's log line
        // is looked for.
        QTest::newRow("one over is cut") << (n255 + "x") << (d10000 + "x") << active << 0.0 << QString()
                                         << n255 << d10000 << active << "Project name length exceeded";
        // 254 letters and the two units of the clef make 256, one over the limit. A cut at 255
        // would keep half of the pair, so the whole character goes and 254 letters remain.
        QTest::newRow("a cut never splits a pair") << (QString(254, 'n') + kClef) << "" << active << 0.0
                                                   << QString() << QString(254, 'n') << "" << active
                                                   << "Project name length exceeded";
        // The day decides, not the hour: a start at 20:00 today already counts as started.
        QTest::newRow("inactive that starts today becomes active")
            << "P" << "" << inactive << localDate(2026, 12, 14, 20).timeIntervalSince1970() << QString() << "P" << "" << active
            << "Project status and start time conflict";
        // Midnight is the first moment of tomorrow, so this is the earliest start that makes an
        // active project inactive.
        QTest::newRow("active that starts tomorrow becomes inactive")
            << "P" << "" << active << localDate(2026, 12, 15, 0).timeIntervalSince1970() << QString() << "P" << "" << inactive
            << "Project status and start time conflict";
        // An unknown grouping is only logged. The stored value stays "status", unlike the title
        // and the status, which are corrected.
        QTest::newRow("unknown grouping kept") << "P" << "" << active << 0.0 << "status" << "P" << "" << active
                                               << "Project with a invalid groupby method";
    }

    void validation()
    {
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(qint32, status);
        QFETCH(double, startAt);
        QFETCH(QString, groupBy);
        QFETCH(QString, storedTitle);
        QFETCH(QString, storedNotes);
        QFETCH(qint32, storedStatus);
        QFETCH(QString, logged);

        auto project = std::make_shared<Project>();
        project->setTitle(title);
        project->setNotes(notes);
        project->setStatus(status);
        // Zero stands for no start and becomes an empty date, not the first second of 1970.
        project->setStartAt(startAt ? QVDate::fromTimeIntervalSince1970(startAt) : QVDate());
        project->setGroupBy(groupBy);
        QVERIFY(QVBizProject::sharedInstance().saveProject(project));

        const ProjectPtr stored = reread(project);
        QVERIFY(stored);
        QCOMPARE(stored->title(), storedTitle);
        QCOMPARE(stored->notes(), storedNotes);
        QCOMPARE(stored->status(), storedStatus);
        // Compared with the input, since no row expects the grouping to be changed.
        QCOMPARE(stored->groupBy(), groupBy);
        // A row without a text makes no claim about the log.
        if (!logged.isEmpty())
            QVERIFY(!logLines(logged).isEmpty());
    }

    void saveStampsAndQueues()
    {
        auto project = std::make_shared<Project>();
        project->setTitle("P");
        project->setStatus(QVProjectStatusActive);
        // Saved before P although P's object was made first, so the greater position of P follows
        // the order of saving.
        const ProjectPtr earlier = storedProject("Earlier");
        QVERIFY(QVBizProject::sharedInstance().saveProject(project));
        QVERIFY(!project->uuid().isEmpty());
        // An exact match needs a clock that stands still between the save and this line.
        QCOMPARE(project->created(), QVDate::now());
        QVERIFY(project->position() > earlier->position());
        QVERIFY(QVBizProject::sharedInstance().saveProject(project));
        // The first save of P appends 1 and the second save of the same object appends 100, so the
        // service tells a new project from a stored one.
        QCOMPARE(operations(m_path), QStringList({"project Earlier 1", "project P 1", "project P 100"}));

        // A project without a title is refused, and the condition that failed is written to the
        // log.
        auto untitled = std::make_shared<Project>();
        QVERIFY(!QVBizProject::sharedInstance().saveProject(untitled));
        QVERIFY(!logLines("[project.title length] > 0").isEmpty());
    }

    void failedAppendStoresNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("complete") << "complete";
        QTest::newRow("trash") << "trash";
        QTest::newRow("deactivate") << "deactivate";
    }

    void failedAppendStoresNothing()
    {
        QFETCH(QString, action);
        const ProjectPtr project = storedProject("P");
        // Taken after the project is stored and before appends are refused, so any difference
        // later comes from the action under test.
        const QStringList rowsBefore = queryPlain(m_path, "select * from zproject");
        refuseOperations(m_path);

        QVBizProject &projects = QVBizProject::sharedInstance();
        // The new title exists only in memory. Any action that wrote the row in spite of the
        // refused append would carry it into the table and break the comparison.
        project->setTitle("Renamed");
        // The last branch takes every other text, here "deactivate".
        const bool done = action == "save"       ? projects.saveProject(project)
                          : action == "complete" ? projects.completeProject(project)
                          : action == "trash"    ? projects.trashProject(project)
                                                 : projects.deactivateProject(project);
        QVERIFY(!done);
        QCOMPARE(queryPlain(m_path, "select * from zproject"), rowsBefore);
        QVERIFY(!logLines("bRetCode").isEmpty());
    }

    void checkOperations_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("action");
        // Replies for the alert presenter, one for each question expected. An empty list goes with
        // rows in which nothing is asked.
        QTest::addColumn<QList<qint64>>("answers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("shown");
        // Operations are compared as an ordered list, so these rows also fix the sequence: what
        // happens to tasks and goals against what happens to the project.
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("edits");

        using L = QList<qint64>;
        using S = QStringList;
        // All three tasks are appended before the project, yet the observer hears of T1 only and
        // then of the project. The answer picks what happens to the tasks; the project is
        // completed either way.
        QTest::newRow("complete: trash all three open tasks")
            << "three open tasks" << "complete" << L{QVAlertAnswerTrashAll} << true << S{"ask 9 3"}
            << S{"task T1 400", "task T2 400", "task T3 400", "project P 600"} << S{"task T1 6", "project P 4"};
        QTest::newRow("complete: complete all open tasks")
            << "three open tasks" << "complete" << L{QVAlertAnswerCompleteAll} << true << S{"ask 9 3"}
            << S{"task T1 600", "task T2 600", "task T3 600", "project P 600"} << S{"task T1 4", "project P 4"};
        // Cancelling stops before the first write: no operation, no edit, and unchanged rows.
        QTest::newRow("complete: cancelled") << "three open tasks" << "complete" << L{QVAlertAnswerCancel} << false
                                             << S{"ask 9 3"} << S{} << S{};
        QTest::newRow("complete: no open task asks nothing")
            << "no tasks" << "complete" << L{} << true << S{} << S{"project P 600"} << S{"project P 4"};
        // The open task is trashed, then the project, and last the completed task is saved without
        // its project. Only the project is reported as an edit.
        QTest::newRow("trash: open tasks trashed, completed ones leave")
            << "open and completed tasks" << "trash" << L{QVAlertAnswerTrashAll} << true << S{"ask 11"}
            << S{"task Open 400", "project P 400", "task Done 100"} << S{"project P 6"};
        QTest::newRow("trash: cancelled") << "open and completed tasks" << "trash" << L{QVAlertAnswerCancel} << false
                                          << S{"ask 11"} << S{} << S{};
        // The first 100 is the project leaving the deleted goal, reported as edit 2. Only then
        // does the untrash follow with 500 and 100, reported as edit 7.
        QTest::newRow("untrash: deleted goal is left first")
            << "trashed, goal deleted" << "untrash" << L{} << true << S{} << S{"project P 100", "project P 500", "project P 100"}
            << S{"project P 2", "project P 7"};
        // A completed goal is reopened, not left: its 700 and 100 come before the first operation
        // of the project.
        QTest::newRow("untrash: completed goal reopened first")
            << "trashed, goal completed" << "untrash" << L{} << true << S{} << S{"goal G 700", "goal G 100", "project P 500", "project P 100"}
            << S{"goal G 5", "project P 7"};
        // The user is told and not asked, so no answer is needed and nothing is written.
        QTest::newRow("untrash: open namesake refuses")
            << "trashed, open namesake" << "untrash" << L{} << false
            << S{"tell A project with this name already exists. Please choose another name."} << S{} << S{};
        QTest::newRow("uncomplete: completed goal reopened first")
            << "completed, goal completed" << "uncomplete" << L{} << true << S{} << S{"goal G 700", "goal G 100", "project P 700", "project P 100"}
            << S{"goal G 5", "project P 5"};
        // A trashed goal is treated like a deleted one: the project leaves it, and the goal gets
        // no operation of its own.
        QTest::newRow("uncomplete: trashed goal is left")
            << "completed, goal trashed" << "uncomplete" << L{} << true << S{} << S{"project P 100", "project P 700", "project P 100"}
            << S{"project P 2", "project P 5"};
        // Both marks are undone in one go, with a single closing 100 and one edit where separate
        // calls would report two.
        QTest::newRow("move: out of the trash and out of completed")
            << "trashed and completed" << "move" << L{} << true << S{}
            << S{"project P 500", "project P 700", "project P 100"} << S{"project P 14"};
        // The start has to go, because the check made on saving turns an active project with a
        // later start back to inactive.
        QTest::newRow("activate: a start next week is cleared")
            << "starts next week" << "activate" << L{} << true << S{} << S{"project P 100"} << S{"project P 9"};
        QTest::newRow("deactivate: confirmed") << "started yesterday, due today" << "deactivate"
                                               << L{QVAlertAnswerOK} << true << S{"ask 3"} << S{"project P 100"}
                                               << S{"project P 10"};
        QTest::newRow("deactivate: cancelled") << "started yesterday, due today" << "deactivate"
                                               << L{QVAlertAnswerCancel} << false << S{"ask 3"} << S{} << S{};
    }

    void checkOperations()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, action);
        QFETCH(QList<qint64>, answers);
        QFETCH(bool, result);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, edits);

        const ProjectPtr project = build(fixture);
        QVERIFY(project);
        // Has to come after build and before the action, or the operations of the setup would be
        // counted in ops.
        clearOperations(m_path);
        const QStringList tasksBefore = taskStates();
        // Ordered by uuid so that the two snapshots can be compared line by line.
        const QStringList projectBefore = queryPlain(m_path, "select * from zproject order by zuuid");

        // Made before the action so that it is in place when the first question comes.
        RecordingAlertPresenter alerts(answers);
        RecordingObserver observer;
        QCOMPARE(act(action, project, &observer), result);
        QCOMPARE(alerts.shown(), shown);
        // The question before a trash names the project.
        if (shown.contains(QStringLiteral("ask 11")))
            QCOMPARE(alerts.askedNames(), QStringList{project->title()});
        QCOMPARE(operations(m_path), ops);
        QCOMPARE(observer.edits, edits);
        // Refused or cancelled actions must leave tasks and projects as they were. For the others
        // the operations are checked here and the task rows in cascadeRows.
        if (!result) {
            QCOMPARE(taskStates(), tasksBefore);
            QCOMPARE(queryPlain(m_path, "select * from zproject order by zuuid"), projectBefore);
        }
    }

    // A check operation whose store fails answers false and reports nothing.
    void failedCheckReportsNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("action");
        QTest::newRow("activate") << "starts next week" << "activate";
        QTest::newRow("deactivate") << "started yesterday, due today" << "deactivate";
        // The goal is reopened before the project, so the refusal already strikes at the goal's
        // append and the project is never reached.
        QTest::newRow("uncomplete") << "completed, goal completed" << "uncomplete";
        QTest::newRow("complete") << "no tasks" << "complete";
        QTest::newRow("trash") << "no tasks" << "trash";
        // This project has no goal, so the failure falls on its own untrash.
        QTest::newRow("untrash") << "trashed and completed" << "untrash";
    }

    void failedCheckReportsNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, action);
        const ProjectPtr project = build(fixture);
        const QStringList rowsBefore = queryPlain(m_path, "select * from zproject");
        // Comes after build, whose own saves have to succeed.
        refuseOperations(m_path);
        // One OK is enough for a row that asks, such as deactivate; rows that ask nothing leave it
        // unused.
        RecordingAlertPresenter alerts({QVAlertAnswerOK});
        RecordingObserver observer;
        QVERIFY(!act(action, project, &observer));
        QCOMPARE(observer.edits, QStringList());
        QCOMPARE(queryPlain(m_path, "select * from zproject"), rowsBefore);
    }

    void cascadeRows_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("answer");
        QTest::addColumn<QStringList>("tasks");   // title, completed, trashed, without project

        // The trashed tasks keep their project: the last flag stays 0.
        QTest::newRow("complete, trash all") << "three open tasks" << "complete" << qint64(QVAlertAnswerTrashAll)
                                             << QStringList{"T1|0|1|0", "T2|0|1|0", "T3|0|1|0"};
        QTest::newRow("complete, complete all")
            << "three open tasks" << "complete" << qint64(QVAlertAnswerCompleteAll)
            << QStringList{"T1|1|0|0", "T2|1|0|0", "T3|1|0|0"};
        // Done stays completed and untrashed but loses its project, while Open goes to the trash
        // and keeps it.
        QTest::newRow("trash") << "open and completed tasks" << "trash" << qint64(QVAlertAnswerTrashAll)
                               << QStringList{"Done|1|0|1", "Open|0|1|0"};
    }

    void cascadeRows()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, action);
        QFETCH(qint64, answer);
        QFETCH(QStringList, tasks);

        const ProjectPtr project = build(fixture);
        RecordingAlertPresenter alerts({answer});
        // Runs without an observer, so the cascade must not depend on having someone to report to.
        QVERIFY(act(action, project, nullptr));
        QCOMPARE(taskStates(), tasks);
    }

    void deactivateDates_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("startKept");
        QTest::addColumn<bool>("endKept");
        // The start on the 13th and the end on the 14th are not later than today, so both go. The
        // other row has the 15th and the 16th and keeps both.
        QTest::newRow("started yesterday, due today: both cleared") << "started yesterday, due today" << false << false;
        QTest::newRow("starts tomorrow: both kept") << "starts tomorrow" << true << true;
    }

    void deactivateDates()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, startKept);
        QFETCH(bool, endKept);
        const ProjectPtr project = build(fixture);
        RecordingAlertPresenter alerts({QVAlertAnswerOK});
        QVERIFY(QVBizProject::sharedInstance().deactiveWithCheck(project, nullptr));
        const ProjectPtr stored = reread(project);
        QCOMPARE(stored->status(), qint32(QVProjectStatusInactive));
        QCOMPARE(stored->startAt().isValid(), startKept);
        QCOMPARE(stored->endAt().isValid(), endKept);
    }

    // The user's deactivation spends the offer to activate the project again when a task of it
    // starts or is due today (the user has seen it and chose), and keeps it for a later day's
    // task (the project Q beside it); an activation arms it again.
    void deactivationSpendsTheOfferForTodaysTasks_data()
    {
        // Both columns are in seconds, with 0 for no date. The rows reach today once by the start
        // alone and once by the due date alone.
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("due");
        QTest::newRow("a task starting today") << localDate(2026, 12, 14, 16).timeIntervalSince1970() << 0.0;
        QTest::newRow("a task due today, no start") << 0.0 << localDate(2026, 12, 14, 18).timeIntervalSince1970();
    }

    void deactivationSpendsTheOfferForTodaysTasks()
    {
        QFETCH(double, start);
        QFETCH(double, due);
        // Stores a project with one task and gives the task its dates through dbTask, not through
        // a task service. A failure at any step yields null, so one check after both calls covers
        // the whole setup.
        const auto withTask = [](const QString &title, const QVDate &taskStart, const QVDate &taskDue) {
            const ProjectPtr project = storedProject(title);
            const TaskPtr task = storedTask(QStringLiteral("T"), project);
            if (!project || !task)
                return ProjectPtr();
            task->setStartAt(taskStart);
            task->setEndAt(taskDue);
            return QVDatabase::current()->dbTask().save(task) ? project : nullptr;
        };
        const auto at = [](double seconds) { return seconds != 0 ? QVDate::fromTimeIntervalSince1970(seconds) : QVDate(); };
        const ProjectPtr today = withTask(QStringLiteral("P"), at(start), at(due));
        // The task of Q starts on the 15th, so it is not one of today's tasks and Q keeps its
        // offer.
        const ProjectPtr later = withTask(QStringLiteral("Q"), localDate(2026, 12, 15, 9), QVDate());
        QVERIFY(today && later);
        // One OK for each of the two deactivations; the activation at the end asks nothing.
        RecordingAlertPresenter alerts({QVAlertAnswerOK, QVAlertAnswerOK});
        QVERIFY(QVBizProject::sharedInstance().deactiveWithCheck(today, nullptr));
        QVERIFY(QVBizProject::sharedInstance().deactiveWithCheck(later, nullptr));
        QVERIFY(!reread(today)->activeNotice());
        QVERIFY(reread(later)->activeNotice());
        // Both projects are inactive by now, so P can be missing here only because its notice flag
        // was spent.
        const QList<ProjectPtr> offered = QVDatabase::current()->dbProject().findInactiveWithNotice();
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first()->title(), QStringLiteral("Q"));
        // Activating sets the flag again, so a later deactivation starts with the offer armed.
        QVERIFY(QVBizProject::sharedInstance().activeWithCheck(today, nullptr));
        QVERIFY(reread(today)->activeNotice());
    }

    void deactivateNoMorePrompt()
    {
        const ProjectPtr first = build("no tasks");
        const ProjectPtr second = storedProject("Q");
        // Only one answer is scripted: the second deactivation has to go through without a
        // question.
        RecordingAlertPresenter alerts({QVAlertAnswerNoMorePrompt});
        QVERIFY(QVBizProject::sharedInstance().deactiveWithCheck(first, nullptr));
        QVERIFY(QVBizProject::sharedInstance().deactiveWithCheck(second, nullptr));
        QCOMPARE(alerts.shown(), QStringList{"ask 3"});
        // Drops the list held in memory, so the checks below see what was really stored.
        QVPropertyList::sharedInstanceReset();
        const auto settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        // Shows that the key exists, so the false read next is a stored choice and not just a
        // missing value.
        QVERIFY(settings->objectForKey(QVKeyAlertWhenDeactiveProject).isValid());
        QVERIFY(!settings->boolForKey(QVKeyAlertWhenDeactiveProject));
    }

    void saveWithCheckNamesakes()
    {
        const ProjectPtr open = storedProject("Open");
        const ProjectPtr done = storedProject("Done");
        QVBizProject::sharedInstance().completeProject(done);
        // Removes what storing and completing the two projects appended, so the later lists hold
        // only what saveWithCheck does.
        clearOperations(m_path);
        RecordingObserver observer;

        {
            // No answers are scripted, since an open namesake only leads to a message. The block
            // ends this presenter before the next one is made, so each records its own alerts.
            RecordingAlertPresenter alerts;
            auto copy = std::make_shared<Project>();
            copy->setTitle("Open");
            QVERIFY(!QVBizProject::sharedInstance().saveWithCheck(copy, &observer));
            QCOMPARE(alerts.shown().size(), 1);
            QVERIFY(alerts.shown().first().startsWith("tell "));
        }
        {
            // A completed namesake leads to a question instead, and cancelling it refuses the
            // save.
            RecordingAlertPresenter alerts({QVAlertAnswerCancel});
            auto copy = std::make_shared<Project>();
            copy->setTitle("Done");
            QVERIFY(!QVBizProject::sharedInstance().saveWithCheck(copy, &observer));
            QCOMPARE(alerts.shown(), QStringList{"ask 4"});
        }
        QCOMPARE(operations(m_path), QStringList());
        QCOMPARE(observer.edits, QStringList());

        RecordingAlertPresenter alerts({QVAlertAnswerOpenExisting});
        auto copy = std::make_shared<Project>();
        copy->setTitle("Done");
        // These notes must not reach the existing project: opening it discards what the copy
        // holds.
        copy->setNotes("not stored");
        QVERIFY(QVBizProject::sharedInstance().saveWithCheck(copy, &observer));
        // The copy takes over the uuid of the existing project, so the caller goes on with that
        // one.
        QCOMPARE(copy->uuid(), done->uuid());
        // The completed project is reopened with 700 and 100 and then saved once more, but the
        // observer gets a single edit.
        QCOMPARE(operations(m_path), QStringList({"project Done 700", "project Done 100", "project Done 100"}));
        QCOMPARE(observer.edits, QStringList{"project Done 2"});
        QCOMPARE(reread(done)->notes(), QString());
        QVERIFY(reread(done)->completed().isNull());
        // Still the two projects from the start; the copy was not stored as a third.
        QCOMPARE(queryPlain(m_path, "select count(*) from zproject"), QStringList{"2"});
    }

    void goalSuggestionAfterLastProject_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("taken") << true;
        QTest::newRow("ignored") << false;
    }

    void goalSuggestionAfterLastProject()
    {
        QFETCH(bool, accept);
        const GoalPtr goal = storedGoal("G");
        const ProjectPtr project = storedProject("P", goal);
        clearOperations(m_path);
        QStringList broadcasts;
        // Listens to the shared center because no observer is passed below. Only edits of objects
        // are collected, by their edit type. The connection is kept because the lambda refers to a
        // local list and must be cut off before that list goes.
        const QMetaObject::Connection connection = QObject::connect(
            &QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, this,
            [&](const QString &name, const QVariantMap &info) {
                if (name == QVNotificationNameDidEditObject)
                    broadcasts << info.value(QVKeyNotificationUserInfoEditType).toString();
            });

        RecordingAlertPresenter alerts;
        // Succeeds before the suggestion is answered. Completing the project does not wait for the
        // user's choice about the goal, which is made only by acceptSuggestion.
        QVERIFY(QVBizProject::sharedInstance().completeWithCheck(project, nullptr));
        QCOMPARE(alerts.shown(), QStringList{"suggest 30"});
        if (accept)
            QVERIFY(alerts.acceptSuggestion(0));
        QObject::disconnect(connection);

        // Completing the goal comes as an operation of its own after the project's; an ignored
        // suggestion adds nothing.
        QCOMPARE(operations(m_path),
                 accept ? QStringList({"project P 600", "goal G 600"}) : QStringList{"project P 600"});
        // The single broadcast belongs to the goal. Completing the project sends none, as the
        // ignored row shows with its empty list.
        QCOMPARE(broadcasts, accept ? QStringList{"4"} : QStringList());
        QCOMPARE(QVDatabase::current()->dbGoal().findById(goal->uuid())->completed().isValid(), accept);
    }
};

QUORVA_TEST_MAIN(TestQVBizProject)
#include "tst_QVBizProject.moc"
