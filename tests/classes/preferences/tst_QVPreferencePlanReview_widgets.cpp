// The plan and review pane of the preferences over a fresh user store and account: what it shows
// (defaults for missing lists, times off the half-hour grid or unreadable, 12-hour display), the
// time menus, the grid with and without weekends, and what closing the window writes: nothing when
// untouched, a re-pick as a change, only the user's changes over values synced meanwhile.
#include "QuorvaTest.h"
#include "ShellTestFixture.h"

#include "PreferenceController.h"
#include "QVOperation.h"
#include "QVPlanReviewSettingsView.h"
#include "QVPreferencePlanReviewViewController.h"
#include "QVKeys.h"
#include "QVSettings.h"
#include "QVStyledLabel.h"
#include "QVUserAccount.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMenu>

namespace {

using Row = QVPlanReviewSettingsView::Row;

// One entry for each day, Monday first: index 3 is Thursday, 5 and 6 are the weekend. The times
// all differ, so a value shown or saved under the wrong day is noticed, and each lies on the half
// hour and so has a menu item.
const QStringList planWeek{"08:00", "08:30", "09:00", "09:30", "10:00", "11:00", "11:30"};
const QStringList reviewWeek{"20:00", "20:30", "21:00", "21:30", "22:00", "22:30", "23:00"};

// Tests read this before and after an action and compare the difference, so operations logged
// while the account was set up do not matter.
qint64 accountUpdates()
{
    return ShellTest::operationCount(QVUserAccount::currentAccount().email(), OpTypeUpdate);
}

QStringList buttonTitles(const QVPlanReviewSettingsView *grid, Row row)
{
    QStringList titles;
    for (int day = 0; day < QVPlanReviewSettingsView::dayCount; ++day)
        titles.append(grid->timeButton(row, day)->text());
    return titles;
}

// The menu item that is on (-1 for none).
int checkedItem(const QMenu *menu)
{
    // Stops at the first item that is on, so it cannot tell whether a second one is on too;
    // everyDayOpensTheHalfHours counts them for that.
    const QList<QAction *> items = menu->actions();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}

} // namespace

// A test first saves an account through useAccount or useWeek, then builds the pane, which reads
// that account, and acts on its switches and on the grid. saveSettings stands in for closing the
// window; only the last test closes a real one. What was written is judged from three sides: the
// account's values, the number of logged update operations, and how often the pane called its
// prompts handler. The account is a shared object, so a test can change it behind an open pane to
// play the part of a sync.
class TestQVPreferencePlanReview : public QObject
{
    Q_OBJECT
private:
    // Raised by the handler makePane installs. A save that writes something is expected to raise
    // it once, and a save without changes not at all.
    int m_promptRegistrations = 0;

    // Call this before makePane. The current account is reset first so that nothing from an
    // earlier test remains, and adjust runs before the save, so its values are stored together
    // with the identity.
    static void useAccount(const std::function<void(QVUserAccount &)> &adjust)
    {
        QVUserAccount::resetCurrentAccount();
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("u1"));
        account.setEmail(QStringLiteral("ann@example.org"));
        account.setAccountName(QStringLiteral("ann"));
        adjust(account);
        QVERIFY(account.save());
    }
    // Both lists are the same in every use; only the three switches vary.
    static void useWeek(bool plan, bool review, bool weekends)
    {
        useAccount([=](QVUserAccount &account) {
            account.setDailyPlanningTimes(planWeek);
            account.setDailyReviewTimes(reviewWeek);
            account.setRemindDailyPlan(plan);
            account.setRemindDailyReview(review);
            account.setPlanreviewRemindOnWeekends(weekends);
        });
    }
    // The handler captures this test object, which outlives the pane: the caller owns the pane and
    // drops it when the test function ends.
    std::unique_ptr<QVPreferencePlanReviewViewController> makePane()
    {
        auto pane = std::make_unique<QVPreferencePlanReviewViewController>();
        pane->setPromptsChangedHandler([this] { ++m_promptRegistrations; });
        return pane;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(!ShellTest::openFreshDatabase().isEmpty());
        m_promptRegistrations = 0;
    }
    void cleanup()
    {
        // The time format is a global setting that timeMenus switches to 12 hours; left that way,
        // the 24-hour titles other tests expect would not match.
        GXPrefsWindowController::resetSharedPrefsWindowController();
        QVSettings::setTimeFormat(QVStrTimeFormat24);
    }

    void missingListsShowAndSaveTheDefaults_data()
    {
        // A list with the wrong number of entries is treated like no list at all. It is neither
        // filled up nor cut to seven, so the six and eight entry rows expect the same defaults as
        // the first.
        QTest::addColumn<bool>("absent");
        QTest::addColumn<int>("entries");
        QTest::newRow("no lists") << true << 0;
        QTest::newRow("six entries") << false << 6;
        QTest::newRow("eight entries") << false << 8;
    }
    void missingListsShowAndSaveTheDefaults()
    {
        QFETCH(bool, absent);
        QFETCH(int, entries);
        useAccount([=](QVUserAccount &account) {
            // The stored 07:00 and 19:00 differ from the defaults 09:00 and 21:00, so a single
            // entry taken over from a bad list would show.
            account.setDailyPlanningTimes(absent ? std::nullopt : std::optional(QStringList(entries, QStringLiteral("07:00"))));
            account.setDailyReviewTimes(absent ? std::nullopt : std::optional(QStringList(entries, QStringLiteral("19:00"))));
        });
        auto pane = makePane();
        QCOMPARE(buttonTitles(pane->settingsView(), Row::DailyPlan), QStringList(7, QStringLiteral("09:00")));
        QCOMPARE(buttonTitles(pane->settingsView(), Row::DailyReview), QStringList(7, QStringLiteral("21:00")));
        // Both prompts off: every time greyed and disabled, weekends not to be chosen.
        QVERIFY(!pane->settingsView()->timeButton(Row::DailyPlan, 0)->isEnabled());
        // The account's prompt switches were never set, so this also checks that they start off.
        QVERIFY(!pane->remindOnWeekends()->isEnabled());

        // Untouched, nothing is written; one switch on, the defaults shown become the account's.
        const qint64 before = accountUpdates();
        // The shown defaults differ from what is stored, yet that alone is not a change by the
        // user and must not cause a write.
        pane->saveSettings();
        QCOMPARE(accountUpdates(), before);
        pane->remindDailyReview()->click();
        pane->saveSettings();
        const QVUserAccount &account = QVUserAccount::currentAccount();
        QVERIFY(account.remindDailyReview());
        // Only the review switch was clicked, but the plan list is filled in as well. Both lists
        // and the switch go out as one update and one call of the handler.
        QCOMPARE(account.dailyPlanningTimes(), std::optional(QStringList(7, QStringLiteral("09:00"))));
        QCOMPARE(account.dailyReviewTimes(), std::optional(QStringList(7, QStringLiteral("21:00"))));
        QCOMPARE(accountUpdates(), before + 1);
        QCOMPARE(m_promptRegistrations, 1);
    }

    void closingWritesOnlyChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("written");
        QTest::newRow("untouched") << "" << false;
        // Two clicks bring the switch back to where it was, so the save has to look at the
        // resulting state and not at whether a click happened.
        QTest::newRow("plan switch off and on again") << "plan,plan" << false;
        QTest::newRow("plan switch") << "plan" << true;
        QTest::newRow("review switch") << "review" << true;
        QTest::newRow("weekend switch") << "weekends" << true;
        // Unlike a switch, a pick counts as a change even when the time stays the same.
        QTest::newRow("the shown time picked again") << "same" << true;
        QTest::newRow("another time picked") << "other" << true;
    }
    void closingWritesOnlyChanges()
    {
        QFETCH(QString, action);
        QFETCH(bool, written);
        useWeek(true, true, false);
        auto pane = makePane();
        QVPlanReviewSettingsView *grid = pane->settingsView();
        // Skipping empty parts gives the untouched row no steps at all. Otherwise its empty string
        // would be one step, fall through to the last branch and pick a time. That branch acts on
        // Wednesday's review: item 42 is 21:00, the time already shown, and item 45 is 22:30.
        for (const QString &step : action.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("plan"))
                pane->remindDailyPlan()->click();
            else if (step == QLatin1String("review"))
                pane->remindDailyReview()->click();
            else if (step == QLatin1String("weekends"))
                pane->remindOnWeekends()->click();
            else
                grid->pick(Row::DailyReview, 2, step == QLatin1String("same") ? 42 : 45);
        }
        // Counted after the steps, so the difference below belongs to saveSettings alone.
        const qint64 before = accountUpdates();
        pane->saveSettings();
        QCOMPARE(accountUpdates(), before + (written ? 1 : 0));
        QCOMPARE(m_promptRegistrations, written ? 1 : 0);
        QVERIFY(!grid->waitingForSaving());
        const QVUserAccount &account = QVUserAccount::currentAccount();
        // The account began with both prompts on and weekends off. The double click row carries
        // the text "plan,plan", which is not equal to "plan", so it rightly expects the prompt to
        // be still on.
        QCOMPARE(account.remindDailyPlan(), action != QLatin1String("plan"));
        QCOMPARE(account.remindDailyReview(), action != QLatin1String("review"));
        QCOMPARE(account.planreviewRemindOnWeekends(), action == QLatin1String("weekends"));
        QStringList review = reviewWeek;
        if (action == QLatin1String("other"))
            review[2] = QStringLiteral("22:30");
        QCOMPARE(account.dailyReviewTimes(), std::optional(review));
        QCOMPARE(account.dailyPlanningTimes(), std::optional(planWeek));

        // A second close has nothing left to write.
        pane->saveSettings();
        // The first save must also have cleared the pending state, or the same change would be
        // written and announced again.
        QCOMPARE(accountUpdates(), before + (written ? 1 : 0));
        QCOMPARE(m_promptRegistrations, written ? 1 : 0);
    }

    void timeMenus_data()
    {
        QTest::addColumn<bool>("twelveHours");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("title");
        // An item's index is twice the hour, plus one for the half: 07:30 is 2 * 7 + 1 = 15, 13:30
        // is 27, and item 19 is 09:30.
        QTest::addColumn<int>("item");   // the item on when the menu opens, -1 none
        QTest::addColumn<QString>("picked");   // item 19's title
        QTest::newRow("on the grid") << false << "07:30" << "07:30" << 15 << "09:30";
        QTest::newRow("12-hour display") << true << "13:30" << "01:30 PM" << 27 << "09:30 AM";
        QTest::newRow("one-digit hour") << false << "7:30" << "07:30" << 15 << "09:30";
        // A readable time between two half hours is still shown as it is; there is just no menu
        // item to mark for it.
        QTest::newRow("off the grid") << false << "07:15" << "07:15" << -1 << "09:30";
        QTest::newRow("off the grid, 12-hour") << true << "23:45" << "11:45 PM" << -1 << "09:30 AM";
        // From here on the text cannot be read as a time: the button stays blank and no item is
        // on, but picking a new time must work as usual.
        QTest::newRow("no colon") << false << "0730" << "" << -1 << "09:30";
        QTest::newRow("three parts") << false << "07:30:00" << "" << -1 << "09:30";
        QTest::newRow("hour out of range") << false << "24:00" << "" << -1 << "09:30";
        QTest::newRow("letters") << false << "ab:cd" << "" << -1 << "09:30";
        QTest::newRow("empty") << false << "" << "" << -1 << "09:30";
    }
    void timeMenus()
    {
        QFETCH(bool, twelveHours);
        QFETCH(QString, stored);
        QFETCH(QString, title);
        QFETCH(int, item);
        QFETCH(QString, picked);
        // Only Thursday gets the stored text under test; the other six days show whether a pick
        // leaves its neighbours alone.
        QStringList week = planWeek;
        week[3] = stored;
        useAccount([&](QVUserAccount &account) {
            account.setDailyPlanningTimes(week);
            account.setRemindDailyPlan(true);
        });
        // Set before the pane is built, so that the titles are made in this format from the start.
        QVSettings::setTimeFormat(twelveHours ? QVStrTimeFormat12 : QVStrTimeFormat24);
        auto pane = makePane();
        QVPlanReviewSettingsView *grid = pane->settingsView();
        QAbstractButton *thursday = grid->timeButton(Row::DailyPlan, 3);
        QCOMPARE(thursday->text(), title);

        // The menu belongs to the row and not to the day, so it can be fetched before any button
        // is clicked.
        QMenu *menu = grid->timesMenu(Row::DailyPlan);
        QTest::mouseClick(thursday, Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 48);
        QCOMPARE(checkedItem(menu), item);
        // The active item is the one the keyboard starts from, which is separate from the check
        // mark.
        if (item >= 0)
            QCOMPARE(menu->activeAction(), menu->actions().at(item));
        // Triggering the action directly does not close the popup as a click on the item would,
        // hence the close after it.
        menu->actions().at(19)->trigger();
        menu->close();

        // The button follows the display format, 09:30 AM in the 12-hour rows, while the account
        // below gets 09:30 in every row.
        QCOMPARE(thursday->text(), picked);
        QVERIFY(grid->waitingForSaving());
        pane->saveSettings();
        // Stored in 24-hour form, the other days as they were.
        week[3] = QStringLiteral("09:30");
        QCOMPARE(QVUserAccount::currentAccount().dailyPlanningTimes(), std::optional(week));
    }

    // Every day's button of a row opens the row's menu: the 48 half hours from 00:00, the day's own
    // time on and active, no other item on.
    void everyDayOpensTheHalfHours_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("plan") << int(Row::DailyPlan);
        QTest::newRow("review") << int(Row::DailyReview);
    }
    void everyDayOpensTheHalfHours()
    {
        QFETCH(int, row);
        // Weekends are on so that the Saturday and Sunday buttons lie inside the grid and can be
        // clicked.
        useWeek(true, true, true);
        const QStringList &week = row == Row::DailyPlan ? planWeek : reviewWeek;
        auto pane = makePane();
        QVPlanReviewSettingsView *grid = pane->settingsView();
        QMenu *menu = grid->timesMenu(Row(row));
        // The seven days share one menu, so each opening has to move the mark away from the
        // previous day's time.
        for (int day = 0; day < QVPlanReviewSettingsView::dayCount; ++day) {
            QTest::mouseClick(grid->timeButton(Row(row), day), Qt::LeftButton);
            QTRY_VERIFY(menu->isVisible());
            const QList<QAction *> items = menu->actions();
            QCOMPARE(items.size(), 48);
            // The expected text is worked out from the index: k = 19 gives hour 19 / 2 = 9 and
            // minutes 30 * 1 = 30, each padded to two digits, so 09:30.
            for (int k = 0; k < items.size(); ++k)
                QCOMPARE(items[k]->text(), QStringLiteral("%1:%2").arg(k / 2, 2, 10, QLatin1Char('0')).arg(30 * (k % 2), 2, 10, QLatin1Char('0')));
            // The same numbering in reverse: 11:30 gives 11 * 2 + 30 / 30 = 23.
            const int current = week[day].left(2).toInt() * 2 + week[day].mid(3).toInt() / 30;
            QCOMPARE(checkedItem(menu), current);
            QCOMPARE(std::count_if(items.begin(), items.end(), [](const QAction *item) { return item->isChecked(); }), 1);
            QCOMPARE(menu->activeAction(), items.at(current));
            menu->close();
            // Without this wait the visibility check for the next day could pass on the popup that
            // is still closing.
            QTRY_VERIFY(!menu->isVisible());
        }
    }

    void gridWithAndWithoutWeekends_data()
    {
        QTest::addColumn<bool>("weekends");
        QTest::addColumn<int>("width");
        // The two weekend columns make up the difference: 689 - 527 = 162, or 81 for each day.
        QTest::newRow("weekdays only") << false << 527;
        QTest::newRow("with weekends") << true << 689;
    }
    void gridWithAndWithoutWeekends()
    {
        QFETCH(bool, weekends);
        QFETCH(int, width);
        useWeek(true, false, weekends);
        auto pane = makePane();
        QVPlanReviewSettingsView *grid = pane->settingsView();
        QCOMPARE(grid->size(), QSize(width, 103));
        // The pane is 60 wider than its grid, which gives the 587 and 749 that later tests expect.
        QCOMPARE(pane->view()->width(), width + 60);
        // Saturday and Sunday are inside the grid only with weekend prompts.
        for (int day = 5; day < 7; ++day) {
            // The weekend buttons exist in both cases and are only placed outside the grid, so the
            // test compares geometry. The pane is never shown here, so asking for visibility would
            // tell nothing.
            QCOMPARE(grid->rect().contains(grid->timeButton(Row::DailyPlan, day)->geometry()), weekends);
            // Title 0 stands before the days, so the title of a day is one further on: Saturday,
            // day 5, has title 6.
            QCOMPARE(grid->rect().contains(grid->dayTitle(1 + day)->geometry()), weekends);
        }
        QVERIFY(grid->rect().contains(grid->timeButton(Row::DailyReview, 4)->geometry()));
        QVERIFY(pane->view()->rect().contains(pane->remindOnWeekends()->geometry()));

        // The switch resizes grid and pane; hidden days keep their times when another is saved.
        pane->remindOnWeekends()->click();
        // The click reverses the stored setting, so the expected widths are swapped.
        QCOMPARE(grid->width(), weekends ? 527 : 689);
        QCOMPARE(pane->view()->width(), grid->width() + 60);
        // Item 14 is 07:00, picked for Monday. The comparison below takes in the whole list, so it
        // also shows that Saturday and Sunday survive when their columns are out of sight.
        grid->pick(Row::DailyPlan, 0, 14);
        pane->saveSettings();
        QStringList expected = planWeek;
        expected[0] = QStringLiteral("07:00");
        QCOMPARE(QVUserAccount::currentAccount().dailyPlanningTimes(), std::optional(expected));
        QCOMPARE(QVUserAccount::currentAccount().planreviewRemindOnWeekends(), !weekends);
    }

    void inactiveRowsAreGrey_data()
    {
        QTest::addColumn<bool>("plan");
        QTest::addColumn<bool>("review");
        QTest::newRow("both on") << true << true;
        QTest::newRow("plan only") << true << false;
        QTest::newRow("review only") << false << true;
        QTest::newRow("both off") << false << false;
    }
    void inactiveRowsAreGrey()
    {
        QFETCH(bool, plan);
        QFETCH(bool, review);
        // Weekends are stored as on, so that the check mark is there to be kept when both prompts
        // are off.
        useWeek(plan, review, true);
        auto pane = makePane();
        QVPlanReviewSettingsView *grid = pane->settingsView();
        const QColor grey(0x88, 0x88, 0x88);
        const auto isGrey = [&grey](const QVStyledLabel *label) { return label->attributes().foregroundColor == grey; };
        for (int day = 0; day < 7; ++day) {
            // Each row of buttons follows its own prompt switch and must not react to the other
            // one.
            QCOMPARE(grid->timeButton(Row::DailyPlan, day)->isEnabled(), plan);
            QCOMPARE(grid->timeButton(Row::DailyReview, day)->isEnabled(), review);
        }
        // Event titles 1 and 2 head the plan and review rows and grey with them. Event title 0,
        // the day titles and the tip serve both rows, so they turn grey only when neither prompt
        // is on.
        QCOMPARE(isGrey(grid->eventTitle(1)), !plan);
        QCOMPARE(isGrey(grid->eventTitle(2)), !review);
        const bool bothOff = !plan && !review;
        QCOMPARE(isGrey(grid->dayTitle(0)), bothOff);
        QCOMPARE(isGrey(grid->dayTitle(3)), bothOff);
        QCOMPARE(isGrey(grid->eventTitle(0)), bothOff);
        QCOMPARE(isGrey(pane->modifyTip()), bothOff);
        QCOMPARE(pane->remindOnWeekends()->isEnabled(), !bothOff);
        // The weekend switch keeps its state while it cannot be used.
        QVERIFY(pane->remindOnWeekends()->isChecked());

        // Switching the plan prompt flips its row at once.
        pane->remindDailyPlan()->click();
        QCOMPARE(grid->timeButton(Row::DailyPlan, 0)->isEnabled(), !plan);
        // The click has reversed plan, so one prompt is on if plan was off before or review is on.
        // In the plan only row both are now off and the weekend switch is disabled.
        QCOMPARE(pane->remindOnWeekends()->isEnabled(), !plan || review);
    }

    void valuesSyncedMeanwhileAreKept()
    {
        useWeek(true, true, false);
        auto pane = makePane();
        // Shown before the sync, so that no later showing makes the pane read the account again.
        pane->view()->show();
        // A sync stores newer values after the pane read the account.
        QVUserAccount &account = QVUserAccount::currentAccount();
        // The sync changes Tuesday's plan time and two switches, all of them things the user does
        // not touch below.
        QStringList syncedPlan = planWeek;
        syncedPlan[1] = QStringLiteral("06:00");
        account.setDailyPlanningTimes(syncedPlan);
        account.setRemindDailyReview(false);
        account.setPlanreviewRemindOnWeekends(true);
        QVERIFY(account.save());

        // The user changes Monday's plan time and switches the plan prompt off.
        pane->settingsView()->pick(Row::DailyPlan, 0, 16);
        pane->remindDailyPlan()->click();
        pane->saveSettings();

        // The expected list starts from the synced one: the save may replace only the day that was
        // picked, so Tuesday stays at 06:00. Writing back the whole list the pane had read would
        // undo the sync.
        QStringList expected = syncedPlan;
        expected[0] = QStringLiteral("08:00");
        QCOMPARE(account.dailyPlanningTimes(), std::optional(expected));
        QCOMPARE(account.dailyReviewTimes(), std::optional(reviewWeek));
        QVERIFY(!account.remindDailyPlan());
        // The pane still holds the review and weekend switches as it first read them. As the user
        // did not click them, the synced values win.
        QVERIFY(!account.remindDailyReview());
        QVERIFY(account.planreviewRemindOnWeekends());
        // A pick and a switch saved together are announced once.
        QCOMPARE(m_promptRegistrations, 1);
    }

    void shownAgainReadsTheAccount()
    {
        useWeek(true, true, false);
        auto pane = makePane();
        QVPlanReviewSettingsView *grid = pane->settingsView();
        pane->view()->show();
        // Item 47 is 23:30, the last of the day, picked for Sunday. Hiding the view afterwards
        // neither saves nor drops it.
        grid->pick(Row::DailyReview, 6, 47);
        pane->view()->hide();

        QVUserAccount &account = QVUserAccount::currentAccount();
        QStringList syncedReview = reviewWeek;
        // The sync moves Monday only, so the stored Sunday is still 23:00 while the pending pick
        // says 23:30.
        syncedReview[0] = QStringLiteral("19:30");
        account.setDailyReviewTimes(syncedReview);
        account.setRemindDailyPlan(false);
        account.setPlanreviewRemindOnWeekends(true);
        QVERIFY(account.save());

        // Showing the view is what makes the pane read the account again; nothing else tells it
        // about the sync.
        pane->view()->show();
        QVERIFY(!pane->remindDailyPlan()->isChecked());
        QVERIFY(!grid->timeButton(Row::DailyPlan, 0)->isEnabled());
        QVERIFY(pane->remindOnWeekends()->isChecked());
        // Reading the weekend switch must also lay out the grid and the pane again, just as a
        // click on the switch does.
        QCOMPARE(grid->width(), 689);
        QCOMPARE(pane->view()->width(), 749);
        // The synced time shows, the user's unsaved pick stays over the stored one.
        QCOMPARE(grid->timeButton(Row::DailyReview, 0)->text(), QStringLiteral("19:30"));
        QCOMPARE(grid->timeButton(Row::DailyReview, 6)->text(), QStringLiteral("23:30"));
        QVERIFY(grid->waitingForSaving());
    }

    void windowShowsWhatWasSyncedSinceItClosed()
    {
        useWeek(true, true, false);
        // This pane is made by the controller and not by makePane, so the prompts counter is not
        // connected and is not checked here.
        PreferenceController *preferences = PreferenceController::sharedPrefsWindowController();
        preferences->showWindowWithViewType(PreferenceController::PlanReview);
        auto *pane = dynamic_cast<QVPreferencePlanReviewViewController *>(preferences->paneOfViewType(PreferenceController::PlanReview));
        QVERIFY(pane);
        QCOMPARE(preferences->shownView(), pane->view());
        // The window takes the pane's width without weekends: 527 + 60.
        QCOMPARE(preferences->window()->width(), 587);
        // The window closes but the controller and its pane live on; the same pane pointer is used
        // after the window is opened again.
        preferences->window()->close();

        QVUserAccount &account = QVUserAccount::currentAccount();
        QStringList synced = planWeek;
        synced[6] = QStringLiteral("12:00");
        account.setDailyPlanningTimes(synced);
        account.setPlanreviewRemindOnWeekends(true);
        QVERIFY(account.save());
        // Read after the sync has been saved, so that the sync's own update is not taken for one
        // made by closing the window.
        const qint64 before = accountUpdates();

        preferences->showWindowWithViewType(PreferenceController::PlanReview);
        QCOMPARE(pane->settingsView()->timeButton(Row::DailyPlan, 6)->text(), QStringLiteral("12:00"));
        QVERIFY(pane->remindOnWeekends()->isChecked());
        // The texts must be right at once, but the window may take a moment to reach its new
        // width, hence the waiting comparison.
        QTRY_COMPARE(preferences->window()->width(), 749);
        // Closing untouched writes nothing back.
        preferences->window()->close();
        // The pane has just taken over synced values; these must not count as changes by the user,
        // or each opening and closing would send them out again.
        QCOMPARE(accountUpdates(), before);
        QCOMPARE(account.dailyPlanningTimes(), std::optional(synced));
    }
};

QUORVA_TEST_MAIN(TestQVPreferencePlanReview)
#include "tst_QVPreferencePlanReview_widgets.moc"
