/*
 * Signs in against the local sync service and checks the returned status together with what the
 * client keeps: the current account, the keychain password and the authorization header. One
 * service runs for the whole class and holds an account in each of the two regions. Before each
 * test or data row, init gives the client a fresh state and removes forced replies, so rows do not
 * affect each other. Failed sign-ins must leave both account and keychain empty.
 */
#include "LocalServiceFixture.h"
#include "QuorvaTest.h"

#include "QVAuthentication.h"

using namespace LocalServiceTest;

class TestQVAuthentication : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    // Not owned here: resetClientState() hands the keychain over to QVKeychain and returns this
    // raw pointer, which init renews for each test.
    QVKeychainMemory *m_keychain = nullptr;
    const QString m_loginPath = QStringLiteral("/api/4/users/login");

private Q_SLOTS:
    void initTestCase()
    {
        // start() already creates the international account. The one added below belongs to the
        // other region and serves the 301 cases.
        QVERIFY(m_service.start());
        QString error;
        QVERIFY2(m_service.store().createAccount(QStringLiteral("far@example.org"), password,
                                                 QString::fromLatin1(SyncService::mainlandChina), &error),
                 qPrintable(error));
    }

    void init()
    {
        m_keychain = resetClientState();
        // The service outlives a single row, so a reply forced by the previous one would otherwise
        // still answer the sign-in path.
        m_service.service().clearForced();
    }

    void cleanup()
    {
        QVHttpClient::reset();
        QVKeychain::setInstance(nullptr);
    }

    void signInStoresAccountAndPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("as stored") << email;
        // The service finds the account despite the different letter case, and the client must
        // then store the spelling from the reply.
        QTest::newRow("other letter case") << QStringLiteral("User@Example.ORG");
    }

    void signInStoresAccountAndPassword()
    {
        QFETCH(QString, typed);
        QCOMPARE(QVAuthentication::authenticateUser(typed, password), 200);
        const QVUserAccount &account = QVUserAccount::currentAccount();
        QCOMPARE(account.email(), email);   // the reply's e-mail, not the typed one
        QCOMPARE(account.userId(), m_service.store().account(email)->uuid);
        QCOMPARE(m_keychain->readPassword(QStringLiteral("Quorva"), email), password);
        QCOMPARE(QVHttpClient::sharedInstance()->authorization(),
                 "Basic " + (email + QLatin1Char(':') + password).toUtf8().toBase64());
        QVERIFY(QVUserAccount::hasLoggedIn());
    }

    void failuresStoreNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<int>("forced");        // status forced on the sign-in path; 0 none, -1 no answer
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("result");
        QTest::newRow("empty password") << email << QString() << 0 << QString() << 401;
        QTest::newRow("empty user name") << QString() << password << 0 << QString() << 401;
        QTest::newRow("wrong password") << email << QStringLiteral("wrong") << 0 << QString() << 4011001;
        QTest::newRow("unknown user") << QStringLiteral("nobody@example.org") << password << 0 << QString() << 4011001;
        // A 401 becomes 4011001 when the service refuses the credentials itself; with another code
        // or none it stays a plain 401.
        QTest::newRow("401 with another code") << email << password << 401 << QStringLiteral("E2000") << 401;
        QTest::newRow("401 without code") << email << password << 401 << QString() << 401;
        QTest::newRow("500") << email << password << 500 << QString() << 500;
        // Status 200 alone is not a success: without an account in the reply the result is 0, the
        // same as for no answer.
        QTest::newRow("200 without account") << email << password << 200 << QString() << 0;
        QTest::newRow("account of the other region") << QStringLiteral("far@example.org") << password << 0 << QString() << 301;
        QTest::newRow("no answer") << email << password << -1 << QString() << 0;
    }

    void failuresStoreNothing()
    {
        QFETCH(QString, user);
        QFETCH(QString, secret);
        QFETCH(int, forced);
        QFETCH(QString, code);
        QFETCH(int, result);
        if (forced > 0) {
            m_service.service().force(m_loginPath, forced, code);
        } else if (forced < 0) {
            // The path will never answer, so the call ends by its time-out. The value set here
            // lasts for this row, since resetClientState() removes the key.
            QVUserDefaults::standardUserDefaults().setObject(400, QVKeyHttpTimeoutSynchronous);
            m_service.service().hang(m_loginPath);
        }
        // A header of an earlier account is there before the try.
        QVHttpClient::sharedInstance()->setAuthorization(QStringLiteral("earlier@example.org"), QStringLiteral("old"));
        QCOMPARE(QVAuthentication::authenticateUser(user, secret), result);
        QVERIFY(QVUserAccount::currentAccount().email().isEmpty());
        QVERIFY(QVUserAccount::currentAccount().userId().isEmpty());
        QCOMPARE(m_keychain->count(), 0);
        // An empty name or password changes nothing; every refusal clears the header.
        const bool untouched = user.isEmpty() || secret.isEmpty();
        // For a wrong password both inputs are filled, untouched is false and the header must be
        // empty. For an empty password untouched is true and the earlier header must still be
        // there.
        QCOMPARE(QVHttpClient::sharedInstance()->authorization().isEmpty(), !untouched);
    }

    void signInAfterARegionSwitch()
    {
        const QString farEmail = QStringLiteral("far@example.org");
        // The 301 does not switch the region by itself; the caller has to do that and sign in
        // again, as the next steps show.
        QCOMPARE(QVAuthentication::authenticateUser(farEmail, password), 301);
        QVServerRegion::switchServer();
        QCOMPARE(QVServerRegion::serverName(), QStringLiteral("mainlandchina_server"));
        QCOMPARE(QVAuthentication::authenticateUser(farEmail, password), 200);
        // Both regions run on localhost, so the port is what tells which of them the client now
        // talks to.
        QCOMPARE(QVHttpClient::sharedInstance()->baseURL().port(), int(m_service.port(SyncService::mainlandChina)));
        QCOMPARE(QVUserAccount::currentAccount().email(), farEmail);
    }
};

QUORVA_TEST_MAIN(TestQVAuthentication)
#include "tst_QVAuthentication.moc"
