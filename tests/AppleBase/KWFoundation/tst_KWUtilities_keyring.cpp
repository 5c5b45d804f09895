#include "QuorvaTest.h"

#include "KWUtilities.h"

#include <QDBusConnection>
#include <QElapsedTimer>

// Runs inside a private session bus (tests/run-with-keyring.sh), where no notification server
// exists until we claim its name, whatever daemons the machine has installed.
class KWUtilitiesBusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBusStartsNothingOfTheMachine();
    void userNotificationsFollowTheServerName();
};

// A notification daemon installed on the machine would be started by the first call that names
// it: the bus knows none, and only the keyring the wrapper started answers.
void KWUtilitiesBusTest::theBusStartsNothingOfTheMachine()
{
    QCOMPARE(QuorvaTest::activatableBusServices(), QStringList());
}

void KWUtilitiesBusTest::userNotificationsFollowTheServerName()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());
    const QString name = QStringLiteral("org.freedesktop.Notifications");

    QElapsedTimer timer;
    timer.start();
    QVERIFY(!supportUserNotification());
    QVERIFY(timer.elapsed() < 2000);

    QVERIFY(bus.registerService(name));
    QVERIFY(supportUserNotification());
    QVERIFY(bus.unregisterService(name));
    QVERIFY(!supportUserNotification());
}

QUORVA_TEST_MAIN(KWUtilitiesBusTest)
#include "tst_KWUtilities_keyring.moc"
