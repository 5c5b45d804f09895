#include "QuorvaTest.h"

#include "QVKeychain.h"
#include "QVKeychainMemory.h"
#include "QVKeychainUnavailable.h"

class TestQVKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memorySavesReadsReplacesAndDeletes()
    {
        QVKeychainMemory keychain;
        QVERIFY(keychain.isAvailable());
        QString error = QStringLiteral("unchanged");
        QVERIFY(keychain.savePassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c"), QStringLiteral("one"), &error));
        QCOMPARE(keychain.lastError(), QVKeychain::Error::NoError);
        QVERIFY(keychain.errorString().isEmpty());
        QVERIFY(keychain.savePassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c"), QStringLiteral("two")));
        QVERIFY(keychain.savePassword(QStringLiteral("Other"), QStringLiteral("a@b.c"), QStringLiteral("other")));
        QCOMPARE(keychain.readPassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c")), QStringLiteral("two"));
        QCOMPARE(keychain.readPassword(QStringLiteral("Other"), QStringLiteral("a@b.c")), QStringLiteral("other"));
        QCOMPARE(keychain.count(), 2);

        QVERIFY(keychain.deletePassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c")));
        QVERIFY(keychain.readPassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c"), &error).isNull());
        QCOMPARE(keychain.lastError(), QVKeychain::Error::NotFound);
        QVERIFY(!error.isEmpty());
        QCOMPARE(error, keychain.errorString());
        // Deleting what is not there is no failure.
        QVERIFY(keychain.deletePassword(QStringLiteral("Quorva"), QStringLiteral("a@b.c")));
        QCOMPARE(keychain.lastError(), QVKeychain::Error::NoError);
    }

    void memoryFailureIsReportedByEveryOperation()
    {
        QVKeychainMemory keychain;
        QVERIFY(keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        keychain.setFailure(QStringLiteral("locked"));
        QString error;
        QVERIFY(!keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("q"), &error));
        QCOMPARE(error, QStringLiteral("locked"));
        QVERIFY(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).isNull());
        QCOMPARE(keychain.lastError(), QVKeychain::Error::AccessDenied);
        QVERIFY(!keychain.deletePassword(QStringLiteral("s"), QStringLiteral("a")));
        keychain.clearFailure();
        QCOMPARE(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")), QStringLiteral("p"));
    }

    void unavailableKeychainKeepsNothing()
    {
        QVKeychainUnavailable keychain(QStringLiteral("no store"));
        QVERIFY(!keychain.isAvailable());
        QString error;
        QVERIFY(!keychain.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p"), &error));
        QCOMPARE(error, QStringLiteral("no store"));
        QVERIFY(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).isNull());
        QCOMPARE(keychain.lastError(), QVKeychain::Error::Unavailable);
        QVERIFY(!keychain.deletePassword(QStringLiteral("s"), QStringLiteral("a")));
    }

    void instanceCanBeReplacedAndProbedAgain()
    {
        auto memory = std::make_unique<QVKeychainMemory>();
        QVKeychainMemory *raw = memory.get();
        QVKeychain::setInstance(std::move(memory));
        QCOMPARE(&QVKeychain::instance(), static_cast<QVKeychain *>(raw));
        QVERIFY(QVKeychain::instance().savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        QVERIFY(raw->contains(QStringLiteral("s"), QStringLiteral("a")));

        // Without a session bus offering a Secret Service the probe picks a keychain that fails
        // every operation, never one that keeps secrets in the clear.
        QVKeychain::setInstance(nullptr);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorva-test-bus");
        QVKeychain &probed = QVKeychain::instance();
        QVERIFY(!probed.isAvailable());
        QVERIFY(!probed.savePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        QVERIFY(!probed.errorString().isEmpty());
        QVKeychain::setInstance(nullptr);
    }
};

QUORVA_TEST_MAIN(TestQVKeychain)
#include "tst_QVKeychain.moc"
