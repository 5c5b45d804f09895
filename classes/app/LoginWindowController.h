#pragma once

#include "KWTextAttributes.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include <QLabel>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

// The login window's one-line message (progress or error) in the system font of 12, red for a
// warning and black otherwise, over a white shadow: right-aligned, and cut at its end with an
// ellipsis where it is wider than the line. text() keeps the whole message.
class LoginMessageLine : public QLabel
{
    Q_OBJECT
public:
    explicit LoginMessageLine(QWidget *parent = nullptr);

    void setMessage(const QString &text, bool isWarning);
    bool isWarning() const { return m_warning; }
    const KWTextAttributes &attributes() const { return m_attributes; }
    // The text as drawn at the present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KWTextAttributes m_attributes;
    bool m_warning = false;
};

// The window a user who is not signed in sees: e-mail and password, the two server regions, the
// sign-in button, a message line and a spinner, links to the service's register and
// forgot-password pages. Signing in runs the blocking request on a worker thread while the window
// stays inert with its spinner turning; a 301 (or a first refusal with code E1001) retries once
// in the other region, and a failed retry switches the region back. Then it hands over to the
// application: first half (folder, account, first download, which runs off the main thread while
// the spinner goes on turning), then the second (main window).
class LoginWindowController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int InternationalHeight = 349;
    static constexpr int MainlandChinaHeight = 263;
    // Wide enough for the longest message line (a sign-in refusal) in the 12-pixel system font.
    static constexpr int WindowWidth = 432;

    using Authenticator = std::function<int(const QString &email, const QString &password)>;
    // The first half reports its outcome through the callback it is given, later, on the main
    // thread: signed in or not, and the status that decided it.
    using FirstHalfDone = std::function<void(bool signedIn, int statusCode)>;
    using FirstHalf = std::function<void(FirstHalfDone done)>;
    using SecondHalf = std::function<void()>;

    explicit LoginWindowController(QWidget *parent = nullptr);
    ~LoginWindowController() override;

    // The sign-in request (by default the service's, run on a worker thread) and the hand-over.
    void setAuthenticator(Authenticator authenticator) { m_authenticate = std::move(authenticator); }
    void setHandOver(FirstHalf first, SecondHalf second)
    {
        m_firstHalf = std::move(first);
        m_secondHalf = std::move(second);
    }
    // Called when the window is closed by the user (the program quits).
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    // Prepares the window for showing: the e-mail prefilled (focus on the password) or empty.
    void updateWithAccount(const QString &email);
    bool hasVisibleWindow() const { return isVisible(); }

    // Actions.
    void loginButtonPressed();
    void didClickInternationalRadioButton();
    void didClickChinaRadioButton();
    void didClickRegisterButton();
    void didClickForgetPassButton();
    void openIdButtonPressed();

    // The provider sign-in sheet, made anew for each attempt by the installed maker (the program's
    // web sheet); without one the provider button stays disabled.
    using ProviderSheetMaker = std::function<void(LoginWindowController *login, const QString &provider)>;
    static void setProviderSheetMaker(ProviderSheetMaker maker);
    // From the sheet, once it has closed: the service's user name and token sign in as an e-mail
    // and password do (region fallback, hand-over); after the hand-over the account records the
    // provider and the token.
    void signInWithProviderToken(const QString &user, const QString &token, const QString &provider);
    // From the sheet: the attempt failed with a status or a web error code. The message follows
    // the code and the stored sign-in of the account is removed.
    void providerSignInFailed(int code);

    // The web address of a page of the selected region's web application.
    static QString webPageAddress(const QString &path);

    // For tests and the window's own checks.
    QLineEdit *accountTextField() const { return m_account; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *loginButton() const { return m_loginButton; }
    QPushButton *openIDButton() const { return m_openIDButton; }
    QRadioButton *internationalRadioButton() const { return m_international; }
    QRadioButton *chinaRadioButton() const { return m_china; }
    LoginMessageLine *syncInfoTextField() const { return m_message; }
    QProgressBar *progressIndicator() const { return m_spinner; }
    bool isAuthenticating() const { return m_busy; }
    bool accountMarkerOn() const;
    bool passwordMarkerOn() const;

Q_SIGNALS:
    // The attempt ended: signed in, or back to idle with a message; the status that decided it and
    // the e-mail the attempt was made with.
    void attemptFinished(bool signedIn, int statusCode, const QString &email);

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void controlTextDidChange();
    void enableLoginBtn();
    void disableLoginBtn();
    void setInputsEnabled(bool enabled);
    void prepareForGlobalLogin(bool animate);
    void prepareForChineseLogin(bool animate);
    void resizeKeepingTop(int height, bool animate);
    void chooseRegion(bool mainlandChina);
    void layOut();
    void startAttempt();
    void signIn();
    void didAuthenticate(int status);
    void didFinishAuthenticate();
    void didFinishHandOver(bool signedIn, int statusCode);
    void handleLoginExceptionWithErrorCode(int code);
    void updateSignInInfo(const QString &text, bool isWarning);
    void markAccount(bool on);

    Authenticator m_authenticate;
    FirstHalf m_firstHalf;
    SecondHalf m_secondHalf;
    std::function<void()> m_closeHandler;

    QLabel *m_title = nullptr;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_password = nullptr;
    QToolButton *m_accountBtn = nullptr;
    QToolButton *m_pwdBtn = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_openIDButton = nullptr;
    QRadioButton *m_international = nullptr;
    QRadioButton *m_china = nullptr;
    LoginMessageLine *m_message = nullptr;
    QProgressBar *m_spinner = nullptr;
    QPushButton *m_register = nullptr;
    QPushButton *m_forget = nullptr;

    bool m_busy = false;
    bool m_retried = false;      // this attempt switched region once
    bool m_checkedServers = false;
    QString m_email;
    QString m_passwordText;
    QString m_provider;          // the provider of a token sign-in, else empty
    QPointer<QThread> m_worker;
};
