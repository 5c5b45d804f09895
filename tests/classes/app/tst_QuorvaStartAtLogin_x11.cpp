// Start at login and quorva:// links as a user meets them after the run command's first start:
// the first-run setup switches start at login on, Quit ends the program and the local service
// with it (as a reboot would), then the session's start of the autostart entry (its starter opens
// quorva://launch, which the desktop hands to the program's entry) starts Quorva cold: it starts
// the local service itself, is signed in and downloads a task the service got meanwhile. A
// quorva://launch opened while nothing runs does the same. Each start ends with Quit, which stops
// the service too, and the store holds what the sync brought. Runs under an X server with a window
// manager and a private keyring (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"
#include "QuorvaTestLog.h"

#include <QSettings>
#include <QStandardPaths>

using namespace DesktopWindows;

namespace {
// The setup's start-at-login box (its indicator) and the area it draws in, in the full form.
constexpr QPoint kSetupBox(197, 322);
const QRect kSetupBoxArea(188, 312, 20, 20);

QString autostartEntry()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/quorva-starter.desktop"));
}

// The port of the international region the program's settings name.
quint16 settingsPort()
{
    const QString host = QSettings(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                       .filePath(QStringLiteral("Quorva/Quorva.conf")),
                                   QSettings::IniFormat)
                             .value(QStringLiteral("QVKeyAPIHostInternational"))
                             .toString();
    return host.section(QLatin1Char(':'), 1).toUShort();
}
} // namespace

class tst_QuorvaStartAtLogin : public QuorvaDesktopFixture
{
    Q_OBJECT

    QStringList m_taskIds;
    QString m_coldPid;     // the program started cold, to end after a failure

    // The program started cold (nothing of it or the service running) after `mark`: its main
    // window comes, with the service it started on the port its settings name, and the first sync
    // ends, the Inbox counting what it brought.
    void expectColdStartSignedInAndSynced(const QuorvaTest::LogMark &mark)
    {
        QVERIFY2(QTest::qWaitFor([this] { return !(m_mainWindow = visibleWindow(QStringLiteral("Quorva"))).isEmpty(); },
                                 kStartMilliseconds),
                 "no main window after the cold start");
        m_coldPid = xdotool({QStringLiteral("getwindowpid"), m_mainWindow});
        QVERIFY(!m_coldPid.isEmpty());
        m_port = settingsPort();
        QVERIFY(m_port != 0);
        QVERIFY2(QTest::qWaitFor([this] { return servicePortOpen(m_port); }, kStartMilliseconds), "the service is not running");
        // No login window: the account is signed in; the first sync brings the task.
        QVERIFY(visibleWindow(QStringLiteral("Sign In")).isEmpty());
        QVERIFY2(QTest::qWaitFor([&] { return mark.newText().contains(QStringLiteral("sync done: ")); }, kStartMilliseconds),
                 qPrintable(mark.newText()));
        QVERIFY2(QTest::qWaitFor([&] { return rowHasInk(SidebarRow::Inbox, 140, 178); }, 10000), "the Inbox counts nothing");
        saveScreen(QStringLiteral("cold-start-%1.png").arg(m_taskIds.size()));
    }

    // Quit ends the program and the service it started; the store holds every seeded task.
    void quitAndExpectTheStoreSynced()
    {
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(QStringLiteral("Quorva")).isEmpty(), 30000);
        QVERIFY2(QTest::qWaitFor([this] { return ::kill(pid_t(m_coldPid.toInt()), 0) != 0; }, 30000), "the program did not end");
        m_coldPid.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!servicePortOpen(m_port), 20000);
        QStringList stored;
        QVERIFY(withProgramStore([&] {
            for (const QString &id : std::as_const(m_taskIds))
                if (QVDatabase::current()->dbTask().findById(id, QString()))
                    stored << id;
        }));
        QCOMPARE(stored, m_taskIds);
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup()
    {
        keepAllTracesOfAFailure();
        if (QTest::currentTestFailed() && !m_coldPid.isEmpty()) {
            ::kill(pid_t(m_coldPid.toInt()), SIGKILL);
            m_coldPid.clear();
        }
    }
    void cleanupTestCase() { stopRunCommand(); }

    // The run command's first start: the setup's start-at-login box ticked and Start clicked write
    // the autostart entry, which runs the starter built beside the program. Quit then ends the
    // program and the service.
    void setupSwitchesStartAtLoginOn()
    {
        startRunCommand(false);
        const QString setup = waitForWindow(QStringLiteral("Plan & Review Settings"));
        QVERIFY2(!setup.isEmpty(), "the plan and review setup did not show");
        const QImage before = windowPicture(setup);
        QVERIFY(clickAt(setup, kSetupBox.x(), kSetupBox.y()));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture(setup).copy(kSetupBoxArea) != before.copy(kSetupBoxArea); }, 10000),
                 "the start-at-login box did not change");
        QVERIFY(clickFromCornerUntilGone(setup, 20 + 75, 20 + 16));
        QVERIFY2(QTest::qWaitFor([] { return QFileInfo::exists(autostartEntry()); }, 10000), qPrintable(m_output));
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        QVERIFY(!rowHasInk(SidebarRow::Inbox, 140, 178));
        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
    }

    // The next session starts the autostart entry as desktops do (gio launch): the starter opens
    // quorva://launch, the program starts with its service, signed in, and syncs.
    void atLoginQuorvaStartsWithItsServiceAndSyncs()
    {
        QVERIFY(QFileInfo::exists(autostartEntry()));
        m_taskIds << seedServiceTask(QStringLiteral("Arrived while the computer was off"), QVTaskAttributeInbox);
        QVERIFY(!m_taskIds.last().isEmpty());
        const QuorvaTest::LogMark mark;
        QProcess session;
        session.start(QStringLiteral("gio"), {QStringLiteral("launch"), autostartEntry()});
        QVERIFY(session.waitForFinished(30000));
        QCOMPARE(session.exitCode(), 0);
        expectColdStartSignedInAndSynced(mark);
        if (QTest::currentTestFailed())
            return;
        quitAndExpectTheStoreSynced();
    }

    // A quorva://launch opened while nothing runs (a link on the desktop) does the same; the
    // desktop's opener returns with the program, which ends with status 0.
    void aLaunchLinkStartsQuorvaWithItsService()
    {
        m_taskIds << seedServiceTask(QStringLiteral("Arrived before the link was opened"), QVTaskAttributeInbox);
        QVERIFY(!m_taskIds.last().isEmpty());
        const QuorvaTest::LogMark mark;
        QProcess link;
        link.setProcessChannelMode(QProcess::MergedChannels);
        link.start(QStringLiteral("xdg-open"), {QStringLiteral("quorva://launch")});
        QVERIFY(link.waitForStarted(10000));
        expectColdStartSignedInAndSynced(mark);
        if (QTest::currentTestFailed())
            return;
        quitAndExpectTheStoreSynced();
        QTRY_VERIFY_WITH_TIMEOUT(link.state() == QProcess::NotRunning, 30000);
        QVERIFY2(link.exitStatus() == QProcess::NormalExit && link.exitCode() == 0, link.readAll().constData());
    }
};

QUORVA_TEST_MAIN(tst_QuorvaStartAtLogin)
#include "tst_QuorvaStartAtLogin_x11.moc"
