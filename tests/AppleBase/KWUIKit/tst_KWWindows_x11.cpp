/*
 * Checks what only a running window system can answer: which window is active, which lies on top,
 * and where a window goes when it is dragged. Activation, stacking and moves are carried out by
 * the server and window manager some time after the call, so each step waits for its result before
 * the next begins.
 */
#include "QuorvaTest.h"

#include "KWColor.h"
#include "KWWindow.h"
#include "KXMoveableWindow.h"

#include <QLineEdit>

// Focus and placement of the kit's windows under a real X server.
class TestKWWindowsX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presentWindowMakesItKeyAndFront()
    {
        KWWindow first;
        first.setGeometry(100, 100, 200, 150);
        auto *firstField = new QLineEdit(&first);
        KWWindow second;
        second.setGeometry(150, 150, 200, 150);
        auto *secondField = new QLineEdit(&second);

        KWWindow::presentWindow(&first);
        QVERIFY(QTest::qWaitForWindowActive(&first));
        QTRY_VERIFY(firstField->hasFocus());
        KWWindow::presentWindow(&second);
        QVERIFY(QTest::qWaitForWindowActive(&second));
        QTRY_VERIFY(secondField->hasFocus());
        // Back to the first, which is hidden under the second at their overlap.
        KWWindow::presentWindow(&first);
        QVERIFY(QTest::qWaitForWindowActive(&first));
        // The point is in both windows: the first covers 100 to 299 by 100 to 249, the second 150
        // to 349 by 150 to 299. Only stacking decides the answer.
        QTRY_COMPARE(QApplication::topLevelAt(QPoint(200, 200)), &first);
    }

    void moveableWindowIsDraggedByItsBackground()
    {
        KXMoveableWindow window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.setGeometry(200, 200, 240, 120);
        window.setBackgroundColor(KWColorFromRGBA(0x2A2A2A, 0.96f), 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint start = window.pos();
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(20, 20));
        // A move event names no button of its own but lists the left one as held, which marks it
        // as part of a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 40), window.mapToGlobal(QPointF(50, 40)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(50, 40));
        // The window shifts by the pointer's travel since the press: (50, 40) - (20, 20) = (30,
        // 20).
        QTRY_COMPARE(window.pos(), start + QPoint(30, 20));
    }
};

QUORVA_TEST_MAIN(TestKWWindowsX11)
#include "tst_KWWindows_x11.moc"
