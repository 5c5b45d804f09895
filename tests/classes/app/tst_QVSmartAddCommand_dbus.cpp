// Other programs' text: a quick-add line over the session bus (stored as the quick-add window
// stores it, answered with the task's uuid or the reason), the start options, and the selection
// made into a task for the editor.
#include "QuorvaTest.h"

#include "ShellTestFixture.h"
#include "QuickAddLines.h"

#include "QVDatabase.h"
#include "QVDBTask.h"
#include "QVGlobalData.h"
#include "QVMenuActions.h"
#include "QVNotificationCenter.h"
#include "QVOperation.h"
#include "QVQuickAddLimit.h"
#include "QVSingleInstance.h"
#include "QVRemoteCommands.h"
#include "QVService.h"
#include "QVSmartAddCommand.h"
#include "SmartAddWindowController.h"
#include "Task.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

using namespace ShellTest;
using QuickAddLines::wordsLine;

namespace {
// The program of this build, run as a second start.
QString programPath()
{
    // The test program runs one directory below the build's root, so ".." leads to the directory
    // that holds the Quorva program. canonicalPath() gives an empty string when that directory
    // does not exist.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath() + QStringLiteral("/Quorva");
}
} // namespace

// This one process plays both sides. m_commands answers in this thread, while the callers are a
// second bus connection, a child process or a worker thread. Every wait for a caller therefore has
// to keep the event loop turning, or the call it waits for would not be handled.
class TestQVSmartAddCommand : public QObject
{
    Q_OBJECT

    bool m_session = false;
    // Counted by a connection made once in initTestCase(), so init() sets it back to zero before
    // each row. Tests compare the exact number.
    int m_loginRequests = 0;
    QVRemoteCommands *m_commands = nullptr;

    // Sends one method call as another program would and returns its reply, an error reply
    // included. The call is asynchronous because the answering object lives in this same thread: a
    // blocking call would wait for an answer that this thread could not give.
    QDBusPendingReply<QString> call(const QString &method, const QString &argument)
    {
        // A connection of its own, apart from sessionBus(), on which the service name is
        // registered. A later call with the name "client" gets the same connection back, and
        // cleanupTestCase() closes it.
        QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
        QDBusMessage message = QDBusMessage::createMethodCall(QVRemoteCommands::serviceName, QVRemoteCommands::objectPath,
                                                              QVRemoteCommands::serviceName, method);
        message << argument;
        QDBusPendingCallWatcher watcher(client.asyncCall(message));
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        // A reply that is already there needs no wait. Otherwise wait() runs the event loop for up
        // to 60 s, and in that time the service side handles the call.
        if (!watcher.isFinished())
            finished.wait(60000);
        return QDBusPendingReply<QString>(watcher);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVMenuActions &actions = QVMenuActions::shared();
        // The check reads m_session each time it is asked, so a test signs in or out by setting
        // the member alone.
        actions.setSessionCheck([this] { return m_session; });
        connect(&actions, &QVMenuActions::loginWindowRequested, this, [this] { ++m_loginRequests; });
        m_commands = new QVRemoteCommands(this);
        // Without the registered name call() has nobody to reach. A failure here makes Qt Test
        // skip the test functions instead of letting each one fail by itself.
        QVERIFY(m_commands->registerOnSessionBus());
    }
    void init()
    {
        m_session = false;
        m_loginRequests = 0;
        QuorvaTest::setLocalTimeZone("UTC");
        // With the clock held at 10:00 on 10 March 2026, "^today" and "^tomorrow" mean the 10th
        // and the 11th on whatever day the tests run, and two tasks made one after the other can
        // have equal start times.
        QVDate::setFixedNow(localDate(2026, 3, 10, 10, 0));
    }
    void cleanup()
    {
        // Qt Test calls cleanup() after a failed row too, so neither the row's database nor the
        // fixed clock reaches the next one.
        QVDatabase::replaceCurrent(nullptr);
        QVDate::setFixedNow(QVDate());
    }
    void cleanupTestCase()
    {
        // The name goes first, so no further call can arrive by it while the client connection and
        // the shared menu actions are taken down.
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
        // The argument right after --add is text even when it begins with dashes. Here
        // "--quick-add" has to come back as the line and must not be taken as a command of its
        // own.
        QTest::newRow("a line that looks like an option")
            << QStringList{QStringLiteral("--add"), QStringLiteral("--quick-add")} << int(QVRemoteCommands::AddLineCommand)
            << QStringLiteral("--quick-add");
        // No line comes with this option, so lineOf() has to give an empty string. QCOMPARE treats
        // a null QString and an empty one as equal.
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
        // Both methods have to refuse in the same way, and each refusal asks for the login window
        // once. That makes the count of 2 expected below.
        for (const QString &method : {QStringLiteral("SmartAdd"), QStringLiteral("AddSelection")}) {
            const QDBusPendingReply<QString> reply = call(method, QStringLiteral("Buy milk"));
            QVERIFY2(reply.isError(), qPrintable(method));
            QCOMPARE(reply.error().name(), QVRemoteCommands::notSignedInError);
        }
        // The request for the window may come after the error reply, so the count is polled
        // instead of read once.
        QTRY_COMPARE(m_loginRequests, 2);
        // Called directly, without bus or second process: the returned text is the reason for the
        // refusal, so an empty one would mean success. This third refused line raises the count
        // from 2 to 3.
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
        // Project, context and boxes are stored before either line is added, so both roads start
        // from the same data. The reload comes after them, because the shared global data has to
        // know the rows just stored.
        QVERIFY(storeProject(QStringLiteral("Home"), QVProjectStatusActive));
        QVERIFY(storeContext(QStringLiteral("phone")));
        QVERIFY(storeBoxes({QVBoxTypeToday, QVBoxTypeTomorrow}));
        QVGlobalData::sharedInstance().reloadData();

        const QDBusPendingReply<QString> reply = call(QStringLiteral("SmartAdd"), line);
        QVERIFY2(!reply.isError(), qPrintable(reply.error().message()));
        // The reply's value is the uuid of the stored task. Finding the task by it proves the
        // answer names a real row and gives the first half of the comparison.
        const TaskPtr scripted = QVDatabase::current()->dbTask().findById(reply.value(), QString());
        QVERIFY(scripted);

        SmartAddWindowController window(true);
        // The window has a session check of its own. The one set on QVMenuActions in
        // initTestCase() serves the bus road.
        window.setSessionCheck([] { return true; });
        TaskPtr typed;
        connect(&window, &SmartAddWindowController::taskAdded, this, [&typed](const TaskPtr &task) { typed = task; });
        window.inputTextField()->setText(line);
        QTest::keyClick(window.inputTextField(), Qt::Key_Return);
        QVERIFY(typed);
        // Different uuids show that two tasks were made, one by each road. Without this check,
        // comparing a task with itself would pass every line below.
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
        // The line is not blank, but once the date marker is taken out no text is left for a task.
        // It must end in the same error as the blank line.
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
        QCOMPARE(QVDatabase::current()->dbTask().findInInbox().size(), 0);
    }

    // Over the limit of quick add, nothing is stored and the caller is told the limit; at the
    // limit the line is stored.
    void limitOverTheBus_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<qsizetype>("length");
        // The rows stand on both sides of the border: the maximum itself is accepted and the
        // maximum plus one refused. They are built from the constant, so they move with it when
        // the limit changes.
        QTest::newRow("SmartAdd, the longest line") << QStringLiteral("SmartAdd") << QVQuickAddMaximumLength;
        QTest::newRow("SmartAdd, one over") << QStringLiteral("SmartAdd") << QVQuickAddMaximumLength + 1;
        QTest::newRow("AddSelection, one over") << QStringLiteral("AddSelection") << QVQuickAddMaximumLength + 1;
    }
    void limitOverTheBus()
    {
        QFETCH(QString, method);
        QFETCH(qsizetype, length);
        m_session = true;
        QVERIFY(!openFreshDatabase().isEmpty());
        const QDBusPendingReply<QString> reply = call(method, wordsLine(length));
        const bool over = length > QVQuickAddMaximumLength;
        QCOMPARE(reply.isError(), over);
        const QList<TaskPtr> stored = QVDatabase::current()->dbTask().findInInbox();
        if (over) {
            QCOMPARE(reply.error().name(), QVRemoteCommands::notAddedError);
            // The message has to contain the limit as a number, so the caller learns how long a
            // line may be and not only that this one failed.
            QVERIFY2(reply.error().message().contains(QString::number(QVQuickAddMaximumLength)), qPrintable(reply.error().message()));
            QCOMPARE(stored.size(), 0);
        } else {
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first()->uuid(), reply.value());
            // Nothing of the line is lost: the notes hold it whole.
            QCOMPARE(stored.first()->notes(), wordsLine(length));
        }
    }

    // A second start with --add against this process as the running program (its instance socket
    // answered as the program answers it): the exit status says whether the task was stored.
    void addCommandOfASecondStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("slowStore");   // the store takes longer than a second start once waited
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");     // on standard output ("uuid": the stored task's) or error
        QTest::addColumn<int>("stored");
        const QString uuid = QStringLiteral("uuid");
        QTest::newRow("a line") << QStringList{QStringLiteral("--add"), QStringLiteral("Call Bob ^today")} << false << 0 << uuid << 1;
        // Same outcome as the quick row: status 0 and the uuid. Only slowStore differs, which
        // makes the test hold the store for 11 s.
        QTest::newRow("a line stored slowly") << QStringList{QStringLiteral("--add"), QStringLiteral("Call Bob")} << true << 0 << uuid << 1;
        QTest::newRow("the longest line") << QStringList{QStringLiteral("--add"), wordsLine(QVQuickAddMaximumLength)} << false << 0 << uuid << 1;
        QTest::newRow("a line one over") << QStringList{QStringLiteral("--add"), wordsLine(QVQuickAddMaximumLength + 1)}
                                         << false << 1 << QString::number(QVQuickAddMaximumLength) << 0;
        QTest::newRow("a blank line") << QStringList{QStringLiteral("--add=  ")} << false << 1 << QStringLiteral("nothing was added") << 0;
        // This row passes no text. The test puts a text one over the limit on the clipboard before
        // the second start, and that text is what gets refused.
        QTest::newRow("a selection one over") << QStringList{QStringLiteral("--add-selection")} << false << 1
                                              << QString::number(QVQuickAddMaximumLength) << 0;
    }
    void addCommandOfASecondStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, slowStore);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(int, stored);
        m_session = true;
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(storeBoxes({QVBoxTypeToday, QVBoxTypeTomorrow}));
        QVSingleInstance running;
        // The claim has to succeed before the second program starts, because that program hands
        // its arguments to whichever process holds the instance.
        QVERIFY(running.claim());
        QVRemoteCommands::answerStartsOf(running);
        QGuiApplication::clipboard()->setText(wordsLine(QVQuickAddMaximumLength + 1));
        // Stands for a store that takes longer than the 10 s a second start once waited for.
        const QMetaObject::Connection slow =
            connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, this, [slowStore](const QString &name) {
                // The sleep blocks this thread, which also has to answer the second start, so the
                // answer is delayed by 11 s, one more than the 10 s named above.
                if (slowStore && name == QVNotificationNameQVOperationAppend)
                    QThread::sleep(11);
            });

        QProcess second;
        second.start(programPath(), arguments);
        QVERIFY(second.waitForStarted(10000));
        QSignalSpy ended(&second, &QProcess::finished);
        // Waiting on the signal keeps this thread's event loop running, so it can answer the
        // child. QProcess::waitForFinished() would block the side the child is waiting for.
        QVERIFY(ended.wait(120000));
        // Each row makes its own connection. Left in place, the one of the slow row would delay
        // the stores of later rows as well.
        disconnect(slow);
        const QString out = QString::fromUtf8(second.readAllStandardOutput()).trimmed();
        const QString err = QString::fromUtf8(second.readAllStandardError()).trimmed();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == status, qPrintable(out + QLatin1Char('\n') + err));
        const QList<TaskPtr> inbox = QVDatabase::current()->dbTask().findInInbox();
        const QList<TaskPtr> today = QVDatabase::current()->dbTask().findInToday();
        // Both lists are counted because the line decides where its task goes: "Call Bob ^today"
        // is dated and "Call Bob" is not. A refused line must leave 0 in the two together.
        QCOMPARE(inbox.size() + today.size(), stored);
        if (said == QLatin1String("uuid")) {
            // The sum above is already known to be 1 here, so when the Inbox is empty Today holds
            // the task and first() has an element to return.
            const TaskPtr task = inbox.isEmpty() ? today.first() : inbox.first();
            QCOMPARE(out, task->uuid());
        } else {
            QVERIFY2(err.contains(said), qPrintable(err));
        }
        QCOMPARE(m_loginRequests, 0);
    }

    // Over the instance socket (as any program of the user may write to it), a line over the
    // limit is refused with the limit, and nothing is stored.
    void instanceSocketRefusesOverTheLimit()
    {
        m_session = true;
        QVERIFY(!openFreshDatabase().isEmpty());
        // The process id in the key keeps this socket apart from that of a running Quorva and of
        // another test run at the same time.
        const QString key = QStringLiteral("quorva-test-socket-%1").arg(QCoreApplication::applicationPid());
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        QVRemoteCommands::answerStartsOf(running);
        QVSingleInstance::Reply reply;
        QThread *second = QThread::create([&] {
            reply = QVSingleInstance(key).handOver({QStringLiteral("--add"), wordsLine(QVQuickAddMaximumLength + 1)}, 5000, 60000);
        });
        second->start();
        // handOver() blocks its own thread until the answer comes, and this thread gives that
        // answer, so it waits with the event loop running. The reply is read only after the thread
        // has finished, which is why it needs no lock.
        QVERIFY(QTest::qWaitFor([&] { return second->isFinished(); }, 60000));
        delete second;
        QCOMPARE(int(reply.delivery), int(QVSingleInstance::Delivery::Refused));
        QCOMPARE(reply.text, QVQuickAddLengthRefusal(QVQuickAddMaximumLength + 1));
        QVERIFY(reply.text.contains(QString::number(QVQuickAddMaximumLength)));
        // A store that was still queued gets its turn here, so the zero below does not merely come
        // from looking too early.
        QCoreApplication::processEvents();
        QCOMPARE(QVDatabase::current()->dbTask().findInInbox().size(), 0);
    }

    // The running program answers only once a line is stored: a second start that stops waiting
    // first says the outcome is unknown (its own exit status), never that the program did not
    // answer; the task is stored once.
    void addCommandThatStopsWaiting()
    {
        m_session = true;
        QVERIFY(!openFreshDatabase().isEmpty());
        const QString key = QStringLiteral("quorva-test-unknown-%1").arg(QCoreApplication::applicationPid());
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        QVRemoteCommands::answerStartsOf(running);
        // Declared before the handler that captures it by reference, and set before the thread
        // starts, so the pointer is valid by the time a stored line triggers the handler.
        QThread *second = nullptr;
        // The store ends only once the second start stopped waiting.
        const QMetaObject::Connection slow =
            connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, this, [&](const QString &name) {
                // The line arrives while the test waits below. This nested wait then holds the
                // store open until the second start has given up, and only after that does the
                // store go on. The order is forced, not left to timing.
                if (name == QVNotificationNameQVOperationAppend)
                    QTest::qWaitFor([&] { return second->isFinished(); }, 30000);
            });
        // A value set in advance that only the worker overwrites. The text streams live inside the
        // worker's function, so both strings are complete once the thread has finished.
        int status = -1;
        QString out;
        QString err;
        second = QThread::create([&] {
            QVSingleInstance instance(key);
            QTextStream outStream(&out);
            QTextStream errStream(&err);
            status = QVRemoteCommands::handOverToRunningProgram(instance, {QStringLiteral("--add"), QStringLiteral("Buy milk")},
                                                                outStream, errStream, 300);
        });
        second->start();
        QVERIFY(QTest::qWaitFor([&] { return second->isFinished(); }, 30000));
        QTRY_COMPARE(QVDatabase::current()->dbTask().findInInbox().size(), 1);
        disconnect(slow);
        delete second;
        QCOMPARE(status, QVRemoteCommands::exitOutcomeUnknown);
        QVERIFY2(err.contains(QStringLiteral("unknown")), qPrintable(err));
        QVERIFY2(!out.contains(QStringLiteral("did not answer")), qPrintable(out));
        // The count is taken again after the remaining events: a line stored a second time by a
        // late retry would show up as 2.
        QCoreApplication::processEvents();
        QCOMPARE(QVDatabase::current()->dbTask().findInInbox().size(), 1);
    }

    void selectionTask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("notesLength");   // -1: no task
        // Only the outer blanks and newlines go. "see the report" is 3 + 1 + 3 + 1 + 6 = 14
        // characters, inner blanks included.
        QTest::newRow("short, trimmed") << QStringLiteral("\n  see the report  \n") << 14;
        QTest::newRow("long: the first 9999") << QString(12000, QLatin1Char('x')) << 9999;
        QTest::newRow("blanks and newlines") << QStringLiteral(" \n\t \n") << -1;
    }
    void selectionTask()
    {
        QFETCH(QString, text);
        QFETCH(int, notesLength);
        const std::shared_ptr<Task> task = QVService::taskFromSelection(text);
        QCOMPARE(bool(task), notesLength >= 0);
        // For the row with -1 a null task is the expected result, already checked above, and there
        // is nothing more to read from it.
        if (!task)
            return;
        // The selected text goes into the notes, and the title stays empty. A text of 12000
        // characters is cut to 9999 without an error.
        QCOMPARE(task->notes().size(), notesLength);
        QVERIFY(task->allday());
        QCOMPARE(task->attribute(), 1);
        QVERIFY(task->title().isEmpty());
    }
};

QUORVA_TEST_MAIN(TestQVSmartAddCommand)
#include "tst_QVSmartAddCommand_dbus.moc"
