#pragma once

#include "QVShellWindows.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppDelegate;
class KWAlertView;
class LoginWindowController;

// The real windows of the program: the login window (made on first need, released after a
// successful sign-in) and the main window (made by the installed factory when none exists,
// released at sign-out). Alerts go through the kit's alert helpers, shown on the main window
// while that is on the screen.
class QVDesktopWindows final : public QVShellWindows
{
public:
    using MainWindowFactory = std::function<QWidget *()>;

    QVDesktopWindows();
    ~QVDesktopWindows() override;

    // The delegate the login window hands over to.
    void setDelegate(AppDelegate *delegate) { m_delegate = delegate; }
    // Makes the main window (the program installs MainWindowController::makeMainWindow); without
    // one, a plain window titled "Quorva".
    void setMainWindowFactory(MainWindowFactory factory) { m_mainWindowFactory = std::move(factory); }
    // Called when the user closes the login window.
    void setLoginClosedHandler(std::function<void()> handler) { m_loginClosed = std::move(handler); }
    // Called when the user (or the window manager) closes the main window; not when sign-out
    // closes it.
    void setMainWindowClosedHandler(std::function<void()> handler) { m_mainWindowClosed = std::move(handler); }

    QWidget *mainWindow() const { return m_mainWindow; }
    // The login window, made on first use.
    LoginWindowController *loginWindowController();

    void showMainWindow() override;
    void closeMainWindow() override;
    bool hasMainWindow() const override { return m_mainWindow != nullptr; }
    KWViewController *mainWindowTopPage() const override;
    void startSpin() override;
    void stopSpin() override;
    void applicationDidSyncData(const QVShellSyncResult &result) override;
    void presentLoginWindow(const QString &email) override;
    bool isLoginWindowVisible() const override;
    void closeLoginWindow() override;
    void alertWithMessage(const QString &message) override;
    void alertCalendarPullError(qint64 statusCode, const QString &errorCode) override;
    void mainWindowDidUpdateItem(const std::shared_ptr<QVObject> &item) override;
    void refreshMainWindow() override;
    void accountSettingsDidChange() override;
    void mainWindowShowContentWithBox(qint32 boxType) override;
    void suggestActivation(const std::shared_ptr<Project> &project, const QString &message,
                           KWAlertViewDelegate *delegate) override;
    void withdrawActivationOffers(const std::function<bool(const Project &project)> &settled) override;
    // Any top-level window of the program shown.
    bool hasVisibleWindow() const override;
    // Every edit window (QVBaseEditWindowController) is kept above the others, or no longer;
    // kept above, it is also raised.
    void setEditWindowsAbove(bool above) override;
    // The control that has (or, in the inactive window, had) the main window's focus loses it as
    // a focus change of its own, and the window itself takes the focus, so that no control has it
    // when the window is active again.
    void clearMainWindowFocus() override;

    // Brings a window to front and gives it the keyboard.
    static void present(QWidget *window);

private:
    // The edit window open over the main window that is in front: the one with the keyboard, else
    // the one opened last (any, for a main window of another kind); none when none is open.
    QWidget *frontEditWindow() const;

    AppDelegate *m_delegate = nullptr;
    MainWindowFactory m_mainWindowFactory;
    std::function<void()> m_loginClosed;
    std::function<void()> m_mainWindowClosed;
    QPointer<QWidget> m_mainWindow;
    QPointer<LoginWindowController> m_login;
    // The activation offers shown, each with its project; an answered one is gone from its pointer.
    QList<std::pair<QPointer<KWAlertView>, std::shared_ptr<Project>>> m_activationOffers;
};
