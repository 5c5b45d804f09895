/*
 * Checks DailyReview and the TaskReviewInfo snapshots it carries. Reviews are written to their
 * JSON dictionary, read back and compared field by field, then compared again as whole
 * dictionaries. Other slots pin down the exact wire form, the identity and hash of a snapshot, and
 * what a snapshot takes over from a Task. The Berlin time zone is set once for all slots, while
 * the clock is fixed only in the slot that needs a certain day and is released after each test
 * run.
 */
#include "QuorvaTest.h"

#include "DailyReview.h"
#include "QVTypeChecked.h"
#include "Task.h"
#include "TaskReviewInfo.h"

#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

// QtTest stores column values in QVariant, which needs both pointer types registered as metatypes.
// The macro has to stand at global scope and before the first column that uses the type.
Q_DECLARE_METATYPE(DailyReviewPtr)
Q_DECLARE_METATYPE(TaskReviewInfoPtr)

namespace {

const QVDate kCreated = QVDate::fromTimeIntervalSince1970(1782907200.0);
// Ends in half a second on purpose: a wire form that dropped fractions of a second would not
// return an equal date.
const QVDate kLater = QVDate::fromTimeIntervalSince1970(1782910800.5);

// Fills just the two fields that make up a snapshot's identity. Everything else keeps its default,
// so a test can set the part it is about.
TaskReviewInfoPtr snapshot(const QString &uuid, const QString &repeatNo)
{
    auto info = std::make_shared<TaskReviewInfo>();
    info->setUuid(uuid);
    info->setRepeatNo(repeatNo);
    return info;
}

// A failed QCOMPARE returns from this helper, not from the slot that called it. The failure is
// still recorded, but the caller's loop goes on with the next snapshot.
void compareSnapshots(const TaskReviewInfo &actual, const TaskReviewInfo &expected)
{
    QCOMPARE(actual.uuid(), expected.uuid());
    QCOMPARE(actual.repeatNo(), expected.repeatNo());
    QCOMPARE(actual.completed(), expected.completed());
    QCOMPARE(actual.trashed(), expected.trashed());
    QCOMPARE(actual.archived(), expected.archived());
    QCOMPARE(actual.deleted(), expected.deleted());
    QCOMPARE(actual.spentTime(), expected.spentTime());
    QCOMPARE(actual.estimatedTime(), expected.estimatedTime());
    QCOMPARE(actual.deferred(), expected.deferred());
}

} // namespace

class TestDailyReview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }
    // Runs after every table row, including failed ones, so the day fixed by snapshotOfTask does
    // not carry over into the next test.
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    void wireRoundTrip_data()
    {
        QTest::addColumn<DailyReviewPtr>("review");
        auto full = std::make_shared<DailyReview>();
        full->setDate(QStringLiteral("20261231"));
        full->setRate(5);
        full->setNotes(QStringLiteral("Good day"));
        // The largest unsigned value shows that the serial number is not squeezed through a signed
        // type on its way out and back.
        full->setSerialNo(std::numeric_limits<quint64>::max());
        full->setCreated(kCreated);
        full->setUpdated(kLater);
        TaskReviewInfoPtr done = snapshot(QStringLiteral("T-1"), QStringLiteral("20261231"));
        // Completed gets a different time from the three others, so mixing it up with one of them
        // would be noticed.
        done->setCompleted(kCreated);
        done->setTrashed(kLater);
        done->setArchived(kLater);
        done->setDeleted(kLater);
        done->setSpentTime(45);
        done->setEstimatedTime(std::numeric_limits<qint64>::max());
        // The second snapshot covers what the first leaves out: no repeat number, the deferred
        // flag, no end times and a negative estimate, which must not be clipped to 0.
        TaskReviewInfoPtr putOff = snapshot(QStringLiteral("T-2"), QString());
        putOff->setDeferred(true);
        putOff->setEstimatedTime(-1);
        full->setTasksReviewInfo(QList<TaskReviewInfoPtr>{done, putOff});
        QTest::newRow("every field, two snapshots") << full;

        auto empty = std::make_shared<DailyReview>();
        empty->setDate(QStringLiteral("20260101"));
        // An empty list is not the same as no list. The review has to remember that a list was
        // set, although it holds nothing.
        empty->setTasksReviewInfo(QList<TaskReviewInfoPtr>());
        QTest::newRow("no snapshots") << empty;

        auto odd = std::make_shared<DailyReview>();
        // The date is an ordinary text to the model: quotes and semicolons in it must pass through
        // unchanged, with no check that it looks like a day.
        odd->setDate(QStringLiteral("2026'07\";--"));
        odd->setNotes(QStringLiteral("O'Brien \"said\"; drop table zdailyreview;-- 日本語 😀"));
        odd->setTasksReviewInfo(QList<TaskReviewInfoPtr>{snapshot(QStringLiteral("Zoë'1"), QStringLiteral(";--"))});
        QTest::newRow("quotes, ;-- and Unicode") << odd;
    }

    void wireRoundTrip()
    {
        QFETCH(DailyReviewPtr, review);
        const json dict = review->toDictionary();
        const DailyReviewPtr back = DailyReview::fromDictionary(dict);
        QVERIFY(back);
        QVERIFY(back->isDailyPerformance());
        QCOMPARE(back->date(), review->date());
        QCOMPARE(back->rate(), review->rate());
        QCOMPARE(back->notes(), review->notes());
        QCOMPARE(back->serialNo(), review->serialNo());
        QCOMPARE(back->created(), review->created());
        QCOMPARE(back->updated(), review->updated());
        // Every row sets a list, even an empty one, so it must still be there after reading. The
        // check also guards the dereference of the optional two lines down.
        QVERIFY(back->tasksReviewInfo().has_value());
        const QList<TaskReviewInfoPtr> expected = *review->tasksReviewInfo();
        const QList<TaskReviewInfoPtr> actual = *back->tasksReviewInfo();
        // Stops the slot when the sizes differ, so the loop below cannot index past the end of the
        // shorter list.
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            compareSnapshots(*actual.at(i), *expected.at(i));
        QCOMPARE(back->toDictionary(), dict);
        // The description must be the JSON text of the same dictionary and is parsed first, so
        // that key order and spacing play no part.
        QCOMPARE(json::parse(review->description().toStdString()), dict);
    }

    void wireForm()
    {
        DailyReview review;
        // The list has two empty states on the wire: null when it was never set, and [null] when
        // it was set but is empty. Writing both as null would lose the difference on reading.
        QVERIFY(review.toDictionary().at("task_review_info").is_null());   // no list at all
        QVERIFY(review.toDictionary().at("date").is_null());
        review.setTasksReviewInfo(QList<TaskReviewInfoPtr>());
        QCOMPARE(review.toDictionary().at("task_review_info"), json::parse("[null]"));

        // No "rate": 0, written back as 0; entries that are not dictionaries are skipped.
        const DailyReviewPtr read = DailyReview::fromDictionary(json::parse(
            R"({"date": "20261024", "task_review_info": [null, 3, "x", {"uuid": "T-1", "deferred": 1}]})"));
        QVERIFY(read);
        QCOMPARE(read->rate(), qint64(0));
        QCOMPARE(read->toDictionary().at("rate"), json(0));
        // Of the four entries, null, 3 and "x" are dropped and the dictionary remains, so the size
        // is 1. Its "deferred" is the number 1, which reads as true just as a JSON true would.
        QCOMPARE(read->tasksReviewInfo()->size(), 1);
        QVERIFY(read->tasksReviewInfo()->first()->deferred());

        const DailyReviewPtr nullList = DailyReview::fromDictionary(json::parse(R"({"date": "1", "task_review_info": [null]})"));
        // The lone null entry is skipped like any other non-dictionary, but the list itself counts
        // as set. This is how the [null] written for an empty list comes back as an empty list.
        QVERIFY(nullList->tasksReviewInfo().has_value());
        QVERIFY(nullList->tasksReviewInfo()->isEmpty());

        QVERIFY(!DailyReview::fromDictionary(json::object()));
        QVERIFY(!DailyReview::fromDictionary(json()));
    }

    void snapshotWireForm()
    {
        // Missing keys read as their defaults and are written in full.
        const TaskReviewInfoPtr info = TaskReviewInfo::fromDictionary(json::parse(R"({"completed": 0, "spent_time": 2.9})"));
        QVERIFY(info);
        QVERIFY(info->uuid().isNull());
        // On the wire 0 stands for no time, so it must not turn into a date in 1970. Writing gives
        // 0 again.
        QVERIFY(info->completed().isNull());
        // Fractions are cut off, not rounded: 2.9 becomes 2.
        QCOMPARE(info->spentTime(), qint64(2));
        QCOMPARE(info->estimatedTime(), qint64(0));
        QVERIFY(!info->deferred());
        const json dict = info->toDictionary();
        QCOMPARE(dict, json::parse(R"({"uuid": null, "repeat_no": null, "completed": 0, "trashed": 0, "archived": 0,
                                       "deleted": 0, "spent_time": 2, "estimated_time": 0, "deferred": false})"));
        QVERIFY(!TaskReviewInfo::fromDictionary(json::array()));
        // Unlike the review's description, this one is a plain list of name=value pairs, with
        // (null) for whatever is unset.
        QVERIFY(info->description().startsWith(QStringLiteral("uuid=(null),repeatNo=(null),completed=(null)")));
    }

    void snapshotIdentity_data()
    {
        QTest::addColumn<QString>("uuidA");
        QTest::addColumn<QString>("repeatA");
        QTest::addColumn<QString>("uuidB");
        QTest::addColumn<QString>("repeatB");
        QTest::addColumn<bool>("equal");
        // A repeat number that is null and one that is empty mean the same thing, so the two
        // snapshots are equal and must also share a hash.
        QTest::newRow("unset and empty repeat number") << "T" << QString() << "T" << "" << true;
        QTest::newRow("same instance") << "T" << "20261024" << "T" << "20261024" << true;
        QTest::newRow("two instances") << "T" << "20261024" << "T" << "20261025" << false;
        // Same uuid, yet not equal: a repeating task and one of its instances are told apart by
        // the repeat number alone.
        QTest::newRow("task and its instance") << "T" << "" << "T" << "20261024" << false;
        QTest::newRow("instance and its task") << "T" << "20261024" << "T" << QString() << false;
        QTest::newRow("other task") << "T" << "" << "U" << "" << false;
        // Two snapshots without a uuid are not equal even though all their fields agree, because
        // there is nothing to identify them by.
        QTest::newRow("two unset uuids") << QString() << QString() << QString() << QString() << false;
    }

    void snapshotIdentity()
    {
        QFETCH(QString, uuidA);
        QFETCH(QString, repeatA);
        QFETCH(QString, uuidB);
        QFETCH(QString, repeatB);
        QFETCH(bool, equal);
        const TaskReviewInfoPtr a = snapshot(uuidA, repeatA);
        const TaskReviewInfoPtr b = snapshot(uuidB, repeatB);
        // Equality is asked from both sides, since it must not depend on which snapshot is the
        // receiver.
        QCOMPARE(a->isEqual(*b), equal);
        QCOMPARE(b->isEqual(*a), equal);
        // Only equal snapshots are required to share a hash. Unequal ones may collide, so nothing
        // is asserted about them.
        if (equal)
            QCOMPARE(a->hash(), b->hash());
    }

    void snapshotOfTask_data()
    {
        QTest::addColumn<int>("startDay");        // day of October 2026; 0 for no start
        QTest::addColumn<bool>("completed");
        QTest::addColumn<quint64>("spent");
        QTest::addColumn<bool>("deferred");
        QTest::addColumn<qint64>("spentInSnapshot");
        // The clock stands at 24 October 2026, so day 24 is today and 25 tomorrow. The task has 30
        // spent, yet the snapshot shows 0, because time spent is taken over only from completed
        // tasks.
        QTest::newRow("open, still in Today") << 24 << false << quint64(30) << false << qint64(0);
        QTest::newRow("open, moved to Tomorrow") << 25 << false << quint64(0) << true << qint64(0);
        // An open task with no start is no longer in Today, so it counts as deferred just like one
        // moved to tomorrow.
        QTest::newRow("open, without start") << 0 << false << quint64(0) << true << qint64(0);
        // Completion outweighs the start day: the task starts tomorrow but is not deferred, and
        // its 30 spent are taken over.
        QTest::newRow("completed, in Tomorrow") << 25 << true << quint64(30) << false << qint64(30);
        QTest::newRow("completed today") << 24 << true << quint64(15) << false << qint64(15);
    }

    void snapshotOfTask()
    {
        QFETCH(int, startDay);
        QFETCH(bool, completed);
        QFETCH(quint64, spent);
        QFETCH(bool, deferred);
        QFETCH(qint64, spentInSnapshot);
        // The clock is fixed before the snapshot is taken, because whether a task is deferred
        // depends on what day it is.
        QVDate::setFixedNow(QVDate::dateInitWithYear(2026, 10, 24, 21, 0));

        Task task;
        task.setUuid(QStringLiteral("T-1"));
        task.setRepeatNo(QStringLiteral("20261024"));
        task.setStoredAttribute(QVTaskAttributePlan);
        // Day 0 means no start: the start stays unset and the attribute changes from Plan to Next.
        // Any other day is planned for 9:00.
        if (startDay)
            task.setStoredStartAt(QVDate::dateInitWithYear(2026, 10, startDay, 9, 0));
        else
            task.setStoredAttribute(QVTaskAttributeNext);
        if (completed)
            task.setCompleted(kCreated);
        task.setArchived(kLater);
        task.setSpentTime(spent);
        task.setEstimatedTime(60);

        const TaskReviewInfoPtr info = TaskReviewInfo::copyDataFromTask(task);
        QVERIFY(info);
        QCOMPARE(info->uuid(), task.uuid());
        QCOMPARE(info->repeatNo(), task.repeatNo());
        QCOMPARE(info->completed(), task.completed());
        // End times are carried over one by one: archived was set on the task and arrives, trashed
        // was not and stays null.
        QCOMPARE(info->archived(), kLater);
        QVERIFY(info->trashed().isNull());
        QCOMPARE(info->deferred(), deferred);
        QCOMPARE(info->spentTime(), spentInSnapshot);
        // The estimate of 60 is copied in every row, whether or not the task is completed, unlike
        // the time spent.
        QCOMPARE(info->estimatedTime(), qint64(60));
    }
};

QUORVA_TEST_MAIN(TestDailyReview)
#include "tst_DailyReview.moc"
