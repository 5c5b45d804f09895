#pragma once

#include "QVShellSync.h"

#include <QString>
#include <functional>
#include <memory>

class KWViewController;
class Project;
class QVObject;
class KWAlertViewDelegate;

// What the application delegate asks of the top-level windows. The desktop program answers with
// real windows (QVDesktopWindows); tests record the calls.
class QVShellWindows
{
public:
    virtual ~QVShellWindows() = default;

    // Makes the main window when there is none, brings it to front and tells it it was presented.
    virtual void showMainWindow() = 0;
    // Closes and releases the main window (sign-out).
    virtual void closeMainWindow() = 0;
    virtual bool hasMainWindow() const = 0;
    // The page on top of the main window's page stack; null without a main window.
    virtual KWViewController *mainWindowTopPage() const { return nullptr; }
    virtual void startSpin() {}
    virtual void stopSpin() {}
    // A pass ended: the main window and the windows with lists follow what it brought, the open
    // Collection Triggers pane the triggers.
    virtual void applicationDidSyncData(const QVShellSyncResult &result) { Q_UNUSED(result); }
    // An item changed outside the main window (an accepted activation offer): the main window, when
    // there is one, redraws it.
    virtual void mainWindowDidUpdateItem(const std::shared_ptr<QVObject> &item) { Q_UNUSED(item); }
    // The noon and midnight refreshes: the main window, when there is one, reads its lists again.
    virtual void refreshMainWindow() {}
    // The account's settings changed (here or synced from another computer): the main window, when
    // there is one, draws its times, dates and weeks again, and the open General, Account and plan
    // and review panes show them.
    virtual void accountSettingsDidChange() {}
    // The main window, when there is one, shows a box's list (the plan window's Done shows Today).
    virtual void mainWindowShowContentWithBox(qint32 boxType) { Q_UNUSED(boxType); }

    // Activation. Whether any window of the program is visible.
    virtual bool hasVisibleWindow() const { return true; }
    // The edit windows (tasks, projects, goals) stay above every other window while the program
    // is the active one (on) and go back among the others when it resigns (off).
    virtual void setEditWindowsAbove(bool above) { Q_UNUSED(above); }
    // Takes the keyboard focus from the main window's controls, ending any typing there.
    virtual void clearMainWindowFocus() {}

    // Shows the login window, the e-mail prefilled (null for none); the caller has checked that it
    // is not visible already.
    virtual void presentLoginWindow(const QString &email) = 0;
    virtual bool isLoginWindowVisible() const = 0;
    // Closes and releases the login window (after a successful sign-in).
    virtual void closeLoginWindow() = 0;

    // Alerts: a plain message, and the offer to activate a project (tag 5, "activate" answers 1000).
    virtual void alertWithMessage(const QString &message) = 0;
    virtual void suggestActivation(const std::shared_ptr<Project> &project, const QString &message,
                                   KWAlertViewDelegate *delegate) = 0;
    // Takes off the screen, unanswered, every offer still shown whose project `settled` answers
    // true for (made active by another road, or gone).
    virtual void withdrawActivationOffers(const std::function<bool(const Project &project)> &settled)
    {
        Q_UNUSED(settled);
    }
    // Why a pull of the linked calendar failed, chosen by the status and the service's error code.
    virtual void alertCalendarPullError(qint64 statusCode, const QString &errorCode) = 0;
};
