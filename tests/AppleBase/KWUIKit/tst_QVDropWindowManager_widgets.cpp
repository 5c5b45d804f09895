/*
 * Exercises the manager that shows one popup under a target control and a second level beside it.
 * Placement is checked through static functions with fixed rectangles, the rest with real windows,
 * mouse presses and keys. The manager is a single shared instance, so its popups and event monitor
 * would carry over from test to test; PopupFixture dismisses them when it is destroyed. The
 * controllers' views belong to the tests and outlive the popups they are shown in, which is why
 * many checks look at a view after its popup is gone.
 */
#include "QuorvaTest.h"

#include "KWViewController.h"
#include "KXMoveableWindow.h"
#include "QVDropWindowManager.h"
#include "QVSelectionViewController.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// A window with a target control 100 wide, and popup contents owned by the test.
struct PopupFixture
{
    // Declared first and so destroyed last: the controllers below go before the window does. The
    // two plain widgets are its children and are deleted with it.
    QWidget window;
    QWidget *target = new QWidget(&window);
    QWidget *elsewhere = new QWidget(&window);
    KWViewController content;
    KWViewController second;
    KWViewController child;

    PopupFixture()
    {
        window.setGeometry(100, 100, 400, 300);
        target->setGeometry(150, 20, 100, 24);
        elsewhere->setGeometry(0, 250, 50, 50);
        content.view()->resize(160, 120);
        second.view()->resize(80, 40);
        child.view()->resize(90, 60);
        window.show();
        window.activateWindow();
    }
    ~PopupFixture()
    {
        // Runs while the controllers and their views still exist, as members are destroyed after
        // the destructor's body. The second level is dismissed before the first level it hangs
        // beside.
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        manager.dismissChildPopupWindow();
        manager.dismissPopupWindow();
    }
};

} // namespace

class TestQVDropWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<qint32>("position");
        QTest::addColumn<int>("x");
        QTest::newRow("left edges") << qint32(0) << 400;
        // The 160 wide popup is 60 wider than the target; centring splits that, 400 + (100 - 160)
        // / 2 = 370.
        QTest::newRow("centred: 30 left of the target") << qint32(1) << 370;
        // 400 + 100 - 160 = 340, so that both right edges meet at 500.
        QTest::newRow("right edges: 60 left of the target") << qint32(2) << 340;
        QTest::newRow("any other value aligns right") << qint32(7) << 340;
    }

    void placement()
    {
        QFETCH(qint32, position);
        QFETCH(int, x);
        // A target 100 wide at (400, 200), 24 high; a popup 160 wide hangs from its lower edge.
        QCOMPARE(QVDropWindowManager::popupOrigin(QRect(400, 200, 100, 24), 160, position), QPoint(x, 224));
    }

    void childPopupBesideItsTarget()
    {
        // The target's right edge at 50 + 120 = 170 plus a gap of 10 gives 180; the tops are
        // level.
        QCOMPARE(QVDropWindowManager::childPopupOrigin(QRect(50, 80, 120, 26)), QPoint(180, 80));
    }

    void popupHangsUnderTheTarget()
    {
        PopupFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QWidget *popup = manager.popupViewController(&f.content, f.target, QVDropWindowManager::AlignCenter);
        QVERIFY(popup);
        QTRY_VERIFY(popup->isVisible());
        const QPoint targetBottomLeft = f.target->mapToGlobal(QPoint(0, f.target->height()));
        // The content is 160 wide and the target 100, so centring moves the popup 30 to the left.
        QCOMPARE(popup->pos(), targetBottomLeft - QPoint(30, 0));
        QCOMPARE(manager.currentViewController(), &f.content);
        QVERIFY(manager.transientEventMonitor().isInstalled());
    }

    void secondPopupReplacesTheFirst()
    {
        PopupFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QPointer<QWidget> first = manager.popupViewController(&f.content, f.target, 0);
        QWidget *second = manager.popupViewController(&f.second, f.target, 0);
        // The pointer is null right after the call, without running the event loop, so the old
        // window is deleted at once and not later.
        QVERIFY(first.isNull());                       // the old window is gone ...
        QVERIFY(f.content.view());                     // ... and handed its view back
        QVERIFY(f.content.view()->parentWidget() == nullptr);
        QVERIFY(!f.content.view()->isVisible());
        QVERIFY(second->isVisible());
        QCOMPARE(manager.currentViewController(), &f.second);
        // One monitor for the application, whatever the number of popups opened.
        QVERIFY(manager.transientEventMonitor().isInstalled());
        QVTransientEventMonitor probe;
        // A separate monitor can be installed beside the manager's, but a second install() on the
        // same object is refused. It is removed again so that it does not outlast this test.
        QVERIFY(probe.install());
        QVERIFY(!probe.install());
        probe.remove();
    }

    void escapeClosesOnRelease()
    {
        PopupFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QWidget *popup = manager.popupViewController(&f.content, f.target, 0);
        // Escape acts on the release, so the popup has to survive the press. Closing on the press
        // would leave the release to whatever has the focus next.
        QTest::keyPress(f.target, Qt::Key_Escape);
        QVERIFY(popup->isVisible());
        QTest::keyRelease(f.target, Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        // Closing hides the window and takes the monitor away, but the manager keeps its record,
        // so hasPopup() does not mean that a popup is visible.
        QVERIFY(manager.hasPopup());   // recorded until replaced
        QVERIFY(!manager.transientEventMonitor().isInstalled());
    }

    // Which presses close the popup: outside both popups only.
    void outsidePresses_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("closes");
        QTest::newRow("elsewhere in the window") << "elsewhere" << int(Qt::LeftButton) << true;
        QTest::newRow("right press elsewhere") << "elsewhere" << int(Qt::RightButton) << true;
        // Only left and right presses outside are expected to close the popup.
        QTest::newRow("middle press elsewhere") << "elsewhere" << int(Qt::MiddleButton) << false;
        QTest::newRow("inside the popup") << "popup" << int(Qt::LeftButton) << false;
        QTest::newRow("inside the child popup") << "child" << int(Qt::LeftButton) << false;
    }

    void outsidePresses()
    {
        QFETCH(QString, where);
        QFETCH(int, button);
        QFETCH(bool, closes);
        PopupFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QWidget *popup = manager.popupViewController(&f.content, f.target, 0);
        auto *row = new QWidget(f.content.view());
        row->setGeometry(0, 10, 160, 26);
        // A child added to a view that is already visible stays hidden until it is shown
        // explicitly.
        row->show();
        QWidget *child = manager.popupChildViewController(&f.child, row);
        QVERIFY(child);
        QCOMPARE(child->pos(), row->mapToGlobal(QPoint(row->width() + 10, 0)));
        // The control at (0, 250) lies in the window's lower left corner, clear of the popup,
        // which starts at x 150 under the target.
        QWidget *clicked = where == "popup" ? f.content.view() : where == "child" ? f.child.view() : f.elsewhere;
        QTest::mousePress(clicked, Qt::MouseButton(button), {}, QPoint(5, 5));
        // Checked before the release: unlike Escape, a mouse press closes the popup at once.
        QCOMPARE(!popup->isVisible(), closes);
        // Sent whether or not the popup closed, so that no button counts as held down for the next
        // row.
        QTest::mouseRelease(clicked, Qt::MouseButton(button), {}, QPoint(5, 5));
    }

    void selectionList()
    {
        struct Chooser : QVSelectionViewControllerDelegate
        {
            QList<qint64> chosen;
            void selectionViewControllerDidSelectionAtIndex(QVSelectionViewController *, qint64 index) override
            {
                chosen << index;
            }
        } chooser;
        QVSelectionViewController list;
        list.setSelectionItems({"Import all", "Import new", "Skip"});
        list.setViewDelegate(&chooser);
        // Three rows of 26 with 6 above and 6 below make 90.
        QCOMPARE(list.view()->size(), QSize(126, 90));
        QList<int> tops;
        for (QAbstractButton *button : list.buttons())
            tops << button->y();
        // The first row starts at 6 and the others follow 26 apart; 6 + 2 * 26 = 58. Each is 122
        // wide, leaving 2 on either side of the 126.
        QCOMPARE(tops, (QList<int>{6, 32, 58}));
        QCOMPARE(list.buttons().at(2)->geometry(), QRect(2, 58, 122, 26));
        list.view()->show();
        QTest::mouseClick(list.buttons().at(2), Qt::LeftButton);
        QCOMPARE(chooser.chosen, QList<qint64>{2});
        list.setSelectionItems({"One"});   // rebuilt: the old buttons are gone
        QCOMPARE(list.buttons().size(), 1);
        // The view itself is searched as well, since a button dropped from the list but still a
        // child would go on showing.
        QCOMPARE(list.view()->findChildren<QAbstractButton *>().size(), 1);
        list.setViewDelegate(nullptr);
        QTest::mouseClick(list.buttons().at(0), Qt::LeftButton);   // no delegate: nothing
        QCOMPARE(chooser.chosen, QList<qint64>{2});
    }

    void closingTheParentWindowRemovesTheMonitor()
    {
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        // Outlives the inner block on purpose: the window and its popup are destroyed first, and
        // the view must not go with them.
        KWViewController content;
        content.view()->resize(50, 50);
        {
            QWidget window;
            auto *target = new QWidget(&window);
            target->setGeometry(10, 10, 40, 20);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(manager.popupViewController(&content, target, 0));
            QVERIFY(manager.transientEventMonitor().isInstalled());
        }
        // Handed back to its controller by the window it was shown in, which went with its parent.
        QVERIFY(content.view());
        QVERIFY(!content.view()->parentWidget());
        QVERIFY(!content.view()->isVisible());
        // Here the popup window was destroyed and not just closed, so the record is gone too,
        // unlike after Escape.
        QVERIFY(!manager.hasPopup());
        QVERIFY(!manager.transientEventMonitor().isInstalled());
    }

    // A controller keeps its view, and the controls in it, for the next showing, however its
    // popup went: closed and replaced by the next first level (the second level with it), or
    // shown now as the first level itself.
    void viewsOutliveTheirPopups_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("first level replaced") << "replace";
        QTest::newRow("second level shown as the first") << "promote";
        QTest::newRow("second level replaced") << "child";
    }
    void viewsOutliveTheirPopups()
    {
        QFETCH(QString, next);
        PopupFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Owned by the child's view, so the QPointer below turns null if that view is ever deleted
        // along with a popup.
        auto *control = new QLineEdit(f.child.view());   // a control the child's controller keeps
        control->setGeometry(5, 5, 60, 20);
        QPointer<QLineEdit> kept(control);
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QVERIFY(manager.popupViewController(&f.content, f.target, 0));
        QVERIFY(manager.popupChildViewController(&f.child, f.content.view()));
        // Both levels are closed but still recorded at this point, so each branch starts from
        // windows that are hidden and not yet replaced.
        QTest::keyClick(f.target, Qt::Key_Escape);
        QVERIFY(!manager.popupWindow()->isVisible());
        if (next == "replace") {
            QVERIFY(manager.popupViewController(&f.content, f.target, 0));
            // Replacing the first level drops the second with it, which then has to be opened
            // anew.
            QVERIFY(!manager.childPopWindow());
            QVERIFY(!manager.currentChildViewController());
            QVERIFY(manager.popupChildViewController(&f.child, f.content.view()));
        } else if (next == "promote") {
            // The view may still sit in the closed second-level window and has to be taken out of
            // it before it can become the first level.
            QVERIFY(manager.popupViewController(&f.child, f.target, 0));
            QCOMPARE(manager.currentViewController(), &f.child);
        } else {
            QVERIFY(manager.popupViewController(&f.content, f.target, 0));
            QVERIFY(manager.popupChildViewController(&f.child, f.content.view()));
            // Another controller takes the second level in between, so the child's view is handed
            // back once and then shown a second time.
            QVERIFY(manager.popupChildViewController(&f.second, f.content.view()));
            QVERIFY(manager.popupChildViewController(&f.child, f.content.view()));
        }
        QVERIFY(kept);
        QTRY_VERIFY(kept->isVisible());
        // Typing proves more than visibility: the control must still take input after its view has
        // moved between windows.
        QTest::keyClicks(kept, QStringLiteral("9:30"));
        QCOMPARE(kept->text(), QStringLiteral("9:30"));
        // The first level's own view cannot be its second level too.
        if (next != "promote")
            QVERIFY(!manager.popupChildViewController(&f.content, f.target));
    }

    // Placement kept inside a screen's available area (1280 × 1000 from (0, 24)).
    void keptOnTheScreen_data()
    {
        QTest::addColumn<QRect>("target");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint32>("position");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("room below: under the target") << QRect(400, 200, 100, 24) << QSize(160, 200) << qint32(0) << QPoint(400, 224);
        // Under the target it would end at 924 + 200 = 1124, past the area's bottom at 1024, so it
        // goes above: 900 - 200 = 700.
        QTest::newRow("no room below: above") << QRect(400, 900, 100, 24) << QSize(160, 200) << qint32(0) << QPoint(400, 700);
        // Under ends at 174 + 880 = 1054, and above would start at 150 - 880, far off the top. The
        // popup is moved up until it ends at the bottom: 1024 - 880 = 144.
        QTest::newRow("room on neither side: pushed up") << QRect(400, 150, 100, 24) << QSize(160, 880) << qint32(0) << QPoint(400, 144);
        // 1200 + 160 passes the right edge at 1280, so x becomes 1280 - 160 = 1120.
        QTest::newRow("right edge: pushed left") << QRect(1200, 200, 60, 24) << QSize(160, 100) << qint32(0) << QPoint(1120, 224);
        // Centring gives 10 + (60 - 160) / 2 = -40, which is raised to the left edge at 0.
        QTest::newRow("left edge: pushed right") << QRect(10, 200, 60, 24) << QSize(160, 100) << qint32(1) << QPoint(0, 224);
        // At 1200 high it cannot fit into 1000, so the top edge wins and the bottom runs over.
        QTest::newRow("taller than the area: top kept") << QRect(400, 500, 100, 24) << QSize(160, 1200) << qint32(0) << QPoint(400, 24);
        // The owner's Cancel and Save at (400, 600) and (500, 600), 90 × 26.
        QTest::newRow("over the owner's buttons: above") << QRect(300, 450, 200, 24) << QSize(240, 200) << qint32(0) << QPoint(300, 250);
        QTest::newRow("beside the owner's buttons: under") << QRect(40, 450, 200, 24) << QSize(240, 200) << qint32(0) << QPoint(40, 474);
        // Under starts at 615 and above would end at 605, and both touch the buttons at 600 to
        // 626, so moving gains nothing.
        QTest::newRow("over the buttons either way: under") << QRect(300, 605, 80, 10) << QSize(240, 200) << qint32(0) << QPoint(300, 615);
        // Above would start at 100 - 520, off the screen; staying on the screen counts for more
        // than keeping the buttons free.
        QTest::newRow("over the buttons, no room above: under") << QRect(300, 100, 200, 24) << QSize(240, 520) << qint32(0) << QPoint(300, 124);
    }
    void keptOnTheScreen()
    {
        QFETCH(QRect, target);
        QFETCH(QSize, size);
        QFETCH(qint32, position);
        QFETCH(QPoint, origin);
        const QRect available(0, 24, 1280, 1000);
        const QList<QRect> buttons{QRect(400, 600, 90, 26), QRect(500, 600, 90, 26)};
        QCOMPARE(QVDropWindowManager::popupOriginOnScreen(target, size, position, available, buttons), origin);
        // Without an area nothing moves.
        QCOMPARE(QVDropWindowManager::popupOriginOnScreen(target, size, position, QRect()),
                 QVDropWindowManager::popupOrigin(target, size.width(), position));
    }

    void secondLevelKeptOnTheScreen_data()
    {
        QTest::addColumn<QRect>("target");
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("room right") << QRect(100, 300, 200, 26) << QRect(90, 290, 220, 300) << QSize(250, 260) << QPoint(310, 300);
        // 900 + 260 passes 1024, so the top moves up to 1024 - 260 = 764.
        QTest::newRow("bottom edge: pushed up") << QRect(100, 900, 200, 26) << QRect(90, 700, 220, 240) << QSize(250, 260) << QPoint(310, 764);
        // 1200 + 10 + 250 passes 1280, so it goes left of the parent and not of the target: 990 -
        // 10 - 250 = 730.
        QTest::newRow("right edge: left of the first level") << QRect(1000, 300, 200, 26) << QRect(990, 290, 220, 300) << QSize(250, 260) << QPoint(730, 300);
        // Right would end at 1360 and left would start at 90 - 10 - 250, below 0. It is pushed in
        // to 1280 - 250 = 1030 and covers part of the first level.
        QTest::newRow("no room on either side: pushed in") << QRect(100, 300, 1000, 26) << QRect(90, 290, 1100, 300) << QSize(250, 260) << QPoint(1030, 300);
        // The owner's Cancel and Save at (400, 600) and (500, 600), 90 × 26.
        QTest::newRow("over the owner's buttons: raised above them") << QRect(100, 500, 150, 100) << QRect(100, 500, 150, 100) << QSize(400, 114) << QPoint(260, 481);
        QTest::newRow("clear of the owner's buttons: level") << QRect(100, 400, 150, 100) << QRect(100, 400, 150, 100) << QSize(400, 114) << QPoint(260, 400);
        // It would touch the button at (400, 120), and rising above that needs 120 - 5 - 114 = 1,
        // over the area's top at 24.
        QTest::newRow("no room to rise: level, kept on screen") << QRect(100, 30, 150, 100) << QRect(100, 30, 150, 100) << QSize(400, 114) << QPoint(260, 30);
    }
    void secondLevelKeptOnTheScreen()
    {
        QFETCH(QRect, target);
        QFETCH(QRect, parent);
        QFETCH(QSize, size);
        QFETCH(QPoint, origin);
        // The third button is there for the last row; the other popups stay clear of it.
        const QList<QRect> buttons{QRect(400, 600, 90, 26), QRect(500, 600, 90, 26), QRect(400, 120, 90, 26)};
        QCOMPARE(QVDropWindowManager::childPopupOriginOnScreen(target, parent, size, QRect(0, 24, 1280, 1000), buttons), origin);
    }

    void dismissedPopupIgnoresLaterEvents()
    {
        PopupFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QWidget *popup = manager.popupViewController(&f.content, f.target, 0);
        manager.dismissPopupWindow();
        manager.dismissPopupWindow();   // again: no effect
        QVERIFY(!popup->isVisible());
        QTest::mouseClick(f.elsewhere, Qt::LeftButton);
        QVERIFY(!popup->isVisible());
        // Dismissing hides the window without deleting it, so the pointer can still be used here,
        // and the click elsewhere has neither reopened nor replaced it.
        QCOMPARE(manager.popupWindow(), popup);
    }
};

QUORVA_TEST_MAIN(TestQVDropWindowManager)
#include "tst_QVDropWindowManager_widgets.moc"
