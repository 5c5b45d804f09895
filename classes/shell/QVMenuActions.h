#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QWidget;
class SmartAddWindowController;
class Task;
class MainWindowController;

// What the main window's own keys act on (the main window controller in the program; tests record).
class QVWindowShortcutTarget
{
public:
    virtual ~QVWindowShortcutTarget() = default;
    virtual int visibleBoxCount() const = 0;
    virtual bool isFullScreen() const = 0;
    virtual void selectSidebarRow(int row) = 0;
    virtual void closeWindow() = 0;
    virtual void leaveFullScreen() = 0;
    virtual void sync() = 0;
    virtual void showSearchField() = 0;
};

// The menu bar's commands (quick add, sync, calendar pull, web site, new project/goal/context/
// filter/contact, up one level, sign-out, quit), what the three global hot keys do, and the main
// window's own keys. Quick add makes its window on first use and keeps
// it for the life of the process; each call brings it to the user's desktop unless it is already
// visible and active. Those commands first check that a user is signed in with an open store;
// otherwise they ask for the login window (loginWindowRequested) and do nothing else. So do the
// hot keys' actions and the new-item and up-level commands.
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
    // Deletes the program's instance (and the quick-add window it made) while the application
    // object still stands: its windows cannot outlive it.
    static void releaseShared();
    ~QVMenuActions() override;

    enum class NewItem { Project, Goal, Context, Filter, Contact };

    QAction *quickAddAction() const { return m_quickAddAction; }
    QAction *syncAction() const { return m_syncAction; }
    QAction *calendarPullAction() const { return m_calendarPullAction; }
    QAction *performanceAction() const { return m_performanceAction; }
    QAction *signOutAction() const { return m_signOutAction; }
    QAction *quitAction() const { return m_quitAction; }
    // Preferences… (Ctrl+,): the preferences window at its first pane, signed in only.
    QAction *preferencesAction() const { return m_preferencesAction; }
    QAction *webSiteAction() const { return m_webSiteAction; }
    QAction *newItemAction(NewItem kind) const { return m_newItemActions[int(kind)]; }
    QAction *uplevelAction() const { return m_uplevelAction; }

    void showSmartAdd();
    void sync();
    // Quick add from a hot key: brought to the current desktop with the key's X server time.
    void showSmartAddAt(quint32 timestamp);
    // The main window from a hot key (the login window while signed out).
    void openWindow(quint32 timestamp);
    // An Inbox task from the clipboard's text (see taskFromClipboardText). The notification says
    // "New Task" with the title once it is stored, or an error when the store refused it; a blank
    // clipboard makes nothing and says nothing.
    void autoFill();
    // The task of a clipboard text: line breaks become blanks, the ends are trimmed; up to 50
    // characters are the title, a longer text gives its first 49 as the title and up to 9,999 as
    // the notes. Null for a blank text.
    static std::shared_ptr<Task> taskFromClipboardText(const QString &text);
    // How autoFill tells the user (by default the application delegate's immediate notice).
    void setNotifier(std::function<void(const QString &title, const QString &message)> notifier);

    // The service's web site (of the selected region) in the browser.
    void launchWebSite();
    // The main window's editor of a new project, goal, context, filter or contact.
    void addItem(NewItem kind);
    // The main window's path bar one level up.
    void uplevel();

    // ---- The main window's own keys, by Qt key (layout-aware), once no control took them ----
    // type 1 Ctrl+1..7 (number = the digit), 3 Ctrl+W, 4 Escape, 5 Ctrl+R, 6 Ctrl+F; 0 none.
    struct WindowShortcut
    {
        int type = 0;
        int number = 0;
    };
    static WindowShortcut windowShortcutForKey(int key, Qt::KeyboardModifiers modifiers);
    // Carries the shortcut out on `target`; true when the key is consumed (every type but 0).
    static bool windowDoShortcut(QVWindowShortcutTarget &target, const WindowShortcut &shortcut);
    // Hands the main window's unconsumed keys to windowDoShortcut.
    static void installWindowShortcuts(MainWindowController *controller);
    // Shows a window on the current desktop and activates it with the user's input time.
    static void summonWindow(QWidget *window, quint32 timestamp);
    // Asks the application delegate to have the linked calendar pulled.
    void pullCalendar();
    // Opens the performance window (the stored review records, today's first).
    void showPerformance();
    void signOut();
    void quit();
    // Opens the preferences at a pane (PreferenceController's view types); without a signed-in
    // user the login window is asked for instead.
    void showPreferences(qint32 viewType = 0);

    // The quick-add controller, once made.
    SmartAddWindowController *smartAddController() const { return m_smartAdd.get(); }

    // Whether a user is signed in with an open store (the default asks the application delegate,
    // or without one the account and the database); also handed to the quick-add window.
    void setSessionCheck(std::function<bool()> check);
    bool isSessionOpen() const { return sessionIsOpen(); }

Q_SIGNALS:
    void loginWindowRequested();
    // Made once, when quick add is first shown: for the owner to hear its added tasks.
    void smartAddControllerCreated(SmartAddWindowController *controller);

private:
    bool sessionIsOpen() const;
    void requestLogin();
    static MainWindowController *mainWindowController();

    QAction *m_quickAddAction = nullptr;
    QAction *m_syncAction = nullptr;
    QAction *m_calendarPullAction = nullptr;
    QAction *m_performanceAction = nullptr;
    QAction *m_signOutAction = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_preferencesAction = nullptr;
    QAction *m_webSiteAction = nullptr;
    QAction *m_newItemActions[5] = {};
    QAction *m_uplevelAction = nullptr;
    std::function<void(const QString &, const QString &)> m_notifier;
    std::unique_ptr<SmartAddWindowController> m_smartAdd;
    bool m_smartAddPlaced = false;   // the quick-add window was put on a screen once
    std::function<bool()> m_sessionCheck;
};
