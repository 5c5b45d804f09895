// Lines handed to the program as a user runs it (the run command, signed in to the local service):
// a second start with --add prints the id of the task the running program stored and ends with
// status 0, and refuses a line longer than quick add takes (status 1, the limit named); SmartAdd
// on the session bus refuses that line too. After Quit the store holds each stored line once and
// nothing of the refused ones. Runs under an X server with a window manager and a private keyring
// (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"
#include "QuickAddLines.h"

#include "QVQuickAddLimit.h"

#include <QDBusConnection>
#include <QDBusMessage>


using QuickAddLines::wordsLine;

class tst_QuorvaAddCommand : public QuorvaDesktopFixture
{
    Q_OBJECT

    QStringList m_stored;   // the ids --add printed

private Q_SLOTS:
    void initTestCase()
    {
        prepareDesktop();
        startRunCommand();
    }
    void cleanup() { keepTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    void addCommand_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("status");
        QTest::newRow("a line") << QStringLiteral("Buy milk #Errands") << 0;
        QTest::newRow("the longest line") << wordsLine(QVQuickAddMaximumLength) << 0;
        QTest::newRow("a line one over") << wordsLine(QVQuickAddMaximumLength + 1) << 1;
    }
    void addCommand()
    {
        QFETCH(QString, line);
        QFETCH(int, status);
        QVERIFY2(m_run.state() == QProcess::Running, qPrintable(m_output));
        QProcess second;
        second.start(buildDirectory() + QStringLiteral("/Quorva"), {QStringLiteral("--add"), line});
        QVERIFY(second.waitForFinished(kStartMilliseconds));
        const QString out = QString::fromUtf8(second.readAllStandardOutput()).trimmed();
        const QString err = QString::fromUtf8(second.readAllStandardError()).trimmed();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == status, qPrintable(out + QLatin1Char('\n') + err));
        if (status == 0) {
            QVERIFY2(!QUuid::fromString(out).isNull() || out.size() >= 32, qPrintable(out));
            m_stored << out;
        } else {
            QVERIFY2(err.contains(QString::number(QVQuickAddMaximumLength)), qPrintable(err));
            QVERIFY(out.isEmpty());
        }
    }

    void smartAddOverTheBus()
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("net.quorva.Quorva"), QStringLiteral("/net/quorva/Quorva"),
                                                              QStringLiteral("net.quorva.Quorva"), QStringLiteral("SmartAdd"));
        message << wordsLine(QVQuickAddMaximumLength + 1);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 60000);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("net.quorva.Quorva.Error.NotAdded"));
        QVERIFY2(reply.errorMessage().contains(QString::number(QVQuickAddMaximumLength)), qPrintable(reply.errorMessage()));
    }

    // What the store holds once the program quit: each stored line once, nothing refused.
    void storedOnce()
    {
        QCOMPARE(m_stored.size(), 2);
        QVERIFY(DesktopWindows::pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QVERIFY(withProgramStore([this] {
            for (const QString &id : std::as_const(m_stored))
                QVERIFY2(QVDatabase::current()->dbTask().findById(id, QString()), qPrintable(id));
            int words = 0;
            for (const TaskPtr &task : QVDatabase::current()->dbTask().findInInbox())
                words += task->title().startsWith(QStringLiteral("word word")) ? 1 : 0;
            QCOMPARE(words, 1);
        }));
    }
};

QUORVA_TEST_MAIN(tst_QuorvaAddCommand)
#include "tst_QuorvaAddCommand_x11.moc"
