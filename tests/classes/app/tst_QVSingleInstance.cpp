// One running program per user: the first claim listens, a second one hands over its arguments.

#include "QVSingleInstance.h"

#include "QVQuickAddLimit.h"

#include "QuorvaTest.h"

#include <QDataStream>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>

#include <sys/stat.h>

namespace {
QString testKey(const char *name)
{
    return QStringLiteral("quorva-test-%1-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

QByteArray message(const QStringList &arguments)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << arguments;
    return data;
}

// A second start as another process makes it: it waits for the answer, so it talks from a thread.
QVSingleInstance::Reply handOverFromThread(const QString &key, const QStringList &arguments, int answerMilliseconds,
                                           const std::function<void()> &whileWaiting = {})
{
    QVSingleInstance::Reply reply;
    QThread *sender = QThread::create([&] { reply = QVSingleInstance(key).handOver(arguments, 5000, answerMilliseconds); });
    sender->start();
    if (whileWaiting)
        whileWaiting();
    // The running side answers from this thread's event loop.
    if (!QTest::qWaitFor([sender] { return sender->isFinished(); }, 60000))
        sender->wait();
    delete sender;
    return reply;
}

bool sendFromThread(const QString &key, const QStringList &arguments, QString *refusal = nullptr)
{
    std::atomic<bool> delivered = false;
    QThread *sender = QThread::create([&] { delivered = QVSingleInstance(key).sendToRunningInstance(arguments, 5000, refusal); });
    sender->start();
    // The running side answers from this thread's event loop.
    const bool finished = QTest::qWaitFor([sender] { return sender->isFinished(); }, 10000);
    if (!finished)
        sender->wait();
    delete sender;
    return delivered;
}

class EnvironmentVariable
{
public:
    explicit EnvironmentVariable(const char *name) : m_name(name), m_value(qgetenv(name)), m_set(qEnvironmentVariableIsSet(name)) {}
    ~EnvironmentVariable()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_value;
    bool m_set;
};
} // namespace

class tst_QVSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartHandsOverItsArguments()
    {
        const QString key = testKey("a");
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        QSignalSpy activations(&running, &QVSingleInstance::activationRequested);

        QVSingleInstance second(key);
        QVERIFY(!second.claim());
        QVERIFY(sendFromThread(key, {QStringLiteral("quorva://launch")}));
        QTRY_COMPARE(activations.size(), 1);
        QCOMPARE(activations.first().first().toStringList(), QStringList{QStringLiteral("quorva://launch")});
    }

    // The running one may refuse a message (a command while nobody is signed in): the sender hears
    // why; the running one still hears the arguments (to show the login window).
    void refusalGoesBackToTheSender_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("taken") << QString();
        QTest::newRow("refused") << QStringLiteral("No user is signed in: sign in first.");
    }
    void refusalGoesBackToTheSender()
    {
        QFETCH(QString, refusal);
        const QString key = testKey("refusal");
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        QStringList checked;
        running.setRefusalCheck([&](const QStringList &arguments) {
            checked = arguments;
            return refusal;
        });
        QSignalSpy activations(&running, &QVSingleInstance::activationRequested);
        QString heard = QStringLiteral("unset");
        QCOMPARE(sendFromThread(key, {QStringLiteral("--quick-add")}, &heard), refusal.isEmpty());
        QCOMPARE(checked, QStringList{QStringLiteral("--quick-add")});
        QCOMPARE(heard, refusal.isEmpty() ? QStringLiteral("unset") : refusal);
        QTRY_COMPARE(activations.size(), 1);
    }

    void startsWhileTheReceiverRunsAnEventLoop_data()
    {
        QTest::addColumn<bool>("awaitAnswer");
        QTest::newRow("second starts awaiting the answer") << true;
        QTest::newRow("clients that write and leave at once") << false;
    }

    // Starts while the receiver runs an event loop of its own (as a keychain look-up does), in
    // which the connection sees its peer leave and is deleted: each start is heard once, the
    // connections are freed, and the running side survives and still answers.
    void startsWhileTheReceiverRunsAnEventLoop()
    {
        QFETCH(bool, awaitAnswer);
        static int round = 0;
        const QString key = testKey("b") + QString::number(++round);
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        // Counts the running side's socket signals that have returned: each start must be heard
        // only after the signal that carried it (this slot comes after the instance's own).
        int readsEnded = 0;
        auto *server = running.findChild<QLocalServer *>();
        QVERIFY(server);
        connect(server, &QLocalServer::newConnection, this, [&] {
            for (QLocalSocket *socket : running.findChildren<QLocalSocket *>()) {
                if (socket->property("counted").toBool())
                    continue;
                socket->setProperty("counted", true);
                connect(socket, &QLocalSocket::readyRead, this, [&readsEnded] { ++readsEnded; });
            }
        });
        QStringList heard;
        bool heardInsideTheSocketSignal = false;
        connect(&running, &QVSingleInstance::activationRequested, this, [&](const QStringList &arguments) {
            heard += arguments;
            if (readsEnded < heard.size())
                heardInsideTheSocketSignal = true;
            // The loop ends once every connection of the running side is gone.
            QEventLoop loop;
            QTimer poll;
            connect(&poll, &QTimer::timeout, &loop, [&] {
                if (running.findChildren<QLocalSocket *>().isEmpty())
                    loop.quit();
            });
            poll.start(1);
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            loop.exec();
        });

        const QStringList sent{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
        for (const QString &argument : sent) {
            if (awaitAnswer) {
                QVERIFY(sendFromThread(key, {argument}));
                continue;
            }
            QLocalSocket client;
            client.connectToServer(running.socketPath());
            QVERIFY(client.waitForConnected(5000));
            client.write(message({argument}));
            QVERIFY(client.waitForBytesWritten(5000));
            client.abort();
        }
        QTRY_COMPARE(heard, sent);
        QVERIFY(!heardInsideTheSocketSignal);
        QTRY_VERIFY(running.findChildren<QLocalSocket *>().isEmpty());
        // Still answering afterwards.
        QVERIFY(sendFromThread(key, {QStringLiteral("four")}));
        QTRY_COMPARE(heard.size(), 4);
    }

    // The socket is a file in the user's private folder: a socket another user made beforehand
    // under the bare name (where a shared temporary folder holds it) never hears a start.
    void listensOnlyInsideThePrivateFolder()
    {
        const QString key = testKey("c");
        QLocalServer squatter;
        squatter.setSocketOptions(QLocalServer::WorldAccessOption);
        QVERIFY(squatter.listen(key));
        QSignalSpy squatted(&squatter, &QLocalServer::newConnection);

        QVSingleInstance running(key);
        QVERIFY(running.claim());
        const QString runtime = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).absolutePath();
        QCOMPARE(QFileInfo(running.socketPath()).absolutePath(), runtime);
        QVERIFY(QFileInfo(running.socketPath()).isAbsolute());
        QCOMPARE(QFileInfo(running.socketPath()).fileName(), key + QStringLiteral(".socket"));
        QVERIFY(QFileInfo::exists(running.socketPath()));
        QSignalSpy activations(&running, &QVSingleInstance::activationRequested);

        QVERIFY(sendFromThread(key, {QStringLiteral("quorva://launch")}));
        QTRY_COMPARE(activations.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(squatted.size(), 0);
        QVERIFY(!squatter.hasPendingConnections());
    }

    void privateFolder_data()
    {
        QTest::addColumn<QString>("runtime");   // relative to the test's home; empty: unset
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("used");
        QTest::newRow("private runtime folder") << QStringLiteral("rt-private") << 0700 << true;
        QTest::newRow("runtime folder others may enter") << QStringLiteral("rt-open") << 0755 << false;
        QTest::newRow("runtime folder others may write") << QStringLiteral("rt-shared") << 01777 << false;
        QTest::newRow("no runtime folder") << QString() << 0 << false;
        QTest::newRow("runtime folder missing") << QStringLiteral("rt-missing") << -1 << false;
    }

    void privateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(int, permissions);
        QFETCH(bool, used);
        const EnvironmentVariable keep("XDG_RUNTIME_DIR");
        const QString path = QDir::home().filePath(runtime);
        if (runtime.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", path.toUtf8());
            if (permissions >= 0) {
                QVERIFY(QDir().mkpath(path));
                QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(permissions)) == 0);
            }
        }
        // The program's cache folder as an earlier run left it, open to others.
        const QString cacheFolder = QDir::home().filePath(QStringLiteral(".cache/Quorva"));
        QVERIFY(QDir().mkpath(cacheFolder));
        QVERIFY(::chmod(QFile::encodeName(cacheFolder).constData(), 0755) == 0);
        const QString folder = QVSingleInstance::privateFolder();
        QVERIFY(!folder.isEmpty());
        if (used) {
            QCOMPARE(folder, path);
        } else {
            QVERIFY2(folder.startsWith(cacheFolder + QLatin1Char('/')), qPrintable(folder));
            for (const QString &own : {folder, cacheFolder}) {
                const QFileInfo info(own);
                QVERIFY(info.isDir());
                QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        // A start through that folder works; its lock is the user's alone.
        static int round = 0;
        const QString key = testKey("d") + QString::number(++round);
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        const QFileInfo lock(QDir(folder).filePath(key + QStringLiteral(".lock")));
        QVERIFY(lock.isFile());
        QCOMPARE(lock.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(running.socketPath().startsWith(folder + QLatin1Char('/')));
        QSignalSpy activations(&running, &QVSingleInstance::activationRequested);
        QVERIFY(sendFromThread(key, {}));
        QTRY_COMPARE(activations.size(), 1);
    }

    // A message far longer than any argument list is refused as too long, naming the longest text
    // quick add takes; one that is no argument list (one claiming billions of arguments once made
    // the program allocate for all of them and abort) is refused too, and so is a connection that
    // has not sent a whole message within the message time: nothing, a few bytes, or one argument
    // that claims 4 GB of text once kept it open for good. Either way the connection is closed
    // without an activation, and the running side goes on answering.
    void unfitMessageIsRefused_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("oversized")
            << message({QStringLiteral("--add"), QString(QVSingleInstance::maximumMessageBytes / 2 + 4096, QLatin1Char('w'))})
            << QByteArray::number(QVQuickAddMaximumLength);
        QTest::newRow("billions of arguments") << QByteArray::fromHex("7ffffff061626364") << QByteArray("no argument list");
        QByteArray oddText;
        QDataStream odd(&oddText, QIODevice::WriteOnly);
        odd << quint32(1) << quint32(3) << quint8('a') << quint8('b') << quint8('c');
        QTest::newRow("a text of an odd byte count") << oddText << QByteArray("no argument list");
        QTest::newRow("nothing") << QByteArray() << QByteArray("in time");
        QTest::newRow("a few bytes") << QByteArray("ab") << QByteArray("in time");
        QByteArray huge;
        QDataStream claim(&huge, QIODevice::WriteOnly);
        claim << quint32(1) << quint32(0xfffffffe) << quint16('a') << quint16('b');
        QTest::newRow("an argument claiming 4 GB") << huge << QByteArray("in time");
        QTest::newRow("half a message") << message({QStringLiteral("--add"), QStringLiteral("line")}).chopped(3)
                                        << QByteArray("in time");
    }
    void unfitMessageIsRefused()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, said);
        static int round = 0;
        const QString key = testKey("e") + QString::number(++round);
        QVSingleInstance running(key);
        running.setMessageTimeout(1000);
        QVERIFY(running.claim());
        QSignalSpy activations(&running, &QVSingleInstance::activationRequested);
        QLocalSocket client;
        client.connectToServer(running.socketPath());
        QVERIFY(client.waitForConnected(5000));
        QSignalSpy dropped(&client, &QLocalSocket::disconnected);
        QByteArray answer;
        connect(&client, &QLocalSocket::readyRead, this, [&] { answer += client.readAll(); });
        client.write(message);
        QTRY_COMPARE_WITH_TIMEOUT(dropped.size(), 1, 20000);
        answer += client.readAll();
        QVERIFY2(answer.startsWith("no"), answer.left(80).constData());
        QVERIFY2(answer.contains(said), answer.constData());
        QCOMPARE(activations.size(), 0);
        QVERIFY(sendFromThread(key, {QStringLiteral("after")}));
        QTRY_COMPARE(activations.size(), 1);
    }

    // A line at the longest quick add takes fits into one message (two bytes a character), with
    // room for a line somewhat longer, which reaches the refusal check whole.
    void longestLineFitsIntoAMessage_data()
    {
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("the longest line") << QVQuickAddMaximumLength;
        QTest::newRow("a line one over") << QVQuickAddMaximumLength + 1;
        QTest::newRow("a line a third over") << QVQuickAddMaximumLength * 4 / 3;
    }
    void longestLineFitsIntoAMessage()
    {
        QFETCH(qsizetype, length);
        const QString key = testKey("g") + QString::number(length);
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        qsizetype checked = -1;
        running.setRefusalCheck([&](const QStringList &arguments) {
            checked = arguments.value(1).size();
            return QVQuickAddLengthRefusal(arguments.value(1));
        });
        const QStringList arguments{QStringLiteral("--add"), QString(length, QLatin1Char('w'))};
        const QVSingleInstance::Reply reply = handOverFromThread(key, arguments, 5000);
        QCOMPARE(checked, length);
        const bool within = length <= QVQuickAddMaximumLength;
        QCOMPARE(int(reply.delivery), int(within ? QVSingleInstance::Delivery::Taken : QVSingleInstance::Delivery::Refused));
        QCOMPARE(reply.text, QVQuickAddLengthRefusal(length));
    }

    // Messages of the outcome handler are answered once it acted on them, with its text; the
    // others as they arrive, followed by an activation.
    void outcomeIsAnsweredOnceActedOn_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("refusal");   // of the refusal check
        QTest::addColumn<int>("delivery");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcomes");
        QTest::addColumn<int>("activations");
        using D = QVSingleInstance::Delivery;
        const QString add = QStringLiteral("--add");
        QTest::newRow("stored") << add << true << QString() << int(D::Taken) << QStringLiteral("task-id") << 1 << 0;
        QTest::newRow("not stored") << add << false << QString() << int(D::Refused) << QStringLiteral("why not") << 1 << 0;
        QTest::newRow("refused on arrival") << add << true << QStringLiteral("signed out") << int(D::Refused)
                                            << QStringLiteral("signed out") << 0 << 1;
        QTest::newRow("not picked") << QStringLiteral("--show-main") << true << QString() << int(D::Taken) << QString() << 0 << 1;
    }
    void outcomeIsAnsweredOnceActedOn()
    {
        QFETCH(QString, command);
        QFETCH(bool, taken);
        QFETCH(QString, refusal);
        QFETCH(int, delivery);
        QFETCH(QString, text);
        QFETCH(int, outcomes);
        QFETCH(int, activations);
        static int round = 0;
        const QString key = testKey("h") + QString::number(++round);
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        running.setRefusalCheck([&](const QStringList &) { return refusal; });
        int ran = 0;
        running.setOutcomeHandler([](const QStringList &arguments) { return arguments.first() == QLatin1String("--add"); },
                                  [&](const QStringList &) -> QVSingleInstance::Answer {
                                      ++ran;
                                      return {taken, taken ? QStringLiteral("task-id") : QStringLiteral("why not")};
                                  });
        QSignalSpy activated(&running, &QVSingleInstance::activationRequested);
        const QVSingleInstance::Reply reply = handOverFromThread(key, {command, QStringLiteral("line")}, 5000);
        QCOMPARE(int(reply.delivery), delivery);
        QCOMPARE(reply.text, text);
        QCOMPARE(ran, outcomes);
        QTRY_COMPARE(activated.size(), activations);
    }

    // An outcome that takes longer than the sender waits: the sender hears no answer (whether the
    // message was acted on is unknown), and the running side, done, finds the sender gone.
    void outcomeLaterThanTheSenderWaits()
    {
        const QString key = testKey("i");
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        QThread *sender = nullptr;
        bool senderGaveUpFirst = false;
        running.setOutcomeHandler([](const QStringList &) { return true; },
                                  [&](const QStringList &) -> QVSingleInstance::Answer {
                                      // The work ends only once the sender stopped waiting.
                                      senderGaveUpFirst = QTest::qWaitFor([&] { return sender->isFinished(); }, 30000);
                                      return {true, QStringLiteral("task-id")};
                                  });
        QVSingleInstance::Reply reply;
        sender = QThread::create([&] { reply = QVSingleInstance(key).handOver({QStringLiteral("--add"), QStringLiteral("x")}, 5000, 300); });
        sender->start();
        QVERIFY(QTest::qWaitFor([&] { return sender->isFinished(); }, 30000));
        QTRY_VERIFY(senderGaveUpFirst);
        delete sender;
        QCOMPARE(int(reply.delivery), int(QVSingleInstance::Delivery::Unanswered));
        QTRY_VERIFY(running.findChildren<QLocalSocket *>().isEmpty());
    }

    void lockIsFreeAgainOnceTheRunningOneEnds()
    {
        const QString key = testKey("f");
        {
            QVSingleInstance first(key);
            QVERIFY(first.claim());
        }
        QVSingleInstance next(key);
        QVERIFY(next.claim());
        QVSingleInstance nobody(testKey("none"));
        QVERIFY(!nobody.sendToRunningInstance({}, 500));   // nobody listens
    }
};

QUORVA_TEST_MAIN(tst_QVSingleInstance)
#include "tst_QVSingleInstance.moc"
