// The plan and review pane in the real preferences window on an X server: reached from the tool
// bar, the window re-fitted when weekends come and go, a time menu opened at the button with the
// current time under it; pictures of each state.
#include "QuorvaTest.h"
#include "ShellTestFixture.h"

#include "PreferenceController.h"
#include "QVPlanReviewSettingsView.h"
#include "QVPreferencePlanReviewViewController.h"
#include "QVKeys.h"
#include "QVSettings.h"
#include "QVUserAccount.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QToolBar>

using Row = QVPlanReviewSettingsView::Row;

// Drives the shared preferences window with simulated mouse clicks and compares what the pane
// shows with what the account holds. Each test calls useAccount first and openPane second, so the
// pane opens on known prompts and times; openPane also fills m_preferences and m_pane, through
// which the tests then work. Both pointers belong to the window of the running test: cleanup
// resets the shared controller, so they must not be used again before the next openPane.
class TestQVPreferencePlanReviewX11 : public QObject
{
    Q_OBJECT
private:
    PreferenceController *m_preferences = nullptr;
    QVPreferencePlanReviewViewController *m_pane = nullptr;

    static void useAccount(bool plan, bool review, bool weekends)
    {
        QVUserAccount::resetCurrentAccount();
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("u1"));
        account.setEmail(QStringLiteral("ann@example.org"));
        account.setAccountName(QStringLiteral("ann"));
        // One time for each weekday, with index 4 as Friday. Its 09:00 is the starting value of
        // timeMenuOpensAtTheCurrentTime, so a change here also changes the text and the action
        // index expected there.
        account.setDailyPlanningTimes(QStringList{"08:00", "08:30", "07:15", "09:00", "09:00", "10:00", "10:30"});
        account.setDailyReviewTimes(QStringList(7, QStringLiteral("21:30")));
        account.setRemindDailyPlan(plan);
        account.setRemindDailyReview(review);
        account.setPlanreviewRemindOnWeekends(weekends);
        QVERIFY(account.save());
    }

    // Opens the window as Preferences… does and chooses the pane's tool bar item with the mouse.
    void openPane()
    {
        m_preferences = PreferenceController::sharedPrefsWindowController();
        m_preferences->showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_preferences->window()));
        const QString label = PreferenceController::labelOfViewType(PreferenceController::PlanReview);
        QWidget *item = m_preferences->toolbar()->widgetForAction(m_preferences->toolbarItem(label));
        QVERIFY(item);
        // The item reads as the label, '&' and all.
        QCOMPARE(m_preferences->toolbarItem(label)->iconText(), label);
        QTest::mouseClick(item, Qt::LeftButton);
        m_pane = dynamic_cast<QVPreferencePlanReviewViewController *>(m_preferences->paneOfViewType(PreferenceController::PlanReview));
        QVERIFY(m_pane);
        // Choosing the item starts an animation, so the shown view and the title are compared only
        // once it has stopped. The width is polled as well, because a resize on X takes effect
        // asynchronously.
        QTRY_COMPARE(m_preferences->viewAnimation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(m_preferences->shownView(), m_pane->view());
        QCOMPARE(m_preferences->window()->windowTitle(), label);
        QTRY_COMPARE(m_preferences->window()->width(), m_pane->view()->width());
    }

private Q_SLOTS:
    void init() { QVERIFY(!ShellTest::openFreshDatabase().isEmpty()); }
    void cleanup()
    {
        // Runs after a failed test too, so neither the open window nor the 12-hour format reaches
        // the next one.
        GXPrefsWindowController::resetSharedPrefsWindowController();
        QVSettings::setTimeFormat(QVStrTimeFormat24);
    }

    void weekendsRefitTheWindow()
    {
        useAccount(true, true, false);
        openPane();
        QCOMPARE(m_pane->view()->width(), 587);
        QVERIFY(ShellTest::grabToPng(m_preferences->window(), QStringLiteral("preferences-plan-review")));

        // Taken before the click, to check below that the window grows wider without moving its
        // top edge.
        const int top = m_preferences->window()->geometry().top();
        // Aims 8 pixels in from the left, at the box itself: a check box ignores clicks beyond its
        // box and label, where the centre of a wide one may lie.
        QTest::mouseClick(m_pane->remindOnWeekends(), Qt::LeftButton, {}, QPoint(8, m_pane->remindOnWeekends()->height() / 2));
        QVERIFY(m_pane->remindOnWeekends()->isChecked());
        QTRY_COMPARE(m_preferences->window()->width(), 749);
        QCOMPARE(m_preferences->window()->geometry().top(), top);
        QVERIFY(ShellTest::grabToPng(m_preferences->window(), QStringLiteral("preferences-plan-review-weekends")));
    }

    void timeMenuOpensAtTheCurrentTime()
    {
        useAccount(true, true, true);
        QVSettings::setTimeFormat(QVStrTimeFormat12);
        openPane();
        QVPlanReviewSettingsView *grid = m_pane->settingsView();
        QAbstractButton *friday = grid->timeButton(Row::DailyPlan, 4);
        QCOMPARE(friday->text(), QStringLiteral("09:00 AM"));
        QTest::mouseClick(friday, Qt::LeftButton);
        QMenu *menu = grid->timesMenu(Row::DailyPlan);
        QTRY_VERIFY(menu->isVisible());
        // The actions are half an hour apart from midnight: 18 times 30 minutes is 09:00, and
        // index 21, clicked below, is 10:30.
        QAction *current = menu->actions().at(18);
        QVERIFY(current->isChecked());
        // One column, however low the screen.
        for (QAction *action : menu->actions())
            QCOMPARE(menu->actionGeometry(action).left(), menu->actionGeometry(current).left());
        // The current time lies over the button that opened the menu.
        const QRect item = menu->actionGeometry(current).translated(menu->geometry().topLeft());
        // actionGeometry is relative to the menu, hence the shift to screen coordinates above; a
        // difference of up to one item height is accepted.
        QVERIFY2(qAbs(item.top() - friday->mapToGlobal(QPoint(0, 0)).y()) <= item.height(),
                 qPrintable(QStringLiteral("item at %1, button at %2").arg(item.top()).arg(friday->mapToGlobal(QPoint(0, 0)).y())));
        QVERIFY(ShellTest::grabToPng(menu, QStringLiteral("preferences-plan-review-menu")));

        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(21)).center());
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(friday->text(), QStringLiteral("10:30 AM"));
        m_preferences->window()->close();
        // Read after the window has closed. The account keeps the 24-hour form, although the
        // button reads 10:30 AM.
        QCOMPARE(QVUserAccount::currentAccount().dailyPlanningTimes()->at(4), QStringLiteral("10:30"));
    }

    void bothPromptsOffLooksInactive()
    {
        useAccount(false, false, true);
        openPane();
        // Weekends are on in this account, so the box is disabled because of the two prompts and
        // not because of its own value.
        QVERIFY(!m_pane->remindOnWeekends()->isEnabled());
        QVERIFY(ShellTest::grabToPng(m_preferences->window(), QStringLiteral("preferences-plan-review-off")));
    }
};

QUORVA_TEST_MAIN(TestQVPreferencePlanReviewX11)
#include "tst_QVPreferencePlanReview_x11.moc"
