#include "QuorvaTest.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

// The quorva-local-service command on a session bus: where no keyring runs on it, the program
// gets a private session with an unlocked keyring of its own (a bus would otherwise start the
// desktop's keyring, which asks to unlock a keyring the user never made); where one runs, the
// program uses the session's bus and its keyring. The program is a stand-in that says which bus it
// has and, asked to, stores and reads a secret. Runs inside a private D-Bus session without a
// keyring.
class TestLocalServiceKeyring : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QString buildRoot() { return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("..")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run inside dbus-run-session");
        QVERIFY2(!QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")),
                 "a keyring runs on this bus");
    }

    void programGetsAKeyring_data()
    {
        QTest::addColumn<bool>("keyringRuns");
        QTest::newRow("no keyring on the bus: a private session with its own") << false;
        QTest::newRow("a keyring on the bus: the session's bus") << true;
    }

    void programGetsAKeyring()
    {
        QFETCH(bool, keyringRuns);
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString secrets = QStringLiteral("org.freedesktop.secrets");
        // A keyring's name on the bus; this process answers nothing under it.
        if (keyringRuns)
            QVERIFY(bus.registerService(secrets));
        const auto released = qScopeGuard([&] {
            if (keyringRuns)
                bus.unregisterService(secrets);
        });

        const QString standIn = m_dir.filePath(QStringLiteral("Quorva"));
        QFile script(standIn);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "printf 'bus: %s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"\n"
                     "if [ \"$STAND_IN_STORES\" = 1 ]; then\n"
                     "  printf 'kept secret' | secret-tool store --label=stand-in service quorva-stand-in account test\n"
                     "  printf 'read: %s\\n' \"$(secret-tool lookup service quorva-stand-in account test)\"\n"
                     "fi\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = m_dir.filePath(QStringLiteral("home-%1").arg(keyringRuns));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/run")));
        QVERIFY(QFile::setPermissions(home + QStringLiteral("/run"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        environment.insert(QStringLiteral("QUORVA_PROGRAM"), standIn);
        environment.insert(QStringLiteral("QUORVA_SYNC_SERVICE"),
                           QDir(buildRoot()).filePath(QStringLiteral("tools/sync-service/quorva-sync-service")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("STAND_IN_STORES"), keyringRuns ? QStringLiteral("0") : QStringLiteral("1"));
        QProcess command;
        command.setProcessEnvironment(environment);
        command.setProcessChannelMode(QProcess::MergedChannels);
        command.start(QuorvaTest::sourceDirectory() + QStringLiteral("/tools/sync-service/quorva-local-service"));
        // The event loop runs meanwhile: this process answers the bus for the name it holds.
        QVERIFY(QTest::qWaitFor([&command] { return command.state() == QProcess::NotRunning; }, 120000));
        const QString output = QString::fromUtf8(command.readAll());
        QVERIFY2(command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0, qPrintable(output));

        const QString outerBus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        const QString notice = QStringLiteral("No keyring runs on this session's D-Bus");
        if (keyringRuns) {
            QVERIFY2(output.contains(QStringLiteral("bus: ") + outerBus + QLatin1Char('\n')), qPrintable(output));
            QVERIFY2(!output.contains(notice), qPrintable(output));
        } else {
            // One line says what happens; the program's bus is another, whose keyring is open.
            QCOMPARE(output.count(notice), 1);
            QVERIFY2(output.contains(QStringLiteral("bus: unix:")), qPrintable(output));
            QVERIFY2(!output.contains(QStringLiteral("bus: ") + outerBus + QLatin1Char('\n')), qPrintable(output));
            QVERIFY2(output.contains(QStringLiteral("read: kept secret\n")), qPrintable(output));
        }
    }
};

QUORVA_TEST_MAIN(TestLocalServiceKeyring)
#include "tst_LocalServiceKeyring_dbus.moc"
