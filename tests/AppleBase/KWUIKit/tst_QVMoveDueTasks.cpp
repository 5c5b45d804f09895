/*
 * Tests the daily move of due tasks into Today and the time stamp kept for an empty Inbox. The
 * tests run on a fixed clock that they push forward by hand, so a new day starts when
 * setFixedNow() says so. init() gives each test a fresh database and reset settings; store() fills
 * in tasks, and updates() reads the operation log to see which ones were written. The date of the
 * last check and the Inbox stamp live in the settings property list, not in the database.
 */
#include "../Database/DatabaseTestFixture.h"

#include "QVDBTask.h"
#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVUtils.h"
#include "Task.h"

using namespace DatabaseTest;

namespace {

QVDate local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

} // namespace

// The once-a-day move of due tasks into Today, and the Inbox-empty stamp.
class TestQVMoveDueTasks : public QObject
{
    Q_OBJECT

    QString m_path;

    // The uuid doubles as the title, so a test names a task once and can compare plain uuids
    // later.
    void store(const QString &uuid, qint32 attribute, const QVDate &deadline, const QString &state = QString())
    {
        auto task = std::make_shared<Task>();
        task->setUuid(uuid);
        task->setTitle(uuid);
        task->setStoredAttribute(attribute);
        if (attribute == QVTaskAttributePlan)
            task->setStoredStartAt(local(2026, 12, 14, 7));
        task->setEndAt(deadline);
        if (state == "completed")
            task->setCompleted(local(2026, 12, 13));
        if (state == "trashed")
            task->setTrashed(local(2026, 12, 13));
        QVERIFY(QVDatabase::current()->dbTask().save(task, false));
    }

    QStringList updates() const
    {
        // Sorted by primary key, the rows come back in the order they were written. The tests rely
        // on the saves made by store() adding no row of this type.
        return queryPlain(m_path, QStringLiteral("select zitemid from ZOperationLogs where zoptype = 100 order by z_pk"));
    }

private Q_SLOTS:
    void init()
    {
        // The time of day matters: 10:30 lies after the 08:00 deadlines used below and before the
        // one at 23:59.
        QVDate::setFixedNow(local(2026, 12, 14, 10, 30));
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        // A check date left over from an earlier test would make the first move of the day look
        // already done.
        QVPropertyList::sharedInstanceReset();
    }

    void cleanup()
    {
        // The fixed time must not outlive the test that set it.
        QVDate::setFixedNow(QVDate());
        QVPropertyList::sharedInstanceReset();
    }

    void movesExactlyTheDueOpenTasksOncePerDay()
    {
        store("inbox-due", QVTaskAttributeInbox, local(2026, 12, 14, 8));
        store("next-overdue", QVTaskAttributeNext, local(2026, 12, 12, 17));
        // Not yet due at 10:30, but it moves all the same: the limit is the end of the day, not
        // the current time.
        store("someday-due-tonight", QVTaskAttributeNoPlan, local(2026, 12, 14, 23, 59));
        // Midnight already belongs to the next day, so this one stays until the run on the 15th.
        store("inbox-due-tomorrow", QVTaskAttributeInbox, local(2026, 12, 15, 0));
        store("next-undated", QVTaskAttributeNext, QVDate());
        // The last two states and the Waiting list keep a task where it is, though its deadline
        // has passed.
        store("inbox-completed", QVTaskAttributeInbox, local(2026, 12, 14, 8), "completed");
        store("next-trashed", QVTaskAttributeNext, local(2026, 12, 14, 8), "trashed");
        store("waiting-due", QVTaskAttributeWaiting, local(2026, 12, 14, 8));

        QStringList moved;
        for (const TaskPtr &task : QVUtils::moveDueTasksToToday())
            moved << task->uuid();
        QCOMPARE(moved, (QStringList{"inbox-due", "next-overdue", "someday-due-tonight"}));
        // One log row per moved task, in the same order, and none for the tasks left alone.
        QCOMPARE(updates(), moved);
        for (const QString &uuid : std::as_const(moved)) {
            // Loaded again by uuid, so the checks look at what was saved.
            const TaskPtr task = QVDatabase::current()->dbTask().findById(uuid, QString());
            QCOMPARE(task->attribute(), qint32(QVTaskAttributePlan));
            // The start date is taken from the deadline, not from the day of the move:
            // "next-overdue" starts on 12 December at 17:00 and still counts as Today.
            QCOMPARE(task->startAt(), task->endAt());
            QCOMPARE(task->getBoxType(false), QVBoxTypeToday);
        }

        // Later the same day: nothing more, even for a task that became due meanwhile.
        QVDate::setFixedNow(local(2026, 12, 14, 23, 50));
        store("late", QVTaskAttributeInbox, local(2026, 12, 14, 9));
        QVERIFY(QVUtils::moveDueTasksToToday().isEmpty());
        QCOMPARE(updates().size(), 3);

        // The next day it runs again.
        QVDate::setFixedNow(local(2026, 12, 15, 0, 5));
        QCOMPARE(QVUtils::moveDueTasksToToday().size(), 2);   // "late" and the one due at midnight
        // The stored date is the start of the day: the run at 00:05 leaves 00:00.
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)
                     ->dateForKey(QVKeyLastMovingDueTasksToTodayCheckDate),
                 local(2026, 12, 15));
    }

    void aRunWithoutDueTasksStillCountsForTheDay()
    {
        // This run finds nothing but uses up the day, so the task stored next has to wait until
        // the 15th.
        QVERIFY(QVUtils::moveDueTasksToToday().isEmpty());
        store("inbox-due", QVTaskAttributeInbox, local(2026, 12, 14, 8));
        QVERIFY(QVUtils::moveDueTasksToToday().isEmpty());
        QVDate::setFixedNow(local(2026, 12, 15, 9));
        QCOMPARE(QVUtils::moveDueTasksToToday().size(), 1);
    }

    void inboxEmptyStamp()
    {
        // Asks for the settings anew on each use, because the reset further down would leave an
        // instance fetched earlier out of date.
        const auto settings = [] { return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings); };
        QVUtils::setInboxEmpty();
        QVDate::setFixedNow(local(2026, 12, 14, 11));
        // A second call while the Inbox is still empty keeps the first stamp, 10:30, and does not
        // move it to 11:00.
        QVUtils::setInboxEmpty();
        QCOMPARE(settings()->dateForKey(QVKeyClearTimeStampInbox), local(2026, 12, 14, 10, 30));

        // Filling the Inbox clears the stamp, so the next empty Inbox gets a new one, now 11:00.
        QVUtils::setInboxFilled();
        QVERIFY(settings()->dateForKey(QVKeyClearTimeStampInbox).isNull());
        QVUtils::setInboxEmpty();
        QVPropertyList::sharedInstanceReset();   // read back from the file
        QCOMPARE(settings()->dateForKey(QVKeyClearTimeStampInbox), local(2026, 12, 14, 11));
    }
};

QUORVA_TEST_MAIN(TestQVMoveDueTasks)
#include "tst_QVMoveDueTasks.moc"
