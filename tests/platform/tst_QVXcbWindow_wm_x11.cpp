// The xcb helper under a real window manager (openbox, four desktops): a window asked for on the
// current desktop lands where the user is, whether it was hidden or still mapped on another
// desktop; one asked for on all desktops says so; and it becomes the active window even while
// another of our windows holds the keyboard.
#include "QuorvaTest.h"

#include "QVXcbWindow.h"

#include <QProcess>
#include <QWidget>
#include <QWindow>

namespace {

// Switches the desktop the user is on, as a pager would, and waits until the manager did.
bool switchToDesktop(int desktop)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(desktop)});
    if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0)
        return false;
    return QTest::qWaitFor([desktop] { return QVXcbWindow::currentDesktop() == desktop; }, 5000);
}

std::unique_ptr<QWidget> makeWindow(const QString &title)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    window->resize(200, 120);
    window->winId();
    return window;
}

} // namespace

class TestQVXcbWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QVXcbWindow::path(), QVXcbWindow::Path::Ewmh);
        QVERIFY(QVXcbWindow::serverTime() != 0);
    }

    void cleanup() { QVERIFY(switchToDesktop(0)); }

    void present_data()
    {
        QTest::addColumn<bool>("shownBefore");        // mapped on desktop 0 before the user moves
        QTest::addColumn<int>("userDesktop");
        QTest::addColumn<bool>("allDesktops");
        QTest::addColumn<qint64>("expectedDesktop");
        QTest::newRow("hidden, current desktop") << false << 2 << false << qint64(2);
        QTest::newRow("mapped elsewhere, current desktop") << true << 1 << false << qint64(1);
        QTest::newRow("hidden, all desktops") << false << 3 << true << qint64(QVXcbWindow::allDesktops);
        QTest::newRow("mapped elsewhere, all desktops") << true << 2 << true << qint64(QVXcbWindow::allDesktops);
    }
    void present()
    {
        QFETCH(bool, shownBefore);
        QFETCH(int, userDesktop);
        QFETCH(bool, allDesktops);
        QFETCH(qint64, expectedDesktop);

        auto window = makeWindow(QStringLiteral("popup"));
        if (shownBefore) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QTRY_COMPARE(QVXcbWindow::desktopOf(window->windowHandle()), qint64(0));
        }
        QVERIFY(switchToDesktop(userDesktop));
        // Another window of ours holds the keyboard on the user's desktop.
        auto other = makeWindow(QStringLiteral("other"));
        other->show();
        other->activateWindow();
        QTRY_VERIFY(other->isActiveWindow());

        const auto taken = QVXcbWindow::present(window->windowHandle(),
                                                allDesktops ? QVXcbWindow::Desktops::All : QVXcbWindow::Desktops::Current);
        QCOMPARE(taken, QVXcbWindow::Path::Ewmh);
        QTRY_COMPARE(QVXcbWindow::desktopOf(window->windowHandle()), expectedDesktop);
        QTRY_COMPARE(QVXcbWindow::activeWindow(), quint32(window->winId()));
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(QVXcbWindow::currentDesktop(), qint64(userDesktop));   // the user was not moved
    }

    // A user timestamp older than the user's last input on another window is one the manager may
    // refuse; the input's own time (as the tray click gives it) is honoured.
    void presentWithTheUsersTime()
    {
        auto other = makeWindow(QStringLiteral("other"));
        other->show();
        other->activateWindow();
        QTRY_VERIFY(other->isActiveWindow());
        auto window = makeWindow(QStringLiteral("popup"));
        const quint32 now = QVXcbWindow::serverTime();
        QVERIFY(now != 0);
        QVXcbWindow::present(window->windowHandle(), QVXcbWindow::Desktops::Current, now);
        QTRY_COMPARE(QVXcbWindow::activeWindow(), quint32(window->winId()));
    }

    void nullWindow() { QCOMPARE(QVXcbWindow::present(nullptr, QVXcbWindow::Desktops::Current), QVXcbWindow::Path::Null); }
};

QUORVA_TEST_MAIN(TestQVXcbWindow)
#include "tst_QVXcbWindow_wm_x11.moc"
