// The pickers in their popups on a real X server: a press in the second-level popup keeps the
// first open, a press outside both or Escape closes both, and a reminder list closed that way
// still saves into the edited task. Each popup is grabbed to a PNG file.

#include "KXMoveableWindow.h"
#include "QVBoxPickerViewController.h"
#include "QVDateTimePickerViewController.h"
#include "QVDropWindowManager.h"
#include "ReminderPickerViewController.h"
#include "ShellTestFixture.h"

#include "QuorvaTest.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QtTest>

namespace {

QVDate local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d, h, mi));
}

// A window with a field the pickers hang under.
struct Host
{
    QWidget window;
    QPushButton *field = nullptr;
    Host()
    {
        window.setGeometry(80, 80, 640, 480);
        field = new QPushButton(QStringLiteral("Start"), &window);
        field->setGeometry(40, 40, 160, 24);
    }
};

bool visible(QWidget *window)
{
    return window && window->isVisible();
}

} // namespace

class tst_QVPickerPopups : public QObject
{
    Q_OBJECT

private:
    struct Opened
    {
        QVBoxPickerViewController box;
        QVDateTimePickerViewController date;
    };

    // The box picker under the field, and the date picker beside it as the second level.
    bool openBoth(Host &host, Opened &opened)
    {
        opened.box.setData(std::make_shared<Task>());
        opened.box.reloadData();
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        if (!manager.popupViewController(&opened.box, host.field, QVDropWindowManager::AlignLeft))
            return false;
        opened.date.setDate(local(2026, 12, 20, 15, 45));
        if (!manager.popupChildViewController(&opened.date, opened.box.tableView()))
            return false;
        return QTest::qWaitForWindowExposed(manager.popupWindow())
            && QTest::qWaitForWindowExposed(manager.childPopWindow());
    }

private Q_SLOTS:
    void init() { QVDate::setFixedNow(local(2026, 12, 14, 10, 20)); }
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
    }

    void pressInSecondLevelKeepsFirst()
    {
        Host host;
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        Opened opened;
        QVERIFY(openBoth(host, opened));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        // The second level sits to the right of the box list, level with it.
        QCOMPARE(manager.childPopWindow()->x(),
                 opened.box.tableView()->mapToGlobal(QPoint(0, 0)).x() + opened.box.tableView()->width() + 10);
        QVERIFY(ShellTest::grabToPng(manager.popupWindow(), QStringLiteral("x11-box-picker")));
        QVERIFY(ShellTest::grabToPng(manager.childPopWindow(), QStringLiteral("x11-box-picker-date")));
        QTest::mouseClick(opened.date.timeStepper(), Qt::LeftButton);
        QTest::mouseClick(opened.date.datePicker(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(visible(manager.popupWindow()));
        QVERIFY(visible(manager.childPopWindow()));
    }

    void pressOutsideClosesBoth()
    {
        Host host;
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        Opened opened;
        QVERIFY(openBoth(host, opened));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QTest::mouseClick(&host.window, Qt::LeftButton, {}, QPoint(600, 440));
        QTRY_VERIFY(!visible(manager.popupWindow()));
        QVERIFY(!visible(manager.childPopWindow()));
    }

    void escapeClosesBoth()
    {
        Host host;
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        Opened opened;
        QVERIFY(openBoth(host, opened));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QTest::keyClick(opened.date.datePicker(), Qt::Key_Escape);
        QTRY_VERIFY(!visible(manager.popupWindow()));
        QVERIFY(!visible(manager.childPopWindow()));
    }

    // The reminder list closed by a press outside writes its changes into the task.
    void reminderListSavesWhenClosedOutside()
    {
        Host host;
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        const TaskPtr task = std::make_shared<Task>();
        task->setAttribute(QVTaskAttributePlan);
        task->setAllday(false);
        task->setStartAt(local(2026, 12, 16, 9));
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QVERIFY(manager.popupViewController(&picker, host.field, QVDropWindowManager::AlignLeft));
        QVERIFY(QTest::qWaitForWindowExposed(manager.popupWindow()));
        QTableView *table = picker.tableView();
        const QRect cell = table->visualRect(table->model()->index(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QVReminderPickerCell::checkBoxRect(cell).center());
        QVERIFY(picker.hasChangedReminder());
        // The add picker as the second level: a press in it keeps the list.
        QTest::mouseClick(picker.addButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(manager.childPopWindow()));
        QVERIFY(ShellTest::grabToPng(manager.popupWindow(), QStringLiteral("x11-reminder-picker")));
        QTest::mouseClick(picker.addDatePicker()->timeStepper(), Qt::LeftButton);
        QVERIFY(visible(manager.popupWindow()));
        QVERIFY(task->reminders().isEmpty());
        QTest::mouseClick(&host.window, Qt::LeftButton, {}, QPoint(600, 440));
        QTRY_VERIFY(!visible(manager.popupWindow()));
        QVERIFY(!visible(manager.childPopWindow()));
        QCOMPARE(int(task->reminders().size()), 1);
        QVERIFY(task->reminders().first()->isRelative());
        QCOMPARE(task->reminders().first()->time(), local(2026, 12, 16, 8, 50));
    }
};

QUORVA_TEST_MAIN(tst_QVPickerPopups)
#include "tst_QVPickerPopups_x11.moc"
