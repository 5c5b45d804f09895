/*
 * Puts the guide tip table through saving, listing and destroying, with init opening a fresh
 * database before each test. Results are checked from two sides: through the table's own readers
 * and through plain SQL run on the file by its path, so a writer and a reader that err in the same
 * way still disagree with the file. The transaction tests also use the shared connection directly,
 * to begin, end or inspect the transaction in which destroy does its work.
 */
#include "DatabaseTestFixture.h"

#include "QVDBGuideTip.h"

#include <limits>

using namespace DatabaseTest;

Q_DECLARE_METATYPE(GuideTipPtr)

namespace {

// The fraction .125 is exact in binary, so keeping the time as a double loses nothing and a
// changed fraction points to the storage code.
const QVDate kDay = QVDate::fromTimeIntervalSince1970(1782907200.125);

const QVDBGuideTip &table()
{
    return QVDatabase::current()->dbGuideTip();
}

GuideTipPtr tip(const QString &uuid, const QString &content)
{
    auto t = std::make_shared<GuideTip>();
    t->setUuid(uuid);
    t->setContent(content);
    return t;
}

QStringList uuidsOf(const QList<GuideTipPtr> &tips)
{
    QStringList uuids;
    for (const GuideTipPtr &t : tips)
        uuids << t->uuid();
    return uuids;
}

// The pointer is followed without a check, so call this only once init has opened the database.
SQLite::Database &connection()
{
    return *SQLiteManager::sharedInstance().db();
}

} // namespace

class TestQVDBGuideTip : public QObject
{
    Q_OBJECT

    QString m_path;

    // Soft-deleted rows count too, since the query has no condition. A query that yields no row
    // reads as 0.
    int rowCount() { return queryPlain(m_path, QStringLiteral("select count(*) from zguidetip")).value(0).toInt(); }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        // When a check fails in init, Qt Test skips the test function, so no test goes on without
        // a database.
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    void rowRoundTrip_data()
    {
        QTest::addColumn<GuideTipPtr>("tip");
        QTest::addColumn<bool>("fromServer");
        GuideTipPtr full = tip(QStringLiteral("G-1"), QStringLiteral("Bills to pay"));
        // This is 18446744073709551614, beyond SQLite's signed 64-bit integers. The same bits read
        // as a signed number are -2, so the reader has to give the unsigned value back.
        full->setSerialNo(std::numeric_limits<quint64>::max() - 1);
        full->setCreated(kDay);
        full->setUpdated(kDay.addingSeconds(1));
        full->setDeleted(kDay.addingSeconds(2));
        QTest::newRow("every field, from the server") << full << true;
        QTest::newRow("no content") << tip(QStringLiteral("G-2"), QString()) << false;
        QTest::newRow("quotes, ;-- and Unicode")
            << tip(QStringLiteral("G'3\";--"), QStringLiteral("Don't \"forget\"; drop table zguidetip;-- 😀 Ünï")) << false;
    }

    void rowRoundTrip()
    {
        QFETCH(GuideTipPtr, tip);
        QFETCH(bool, fromServer);
        QVERIFY(table().save(tip, fromServer));
        QVERIFY(table().isIdExisted(tip->uuid()));
        const GuideTipPtr back = table().findById(tip->uuid());
        QVERIFY(back);
        QCOMPARE(back->uuid(), tip->uuid());
        // A serial number is expected back only from a save marked as coming from the server;
        // after a local save it reads 0.
        QCOMPARE(back->serialNo(), fromServer ? tip->serialNo() : quint64(0));
        QCOMPARE(back->position(), 0);
        QCOMPARE(back->created(), tip->created());
        QCOMPARE(back->updated(), tip->updated());
        QCOMPARE(back->deleted(), tip->deleted());
        QCOMPARE(back->content(), tip->content());
        // QString treats null and empty text as equal, so the comparison above cannot tell them
        // apart. This one keeps missing content from coming back as empty text.
        QCOMPARE(back->content().isNull(), tip->content().isNull());
        // A reader could turn a NULL position into 0, so the column itself is read to show that 0
        // was written.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZPOS from zguidetip")), QStringList{"0"});

        QVERIFY(table().destroy(tip));
        QVERIFY(!table().isIdExisted(tip->uuid()));
        QVERIFY(!table().findById(tip->uuid()));
    }

    // Soft-deleted tips are left out of the lists but found by uuid; tips without content give
    // no title.
    void listsSkipSoftDeletedTips()
    {
        QVERIFY(table().findAll().isEmpty());
        QVERIFY(table().findAllTitles().isEmpty());
        QVERIFY(table().save(tip(QStringLiteral("b"), QStringLiteral("Bills")), false));
        GuideTipPtr gone = tip(QStringLiteral("gone"), QStringLiteral("Gone"));
        gone->setDeleted(kDay);
        QVERIFY(table().save(gone, false));
        QVERIFY(table().save(tip(QStringLiteral("blank"), QString()), false));
        QVERIFY(table().save(tip(QStringLiteral("a"), QStringLiteral("Appointments 'n' \"calls\"")), false));

        // The tips come back in the order they were saved; sorting by uuid would put "a" first.
        QCOMPARE(uuidsOf(table().findAll()), (QStringList{"b", "blank", "a"}));
        QCOMPARE(table().findAllTitles(), (QStringList{"Bills", "Appointments 'n' \"calls\""}));
        const GuideTipPtr found = table().findById(QStringLiteral("gone"));
        QVERIFY(found && found->deleted() == kDay);
        // A null uuid matches no row, even with four rows in the table.
        QVERIFY(!table().findById(QString()));
    }

    // A tip whose uuid is blank or "<null>" has nothing to delete: YES without running anything.
    void destroyOfABlankUuidRunsNothing()
    {
        // The row with this uuid really exists, so the count of 1 at the end proves that no delete
        // reached it.
        QVERIFY(table().save(tip(QStringLiteral("<null>"), QStringLiteral("odd")), false));
        QVERIFY(table().destroy(tip(QStringLiteral("<null>"), {})));
        QVERIFY(table().destroy(tip(QString(), {})));
        QVERIFY(table().destroy(tip(QStringLiteral(""), {})));
        QCOMPARE(rowCount(), 1);
    }

    // Inside the caller's transaction the delete joins it and leaves the ending to the caller.
    void destroyJoinsTheCallersTransaction()
    {
        QVERIFY(table().save(tip(QStringLiteral("G-1"), QStringLiteral("x")), false));
        QVERIFY(SQLiteManager::executeUpdate(connection(), QStringLiteral("begin transaction")));
        QVERIFY(table().destroy(tip(QStringLiteral("G-1"), {})));
        QVERIFY(SQLiteManager::isInTransaction(connection()));
        QVERIFY(SQLiteManager::executeUpdate(connection(), QStringLiteral("rollback transaction")));
        // The row can only return if destroy left its delete uncommitted.
        QVERIFY(table().isIdExisted(QStringLiteral("G-1")));

        // With no transaction open, the same call begins and ends its own.
        QVERIFY(table().destroy(tip(QStringLiteral("G-1"), {})));
        QVERIFY(!SQLiteManager::isInTransaction(connection()));
        QCOMPARE(rowCount(), 0);
    }

    // A delete that fails rolls its own transaction back, answers NO and is reported.
    void failedDeleteRollsBack()
    {
        QVERIFY(table().save(tip(QStringLiteral("G-1"), QStringLiteral("x")), false));
        // The abort makes SQLite answer with its constraint error, 19, and the trigger's text,
        // which are the two parts of the report expected below.
        execPlain(m_path, QStringLiteral("create trigger refuse before delete on zguidetip "
                                         "begin select raise(abort, 'refused'); end"));
        QVERIFY(!table().destroy(tip(QStringLiteral("G-1"), {})));
        // An abort undoes just the failing statement and leaves the transaction open, so a closed
        // one shows that destroy rolled back itself.
        QVERIFY(!SQLiteManager::isInTransaction(connection()));
        QCOMPARE(rowCount(), 1);
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(bRetCode)")).size(), 1);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zexception from zexception where zrestype = 'guideTip'")),
                 QStringList{QStringLiteral("-[QVDBGuideTip destroy:], 19: refused")});
    }

    // A commit that fails (here a deferred reference to the row) is rolled back: NO, and the row
    // stays.
    void failedCommitAnswersNoAfterRollback()
    {
        QVERIFY(table().save(tip(QStringLiteral("G-1"), QStringLiteral("x")), false));
        // SQLite wants a unique index on a referenced column. Without it the delete would already
        // fail on a foreign key mismatch, and the commit would never be reached.
        execPlain(m_path, QStringLiteral("create unique index tip_uuid on zguidetip (zuuid)"));
        // Deferring moves the reference check from the delete to the commit, so the delete
        // succeeds and the commit is the step that fails.
        execPlain(m_path, QStringLiteral("create table tip_ref (tip text references zguidetip (zuuid) "
                                         "deferrable initially deferred)"));
        execPlain(m_path, QStringLiteral("insert into tip_ref values ('G-1')"));
        QVERIFY(SQLiteManager::executeUpdate(connection(), QStringLiteral("pragma foreign_keys = on")));

        QVERIFY(!table().destroy(tip(QStringLiteral("G-1"), {})));
        QVERIFY(!SQLiteManager::isInTransaction(connection()));
        QVERIFY(table().isIdExisted(QStringLiteral("G-1")));
        QCOMPARE(logLines(QStringLiteral("QVLogCheckError(bRetCode)")).size(), 1);
        QVERIFY(SQLiteManager::executeUpdate(connection(), QStringLiteral("pragma foreign_keys = off")));
    }
};

QUORVA_TEST_MAIN(TestQVDBGuideTip)
#include "tst_QVDBGuideTip.moc"
