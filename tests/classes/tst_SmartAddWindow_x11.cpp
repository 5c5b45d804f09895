// The quick-add window on a real X server: opened by the menu command it takes the keyboard, a
// typed line and Return store a task and keep the window, the help panel grows it downwards with
// its top edge fixed, Shift+Return closes it. Grabbed to PNG files for a look.

#include "ShellTestFixture.h"

#include "QVMenuActions.h"
#include "SmartAddWindowController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ShellTest;

class TestSmartAddWindowX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedLinesOnScreen()
    {
        QuorvaTest::setLocalTimeZone("UTC");
        const QString path = openFreshDatabase();
        QVERIFY(!path.isEmpty());
        QVERIFY(storeProject(QStringLiteral("Home"), QVProjectStatusActive));
        QVGlobalData::sharedInstance().reloadData();

        // The program's instance: it lives until the application object goes, with its window.
        QVMenuActions &actions = QVMenuActions::shared();
        actions.setSessionCheck([] { return true; });
        actions.showSmartAdd();
        SmartAddWindowController *controller = actions.smartAddController();
        QVERIFY(controller);
        QWidget *window = controller->window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(QApplication::focusWidget(), controller->inputTextField());

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fix the sink #Home"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(queryPlain(path, QStringLiteral("select ztitle, zproject_name from ztask")),
                 QStringList{QStringLiteral("Fix the sink|Home")});
        QVERIFY(window->isVisible());
        QVERIFY(controller->saveInfoLabel()->isVisible());
        QVERIFY(grabToPng(window, QStringLiteral("quick-add-x11")));

        const QRect closed = window->frameGeometry();
        controller->helpButton()->click();
        QTRY_COMPARE(window->frameGeometry().height(), closed.height() + SmartAddWindowController::helpPanelHeight);
        QCOMPARE(window->frameGeometry().top(), closed.top());
        QVERIFY(grabToPng(window, QStringLiteral("quick-add-help-x11")));
        controller->helpButton()->click();
        QTRY_COMPARE(window->frameGeometry(), closed);

        QTest::keyClicks(controller->inputTextField(), QStringLiteral("Call Bob"));
        QTest::keyClick(controller->inputTextField(), Qt::Key_Return, Qt::ShiftModifier);
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(queryPlain(path, QStringLiteral("select count(*) from ztask")), QStringList{QStringLiteral("2")});
        QVDatabase::replaceCurrent(nullptr);
    }
};

QUORVA_TEST_MAIN(TestSmartAddWindowX11)
#include "tst_SmartAddWindow_x11.moc"
