// Other programs' text: a quick-add line over the session bus (stored as the quick-add window
// stores it, answered with the task's uuid or the reason), the start options, and the selection
// made into a task for the editor.
#include "QuorvaTest.h"

#include "ShellTestFixture.h"

#include "QVDatabase.h"
#include "QVDBTask.h"
#include "QVGlobalData.h"
#include "QVMenuActions.h"
#include "QVRemoteCommands.h"
#include "QVService.h"
#include "QVSmartAddCommand.h"
#include "SmartAddWindowController.h"
#include "Task.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLineEdit>

using namespace ShellTest;

// Sends text to QVRemoteCommands over the session bus, or straight to its static functions, and
// checks the stored task, the error or the parsed options that come back. The service and its
// caller live in this one process: initTestCase registers the service, and call() talks to it
// through a second bus connection. m_session decides whether the program counts as signed in, and
// m_loginRequests counts how often the login window was asked for; init resets both before each
// test. Tests that store something open a fresh database first, and cleanup lets go of it.
class TestQVSmartAddCommand : public QObject
{
    Q_OBJECT

    bool m_session = false;
    int m_loginRequests = 0;
    QVRemoteCommands *m_commands = nullptr;

    // The service answers from this same thread, so the call is asynchronous and the event loop
    // has to turn until the reply arrives; a blocking call would keep the service from running.
    // The connection named "client" is created on first use and found again by name afterwards.
    QDBusPendingReply<QString> call(const QString &method, const QString &argument)
    {
        QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
        QDBusMessage message = QDBusMessage::createMethodCall(QVRemoteCommands::serviceName, QVRemoteCommands::objectPath,
                                                              QVRemoteCommands::serviceName, method);
        message << argument;
        QDBusPendingCallWatcher watcher(client.asyncCall(message));
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        // A reply that is already there emits no further finished signal, and waiting for one
        // would cost the full ten seconds.
        if (!watcher.isFinished())
            finished.wait(10000);
        return QDBusPendingReply<QString>(watcher);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVMenuActions &actions = QVMenuActions::shared();
        // The check reads m_session each time it is asked, so a test can sign in or out by setting
        // the flag alone.
        actions.setSessionCheck([this] { return m_session; });
        connect(&actions, &QVMenuActions::loginWindowRequested, this, [this] { ++m_loginRequests; });
        m_commands = new QVRemoteCommands(this);
        QVERIFY(m_commands->registerOnSessionBus());
    }
    void init()
    {
        m_session = false;
        m_loginRequests = 0;
        QuorvaTest::setLocalTimeZone("UTC");
        // A fixed clock makes ^today and ^tomorrow mean the same day for both tasks that are
        // compared, even when a run crosses midnight.
        QVDate::setFixedNow(localDate(2026, 3, 10, 10, 0));
    }
    void cleanup()
    {
        QVDatabase::replaceCurrent(nullptr);
        QVDate::setFixedNow(QVDate());
    }
    void cleanupTestCase()
    {
        QDBusConnection::sessionBus().unregisterService(QVRemoteCommands::serviceName);
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QVMenuActions::releaseShared();
    }

    void startOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("line");
        QTest::newRow("a line") << QStringList{QStringLiteral("--add"), QStringLiteral("Call Bob ^today")}
                                << int(QVRemoteCommands::AddLineCommand) << QStringLiteral("Call Bob ^today");
        QTest::newRow("a line after =") << QStringList{QStringLiteral("--add=Pay rent")} << int(QVRemoteCommands::AddLineCommand)
                                        << QStringLiteral("Pay rent");
        // Whatever follows --add is the text of the task, even when it is spelled like another
        // option.
        QTest::newRow("a line that looks like an option")
            << QStringList{QStringLiteral("--add"), QStringLiteral("--quick-add")} << int(QVRemoteCommands::AddLineCommand)
            << QStringLiteral("--quick-add");
        QTest::newRow("the selection") << QStringList{QStringLiteral("--add-selection")}
                                       << int(QVRemoteCommands::AddSelectionCommand) << QString();
    }
    void startOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, command);
        QFETCH(QString, line);
        QCOMPARE(int(QVRemoteCommands::commandOf(arguments)), command);
        QCOMPARE(QVRemoteCommands::lineOf(arguments), line);
    }

    // Signed out, nothing is stored: an error for the caller and the login window.
    void signedOutIsAnError()
    {
        for (const QString &method : {QStringLiteral("SmartAdd"), QStringLiteral("AddSelection")}) {
            const QDBusPendingReply<QString> reply = call(method, QStringLiteral("Buy milk"));
            QVERIFY2(reply.isError(), qPrintable(method));
            QCOMPARE(reply.error().name(), QVRemoteCommands::notSignedInError);
        }
        // The login request may come after the error reply, so the count is waited for: one for
        // each of the two methods, then a third from runArguments below.
        QTRY_COMPARE(m_loginRequests, 2);
        // runArguments reports failure through a text that is not empty.
        QVERIFY(!QVRemoteCommands::runArguments({QStringLiteral("--add"), QStringLiteral("Buy milk")}).isEmpty());
        QTRY_COMPARE(m_loginRequests, 3);
    }

    // The same line over the bus and typed into the quick-add window gives the same task.
    void sameTaskAsTheQuickAddWindow_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringLiteral("Buy milk");
        QTest::newRow("date, project and context") << QStringLiteral("Call Bob ^tomorrow #Home @phone");
    }
    void sameTaskAsTheQuickAddWindow()
    {
        QFETCH(QString, line);
        m_session = true;
        QVERIFY(!openFreshDatabase().isEmpty());
        // The project, context and boxes exist before the line is sent, so #Home and @phone have
        // something to match; the reload follows once all of them are stored.
        QVERIFY(storeProject(QStringLiteral("Home"), QVProjectStatusActive));
        QVERIFY(storeContext(QStringLiteral("phone")));
        QVERIFY(storeBoxes({QVBoxTypeToday, QVBoxTypeTomorrow}));
        QVGlobalData::sharedInstance().reloadData();

        const QDBusPendingReply<QString> reply = call(QStringLiteral("SmartAdd"), line);
        QVERIFY2(!reply.isError(), qPrintable(reply.error().message()));
        // The reply's value is the uuid of the new task, so finding it in the database shows that
        // the task was stored before the answer went out.
        const TaskPtr scripted = QVDatabase::current()->dbTask().findById(reply.value(), QString());
        QVERIFY(scripted);

        SmartAddWindowController window(true);
        // The window has a session check of its own, apart from the one set on QVMenuActions.
        window.setSessionCheck([] { return true; });
        TaskPtr typed;
        connect(&window, &SmartAddWindowController::taskAdded, this, [&typed](const TaskPtr &task) { typed = task; });
        window.inputTextField()->setText(line);
        QTest::keyClick(window.inputTextField(), Qt::Key_Return);
        // There is no wait here: taskAdded has to arrive while the Return key is being handled.
        QVERIFY(typed);
        // Different uuids show that two tasks were made; otherwise the comparisons below would
        // compare one task with itself.
        QVERIFY(typed->uuid() != scripted->uuid());
        QCOMPARE(scripted->title(), typed->title());
        QCOMPARE(scripted->attribute(), typed->attribute());
        QCOMPARE(scripted->startAt(), typed->startAt());
        QCOMPARE(scripted->projectId(), typed->projectId());
        QCOMPARE(scripted->contextId(), typed->contextId());
        QCOMPARE(scripted->notes(), typed->notes());
        QCOMPARE(m_loginRequests, 0);
    }

    // A line that adds nothing is an error, not an empty success.
    void nothingToAdd_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("blank") << QStringLiteral(" \n ");
        // The text isn't blank, but once the date marker is taken out no title is left.
        QTest::newRow("markers only") << QStringLiteral("^today");
    }
    void nothingToAdd()
    {
        QFETCH(QString, line);
        m_session = true;
        QVERIFY(!openFreshDatabase().isEmpty());
        const QDBusPendingReply<QString> reply = call(QStringLiteral("SmartAdd"), line);
        QVERIFY(reply.isError());
        QCOMPARE(reply.error().name(), QVRemoteCommands::notAddedError);
        QVERIFY(!reply.error().message().isEmpty());
        // The database is fresh, so a single task in the inbox would mean that the refused line
        // was stored after all.
        QCOMPARE(QVDatabase::current()->dbTask().findInInbox().size(), 0);
    }

    void selectionTask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("notesLength");   // -1: no task
        // Trimming leaves "see the report", which is 3 + 1 + 3 + 1 + 6 = 14 characters.
        QTest::newRow("short, trimmed") << QStringLiteral("\n  see the report  \n") << 14;
        // Of 12000 characters the first 9999 are kept: a long selection is cut, not refused.
        QTest::newRow("long: the first 9999") << QString(12000, QLatin1Char('x')) << 9999;
        QTest::newRow("blanks and newlines") << QStringLiteral(" \n\t \n") << -1;
    }
    void selectionTask()
    {
        QFETCH(QString, text);
        QFETCH(int, notesLength);
        const std::shared_ptr<Task> task = QVService::taskFromSelection(text);
        // A null task is the expected answer for the row with -1, and the checks after the return
        // apply only to a task that exists.
        QCOMPARE(bool(task), notesLength >= 0);
        if (!task)
            return;
        QCOMPARE(task->notes().size(), notesLength);
        QVERIFY(task->allday());
        QCOMPARE(task->attribute(), 1);
        // The selection goes into the notes alone, and the title stays empty.
        QVERIFY(task->title().isEmpty());
    }
};

QUORVA_TEST_MAIN(TestQVSmartAddCommand)
#include "tst_QVSmartAddCommand_dbus.moc"
