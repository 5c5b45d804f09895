#include "QuorvaTest.h"

#include "KWNotificationCenter.h"
#include "QVDate.h"

#include <QSignalSpy>
#include <QThread>

#include <functional>

// The clock stays fixed; the tests move it and tell the centre (clockDidChange), then wait for
// the look at the list that this makes (listChecked), so nothing waits out real time.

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

QVDate at(double secondsFromStart)
{
    return QVDate::fromTimeIntervalSince1970(kStart + secondsFromStart);
}

KWNotificationPtr record(qint32 type, double secondsFromStart)
{
    return std::make_shared<KWNotification>(type, at(secondsFromStart));
}

QList<qint32> typesOf(const QList<KWNotificationPtr> &list)
{
    QList<qint32> types;
    for (const KWNotificationPtr &n : list)
        types.append(n->notificationType());
    return types;
}

// Runs `call` on a thread of its own and waits for that thread to end.
void onOtherThread(const std::function<void()> &call)
{
    std::unique_ptr<QThread> thread(QThread::create(call));
    thread->start();
    thread->wait();
}

} // namespace

class TestKWNotificationCenter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KWNotificationCenter> m_center;
    RecordingDelegate m_delegate;

    // Moves the clock, tells the centre and waits until it has looked at the list again.
    [[nodiscard]] bool moveClockTo(double secondsFromStart)
    {
        QVDate::setFixedNow(at(secondsFromStart));
        QSignalSpy checked(m_center.get(), &KWNotificationCenter::listChecked);
        m_center->clockDidChange();
        return checked.wait();
    }

private Q_SLOTS:
    void init()
    {
        QVDate::setFixedNow(at(0));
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
        QVERIFY(moveClockTo(4.999));
        QVERIFY(m_delegate.types.isEmpty());

        QVERIFY(moveClockTo(5));   // a date equal to now is due
        QCOMPARE(m_delegate.types, (QList<qint32>{3}));
        QVERIFY(moveClockTo(9.9));
        QCOMPARE(m_delegate.types, (QList<qint32>{3}));
        QVERIFY(moveClockTo(10));
        QCOMPARE(m_delegate.types, (QList<qint32>{3, 1}));
        QVERIFY(moveClockTo(60));
        QCOMPARE(m_delegate.types, (QList<qint32>{3, 1, 2}));
        QVERIFY(m_delegate.allOnMainThread);
        QVERIFY(m_center->scheduledNotifications().isEmpty());
        QCOMPARE(m_center->nextCheckMilliseconds(), -1);
    }

    void recordsDueTogetherGoInTheOrderTheyWereScheduled()
    {
        m_center->scheduleNotification(record(2, 2));
        m_center->scheduleNotification(record(1, 1));
        m_center->scheduleNotification(record(4, 50));
        QVERIFY(moveClockTo(3));
        QCOMPARE(m_delegate.types, (QList<qint32>{2, 1}));
        QCOMPARE(typesOf(m_center->scheduledNotifications()), (QList<qint32>{4}));
    }

    // Scheduling never delivers from within the call; a due record goes at the next turn of the
    // event loop, with no clock change.
    void aPastRecordIsDeliveredAtOnce()
    {
        QSignalSpy checked(m_center.get(), &KWNotificationCenter::listChecked);
        m_center->scheduleNotification(record(4, -3600));
        QVERIFY(m_delegate.types.isEmpty());
        QCOMPARE(m_center->nextCheckMilliseconds(), 0);
        QVERIFY(checked.wait());
        QCOMPARE(m_delegate.types, (QList<qint32>{4}));
    }

    void recordsWithoutADateAreIgnored()
    {
        m_center->scheduleNotification(std::make_shared<KWNotification>());
        m_center->scheduleNotification(nullptr);
        QVERIFY(m_center->scheduledNotifications().isEmpty());
        QCOMPARE(m_center->nextCheckMilliseconds(), -1);
    }

    // The timer is set for the earliest record, rounded up to the millisecond and never longer
    // than the cap; nothing is set while the list is empty.
    void theTimerWaitsForTheEarliestRecord_data()
    {
        QTest::addColumn<QList<double>>("dates");
        QTest::addColumn<qint64>("wait");
        QTest::newRow("nothing waits") << QList<double>{} << qint64(-1);
        QTest::newRow("due now") << QList<double>{0} << qint64(0);
        QTest::newRow("overdue") << QList<double>{-86400} << qint64(0);
        QTest::newRow("in 2.5 s") << QList<double>{2.5} << qint64(2500);
        QTest::newRow("under a millisecond") << QList<double>{0.0004} << qint64(1);
        QTest::newRow("earliest of several") << QList<double>{8, 3, 6} << qint64(3000);
        QTest::newRow("an hour ahead: capped") << QList<double>{3600}
                                               << qint64(KWNotificationCenter::maxSleepMilliseconds);
    }

    void theTimerWaitsForTheEarliestRecord()
    {
        QFETCH(QList<double>, dates);
        QFETCH(qint64, wait);
        for (double date : std::as_const(dates))
            m_center->scheduleNotification(record(1, date));
        QCOMPARE(m_center->nextCheckMilliseconds(), wait);
    }

    void theTimerFollowsTheList()
    {
        m_center->scheduleNotification(record(1, 5));
        QCOMPARE(m_center->nextCheckMilliseconds(), 5000);
        m_center->scheduleNotification(record(2, 2));
        QCOMPARE(m_center->nextCheckMilliseconds(), 2000);
        m_center->removeScheduledNotificationsWithType(2);
        QCOMPARE(m_center->nextCheckMilliseconds(), 5000);
        // A look at the list sets it from the clock as it is then.
        QVERIFY(moveClockTo(1));
        QCOMPARE(m_center->nextCheckMilliseconds(), 4000);
        m_center->removeAllScheduledNotifications();
        QCOMPARE(m_center->nextCheckMilliseconds(), -1);
    }

    // The timer itself looks at the list when it runs out: the clock reaches the record's date
    // without anyone telling the centre.
    void theTimerDeliversWhenTheDateComes()
    {
        m_center->scheduleNotification(record(3, 0.02));
        QCOMPARE(m_center->nextCheckMilliseconds(), 20);
        QVDate::setFixedNow(at(0.02));
        QTRY_COMPARE(m_delegate.types, (QList<qint32>{3}));
        QCOMPARE(m_center->nextCheckMilliseconds(), -1);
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
        plan->setDeliveryDate(at(25));
        m_center->scheduleNotification(plan);
        QVERIFY(moveClockTo(20));
        QCOMPARE(m_delegate.types, (QList<qint32>{3}));
        QVERIFY(moveClockTo(25));
        QCOMPARE(m_delegate.types, (QList<qint32>{3, 1}));
        QCOMPARE(m_delegate.records.last(), plan);

        m_center->removeAllScheduledNotifications();
        QVERIFY(moveClockTo(100));
        QCOMPARE(m_delegate.types, (QList<qint32>{3, 1}));
    }

    void theSameRecordTwiceIsDeliveredOnce()
    {
        const auto twice = record(2, 1);
        m_center->scheduleNotification(twice);
        m_center->scheduleNotification(twice);
        QCOMPARE(m_center->scheduledNotifications().size(), 2);
        QVERIFY(moveClockTo(1));
        QCOMPARE(m_delegate.types, (QList<qint32>{2}));
        QVERIFY(moveClockTo(2));
        QCOMPARE(m_delegate.types, (QList<qint32>{2}));
    }

    void theDelegateMayScheduleFromItsDelivery()
    {
        m_delegate.onDelivery = [](KWNotificationCenter *center, const KWNotificationPtr &n) {
            if (n->notificationType() == 3)   // the next noon refresh, a day later
                center->scheduleNotification(
                    std::make_shared<KWNotification>(3, n->deliveryDate().addingSeconds(86400)));
        };
        m_center->scheduleNotification(record(3, 0));
        QVERIFY(moveClockTo(0));
        QCOMPARE(m_delegate.types, (QList<qint32>{3}));
        QCOMPARE(typesOf(m_center->scheduledNotifications()), (QList<qint32>{3}));
        QCOMPARE(m_center->nextCheckMilliseconds(), KWNotificationCenter::maxSleepMilliseconds);
        QVERIFY(moveClockTo(86400));
        QCOMPARE(m_delegate.types, (QList<qint32>{3, 3}));
        QCOMPARE(m_center->scheduledNotifications().size(), 1);
    }

    // Records taken at one look are all delivered even when the delegate empties the list during
    // the first delivery; what was still waiting is dropped.
    void theDelegateMayEmptyTheListFromItsDelivery()
    {
        m_delegate.onDelivery = [](KWNotificationCenter *center, const KWNotificationPtr &) {
            center->removeAllScheduledNotifications();
        };
        m_center->scheduleNotification(record(1, 1));
        m_center->scheduleNotification(record(2, 2));
        m_center->scheduleNotification(record(3, 30));
        QVERIFY(moveClockTo(2));
        QCOMPARE(m_delegate.types, (QList<qint32>{1, 2}));
        QVERIFY(m_center->scheduledNotifications().isEmpty());
        QVERIFY(moveClockTo(30));
        QCOMPARE(m_delegate.types, (QList<qint32>{1, 2}));
    }

    void withoutADelegateRecordsAreDropped()
    {
        m_center->setDelegate(nullptr);
        m_center->scheduleNotification(record(1, 0));
        QVERIFY(moveClockTo(0));
        QVERIFY(m_center->scheduledNotifications().isEmpty());
        m_center->setDelegate(&m_delegate);
        QVERIFY(moveClockTo(1));
        QVERIFY(m_delegate.types.isEmpty());
    }

    // Other threads may schedule and remove; the centre sets its timer and delivers on its own
    // thread.
    void schedulingFromAnotherThread()
    {
        KWNotificationCenter *center = m_center.get();
        QSignalSpy checked(center, &KWNotificationCenter::listChecked);
        onOtherThread([center] {
            center->scheduleNotification(record(1, 5));
            center->scheduleNotification(record(2, -1));
            center->scheduleNotification(record(3, 7));
            center->removeScheduledNotificationsWithType(3);
        });
        QVERIFY(checked.wait());
        QCOMPARE(m_delegate.types, (QList<qint32>{2}));
        QVERIFY(m_delegate.allOnMainThread);
        QCOMPARE(m_center->nextCheckMilliseconds(), 5000);

        QVDate::setFixedNow(at(5));
        onOtherThread([center] { center->clockDidChange(); });
        QVERIFY(checked.wait());
        QCOMPARE(m_delegate.types, (QList<qint32>{2, 1}));
        QVERIFY(m_delegate.allOnMainThread);
    }

    // A centre made on another thread belongs to the main thread, its timer with it.
    void aCentreMadeElsewhereWorksOnTheMainThread()
    {
        m_center.reset();
        onOtherThread([this] { m_center = std::make_unique<KWNotificationCenter>(); });
        QCOMPARE(m_center->thread(), qApp->thread());
        m_center->setDelegate(&m_delegate);
        m_center->scheduleNotification(record(4, 3));
        QVERIFY(moveClockTo(3));
        QCOMPARE(m_delegate.types, (QList<qint32>{4}));
        QVERIFY(m_delegate.allOnMainThread);
    }

    void shutdownStopsDelivering()
    {
        m_center->scheduleNotification(record(1, 10));
        QVERIFY(m_center->isWorking());
        QCOMPARE(m_center->nextCheckMilliseconds(), 10000);
        m_center->shutdown();
        QVERIFY(!m_center->isWorking());
        QCOMPARE(m_center->nextCheckMilliseconds(), -1);

        // Nothing is set any more, whatever happens to the list or the clock.
        QVDate::setFixedNow(at(10));
        m_center->clockDidChange();
        m_center->scheduleNotification(record(2, 0));
        QCOMPARE(m_center->nextCheckMilliseconds(), -1);
        QCoreApplication::processEvents();
        QVERIFY(m_delegate.types.isEmpty());
        QCOMPARE(typesOf(m_center->scheduledNotifications()), (QList<qint32>{1, 2}));
        m_center->shutdown();   // a second call does nothing
        QVERIFY(!m_center->isWorking());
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
