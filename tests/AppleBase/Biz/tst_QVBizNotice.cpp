/*
 * Sends each answer a notice can get (accept, reject, read, delete) through the shared QVBizNotice
 * and checks both sides of the result: the stored row, read with plain SQL, and the operation
 * appended for it. Every test function and data row starts on the database that init opens, and
 * m_path points the query helpers at that same store. The clock is fixed for the whole class, so
 * stored times can be compared to the fraction.
 */
#include "RuleTestFixture.h"

#include "QVStringHelpers.h"

#include "QVBizNotice.h"
#include "QVDBNotice.h"

using namespace RuleTest;

class TestQVBizNotice : public QObject
{
    Q_OBJECT

    QString m_path;

    // Both times lie well before the fixed now, so a changed zupdated proves that an action wrote
    // the row. A failed save gives nullptr, which the callers check.
    NoticePtr storedNotice()
    {
        auto notice = std::make_shared<Notice>();
        notice->setUuid(createUUID());
        notice->setCreated(QVDate::fromTimeIntervalSince1970(1700000000));
        notice->setUpdated(QVDate::fromTimeIntervalSince1970(1700000000));
        return QVDatabase::current()->dbNotice().save(notice, true) ? notice : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(1790000000.25)); }

    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("columns");   // what the row holds afterwards
        QTest::addColumn<int>("opType");
        // The columns follow the select in answers: result, read, deleted, updated. Accepting sets
        // only the first and moves the last to the fixed now.
        QTest::newRow("accept") << "pass" << "PASS|<null>|<null>|1790000000.25" << int(OpTypeAccept);
        QTest::newRow("reject") << "reject" << "REJECT|<null>|<null>|1790000000.25" << int(OpTypeReject);
        QTest::newRow("read") << "read" << "<null>|1790000000.25|<null>|1790000000.25" << int(OpTypeRead);
        QTest::newRow("delete: updated is the deletion time")
            << "delete" << "<null>|<null>|1790000000.25|1790000000.25" << int(OpTypeDelete);
    }

    void answers()
    {
        QFETCH(QString, action);
        QFETCH(QString, columns);
        QFETCH(int, opType);
        const NoticePtr notice = storedNotice();
        QVERIFY(notice);
        QVBizNotice &notices = QVBizNotice::sharedInstance();
        // Whatever is not one of the three named actions ends in deleteNotice, so a new action
        // needs its own branch.
        const bool done = action == "pass"     ? notices.passInvite(notice)
                          : action == "reject" ? notices.rejectInvite(notice)
                          : action == "read"   ? notices.readNotice(notice)
                                               : notices.deleteNotice(notice);
        QVERIFY(done);
        QCOMPARE(queryPlain(m_path, "select zresult, zread, zdeleted, zupdated from znotice"), QStringList{columns});
        QCOMPARE(operations(m_path), QStringList{QStringLiteral("80 %1 %2").arg(notice->uuid()).arg(opType)});
    }

    // A failed append leaves the row as it was; no notice refuses every action.
    void failures()
    {
        const NoticePtr notice = storedNotice();
        QVERIFY(notice);
        // Refusal starts only after the notice is stored, so the row to compare with exists.
        refuseOperations(m_path);
        QVBizNotice &notices = QVBizNotice::sharedInstance();
        QVERIFY(!notices.passInvite(notice));
        QVERIFY(!notices.readNotice(notice));
        QVERIFY(!notices.deleteNotice(notice));
        QCOMPARE(queryPlain(m_path, "select zresult, zread, zdeleted, zupdated from znotice"),
                 QStringList{"<null>|<null>|<null>|1700000000.0"});
        QVERIFY(!notices.passInvite({}));
        QVERIFY(!notices.rejectInvite({}));
        QVERIFY(!notices.readNotice({}));
        QVERIFY(!notices.deleteNotice({}));
        // One line for each of the four empty notices; the three refused appends above must not
        // log this text.
        QCOMPARE(logLines().filter("QVLogProcessError(notice)").size(), 4);
    }
};

QUORVA_TEST_MAIN(TestQVBizNotice)
#include "tst_QVBizNotice.moc"
