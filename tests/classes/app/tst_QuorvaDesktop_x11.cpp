// The program as a user meets it on a desktop: the run command (scripts/run.sh, on the programs of
// this build) starts the local service, makes a new account and shows the main window signed in;
// a second start, quorva://launch opened through the desktop and the login-item starter raise that
// window and leave that one program running and answering; with none running the starter starts one; Quit (Ctrl+Q) ends the program and the service; the sidebar
// lists what the account holds, its rows are picked and its groups folded with clicks, and a task
// dragged from another program onto Next moves there, in the store and at the service; Sign Out
// from the menu brings the login window back, and closing it ends both again. Input goes through the X
// server as real key presses and clicks (xdotool). Runs under an X server with a window manager
// and a private keyring (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

namespace {
// The processes of this build's program on this test's display (tests running side by side have
// displays of their own).
QStringList programProcesses()
{
    const QString program = buildDirectory() + QStringLiteral("/Quorva");
    const QByteArray display = "DISPLAY=" + qgetenv("DISPLAY");
    QStringList found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != program)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(display))
            found.append(pid);
    }
    return found;
}
} // namespace

class tst_QuorvaDesktop : public QuorvaDesktopFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup() { keepTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    void runCommandShowsTheMainWindow()
    {
        startRunCommand();
        QVERIFY2(m_output.contains(QStringLiteral("password stored in the keychain")), qPrintable(m_output));
        QVERIFY(!m_output.contains(QStringLiteral("did not answer")));
        saveScreen(QStringLiteral("main-window.png"));
    }

    void anotherStartRaisesTheRunningWindow_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("second start") << buildDirectory() + QStringLiteral("/Quorva") << QStringList();
        QTest::newRow("quorva://launch through the desktop")
            << QStringLiteral("gio") << QStringList{QStringLiteral("open"), QStringLiteral("quorva://launch")};
        QTest::newRow("the login-item starter") << buildDirectory() + QStringLiteral("/QuorvaStarter") << QStringList();
    }

    void anotherStartRaisesTheRunningWindow()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QVERIFY(m_run.state() == QProcess::Running);
        QVERIFY(!m_mainWindow.isEmpty());
        QVERIFY(xdotoolDoes({QStringLiteral("windowminimize"), QStringLiteral("--sync"), m_mainWindow}));
        QTRY_VERIFY(visibleWindow(QStringLiteral("Quorva")).isEmpty());

        QProcess start;
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(program, arguments);
        QVERIFY(start.waitForFinished(kStartMilliseconds));
        const QString said = QString::fromUtf8(start.readAll());
        QVERIFY2(start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0, qPrintable(said));
        if (program.endsWith(QLatin1String("/Quorva")))
            QVERIFY2(said.contains(QStringLiteral("its window was brought to front")), qPrintable(said));

        // Through the desktop the link starts a whole second program (sanitizer build) before the
        // running one hears of it: on a loaded machine that alone can take a minute.
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindow(QStringLiteral("Quorva")), m_mainWindow, 2 * kStartMilliseconds);
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        // One program only: the one that handed its start over has ended.
        const QString runningPid = xdotool({QStringLiteral("getwindowpid"), m_mainWindow});
        QTRY_COMPARE_WITH_TIMEOUT(programProcesses(), QStringList{runningPid}, kStartMilliseconds);
        // Still running, and still answering.
        QVERIFY2(m_run.state() == QProcess::Running, qPrintable(m_output));
        QProcess again;
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(buildDirectory() + QStringLiteral("/Quorva"), {});
        QVERIFY(again.waitForFinished(kStartMilliseconds));
        QVERIFY2(again.exitCode() == 0, again.readAll().constData());
        QVERIFY2(m_run.state() == QProcess::Running, qPrintable(m_output));
        QVERIFY(!m_output.contains(QStringLiteral("Segmentation")) && !m_output.contains(QStringLiteral("AddressSanitizer")));
    }

    void ctrlQEndsTheProgramAndTheService()
    {
        QVERIFY(m_run.state() == QProcess::Running);
        QTRY_COMPARE(activeWindow(), m_mainWindow);
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
    }

    // With no program running, the login-item starter starts one (through the desktop's handler
    // of quorva://), which shows its window; Ctrl+Q ends it again.
    void starterStartsTheProgram()
    {
        QVERIFY(m_run.state() == QProcess::NotRunning);
        QVERIFY(visibleWindow(QStringLiteral("Quorva")).isEmpty());
        QProcess starter;
        starter.start(buildDirectory() + QStringLiteral("/QuorvaStarter"), {});
        QVERIFY(starter.waitForFinished(kStartMilliseconds));
        QCOMPARE(starter.exitCode(), 0);
        QString window;
        // A cold start of an account of the local service starts the service before any window
        // shows, and gives that start up to a minute (again on other ports when the last ones are
        // taken): the window may take that long besides the program's own start.
        QVERIFY(QTest::qWaitFor([&] { return !(window = visibleWindow(QStringLiteral("Quorva"))).isEmpty(); },
                                3 * kStartMilliseconds));
        const QString pid = xdotool({QStringLiteral("getwindowpid"), window});
        QVERIFY(!pid.isEmpty());
        QV_EXPECT_ACTIVE(window, 20000);
        QCOMPARE(programProcesses(), QStringList{pid});
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/") + pid), kStartMilliseconds);
    }

    // The new account's store, left by the program that quit, holds its ten boxes: the local
    // service hands them out with the first download.
    void newAccountStoreHoldsTenBoxes()
    {
        int boxes = -1;
        QVERIFY(withProgramStore([&boxes] { boxes = int(QVDBBox().queryBoxes(QStringLiteral("select * from zbox")).size()); }));
        QCOMPARE(boxes, 10);
    }

    // The sidebar as a user meets it. The lists of the account (put into the service while the
    // program was not running) arrive with the download at start; each kind of row is picked with
    // a click and shows as selected; the Projects group is folded open and shut; a task dragged
    // from another program onto Next lands in Next in the store and, after a sync, in the service.
    void sidebarPicksFoldsAndTakesADrop()
    {
        const QString taskId = seedServiceLists();
        QVERIFY(!taskId.isEmpty());
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        // The download is in once the Inbox row shows its count.
        QVERIFY2(QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Inbox, 140, 178); }, kStartMilliseconds),
                 qPrintable(m_output));
        saveScreen(QStringLiteral("sidebar-downloaded.png"));

        // Every kind of row, picked with a click, is drawn selected.
        const SidebarRow picks[] = {SidebarRow::Inbox, SidebarRow::Next, SidebarRow::Scheduled, SidebarRow::Goals,
                                    SidebarRow::Contexts, SidebarRow::Completed, SidebarRow::Trash,
                                    SidebarRow::Projects};
        for (SidebarRow row : picks) {
            clickRow(row);
            QVERIFY2(QTest::qWaitFor([this, row] { return rowIsSelected(row); }, 10000), qPrintable(rowName(row)));
        }
        saveScreen(QStringLiteral("sidebar-projects-selected.png"));

        // Fold the Projects group open: its one project shows below it; pick it; fold it shut.
        QVERIFY(setFold(SidebarRow::Projects, true));
        QVERIFY(QTest::qWaitFor([this] { return rowHasInk(SidebarRow::FirstChildOfProjects, 30, 120); }, 10000));
        clickRow(SidebarRow::FirstChildOfProjects);
        QVERIFY(QTest::qWaitFor([this] { return rowIsSelected(SidebarRow::FirstChildOfProjects); }, 10000));
        saveScreen(QStringLiteral("sidebar-project-unfolded.png"));
        QVERIFY(setFold(SidebarRow::Projects, false));
        QVERIFY(QTest::qWaitFor([this] { return !rowHasInk(SidebarRow::FirstChildOfProjects, 30, 120)
                                                 || rowIsSelectedAt(rowTop(SidebarRow::Goals)); }, 10000));
        saveScreen(QStringLiteral("sidebar-project-folded.png"));

        // A task dragged from another program onto Next.
        dragTaskOntoRow(taskId, SidebarRow::Next);
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+r")}));
        QVERIFY2(QTest::qWaitFor([this, &taskId] { return serviceTaskAttribute(taskId) == QLatin1String("next"); }, 60000),
                 qPrintable(serviceTaskAttribute(taskId)));
        saveScreen(QStringLiteral("sidebar-after-drop.png"));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QCOMPARE(storedTaskAttribute(taskId), QStringLiteral("next"));
    }

    // Sign Out chosen with real clicks and keys: the login window comes back with the program
    // still running; closing it ends the program and the service.
    void signOutFromTheMenuShowsTheLoginWindow()
    {
        startRunCommand();
        // The application menu sits at the left of the drawn title strip.
        const int windows = visibleProgramWindows();
        QVERIFY(xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QStringLiteral("28"),
                             QStringLiteral("18"), QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(visibleProgramWindows() > windows);   // the menu opened
        // Sign Out is the item above Quit, the last one.
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Up"),
                             QStringLiteral("Up"), QStringLiteral("Return")}));
        QString login;
        QVERIFY(QTest::qWaitFor([&login] { return !(login = visibleWindow(QStringLiteral("Sign In"))).isEmpty(); }, 30000));
        QTRY_VERIFY(visibleWindow(QStringLiteral("Quorva")).isEmpty());
        QVERIFY2(m_run.state() == QProcess::Running, qPrintable(m_output));
        saveScreen(QStringLiteral("signed-out.png"));

        QTRY_COMPARE(activeWindow(), login);
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("alt+F4")}));
        expectRunCommandEnded();
    }
};

QUORVA_TEST_MAIN(tst_QuorvaDesktop)
#include "tst_QuorvaDesktop_x11.moc"
