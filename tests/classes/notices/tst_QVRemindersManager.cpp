/*
 * Checks QVRemindersManager against a fresh database and a fixed clock: which plans it holds, at
 * what moment they fire and when it looks again. Before each test the clock, the database and a
 * set of tasks are made anew; a test then hands tasks to its own manager or lets the manager read
 * the stored ones. Plans are compared as sorted strings, firings as a growing list of titles. Time
 * moves on only when a test sets the clock, so the firing test calls checkReminders() itself after
 * each step. A stub decides whether a desktop service counts as present, and the whole set runs
 * once for either answer.
 */
#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "ReminderTestFixture.h"

#include "LegacyRepeater.h"
#include "QVDBTask.h"
#include "QVDesktopNotifications.h"
#include "QVRemindersManager.h"
#include "QVRepeatMode.h"
#include "QVStringHelpers.h"
#include "Reminder.h"
#include "Task.h"

using namespace DatabaseTest;

namespace {

using ReminderTest::reminderAt;
// Shortens the calls below; the seconds default to 0, since nearly all times here lie on a full
// minute.
QVDate utc(int month, int day, int hour, int minute, int second = 0)
{
    return ReminderTest::at(month, day, hour, minute, second);
}

// Builds an unsaved timed task with one reminder, an hour before its start: a reminder at 11:00
// gives a start at 12:00. The caller stores it where a rebuild has to find it.
TaskPtr plainTask(const QString &title, const QVDate &reminder)
{
    auto task = std::make_shared<Task>();
    task->setUuid(createUUID());
    task->setTitle(title);
    task->setStartAt(reminder.addingSeconds(3600));
    task->setAllday(false);
    task->setReminders({reminderAt(reminder)});
    return task;
}

// Answers whether a service shows notifications as told; sends nothing.
class StubNotifications : public QVDesktopNotifications
{
public:
    bool available = false;
    bool isAvailable() const override { return available; }
    quint32 notify(const QString &, const QString &, const QVariantMap &) override { return 0; }
    void close(quint32) override {}
};

// "<title> <repeat number or -> <MM-dd hh:mm:ss>" of each plan, sorted.
QStringList keys(const QList<QVReminderScheduleInfo> &plans)
{
    // The title, repeat number and fire date are all that is compared, so a plan whose start or
    // text differs gives the same key.
    QStringList list;
    for (const QVReminderScheduleInfo &plan : plans) {
        list << QStringLiteral("%1 %2 %3")
                    .arg(plan.title(), plan.taskRepNo().isEmpty() ? QStringLiteral("-") : plan.taskRepNo(),
                         plan.fireDate().toDateTime().toString(QStringLiteral("MM-dd hh:mm:ss")));
    }
    // Sorted so that a comparison doesn't depend on the order of the schedule; the expected list
    // must be sorted too.
    list.sort();
    return list;
}

// Keeps the titles in firing order and never clears them, so a reminder that fires twice shows up
// as a second entry.
struct Recorder : QVReminderDelegate
{
    QStringList fired;
    void didFireReminder(const QVReminderScheduleInfo &info) override { fired << info.title(); }
};

} // namespace

class TestQVRemindersManager : public QObject
{
    Q_OBJECT

    StubNotifications m_stub;
    // Made anew by init() for each data row, so a test may change them freely.
    TaskPtr m_other, m_plain, m_daily, m_instance, m_completed;

    // A void function, as QVERIFY leaves it with a plain return when the save fails.
    void storeTask(const TaskPtr &task) { QVERIFY(QVDatabase::current()->dbTask().save(task)); }

    // Carries the current global row into the stub. It runs from init(), so the stub is set before
    // a test gives it to a manager.
    void setMode()
    {
        QFETCH_GLOBAL(bool, desktop);
        m_stub.available = desktop;
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        // Every case runs with a notification service on the bus and without one (panels).
        QTest::addColumn<bool>("desktop");
        // Global rows multiply with a test's own: the ten rows of scheduleUpdateAndCancel() make
        // twenty runs.
        QTest::newRow("desktop notifications") << true;
        QTest::newRow("own panels") << false;
    }

    void initTestCase() { restartLog(); }

    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    // Tuesday 2026-03-10, 10:00 UTC: a plain task with a reminder at 11:00, another at 13:00, a
    // daily task from 09:00 reminding at 09:30 with tomorrow's instance stored, a completed task
    // whose reminder at 12:00 was planned before it was completed.
    void init()
    {
        setMode();
        QVDate::setFixedNow(utc(3, 10, 10, 0));
        QVERIFY(!openFreshDatabase().isEmpty());
        m_other = plainTask("other", utc(3, 10, 13, 0));
        m_plain = plainTask("plain", utc(3, 10, 11, 0));
        m_completed = plainTask("completed", utc(3, 10, 12, 0));
        m_daily = std::make_shared<Task>();
        m_daily->setUuid(createUUID());
        m_daily->setTitle("daily");
        m_daily->setStartAt(utc(3, 1, 9, 0));
        m_daily->setAllday(false);
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QVStrRepeaterModeDaily);
        rule->setCycle(1);
        m_daily->setLegacyRepeater(rule);
        // Relative to the first day, 30 minutes after the 09:00 start, so the instance of 12 March
        // reminds on 12 March at 09:30.
        m_daily->setReminders({reminderAt(utc(3, 1, 9, 30), Reminder::ViewRelative)});
        // Copied only once the title, times and reminder are set, so that the instance of 11 March
        // takes them over.
        m_instance = m_daily->copy();
        m_instance->convertToRepeateInstanceWithRepeatNo(Task::getRepeatNo(utc(3, 11, 0, 0)), utc(3, 11, 0, 0));
        // m_completed is left out: its test stores it only after completing it, and no other
        // test's rebuild finds it.
        for (const TaskPtr &task : {m_other, m_plain, m_daily, m_instance})
            storeTask(task);
    }

    void cleanup() { QVDatabase::replaceCurrent(nullptr); }

    void scheduleUpdateAndCancel_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QStringList>("expected");
        const QString other = "other - 03-10 13:00:00", plain = "plain - 03-10 11:00:00",
                      instance = "daily 20260311 03-11 09:30:00", completed = "completed - 03-10 12:00:00";
        // The whole schedule again: the stored tasks and the daily task's unstored instances of
        // the week (today's 09:30 has passed, tomorrow's instance is stored).
        const QStringList rebuilt = {"daily 20260312 03-12 09:30:00", "daily 20260313 03-13 09:30:00",
                                     "daily 20260314 03-14 09:30:00", "daily 20260315 03-15 09:30:00",
                                     "daily 20260316 03-16 09:30:00", instance, other, plain};
        // Operations on a single task leave the other plans alone, so the plan of the task
        // completed meanwhile is still expected here.
        QTest::newRow("schedule plain task (no duplicate)") << "schedule" << "plain" << QStringList{completed, instance, other, plain};
        QTest::newRow("update plain task") << "update" << "plain" << QStringList{completed, instance, other, plain};
        QTest::newRow("cancel plain task") << "cancel" << "plain" << QStringList{completed, instance, other};
        QTest::newRow("cancel instance") << "cancel" << "instance" << QStringList{completed, other, plain};
        QTest::newRow("update instance") << "update" << "instance" << QStringList{completed, instance, other, plain};
        // A rebuild reads the stored tasks again: the completed task's plan goes and the daily
        // instances come in. Cancelling gives the same list, because the daily task itself is
        // still stored.
        QTest::newRow("schedule repeating task: rebuild") << "schedule" << "daily" << rebuilt;
        QTest::newRow("update repeating task: rebuild") << "update" << "daily" << rebuilt;
        QTest::newRow("cancel repeating task: rebuild") << "cancel" << "daily" << rebuilt;
        QTest::newRow("update completed task") << "update" << "completed" << QStringList{instance, other, plain};
        QTest::newRow("cancel completed task") << "cancel" << "completed" << QStringList{instance, other, plain};
    }

    void scheduleUpdateAndCancel()
    {
        QFETCH(QString, operation);
        QFETCH(QString, task);
        QFETCH(QStringList, expected);
        QVRemindersManager manager;
        manager.setNotifications(&m_stub);
        // The daily task isn't scheduled here, only its stored instance; a plan for 12 March or
        // later therefore shows that a rebuild took place.
        for (const TaskPtr &each : {m_other, m_plain, m_instance, m_completed})
            manager.scheduleTaskReminders(each);
        // Completed after its plan was made, and without telling the manager, so the 12:00 plan is
        // out of date when the operation starts.
        m_completed->setCompleted(utc(3, 10, 9, 0));
        storeTask(m_completed);

        const TaskPtr subject = task == "plain" ? m_plain : task == "instance" ? m_instance
                              : task == "daily" ? m_daily : m_completed;
        if (operation == "schedule")
            manager.scheduleTaskReminders(subject);
        else if (operation == "update")
            manager.updateTaskReminders(subject);
        else
            manager.cancelTaskReminders(subject);
        expected.sort();
        QCOMPARE(keys(manager.scheduledNotifications()), expected);
    }

    // Plans of the same task, instance and fire date are one, whatever their start or text.
    void noDuplicates()
    {
        QVRemindersManager manager;
        manager.setNotifications(&m_stub);
        manager.scheduleSingle(m_plain);
        manager.scheduleSingle(m_plain);
        manager.updateReminders();
        // A copy with another start and text but the same task, repeat number and fire date;
        // handing it in twice tests it against the schedule and against its own twin.
        QVReminderScheduleInfo moved = manager.scheduledNotifications().constFirst();
        moved.setStartAt(moved.startAt().addingSeconds(600));
        moved.setInfo("another text");
        manager.scheduleReminders({moved, moved});
        const QStringList plans = keys(manager.scheduledNotifications());
        QCOMPARE(plans.size(), QSet<QString>(plans.cbegin(), plans.cend()).size());
        // The set comparison above would also pass if the plan had vanished, so its presence is
        // checked separately.
        QCOMPARE(plans.count("plain - 03-10 11:00:00"), 1);
    }

    // Without a notification service at most 64 plans are kept; with one, all.
    void cap()
    {
        QFETCH_GLOBAL(bool, desktop);
        QList<QVReminderScheduleInfo> plans;
        for (int i = 0; i < 70; ++i) {
            QVReminderScheduleInfo plan;
            plan.setTaskId(createUUID());
            plan.setTitle(QString::number(i));
            // Gives 70 different times: 0 to 59 fall on 11:00:00 to 11:59:00, 60 to 69 on 11:00:01
            // to 11:09:01.
            plan.setFireDate(utc(3, 10, 11, i % 60, i / 60));
            plans << plan;
        }
        QVRemindersManager manager;
        manager.setNotifications(&m_stub);
        manager.scheduleReminders(plans);
        QCOMPARE(manager.scheduledNotifications().size(), desktop ? 70 : 64);
        // The plans keep the order they were handed in, and the cap cuts the tail: by fire time
        // the last would be 59 (11:59:00), not 69 or 63.
        QCOMPARE(manager.scheduledNotifications().constLast().title(), desktop ? QString("69") : QString("63"));
    }

    // A plan is due from its minute: 10:05:00 at 10:05:00, 10:05:20 only from 10:06:00, even when
    // the schedule was rebuilt after its fire date had passed. Each fires once.
    void firesAtMinuteEdges()
    {
        // Both tasks reach the manager through the database alone, never by a schedule call.
        storeTask(plainTask("on the minute", utc(3, 10, 10, 5, 0)));
        storeTask(plainTask("twenty past", utc(3, 10, 10, 5, 20)));
        Recorder recorder;
        QVRemindersManager manager;
        manager.setNotifications(&m_stub);
        manager.setDelegate(&recorder);
        manager.start();
        // The first reminder is minutes away, so the wait is the full 10 seconds.
        QCOMPARE(manager.nextCheck().timeIntervalSince1970(), utc(3, 10, 10, 0, 10).timeIntervalSince1970());

        // Each list holds everything fired so far, so a repeated title means that nothing new may
        // fire at that step.
        const struct { QVDate now; QStringList fired; } steps[] = {
            {utc(3, 10, 10, 4, 59), {}},
            {utc(3, 10, 10, 5, 0), {"on the minute"}},
            {utc(3, 10, 10, 5, 30), {"on the minute"}},
            {utc(3, 10, 10, 5, 59), {"on the minute"}},
            {utc(3, 10, 10, 6, 0), {"on the minute", "twenty past"}},
            {utc(3, 10, 10, 6, 40), {"on the minute", "twenty past"}},
        };
        for (const auto &step : steps) {
            QVDate::setFixedNow(step.now);
            manager.checkReminders();
            // A task change rebuilds in between.
            manager.updateReminders();
            // At 10:05:30 the rebuild must neither bring back the reminder already fired nor lose
            // the one of 10:05:20, which still waits for 10:06:00.
            QCOMPARE(recorder.fired, step.fired);
        }
        // The next check waits for the next due minute, at most 10 s.
        QVDate::setFixedNow(utc(3, 10, 10, 59, 55));
        manager.checkReminders();
        // The plain task's 11:00 reminder is 5 seconds away, sooner than the 10-second limit.
        QCOMPARE(manager.nextCheck().timeIntervalSince1970(), utc(3, 10, 11, 0).timeIntervalSince1970());
    }

    // A rebuild asked for while the schedule is locked runs once the lock is released.
    void rebuildWaitsForTheLock()
    {
        QVRemindersManager manager;
        manager.setNotifications(&m_stub);
        QSignalSpy changed(&manager, &QVRemindersManager::scheduleChanged);
        manager.lockSchedule();
        manager.updateReminders();
        QVERIFY(manager.scheduledNotifications().isEmpty());
        manager.unlockSchedule();
        // wait() counts only signals sent while it runs, so the rebuild has to come from the event
        // loop, after unlockSchedule() has returned.
        QVERIFY(changed.wait(2000));
        QVERIFY(keys(manager.scheduledNotifications()).contains("plain - 03-10 11:00:00"));
    }
};

QUORVA_TEST_MAIN(TestQVRemindersManager)
#include "tst_QVRemindersManager.moc"
