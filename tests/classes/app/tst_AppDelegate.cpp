// The application delegate against fakes of the synchroniser and the windows: launch paths, the
// sign-in hand-over and its wipe, sign-out, sync scheduling and outcomes, project activation and
// the launcher badge, over small stores in the test's home.

#include "AppDelegate.h"
#include "PreferenceController.h"
#include "QVPreferenceGeneralViewController.h"
#include "QVDockBadge.h"
#include "QVReminderDelivery.h"
#include "QVRemindersManager.h"
#include "QVScheduledPrompts.h"
#include "QVStatusItem.h"
#include "KWNotificationCenter.h"
#include "ShellTestFakes.h"

#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "Project.h"
#include "QVBizProject.h"
#include "QVDatabase.h"
#include "QVKeychain.h"
#include "QVKeychainMemory.h"
#include "QVKeychainUnavailable.h"
#include "QVHttpSettings.h"
#include "QVKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVNotificationCenter.h"
#include "QVOperation.h"
#include "QVPropertyList.h"
#include "QVServerRegion.h"
#include "QVSettings.h"
#include "QVStandardPaths.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"
#include "SQLiteManager.h"
#include "LegacyRepeater.h"
#include "QVDBTask.h"
#include "Reminder.h"
#include "Task.h"

#include <QComboBox>
#include <QDateTime>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace ShellTest;

namespace {

const QString kPassword = QStringLiteral("secret");

QString userFolder(const QString &userId)
{
    return QDir(QVStandardPaths::quorvaDirectory()).filePath(userId);
}

// As at the start of a process: no store, no account, no stored sign-in, no user folders.
void resetWorld()
{
    QVDatabase::replaceCurrent(nullptr);
    SQLiteManager::sharedInstance().closeDatabase();
    QDir::setCurrent(QuorvaTest::homeDirectory());
    QVPropertyList::sharedInstanceReset();
    QVUserAccount::clearLastLoginUser();
    QVUserAccount::resetCurrentAccount();
    QVKeychain::setInstance(std::make_unique<QVKeychainMemory>());
    QVServerRegion::forget();
    QVServerRegion::setServerName(QStringLiteral("international_server"));
    const QDir data(QVStandardPaths::quorvaDirectory());
    for (const QString &name : data.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1String("user")))
            QDir(data.filePath(name)).removeRecursively(), QFile::remove(data.filePath(name));
}

// The desktop's keyring answers over the session bus: while it deletes, the program's event loop
// runs, and what was queued runs with it.
class EventLoopKeychain : public QVKeychainMemory
{
public:
    bool deletePassword(const QString &service, const QString &account, QString *errorText = nullptr) override
    {
        const bool deleted = QVKeychainMemory::deletePassword(service, account, errorText);
        QCoreApplication::processEvents();
        return deleted;
    }
};

// What the service's acceptance leaves: the account filled and the password kept.
void acceptAccount(const QString &userId)
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    account.setUserId(userId);
    account.setEmail(userId + QStringLiteral("@example.org"));
    QVERIFY(QVUserAccount::keychainSaveAccount(account.email(), kPassword));
}

TaskPtr task(const QString &title, qint32 attribute, const QVDate &start, const QVDate &due)
{
    auto t = std::make_shared<Task>();
    t->setUuid(createUUID());
    t->setTitle(title);
    t->setAttribute(attribute);
    t->setStartAt(start);
    t->setEndAt(due);
    return t;
}

qint64 rowCount(const QString &table)
{
    return SQLiteManager::countWithSql(QStringLiteral("select count(*) from ") + table);
}

// Opens a user's store file on its own and counts rows of a table.
qint64 rowsInStoreOf(const QString &userId, const QString &table)
{
    const QString path = QDir(userFolder(userId)).filePath(QStringLiteral("Quorva.sqlite"));
    if (!QFile::exists(path))
        return -1;
    const QString before = SQLiteManager::sharedInstance().databaseFilepath();
    SQLiteManager::sharedInstance().setDatabaseFilepath(path);
    const qint64 n = rowCount(table);
    SQLiteManager::sharedInstance().setDatabaseFilepath(before);
    return n;
}

} // namespace

class tst_AppDelegate : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeShellSync> m_sync;
    std::unique_ptr<RecordingWindows> m_windows;
    std::unique_ptr<AppDelegate> m_app;

    // A user signed in through the hand-over, main window shown, no pass running.
    // Signs user1 in and starts a pass, by the user or in the background, the timer stopped.
    void startPass(bool userStarted)
    {
        signIn(QStringLiteral("user1"));
        m_app->stopConventionalSyncTimer();
        if (userStarted)
            m_app->sync();
        else
            m_app->syncData();
    }

    void signIn(const QString &userId)
    {
        acceptAccount(userId);
        QVERIFY(handOverFirstHalf(*m_app));
        m_app->afterLogin();
        QVERIFY(m_app->isSignedIn());
        if (m_sync->running)
            m_sync->finish(200);
        m_sync->calls.clear();
        m_windows->calls.clear();
        m_windows->alerts.clear();
    }

    // The inactive project Garden, stored with its task of today, Water the roses.
    static ProjectPtr inactiveProjectWithTaskOfToday()
    {
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        auto project = std::make_shared<Project>();
        project->setUuid(createUUID());
        project->setTitle(QStringLiteral("Garden"));
        project->setStatus(QVProjectStatusInactive);
        TaskPtr today = task(QStringLiteral("Water the roses"), 3, QVDate::today(), {});
        today->setProjectId(project->uuid());
        return db && db->dbProject().save(project, false) && db->dbTask().save(today) ? project : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(InitQuorvaLog() || QFile::exists(QuorvaTest::logFilePath()));
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 12, 14, 10, 0)));
    }
    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        resetWorld();
        UnInitQuorvaLog();
    }
    void init()
    {
        resetWorld();
        m_sync = std::make_unique<FakeShellSync>();
        m_windows = std::make_unique<RecordingWindows>();
        m_app = std::make_unique<AppDelegate>(*m_sync, *m_windows);
        m_app->setFirstSyncDelay(0);
    }
    void cleanup()
    {
        m_app.reset();
        m_windows.reset();
        m_sync.reset();
    }

    // ---- Launch ----

    void launch_data()
    {
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("blockFolder");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no stored user") << QString() << false << false << QStringList{QStringLiteral("login ")} << QString();
        QTest::newRow("signed in") << QStringLiteral("user1") << true << false << QStringList{QStringLiteral("main")}
                                   << QString();
        // Signing out forgets the user; a user still named without a password in the keyring is
        // one whose keyring (a locked one answers so) would not give it back: the e-mail is kept.
        QTest::newRow("password not in the keyring") << QStringLiteral("user1") << false << false
                                                     << QStringList{QStringLiteral("login user1@example.org")} << QString();
        QTest::newRow("folder cannot be made") << QStringLiteral("user1") << true << true << QStringList{}
                                               << QStringLiteral("QVLogProcessError(bRetCode)");
        QTest::newRow("unsafe id") << QStringLiteral("../user1") << true << false << QStringList{QStringLiteral("login ")}
                                   << QStringLiteral("unsafe last login user id");
    }

    // A user signed in before whose password the keyring will not give back: the login window with
    // the account's e-mail, and the reason said in the window and on the terminal.
    void launchWithAnUnreadablePassword_data()
    {
        QTest::addColumn<bool>("noStore");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("logged");
        QTest::newRow("keyring locked") << false << "alert_msg_keychain_locked" << "is locked or has no default collection";
        QTest::newRow("no keyring") << true << "alert_msg_keychain_missing" << "no keyring (Secret Service) runs";
    }
    void launchWithAnUnreadablePassword()
    {
        QFETCH(bool, noStore);
        QFETCH(QString, alert);
        QFETCH(QString, logged);
        acceptAccount(QStringLiteral("user1"));
        QVERIFY(m_app->setWorkingDirectory(QStringLiteral("user1")));
        QVERIFY(QVUserAccount::currentAccount().save());
        QVERIFY(QVUserAccount::updateLastLoginUser());
        QVDatabase::replaceCurrent(nullptr);
        QVUserAccount::resetCurrentAccount();
        QDir::setCurrent(QuorvaTest::homeDirectory());
        if (noStore) {
            QVKeychain::setInstance(std::make_unique<QVKeychainUnavailable>(QStringLiteral("no Secret Service")));
        } else {
            auto locked = std::make_unique<QVKeychainMemory>();
            locked->setFailure(QStringLiteral("Cannot get secret of a locked object"));
            QVKeychain::setInstance(std::move(locked));
        }
        QuorvaTest::LogMark mark;
        m_app->applicationDidFinishLaunching();
        // The account is known: its e-mail is filled in for the new sign-in.
        QCOMPARE(m_windows->windowCalls(), QStringList{QStringLiteral("login user1@example.org")});
        QCOMPARE(m_windows->alerts, QStringList{QVLocalizedString(alert)});
        QVERIFY2(mark.newText().contains(logged), qPrintable(mark.newText()));
        QVERIFY(!m_app->isSignedIn());
    }
    void launch()
    {
        QFETCH(QString, storedId);
        QFETCH(bool, password);
        QFETCH(bool, blockFolder);
        QFETCH(QStringList, windows);
        QFETCH(QString, logged);
        if (!storedId.isEmpty()) {
            // A user who signed in before: account saved in the folder, last user remembered.
            const QString safeId = QStringLiteral("user1");
            acceptAccount(safeId);
            QVERIFY(m_app->setWorkingDirectory(safeId));
            QVERIFY(QVUserAccount::currentAccount().save());
            QVERIFY(QVUserAccount::updateLastLoginUser());
            QVUserDefaults::standardUserDefaults().setObject(storedId, QVKeyLastLoginID);
            if (!password)
                QVUserAccount::keychainDeleteAccount(QVUserAccount::currentAccount().email());
            QVDatabase::replaceCurrent(nullptr);
            QVUserAccount::resetCurrentAccount();
            QDir::setCurrent(QuorvaTest::homeDirectory());
            if (blockFolder) {
                QVERIFY(QDir(userFolder(safeId)).removeRecursively());
                QFile blocker(userFolder(safeId));
                QVERIFY(blocker.open(QIODevice::WriteOnly));
            }
        }
        QuorvaTest::LogMark mark;
        m_app->applicationDidFinishLaunching();
        QCOMPARE(m_windows->windowCalls(), windows);
        if (!logged.isEmpty())
            QVERIFY2(mark.newText().contains(logged), qPrintable(mark.newText()));
        const bool signedIn = windows == QStringList{QStringLiteral("main")};
        QCOMPARE(m_app->isSyncTimerActive(), signedIn);
        // The first sync follows the launch from the event loop, with the spinner turning.
        QTRY_COMPARE(m_sync->starts(), signedIn ? 1 : 0);
        QCOMPARE(m_windows->spinning, signedIn);
    }

    void reopenShowsTheSignedInWindow()
    {
        m_app->applicationShouldHandleReopen();
        QCOMPARE(m_windows->windowCalls(), QStringList{QStringLiteral("login ")});
        m_app->applicationShouldHandleReopen();   // visible already: not refilled
        QCOMPARE(m_windows->windowCalls().size(), 1);
        signIn(QStringLiteral("user1"));
        m_app->applicationShouldHandleReopen();
        QCOMPARE(m_windows->windowCalls(), QStringList{QStringLiteral("main")});
    }

    // Becoming active keeps the edit windows above the others; with nothing of the program
    // visible it brings the main window back, or the login window while nobody is signed in.
    // Resigning lets the edit windows go back among the others and clears the main window's focus.
    void activation_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QStringList>("calls");
        const QString above = QStringLiteral("edit windows above");
        QTest::newRow("a window shows, signed in") << true << true << QStringList{above};
        QTest::newRow("a window shows, signed out") << false << true << QStringList{above};
        QTest::newRow("nothing shows, signed in") << true << false << QStringList{above, QStringLiteral("main")};
        QTest::newRow("nothing shows, signed out") << false << false << QStringList{above, QStringLiteral("login ")};
    }
    void activation()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, visible);
        QFETCH(QStringList, calls);
        if (signedIn)
            signIn(QStringLiteral("user1"));
        m_windows->anyVisible = visible;
        m_app->applicationWillBecomeActive();
        QCOMPARE(m_windows->windowCalls(), calls);
        m_windows->calls.clear();
        m_app->applicationWillResignActive();
        QCOMPARE(m_windows->windowCalls(), (QStringList{QStringLiteral("edit windows normal"), QStringLiteral("clear focus")}));
    }

    // ---- Sign-in ----

    void returningUserSyncsInsteadOfDownloading()
    {
        m_sync->everDownloaded = true;
        acceptAccount(QStringLiteral("user1"));
        QVERIFY(handOverFirstHalf(*m_app));
        QCOMPARE(m_sync->calls, QStringList{QStringLiteral("start")});
        QCOMPARE(QVUserAccount::lastLoginUserId(), QStringLiteral("user1"));
        m_sync->finish(500);
        QCOMPARE(m_windows->alerts, QStringList{QVLocalizedString("sync_failed")});   // user-started
    }

    // The first download fills the store off the main thread: until it ends nothing counts as
    // signed in, so a reopen or a quick add finds the login window and no write reaches the store.
    void notSignedInWhileTheFirstDownloadRuns()
    {
        acceptAccount(QStringLiteral("user1"));
        m_windows->presentLoginWindow(QString());
        m_windows->calls.clear();
        QEventLoop loop;
        bool signedIn = false;
        m_app->onLoginSuccess([&](bool ok, int) {
            signedIn = ok;
            loop.quit();
        });
        QCOMPARE(m_sync->calls, QStringList{QStringLiteral("download")});
        QVERIFY(!m_app->isSignedIn());
        m_app->applicationShouldHandleReopen();   // the login window stays; no main window
        QCOMPARE(m_windows->windowCalls(), QStringList());
        QVERIFY(m_windows->loginOpen);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();   // the fake download ends at the loop's next turn
        QVERIFY(signedIn);
        QVERIFY(m_app->isSignedIn());
    }

    void afterLoginShowsMainWindowAndQueuesTheAvatar()
    {
        acceptAccount(QStringLiteral("user1"));
        m_windows->presentLoginWindow(QString());
        QVERIFY(handOverFirstHalf(*m_app));
        QCOMPARE(m_sync->calls, QStringList{QStringLiteral("download")});
        m_app->afterLogin();
        QVERIFY(!m_windows->loginOpen);
        QVERIFY(m_windows->mainOpen);
        QCOMPARE(m_sync->starts(), 1);
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ZOperationLogs where zoptype=800 and "
                                                            "zitemtype=300 and zitemid=?"),
                                             {QStringLiteral("user1")}),
                 1);
    }

    // A failed hand-over wipes only what its own attempt made.
    void failedSignInWipe_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("store");
        for (const char *failure : {"folder", "save", "download"})
            for (const char *store : {"fresh", "pending operations", "other user"}) {
                if (QByteArray(failure) == "folder" && QByteArray(store) == "pending operations")
                    continue;   // a folder that holds a store can be entered
                QTest::addRow("%s, %s", failure, store) << QString::fromLatin1(failure) << QString::fromLatin1(store);
            }
    }
    void failedSignInWipe()
    {
        QFETCH(QString, failure);
        QFETCH(QString, store);
        const QString other = QStringLiteral("user0");
        const QString user = QStringLiteral("user1");
        if (store == QLatin1String("other user")) {
            signIn(other);
            QVERIFY(QVDatabase::current()->dbTask().save(task(QStringLiteral("kept"), 2, {}, {})));
        }
        if (store == QLatin1String("pending operations")) {
            // This user's store from an earlier session, with a change still to upload.
            QVERIFY(m_app->setWorkingDirectory(user));
            QVERIFY(QVDatabase::current()->dbTask().save(task(QStringLiteral("pending"), 2, {}, {})));
            QVOperation op;
            op.setOpType(1);
            op.setItemType(50);
            op.setUuid(QStringLiteral("t-1"));
            QVERIFY(QVOperation::appendOpLog(op, false));
            QVDatabase::replaceCurrent(nullptr);
            QDir::setCurrent(QuorvaTest::homeDirectory());
        }
        const qint64 otherTasks = rowsInStoreOf(other, QStringLiteral("ZTask"));
        acceptAccount(user);
        if (failure == QLatin1String("folder")) {
            QFile blocker(userFolder(user));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (failure == QLatin1String("save")) {
            QVERIFY(QDir().mkpath(QDir(userFolder(user)).filePath(QStringLiteral("account.xml"))));
        } else {
            m_sync->downloadStatus = 500;
        }
        QuorvaTest::LogMark mark;
        int status = 0;
        QVERIFY(!handOverFirstHalf(*m_app, &status));
        QVERIFY2(mark.newText().contains(QLatin1String("QVLogProcessError(bRetCode)")), qPrintable(mark.newText()));
        QCOMPARE(status, failure == QLatin1String("download") ? 500 : 200);
        // Nobody is signed in, no store is open and the attempt's password is gone.
        QVERIFY(!m_app->isSignedIn());
        QVERIFY(!QVDatabase::current());
        QVERIFY(QVUserAccount::lastLoginUserId().isEmpty());
        QVERIFY(QVUserAccount::keychainGetPassword(user + QStringLiteral("@example.org")).isEmpty());
        // Another user's data and this user's pending changes survive.
        QCOMPARE(rowsInStoreOf(other, QStringLiteral("ZTask")), otherTasks);
        if (store == QLatin1String("other user"))
            QCOMPARE(otherTasks, 1);
        if (store == QLatin1String("pending operations")) {
            QCOMPARE(rowsInStoreOf(user, QStringLiteral("ZOperationLogs")), 1);
            QCOMPARE(rowsInStoreOf(user, QStringLiteral("ZTask")), 1);
        }
    }

    // ---- Reminders ----

    // Reminders are planned while signed in only; sign-out drops the plans and takes down the
    // notices on screen (panels here: the test has no session bus).
    void remindersFollowTheSignedInState()
    {
        auto task = std::make_shared<Task>();
        task->setUuid(createUUID());
        task->setTitle(QStringLiteral("Call back"));
        auto reminder = Reminder::initWithDefault();
        reminder->setUuid(createUUID());
        reminder->setMode(Reminder::ModePopup);
        reminder->setTime(QVDate::now().addingSeconds(3600));
        task->setReminders({reminder});
        m_app->scheduleSingleTaskReminders(task);
        QVERIFY(m_app->remindersManager().scheduledNotifications().isEmpty());

        signIn(QStringLiteral("user1"));
        QVERIFY(m_app->remindersManager().isRunning());
        m_app->scheduleSingleTaskReminders(task);
        QCOMPARE(m_app->remindersManager().scheduledNotifications().size(), 1);
        m_app->raiseNotificationImmediately(QStringLiteral("Notice"), QStringLiteral("Text"));
        QCOMPARE(m_app->reminderDelivery().panels().panels().size(), 1);

        m_app->logoutUser(true);
        QVERIFY(!m_app->remindersManager().isRunning());
        QVERIFY(m_app->remindersManager().scheduledNotifications().isEmpty());
        QVERIFY(m_app->reminderDelivery().panels().panels().isEmpty());
    }

    // ---- Timed prompts and the tray item ----

    // The signed-in state schedules the plan prompt, noon and midnight; a forced sign-out (401)
    // removes them and takes the tray popup down.
    void promptsAndTrayFollowTheSignedInState()
    {
        KWNotificationCenter &center = KWNotificationCenter::sharedInstance();
        center.removeAllScheduledNotifications();
        m_app->initStatusItem();
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setRemindDailyPlan(true);
        account.setDailyPlanningTimes(QStringList(7, QStringLiteral("18:00")));
        signIn(QStringLiteral("user1"));
        QMap<qint32, double> scheduled;
        for (const KWNotificationPtr &n : center.scheduledNotifications())
            scheduled.insert(n->notificationType(), n->deliveryDate().timeIntervalSince1970());
        QCOMPARE(scheduled,
                 (QMap<qint32, double>{{KWNotification::TypeDailyPlanPrompt, QuorvaTest::localSeconds(2026, 12, 14, 18, 0)},
                                       {KWNotification::TypeNoonRefresh, QuorvaTest::localSeconds(2026, 12, 14, 12, 0)},
                                       {KWNotification::TypeMidnightRefresh, QuorvaTest::localSeconds(2026, 12, 15)}}));

        QVStatusItem *item = m_app->statusItem();
        QVERIFY(item);
        item->showStatusItemPopupWindow();
        QVERIFY(item->isShowStatusItemWindow());
        QPointer<QVStatusItemPopup> popup = item->popup();
        QVERIFY(popup && popup->isVisible());

        m_app->sync();
        m_sync->finish(401);
        QVERIFY(!m_app->isSignedIn());
        QVERIFY(center.scheduledNotifications().isEmpty());
        QTRY_VERIFY(!popup);
        QVERIFY(!item->isShowStatusItemWindow());
        // Signed out, a click opens nothing.
        item->showStatusItemPopupWindow();
        QVERIFY(!item->popup());
    }

    // ---- A new day ----

    // A daily task stored yesterday morning: each road by which a new day reaches the signed-in
    // program makes its occurrences of today and tomorrow, once, and the windows follow them.
    void newDayMakesTheOccurrences_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("the program becomes active") << "active";
        QTest::newRow("the midnight refresh") << "midnight";
        QTest::newRow("the sync timer's check after a wake") << "timer";
    }
    void newDayMakesTheOccurrences()
    {
        QFETCH(QString, road);
        signIn(QStringLiteral("user1"));
        m_app->stopConventionalSyncTimer();
        auto repeater = std::make_shared<LegacyRepeater>();
        repeater->setMode(QStringLiteral("daily"));
        repeater->setCycle(1);
        TaskPtr series = task(QStringLiteral("Stretch"), QVTaskAttributePlan,
                              QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 12, 13, 9, 0)), {});
        series->setLegacyRepeater(repeater);
        QVERIFY(QVDatabase::current()->dbTask().save(series));
        const auto occurrences = [] {
            return SQLiteManager::countWithSql(QStringLiteral("select count(*) from ztask where length(zrepeatno) > 0"));
        };
        QCOMPARE(occurrences(), qint64(0));

        const auto clockBack = qScopeGuard([] {
            QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 12, 14, 10, 0)));
        });
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 12, 16, 7, 0)));
        const auto newDay = [&] {
            if (road == QLatin1String("active")) {
                m_app->applicationDidBecomeActive();
            } else if (road == QLatin1String("midnight")) {
                m_app->scheduledPrompts().notificationCenterDeliverNotification(
                    &KWNotificationCenter::sharedInstance(),
                    std::make_shared<KWNotification>(KWNotification::TypeMidnightRefresh, QVDate::now()));
            } else {
                m_app->checkConventionalSync();
            }
        };
        newDay();
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ztask where zrepeatno in ('20261216', '20261217')")),
                 qint64(2));
        QCOMPARE(occurrences(), qint64(2));
        QVERIFY(m_windows->calls.contains(QStringLiteral("synced 200")));
        m_windows->calls.clear();
        newDay();
        QCOMPARE(occurrences(), qint64(2));
        QVERIFY(!m_windows->calls.contains(QStringLiteral("synced 200")));
    }

    // ---- Sign-out ----

    void signOutTwiceAndALateResult()
    {
        signIn(QStringLiteral("user1"));
        m_app->sync();
        QVERIFY(m_sync->running);
        QVDockBadge::publish(QStringLiteral("3"));
        m_app->logoutUser(true);
        m_app->logoutUser(true);
        QCOMPARE(m_windows->windowCalls(),
                 (QStringList{QStringLiteral("close main"), QStringLiteral("login user1@example.org")}));
        QCOMPARE(m_sync->calls.count(QStringLiteral("stop")), 1);
        QVERIFY(!m_app->isSignedIn());
        QVERIFY(!QVDatabase::current());
        QVERIFY(!m_app->isSyncTimerActive());
        QCOMPARE(QVDockBadge::lastLabel(), QString());
        // The pass asked to stop ends later: its result belongs to the ended session.
        QuorvaTest::LogMark mark;
        m_sync->finish(200);
        QVERIFY(mark.newText().contains(QLatin1String("Dropped the result")));
        QVERIFY(!m_app->isSyncTimerActive());
        QCOMPARE(QVDockBadge::lastLabel(), QString());
        QVERIFY(m_windows->alerts.isEmpty());
    }

    // Sign-out saves the open preferences for the user who leaves, into that user's store, and
    // closes them before the store goes; nothing is left scheduled after.
    void signOutSavesThePreferencesFirst()
    {
        signIn(QStringLiteral("user1"));
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindow();
        preferences->generalViewController()->hourPopup(QVPreferenceGeneralViewController::WorkingFrom)->setCurrentIndex(20);
        const qint64 queued = rowCount(QStringLiteral("ZOperationLogs"));
        QPointer<QWidget> window = preferences->window();
        m_app->logoutUser(false);
        QVERIFY(!PreferenceController::existing());
        QVERIFY(window.isNull());
        QCOMPARE(rowsInStoreOf(QStringLiteral("user1"), QStringLiteral("ZOperationLogs")), queued + 1);
        QVERIFY(KWNotificationCenter::sharedInstance().scheduledNotifications().isEmpty());
        QCOMPARE(m_windows->windowCalls().last(), QStringLiteral("login "));
    }

    // An account edit saved before sign-out waits in the user's store as a queued update; signing
    // in again brings the service's copy, which is taken whole except for the fields the update
    // changed, whatever its stamp; of those, one that another computer changed too keeps the
    // service's value. An update queued by an older version names no fields: its edits stay over
    // the copy unless the copy changed after them.
    void accountEditQueuedAtSignOutOutlivesTheNextSignIn_data()
    {
        QTest::addColumn<QString>("queued");   // "", "fields", "older version"
        QTest::addColumn<qint64>("serviceChangedLaterBy");
        QTest::addColumn<QString>("serviceNickname");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<qint64>("timeFormat");
        QTest::addColumn<QString>("workingStart");
        QTest::newRow("queued, service copy as old")
            << "fields" << qint64(0) << "root" << "Quinn" << qint64(12) << "09:00";
        QTest::newRow("queued, working hours changed later elsewhere")
            << "fields" << qint64(3600) << "root" << "Quinn" << qint64(12) << "08:00";
        QTest::newRow("queued, nickname changed elsewhere too")
            << "fields" << qint64(3600) << "Robin" << "Robin" << qint64(12) << "08:00";
        QTest::newRow("queued by an older version, service copy as old")
            << "older version" << qint64(0) << "root" << "Quinn" << qint64(12) << "09:00";
        QTest::newRow("queued by an older version, service copy changed later")
            << "older version" << qint64(3600) << "root" << "root" << qint64(24) << "08:00";
        QTest::newRow("nothing queued") << "" << qint64(0) << "root" << "root" << qint64(24) << "09:00";
    }
    void accountEditQueuedAtSignOutOutlivesTheNextSignIn()
    {
        QFETCH(QString, queued);
        QFETCH(qint64, serviceChangedLaterBy);
        QFETCH(QString, serviceNickname);
        QFETCH(QString, nickname);
        QFETCH(qint64, timeFormat);
        QFETCH(QString, workingStart);
        const QVDate synced = QVDate::fromTimeIntervalSince1970(1760000000);
        signIn(QStringLiteral("user1"));
        // The account as the service gave it.
        QVUserAccount &before = QVUserAccount::currentAccount();
        nlohmann::json served = before.toPropertyListDictionary();
        served["nickname"] = "root";
        served["time_format"] = 24;
        served["working_start_time"] = "09:00";
        served["updated"] = std::int64_t(synced.timeIntervalSince1970() * 1000);
        QVERIFY(before.updateWithDictionary(served));
        before.setNickname(QStringLiteral("Quinn"));
        before.setTimeFormat(12);
        QVERIFY(before.save());
        if (queued == QLatin1String("fields"))
            QVERIFY(QVOperation::appendOpOfUpdateAccount());
        else if (queued == QLatin1String("older version"))
            QVERIFY(QVOperation::appendOpLog(QVOperation(OpTypeUpdate, ItemTypeAccount, before.email())));
        m_app->logoutUser(false);

        // The service's copy, as the sign-in's answer fills the account: another computer may have
        // changed the working hours or the nickname meanwhile.
        acceptAccount(QStringLiteral("user1"));
        QVUserAccount &account = QVUserAccount::currentAccount();
        served = account.toPropertyListDictionary();
        served["nickname"] = serviceNickname.toStdString();
        served["time_format"] = 24;
        served["working_start_time"] = serviceChangedLaterBy > 0 ? "08:00" : "09:00";
        served["usn"] = 7;
        served["updated"] = std::int64_t((synced.timeIntervalSince1970() + double(serviceChangedLaterBy)) * 1000);
        QVERIFY(account.updateWithDictionary(served));
        QVERIFY(handOverFirstHalf(*m_app));
        QCOMPARE(QVUserAccount::currentAccount().nickname(), nickname);
        QCOMPARE(QVUserAccount::currentAccount().timeFormat(), timeFormat);
        QCOMPARE(QVUserAccount::currentAccount().workingStartTime(), workingStart);
        QCOMPARE(QVUserAccount::currentAccount().serialNo(), quint64(7));   // the service's number
        QVPropertyList::sharedInstanceReset();   // the account file as a later start reads it
        QVUserAccount stored;
        QVERIFY(stored.load());
        QCOMPARE(stored.nickname(), nickname);
        QCOMPARE(stored.workingStartTime(), workingStart);
    }

    void signOutFromPreferencesResetsTheRegion()
    {
        signIn(QStringLiteral("user1"));
        QVServerRegion::setServerName(QStringLiteral("mainlandchina_server"));
        m_app->logoutUser(false);
        QCOMPARE(QVServerRegion::serverName(), QStringLiteral("international_server"));
        QCOMPARE(m_windows->windowCalls().last(), QStringLiteral("login "));
    }

    // A sync queued as the user signs out (an edit saved on the way out) may start while the
    // keyring deletes the password: the account is signed out by then and asks the keyring for
    // nothing, so the terminal shows no error for the password that sign-out itself removed.
    void signOutAsksTheKeyringNothingMore()
    {
        QVKeychain::setInstance(std::make_unique<EventLoopKeychain>());
        signIn(QStringLiteral("user1"));
        QMetaObject::invokeMethod(m_app.get(), &AppDelegate::syncData, Qt::QueuedConnection);
        QuorvaTest::LogMark mark;
        m_app->logoutUser(false);
        QCoreApplication::processEvents();
        QVERIFY2(!mark.newText().contains(QLatin1String("keychainGetPassword")), qPrintable(mark.newText()));
        QCOMPARE(m_sync->starts(), 0);
        QVERIFY(!m_app->isSignedIn());
    }

    void appendWithoutSignedInUserShowsLogin()
    {
        // The kept quick-add window of a signed-out user appends nothing anywhere: the store is
        // closed, and the sync request brings the login window.
        signIn(QStringLiteral("user1"));
        m_app->logoutUser(true);
        m_windows->loginOpen = false;
        m_windows->calls.clear();
        m_app->syncData();
        QCOMPARE(m_windows->windowCalls(), QStringList{QStringLiteral("login user1@example.org")});
        QCOMPARE(m_sync->starts(), 0);
    }

    // ---- Sync scheduling ----

    void appendsDuringASyncStartOnePass()
    {
        signIn(QStringLiteral("user1"));
        QVOperation op;
        op.setOpType(1);
        op.setItemType(50);
        op.setUuid(QStringLiteral("a"));
        QVERIFY(QVOperation::appendOpLog(op));
        op.setUuid(QStringLiteral("b"));
        QVERIFY(QVOperation::appendOpLog(op));
        // Not inside the edit that appended (its signed-in check may run an event loop of its
        // own): from the event loop, once for both.
        QCOMPARE(m_sync->starts(), 0);
        QTRY_COMPARE(m_sync->starts(), 1);
        // The periodic check while the pass runs does nothing; once it ended, it starts one.
        m_app->checkConventionalSync();
        QCoreApplication::processEvents();
        QCOMPARE(m_sync->starts(), 1);
        m_sync->finish(200);
        m_app->checkConventionalSync();
        QCOMPARE(m_sync->starts(), 1);   // queued, not run inside the timer's call
        QTRY_COMPARE(m_sync->starts(), 2);
        QCOMPARE(m_app->syncTimerInterval(), 180 * 1000);
    }

    // The account's settings changed (a sync brought them, or the preferences): the windows follow
    // from the event loop, not inside the change, once for a burst of notices.
    void accountSettingsFollowedOnceFromTheEventLoop()
    {
        signIn(QStringLiteral("user1"));
        m_windows->calls.clear();
        QVUserAccount::announceSettingsChanged();
        QVUserAccount::announceSettingsChanged();
        QCOMPARE(m_windows->calls, QStringList());
        QTRY_COMPARE(m_windows->calls, QStringList{QStringLiteral("account settings")});
        QCoreApplication::processEvents();
        QCOMPARE(m_windows->calls, QStringList{QStringLiteral("account settings")});
    }

    void userRequestDuringABackgroundSyncShowsItsFailure()
    {
        signIn(QStringLiteral("user1"));
        m_app->syncData();
        m_app->sync();   // Command+R while the background pass runs
        QCOMPARE(m_sync->starts(), 1);
        m_sync->finish(0);
        QCOMPARE(m_windows->alerts, QStringList{QVLocalizedString("network_timeout")});
    }

    // A sync the user asked for that got no reply says why; a refused connection to a loopback
    // host is a local service that is not running.
    void unansweredSyncSaysWhy_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("apiHost");
        QTest::addColumn<QString>("alert");
        const QString network = QStringLiteral("api.example.org");
        QTest::newRow("time-out") << int(QVNoReply::TimedOut) << network << QVLocalizedString("network_timeout");
        QTest::newRow("refused") << int(QVNoReply::ConnectionRefused) << network
                                 << QVLocalizedString("sync_failed_connection_refused");
        QTest::newRow("refused, loopback address")
            << int(QVNoReply::ConnectionRefused) << QStringLiteral("127.0.0.1:4431")
            << QVLocalizedString("sync_failed_local_service_not_running_formatter").replace(QStringLiteral("%@"), QStringLiteral("127.0.0.1:4431"));
        QTest::newRow("refused, localhost")
            << int(QVNoReply::ConnectionRefused) << QStringLiteral("localhost:4431")
            << QVLocalizedString("sync_failed_local_service_not_running_formatter").replace(QStringLiteral("%@"), QStringLiteral("localhost:4431"));
        QTest::newRow("time-out, loopback address") << int(QVNoReply::TimedOut) << QStringLiteral("127.0.0.1:4431")
                                                     << QVLocalizedString("network_timeout");
        QTest::newRow("certificate") << int(QVNoReply::CertificateRefused) << network
                                     << QVLocalizedString("sync_failed_certificate_refused");
        QTest::newRow("other network failure") << int(QVNoReply::NetworkFailure) << network
                                               << QVLocalizedString("sync_failed_connection_error");
        QTest::newRow("reply too large") << int(QVNoReply::TooLarge) << network << QVLocalizedString("sync_failed");
    }
    void unansweredSyncSaysWhy()
    {
        QFETCH(int, reason);
        QFETCH(QString, apiHost);
        QFETCH(QString, alert);
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        const QVariant kept = defaults.objectForKey(QVKeyAPIHostInternational);
        defaults.setObject(apiHost, QVKeyAPIHostInternational);
        signIn(QStringLiteral("user1"));
        m_app->stopConventionalSyncTimer();
        m_app->sync();
        QuorvaTest::LogMark mark;
        m_sync->finish(0, false, false, QVNoReply(reason));
        const bool local = alert.contains(apiHost);
        QCOMPARE(mark.newText().contains(QStringLiteral("No local sync service answers at ") + apiHost), local);
        if (kept.isValid())
            defaults.setObject(kept, QVKeyAPIHostInternational);
        else
            defaults.removeObjectForKey(QVKeyAPIHostInternational);
        QCOMPARE(m_windows->alerts, QStringList{alert});
    }

    // A pass refused for a limit with a time to wait says so, and when it tries again, and the
    // next pass starts then; without a time it is a failure like another.
    void refusedSyncSaysWhenItTriesAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("retryAfter");
        QTest::addColumn<bool>("userStarted");
        QTest::newRow("429, user") << 429 << 1 << true;
        QTest::newRow("429, background") << 429 << 1 << false;
        QTest::newRow("503, user") << 503 << 1 << true;
        QTest::newRow("429 without a time") << 429 << 0 << true;
    }
    void refusedSyncSaysWhenItTriesAgain()
    {
        QFETCH(int, status);
        QFETCH(int, retryAfter);
        QFETCH(bool, userStarted);
        startPass(userStarted);
        const QDateTime before = QDateTime::currentDateTime();
        m_sync->finish(status, false, false, QVNoReply::None, retryAfter);
        const QDateTime after = QDateTime::currentDateTime();
        if (retryAfter == 0) {
            QCOMPARE(m_windows->alerts, QStringList{QVLocalizedString("sync_failed")});
            QVERIFY(!m_app->isRetryScheduled());
            return;
        }
        if (userStarted) {
            QCOMPARE(m_windows->alerts.size(), 1);
            const QString alert = m_windows->alerts.first();
            QVERIFY2(alert == AppDelegate::refusalMessage(status, before.addSecs(retryAfter))
                         || alert == AppDelegate::refusalMessage(status, after.addSecs(retryAfter)),
                     qPrintable(alert));
        } else {
            QVERIFY(m_windows->alerts.isEmpty());
        }
        QVERIFY(m_app->isRetryScheduled());
        QCOMPARE(m_app->retryInterval(), retryAfter * 1000);
        QTRY_COMPARE(m_sync->starts(), 2);
    }

    // Each refusal names its reason and the time of the next try.
    void refusalMessageNamesTheTime_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        QTest::newRow("429") << 429 << QStringLiteral("sync_refused_too_many_attempts_formatter");
        QTest::newRow("503") << 503 << QStringLiteral("sync_refused_busy_formatter");
    }
    void refusalMessageNamesTheTime()
    {
        QFETCH(int, status);
        QFETCH(QString, key);
        const QDateTime again(QDate(2026, 3, 4), QTime(14, 5, 9));
        QCOMPARE(AppDelegate::refusalMessage(status, again),
                 QVLocalizedString(key.toLatin1().constData()).replace(QStringLiteral("%@"), QStringLiteral("14:05:09")));
    }

    // While the service cannot be reached, passes log one line when it goes and one when it
    // answers again, however many passes run meanwhile.
    void unreachableServiceIsLoggedOnceEachWay()
    {
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        const QVariant kept = defaults.objectForKey(QVKeyAPIHostInternational);
        defaults.setObject(QStringLiteral("localhost:4431"), QVKeyAPIHostInternational);
        const auto restore = qScopeGuard([&] {
            if (kept.isValid())
                defaults.setObject(kept, QVKeyAPIHostInternational);
            else
                defaults.removeObjectForKey(QVKeyAPIHostInternational);
        });
        signIn(QStringLiteral("user1"));
        m_app->stopConventionalSyncTimer();
        QuorvaTest::LogMark mark;
        for (int pass = 0; pass < 4; ++pass) {
            m_app->syncData();
            m_sync->finish(0, false, false, QVNoReply::ConnectionRefused);
        }
        m_app->syncData();
        m_sync->finish(200);
        m_app->syncData();
        m_sync->finish(200);
        const QStringList lines = mark.newLines();
        QCOMPARE(lines.filter(QStringLiteral("No local sync service answers at localhost:4431")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("Sync Failed")).size(), 0);
        QCOMPARE(lines.filter(QStringLiteral("answers again")).size(), 1);
    }

    void syncOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("userStarted");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("logged");
        QTest::newRow("200") << 200 << true << QString() << false << QStringLiteral("Sync Done!");
        QTest::newRow("0, user") << 0 << true << QStringLiteral("network_timeout") << false << QStringLiteral("Sync Failed:0");
        QTest::newRow("0, background") << 0 << false << QString() << false << QStringLiteral("Sync Failed:0");
        QTest::newRow("500, user") << 500 << true << QStringLiteral("sync_failed") << false << QStringLiteral("Sync Failed:500");
        QTest::newRow("500, background") << 500 << false << QString() << false << QStringLiteral("Sync Failed:500");
        QTest::newRow("401") << 401 << false << QString() << true << QStringLiteral("Sync Failed:401");
        QTest::newRow("426") << 426 << false << QStringLiteral("deprecated_version") << false
                             << QStringLiteral("Sync Failed:426");
    }
    void syncOutcome()
    {
        QFETCH(int, status);
        QFETCH(bool, userStarted);
        QFETCH(QString, alert);
        QFETCH(bool, signedOut);
        QFETCH(QString, logged);
        startPass(userStarted);
        QCOMPARE(m_windows->spinning, userStarted);
        QuorvaTest::LogMark mark;
        m_sync->finish(status);
        QVERIFY(!m_windows->spinning);
        QCOMPARE(m_windows->alerts, alert.isEmpty() ? QStringList{} : QStringList{QVLocalizedString(alert)});
        QVERIFY2(mark.newText().contains(logged), qPrintable(mark.newText()));
        QCOMPARE(m_windows->calls.first(), QStringLiteral("synced %1").arg(status));
        QCOMPARE(!m_app->isSignedIn(), signedOut);
        if (signedOut)
            QCOMPARE(m_windows->windowCalls().last(), QStringLiteral("login user1@example.org"));
        QCOMPARE(m_app->isSyncTimerActive(), status == 200);
        QVERIFY(!m_app->isUserSync());
    }

    void redirectSwitchesRegionOncePerTrigger()
    {
        signIn(QStringLiteral("user1"));
        m_app->syncData();
        m_sync->finish(301);
        QCOMPARE(QVServerRegion::serverName(), QStringLiteral("mainlandchina_server"));
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo)->stringForKey(QVKeyServerSelected),
                 QStringLiteral("mainlandchina_server"));
        QCOMPARE(m_sync->starts(), 2);   // at once in the other region
        m_sync->finish(301);             // redirected back: no ping-pong
        QCOMPARE(QVServerRegion::serverName(), QStringLiteral("mainlandchina_server"));
        QCOMPARE(m_sync->starts(), 2);
        m_app->syncData();               // a new trigger may switch again
        m_sync->finish(301);
        QCOMPARE(QVServerRegion::serverName(), QStringLiteral("international_server"));
        QCOMPARE(m_sync->starts(), 4);
    }

    // ---- Project activation ----

    void projectActivationOncePerDay()
    {
        signIn(QStringLiteral("user1"));
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        auto due = std::make_shared<Project>();   // start arrived: activated without a question
        due->setUuid(createUUID());
        due->setTitle(QStringLiteral("Started"));
        due->setStatus(QVProjectStatusInactive);
        due->setStartAt(QVDate::today().addIntervalHour(-24));
        QVERIFY(db->dbProject().save(due, false));
        const ProjectPtr offered = inactiveProjectWithTaskOfToday();   // offered once
        QVERIFY(offered);

        // The sign-in's own sync checked today already; this one brought projects.
        m_app->syncData();
        m_sync->finish(200, false, true);
        QCOMPARE(db->dbProject().findById(due->uuid())->status(), qint32(QVProjectStatusActive));
        QCOMPARE(m_windows->alerts.size(), 1);
        QVERIFY(m_windows->alerts.first().startsWith(QStringLiteral("offer Garden: ")));
        // The offer names the project in its question, and the tasks follow on lines of their own.
        const QString offer = m_windows->alerts.first();
        QVERIFY2(offer.contains(QStringLiteral("\u201cGarden\u201d")), qPrintable(offer));
        QVERIFY2(offer.contains(QStringLiteral("?\n\nWater the roses\n\n")), qPrintable(offer));

        // Set inactive again: a sync that changed nothing does not check again today ...
        const ProjectPtr again = db->dbProject().findById(due->uuid());
        again->setStatus(QVProjectStatusInactive);
        QVERIFY(db->dbProject().save(again, false));
        m_app->syncData();
        m_sync->finish(200);
        QCOMPARE(db->dbProject().findById(due->uuid())->status(), qint32(QVProjectStatusInactive));
        // ... one that changed projects does; the declined offer is not repeated.
        m_app->syncData();
        m_sync->finish(200, false, true);
        QCOMPARE(db->dbProject().findById(due->uuid())->status(), qint32(QVProjectStatusActive));
        QCOMPARE(m_windows->alerts.size(), 1);

        // Accepting the offer activates the project and clears a start that has come.
        offered->setStartAt(QVDate::today());
        m_windows->calls.clear();
        m_app->activateOfferedProject(offered, 1000);
        const ProjectPtr stored = db->dbProject().findById(offered->uuid());
        QCOMPARE(stored->status(), qint32(QVProjectStatusActive));
        QVERIFY(!stored->startAt().isValid());
        // ... and the main window redraws it.
        QCOMPARE(m_windows->calls, QStringList{QStringLiteral("updated ") + offered->uuid()});
    }

    // An activation offer still shown goes, unanswered, once its project is active by another
    // road: the sidebar's menu here (a local change) or another computer (a sync pass); likewise
    // once the project is gone to the Trash. While the project is still inactive it stays.
    void offerGoesOnceItsProjectIsSettled_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("activated from the menu here") << "menu";
        QTest::newRow("activated on another computer") << "sync active";
        QTest::newRow("trashed on another computer") << "sync trashed";
    }

    void offerGoesOnceItsProjectIsSettled()
    {
        QFETCH(QString, road);
        signIn(QStringLiteral("user1"));
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        const ProjectPtr project = inactiveProjectWithTaskOfToday();
        QVERIFY(project);
        m_app->syncData();
        m_sync->finish(200, false, true);
        QCOMPARE(m_windows->offers.size(), 1);
        // A pass that leaves the project inactive leaves the offer.
        m_app->syncData();
        m_sync->finish(200, false, true);
        QCOMPARE(m_windows->offers.size(), 1);
        m_windows->calls.clear();

        if (road == QLatin1String("menu")) {
            QVERIFY(QVBizProject::sharedInstance().activeWithCheck(db->dbProject().findById(project->uuid()), nullptr));
            // Withdrawn once the edit has ended, from the event loop.
            QTRY_VERIFY(m_sync->running);
        } else {
            const ProjectPtr there = db->dbProject().findById(project->uuid());
            if (road == QLatin1String("sync active"))
                there->setStatus(QVProjectStatusActive);
            else if (road == QLatin1String("sync trashed"))
                there->setTrashed(QVDate::now());
            QVERIFY(db->dbProject().save(there, true));
            m_app->syncData();
        }
        m_sync->finish(200, false, road != QLatin1String("menu"));
        QVERIFY2(m_windows->calls.contains(QStringLiteral("withdrawn Garden")), qPrintable(m_windows->calls.join(u'|')));
        QVERIFY(m_windows->offers.isEmpty());
    }

    void offerCutsLongTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("19 characters") << QStringLiteral("abcdefghijklmnopqrs") << QStringLiteral("abcdefghijklmnopqrs");
        QTest::newRow("20 characters") << QStringLiteral("abcdefghijklmnopqrst") << QStringLiteral("abcdefghijklmno...");
        QTest::newRow("short") << QStringLiteral("Call") << QStringLiteral("Call");
    }
    void offerCutsLongTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        Project project;
        project.setTitle(QStringLiteral("P"));
        const QString message = AppDelegate::activationOfferMessage(project, {task(title, 3, {}, {})});
        QVERIFY2(message.endsWith(QLatin1Char('\n') + shown + QStringLiteral("\n\n")) || message.endsWith(shown + QStringLiteral("\n\n")),
                 qPrintable(message));
        QVERIFY(!message.contains(title) || title == shown);
    }

    // ---- Calendar pull ----

    void calendarPull_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("alerts");
        const QString posted = QVLocalizedString("alert_msg_gcal_sync_posted");
        QTest::newRow("no calendar linked") << false << qint64(-1) << QString()
                                            << QStringList{QVLocalizedString("alert_msg_gcal_sync_not_bind")};
        QTest::newRow("pulled") << true << qint64(200) << QStringLiteral("{}") << QStringList{posted};
        QTest::newRow("refused with a code") << true << qint64(412) << QStringLiteral(R"({"error":"E41203"})")
                                             << QStringList{posted, QStringLiteral("calendar 412 E41203")};
        QTest::newRow("no reply") << true << qint64(0) << QString() << QStringList{posted, QStringLiteral("calendar 0 (none)")};
        QTest::newRow("reply not JSON") << true << qint64(500) << QStringLiteral("<html>")
                                        << QStringList{posted, QStringLiteral("calendar 500 (none)")};
        QTest::newRow("error not text") << true << qint64(404) << QStringLiteral(R"({"error":7})")
                                        << QStringList{posted, QStringLiteral("calendar 404 (none)")};
    }
    void calendarPull()
    {
        QFETCH(bool, linked);
        QFETCH(qint64, status);
        QFETCH(QString, reply);
        QFETCH(QStringList, alerts);
        signIn(QStringLiteral("user1"));
        QVUserAccount::currentAccount().setGoogleCalendarId(linked ? QStringLiteral("cal-1") : QString());
        m_app->syncWithGCal();
        QCOMPARE(m_sync->calls, linked ? QStringList{QStringLiteral("calendar")} : QStringList{});
        if (status >= 0)
            m_sync->answerCalendarPull(status, reply);
        QCOMPARE(m_windows->alerts, alerts);
    }

    // ---- Files of the first start ----

    // With a umask that leaves files readable by all, the program's folder, the user's folder, the
    // log and the property-list stores are still the owner's alone.
    void firstStartMakesPrivateFiles()
    {
        UnInitQuorvaLog();
        QVERIFY(QDir(QVStandardPaths::quorvaDirectory()).removeRecursively());
        const mode_t previous = ::umask(022);
        const bool logOpened = InitQuorvaLog();
        QVLogInfo(QStringLiteral("first start"));
        signIn(QStringLiteral("user1"));
        QVERIFY(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)->synchronize());
        ::umask(previous);
        QVERIFY(logOpened);

        const auto modeOf = [](const QString &path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(0);
        };
        QCOMPARE(modeOf(QVStandardPaths::quorvaDirectory()), mode_t(0700));
        QCOMPARE(modeOf(userFolder(QStringLiteral("user1"))), mode_t(0700));
        QCOMPARE(modeOf(QuorvaTest::logFilePath()), mode_t(0600));
        const QDir folder(userFolder(QStringLiteral("user1")));
        const QStringList stores = folder.entryList({QStringLiteral("*.xml")}, QDir::Files);
        QVERIFY2(stores.contains(QStringLiteral("account.xml")), qPrintable(stores.join(u' ')));
        QVERIFY2(stores.size() >= 2, qPrintable(stores.join(u' ')));
        for (const QString &name : stores)
            QVERIFY2(modeOf(folder.filePath(name)) == 0600, qPrintable(name));
    }

    // ---- Change broadcast ----

    // The switchboard exists from start-up on: a column a schema upgrade adds while the store opens,
    // before any window, still has its data asked for again.
    void columnNoticeBeforeAnyWindow()
    {
        signIn(QStringLiteral("user1"));
        const qint64 before = rowCount(QStringLiteral("ZOperationLogs"));
        QVNotificationCenter::defaultCenter().post(QVDatabaseColumnDidChangedNotification,
                                                   {{QVDatabaseKeyTable, QVDatabaseTableTask},
                                                    {QVDatabaseKeyColumn, QStringLiteral("zmedias")}});
        // The find of the tasks with media and the account's information.
        QCOMPARE(rowCount(QStringLiteral("ZOperationLogs")), before + 2);
    }

    // ---- Badge ----

    void badge_data()
    {
        QTest::addColumn<qint64>("mask");
        QTest::addColumn<qint64>("dueSoonIndex");
        QTest::addColumn<QString>("label");
        // The store: Inbox 2; Today 3, of them 2 due by tonight (one of those overdue); another
        // overdue task; one due in 30 h. Overdue 2; due within 24 h 3, within 48 h 4.
        QTest::newRow("default, Today") << qint64(4) << qint64(0) << QStringLiteral("3");
        QTest::newRow("Inbox") << qint64(2) << qint64(0) << QStringLiteral("2");
        QTest::newRow("Inbox and Today") << qint64(6) << qint64(0) << QStringLiteral("5");
        QTest::newRow("Today and overdue") << qint64(12) << qint64(0) << QStringLiteral("3");
        QTest::newRow("overdue") << qint64(8) << qint64(0) << QStringLiteral("2");
        QTest::newRow("due soon, 48 h") << qint64(16) << qint64(1) << QStringLiteral("4");
        QTest::newRow("overdue and due soon, 24 h") << qint64(24) << qint64(0) << QStringLiteral("3");
        QTest::newRow("Today and due soon, 48 h") << qint64(20) << qint64(1) << QStringLiteral("5");
        QTest::newRow("due soon, index past the table") << qint64(16) << qint64(6) << QStringLiteral("2");
        QTest::newRow("nothing chosen") << qint64(0) << qint64(0) << QString();
        QTest::newRow("other bits only") << qint64(1 | 32) << qint64(0) << QString();
    }
    void badge()
    {
        QFETCH(qint64, mask);
        QFETCH(qint64, dueSoonIndex);
        QFETCH(QString, label);
        signIn(QStringLiteral("user1"));
        const QVDate now = QVDate::now();
        const QVDate today = QVDate::today();
        const QVDate yesterday = today.addIntervalHour(-24);
        for (const TaskPtr &t : {task(QStringLiteral("today"), 3, today, {}),
                                 task(QStringLiteral("today due tonight"), 3, today, today.addIntervalHour(18)),
                                 task(QStringLiteral("today overdue"), 3, today, yesterday),
                                 task(QStringLiteral("next overdue"), 2, {}, yesterday),
                                 task(QStringLiteral("next in 30 h"), 2, {}, now.addIntervalHour(30)),
                                 task(QStringLiteral("inbox"), 1, {}, {}),
                                 task(QStringLiteral("inbox in 200 h"), 1, {}, now.addIntervalHour(200))})
            QVERIFY(QVDatabase::current()->dbTask().save(t));
        QVSettings::setAppBadgeOption(mask);
        QVSettings::setDueSoonOption(qint32(dueSoonIndex));
        m_app->refreshDockBadge();
        QCOMPARE(QVDockBadge::lastLabel(), label);
    }

    void badgeLabelNeverShowsZeroOrLess_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("negative") << qint64(-2) << QString();
        QTest::newRow("zero") << qint64(0) << QString();
        QTest::newRow("one") << qint64(1) << QStringLiteral("1");
    }
    void badgeLabelNeverShowsZeroOrLess()
    {
        QFETCH(qint64, count);
        QFETCH(QString, label);
        QCOMPARE(QVDockBadge::label(count), label);
    }
};

QUORVA_TEST_MAIN(tst_AppDelegate)
#include "tst_AppDelegate.moc"
