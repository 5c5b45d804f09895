#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class SmartAddWindowController;

// The menu bar's quick-add, sync, calendar-pull, sign-out and quit commands. Quick add makes its window on first use and keeps
// it for the life of the process; each call brings it to the user's desktop unless it is already
// visible and active. Both commands first check that a user is signed in with an open store;
// otherwise they ask for the login window (loginWindowRequested) and do nothing else.
//
// Sync is a user-started sync of the application delegate; without one a pass is started through
// QVShellSync. Without a session the delegate is asked to show the login window (as on a reopen).
// Tasks added by quick add go to the change broadcast. Sign Out signs the user out as a chosen
// sign-out does (the login window comes back empty) and Quit (Ctrl+Q) ends the program; both run
// once the menu's own handling has ended, as the main window they are in closes. Main thread only.
class QVMenuActions : public QObject
{
    Q_OBJECT
public:
    explicit QVMenuActions(QObject *parent = nullptr);
    // The program's instance, made on first use and owned by the application object.
    static QVMenuActions &shared();
    ~QVMenuActions() override;

    QAction *quickAddAction() const { return m_quickAddAction; }
    QAction *syncAction() const { return m_syncAction; }
    QAction *calendarPullAction() const { return m_calendarPullAction; }
    QAction *signOutAction() const { return m_signOutAction; }
    QAction *quitAction() const { return m_quitAction; }

    void showSmartAdd();
    void sync();
    // Asks the application delegate to have the linked calendar pulled.
    void pullCalendar();
    void signOut();
    void quit();

    // The quick-add controller, once made.
    SmartAddWindowController *smartAddController() const { return m_smartAdd.get(); }

    // Whether a user is signed in with an open store (the default asks the application delegate,
    // or without one the account and the database); also handed to the quick-add window.
    void setSessionCheck(std::function<bool()> check);

Q_SIGNALS:
    void loginWindowRequested();
    // Made once, when quick add is first shown: for the owner to hear its added tasks.
    void smartAddControllerCreated(SmartAddWindowController *controller);

private:
    bool sessionIsOpen() const;
    void requestLogin();

    QAction *m_quickAddAction = nullptr;
    QAction *m_syncAction = nullptr;
    QAction *m_calendarPullAction = nullptr;
    QAction *m_signOutAction = nullptr;
    QAction *m_quitAction = nullptr;
    std::unique_ptr<SmartAddWindowController> m_smartAdd;
    std::function<bool()> m_sessionCheck;
};
