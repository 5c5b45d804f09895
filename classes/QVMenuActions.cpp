/*
 * Owns the application's shared menu actions and carries them out. Quick add, sync and calendar
 * pull first ask the session check and request a login when it fails. The work itself goes to the
 * AppDelegate when there is one, and sync can also run without it. Signing out and quitting are
 * queued, so they run after the triggering menu has returned.
 */
#include "QVMenuActions.h"

#include "AppDelegate.h"
#include "KWWindow.h"
#include "QVDatabase.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVChangeBroadcast.h"
#include "QVShellSync.h"
#include "QVUserAccount.h"
#include "SmartAddWindowController.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

QVMenuActions::QVMenuActions(QObject *parent)
    : QObject(parent)
    , m_quickAddAction(new QAction(QVLocalizedString("sa_window_title"), this))
    , m_syncAction(new QAction(QVLocalizedString("sync"), this))
    , m_calendarPullAction(new QAction(QStringLiteral("Pull Linked Calendar"), this))
    , m_signOutAction(new QAction(QVLocalizedString(lskey_logout), this))
    , m_quitAction(new QAction(QVLocalizedString(lskey_quit_app), this))
{
    m_syncAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_signOutAction, &QAction::triggered, this, &QVMenuActions::signOut);
    connect(m_quitAction, &QAction::triggered, this, &QVMenuActions::quit);
    connect(m_quickAddAction, &QAction::triggered, this, &QVMenuActions::showSmartAdd);
    connect(m_syncAction, &QAction::triggered, this, &QVMenuActions::sync);
    connect(m_calendarPullAction, &QAction::triggered, this, &QVMenuActions::pullCalendar);
    // The default check, used until setSessionCheck() replaces it. Without an AppDelegate, a
    // session needs both a logged-in account and an open database.
    m_sessionCheck = [] {
        if (const AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
            return delegate->isSignedIn();
        return QVUserAccount::hasLoggedIn() && QVDatabase::current() != nullptr;
    };
}

QVMenuActions &QVMenuActions::shared()
{
    // The application object owns the instance and deletes it. QPointer then turns null, so a
    // later call creates a new one and does not return a dangling pointer.
    static QPointer<QVMenuActions> actions;
    if (!actions)
        actions = new QVMenuActions(QCoreApplication::instance());
    return *actions;
}

void QVMenuActions::requestLogin()
{
    // Listeners hear of the request before the AppDelegate, if any, is asked to reopen.
    Q_EMIT loginWindowRequested();
    if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
        delegate->applicationShouldHandleReopen();
}

// Destroying m_smartAdd needs the complete controller type, which is included here.
QVMenuActions::~QVMenuActions() = default;

void QVMenuActions::setSessionCheck(std::function<bool()> check)
{
    m_sessionCheck = std::move(check);
    // A controller that already exists must get the new check too; one created later receives it
    // in showSmartAdd().
    if (m_smartAdd)
        m_smartAdd->setSessionCheck(m_sessionCheck);
}

bool QVMenuActions::sessionIsOpen() const
{
    // An empty check counts as no session; calling an empty std::function would throw.
    return m_sessionCheck && m_sessionCheck();
}

void QVMenuActions::showSmartAdd()
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    // Created on first use and kept for later calls, so the connections are made once. The signal
    // goes out after they are in place.
    if (!m_smartAdd) {
        m_smartAdd = std::make_unique<SmartAddWindowController>(true);
        m_smartAdd->setSessionCheck(m_sessionCheck);
        connect(m_smartAdd.get(), &SmartAddWindowController::loginRequired, this, &QVMenuActions::requestLogin);
        connect(m_smartAdd.get(), &SmartAddWindowController::taskAdded, this,
                [](const std::shared_ptr<Task> &task) { QVChangeBroadcast::shared().smartAddDidAddTask(task); });
        Q_EMIT smartAddControllerCreated(m_smartAdd.get());
    }
    QWidget *window = m_smartAdd->window();
    // A window that is visible but not active still goes on to be presented.
    if (window->isVisible() && window->isActiveWindow())
        return;
    KWWindow::presentWindowToActiveSpace(window);
}

void QVMenuActions::sync()
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
        delegate->sync();
    else
        QVShellSync::shared().start();
}

void QVMenuActions::signOut()
{
    // With this as context, the queued call is dropped if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [] {
            if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
                delegate->logoutUser(false);
        },
        Qt::QueuedConnection);
}

void QVMenuActions::quit()
{
    // Queued, the request waits for the event loop; a direct quit() before the loop runs would
    // have no effect.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void QVMenuActions::pullCalendar()
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    // Unlike sync(), this has no other way to run: without an AppDelegate nothing happens.
    if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
        delegate->syncWithGCal();
}
