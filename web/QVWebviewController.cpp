/*
 * Shows a web address in one reusable top-level window. The first showURLWindow call checks that
 * the engine's helper program exists and builds the window, whose constructor loads the address;
 * later calls hand the address to setURL. Both paths end in load(), the one place that checks the
 * scheme and host. A missing helper or a crashed page process goes to tellFailure, which logs at
 * once and alerts later.
 */
#include "QVWebviewController.h"

#include "QVAlertUtils.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVWebTrust.h"
#include "QVXcbWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QResizeEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Becomes null by itself when the window is destroyed, so the next showURLWindow builds a new one.
QPointer<QVWebviewController> sharedWindow;

// The host is required too: "http:page" has the right scheme but no host and is refused.
bool isWebAddress(const QUrl &url)
{
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}

// The web engine's helper program, looked for where the engine looks: the engine ends the whole
// program when it finds none, so no window is made without it.
bool webEngineCanStart()
{
    // A path given in the environment is the sole candidate; when it is wrong, the two default
    // places are not tried.
    const QString given = qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
    const QStringList candidates = !given.isEmpty()
        ? QStringList{given}
        : QStringList{QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess"),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/QtWebEngineProcess")};
    for (const QString &candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return true;
    }
    return false;
}

void tellFailure(const QString &reason)
{
    QVLogError(QStringLiteral("The web-page window failed: %1").arg(reason));
    // From the event loop: the engine's signal may come in the middle of its own work.
    QMetaObject::invokeMethod(qApp, [] { QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_web_window_failed_msg)); },
                              Qt::QueuedConnection);
}

} // namespace

QVWebviewController::QVWebviewController(const QString &url, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_url(url)
{
    resize(1000, 700);
    m_profile = new QWebEngineProfile(this);   // no storage name: off the record
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_page = new QWebEnginePage(m_profile, this);
    QVWebKeepSchemesInPage(m_page);
    connect(m_page, &QWebEnginePage::certificateError, this, &QVWebAcceptTrustedCertificate);
    connect(m_page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    tellFailure(QStringLiteral("its page process ended (status %1, code %2)").arg(int(status)).arg(code));
            });
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setGeometry(rect());
    load();
}

// Left to QObject, the children would be deleted in the order they were made, the profile first.
QVWebviewController::~QVWebviewController()
{
    // The page goes before its profile.
    delete m_view;
    delete m_page;
}

void QVWebviewController::setURL(const QString &url)
{
    // Compares with the last address asked for, not with where the user has since followed links
    // to. A refused address is kept in m_url as well, so asking for it again stops here without a
    // second log line.
    if (url == m_url)
        return;
    m_url = url;
    load();
}

void QVWebviewController::load()
{
    const QUrl url(m_url);
    if (!isWebAddress(url)) {
        QVLogWarning(QStringLiteral("The web-page window refused an address that is not a web page (scheme \"%1\")").arg(url.scheme()));
        return;
    }
    m_page->load(url);
}

void QVWebviewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The constructor calls resize() before m_view exists; that is harmless because a hidden
    // widget gets its resize event only when shown.
    m_view->setGeometry(QRect(QPoint(0, 0), event->size()));
}

QVWebviewController *QVWebviewController::shared()
{
    return sharedWindow;
}

bool QVWebviewController::showURLWindow(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    if (!sharedWindow) {
        if (!webEngineCanStart()) {
            tellFailure(QStringLiteral("the web engine's QtWebEngineProcess was not found"));
            return false;
        }
        sharedWindow = new QVWebviewController(text);
        // The window has no parent to delete it, so it is deleted here, while the QApplication
        // still exists.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, sharedWindow.data(), [] { delete sharedWindow.data(); });
    } else {
        sharedWindow->setURL(text);
    }
    sharedWindow->show();
    sharedWindow->raise();
    // Must follow show(), which creates the native window that windowHandle() returns.
    QVXcbWindow::present(sharedWindow->windowHandle(), QVXcbWindow::Desktops::Current);
    return true;
}
