/*
 * Runs tasks through the saving rules and checks what lands in SQLite. Each test gets a database
 * opened by init and a clock fixed at 10:30 on 14 December 2026, builds tasks in memory, and saves
 * them through the shared rule objects. It then compares the ztask rows and the ZOperationLogs
 * queue with expected strings, so both what is stored and what is queued are covered. The later
 * half follows repeating tasks: a master row with no repeat number, and occurrence rows that share
 * its uuid and are told apart by a day number such as 20261215.
 */
#include "../Database/DatabaseTestFixture.h"

#include "KWAgentInfo.h"
#include "LegacyRepeater.h"
#include "Project.h"
#include "QVDBProject.h"
#include "QVItemEditDelegate.h"
#include "QVRuleServices.h"
#include "QVBizManualSort.h"
#include "QVBizTask.h"
#include "QVBizTaskBulk.h"
#include "QVBizTaskState.h"
#include "QVDBTask.h"
#include "QVNotificationCenter.h"
#include "QVOperation.h"
#include "Reminder.h"
#include "Task.h"

using namespace DatabaseTest;

namespace {

const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E");   // one character, two UTF-16 units

// Reads its arguments as wall-clock time in the zone set at the moment of the call, so the same
// arguments give another instant after setLocalTimeZone. Set the zone first, then build dates.
QVDate local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

// Builds the task in memory only; a row appears when a test saves it. The Inbox default suits
// tests without a start, while the repeating ones pass Plan and set a start themselves.
TaskPtr newTask(const QString &title, qint32 attribute = QVTaskAttributeInbox)
{
    auto task = std::make_shared<Task>();
    task->setTitle(title);
    task->setAttribute(attribute);
    return task;
}

// Direct access to the task table. A save made here goes round the rules and queues no operation,
// which tests use to prepare rows without disturbing the queue they check later. The database is
// looked up at each call because init opens another one for each test.
const QVDBTask &tasks()
{
    return QVDatabase::current()->dbTask();
}

// Records what the task rules ask of the other rule services.
struct RecordingRules : QVRuleServices
{
    // All hooks write into one list, so a test can check the order between them as well as the
    // content of each call.
    QStringList calls;
    bool saveProject(const ProjectPtr &project) override
    {
        // The notice flag is turned into text during the call, so a later change to the project
        // object cannot alter what was recorded.
        calls << QStringLiteral("saveProject %1 notice=%2").arg(project->uuid(), project->activeNotice() ? "1" : "0");
        // Reports success although nothing is stored, so the calling rule carries on as after a
        // real project save.
        return true;
    }
    void suggestCompletingGoalOfTask(const TaskPtr &task) override { calls << "completeGoalOf " + task->title(); }
    void suggestActivatingProjectOfTask(const TaskPtr &task, const ProjectPtr &project) override
    {
        calls << QStringLiteral("activate %1 for %2").arg(project->uuid(), task->title());
    }
};

// What the user or a later day does to a daily series (09:00, made on 14 December with its rows of
// the 14th and 15th, both uploaded).
enum class Upkeep { NewDay, NewDayAgain, MoveTodayThenRename, MoveTodayTwoDaysThenRename, TickTomorrowCompleteReopen,
                    TickTomorrowTrashRestore, TickTomorrowEndToday, EveryOtherDay, EveryOtherDayNotUploaded,
                    EveryOtherDayThenDaily, TomorrowDeletedThenNewDay };

// Keeps the kind of each edit in order of arrival and drops the task, so it fits tests that watch
// a single task.
struct RecordingObserver : QVItemEditDelegate
{
    QList<EditType> edits;
    void actorDidEditTask(void *, const TaskPtr &, EditType editType) override { edits << editType; }
};

} // namespace

// Lets addColumn and QFETCH carry the enum as test data. The macro specialises a Qt template, so
// it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Upkeep)

class TestQVBizTaskSave : public QObject
{
    Q_OBJECT

    QString m_path;

    // Gives the queue oldest first, one string per operation: item type, operation type, item id,
    // extra id, joined by bars. A NULL extra id shows as "~", so "50|1|<uuid>|~" is the create of
    // a task itself and "50|1|<uuid>|20261215" the create of one of its occurrences; 100 in the
    // second place is an update.
    QStringList operations() const
    {
        return queryPlain(m_path, QStringLiteral("select zitemtype, zoptype, zitemid, ifnull(zextraid, '~') "
                                                 "from ZOperationLogs order by z_pk"));
    }

    // Lists the rows with no filter, so trashed or deleted ones would show up too. SQLite sorts
    // NULL before other values, which puts a master, shown with "~", ahead of its occurrences.
    QStringList taskRows() const
    {
        return queryPlain(m_path, QStringLiteral("select zuuid, ifnull(zrepeatno, '~'), ztitle from ztask "
                                                 "order by zuuid, zrepeatno"));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and, for data-driven tests, before each data
    // row, so no row sees what another one stored.
    void init()
    {
        // Several tests expect exactly one matching log line, so the log is started anew before
        // anything is saved.
        restartLog();
        QuorvaTest::setLocalTimeZone("UTC");
        // The zone has to be set before this line, because local() reads it. The day is a Monday,
        // which matters for the weekly rows further down.
        QVDate::setFixedNow(local(2026, 12, 14, 10, 30));
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    // Runs after each test or data row, also when it failed. Clock and zone are set through static
    // calls and would otherwise carry over to the next test. Qt Test calls a data function before
    // init, so the UTC zone put back here is also the one in which the next data function
    // evaluates its local() calls.
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        QuorvaTest::setLocalTimeZone("UTC");
        UnInitQuorvaLog();
    }

    // Each row pairs four inputs with the four values expected in the table. Together they pin the
    // limits: 255 units of title, 10000 of notes, 30 per tag, five tags, and a priority from 0 to
    // 3.
    void normalisation_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<qint64>("priority");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("storedNotes");
        QTest::addColumn<QStringList>("storedTags");
        QTest::addColumn<qint64>("storedPriority");

        const QString t255(255, QLatin1Char('t'));
        const QString n10000(10000, QLatin1Char('n'));
        const QString g30(30, QLatin1Char('g'));
        QTest::newRow("limits stay whole") << t255 << n10000 << QStringList{g30} << qint64(3) << t255 << n10000
                                           << QStringList{g30} << qint64(3);
        // One unit beyond each limit: 256, 10001 and 31 units go in, and the extra "x" at the end
        // is what gets lost.
        QTest::newRow("one over is cut") << (t255 + "x") << (n10000 + "x") << QStringList{g30 + "x"} << qint64(0)
                                         << t255 << n10000 << QStringList{g30} << qint64(0);
        // The limit falls between the two halves of the last character: 254 plus 2 makes 256
        // units, and a plain cut at 255 would leave half a pair. The whole character goes instead,
        // so 254 units stay in the title, 9999 in the notes and 29 in the tag.
        QTest::newRow("a cut never splits a pair")
            << (QString(254, QLatin1Char('t')) + kClef) << (QString(9999, QLatin1Char('n')) + kClef)
            << QStringList{QString(29, QLatin1Char('g')) + kClef} << qint64(1) << QString(254, QLatin1Char('t'))
            << QString(9999, QLatin1Char('n')) << QStringList{QString(29, QLatin1Char('g'))} << qint64(1);
        // The order of the two steps shows in the result. Dropping the empty tag first leaves
        // seven, of which a to e are kept; cutting to five first would keep the empty one and a to
        // d, and end with four tags.
        QTest::newRow("empty tag dropped before five are kept")
            << "Call" << "" << QStringList{"", "a", "b", "c", "d", "e", "f", "g"} << qint64(2) << "Call" << ""
            << QStringList{"a", "b", "c", "d", "e"} << qint64(2);
        // A priority outside the range is moved to the nearest end and the save still succeeds: -1
        // becomes 0 here, and 7 becomes 3 in the next row.
        QTest::newRow("priority below range") << "Call" << "" << QStringList() << qint64(-1) << "Call" << ""
                                              << QStringList() << qint64(0);
        QTest::newRow("priority above range") << "Call" << "" << QStringList() << qint64(7) << "Call" << ""
                                              << QStringList() << qint64(3);
    }

    void normalisation()
    {
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QStringList, tags);
        QFETCH(qint64, priority);
        QFETCH(QString, storedTitle);
        QFETCH(QString, storedNotes);
        QFETCH(QStringList, storedTags);
        QFETCH(qint64, storedPriority);

        const TaskPtr task = newTask(title);
        task->setNotes(notes);
        task->setTags(tags);
        task->setPriority(priority);
        QVERIFY(QVBizTask::sharedInstance().save(task));

        // Compares the row read back from the table, not the object that was saved, so a value
        // corrected in memory but not written would fail. The empty repeat number asks for the
        // task's own row.
        const TaskPtr stored = tasks().findById(task->uuid(), QString());
        QVERIFY(stored);
        QCOMPARE(stored->title(), storedTitle);
        QCOMPARE(stored->notes(), storedNotes);
        QCOMPARE(stored->tags(), storedTags);
        QCOMPARE(stored->priority(), storedPriority);
    }

    // The attribute a caller sets is a request that save brings into line with the other fields:
    // Plan needs a start, and Inbox does not go together with a goal. In the third column the test
    // acts on the word "goal" and on nothing else.
    void attributeAndDates_data()
    {
        QTest::addColumn<qint32>("attribute");
        QTest::addColumn<bool>("withStart");
        QTest::addColumn<QString>("projectOrGoal");
        QTest::addColumn<qint32>("storedAttribute");

        QTest::newRow("plan without start is inbox") << qint32(QVTaskAttributePlan) << false << "" << qint32(QVTaskAttributeInbox);
        QTest::newRow("inbox in a goal is next") << qint32(QVTaskAttributeInbox) << false << "goal"
                                                 << qint32(QVTaskAttributeNext);
        QTest::newRow("plan with start stays") << qint32(QVTaskAttributePlan) << true << "" << qint32(QVTaskAttributePlan);
    }

    void attributeAndDates()
    {
        QFETCH(qint32, attribute);
        QFETCH(bool, withStart);
        QFETCH(QString, projectOrGoal);
        QFETCH(qint32, storedAttribute);

        const TaskPtr task = newTask(QStringLiteral("Call"), attribute);
        if (withStart) {
            task->setStoredStartAt(local(2026, 12, 14, 15));
            // Six hours before the 15:00 start. Save does not refuse such a task; it moves the end
            // up to the start, so both read 15:00 afterwards.
            task->setEndAt(local(2026, 12, 14, 9));   // before the start
        }
        if (projectOrGoal == "goal") {
            // No goal G1 is stored by this test: the id on the task is enough to turn Inbox into
            // Next.
            task->setGoalId(QStringLiteral("G1"));
            task->setGoalTitle(QStringLiteral("Fit"));
        }
        QVERIFY(QVBizTask::sharedInstance().save(task));
        const TaskPtr stored = tasks().findById(task->uuid(), QString());
        QCOMPARE(stored->attribute(), storedAttribute);
        if (withStart)
            QCOMPARE(stored->endAt(), stored->startAt());
    }

    // One row per mode that should pass or fail, with the exact text the check writes to the log.
    // The text tells the reasons apart, so a row cannot pass because the rule was rejected for
    // some other fault.
    void repeaterChecks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<qint64>("cycle");
        QTest::addColumn<QStringList>("fields");   // date, day, month, week; "~" for absent
        QTest::addColumn<QString>("complaint");    // empty: accepted

        QTest::newRow("daily") << "daily" << qint64(1) << QStringList{"~", "~", "~", "~"} << "";
        QTest::newRow("daily with a day") << "daily" << qint64(1) << QStringList{"~", "1", "~", "~"}
                                          << "Invalid daily repeater";
        QTest::newRow("weekly, seven days") << "weekly" << qint64(1) << QStringList{"~", "0,1,2,3,4,5,6", "~", "~"} << "";
        // The eighth entry repeats day 0. The seven distinct days are accepted in the row above,
        // so what is counted here is entries, and a duplicate uses up a place.
        QTest::newRow("weekly, eight days") << "weekly" << qint64(1) << QStringList{"~", "0,1,2,3,4,5,6,0", "~", "~"}
                                            << "Invalid weekly repeater, [day] field with too much days";
        QTest::newRow("weekly without day") << "weekly" << qint64(2) << QStringList{"~", "~", "~", "~"}
                                            << "Invalid weekly repeater, should have [day]";
        // Date and week are two rival ways to name a day of the month. A day beside them does not
        // settle which one counts, so having both is an error.
        QTest::newRow("monthly, date and week") << "monthly" << qint64(1) << QStringList{"5", "1", "~", "2"}
                                                << "Invalid monthly repeater, [date] and [week] both exist";
        QTest::newRow("monthly, week without day") << "monthly" << qint64(1) << QStringList{"~", "~", "~", "2"}
                                                   << "Invalid monthly repeater, should have [day] with [week]";
        QTest::newRow("yearly without month") << "yearly" << qint64(1) << QStringList{"5", "~", "~", "~"}
                                              << "Invalid yearly repeater, should have [date, month]";
        QTest::newRow("mode is case-sensitive") << "Daily" << qint64(1) << QStringList{"~", "~", "~", "~"}
                                                << "Task with unknown repeat mode";
        QTest::newRow("cycle below one") << "daily" << qint64(0) << QStringList{"~", "~", "~", "~"}
                                         << "Task repeater cycle < 1";
    }

    // A wrong rule is only logged: the task is stored anyway, its rule's last day not before its
    // start's day (kept, as every last day, as that day's midnight).
    void repeaterChecks()
    {
        QFETCH(QString, mode);
        QFETCH(qint64, cycle);
        QFETCH(QStringList, fields);
        QFETCH(QString, complaint);
        // Turns the "~" of the data rows into a null string, so an absent field reaches the
        // repeater as null and not as text.
        const auto field = [&](int i) { return fields[i] == "~" ? QString() : fields[i]; };
        auto repeater = std::make_shared<LegacyRepeater>();
        repeater->setMode(mode);
        repeater->setCycle(cycle);
        repeater->setDate(field(0));
        repeater->setDay(field(1));
        repeater->setReptMonth(field(2));
        repeater->setReptWeek(field(3));
        // Thirteen days before the start on 14 December. The save has to raise it to the start's
        // day, which the last check of this test looks for.
        repeater->setEndsOn(local(2026, 12, 1));
        const TaskPtr task = newTask(QStringLiteral("Stretch"), QVTaskAttributePlan);
        task->setStoredStartAt(local(2026, 12, 14, 9));
        task->setLegacyRepeater(repeater);

        // The check is called on its own, and the log counted, before the task is saved. The
        // single expected line therefore comes from this call and not from anything the save may
        // log.
        QCOMPARE(QVBizTask::sharedInstance().validateRepeater(task), complaint.isEmpty());
        if (!complaint.isEmpty())
            QCOMPARE(logLines(complaint).size(), 1);
        QVERIFY(QVBizTask::sharedInstance().save(task));
        QVERIFY(tasks().findById(task->uuid(), QString()));
        // Read from the task object that was passed in, so save corrects the caller's repeater as
        // well as the row. 1 December has become midnight of 14 December, without the 09:00 of the
        // start. The row with cycle 0 is left out.
        if (cycle > 0)
            QCOMPARE(task->legacyRepeater()->endsOn(), local(2026, 12, 14));
    }

    // Covers the limit of five reminders and the rule that a relative reminder needs a start to
    // count from.
    void reminderLimits()
    {
        QList<ReminderPtr> reminders;
        for (int i = 0; i < 7; ++i) {
            const ReminderPtr reminder = Reminder::initWithDefault();
            // Six absolute reminders from 08:00 to 13:00, then a relative one at 14:00. The task
            // has no start, so two have to go: the relative one and the sixth absolute one.
            reminder->setView(i == 6 ? Reminder::ViewRelative : Reminder::ViewAbsolute);
            reminder->setTime(local(2026, 12, 15, 8 + i));
            reminders << reminder;
        }
        const TaskPtr task = newTask(QStringLiteral("Call"));
        task->setReminders(reminders);
        QVERIFY(QVBizTask::sharedInstance().save(task));
        QCOMPARE(task->reminders().size(), 5);
        // The fifth reminder is the one at 12:00, which shows that the first five are kept in
        // their order.
        QCOMPARE(task->reminders().last()->time(), local(2026, 12, 15, 12));

        // Without a start, relative reminders go.
        const ReminderPtr relative = Reminder::initWithDefault();
        relative->setView(Reminder::ViewRelative);
        relative->setTime(local(2026, 12, 15, 7));
        // The relative reminder stands first, so a save that simply kept the head of the list
        // would be caught by the check below.
        task->setReminders({relative, reminders.first()});
        QVERIFY(QVBizTask::sharedInstance().save(task));
        QCOMPARE(task->reminders().size(), 1);
        QVERIFY(task->reminders().first()->isAbsolute());
    }

    // A new task is stamped and stored with one create operation; saved again it keeps its
    // identity and creation time and gets one update operation.
    void stampsAndOneOperationPerSave()
    {
        int announced = 0;
        // Counts just the notice for an appended operation, since other notices pass through the
        // same signal. One is expected per successful save.
        const auto connection = connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified,
                                        [&](const QString &name) {
                                            if (name == QVNotificationNameQVOperationAppend)
                                                ++announced;
                                        });
        const TaskPtr task = newTask(QStringLiteral("Call"));
        const ReminderPtr reminder = Reminder::initWithDefault();
        reminder->setView(Reminder::ViewAbsolute);
        reminder->setTime(local(2026, 12, 15, 9));
        // Cleared on purpose, so the id found after the save must have been given by the save.
        reminder->setUuid(QString());
        task->setReminders({reminder});
        QVERIFY(QVBizTask::sharedInstance().save(task));
        QVERIFY(!task->uuid().isEmpty());
        QCOMPARE(task->source(), KWAgentInfo::sharedInstance().clientIdentifier());
        QCOMPARE(task->created(), QVDate::now());
        QCOMPARE(task->updated(), QVDate::now());
        QVERIFY(!task->reminders().first()->uuid().isEmpty());
        QCOMPARE(operations(), QStringList{"50|1|" + task->uuid() + "|~"});
        QCOMPARE(announced, 1);

        const QVDate created = task->created();
        // Half an hour later than the first save. With the clock left standing, created and
        // updated would be equal and the test could not tell whether the creation time had been
        // kept.
        QVDate::setFixedNow(local(2026, 12, 14, 11));
        task->setTitle(QStringLiteral("Call back"));
        QVERIFY(QVBizTask::sharedInstance().save(task));
        const TaskPtr stored = tasks().findById(task->uuid(), QString());
        QCOMPARE(stored->title(), QStringLiteral("Call back"));
        QCOMPARE(stored->created(), created);
        QCOMPARE(stored->updated(), local(2026, 12, 14, 11));
        QCOMPARE(operations(), (QStringList{"50|1|" + task->uuid() + "|~", "50|100|" + task->uuid() + "|~"}));
        QCOMPARE(announced, 2);
        disconnect(connection);
    }

    // The operation type passed in applies to a task that is already stored. The first call finds
    // no row and queues a create (1) in spite of OpTypeHide; the second finds the row and queues
    // the requested type (701).
    void givenOperationForExistingTask()
    {
        const TaskPtr task = newTask(QStringLiteral("Call"));
        QVERIFY(QVBizTask::sharedInstance().saveTask(task, OpTypeHide));
        QVERIFY(QVBizTask::sharedInstance().saveTask(task, OpTypeHide));
        QCOMPARE(operations(), (QStringList{"50|1|" + task->uuid() + "|~", "50|701|" + task->uuid() + "|~"}));
    }

    // The refusal has to leave no trace but the log: no row, no queued operation, and one line
    // that names the broken condition.
    void emptyTitleIsRefused()
    {
        QVERIFY(!QVBizTask::sharedInstance().save(newTask(QString())));
        QCOMPARE(taskRows(), QStringList());
        QCOMPARE(operations(), QStringList());
        QCOMPARE(logLines("[task.title length] > 0").size(), 1);
    }

    // The row and its operation go together: when the operation cannot be stored, neither a new
    // row nor a change of an existing one stays.
    void failedAppendLeavesNoRow()
    {
        const TaskPtr stored = newTask(QStringLiteral("Old"));
        QVERIFY(QVBizTask::sharedInstance().save(stored));
        // From here on SQLite aborts each insert into the queue. The trigger comes after the first
        // save, which still needs its own operation, and it makes the second step of a save fail
        // once the task row may already have been written.
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on ZOperationLogs "
                                         "begin select raise(abort, 'refused by test'); end"));
        const QStringList rowsBefore = taskRows();

        QVERIFY(!QVBizTask::sharedInstance().save(newTask(QStringLiteral("New"))));
        // The object in memory now says "Changed" while the row must go on saying "Old", which the
        // comparison with rowsBefore confirms.
        stored->setTitle(QStringLiteral("Changed"));
        QVERIFY(!QVBizTask::sharedInstance().save(stored));

        QCOMPARE(taskRows(), rowsBefore);
        // The one operation is the create from the first save, made before the trigger existed.
        QCOMPARE(operations().size(), 1);
        // A failed save must also end its transaction; left open, it would take in whatever is
        // written next.
        QVERIFY(!SQLiteManager::isInTransaction(*SQLiteManager::sharedInstance().db()));
    }

    // A task gets a new place when it enters Next, not whenever it is saved there. The other task
    // at 500000 gives the list a known high position to be placed above.
    void positionWhenEnteringNext()
    {
        const TaskPtr other = newTask(QStringLiteral("Other"), QVTaskAttributeNext);
        other->setPosition(500000);
        QVERIFY(QVBizTask::sharedInstance().save(other));

        const TaskPtr task = newTask(QStringLiteral("Call"));
        QVERIFY(QVBizTask::sharedInstance().save(task));
        QCOMPARE(task->position(), qint64(0));   // Inbox: untouched

        // Read before the save, because afterwards the task's own position would be the highest
        // and the comparison would fail.
        const qint64 highest = tasks().maxPosition();
        task->setAttribute(QVTaskAttributeNext);
        QVERIFY(QVBizTask::sharedInstance().save(task));
        QVERIFY(task->position() > highest);
        // Saved once more while already in Next, the task must keep this value both in memory and
        // in the table; otherwise editing a title would reorder the list.
        const qint64 position = task->position();
        task->setTitle(QStringLiteral("Call again"));
        QVERIFY(QVBizTask::sharedInstance().save(task));
        QCOMPARE(task->position(), position);
        QCOMPARE(tasks().positionForTask(task->uuid(), QString()), position);
    }

    // Of the three saves the first reports a creation, the second a change, and the refused one
    // nothing. An observer can therefore take a call as proof that the task was stored.
    void saveWithCheckReportsTheEdit()
    {
        RecordingObserver observer;
        QVBizTask &rules = QVBizTask::sharedInstance();
        const TaskPtr task = newTask(QStringLiteral("Call"));
        QVERIFY(rules.saveWithCheck(task, &observer));
        QVERIFY(rules.saveWithCheck(task, &observer));
        QVERIFY(!rules.saveWithCheck(newTask(QString()), &observer));
        QCOMPARE(observer.edits, (QList<EditType>{EditTypeCreated, EditTypeChanged}));
        QCOMPARE(operations(), (QStringList{"50|1|" + task->uuid() + "|~", "50|100|" + task->uuid() + "|~"}));
    }

    // An observer that saves another task with its own observer while it is told of an edit: each
    // edit reaches only the observer passed with it, before and after the nested call.
    void nestedSaveKeepsEachObserver()
    {
        struct NestingObserver : QVItemEditDelegate
        {
            QStringList seen;
            QVItemEditDelegate *inner = nullptr;
            TaskPtr nested;
            void actorDidEditTask(void *, const TaskPtr &task, EditType) override
            {
                seen << task->title();
                if (nested) {
                    // The member is emptied before the nested save starts, so the nested task is
                    // saved once. When the outer observer is told again later, it finds nothing to
                    // nest and just records the title.
                    const TaskPtr once = std::exchange(nested, nullptr);
                    QVERIFY(QVBizTask::sharedInstance().saveWithCheck(once, inner));
                }
            }
        };
        NestingObserver inner;
        NestingObserver outer;
        outer.inner = &inner;
        outer.nested = newTask(QStringLiteral("Nested"));
        const TaskPtr task = newTask(QStringLiteral("Outer"));
        QVERIFY(QVBizTask::sharedInstance().saveWithCheck(task, &outer));
        // The second outer save comes after the nested one has finished. It would go to the wrong
        // observer, or to none, if the nested call had replaced the outer one for good.
        QVERIFY(QVBizTask::sharedInstance().saveWithCheck(task, &outer));
        QCOMPARE(outer.seen, (QStringList{"Outer", "Outer"}));
        QCOMPARE(inner.seen, QStringList{"Nested"});
    }

    // The task rules reach the project and goal rules through the installed services.
    void followUpsThroughTheRuleServices()
    {
        RecordingRules rules;
        QVRuleServices::install(&rules);
        auto project = std::make_shared<Project>();
        project->setUuid(QStringLiteral("P1"));
        project->setTitle(QStringLiteral("House"));
        // Inactive and with its notice on, the project gives the rules two things to follow up: a
        // suggestion to activate it, and the notice to switch off. It is stored through the table
        // object, so its own preparation leaves no recorded call.
        project->setStatus(QVProjectStatusInactive);
        project->setActiveNotice(true);
        QVERIFY(QVDatabase::current()->dbProject().save(project, false));

        RecordingObserver observer;
        const TaskPtr task = newTask(QStringLiteral("Paint"), QVTaskAttributePlan);
        task->setProjectId(QStringLiteral("P1"));
        task->setStartAt(local(2026, 12, 14, 15));
        QVERIFY(QVBizTask::sharedInstance().saveWithCheck(task, &observer));
        task->setCompleted(QVDate::now());
        QVERIFY(QVBizTask::sharedInstance().save(task));
        QVERIFY(QVBizTask::sharedInstance().save(task));   // stored as completed already
        QVRuleServices::install(nullptr);

        // The project is handed over for saving with its notice turned from 1 to 0. The goal is
        // mentioned once although the task is saved twice as completed, so the follow-up belongs
        // to the change and not to the state.
        QCOMPARE(rules.calls, (QStringList{"activate P1 for Paint", "saveProject P1 notice=0", "completeGoalOf Paint"}));
    }

    // Re-spaced tasks are stored through the task rules, each with its own update operation, and
    // keep the positions they were given.
    void respacedTasksStoredThroughTheRules()
    {
        QList<QVObjectPtr> items;
        QStringList expected;
        for (int i = 0; i < 3; ++i) {
            const TaskPtr task = newTask(QStringLiteral("Step %1").arg(i), QVTaskAttributeNext);
            task->setUuid(QStringLiteral("T%1").arg(i));
            task->setPosition(10 + i);
            // Stored through the table object, which queues nothing, so the queue checked below
            // holds just the updates made by the re-spacing.
            QVERIFY(tasks().save(task, false));
            items << task;
            expected << "50|100|" + task->uuid() + "|~";
        }
        // 0 and 1000 are open bounds: the new positions must rise in list order and lie strictly
        // between them. The starting values 10, 11 and 12 would satisfy that too, so it is the
        // queued updates that prove the rows were written again.
        QVERIFY(QVBizManualSort::resetPositionsOfItems(items, 0, 1000));
        QCOMPARE(operations(), expected);
        qint64 previous = 0;
        for (const QVObjectPtr &item : std::as_const(items)) {
            const qint64 stored = tasks().positionForTask(item->uuid(), QString());
            QCOMPARE(stored, item->position());
            QVERIFY(stored > previous && stored < 1000);
            previous = stored;
        }
    }

    // ---- Repeat instances ----

    void repeatInstances_data()
    {
        // Each row saves one master that began yesterday and lists the occurrences that must exist
        // straight afterwards. Rows are made for today and tomorrow only, and only if the rule
        // falls on those days.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QVDate>("now");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("endsInDays");      // -1: no end
        QTest::addColumn<QStringList>("instances");   // "repeatNo start-hour"

        QTest::newRow("daily: today and tomorrow")
            << QByteArray("UTC") << local(2026, 12, 14, 10, 30) << "daily" << "" << -1
            << QStringList{"20261214 09:00", "20261215 09:00"};
        // Today is a Monday. Days 3 and 4 are neither Monday nor Tuesday, whether the count starts
        // on Sunday or on Monday, so the master is stored alone.
        QTest::newRow("weekly without today or tomorrow")
            << QByteArray("UTC") << local(2026, 12, 14, 10, 30) << "weekly" << "3,4" << -1 << QStringList();
        QTest::newRow("ends today: no tomorrow")
            << QByteArray("UTC") << local(2026, 12, 14, 10, 30) << "daily" << "" << 0 << QStringList{"20261214 09:00"};
        // Berlin moves its clocks on 29 March 2026: tomorrow's instance keeps 09:00 local time.
        QTest::newRow("across a daylight-saving change")
            << QByteArray("Europe/Berlin") << QVDate() << "daily" << "" << -1
            << QStringList{"20260328 09:00", "20260329 09:00"};
    }

    void repeatInstances()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QVDate, now);
        QFETCH(QString, mode);
        QFETCH(QString, days);
        QFETCH(int, endsInDays);
        QFETCH(QStringList, instances);
        QuorvaTest::setLocalTimeZone(zone);
        // The Berlin row leaves its time null, because local() in the data function would have
        // read it in another zone. It is filled in here, once the zone is set. Between 09:00 on 28
        // March and 09:00 on 29 March only 23 hours pass, so adding 24 hours to today's start
        // would give 10:00.
        if (now.isNull())
            now = local(2026, 3, 28, 10, 30);
        QVDate::setFixedNow(now);

        auto repeater = std::make_shared<LegacyRepeater>();
        repeater->setMode(mode);
        repeater->setCycle(1);
        if (!days.isEmpty())
            repeater->setDay(days);
        // Needs the fixed clock set above, as it counts from today: 0 makes today the last day,
        // and -1 leaves the rule without an end.
        if (endsInDays >= 0)
            repeater->setEndsOn(QVDate::daySinceToday(endsInDays));
        const TaskPtr master = newTask(QStringLiteral("Stretch"), QVTaskAttributePlan);
        // 09:00 yesterday, by the local calendar.
        const QDate yesterday = QDateTime::fromSecsSinceEpoch(qint64(now.timeIntervalSince1970())).toLocalTime()
                                    .date().addDays(-1);
        // Starting yesterday makes the master's own start differ from both expected occurrences,
        // so today's and tomorrow's starts have to be worked out from the rule.
        master->setStoredStartAt(local(yesterday.year(), yesterday.month(), yesterday.day(), 9));
        master->setLegacyRepeater(repeater);
        // Guards the weekly row, which expects no occurrences: a master whose rule was not
        // recognised would satisfy that as well.
        QVERIFY(master->hasRepeater());
        QVERIFY(QVBizTask::sharedInstance().save(master));

        QStringList made;
        QStringList creates;
        // A comparison with NULL is never true in SQL, so this condition also leaves out the
        // master, whose repeat number is NULL.
        for (const QString &row : queryPlain(m_path, QStringLiteral("select zrepeatno, zstartat from ztask where "
                                                                    "zrepeatno <> '' order by zrepeatno"))) {
            const QStringList parts = row.split('|');
            const QDateTime start = QDateTime::fromSecsSinceEpoch(qint64(parts[1].toDouble()));
            made << parts[0] + " " + start.toLocalTime().toString("HH:mm");
            // Built from the rows actually found, so the check below asks for exactly one create
            // per occurrence, queued after the master's and in day order.
            creates << "50|1|" + master->uuid() + "|" + parts[0];
        }
        QCOMPARE(made, instances);
        QCOMPARE(operations(), QStringList{"50|1|" + master->uuid() + "|~"} + creates);
    }

    // Later saves of the master: today's instance and those of other days stay as they are;
    // tomorrow's row that the user moved and ticked is the user's and stays as it is, also when
    // the master is closed.
    void repeatUpkeepOnLaterSaves()
    {
        auto repeater = std::make_shared<LegacyRepeater>();
        repeater->setMode(QStringLiteral("daily"));
        repeater->setCycle(1);
        const TaskPtr master = newTask(QStringLiteral("Stretch"), QVTaskAttributePlan);
        master->setStoredStartAt(local(2026, 12, 13, 9));
        master->setLegacyRepeater(repeater);
        QVERIFY(QVBizTask::sharedInstance().save(master));

        // The save made rows for the 14th and 15th. A copy of today's row is stored under the
        // number of the 13th to stand for an older day that later saves must leave alone.
        const TaskPtr yesterday = tasks().findById(master->uuid(), QStringLiteral("20261214"))->copy();
        yesterday->setRepeatNo(QStringLiteral("20261213"));
        QVERIFY(tasks().save(yesterday, false));
        // Tomorrow's instance moved to this morning and completed.
        const TaskPtr tomorrow = tasks().findById(master->uuid(), QStringLiteral("20261215"));
        tomorrow->setStoredStartAt(local(2026, 12, 14, 8));
        tomorrow->setCompleted(local(2026, 12, 14, 8, 30));
        // Written straight to the table, so the state is what a user's edit would leave, without
        // running any rule on the way.
        QVERIFY(tasks().save(tomorrow, false));

        master->setTitle(QStringLiteral("Stretch more"));
        QVERIFY(QVBizTask::sharedInstance().save(master));
        // Only the master takes the new title: the 13th is past, today's row is not rebuilt, and
        // the 15th carries the user's changes. The number 20261215 stays although that row now
        // starts on the 14th, because it names the occurrence and not the current start.
        QCOMPARE(taskRows(), (QStringList{master->uuid() + "|~|Stretch more", master->uuid() + "|20261213|Stretch",
                                          master->uuid() + "|20261214|Stretch",
                                          master->uuid() + "|20261215|Stretch"}));
        const TaskPtr kept = tasks().findById(master->uuid(), QStringLiteral("20261215"));
        QCOMPARE(kept->startAt(), local(2026, 12, 14, 8));
        QCOMPARE(kept->completed(), local(2026, 12, 14, 8, 30));

        // Closing the series is a further chance for its upkeep to clear away tomorrow's row; all
        // four rows must still be there.
        master->setCompleted(QVDate::now());
        QVERIFY(QVBizTask::sharedInstance().save(master));
        QCOMPARE(taskRows(), (QStringList{master->uuid() + "|~|Stretch more", master->uuid() + "|20261213|Stretch",
                                          master->uuid() + "|20261214|Stretch", master->uuid() + "|20261215|Stretch"}));
    }

    // A later save of the master rebuilds the untouched stored row of tomorrow's occurrence under
    // its own number and serial number, queued as an update; a row the user ticked or skipped
    // stays as the user left it; an occurrence stored under the day number of another zone is not
    // stored twice.
    void repeatUpkeepKeepsEachOccurrence_data()
    {
        QTest::addColumn<QByteArray>("madeIn");
        QTest::addColumn<QByteArray>("savedIn");
        QTest::addColumn<int>("savedOn");              // day of December of the second save, 10:30
        QTest::addColumn<QString>("edit");             // done to the stored row of 15 December
        QTest::addColumn<QStringList>("instances");    // repeat number, start (UTC), title, completed, trashed, usn
        QTest::addColumn<QStringList>("operations");   // queued by the second save

        // M stands for the master's uuid, which is not known until the test runs. The second entry
        // is the rebuilt row of tomorrow, queued as an update because the row already existed.
        const QStringList updates{"50|100|M|~", "50|100|M|20261215"};
        QTest::newRow("tomorrow ticked early, then the series renamed")
            << QByteArray("UTC") << QByteArray("UTC") << 14 << "complete"
            << QStringList{"20261214|2026-12-14 20:00|Stretch|0|0|0", "20261215|2026-12-15 20:00|Stretch|1|0|7"}
            << QStringList{"50|100|M|~"};
        QTest::newRow("tomorrow skipped, then the series renamed")
            << QByteArray("UTC") << QByteArray("UTC") << 14 << "trash"
            << QStringList{"20261214|2026-12-14 20:00|Stretch|0|0|0", "20261215|2026-12-15 20:00|Stretch|0|1|7"}
            << QStringList{"50|100|M|~"};
        QTest::newRow("tomorrow synced, then the series renamed")
            << QByteArray("UTC") << QByteArray("UTC") << 14 << ""
            << QStringList{"20261214|2026-12-14 20:00|Stretch|0|0|0", "20261215|2026-12-15 20:00|Stretch more|0|0|7"}
            << updates;
        // 20:00 in New York is 01:00 the next day in London.
        QTest::newRow("made in New York, saved again in London the next day")
            << QByteArray("America/New_York") << QByteArray("Europe/London") << 15 << ""
            << QStringList{"20261214|2026-12-15 01:00|Stretch|0|0|0", "20261215|2026-12-16 01:00|Stretch more|0|0|7"}
            << updates;
    }

    // Saves a series in one zone, changes tomorrow's row as the data asks, then renames the series
    // in the second zone and compares rows and queue. In the expected strings a final 7 shows that
    // tomorrow's row was kept or rebuilt in place, since a newly made row would have 0.
    void repeatUpkeepKeepsEachOccurrence()
    {
        QFETCH(QByteArray, madeIn);
        QFETCH(QByteArray, savedIn);
        QFETCH(int, savedOn);
        QFETCH(QString, edit);
        QFETCH(QStringList, instances);
        QFETCH(QStringList, operations);

        QuorvaTest::setLocalTimeZone(madeIn);
        QVDate::setFixedNow(local(2026, 12, 14, 10, 30));
        auto repeater = std::make_shared<LegacyRepeater>();
        repeater->setMode(QStringLiteral("daily"));
        repeater->setCycle(1);
        const TaskPtr master = newTask(QStringLiteral("Stretch"), QVTaskAttributePlan);
        master->setStoredStartAt(local(2026, 12, 14, 20));
        master->setLegacyRepeater(repeater);
        QVERIFY(QVBizTask::sharedInstance().save(master));

        const QString uuid = master->uuid();
        // Gives tomorrow's row a serial number, as if it had been synced. Today's row keeps 0, so
        // the two can be told apart in the results.
        QVERIFY(tasks().updateUSNColumn(7, uuid, QStringLiteral("20261215")));
        const TaskPtr tomorrow = tasks().findById(uuid, QStringLiteral("20261215"));
        QVERIFY(tomorrow);
        if (edit == "complete")
            tomorrow->setCompleted(QVDate::now());
        else if (edit == "trash")
            tomorrow->setTrashed(QVDate::now());
        QVERIFY(tasks().save(tomorrow, false));
        // Empties the queue of the creates from the first save, so what is compared at the end
        // comes from the second save alone.
        execPlain(m_path, QStringLiteral("delete from ZOperationLogs"));

        // In the London row the clock now stands at 15 December, 10:30. The occurrence starting on
        // the 15th at 01:00 is stored as 20261214, and the one on the 16th at 01:00 as 20261215.
        // Going by the London day alone, the save would look for 20261215 and 20261216 and store
        // an occurrence twice; it has to recognise the rows it finds.
        QuorvaTest::setLocalTimeZone(savedIn);
        QVDate::setFixedNow(local(2026, 12, savedOn, 10, 30));
        master->setTitle(QStringLiteral("Stretch more"));
        QVERIFY(QVBizTask::sharedInstance().save(master));

        QStringList made;
        for (const QString &row : queryPlain(m_path, QStringLiteral("select zrepeatno, zstartat, ztitle, zcompleted is not null, "
                                                                    "ztrashed is not null, ifnull(zusn, 0) from ztask "
                                                                    "where length(zrepeatno) > 0 order by zrepeatno"))) {
            QStringList parts = row.split('|');
            // Starts are shown in UTC, so the expected strings do not depend on the zone the row
            // was saved in.
            parts[1] = QDateTime::fromSecsSinceEpoch(qint64(parts[1].toDouble())).toUTC().toString("yyyy-MM-dd HH:mm");
            made << parts.join('|');
        }
        QCOMPARE(made, instances);
        // The fetched column of the same name hides the member function, hence the explicit this.
        QCOMPARE(this->operations().replaceInStrings(uuid, QStringLiteral("M")), operations);
    }

    // The occurrences of a series over days and edits: a new day brings today's and tomorrow's rows
    // and nothing twice; a row the user acted on (moved, ticked) stays the user's through any save,
    // completion, trash or restore of the series; a row nobody acted on follows the series, and
    // one the upkeep removes leaves the service too (or, never uploaded, with its queued create).
    void upkeepKeepsTheUsersOccurrences_data()
    {
        QTest::addColumn<Upkeep>("act");
        QTest::addColumn<QStringList>("rows");         // repeat number, start (UTC), title, completed, deleted, usn
        QTest::addColumn<QStringList>("operations");   // queued after the series' first upload

        // The clock jumps from the 14th to the 17th. No row appears for the 16th, because only
        // today and tomorrow are filled in, and the rows of the 14th and 15th stay untouched.
        QTest::newRow("a new day brings its occurrences")
            << Upkeep::NewDay
            << QStringList{"20261214|12-14 09:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch|0|0|7",
                           "20261217|12-17 09:00|Stretch|0|0|0", "20261218|12-18 09:00|Stretch|0|0|0"}
            << QStringList{"50|1|M|20261217", "50|1|M|20261218"};
        QTest::newRow("the same day again makes nothing")
            << Upkeep::NewDayAgain
            << QStringList{"20261214|12-14 09:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch|0|0|7"}
            << QStringList{};
        // The moved row keeps its number 20261214 and its old title, while tomorrow's untouched
        // row follows the rename. The queue shows the three steps in turn: the move, the rename of
        // the master, and the rebuilt occurrence.
        QTest::newRow("today's occurrence moved, then the series renamed")
            << Upkeep::MoveTodayThenRename
            << QStringList{"20261214|12-15 15:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch more|0|0|7"}
            << QStringList{"50|100|M|20261214", "50|100|M|~", "50|100|M|20261215"};
        QTest::newRow("today's occurrence moved two days on, then the series renamed")
            << Upkeep::MoveTodayTwoDaysThenRename
            << QStringList{"20261214|12-16 09:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch more|0|0|7"}
            << QStringList{"50|100|M|20261214", "50|100|M|~", "50|100|M|20261215"};
        // The ticked row has one operation, from the tick itself. Completing and reopening the
        // series queue something for the master alone, so the occurrence is neither removed nor
        // made again.
        QTest::newRow("tomorrow ticked, the series completed and reopened")
            << Upkeep::TickTomorrowCompleteReopen
            << QStringList{"20261214|12-14 09:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch|1|0|7"}
            << QStringList{"50|600|M|20261215", "50|600|M|~", "50|700|M|~"};
        QTest::newRow("tomorrow ticked, the series trashed and restored")
            << Upkeep::TickTomorrowTrashRestore
            << QStringList{"20261214|12-14 09:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch|1|0|7"}
            << QStringList{"50|600|M|20261215", "50|400|M|~", "50|500|M|~"};
        // With today as its last day the rule no longer covers the 15th, but the tick makes that
        // row the user's, so it outlives the rule that produced it.
        QTest::newRow("tomorrow ticked, the series made to end today")
            << Upkeep::TickTomorrowEndToday
            << QStringList{"20261214|12-14 09:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch|1|0|7"}
            << QStringList{"50|600|M|20261215", "50|100|M|~"};
        // Every second day from the 14th gives the 14th, 16th and 18th, so the 15th no longer
        // belongs. Its row has been uploaded, so it stays in the table marked as deleted, and an
        // operation of type 200 is queued for the service.
        QTest::newRow("every other day: tomorrow's uploaded row leaves the service")
            << Upkeep::EveryOtherDay
            << QStringList{"20261214|12-14 09:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch|0|1|7"}
            << QStringList{"50|100|M|~", "50|200|M|20261215"};
        // The same row is revived with its number and serial 7, and the queue shows an update, not
        // a second create, for an occurrence the service already knows.
        QTest::newRow("every other day, then daily again: tomorrow's row comes back")
            << Upkeep::EveryOtherDayThenDaily
            << QStringList{"20261214|12-14 09:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch|0|0|7"}
            << QStringList{"50|100|M|~", "50|200|M|20261215", "50|100|M|~", "50|100|M|20261215"};
        // The mirror image of the row above: there the upkeep had removed the occurrence and may
        // bring it back, here the user did, and the daily rule that still covers the 15th must not
        // revive it.
        QTest::newRow("tomorrow deleted by the user: the day's upkeep leaves it deleted")
            << Upkeep::TomorrowDeletedThenNewDay
            << QStringList{"20261214|12-14 09:00|Stretch|0|0|5", "20261215|12-15 09:00|Stretch|0|1|7"}
            << QStringList{"50|400|M|20261215", "50|200|M|20261215"};
        // The service has never heard of this row, so there is nothing to delete there. The row
        // goes entirely, and its waiting create goes with it; a create left behind would refer to
        // a row that is gone.
        QTest::newRow("every other day: tomorrow's row never uploaded goes with its create")
            << Upkeep::EveryOtherDayNotUploaded
            << QStringList{"20261214|12-14 09:00|Stretch|0|0|5"}
            << QStringList{"50|100|M|~"};
    }

    // Brings the series to its state after a first upload, performs one act through the rules a
    // user's action would reach, then compares rows and queue. The acts share the small helpers
    // below, so the order of calls inside each case is the order of the expected operations.
    void upkeepKeepsTheUsersOccurrences()
    {
        QFETCH(Upkeep, act);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, operations);
        QVBizTask &rules = QVBizTask::sharedInstance();
        QVBizTaskState &states = QVBizTaskState::sharedInstance();
        // Builds a new repeater on each call, so giving the series another rule does not change
        // one handed out before. Without a second argument the rule has no last day.
        const auto daily = [](qint64 cycle, const QVDate &endsOn = QVDate()) {
            auto repeater = std::make_shared<LegacyRepeater>();
            repeater->setMode(QStringLiteral("daily"));
            repeater->setCycle(cycle);
            repeater->setEndsOn(endsOn);
            return repeater;
        };
        const TaskPtr master = newTask(QStringLiteral("Stretch"), QVTaskAttributePlan);
        master->setStoredStartAt(local(2026, 12, 14, 9));
        master->setLegacyRepeater(daily(1));
        QVERIFY(rules.save(master));
        const QString uuid = master->uuid();
        // Three different serial numbers stand for the first upload: 3 for the master, 5 for
        // today, 7 for tomorrow. A row that was replaced instead of kept would show up by losing
        // its number.
        QVERIFY(tasks().updateUSNColumn(3, uuid, QString()));
        QVERIFY(tasks().updateUSNColumn(5, uuid, QStringLiteral("20261214")));
        if (act != Upkeep::EveryOtherDayNotUploaded) {
            QVERIFY(tasks().updateUSNColumn(7, uuid, QStringLiteral("20261215")));
            execPlain(m_path, QStringLiteral("delete from ZOperationLogs"));
        } else {
            // Keeps just tomorrow's create in the queue, the sign of a row not yet uploaded. The
            // ifnull matters: the master's extra id is NULL, and NULL <> '20261215' is not true,
            // so without it the master's create would survive the delete.
            execPlain(m_path, QStringLiteral("delete from ZOperationLogs where ifnull(zextraid, '') <> '20261215'"));
        }
        // What the user does comes a moment after the rows were made.
        QVDate::setFixedNow(local(2026, 12, 14, 10, 31));
        // Reads the current row each time. An act may change the same row several times, and the
        // master object built above would carry its old state into the next save.
        const auto stored = [&](const QString &repeatNo) { return tasks().findById(uuid, repeatNo); };
        const auto moveToday = [&](const QVDate &start) {
            const TaskPtr today = stored(QStringLiteral("20261214"));
            today->setStartAt(start);
            QVERIFY(rules.save(today));
        };
        const auto rename = [&] {
            const TaskPtr series = stored(QString());
            series->setTitle(QStringLiteral("Stretch more"));
            QVERIFY(rules.save(series));
        };
        // Ticks through the state rules instead of setting the field, so the tick queues its own
        // operation, the first in each of the three cases that use it.
        const auto tickTomorrow = [&] { QVERIFY(states.complete(stored(QStringLiteral("20261215")))); };

        switch (act) {
        case Upkeep::NewDay:
            QVDate::setFixedNow(local(2026, 12, 17, 7));
            // The first call makes the rows of the 17th and 18th and returns them; the second
            // finds both in place and returns nothing, so the upkeep can be run again on the same
            // day.
            QCOMPARE(rules.makeMissingOccurrences().size(), 2);
            QVERIFY(rules.makeMissingOccurrences().isEmpty());
            break;
        case Upkeep::NewDayAgain:
            QVERIFY(rules.makeMissingOccurrences().isEmpty());
            break;
        case Upkeep::MoveTodayThenRename:
            moveToday(local(2026, 12, 15, 15));
            rename();
            break;
        case Upkeep::MoveTodayTwoDaysThenRename:
            moveToday(local(2026, 12, 16, 9));
            rename();
            break;
        case Upkeep::TickTomorrowCompleteReopen:
            tickTomorrow();
            QVERIFY(states.complete(stored(QString())));
            // Fetched again after the completion, so the reopening works on the row as it was
            // stored completed.
            QVERIFY(states.uncomplete(stored(QString())));
            break;
        case Upkeep::TickTomorrowTrashRestore:
            tickTomorrow();
            QVERIFY(states.trash(stored(QString())));
            QVERIFY(states.untrash(stored(QString())));
            break;
        case Upkeep::TickTomorrowEndToday: {
            tickTomorrow();
            const TaskPtr series = stored(QString());
            series->setLegacyRepeater(daily(1, QVDate::today()));
            QVERIFY(rules.save(series));
            break;
        }
        case Upkeep::EveryOtherDay:
        case Upkeep::EveryOtherDayNotUploaded:
        case Upkeep::EveryOtherDayThenDaily: {
            // The three cases share the change to every other day and differ in what surrounds it:
            // whether tomorrow's row had been uploaded, and whether the rule is set back to daily
            // afterwards.
            const TaskPtr series = stored(QString());
            series->setLegacyRepeater(daily(2));
            QVERIFY(rules.save(series));
            if (act == Upkeep::EveryOtherDayThenDaily) {
                series->setLegacyRepeater(daily(1));
                QVERIFY(rules.save(series));
            }
            break;
        }
        case Upkeep::TomorrowDeletedThenNewDay:
            QVERIFY(states.trash(stored(QStringLiteral("20261215"))));
            // Trashing alone only marks the row; clearing the trash deletes it and queues the
            // second operation. The upkeep then runs on the same day, when the rule still calls
            // for an occurrence on the 15th.
            QVERIFY(QVBizTaskBulk::sharedInstance().clearTrashed());
            QVERIFY(rules.makeMissingOccurrences().isEmpty());
            break;
        }

        QStringList held;
        // The fifth column here is the deleted mark, not the trashed one, so a removed row stays
        // visible in the list with a 1 there.
        for (const QString &row : queryPlain(m_path, QStringLiteral("select zrepeatno, zstartat, ztitle, zcompleted is not null, "
                                                                    "zdeleted is not null, ifnull(zusn, 0) from ztask "
                                                                    "where length(zrepeatno) > 0 order by zrepeatno"))) {
            QStringList parts = row.split('|');
            parts[1] = QDateTime::fromSecsSinceEpoch(qint64(parts[1].toDouble())).toUTC().toString("MM-dd HH:mm");
            held << parts.join('|');
        }
        QCOMPARE(held, rows);
        QCOMPARE(this->operations().replaceInStrings(uuid, QStringLiteral("M")), operations);
    }

    // Today's instance moved onto the moment of tomorrow's (as the review's Tomorrow moves it):
    // the occurrence keeps the moved row, the other is deleted here and on the service, and a
    // later save of the master makes neither again and leaves the moved row as the user left it.
    void movedInstanceKeepsOneRowPerOccurrence()
    {
        auto repeater = std::make_shared<LegacyRepeater>();
        repeater->setMode(QStringLiteral("daily"));
        repeater->setCycle(1);
        const TaskPtr master = newTask(QStringLiteral("Stretch"), QVTaskAttributePlan);
        master->setStoredStartAt(local(2026, 12, 14, 9));
        master->setLegacyRepeater(repeater);
        QVERIFY(QVBizTask::sharedInstance().save(master));
        const QString uuid = master->uuid();
        // From here the queue holds what the move causes, without the creates of the first save.
        execPlain(m_path, QStringLiteral("delete from ZOperationLogs"));

        QVDate::setFixedNow(local(2026, 12, 14, 10, 31));
        const TaskPtr today = tasks().findById(uuid, QStringLiteral("20261214"));
        QVERIFY(today);
        // Exactly the start of the occurrence numbered 20261215, so the series would have two rows
        // for one moment. Another hour that day, as in the 15:00 case above, leaves both rows
        // standing.
        today->setStartAt(local(2026, 12, 15, 9));
        QVERIFY(QVBizTask::sharedInstance().save(today));
        const auto rows = [&] {
            return queryPlain(m_path, QStringLiteral("select zrepeatno, ztitle, zdeleted is not null from ztask "
                                                     "where length(zrepeatno) > 0 order by zrepeatno"));
        };
        // The deleted row is still in the table, only marked. That mark is what later saves can
        // find, so they do not make the occurrence afresh.
        QCOMPARE(rows(), (QStringList{"20261214|Stretch|0", "20261215|Stretch|1"}));
        QCOMPARE(operations().replaceInStrings(uuid, QStringLiteral("M")),
                 (QStringList{"50|100|M|20261214", "50|200|M|20261215"}));
        QStringList tomorrow;
        // The list for tomorrow goes by start and not by number: it holds the moved row once and
        // leaves out the deleted one.
        for (const TaskPtr &listed : tasks().findInTomorrow())
            tomorrow << listed->repeatNo();
        QCOMPARE(tomorrow, QStringList{"20261214"});

        // Neither title may change: the first row was moved by the user, and the second is deleted
        // and must stay so although the rule still covers that day.
        master->setTitle(QStringLiteral("Stretch more"));
        QVERIFY(QVBizTask::sharedInstance().save(master));
        QCOMPARE(rows(), (QStringList{"20261214|Stretch|0", "20261215|Stretch|1"}));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// after it for the test slots to be found.
QUORVA_TEST_MAIN(TestQVBizTaskSave)
#include "tst_QVBizTaskSave.moc"
