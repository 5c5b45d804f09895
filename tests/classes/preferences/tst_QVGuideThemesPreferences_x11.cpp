// The Collection Triggers pane in the program's preferences window on a real X server: reached
// through its tool bar item, it shows the stored triggers; with none it starts the first one with
// the keyboard in its field; the import mode list opens under Import. Pictures of each.
#include "QuorvaTest.h"
#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "KWButton.h"
#include "KWImageButton.h"
#include "KWButtonCell.h"
#include "KWImageButtonCell.h"
#include "PreferenceController.h"
#include "QVBizGuideTip.h"
#include "QVDropWindowManager.h"
#include "QVGuideSettingView.h"
#include "QVLocalizedString.h"
#include "QVPreferenceGuideThemesViewController.h"
#include "QVSelectionViewController.h"
#include "QVUserAccount.h"
#include "KXMoveableWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QToolBar>
#include <QToolButton>

using namespace RuleTest;

// Each test drives the real window the way a user does. A test stores triggers first if it needs
// them, then chooseTriggers opens the window, switches to the pane and hands it back, or null when
// a step fails. From there the test clicks and types on live widgets and fetches the controller
// again through existing(). init and cleanup bracket every test with a rule store and a saved
// account, so no trigger or open popup is carried into the next one.
class TestQVGuideThemesPreferences : public QObject
{
    Q_OBJECT

    static void store(const QStringList &contents)
    {
        // Call this before chooseTriggers, so that the triggers are there when the pane is first
        // shown. By default a failing QVERIFY leaves only this helper: the test is marked as
        // failed but goes on.
        for (const QString &content : contents) {
            auto tip = std::make_shared<GuideTip>();
            tip->setContent(content);
            QVERIFY(QVBizGuideTip::sharedInstance().saveGuideTip(tip));
        }
    }

    // Opens the window on General, then chooses Collection Triggers in the tool bar.
    static QVPreferenceGuideThemesViewController *chooseTriggers()
    {
        // Starting on General makes the click below do the switching; opening directly on the
        // triggers would not exercise the tool bar.
        PreferenceController *prefs = PreferenceController::sharedPrefsWindowController();
        prefs->showWindowWithViewType(PreferenceController::General);
        if (!QTest::qWaitForWindowExposed(prefs->window()))
            return nullptr;
        // The button is found through the label the controller gives for the view type, so no
        // title is spelled out here. An action without a tool button gives null, which the callers
        // catch with QVERIFY.
        const QString label = PreferenceController::labelOfViewType(PreferenceController::CollectionTrigger);
        auto *button = qobject_cast<QToolButton *>(prefs->toolbar()->widgetForAction(prefs->toolbarItem(label)));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        auto *pane = dynamic_cast<QVPreferenceGuideThemesViewController *>(prefs->paneOfViewType(PreferenceController::CollectionTrigger));
        return pane;
    }

private Q_SLOTS:
    void init()
    {
        // An empty result means the store could not be opened; a failure here keeps the test
        // function from running.
        QVERIFY(!openRuleStore().isEmpty());
        QVUserAccount::resetCurrentAccount();
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("u1"));
        account.setEmail(QStringLiteral("ann@example.org"));
        account.setAccountName(QStringLiteral("ann"));
        QVERIFY(account.save());
    }

    void cleanup()
    {
        // The import list may still be open here, as the first test never closes it. It goes
        // before the window it belongs to, and the store is closed last, once the pane is gone.
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
        GXPrefsWindowController::resetSharedPrefsWindowController();
        closeRuleStore();
    }

    void storedTriggersAndTheImportChoice()
    {
        // The accented title comes last, so the check of row 3 (rows count from 0) covers both the
        // stored order and the text encoding.
        store({"Bills to pay", "Calls to return", "Errands", QString::fromUtf8("Caf\u00e9 receipts")});
        QVPreferenceGuideThemesViewController *pane = chooseTriggers();
        QVERIFY(pane);
        PreferenceController *prefs = PreferenceController::existing();
        // The geometry checks and the picture need the pane at rest, so the switching animation
        // has to finish first.
        QTRY_COMPARE(prefs->viewAnimation()->state(), QAbstractAnimation::Stopped);
        QVERIFY(pane->view()->isVisible());
        QVGuideSettingView *editor = pane->guideSettingView();
        QCOMPARE(editor->themes().count(), 4);
        QCOMPARE(editor->cellAtRow(3)->textField()->text(), QString::fromUtf8("Caf\u00e9 receipts"));
        // The whole pane fits the window.
        QVERIFY(prefs->window()->rect().contains(pane->view()->mapTo(prefs->window(), pane->followingDetail()->geometry().bottomRight())));
        editor->selectRow(1);
        QVERIFY(ShellTest::grabToPng(prefs->window(), QStringLiteral("triggers-pane")));

        // The click is expected to have put the import list in the drop window manager by the time
        // it returns; there is no waiting before the lookup.
        QTest::mouseClick(editor->importButton(), Qt::LeftButton);
        auto *choice = dynamic_cast<QVSelectionViewController *>(QVDropWindowManager::sharedInstance().currentViewController());
        QVERIFY(choice);
        QCOMPARE(choice->itemTitles(), QStringList({QVLocalizedString("append_themes"), QVLocalizedString("replace_themes")}));
        // Each mode's title fits where its entry draws it.
        for (QAbstractButton *button : choice->buttons()) {
            auto *entry = qobject_cast<KWImageButton *>(button);
            QVERIFY(entry);
            const QRectF title = entry->imageCell()->titleFrame();
            // The title is measured with the entry's own font and attributes: the frame must be at
            // least that wide, and must end within the entry, or the text would be cut off.
            QVERIFY(title.width() >= entry->cell()->titleAttributes().size(entry->cell()->title(), entry->font()).width());
            QVERIFY(title.right() <= entry->width());
        }
        KXMoveableWindow *popup = QVDropWindowManager::sharedInstance().popupWindow();
        QVERIFY(popup);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // The popup hangs from the lower left corner of Import: the left edges match exactly,
        // while the top may overlap the button by one pixel.
        const QPoint importBottomLeft = editor->importButton()->mapToGlobal(QPoint(0, editor->importButton()->height()));
        QCOMPARE(popup->frameGeometry().left(), importBottomLeft.x());
        QVERIFY(popup->frameGeometry().top() >= importBottomLeft.y() - 1);
        QVERIFY(ShellTest::grabToPng(popup, QStringLiteral("triggers-import-choice")));
    }

    void emptyListStartsTheFirstTrigger()
    {
        // Nothing is stored beforehand, so the pane meets an empty list.
        QVPreferenceGuideThemesViewController *pane = chooseTriggers();
        QVERIFY(pane);
        PreferenceController *prefs = PreferenceController::existing();
        // A widget gets the keyboard focus only in an active window, so this comes before the
        // focus check.
        QVERIFY(QTest::qWaitForWindowActive(prefs->window()));
        // The rows are made again when the pane appears: the field is looked up each time.
        QVGuideSettingView *editor = pane->guideSettingView();
        QTRY_VERIFY(editor->cellAtRow(0)->textField()->hasFocus());
        // Four letters still leave one trigger: typing fills the row that was started and adds no
        // others.
        QTest::keyClicks(editor->cellAtRow(0)->textField(), QStringLiteral("Mail"));
        QCOMPARE(editor->themes().count(), 1);
        QVERIFY(!editor->exportButtonLooksInactive());
        QVERIFY(ShellTest::grabToPng(prefs->window(), QStringLiteral("triggers-pane-first")));
    }
};

QUORVA_TEST_MAIN(TestQVGuideThemesPreferences)
#include "tst_QVGuideThemesPreferences_x11.moc"
