#include "AppDelegate.h"

#include "PreferenceController.h"
#include "QVHotKeyManager.h"

#include "QVShellWindows.h"
#include "QVInboxProcessingPage.h"
#include "QVChangeBroadcast.h"
#include "QVDockBadge.h"
#include "QVReminderDelivery.h"
#include "QVRemindersManager.h"
#include "QVScheduledPrompts.h"
#include "QVStatusItem.h"
#include "KWNotificationCenter.h"

#include "KWAlertView.h"
#include "KWViewController.h"
#include "Project.h"
#include "QVAuthentication.h"
#include "QVBizTask.h"
#include "QVBizProject.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVNotificationCenter.h"
#include "QVOperation.h"
#include "QVPropertyList.h"
#include "QVPropertyListConversion.h"
#include "QVReportLog.h"
#include "QVRuleStore.h"
#include "QVServerRegion.h"
#include "QVStandardPaths.h"
#include "QVStringFormat.h"
#include "QVTypeChecked.h"
#include "QVUserAccount.h"
#include "QVUtils.h"
#include "QVV2LocalDataMigrate.h"
#include "SQLiteManager.h"
#include "Task.h"

#include <QDateTime>
#include <QDir>
#include <QHostAddress>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <QPointer>
#include <QGuiApplication>
#include <QFileInfo>
#include <utility>

namespace {
AppDelegate *g_shared = nullptr;

// Takes into `account` from the record stored in the user's folder the edits it holds that were
// not sent yet (QVUserAccount::takeUnsentEdits). False when nothing was taken.
bool takeUnsentAccountEdits(QVUserAccount &account, const QVAccountUnsentEdits &unsent)
{
    const std::shared_ptr<QVPropertyList> file = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeAccount);
    if (!file || !file->holdsDictionary())
        return false;
    QVUserAccount stored;
    if (!stored.updateWithDictionary(QVJsonFromVariant(file->propertyDict())))
        return false;
    return account.takeUnsentEdits(stored, unsent);
}

constexpr int kSyncCheckMilliseconds = 180 * 1000;
const QString kDatabaseFileName = QStringLiteral("Quorva.sqlite");
}

AppDelegate::AppDelegate(QVShellSync &sync, QVShellWindows &windows, QObject *parent)
    : QObject(parent), m_sync(sync), m_windows(windows), m_reminders(std::make_unique<QVRemindersManager>()),
      m_delivery(std::make_unique<QVReminderDelivery>())
{
    g_shared = this;
    m_reminders->setDelegate(m_delivery.get());
    m_delivery->setActivationHandler([this] {
        if (isSignedIn())
            showMainWindow();
    });
    m_syncTimer.setInterval(kSyncCheckMilliseconds);
    connect(&m_syncTimer, &QTimer::timeout, this, &AppDelegate::checkConventionalSync);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &AppDelegate::checkConventionalSync);
    m_sync.setResultHandler([this](const QVShellSyncResult &result) { handleSyncResult(result); });
    m_sync.setCalendarReplyHandler(
        [this](qint64 statusCode, const QString &replyText) { gCalPullRequestDidRespond(statusCode, replyText); });
    connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, this,
            [this](const QString &name, const QVariantMap &) {
                if (name == QVNotificationNameQVOperationAppend)
                    didAppendOperation();
                else if (name == QVNotificationNameAccountSettingsDidChange)
                    accountSettingsDidChange();
            });
    QVEditMessagePost::setAppDelegate(this);
    // The timed prompts and refreshes wait in the shared scheduler from the signed-in state on.
    m_prompts = std::make_unique<QVScheduledPrompts>(KWNotificationCenter::sharedInstance());
    m_prompts->setRefreshHandler([this](bool midnight) {
        if (midnight)
            beginDayIfNew();
        m_windows.refreshMainWindow();
        if (midnight)
            refreshDockBadge();
    });
    m_prompts->setShowTodayHandler([this] { m_windows.mainWindowShowContentWithBox(3); });
    // The switchboard listens from now on, before any store opens: the column notices of a schema
    // upgrade come while the store opens, long before a window exists.
    QVChangeBroadcast::shared();
    // Becoming active raises the edit windows and moves the due tasks of Inbox, Next and Someday
    // to Today (once a day); resigning lowers the edit windows again.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            const bool active = state == Qt::ApplicationActive;
            if (active == m_active)
                return;
            m_active = active;
            if (active) {
                applicationWillBecomeActive();
                applicationDidBecomeActive();
            } else {
                applicationWillResignActive();
            }
        });
    }
}

void AppDelegate::applicationWillBecomeActive()
{
    const bool visible = m_windows.hasVisibleWindow();
    m_windows.setEditWindowsAbove(true);
    if (visible)
        return;
    if (isSignedIn())
        showMainWindow();
    else
        presentLoginWindow(QString());
}

void AppDelegate::applicationDidBecomeActive()
{
    if (!isSignedIn())
        return;
    beginDayIfNew();
    QVUtils::moveDueTasksToToday();
}

void AppDelegate::beginDayIfNew()
{
    if (!isSignedIn())
        return;
    const QVDate today = QVDate::today();
    if (m_upkeptDay == today)
        return;
    m_upkeptDay = today;
    if (QVBizTask::sharedInstance().makeMissingOccurrences().isEmpty())
        return;
    // The new rows reach every window that shows lists as what a pass brought does.
    QVShellSyncResult made;
    made.statusCode = 200;
    made.tasksUpdated = true;
    made.listsUpdated = true;
    m_windows.applicationDidSyncData(made);
    refreshDockBadge();
}

void AppDelegate::applicationWillResignActive()
{
    m_windows.setEditWindowsAbove(false);
    m_windows.clearMainWindowFocus();
}

AppDelegate::~AppDelegate()
{
    // Notifications of this run would outlive it with clicks that reach nobody.
    m_reminders->setDelegate(nullptr);
    m_delivery->removeAll();
    m_statusItem.reset();
    m_prompts.reset();
    m_sync.setResultHandler({});
    m_sync.setCalendarReplyHandler({});
    if (QVEditMessagePost::getAppDelegate() == this)
        QVEditMessagePost::setAppDelegate(nullptr);
    if (g_shared == this)
        g_shared = nullptr;
}

AppDelegate *AppDelegate::sharedQuorvaApp()
{
    return g_shared;
}

bool AppDelegate::isProcessingMaterial() const
{
    const auto *page = dynamic_cast<const QVInboxProcessingPage *>(m_windows.mainWindowTopPage());
    return page && page->onPrcessingMode();
}

// ---- Start-up and the user's folder ----

void AppDelegate::registerHotKey()
{
    QVHotKeyManager &manager = QVHotKeyManager::sharedInstance();
    manager.key = QStringLiteral("QuorvaHotKey");
    manager.registerHotKeyToUserDefaults();
    manager.setHotKeyFromUserDefaults();
}

void AppDelegate::applicationDidFinishLaunching()
{
    initStatusItem();
    QString userId = QVUserAccount::lastLoginUserId();
    if (!userId.isEmpty() && !QVUserAccount::isSafeUserId(userId)) {
        QVLogWarning(QStringLiteral("The stored last user id is not a safe folder name; no user is signed in"));
        userId.clear();
    }
    if (!userId.isEmpty()) {
        QVStoreFileCheck damage;
        const bool bRetCode = setWorkingDirectory(userId, nullptr, &damage);
        if (damage.state != QVStoreFileState::Usable) {
            // Nothing reads or syncs that store: the user learns which file and what to do, and
            // may sign in to another account meanwhile (or close the window to quit).
            QVUserAccount::currentAccount().load();
            presentLoginWindow(QVUserAccount::currentAccount().email());
            tellUnusableStore(damage);
            return;
        }
        if (!QVLogProcessError(bRetCode))
            return;
        QVUserAccount::currentAccount().load();
    }
    if (isSignedIn()) {
        initApp();
        showMainWindow();
        QTimer::singleShot(m_firstSyncDelay, this, &AppDelegate::syncDataAfterOpenApp);
    } else {
        // An account still named at a start without its password is known (signing out forgets
        // it): its password could not be read, or a locked keyring answered that it has none. The
        // user signs in to it again, its e-mail filled in.
        QString email = QVV2LocalDataMigrate::upgradingUserEmail();
        if (email.isEmpty())
            email = QVUserAccount::currentAccount().email();
        presentLoginWindow(email);
        tellUnreadablePassword();
    }
}

void AppDelegate::tellUnusableStore(const QVStoreFileCheck &damage)
{
    const QString path = QDir::toNativeSeparators(damage.path);
    if (damage.state == QVStoreFileState::CannotOpen) {
        // Nothing is wrong with what it holds: the system's answer says what keeps it closed.
        m_windows.alertWithMessage(
            QVStringWithFormat(QVLocalizedString(lskey_alert_msg_store_unopenable_formatter), {path, damage.reason}));
        return;
    }
    const char *key = damage.state == QVStoreFileState::Foreign ? lskey_alert_msg_store_foreign_formatter
                                                                : lskey_alert_msg_store_damaged_formatter;
    m_windows.alertWithMessage(QVStringWithFormat(QVLocalizedString(key), {path}));
}

bool AppDelegate::passwordIsUnreadable()
{
    const QVKeychain::Error error = QVUserAccount::passwordReadError();
    return !QVUserAccount::currentAccount().email().isEmpty() && error != QVKeychain::Error::NoError
           && error != QVKeychain::Error::NotFound;
}

void AppDelegate::tellUnreadablePassword()
{
    if (!passwordIsUnreadable())
        return;
    const QString email = QVUserAccount::currentAccount().email();
    const bool noStore = QVUserAccount::passwordReadError() == QVKeychain::Error::Unavailable;
    QVLogWarning(noStore ? QStringLiteral("The password of %1 cannot be read: no keyring (Secret Service) runs on this "
                                          "session's D-Bus. Log in to a desktop session that runs one, then sign in again.")
                               .arg(email)
                         : QStringLiteral("The password of %1 cannot be read: the desktop's keyring is locked or has no "
                                          "default collection. Unlock the keyring (or log in to the desktop), then sign "
                                          "in again.")
                               .arg(email));
    m_windows.alertWithMessage(QVLocalizedString(noStore ? lskey_alert_msg_keychain_missing : lskey_alert_msg_keychain_locked));
}

bool AppDelegate::setWorkingDirectory(const QString &userId, bool *created, QVStoreFileCheck *damage)
{
    if (created)
        *created = false;
    if (damage)
        *damage = {};
    const bool safe = QVUserAccount::isSafeUserId(userId);
    if (!QVLogProcessError(safe))
        return false;
    const QString folder = QDir(QVStandardPaths::quorvaDirectory()).filePath(userId);
    bool bRetCode = QVStandardPaths::makePrivateDirectory(folder);
    if (bRetCode)
        bRetCode = QDir::setCurrent(folder);
    QVStoreFileCheck found;
    bool fresh = false;
    if (bRetCode) {
        fresh = !QFileInfo::exists(QDir(folder).filePath(kDatabaseFileName));
        bRetCode = InitDB(&found);
        if (!bRetCode && found.state == QVStoreFileState::Usable)
            QVLogAssert(QStringLiteral("Failed"));
        else if (bRetCode && created)
            *created = fresh;
    }
    QVPropertyList::sharedInstanceReset();
    if (bRetCode && fresh)
        forgetFetchedSequenceNumbers();
    if (found.state != QVStoreFileState::Usable) {
        if (damage)
            *damage = found;
        return false;   // InitDB's line says which file and why
    }
    if (!QVLogProcessError(bRetCode))
        return false;
    return true;
}

void AppDelegate::forgetFetchedSequenceNumbers()
{
    // A store made anew holds nothing the sync information counts as fetched (its file was moved
    // away, or never there): from sequence number 0 the next sync fetches it all. The region stays.
    const std::shared_ptr<QVPropertyList> syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
    if (!syncInfo || !syncInfo->holdsDictionary())
        return;
    if (!syncInfo->objectForKey(QVKeyLocalMaxUSN).isValid() && !syncInfo->objectForKey(QVKeyLocalMaxNoticeUSN).isValid())
        return;
    syncInfo->removeObjectForKey(QVKeyLocalMaxUSN);
    syncInfo->removeObjectForKey(QVKeyLocalMaxNoticeUSN);
    syncInfo->synchronize();
}

void AppDelegate::initApp()
{
    m_signedIn = true;
    QVGlobalData::sharedInstance().reloadData();
    m_upkeptDay = QVDate();
    beginDayIfNew();
    startConventionalSyncTimer();
    m_reminders->start();
    m_prompts->registerAll();
}

void AppDelegate::initStatusItem()
{
    if (m_statusItem)
        return;
    m_statusItem = std::make_unique<QVStatusItem>();
    m_statusItem->setSignedInCheck([this] { return isSignedIn(); });
}

void AppDelegate::showMainWindow()
{
    m_windows.showMainWindow();
    refreshDockBadge();
}

void AppDelegate::presentLoginWindow(const QString &email)
{
    if (m_windows.isLoginWindowVisible())
        return;
    m_windows.presentLoginWindow(email);
}

void AppDelegate::applicationShouldHandleReopen()
{
    if (isSignedIn())
        showMainWindow();
    else
        presentLoginWindow(QString());
}

bool AppDelegate::isSignedIn() const
{
    // While a sign-out runs the session is ending: the keyring's delete of the password runs the
    // event loop, and what starts there (a sync queued by an edit saved on the way out) would
    // read the keyring for the password just removed and log its absence as an error.
    if (m_loggingOut)
        return false;
    return !m_downloading && QVDatabase::current() != nullptr && QVUserAccount::hasLoggedIn();
}

// ---- Sign-in and sign-out ----

void AppDelegate::closeStore()
{
    QVDatabase::replaceCurrent(nullptr);
    // A pass asked to stop may still be inside a statement: then the connection is only
    // forgotten (later calls get none) and closes when the next store opens.
    if (m_sync.isRunning())
        SQLiteManager::sharedInstance().setDatabaseFilepath(QString());
    else
        SQLiteManager::sharedInstance().closeDatabase();
    QVPropertyList::sharedInstanceReset();
}

void AppDelegate::wipeFailedSignIn(bool storeCreated)
{
    if (storeCreated) {
        // The store and stores were made for this attempt: nothing of another sign-in is in them.
        QVUserAccount::cleanAccountData();
    } else {
        // A store that existed before holds a user's data and pending changes: keep it, forget
        // only the sign-in itself.
        const QString email = QVUserAccount::currentAccount().email();
        if (!email.isEmpty())
            QVUserAccount::keychainDeleteAccount(email);
        QVUserAccount::clearLastLoginUser();
        QVUserAccount::resetCurrentAccount();
    }
    closeStore();
}

void AppDelegate::onLoginSuccess(SignInDone done)
{
    // The outcome always arrives later on the main thread, as the download's does.
    const auto answer = [this, done](bool signedIn, int statusCode) {
        QMetaObject::invokeMethod(
            this, [done, signedIn, statusCode] { if (done) done(signedIn, statusCode); }, Qt::QueuedConnection);
    };
    // Whatever store is open belongs to an earlier sign-in: it is closed before anything else.
    closeStore();
    const QString userId = QVUserAccount::currentAccount().userId();
    if (!QVLogProcessError(!userId.isEmpty())) {
        wipeFailedSignIn(false);
        return answer(false, 200);
    }
    bool created = false;
    QVStoreFileCheck damage;
    bool bRetCode = setWorkingDirectory(userId, &created, &damage);
    if (damage.state != QVStoreFileState::Usable) {
        // Nothing is downloaded into that file or sent from it; it stays as it is.
        wipeFailedSignIn(false);
        tellUnusableStore(damage);
        return answer(false, QVAuthentication::StoreUnusable);
    }
    if (!QVLogProcessError(bRetCode)) {
        wipeFailedSignIn(false);
        return answer(false, 200);
    }
    // Account edits saved before an earlier sign-out wait in the store as a queued update, which
    // sends the account as it is when it runs: the copy this sign-in brought must not replace the
    // fields they changed.
    QVUserAccount &account = QVUserAccount::currentAccount();
    if (!created) {
        if (const QVAccountUnsentEdits unsent = QVOperation::queuedAccountEdits(account.email()); unsent.queued)
            takeUnsentAccountEdits(account, unsent);
    }
    bRetCode = account.save();
    if (!QVLogProcessError(bRetCode)) {
        wipeFailedSignIn(created);
        return answer(false, 200);
    }
    QVUserAccount::updateLastLoginUser();
    QVServerRegion::saveSeverOption();
    if (m_sync.everDownloadData()) {
        sync();
        return answer(true, 200);
    }
    // Until the download ends the store is the download's: nothing counts as signed in.
    m_downloading = true;
    m_sync.downloadInitialData([self = QPointer<AppDelegate>(this), done, created](bool downloaded, int statusCode) {
        if (!self)
            return;
        AppDelegate *const app = self.data();
        app->m_downloading = false;
        const bool bRetCode = downloaded;
        if (!QVLogProcessError(bRetCode))
            app->wipeFailedSignIn(created);
        if (done)
            done(downloaded, statusCode);
    });
}

void AppDelegate::afterLogin()
{
    initApp();
    if (!QVV2LocalDataMigrate::isUpgraded()) {
        const QString userId = QVUserAccount::currentAccount().userId();
        if (!userId.isEmpty() && userId == QVV2LocalDataMigrate::upgradingUserId()) {
            QVV2LocalDataMigrate::migrateSettings();
            if (QVV2LocalDataMigrate::migrateModifiedDataToV4()) {
                QVV2LocalDataMigrate::setUpgraded();
            } else {
                m_windows.alertWithMessage(QVLocalizedString("client_upgrade_failed_tip"));
                QVReportLog(QStringLiteral("app"), QStringLiteral("Upgrade exist user data from v2 failed"), QString());
            }
        }
        QVGlobalData::sharedInstance().reloadData();
    }
    m_windows.closeLoginWindow();
    showMainWindow();
    QVOperation avatar;
    avatar.setOpType(OpTypeDownload);
    avatar.setItemType(ItemTypeAvatar);
    avatar.setUuid(QVUserAccount::currentAccount().userId());
    QVOperation::appendOpLog(avatar);
    syncData();
}

void AppDelegate::logoutUser(bool keepEmail)
{
    if (m_loggingOut)
        return;
    if (!m_signedIn) {
        // Signed out already: only the login window is due.
        presentLoginWindow(keepEmail ? QVUserAccount::currentAccount().email() : QString());
        return;
    }
    m_loggingOut = true;
    // The preferences write their unsaved edits for the user who is leaving, while the store is
    // open, and go; the next user gets fresh panes.
    PreferenceController::saveAndForgetForSignOut();
    m_signedIn = false;
    ++m_session;   // a result still on its way belongs to the session that ends here
    if (m_sync.isRunning())
        m_sync.requestStop();
    stopConventionalSyncTimer();
    m_unreachable = false;
    m_reminders->stop();
    m_reminders->cancelAllNotifications();
    m_delivery->removeAll();
    m_prompts->removeAll();
    QString email;
    if (keepEmail)
        email = QVUserAccount::currentAccount().email();
    else
        QVServerRegion::setServerName(QStringLiteral("international_server"));
    QVUserAccount::setNotLoggedIn();
    closeStore();
    m_windows.closeMainWindow();
    if (m_statusItem)
        m_statusItem->signOut();
    QVDockBadge::publish(QString());
    m_userSync = false;
    m_chainAfterSwitch = false;
    presentLoginWindow(email);
    m_loggingOut = false;
}

// ---- Reminders ----

void AppDelegate::scheduleSingleTaskReminders(const std::shared_ptr<Task> &task)
{
    if (m_signedIn)
        m_reminders->scheduleTaskReminders(task);
}

void AppDelegate::updateSingleTaskReminders(const std::shared_ptr<Task> &task)
{
    if (m_signedIn)
        m_reminders->updateTaskReminders(task);
}

void AppDelegate::cancelSingleTaskReminders(const std::shared_ptr<Task> &task)
{
    if (m_signedIn)
        m_reminders->cancelTaskReminders(task);
}

void AppDelegate::raiseNotificationImmediately(const QString &title, const QString &message)
{
    m_delivery->raiseNotificationImmediately(title, message);
}

// ---- Syncs ----

void AppDelegate::runOnceFromEventLoop(bool &queued, std::function<void()> work)
{
    if (queued)
        return;
    queued = true;
    QMetaObject::invokeMethod(this, [this, &queued, work = std::move(work)] {
        queued = false;
        work();
    }, Qt::QueuedConnection);
}

void AppDelegate::accountSettingsDidChange()
{
    // Heard inside the change (a preferences control's handler, a sync page being stored): the
    // windows and prompts follow from the event loop once it has ended, one refresh for a burst.
    runOnceFromEventLoop(m_followAccountQueued, [this] {
        if (!isSignedIn())
            return;
        m_prompts->registerDailyPlanNotification();
        m_prompts->registerDailyReviewNotification();
        m_windows.accountSettingsDidChange();
    });
}

void AppDelegate::didAppendOperation()
{
    // Heard inside the rule service's commit, while its caller (a menu command, an editor's
    // Save, a question's answer) is still on the stack: the sync starts from the event loop once
    // the edit has ended. Its signed-in check may wait for the keychain in an event loop of its
    // own, which inside the edit would run sync replies, page refreshes and deferred deletions
    // under the caller's feet (a list's menu deleted inside its own key press). Appends that
    // come meanwhile share the one queued start.
    runOnceFromEventLoop(m_syncAfterAppendQueued, [this] {
        withdrawSettledActivationOffers();
        syncData();
    });
}

void AppDelegate::syncData()
{
    if (!isSignedIn()) {
        m_userSync = false;
        m_chainAfterSwitch = false;
        logoutUser(true);
        return;
    }
    if (m_sync.isRunning())
        return;   // userSync keeps its value: a user request makes the running pass's failure visible
    m_passSession = m_session;
    m_passFollowsSwitch = std::exchange(m_chainAfterSwitch, false);
    m_passUserStarted = m_userSync;
    m_sync.start();
    if (m_sync.isRunning() && m_userSync)
        m_windows.startSpin();
    m_userSync = false;
}

void AppDelegate::sync()
{
    m_userSync = true;
    syncData();
}

void AppDelegate::syncDataAfterOpenApp()
{
    m_windows.startSpin();
    syncData();
}

void AppDelegate::startConventionalSyncTimer()
{
    if (!m_syncTimer.isActive())
        m_syncTimer.start();
}

void AppDelegate::stopConventionalSyncTimer()
{
    m_syncTimer.stop();
    m_retryTimer.stop();
}

void AppDelegate::checkConventionalSync()
{
    // The timer also notices a day that began while the computer slept.
    beginDayIfNew();
    if (!m_sync.isRunning())
        QMetaObject::invokeMethod(this, &AppDelegate::syncData, Qt::QueuedConnection);
}

void AppDelegate::handleSyncResult(const QVShellSyncResult &result)
{
    if (m_passSession != m_session || !isSignedIn()) {
        QVLogInfo(QStringLiteral("Dropped the result (status %1) of a sync of an earlier session")
                      .arg(result.statusCode));
        return;
    }
    m_windows.stopSpin();
    // While the service cannot be reached, one line says so when it goes and one when it answers
    // again, not one per pass.
    if (result.statusCode != 0 && std::exchange(m_unreachable, false))
        QVLogInfo(QStringLiteral("The sync service at %1 answers again").arg(QVServerRegion::serverAddress()));
    // The rows name senders and assignees from the contacts read at sign-in: read again when the
    // pass brought contacts, before the lists are shown again.
    if (result.contactsUpdated)
        QVGlobalData::sharedInstance().reloadContacts();
    // Failures are shown for a pass the user asked for, at its start or while it ran.
    const bool userSync = std::exchange(m_userSync, false) || std::exchange(m_passUserStarted, false);
    switch (result.statusCode) {
    case 200:
        refreshDockBadge();
        m_windows.applicationDidSyncData(result);
        startConventionalSyncTimer();
        QVLogInfo(QStringLiteral("Sync Done!"));
        break;
    case 301:
        m_windows.applicationDidSyncData(result);
        QVLogError(QStringLiteral("Sync Failed:%1").arg(result.statusCode));
        if (m_passFollowsSwitch) {
            // Redirected again right after a switch: the regions disagree; wait for the next trigger.
            QVLogWarning(QStringLiteral("Redirected again after a region switch; staying on %1")
                             .arg(QVServerRegion::serverName()));
        } else {
            QVServerRegion::switchServer();
            QVServerRegion::saveSeverOption();
            m_chainAfterSwitch = true;
            syncData();
        }
        break;
    case 401:
        m_windows.applicationDidSyncData(result);
        QVLogError(QStringLiteral("Sync Failed:%1").arg(result.statusCode));
        logoutUser(true);
        return;   // the store is closed: nothing more to do for this session
    case 426:
        m_windows.alertWithMessage(QVLocalizedString("deprecated_version"));
        m_windows.applicationDidSyncData(result);
        QVLogError(QStringLiteral("Sync Failed:%1").arg(result.statusCode));
        break;
    case 429:
    case 503:
        if (result.retryAfterSeconds > 0) {
            // Refused for a limit, for a while the service named: the pass comes again then.
            const QDateTime again = QDateTime::currentDateTime().addSecs(result.retryAfterSeconds);
            m_retryTimer.start(result.retryAfterSeconds * 1000);
            const QString message = refusalMessage(result.statusCode, again);
            if (userSync)
                m_windows.alertWithMessage(message);
            m_windows.applicationDidSyncData(result);
            QVLogWarning(QStringLiteral("Sync refused:%1, again in %2 s").arg(result.statusCode).arg(result.retryAfterSeconds));
            break;
        }
        [[fallthrough]];
    default: {
        const QString message = result.statusCode == 0 ? noReplyMessage(result.noReply) : QVLocalizedString("sync_failed");
        if (userSync)
            m_windows.alertWithMessage(message);
        m_windows.applicationDidSyncData(result);
        if (result.statusCode != 0)
            QVLogError(QStringLiteral("Sync Failed:%1").arg(result.statusCode));
        else if (!std::exchange(m_unreachable, true))
            QVLogWarning(unreachableLine(result.noReply));
        break;
    }
    }
    withdrawSettledActivationOffers();
    updateLastCheckProjectStatus(result);
    const QString zoneMessage = QVUtils::checkTimeZoneConsistent();
    if (!zoneMessage.isEmpty())
        m_windows.alertWithMessage(zoneMessage);
}

namespace {
// Whether a refused connection is a local service that is not running (an address kept from an
// earlier run) rather than a network failure: the API host is a loopback one.
bool isLocalService(const QString &address)
{
    const QString host = QUrl(QStringLiteral("https://") + address).host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}
} // namespace

QString AppDelegate::unreachableLine(QVNoReply reason)
{
    const QString address = QVServerRegion::serverAddress();
    if (reason == QVNoReply::ConnectionRefused && isLocalService(address))
        return QStringLiteral("No local sync service answers at %1").arg(address);
    return QStringLiteral("Sync Failed:0, no reply from %1 (%2)").arg(address).arg(int(reason));
}

QString AppDelegate::refusalMessage(int status, const QDateTime &again)
{
    const QString at = again.toString(QStringLiteral("HH:mm:ss"));
    return QVStringWithFormat(QVLocalizedString(status == 429 ? "sync_refused_too_many_attempts_formatter"
                                                              : "sync_refused_busy_formatter"),
                              {at});
}

QString AppDelegate::noReplyMessage(QVNoReply reason)
{
    switch (reason) {
    case QVNoReply::ConnectionRefused: {
        const QString address = QVServerRegion::serverAddress();
        if (isLocalService(address))
            return QVStringWithFormat(QVLocalizedString("sync_failed_local_service_not_running_formatter"), {address});
        return QVLocalizedString("sync_failed_connection_refused");
    }
    case QVNoReply::CertificateRefused:
        return QVLocalizedString("sync_failed_certificate_refused");
    case QVNoReply::NetworkFailure:
        return QVLocalizedString("sync_failed_connection_error");
    case QVNoReply::TooLarge:
        return QVLocalizedString("sync_failed");
    case QVNoReply::TimedOut:
    case QVNoReply::None:
        break;
    }
    return QVLocalizedString("network_timeout");
}

void AppDelegate::updateLastCheckProjectStatus(const QVShellSyncResult &result)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (!db || !settings)
        return;
    const bool changed = result.tasksUpdated || result.projectsUpdated;
    const QVDate last = settings->dateForKey(QVKeyLastProjectActivateCheckDate);
    if (last.isValid() && last.isToday() && !changed)
        return;
    for (const ProjectPtr &project : db->dbProject().findInactiveWithStartTimeArrived()) {
        project->setStatus(QVProjectStatusActive);
        QVBizProject::sharedInstance().saveProject(project);
    }
    try2NoticeActiveProjects();
    settings->setDate(QVDate::today(), QVKeyLastProjectActivateCheckDate);
    settings->synchronize();
}

QString AppDelegate::activationOfferMessage(const Project &project, const QList<std::shared_ptr<Task>> &tasks)
{
    QString message = QVStringWithFormat(QVLocalizedString("alert_msg_active_proj_by_task_not_in_today"),
                                         {project.title()});
    const bool tomorrowHidden = QVGlobalData::sharedInstance().isTomorrowHidden();
    for (const TaskPtr &task : tasks) {
        QString title = task->title();
        if (title.size() > 19)
            title = title.left(15) + QStringLiteral("...");
        message += title;
        if (task->hasAssignment())
            message += QStringLiteral("(%1)").arg(QVLocalizedString(boxTypeEnumToStr(task->getBoxType(tomorrowHidden))));
        message += QLatin1Char('\n');
    }
    if (!tasks.isEmpty())
        message += QLatin1Char('\n');
    return message;
}

void AppDelegate::try2NoticeActiveProjects()
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return;
    for (const ProjectPtr &project : db->dbProject().findInactiveWithNotice()) {
        const QList<TaskPtr> tasks = db->dbTask().findStartOrEndAtTodayInProject(project->uuid());
        if (tasks.isEmpty() || !project->activeNotice())
            continue;
        const QString message = activationOfferMessage(*project, tasks);
        project->setActiveNotice(false);
        QVBizProject::sharedInstance().saveProject(project);
        m_windows.suggestActivation(project, message, this);
    }
}

void AppDelegate::withdrawSettledActivationOffers()
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    m_windows.withdrawActivationOffers([&db](const Project &project) {
        const ProjectPtr stored = db ? db->dbProject().findById(project.uuid()) : nullptr;
        return !stored || stored->isActive() || stored->completed().isValid() || QVIsTrashedDeletedOrArchived(*stored);
    });
}

void AppDelegate::alertViewClickedButtonAtIndex(KWAlertView *alertView, qint64 buttonIndex)
{
    if (!alertView || alertView->tag() != 5)
        return;
    activateOfferedProject(alertView->userData().toMap().value(QStringLiteral("project")).value<ProjectPtr>(), buttonIndex);
}

void AppDelegate::activateOfferedProject(const std::shared_ptr<Project> &project, qint64 buttonIndex)
{
    if (buttonIndex != KWAlertView::firstButtonIndex || !project || !isSignedIn())
        return;
    project->setStatus(QVProjectStatusActive);
    if (project->startAt().isValid() && project->startAt().isTodayOrBefore())
        project->setStartAt(QVDate());
    if (QVBizProject::sharedInstance().activateProject(project))
        m_windows.mainWindowDidUpdateItem(project);
}

void AppDelegate::syncWithGCal()
{
    if (!QVUserAccount::hasBindGCalSync()) {
        m_windows.alertWithMessage(QVLocalizedString("alert_msg_gcal_sync_not_bind"));
        return;
    }
    m_sync.requestCalendarPull();
    m_windows.alertWithMessage(QVLocalizedString("alert_msg_gcal_sync_posted"));
}

void AppDelegate::gCalPullRequestDidRespond(qint64 statusCode, const QString &responseString)
{
    if (statusCode == 200)
        return;
    const nlohmann::json reply = nlohmann::json::parse(responseString.toStdString(), nullptr, false);
    m_windows.alertCalendarPullError(statusCode, reply.is_object() ? stringForKey(reply, "error") : QString());
}

void AppDelegate::refreshDockBadge()
{
    if (!isSignedIn())
        return;
    const QString label = QVDockBadge::refresh();
    if (m_statusItem)
        m_statusItem->setBadgeLabel(label);
}
