/*
 * Tests the cache of host addresses: which address texts it accepts, how entries are stored,
 * dropped and persisted under QVKeyIPCache in the user defaults, and how a lookup fills it. A new
 * QVDNSBreaker starts from the persisted map, so init removes that map before each test. Lookups
 * finish asynchronously, so their tests wait for the hostLookedUp signal before they look at the
 * cache.
 */
#include "QuorvaTest.h"

#include "QVDNSBreaker.h"
#include "QVHttpSettings.h"
#include "QVUserDefaults.h"

#include <QSignalSpy>

class TestQVDNSBreaker : public QObject
{
    Q_OBJECT

private:
    // Reads the defaults directly, past the breaker, so the tests see what was persisted and not
    // just what is in memory. A missing key gives an empty map.
    QVariantMap persisted() { return QVUserDefaults::standardUserDefaults().objectForKey(QVKeyIPCache).toMap(); }

private Q_SLOTS:
    void init()
    {
        QVUserDefaults::standardUserDefaults().removeObjectForKey(QVKeyIPCache);
    }

    void validAddressTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("address") << QStringLiteral("10.0.0.1") << true;
        QTest::newRow("three parts") << QStringLiteral("10.0.1") << false;
        // The rows pin a check on shape, not on numeric parts: texts with three or four dots pass,
        // even without digits, while two dots or the 192.168 prefix do not.
        QTest::newRow("five parts") << QStringLiteral("1.2.3.4.5") << true;
        QTest::newRow("three dots alone") << QStringLiteral("...") << true;
        QTest::newRow("private prefix") << QStringLiteral("192.168.1.1") << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("missing") << QString() << false;
    }

    void validAddressTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QVDNSBreaker breaker;
        QCOMPARE(breaker.isIPValid(text), valid);
    }

    void storingAndDroppingPersistAndKeepOtherHosts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("stored");
        QTest::newRow("valid") << QStringLiteral("10.0.0.7") << QStringLiteral("10.0.0.7");
        QTest::newRow("private prefix removes") << QStringLiteral("192.168.0.7") << QString();
        QTest::newRow("none removes") << QString() << QString();
    }

    void storingAndDroppingPersistAndKeepOtherHosts()
    {
        QFETCH(QString, address);
        QFETCH(QString, stored);
        QVDNSBreaker breaker;
        breaker.setIP(QStringLiteral("10.9.9.9"), QStringLiteral("other.test"));
        breaker.setIP(QStringLiteral("10.0.0.1"), QStringLiteral("api.test"));
        // Runs over an address that is already stored, so the valid row shows a replacement and
        // the other two show a removal.
        breaker.setIP(address, QStringLiteral("api.test"));
        QCOMPARE(breaker.IPForHostName(QStringLiteral("api.test")), stored);
        QCOMPARE(persisted().value(QStringLiteral("api.test")).toString(), stored);
        // The comparison above reads "" both for a removed key and for one kept with an empty
        // value; this one insists that the key is gone.
        QCOMPARE(persisted().contains(QStringLiteral("api.test")), !stored.isEmpty());
        QCOMPARE(breaker.IPForHostName(QStringLiteral("other.test")), QStringLiteral("10.9.9.9"));
        // A new cache starts from what was persisted.
        QVDNSBreaker next;
        QCOMPARE(next.IPForHostName(QStringLiteral("api.test")), stored);
    }

    void invalidPersistedEntryIsDroppedOnLookup()
    {
        // Written before the breaker is built, because it takes over the persisted map when it
        // starts. "10.1" has too few parts to be valid.
        QVUserDefaults::standardUserDefaults().setObject(
            QVariantMap{{QStringLiteral("api.test"), QStringLiteral("10.1")}, {QStringLiteral("other.test"), QStringLiteral("10.2.2.2")}},
            QVKeyIPCache);
        QVDNSBreaker breaker;
        // The lookup has a side effect: it finds the invalid entry, answers null and also removes
        // it from the persisted map, leaving the other host in place.
        QVERIFY(breaker.IPForHostName(QStringLiteral("api.test")).isNull());
        QVERIFY(!persisted().contains(QStringLiteral("api.test")));
        QVERIFY(persisted().contains(QStringLiteral("other.test")));
        QVERIFY(breaker.IPForHostName(QStringLiteral("none.test")).isNull());
        // Still just other.test: asking for an unknown host adds no entry.
        QCOMPARE(persisted().size(), 1);
    }

    void lookupStoresTheAddressOfAHostWithoutOne()
    {
        QVDNSBreaker breaker;
        // The spy is connected before the lookup starts, so the signal cannot be missed; wait()
        // then runs the event loop until it arrives.
        QSignalSpy lookedUp(&breaker, &QVDNSBreaker::hostLookedUp);
        breaker.checkAndUpdateIPWithHost(QStringLiteral("localhost"));
        QVERIFY(lookedUp.wait(10000));
        // The signal's second argument is the address. The IPv4 form is expected even where
        // localhost also resolves to ::1.
        QCOMPARE(lookedUp.first().at(1).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(breaker.IPForHostName(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
        QCOMPARE(persisted().value(QStringLiteral("localhost")).toString(), QStringLiteral("127.0.0.1"));
    }

    void lookupOfAnUnknownNameStoresNothing()
    {
        QVDNSBreaker breaker;
        QSignalSpy lookedUp(&breaker, &QVDNSBreaker::hostLookedUp);
        // The .invalid top-level domain is reserved and never resolves. The signal must still
        // come, with an empty address, so a caller waiting for it is not left hanging.
        breaker.checkAndUpdateIPWithHost(QStringLiteral("no-such-host.invalid"));
        QVERIFY(lookedUp.wait(30000));
        QVERIFY(lookedUp.first().at(1).toString().isEmpty());
        QVERIFY(breaker.hostName2ip().isEmpty());
    }
};

QUORVA_TEST_MAIN(TestQVDNSBreaker)
#include "tst_QVDNSBreaker.moc"
