#include "QuorvaTest.h"

#include "KWUtilities.h"

#include <QDBusConnection>
#include <QElapsedTimer>

// Runs inside a private session bus, where no notification server exists until we claim its name.
class KWUtilitiesBusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userNotificationsFollowTheServerName();
};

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
