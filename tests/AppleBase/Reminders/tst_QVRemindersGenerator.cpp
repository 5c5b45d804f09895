/*
 * Checks which reminders QVRemindersGenerator plans for plain and daily repeating tasks, at which
 * local times, and how the records compare and read as text. The clock is pinned to Thursday 22
 * October 2026, 10:00 in Berlin, so the week ahead crosses the end of summer time. Small helpers
 * build tasks and, where a test needs rows, save them to a database that is opened afresh before
 * each run. The generator is then asked either for the whole schedule, which reads the store, or
 * for a single task. The zone must be set before any date is built, since the helpers take
 * wall-clock times.
 */
#include "../Database/DatabaseTestFixture.h"

#include "LegacyRepeater.h"
#include "QVDBTask.h"
#include "QVRemindersGenerator.h"
#include "QVRepeatMode.h"
#include "QVStringHelpers.h"

using namespace DatabaseTest;
using QuorvaTest::localSeconds;

namespace {

// Reads its arguments as wall-clock time in the zone that is set when it is called, so the same
// hour gives a different offset before and after 25 October.
QVDate local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QVDate::fromTimeIntervalSince1970(localSeconds(year, month, day, hour, minute, second));
}

// Every reminder gets its own uuid, so two made for the same time are still distinct objects.
// equalRecordsOfOneTaskAppearOnce() depends on that.
ReminderPtr reminderAt(const QVDate &time, const QString &mode = Reminder::ModePopup,
                       const QString &view = Reminder::ViewAbsolute)
{
    auto reminder = Reminder::initWithDefault();
    reminder->setUuid(createUUID());
    reminder->setMode(mode);
    reminder->setView(view);
    reminder->setTime(time);
    return reminder;
}

// Sets no deadline and no repeat rule, so the task is never expanded into daily instances.
TaskPtr plainTask(const QString &title, const QVDate &start, const QList<ReminderPtr> &reminders)
{
    auto task = std::make_shared<Task>();
    task->setUuid(createUUID());
    task->setTitle(title);
    task->setStartAt(start);
    task->setReminders(reminders);
    return task;
}

// A daily task starting at `start` with one relative pop-up reminder at `reminder`.
TaskPtr dailyTask(const QString &title, const QVDate &start, const QVDate &reminder, const QVDate &endsOn = {})
{
    auto task = std::make_shared<Task>();
    task->setUuid(createUUID());
    task->setTitle(title);
    task->setStartAt(start);
    task->setAllday(false);
    // One occurrence per day. An empty endsOn, the default, leaves the series open, so it fills
    // the whole week.
    auto rule = std::make_shared<LegacyRepeater>();
    rule->setMode(QVStrRepeaterModeDaily);
    rule->setCycle(1);
    rule->setEndsOn(endsOn);
    task->setLegacyRepeater(rule);
    task->setReminders({reminderAt(reminder, Reminder::ModePopup, Reminder::ViewRelative)});
    return task;
}

void store(const TaskPtr &task)
{
    // A failed save marks the running test as failed, but QVERIFY returns only from this helper,
    // so the caller goes on with its next line.
    QVERIFY(QVDatabase::current()->dbTask().save(task));
}

// The stored instance of `master` for the day of `day`, as the repeat upkeep makes it.
void storeInstance(const TaskPtr &master, const QVDate &day)
{
    // Works on a copy, because the conversion changes the task and the tests go on using the
    // master. The copy keeps the master's uuid and is told apart by its repeat number, such as
    // 20261023.
    TaskPtr instance = master->copy();
    instance->convertToRepeateInstanceWithRepeatNo(Task::getRepeatNo(day), day);
    store(instance);
}

} // namespace

class TestQVRemindersGenerator : public QObject
{
    Q_OBJECT

    void freshStore()
    {
        // Declared outside the slots section, since Qt Test would otherwise run it as a test of
        // its own.
        QVERIFY(!openFreshDatabase().isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Summer time in Berlin ends on Sunday 2026-10-25 at 03:00; the week from Thursday the
        // 22nd at 10:00 spans the change.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        // Pinned here rather than in init(), because data slots such as
        // oneTaskWithinTheWeek_data() run before init() and already read the current time.
        QVDate::setFixedNow(local(2026, 10, 22, 10, 0));
        restartLog();
    }

    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    void init() { freshStore(); }

    // A daily task from last month, started at 09:00 with a reminder at 08:45: today's and
    // tomorrow's stored instances plan themselves (today's 08:45 has passed), the later days come
    // from instances made for the week, and every one fires at 08:45 on the wall clock, before
    // and after the clocks go back. A plain task's reminder and an e-mail reminder sit in between.
    void wholeScheduleOverAWeekAcrossDaylightSaving()
    {
        const TaskPtr daily = dailyTask("stand-up", local(2026, 9, 15, 9, 0), local(2026, 9, 15, 8, 45));
        store(daily);
        // Gives today and tomorrow a row of their own. Today's fired 75 minutes before the pinned
        // time, so the first planned entry is that of the 23rd.
        storeInstance(daily, local(2026, 10, 22));
        storeInstance(daily, local(2026, 10, 23));
        // Its pop-up at 12:00 must be sorted between the stand-ups of the 26th and the 27th. The
        // e-mail reminder at 11:00 must not appear at all.
        store(plainTask("dentist", local(2026, 10, 26, 13, 0),
                        {reminderAt(local(2026, 10, 26, 12, 0)),
                         reminderAt(local(2026, 10, 26, 11, 0), Reminder::ModeEmail)}));

        const QList<QVReminderScheduleInfo> infos = QVRemindersGenerator::sortedReminderScheduleInfos();

        struct Expected { QString title; QString repNo; QVDate fire; QVDate start; };
        // Six stand-ups and the dentist. The list stops at the 28th because the window covers
        // today and the six days after it.
        const QList<Expected> expected = {
            {"stand-up", "20261023", local(2026, 10, 23, 8, 45), local(2026, 10, 23, 9, 0)},
            {"stand-up", "20261024", local(2026, 10, 24, 8, 45), local(2026, 10, 24, 9, 0)},
            {"stand-up", "20261025", local(2026, 10, 25, 8, 45), local(2026, 10, 25, 9, 0)},
            {"stand-up", "20261026", local(2026, 10, 26, 8, 45), local(2026, 10, 26, 9, 0)},
            {"dentist", "", local(2026, 10, 26, 12, 0), local(2026, 10, 26, 13, 0)},
            {"stand-up", "20261027", local(2026, 10, 27, 8, 45), local(2026, 10, 27, 9, 0)},
            {"stand-up", "20261028", local(2026, 10, 28, 8, 45), local(2026, 10, 28, 9, 0)},
        };
        QCOMPARE(infos.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QVReminderScheduleInfo &info = infos[i];
            QCOMPARE(info.title(), expected[i].title);
            // The dentist has no repeat number, and a null one and an empty one are accepted
            // alike.
            QCOMPARE(info.taskRepNo().isEmpty() ? QString() : info.taskRepNo(),
                     expected[i].repNo.isEmpty() ? QString() : expected[i].repNo);
            QCOMPARE(info.fireDate().description(), expected[i].fire.description());
            QCOMPARE(info.startAt().description(), expected[i].start.description());
            // Pins the wall-clock hour on its own: it has to be 8 for each stand-up, in summer
            // time and in winter time.
            QCOMPARE(info.fireDate().hour(), expected[i].fire.hour());
        }
        // The first entry comes from a stored instance, yet it names the master's uuid. The repeat
        // number is what separates the days.
        QCOMPARE(infos[0].taskId(), daily->uuid());
    }

    // The instances of one repeating task keep its local times (start, deadline, reminder) on
    // every day of the week, the day of the change included.
    void instancesKeepLocalTimesOfDay()
    {
        TaskPtr daily = dailyTask("late shift", local(2026, 10, 1, 22, 30), local(2026, 10, 1, 22, 0));
        // The deadline lies after midnight, so each instance has to end on the day after its
        // start.
        daily->setEndAt(local(2026, 10, 2, 1, 30));
        store(daily);

        const QList<TaskPtr> instances = QVRemindersGenerator::firingVirtualInstancesOfRepeatTask(daily);
        QCOMPARE(instances.size(), 7);
        for (qsizetype i = 0; i < instances.size(); ++i) {
            // Index 0 is today, the 22nd, and index 6 is the 28th. That last instance ends on the
            // 29th, outside the window, and is still expected.
            const int day = 22 + int(i);
            const TaskPtr &instance = instances[i];
            QCOMPARE(instance->uuid(), daily->uuid());
            QCOMPARE(instance->repeatNo(), QStringLiteral("202610%1").arg(day));
            QCOMPARE(instance->startAt().description(), local(2026, 10, day, 22, 30).description());
            QCOMPARE(instance->endAt().description(), local(2026, 10, day + 1, 1, 30).description());
            QCOMPARE(instance->reminders().size(), 1);
            QCOMPARE(instance->reminders()[0]->time().description(), local(2026, 10, day, 22, 0).description());
            // An instance must not carry the rule on, or it would count as a series itself.
            QVERIFY(!instance->hasRepeater());
        }
    }

    // The row the repeat upkeep stores for a day and the instance planned for that day agree on
    // the wall-clock times, on and after the day the clocks go back.
    void storedInstanceMatchesThePlannedOne_data()
    {
        QTest::addColumn<bool>("allday");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("reminder");
        QTest::addColumn<double>("day");
        // The dates travel as seconds since 1970, so the rows hold plain doubles that the test
        // slot turns back into QVDate.
        const auto at = [](int month, int day, int hour = 0, int minute = 0) {
            return local(2026, month, day, hour, minute).timeIntervalSince1970();
        };
        // The reminder belongs on the 24th at 09:00, which is 25 hours before the start on the
        // 25th. Taking off 24 hours would give 10:00.
        QTest::newRow("a day before, on the day of the change")
            << false << at(10, 1, 9) << at(10, 1, 10) << at(9, 30, 9) << at(10, 25);
        // Midnight of the 26th less 24 hours is 01:00 on the 25th, whereas the reminder belongs at
        // 00:00 of that day.
        QTest::newRow("all-day, reminded the day before, the day after the change")
            << true << at(10, 1) << at(10, 1) << at(9, 30) << at(10, 26);
        // From Saturday the 24th to Monday the 26th takes 49 hours. Adding 48 would put the
        // deadline at 23:00 on Sunday, a day too early.
        QTest::newRow("all-day Saturday due Monday") << true << at(10, 3) << at(10, 5) << at(10, 3) << at(10, 24);
        // The night of the 24th is an hour longer, so 22:00 to 08:00 takes 11 hours. Keeping the
        // series' 10 hours would end it at 07:00.
        QTest::newRow("overnight deadline") << false << at(10, 1, 22) << at(10, 2, 8) << at(10, 1, 21, 30) << at(10, 24);
    }

    void storedInstanceMatchesThePlannedOne()
    {
        QFETCH(bool, allday);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, reminder);
        QFETCH(double, day);
        const QVDate checkDate = QVDate::fromTimeIntervalSince1970(day);
        const TaskPtr daily = dailyTask("series", QVDate::fromTimeIntervalSince1970(start),
                                        QVDate::fromTimeIntervalSince1970(reminder));
        daily->setAllday(allday);
        daily->setEndAt(QVDate::fromTimeIntervalSince1970(end));

        // Both ways of making the instance start from the same master and the same day. Nothing is
        // saved, so only the date arithmetic is compared.
        TaskPtr stored = daily->copy();
        stored->convertToRepeateInstanceWithRepeatNo(Task::getRepeatNo(checkDate), checkDate);
        const TaskPtr planned = QVRemindersGenerator::makeVirtualTaskForReminder(daily, Task::getRepeatNo(checkDate), checkDate);
        QCOMPARE(stored->startAt().description(), planned->startAt().description());
        QCOMPARE(stored->endAt().description(), planned->endAt().description());
        QCOMPARE(stored->reminders().size(), 1);
        QCOMPARE(planned->reminders().size(), 1);
        QCOMPARE(stored->reminders()[0]->time().description(), planned->reminders()[0]->time().description());
        // Two instances that are wrong in the same way would still agree, so the hour is also held
        // against the one the series was given.
        QCOMPARE(stored->reminders()[0]->time().hour(), QVDate::fromTimeIntervalSince1970(reminder).hour());
    }

    void instancesStopAtTheRuleEnd()
    {
        const TaskPtr daily = dailyTask("ends soon", local(2026, 10, 1, 9, 0), local(2026, 10, 1, 8, 0),
                                        local(2026, 10, 25, 18, 0));
        store(daily);
        // The 23rd has a stored row, so it is left out below.
        storeInstance(daily, local(2026, 10, 23));

        QStringList repNos;
        for (const TaskPtr &instance : QVRemindersGenerator::firingVirtualInstancesOfRepeatTask(daily))
            repNos << instance->repeatNo();
        // The 25th counts because its 09:00 start lies before the rule's end at 18:00, and the
        // 26th is past it. Today is listed although its 08:00 reminder is over: passed times are
        // dropped later, when the schedule records are made.
        QCOMPARE(repNos, QStringList({"20261022", "20261024", "20261025"}));
    }

    // An occurrence stored under the day number of another zone (made where 09:00 here was the
    // evening before) plans no second instance: the stored row's own reminder fires.
    void occurrenceStoredUnderAnotherDayIsNotPlannedAgain()
    {
        const TaskPtr daily = dailyTask("stand-up", local(2026, 10, 1, 9, 0), local(2026, 10, 1, 8, 45));
        store(daily);
        TaskPtr madeWest = daily->copy();
        // The number says the 23rd while the start lies on the 24th at 09:00. Both days are
        // missing from the expected list: the 23rd because its number is taken, the 24th because
        // an occurrence already starts then.
        madeWest->convertToRepeateInstanceWithRepeatNo(QStringLiteral("20261023"), local(2026, 10, 24));
        store(madeWest);

        QStringList repNos;
        for (const TaskPtr &instance : QVRemindersGenerator::firingVirtualInstancesOfRepeatTask(daily))
            repNos << instance->repeatNo();
        QCOMPARE(repNos, QStringList({"20261022", "20261025", "20261026", "20261027", "20261028"}));
    }

    // The whole schedule keeps the earliest 48 of sixty reminders, in firing order, and knows
    // no one-week bound for plain tasks.
    void wholeScheduleIsCappedAtTheEarliest()
    {
        QList<QVDate> times;
        for (int task = 0; task < 12; ++task) {
            QList<ReminderPtr> reminders;
            for (int i = 0; i < 5; ++i) {
                // Interleaved over the tasks, five hours apart: the 60th is 12.5 days ahead.
                const QVDate time = QVDate::now().addingSeconds(3600.0 * 5 * (i * 12 + task + 1));
                reminders << reminderAt(time);
                times << time;
            }
            store(plainTask(QStringLiteral("task %1").arg(task), local(2026, 11, 30, 9, 0), reminders));
        }
        // The times were gathered task by task and need sorting before they can serve as the
        // expected firing order.
        std::sort(times.begin(), times.end(), [](const QVDate &a, const QVDate &b) {
            return a.timeIntervalSince1970() < b.timeIntervalSince1970();
        });

        const QList<QVReminderScheduleInfo> infos = QVRemindersGenerator::sortedReminderScheduleInfos();
        QCOMPARE(infos.size(), QVRemindersGenerator::MaxScheduled);
        for (qsizetype i = 0; i < infos.size(); ++i)
            QCOMPARE(infos[i].fireDate(), times[i]);
        // The 48th reminder lies 48 x 5 = 240 hours ahead, which is ten days and so beyond the
        // week that bounds repeating tasks.
        QVERIFY(!infos.last().fireDate().isInOneWeek());
    }

    void oneTaskWithinTheWeek_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("planned");
        const QVDate now = QVDate::now();
        // Now itself counts as passed; the next row shows that one second later is enough to be
        // planned.
        QTest::newRow("exactly now") << now.timeIntervalSince1970() << QString(Reminder::ModePopup) << false;
        QTest::newRow("a second later") << now.addingSeconds(1).timeIntervalSince1970() << QString(Reminder::ModePopup) << true;
        QTest::newRow("a second ago") << now.addingSeconds(-1).timeIntervalSince1970() << QString(Reminder::ModePopup) << false;
        QTest::newRow("e-mail") << now.addingSeconds(60).timeIntervalSince1970() << QString(Reminder::ModeEmail) << false;
        // The limit is a calendar day, not 7 x 24 hours. 23:59 on the 28th is in, and midnight one
        // minute later is out, although it is less than a week away.
        QTest::newRow("last minute of the sixth day after today")
            << local(2026, 10, 28, 23, 59).timeIntervalSince1970() << QString(Reminder::ModePopup) << true;
        QTest::newRow("start of the seventh day after today")
            << local(2026, 10, 29).timeIntervalSince1970() << QString(Reminder::ModePopup) << false;
    }

    void oneTaskWithinTheWeek()
    {
        QFETCH(double, seconds);
        const QVDate time = QVDate::fromTimeIntervalSince1970(seconds);
        QFETCH(QString, mode);
        QFETCH(bool, planned);
        // The task starts on the 30th, outside the window, so a planned entry shows that the
        // reminder's time decides and not the start. The task is passed in directly and never
        // stored.
        const TaskPtr task = plainTask("one", local(2026, 10, 30, 9, 0), {reminderAt(time, mode)});
        const QList<QVReminderScheduleInfo> infos = QVRemindersGenerator::validReminderScheduleInfosOf(task);
        QCOMPARE(infos.size(), planned ? 1 : 0);
        if (planned) {
            QCOMPARE(infos[0].taskId(), task->uuid());
            QCOMPARE(infos[0].fireDate(), time);
        }
    }

    void equalRecordsOfOneTaskAppearOnce()
    {
        const QVDate time = local(2026, 10, 23, 8, 0);
        // The first two differ only in their uuid, which is not part of a record, so they collapse
        // into one. The third fires 60 seconds later and stays.
        const TaskPtr task = plainTask("twice", local(2026, 10, 23, 9, 0),
                                       {reminderAt(time), reminderAt(time), reminderAt(time.addingSeconds(60))});
        const QList<QVReminderScheduleInfo> infos = QVRemindersGenerator::validReminderScheduleInfosOf(task);
        QCOMPARE(infos.size(), 2);
        QCOMPARE(infos[0].fireDate(), time);
        QCOMPARE(infos[1].fireDate(), time.addingSeconds(60));
    }

    void oneRepeatingTaskPlansItsWeek()
    {
        const TaskPtr daily = dailyTask("water plants", local(2026, 9, 1, 9, 0), local(2026, 9, 1, 8, 45));
        store(daily);
        storeInstance(daily, local(2026, 10, 23));
        QStringList planned;
        // Asked for the master alone, the generator skips the day that has a stored row and does
        // not add that row's reminder, unlike the whole schedule.
        for (const QVReminderScheduleInfo &info : QVRemindersGenerator::validReminderScheduleInfosOf(daily))
            planned << info.taskRepNo() + QLatin1Char(' ') + info.fireDate().stringWithFormat("HH:mm");
        // Today's 08:45 has passed; tomorrow has its stored instance.
        QCOMPARE(planned, QStringList({"20261024 08:45", "20261025 08:45", "20261026 08:45", "20261027 08:45",
                                       "20261028 08:45"}));
    }

    void bodyText_data()
    {
        QTest::addColumn<bool>("allday");
        QTest::addColumn<bool>("virtualInstance");
        QTest::addColumn<QString>("text");
        // An all-day task shows dates only and says "on"; the timed rows add the clock time and
        // say "at".
        QTest::newRow("all-day") << true << false << QStringLiteral("\nStarts on: 10/26/2026\nDue on: 10/27/2026");
        QTest::newRow("timed") << false << false
                               << QStringLiteral("\nStarts at: 10/26/2026 09:30\nDue at: 10/27/2026 17:00");
        QTest::newRow("timed instance") << false << true
                                        << QStringLiteral("\nStarts at: 10/26/2026 09:30\nDue at: 10/27/2026 17:00");
    }

    void bodyText()
    {
        QFETCH(bool, allday);
        QFETCH(bool, virtualInstance);
        QFETCH(QString, text);
        TaskPtr task = plainTask("body", local(2026, 10, 26, 9, 30), {});
        task->setAllday(allday);
        task->setEndAt(local(2026, 10, 27, 17, 0));
        if (virtualInstance) {
            // The source dates lie 21 days before the expected ones. Moving the start to 26
            // October has to bring the deadline along to the 27th at 17:00, so the text matches
            // that of the plain timed task.
            task->setStartAt(local(2026, 10, 5, 9, 30));
            task->setEndAt(local(2026, 10, 6, 17, 0));
            task = QVRemindersGenerator::makeVirtualTaskForReminder(task, "20261026", local(2026, 10, 26));
        }
        QCOMPARE(QVRemindersGenerator::formatTaskTimeInfoForReminder(task), text);
    }

    void bodyTextWithoutDates()
    {
        // With neither a start nor a deadline there is no line to write, not even the leading line
        // break.
        QCOMPARE(QVRemindersGenerator::formatTaskTimeInfoForReminder(std::make_shared<Task>()), QString());
    }

    void recordEquality_data()
    {
        QTest::addColumn<QString>("repNoA");
        QTest::addColumn<QString>("repNoB");
        QTest::addColumn<double>("fireB");
        QTest::addColumn<double>("startB");
        QTest::addColumn<QString>("titleB");
        QTest::addColumn<bool>("equal");
        // The title is not part of a record's identity, so a renamed task still gives an equal
        // record.
        QTest::newRow("same, other title") << QStringLiteral("20261023") << QStringLiteral("20261023") << 100.0 << 50.0 << QStringLiteral("other") << true;
        // A null and an empty repeat number have to be equal and, by the check at the end of
        // recordEquality(), hash alike too.
        QTest::newRow("no repeat number on either") << QString() << QStringLiteral("") << 100.0 << 50.0 << QStringLiteral("t") << true;
        QTest::newRow("other repeat number") << QStringLiteral("20261023") << QStringLiteral("20261024") << 100.0 << 50.0 << QStringLiteral("t") << false;
        QTest::newRow("other fire date") << QStringLiteral("") << QStringLiteral("") << 101.0 << 50.0 << QStringLiteral("t") << false;
        QTest::newRow("other start") << QStringLiteral("") << QStringLiteral("") << 100.0 << 51.0 << QStringLiteral("t") << false;
        // The -1 stands for no start at all; recordEquality() turns a negative value into an empty
        // date.
        QTest::newRow("start missing on one") << QStringLiteral("") << QStringLiteral("") << 100.0 << -1.0 << QStringLiteral("t") << false;
    }

    void recordEquality()
    {
        QFETCH(QString, repNoA);
        QFETCH(QString, repNoB);
        QFETCH(double, fireB);
        QFETCH(double, startB);
        QFETCH(QString, titleB);
        QFETCH(bool, equal);
        QVReminderScheduleInfo a;
        a.setTaskId("T");
        a.setTaskRepNo(repNoA);
        a.setFireDate(QVDate::fromTimeIntervalSince1970(100));
        a.setStartAt(QVDate::fromTimeIntervalSince1970(50));
        a.setTitle("t");
        QVReminderScheduleInfo b = a;
        b.setTaskRepNo(repNoB);
        b.setFireDate(QVDate::fromTimeIntervalSince1970(fireB));
        b.setStartAt(startB < 0 ? QVDate() : QVDate::fromTimeIntervalSince1970(startB));
        b.setTitle(titleB);
        QCOMPARE(a == b, equal);
        // Equal records must have equal hashes, or a hashed container would keep both. Unequal
        // records may share a hash, so nothing is checked for them.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }
};

QUORVA_TEST_MAIN(TestQVRemindersGenerator)
#include "tst_QVRemindersGenerator.moc"
