/*
 * Tests which start date, attribute or status a task or project gets when it is moved into a box,
 * and which start and deadline are proposed for a task. A move has two steps: a value is computed
 * from the item and a box number without changing the item, and is then applied to it. The results
 * depend on three global settings, the fixed clock, the local time zone and whether Tomorrow is
 * hidden, which cleanup() resets after each row. Dates have to be built after the zone is set.
 */
#include "QuorvaTest.h"

#include "Project.h"
#include "QVDate.h"
#include "QVEnums.h"
#include "QVGlobalData.h"
#include "QVProposedDates.h"
#include "StartTimeValue.h"
#include "Task.h"

Q_DECLARE_METATYPE(QVDate)

namespace {

// The fields are read in the zone in force at the time of the call, so the same arguments give
// another instant after a change of zone.
QVDate local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute, second));
}

// Hands the cache a list with a single Tomorrow box, so no database is needed. Hiding Tomorrow
// moves the first scheduled day from two days ahead to one.
void setTomorrowHidden(bool hidden)
{
    QVGlobalData::sharedInstance().setLoadedBoxes(
        QList<QVGlobalData::LoadedBox>{{QVBoxTypeTomorrow, hidden, nullptr}});
}

// Dates in the tables are written as local fields of the test's zone, so that a row can name its
// zone first: {year, month, day, hour, minute}; an empty list is no date.
using Fields = QList<int>;

QVDate dateOf(const Fields &fields)
{
    // Must come before the conversion: value() returns 0 for a missing field, which is right for
    // the time, as {2024, 3, 14} is midnight, but an empty list would ask for month 0 and day 0.
    if (fields.isEmpty())
        return {};
    return local(fields.value(0), fields.value(1), fields.value(2), fields.value(3), fields.value(4), fields.value(5));
}

} // namespace

class TestQVStartTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        QuorvaTest::setLocalTimeZone("UTC");
        // Passing no list makes Tomorrow count as hidden, so a test that needs it shown has to say
        // so itself.
        QVGlobalData::sharedInstance().setLoadedBoxes(std::nullopt);
    }

    void taskPlacements_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Fields>("now");
        QTest::addColumn<bool>("allday");
        QTest::addColumn<Fields>("start");
        // Box numbers as the rows use them: 2 Inbox, 3 Today, 4 Tomorrow, 5 Next, 6 Scheduled, 7
        // Someday, 8 Waiting, 9 Completed.
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("tomorrowHidden");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<Fields>("placed");   // the task's start after the value is applied

        const QByteArray utc("UTC");
        const QByteArray berlin("Europe/Berlin");
        const Fields thu{2024, 3, 14, 10, 20};       // Thursday 14 March 2024, 10:20
        const Fields late{2024, 3, 14, 23, 30};
        const Fields yesterday815{2024, 3, 13, 8, 15};
        const Fields none;
        const int plan = QVTaskAttributePlan;

        // Without a time of its own a timed task gets the next full hour, so 10:20 becomes 11:00.
        // At 23:30 that hour would fall on the next day, so the next row expects 23:59 instead.
        QTest::newRow("Today, timed") << utc << thu << false << none << 3 << false << plan << Fields{2024, 3, 14, 11};
        QTest::newRow("Today, timed, at 23:30") << utc << late << false << none << 3 << false << plan << Fields{2024, 3, 14, 23, 59};
        // Moving to Today drops the old time of 08:15 and takes the next full hour, whereas the
        // Tomorrow and Scheduled rows keep it.
        QTest::newRow("Today, timed, with an earlier start") << utc << thu << false << yesterday815 << 3 << false << plan << Fields{2024, 3, 14, 11};
        // For an all-day task the placed start is cut to midnight, whatever time the old start
        // had.
        QTest::newRow("Today, all-day") << utc << thu << true << yesterday815 << 3 << false << plan << Fields{2024, 3, 14};
        QTest::newRow("Tomorrow, timed") << utc << thu << false << none << 4 << false << plan << Fields{2024, 3, 15, 11};
        QTest::newRow("Tomorrow, timed, at 23:30") << utc << late << false << none << 4 << false << plan << Fields{2024, 3, 15, 23, 59};
        QTest::newRow("Tomorrow, timed, keeps its time of day") << utc << thu << false << yesterday815 << 4 << false << plan << Fields{2024, 3, 15, 8, 15};
        QTest::newRow("Tomorrow, all-day") << utc << thu << true << yesterday815 << 4 << false << plan << Fields{2024, 3, 15};
        QTest::newRow("Scheduled, no start") << utc << thu << false << none << 6 << false << plan << Fields{2024, 3, 16, 11};
        // With Tomorrow hidden the first scheduled day is 15 March, and a task without a start
        // takes the current time as it is, 10:20, where the row above rounds up to 11:00.
        QTest::newRow("Scheduled, no start, Tomorrow hidden") << utc << thu << false << none << 6 << true << plan << Fields{2024, 3, 15, 10, 20};
        // A start already beyond the first scheduled day is kept whole. An earlier one moves to
        // that day with its time of day, so 13 March 08:15 becomes 16 March 08:15.
        QTest::newRow("Scheduled, a later start stays") << utc << thu << false << Fields{2024, 4, 10, 9} << 6 << false << plan << Fields{2024, 4, 10, 9};
        QTest::newRow("Scheduled, earlier start, time of day kept") << utc << thu << false << yesterday815 << 6 << false << plan << Fields{2024, 3, 16, 8, 15};
        QTest::newRow("Scheduled, earlier start, Tomorrow hidden") << utc << thu << false << yesterday815 << 6 << true << plan << Fields{2024, 3, 15, 8, 15};
        QTest::newRow("Scheduled, all-day") << utc << thu << true << yesterday815 << 6 << false << plan << Fields{2024, 3, 16};
        QTest::newRow("Scheduled, all-day, Tomorrow hidden") << utc << thu << true << none << 6 << true << plan << Fields{2024, 3, 15};
        QTest::newRow("Scheduled, all-day, later start stays") << utc << thu << true << Fields{2024, 3, 20} << 6 << false << plan << Fields{2024, 3, 20};
        // Moving into a box without dates sets the matching attribute and clears the start, also
        // when the start is today as in the Next row.
        QTest::newRow("Inbox") << utc << thu << false << yesterday815 << 2 << false << int(QVTaskAttributeInbox) << none;
        QTest::newRow("Next, all-day") << utc << thu << true << Fields{2024, 3, 14} << 5 << false << int(QVTaskAttributeNext) << none;
        QTest::newRow("Someday") << utc << thu << false << yesterday815 << 7 << false << int(QVTaskAttributeNoPlan) << none;
        QTest::newRow("Waiting") << utc << thu << false << yesterday815 << 8 << false << int(QVTaskAttributeWaiting) << none;
        // Completed is no placement: the attribute expected here is the one the test gave the
        // task, and the start stays as well.
        QTest::newRow("Completed changes nothing") << utc << thu << false << yesterday815 << 9 << false << int(QVTaskAttributeNext) << yesterday815;

        // Berlin: the clocks go back at 03:00 on Sunday 27 October 2024 and forward at 02:00 on
        // Sunday 31 March 2024. Scheduled starts two calendar days ahead at the task's own time.
        const Fields dayBeforeFallBack{2024, 10, 26, 10, 20};
        // Days have to be counted on the calendar. Adding 48 hours to 26 October 00:30 would give
        // 27 October 23:30, because the night between holds an extra hour.
        QTest::newRow("Scheduled across the fall-back night, 00:30") << berlin << dayBeforeFallBack << false << Fields{2024, 10, 25, 0, 30} << 6 << false << plan << Fields{2024, 10, 28, 0, 30};
        QTest::newRow("Scheduled across the fall-back night, 09:00") << berlin << dayBeforeFallBack << false << Fields{2024, 10, 25, 9} << 6 << false << plan << Fields{2024, 10, 28, 9};
        QTest::newRow("Scheduled across the fall-back night, no start") << berlin << dayBeforeFallBack << false << none << 6 << false << plan << Fields{2024, 10, 28, 11};
        QTest::newRow("Scheduled onto the fall-back day, Tomorrow hidden") << berlin << dayBeforeFallBack << false << Fields{2024, 10, 25, 0, 30} << 6 << true << plan << Fields{2024, 10, 27, 0, 30};
        // The time of day is set as a clock time too: 23 hours and 45 minutes after midnight of
        // this 25-hour day would be 22:45.
        QTest::newRow("Tomorrow onto the fall-back day") << berlin << dayBeforeFallBack << false << Fields{2024, 10, 25, 23, 45} << 4 << false << plan << Fields{2024, 10, 27, 23, 45};
        // The opposite case, a day of 23 hours: 48 hours after 30 March 00:30 would be 1 April
        // 01:30.
        QTest::newRow("Scheduled across the spring-forward night") << berlin << Fields{2024, 3, 30, 10, 20} << false << Fields{2024, 3, 29, 0, 30} << 6 << false << plan << Fields{2024, 4, 1, 0, 30};
    }

    void taskPlacements()
    {
        QFETCH(QByteArray, zone);
        QFETCH(Fields, now);
        QFETCH(bool, allday);
        QFETCH(Fields, start);
        QFETCH(int, box);
        QFETCH(bool, tomorrowHidden);
        QFETCH(int, attribute);
        QFETCH(Fields, placed);
        // The zone comes first because dateOf() reads the fields as local time; built earlier, the
        // fixed clock would stand at another instant in the Berlin rows.
        QuorvaTest::setLocalTimeZone(zone);
        QVDate::setFixedNow(dateOf(now));
        setTomorrowHidden(tomorrowHidden);

        Task task;
        task.setAllday(allday);
        // The task begins as Next, so rows that expect another attribute prove that applying the
        // value changed it.
        task.setAttribute(QVTaskAttributeNext);
        task.setStoredStartAt(dateOf(start));
        const QVDate originalStart = task.startAt();

        const StartTimeValue value = StartTimeValue::timeOfTask(task, box);
        QCOMPARE(value.allDay(), allday);
        QCOMPARE(value.attrORstatus(), qint64(attribute));
        QCOMPARE(task.startAt(), originalStart);              // the task itself is untouched
        QCOMPARE(task.attribute(), qint32(QVTaskAttributeNext));

        value.applyToTask(task);
        QCOMPARE(task.allday(), allday);
        QCOMPARE(task.attribute(), qint32(attribute));
        // Compared by description, which also serves the rows where both dates are absent and
        // shows readable dates on a failure.
        QCOMPARE(task.startAt().description(), dateOf(placed).description());
    }

    void valueOfATask()
    {
        // The 41 seconds are there to show which results take over the clock as it is and which
        // round it.
        QVDate::setFixedNow(local(2024, 3, 14, 10, 20, 41));
        Task task;
        task.setAllday(true);
        task.setAttribute(QVTaskAttributeWaiting);
        task.setStoredStartAt(local(2024, 3, 2, 7));
        // The task's own value is taken unchanged: 07:00 is kept although the task is all-day.
        const StartTimeValue own = StartTimeValue::timeValueOfTask(task);
        QVERIFY(own.allDay());
        QCOMPARE(own.date(), local(2024, 3, 2, 7));
        QCOMPARE(own.attrORstatus(), qint64(QVTaskAttributeWaiting));

        // Before it is applied an all-day value into Tomorrow still carries the proposed hour;
        // seconds never do.
        QCOMPARE(StartTimeValue::timeOfTask(task, 4).date(), local(2024, 3, 15, 11));
        setTomorrowHidden(true);
        // Scheduled differs from Tomorrow here: for an all-day task the value is at midnight
        // before it is applied.
        QCOMPARE(StartTimeValue::timeOfTask(task, 6).date(), local(2024, 3, 15));
        task.setAllday(false);
        // Now timed, the task keeps its 07:00 and moves from 2 March to the first scheduled day,
        // 15 March.
        QCOMPARE(StartTimeValue::timeOfTask(task, 6).date(), local(2024, 3, 15, 7));
        task.setStoredStartAt(QVDate());
        // Without a start the current time is carried over to the next day unrounded, seconds
        // included.
        QCOMPARE(StartTimeValue::timeOfTask(task, 6).date(), local(2024, 3, 15, 10, 20, 41));

        // Applying an all-day value moves an end before the new start only once, to the start's day.
        Task moved;
        moved.setAllday(true);
        moved.setStoredStartAt(local(2024, 3, 1));
        moved.setEndAt(local(2024, 3, 15));
        StartTimeValue value;
        value.setAllDay(true);
        // The hour is there to be cut off: the start becomes 16 March at midnight. The end on 15
        // March now lies before it and is moved to the same day.
        value.setDate(local(2024, 3, 16, 11));
        value.setAttrORstatus(QVTaskAttributePlan);
        value.applyToTask(moved);
        QCOMPARE(moved.startAt(), local(2024, 3, 16));
        QCOMPARE(moved.endAt(), local(2024, 3, 16));
        QCOMPARE(moved.attribute(), qint32(QVTaskAttributePlan));
    }

    void projectPlacements_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Fields>("now");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("status");
        QTest::addColumn<Fields>("placed");

        const QByteArray utc("UTC");
        const Fields thu{2024, 3, 14, 10, 20};
        const int active = QVProjectStatusActive;
        const int inactive = QVProjectStatusInactive;
        // The project starts active on 2 March at 07:00.
        QTest::newRow("Today") << utc << thu << 3 << active << Fields{2024, 3, 14};
        // Today and Next make the project active, while Tomorrow, Scheduled and Someday make it
        // inactive; Inbox and Waiting leave the status alone.
        QTest::newRow("Tomorrow") << utc << thu << 4 << inactive << Fields{2024, 3, 15};
        QTest::newRow("Next") << utc << thu << 5 << active << Fields{};
        // Tomorrow's visibility plays no part for projects. It counts as hidden after cleanup(),
        // yet Scheduled still means two days ahead, from 14 to 16 March, where a task would get 15
        // March.
        QTest::newRow("Scheduled") << utc << thu << 6 << inactive << Fields{2024, 3, 16};
        QTest::newRow("Someday") << utc << thu << 7 << inactive << Fields{};
        // The box has no placement for a project, but applying the value still makes it all-day,
        // so 07:00 on 2 March becomes midnight.
        QTest::newRow("Inbox: unchanged, the start cut to its day") << utc << thu << 2 << active << Fields{2024, 3, 2};
        QTest::newRow("Waiting: unchanged, the start cut to its day") << utc << thu << 8 << active << Fields{2024, 3, 2};
        QTest::newRow("Scheduled on the day before the fall-back night") << QByteArray("Europe/Berlin") << Fields{2024, 10, 26, 10, 20} << 6 << inactive << Fields{2024, 10, 28};
        // At 23:50 a plain 48 hours would cross the short night and land on 2 April at 00:50, one
        // day too far.
        QTest::newRow("Scheduled on the day before the spring-forward night") << QByteArray("Europe/Berlin") << Fields{2024, 3, 30, 23, 50} << 6 << inactive << Fields{2024, 4, 1};
    }

    void projectPlacements()
    {
        QFETCH(QByteArray, zone);
        QFETCH(Fields, now);
        QFETCH(int, box);
        QFETCH(int, status);
        QFETCH(Fields, placed);
        QuorvaTest::setLocalTimeZone(zone);
        QVDate::setFixedNow(dateOf(now));

        Project project;
        project.setStatus(QVProjectStatusActive);
        project.setStartAt(local(2024, 3, 2, 7));
        const StartTimeValue value = StartTimeValue::timeOfProject(project, box);
        // A project's value is all-day in each row, which is why the placed dates carry no time.
        QVERIFY(value.allDay());
        QCOMPARE(project.startAt(), local(2024, 3, 2, 7));
        value.applyToProject(project);
        QCOMPARE(project.status(), qint32(status));
        QCOMPARE(project.startAt().description(), dateOf(placed).description());
    }

    void proposedStarts_data()
    {
        QTest::addColumn<Fields>("now");
        QTest::addColumn<bool>("allday");
        QTest::addColumn<Fields>("start");
        QTest::addColumn<Fields>("proposedStart");
        QTest::addColumn<Fields>("proposedDeadline");

        const Fields none;
        // The proposed deadline is one hour after the proposed start, held at 23:59 of the same
        // day. At 22:05 the start is 23:00 and the deadline 23:59 rather than midnight; at 23:20
        // both are 23:59.
        QTest::newRow("no start, 14:20") << Fields{2024, 3, 14, 14, 20} << false << none << Fields{2024, 3, 14, 15} << Fields{2024, 3, 14, 16};
        QTest::newRow("no start, 23:20") << Fields{2024, 3, 14, 23, 20} << false << none << Fields{2024, 3, 14, 23, 59} << Fields{2024, 3, 14, 23, 59};
        QTest::newRow("no start, 21:40") << Fields{2024, 3, 14, 21, 40} << false << none << Fields{2024, 3, 14, 22} << Fields{2024, 3, 14, 23};
        QTest::newRow("no start, 22:05") << Fields{2024, 3, 14, 22, 5} << false << none << Fields{2024, 3, 14, 23} << Fields{2024, 3, 14, 23, 59};
        // A start on an earlier day moves to today with its time of day, even when that time has
        // passed: at 14:20 the proposal is 09:30. This differs from placing a task in Today, which
        // takes the next full hour.
        QTest::newRow("timed, yesterday 09:30") << Fields{2024, 3, 14, 14, 20} << false << Fields{2024, 3, 13, 9, 30} << Fields{2024, 3, 14, 9, 30} << Fields{2024, 3, 14, 10, 30};
        QTest::newRow("timed, tomorrow 23:15") << Fields{2024, 3, 14, 14, 20} << false << Fields{2024, 3, 15, 23, 15} << Fields{2024, 3, 15, 23, 15} << Fields{2024, 3, 15, 23, 59};
        QTest::newRow("timed, later today") << Fields{2024, 3, 14, 14, 20} << false << Fields{2024, 3, 14, 18, 10} << Fields{2024, 3, 14, 18, 10} << Fields{2024, 3, 14, 19, 10};
        QTest::newRow("timed, yesterday 23:40") << Fields{2024, 3, 14, 14, 20} << false << Fields{2024, 3, 13, 23, 40} << Fields{2024, 3, 14, 23, 40} << Fields{2024, 3, 14, 23, 59};
        // All-day tasks get the same day as start and deadline, without the added hour. A future
        // day is kept and a past or missing one becomes today.
        QTest::newRow("all-day, after tomorrow") << Fields{2024, 3, 14, 14, 20} << true << Fields{2024, 3, 16} << Fields{2024, 3, 16} << Fields{2024, 3, 16};
        QTest::newRow("all-day, yesterday") << Fields{2024, 3, 14, 14, 20} << true << Fields{2024, 3, 13} << Fields{2024, 3, 14} << Fields{2024, 3, 14};
        QTest::newRow("all-day, no start") << Fields{2024, 3, 14, 23, 20} << true << none << Fields{2024, 3, 14} << Fields{2024, 3, 14};
    }

    void proposedStarts()
    {
        QFETCH(Fields, now);
        QFETCH(bool, allday);
        QFETCH(Fields, start);
        QFETCH(Fields, proposedStart);
        QFETCH(Fields, proposedDeadline);
        QVDate::setFixedNow(dateOf(now));
        Task task;
        task.setAllday(allday);
        task.setStoredStartAt(dateOf(start));
        QCOMPARE(QVProposedDates::computeStartTime(task).description(), dateOf(proposedStart).description());
        // The deadline is worked out from the task's stored start, not from the proposal above, so
        // the two calls can be made in either order.
        QCOMPARE(QVProposedDates::computeDeadline(task).description(), dateOf(proposedDeadline).description());
    }

    // A timed task whose start is moved past its end gets the proposed deadline as its new end.
    void moveAdjustsTheDeadline()
    {
        QVDate::setFixedNow(local(2024, 3, 14, 14, 20));
        Task task;
        task.setAllday(false);
        task.setAttribute(QVTaskAttributePlan);
        task.setStoredStartAt(local(2024, 3, 20, 9, 45));
        // The end lies two days before the start. The start is still ahead of the clock, so the
        // proposal keeps 20 March 09:45 and the new end is one hour later, 10:45.
        task.setEndAt(local(2024, 3, 18, 12));
        task.adjustAfterMove();
        QCOMPARE(task.endAt(), local(2024, 3, 20, 10, 45));
    }
};

QUORVA_TEST_MAIN(TestQVStartTime)
#include "tst_QVStartTime.moc"
