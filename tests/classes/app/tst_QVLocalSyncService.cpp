// The local sync service that a program started without one (at login, by a quorva:// link)
// starts for an account of it: which hosts are the service's, the service program found beside
// the program or in the build folder, a start on the stored ports or on free ones when those are
// taken, the settings pointed at what the service reports, the local account kept with its
// password file (readable by its owner only, never logged), and the service stopped.
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "QVHttpSettings.h"
#include "QVLocalSyncService.h"
#include "QVLog.h"
#include "QVUserDefaults.h"
#include "SyncServiceStore.h"

#include <QTcpServer>
#include <QUuid>
#include <QTcpSocket>

namespace {
QString buildDirectory()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
}

bool portOpen(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(5000);
}

// A port nobody listens on now.
quint16 freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

QString setting(const QString &key)
{
    return QVUserDefaults::standardUserDefaults().stringForKey(key);
}

void setSetting(const QString &key, const QString &value)
{
    QVUserDefaults::standardUserDefaults().setObject(value, key);
}
} // namespace

class TestQVLocalSyncService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InitQuorvaLog(); }
    void cleanupTestCase() { UnInitQuorvaLog(); }
    void cleanup()
    {
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.removeObjectForKey(QVKeyAPIHostInternational);
        defaults.removeObjectForKey(QVKeyAPIHostMainlandChina);
        defaults.removeObjectForKey(QVKeyServerCAFile);
    }

    void serviceHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        QTest::newRow("localhost with port") << QStringLiteral("localhost:4430") << true;
        QTest::newRow("loopback address with port") << QStringLiteral("127.0.0.1:1") << true;
        QTest::newRow("the online service") << QStringLiteral("api.quorva.net") << false;
        QTest::newRow("no port") << QStringLiteral("localhost") << false;
        QTest::newRow("a name ending like it") << QStringLiteral("localhost.example.com:443") << false;
        QTest::newRow("a name starting like it") << QStringLiteral("evil-localhost:443") << false;
        QTest::newRow("port out of range") << QStringLiteral("localhost:99999") << false;
        QTest::newRow("port zero") << QStringLiteral("localhost:0") << false;
        QTest::newRow("another loopback address") << QStringLiteral("127.0.0.2:443") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void serviceHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(QVLocalSyncService::isServiceHost(host), local);
        setSetting(QVKeyAPIHostMainlandChina, host);
        QCOMPARE(QVLocalSyncService::accountIsLocal(), local);
    }

    void theServiceProgramIsFoundBesideOrInTheBuild()
    {
        const QString installed = QuorvaTest::homeDirectory() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(installed));
        QCOMPARE(QVLocalSyncService::servicePath(installed), QString());
        QFile program(installed + QStringLiteral("/quorva-sync-service"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QCOMPARE(QVLocalSyncService::servicePath(installed), QString());   // not executable
        QVERIFY(program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(QVLocalSyncService::servicePath(installed), program.fileName());
        QCOMPARE(QVLocalSyncService::servicePath(buildDirectory()),
                 buildDirectory() + QStringLiteral("/tools/sync-service/quorva-sync-service"));
    }

    // On the ports the stored hosts name, with the local account kept: the hosts keep their
    // names, the certificate is the service's own, and stop() ends it.
    void startsOnTheStoredPorts()
    {
        const quint16 international = freePort();
        const quint16 mainland = freePort();
        QVERIFY(international != 0 && mainland != 0 && international != mainland);
        setSetting(QVKeyAPIHostInternational, QStringLiteral("localhost:%1").arg(international));
        setSetting(QVKeyAPIHostMainlandChina, QStringLiteral("127.0.0.1:%1").arg(mainland));
        // The password file as quorva-local-service made it, here with too open a mode.
        const QString data = QVLocalSyncService::dataFolder();
        QVERIFY(QDir().mkpath(data));
        const QByteArray password = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QFile passwordFile(data + QStringLiteral("/account-password"));
        QVERIFY(passwordFile.open(QIODevice::WriteOnly));
        passwordFile.write(password + '\n');
        passwordFile.close();
        QVERIFY(passwordFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

        QuorvaTest::LogMark mark;
        {
            QVLocalSyncService service;
            QVERIFY(service.start(QVLocalSyncService::servicePath(buildDirectory())));
            QVERIFY(service.isRunning());
            QCOMPARE(service.internationalPort(), international);
            QVERIFY(portOpen(international));
            QVERIFY(portOpen(mainland));
            QCOMPARE(setting(QVKeyAPIHostInternational), QStringLiteral("localhost:%1").arg(international));
            QCOMPARE(setting(QVKeyAPIHostMainlandChina), QStringLiteral("127.0.0.1:%1").arg(mainland));
            QCOMPARE(setting(QVKeyServerCAFile), data + QStringLiteral("/tls/cert.pem"));
            service.stop();
            QVERIFY(!service.isRunning());
            QVERIFY(!portOpen(international));
        }
        QCOMPARE(passwordFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                               | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY2(!mark.newText().contains(QString::fromLatin1(password)), qPrintable(mark.newText()));
        SyncServiceStore store;
        QString error;
        QVERIFY2(store.open(data + QStringLiteral("/service.sqlite"), &error), qPrintable(error));
        QVERIFY(store.account(QVLocalSyncService::localAccountEmail()).has_value());
        QVERIFY(store.verify(QVLocalSyncService::localAccountEmail(), QString::fromLatin1(password)).has_value());
    }

    // Ports taken meanwhile by someone else: free ones, and the stored hosts follow.
    void takenPortsGiveWayToFreeOnes()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        setSetting(QVKeyAPIHostInternational, QStringLiteral("localhost:%1").arg(taken.serverPort()));
        QVLocalSyncService service;
        QVERIFY(service.start(QVLocalSyncService::servicePath(buildDirectory())));
        QVERIFY(service.internationalPort() != 0);
        QVERIFY(service.internationalPort() != taken.serverPort());
        QCOMPARE(setting(QVKeyAPIHostInternational), QStringLiteral("localhost:%1").arg(service.internationalPort()));
        QVERIFY(portOpen(service.internationalPort()));
    }

    // A service that fails to start leaves the settings as they were and says why in the log.
    void aFailedStartChangesNothing()
    {
        const QString fake = QuorvaTest::homeDirectory() + QStringLiteral("/failing/quorva-sync-service");
        QVERIFY(QDir().mkpath(QFileInfo(fake).absolutePath()));
        QFile program(fake);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\necho 'quorva-sync-service: cannot open the store' >&2\nexit 1\n");
        program.close();
        QVERIFY(program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        setSetting(QVKeyAPIHostInternational, QStringLiteral("localhost:4430"));
        setSetting(QVKeyServerCAFile, QStringLiteral("/somewhere/cert.pem"));
        QuorvaTest::LogMark mark;
        QVLocalSyncService service;
        QVERIFY(!service.start(fake));
        QVERIFY(!service.isRunning());
        QCOMPARE(setting(QVKeyAPIHostInternational), QStringLiteral("localhost:4430"));
        QCOMPARE(setting(QVKeyServerCAFile), QStringLiteral("/somewhere/cert.pem"));
        QVERIFY2(mark.newText().contains(QStringLiteral("cannot open the store")), qPrintable(mark.newText()));
        QVERIFY(!service.start(QString()));
    }
};

QUORVA_TEST_MAIN(TestQVLocalSyncService)
#include "tst_QVLocalSyncService.moc"
