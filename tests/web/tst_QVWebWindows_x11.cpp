// The web-page window and the provider sign-in sheet against the local sync service, whose
// certificate the client trusts by setting: pages load once per address, titles follow the page,
// other schemes are refused; the sheet reads only a success address on the web host, hands the
// user name and token to the login window after it has closed, and never logs the token.

#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "LoginWindowController.h"
#include "OpenIDWindowController.h"
#include "QVWebviewController.h"
#include "QVWebWindows.h"

#include "QVLocalizedString.h"

#include <QDesktopServices>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const QString kWebHostInternational = QStringLiteral("QVKeyWebHostInternational");

void savePicture(QWidget *window, const QString &name)
{
    QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
    if (folder.isEmpty())
        folder = QuorvaTest::homeDirectory();
    QDir().mkpath(folder);
    // The web view draws through the compositor: the screen holds what it shows.
    window->screen()->grabWindow(window->winId()).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Stands for the desktop's handler of a scheme.
class SchemeRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList handled;
public Q_SLOTS:
    void handle(const QUrl &url) { handled << url.toString(); }
};

struct Attempt
{
    std::unique_ptr<LoginWindowController> login;
    QStringList signIns;   // "user token" the login window was asked to sign in with
};

} // namespace

class tst_QVWebWindows_x11 : public QObject
{
    Q_OBJECT
    LocalServiceTest::LocalService m_service;

    QString webHost() { return m_service.hostOf(SyncService::international); }
    QString address(const QString &path) { return QStringLiteral("https://") + webHost() + path; }

    // A login window whose sign-in request records what it was given and is refused.
    void prepare(Attempt &attempt)
    {
        attempt.login = std::make_unique<LoginWindowController>();
        attempt.login->setAuthenticator([&attempt](const QString &user, const QString &token) {
            QMetaObject::invokeMethod(qApp, [&attempt, user, token] { attempt.signIns << user + " " + token; }, Qt::QueuedConnection);
            return 401;
        });
        attempt.login->updateWithAccount(QString());
        attempt.login->show();
        QVERIFY(QTest::qWaitForWindowExposed(attempt.login.get()));
    }

    OpenIDWindowController *sheetOf(Attempt &attempt)
    {
        return attempt.login->findChild<OpenIDWindowController *>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuorvaTest::restartLog();
        QVERIFY(m_service.start());
        QVUserDefaults::standardUserDefaults().setObject(webHost(), kWebHostInternational);
        QVInstallWebWindows();
    }
    void cleanupTestCase() { QVUninstallWebWindows(); }
    void cleanup() { m_service.service().clearForced(); }

    void sameAddressLoadsOnceAndTitleFollows()
    {
        QVWebviewController window(address("/web/one"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Local page one"), 20000);
        QSignalSpy finished(window.webView()->page(), &QWebEnginePage::loadFinished);
        window.setURL(address("/web/one"));
        window.setURL(address("/web/two"));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Local page two"), 20000);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(window.webView()->url(), QUrl(address("/web/two")));
        savePicture(&window, QStringLiteral("web-window"));
    }

    void otherSchemesRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("javascript") << "javascript:document.title='x'";
        QTest::newRow("data") << "data:text/html,<title>x</title>";
        QTest::newRow("ftp") << "ftp://localhost/x";
        QTest::newRow("no host") << "https:///web/x";
    }
    void otherSchemesRefused()
    {
        QFETCH(QString, url);
        QVWebviewController window(address("/web/first"));
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Local page first"), 20000);
        QSignalSpy finished(window.webView()->page(), &QWebEnginePage::loadFinished);
        const QuorvaTest::LogMark mark;
        window.setURL(url);
        QVERIFY2(mark.newText().count("refused an address that is not a web page") == 1, qPrintable(QuorvaTest::logFilePath() + mark.newText()));
        window.setURL(address("/web/after"));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Local page after"), 20000);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(window.webView()->url(), QUrl(address("/web/after")));
    }

    // A click on a link to a scheme the engine does not know (a desktop handler's: apt:, ssh:,
    // quorva:) is refused in the web-page window and the provider sheet alike: the desktop's handler
    // of that scheme never hears of it. A click on a web link after it still loads, so the first
    // click was handled by then.
    void desktopSchemesStayOut_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("web-page window") << false;
        QTest::newRow("provider sheet") << true;
    }
    void desktopSchemesStayOut()
    {
        QFETCH(bool, sheet);
        SchemeRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("quorvatest"), &recorder, "handle");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("quorvatest")); });

        Attempt attempt;
        std::unique_ptr<QVWebviewController> window;
        QWebEngineView *view = nullptr;
        if (sheet) {
            prepare(attempt);
            attempt.login->openIdButtonPressed();
            OpenIDWindowController *opened = sheetOf(attempt);
            QVERIFY(opened);
            QVERIFY(QTest::qWaitForWindowExposed(opened));
            // Its own start page first: a load it stops itself is none of the test's.
            QTRY_COMPARE_WITH_TIMEOUT(opened->webView()->title(), QStringLiteral("Sign in with google"), 20000);
            view = opened->webView();
        } else {
            window = std::make_unique<QVWebviewController>(address("/web/first"));
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Local page first"), 20000);
            view = window->webView();
        }
        view->page()->setHtml(QStringLiteral("<html><head><title>links</title></head><body style=\"margin:0\">"
                                             "<div onclick=\"document.title='ready'\" style=\"height:60px\">probe</div>"
                                             "<a href=\"quorvatest://run\" style=\"display:block;height:60px\">desktop</a>"
                                             "<a href=\"%1\" style=\"display:block;height:60px\">web</a></body></html>")
                                  .arg(address("/web/after")),
                              QUrl(address("/web/base")));
        QTRY_VERIFY_WITH_TIMEOUT(view->title() == QStringLiteral("links"), 20000);
        QWidget *input = view->focusProxy();
        QVERIFY(input);
        // The title comes with the document, before the page takes clicks: the probe is clicked
        // until it answers, so the two clicks below reach the page, in their order.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 30));
                return QTest::qWaitFor([&] { return view->title() == QStringLiteral("ready"); }, 500);
            },
            20000));
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 90));
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 150));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Local page after"), 20000);
        QCOMPARE(recorder.handled, QStringList());
    }

    void sharedWindowIsKept()
    {
        QVWebviewController::showURLWindow(QUrl(address("/web/kept")));
        QVWebviewController *first = QVWebviewController::shared();
        QVERIFY(first);
        QTRY_COMPARE_WITH_TIMEOUT(first->windowTitle(), QStringLiteral("Local page kept"), 20000);
        first->close();
        QVWebviewController::showURLWindow(QUrl(address("/web/again")));
        QCOMPARE(QVWebviewController::shared(), first);
        QVERIFY(first->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(first->windowTitle(), QStringLiteral("Local page again"), 20000);
        delete first;
    }

    void startAddress()
    {
        Attempt attempt;
        prepare(attempt);
        QVERIFY(attempt.login->openIDButton()->isEnabled());
        attempt.login->openIdButtonPressed();
        OpenIDWindowController *sheet = sheetOf(attempt);
        QVERIFY(sheet);
        QCOMPARE(sheet->requestURL().toString(QUrl::FullyEncoded), address("/auth/google?type=client&lang=en&offset=0.00"));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QTRY_COMPARE_WITH_TIMEOUT(sheet->webView()->title(), QStringLiteral("Sign in with google"), 20000);
        QTRY_VERIFY(!sheet->progress()->isVisible());
        // The first frame of the page: the picture is no longer the empty view.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->screen()->grabWindow(sheet->winId()).toImage().pixelColor(20, 70) != Qt::white, 20000);
        savePicture(sheet, QStringLiteral("provider-sheet"));
        sheet->closeOpenIDWindow();
        QVERIFY(!sheet->isVisible());
        QVERIFY(attempt.signIns.isEmpty());
    }

    void success()
    {
        const QByteArray target = address("/auth/client/success?token=s%2Bcr%26t%3D1&user=ann%40example.org").toUtf8();
        m_service.service().respond("/auth/google", {302, "", "text/html"}, target, 1);
        Attempt attempt;
        prepare(attempt);
        const QuorvaTest::LogMark mark;
        attempt.login->openIdButtonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(attempt.signIns, QStringList{"ann@example.org s+cr&t=1"}, 20000);
        OpenIDWindowController *sheet = sheetOf(attempt);
        QVERIFY(sheet && !sheet->isVisible());
        // The refusal reached the login window once, as its message.
        QTRY_COMPARE(attempt.login->syncInfoTextField()->text(), QVLocalizedString("error_message_401"));
        const QString log = mark.newText();
        QVERIFY(log.contains("ann@example.org"));
        QVERIFY2(!log.contains("s+cr") && !log.contains("s%2Bcr"), qPrintable(log));
    }

    void hostileRedirects_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("loadsTitle");   // the page the sheet ends on, or empty when the load fails
        const QString port = QString::number(m_service.port(SyncService::international));
        QTest::newRow("missing token") << address("/auth/client/success?user=ann") << "Signed in";
        QTest::newRow("missing user") << address("/auth/client/success?token=t") << "Signed in";
        QTest::newRow("empty values") << address("/auth/client/success?token=&user=") << "Signed in";
        QTest::newRow("plain http") << "http://localhost:" + port + "/auth/client/success?token=t&user=ann" << "";
        QTest::newRow("other host") << "https://127.0.0.1:" + port + "/auth/client/success?token=t&user=ann" << "";
    }
    void hostileRedirects()
    {
        QFETCH(QString, location);
        QFETCH(QString, loadsTitle);
        m_service.service().respond("/auth/google", {302, "", "text/html"}, location.toUtf8(), 1);
        Attempt attempt;
        prepare(attempt);
        const QuorvaTest::LogMark mark;
        attempt.login->openIdButtonPressed();
        OpenIDWindowController *sheet = sheetOf(attempt);
        QVERIFY(sheet);
        QSignalSpy finished(sheet->webView()->page(), &QWebEnginePage::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
        QCoreApplication::processEvents();
        QVERIFY(attempt.signIns.isEmpty());
        if (!loadsTitle.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(sheet->webView()->title(), loadsTitle, 20000);
        } else {
            QTRY_VERIFY(!sheet->isVisible());   // failed before the page was committed
            QVERIFY(attempt.login->syncInfoTextField()->isWarning());
        }
        QVERIFY2(!mark.newText().contains("token=t"), qPrintable(mark.newText()));
    }

    void failurePage()
    {
        m_service.service().respond("/auth/google", {302, "", "text/html"}, address("/auth/client/failure?token=x").toUtf8(), 1);
        Attempt attempt;
        prepare(attempt);
        const QuorvaTest::LogMark mark;
        attempt.login->openIdButtonPressed();
        QTRY_VERIFY_WITH_TIMEOUT(mark.newText().contains("open id login failed"), 20000);
        OpenIDWindowController *sheet = sheetOf(attempt);
        QVERIFY(sheet);
        QTRY_COMPARE_WITH_TIMEOUT(sheet->webView()->title(), QStringLiteral("Sign-in failed"), 20000);
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(attempt.signIns.isEmpty());
        QVERIFY(attempt.login->syncInfoTextField()->text().isEmpty());
    }

    void closingStopsWithoutFailure()
    {
        m_service.service().hang("/auth/google", 1);
        Attempt attempt;
        prepare(attempt);
        attempt.login->openIdButtonPressed();
        OpenIDWindowController *sheet = sheetOf(attempt);
        QVERIFY(sheet);
        int failures = 0;
        sheet->setOpenIDLoginFailedBlock([&failures](int) { ++failures; });
        QSignalSpy loading(sheet->webView()->page(), &QWebEnginePage::loadingChanged);
        QTRY_VERIFY_WITH_TIMEOUT(!loading.isEmpty(), 20000);
        sheet->findChild<QPushButton *>(QStringLiteral("webCloseButton"))->click();
        QVERIFY(!sheet->isVisible());
        // The stopped load reports its end; it is no failure.
        QTRY_VERIFY_WITH_TIMEOUT(loading.size() >= 2, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(failures, 0);
        QVERIFY(attempt.login->syncInfoTextField()->text().isEmpty());
    }

    void timeoutFailsOnce()
    {
        m_service.service().hang("/auth/google", 1);
        Attempt attempt;
        prepare(attempt);
        int failures = 0;
        attempt.login->openIdButtonPressed();
        OpenIDWindowController *sheet = sheetOf(attempt);
        QVERIFY(sheet);
        sheet->setOpenIDLoginFailedBlock([&failures, &attempt](int code) {
            ++failures;
            attempt.login->providerSignInFailed(code);
        });
        sheet->setTimeout(200);
        sheet->showOpenIDWindowForWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isVisible(), 20000);
        QCOMPARE(failures, 1);
        QCOMPARE(attempt.login->syncInfoTextField()->text(), QVLocalizedString("error_message_network_error_try_later"));
    }
};

// The web engine starts as the program starts it: its windows drawn in software and no OpenGL
// context made, so that no GL driver is loaded into the process (and unloaded at its exit).
int main(int argc, char **argv)
{
    QuorvaTest::setUpProcess();
    QVPrepareWebEngine();
    int status = 0;
    {
        QApplication app(argc, argv);
        QVWebEngineApplicationMade();
        tst_QVWebWindows_x11 test;
        status = QTest::qExec(&test, argc, argv);
    }
    QuorvaTest::awaitEndingThreads();
    return status;
}
#include "tst_QVWebWindows_x11.moc"
