/*
 * Checks how the error log stores failures and clean passes, and how it answers when its table is
 * gone. Each test starts on a fresh database with the clock fixed, writes through the static log
 * functions and reads the rows back with findAll. The rows are flattened to text, so that one
 * comparison covers kind, ids, code and time.
 */
#include "../Database/DatabaseTestFixture.h"

#include "QVErrorCode.h"
#include "QVErrorLog.h"

using namespace DatabaseTest;

namespace {

QVDate at(double seconds)
{
    return QVDate::fromTimeIntervalSince1970(seconds);
}

QString describe(const QVErrorLog &log)
{
    // Null ids get their own mark, so a stored null can't pass for an empty text. The time is
    // printed with six significant digits: 1000.25 fits exactly, but a longer value would be
    // rounded.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(QString::number(log.itemType()), log.itemRemoteId().isNull() ? QStringLiteral("<null>") : log.itemRemoteId(),
             log.itemExtraId().isNull() ? QStringLiteral("<null>") : log.itemExtraId(),
             log.errorCode().isNull() ? QStringLiteral("<null>") : log.errorCode(),
             QString::number(log.created().timeIntervalSince1970()));
}

QStringList describeAll()
{
    QStringList rows;
    for (const QVErrorLog &log : QVErrorLog::findAll())
        rows << describe(log);
    return rows;
}

} // namespace

class TestQVErrorLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        QVDate::setFixedNow(at(1000.25));
    }

    // The fixed time is static and outlives the test object's methods, so it is set back after
    // each test.
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    void failuresAreRefreshedNotDuplicated()
    {
        QVERIFY(QVErrorLog::logItem(QStringLiteral("T1"), QStringLiteral("20240101"), 2, QVErrorStrE08027));
        QVERIFY(QVErrorLog::logItem(QStringLiteral("T1"), QString(), 2, QVErrorStrE903));
        QVERIFY(QVErrorLog::logItem(QStringLiteral("T1"), QString(), 3, QVErrorStrE903));   // another kind
        QVDate::setFixedNow(at(2000));
        // Kind, item id and extra id together identify a row. This call matches the first row and
        // replaces its code and time; the next one matches the second row, because an empty extra
        // id counts as null. Five calls therefore leave three rows, and the untouched third keeps
        // 1000.25.
        QVERIFY(QVErrorLog::logItem(QStringLiteral("T1"), QStringLiteral("20240101"), 2, QVErrorStrE08028));
        QVERIFY(QVErrorLog::logItem(QStringLiteral("T1"), QStringLiteral(""), 2, QVErrorStrE906));   // empty = none

        QCOMPARE(describeAll(), (QStringList{"2|T1|20240101|E08028|2000", "2|T1|<null>|E906|2000",
                                             "3|T1|<null>|E903|1000.25"}));
        // A failure without an item id is refused, whether the id is null or empty, and adds no
        // row.
        QVERIFY(!QVErrorLog::logItem(QString(), QString(), 2, QVErrorStrE903));
        QVERIFY(!QVErrorLog::logItem(QStringLiteral(""), QStringLiteral("x"), 2, QVErrorStrE903));
        QCOMPARE(QVErrorLog::findAll().size(), 3);
    }

    void aCleanPassLeavesOnlyItsMarker()
    {
        QVERIFY(QVErrorLog::logSuccess());
        QVERIFY(QVErrorLog::logItem(QStringLiteral("P"), QString(), 3, QVErrorStrE02003));
        QVDate::setFixedNow(at(3000));
        // The second success removes both the earlier marker and the failure of P, leaving one row
        // of kind 0 with the new time.
        QVERIFY(QVErrorLog::logSuccess());
        const QList<QVErrorLog> logs = QVErrorLog::findAll();
        QCOMPARE(logs.size(), 1);
        QCOMPARE(describe(logs.first()), QStringLiteral("0|<null>|<null>|<null>|3000"));
        QVERIFY(logs.first().pk() > 0);
    }

    void withoutTheTableNothingIsClaimed()
    {
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // With the table dropped, the calls must report failure through their results: false for
        // writes, an empty list for reads.
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("drop table zerror")));
        QVERIFY(!QVErrorLog::logSuccess());
        QVERIFY(!QVErrorLog::logItem(QStringLiteral("T"), QString(), 2, QVErrorStrE080));
        QVERIFY(QVErrorLog::findAll().isEmpty());
    }

    void errorCodesCompareAsPlainText()
    {
        QVERIFY(isEqualToQVError(QStringLiteral("E1001"), QVErrorStrE1001));
        QVERIFY(!isEqualToQVError(QStringLiteral("e1001"), QVErrorStrE1001));
        QVERIFY(!isEqualToQVError(QStringLiteral("E1001 "), QVErrorStrE1001));
        QVERIFY(!isEqualToQVError(QString(), QVErrorStrE1001));
        QCOMPARE(QVErrorStrE02004, QStringLiteral("E02004"));
        QCOMPARE(QVErrorStrE41204, QStringLiteral("E41204"));
    }
};

QUORVA_TEST_MAIN(TestQVErrorLog)
#include "tst_QVErrorLog.moc"
