// The xcb helper off X11 (the offscreen platform stands for Wayland too): nothing X-specific is
// sent or read, and the window is still shown.
#include "QuorvaTest.h"

#include "QVXcbWindow.h"

#include <QWidget>

class TestQVXcbWindowNull : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nullPath()
    {
        QCOMPARE(QVXcbWindow::path(), QVXcbWindow::Path::Null);
        QWidget window;
        window.winId();
        QCOMPARE(QVXcbWindow::present(window.windowHandle(), QVXcbWindow::Desktops::Current), QVXcbWindow::Path::Null);
        QVERIFY(window.isVisible());
        QCOMPARE(QVXcbWindow::desktopOf(window.windowHandle()), qint64(-1));
        QCOMPARE(QVXcbWindow::currentDesktop(), qint64(-1));
        QCOMPARE(QVXcbWindow::activeWindow(), quint32(0));
        QCOMPARE(QVXcbWindow::serverTime(), quint32(0));
    }
};

QUORVA_TEST_MAIN(TestQVXcbWindowNull)
#include "tst_QVXcbWindowNull_widgets.moc"
