/*
 * Checks that saving a daily review keeps one row per date and queues an operation for each
 * successful save. The tests call the shared QVBizDailyReview and read back both the zdailyreview
 * table and the queue, because the two must change together or not at all. Each test starts with a
 * fresh database and a restarted log.
 */
#include "RuleTestFixture.h"

#include "DailyReview.h"
#include "QVBizDailyReview.h"

using namespace RuleTest;

class TestQVBizDailyReview : public QObject
{
    Q_OBJECT

    QString m_path;

    // No id is set: the date alone decides whether a save creates or updates.
    static DailyReviewPtr review(const QString &date, qint64 rate)
    {
        auto dailyReview = std::make_shared<DailyReview>();
        dailyReview->setDate(date);
        dailyReview->setRate(rate);
        return dailyReview;
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanupTestCase() { UnInitQuorvaLog(); }

    // The first save of a day creates, every later one updates; each is queued, also while an
    // earlier update of the day is still waiting (the upload sends the newest of them).
    void firstSaveCreatesLaterOnesUpdate()
    {
        QVBizDailyReview &reviews = QVBizDailyReview::sharedInstance();
        QVERIFY(reviews.save(review("20261214", 3)));
        QVERIFY(reviews.save(review("20261214", 4)));
        QVERIFY(reviews.save(review("20261214", 5)));
        QVERIFY(reviews.save(review("20261215", 1)));
        QCOMPARE(operations(m_path), QStringList({"240 20261214 1", "240 20261214 100", "240 20261214 100",
                                                  "240 20261215 1"}));
        // Three saves for 20261214 leave a single row with the last rate, 5, although all three
        // were queued.
        QCOMPARE(queryPlain(m_path, "select zdate, zrate from zdailyreview order by zdate"),
                 QStringList({"20261214|5", "20261215|1"}));
    }

    // A failed append leaves neither the row nor the change; a failed write queues nothing.
    void failureStoresNothing_data()
    {
        // Each row is a trigger that makes one of the two writes fail. In SQLite, raise(abort)
        // undoes only the refused statement, so anything the same save wrote earlier needs a
        // rollback.
        QTest::addColumn<QString>("failure");
        QTest::newRow("append fails") << "create trigger refuse before insert on ZOperationLogs "
                                         "begin select raise(abort, 'refused'); end";
        QTest::newRow("write fails") << "create trigger refuse before update on zdailyreview "
                                        "begin select raise(abort, 'refused'); end";
    }

    void failureStoresNothing()
    {
        QFETCH(QString, failure);
        QVBizDailyReview &reviews = QVBizDailyReview::sharedInstance();
        QVERIFY(reviews.save(review("20261214", 3)));
        // Created after the first save, which has to succeed so that the second one is an update
        // with an old rate, 3, to preserve.
        execPlain(m_path, failure);
        QVERIFY(!reviews.save(review("20261214", 4)));
        QVERIFY(!logLines().filter("QVLogProcessError(retCode)").isEmpty());
        QCOMPARE(operations(m_path), QStringList{"240 20261214 1"});
        QCOMPARE(queryPlain(m_path, "select zrate from zdailyreview"), QStringList{"3"});
    }

    void refusesNone() { QVERIFY(!QVBizDailyReview::sharedInstance().save({})); }
};

QUORVA_TEST_MAIN(TestQVBizDailyReview)
#include "tst_QVBizDailyReview.moc"
