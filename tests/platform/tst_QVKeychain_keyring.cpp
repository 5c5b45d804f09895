/*
 * Exercises the QtKeychain keychain against a live Secret Service, first directly and then through
 * the login state of QVUserAccount. The set-up stops the run unless the service answers and the
 * shared instance really uses it, so later results cannot come from a substitute keychain. Items
 * outlive the keychain objects and some are left behind at the end, which is why the two tests use
 * different account names.
 */
#include "QuorvaTest.h"

#include "QVKeychain.h"
#include "QVKeychainQt.h"
#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

// Runs inside a private D-Bus session with its own unlocked GNOME Keyring.
class TestQVKeychainKeyring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions.
    void initTestCase()
    {
        if (!QVKeychainQt::secretServiceReachable())
            QFAIL("no Secret Service on the session bus: run through tests/run-with-keyring.sh");
        // The cast gives null for any other implementation, such as the one that refuses every
        // operation. The account test depends on this, as it works through the shared instance.
        QVERIFY(dynamic_cast<QVKeychainQt *>(&QVKeychain::instance()));
    }

    void passwordLifeCycle()
    {
        QVKeychainQt keychain;
        QVERIFY(keychain.isAvailable());
        const QString service = QStringLiteral("QuorvaTest");
        const QString account = QStringLiteral("someone@example.com");

        QVERIFY(keychain.readPassword(service, account).isNull());
        QCOMPARE(keychain.lastError(), QVKeychain::Error::NotFound);

        QString error;
        QVERIFY2(keychain.savePassword(service, account, QStringLiteral("first secret"), &error), qPrintable(error));
        QCOMPARE(keychain.readPassword(service, account, &error), QStringLiteral("first secret"));
        // Covers two things at once: a second save replaces the first value, and text outside
        // ASCII comes back unchanged.
        QVERIFY2(keychain.savePassword(service, account, QStringLiteral("sëcond"), &error), qPrintable(error));
        QCOMPARE(keychain.readPassword(service, account), QStringLiteral("sëcond"));

        // Items of other accounts and services stay apart.
        QVERIFY(keychain.savePassword(service, account + QStringLiteral("#token"), QStringLiteral("token")));
        // Now three items overlap in pairs, sharing either the service or the account. The delete
        // below must match both parts, or it would take one of the other two with it.
        QVERIFY(keychain.savePassword(QStringLiteral("OtherService"), account, QStringLiteral("other")));
        QCOMPARE(keychain.readPassword(service, account), QStringLiteral("sëcond"));

        QVERIFY2(keychain.deletePassword(service, account, &error), qPrintable(error));
        QVERIFY(keychain.readPassword(service, account).isNull());
        QCOMPARE(keychain.lastError(), QVKeychain::Error::NotFound);
        QCOMPARE(keychain.readPassword(service, account + QStringLiteral("#token")), QStringLiteral("token"));
        QCOMPARE(keychain.readPassword(QStringLiteral("OtherService"), account), QStringLiteral("other"));
        QVERIFY(keychain.deletePassword(service, account));   // already gone: still a success

        // Nothing was written in the clear into the home folder (no insecure fallback).
        QDirIterator it(QuorvaTest::homeDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // The search is for raw bytes, so it finds the password in any file that holds it
        // unencoded. A file that cannot be opened fails the test instead of being passed over.
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("first secret"), qPrintable(file.fileName()));
        }
    }

    void accountLoginStateThroughTheKeyring()
    {
        QTemporaryDir folder;
        // Done before the two resets, so that the property list and the account made afterwards
        // start out in an empty folder.
        QVERIFY(QDir::setCurrent(folder.path()));
        QVPropertyList::sharedInstanceReset();
        QVUserAccount::resetCurrentAccount();

        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("u-1"));
        account.setEmail(QStringLiteral("user@example.com"));
        account.setQuorvaToken(QStringLiteral("server-token"));
        // An id, an email and a token are not enough to count as logged in; saving the password
        // item on the next line is what changes the answer.
        QVERIFY(!QVUserAccount::hasLoggedIn());
        QVERIFY(QVUserAccount::keychainSaveAccount(QStringLiteral("user@example.com"), QStringLiteral("pw")));
        QVERIFY(QVUserAccount::hasLoggedIn());
        QVERIFY(account.save());
        QVERIFY(QVUserAccount::updateLastLoginUser());

        // A fresh account in the same folder gets its token back from the keyring.
        QVPropertyList::sharedInstanceReset();
        // With both shared objects dropped, what load() yields has to come from the folder and the
        // keyring and not from memory.
        QVUserAccount::resetCurrentAccount();
        QVERIFY(QVUserAccount::currentAccount().load());
        QCOMPARE(QVUserAccount::currentAccount().quorvaToken(), QStringLiteral("server-token"));
        QVERIFY(QVUserAccount::hasLoggedIn());

        QVUserAccount::setNotLoggedIn();
        QVERIFY(!QVUserAccount::hasLoggedIn());
        QVERIFY(QVUserAccount::lastLoginUserId().isNull());
        // Asks the keychain directly, so the password item itself must be gone and not just the
        // remembered last user.
        QVERIFY(QVKeychain::instance().readPassword(QVStrKeychainServiceName, QStringLiteral("user@example.com")).isNull());
        // Signing out keeps the token item, as it keeps the record.
        QCOMPARE(QVKeychain::instance().readPassword(
                     QVStrKeychainServiceName, QVUserAccount::quorvaTokenKeychainAccount(QStringLiteral("user@example.com"))),
                 QStringLiteral("server-token"));
    }
};

QUORVA_TEST_MAIN(TestQVKeychainKeyring)
#include "tst_QVKeychain_keyring.moc"
