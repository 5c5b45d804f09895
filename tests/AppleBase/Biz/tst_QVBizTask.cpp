/*
 * Checks the lookup of a contact by user id and e-mail, which works on the contacts cached in
 * QVGlobalData and not on the table. initTestCase() stores six contacts once, then fills the
 * cache; the data rows just read it, so they share one database and may run in any order. The user
 * id is tried first and the e-mail second, and a contact that is waiting or deleted is not found.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Contact.h"
#include "QVBizTask.h"
#include "QVDBContact.h"
#include "QVGlobalData.h"

using namespace DatabaseTest;

class TestQVBizTask : public QObject
{
    Q_OBJECT

    void store(const QString &uuid, const QString &userId, const QString &email,
               const QString &status = QVStrContactStatusPassed, bool deleted = false)
    {
        // The uuid doubles as the name, so a contact is told apart by one word in the rows below.
        auto contact = std::make_shared<Contact>();
        contact->setUuid(uuid);
        contact->setName(uuid);
        contact->setUserId(userId);
        contact->setEmail(email);
        contact->setStatus(status);
        if (deleted)
            contact->setDeleted(QVDate::fromTimeIntervalSince1970(1700000000));
        // A failed check returns from this helper alone; the caller goes on with its next contact.
        QVERIFY(QVDatabase::current()->dbContact().save(contact, true));
    }

private Q_SLOTS:
    void initTestCase()
    {
        restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        store("A", "u-a", "a@x.com");
        store("B", "u-b", "b@x.com");
        store("NOID", "", "noid@x.com");
        store("NOMAIL", "u-nomail", "");
        store("WAITING", "u-w", "w@x.com", QVStrContactStatusWaiting);
        store("DELETED", "u-d", "d@x.com", QVStrContactStatusPassed, true);
        // Has to come after the last store(): the lookup sees what is cached at this point. Four
        // of the six remain, since WAITING has not passed and DELETED carries a deletion date.
        QVGlobalData::sharedInstance().reloadContacts();
        QCOMPARE(QVGlobalData::sharedInstance().contacts().size(), 4);
    }

    void cleanupTestCase() { UnInitQuorvaLog(); }

    void contactOfUserUUID_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("found");   // uuid, or null for none
        QTest::newRow("by user id") << QStringLiteral("u-a") << QString() << QStringLiteral("A");
        QTest::newRow("the user id wins over the e-mail") << QStringLiteral("u-a") << QStringLiteral("b@x.com")
                                                         << QStringLiteral("A");
        QTest::newRow("unknown user id, then e-mail") << QStringLiteral("u-zz") << QStringLiteral("b@x.com")
                                                      << QStringLiteral("B");
        QTest::newRow("by e-mail alone") << QString() << QStringLiteral("noid@x.com") << QStringLiteral("NOID");
        QTest::newRow("empty user id, then e-mail") << QStringLiteral("") << QStringLiteral("b@x.com")
                                                    << QStringLiteral("B");
        QTest::newRow("user id, empty e-mail") << QStringLiteral("u-nomail") << QStringLiteral("")
                                               << QStringLiteral("NOMAIL");
        QTest::newRow("none matches") << QStringLiteral("u-zz") << QStringLiteral("zz@x.com") << QString();
        QTest::newRow("both none") << QString() << QString() << QString();
        // NOID has an empty user id and NOMAIL an empty e-mail, so an empty argument compared like
        // any other value would find one of them.
        QTest::newRow("both empty") << QStringLiteral("") << QStringLiteral("") << QString();
        QTest::newRow("a waiting contact is not cached") << QStringLiteral("u-w") << QStringLiteral("w@x.com")
                                                          << QString();
        QTest::newRow("a deleted contact is not cached") << QStringLiteral("u-d") << QStringLiteral("d@x.com")
                                                          << QString();
        QTest::newRow("e-mail compared exactly") << QString() << QStringLiteral("A@X.COM") << QString();
    }

    void contactOfUserUUID()
    {
        QFETCH(QString, userId);
        QFETCH(QString, email);
        QFETCH(QString, found);
        const ContactPtr contact = QVBizTask::contactOfUserUUID(userId, email);
        // Null, not empty, marks the rows in which no contact is expected.
        if (found.isNull()) {
            QVERIFY(!contact);
        } else {
            QVERIFY(contact);
            QCOMPARE(contact->uuid(), found);
        }
    }
};

QUORVA_TEST_MAIN(TestQVBizTask)
#include "tst_QVBizTask.moc"
