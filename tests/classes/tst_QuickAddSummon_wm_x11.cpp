// The quick-add window brought forward by the menu command (as its hot key and --quick-add do)
// under a window manager: it comes each time it is asked for after being put away, and Quit
// still ends the program's event loop after it has been shown and put away.

#include "ShellTestFixture.h"

#include "QVMenuActions.h"
#include "SmartAddWindowController.h"

#include <QAction>
#include <QApplication>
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
