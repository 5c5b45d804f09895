// The quick-add window brought forward by the menu command (as its hot key and --quick-add do)
// under a window manager: it comes each time it is asked for after being put away, it stands on
// the screen with room for its help, also when left near the bottom edge, and Quit still ends
// the program's event loop after it has been shown and put away.

#include "ShellTestFixture.h"

#include "QVMenuActions.h"
#include "QVSmartAddPlacement.h"
#include "SmartAddWindowController.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace ShellTest;

namespace {
// Top-level widgets that count as shown but have no window on the server: the close of all
// windows on quit finds them again and again and never ends.
QStringList shownWithoutNativeWindow()
{
    QStringList found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && (!widget->windowHandle() || !widget->windowHandle()->handle()))
            found << widget->objectName() + QLatin1Char('/') + QString::fromLatin1(widget->metaObject()->className());
    }
    return found;
}
} // namespace

class TestQuickAddSummon : public QObject
{
    Q_OBJECT

    QString m_path;

    // Summons quick add, waits for it to take the keyboard, and puts it away as Escape or a stored
    // line does.
    bool summonAndPutAway(QVMenuActions &actions)
    {
        actions.showSmartAdd();
        SmartAddWindowController *controller = actions.smartAddController();
        if (!controller)
            return false;
        QWidget *window = controller->window();
        if (!QTest::qWaitForWindowActive(window))
            return false;
        controller->closeWindow();
        return QTest::qWaitFor([window] { return !window->isVisible(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        QVMenuActions::shared().setSessionCheck([] { return true; });
    }
    void cleanupTestCase()
    {
        QVMenuActions::releaseShared();
        QVDatabase::replaceCurrent(nullptr);
    }

    void comesEveryTime()
    {
        QVMenuActions &actions = QVMenuActions::shared();
        for (int time = 1; time <= 3; ++time)
            QVERIFY2(summonAndPutAway(actions), qPrintable(QStringLiteral("summon %1").arg(time)));
        QVERIFY2(shownWithoutNativeWindow().isEmpty(), qPrintable(shownWithoutNativeWindow().join(QLatin1Char(' '))));
    }

    void firstOrigin_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("origin");
        // A 1280 × 1000 area from (0, 24); the window may grow by 185.
        QTest::newRow("centred, a quarter of the room above") << QSize(780, 100) << QPoint(250, 24 + (1000 - 285) / 4);
        QTest::newRow("no room left over: at the top") << QSize(780, 900) << QPoint(250, 24);
        QTest::newRow("wider than the area: its left edge") << QSize(1400, 100) << QPoint(0, 24 + (1000 - 285) / 4);
    }
    void firstOrigin()
    {
        QFETCH(QSize, frame);
        QFETCH(QPoint, origin);
        QCOMPARE(QVSmartAddPlacement::firstOrigin(frame, 185, QRect(0, 24, 1280, 1000)), origin);
    }

    // The first showing stands inside the screen with room for the help below; a window left
    // near the bottom edge keeps its help on the screen, and one left partly off it comes back.
    void staysOnTheScreen()
    {
        QVMenuActions &actions = QVMenuActions::shared();
        actions.showSmartAdd();
        SmartAddWindowController *controller = actions.smartAddController();
        QVERIFY(controller);
        QWidget *window = controller->window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QRect area = window->screen()->availableGeometry();
        const int help = SmartAddWindowController::helpPanelHeight;
        QTRY_VERIFY(area.contains(window->frameGeometry().adjusted(0, 0, 0, help)));
        QVERIFY(qAbs(window->frameGeometry().center().x() - area.center().x()) <= 2);
        // In the upper part: a quarter of the room left over above it, not half of it.
        QVERIFY(window->frameGeometry().top() > area.top());
        QVERIFY(window->frameGeometry().top() - area.top() < (area.height() - window->frameGeometry().height() - help) / 3);

        // Left 10 pixels above the bottom edge, the help lifts it.
        window->move(window->x(), area.bottom() - 10 - window->frameGeometry().height() + 1);
        QTRY_COMPARE(window->frameGeometry().bottom(), area.bottom() - 10);
        controller->helpButton()->click();
        QVERIFY(controller->isShowHelp());
        QTRY_VERIFY(area.contains(window->frameGeometry()));
        QTRY_COMPARE(window->frameGeometry().bottom(), area.bottom());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(grabToPng(window, QStringLiteral("quick-add-help-at-bottom")));

        // Put away partly off the screen, it comes back inside.
        window->move(area.right() - 100, window->y());
        QTRY_COMPARE(window->frameGeometry().left(), area.right() - 100);
        controller->closeWindow();
        QTRY_VERIFY(!window->isVisible());
        actions.showSmartAdd();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(area.contains(window->frameGeometry()));
        controller->helpButton()->click();
        QVERIFY(!controller->isShowHelp());
        controller->closeWindow();
        QTRY_VERIFY(!window->isVisible());
    }

    // Quit after quick add came and went: the event loop returns (a window left counted as shown
    // without its native window would keep the close of all windows going round).
    void quitEndsTheEventLoop()
    {
        QVMenuActions &actions = QVMenuActions::shared();
        QVERIFY(summonAndPutAway(actions));
        QVERIFY2(shownWithoutNativeWindow().isEmpty(), qPrintable(shownWithoutNativeWindow().join(QLatin1Char(' '))));
        QTimer::singleShot(0, actions.quitAction(), &QAction::trigger);
        // A refused quit leaves the loop running: this ends it with another status.
        QTimer refused;
        refused.setSingleShot(true);
        connect(&refused, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        refused.start(30000);
        QCOMPARE(QApplication::exec(), 0);
    }
};

QUORVA_TEST_MAIN(TestQuickAddSummon)
#include "tst_QuickAddSummon_wm_x11.moc"
