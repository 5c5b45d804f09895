// The program as a user meets it on a desktop: the run command (scripts/run.sh, on the programs of
// this build) starts the local service, makes a new account and shows the main window signed in;
// a second start and quorva://launch opened through the desktop raise that window and leave the
// program running and answering; Quit (Ctrl+Q) ends the program and the service; Sign Out from
// the menu brings the login window back, and closing it ends both again. Input goes through the X
// server as real key presses and clicks (xdotool). Runs under an X server with a window manager
// and a private keyring (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "QuorvaTest.h"

#include "QVDBBox.h"
#include "QVDatabase.h"
#include "QVKeychainQt.h"
#include "QVStandardPaths.h"
#include "SQLiteManager.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr int kStartMilliseconds = 60000;   // a sanitizer build starts slowly

QString buildDirectory()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
}

// Runs a short command; its standard output (trimmed) and, asked for, its exit status.
QString command(const QString &program, const QStringList &arguments, int *status = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // A window that goes away while xdotool reads it fails the command, but what it found stands.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList &arguments)
{
    return command(QStringLiteral("xdotool"), arguments);
}

// Runs xdotool for its effect (moves, clicks, keys); true when it succeeded.
bool xdotoolDoes(const QStringList &arguments)
{
    int status = -1;
    command(QStringLiteral("xdotool"), arguments, &status);
    return status == 0;
}

// The first visible top-level window whose title is exactly `title`; empty when none.
QString visibleWindow(const QString &title)
{
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    return found.section(QLatin1Char('\n'), 0, 0);
}

// How many windows of the program are mapped (menus included).
int visibleProgramWindows()
{
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                   QStringLiteral("^Quorva$")});
    return found.isEmpty() ? 0 : int(found.count(QLatin1Char('\n'))) + 1;
}

QString activeWindow()
{
    return xdotool({QStringLiteral("getactivewindow")});
}

bool servicePortOpen(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(2000);
}
} // namespace

class tst_QuorvaDesktop : public QObject
{
    Q_OBJECT

private:
    QProcess m_run;   // scripts/run.sh in a process group of its own: it, the service, the program
    QString m_output;
    quint16 m_port = 0;
    QString m_mainWindow;

    void saveScreen(const QString &name)
    {
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(QuorvaTest::homeDirectory()).filePath(name)));
        const QString folder = qEnvironmentVariable("QUORVA_DESKTOP_PNG_DIR");
        if (!folder.isEmpty())
            QVERIFY(image.save(QDir(folder).filePath(name)));
    }

    // Starts the run command and waits for the signed-in main window, in front.
    void startRunCommand()
    {
        m_output.clear();
        m_port = 0;
        m_run.setProcessChannelMode(QProcess::MergedChannels);
        m_run.setChildProcessModifier([] { ::setpgid(0, 0); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVA_BUILD_DIR"), buildDirectory());
        m_run.setProcessEnvironment(environment);
        m_run.start(QStringLiteral("bash"), {QuorvaTest::sourceDirectory() + QStringLiteral("/scripts/run.sh")});
        QVERIFY(m_run.waitForStarted(10000));
        QTRY_VERIFY2_WITH_TIMEOUT(m_output.contains(QStringLiteral("Signed in as ")) || m_run.state() == QProcess::NotRunning,
                                  qPrintable(m_output), kStartMilliseconds);
        QVERIFY2(m_run.state() == QProcess::Running, qPrintable(m_output));
        const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(m_output);
        QVERIFY2(port.hasMatch(), qPrintable(m_output));
        m_port = port.captured(1).toUShort();
        // Waited for with qWaitFor, which asks once per turn: QTRY's macros ask again after a
        // success, and a window the window manager is remapping can be missing from that second look.
        QVERIFY2(QTest::qWaitFor([this] { return !(m_mainWindow = visibleWindow(QStringLiteral("Quorva"))).isEmpty(); },
                                 kStartMilliseconds),
                 qPrintable(m_output));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), m_mainWindow, 20000);
    }

    // Ends whatever of the run command's processes is left, the service included.
    void stopRunCommand()
    {
        if (m_run.state() == QProcess::NotRunning)
            return;
        const pid_t group = pid_t(m_run.processId());
        ::kill(-group, SIGTERM);
        if (!m_run.waitForFinished(15000))
            ::kill(-group, SIGKILL);
        m_run.waitForFinished(15000);
        (void)QTest::qWaitFor([group] { return ::kill(-group, 0) != 0; }, 15000);
        ::kill(-group, SIGKILL);
    }

    // The run command ends with status 0 and takes the service with it.
    void expectRunCommandEnded()
    {
        QVERIFY2(m_run.waitForFinished(60000), qPrintable(m_output));
        QVERIFY2(m_run.exitStatus() == QProcess::NormalExit && m_run.exitCode() == 0, qPrintable(m_output));
        QTRY_VERIFY_WITH_TIMEOUT(!servicePortOpen(m_port), 20000);
        QTRY_VERIFY(visibleWindow(QStringLiteral("Quorva")).isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        connect(&m_run, &QProcess::readyRead, this, [this] { m_output += QString::fromUtf8(m_run.readAll()); });
        if (!QVKeychainQt::secretServiceReachable())
            QFAIL("no Secret Service on the session bus: run through tests/run-with-keyring.sh");
        QVERIFY2(!xdotool({QStringLiteral("version")}).isEmpty(), "xdotool is missing");
        // The window manager the wrapper started: its check window on the root window.
        QVERIFY2(command(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                     .contains(QStringLiteral("window id")),
                 "no window manager: run through tests/run-with-xvfb.sh --window-manager");
        // The desktop's handler of quorva://, as the install step registers it, for this build.
        QFile entry(QuorvaTest::sourceDirectory() + QStringLiteral("/resources/desktop/quorva.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(entry.readAll());
        text.replace(QStringLiteral("Exec=Quorva "), QStringLiteral("Exec=") + buildDirectory() + QStringLiteral("/Quorva "));
        const QString applications = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("applications"));
        QVERIFY(QDir().mkpath(applications));
        QFile installed(applications + QStringLiteral("/quorva.desktop"));
        QVERIFY(installed.open(QIODevice::WriteOnly));
        installed.write(text.toUtf8());
        installed.close();
        int status = -1;
        command(QStringLiteral("update-desktop-database"), {applications}, &status);
        QCOMPARE(status, 0);
    }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            saveScreen(QStringLiteral("failed-%1.png").arg(QString::fromLatin1(QTest::currentTestFunction())));
            stopRunCommand();
        }
    }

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
        if (program != QLatin1String("gio"))
            QVERIFY2(said.contains(QStringLiteral("its window was brought to front")), qPrintable(said));

        QTRY_COMPARE_WITH_TIMEOUT(visibleWindow(QStringLiteral("Quorva")), m_mainWindow, kStartMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), m_mainWindow, 20000);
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

    // The new account's store, left by the program that quit, holds its ten boxes: the local
    // service hands them out with the first download.
    void newAccountStoreHoldsTenBoxes()
    {
        const QDir data(QVStandardPaths::quorvaDirectory());
        QString store;
        for (const QString &folder : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(data.filePath(folder + QStringLiteral("/Quorva.sqlite"))))
                store = data.filePath(folder);
        QVERIFY2(!store.isEmpty(), "no user folder with a store");
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(store));
        const bool opened = InitDB();
        const int boxes = opened ? int(QVDBBox().queryBoxes(QStringLiteral("select * from zbox")).size()) : -1;
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        QDir::setCurrent(previous);
        QVERIFY(opened);
        QCOMPARE(boxes, 10);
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
