// The plan and review setup panel: what Start saves to the account (times as "HH:mm" whatever the
// display, an end before its start saved as the start, every weekday alike), the simple form that
// saves nothing, start at login switched either way, the prompts scheduled again and the setup
// marked done; the menus in the account's time format; the background whole over the main window;
// the two forms as pictures.
#include "QuorvaTest.h"
#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "KWImageButton.h"
#include "KWPopUpButton.h"
#include "QVKeys.h"
#include "QVLoginItem.h"
#include "QVPlanReviewInitWindowController.h"
#include "QVPropertyList.h"
#include "QVSettings.h"
#include "QVUserAccount.h"

#include <QCheckBox>
#include <QMenu>

namespace {
// Records each switch.
class RecordingLoginItem : public QVLoginItem
{
public:
    // `enabled` is the state the item pretends to start in. The list isn't owned: the item itself
    // is handed over to QVLoginItem, so the test keeps the list to read the switches without
    // needing the item back.
    explicit RecordingLoginItem(QList<bool> *switches, bool enabled) : m_switches(switches), m_enabled(enabled) {}
    bool isEnabled() const override { return m_enabled; }
    // Each call is appended, even one that changes nothing, so comparing the whole list also
    // checks how often the panel switched. isEnabled() follows the last value, and the switch is
    // reported as successful.
    bool setEnabled(bool enabled) override
    {
        m_switches->append(enabled);
        m_enabled = enabled;
        return true;
    }

private:
    // Belongs to the test class and must outlive this item.
    QList<bool> *m_switches;
    bool m_enabled;
};
} // namespace

// init() gives each row a fresh account, an empty switch list and a login item that is off. The
// tests then drive the panel through its widgets and read the results from the account, the
// settings list and the two counters here.
class TestQVPlanReviewInitWindowController : public QObject
{
    Q_OBJECT
private:
    // Filled by the installed RecordingLoginItem and compared as a whole, so it has to be empty
    // when a row starts.
    QList<bool> m_switches;
    int m_promptRegistrations = 0;

    // The handler only counts, so a test can check that Start asks for new prompts exactly once.
    // It captures `this`, so a panel must not outlive the test object; the tests keep it in a
    // local.
    std::unique_ptr<QVPlanReviewInitWindowController> makePanel(bool simple)
    {
        auto panel = std::make_unique<QVPlanReviewInitWindowController>(simple);
        panel->setPromptsChangedHandler([this] { ++m_promptRegistrations; });
        return panel;
    }

private Q_SLOTS:
    void init()
    {
        // A failed check in init() makes Qt Test leave out the test function, so no test runs
        // without its store.
        QVERIFY(!RuleTest::openRuleStore().isEmpty());
        QVPropertyList::sharedInstanceReset();
        // Reset comes before the two setters, so that they fill the account the panel will see.
        QVUserAccount::resetCurrentAccount();
        QVUserAccount::currentAccount().setUserId(QStringLiteral("u1"));
        QVUserAccount::currentAccount().setEmail(QStringLiteral("u1@example.org"));
        m_switches.clear();
        m_promptRegistrations = 0;
        // Stands in for the real login item, so no test changes the start-up setup of the machine.
        // It starts off; simpleFormSavesNothing() puts in one that starts on.
        QVLoginItem::setInstance(std::make_unique<RecordingLoginItem>(&m_switches, false));
    }
    void cleanup()
    {
        // Takes the recorder out again, since it holds a pointer to m_switches.
        QVLoginItem::setInstance(nullptr);
        RuleTest::closeRuleStore();
    }

    // Items are positions in the half-hour menus: half the number gives the hour, and an odd one
    // adds 30 minutes. So 18 is 09:00, 27 is 13:30 and 43 is 21:30.
    void startSaves_data()
    {
        QTest::addColumn<QList<int>>("items");   // working from, to, lunch from, to, plan, review
        QTest::addColumn<bool>("weekends");
        QTest::addColumn<QStringList>("saved");  // working start, end, lunch start, end, plan, review
        QTest::newRow("as offered") << QList<int>{18, 36, 24, 27, 18, 42} << false
                                    << QStringList{"09:00", "18:00", "12:00", "13:30", "09:00", "21:00"};
        // Work from 36 (18:00) to 18 (09:00) is saved as 18:00 to 18:00: the end moves up to the
        // start and the start stays. Lunch is in order here and must come through unchanged.
        QTest::newRow("work ends before it starts") << QList<int>{36, 18, 24, 27, 17, 43} << true
                                                    << QStringList{"18:00", "18:00", "12:00", "13:30", "08:30", "21:30"};
        // The same rule for lunch: 27 (13:30) to 24 (12:00) gives 13:30 twice. Planning at 0 and
        // review at 47 try the first and last menu entries.
        QTest::newRow("lunch ends before it starts") << QList<int>{18, 36, 27, 24, 0, 47} << false
                                                     << QStringList{"09:00", "18:00", "13:30", "13:30", "00:00", "23:30"};
        // The boundary of the rule: an end equal to its start is kept, not pushed on by half an
        // hour.
        QTest::newRow("equal times stay") << QList<int>{20, 20, 25, 25, 18, 42} << true
                                          << QStringList{"10:00", "10:00", "12:30", "12:30", "09:00", "21:00"};
    }
    void startSaves()
    {
        QFETCH(QList<int>, items);
        QFETCH(bool, weekends);
        QFETCH(QStringList, saved);
        QVUserAccount &account = QVUserAccount::currentAccount();
        // Both reminders are off beforehand, so finding them on later shows that Start did it.
        account.setRemindDailyPlan(false);
        account.setRemindDailyReview(false);
        auto panel = makePanel(false);
        // The order must match the `items` column, because the loop pairs menus and items by
        // position.
        const QList<KWPopUpButton *> menus{panel->workingTimeFromButton(), panel->workingTimeToButton(), panel->lunchBreakTimeFromButton(),
                                           panel->lunchBreakTimeToButton(), panel->dailyPlanningTimeButton(), panel->dailyReviewTimeButton()};
        for (int i = 0; i < menus.size(); ++i)
            menus[i]->selectItemAtIndex(items[i]);
        panel->remindOnWeekendsButton()->setChecked(weekends);
        panel->startAtLoginButton()->setChecked(true);
        // Shown first because a window that was never shown also counts as hidden, and the last
        // check would then prove nothing.
        panel->show();
        QTest::mouseClick(panel->startButton(), Qt::LeftButton);

        QCOMPARE(account.workingStartTime(), saved[0]);
        QCOMPARE(account.workingEndTime(), saved[1]);
        QCOMPARE(account.lunchBreakStartTime(), saved[2]);
        QCOMPARE(account.lunchBreakEndTime(), saved[3]);
        // One chosen time becomes seven equal entries, one for each weekday.
        QCOMPARE(account.dailyPlanningTimes(), std::optional<QStringList>(QStringList(7, saved[4])));
        QCOMPARE(account.dailyReviewTimes(), std::optional<QStringList>(QStringList(7, saved[5])));
        QVERIFY(account.remindDailyPlan());
        QVERIFY(account.remindDailyReview());
        QCOMPARE(account.planreviewRemindOnWeekends(), weekends);
        QCOMPARE(account.updated(), QVDate::now());
        // Exactly one switch, to on; a second call with the same value would make the list longer
        // and fail here.
        QCOMPARE(m_switches, QList<bool>{true});
        QCOMPARE(m_promptRegistrations, 1);
        QVERIFY(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)->boolForKey(QVKeyPlanReviewSettingAlertDone));
        QVERIFY(panel->isHidden());
    }

    // The simple form touches no account field; the box off still switches (off).
    void simpleFormSavesNothing()
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        // Known values to find again after Start.
        account.setWorkingStartTime(QStringLiteral("07:00"));
        account.setDailyPlanningTimes(QStringList(7, QStringLiteral("07:30")));
        // Read after the setters, so that a difference at the end can only come from the panel.
        const QVDate updated = account.updated();
        // Has to be in place before the panel is made, because the box takes its first state from
        // the login item. It writes to the same list as the one from init().
        QVLoginItem::setInstance(std::make_unique<RecordingLoginItem>(&m_switches, true));
        auto panel = makePanel(true);
        QVERIFY(panel->startAtLoginButton()->isChecked());
        // isHidden() works before show(): a child counts as hidden only when it was hidden
        // explicitly, while isVisible() would be false for every child at this point.
        QVERIFY(panel->workingTimeFromButton()->isHidden());
        QVERIFY(panel->remindOnWeekendsButton()->isHidden());
        panel->show();
        QVERIFY(panel->startAtLoginButton()->isVisible());
        QCOMPARE(panel->size(), QSize(550, 220));
        panel->startAtLoginButton()->setChecked(false);
        QTest::mouseClick(panel->startButton(), Qt::LeftButton);
        QCOMPARE(m_switches, QList<bool>{false});
        QCOMPARE(account.workingStartTime(), QStringLiteral("07:00"));
        QCOMPARE(account.dailyPlanningTimes(), std::optional<QStringList>(QStringList(7, QStringLiteral("07:30"))));
        QVERIFY(!account.remindDailyPlan());
        QCOMPARE(account.updated(), updated);
        // The prompts are scheduled again even though no account field was written.
        QCOMPARE(m_promptRegistrations, 1);
        QVERIFY(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)->boolForKey(QVKeyPlanReviewSettingAlertDone));
    }

    // `first` is the text of entry 0 and `review` that of entry 42, which is 21:00.
    void menusShowTheAccountsTimeFormat_data()
    {
        QTest::addColumn<bool>("twelveHours");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("review");
        QTest::newRow("24 hours") << false << "00:00" << "21:00";
        QTest::newRow("12 hours") << true << "12:00 AM" << "09:00 PM";
    }
    void menusShowTheAccountsTimeFormat()
    {
        QFETCH(bool, twelveHours);
        QFETCH(QString, first);
        QFETCH(QString, review);
        // Set before the panel is made, so that its menus are filled in this format.
        QVSettings::setTimeFormat(twelveHours ? QVStrTimeFormat12 : QVStrTimeFormat24);
        auto panel = makePanel(false);
        QMenu *menu = panel->dailyReviewTimeButton()->popupMenu();
        // One entry for each half hour: 24 * 2 = 48.
        QCOMPARE(menu->actions().size(), 48);
        QCOMPARE(menu->actions().first()->text(), first);
        // With no time saved, the review menu offers entry 42, and 42 / 2 = 21 gives 21:00.
        QCOMPARE(panel->dailyReviewTimeButton()->indexOfSelectedItem(), 42);
        QCOMPARE(menu->actions().at(42)->text(), review);
        // Saved in 24-hour form all the same.
        panel->saveSettings();
        QCOMPARE(QVUserAccount::currentAccount().dailyReviewTimes()->first(), QStringLiteral("21:00"));
    }

    void pictures_data()
    {
        QTest::addColumn<bool>("simple");
        QTest::newRow("full") << false;
        QTest::newRow("simple") << true;
    }
    void pictures()
    {
        QFETCH(bool, simple);
        auto panel = makePanel(simple);
        // The panel must be on show before the loop, or isVisible() would skip every child. Only
        // direct children are compared, because geometry() is relative to the parent; widgets the
        // simple form hides are left out.
        panel->show();
        // Nothing reaches past the right or lower edge.
        for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                QVERIFY2(panel->rect().contains(child->geometry()), qPrintable(child->metaObject()->className()));
        QVERIFY(ShellTest::grabToPng(panel.get(), simple ? QStringLiteral("setup-simple") : QStringLiteral("setup-full")));
    }

    // Made over the main window (a child window starts small), the panel's white reaches every
    // point but its rounded corners: no clear spots where a background made at the first size
    // would repeat.
    void backgroundCoversThePanelOverItsWindow_data() { pictures_data(); }
    void backgroundCoversThePanelOverItsWindow()
    {
        QFETCH(bool, simple);
        // Declared before the panel so that it is destroyed after it. The other way round, the
        // parent would try to delete a child that lives on the stack.
        QWidget mainWindow;
        mainWindow.resize(900, 600);
        QVPlanReviewInitWindowController panel(simple, &mainWindow);
        // grab() paints the panel without showing it, and ARGB32 keeps the alpha that the scan
        // reads.
        const QImage image = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), panel.size());
        const int corner = 4;
        QList<QPoint> clear;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // A point is in a corner only when it is near a side edge and near the top or
                // bottom edge; the rest of each edge still has to be opaque.
                const bool inCorner = (x < corner || x >= image.width() - corner) && (y < corner || y >= image.height() - corner);
                // Four points are enough for a report. The scan goes row by row, so the first one
                // kept is the topmost.
                if (!inCorner && qAlpha(image.pixel(x, y)) < 255 && clear.size() < 4)
                    clear.append(QPoint(x, y));
            }
        // value(0) rather than at(0), because the message may be built even when the list is
        // empty; it then gives a default point.
        QVERIFY2(clear.isEmpty(), qPrintable(QStringLiteral("clear at %1,%2").arg(clear.value(0).x()).arg(clear.value(0).y())));
    }
};

QUORVA_TEST_MAIN(TestQVPlanReviewInitWindowController)
#include "tst_QVPlanReviewInitWindowController_widgets.moc"
