#include "QVWebviewController.h"

#include "QVLog.h"
#include "QVWebTrust.h"
#include "QVXcbWindow.h"

#include <QApplication>
#include <QResizeEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

QPointer<QVWebviewController> sharedWindow;

bool isWebAddress(const QUrl &url)
{
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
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
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setGeometry(rect());
    load();
}

QVWebviewController::~QVWebviewController()
{
    // The page goes before its profile.
    delete m_view;
    delete m_page;
}

void QVWebviewController::setURL(const QString &url)
{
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
    m_view->setGeometry(QRect(QPoint(0, 0), event->size()));
}

QVWebviewController *QVWebviewController::shared()
{
    return sharedWindow;
}

void QVWebviewController::showURLWindow(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    if (!sharedWindow) {
        sharedWindow = new QVWebviewController(text);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, sharedWindow.data(), [] { delete sharedWindow.data(); });
    } else {
        sharedWindow->setURL(text);
    }
    sharedWindow->show();
    sharedWindow->raise();
    QVXcbWindow::present(sharedWindow->windowHandle(), QVXcbWindow::Desktops::Current);
}
