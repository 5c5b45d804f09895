#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>

class QProgressBar;
class QPushButton;
class QTimer;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QVProviderRedirectCatcher;

// The provider sign-in sheet: the service's sign-in page for a provider in a web view, shown as a
// window-modal dialog on the login window. Each attempt has a profile of its own that keeps
// nothing (no cookie survives the attempt, no cache). The service's answer is a redirect to its
// success or failure address, caught before it is requested; the success's user name and token
// reach the success handler after the sheet has closed, from the event loop. The start page must
// load within the time-out (60 s unless set).
class OpenIDWindowController : public QDialog
{
    Q_OBJECT
public:
    using SuccessHandler = std::function<void(const QString &user, const QString &token)>;
    using FailureHandler = std::function<void(int code)>;

    // webHost: the web application's host[:port] of the international region.
    OpenIDWindowController(const QString &provider, const QString &webHost, QWidget *parent);
    ~OpenIDWindowController() override;

    void setOpenIDLoginSucceededBlock(SuccessHandler handler) { m_success = std::move(handler); }
    void setOpenIDLoginFailedBlock(FailureHandler handler) { m_failure = std::move(handler); }
    void setTimeout(int milliseconds);

    // Shows the sheet on the parent window and loads the start page.
    void showOpenIDWindowForWindow();
    // Stops the page and closes the sheet; the close button does this.
    void closeOpenIDWindow();

    QUrl requestURL() const { return m_requestURL; }
    QWebEngineView *webView() const { return m_view; }
    QProgressBar *progress() const { return m_progress; }

private:
    bool catchRedirect(const QUrl &url);
    void didReachResult(const QUrl &url);
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void fail(int code);

    QString m_provider;
    QString m_webHost;
    QUrl m_requestURL;
    SuccessHandler m_success;
    FailureHandler m_failure;
    bool m_ended = false;
    bool m_loadedOnce = false;
    bool m_committed = false;   // a page of the service was shown

    QVProviderRedirectCatcher *m_catcher = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    QPushButton *m_webCloseButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_timer = nullptr;
};
