/*
 * Opens popups through the shared popup manager, and the token field's completion list, on a real
 * screen and checks where they land, who holds the keyboard and what a press does. Each test
 * builds its own parent window and waits for the X server to expose or activate it before going
 * on. Results that depend on the server, such as positions and activation, are mostly polled, as
 * they arrive some time after the call. The manager is one object for the whole process, so a test
 * has to end with its popup closed.
 */
#include "QuorvaTest.h"

#include "KWColor.h"
#include "KWViewController.h"
#include "KXMoveableWindow.h"
#include "KXTokenField.h"
#include "KXTokenFieldController.h"
#include "QVDropWindowManager.h"

#include <QLineEdit>
#include <QTableView>

namespace {

// Offers the same two completions whatever has been typed or chosen, so the row numbers in the
// list are known to the test.
struct Names : KXTokenFieldControllerDelegate
{
    QStringList KXTokenFieldCompletionsOnClick(KXTokenField *) override { return {"Home", "Office"}; }
};

// Drags a window by its background from `from` by `by`.
void drag(QWidget *window, const QPoint &from, const QPoint &by)
{
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    const QPointF to = from + by;
    // A move event has no button that caused it, so the held left button goes into the second
    // button argument. The screen position is worked out here, before the window can follow the
    // drag.
    QMouseEvent move(QEvent::MouseMove, to, window->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    // The point is local to the window, which may have moved by now, so the distance of the drag
    // has to come from the one move event above.
    QTest::mouseRelease(window, Qt::LeftButton, {}, to.toPoint());
}

} // namespace

// Placement, focus and outside clicks of the popups under a real X server.
class TestQVDropWindowManagerX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placementUnderTheTarget_data()
    {
        QTest::addColumn<qint32>("position");
        QTest::addColumn<int>("offset");
        // The target is 100 wide and the popup 160. Level left edges give 0, level centres (100 -
        // 160) / 2 = -30 and level right edges 100 - 160 = -60.
        QTest::newRow("left") << qint32(0) << 0;
        QTest::newRow("centre") << qint32(1) << -30;
        QTest::newRow("right") << qint32(2) << -60;
    }

    void placementUnderTheTarget()
    {
        QFETCH(qint32, position);
        QFETCH(int, offset);
        QWidget window;
        window.setGeometry(200, 150, 500, 300);
        auto *target = new QLineEdit(&window);
        target->setGeometry(200, 40, 100, 24);
        KWViewController content;
        content.view()->resize(160, 100);
        auto *inside = new QLineEdit(content.view());
        inside->setGeometry(10, 10, 140, 24);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        KXMoveableWindow *popup = manager.popupViewController(&content, target, position);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Read from the target once the popup is up, not from the geometry asked for above, as a
        // window manager may place the window elsewhere. The popup's top edge meets the target's
        // bottom edge.
        const QPoint under = target->mapToGlobal(QPoint(offset, target->height()));
        QTRY_COMPARE(popup->geometry().topLeft(), under);
        // The popup takes the keyboard; its own field gets it.
        QTRY_VERIFY(popup->isActiveWindow());
        // A widget has focus only while its window is active, so this comes after the wait for the
        // popup's activation.
        inside->setFocus();
        QTRY_VERIFY(inside->hasFocus());

        // The child popup: 10 to the right of a view inside the popup, top edges level.
        KWViewController child;
        child.view()->resize(80, 60);
        KXMoveableWindow *second = manager.popupChildViewController(&child, inside);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        // The field is 140 wide, so the child starts 150 to the right of the field's left edge.
        QTRY_COMPARE(second->geometry().topLeft(), inside->mapToGlobal(QPoint(inside->width() + 10, 0)));

        // A press in the child keeps both; one on the parent window closes the popup, which hands
        // the keyboard back.
        QTest::mouseClick(child.view(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(popup->isVisible());
        // The target lies in the parent window and so outside both popups, which makes this the
        // press that closes them.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!popup->isVisible());
        QTRY_VERIFY(window.isActiveWindow());
    }

    void movableSwitch_data()
    {
        QTest::addColumn<bool>("movable");
        QTest::newRow("movable") << true;
        QTest::newRow("pinned") << false;
    }

    void movableSwitch()
    {
        QFETCH(bool, movable);
        QWidget window;
        window.setGeometry(100, 100, 400, 300);
        auto *target = new QWidget(&window);
        target->setGeometry(20, 20, 60, 20);
        KWViewController content;
        content.view()->resize(120, 80);
        content.view()->setAttribute(Qt::WA_TransparentForMouseEvents);   // presses reach the background
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KXMoveableWindow *popup = QVDropWindowManager::sharedInstance().popupViewController(
            &content, target, 0, KWColorFromRGBA(0x2A2A2A, 0.96f), 10, movable);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QPoint start = popup->pos();
        // Starts inside the 120 by 80 content, which lets the press through to the popup's
        // background.
        drag(popup, QPoint(30, 30), QPoint(25, 15));
        // The moved position may be reported late and is polled for; the pinned popup has to be
        // where it was straight after the drag.
        if (movable)
            QTRY_COMPARE(popup->pos(), start + QPoint(25, 15));
        else
            QCOMPARE(popup->pos(), start);
        // Nothing here presses outside the popup, so it is closed by hand while its content and
        // target still exist; the next row then starts without it.
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
    }

    // The completion list shows without taking the keyboard from the field being typed in.
    void completionListNeverTakesTheFocus()
    {
        QWidget window;
        window.setGeometry(100, 100, 400, 300);
        auto *field = new KXTokenField(&window);
        field->setGeometry(20, 40, 300, 20);
        QTableView *table = nullptr;
        // Fills in `table` as well as returning the panel; the controller needs both.
        QWidget *panel = KXTokenFieldController::newCompletionPanel(&window, &table);
        auto controller = std::make_shared<KXTokenFieldController>(panel, table);
        Names names;
        controller->setDelegate(&names);
        field->setDelegate(controller);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->editor()->setFocus();
        QTRY_VERIFY(field->editor()->hasFocus());
        // Called directly in place of a real click in the field; this is what brings up the list.
        controller->mouseDownInTokenField(field);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // Only the height on the screen is checked: the list's top edge meets the field's bottom
        // edge.
        QTRY_COMPARE(panel->geometry().top(), field->mapToGlobal(QPoint(0, field->height())).y());
        QVERIFY(window.isActiveWindow());
        QVERIFY(field->editor()->hasFocus());
        // The keys go to the editor, which keeps the focus, and still steer the list: the first
        // Down reaches row 0, "Home", and Return takes it.
        QTest::keyClick(field->editor(), Qt::Key_Down);
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QCOMPARE(field->tokens(), QStringList{"Home"});
        QTRY_VERIFY(field->editor()->hasFocus());
        // A click on a row of the list chooses it; the keyboard stays with the field.
        QTRY_VERIFY(panel->isVisible());
        // Row 1 is still "Office" after "Home" was taken, so the list has to keep its chosen
        // entries for this index to hold.
        const QPoint office = table->visualRect(table->model()->index(1, 0)).center();
        // An item view gets its mouse events on the viewport, and visualRect() is in the
        // viewport's coordinates.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, office);
        QCOMPARE(field->tokens(), (QStringList{"Home", "Office"}));
        QVERIFY(window.isActiveWindow());
        QTRY_VERIFY(field->editor()->hasFocus());
    }
};

QUORVA_TEST_MAIN(TestQVDropWindowManagerX11)
#include "tst_QVDropWindowManager_x11.moc"
