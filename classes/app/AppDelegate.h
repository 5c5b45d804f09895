#pragma once

#include "KWAlertViewDelegate.h"
#include "QVAppDelegateInterface.h"
#include "QVDate.h"
#include "QVShellSync.h"
#include "QVStoreFileCheck.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class Project;
class Task;
class QDateTime;
class QVShellWindows;
class QVRemindersManager;
class QVReminderDelivery;
class QVScheduledPrompts;
class QVStatusItem;

// The root object of the running program: opens the signed-in user's folder and store at launch,
// hands over from the login window to the signed-in state and back, decides when to sync and acts
// on each outcome, and keeps the launcher badge. One instance, reached through sharedQuorvaApp().
//
// "Signed in" means: the account has an e-mail with a stored password AND the user's store is
// open AND no first download is filling it. Every entry point that writes checks it; without it
// the login window is shown instead.
class AppDelegate : public QObject, public QVAppDelegateInterface, public KWAlertViewDelegate
{
    Q_OBJECT
public:
    AppDelegate(QVShellSync &sync, QVShellWindows &windows, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The instance made last (null when none lives).
    static AppDelegate *sharedQuorvaApp();

    // ---- Start-up and the user's folder ----
    // Opens the last user's folder and shows the main window (signed in) or the login window.
    // Neither appears when the stored user's folder cannot be opened; a store that is damaged or
    // another program's file brings the login window (the user is still remembered) and a message
    // that names the file and what to do.
    void applicationDidFinishLaunching();
    // Sets the three global hot keys up from the user defaults ("QuorvaHotKey"); runs at launch
    // before the signed-in user is looked up.
    void registerHotKey();
    // Makes <data folder>/<user id> (an unsafe id is refused) the current directory and opens its
    // store. `created` tells whether the store file was made by this call; the sync information
    // of the folder then belongs to a store that is gone and is emptied, so that the next sync
    // fetches everything. `damage` tells why an existing store was not used (InitDB said it in
    // the log), its state Usable for any other outcome.
    bool setWorkingDirectory(const QString &userId, bool *created = nullptr, QVStoreFileCheck *damage = nullptr);
    void initApp();
    void showMainWindow();
    void presentLoginWindow(const QString &email);
    // A dock reopen or a second start: the main window when signed in, else the login window.
    void applicationShouldHandleReopen();
    // The program becomes the active one: its edit windows come above every other window while
    // it stays active; with none of its windows visible, the main window comes back (signed in)
    // or else the login window.
    void applicationWillBecomeActive();
    // The program became the active one: due tasks move to Today (signed in only).
    void applicationDidBecomeActive();
    // A new calendar day began for the program (at the start or sign-in, when it becomes active,
    // at the midnight refresh, at the sync timer's check after the computer woke): every open
    // repeating task gets its occurrences of today and tomorrow, and the windows and the badge
    // show them. Once a day; nothing while signed out.
    void beginDayIfNew();
    // The program stops being the active one: its edit windows go back among the others and the
    // main window's controls lose the focus, which ends any typing there.
    void applicationWillResignActive();
    // No first download running, a store open and the password in the keyring; never while a
    // sign-out runs (the keyring is not asked then).
    bool isSignedIn() const;

    // ---- Sign-in and sign-out ----
    // First half of the hand-over, once the service accepted the account: the user's folder, the
    // account, the first download (or a sync for a returning user). The download runs off the
    // main thread; `done` runs later on the main thread, never from inside this call, with
    // false after a failure (only what this attempt made wiped) and the download's status.
    using SignInDone = std::function<void(bool signedIn, int statusCode)>;
    void onLoginSuccess(SignInDone done);
    // Second half: the signed-in state, the main window, a sync.
    void afterLogin();
    // Signs out; keepEmail prefills the login window (and keeps the region). Idempotent; a call
    // made while signing out is ignored.
    void logoutUser(bool keepEmail);

    // ---- Syncs ----
    void syncData();
    void sync();   // user-started
    void syncDataAfterOpenApp();
    void startConventionalSyncTimer();
    void stopConventionalSyncTimer();
    bool isSyncTimerActive() const { return m_syncTimer.isActive(); }
    int syncTimerInterval() const { return m_syncTimer.interval(); }
    void checkConventionalSync();
    bool isUserSync() const { return m_userSync; }
    // Acts on a pass's result; results of an earlier session are dropped.
    void handleSyncResult(const QVShellSyncResult &result);
    void updateLastCheckProjectStatus(const QVShellSyncResult &result);
    // The alert text of a pass that got no reply: time-out, refused connection (a local service
    // that is not running when the API host is a loopback one), refused certificate, or another
    // network failure.
    static QString noReplyMessage(QVNoReply reason);
    // The log line of the first pass that got no reply (later ones write none until a reply
    // comes, which writes one line).
    static QString unreachableLine(QVNoReply reason);
    // The alert text of a pass refused for a limit (429: too many sign-in attempts, 503: busy)
    // that is tried again at `again`.
    static QString refusalMessage(int status, const QDateTime &again);
    // The pass after a refusal for a limit, at the time the service named; none: none waits.
    bool isRetryScheduled() const { return m_retryTimer.isActive(); }
    int retryInterval() const { return m_retryTimer.interval(); }
    void try2NoticeActiveProjects();
    // Takes off the screen the activation offers whose project is active by now (activated from
    // a menu or the editor here, or on another computer) or no longer open; after every local
    // change and every sync pass.
    void withdrawSettledActivationOffers();
    // The calendar menu command: asks the service to pull the linked calendar (and says so), or
    // says that no calendar is linked.
    void syncWithGCal();
    // The calendar pull's reply: a failure (any status but 200) is shown with the service's
    // "error" code.
    void gCalPullRequestDidRespond(qint64 statusCode, const QString &responseString);
    // The activation offer's text for a project and its tasks of today.
    static QString activationOfferMessage(const Project &project, const QList<std::shared_ptr<Task>> &tasks);

    void refreshDockBadge();

    // ---- Timed prompts and refreshes, the tray item ----
    // The plan and review prompts, the noon and midnight refreshes and the plan windows.
    QVScheduledPrompts &scheduledPrompts() { return *m_prompts; }
    // Made at launch (null before).
    QVStatusItem *statusItem() const { return m_statusItem.get(); }
    void initStatusItem();

    // ---- The main window ----
    // Asks the next list page that the sidebar makes for a project, context or goal to give its
    // task input line the keyboard; the main window sets it around such a selection.
    bool focusSmartAddTextField() const { return m_focusSmartAddTextField; }
    void setFocusSmartAddTextField(bool focus) { m_focusSmartAddTextField = focus; }
    // Whether the user processes the inbox: the main window's top page is a task pane or project
    // page in processing mode (QVInboxProcessingPage).
    bool isProcessingMaterial() const;

    // QVAppDelegateInterface: a task's reminders go to the reminders manager (a repeating task
    // rebuilds the whole schedule). Nothing is planned while signed out.
    void scheduleSingleTaskReminders(const std::shared_ptr<Task> &task) override;
    void updateSingleTaskReminders(const std::shared_ptr<Task> &task) override;
    void cancelSingleTaskReminders(const std::shared_ptr<Task> &task) override;
    QVRemindersManager &remindersManager() { return *m_reminders; }
    // Fired reminders and notices go through it: desktop notifications, or the program's own
    // panels without a notification service. A click on one brings the main window forward.
    QVReminderDelivery &reminderDelivery() { return *m_delivery; }
    // Shows a notice at once (a desktop notification or a panel).
    void raiseNotificationImmediately(const QString &title, const QString &message);
    // KWAlertViewDelegate: the activation offer's answer.
    void alertViewClickedButtonAtIndex(KWAlertView *alertView, qint64 buttonIndex) override;
    void activateOfferedProject(const std::shared_ptr<Project> &project, qint64 buttonIndex);

    // The delay of the first sync after launch and the period of the check (tests shorten them).
    void setFirstSyncDelay(int milliseconds) { m_firstSyncDelay = milliseconds; }
    // The period of the regular sync (180 s unless --sync-interval asks for another).
    void setSyncInterval(int milliseconds) { m_syncTimer.setInterval(milliseconds); }

private:
    void closeStore();
    void wipeFailedSignIn(bool storeCreated);
    // The login window stands because the keyring would not give the stored password back:
    // says so in a warning line and an alert.
    void tellUnreadablePassword();
    // The store named in `damage` is not used: the message names it and says what to do.
    void tellUnusableStore(const QVStoreFileCheck &damage);
    // The sequence numbers the sync information counts as fetched, removed for a new store.
    static void forgetFetchedSequenceNumbers();
    // Whether a known account is signed out only because the keyring would not give its
    // password back (locked, refused or missing; not merely no password stored).
    static bool passwordIsUnreadable();
    void didAppendOperation();
    // Runs `work` from the event loop, once for all calls made while it waits (`queued` says so).
    void runOnceFromEventLoop(bool &queued, std::function<void()> work);
    // The account's settings changed (QVNotificationNameAccountSettingsDidChange): the plan and
    // review prompts are scheduled again and the windows show the new settings.
    void accountSettingsDidChange();

    QVShellSync &m_sync;
    QVShellWindows &m_windows;
    QTimer m_syncTimer;
    QTimer m_retryTimer;   // the pass after a refusal for a limit
    bool m_unreachable = false;   // the last pass got no reply (logged once)
    int m_firstSyncDelay = 1000;
    bool m_userSync = false;
    bool m_syncAfterAppendQueued = false;   // a sync start queued by a stored edit
    bool m_followAccountQueued = false;     // the windows and prompts follow the account from the event loop
    bool m_passUserStarted = false;   // the running pass was asked for by the user
    bool m_signedIn = false;          // the signed-in state was started and not yet ended
    bool m_loggingOut = false;
    bool m_downloading = false;       // the first download of a sign-in runs (off the main thread)
    quint64 m_session = 1;         // raised by every sign-out
    quint64 m_passSession = 0;     // the session of the pass started last
    bool m_chainAfterSwitch = false;   // the next start follows a region switch
    bool m_passFollowsSwitch = false;  // the running pass follows a region switch
    bool m_focusSmartAddTextField = false;
    bool m_active = false;   // the application state last heard was active
    QVDate m_upkeptDay;      // the day whose occurrences were made last (none: not yet this sign-in)
    std::unique_ptr<QVRemindersManager> m_reminders;
    std::unique_ptr<QVReminderDelivery> m_delivery;
    std::unique_ptr<QVScheduledPrompts> m_prompts;
    std::unique_ptr<QVStatusItem> m_statusItem;
};
