/*
 * Exercises the rules that a Task applies when its fields change: identity of repeat instances,
 * the attribute a start brings with it, ends and reminders that follow the start, repeat rules and
 * their JSON column, and grouping by project, goal, tag and medium. The tests build tasks through
 * the small helpers in the unnamed namespace and read the results back through the public getters.
 * They share a Berlin time zone set once and a clock pinned before each test, so expected dates
 * are fixed wall-clock values. Several dates straddle the night the clocks go back, where adding
 * 24 hours and adding a calendar day give different answers.
 */
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"
#include "QVLog.h"

#include "LegacyRepeater.h"
#include "Media.h"
#include "QVEntityListConversion.h"
#include "QVStringHelpers.h"
#include "Reminder.h"
#include "RepeaterV4.h"
#include "Task.h"

// QTest::addColumn and QFETCH pass values through QVariant, which needs the type registered before
// the first data function uses it.
Q_DECLARE_METATYPE(QVDate)

namespace {

// Turns a wall-clock time into an absolute date using the current local zone, so it gives the
// intended result once initTestCase() has set Berlin. Don't call it from a static initialiser.
// With hour and minute left out it gives local midnight, the form used here for all-day dates.
QVDate local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d, h, mi));
}

// Each reminder gets a fresh uuid, which lets a test tell a copied reminder from the one it was
// copied from. The time may be an invalid date: the repeat-instance test builds such a reminder
// and then doesn't attach it.
ReminderPtr reminderAt(const QVDate &time, bool relative)
{
    ReminderPtr reminder = Reminder::initWithDefault();
    reminder->setUuid(createUUID());
    reminder->setTime(time);
    if (relative)
        reminder->setRelativeReminder();
    else
        reminder->setAbsoluteReminder();
    return reminder;
}

// Builds one of two monthly forms: by day of month, with the date filled in, or by week, with a
// null date plus a week and a day. Passing a null date and no week gives a rule with neither,
// which the log test below relies on.
LegacyRepeaterPtr monthlyRule(const QString &date, const QString &week = QString())
{
    auto rule = std::make_shared<LegacyRepeater>();
    rule->setMode(QVStrRepeaterModeMonthly);
    rule->setCycle(1);
    rule->setDate(date);
    rule->setReptWeek(week);
    // The test is for null, not for empty: a week of QString("") would also set the day.
    if (!week.isNull())
        rule->setDay(QStringLiteral("1"));
    return rule;
}

LegacyRepeaterPtr dailyRule()
{
    auto rule = std::make_shared<LegacyRepeater>();
    rule->setMode(QVStrRepeaterModeDaily);
    rule->setCycle(1);
    return rule;
}

// Sets just the two fields that identity depends on and passes them on untouched, so the null or
// empty form chosen by the caller reaches the Task setters.
TaskPtr identified(const QString &uuid, const QString &repeatNo)
{
    auto task = std::make_shared<Task>();
    task->setUuid(uuid);
    task->setRepeatNo(repeatNo);
    return task;
}

} // namespace

// Qt Test calls initTestCase() once, then for each test its _data function, and init() and
// cleanup() around every row. The data functions therefore run without the pinned clock and must
// spell out their dates in full.
class TestTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Berlin, on the Saturday before the clocks go back (25 October 2026).
    void initTestCase()
    {
        // The zone has to be in place before the first local() call, since every expected date is
        // computed from it.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QuorvaTest::restartLog();
    }
    void cleanupTestCase() { UnInitQuorvaLog(); }
    // Pins now to noon on 24 October before every row, so "today" means that day. A test that
    // needs another time replaces the pin itself, as alldaySwitch() does.
    void init() { QVDate::setFixedNow(local(2026, 10, 24, 12, 0)); }
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    // Later tests lean on these defaults: a new task is all-day, so timed cases first call
    // setAllday(false), and it sits in the inbox, so a first start turns it into a planned one.
    void newTaskDefaults()
    {
        Task task;
        QVERIFY(task.isTask());
        QCOMPARE(task.attribute(), qint32(QVTaskAttributeInbox));
        QVERIFY(task.allday());
        QVERIFY(!task.now());
        QCOMPARE(task.priority(), qint64(0));
        QCOMPARE(task.estimatedTime(), quint64(0));
        QVERIFY(task.repeatNo().isNull());
        QVERIFY(!task.hasRepeater());
        QVERIFY(!task.hasReminders());
        QVERIFY(task.isEditable());
        // With no start, the value used for comparison is the distant future, so an undated task
        // counts as later than one with an ordinary start.
        QCOMPARE(task.comparableStartAt(), QVDate::distantFuture());
    }

    void identity_data()
    {
        QTest::addColumn<QString>("uuidA");
        QTest::addColumn<QString>("repeatA");
        QTest::addColumn<QString>("uuidB");
        QTest::addColumn<QString>("repeatB");
        QTest::addColumn<bool>("equal");
        // A default QString is null while QString("") is empty but not null. The first row checks
        // that both mean the master task and not a separate instance.
        const QString none;
        const QString u = QStringLiteral("U1");
        QTest::newRow("none and empty repeat number: both the master") << u << none << u << QString("") << true;
        QTest::newRow("same instance") << u << QString("20240105") << u << QString("20240105") << true;
        QTest::newRow("master and instance") << u << none << u << QString("20240105") << false;
        QTest::newRow("two instances") << u << QString("20240105") << u << QString("20240106") << false;
        QTest::newRow("other uuid") << u << none << QString("U2") << none << false;
        // Two tasks without a uuid are different even though all their identity fields match; a
        // missing uuid is no identity.
        QTest::newRow("no uuids") << none << none << none << none << false;
    }
    void identity()
    {
        QFETCH(QString, uuidA);
        QFETCH(QString, repeatA);
        QFETCH(QString, uuidB);
        QFETCH(QString, repeatB);
        QFETCH(bool, equal);
        const TaskPtr a = identified(uuidA, repeatA);
        const TaskPtr b = identified(uuidB, repeatB);
        // The second check swaps the operands and uses the other method, so the two must agree
        // with each other and give the same answer in both directions.
        QCOMPARE(a->isEqual(b.get()), equal);
        QCOMPARE(b->isMatchObj(a.get()), equal);
        // Equal tasks must share a hash, or hashed containers would miss them. Unequal tasks may
        // collide, so nothing is required of them.
        if (equal)
            QCOMPARE(a->hash(), b->hash());
        // A task equals itself even in the row without uuids, where a second task with the same
        // empty fields does not.
        QVERIFY(a->isEqual(a.get()));
        QVERIFY(!a->isEqual(nullptr));
    }

    // The represented id is the plain uuid for a master and uuid, underscore, repeat number for an
    // instance. The repeat number is the local day written as year, month and day, so 5 January
    // 2024 at 23:30 gives 20240105 and the time of day is dropped.
    void representedIdAndRepeatNumber()
    {
        QCOMPARE(identified("U1", QString())->representedId(), QStringLiteral("U1"));
        QCOMPARE(identified("U1", QString(""))->representedId(), QStringLiteral("U1"));
        QCOMPARE(identified("U1", "20240105")->representedId(), QStringLiteral("U1_20240105"));
        QVERIFY(identified("U1", "20240105")->isRepeatInstance());
        QVERIFY(!identified("U1", "")->isRepeatInstance());
        QCOMPARE(Task::getRepeatNo(local(2024, 1, 5, 23, 30)), QStringLiteral("20240105"));
    }

    // The change to planned depends on two things: the task had no start before, and its attribute
    // is inbox, next or someday. Waiting survives a first start, and a task that already had a
    // start keeps its attribute when the start changes.
    void startMakesAnUndatedTaskPlanned_data()
    {
        QTest::addColumn<qint32>("attribute");
        QTest::addColumn<bool>("hadStart");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("inbox") << qint32(QVTaskAttributeInbox) << false << qint32(QVTaskAttributePlan);
        QTest::newRow("next") << qint32(QVTaskAttributeNext) << false << qint32(QVTaskAttributePlan);
        QTest::newRow("someday") << qint32(QVTaskAttributeNoPlan) << false << qint32(QVTaskAttributePlan);
        QTest::newRow("waiting stays") << qint32(QVTaskAttributeWaiting) << false << qint32(QVTaskAttributeWaiting);
        QTest::newRow("a changed start leaves next alone") << qint32(QVTaskAttributeNext) << true
                                                           << qint32(QVTaskAttributeNext);
    }
    void startMakesAnUndatedTaskPlanned()
    {
        QFETCH(qint32, attribute);
        QFETCH(bool, hadStart);
        QFETCH(qint32, expected);
        Task task;
        // The earlier start goes in before the attribute, so the attribute under test is the last
        // thing written ahead of the setStartAt() call being checked.
        if (hadStart)
            task.setStoredStartAt(local(2026, 10, 20));
        task.setAttribute(attribute);
        task.setStartAt(local(2026, 10, 30));
        QCOMPARE(task.attribute(), expected);
    }

    // A start that passes the end pushes the end along. A timed task gets an end one hour after
    // the new start, so 10:00 gives 11:00 in place of 09:00; an all-day task gets an end on the
    // start day itself.
    void endBeforeNewStartMoves()
    {
        Task timed;
        timed.setAllday(false);
        timed.setEndAt(local(2026, 10, 24, 9, 0));
        timed.setStartAt(local(2026, 10, 24, 10, 0));
        QCOMPARE(timed.endAt(), local(2026, 10, 24, 11, 0));

        Task allday;
        allday.setEndAt(local(2026, 10, 23));
        allday.setStartAt(local(2026, 10, 24));
        QCOMPARE(allday.endAt(), local(2026, 10, 24));
    }

    // Relative reminders move with the start and absolute ones stay where they are. The reminder
    // at 08:45 for a 09:00 start on the 24th must become 08:45 on the 26th, while the one on 22
    // October at 07:00 is left alone.
    void remindersFollowTheStart()
    {
        Task task;
        task.setAllday(false);
        task.setStartAt(local(2026, 10, 24, 9, 0));
        const ReminderPtr relative = reminderAt(local(2026, 10, 24, 8, 45), true);
        const ReminderPtr absolute = reminderAt(local(2026, 10, 22, 7, 0), false);
        task.setReminders({relative, absolute});

        // Over the night the clocks go back: the offset of 15 minutes is kept.
        task.setStartAt(local(2026, 10, 26, 9, 0));
        QCOMPARE(task.reminders().size(), 2);
        QCOMPARE(task.reminders().at(0)->time(), local(2026, 10, 26, 8, 45));
        QCOMPARE(task.reminders().at(1)->time(), local(2026, 10, 22, 7, 0));
        // The JSON column has to be rewritten along with the reminder objects, otherwise the
        // stored reminders would still hold the old time.
        QCOMPARE(remindersFromJsonString(task.remindersJson()).at(0)->time(), local(2026, 10, 26, 8, 45));
        // The latest reminder is now the moved one, 26 October, so the maximum must be worked out
        // from the shifted times.
        QCOMPARE(task.maxReminderTime(), local(2026, 10, 26, 8, 45));

        // "A day before" stays at the same wall-clock time the day before, whichever day the
        // start moves to.
        Task dayBefore;
        dayBefore.setAllday(false);
        dayBefore.setStartAt(local(2026, 10, 20, 9, 0));
        dayBefore.setReminders({reminderAt(local(2026, 10, 19, 9, 0), true)});
        // From 09:00 on the 24th to 09:00 on the 25th is 25 hours, because the clocks go back in
        // between. Keeping a fixed distance of 24 hours would put the reminder at 10:00.
        dayBefore.setStartAt(local(2026, 10, 25, 9, 0));
        QCOMPARE(dayBefore.reminders().at(0)->time().description(), local(2026, 10, 24, 9, 0).description());

        // Without a start only the absolute one remains.
        task.setStartAt(QVDate());
        QCOMPARE(task.reminders().size(), 1);
        QVERIFY(task.reminders().at(0)->isAbsolute());
    }

    // An absolute reminder names one moment and can't serve a series. Setting a rule removes those
    // already present, and setReminders() on a repeating task filters out new ones, so the order
    // of the two calls makes no difference.
    void aRuleDropsAbsoluteReminders()
    {
        Task task;
        task.setStartAt(local(2026, 10, 24));
        task.setReminders({reminderAt(local(2026, 10, 23, 8, 0), true), reminderAt(local(2026, 10, 22, 7, 0), false)});
        task.setRepeater(dailyRule()->toNewRepeater());
        QCOMPARE(task.reminders().size(), 1);
        QVERIFY(task.reminders().at(0)->isRelative());
        QVERIFY(task.legacyRepeater()->isDaily());
        QVERIFY(!task.repeaterJson().isEmpty());
        QVERIFY(task.hasRepeater());

        task.setReminders({reminderAt(local(2026, 10, 22, 7, 0), false)});
        QVERIFY(!task.hasReminders());
        // When the filter leaves nothing, the column becomes null and not an empty JSON list.
        QVERIFY(task.remindersJson().isNull());
    }

    // Unlike setRepeater(), setLegacyRepeater() leaves absolute reminders in place by itself. The
    // clean-up hangs on addSelfObservers(), which must be called before the rule is set for the
    // change to be noticed.
    void selfObservationClearsAbsoluteRemindersOfANewRule()
    {
        Task unobserved;
        unobserved.setStartAt(local(2026, 10, 24));
        unobserved.setReminders({reminderAt(local(2026, 10, 22, 7, 0), false)});
        unobserved.setLegacyRepeater(dailyRule());
        QCOMPARE(unobserved.reminders().size(), 1);

        Task observed;
        observed.setStartAt(local(2026, 10, 24));
        observed.setReminders({reminderAt(local(2026, 10, 22, 7, 0), false)});
        observed.addSelfObservers();
        observed.setLegacyRepeater(dailyRule());
        QVERIFY(observed.reminders().isEmpty());
        QVERIFY(observed.repeater());
        // Clearing the old form of the rule must also clear the current form and its JSON column,
        // or the task would still count as repeating.
        observed.setLegacyRepeater({});
        QVERIFY(!observed.repeater());
        QVERIFY(observed.repeaterJson().isNull());
    }

    // The stored 30 is kept but reads as 0 until the task has a completion date, so a caller can't
    // use the getter to check what was stored on an open task.
    void spentTimeCountsOnlyWhenCompleted()
    {
        Task task;
        task.setSpentTime(30);
        QCOMPARE(task.spentTime(), quint64(0));
        task.setCompleted(QVDate::now());
        QCOMPARE(task.spentTime(), quint64(30));
    }

    // An id that matches no known project is still kept and still moves the task from inbox to
    // next. The task has no project title and doesn't count as being in a project, yet
    // isProjectActive() holds, so an unresolved project isn't taken for an inactive one.
    void unknownProjectKeepsItsIdAndFilesAnInboxTask()
    {
        Task task;
        task.setProjectId(QStringLiteral("P-UNKNOWN"));
        QCOMPARE(task.projectId(), QStringLiteral("P-UNKNOWN"));
        QVERIFY(task.projectTitle().isNull());
        QVERIFY(task.isProjectActive());
        QCOMPARE(task.attribute(), qint32(QVTaskAttributeNext));
        QVERIFY(!task.isInProject());

        task.setProject(nullptr);
        QVERIFY(task.projectId().isNull());
        // An empty id is turned into null, so a null check is enough to find a task without a
        // project.
        task.setProjectId(QString(""));
        QVERIFY(task.projectId().isNull());
    }

    void alldaySwitch_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<QVDate>("end");
        // The next full hour after 23:15 would fall on the following day, so the start stops at
        // 23:59 of its own day. The end is capped the same way on its own day.
        QTest::newRow("23:15") << 23 << 15 << local(2024, 3, 1, 23, 59) << local(2024, 3, 2, 23, 59);
        // The plain case: 21:40 rounds up to 22:00 for the start, and the end takes the hour after
        // that, 23:00, while each keeps its own day.
        QTest::newRow("21:40") << 21 << 40 << local(2024, 3, 1, 22, 0) << local(2024, 3, 2, 23, 0);
        // Only the end hits the cap here: the start rounds up to 23:00, and one hour later would
        // be midnight, so the end becomes 23:59.
        QTest::newRow("22:05") << 22 << 5 << local(2024, 3, 1, 23, 0) << local(2024, 3, 2, 23, 59);
    }
    void alldaySwitch()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QVDate, start);
        QFETCH(QVDate, end);
        QVDate::setFixedNow(local(2024, 3, 1, hour, minute));
        Task task;
        task.setStartAt(local(2024, 3, 1));
        task.setEndAt(local(2024, 3, 2));
        task.setAllday(false);
        // The update looks at the flag as it stands now, so setAllday() has to come first.
        // Switching back further down drops the times to midnight, which restores the original
        // dates because the days never changed.
        task.updateTimeAfterAlldaySwitched();
        QCOMPARE(task.startAt(), start);
        QCOMPARE(task.endAt(), end);

        task.setAllday(true);
        task.updateTimeAfterAlldaySwitched();
        QCOMPARE(task.startAt(), local(2024, 3, 1));
        QCOMPARE(task.endAt(), local(2024, 3, 2));
    }

    // A day of month past what the start's month has becomes the last day (-1), never 0 or a
    // positive day; other days count from the end.
    void fixMonthlyRepeaterDateValue_data()
    {
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");
        // April has 30 days, so 31 doesn't exist there. Counting from the end would give 31 - 30 -
        // 1 = 0, which is no valid day, hence the fixed -1.
        QTest::newRow("31 in April") << local(2026, 4, 10) << "31" << "-1";
        QTest::newRow("30 in February") << local(2026, 2, 10) << "30" << "-1";
        QTest::newRow("29 in a February of 28 days") << local(2026, 2, 10) << "29" << "-1";
        QTest::newRow("29 in a February of 29 days") << local(2024, 2, 10) << "29" << "-1";
        QTest::newRow("31 in May") << local(2026, 5, 10) << "31" << "-1";
        // The count from the end is day minus month length minus 1: 30 - 31 - 1 = -2, the last day
        // but one. The same day number in a 30-day month would give -1.
        QTest::newRow("30 in May") << local(2026, 5, 10) << "30" << "-2";
        QTest::newRow("29 in May") << local(2026, 5, 10) << "29" << "-3";
        QTest::newRow("29 in April") << local(2026, 4, 10) << "29" << "-2";
        // Every month has a 28th, so this day needs no rewriting and stays positive.
        QTest::newRow("28 stays") << local(2026, 4, 10) << "28" << "28";
        QTest::newRow("already from the end") << local(2026, 4, 10) << "-1" << "-1";
    }
    void fixMonthlyRepeaterDateValue()
    {
        QFETCH(QVDate, start);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        Task task;
        // The start decides which month's length is used, so it must be set before the fix runs.
        task.setStartAt(start);
        task.setLegacyRepeater(monthlyRule(date));
        task.fixMonthlyRepeaterDateValue();
        QCOMPARE(task.legacyRepeater()->date(), expected);
        // The current form and its column follow.
        const RepeaterV4Ptr stored = RepeaterV4::fromJsonString(task.repeaterJson());
        QVERIFY(stored);
        QCOMPARE(stored->toLegacyRepater()->date(), expected);
        QCOMPARE(task.repeater()->toLegacyRepater()->date(), expected);
    }

    void fixMonthlyLeavesOtherRulesAlone()
    {
        // Taken before the calls below, so the log checks look at text written during this test.
        QuorvaTest::LogMark mark;
        // A rule by week has no date to convert. It must come through unchanged and without the
        // complaint that the last case provokes.
        Task byWeek;
        byWeek.setStartAt(local(2026, 4, 10));
        byWeek.setLegacyRepeater(monthlyRule(QString(), QStringLiteral("2")));
        byWeek.fixMonthlyRepeaterDateValue();
        QCOMPARE(byWeek.legacyRepeater()->reptWeek(), QStringLiteral("2"));
        QVERIFY(!mark.newText().contains(QStringLiteral("should has a reptWeek")));

        Task undated;
        // Without a start there is no month to measure 31 against, so the value stays as it is.
        undated.setLegacyRepeater(monthlyRule(QStringLiteral("31")));
        undated.fixMonthlyRepeaterDateValue();
        QCOMPARE(undated.legacyRepeater()->date(), QStringLiteral("31"));

        Task broken;
        broken.setStartAt(local(2026, 4, 10));
        auto rule = monthlyRule(QString());
        // monthlyRule() skips the day when no week is given, so it is set by hand. The rule then
        // has a day but neither date nor week, which the fix reports in the log. The check matches
        // the message word for word, so the two texts must change together.
        rule->setDay(QStringLiteral("1"));
        broken.setLegacyRepeater(rule);
        broken.fixMonthlyRepeaterDateValue();
        QVERIFY(mark.newText().contains(QStringLiteral("A monthly repeater should has a reptWeek while date not present")));
    }

    // The instance is the template moved by calendar days: start, deadline and reminder keep
    // their wall-clock times over the night the clocks go back (Sunday 25 October 2026).
    void convertToRepeatInstanceKeepsTimeOfDayAndOffsets_data()
    {
        QTest::addColumn<bool>("allday");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<QVDate>("end");
        QTest::addColumn<QVDate>("reminder");
        QTest::addColumn<QVDate>("day");
        QTest::addColumn<QVDate>("instanceStart");
        QTest::addColumn<QVDate>("instanceEnd");
        QTest::addColumn<QVDate>("instanceReminder");
        QTest::newRow("a week later") << false << local(2026, 10, 20, 9, 0) << local(2026, 10, 20, 10, 30)
                                      << local(2026, 10, 20, 8, 45) << local(2026, 10, 27) << local(2026, 10, 27, 9, 0)
                                      << local(2026, 10, 27, 10, 30) << local(2026, 10, 27, 8, 45);
        // The start moves five days, from the 20th to the 25th, and so does the reminder, from the
        // 19th to the 24th. It stays at 09:00 although 25 hours now separate it from the start.
        // The missing deadline must stay missing.
        QTest::newRow("a day before, on the day of the change")
            << false << local(2026, 10, 20, 9, 0) << QVDate() << local(2026, 10, 19, 9, 0) << local(2026, 10, 25)
            << local(2026, 10, 25, 9, 0) << QVDate() << local(2026, 10, 24, 9, 0);
        // All dates move six days and stay at midnight. Taking 24 hours off midnight on the 26th
        // would give 01:00 on the 25th, because that day has 25 hours.
        QTest::newRow("all-day, reminded the day before, the day after the change")
            << true << local(2026, 10, 20) << local(2026, 10, 20) << local(2026, 10, 19) << local(2026, 10, 26)
            << local(2026, 10, 26) << local(2026, 10, 26) << local(2026, 10, 25);
        QTest::newRow("all-day Saturday due Monday")
            << true << local(2026, 10, 17) << local(2026, 10, 19) << QVDate() << local(2026, 10, 24)
            << local(2026, 10, 24) << local(2026, 10, 26) << QVDate();
        // The template runs ten hours, from 22:00 to 08:00. The instance spans the clock change
        // and lasts eleven, since it is the wall-clock deadline that is kept and not the duration.
        QTest::newRow("overnight deadline")
            << false << local(2026, 10, 20, 22, 0) << local(2026, 10, 21, 8, 0) << QVDate() << local(2026, 10, 24)
            << local(2026, 10, 24, 22, 0) << local(2026, 10, 25, 8, 0) << QVDate();
    }

    void convertToRepeatInstanceKeepsTimeOfDayAndOffsets()
    {
        QFETCH(bool, allday);
        QFETCH(QVDate, start);
        QFETCH(QVDate, end);
        QFETCH(QVDate, reminder);
        QFETCH(QVDate, day);
        QFETCH(QVDate, instanceStart);
        QFETCH(QVDate, instanceEnd);
        QFETCH(QVDate, instanceReminder);
        Task task;
        task.setUuid(QStringLiteral("T1"));
        task.setAllday(allday);
        // Given a value here so that the null check after the conversion shows it was cleared.
        task.setUpdated(QVDate::now());
        task.setStartAt(start);
        task.setEndAt(end);
        const ReminderPtr templateReminder = reminderAt(reminder, true);
        if (reminder.isValid())
            task.setReminders({templateReminder});
        task.setLegacyRepeater(dailyRule());

        const QString repeatNo = Task::getRepeatNo(day);
        task.convertToRepeateInstanceWithRepeatNo(repeatNo, day);
        QCOMPARE(task.repeatNo(), repeatNo);
        QVERIFY(!task.legacyRepeater());
        QVERIFY(!task.repeater());
        QVERIFY(task.repeaterJson().isNull());
        QVERIFY(task.updated().isNull());
        QCOMPARE(task.startAt().description(), instanceStart.description());
        QCOMPARE(task.endAt().description(), instanceEnd.description());
        QCOMPARE(task.reminders().size(), reminder.isValid() ? 1 : 0);
        if (reminder.isValid()) {
            QCOMPARE(task.reminders().at(0)->time().description(), instanceReminder.description());
            // The instance owns a copy with its own uuid. Sharing the template's reminder would
            // shift the template's time along with the instance's.
            QVERIFY(task.reminders().at(0)->uuid() != templateReminder->uuid());
            QCOMPARE(templateReminder->time(), reminder);   // the template's is untouched
        }

        // The conversion requires a repeat rule. On a task without one it must not assign a repeat
        // number, or an ordinary task would turn into an instance of nothing.
        Task plain;
        plain.setStartAt(start);
        plain.convertToRepeateInstanceWithRepeatNo(repeatNo, day);
        QVERIFY(plain.repeatNo().isNull());
    }

    void adjustAfterMove()
    {
        Task inbox;
        inbox.setProjectId(QStringLiteral("P1"));
        // Set after the project id, because giving an inbox task a project turns it into a next
        // task.
        inbox.setAttribute(QVTaskAttributeInbox);
        inbox.setEndAt(local(2026, 10, 24, 8, 0));
        inbox.adjustAfterMove();
        QVERIFY(inbox.projectId().isNull());
        QVERIFY(inbox.endAt().isNull());

        // setStartAt() moves an early end by itself, so the end is written last to leave the wrong
        // order in place. adjustAfterMove() then lifts the end from the 28th to the start day, the
        // 30th.
        Task allday;
        allday.setStartAt(local(2026, 10, 30));
        allday.setEndAt(local(2026, 10, 28));
        allday.setStoredStartAt(local(2026, 10, 30));
        allday.setEndAt(local(2026, 10, 28));
        allday.adjustAfterMove();
        QCOMPARE(allday.endAt(), local(2026, 10, 30));

        // A timed task gets an end one hour after its start, here 14:20 plus an hour, with the
        // minutes kept and no rounding.
        Task timed;
        timed.setAllday(false);
        timed.setStoredStartAt(local(2026, 10, 30, 14, 20));
        timed.setEndAt(local(2026, 10, 30, 9, 0));
        timed.adjustAfterMove();
        QCOMPARE(timed.endAt(), local(2026, 10, 30, 15, 20));
    }

    // Marking an undated task as now also plans it for today, at midnight and not at the pinned
    // noon. A task with a start keeps both its date and its attribute and just gains the flag.
    void doItNow()
    {
        Task undated;
        undated.setAttribute(QVTaskAttributeNext);
        undated.addToQuorvaNow();
        QVERIFY(undated.now());
        QCOMPARE(undated.startAt(), local(2026, 10, 24));
        QCOMPARE(undated.attribute(), qint32(QVTaskAttributePlan));

        Task dated;
        dated.setStoredStartAt(local(2026, 10, 30));
        dated.setAttribute(QVTaskAttributeWaiting);
        dated.addToQuorvaNow();
        QCOMPARE(dated.startAt(), local(2026, 10, 30));
        QCOMPARE(dated.attribute(), qint32(QVTaskAttributeWaiting));
        dated.removeFromQuorvaNow();
        QVERIFY(!dated.now());
    }

    void haveTag()
    {
        Task untagged;
        Task tagged;
        tagged.setTags({QStringLiteral("home"), QStringLiteral("phone")});
        // An empty string and the text <null> both ask for tasks without tags, so they match the
        // untagged task and not the tagged one. Otherwise one shared tag is enough, and an empty
        // list matches nothing, not even an untagged task.
        QVERIFY(untagged.haveTag({QString("")}));
        QVERIFY(untagged.haveTag({QStringLiteral("<null>")}));
        QVERIFY(!tagged.haveTag({QString("")}));
        QVERIFY(tagged.haveTag({QStringLiteral("work"), QStringLiteral("phone")}));
        QVERIFY(!tagged.haveTag({QStringLiteral("work")}));
        QVERIFY(!untagged.haveTag({}));
    }

    void goalNeedsIdAndName()
    {
        QuorvaTest::LogMark mark;
        Task task;
        // An id alone doesn't place the task in a goal; it leaves a log entry about the empty
        // name. Setting the title is what completes the pair.
        task.setGoalId(QStringLiteral("G1"));
        QVERIFY(!task.isInGoal());
        QVERIFY(mark.newText().contains(QStringLiteral("but empty goal name")));
        task.setGoalTitle(QStringLiteral("Health"));
        QVERIFY(task.isInGoal());
    }

    void linkedNotes()
    {
        auto first = std::make_shared<Media>(QVMediaTypeEvernote);
        first->setUuid(QStringLiteral("N1"));
        auto second = std::make_shared<Media>(QVMediaTypeEvernote);
        second->setUuid(QStringLiteral("N2"));
        auto sameAsFirst = std::make_shared<Media>(QVMediaTypeEvernote);
        sameAsFirst->setUuid(QStringLiteral("N1"));
        Task task;
        task.setMedias({first, second});
        QCOMPARE(task.mediasWithType(QVMediaTypeEvernote).size(), 2);
        // The none type is not a wildcard: it returns an empty list although two media are
        // attached.
        QVERIFY(task.mediasWithType(QVMediaTypeNone).isEmpty());
        // Removal goes by uuid and not by pointer: this object was never added, but it carries N1
        // and so takes out the first medium.
        task.removeMedia(sameAsFirst);
        QCOMPARE(task.medias().size(), 1);
        QCOMPARE(task.medias().at(0)->uuid(), QStringLiteral("N2"));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it for
// the test slots to be known and linked.
QUORVA_TEST_MAIN(TestTask)
#include "tst_Task.moc"
