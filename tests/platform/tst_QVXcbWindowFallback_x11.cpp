// The xcb helper on an X server without a window manager: no desktops to choose and nobody to
// ask for activation, so the window is mapped anew and takes the keyboard itself.
#include "QuorvaTest.h"

#include "QVXcbWindow.h"

#include <QWidget>

class TestQVXcbWindowFallback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void presentWithoutWindowManager_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("hidden") << false;
        QTest::newRow("shown, another window active") << true;
    }
    void presentWithoutWindowManager()
    {
        QFETCH(bool, shownBefore);
        QCOMPARE(QVXcbWindow::path(), QVXcbWindow::Path::Fallback);
        QWidget window;
        window.resize(200, 100);
        QWidget other;
        other.resize(200, 100);
        if (shownBefore) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        window.winId();
        QCOMPARE(QVXcbWindow::present(window.windowHandle(),
                                      QVXcbWindow::Desktops::All),
                 QVXcbWindow::Path::Fallback);
        QVERIFY(window.isVisible());
        QTRY_VERIFY(window.isActiveWindow());
        QCOMPARE(QVXcbWindow::desktopOf(window.windowHandle()), qint64(-1));   // nothing set without a manager
    }
};

QUORVA_TEST_MAIN(TestQVXcbWindowFallback)
#include "tst_QVXcbWindowFallback_x11.moc"
