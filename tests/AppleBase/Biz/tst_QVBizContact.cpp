/*
 * Checks what saving a contact and keeping the list of frequent contacts leave behind. Each test
 * calls the shared QVBizContact and then reads the zcontact rows, the queued operations, the log,
 * the contact cache or the settings store. The settings store and the cache are shared instances
 * too, so init opens a new database and resets the settings store before each test.
 */
#include "RuleTestFixture.h"

#include "QVStringHelpers.h"

#include "QVBizContact.h"
#include "QVDBContact.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVPropertyList.h"

using namespace RuleTest;

class TestQVBizContact : public QObject
{
    Q_OBJECT

    QString m_path;

    // The contact is only built in memory and gets no uuid, so a save treats it as new unless the
    // test sets one.
    static ContactPtr contact(const QString &email, const QString &name = QString())
    {
        auto made = std::make_shared<Contact>();
        made->setEmail(email);
        made->setName(name);
        made->setStatus(QVStrContactStatusPassed);
        return made;
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        QVPropertyList::sharedInstanceReset();
    }

    void cleanupTestCase()
    {
        QVPropertyList::sharedInstanceReset();
        UnInitQuorvaLog();
    }

    void name_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        const QString thirty(30, QLatin1Char('n'));
        QTest::newRow("new without name: named by e-mail") << false << "" << "ann@example.com";
        QTest::newRow("existing without name stays empty") << true << "" << "";
        QTest::newRow("30 kept whole") << false << thirty << thirty;
        // 30 letters plus "x" make 31, one over the limit, so only the "x" is lost.
        QTest::newRow("31 cut to 30") << false << thirty + "x" << thirty;
        // The four UTF-8 bytes become two UTF-16 units, so the name has 29 + 2 = 31. Cutting at 30
        // would keep half of the pair, so the whole pair goes and 29 letters remain.
        QTest::newRow("pair across the cut is not split")
            << true << QString(29, QLatin1Char('n')) + QString::fromUtf8("\xF0\x9D\x84\x9E")
            << QString(29, QLatin1Char('n'));
    }

    void name()
    {
        QFETCH(bool, existing);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        const ContactPtr saved = contact("ann@example.com", name);
        // A uuid alone marks the contact as existing: the table is still empty here, yet the
        // operation must be 100 instead of 1.
        if (existing)
            saved->setUuid(createUUID());
        QVERIFY(QVBizContact::sharedInstance().saveContact(saved));
        // ifnull makes a null name and an empty one compare alike.
        QCOMPARE(queryPlain(m_path, "select ifnull(zname, '') from zcontact"), QStringList{stored});
        QCOMPARE(operations(m_path),
                 QStringList{"30 " + saved->uuid() + (existing ? " 100" : " 1")});
        QCOMPARE(QVGlobalData::sharedInstance().contacts().size(), 1);
    }

    void refusedOrFailed()
    {
        QVERIFY(!QVBizContact::sharedInstance().saveContact({}));
        QVERIFY(!QVBizContact::sharedInstance().saveContact(contact("")));
        QVERIFY(!logLines().filter("QVLogProcessError([contact.email length] > 0)").isEmpty());
        // From here each append of an operation fails, so the contact row must not stay behind
        // without its operation.
        refuseOperations(m_path);
        QVERIFY(!QVBizContact::sharedInstance().saveContact(contact("bob@example.com")));
        QCOMPARE(queryPlain(m_path, "select count(*) from zcontact"), QStringList{"0"});
        QCOMPARE(operations(m_path), QStringList());
    }

    void frequent_data()
    {
        QTest::addColumn<QString>("before");   // null: no stored text
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("after");
        // The list holds three entries at most: w goes in front of x,y,z and z drops out.
        QTest::newRow("a new one pushes the oldest out") << "x,y,z" << "w" << "w,x,y";
        QTest::newRow("a listed one moves first") << "x,y,z" << "y" << "y,x,z";
        QTest::newRow("the first stays first") << "x,y,z" << "x" << "x,y,z";
        QTest::newRow("from nothing") << QString() << "x" << "x";
        QTest::newRow("from one") << "x" << "y" << "y,x";
    }

    void frequent()
    {
        QFETCH(QString, before);
        QFETCH(QString, used);
        QFETCH(QString, after);
        const auto settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        // A null text means the key is never set, which differs from storing an empty list.
        if (!before.isNull())
            settings->setObject(before, QVKeyFrequentContacts);
        QVERIFY(QVBizContact::sharedInstance().saveToFrequentContact(contact(used)));
        // Written to the file: a store loaded afresh reads it.
        QVPropertyList::sharedInstanceReset();
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)->stringForKey(QVKeyFrequentContacts),
                 after);
    }

    void frequentNeedsAnAddress()
    {
        QVERIFY(!QVBizContact::sharedInstance().saveToFrequentContact({}));
        QVERIFY(!QVBizContact::sharedInstance().saveToFrequentContact(contact("")));
    }
};

QUORVA_TEST_MAIN(TestQVBizContact)
#include "tst_QVBizContact.moc"
