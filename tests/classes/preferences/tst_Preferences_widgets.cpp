// The preferences window: its frame (tool bar, pane switching, fitting the window to the pane),
// the program's seven panes in it, and the General, Account, plan and review, Collection Triggers,
// Sync and About panes over a fresh user store and account: what they show from stored values, how
// an open pane follows a sync, and what closing writes.
#include "QuorvaTest.h"
#include "ShellTestFixture.h"

#include "GXPrefsWindowController.h"
#include "PreferenceController.h"
#include "QVErrorLog.h"
#include "QVKeys.h"
#include "QVLinkOpener.h"
#include "QVLoginItem.h"
#include "QVNoteLinkOpener.h"
#include "QVOperation.h"
#include "QVMenuActions.h"
#include "QVDBUserAvatar.h"
#include "UserAvatar.h"
#include "QVPropertyList.h"
#include "QVPreferenceAboutViewController.h"
#include "QVPreferenceAccountViewController.h"
#include "QVPreferenceGeneralViewController.h"
#include "QVPreferencePlanReviewViewController.h"
#include "QVDesktopWindows.h"
#include "GuideTipTestHelpers.h"
#include "QVDBGuideTip.h"
#include "QVPreferenceGuideThemesViewController.h"
#include "QVPlanReviewSettingsView.h"
#include "QVPreferenceSyncViewController.h"
#include "QVServerRegion.h"
#include "QVSettings.h"
#include "QVDisplayText.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QButtonGroup>
#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

namespace {

// Takes the place of the system's login item, so ticking the box in a test changes nothing on the
// machine. QVLoginItem owns the object, so the calls go into a list that belongs to the test class
// and can be read there.
class RecordingLoginItem : public QVLoginItem
{
public:
    explicit RecordingLoginItem(QList<bool> *calls) : m_calls(calls) {}
    // Answers with the last state asked for, or false when nothing was asked. The check for an
    // empty list has to come first, since last() needs an element.
    bool isEnabled() const override { return !m_calls->isEmpty() && m_calls->last(); }
    bool setEnabled(bool enabled) override
    {
        m_calls->append(enabled);
        return false;   // a failure is only logged: the choice stays
    }

private:
    QList<bool> *m_calls;
};

// Keeps the addresses a pane asks to open and reports success, so no browser or mail program
// starts. The tests hold it by shared pointer and read the list after the click.
class RecordingDesktop : public QVNoteLinkDesktop
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// Counts the update operations queued under the account's e-mail address. init() opens a fresh
// store for each test, so the count tells how often the panes wrote the account. The tests
// expecting 0 rely on the save in useAccount() queuing none.
qint64 accountUpdates()
{
    return ShellTest::operationCount(QVUserAccount::currentAccount().email(), OpTypeUpdate);
}

// A pane view as tall as asked, to see the window follow it.
QWidget *paneOfHeight(int height)
{
    // Made without a parent: the caller has to delete it, which TestFrame does for its panes. The
    // width is the same for all, so the height is what changes from pane to pane.
    auto *view = new QWidget;
    view->resize(400, height);
    return view;
}

// A small window for the tests of the frame itself, with three empty panes of 200, 420 and 120
// pixels, so a switch can be seen growing the window or shrinking it.
class TestFrame : public GXPrefsWindowController
{
public:
    QList<QWidget *> views;
    QStringList labels{QStringLiteral("Pane 0"), QStringLiteral("Pane 1"), QStringLiteral("Pane 2")};
    void setupToolbar() override
    {
        const int heights[] = {200, 420, 120};
        for (int i = 0; i < 3; ++i) {
            // A view is made only if its place is still empty, so a second call adds the same
            // three views again and the list does not grow.
            if (views.size() <= i)
                views.append(paneOfHeight(heights[i]));
            addView(views[i], labels.at(i), QString());
        }
    }
    ~TestFrame() override
    {
        // Runs before the base class is destroyed. A deleted widget takes itself off its parent,
        // so a window destroyed later does not delete the panes a second time.
        qDeleteAll(views);
    }
};

// The build number the configure step compiled in, as this build's cache keeps it.
QString configuredBuildNumber()
{
    // Found from the program's own directory, so the working directory of the run does not matter.
    // If the file cannot be opened the result is empty, and aboutVersionAndLinks() fails on that
    // before comparing anything.
    QFile cache(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../CMakeCache.txt")));
    if (!cache.open(QIODevice::ReadOnly))
        return QString();
    // The whole file is searched as one string, so the multiline option is needed for the two
    // anchors to match at line ends. A line ending in INTERNAL=57 gives 57; without a match
    // captured(1) is empty.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^QUORVA_CONFIGURED_BUILD_NUMBER:INTERNAL=(\\d+)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(QString::fromUtf8(cache.readAll()));
    return match.captured(1);
}

// The tool bar makes the button for an action itself, so it is looked up through the action. A
// click on the button can carry a held Shift, which triggering the action cannot.
QToolButton *buttonOf(GXPrefsWindowController &frame, const QString &identifier)
{
    return qobject_cast<QToolButton *>(frame.toolbar()->widgetForAction(frame.toolbarItem(identifier)));
}

} // namespace

// Each test, and each data row, runs between init() and cleanup(): a fresh store, the account u1
// and a recording login item before it, and no shared window, desktop or fixed time after it. Most
// tests change the stored account first, then open a pane, and close it to see what was written.
class TestPreferences : public QObject
{
    Q_OBJECT
private:
    // Filled by the RecordingLoginItem through a pointer. It is a member so that it outlives that
    // object, which cleanup() removes.
    QList<bool> m_loginItemCalls;
    // The store opened for the running test; the trigger tests use it to read the queued
    // operations.
    QString m_path;

    // Starts the current account over, fills in the basic values and saves it. The adjustment runs
    // before the save, so its values count as stored before any pane opens. A test may call it
    // again after init(), which then replaces the account made there.
    static void useAccount(const std::function<void(QVUserAccount &)> &adjust = nullptr)
    {
        QVUserAccount::resetCurrentAccount();
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("u1"));
        account.setEmail(QStringLiteral("ann@example.org"));
        account.setAccountName(QStringLiteral("ann"));
        // The default argument leaves the function empty, and calling an empty std::function
        // throws.
        if (adjust)
            adjust(account);
        QVERIFY(account.save());
    }

private Q_SLOTS:
    void init()
    {
        // The store comes first, since useAccount() saves an account right after it.
        m_path = ShellTest::openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        useAccount();
        m_loginItemCalls.clear();
        QVLoginItem::setInstance(std::make_unique<RecordingLoginItem>(&m_loginItemCalls));
    }
    void cleanup()
    {
        // The window goes first, while the login item and the desktop its panes may use are still
        // installed.
        GXPrefsWindowController::resetSharedPrefsWindowController();
        QVLoginItem::setInstance(nullptr);
        QVLinkOpener::installDesktop(nullptr);
        // A time fixed by one test must not reach the next.
        QVDate::setFixedNow(QVDate());
    }

    // ---- The frame ----

    void showOpensFirstOrGivenPaneTopEdgeKept()
    {
        TestFrame frame;
        frame.showWindow();
        QCOMPARE(frame.shownView(), frame.views[0]);
        QCOMPARE(frame.window()->windowTitle(), QStringLiteral("Pane 0"));
        // The bar's height depends on style and fonts, so it is measured; the window's height is
        // the pane's plus this.
        const int barHeight = frame.toolbar()->sizeHint().height();
        QCOMPARE(frame.window()->height(), 200 + barHeight);
        QVERIFY(frame.views[0]->isVisible());

        // A taller pane: the window grows downwards, its top edge stays.
        const int top = frame.window()->geometry().top();
        buttonOf(frame, QStringLiteral("Pane 1"))->click();
        // Checked straight after the click, before the event loop can run the fade to its end.
        QCOMPARE(frame.viewAnimation()->state(), QAbstractAnimation::Running);
        QCOMPARE(frame.viewAnimation()->duration(), 250);
        // The geometry and the visibility are compared after the fade has ended, because the
        // window changes while it runs.
        QTRY_COMPARE(frame.viewAnimation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(frame.window()->geometry().top(), top);
        QCOMPARE(frame.window()->height(), 420 + barHeight);
        QVERIFY(!frame.views[0]->isVisible());
        QVERIFY(frame.views[1]->isVisible());
        // No graphics effect may stay on the pane once the fade is over.
        QVERIFY(!frame.views[1]->graphicsEffect());
        QCOMPARE(frame.window()->windowTitle(), QStringLiteral("Pane 1"));

        // Closed and shown again: the first pane.
        frame.window()->close();
        // A plain showWindow() goes back to the first pane, not to the one shown when the window
        // was closed.
        frame.showWindow();
        QCOMPARE(frame.shownView(), frame.views[0]);
        QVERIFY(frame.views[0]->isVisible());
        QVERIFY(frame.toolbarItem(QStringLiteral("Pane 0"))->isChecked());
        // Opening again must not add the items a second time.
        QCOMPARE(frame.toolbarIdentifiers().size(), 3);
        // At a given pane.
        frame.window()->close();
        frame.showWindow(QStringLiteral("Pane 2"));
        QCOMPARE(frame.shownView(), frame.views[2]);
        QCOMPARE(frame.window()->height(), 120 + barHeight);
    }

    // A label with an ampersand is shown whole on its item and in the title (not taken for a
    // mnemonic); a pane narrower than the tool bar sits in the middle of the window.
    void labelsShownWholeNarrowPaneCentred()
    {
        // The two panes are plain members, so they are destroyed before the base class and leave
        // the window by themselves.
        struct Frame : GXPrefsWindowController
        {
            QWidget narrow;
            QWidget wide;
            void setupToolbar() override
            {
                // One pane is narrower than the tool bar and the other far wider, so the two cases
                // of the window's width are both met.
                narrow.resize(120, 200);
                wide.resize(2000, 100);
                addView(&narrow, QStringLiteral("Plan & Review"), QString());
                addView(&wide, QStringLiteral("Wide"), QString());
            }
        } frame;
        frame.showWindow();
        QCOMPARE(frame.window()->windowTitle(), QStringLiteral("Plan & Review"));
        // QAction derives the icon text from its text by taking a single ampersand for a mnemonic
        // and dropping it. The label comes out whole only if the frame guards against that.
        QCOMPARE(frame.toolbarItem(QStringLiteral("Plan & Review"))->iconText(), QStringLiteral("Plan & Review"));
        const int width = frame.window()->width();
        // The wider of bar and pane sets the window's width: the bar's here, and the pane's 2000
        // after the switch below.
        QCOMPARE(width, frame.toolbar()->sizeHint().width());
        QVERIFY(width > 120);
        // The space left over is split evenly: in a window 300 wide the pane of 120 would start at
        // 90.
        QCOMPARE(frame.narrow.x(), (width - 120) / 2);
        buttonOf(frame, QStringLiteral("Wide"))->click();
        QTRY_COMPARE(frame.viewAnimation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(frame.wide.x(), 0);
        QCOMPARE(frame.window()->width(), 2000);
    }

    // Clicking the item of the pane already shown must start no fade and leave title and geometry
    // alone.
    void shownPanesItemDoesNothing()
    {
        TestFrame frame;
        frame.showWindow(QStringLiteral("Pane 1"));
        const QRect before = frame.window()->geometry();
        // A mark set by hand: a switch would write Pane 1 over it.
        frame.window()->setWindowTitle(QStringLiteral("unchanged"));
        buttonOf(frame, QStringLiteral("Pane 1"))->click();
        QCOMPARE(frame.viewAnimation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(frame.window()->windowTitle(), QStringLiteral("unchanged"));
        QCOMPARE(frame.window()->geometry(), before);
    }

    // Holding Shift makes the fade five times as long, 1250 ms for 250, until
    // setShiftSlowsAnimation(false) turns that off.
    void shiftSlowsTheFade()
    {
        TestFrame frame;
        frame.showWindow();
        QTest::mouseClick(buttonOf(frame, QStringLiteral("Pane 2")), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(frame.viewAnimation()->duration(), 1250);
        frame.setShiftSlowsAnimation(false);
        // The slow fade to Pane 2 is still running, so this click also breaks off a fade halfway.
        // The last click below does the same again.
        QTest::mouseClick(buttonOf(frame, QStringLiteral("Pane 1")), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(frame.viewAnimation()->duration(), 250);
        // A stopped fade leaves its views to the next switch: only the shown pane remains visible.
        buttonOf(frame, QStringLiteral("Pane 0"))->click();
        QTRY_COMPARE(frame.viewAnimation()->state(), QAbstractAnimation::Stopped);
        QVERIFY(frame.views[0]->isVisible());
        QVERIFY(!frame.views[1]->isVisible());
        QVERIFY(!frame.views[2]->isVisible());
    }

    // ---- The program's window ----

    void viewTypesOpenTheirPane_data()
    {
        // The second column is the pane expected. The window has seven panes, 0 to 6, and a number
        // outside that range opens pane 0.
        QTest::addColumn<int>("viewType");
        QTest::addColumn<int>("shown");
        QTest::newRow("account") << 1 << 1;
        QTest::newRow("collection trigger") << 3 << 3;
        QTest::newRow("about") << 6 << 6;
        QTest::newRow("past the end") << 7 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void viewTypesOpenTheirPane()
    {
        QFETCH(int, viewType);
        QFETCH(int, shown);
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindowWithViewType(viewType);
        QCOMPARE(preferences->shownView(), preferences->paneOfViewType(shown)->view());
        QCOMPARE(preferences->toolbarIdentifiers().size(), 7);
        QVERIFY(preferences->currentItemIdentifier().isEmpty());
        // Opening the window at a pane does not fade, which is why the pane can be compared at
        // once.
        QCOMPARE(preferences->viewAnimation()->state(), QAbstractAnimation::Stopped);
    }

    // The preferences command asks the session check first: without a user it requests the login
    // window and creates no preferences window, and with one it opens the General pane.
    void menuCommandNeedsASignedInUser()
    {
        QVMenuActions &actions = QVMenuActions::shared();
        QCOMPARE(actions.preferencesAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QSignalSpy login(&actions, &QVMenuActions::loginWindowRequested);
        actions.setSessionCheck([] { return false; });
        actions.preferencesAction()->trigger();
        QCOMPARE(login.size(), 1);
        // existing() looks without creating, where sharedPrefsWindowController() would make the
        // very window this line says is not there.
        QVERIFY(!PreferenceController::existing());
        actions.setSessionCheck([] { return true; });
        actions.preferencesAction()->trigger();
        QVERIFY(PreferenceController::existing());
        QVERIFY(PreferenceController::existing()->window()->isVisible());
        QCOMPARE(PreferenceController::existing()->shownView(), PreferenceController::existing()->generalViewController()->view());
        // The actions are shared between tests, so the check installed here has to be taken out
        // again.
        actions.setSessionCheck(nullptr);
    }

    // The pointer turns null when the pane is deleted, which shows that the reset destroyed the
    // old panes and did not merely let go of the controller.
    void resetGivesFreshPanes()
    {
        PreferenceController *first = PreferenceController::sharedPrefsWindowController();
        QPointer<QObject> general = first->generalViewController();
        first->showWindow();
        GXPrefsWindowController::resetSharedPrefsWindowController();
        QVERIFY(general.isNull());
        QVERIFY(!PreferenceController::existing());
        QVERIFY(PreferenceController::sharedPrefsWindowController()->generalViewController());
    }

    void choosingSyncRefreshesItsTime()
    {
        // The time of a logged pass comes from this clock, so the pane's text can be foretold:
        // 09:00 first, then 11:30.
        QVDate::setFixedNow(ShellTest::localDate(2026, 3, 2, 9, 0));
        QVERIFY(QVErrorLog::logSuccess());
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindowWithViewType(PreferenceController::Sync);
        const QString first = preferences->syncViewController()->lastUpdatedValue()->text();
        QVERIFY(first.contains(QStringLiteral("09:00")));
        QVDate::setFixedNow(ShellTest::localDate(2026, 3, 2, 11, 30));
        QVERIFY(QVErrorLog::logSuccess());
        // Showing the pane that is already shown is no new choice, so the later pass does not
        // appear yet.
        preferences->showWindowWithViewType(PreferenceController::Sync);
        QCOMPARE(preferences->syncViewController()->lastUpdatedValue()->text(), first);
        // Leaving for another pane and coming back is what reads the time again.
        preferences->toolbarItem(PreferenceController::labelOfViewType(PreferenceController::General))->trigger();
        preferences->toolbarItem(PreferenceController::labelOfViewType(PreferenceController::Sync))->trigger();
        QVERIFY(preferences->syncViewController()->lastUpdatedValue()->text().contains(QStringLiteral("11:30")));
    }

    // ---- General ----

    void generalHoursShownAndSaved_data()
    {
        // The lists run in half hours, so an index is twice the hour, plus one for the half: 07:30
        // is 15, 10:00 is 20 and 23:30 is 47. The rows tell apart what is shown and what is
        // stored, which may differ until the user picks something.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("picked");   // -1: untouched
        QTest::addColumn<QString>("saved");
        QTest::addColumn<qint64>("updates");
        // Without a stored value the list stands on 18, which is 09:00, yet closing the window
        // writes nothing.
        QTest::newRow("missing, untouched") << QString() << 18 << -1 << QString() << qint64(0);
        // 09:45 is shown as the half hour before it: 9 * 2 + 1 = 19, which is 09:30. The exact
        // time stays stored as long as nobody picks another.
        QTest::newRow("off the half hour, untouched") << QStringLiteral("09:45") << 19 << -1 << QStringLiteral("09:45") << qint64(0);
        // A text that is no time shows the first entry, 00:00, and is left as it is.
        QTest::newRow("unreadable, untouched") << QStringLiteral("nine") << 0 << -1 << QStringLiteral("nine") << qint64(0);
        QTest::newRow("missing, 10:00 picked") << QString() << 18 << 20 << QStringLiteral("10:00") << qint64(1);
        QTest::newRow("07:30, 23:30 picked") << QStringLiteral("07:30") << 15 << 47 << QStringLiteral("23:30") << qint64(1);
    }
    void generalHoursShownAndSaved()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, picked);
        QFETCH(QString, saved);
        QFETCH(qint64, updates);
        useAccount([&](QVUserAccount &account) { account.setWorkingStartTime(stored); });
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindow();
        QVPreferenceGeneralViewController *general = preferences->generalViewController();
        QComboBox *from = general->hourPopup(QVPreferenceGeneralViewController::WorkingFrom);
        QCOMPARE(from->currentIndex(), shown);
        // The end of lunch has no stored value in any row, so it shows its default, 13:30.
        QCOMPARE(general->hourPopup(QVPreferenceGeneralViewController::LunchTo)->currentIndex(), 27);
        if (picked >= 0)
            from->setCurrentIndex(picked);
        // Closing the window is what saves the pane's picks.
        preferences->window()->close();
        QCOMPARE(QVUserAccount::currentAccount().workingStartTime(), saved);
        // A default that is shown must not be written as if it had been chosen.
        QCOMPARE(QVUserAccount::currentAccount().lunchBreakEndTime(), QString());
        QCOMPARE(accountUpdates(), updates);
    }

    // The pane is not told of the change here, so it still shows 17:00 when it closes. Since the
    // user picked nothing, that stale hour must not be written over the synced 16:30.
    void generalKeepsAValueSyncedWhileOpenAndShowsItNextTime()
    {
        useAccount([](QVUserAccount &account) { account.setWorkingEndTime(QStringLiteral("17:00")); });
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindow();
        QVUserAccount::currentAccount().setWorkingEndTime(QStringLiteral("16:30"));   // a sync from elsewhere
        preferences->window()->close();
        QCOMPARE(QVUserAccount::currentAccount().workingEndTime(), QStringLiteral("16:30"));
        QCOMPARE(accountUpdates(), 0);
        preferences->showWindow();
        // The next opening reads the account again: 16:30 is 16 * 2 + 1 = 33.
        QCOMPARE(preferences->generalViewController()->hourPopup(QVPreferenceGeneralViewController::WorkingTo)->currentIndex(), 33);
    }

    // Choosing the 12-hour form rewrites the titles of the list in place, so its 48 entries and
    // the chosen one stay.
    void generalTwelveHourTitles()
    {
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindow();
        QVPreferenceGeneralViewController *general = preferences->generalViewController();
        QComboBox *to = general->hourPopup(QVPreferenceGeneralViewController::WorkingTo);
        QCOMPARE(to->itemText(27), QStringLiteral("13:30"));
        general->timeFormatGroup()->button(1)->click();
        QCOMPARE(QVSettings::getTimeFormat(), QVStrTimeFormat12);
        // The time format is saved at the click, without waiting for the window to close.
        QCOMPARE(accountUpdates(), 1);
        QCOMPARE(to->count(), 48);
        QCOMPARE(to->itemText(27), QStringLiteral("01:30 PM"));
        // 36 is 18:00, the default end of work, still chosen after its title has changed.
        QCOMPARE(to->currentIndex(), 36);
        // Only the time format was written.
        QCOMPARE(QVUserAccount::currentAccount().workingEndTime(), QString());
    }

    // Another computer's settings synced in while the pane is open: the pane follows them (the
    // 12-hour form, the synced hour), but an hour the user picked and has not saved stays, and the
    // close saves only that pick.
    void generalFollowsTheAccountWhileOpen_data()
    {
        QTest::addColumn<int>("picked");   // -1: untouched
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<qint64>("updates");
        // 08:00 has index 16. In the next row the pick 20, which is 10:00, wins over it both on
        // screen and at the close.
        QTest::newRow("untouched") << -1 << 16 << QStringLiteral("08:00") << qint64(0);
        QTest::newRow("an hour picked") << 20 << 20 << QStringLiteral("10:00") << qint64(1);
    }
    void generalFollowsTheAccountWhileOpen()
    {
        QFETCH(int, picked);
        QFETCH(int, shown);
        QFETCH(QString, saved);
        QFETCH(qint64, updates);
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindow();
        QVPreferenceGeneralViewController *general = preferences->generalViewController();
        QComboBox *from = general->hourPopup(QVPreferenceGeneralViewController::WorkingFrom);
        if (picked >= 0)
            from->setCurrentIndex(picked);
        QVUserAccount &account = QVUserAccount::currentAccount();   // as a sync from elsewhere leaves it
        account.setTimeFormat(12);
        account.setWorkingStartTime(QStringLiteral("08:00"));
        // Calls the pane directly; planReviewFollowsTheAccountWhileOpen() goes through the notice
        // to the windows.
        general->followAccount();
        QCOMPARE(general->timeFormatGroup()->checkedId(), 1);
        QCOMPARE(from->itemText(16), QStringLiteral("08:00 AM"));
        QCOMPARE(from->currentIndex(), shown);
        preferences->window()->close();
        QCOMPARE(QVUserAccount::currentAccount().workingStartTime(), saved);
        QCOMPARE(QVUserAccount::currentAccount().timeFormat(), qint64(12));
        QCOMPARE(accountUpdates(), updates);
    }

    // The same while the plan and review pane is open, through the notice the program gives its
    // windows after a sync brought the account: the 12-hour form, the synced switch and times
    // show; a switch the user set and has not saved stays, and the close saves only that switch.
    void planReviewFollowsTheAccountWhileOpen()
    {
        // Both switches start on, so one can be turned off by the user and the other by the sync,
        // and the two cases can be told apart.
        useAccount([](QVUserAccount &account) {
            account.setRemindDailyPlan(true);
            account.setRemindDailyReview(true);
        });
        QVSettings::setTimeFormat(QVStrTimeFormat24);
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindowWithViewType(PreferenceController::PlanReview);
        QVPreferencePlanReviewViewController *pane = preferences->planReviewViewController();
        QVERIFY(pane->view()->isVisible());
        pane->remindDailyPlan()->click();   // off, not saved
        QVUserAccount &account = QVUserAccount::currentAccount();   // as a sync from elsewhere leaves it
        account.setTimeFormat(12);
        account.setRemindDailyReview(false);
        // Seven equal entries; the first is the one read from the grid below.
        account.setDailyPlanningTimes(QStringList(7, QStringLiteral("08:00")));
        QVDesktopWindows().accountSettingsDidChange();
        QVPlanReviewSettingsView *grid = pane->settingsView();
        QCOMPARE(grid->timeButton(QVPlanReviewSettingsView::DailyPlan, 0)->text(), QStringLiteral("08:00 AM"));
        QVERIFY(!pane->remindDailyReview()->isChecked());
        QVERIFY(!pane->remindDailyPlan()->isChecked());
        // The pane's one unsaved edit is the daily plan switch. The synced values are already in
        // the account and must come through this save unchanged, as a single update.
        preferences->window()->close();
        QVERIFY(!account.remindDailyPlan());
        QVERIFY(!account.remindDailyReview());
        QCOMPARE(account.dailyPlanningTimes(), QStringList(7, QStringLiteral("08:00")));
        QCOMPARE(account.timeFormat(), qint64(12));
        QCOMPARE(accountUpdates(), 1);
    }

    // A nickname and a birthday synced in while the Account pane is open, twice, through the notice
    // the program gives its windows after a sync brought the account: the pane shows them as a
    // freshly opened pane does, and they stay when the pane closes. A nickname being typed keeps what is typed, and
    // an edit of the user's there is still written.
    void accountFollowsANicknameSyncedWhileOpen_data()
    {
        // The rows set a synced nickname against no edit, an edit of another value and an edit of
        // the nickname itself. The last of these alone keeps Bee2 from being stored.
        QTest::addColumn<bool>("genderPicked");
        QTest::addColumn<QString>("typed");   // typed into the nickname and not saved; empty: none
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("updates");
        QTest::newRow("untouched") << false << QString() << QStringLiteral("Bee2") << qint64(0);
        QTest::newRow("a gender picked") << true << QString() << QStringLiteral("Bee2") << qint64(1);
        QTest::newRow("a nickname being typed") << false << QStringLiteral("Annie") << QStringLiteral("Annie") << qint64(1);
    }
    void accountFollowsANicknameSyncedWhileOpen()
    {
        QFETCH(bool, genderPicked);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(qint64, updates);
        useAccount([](QVUserAccount &account) {
            account.setNickname(QStringLiteral("Ann"));
            account.setGender(QVStrGenderMale);
        });
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindowWithViewType(PreferenceController::Account);
        QVPreferenceAccountViewController *pane = preferences->accountViewController();
        QCOMPARE(pane->nicknameValue()->text(), QStringLiteral("Ann"));
        if (genderPicked)
            pane->genderGroup()->button(1)->click();
        if (!typed.isEmpty()) {
            // Selecting first makes the typing replace Ann, and sending keys edits the field as a
            // user does, which QLineEdit signals differently from setText().
            pane->nicknameValue()->selectAll();
            QTest::keyClicks(pane->nicknameValue(), typed);
        }
        const QVDate birthday = QVDate::fromDateTime(QDateTime(QDate(1990, 5, 4), QTime(0, 0)));
        // The second round shows that the pane did not take the first synced nickname for an edit
        // of the user's, for then it would stay at Bee.
        for (const QString &synced : {QStringLiteral("Bee"), QStringLiteral("Bee2")}) {
            QVUserAccount &account = QVUserAccount::currentAccount();   // as a sync from elsewhere leaves it
            account.setNickname(synced);
            account.setBirthday(birthday);
            QVDesktopWindows().accountSettingsDidChange();
            // A pane built now reads the account as it stands, so it gives the expected texts
            // without spelling out how months and days are written.
            const QVPreferenceAccountViewController fresh;
            QCOMPARE(pane->nicknameValue()->text(), typed.isEmpty() ? fresh.nicknameValue()->text() : typed);
            QCOMPARE(pane->genderGroup()->checkedId(), genderPicked ? 1 : fresh.genderGroup()->checkedId());
            QCOMPARE(pane->yearPopup()->currentText(), QStringLiteral("1990"));
            QCOMPARE(pane->monthPopup()->currentText(), fresh.monthPopup()->currentText());
            QCOMPARE(pane->dayPopup()->currentText(), fresh.dayPopup()->currentText());
            QCOMPARE(pane->usernameValue()->text(), fresh.usernameValue()->text());
        }
        preferences->window()->close();
        QCOMPARE(QVUserAccount::currentAccount().nickname(), stored);
        // The account starts as male and button 1 means female, so a lost pick and a kept one give
        // different results.
        QCOMPARE(QVUserAccount::currentAccount().gender(), genderPicked ? QVStrGenderFemale : QVStrGenderMale);
        QCOMPARE(QVUserAccount::currentAccount().birthday(), birthday);
        // One update for the user's edit, none for what the sync brought.
        QCOMPARE(accountUpdates(), updates);
    }

    // Triggers renamed by another computer while the Collection Triggers pane is open, through
    // what the program tells its windows after such a pass: the pane shows them as a freshly
    // opened pane does; a row being typed (a stored trigger or a new one) keeps its text and stays
    // in edit, and the close writes only that row.
    void guideThemesFollowASyncWhileOpen_data()
    {
        // Two triggers are stored, in rows 0 and 1, so row 2 is the next free one, where
        // addTheme() starts a new trigger.
        QTest::addColumn<int>("typedRow");   // -1: none; 2: a new trigger
        QTest::addColumn<QString>("typed");
        QTest::newRow("untouched") << -1 << QString();
        QTest::newRow("a trigger being typed") << 1 << QStringLiteral("Trigger two, typed");
        QTest::newRow("a new trigger being typed") << 2 << QStringLiteral("Trigger three");
    }
    void guideThemesFollowASyncWhileOpen()
    {
        QFETCH(int, typedRow);
        QFETCH(QString, typed);
        storeGuideTips(m_path, {QStringLiteral("Trigger one"), QStringLiteral("Trigger two")});
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindowWithViewType(PreferenceController::CollectionTrigger);
        // A text field gets the focus only in an active window, and both the typing and the checks
        // after it need that focus.
        QVERIFY(QTest::qWaitForWindowActive(preferences->window()));
        QVGuideSettingView *editor = preferences->guideThemesViewController()->guideSettingView();
        if (typedRow == 2) {
            editor->addTheme();
        } else if (typedRow >= 0) {
            // A double click puts a stored row in edit; a new trigger needs no such step.
            editor->selectRow(typedRow);
            editor->doubleClickAtRow(typedRow);
        }
        if (typedRow >= 0) {
            QTRY_VERIFY(editor->cellAtRow(typedRow)->textField()->hasFocus());
            editor->cellAtRow(typedRow)->textField()->selectAll();
            QTest::keyClicks(editor->cellAtRow(typedRow)->textField(), typed);
        }
        // Another computer renames the first trigger, and a pass brings it.
        GuideTipPtr first = QVDatabase::current()->dbGuideTip().findAll().at(0);
        first->setContent(QStringLiteral("Trigger one, renamed"));
        // One minute later than the stored time, as a change made elsewhere afterwards would be.
        first->setUpdated(QVDate::fromTimeIntervalSince1970(first->updated().timeIntervalSince1970() + 60));
        // Saved through the database and not through the rule service. The untouched row expects
        // no queued operation, so this save must not leave one.
        QVERIFY(QVDatabase::current()->dbGuideTip().save(first, true));
        // A pass that succeeded, with the flag saying it brought triggers; the windows are told
        // both through this result.
        QVShellSyncResult result{200};
        result.guideTipsUpdated = true;
        QVDesktopWindows().applicationDidSyncData(result);

        // A newly built pane gives the texts stored now, and the typed text is then laid over
        // them. Row 1 replaces the second text, while row 2 lies past the two stored ones and is
        // added at the end.
        QStringList expected = shownGuideTexts(*QVPreferenceGuideThemesViewController().guideSettingView());
        if (typedRow >= expected.size())
            expected.append(typed);
        else if (typedRow >= 0)
            expected[typedRow] = typed;
        QCOMPARE(shownGuideTexts(*editor), expected);
        // Without this the comparison above would also hold if neither pane had picked up the new
        // name.
        QCOMPARE(expected.first(), QStringLiteral("Trigger one, renamed"));
        if (typedRow >= 0) {
            QVERIFY(editor->cellAtRow(typedRow)->isEditing());
            QVERIFY(editor->cellAtRow(typedRow)->textField()->hasFocus());
        }
        preferences->window()->close();
        QCOMPARE(QVDatabase::current()->dbGuideTip().findAllTitles(), expected);
        // An edited or new trigger queues one operation at the close. The renamed trigger came
        // from the sync and must not be queued to go back.
        QCOMPARE(guideTipOperationTypes(m_path).size(), typedRow >= 0 ? 1 : 0);
    }

    void generalBadgeOptions()
    {
        QVSettings::setAppBadgeOption(0);
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        QVPreferenceGeneralViewController *general = preferences->generalViewController();
        int refreshes = 0;
        // Put in before the window is shown, to count how often a close asks for the badge to be
        // redrawn.
        general->setDockBadgeRefresher([&refreshes] { ++refreshes; });
        preferences->showWindow();
        for (QCheckBox *box : {general->todayCheckbox(), general->inboxCheckbox(), general->overdueCheckbox(), general->duesoonCheckbox()})
            QVERIFY(!box->isChecked());
        // The list of days belongs to the due-soon box and stays hidden until that box is ticked.
        QVERIFY(!general->duePopup()->isVisible());
        general->inboxCheckbox()->click();
        general->duesoonCheckbox()->click();
        QVERIFY(general->duePopup()->isVisible());
        general->duePopup()->setCurrentIndex(5);
        preferences->window()->close();
        // The ticked boxes are stored as a sum: 2 for the inbox and 16 for due soon.
        QCOMPARE(QVSettings::appBadgeOption(), 2 + 16);
        QCOMPARE(QVSettings::getDueSoonOption(), 5);
        // Three changes in the pane lead to one redraw and one account update, both at the close.
        QCOMPARE(refreshes, 1);
        QCOMPARE(accountUpdates(), 1);
        // Closing again without a change writes nothing more.
        preferences->showWindow();
        preferences->window()->close();
        QCOMPARE(refreshes, 1);
        QCOMPARE(accountUpdates(), 1);
    }

    void generalStartAtLogin()
    {
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindow();
        QCheckBox *box = preferences->generalViewController()->startAtLoginCheckbox();
        QVERIFY(!box->isChecked());
        box->click();
        QCOMPARE(QVUserDefaults::standardUserDefaults().integerForKey(QVKeyStartAtLogin), 1);
        box->click();
        QCOMPARE(QVUserDefaults::standardUserDefaults().integerForKey(QVKeyStartAtLogin), 0);
        // The switch failed both times: the box keeps the user's choice.
        QCOMPARE(m_loginItemCalls, QList<bool>({true, false}));
        QVERIFY(!box->isChecked());
        // Stores the choice behind the pane's back. The login item would still answer false, its
        // last call, so a ticked box after reopening shows that the pane goes by the stored value.
        QVUserDefaults::standardUserDefaults().setObject(1, QVKeyStartAtLogin);
        preferences->window()->close();
        preferences->showWindow();
        QVERIFY(box->isChecked());
        QCOMPARE(m_loginItemCalls.size(), 2);   // showing is not switching
    }

    // ---- Account ----

    void accountNicknameCut()
    {
        // The pane is used without its window here, so saveSettings() is called by hand where
        // closing the window would do it.
        QVPreferenceAccountViewController account;
        account.view()->show();
        account.nicknameValue()->setFocus();
        // 35 characters are typed and the field keeps the first 30. The stored nickname is just as
        // long.
        QTest::keyClicks(account.nicknameValue(), QString(35, QLatin1Char('n')));
        QCOMPARE(account.nicknameValue()->text().size(), 30);
        account.saveSettings();
        QCOMPARE(QVUserAccount::currentAccount().nickname(), QString(30, QLatin1Char('n')));
        QCOMPARE(accountUpdates(), 1);
    }

    void accountDayLists_data()
    {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<int>("year");    // -1: unchanged
        QTest::addColumn<int>("month");   // -1: unchanged
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("selectedDay");
        // A day the new month does not have falls back to the 1st, not to the month's last day: 31
        // January 2023 becomes 1 February 2023, with 28 days to choose from.
        QTest::newRow("31 January to February") << QDate(2023, 1, 31) << -1 << 2 << 28 << 1;
        QTest::newRow("31 January to February, leap year") << QDate(2024, 1, 31) << -1 << 2 << 29 << 1;
        QTest::newRow("29 February to a common year") << QDate(2024, 2, 29) << 2023 << -1 << 28 << 1;
        // 2000 is a leap year, so the list grows to 29 days, and the 28th, still valid, stays
        // chosen.
        QTest::newRow("28 February to a leap year") << QDate(2023, 2, 28) << 2000 << -1 << 29 << 28;
        // 1904 is a leap year but 1900 is not, being divisible by 100 and not by 400, so the 29th
        // is lost.
        QTest::newRow("29 February 1904 to 1900") << QDate(1904, 2, 29) << 1900 << -1 << 28 << 1;
        QTest::newRow("30 April to March") << QDate(1990, 4, 30) << -1 << 3 << 31 << 30;
    }
    void accountDayLists()
    {
        QFETCH(QDate, birthday);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QFETCH(int, selectedDay);
        useAccount([&](QVUserAccount &account) { account.setBirthday(QVDate::fromDateTime(QDateTime(birthday, QTime(0, 0)))); });
        // Built after the account has its birthday, because the pane takes its values from there
        // when it is made.
        QVPreferenceAccountViewController pane;
        if (year >= 0) {
            // The year list starts at 1900, so 2023 has index 123; the month list starts at 1 for
            // index 0.
            pane.yearPopup()->setCurrentIndex(year - 1900);
            // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
            // user, so the test sends it to have the day list rebuilt.
            Q_EMIT pane.yearPopup()->activated(year - 1900);
        }
        if (month >= 0) {
            pane.monthPopup()->setCurrentIndex(month - 1);
            Q_EMIT pane.monthPopup()->activated(month - 1);
        }
        QCOMPARE(pane.dayPopup()->count(), days);
        QCOMPARE(pane.dayPopup()->currentIndex() + 1, selectedDay);
        pane.saveSettings();
        const QDate saved = QVUserAccount::currentAccount().birthday().toDateTime().date();
        // The saved date takes the changed year or month where the row gives one, and the old
        // birthday's otherwise.
        QCOMPARE(saved, QDate(year >= 0 ? year : birthday.year(), month >= 0 ? month : birthday.month(), selectedDay));
    }

    void accountUntouchedSavesNothing_data()
    {
        QTest::addColumn<QVDate>("birthday");
        QTest::addColumn<QString>("shownYear");
        // The lists have to stand on something even without a birthday or with a year they lack.
        // The first case shows 1980, the second 1900, and neither may be saved in place of the
        // stored date.
        QTest::newRow("none") << QVDate() << QStringLiteral("1980");
        QTest::newRow("before 1901") << QVDate::fromDateTime(QDateTime(QDate(1899, 5, 3), QTime(0, 0))) << QStringLiteral("1900");
    }
    void accountUntouchedSavesNothing()
    {
        QFETCH(QVDate, birthday);
        QFETCH(QString, shownYear);
        useAccount([&](QVUserAccount &account) {
            account.setBirthday(birthday);
            account.setNickname(QStringLiteral("Ann"));
        });
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindowWithViewType(PreferenceController::Account);
        QCOMPARE(preferences->accountViewController()->yearPopup()->currentText(), shownYear);
        // A gender picked is an edit: the birthday still stays as stored.
        preferences->accountViewController()->genderGroup()->button(1)->click();
        // The picked gender makes this close really save, which is when a merely shown year could
        // slip into the birthday.
        preferences->window()->close();
        QCOMPARE(QVUserAccount::currentAccount().birthday(), birthday);
        QCOMPARE(QVUserAccount::currentAccount().gender(), QVStrGenderFemale);
        QCOMPARE(accountUpdates(), 1);
        // Nothing has been edited since the last save, so this opening and closing adds no update.
        preferences->showWindow();
        preferences->window()->close();
        QCOMPARE(accountUpdates(), 1);
    }

    void accountMailboxAddedTwiceGivesOneCard()
    {
        // The semicolon is there on purpose: it separates values in a vCard, so the card must
        // carry it with a backslash before it.
        useAccount([](QVUserAccount &account) { account.setEmailToTaskAddres(QStringLiteral("ann;x7@in.quorva.net")); });
        QVPreferenceAccountViewController pane;
        pane.view()->show();
        QVERIFY(pane.addToContactButton()->isVisible());
        QStringList opened;
        // Notes the path of the card and reports it as opened, so no address book starts.
        pane.setCardOpener([&opened](const QString &path) {
            opened.append(path);
            return true;
        });
        QVERIFY(pane.addToContacts());
        // value(0) gives an empty path if no card was opened, so the test fails at open() and does
        // not read past the list.
        QFile first(opened.value(0));
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QString card = QString::fromUtf8(first.readAll());
        first.close();
        const QString uid = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)->stringForKey(QVKeyTaskEmailUniqueId);
        QVERIFY(!uid.isEmpty());
        // Searched with the line breaks on both sides, so the whole line has to match and has to
        // end as the vCard format requires.
        QVERIFY(card.contains(QStringLiteral("\r\nUID:") + uid + QStringLiteral("\r\n")));
        QVERIFY(card.contains(QStringLiteral("\r\nEMAIL;TYPE=INTERNET:ann\\;x7@in.quorva.net\r\n")));
        QVERIFY(pane.addToContacts());
        QCOMPARE(opened.size(), 2);
        // The id kept in the settings is used again, so the second card replaces the first file; a
        // new id each time would make a second contact.
        QCOMPARE(opened[1], opened[0]);
        QCOMPARE(QDir::current().entryList({QStringLiteral("*.vcf")}).size(), 1);
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)->stringForKey(QVKeyTaskEmailUniqueId), uid);
    }

    void accountWithoutMailboxShowsNoButtons()
    {
        QVPreferenceAccountViewController pane;
        // isVisible() is false for any child of a hidden view, so without showing the pane the two
        // checks below would hold whatever it does.
        pane.view()->show();
        QVERIFY(pane.taskMailboxValue()->text().isEmpty());
        QVERIFY(!pane.addToContactButton()->isVisible());
        QVERIFY(!pane.regenerateButton()->isVisible());
    }

    // The address and its two buttons stay inside the pane: a long address is shortened in the
    // middle, whole in the tool tip; a short one is shown as it is.
    void accountMailboxRowFitsThePane_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("short") << QStringLiteral("ann.x7@in.quorva.net") << false;
        QTest::newRow("as the local service makes them") << QStringLiteral("5c1f0e3a9b7d2468@inbox.localhost") << true;
        QTest::newRow("very long") << QStringLiteral("a-very-long-mailbox-name-for-tasks-by-mail@inbox.example.org") << true;
    }
    void accountMailboxRowFitsThePane()
    {
        QFETCH(QString, address);
        QFETCH(bool, shortened);
        useAccount([&address](QVUserAccount &account) { account.setEmailToTaskAddres(address); });
        QVPreferenceAccountViewController pane;
        pane.view()->show();
        // The buttons have to stop 20 pixels before the pane's right edge.
        const int edge = pane.view()->width() - 20;
        QVERIFY2(pane.regenerateButton()->geometry().right() < edge, qPrintable(QString::number(pane.regenerateButton()->geometry().right())));
        QVERIFY(pane.taskMailboxValue()->geometry().right() < pane.addToContactButton()->x());
        QCOMPARE(pane.taskMailboxValue()->text() != address, shortened);
        // The tool tip carries the address only when the text does not show it whole.
        QCOMPARE(pane.taskMailboxValue()->toolTip(), shortened ? plainTextToolTip(address) : QString());
        if (shortened) {
            const QString shown = pane.taskMailboxValue()->text();
            // U+2026 is the ellipsis. The part before it must begin the address and the part after
            // it must end it: a text like 5c1f…host is checked as 5c1f and host.
            QVERIFY(address.startsWith(shown.section(QChar(0x2026), 0, 0)));
            QVERIFY(address.endsWith(shown.section(QChar(0x2026), 1)));
        }
    }

    void accountRegeneratedMailboxIsStored_data()
    {
        QTest::addColumn<QString>("answer");   // empty: no address came back
        QTest::addColumn<QString>("stored");
        QTest::newRow("new address") << QStringLiteral("ann.q2@in.quorva.net") << QStringLiteral("ann.q2@in.quorva.net");
        QTest::newRow("no answer") << QString() << QStringLiteral("ann.x7@in.quorva.net");
    }
    void accountRegeneratedMailboxIsStored()
    {
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        useAccount([](QVUserAccount &account) { account.setEmailToTaskAddres(QStringLiteral("ann.x7@in.quorva.net")); });
        QVPreferenceAccountViewController pane;
        // Stands in for the request to the service. The return type is written out because the two
        // returns have different types; a missing value means no address came back.
        pane.setMailboxRegenerator([answer]() -> std::optional<QString> {
            if (answer.isEmpty())
                return std::nullopt;
            return answer;
        });
        QStringList alerts;
        pane.setAlerter([&alerts](const QString &message) { alerts.append(message); });
        // Set up before the click, so the signal cannot be missed.
        QSignalSpy done(&pane, &QVPreferenceAccountViewController::mailboxRegenerated);
        pane.regenerateButton()->click();
        // The pane is locked while the request runs, which keeps the user from editing or asking
        // twice, and it is released whether or not an address came.
        QVERIFY(!pane.view()->isEnabled());
        QVERIFY(done.wait(5000));
        QVERIFY(pane.view()->isEnabled());
        QCOMPARE(done.first().first().toBool(), !answer.isEmpty());
        QCOMPARE(pane.taskMailboxValue()->text(), stored);
        // A failed request gives one message and leaves the old address in place.
        QCOMPARE(alerts.size(), answer.isEmpty() ? 1 : 0);
        // In the account file, not only in memory.
        QFile file(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeAccount)->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains(stored.toUtf8()));
        QCOMPARE(text.contains("ann.q2@"), !answer.isEmpty());
    }

    // A picture of any shape is stored as a PNG of 96 by 96; here 300 by 200 goes in. The
    // operation is queued under the user's id, not under the e-mail address that accountUpdates()
    // looks for.
    void accountNewAvatarStoredAndQueued()
    {
        QVPreferenceAccountViewController pane;
        QCOMPARE(pane.avatarCaption()->text(), QStringLiteral("Upload Picture"));
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(pane.storeAvatar(picture));
        const UserAvatarPtr avatar = QVDatabase::current()->dbUserAvatar().findByUserId(QStringLiteral("u1"));
        QVERIFY(avatar);
        QImage stored;
        QVERIFY(stored.loadFromData(avatar->imageData(), "PNG"));
        QCOMPARE(stored.size(), QSize(96, 96));
        // Looks at the middle of the picture, well away from any edge the scaling might touch.
        QCOMPARE(QColor(stored.pixel(48, 48)), QColor(Qt::red));
        QCOMPARE(ShellTest::operationCount(QStringLiteral("u1"), OpTypeCreate), 1);
        QCOMPARE(pane.avatarCaption()->text(), QStringLiteral("Change Picture"));
        // A second picture updates the same row.
        picture.fill(Qt::blue);
        QVERIFY(pane.storeAvatar(picture));
        QCOMPARE(ShellTest::operationCount(QStringLiteral("u1"), OpTypeUpdate), 1);
        // An empty image is refused.
        QVERIFY(!pane.storeAvatar(QImage()));
    }

    // Signing out has to save the unsaved edits before the panes are dropped, including those in a
    // pane that is not on screen: the nickname is on the shown Account pane, the lunch hour on the
    // General pane.
    void signOutSavesTheEditsFirstAndForgetsThePanes()
    {
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindowWithViewType(PreferenceController::Account);
        int signOuts = 0;
        // Does the saving and forgetting of a sign-out while the account stays, so its values can
        // be read afterwards.
        preferences->accountViewController()->setSignOutHandler([&signOuts] {
            ++signOuts;
            PreferenceController::saveAndForgetForSignOut();
        });
        preferences->accountViewController()->nicknameValue()->setText(QStringLiteral("Bea"));
        // Index 25 is 12 * 2 + 1, which is 12:30.
        preferences->generalViewController()->hourPopup(QVPreferenceGeneralViewController::LunchFrom)->setCurrentIndex(25);
        QPointer<QWidget> window = preferences->window();
        preferences->accountViewController()->logoutButton()->click();
        QCOMPARE(signOuts, 1);
        QVERIFY(!PreferenceController::existing());
        QVERIFY(window.isNull());
        QCOMPARE(QVUserAccount::currentAccount().nickname(), QStringLiteral("Bea"));
        QCOMPARE(QVUserAccount::currentAccount().lunchBreakStartTime(), QStringLiteral("12:30"));
        QCOMPARE(accountUpdates(), 2);   // one from each pane that had edits
    }

    // ---- Sync ----

    void syncPane_data()
    {
        // The codes are logged in the order given, and the pane lists them newest first: E1 then
        // E2 reads E2, E1. The last row is a failure whose one code is empty, which shows no code
        // view but still offers the report.
        QTest::addColumn<QStringList>("codes");   // oldest first; "ok" a clean pass
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shownCodes");  // empty: no code view
        QTest::addColumn<bool>("reportShown");
        QTest::newRow("none") << QStringList() << QString() << QString() << false;
        QTest::newRow("succeeded") << QStringList{QStringLiteral("ok")} << QStringLiteral("Succeeded") << QString() << false;
        QTest::newRow("failed with codes") << QStringList{QStringLiteral("E1"), QStringLiteral("E2")} << QStringLiteral("Failed")
                                           << QStringLiteral("E2, E1") << true;
        QTest::newRow("failed, no codes") << QStringList{QString()} << QStringLiteral("Failed") << QString() << true;
    }
    void syncPane()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, status);
        QFETCH(QString, shownCodes);
        QFETCH(bool, reportShown);
        int minute = 0;
        for (const QString &code : codes) {
            // One minute apart, so the entries have a clear order in time.
            QVDate::setFixedNow(ShellTest::localDate(2026, 3, 2, 9, minute++));
            if (code == QLatin1String("ok"))
                QVERIFY(QVErrorLog::logSuccess());
            else
                QVERIFY(QVErrorLog::logItem(ShellTest::newUuid(), QString(), 1, code));
        }
        // Built after the passes are logged, since it reads them when it is made.
        QVPreferenceSyncViewController pane;
        QCOMPARE(pane.statusValue()->text(), status);
        // There is no code view at all when there are no codes, so the pointer is checked before
        // it is used.
        QCOMPARE(pane.logValue() ? pane.logValue()->text() : QString(), shownCodes);
        // The pane is never shown here, so isVisible() would be false throughout; isHidden() tells
        // what the pane itself decided.
        QCOMPARE(!pane.contactButton()->isHidden(), reportShown);
        QCOMPARE(!pane.logCaption()->isHidden(), !shownCodes.isEmpty());
        const QWidget *last = reportShown ? static_cast<QWidget *>(pane.contactButton()) : pane.statusValue();
        // The pane ends 24 pixels below its last control in use. QRect::bottom() is the last row
        // inside the rectangle, hence the 1 added to reach the edge.
        QCOMPARE(pane.view()->height(), last->geometry().bottom() + 1 + 24);
        if (!reportShown)
            return;
        auto desktop = std::make_shared<RecordingDesktop>();
        QVLinkOpener::installDesktop(desktop);
        pane.contactButton()->click();
        QCOMPARE(desktop->opened.size(), 1);
        const QUrl mail = desktop->opened.first();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QUrlQuery query(mail);
        // The body of the mail is the code list as shown, empty for a failure without codes.
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), shownCodes);
        QVERIFY(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded).endsWith(QStringLiteral(" Error Report")));
    }

    // ---- About ----

    void aboutVersionAndLinks_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("help");
        QTest::newRow("international") << QVStrServerNameInternational << QStringLiteral("https://help.quorva.net");
        QTest::newRow("mainland China") << QVStrServerNameMainlandChina << QStringLiteral("https://help.quorva.cn");
    }
    void aboutVersionAndLinks()
    {
        QFETCH(QString, region);
        QFETCH(QString, help);
        // Set before the pane is made, which takes its help address from the region then.
        QVServerRegion::setServerName(region);
        QVPreferenceAboutViewController pane;
        // The short version and the build number that configuring this build compiled in.
        const QString build = configuredBuildNumber();
        QVERIFY(!build.isEmpty());
        // The version macro is joined to the pattern as a string literal: version 2.1 with build
        // 57 would read 2.1 (57).
        QCOMPARE(pane.versionValue()->text(), QStringLiteral(QUORVA_VERSION " (%1)").arg(build));
        QCOMPARE(pane.helpButton()->text(), help);
        auto desktop = std::make_shared<RecordingDesktop>();
        QVLinkOpener::installDesktop(desktop);
        pane.helpButton()->click();
        pane.feedbackButton()->click();
        QCOMPARE(desktop->opened.size(), 2);
        QCOMPARE(desktop->opened[0], QUrl(help));
        QCOMPARE(desktop->opened[1].scheme(), QStringLiteral("mailto"));
        // In a mailto address the path is the recipient, so the mail must go to the address the
        // button shows.
        QCOMPARE(desktop->opened[1].path(QUrl::FullyDecoded), pane.feedbackButton()->text());
        QCOMPARE(QUrlQuery(desktop->opened[1]).queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
                 QStringLiteral("Send Feedback"));
        // cleanup() does not touch the region, so the test puts the international one back for
        // those after it.
        QVServerRegion::setServerName(QVStrServerNameInternational);
    }

    // ---- A look ----

    void panesToPng()
    {
        useAccount([](QVUserAccount &account) {
            account.setNickname(QStringLiteral("Ann"));
            account.setEmailToTaskAddres(QStringLiteral("ann.x7@in.quorva.net"));
        });
        // A failed pass with a code makes the Sync pane show its code view and report button in
        // the picture.
        QVERIFY(QVErrorLog::logItem(ShellTest::newUuid(), QString(), 1, QStringLiteral("E1042")));
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        for (qint32 type : {PreferenceController::General, PreferenceController::Account, PreferenceController::Sync,
                            PreferenceController::About}) {
            preferences->showWindowWithViewType(type);
            // The file is named by the pane's number, so About, number 6, becomes preferences-6.
            QVERIFY(ShellTest::grabToPng(preferences->window(), QStringLiteral("preferences-%1").arg(type)));
        }
    }
};

// The test class is declared in this source file, so the moc output has to be included below it.
QUORVA_TEST_MAIN(TestPreferences)
#include "tst_Preferences_widgets.moc"
