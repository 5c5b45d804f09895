#include "QVDesktopWindows.h"

#include "AppDelegate.h"
#include "LoginWindowController.h"
#include "MainWindowController.h"
#include "PreferenceController.h"
#include "QVPreferenceAccountViewController.h"
#include "QVPreferenceGeneralViewController.h"
#include "QVPreferenceGuideThemesViewController.h"
#include "QVPreferencePlanReviewViewController.h"
#include "QVBaseEditWindowController.h"
#include "QVChangeBroadcast.h"
#include "QVItemUpdateDelegate.h"
#include "QVMainWindow.h"

#include "KWAlertView.h"
#include "QVAlertUtils.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QFocusEvent>
#include <QMetaObject>

#include <utility>

QVDesktopWindows::QVDesktopWindows() = default;

QVDesktopWindows::~QVDesktopWindows()
{
    delete m_mainWindow;
    delete m_login;
}

void QVDesktopWindows::present(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

bool QVDesktopWindows::hasVisibleWindow() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget *window) { return window->isWindow() && window->isVisible(); });
}

void QVDesktopWindows::setEditWindowsAbove(bool above)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *editor = qobject_cast<QVBaseEditWindowController *>(window);
        if (!editor)
            continue;
        editor->setKeptAbove(above);
        if (above && editor->isVisible())
            editor->raise();
    }
}

void QVDesktopWindows::clearMainWindowFocus()
{
    if (!m_mainWindow)
        return;
    QWidget *focus = m_mainWindow->focusWidget();
    if (!focus || focus == m_mainWindow)
        return;
    if (!focus->hasFocus()) {
        // The window has given the keyboard up already, which the control took for no change of
        // its own: it hears now that it lost the focus.
        QFocusEvent lost(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(focus, &lost);
    }
    m_mainWindow->setFocus(Qt::OtherFocusReason);
}

LoginWindowController *QVDesktopWindows::loginWindowController()
{
    if (!m_login) {
        m_login = new LoginWindowController;
        m_login->setHandOver(
            [this](LoginWindowController::FirstHalfDone done) {
                if (m_delegate)
                    m_delegate->onLoginSuccess(std::move(done));
                else if (done)
                    done(false, 200);
            },
            // The second half closes this window: it runs after the window's own handling ends.
            [this] {
                QMetaObject::invokeMethod(
                    qApp, [this] { if (m_delegate) m_delegate->afterLogin(); }, Qt::QueuedConnection);
            });
        m_login->setCloseHandler([this] {
            if (m_loginClosed)
                m_loginClosed();
        });
    }
    return m_login;
}

void QVDesktopWindows::showMainWindow()
{
    if (!m_mainWindow) {
        if (m_mainWindowFactory) {
            m_mainWindow = m_mainWindowFactory();
            if (auto *window = qobject_cast<QVMainWindow *>(m_mainWindow)) {
                // Sign-out forgets the window before it closes it: then this is not the user's close.
                QObject::connect(window, &QVMainWindow::windowWillClose, window, [this, window] {
                    if (m_mainWindow == window && m_mainWindowClosed)
                        m_mainWindowClosed();
                });
            }
        } else {
            auto *window = new QMainWindow;
            window->setWindowTitle(QStringLiteral("Quorva"));
            window->setCentralWidget(new QLabel(window));
            window->resize(960, 640);
            m_mainWindow = window;
        }
    }
    // A main window made by MainWindowController presents itself on its first show; showing it
    // again (a reopen, a second start) keeps what it shows.
    present(m_mainWindow);
}

void QVDesktopWindows::closeMainWindow()
{
    if (!m_mainWindow)
        return;
    QWidget *window = m_mainWindow;
    m_mainWindow = nullptr;
    window->close();
    window->deleteLater();
}

KWViewController *QVDesktopWindows::mainWindowTopPage() const
{
    MainWindowController *controller = MainWindowController::controllerOf(m_mainWindow);
    return controller ? controller->topViewController() : nullptr;
}

void QVDesktopWindows::startSpin()
{
    if (MainWindowController *controller = MainWindowController::controllerOf(m_mainWindow))
        controller->startSpin();
}

void QVDesktopWindows::stopSpin()
{
    if (MainWindowController *controller = MainWindowController::controllerOf(m_mainWindow))
        controller->stopSpin();
}

void QVDesktopWindows::applicationDidSyncData(const QVShellSyncResult &result)
{
    if (MainWindowController *controller = MainWindowController::controllerOf(m_mainWindow))
        controller->applicationDidSyncData(result);
    if (result.guideTipsUpdated)
        if (PreferenceController *preferences = PreferenceController::existing())
            preferences->guideThemesViewController()->followStore();
    // The plan, review and performance windows show lists too: they follow what the pass brought.
    if (!result.listsUpdated && !result.contactsUpdated && !result.dailyReviewsUpdated)
        return;
    for (QVChangeBroadcast::Slot slot :
         {QVChangeBroadcast::PlanWindow, QVChangeBroadcast::ReviewWindow, QVChangeBroadcast::PerformanceWindow})
        if (auto *window = dynamic_cast<QVItemUpdateDelegate *>(QVChangeBroadcast::shared().windowController(slot)))
            window->refreshAfterSync();
}

void QVDesktopWindows::presentLoginWindow(const QString &email)
{
    LoginWindowController *login = loginWindowController();
    login->updateWithAccount(email);
    present(login);
}

bool QVDesktopWindows::isLoginWindowVisible() const
{
    return m_login && m_login->hasVisibleWindow();
}

void QVDesktopWindows::closeLoginWindow()
{
    if (!m_login)
        return;
    LoginWindowController *login = m_login;
    m_login = nullptr;
    login->setCloseHandler({});
    login->hide();
    login->deleteLater();
}

void QVDesktopWindows::alertCalendarPullError(qint64 statusCode, const QString &errorCode)
{
    QVAlertUtils::alertGCalPullRespondError(statusCode, errorCode);
}

void QVDesktopWindows::mainWindowDidUpdateItem(const std::shared_ptr<QVObject> &item)
{
    if (MainWindowController *controller = MainWindowController::controllerOf(m_mainWindow))
        controller->didUpdateItem(item);
}

void QVDesktopWindows::accountSettingsDidChange()
{
    refreshMainWindow();
    if (PreferenceController *preferences = PreferenceController::existing()) {
        preferences->generalViewController()->followAccount();
        preferences->accountViewController()->followAccount();
        // The plan and review pane shows the account under the user's unsaved changes.
        preferences->planReviewViewController()->refresh();
    }
}

void QVDesktopWindows::refreshMainWindow()
{
    if (MainWindowController *controller = MainWindowController::controllerOf(m_mainWindow))
        controller->refreshCurrentUI();
}

void QVDesktopWindows::mainWindowShowContentWithBox(qint32 boxType)
{
    if (MainWindowController *controller = MainWindowController::controllerOf(m_mainWindow))
        controller->showContentWithBox(boxType);
}

QWidget *QVDesktopWindows::frontEditWindow() const
{
    if (!m_mainWindow)
        return nullptr;
    const auto openOverMain = [this](QWidget *window) {
        return qobject_cast<QVBaseEditWindowController *>(window) && window->isVisible()
               && window->parentWidget() == m_mainWindow;
    };
    if (QWidget *active = QApplication::activeWindow(); openOverMain(active))
        return active;
    QList<QWidget *> open;
    if (const MainWindowController *controller = MainWindowController::controllerOf(m_mainWindow))
        open = controller->openEditWindows();
    else
        open = QApplication::topLevelWidgets();
    for (auto window = open.crbegin(); window != open.crend(); ++window) {
        if (openOverMain(*window))
            return *window;
    }
    return nullptr;
}

void QVDesktopWindows::alertWithMessage(const QString &message)
{
    // Shown on the main window while it is on the screen, so that with two programs open it is
    // clear which one speaks (a failed sync, for one); else centred on the screen. An edit window
    // open over the main window is kept above the others and would hide the warning, which still
    // takes the keys from both: the warning shows over that window instead.
    QWidget *window = m_mainWindow && m_mainWindow->isVisible() && !m_mainWindow->isMinimized() ? m_mainWindow.data() : nullptr;
    if (QWidget *editor = window ? frontEditWindow() : nullptr)
        window = editor;
    QVAlertUtils::alertWithMessage(message, window);
}

void QVDesktopWindows::suggestActivation(const std::shared_ptr<Project> &project, const QString &message,
                                         KWAlertViewDelegate *delegate)
{
    if (KWAlertView *offer = QVAlertUtils::suggestActiveProjectWhenTaskStartInToday(project, message, delegate))
        m_activationOffers.append({QPointer<KWAlertView>(offer), project});
}

void QVDesktopWindows::withdrawActivationOffers(const std::function<bool(const Project &project)> &settled)
{
    // Taken out of the list before any is dismissed, so that nothing a dismissal sets off can
    // reach a list being walked.
    const auto offers = std::exchange(m_activationOffers, {});
    for (const auto &[offer, project] : offers) {
        if (!offer)
            continue;
        if (project && settled(*project))
            offer->dismiss();
        else
            m_activationOffers.append({offer, project});
    }
}
