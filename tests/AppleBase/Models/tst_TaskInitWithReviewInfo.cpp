/*
 * Checks that building a task from a review snapshot picks the stored row by uuid and repeatNo,
 * then lays the snapshot's dates and durations over it, while the title still comes from the row.
 * A snapshot with no matching row, or with no current database, gives a null task.
 */
#include "../Database/DatabaseTestFixture.h"

#include "QVDBTask.h"
#include "Task.h"
#include "TaskReviewInfo.h"

using namespace DatabaseTest;

// The task of a review snapshot: the stored row with the snapshot's state and durations.
class TestTaskInitWithReviewInfo : public QObject
{
    Q_OBJECT

    static QVDate at(double seconds) { return QVDate::fromTimeIntervalSince1970(seconds); }

private Q_SLOTS:
    // Qt Test runs this before each data row as well, so tasks saved for one row cannot satisfy
    // the lookup of the next.
    void init() { QVERIFY(!openFreshDatabase().isEmpty()); }

    void snapshotStateOverStoredRow_data()
    {
        QTest::addColumn<QString>("repeatNo");
        QTest::addColumn<bool>("found");
        QTest::newRow("the task itself") << "" << true;
        QTest::newRow("its instance") << "20261214" << true;
        QTest::newRow("an instance never stored") << "20261215" << false;
    }

    void snapshotStateOverStoredRow()
    {
        QFETCH(QString, repeatNo);
        QFETCH(bool, found);
        // Both tasks share the uuid T1 and differ in repeatNo and title, so the title shows which
        // one was picked. The master is saved with a null repeatNo but looked up with an empty
        // one, and the two must match.
        for (const QString &number : {QString(), QStringLiteral("20261214")}) {
            auto stored = std::make_shared<Task>();
            stored->setUuid(QStringLiteral("T1"));
            stored->setRepeatNo(number);
            stored->setTitle(number.isEmpty() ? QStringLiteral("Master") : QStringLiteral("Instance"));
            stored->setCompleted(at(1000));
            stored->setEstimatedTime(15);
            QVERIFY(QVDatabase::current()->dbTask().save(stored, false));
        }

        TaskReviewInfo info;
        info.setUuid(QStringLiteral("T1"));
        info.setRepeatNo(repeatNo);
        info.setCompleted(at(1500));
        info.setTrashed(at(2000));
        info.setDeleted(at(3000));
        info.setSpentTime(45);
        info.setEstimatedTime(30);

        const TaskPtr task = Task::taskInitWithReviewInfo(info);
        QCOMPARE(bool(task), found);
        if (!found)
            return;
        QCOMPARE(task->title(), repeatNo.isEmpty() ? QStringLiteral("Master") : QStringLiteral("Instance"));
        QCOMPARE(task->completed(), at(1500));   // the snapshot's state, not the row's
        QCOMPARE(task->trashed(), at(2000));
        // The snapshot leaves this date unset, so it must come out null.
        QVERIFY(task->archived().isNull());
        QCOMPARE(task->deleted(), at(3000));
        QCOMPARE(task->spentTime(), quint64(45));
        QCOMPARE(task->estimatedTime(), quint64(30));
    }

    void noDatabaseNoTask()
    {
        QVDatabase::replaceCurrent(nullptr);
        TaskReviewInfo info;
        info.setUuid(QStringLiteral("T1"));
        QVERIFY(!Task::taskInitWithReviewInfo(info));
    }
};

QUORVA_TEST_MAIN(TestTaskInitWithReviewInfo)
#include "tst_TaskInitWithReviewInfo.moc"
