#include "QuorvaTest.h"

#include "KWNotificationCenter.h"
#include "QVDate.h"

#include <QThread>

#include <functional>

namespace {

class RecordingDelegate : public KWNotificationCenterDelegate
{
public:
    QList<qint32> types;
    QList<KWNotificationPtr> records;
    bool allOnMainThread = true;
    std::function<void(KWNotificationCenter *, const KWNotificationPtr &)> onDelivery;

    void notificationCenterDeliverNotification(KWNotificationCenter *center,
                                               const KWNotificationPtr &notification) override
    {
        allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
        types.append(notification->notificationType());
        records.append(notification);
        if (onDelivery)
            onDelivery(center, notification);
    }
};

const double kStart = 1700000000.0;   // the fixed "now" each test starts from

KWNotificationPtr record(qint32 type, double secondsFromStart)
{
    return std::make_shared<KWNotification>(type, QVDate::fromTimeIntervalSince1970(kStart + secondsFromStart));
}

QList<qint32> typesOf(const QList<KWNotificationPtr> &list)
{
    QList<qint32> types;
    for (const KWNotificationPtr &n : list)
        types.append(n->notificationType());
    return types;
}

} // namespace

class TestKWNotificationCenter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KWNotificationCenter> m_center;
    RecordingDelegate m_delegate;

    void moveClockTo(double secondsFromStart)
    {
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(kStart + secondsFromStart));
        m_center->clockDidChange();
    }

    // Gives the worker and the main thread's queue time to deliver anything that were due.
    void settle() { QTest::qWait(30); }

private Q_SLOTS:
    void init()
    {
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(kStart));
        m_delegate = RecordingDelegate();
        m_center = std::make_unique<KWNotificationCenter>();
        m_center->setDelegate(&m_delegate);
    }

    void cleanup()
    {
        m_center.reset();
        QVDate::setFixedNow(QVDate());
    }

    void deliversInOrderAtTheirTimes()
    {
        m_center->scheduleNotification(record(KWNotification::TypeDailyPlanPrompt, 10));
        m_center->scheduleNotification(record(KWNotification::TypeDailyReviewPrompt, 20));
        m_center->scheduleNotification(record(KWNotification::TypeNoonRefresh, 5));
        settle();
        QVERIFY(m_delegate.types.isEmpty());

        moveClockTo(5);   // a date equal to now is due
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{3}));
        moveClockTo(9.9);
        settle();
        QCOMPARE(m_delegate.types, (QList<qint32>{3}));
        moveClockTo(10);
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{3, 1}));
        moveClockTo(60);
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{3, 1, 2}));
        QVERIFY(m_delegate.allOnMainThread);
        QVERIFY(m_center->scheduledNotifications().isEmpty());
    }

    void recordsDueTogetherGoInTheOrderTheyWereScheduled()
    {
        m_center->scheduleNotification(record(2, 2));
        m_center->scheduleNotification(record(1, 1));
        m_center->scheduleNotification(record(4, 50));
        moveClockTo(3);
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{2, 1}));
        settle();
        QCOMPARE(m_delegate.types, (QList<qint32>{2, 1}));
    }

    void aPastRecordIsDeliveredAtOnce()
    {
        // No clock change: scheduling itself wakes the worker.
        m_center->scheduleNotification(record(4, -3600));
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{4}));
    }

    void recordsWithoutADateAreIgnored()
    {
        m_center->scheduleNotification(std::make_shared<KWNotification>());
        m_center->scheduleNotification(nullptr);
        QVERIFY(m_center->scheduledNotifications().isEmpty());
        settle();
        QVERIFY(m_delegate.types.isEmpty());
    }

    void removingAndRescheduling()
    {
        const auto plan = record(1, 10);
        m_center->scheduleNotification(plan);
        m_center->scheduleNotification(record(3, 20));
        m_center->scheduleNotification(record(1, 30));
        m_center->scheduleNotification(record(4, 40));
        m_center->removeScheduledNotificationsWithType(1);
        QCOMPARE(typesOf(m_center->scheduledNotifications()), (QList<qint32>{3, 4}));

        // Rescheduled for later: it is delivered at the new time only.
        plan->setDeliveryDate(QVDate::fromTimeIntervalSince1970(kStart + 25));
        m_center->scheduleNotification(plan);
        moveClockTo(20);
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{3}));
        moveClockTo(25);
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{3, 1}));
        QCOMPARE(m_delegate.records.last(), plan);

        m_center->removeAllScheduledNotifications();
        moveClockTo(100);
        settle();
        QCOMPARE(m_delegate.types, (QList<qint32>{3, 1}));
    }

    void theSameRecordTwiceIsDeliveredOnce()
    {
        const auto twice = record(2, 1);
        m_center->scheduleNotification(twice);
        m_center->scheduleNotification(twice);
        QCOMPARE(m_center->scheduledNotifications().size(), 2);
        moveClockTo(1);
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{2}));
        settle();
        QCOMPARE(m_delegate.types.size(), 1);
    }

    void aTakenRecordIsDeliveredEvenAfterEmptyingTheList()
    {
        m_center->scheduleNotification(record(3, 0));
        // Wait, without running the main thread's queue, until the worker has taken it.
        for (int i = 0; i < 2000 && !m_center->scheduledNotifications().isEmpty(); ++i)
            QThread::msleep(1);
        QVERIFY(m_center->scheduledNotifications().isEmpty());
        m_center->removeAllScheduledNotifications();
        QVERIFY(m_delegate.types.isEmpty());
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{3}));
    }

    void theDelegateMayScheduleFromItsDelivery()
    {
        m_delegate.onDelivery = [](KWNotificationCenter *center, const KWNotificationPtr &n) {
            if (n->notificationType() == 3)   // the next noon refresh, a day later
                center->scheduleNotification(
                    std::make_shared<KWNotification>(3, n->deliveryDate().addingSeconds(86400)));
        };
        m_center->scheduleNotification(record(3, 0));
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{3}));
        QTRY_COMPARE(typesOf(m_center->scheduledNotifications()), (QList<qint32>{3}));
        moveClockTo(86400);
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{3, 3}));
        QTRY_COMPARE(m_center->scheduledNotifications().size(), 1);
        settle();
        QCOMPARE(m_delegate.types, (QList<qint32>{3, 3}));
    }

    void withoutADelegateRecordsAreDropped()
    {
        m_center->setDelegate(nullptr);
        m_center->scheduleNotification(record(1, 0));
        QTRY_VERIFY(m_center->scheduledNotifications().isEmpty());
        settle();
        m_center->setDelegate(&m_delegate);
        settle();
        QVERIFY(m_delegate.types.isEmpty());
    }

    void shutdownStopsAndJoinsTheWorker()
    {
        m_center->scheduleNotification(record(1, 10));
        QVERIFY(m_center->isWorking());
        QElapsedTimer timer;
        timer.start();
        m_center->shutdown();   // returns once the worker has ended, without waiting out its sleep
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(!m_center->isWorking());
        moveClockTo(10);
        settle();
        QVERIFY(m_delegate.types.isEmpty());
        m_center->shutdown();   // a second call does nothing
    }

    void theSharedCentreIsOne()
    {
        KWNotificationCenter &shared = KWNotificationCenter::sharedInstance();
        QCOMPARE(&KWNotificationCenter::sharedInstance(), &shared);
        QVERIFY(shared.isWorking());
        QCOMPARE(shared.thread(), qApp->thread());
    }
};

QUORVA_TEST_MAIN(TestKWNotificationCenter)
#include "tst_KWNotificationCenter.moc"
