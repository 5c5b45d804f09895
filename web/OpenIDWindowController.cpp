/*
 * Runs a provider's web sign-in in a window-modal dialog and ends with a user and token, an error
 * code, or silence if the user closes it. showOpenIDWindowForWindow starts a timer and loads the
 * start address; from then on main-frame requests go through the profile's interceptor to
 * catchRedirect, while load results go to loadingChanged. The success address is blocked, and its
 * credentials are delivered later by didReachResult. m_ended is shared by these paths: whichever
 * ends the attempt first sets it, and later timeouts, load errors and repeated success requests
 * are then dropped.
 */
#include "OpenIDWindowController.h"

#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVProviderSignInAddress.h"
#include "QVWebTrust.h"

#include <QDateTime>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

// Sees every request of the sheet's profile, redirects included, before it is made.
class QVProviderRedirectCatcher : public QWebEngineUrlRequestInterceptor
{
public:
    explicit QVProviderRedirectCatcher(std::function<bool(const QUrl &)> catcher, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_catch(std::move(catcher))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // The frame type is tested first, so images, scripts and subframes never reach the
        // catcher; true from it blocks the request.
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && m_catch(info.requestUrl()))
            info.block(true);
    }

private:
    std::function<bool(const QUrl &)> m_catch;
};

namespace {

constexpr int Width = 520;
constexpr int Height = 600;
constexpr int CloseSize = 24;

} // namespace

OpenIDWindowController::OpenIDWindowController(const QString &provider, const QString &webHost, QWidget *parent)
    : QDialog(parent)
    , m_provider(provider)
    , m_webHost(webHost)
{
    setWindowTitle(QVLocalizedString("sign_in"));
    setFixedSize(Width, Height);
    m_requestURL = QVProviderSignInAddress::startAddress(webHost, provider, QLocale().uiLanguages(),
                                                         QTimeZone::systemTimeZone(), QDateTime::currentDateTime());

    m_profile = new QWebEngineProfile(this);   // no storage name: off the record
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_catcher = new QVProviderRedirectCatcher([this](const QUrl &url) { return catchRedirect(url); }, this);
    // The profile does not own its interceptor; the dialog does, as its parent.
    m_profile->setUrlRequestInterceptor(m_catcher);
    m_page = new QWebEnginePage(m_profile, this);
    QVWebKeepSchemesInPage(m_page);
    connect(m_page, &QWebEnginePage::certificateError, this, &QVWebAcceptTrustedCertificate);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &OpenIDWindowController::loadingChanged);

    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    // Leaves a strip of 24 + 8 = 32 pixels above the page for the close button and the progress
    // bar, so the view is 520 by 568.
    m_view->setGeometry(0, CloseSize + 8, Width, Height - CloseSize - 8);
    m_webCloseButton = new QPushButton(QStringLiteral("\u00D7"), this);
    m_webCloseButton->setObjectName(QStringLiteral("webCloseButton"));
    m_webCloseButton->setFlat(true);
    m_webCloseButton->setGeometry(Width - CloseSize - 4, 4, CloseSize, CloseSize);
    connect(m_webCloseButton, &QPushButton::clicked, this, &OpenIDWindowController::closeOpenIDWindow);
    m_progress = new QProgressBar(this);
    // An empty range makes the bar a busy indicator, since no percentage is reported to it.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(8, 10, 120, 12);
    m_progress->hide();

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(60 * 1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        QVLogError(QStringLiteral("The provider's sign-in page did not load in time: %1").arg(QVProviderSignInAddress::loggable(m_requestURL)));
        fail(0);
    });
}

OpenIDWindowController::~OpenIDWindowController()
{
    // The catcher calls back into this dialog, so it is detached before anything is torn down.
    m_profile->setUrlRequestInterceptor(nullptr);
    // The page goes before its profile.
    delete m_view;
    // Left to QObject, children go in the order they were added, which would destroy the profile
    // while the page still uses it.
    delete m_page;
}

void OpenIDWindowController::setTimeout(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void OpenIDWindowController::showOpenIDWindowForWindow()
{
    setWindowModality(Qt::WindowModal);
    show();
    m_progress->show();
    // Only a successful load or the end of the attempt stops the timer, so redirects and failed
    // loads do not extend the limit.
    m_timer->start();
    m_page->load(m_requestURL);
}

void OpenIDWindowController::closeOpenIDWindow()
{
    // Set before the load is stopped, so that a failure reported for the stop is ignored by
    // loadingChanged. Neither callback is called here.
    m_ended = true;
    m_timer->stop();
    m_page->triggerAction(QWebEnginePage::Stop);
    hide();
}

bool OpenIDWindowController::catchRedirect(const QUrl &url)
{
    if (QVProviderSignInAddress::isFailureAddress(url, m_webHost)) {
        // The service's failure page loads and stays until the user closes the sheet.
        QMetaObject::invokeMethod(this, [] { QVLogError(QStringLiteral("open id login failed")); }, Qt::QueuedConnection);
        return false;
    }
    if (!QVProviderSignInAddress::successCredentials(url, m_webHost))
        return false;
    // A second request for the success address is still blocked but queues nothing, so m_success
    // runs at most once.
    if (!m_ended) {
        // Nothing more of this attempt counts; the sign-in runs after this call has returned.
        m_ended = true;
        m_timer->stop();
        // The address is captured by value because the reference may not outlive the request; with
        // this as context, Qt drops the call if the dialog is destroyed first.
        QMetaObject::invokeMethod(this, [this, url] { didReachResult(url); }, Qt::QueuedConnection);
    }
    return true;
}

void OpenIDWindowController::didReachResult(const QUrl &url)
{
    // m_ended is already true here, so it cannot serve as a guard; the credentials are read again
    // from the address.
    const auto credentials = QVProviderSignInAddress::successCredentials(url, m_webHost);
    if (!credentials)
        return;
    QVLogInfo(QStringLiteral("The provider sign-in reached the success address for %1").arg(credentials->user));
    closeOpenIDWindow();
    if (m_success)
        m_success(credentials->user, credentials->token);
}

void OpenIDWindowController::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    // The first load to finish hides the bar, whether it succeeded, failed or was stopped.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        m_progress->hide();
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        m_timer->stop();
        m_committed = true;
        return;
    }
    // A stopped load (the close button, a new load) is no failure, and the caught success
    // address was blocked by us.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || m_ended)
        return;
    QVLogError(QStringLiteral("frameUrl:%1, error:%2").arg(QVProviderSignInAddress::loggable(info.url()), info.errorString()));
    // Before a page of the service was shown the attempt has failed; later failures are only logged.
    if (!m_committed)
        fail(info.errorCode());
}

void OpenIDWindowController::fail(int code)
{
    if (m_ended)
        return;
    // Closing first sets m_ended, so nothing that happens during the callback can report a second
    // failure. The code is 0 for a timeout, otherwise the page's load error.
    closeOpenIDWindow();
    if (m_failure)
        m_failure(code);
}
