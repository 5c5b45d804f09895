// Quorva's entry point: the desktop program. One program runs per user; a second start hands its
// arguments to the running one, which brings its window to front, and leaves. The program opens
// the last signed-in user's folder and shows the main window, or the login window. Asked to, it
// points itself at a sync service (--api-host, --api-host-mainlandchina, --server-ca, kept as
// settings) and signs in through the login window's hand-over (--sign-in with --password-file).
// Without a display it says so and exits with status 2. --show-main, --quick-add and
// --add-clipboard run the global hot keys' commands in the running program (status 1 and the
// reason when it refuses: nobody signed in). --add "line" stores a quick-add line and prints the
// task's id; --add-selection opens the selected text as a new task in the editor. Both wait for
// the running program's outcome: status 0 when it was added, 1 when not, 3 when no answer came in
// time (whether it was added is unknown). --sync-interval shortens the period of the regular sync.
// Started without a service (at login, or by a quorva:// link) for an account of the local sync
// service, it starts that service itself and stops it when it ends.
#include "AppDelegate.h"
#include "LoginWindowController.h"
#include "MainWindowController.h"
#include "PreferenceController.h"
#include "QVCrashLog.h"
#include "QVMainWindow.h"
#include "QVMenuActions.h"
#include "QVSynchronizer.h"
#include "QVSynchronizerShellSync.h"
#include "QVDailyPerformanceViewController.h"
#include "QVDailyReviewViewController.h"
#include "QVDailyPlanViewController.h"
#include "QVDesktopContentFactory.h"
#include "QVDesktopTaskCardParts.h"
#include "QVDesktopProjectPageParts.h"
#include "QVWebWindows.h"
#include "QVSubtasksViewController.h"
#include "QVDesktopWindows.h"
#include "QVLocalSyncService.h"
#include "QVSignInReport.h"
#include "QVSingleInstance.h"
#include "QVRemoteCommands.h"
#include "QVShellSync.h"

#include "QVAlertUtilsPresenter.h"
#include "QVHttpClient.h"
#include "QVHttpSettings.h"
#include "QVKeys.h"
#include "QVLoginItemDesktop.h"
#include "QVLog.h"
#include "QVServerRegion.h"
#include "QVServices.h"
#include "QVStandardPaths.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
// A display to open windows on: X11 or Wayland, or a platform chosen explicitly.
bool hasDisplay(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    // Started by a desktop's launcher, the program may find its terminal output a pipe whose reader
    // has gone (the starter and the opener exit before it): a write there must fail, not end it.
    std::signal(SIGPIPE, SIG_IGN);
    if (!hasDisplay(argc, argv)) {
        std::fputs("Quorva is a desktop program and found no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start it inside a desktop session.\n",
                   stderr);
        return 2;
    }
    const bool webSandboxOff = QVPrepareWebEngine();
    QApplication app(argc, argv);
    QVWebEngineApplicationMade();
    QApplication::setApplicationName(QStringLiteral("Quorva"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quorva"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/quorva.svg")));
    QApplication::setQuitOnLastWindowClosed(false);
    QVInstallServices();
    static QVAlertUtilsPresenter alertPresenter;
    QVAlertPresenter::install(&alertPresenter);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption apiHost(QStringLiteral("api-host"), QStringLiteral("API host[:port] of the international region."),
                                     QStringLiteral("host"));
    const QCommandLineOption apiHostMainland(QStringLiteral("api-host-mainlandchina"),
                                             QStringLiteral("API host[:port] of the mainland China region."), QStringLiteral("host"));
    const QCommandLineOption serverCA(QStringLiteral("server-ca"),
                                      QStringLiteral("PEM file of certificates trusted for the service besides the system's."),
                                      QStringLiteral("file"));
    const QCommandLineOption signInOption(QStringLiteral("sign-in"), QStringLiteral("Signs in with this e-mail."),
                                          QStringLiteral("e-mail"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("File whose first line is the password for --sign-in."), QStringLiteral("file"));
    const QCommandLineOption exitWhenSignedIn(QStringLiteral("exit-when-signed-in"),
                                              QStringLiteral("Quits once --sign-in succeeded (status 0) or failed (status 1)."));
    parser.addOptions({apiHost, apiHostMainland, serverCA, signInOption, passwordFile, exitWhenSignedIn});
    // For trying syncs out against a busy account (the tests' soak run syncs every few hundred
    // milliseconds); the regular period stays 180 s.
    const QCommandLineOption syncInterval(QStringLiteral("sync-interval"),
                                          QStringLiteral("Milliseconds between regular syncs (at least 100; default 180000)."),
                                          QStringLiteral("milliseconds"));
    parser.addOption(syncInterval);
    // The hot keys' commands, for desktops where global keys are bound by the desktop itself.
    const QCommandLineOption showMainOption(QStringLiteral("show-main"), QStringLiteral("Shows the main window of the running program."));
    const QCommandLineOption quickAddOption(QStringLiteral("quick-add"), QStringLiteral("Opens quick add in the running program."));
    const QCommandLineOption addClipboardOption(QStringLiteral("add-clipboard"),
                                                QStringLiteral("Adds the clipboard's text as an Inbox task."));
    parser.addOptions({showMainOption, quickAddOption, addClipboardOption});
    // Other programs' text: one quick-add line, stored silently, or the selection into the task editor.
    const QCommandLineOption addLineOption(QStringLiteral("add"), QStringLiteral("Adds one quick-add line as a task; prints its id."),
                                           QStringLiteral("line"));
    const QCommandLineOption addSelectionOption(QStringLiteral("add-selection"),
                                                QStringLiteral("Opens a new task holding the selected text in the task editor."));
    parser.addOptions({addLineOption, addSelectionOption});
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("quorva://launch, as the starter opens it."), QStringLiteral("[url]"));
    parser.process(app);

    QTextStream out(stdout);
    QVSingleInstance instance;
    const QVRemoteCommands::Command command = QVRemoteCommands::commandOf(app.arguments().mid(1));
    if (!instance.claim()) {
        QTextStream err(stderr);
        return QVRemoteCommands::handOverToRunningProgram(instance, app.arguments().mid(1), out, err);
    }

    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    if (parser.isSet(apiHost))
        defaults.setObject(parser.value(apiHost), QVKeyAPIHostInternational);
    if (parser.isSet(apiHostMainland))
        defaults.setObject(parser.value(apiHostMainland), QVKeyAPIHostMainlandChina);
    if (parser.isSet(serverCA))
        defaults.setObject(QFileInfo(parser.value(serverCA)).absoluteFilePath(), QVKeyServerCAFile);
    defaults.synchronize();

    InitQuorvaLog();
    // A crash leaves its line in the log (signals a sanitizer handles stay the sanitizer's).
    QVCrashLogInstall();
    QVLogInfo(QStringLiteral("Quorva %1 starting").arg(QStringLiteral(QUORVA_VERSION)));
    // Start at login through an autostart entry that runs the starter beside the program.
    QVLoginItem::setInstance(std::make_unique<QVLoginItemDesktop>());

    // The editors and pages that exist so far.
    static QVDesktopContentFactory contentFactory;
    QVWindowContentFactory::install(&contentFactory);
    QVDailyPlanViewController::install();
    static QVDesktopTaskCardParts taskCardParts;
    QVTaskCardParts::install(&taskCardParts);
    static QVDesktopProjectPageParts projectPageParts;
    QVProjectPageParts::install(&projectPageParts);
    QVInstallWebWindows();
    if (webSandboxOff)
        QVLogWarning(QStringLiteral("Running as root: the web engine's sandbox is switched off for the web windows"));
    QVDailyPerformanceViewController::installStep();
    QVDailyReviewViewController::installStep();
    static QVDesktopSubtaskPopover subtaskPopover;
    QVSubtaskPopover::install(&subtaskPopover);
    QVSynchronizerShellSync synchronizer(QVSynchronizer::sharedInstance());
    QVShellSync::install(&synchronizer);
    QVDesktopWindows windows;
    windows.setMainWindowFactory([] { return MainWindowController::makeMainWindow(); });
    AppDelegate delegate(synchronizer, windows);
    if (parser.isSet(syncInterval)) {
        bool valid = false;
        const int interval = parser.value(syncInterval).toInt(&valid);
        if (!valid || interval < 100) {
            QTextStream(stderr) << "--sync-interval needs a number of milliseconds, at least 100.\n";
            return 2;
        }
        delegate.setSyncInterval(interval);
    }
    windows.setDelegate(&delegate);
    // The tray item stands from launch on, whichever way the program signs in.
    delegate.initStatusItem();
    QObject::connect(&QVMenuActions::shared(), &QVMenuActions::loginWindowRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    windows.setLoginClosedHandler([] { QApplication::quit(); });
    // Nothing (no tray item) could bring a closed main window back: closing it ends the program.
    windows.setMainWindowClosedHandler(
        [] { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); });
    QObject::connect(&instance, &QVSingleInstance::activationRequested, &delegate,
                     [&delegate](const QStringList &arguments) {
                         const QVRemoteCommands::Command forwarded = QVRemoteCommands::commandOf(arguments);
                         if (forwarded == QVRemoteCommands::None)
                             delegate.applicationShouldHandleReopen();
                         else
                             QVRemoteCommands::runArguments(arguments);
                     });
    // Refusals on arrival; --add and --add-selection answered once they ran.
    QVRemoteCommands::answerStartsOf(instance);
    // Quitting writes the preferences' unsaved edits while the store is still open.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        PreferenceController::saveIfExists();
        GXPrefsWindowController::resetSharedPrefsWindowController();
    });
    QVRemoteCommands remoteCommands;
    remoteCommands.registerOnSessionBus();
    delegate.registerHotKey();

    // A start that was given no service (the starter at login, a quorva:// link) for an account of
    // the local sync service: the service is started here, as quorva-local-service does, before
    // anything signs in or syncs.
    QVLocalSyncService localService;
    if (!parser.isSet(apiHost) && !parser.isSet(apiHostMainland) && !parser.isSet(signInOption) && QVLocalSyncService::accountIsLocal())
        localService.start(QVLocalSyncService::servicePath(QCoreApplication::applicationDirPath()));

    int result = 0;
    if (parser.isSet(signInOption)) {
        QFile file(parser.value(passwordFile));
        if (!parser.isSet(passwordFile) || !file.open(QIODevice::ReadOnly)) {
            out << "--sign-in needs a readable --password-file.\n";
            return 2;
        }
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const QString email = parser.value(signInOption);
        const bool exitAfter = parser.isSet(exitWhenSignedIn);
        out << "Signing in to https://" << QVServerRegion::serverAddress() << " ...\n";
        out.flush();
        LoginWindowController *login = windows.loginWindowController();
        auto *report = new QVSignInReport(login, out, &app);
        QObject::connect(report, &QVSignInReport::reported, &app, [&app, exitAfter](bool ok) {
            if (exitAfter)
                QTimer::singleShot(0, &app, [ok] { QApplication::exit(ok && QVUserAccount::hasLoggedIn() ? 0 : 1); });
        });
        login->accountTextField()->setText(email);
        login->passwordField()->setText(QString::fromUtf8(line));
        if (!exitAfter)
            windows.presentLoginWindow(email);
        login->loginButtonPressed();
    } else {
        delegate.applicationDidFinishLaunching();
        // A first start asked for a command does it once launched.
        if (command != QVRemoteCommands::None)
            QTimer::singleShot(0, &app, [&app, &out] {
                const QString answer = QVRemoteCommands::runArguments(app.arguments().mid(1));
                if (!answer.isEmpty()) {
                    out << answer << "\n";
                    out.flush();
                }
            });
    }
    result = app.exec();
    // A pass or first download still in flight is stopped and let finish, so that no reply
    // arrives while the process comes down.
    delegate.stopConventionalSyncTimer();
    const QDeadlineTimer deadline(10000);
    while (synchronizer.isRunning() && !deadline.hasExpired()) {
        synchronizer.requestStop();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    }
    // A first download still inside a page request ends with it; its thread is waited for.
    synchronizer.finishDownload();

    QVMenuActions::releaseShared();
    QVShellSync::install(nullptr);
    QVWindowContentFactory::install(nullptr);
    QVTaskCardParts::install(nullptr);
    QVProjectPageParts::install(nullptr);
    QVUninstallWebWindows();
    QVSubtaskPopover::install(nullptr);
    QVLoginItem::setInstance(nullptr);
    localService.stop();
    UnInitQuorvaLog();
    QVHttpClient::reset();
    return result;
}
