// The repeat editor's two popups on a real X server: the detail sits to the right of the mode list
// for every mode, presses in the detail (its buttons and its day list) keep both open, a press
// outside closes both. Each mode is grabbed to a PNG file.

#include "KXMoveableWindow.h"
#include "QVDropWindowManager.h"
#include "QVRepeatDetailViewController.h"
#include "QVRepeatModeViewController.h"
#include "ShellTestFixture.h"

#include "QuorvaTest.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

bool visible(QWidget *window)
{
    return window && window->isVisible();
}

// A window with the field the editor hangs under, and the editor opened as the task edit window
// opens it.
struct Opened
{
    QWidget window;
    QPushButton *field = nullptr;
    TaskPtr task = std::make_shared<Task>();
    QVRepeatModeViewController picker;

    bool open()
    {
        window.setGeometry(80, 80, 700, 480);
        field = new QPushButton(QStringLiteral("Repeat"), &window);
        field->setGeometry(40, 40, 200, 24);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        task->setStartAt(ShellTest::localDate(2026, 1, 10));
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QStringLiteral("daily"));
        rule->setCycle(1);
        // Today is a Wednesday: the weekly mode preselects it, and a click on Friday adds Friday.
        picker.detailController()->setClock([] { return ShellTest::localDate(2026, 1, 14); });
        picker.setTask(task);
        picker.setRepeater(rule);
        picker.initRepeatUI();
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        if (!manager.popupViewController(&picker, field, QVDropWindowManager::AlignLeft))
            return false;
        picker.updateRepeaterSettingsView();
        return QTest::qWaitForWindowExposed(manager.popupWindow()) && QTest::qWaitForWindowExposed(manager.childPopWindow());
    }
    void clickRow(int row)
    {
        KWTableView *table = picker.tableView();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
    }
};

} // namespace

class tst_QVRepeatEditorPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QVDropWindowManager::sharedInstance().dismissPopupWindow(); }

    void detailBesideTheListPerMode_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("height");
        QTest::newRow("daily") << 0 << 80;
        QTest::newRow("weekly") << 1 << 114;
        QTest::newRow("weekday") << 2 << 114;
        QTest::newRow("monthly") << 3 << 114;
        QTest::newRow("yearly") << 4 << 80;
    }
    void detailBesideTheListPerMode()
    {
        QFETCH(int, row);
        QFETCH(int, height);
        Opened opened;
        QVERIFY(opened.open());
        opened.clickRow(row);
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QTRY_VERIFY(visible(manager.childPopWindow()));
        QVERIFY(QTest::qWaitForWindowExposed(manager.childPopWindow()));
        const QWidget *list = opened.picker.view();
        QCOMPARE(manager.childPopWindow()->x(), list->mapToGlobal(QPoint(0, 0)).x() + list->width() + 10);
        QCOMPARE(manager.childPopWindow()->y(), list->mapToGlobal(QPoint(0, 0)).y());
        QTRY_COMPARE(manager.childPopWindow()->height(), height);
        QVERIFY(visible(manager.popupWindow()));
        QVERIFY(ShellTest::grabToPng(manager.popupWindow(), QStringLiteral("x11-repeat-modes-%1").arg(row)));
        QVERIFY(ShellTest::grabToPng(manager.childPopWindow(), QStringLiteral("x11-repeat-detail-%1").arg(row)));
    }

    void pressesInTheDetailKeepBothOpen()
    {
        Opened opened;
        QVERIFY(opened.open());
        opened.clickRow(1);
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QVRepeatDetailViewController *detail = opened.picker.detailController();
        QTest::mouseClick(detail->weekdayButton(5), Qt::LeftButton);
        QVERIFY(visible(manager.popupWindow()));
        QVERIFY(visible(manager.childPopWindow()));
        QVERIFY(detail->weekdayButton(5)->isChecked());
        opened.clickRow(3);
        QTRY_VERIFY(visible(manager.childPopWindow()));
        // The day list opens over the detail; a press in it chooses and keeps both popups.
        detail->dateButton()->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget *list = QApplication::activePopupWidget();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        const QPoint inList = list->mapToGlobal(QPoint(list->width() / 2, list->height() / 2));
        QVERIFY(manager.pressClosesPopup(inList) == false);
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() / 2, list->height() / 2));
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(visible(manager.popupWindow()));
        QVERIFY(visible(manager.childPopWindow()));
        // Escape in the open list closes the list only; the next Escape closes the popups.
        detail->dateButton()->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(visible(manager.popupWindow()));
        QVERIFY(visible(manager.childPopWindow()));
        // A press outside both closes both.
        QTest::mouseClick(&opened.window, Qt::LeftButton, {}, QPoint(650, 440));
        QTRY_VERIFY(!visible(manager.popupWindow()));
        QVERIFY(!visible(manager.childPopWindow()));
    }
};

QUORVA_TEST_MAIN(tst_QVRepeatEditorPictures)
#include "tst_QVRepeatEditorPictures_x11.moc"
