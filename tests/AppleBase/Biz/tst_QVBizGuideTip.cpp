/*
 * Saves and deletes guide tips through QVBizGuideTip on a database of their own for each test,
 * then compares what was written. The clock is fixed before the first test, so dates can be
 * compared with QVDate::now() exactly. init opens the database before each data row and leaves its
 * path in m_path, which the tests use to read back the rows and the recorded operations.
 */
#include "RuleTestFixture.h"

#include "GuideTip.h"
#include "QVBizGuideTip.h"

using namespace RuleTest;

class TestQVBizGuideTip : public QObject
{
    Q_OBJECT

    QString m_path;

    static GuideTipPtr tip(const QString &uuid, const QString &content)
    {
        auto guideTip = std::make_shared<GuideTip>();
        guideTip->setUuid(uuid);
        guideTip->setContent(content);
        return guideTip;
    }

private Q_SLOTS:
    void initTestCase() { QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(1790000000)); }

    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        // A failure here makes Qt Test skip the test function, so none runs on a missing database.
        QVERIFY(!m_path.isEmpty());
    }

    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    void saveNewOrChanged_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("isNew");
        // A null and an empty QString are different values, and both must lead to a newly made
        // uuid.
        QTest::newRow("no uuid") << QString() << true;
        QTest::newRow("empty uuid counts as new") << QStringLiteral("") << true;
        QTest::newRow("a uuid: changed") << QStringLiteral("TIP-1") << false;
    }

    void saveNewOrChanged()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, isNew);
        const GuideTipPtr guideTip = tip(uuid, "Empty the mailbox");
        QVERIFY(QVBizGuideTip::sharedInstance().saveGuideTip(guideTip));
        // The service writes the uuid into the object it was given, so the checks below can build
        // their expected text from it.
        QVERIFY(!guideTip->uuid().isEmpty());
        if (isNew)
            QCOMPARE(guideTip->created(), QVDate::now());
        QCOMPARE(guideTip->updated(), QVDate::now());
        // The last number tells the change: 1 for a new tip, 100 for a changed one and, in the
        // delete test, 200.
        QCOMPARE(operations(m_path), QStringList{"230 " + guideTip->uuid() + (isNew ? " 1" : " 100")});
        // TIP-1 had no row before the save, so saving a changed tip must also create a missing
        // row.
        QCOMPARE(queryPlain(m_path, "select zuuid, zcontent from zguidetip"),
                 QStringList{guideTip->uuid() + "|Empty the mailbox"});
    }

    void deleteKeepsTheRowMarked()
    {
        const GuideTipPtr guideTip = tip(QString(), "Water the plants");
        QVERIFY(QVBizGuideTip::sharedInstance().saveGuideTip(guideTip));
        QVERIFY(QVBizGuideTip::sharedInstance().deleteGuideTip(guideTip));
        QCOMPARE(guideTip->deleted(), QVDate::now());
        // In SQL a comparison with null yields null, so the first 1 already needs both dates to be
        // set and equal.
        QCOMPARE(queryPlain(m_path, "select zdeleted = zupdated, zdeleted is not null from zguidetip"),
                 QStringList{"1|1"});
        QCOMPARE(operations(m_path),
                 QStringList({"230 " + guideTip->uuid() + " 1", "230 " + guideTip->uuid() + " 200"}));
    }

    void refused_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("failedCheck");
        QTest::newRow("save without content") << false << QString() << QString() << "[guideTip.content length] > 0";
        // The content is filled in, so that the uuid is the one thing the delete can object to.
        QTest::newRow("delete without uuid") << true << QString() << "x" << "[guideTip.uuid length] > 0";
        QTest::newRow("delete with an empty uuid") << true << "" << "x" << "[guideTip.uuid length] > 0";
    }

    void refused()
    {
        QFETCH(bool, remove);
        QFETCH(QString, uuid);
        QFETCH(QString, content);
        QFETCH(QString, failedCheck);
        const GuideTipPtr guideTip = tip(uuid, content);
        QVBizGuideTip &tips = QVBizGuideTip::sharedInstance();
        QVERIFY(!(remove ? tips.deleteGuideTip(guideTip) : tips.saveGuideTip(guideTip)));
        QVERIFY(!logLines().filter("QVLogProcessError(" + failedCheck + ")").isEmpty());
        QCOMPARE(operations(m_path), QStringList());
        // An empty pointer must be refused as well, whatever the row's own case.
        QVERIFY(!tips.saveGuideTip({}));
    }

    void failedAppendLeavesTheRowAsItWas()
    {
        const GuideTipPtr guideTip = tip(QString(), "Review the week");
        QVERIFY(QVBizGuideTip::sharedInstance().saveGuideTip(guideTip));
        refuseOperations(m_path);
        QVERIFY(!QVBizGuideTip::sharedInstance().deleteGuideTip(guideTip));
        // Only the object changes here; the row must still show the old text and no deletion date,
        // so a row write does not outlast a failed append.
        guideTip->setContent("Changed");
        QVERIFY(!QVBizGuideTip::sharedInstance().saveGuideTip(guideTip));
        QCOMPARE(queryPlain(m_path, "select zcontent, zdeleted from zguidetip"), QStringList{"Review the week|<null>"});
    }
};

QUORVA_TEST_MAIN(TestQVBizGuideTip)
#include "tst_QVBizGuideTip.moc"
