/*
 * Checks the mapping between a task and the boxes that list it, in both directions. One pair of
 * tests derives the box from completion, trash, attribute, start and rule; the other places a task
 * into a box and reads back the attribute and start it was given. Further tests cover the daily
 * plan, the user's setting that hides the Tomorrow box, and contexts, goals and projects that
 * claim tasks by uuid. The clock is pinned to the day before a 25-hour day, so day limits must be
 * found by calendar and not by adding hours. The loaded box list is shared through a singleton,
 * and the test that fills it also clears it.
 */
#include "QuorvaTest.h"

#include "Box.h"
#include "DailyPlanBox.h"
#include "LegacyRepeater.h"
#include "QVBizTask.h"
#include "QVGlobalData.h"
#include "Task.h"

namespace {

// Depends on the zone chosen in initTestCase(); without a time it returns local midnight, where a
// calendar day begins.
QVDate local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d, h, mi));
}

// Now: Saturday 24 October 2026, 12:00 in Berlin. The clocks go back in the night to Sunday, so
// tomorrow has 25 hours.
QVDate fixedNow() { return local(2026, 10, 24, 12, 0); }

// The data rows carry this as an int, so the type needs no metatype registration of its own.
enum State { Open, Completed, Trashed, CompletedAndTrashed };

std::shared_ptr<Box> boxOfType(QVBoxType type)
{
    auto box = std::make_shared<Box>();
    box->setType(type);
    return box;
}

struct Owner : QVObject
{
    enum Kind { Context, Goal, Project, Other } kind = Other;
    bool isContext() const override { return kind == Context; }
    bool isGoal() const override { return kind == Goal; }
    bool isProject() const override { return kind == Project; }
};

} // namespace

Q_DECLARE_METATYPE(QVDate)

class TestTaskBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }
    // Runs before each row, after the data function. That is why the rows call local() or
    // fixedNow() and don't ask for the current date.
    void init() { QVDate::setFixedNow(fixedNow()); }
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    void boxOfTask_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<qint32>("attribute");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<bool>("repeating");
        QTest::addColumn<quint32>("boxShown");    // Tomorrow box shown
        QTest::addColumn<quint32>("boxHidden");   // Tomorrow box hidden

        const qint32 plan = QVTaskAttributePlan;
        const QVDate none;
        // The rows follow the order of precedence: trash wins over completion, completion over the
        // start, and both over the attribute. The start and the Tomorrow setting matter just for
        // open planned tasks.
        QTest::newRow("trashed and completed") << int(CompletedAndTrashed) << plan << local(2026, 10, 24) << false
                                               << quint32(QVBoxTypeTrash) << quint32(QVBoxTypeTrash);
        QTest::newRow("completed, starting today") << int(Completed) << plan << local(2026, 10, 24) << false
                                                   << quint32(QVBoxTypeCompleted) << quint32(QVBoxTypeCompleted);
        QTest::newRow("trashed inbox") << int(Trashed) << qint32(QVTaskAttributeInbox) << none << false
                                       << quint32(QVBoxTypeTrash) << quint32(QVBoxTypeTrash);
        // A start doesn't take a task out of the inbox, since the attribute decides before the
        // date is looked at.
        QTest::newRow("inbox") << int(Open) << qint32(QVTaskAttributeInbox) << local(2026, 10, 30) << false
                               << quint32(QVBoxTypeInbox) << quint32(QVBoxTypeInbox);
        QTest::newRow("next") << int(Open) << qint32(QVTaskAttributeNext) << none << false << quint32(QVBoxTypeNext)
                              << quint32(QVBoxTypeNext);
        QTest::newRow("someday with a start") << int(Open) << qint32(QVTaskAttributeNoPlan) << local(2026, 10, 25)
                                              << false << quint32(QVBoxTypeSomeday) << quint32(QVBoxTypeSomeday);
        QTest::newRow("waiting") << int(Open) << qint32(QVTaskAttributeWaiting) << local(2026, 10, 24) << false
                                 << quint32(QVBoxTypeWaiting) << quint32(QVBoxTypeWaiting);
        // Neither attribute 0 nor the unknown value 9 leads to a box. The start of today in this
        // row must not act as a fallback to Today.
        QTest::newRow("attribute 0") << int(Open) << qint32(QVTaskAttributeNone) << local(2026, 10, 24) << false
                                     << quint32(QVBoxTypeNone) << quint32(QVBoxTypeNone);
        QTest::newRow("attribute 9") << int(Open) << qint32(9) << none << false << quint32(QVBoxTypeNone)
                                     << quint32(QVBoxTypeNone);
        // A planned task with no start would otherwise show up nowhere, so it counts as due today,
        // as does one whose start has passed.
        QTest::newRow("plan without start") << int(Open) << plan << none << false << quint32(QVBoxTypeToday)
                                            << quint32(QVBoxTypeToday);
        QTest::newRow("plan yesterday") << int(Open) << plan << local(2026, 10, 23, 9, 0) << false
                                        << quint32(QVBoxTypeToday) << quint32(QVBoxTypeToday);
        QTest::newRow("plan today late") << int(Open) << plan << local(2026, 10, 24, 23, 59) << false
                                         << quint32(QVBoxTypeToday) << quint32(QVBoxTypeToday);
        // Midnight is the first moment of tomorrow, so the limit belongs to the later day. With
        // the Tomorrow box hidden, the same task falls through to Scheduled.
        QTest::newRow("plan tomorrow 00:00") << int(Open) << plan << local(2026, 10, 25) << false
                                             << quint32(QVBoxTypeTomorrow) << quint32(QVBoxTypeScheduled);
        // 24 hours after midnight on the 25th the clock shows 23:00, because the day has 25 hours.
        // A limit found by adding 24 hours would push 23:30 into the day after.
        QTest::newRow("plan tomorrow 23:30, the long day") << int(Open) << plan << local(2026, 10, 25, 23, 30) << false
                                                           << quint32(QVBoxTypeTomorrow) << quint32(QVBoxTypeScheduled);
        QTest::newRow("plan in two days") << int(Open) << plan << local(2026, 10, 26) << false
                                          << quint32(QVBoxTypeScheduled) << quint32(QVBoxTypeScheduled);
        // A rule sends the task to Scheduled even though it starts today, where the same task
        // without a rule would be in Today.
        QTest::newRow("plan with a rule, starting today") << int(Open) << plan << local(2026, 10, 24) << true
                                                          << quint32(QVBoxTypeScheduled) << quint32(QVBoxTypeScheduled);
    }
    void boxOfTask()
    {
        QFETCH(int, state);
        QFETCH(qint32, attribute);
        QFETCH(QVDate, start);
        QFETCH(bool, repeating);
        QFETCH(quint32, boxShown);
        QFETCH(quint32, boxHidden);

        Task task;
        // The stored setters are used so that each row's start and attribute stand side by side as
        // given. setStartAt() would turn an undated inbox, next or someday task into a planned one
        // and spoil those rows.
        task.setStoredStartAt(start);
        task.setStoredAttribute(attribute);
        if (repeating) {
            auto rule = std::make_shared<LegacyRepeater>();
            rule->setMode(QVStrRepeaterModeDaily);
            rule->setCycle(1);
            task.setLegacyRepeater(rule);
        }
        if (state == Completed || state == CompletedAndTrashed)
            task.setCompleted(fixedNow());
        if (state == Trashed || state == CompletedAndTrashed)
            task.setTrashed(fixedNow());
        // Hidden, archived and deleted play no part.
        task.setHidden(fixedNow());
        task.setArchived(fixedNow());

        QCOMPARE(quint32(task.getBoxType(false)), boxShown);
        QCOMPARE(quint32(task.getBoxType(true)), boxHidden);
        // Membership must agree with getBoxType(), with one exception: a result of none means no
        // box, so even asking for the none type answers false.
        QCOMPARE(task.isBelongToBoxType(QVBoxType(boxShown), false), boxShown != QVBoxTypeNone);
        QVERIFY(!task.isBelongToBoxType(QVBoxTypeNone, false));
    }

    void placingIntoABox_data()
    {
        QTest::addColumn<QVDate>("now");
        QTest::addColumn<quint32>("box");
        QTest::addColumn<bool>("tomorrowHidden");
        QTest::addColumn<qint32>("attribute");
        QTest::addColumn<QVDate>("start");   // none: the start stays as it was

        const QVDate kept;
        // No clock change lies near this date, so these rows show the ordinary result next to the
        // ones with a 25-hour tomorrow.
        const QVDate march10 = local(2026, 3, 10, 15, 0);
        // The start becomes midnight of today and not the pinned noon, and it replaces the later
        // start the task had before.
        QTest::newRow("today") << fixedNow() << quint32(QVBoxTypeToday) << false << qint32(QVTaskAttributePlan)
                               << local(2026, 10, 24);
        QTest::newRow("tomorrow") << fixedNow() << quint32(QVBoxTypeTomorrow) << false << qint32(QVTaskAttributePlan)
                                  << local(2026, 10, 25);
        // The day after tomorrow is a calendar day, even when tomorrow has 25 hours.
        QTest::newRow("scheduled before the clocks go back") << fixedNow() << quint32(QVBoxTypeScheduled) << false
                                                             << qint32(QVTaskAttributePlan) << local(2026, 10, 26);
        // Scheduled begins at the first day that no other box covers. With Tomorrow shown that is
        // the 26th; with it hidden, tomorrow itself belongs to Scheduled, so the 25th is used.
        QTest::newRow("scheduled, tomorrow hidden") << fixedNow() << quint32(QVBoxTypeScheduled) << true
                                                    << qint32(QVTaskAttributePlan) << local(2026, 10, 25);
        QTest::newRow("scheduled on 10 March") << march10 << quint32(QVBoxTypeScheduled) << false
                                               << qint32(QVTaskAttributePlan) << local(2026, 3, 12);
        QTest::newRow("scheduled on 10 March, tomorrow hidden") << march10 << quint32(QVBoxTypeScheduled) << true
                                                                << qint32(QVTaskAttributePlan) << local(2026, 3, 11);
        // The boxes without dates change the attribute and leave the start alone, so a later
        // return to a planned state still finds the old date.
        QTest::newRow("next") << fixedNow() << quint32(QVBoxTypeNext) << false << qint32(QVTaskAttributeNext) << kept;
        QTest::newRow("someday") << fixedNow() << quint32(QVBoxTypeSomeday) << false << qint32(QVTaskAttributeNoPlan)
                                 << kept;
        QTest::newRow("waiting") << fixedNow() << quint32(QVBoxTypeWaiting) << false << qint32(QVTaskAttributeWaiting)
                                 << kept;
        QTest::newRow("inbox") << fixedNow() << quint32(QVBoxTypeInbox) << false << qint32(QVTaskAttributeInbox) << kept;
        // Placing into Completed or Trash gives the inbox attribute and does not complete or trash
        // the task; the null checks in the test confirm that setting those dates is left to the
        // caller.
        QTest::newRow("completed") << fixedNow() << quint32(QVBoxTypeCompleted) << false << qint32(QVTaskAttributeInbox)
                                   << kept;
        QTest::newRow("trash") << fixedNow() << quint32(QVBoxTypeTrash) << false << qint32(QVTaskAttributeInbox) << kept;
        // A box type that says nothing about attribute or start must leave the task exactly as it
        // was, here someday.
        QTest::newRow("projects: nothing") << fixedNow() << quint32(QVBoxTypeProjects) << false
                                           << qint32(QVTaskAttributeNoPlan) << kept;
    }
    void placingIntoABox()
    {
        QFETCH(QVDate, now);
        QFETCH(quint32, box);
        QFETCH(bool, tomorrowHidden);
        QFETCH(qint32, attribute);
        QFETCH(QVDate, start);
        // Replaces the pin from init() and must come before the placement, which works out its
        // dates from now.
        QVDate::setFixedNow(now);

        // A someday task with a start far ahead.
        const QVDate oldStart = local(2026, 12, 1);
        Task task;
        task.setStoredStartAt(oldStart);
        task.setStoredAttribute(QVTaskAttributeNoPlan);
        task.setAttributeAndStartWithBoxType(QVBoxType(box), tomorrowHidden);
        QCOMPARE(task.attribute(), attribute);
        // An invalid date in the row stands for "unchanged", so the comparison falls back to the
        // start given above.
        QCOMPARE(task.startAt(), start.isValid() ? start : oldStart);
        QVERIFY(task.completed().isNull());
        QVERIFY(task.trashed().isNull());
        // For these seven boxes the trip must close: a task placed in a box has to report that
        // same box under the same Tomorrow setting. Completed, Trash and Projects are left out
        // because placement alone doesn't put a task there.
        if (box == QVBoxTypeToday || box == QVBoxTypeTomorrow || box == QVBoxTypeScheduled || box == QVBoxTypeNext
            || box == QVBoxTypeSomeday || box == QVBoxTypeWaiting || box == QVBoxTypeInbox)
            QCOMPARE(quint32(task.getBoxType(tomorrowHidden)), box);
    }

    void dailyPlanClaimsTodayAndNext()
    {
        Task today;
        // A new task is in the inbox, and its first start makes it planned. Without that change
        // neither this task nor the one for tomorrow would be sorted by date.
        today.setStartAt(local(2026, 10, 24));
        Task next;
        next.setStoredAttribute(QVTaskAttributeNext);
        Task tomorrow;
        tomorrow.setStartAt(local(2026, 10, 25));
        QCOMPARE(quint32(tomorrow.getBoxType(false)), quint32(QVBoxTypeTomorrow));

        // Hiding the Tomorrow box moves tomorrow's task to Scheduled, not into the daily plan, so
        // the answers are the same for both settings.
        for (bool hidden : {false, true}) {
            QVERIFY(today.isBelongToDailyPlan(hidden));
            QVERIFY(next.isBelongToDailyPlan(hidden));
            QVERIFY(!tomorrow.isBelongToDailyPlan(hidden));
        }
        const DailyPlanBox plan;
        QVERIFY(today.isBelongTo(&plan));
        QVERIFY(!tomorrow.isBelongTo(&plan));
    }

    // The user's Tomorrow setting comes from the loaded box list; a box claims the tasks of its
    // own type.
    void tomorrowSettingOfTheUser()
    {
        const auto tomorrowBox = boxOfType(QVBoxTypeTomorrow);
        const auto scheduledBox = boxOfType(QVBoxTypeScheduled);
        // Replaces the whole list and reuses the same Tomorrow and Scheduled objects, so the
        // checks below ask the same boxes before and after the setting changes.
        auto load = [&](bool tomorrowHidden) {
            QVGlobalData::sharedInstance().setLoadedBoxes(QList<QVGlobalData::LoadedBox>{
                {QVBoxTypeToday, false, boxOfType(QVBoxTypeToday)},
                {QVBoxTypeTomorrow, tomorrowHidden, tomorrowBox},
                {QVBoxTypeScheduled, false, scheduledBox}});
        };

        auto task = std::make_shared<Task>();
        // Late on the 25-hour day, so the path through the global setting is also tested against a
        // limit of 24 hours.
        task->setStartAt(local(2026, 10, 25, 23, 30));
        load(false);
        QCOMPARE(quint32(QVBizTask::getTaskBoxType(task)), quint32(QVBoxTypeTomorrow));
        QVERIFY(task->isBelongTo(tomorrowBox.get()));
        QVERIFY(!task->isBelongTo(scheduledBox.get()));
        load(true);
        // Nothing on the task has changed; the box follows from the setting at the time of the
        // question, so a result must not be kept across a change of the list.
        QCOMPARE(quint32(QVBizTask::getTaskBoxType(task)), quint32(QVBoxTypeScheduled));
        QVERIFY(!task->isBelongTo(tomorrowBox.get()));
        QVERIFY(task->isBelongTo(scheduledBox.get()));
        QCOMPARE(quint32(QVBizTask::getTaskBoxType(nullptr)), quint32(QVBoxTypeNone));

        Task placed;
        // Without the second argument the placement takes the Tomorrow setting from the loaded
        // list. It is still hidden here, so Scheduled starts on the 25th; after load(false) the
        // same call gives the 26th.
        placed.setAttributeAndStartWithBoxType(QVBoxTypeScheduled);
        QCOMPARE(placed.startAt(), local(2026, 10, 25));
        load(false);
        placed.setAttributeAndStartWithBoxType(QVBoxTypeScheduled);
        QCOMPARE(placed.startAt(), local(2026, 10, 26));

        // A box outside the loaded list claims by its type too; a box of no type claims nothing.
        QVERIFY(task->isBelongTo(boxOfType(QVBoxTypeTomorrow).get()));
        QVERIFY(!task->isBelongTo(boxOfType(QVBoxTypeNone).get()));
        // The list lives in a shared instance and would carry over into the tests that follow.
        QVGlobalData::sharedInstance().setLoadedBoxes(std::nullopt);
    }

    void ownersClaimByTheirUuid()
    {
        Owner context;
        context.kind = Owner::Context;
        context.setUuid(QStringLiteral("C1"));
        Owner goal;
        goal.kind = Owner::Goal;
        goal.setUuid(QStringLiteral("G1"));
        Owner project;
        project.kind = Owner::Project;
        project.setUuid(QStringLiteral("P1"));
        Owner other;
        // Has the same uuid as the context but no kind. It must not claim the task, which shows
        // that the kind selects the id to compare and a matching uuid alone is not enough.
        other.setUuid(QStringLiteral("C1"));

        Task task;
        // Asked before any id is set, so a task without a context isn't claimed by one that has a
        // uuid.
        QVERIFY(!task.isBelongTo(&context));
        task.setContextId(QStringLiteral("C1"));
        task.setGoalId(QStringLiteral("G1"));
        task.setProjectId(QStringLiteral("P1"));
        QVERIFY(task.isBelongTo(&context));
        QVERIFY(task.isBelongTo(&goal));
        QVERIFY(task.isBelongTo(&project));
        QVERIFY(!task.isBelongTo(&other));
        QVERIFY(!task.isBelongTo(nullptr));

        // Both ids are empty and so would compare equal. An empty id means no owner, otherwise a
        // context without a uuid would collect all tasks that have no context.
        Owner emptyContext;
        emptyContext.kind = Owner::Context;
        emptyContext.setUuid(QString(""));
        Task noContext;
        noContext.setContextId(QString(""));
        QVERIFY(!noContext.isBelongTo(&emptyContext));
    }
};

// The class with Q_OBJECT sits in this .cpp file, so the moc output is included below it, after
// the full definition.
QUORVA_TEST_MAIN(TestTaskBox)
#include "tst_TaskBox.moc"
