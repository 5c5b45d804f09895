/*
 * Checks the figures behind a day's review: planned work minutes, the day key, clock times read
 * from text, the list of tasks to review and the snapshots made from such a list. initTestCase
 * fixes the time zone and the clock and fills a fresh database; the later slots read that shared
 * state and add no tasks to it. Lists are compared by uuid, and the uuids double as readable task
 * names.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Context.h"
#include "DailyReview.h"
#include "QVDailyFigures.h"
#include "Project.h"
#include "QVGlobalData.h"
#include "QVLocalizedString.h"
#include "QVUserAccount.h"
#include "Task.h"
#include "TaskReviewInfo.h"

#include <functional>

using namespace DatabaseTest;

Q_DECLARE_METATYPE(QVDate)

namespace {

// Days of December 2026 in Berlin; "now" is Monday 14 December, 10:00.
QVDate dec(int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 12, day, hour, minute));
}

// Keeps the order of the list, so one comparison checks both which tasks are present and how they
// are sorted. Entries must not be null.
QStringList uuidsOf(const QList<TaskPtr> &tasks)
{
    QStringList uuids;
    for (const TaskPtr &task : tasks)
        uuids << task->uuid();
    return uuids;
}

// Writes into the shared current account, where the values stay until the next call. Passing all
// four each time keeps a row from inheriting hours from the row before.
void setWorkingHours(const QString &start, const QString &end, const QString &lunchStart, const QString &lunchEnd)
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    account.setWorkingStartTime(start);
    account.setWorkingEndTime(end);
    account.setLunchBreakStartTime(lunchStart);
    account.setLunchBreakEndTime(lunchEnd);
}

} // namespace

// initTestCase runs before the _data functions as well, so the zone and the clock are already set
// when the tables are built.
class TestQVDailyFigures : public QObject
{
    Q_OBJECT

    // Stores a task with its attribute and whatever `change` sets.
    static void add(const QString &uuid, QVTaskAttribute attribute, const std::function<void(Task &)> &change)
    {
        auto task = std::make_shared<Task>();
        task->setUuid(uuid);
        task->setTitle(uuid);
        // The created and updated times are the same for every task, so neither can decide the
        // order of a result.
        task->setCreated(dec(1));
        task->setUpdated(dec(1));
        change(*task);
        task->setStoredAttribute(attribute);
        // A failing QVERIFY returns from this helper only; the caller carries on, with the test
        // already marked as failed.
        QVERIFY(QVDatabase::current()->dbTask().save(task, true));
    }

    // Stores the Plan attribute even for tasks that belong in Today, because the start decides
    // that. With the clock on 14 December, starts on the 13th and 14th are in and one on the 15th
    // is out.
    static void addToday(const QString &uuid, const QVDate &start, bool allday, const QString &contextId = {})
    {
        add(uuid, QVTaskAttributePlan, [&](Task &t) {
            t.setAllday(allday);
            t.setStoredStartAt(start);
            t.setContextId(contextId);
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        // The clock stays here for the whole run. What counts as completed or sent today depends
        // on it, and so does the day given to a parsed clock time.
        QVDate::setFixedNow(dec(14, 10));
        QVERIFY(!openFreshDatabase().isEmpty());

        // Two contexts; the one listed second is placed first.
        for (const auto &[uuid, position] : {std::pair{QStringLiteral("C-B"), 20}, std::pair{QStringLiteral("C-A"), 10}}) {
            auto context = std::make_shared<Context>();
            context->setUuid(uuid);
            context->setTitle(uuid);
            context->setPosition(position);
            QVERIFY(QVDatabase::current()->dbContext().save(context, true));
        }
        QVGlobalData::sharedInstance().reloadContexts();

        // Both groups are stored latest first and include a task from the day before, so neither
        // insertion order nor a missing day limit could give the expected list.
        add(QStringLiteral("done-late"), QVTaskAttributePlan, [](Task &t) { t.setCompleted(dec(14, 9, 30)); });
        add(QStringLiteral("done-early"), QVTaskAttributePlan, [](Task &t) { t.setCompleted(dec(14, 8, 15)); });
        add(QStringLiteral("done-yesterday"), QVTaskAttributePlan, [](Task &t) { t.setCompleted(dec(13, 18)); });
        add(QStringLiteral("sent-late"), QVTaskAttributeWaiting, [](Task &t) { t.setSentAt(dec(14, 9, 45)); });
        add(QStringLiteral("sent-early"), QVTaskAttributeWaiting, [](Task &t) { t.setSentAt(dec(14, 8, 30)); });
        add(QStringLiteral("sent-yesterday"), QVTaskAttributeWaiting, [](Task &t) { t.setSentAt(dec(13, 8)); });

        addToday(QStringLiteral("evening"), dec(14, 19, 30), false);
        addToday(QStringLiteral("afternoon"), dec(14, 13), false);
        addToday(QStringLiteral("morning"), dec(14, 8), false);
        addToday(QStringLiteral("allday-no-context"), dec(14), true);
        addToday(QStringLiteral("allday-B"), dec(14), true, QStringLiteral("C-B"));
        addToday(QStringLiteral("allday-A"), dec(14), true, QStringLiteral("C-A"));
        // No context with this id is stored, so there is no position to find for it.
        addToday(QStringLiteral("allday-unknown-context"), dec(14), true, QStringLiteral("C-GONE"));
        addToday(QStringLiteral("overdue"), dec(13, 9), false);
        addToday(QStringLiteral("tomorrow"), dec(15, 9), false);   // not in Today
    }

    // The result is the working span less the lunch break: 09:00 to 18:00 is 540 minutes, less 60
    // gives 480; 08:30 to 17:00 is 510, less 45 gives 465. If one of the hours is missing or
    // unreadable the result is 0, so a day without a lunch break counts 0 and not 540.
    void durationOfDailyWork_data()
    {
        QTest::addColumn<QStringList>("hours");   // work start, work end, lunch start, lunch end
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("nine to six, lunch an hour")
            << QStringList{"09:00", "18:00", "12:00", "13:00"} << qint64(480);
        QTest::newRow("half hours") << QStringList{"08:30", "17:00", "12:30", "13:15"} << qint64(465);
        QTest::newRow("no lunch break") << QStringList{"09:00", "18:00", "", ""} << qint64(0);
        QTest::newRow("lunch end missing") << QStringList{"09:00", "18:00", "12:00", ""} << qint64(0);
        QTest::newRow("no working hours") << QStringList{"", "", "12:00", "13:00"} << qint64(0);
        QTest::newRow("unreadable end") << QStringList{"09:00", "six", "12:00", "13:00"} << qint64(0);
    }

    void durationOfDailyWork()
    {
        QFETCH(QStringList, hours);
        QFETCH(qint64, minutes);
        setWorkingHours(hours.at(0), hours.at(1), hours.at(2), hours.at(3));
        QCOMPARE(QVDailyFigures::durationOfDailyWork(), minutes);
    }

    void performanceDateString_data()
    {
        QTest::addColumn<QVDate>("date");
        QTest::addColumn<QString>("key");
        QTest::newRow("9 March") << QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 3, 9, 23, 59))
                                 << QStringLiteral("20260309");
        QTest::newRow("last day of a year") << QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 12, 31))
                                            << QStringLiteral("20261231");
        // 00:30 in Berlin on the 15th is 23:30 UTC on the 14th, so a key made from the UTC date
        // would read 20261214.
        QTest::newRow("local day, not UTC") << dec(15, 0, 30) << QStringLiteral("20261215");
        QTest::newRow("none") << QVDate() << QString();
    }

    void performanceDateString()
    {
        QFETCH(QVDate, date);
        QFETCH(QString, key);
        QCOMPARE(QVDailyFigures::performanceDateString(date), key);
        // QString treats null and empty as equal, so the comparison above can't tell them apart. A
        // null date has to give a null key.
        QCOMPARE(QVDailyFigures::performanceDateString(date).isNull(), key.isNull());
    }

    // Only an hour and a minute are accepted, and the result lies on the fixed today. Padding
    // isn't required: "9:5" becomes 14 December, 09:05.
    void dateFromStringWithHHmmFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVDate>("date");
        QTest::newRow("two digits each") << QStringLiteral("18:30") << dec(14, 18, 30);
        QTest::newRow("one digit each") << QStringLiteral("9:5") << dec(14, 9, 5);
        QTest::newRow("midnight") << QStringLiteral("00:00") << dec(14);
        QTest::newRow("with seconds") << QStringLiteral("09:30:00") << QVDate();
        QTest::newRow("no colon") << QStringLiteral("0930") << QVDate();
        QTest::newRow("empty") << QString() << QVDate();
    }

    void dateFromStringWithHHmmFormat()
    {
        QFETCH(QString, text);
        QFETCH(QVDate, date);
        QCOMPARE(QVDailyFigures::dateFromStringWithHHmmFormat(text), date);
    }

    // Completed today (earliest first), then Today as a project's list orders it, then sent today
    // (earliest first).
    void reviewingItems()
    {
        const QList<TaskPtr> items = QVDailyFigures::loadReviewingItemsAtToday();
        // Twelve of the fifteen stored tasks are expected; done-yesterday, sent-yesterday and
        // tomorrow fall outside the day.
        QCOMPARE(uuidsOf(items),
                 (QStringList{"done-early", "done-late",
                              // before today, all-day by context position (unknown last), morning,
                              // afternoon and evening by start
                              "overdue", "allday-A", "allday-B", "allday-no-context", "allday-unknown-context",
                              "morning", "afternoon", "evening", "sent-early", "sent-late"}));

        QHash<QString, TaskPtr> byUuid;
        for (const TaskPtr &task : items)
            byUuid.insert(task->uuid(), task);
        const QString today = QVLocalizedString("today");
        const QList<std::pair<QString, const char *>> subgroups = {
            {"overdue", "groupby_time_before_today"}, {"allday-A", "groupby_all_day"},
            {"morning", "groupby_morning"}, {"afternoon", "groupby_afternoon"}, {"evening", "groupby_afternoon"}};
        for (const auto &[uuid, key] : subgroups) {
            QCOMPARE(byUuid.value(uuid)->comparableGroupName(), today);
            QCOMPARE(byUuid.value(uuid)->comparableSubgroupName(), QVLocalizedString(key));
        }
        QCOMPARE(byUuid.value("allday-A")->contextPosition(), 10);
        QCOMPARE(byUuid.value("allday-B")->contextPosition(), 20);
        // Near the top of the range, so a task without a context sorts behind real positions such
        // as 10 and 20.
        QCOMPARE(byUuid.value("allday-no-context")->contextPosition(), std::numeric_limits<qint64>::max() - 1);
        QVERIFY(byUuid.value("done-early")->comparableGroupName().isNull());
    }

    // One snapshot per task; a project adds its source task while that is stored and the project
    // is open; anything else adds nothing.
    void performanceFromReviewingItems()
    {
        const auto project = [](const QString &fromTask, bool completed) {
            auto p = std::make_shared<Project>();
            p->setUuid(QStringLiteral("P-") + fromTask);
            p->setFromTask(fromTask);
            if (completed)
                p->setCompleted(dec(14, 9));
            return p;
        };
        const TaskPtr morning = QVDatabase::current()->dbTask().findById(QStringLiteral("morning"), {});
        QVERIFY(morning);
        // Three of these eight entries give a snapshot: the morning task, the overdue task through
        // its open project, and done-early. The other five drop out, in order, because the source
        // task isn't stored, the project is completed, it names no source task, the entry is a
        // context, or it is null.
        const QList<QVObjectPtr> items = {
            morning,
            project(QStringLiteral("overdue"), false),
            project(QStringLiteral("deleted-meanwhile"), false),
            project(QStringLiteral("evening"), true),
            project(QString(), false),
            std::make_shared<Context>(),
            nullptr,
            QVDatabase::current()->dbTask().findById(QStringLiteral("done-early"), {}),
        };

        const std::shared_ptr<DailyReview> review = QVDailyFigures::performanceFromReviewingItems(items, dec(14, 21));
        QVERIFY(review);
        QCOMPARE(review->date(), QStringLiteral("20261214"));
        QCOMPARE(review->rate(), 0);
        // The fallback to an empty list makes a review without snapshots fail the id comparison
        // instead of reading an unset optional.
        const QList<TaskReviewInfoPtr> snapshots = review->tasksReviewInfo().value_or(QList<TaskReviewInfoPtr>());
        QStringList snapshotIds;
        for (const TaskReviewInfoPtr &info : snapshots)
            snapshotIds << info->uuid();
        QCOMPARE(snapshotIds, (QStringList{"morning", "overdue", "done-early"}));
        // The id comparison returns on a mismatch, so index 2 exists here. The snapshot carries
        // the completion time of the stored task.
        QCOMPARE(snapshots.at(2)->completed(), dec(14, 8, 15));

        // Nothing to review still gives a review of the day, with no snapshots.
        const std::shared_ptr<DailyReview> empty = QVDailyFigures::performanceFromReviewingItems({}, dec(14));
        QCOMPARE(empty->date(), QStringLiteral("20261214"));
        // A list that is set but empty differs from no list, so both conditions are checked.
        QVERIFY(empty->tasksReviewInfo().has_value() && empty->tasksReviewInfo()->isEmpty());
    }
};

QUORVA_TEST_MAIN(TestQVDailyFigures)
#include "tst_QVDailyFigures.moc"
