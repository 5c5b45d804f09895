// The priority list and the stepping date control of the task edit window: the check mark, what a
// click on a row reports (blank clicks and repeated clicks included), and when the date control
// reports a click.

#include "QVCustomDatePicker.h"
#include "QVPriorityPickerViewController.h"
#include "QVSettings.h"
#include "QVTaskEditParts.h"

#include "ShellTestFixture.h"

#include "QuorvaTest.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Appends each report instead of keeping only the last one, so a test can compare the number and
// order of picks as well as their values.
class RecordingDelegate : public QVPriorityPickerDelegate
{
public:
    void priorityPickerDidSelectPriority(QVPriorityPicker *, qint64 priority) override { picks.append(priority); }
    QList<qint64> picks;
};

// The rectangle from visualRect is in viewport coordinates, which is what clickAt needs, so the
// two are used together. The row must exist, since an invalid index has an empty rectangle.
QPoint rowCenter(QVPriorityPickerViewController &picker, int row)
{
    return picker.tableView()->visualRect(picker.tableView()->model()->index(row, 0)).center();
}

// The click goes to the viewport and not to the table view itself, because an item view receives
// its mouse events there.
void clickAt(QVPriorityPickerViewController &picker, const QPoint &at)
{
    QTest::mouseClick(picker.tableView()->viewport(), Qt::LeftButton, {}, at);
}

QVDate local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d, h, mi));
}

} // namespace

class TestTaskEditPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Priority list ----

    void theDefaultPartsMakeThePickers()
    {
        // The host is declared before the control and so is destroyed after it. The other way
        // round, a host that is the control's parent would delete it first and the unique_ptr
        // would delete it a second time.
        QWidget host;
        std::unique_ptr<QVClickDateControl> control(QVTaskEditParts::current().makeDateControl(&host));
        // The factory hands out the base type, so only a dynamic_cast can tell which concrete
        // class was made. A null control fails here too.
        QVERIFY(dynamic_cast<QVCustomDatePicker *>(control.get()));
        auto picker = QVTaskEditParts::current().makePriorityPicker();
        QVERIFY(dynamic_cast<QVPriorityPickerViewController *>(picker.get()));
    }

    void rowsInPriorityOrder()
    {
        QVPriorityPickerViewController picker;
        QCOMPARE(picker.items(), QStringList({QStringLiteral("None"), QStringLiteral("Low"), QStringLiteral("Medium"),
                                              QStringLiteral("High")}));
        QCOMPARE(picker.tableView()->model()->rowCount(), 4);
    }

    // Qt Test pairs this with the function of the same name without _data and runs that once for
    // each row added here, so the column names must match the QFETCH names.
    void checkMarkOnThePriorityRow_data()
    {
        QTest::addColumn<bool>("hasTask");
        QTest::addColumn<qint64>("priority");
        QTest::addColumn<int>("row");
        QTest::newRow("none") << true << qint64(0) << 0;
        QTest::newRow("low") << true << qint64(1) << 1;
        QTest::newRow("medium") << true << qint64(2) << 2;
        QTest::newRow("high") << true << qint64(3) << 3;
        // A stored value outside 0 to 3 has no row of its own and is shown as None, row 0.
        QTest::newRow("unknown") << true << qint64(7) << 0;
        // Here setData is not called at all, so this covers a picker that has never been given a
        // task. Its priority column has no effect.
        QTest::newRow("no task") << false << qint64(0) << 0;
    }
    void checkMarkOnThePriorityRow()
    {
        QFETCH(bool, hasTask);
        QFETCH(qint64, priority);
        QFETCH(int, row);
        QVPriorityPickerViewController picker;
        auto task = std::make_shared<Task>();
        task->setPriority(priority);
        if (hasTask)
            picker.setData(task);
        // The mark is read only after reloadData, the same order the other tests use: data first,
        // then reload, then show.
        picker.reloadData();
        QCOMPARE(picker.checkedRow(), row);
    }

    void checkMarkIsDrawnOnItsRowOnly()
    {
        QVPriorityPickerViewController picker;
        auto task = std::make_shared<Task>();
        task->setPriority(2);
        picker.setData(task);
        picker.reloadData();
        picker.view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker.view()));
        // One picture is taken up front and all four rows are checked against it, so the answers
        // describe the same moment.
        const QImage image = picker.view()->grab().toImage();
        // The mark stands left of the text, in the first 24 pixels of a row.
        auto marked = [&](int row) {
            // The row's top and bottom come from the viewport but are mapped from the table view
            // below, so the scan relies on both starting at the same corner. It also reads the
            // picture one pixel per widget unit.
            const QRect rect = picker.tableView()->visualRect(picker.tableView()->model()->index(row, 0));
            // Scans x from 4 to 19, which keeps clear of the row's left edge and of its text. One
            // pixel with a gray value under 200 (0 is black, 255 white) counts as a mark, so the
            // row background has to be lighter than that.
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = 4; x < 20; ++x)
                    if (qGray(image.pixel(picker.tableView()->mapTo(picker.view(), QPoint(x, y)))) < 200)
                        return true;
            return false;
        };
        QVERIFY(marked(2));
        QVERIFY(!marked(0));
        QVERIFY(!marked(1));
        QVERIFY(!marked(3));
        QVERIFY(ShellTest::grabToPng(picker.view(), QStringLiteral("priority-picker")));
    }

    void aClickReportsItsRowsPriority_data()
    {
        QTest::addColumn<int>("row");
        // The row number doubles as the expected priority: row 2 must report 2.
        for (int row = 0; row < 4; ++row)
            QTest::addRow("row %d", row) << row;
    }
    void aClickReportsItsRowsPriority()
    {
        QFETCH(int, row);
        QVPriorityPickerViewController picker;
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        // A new task has priority 0. If the picker wrote the pick into the task, rows 1 to 3 would
        // leave 1, 2 or 3 there and fail the last check.
        auto task = std::make_shared<Task>();
        picker.setData(task);
        picker.reloadData();
        picker.view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker.view()));
        clickAt(picker, rowCenter(picker, row));
        // Comparing the whole list also proves that one click gives exactly one report.
        QCOMPARE(delegate.picks, QList<qint64>({row}));
        // The picker changes nothing itself.
        QCOMPARE(task->priority(), qint64(0));
    }

    void aBlankClickReportsNothing()
    {
        QVPriorityPickerViewController picker;
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        picker.reloadData();
        picker.view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker.view()));
        // The view is 88 high, the four rows take 80.
        QCOMPARE(picker.view()->height(), 88);
        clickAt(picker, QPoint(40, 84));
        QVERIFY(delegate.picks.isEmpty());
        // A blank click after a pick reports nothing either.
        clickAt(picker, rowCenter(picker, 1));
        // Row 1 was picked just before. A picker that reported its current row instead of the row
        // under the mouse would add a second 1 here.
        clickAt(picker, QPoint(40, 85));
        QCOMPARE(delegate.picks, QList<qint64>({1}));
    }

    void theSameRowClickedAgainReportsAgain()
    {
        QVPriorityPickerViewController picker;
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        picker.reloadData();
        picker.view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker.view()));
        clickAt(picker, rowCenter(picker, 3));
        // Nothing is reloaded between these two clicks, so the second one lands on a row already
        // picked. A report tied to a change of selection would miss it, and the list at the end
        // would be 3, 3 instead of 3, 3, 3.
        clickAt(picker, rowCenter(picker, 3));
        // The next pop-up starts without a selection and the row answers again.
        picker.reloadData();
        QVERIFY(picker.tableView()->selectionModel()->selectedRows().isEmpty());
        clickAt(picker, rowCenter(picker, 3));
        QCOMPARE(delegate.picks, QList<qint64>({3, 3, 3}));
    }

    // ---- Date control ----

    void aClickOnTheTextReportsOnceOnRelease()
    {
        QVCustomDatePicker control;
        control.resize(130, 20);
        control.setDate(local(2026, 12, 14, 10, 20));
        QSignalSpy clicks(&control, &QVClickDateControl::clicked);
        QSignalSpy changes(&control, &QVClickDateControl::dateChanged);
        // Press and release are sent apart so that the count can be read between them: 0 while the
        // button is down, 1 once it is up.
        QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(clicks.count(), 0);
        QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(clicks.count(), 1);
        // A click on the text is not a step, so the date stays and no change is reported.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(control.date(), local(2026, 12, 14, 10, 20));
    }

    void theStepperReportsTheNewValueAfterRelease_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<QVDate>("minimum");
        QTest::addColumn<QVDate>("expected");
        // One step is one day and keeps the time of day. The null date in the second column stands
        // for no minimum.
        QTest::newRow("up") << true << QVDate() << local(2026, 12, 15, 10, 20);
        QTest::newRow("down") << false << QVDate() << local(2026, 12, 13, 10, 20);
        // The minimum itself can be reached: stepping down from 14 December 10:20 lands exactly on
        // it.
        QTest::newRow("down to the minimum") << false << local(2026, 12, 13, 10, 20) << local(2026, 12, 13, 10, 20);
        // A step would give 13 December 10:20, before the minimum of 14 December 9:00. The step is
        // then dropped and the value stays at 10:20; it is not pulled to 9:00.
        QTest::newRow("down below the minimum") << false << local(2026, 12, 14, 9, 0) << local(2026, 12, 14, 10, 20);
    }
    void theStepperReportsTheNewValueAfterRelease()
    {
        QFETCH(bool, up);
        QFETCH(QVDate, minimum);
        QFETCH(QVDate, expected);
        QVCustomDatePicker control;
        control.resize(130, 20);
        control.setMinimumDate(minimum);
        control.setDate(local(2026, 12, 14, 10, 20));
        // Both signals write into one list, since two separate spies could not show which came
        // first. The date is read inside each handler, so it is the value the control holds at the
        // moment of the signal.
        QList<QPair<QString, QVDate>> reports;
        connect(&control, &QVClickDateControl::clicked, this, [&] { reports.append({QStringLiteral("click"), control.date()}); });
        connect(&control, &QVClickDateControl::dateChanged, this, [&] { reports.append({QStringLiteral("change"), control.date()}); });
        const QPoint at = (up ? control.stepUpRect() : control.stepDownRect()).center();
        QTest::mousePress(&control, Qt::LeftButton, {}, at);
        // Holding the button down on a stepper must stay silent; the reports come with the
        // release.
        QVERIFY(reports.isEmpty());
        QTest::mouseRelease(&control, Qt::LeftButton, {}, at);
        QList<QPair<QString, QVDate>> expectedReports;
        // The change comes first and only when the value moved, while the click is reported either
        // way. For the refused step the list is therefore a single click with 14 December 10:20.
        if (expected != local(2026, 12, 14, 10, 20))
            expectedReports.append({QStringLiteral("change"), expected});
        expectedReports.append({QStringLiteral("click"), expected});
        QCOMPARE(reports, expectedReports);
    }

    void keysAndProgramValuesAreNotReported()
    {
        QVCustomDatePicker control;
        control.resize(130, 20);
        QSignalSpy clicks(&control, &QVClickDateControl::clicked);
        QSignalSpy changes(&control, &QVClickDateControl::dateChanged);
        // The spies are already connected, so a signal sent by setDate itself would be counted
        // below.
        control.setDate(local(2026, 3, 1));
        control.setShowsTime(false);
        // These are keys that could be taken for a step, a click or typed input; the control must
        // ignore them all.
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Space, Qt::Key_1})
            QTest::keyClick(&control, key);
        QCOMPARE(control.date(), local(2026, 3, 1));
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(changes.count(), 0);
        // With the time hidden, the text is the date alone, in the format from the settings.
        QCOMPARE(control.text(), local(2026, 3, 1).stringWithFormat(QVSettings::getDateFormatYearMonthDay()));
    }

    void aRightClickIsNoClick()
    {
        QVCustomDatePicker control;
        control.resize(130, 20);
        control.setDate(local(2026, 3, 1));
        QSignalSpy clicks(&control, &QVClickDateControl::clicked);
        // Aimed at the up stepper so that one click checks two things: no click report, and no
        // step to 2 March.
        QTest::mouseClick(&control, Qt::RightButton, {}, control.stepUpRect().center());
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(control.date(), local(2026, 3, 1));
    }
};

QUORVA_TEST_MAIN(TestTaskEditPickers)
#include "tst_QVTaskEditPickers_widgets.moc"
