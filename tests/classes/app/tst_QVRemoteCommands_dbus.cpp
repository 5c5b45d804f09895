// The hot keys' commands from the session bus and the start options, for desktops without grabs.
#include "QuorvaTest.h"

#include "../AppleBase/Database/DatabaseTestFixture.h"

#include "QVDatabase.h"
#include "QVMenuActions.h"
#include "QVRemoteCommands.h"
#include "SmartAddWindowController.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

// Tests the remote commands at three levels: reading them from start arguments, refusing them
// while nobody is signed in, and calling one over the real session bus. The shared QVMenuActions
// links the tests to the program: its session check returns m_session, and its login request
// signal raises m_loginRequests. initTestCase connects both once, and init resets the two members
// before each test, so no test depends on the one before it.
class TestQVRemoteCommands : public QObject
{
    Q_OBJECT

    bool m_session = false;
    int m_loginRequests = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVMenuActions &actions = QVMenuActions::shared();
        // The lambda reads the member on each call, so a test signs in or out just by assigning
        // m_session.
        actions.setSessionCheck([this] { return m_session; });
        connect(&actions, &QVMenuActions::loginWindowRequested, this, [this] { ++m_loginRequests; });
    }
    void init()
    {
        m_session = false;
        m_loginRequests = 0;
    }
    void cleanupTestCase()
    {
        QVMenuActions::releaseShared();
        QVDatabase::replaceCurrent(nullptr);
    }

    void commandOf_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("command");
        QTest::newRow("plain start") << QStringList{} << int(QVRemoteCommands::None);
        QTest::newRow("starter's address") << QStringList{QStringLiteral("quorva://launch")} << int(QVRemoteCommands::None);
        QTest::newRow("show main") << QStringList{QStringLiteral("--show-main")} << int(QVRemoteCommands::ShowMainCommand);
        // The command is found behind another option and that option's value, so its position
        // doesn't matter.
        QTest::newRow("quick add after another option")
            << QStringList{QStringLiteral("--api-host"), QStringLiteral("h"), QStringLiteral("--quick-add")}
            << int(QVRemoteCommands::QuickAddCommand);
        QTest::newRow("clipboard") << QStringList{QStringLiteral("--add-clipboard")} << int(QVRemoteCommands::AddClipboardCommand);
        // The argument starts with "--quick-add", so matching by prefix would wrongly take it for
        // the command.
        QTest::newRow("a look-alike is no command") << QStringList{QStringLiteral("--quick-adder")} << int(QVRemoteCommands::None);
    }
    void commandOf()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, command);
        QCOMPARE(int(QVRemoteCommands::commandOf(arguments)), command);
    }

    void refusalWhileSignedOut()
    {
        QVERIFY(!QVRemoteCommands::refusal(QVRemoteCommands::QuickAddCommand).isEmpty());
        // An empty text means there is nothing against the command. None gets one even while
        // signed out.
        QVERIFY(QVRemoteCommands::refusal(QVRemoteCommands::None).isEmpty());
        m_session = true;
        QVERIFY(QVRemoteCommands::refusal(QVRemoteCommands::QuickAddCommand).isEmpty());
    }

    // Over the bus: signed out, an error and the login window; signed in, quick add comes up.
    void quickAddOverTheBus()
    {
        QVRemoteCommands commands;
        QVERIFY(commands.registerOnSessionBus());
        // A second connection of its own makes the call pass through the bus as one from another
        // program would.
        QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
        QVERIFY(client.isConnected());
        auto call = [&client] {
            const QDBusMessage message = QDBusMessage::createMethodCall(QVRemoteCommands::serviceName, QVRemoteCommands::objectPath,
                                                                        QVRemoteCommands::serviceName, QStringLiteral("QuickAdd"));
            // Caller and service share this thread, so a blocking call would stop the event loop
            // that has to serve it. The asynchronous call and the spy's wait keep that loop
            // running.
            QDBusPendingCallWatcher watcher(client.asyncCall(message));
            QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
            // Waiting for a signal that has already been sent would last the full ten seconds.
            if (!watcher.isFinished())
                finished.wait(10000);
            return QDBusPendingReply<>(watcher);
        };

        QDBusPendingReply<> refused = call();
        QVERIFY(refused.isError());
        QCOMPARE(refused.error().name(), QVRemoteCommands::notSignedInError);
        // Polled, because the login window may be requested after the error reply has gone out.
        QTRY_COMPARE(m_loginRequests, 1);
        QVERIFY(!QVMenuActions::shared().smartAddController());

        m_session = true;
        QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
        QDBusPendingReply<> taken = call();
        QVERIFY2(!taken.isError(), qPrintable(taken.error().message()));
        // A reply without an error doesn't prove that the window is already up, so the controller
        // and its window are waited for.
        QTRY_VERIFY(QVMenuActions::shared().smartAddController());
        QTRY_VERIFY(QVMenuActions::shared().smartAddController()->window()->isVisible());
        // Still the one request of the refused call: the accepted one must not ask for a login.
        QCOMPARE(m_loginRequests, 1);
        // Qt keeps the session bus connection and the one named "client" beyond this slot, so the
        // service name and the client are given up explicitly.
        QDBusConnection::sessionBus().unregisterService(QVRemoteCommands::serviceName);
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
};

QUORVA_TEST_MAIN(TestQVRemoteCommands)
#include "tst_QVRemoteCommands_dbus.moc"
