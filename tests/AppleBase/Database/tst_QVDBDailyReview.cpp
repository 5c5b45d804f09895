/*
 * Checks how daily reviews are written to and read from zdailyreview, where callers name a review
 * by its date string. init() opens a fresh database and restarts the log before each test, and
 * m_path then lets plain SQL look at the stored columns without going through the table class.
 * Writes go through table() or the database's own updateUSN(), and results are compared both as
 * loaded objects and as raw column text. The last test breaks the table on purpose, to pin down
 * that failures come back as false or null and leave a stored report.
 */
#include "DatabaseTestFixture.h"

#include "QVDBDailyReview.h"

#include <limits>

#include <nlohmann/json.hpp>

using namespace DatabaseTest;

// QTest::addColumn and QFETCH carry values through the meta-type system, so the shared pointer
// type is declared to it before the data-driven tests use it.
Q_DECLARE_METATYPE(DailyReviewPtr)

namespace {

// An eighth of a second is exact in a binary double, so created and updated can be compared for
// equality after the round trip without rounding getting in the way.
const QVDate kDay = QVDate::fromTimeIntervalSince1970(1782907200.125);
// Snapshot times travel as wire milliseconds.
const QVDate kDone = QVDate::fromTimeIntervalSince1970(1782910800.5);

// Asks for the current database on each call instead of keeping a reference, because init() opens
// another database for the next test or data row.
const QVDBDailyReview &table()
{
    return QVDatabase::current()->dbDailyReview();
}

// The creation time is the same for each review, while the update time, serial number and snapshot
// list stay unset, so a test sets just the parts it is about.
DailyReviewPtr review(const QString &date, qint64 rate = 0, const QString &notes = {})
{
    auto r = std::make_shared<DailyReview>();
    r->setDate(date);
    r->setRate(rate);
    r->setNotes(notes);
    r->setCreated(kDay);
    return r;
}

TaskReviewInfoPtr snapshot(const QString &uuid, const QString &repeatNo)
{
    auto info = std::make_shared<TaskReviewInfo>();
    info->setUuid(uuid);
    info->setRepeatNo(repeatNo);
    return info;
}

} // namespace

class TestQVDBDailyReview : public QObject
{
    Q_OBJECT

    QString m_path;

    // The column list is pasted into the statement, so pass literal SQL only. Rows come in key
    // order, with the columns of a row joined by '|' and NULL shown as <null>.
    QStringList rows(const QString &columns) const
    {
        return queryPlain(m_path, QStringLiteral("select %1 from zdailyreview order by Z_PK").arg(columns));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and also before each data row, so row counts
    // and key values start over every time.
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    void rowRoundTrip_data()
    {
        QTest::addColumn<DailyReviewPtr>("review");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QString>("storedSnapshots");   // the column text, or empty to skip the check

        // Values differ from field to field, so two swapped columns would show: updated lies one
        // second after created, and the spent and estimated times are 45 and 60.
        DailyReviewPtr full = review(QStringLiteral("20261231"), 5, QStringLiteral("Good"));
        // The largest unsigned value does not fit a signed 64-bit column as a positive number, so
        // it has to come back from its negative stored form.
        full->setSerialNo(std::numeric_limits<quint64>::max());
        full->setUpdated(kDay.addingSeconds(1));
        TaskReviewInfoPtr done = snapshot(QStringLiteral("T-1"), QStringLiteral("20261231"));
        done->setCompleted(kDone);
        done->setSpentTime(45);
        done->setEstimatedTime(60);
        // A null repeat number next to a filled one in the same list; the comparison of
        // dictionaries shows whether it survives.
        TaskReviewInfoPtr putOff = snapshot(QStringLiteral("T-2"), QString());
        putOff->setDeferred(true);
        putOff->setTrashed(kDone);
        full->setTasksReviewInfo(QList<TaskReviewInfoPtr>{done, putOff});
        QTest::newRow("every field, from the server") << full << true << QString();

        DailyReviewPtr empty = review(QStringLiteral("20260101"));
        // An empty list is stored as a list holding one null. Loading must drop that null again,
        // otherwise the size check would see 1 instead of 0. A review without a list stores the
        // same text, so the two cases cannot be told apart after loading.
        empty->setTasksReviewInfo(QList<TaskReviewInfoPtr>());
        QTest::newRow("no snapshots") << empty << false << QStringLiteral("{\"task_review_info\":[null]}");
        QTest::newRow("no list at all") << review(QStringLiteral("20260102")) << false
                                        << QStringLiteral("{\"task_review_info\":[null]}");

        // The date itself holds quotes and a comment mark. As it is the lookup key, this covers
        // the where clause as well as the stored values.
        DailyReviewPtr odd = review(QStringLiteral("2026'07\";--"), 3,
                                    QStringLiteral("O'Brien \"said\"; drop table zdailyreview;-- 日本語 😀"));
        odd->setTasksReviewInfo(QList<TaskReviewInfoPtr>{snapshot(QStringLiteral("Zoë'1\"]}"), QStringLiteral(";--"))});
        QTest::newRow("quotes, ;-- and Unicode") << odd << false << QString();
    }

    void rowRoundTrip()
    {
        // This local variable hides the helper function of the same name, which is why the
        // neighbour below is built with ::review.
        QFETCH(DailyReviewPtr, review);
        QFETCH(bool, fromServer);
        QFETCH(QString, storedSnapshots);
        // A neighbour that a pasted date would match.
        QVERIFY(table().save(::review(QStringLiteral("20260703")), false));
        QVERIFY(table().save(review, fromServer));
        QVERIFY(table().isExist(review->date()));
        // The neighbour was saved first and took key 1, so the review under test is the row with
        // key 2.
        if (!storedSnapshots.isEmpty())
            QCOMPARE(queryPlain(m_path, QStringLiteral("select ZTASKS_REVIEW_INFO from zdailyreview where Z_PK = 2")),
                     QStringList{storedSnapshots});

        const DailyReviewPtr back = table().findByDateString(review->date());
        QVERIFY(back);
        QCOMPARE(back->date(), review->date());
        QCOMPARE(back->rate(), review->rate());
        QCOMPARE(back->notes(), review->notes());
        QCOMPARE(back->created(), review->created());
        QCOMPARE(back->updated(), review->updated());
        // A serial number is expected back only from a save marked as coming from the server;
        // other saves read back as 0.
        QCOMPARE(back->serialNo(), fromServer ? review->serialNo() : quint64(0));
        QVERIFY(back->tasksReviewInfo().has_value());
        // A review saved without a list is expected to load with an empty one, so the missing list
        // counts as empty here.
        const QList<TaskReviewInfoPtr> expected = review->tasksReviewInfo().value_or(QList<TaskReviewInfoPtr>());
        const QList<TaskReviewInfoPtr> actual = *back->tasksReviewInfo();
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(actual.at(i)->toDictionary(), expected.at(i)->toDictionary());
            QVERIFY(actual.at(i)->isEqual(*expected.at(i)));
        }
        // The neighbour must still be found under its own date, and the total of two rows shows
        // that the second save neither overwrote it nor added an extra row.
        QCOMPARE(table().findByDateString(QStringLiteral("20260703"))->date(), QStringLiteral("20260703"));
        QCOMPARE(rows(QStringLiteral("count(*)")), QStringList{QStringLiteral("2")});
    }

    void withoutDateNothingIsStored()
    {
        // A null and an empty date are both refused, even when the review is marked as coming from
        // the server.
        QVERIFY(!table().save(review(QString()), true));
        QVERIFY(!table().save(review(QStringLiteral("")), false));
        QVERIFY(!table().save(nullptr, false));
        QCOMPARE(rows(QStringLiteral("count(*)")), QStringList{QStringLiteral("0")});
        // Three saves were refused but only two lines may name the date: the null review has no
        // date to complain about.
        QCOMPARE(logLines(QStringLiteral("dailyReview.date")).size(), 2);
        QVERIFY(!table().isExist(QString()));
    }

    void findByDateString()
    {
        QVERIFY(table().save(review(QStringLiteral("20261024"), 1), false));
        QVERIFY(!table().findByDateString(QStringLiteral("20261025")));
        // The percent sign would match the stored day if the lookup used LIKE, so this pins an
        // exact comparison.
        QVERIFY(!table().findByDateString(QStringLiteral("2026102%")));
        QVERIFY(!table().findByDateString(QStringLiteral("' or '1'='1")));
        QVERIFY(!table().findByDateString(QString()));
        QCOMPARE(table().findByDateString(QStringLiteral("20261024"))->rate(), qint64(1));
    }

    // The write-back of an uploaded review (item type 240) names the review by its date.
    void sequenceNumberWriteBack_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<quint64>("usn");
        QTest::addColumn<QString>("expected");   // ZDATE|ZUSN of each row
        const quint64 highest = std::numeric_limits<quint64>::max();
        QTest::newRow("the day's row") << "20261024" << quint64(90) << "20261024|90;20261025|5";
        // The column is signed, so 2^64 - 1 is stored as -1; the test reads it back through the
        // table class to see the full unsigned value again.
        QTest::newRow("full width") << "20261024" << highest << "20261024|-1;20261025|5";
        // No row matches, yet the update still answers success, and both rows keep what they had.
        QTest::newRow("a day without a row") << "20261026" << quint64(90) << "20261024|<null>;20261025|5";
        QTest::newRow("a date with quotes") << "2026' or '1'='1" << quint64(90) << "20261024|<null>;20261025|5";
    }

    void sequenceNumberWriteBack()
    {
        QFETCH(QString, identifier);
        QFETCH(quint64, usn);
        QFETCH(QString, expected);
        // Saved as a local change, so its ZUSN stays NULL until the write-back, while the other
        // row starts with 5 from the server. That makes an update of the wrong row visible.
        QVERIFY(table().save(review(QStringLiteral("20261024")), false));
        DailyReviewPtr other = review(QStringLiteral("20261025"));
        other->setSerialNo(5);
        QVERIFY(table().save(other, true));

        QVERIFY(QVDatabase::current()->updateUSN(usn, 240, identifier, QString()));
        QCOMPARE(rows(QStringLiteral("ZDATE, ZUSN")).join(QLatin1Char(';')), expected);
        if (identifier == QLatin1String("20261024"))
            QCOMPARE(table().findByDateString(identifier)->serialNo(), usn);
    }

    void failuresAnswerNoAndReport()
    {
        QVERIFY(table().save(review(QStringLiteral("20261024")), false));
        // The row is inserted before the trigger exists. The next save for the same date has to
        // become an update, which the trigger aborts.
        execPlain(m_path, QStringLiteral("create trigger block before update on zdailyreview "
                                         "begin select raise(abort, 'blocked'); end;"));
        QVERIFY(!table().save(review(QStringLiteral("20261024"), 3), false));
        // The same failure is asked for twice, directly and through the database's dispatch by
        // item type, since both must pass the false on to the caller.
        QVERIFY(!table().updateUSNColumn(9, QStringLiteral("20261024")));
        QVERIFY(!QVDatabase::current()->updateUSN(9, 240, QStringLiteral("20261024"), QString()));
        QVERIFY(!logLines(QStringLiteral("bRetCode")).isEmpty());
        const QStringList reports =
            queryPlain(m_path, QStringLiteral("select zrestype, zexception from zexception order by Z_PK"));
        QVERIFY(!reports.filter(QStringLiteral("dailyreview|-[QVDBDailyReview save:fromServer:]")).isEmpty());
        QVERIFY(!reports.filter(QStringLiteral("dailyreview|-[QVDBDailyReview updateUSNColumn:withIdentifier:]"))
                     .isEmpty());
        // The rate is still 0 from the first save, so the refused save with rate 3 left nothing
        // behind.
        QCOMPARE(rows(QStringLiteral("ZRATE")), QStringList{QStringLiteral("0")});

        // With the table gone the select itself fails, and the lookup must answer null just as it
        // does for an unknown date.
        execPlain(m_path, QStringLiteral("drop table zdailyreview"));
        QVERIFY(!table().findByDateString(QStringLiteral("20261024")));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// below, after the class.
QUORVA_TEST_MAIN(TestQVDBDailyReview)
#include "tst_QVDBDailyReview.moc"
