// The shell's windows on a real X server: the login window in both regions and the main window
// are grabbed to PNG files (in the test's home, and in QUORVA_SHELL_PNG_DIR when it names a
// folder, to be looked at), and a second start brings the running program's window to front.

#include "AppDelegate.h"
#include "LoginWindowController.h"
#include "MainWindowController.h"
#include "QVMainWindow.h"
#include "QVDesktopWindows.h"
#include "QVSingleInstance.h"
#include "ShellTestFakes.h"

#include "QuorvaTest.h"
#include "QuorvaTestAlerts.h"

#include "KWAlertView.h"
#include "Project.h"
#include "QVDatabase.h"
#include "QVKeychain.h"
#include "QVKeychainMemory.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVServerRegion.h"
#include "QVUserAccount.h"
#include "SQLiteManager.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace {
// A field that records the reasons of the focus losses it hears.
class FocusField : public QLineEdit
{
public:
    QList<Qt::FocusReason> lost;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        lost << event->reason();
        QLineEdit::focusOutEvent(event);
    }
};

// user1 accepted by the service and signed in through the login window's hand-over.
void signIn(AppDelegate &app)
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    account.setUserId(QStringLiteral("user1"));
    account.setEmail(QStringLiteral("user1@example.org"));
    QVERIFY(QVUserAccount::keychainSaveAccount(account.email(), QStringLiteral("pw")));
    QVERIFY(ShellTest::handOverFirstHalf(app));
    app.afterLogin();
}

void saveImage(const QImage &image, const QString &name)
{
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QDir(QuorvaTest::homeDirectory()).filePath(name)));
    const QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
    if (!folder.isEmpty())
        QVERIFY(image.save(QDir(folder).filePath(name)));
}

void savePicture(QWidget *window, const QString &name)
{
    saveImage(window->grab().toImage(), name);
}
} // namespace

class tst_ShellWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVKeychain::setInstance(std::make_unique<QVKeychainMemory>());
        InitQuorvaLog();
    }
    void cleanupTestCase()
    {
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        QDir::setCurrent(QuorvaTest::homeDirectory());
        UnInitQuorvaLog();
    }

    void loginWindowInBothRegions()
    {
        ShellTest::FakeShellSync sync;
        QVDesktopWindows windows;
        AppDelegate app(sync, windows);
        windows.setDelegate(&app);
        QVServerRegion::setServerName(QStringLiteral("international_server"));
        app.presentLoginWindow(QStringLiteral("someone@example.org"));
        LoginWindowController *login = windows.loginWindowController();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        QCOMPARE(login->height(), LoginWindowController::InternationalHeight);
        QTRY_VERIFY(login->passwordField()->hasFocus());
        savePicture(login, QStringLiteral("login-international.png"));
        const int top = login->geometry().top();
        login->chinaRadioButton()->click();
        QTRY_COMPARE(login->height(), LoginWindowController::MainlandChinaHeight);
        QCOMPARE(login->geometry().top(), top);
        savePicture(login, QStringLiteral("login-mainlandchina.png"));
        login->internationalRadioButton()->click();
        QTRY_COMPARE(login->height(), LoginWindowController::InternationalHeight);
    }

    // Resigning takes the focus from the main window's control as a focus loss of its own (not
    // one of the window), whether the window still has the keyboard or another window took it
    // first; the window keeps the focus itself, so no control has it when it is active again.
    void resigningTakesTheFocusFromTheMainWindow()
    {
        QVDesktopWindows windows;
        QPointer<FocusField> field;
        windows.setMainWindowFactory([&field] {
            auto *window = new QMainWindow;
            field = new FocusField;
            window->setCentralWidget(field);
            window->resize(400, 200);
            return window;
        });
        windows.showMainWindow();
        QWidget *main = windows.mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        const auto focusField = [&] {
            main->activateWindow();
            field->setFocus(Qt::MouseFocusReason);
            return QTest::qWaitFor([&] { return field->hasFocus(); });
        };
        const auto ownLosses = [&] {
            return std::count_if(field->lost.cbegin(), field->lost.cend(),
                                 [](Qt::FocusReason reason) { return reason == Qt::OtherFocusReason; });
        };
        QVERIFY(focusField());
        windows.clearMainWindowFocus();
        QCOMPARE(ownLosses(), 1);
        QCOMPARE(main->focusWidget(), main);

        QVERIFY(focusField());
        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(main->focusWidget(), field.data());
        windows.clearMainWindowFocus();
        QCOMPARE(ownLosses(), 2);
        QCOMPARE(main->focusWidget(), main);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QVERIFY(!field->hasFocus());
        windows.closeMainWindow();
    }

    // A sync the user asked for that failed says so on the program's own main window: the
    // warning is centred on it and modal to it alone, not centred on the screen.
    void syncFailureWarnsOnItsMainWindow()
    {
        ShellTest::FakeShellSync sync;
        QVDesktopWindows windows;
        windows.setMainWindowFactory([] {
            auto *window = new QMainWindow;
            window->setWindowTitle(QStringLiteral("Quorva"));
            window->setGeometry(40, 60, 640, 480);
            return window;
        });
        AppDelegate app(sync, windows);
        windows.setDelegate(&app);
        signIn(app);
        if (sync.running)
            sync.finish(200);
        app.stopConventionalSyncTimer();
        QWidget *main = windows.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        app.sync();
        sync.finish(500);
        QMessageBox *warning = nullptr;
        QTRY_VERIFY((warning = QuorvaTest::visibleMessageBox()));
        QVERIFY(QTest::qWaitForWindowExposed(warning));
        QCOMPARE(warning->informativeText(), QVLocalizedString("sync_failed"));
        QCOMPARE(warning->parentWidget(), main);
        QCOMPARE(warning->windowModality(), Qt::WindowModal);
        // Centred on it, as a dialog is placed over its window (a little above the middle).
        const QPoint offset = warning->frameGeometry().center() - main->frameGeometry().center();
        QVERIFY2(qAbs(offset.x()) <= main->width() / 10 && qAbs(offset.y()) <= main->height() / 10,
                 qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
        saveImage(main->screen()->grabWindow(0).toImage(), QStringLiteral("sync-failure-warning.png"));
        warning->buttons().first()->click();
        QTRY_VERIFY(!QuorvaTest::visibleMessageBox());

        app.logoutUser(false);
        windows.closeLoginWindow();
    }

    // Two offers to activate a project on the screen: withdrawing those whose project is settled
    // takes that one's box away unanswered and leaves the other, which still answers.
    void settledActivationOfferIsWithdrawn()
    {
        struct Answers : KWAlertViewDelegate
        {
            QList<qint64> indexes;
            void alertViewClickedButtonAtIndex(KWAlertView *, qint64 index) override { indexes << index; }
        } answers;
        QVDesktopWindows windows;
        auto settled = std::make_shared<Project>();
        settled->setTitle(QStringLiteral("Garden"));
        auto open = std::make_shared<Project>();
        open->setTitle(QStringLiteral("Balcony"));
        windows.suggestActivation(settled, QStringLiteral("Activate Garden?"), &answers);
        windows.suggestActivation(open, QStringLiteral("Activate Balcony?"), &answers);
        const auto shownOffers = [] {
            QStringList shown;
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                    shown << box->informativeText();
            shown.sort();
            return shown;
        };
        QTRY_COMPARE(shownOffers(), (QStringList{QStringLiteral("Activate Balcony?"), QStringLiteral("Activate Garden?")}));
        windows.withdrawActivationOffers([](const Project &project) { return project.title() == QLatin1String("Garden"); });
        QTRY_COMPARE(shownOffers(), QStringList{QStringLiteral("Activate Balcony?")});
        QVERIFY(answers.indexes.isEmpty());
        QuorvaTest::visibleMessageBox()->buttons().first()->click();
        QTRY_VERIFY(!QuorvaTest::visibleMessageBox());
        QCOMPARE(answers.indexes.size(), 1);
        // A withdrawal after the answer finds nothing left to take away.
        windows.withdrawActivationOffers([](const Project &) { return true; });
        QCOMPARE(answers.indexes.size(), 1);
    }

    void secondStartRaisesTheRunningWindow()
    {
        ShellTest::FakeShellSync sync;
        QVDesktopWindows windows;
        windows.setMainWindowFactory([] { return MainWindowController::makeMainWindow(); });
        AppDelegate app(sync, windows);
        windows.setDelegate(&app);
        signIn(app);
        QWidget *main = windows.mainWindow();
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        savePicture(main, QStringLiteral("main.png"));

        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(300, 200);
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());

        const QString key = QStringLiteral("quorva-x11-test-%1").arg(QCoreApplication::applicationPid());
        QVSingleInstance running(key);
        QVERIFY(running.claim());
        connect(&running, &QVSingleInstance::activationRequested, &app, [&app] { app.applicationShouldHandleReopen(); });
        std::atomic<bool> delivered = false;
        QThread *second = QThread::create([&] { delivered = QVSingleInstance(key).sendToRunningInstance({}); });
        second->start();
        QTRY_VERIFY(second->isFinished());
        delete second;
        QVERIFY(delivered);
        QTRY_VERIFY(main->isActiveWindow());
        QCOMPARE(windows.mainWindow(), main);   // the same window, not a new one

        app.logoutUser(false);
        windows.closeLoginWindow();
    }
};

QUORVA_TEST_MAIN(tst_ShellWindows)
#include "tst_ShellWindows_x11.moc"
