// The quick-add window on a real X server: opened by the menu command it takes the keyboard, a
// typed line and Return store a task and keep the window, its result line there only while it shows
// a result, the help panel grows it downwards with its top edge fixed, Shift+Return closes it.
// Grabbed to PNG files for a look.

#include "ShellTestFixture.h"

#include "QVMenuActions.h"
#include "SmartAddWindowController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace {
QString pngFolder()
{
    QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
    if (folder.isEmpty())
        folder = QuorvaTest::homeDirectory();
    QDir().mkpath(folder);
    return folder;
}
} // namespace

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
        // Nothing under the field but the margin until a result shows.
        const QLineEdit *field = controller->inputTextField();
        const int underField = window->height() - field->mapTo(window, QPoint(0, field->height())).y();
        QVERIFY2(underField <= 14, qPrintable(QString::number(underField)));
        const QRect empty = window->frameGeometry();

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fix the sink #Home"));
        // The first Return completes the project offered (and closes the list), the second adds.
        QVERIFY(controller->tableViewWindow()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(controller->inputTextField()->text(), QStringLiteral("Fix the sink #Home "));
        QVERIFY(!controller->tableViewWindow()->isVisible());
        QCOMPARE(queryPlain(path, QStringLiteral("select count(*) from ztask")), QStringList{QStringLiteral("0")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(queryPlain(path, QStringLiteral("select ztitle, zproject_name from ztask")),
                 QStringList{QStringLiteral("Fix the sink|Home")});
        QVERIFY(window->isVisible());
        QVERIFY(controller->saveInfoLabel()->isVisible());
        // The result line grows the window downwards while it shows, and goes with the result.
        QTRY_COMPARE(window->frameGeometry(), empty.adjusted(0, 0, 0, SmartAddWindowController::resultLineHeight));
        QVERIFY(grabToPng(window, QStringLiteral("quick-add-x11")));
        QTRY_VERIFY(!controller->saveInfoLabel()->isVisible());
        QTRY_COMPARE(window->frameGeometry(), empty);
        QVERIFY(grabToPng(window, QStringLiteral("quick-add-empty-x11")));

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

    void completionList()
    {
        SmartAddWindowController controller;
        controller.setCompletionNames([] {
            QVSmartAddCompletion::Names names;
            names.projects = {"Work", "Website", "Garden"};
            names.contexts = {"Office", "Home"};
            return names;
        });
        QWidget *window = controller.window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QLineEdit *field = controller.inputTextField();
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);

        QTest::keyClicks(field, QStringLiteral("Buy #W"));
        QWidget *list = controller.tableViewWindow();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(controller.completionList(), (QStringList{"Work", "Website"}));
        // Under the caret, level with the field's lower edge; the field keeps the keyboard.
        const QPoint caret = field->mapToGlobal(QPoint(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->height()));
        QTRY_COMPARE(list->geometry().topLeft(), caret);
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        const QRect both = window->frameGeometry().united(list->frameGeometry());
        // Drawn once the list's first row shows on the screen (the selection's fill, not the root's black).
        const QPoint row = list->geometry().topLeft() + QPoint(4, 4);
        QTRY_VERIFY(window->screen()->grabWindow(0, row.x(), row.y(), 1, 1).toImage().pixelColor(0, 0) != Qt::black);
        QVERIFY(window->screen()->grabWindow(0, both.x(), both.y(), both.width(), both.height())
                    .save(QDir(pngFolder()).filePath(QStringLiteral("quick-add-completion-x11.png"))));

        // Up from the first row wraps to the last; Down from the last to the first.
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(controller.tableView()->selectionModel()->selectedRows().value(0).row(), 1);
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(controller.tableView()->selectionModel()->selectedRows().value(0).row(), 0);
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("Buy #Website "));
        QVERIFY(!list->isVisible());

        // A line that starts with a marker gets a blank before it.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("@"));
        QCOMPARE(field->text(), QStringLiteral(" @"));
        QCOMPARE(field->cursorPosition(), 2);
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(window->isVisible());
    }
};

QUORVA_TEST_MAIN(TestSmartAddWindowX11)
#include "tst_SmartAddWindow_x11.moc"
