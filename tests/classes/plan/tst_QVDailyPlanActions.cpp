// The daily plan's Today button across the clock changes in Berlin (29 March and 25 October 2026): the
// start comes to today, the deadline moves by calendar days and keeps its wall-clock time.
#include "QuorvaTest.h"

#include "QVDailyPlanActions.h"
#include "Task.h"

#include <QDateTime>

namespace {

// Runs the Today button's action on tasks built from fixed instants and compares what the task
// then holds, written out in Berlin time. Dates go in through at() with their own UTC offset, so
// they mean the same instant in any zone, and come out through local(), which depends on the zone
// set once in initTestCase. Each row fixes the clock before the action, and cleanup hands back a
// null date afterwards.
QVDate at(const char *isoWithOffset)
{
    return QVDate::fromDateTime(QDateTime::fromString(QString::fromLatin1(isoWithOffset), Qt::ISODate));
}

QString local(const QVDate &date)
{
    return date.isNull() ? QStringLiteral("none")
                         : date.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

class TestQVDailyPlanActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    void todayButton_data()
    {
        QTest::addColumn<QVDate>("now");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<bool>("allday");
        QTest::addColumn<QVDate>("deadline");
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("newDeadline");
        QTest::addColumn<int>("attribute");
        // Monday 30 March, the day after the clock went forward.
        const QVDate monday = at("2026-03-30T10:00:00+02:00");
        // Three calendar days forward: 27 to 30 March, so the deadline goes from 28 to 31 March.
        // Adding 72 hours instead would give 19:00, as one of those days has 23 hours.
        QTest::newRow("timed, three days ago, across the change")
            << monday << at("2026-03-27T14:30:00+01:00") << false << at("2026-03-28T18:00:00+01:00")
            << "2026-03-30 14:30" << "2026-03-31 18:00" << int(QVTaskAttributePlan);
        // Seven days back. The two local midnights lie 167 hours apart, so moving the deadline by
        // elapsed time would give 10:00, not 09:00.
        QTest::newRow("all day, next week, deadline pulled back across the change")
            << at("2026-03-27T10:00:00+01:00") << at("2026-04-03T00:00:00+02:00") << true
            << at("2026-04-10T09:00:00+02:00") << "2026-03-27 00:00" << "2026-04-03 09:00" << int(QVTaskAttributePlan);
        // The reverse case: adding 72 hours to the deadline would give 17:00.
        QTest::newRow("timed, across the autumn change")
            << at("2026-10-26T10:00:00+01:00") << at("2026-10-23T14:30:00+02:00") << false
            << at("2026-10-24T18:00:00+02:00") << "2026-10-26 14:30" << "2026-10-27 18:00" << int(QVTaskAttributePlan);
        QTest::newRow("starts today: leaves for Next")
            << monday << at("2026-03-30T09:00:00+02:00") << false << QVDate() << "none" << "none"
            << int(QVTaskAttributeNext);
        QTest::newRow("no dates: all day today") << monday << QVDate() << false << QVDate() << "2026-03-30 00:00"
                                                 << "none" << int(QVTaskAttributePlan);
    }
    void todayButton()
    {
        QFETCH(QVDate, now);
        QFETCH(QVDate, start);
        QFETCH(bool, allday);
        QFETCH(QVDate, deadline);
        QFETCH(QString, newStart);
        QFETCH(QString, newDeadline);
        QFETCH(int, attribute);
        QVDate::setFixedNow(now);
        Task task;
        // A task without a start begins as a Next task, the others as plan tasks.
        task.setAttribute(start.isNull() ? QVTaskAttributeNext : QVTaskAttributePlan);
        task.setAllday(allday);
        task.setStartAt(start);
        task.setEndAt(deadline);
        QVDailyPlanActions::toggleToday(task);
        QCOMPARE(local(task.startAt()), newStart);
        QCOMPARE(local(task.endAt()), newDeadline);
        QCOMPARE(task.attribute(), attribute);
        // The row without dates is left out, as it goes in with allday false and is meant to
        // become all day.
        if (!start.isNull() && attribute == QVTaskAttributePlan)
            QCOMPARE(task.allday(), allday);
    }

    void priorityCycles()
    {
        qint32 priority = 2;
        // Four steps must lead back to 2, and 3 wraps to 0.
        for (int i = 0; i < 4; ++i)
            priority = QVDailyPlanActions::nextPriority(priority);
        QCOMPARE(priority, 2);
        QCOMPARE(QVDailyPlanActions::nextPriority(3), 0);
    }
};

QUORVA_TEST_MAIN(TestQVDailyPlanActions)
#include "tst_QVDailyPlanActions.moc"
