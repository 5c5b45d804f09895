/*
 * Runs the login window: it draws and lays out the form, takes an e-mail and password or a
 * provider token, and has the account checked in a worker thread. Both kinds of sign-in meet in
 * startAttempt(), whose result reaches didAuthenticate() on the window's thread. That retries once
 * in the other region, starts the hand-over or reports the failure. m_busy is set from
 * startAttempt() until the hand-over has succeeded or an error is shown, and blocks a second
 * attempt, closing the window and changes to the button state. The region choice lives in
 * QVServerRegion and decides the window's height and whether the Google button shows.
 */
#include "LoginWindowController.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVAlertUtils.h"
#include "QVAuthentication.h"
#include "QVLocalizedKeys.h"
#include "QVLog.h"
#include "QVLocalizedString.h"
#include "QVServerRegion.h"
#include "QVShellSync.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <memory>

namespace {
// Region names in the form QVServerRegion::serverName() returns and setServerName() takes.
// chooseRegion() and openIdButtonPressed() compare against them, so a changed spelling would make
// every comparison fail.
const QString kInternational = QStringLiteral("international_server");
const QString kMainlandChina = QStringLiteral("mainlandchina_server");
// The web application's host of each region (host[:port]); by default the region's API host.
const QString kWebHostInternational = QStringLiteral("QVKeyWebHostInternational");
const QString kWebHostMainlandChina = QStringLiteral("QVKeyWebHostMainlandChina");

// Holds the one maker shared by all login windows. Returning a reference to a function-local
// static lets setProviderSheetMaker() replace it in place and creates it on first use, whatever
// the order of static initialisation. While it is empty the Google button stays disabled.
LoginWindowController::ProviderSheetMaker &providerSheetMaker()
{
    static LoginWindowController::ProviderSheetMaker maker;
    return maker;
}

// Trimmed of leading and trailing spaces and tabs only.
QString trimBlanks(const QString &text)
{
    // The range [from, to) shrinks from both ends. " \tann " ends with from 2 and to 5 and gives
    // "ann"; a text of blanks only ends with from equal to to and gives an empty string. Line
    // breaks and other white space stay, unlike with QString::trimmed().
    qsizetype from = 0, to = text.size();
    while (from < to && (text.at(from) == QLatin1Char(' ') || text.at(from) == QLatin1Char('\t')))
        ++from;
    while (to > from && (text.at(to - 1) == QLatin1Char(' ') || text.at(to - 1) == QLatin1Char('\t')))
        --to;
    return text.mid(from, to - from);
}
} // namespace

LoginMessageLine::LoginMessageLine(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);   // messages may carry the service's texts
    // Fills m_attributes before the first paint, since paintEvent() draws from them and not from
    // the label's own settings.
    setMessage(QString(), false);
}

// Rebuilds the whole set of attributes for each message: red for a warning, black otherwise,
// right-aligned and cut at the end when too long. The label also gets the same font, because
// shownText() measures with font() and would otherwise disagree with what is painted.
void LoginMessageLine::setMessage(const QString &text, bool isWarning)
{
    m_warning = isWarning;
    m_attributes.font = KWFont12();
    m_attributes.foregroundColor = KWColorFromRGB(isWarning ? 0xE51111 : 0x000000);
    m_attributes.shadow = KWShadow{KWColorWhite(), QPointF(0, -1)};
    KWParagraphStyle paragraph;
    paragraph.alignment = Qt::AlignRight;
    paragraph.lineBreakMode = KWLineBreakMode::ByTruncatingTail;
    m_attributes.paragraphStyle = paragraph;
    setFont(*m_attributes.font);
    setText(text);
    update();
}

// Computes the text as it fits the present width, with an ellipsis when cut. The result changes
// with the geometry, as the line is narrower while the spinner shows.
QString LoginMessageLine::shownText() const
{
    return QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, width());
}

void LoginMessageLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_attributes.draw(painter, QRectF(rect()), text());
}

LoginWindowController::LoginWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window), m_authenticate(&QVAuthentication::authenticateUser)
{
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(QVLocalizedString("sign_in"));
    setFixedWidth(WindowWidth);

    m_title = new QLabel(QStringLiteral("Quorva"), this);
    m_title->setFont(KWFont::boldSystemFontOfSize(20));
    m_title->setAlignment(Qt::AlignCenter);

    auto marker = [this](const QString &name) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The markers only display which field is current: clicks pass through them and they take
        // no focus, so their checked state changes through markAccount() alone.
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 4px; background: #d5dbe2; }"
                                             "QToolButton:checked { background: #3d8fe0; }"));
        return button;
    };
    m_accountBtn = marker(QStringLiteral("accountBtn"));
    m_pwdBtn = marker(QStringLiteral("pwdBtn"));

    const QFont fieldFont = KWFont14();
    m_account = new QLineEdit(this);
    m_account->setObjectName(QStringLiteral("accountTextField"));
    m_account->setFont(fieldFont);
    m_account->setPlaceholderText(QVLocalizedString("username_or_email"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setFont(fieldFont);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QVLocalizedString("password"));
    // Both fields share their handlers. Return starts a sign-in from either one, even while the
    // button is disabled, which is why loginButtonPressed() checks the input again.
    for (QLineEdit *field : {m_account, m_password}) {
        connect(field, &QLineEdit::textChanged, this, &LoginWindowController::controlTextDidChange);
        connect(field, &QLineEdit::returnPressed, this, &LoginWindowController::loginButtonPressed);
        field->installEventFilter(this);
    }

    m_loginButton = new QPushButton(QVLocalizedString("sign_in"), this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setDefault(true);
    m_loginButton->setEnabled(false);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginWindowController::loginButtonPressed);

    m_message = new LoginMessageLine(this);
    m_message->setObjectName(QStringLiteral("syncInfoTextField"));

    m_spinner = new QProgressBar(this);
    m_spinner->setObjectName(QStringLiteral("progressIndicator"));
    m_spinner->setRange(0, 0);   // busy: the bar keeps moving
    m_spinner->setTextVisible(false);
    m_spinner->hide();

    m_international = new QRadioButton(QVLocalizedString("international"), this);
    m_international->setObjectName(QStringLiteral("internationalRadioButton"));
    m_china = new QRadioButton(QVLocalizedString("mainland_china"), this);
    m_china->setObjectName(QStringLiteral("chinaRadioButton"));
    m_international->setChecked(true);
    // Connected to clicked and not to toggled: setChecked() in updateWithAccount() and
    // chooseRegion() emits no clicked, so showing the stored region never counts as a choice by
    // the user.
    connect(m_international, &QRadioButton::clicked, this, &LoginWindowController::didClickInternationalRadioButton);
    connect(m_china, &QRadioButton::clicked, this, &LoginWindowController::didClickChinaRadioButton);

    auto link = [this](const char *key, const QString &name) {
        auto *button = new QPushButton(QVLocalizedString(key), this);
        button->setObjectName(name);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: #2f6fb3; border: none; }"));
        return button;
    };
    m_register = link(lskey_sign_up, QStringLiteral("registerButton"));
    m_forget = link(lskey_forgot_password, QStringLiteral("forgetPassButton"));
    connect(m_register, &QPushButton::clicked, this, &LoginWindowController::didClickRegisterButton);
    connect(m_forget, &QPushButton::clicked, this, &LoginWindowController::didClickForgetPassButton);

    m_openIDButton = new QPushButton(QVLocalizedString("sign_in_with_google"), this);
    m_openIDButton->setObjectName(QStringLiteral("openIDButton"));
    connect(m_openIDButton, &QPushButton::clicked, this, &LoginWindowController::openIdButtonPressed);
    // Reads the maker as it is now. One set after the window was made enables the button only at
    // the next setInputsEnabled(true), so it is best set before the window exists.
    m_openIDButton->setEnabled(static_cast<bool>(providerSheetMaker()));

    resize(WindowWidth, InternationalHeight);
    layOut();
}

// Blocks until the running authenticator returns, so closing down can take as long as that call.
// Its result is then dropped, because the finished handler is bound to this window as its context.
LoginWindowController::~LoginWindowController()
{
    if (m_worker)
        m_worker->wait();
}

// Places everything at fixed positions, measured from the top, so that a change of the window's
// height moves nothing. What belongs to both regions lies above MainlandChinaHeight; the Google
// button lies 20 pixels below it and is out of view in the shorter window.
void LoginWindowController::layOut()
{
    const int margin = 40;
    const int inner = WindowWidth - 2 * margin;
    m_title->setGeometry(margin, 14, inner, 36);
    m_accountBtn->setGeometry(margin - 14, 66, 6, 24);
    m_account->setGeometry(margin, 62, inner, 32);
    m_pwdBtn->setGeometry(margin - 14, 106, 6, 24);
    m_password->setGeometry(margin, 102, inner, 32);
    m_loginButton->setGeometry(margin, 146, inner, 32);
    // The bar and the message share a row: 189 + 6 / 2 and 183 + 18 / 2 both put the centre at
    // 192. startAttempt() moves the message to the right of the bar while it runs.
    m_spinner->setGeometry(margin, 189, 60, 6);
    m_message->setGeometry(margin, 183, inner, 18);
    // The region row, right-aligned with the sign-in button.
    const int right = margin + inner;
    const int chinaWidth = m_china->sizeHint().width();
    const int internationalWidth = m_international->sizeHint().width();
    m_china->setGeometry(right - chinaWidth, 206, chinaWidth, 20);
    m_international->setGeometry(right - chinaWidth - 10 - internationalWidth, 206, internationalWidth, 20);
    m_register->setGeometry(margin - 6, MainlandChinaHeight - 28, inner / 2, 20);
    m_forget->setGeometry(margin + inner / 2 + 6, MainlandChinaHeight - 28, inner / 2, 20);
    // Appended to the sheet that link() set, so that its colour and missing border stay in force
    // next to the alignment.
    m_forget->setStyleSheet(m_forget->styleSheet() + QStringLiteral("QPushButton { text-align: right; }"));
    m_register->setStyleSheet(m_register->styleSheet() + QStringLiteral("QPushButton { text-align: left; }"));
    m_openIDButton->setGeometry(margin, MainlandChinaHeight + 20, inner, 40);
}

void LoginWindowController::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0xF4, 0xF7, 0xFA));
    gradient.setColorAt(1, QColor(0xE3, 0xE9, 0xF0));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(0xC9, 0xD1, 0xDA));
    // Separates the Google button from the form. In the mainland layout the window is exactly
    // MainlandChinaHeight high, so the line falls just below its last row and is not seen.
    painter.drawLine(30, MainlandChinaHeight, width() - 30, MainlandChinaHeight);
}

bool LoginWindowController::accountMarkerOn() const
{
    return m_accountBtn->isChecked();
}

bool LoginWindowController::passwordMarkerOn() const
{
    return m_pwdBtn->isChecked();
}

void LoginWindowController::markAccount(bool on)
{
    m_accountBtn->setChecked(on);
    m_pwdBtn->setChecked(!on);
}

// Only watches: the event goes on to the field in any case. A mouse press counts as well as focus,
// so a click on a field that already has the focus still sets the marker.
bool LoginWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_account || watched == m_password)
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        markAccount(watched == m_account);
    return QWidget::eventFilter(watched, event);
}

void LoginWindowController::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();   // a sign-in in flight finishes first
        return;
    }
    QWidget::closeEvent(event);
    if (m_closeHandler)
        m_closeHandler();
}

// Prepares the window for showing. With a known e-mail the password field gets the focus, without
// one the account field. The region is read from QVServerRegion and applied without animation, and
// nothing is written back.
void LoginWindowController::updateWithAccount(const QString &email)
{
    if (email.isEmpty()) {
        markAccount(true);
        m_account->setFocus();
    } else {
        m_account->setText(email);
        markAccount(false);
        m_password->setFocus();
    }
    const bool china = QVServerRegion::isCurrentServerMainlandChina();
    m_china->setChecked(china);
    m_international->setChecked(!china);
    if (china)
        prepareForChineseLogin(false);
    else
        prepareForGlobalLogin(false);
}

void LoginWindowController::resizeKeepingTop(int height, bool animate)
{
    // Qt's origin is the top-left corner: keeping it keeps the top edge in place.
    QRect target(geometry().topLeft(), QSize(WindowWidth, height));
    if (!animate || !isVisible()) {
        // A window about to be shown opens in the middle of the screen, not at its corner.
        if (!isVisible()) {
            if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
                target.moveCenter(screen->availableGeometry().center());
        }
        // The fixed height has to change before the geometry is set, or the old limit would hold
        // the window at its former height.
        setFixedHeight(height);
        setGeometry(target);
        return;
    }
    // The window normally has a fixed height, which would clamp every step of the animation. The
    // limits are opened to span the old and the new height, and the finished handler closes them
    // again at the new one.
    setMinimumHeight(qMin(height, this->height()));
    setMaximumHeight(qMax(height, this->height()));
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(300);
    animation->setEndValue(target);
    connect(animation, &QPropertyAnimation::finished, this, [this, height] { setFixedHeight(height); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LoginWindowController::prepareForGlobalLogin(bool animate)
{
    resizeKeepingTop(InternationalHeight, animate);
    m_openIDButton->show();
}

void LoginWindowController::prepareForChineseLogin(bool animate)
{
    // Hidden before the window shrinks, since the button lies below the new bottom edge and would
    // be seen cut off during the animation.
    m_openIDButton->hide();
    resizeKeepingTop(MainlandChinaHeight, animate);
}

void LoginWindowController::chooseRegion(bool mainlandChina)
{
    m_china->setChecked(mainlandChina);
    m_international->setChecked(!mainlandChina);
    const QString region = mainlandChina ? kMainlandChina : kInternational;
    // A click on the region already in use ends here, without a resize or a write. The comparison
    // is with the stored name and not with the buttons, which have just been set.
    if (QVServerRegion::serverName() == region)
        return;
    if (mainlandChina)
        prepareForChineseLogin(true);
    else
        prepareForGlobalLogin(true);
    QVServerRegion::setServerName(region);
}

void LoginWindowController::didClickInternationalRadioButton()
{
    chooseRegion(false);
}

void LoginWindowController::didClickChinaRadioButton()
{
    chooseRegion(true);
}

void LoginWindowController::controlTextDidChange()
{
    // During an attempt the button must stay disabled whatever happens to the texts;
    // setInputsEnabled(true) works its state out again afterwards.
    if (m_busy)
        return;
    m_loginButton->setEnabled(!trimBlanks(m_account->text()).isEmpty() && !trimBlanks(m_password->text()).isEmpty());
}

// Enabling is conditional for two buttons: sign-in needs both fields to hold more than blanks, and
// Google needs a sheet maker. After a success the fields are already cleared, so the sign-in
// button stays disabled there.
void LoginWindowController::setInputsEnabled(bool enabled)
{
    m_account->setEnabled(enabled);
    m_password->setEnabled(enabled);
    m_loginButton->setEnabled(enabled && !trimBlanks(m_account->text()).isEmpty()
                              && !trimBlanks(m_password->text()).isEmpty());
    m_openIDButton->setEnabled(enabled && static_cast<bool>(providerSheetMaker()));
    m_international->setEnabled(enabled);
    m_china->setEnabled(enabled);
}

void LoginWindowController::disableLoginBtn()
{
    setInputsEnabled(false);
}

void LoginWindowController::enableLoginBtn()
{
    setInputsEnabled(true);
}

void LoginWindowController::updateSignInInfo(const QString &text, bool isWarning)
{
    m_message->setMessage(text, isWarning);
}

void LoginWindowController::loginButtonPressed()
{
    if (m_busy)
        return;
    updateSignInInfo(QString(), false);
    m_email = trimBlanks(m_account->text());
    m_passwordText = trimBlanks(m_password->text());
    if (m_email.isEmpty() || m_passwordText.isEmpty())
        return;
    // Marks this as a password sign-in. A provider name left from an earlier attempt would send a
    // failure to providerSignInFailed() and store the password as that provider's token after a
    // success.
    m_provider.clear();
    startAttempt();
}

void LoginWindowController::startAttempt()
{
    updateSignInInfo(QVLocalizedString("authenticating_ellipsis"), false);
    m_busy = true;
    // Every attempt gets one retry in the other region of its own; signIn() does not reset this,
    // or the retry could repeat without end.
    m_retried = false;
    disableLoginBtn();
    m_spinner->show();
    // Makes room for the bar: its right() is 40 + 60 - 1 = 99, so the message starts at 107. Being
    // 68 narrower than the button, it ends one pixel short of the button's right edge.
    // handleLoginExceptionWithErrorCode() restores the full width.
    m_message->setGeometry(m_spinner->geometry().right() + 8, m_message->y(), m_loginButton->width() - 68, m_message->height());
    signIn();
}

// Runs the authenticator off the window's thread with copies of its input, so the worker touches
// no member. It writes the shared status before finished is emitted, and the handler reads it
// afterwards in the window's thread, so no lock is needed. didAuthenticate() calls this again for
// the retry.
void LoginWindowController::signIn()
{
    auto status = std::make_shared<int>(0);
    const Authenticator authenticate = m_authenticate;
    const QString email = m_email;
    const QString password = m_passwordText;
    QThread *worker = QThread::create([authenticate, email, password, status] { *status = authenticate(email, password); });
    m_worker = worker;
    connect(worker, &QThread::finished, this, [this, worker, status] {
        worker->deleteLater();
        didAuthenticate(*status);
    });
    worker->start();
}

void LoginWindowController::didAuthenticate(int status)
{
    // The account may belong to the other region. With international chosen, a 301 switches to
    // mainland China and signs in again with the same input. If that gives 401, the code below
    // switches back to international and shows the 401 message; if it succeeds, the region stays
    // switched. m_busy remains set throughout.
    if (!m_retried && (status == 301 || (status == QVAuthentication::RefusedE1001 && !m_checkedServers))) {
        m_retried = true;
        if (status == QVAuthentication::RefusedE1001)
            m_checkedServers = true;
        QVServerRegion::switchServer();
        signIn();
        return;
    }
    m_checkedServers = false;
    if (status == QVAuthentication::SignedIn) {
        updateSignInInfo(QVShellSync::shared().everDownloadData() ? QString() : QVLocalizedString("downloading_data"), false);
        // Queued, so that the worker's finished handler returns before the hand-over begins.
        // m_busy stays set, which keeps the window open and the inputs disabled meanwhile.
        QMetaObject::invokeMethod(this, &LoginWindowController::didFinishAuthenticate, Qt::QueuedConnection);
        return;
    }
    if (m_retried) {
        QVServerRegion::switchServer();   // the user's choice stays as it was
        m_retried = false;
    }
    if (!m_provider.isEmpty()) {
        QVLogInfo(QStringLiteral("Sign-in through %1 failed for %2 with status %3").arg(m_provider, m_email, QString::number(status)));
        providerSignInFailed(status);
        return;
    }
    handleLoginExceptionWithErrorCode(status);
}

void LoginWindowController::didFinishAuthenticate()
{
    if (!m_firstHalf) {
        // Without a first half nobody can open the user's store, so the attempt fails:
        // didFinishHandOver() turns this 200 into 500, which shows the "load_data_failed" text.
        didFinishHandOver(false, 200);
        return;
    }
    // The answer may come much later, after a whole download. The guarded pointer turns it into
    // nothing if the window has been destroyed by then.
    m_firstHalf([window = QPointer<LoginWindowController>(this)](bool signedIn, int statusCode) {
        if (window)
            window->didFinishHandOver(signedIn, statusCode);
    });
}

void LoginWindowController::didFinishHandOver(bool ok, int status)
{
    updateSignInInfo(QString(), false);
    if (ok) {
        if (!m_provider.isEmpty()) {
            QVLogInfo(QStringLiteral("Signed in through %1 as %2").arg(m_provider, m_email));
            // Has to come before the clearing below, since m_passwordText holds the provider's
            // token here.
            QVUserAccount::updateUserOpenIdProvider(m_provider, m_passwordText);
        }
        m_provider.clear();
        m_passwordText.clear();
        m_busy = false;
        m_spinner->hide();
        m_account->clear();
        m_password->clear();
        enableLoginBtn();
        // Listeners hear of the success while the window is already idle and empty, and before the
        // second half runs. m_email is not cleared, so it can still be reported.
        Q_EMIT attemptFinished(true, 200, m_email);
        if (m_secondHalf)
            m_secondHalf();
        return;
    }
    if (status == 426) {
        QVAlertUtils::alertWithMessage(QVLocalizedString("version_too_old_msg"));
        // Back to idle, so that the user can try again once the program is updated.
        m_busy = false;
        m_spinner->hide();
        enableLoginBtn();
        Q_EMIT attemptFinished(false, 426, m_email);
        return;
    }
    // The account was accepted by now, so a status such as 401 must not read as a wrong password.
    // All but the unusable store become 500, the message for data that could not be loaded.
    handleLoginExceptionWithErrorCode(status == QVAuthentication::StoreUnusable ? status : 500);
}

void LoginWindowController::handleLoginExceptionWithErrorCode(int code)
{
    m_busy = false;
    m_spinner->hide();
    m_message->setGeometry(m_loginButton->x(), m_message->y(), m_loginButton->width(), m_message->height());
    // Must precede setFocus(), because a disabled field cannot take the focus. The marker is then
    // set by hand, as no focus event arrives while the window is inactive.
    enableLoginBtn();
    m_account->setFocus();
    markAccount(true);
    // Codes without a case keep this general text, for example a 301 that comes again on the
    // retry. The QVAuthentication codes tested after the 500 to 599 range have to lie outside it,
    // or they would get the loading message.
    const char *key = "error";
    if (code == 0)
        key = "error_message_network_error_try_later";
    else if (code == 401 || code == QVAuthentication::RefusedE1001)
        key = "error_message_401";
    else if (code == 429)
        key = lskey_error_message_too_many_sign_ins;
    else if (code >= 500 && code <= 599)
        key = "load_data_failed";
    else if (code == QVAuthentication::KeychainRefused)
        key = lskey_error_message_keychain_locked;
    else if (code == QVAuthentication::NoKeychain)
        key = lskey_error_message_keychain_missing;
    else if (code == QVAuthentication::StoreUnusable)
        key = lskey_error_message_store_unusable;   // the alert names the file and what to do
    updateSignInInfo(QVLocalizedString(key), true);
    // What the user can do about the keyring does not fit the message line.
    if (code == QVAuthentication::KeychainRefused || code == QVAuthentication::NoKeychain)
        QVAlertUtils::alertWithMessage(QVLocalizedString(code == QVAuthentication::NoKeychain ? lskey_alert_msg_keychain_missing
                                                                                             : lskey_alert_msg_keychain_locked));
    Q_EMIT attemptFinished(false, code, m_email);
}

// Works the host out at each click, so the link follows the region chosen at that moment. The path
// has to begin with a slash, as nothing is put between it and the host.
QString LoginWindowController::webPageAddress(const QString &path)
{
    const bool china = QVServerRegion::isCurrentServerMainlandChina();
    QString host = QVUserDefaults::standardUserDefaults().stringForKey(china ? kWebHostMainlandChina : kWebHostInternational);
    if (host.isEmpty())
        host = QVServerRegion::serverAddress();
    return QStringLiteral("https://") + host + path;
}

void LoginWindowController::didClickRegisterButton()
{
    QDesktopServices::openUrl(QUrl(webPageAddress(QStringLiteral("/register"))));
}

void LoginWindowController::didClickForgetPassButton()
{
    QDesktopServices::openUrl(QUrl(webPageAddress(QStringLiteral("/forget_password"))));
}

void LoginWindowController::openIdButtonPressed()
{
    // Checked here too, although the button is hidden for mainland China, so that no provider
    // sheet opens for a region that does not offer it.
    if (QVServerRegion::serverName() != kInternational) {
        QVAlertUtils::alertWithMessage(
            QStringLiteral("Un-expected error, login with Google account only supported in Internatioanl server"));
        return;
    }
    if (m_busy || !providerSheetMaker())
        return;
    providerSheetMaker()(this, QStringLiteral("google"));
}

void LoginWindowController::setProviderSheetMaker(ProviderSheetMaker maker)
{
    providerSheetMaker() = std::move(maker);
}

// Enters the same path as a password sign-in, with the token in the password's place. The token is
// passed on untouched, while the user name loses its outer white space. A call during an attempt
// or with an empty value is ignored without a message.
void LoginWindowController::signInWithProviderToken(const QString &user, const QString &token, const QString &provider)
{
    if (m_busy || user.trimmed().isEmpty() || token.isEmpty())
        return;
    m_email = user.trimmed();
    m_passwordText = token;
    m_provider = provider;
    startAttempt();
}

void LoginWindowController::providerSignInFailed(int code)
{
    // The provider and its token are dropped first, so that listeners of attemptFinished can start
    // a new attempt from a clean state. m_email stays, because that signal carries it.
    m_provider.clear();
    m_passwordText.clear();
    handleLoginExceptionWithErrorCode(code);
    QVUserAccount::setNotLoggedIn();
}
