// The box picker: which rows each item is offered, the marks on them, the arrow keys and Return,
// the mouse, the move out of the Inbox, and what the editors do with each answer.

#include "QVBoxPickerViewController.h"

#include "QVDate.h"
#include "ShellTestFixture.h"

#include "QuorvaTest.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Feeds tasks and projects built in memory to a real box picker and reads back its rows, its
// highlight and its selected box. Each picker test sets an item and calls reloadData before it
// looks or sends input; picks then arrive in this delegate, in order. The clock is frozen around
// every test, because Today and Tomorrow are worked out from it. The answer tests need no picker:
// they ask QVBoxPickAnswer what a box leads to and, where it can be applied at once, compare the
// changed item as one line of text.
class RecordingDelegate : public QVBoxPickerViewDelegate
{
public:
    void boxPickerDidSelectBox(QVBoxPickerViewController *picker, qint32 boxType) override
    {
        Q_UNUSED(picker);
        picks.append(boxType);
    }
    // In order and with repeats, so a test can show that a pick was reported exactly once, or not
    // at all.
    QList<qint32> picks;
};

// Takes wall-clock values in the local time zone, with months counted from 1. Left without an hour
// it gives midnight, the form in which all-day starts are written here.
QVDate local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d, h, mi));
}

// The default start is an invalid QVDate, which stands for a task without a start.
TaskPtr makeTask(qint32 attribute, const QVDate &start = QVDate(), bool allDay = false)
{
    auto task = std::make_shared<Task>();
    task->setAttribute(attribute);
    task->setAllday(allDay);
    task->setStartAt(start);
    return task;
}

// Projects carry a status where tasks carry an attribute, so the box of a project follows from its
// status and start.
ProjectPtr makeProject(qint32 status, const QVDate &start = QVDate())
{
    auto project = std::make_shared<Project>();
    project->setStatus(status);
    project->setStartAt(start);
    return project;
}

// Reads the boxes through the picker's own row lookup, from top to bottom, so the order of the
// rows is checked along with their presence.
QList<qint32> shownBoxes(QVBoxPickerViewController &picker)
{
    QList<qint32> boxes;
    for (int row = 0; row < picker.rowCount(); ++row)
        boxes.append(picker.boxTypeForRow(row));
    return boxes;
}

QString describe(const Task &task)
{
    // Puts everything that applying a box may change into one string, so a single comparison
    // covers it all: "attr 3, start 2026-12-14 00:00, all-day". A missing start is spelled out,
    // which shows when it was cleared.
    QString text = QStringLiteral("attr %1").arg(task.attribute());
    text += task.startAt().isValid() ? QStringLiteral(", start ") + task.startAt().stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm"))
                                     : QStringLiteral(", no start");
    if (task.allday())
        text += QStringLiteral(", all-day");
    return text;
}

} // namespace

class tst_QVBoxPickerViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row, not just once per function. With this moment as now, today is
    // 2026-12-14 and tomorrow 2026-12-15, and the expected dates below rest on that.
    void init() { QVDate::setFixedNow(local(2026, 12, 14, 10, 20)); }
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    void rowsForEachItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<qint32>>("boxes");
        QTest::addColumn<QStringList>("names");
        // The boxes a task is offered once it belongs somewhere, in row order. A free task gets
        // Inbox in front of them.
        const QList<qint32> six{QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeScheduled,
                                QVBoxTypeSomeday, QVBoxTypeWaiting};
        // A project gets four rows: no Inbox, Someday or Waiting.
        QTest::newRow("project") << "project"
                                 << QList<qint32>{QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeScheduled}
                                 << QStringList{"Today", "Next", "Tomorrow", "Scheduled"};
        QTest::newRow("plain task") << "task"
                                    << (QList<qint32>{QVBoxTypeInbox} + six)
                                    << QStringList{"Inbox", "Today", "Next", "Tomorrow", "Scheduled", "Someday", "Waiting"};
        const QStringList sixNames{"Today", "Next", "Tomorrow", "Scheduled", "Someday", "Waiting"};
        // Inbox disappears for three separate reasons: the task has a project id already, the
        // editor says it is getting a project, or the editor says it has a goal. One of them is
        // enough.
        QTest::newRow("task with project id") << "task in project" << six << sixNames;
        QTest::newRow("task getting a project") << "hasProject" << six << sixNames;
        QTest::newRow("task in a goal") << "hasGoal" << six << sixNames;
    }
    void rowsForEachItem()
    {
        QFETCH(QString, item);
        QFETCH(QList<qint32>, boxes);
        QFETCH(QStringList, names);
        QVBoxPickerViewController picker;
        // Both items stay in locals until the checks are done, since the picker does not keep the
        // edited item alive.
        const TaskPtr task = makeTask(QVTaskAttributeNext);
        const ProjectPtr project = makeProject(QVProjectStatusActive);
        if (item == "project") {
            picker.setData(project);
        } else {
            if (item == "task in project")
                task->setProjectId(QStringLiteral("p1"));
            picker.setData(task);
            // The flags are set apart from the task, for a choice made in the editor that the task
            // itself does not hold yet.
            picker.setHasProject(item == "hasProject");
            picker.setHasGoal(item == "hasGoal");
        }
        // Comes after the item and the flags, so the rows are built from their final state.
        picker.reloadData();
        QCOMPARE(shownBoxes(picker), boxes);
        // The table's model has to agree with the picker's own count, or rows would be drawn that
        // cannot be picked, or the other way round.
        QCOMPARE(picker.tableView()->model()->rowCount(), int(boxes.size()));
        QStringList shownNames;
        for (int row = 0; row < picker.rowCount(); ++row)
            shownNames << picker.tableView()->model()->index(row, 0).data().toString();
        QCOMPARE(shownNames, names);
        // The view is exactly as tall as its rows, so it must shrink and grow with the item: 4
        // rows for a project, 7 for a free task.
        QCOMPARE(picker.view()->height(), int(boxes.size()) * QVBoxPickerViewController::RowHeight);
    }

    // Today leads on to a time for a timed task only; Scheduled always leads on to a date.
    void triangles_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("timed task") << "timed" << true << true;
        QTest::newRow("all-day task") << "all-day" << false << true;
        QTest::newRow("project") << "project" << false << true;
    }
    void triangles()
    {
        QFETCH(QString, item);
        QFETCH(bool, today);
        QFETCH(bool, scheduled);
        // The editor keeps the edited item; the picker does not.
        const ProjectPtr project = makeProject(QVProjectStatusActive);
        // The all-day task starts at midnight and the timed one at 09:00. The flag is passed as
        // well, so the start fits the kind of task.
        const TaskPtr task = makeTask(QVTaskAttributePlan, item == "all-day" ? local(2026, 12, 20) : local(2026, 12, 20, 9),
                                      item == "all-day");
        QVBoxPickerViewController picker;
        if (item == "project")
            picker.setData(project);
        else
            picker.setData(task);
        picker.reloadData();
        for (int row = 0; row < picker.rowCount(); ++row) {
            const qint32 box = picker.boxTypeForRow(row);
            // Rows are looked up by box and not by number, as the same box stands in different
            // rows for tasks and projects. All other boxes must show no triangle.
            const bool expected = box == QVBoxTypeToday ? today : box == QVBoxTypeScheduled ? scheduled : false;
            QCOMPARE(picker.rowShowsTriangle(row), expected);
        }
    }

    // The present box is the checked one; a project in Someday has no row to check.
    void presentBox_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<qint32>("present");
        QTest::addColumn<bool>("rowChecked");
        QTest::newRow("inbox task") << "inbox" << qint32(QVBoxTypeInbox) << true;
        QTest::newRow("task today") << "today" << qint32(QVBoxTypeToday) << true;
        QTest::newRow("task waiting") << "waiting" << qint32(QVBoxTypeWaiting) << true;
        // The picker still reports Someday as the present box. It only has no row among the
        // project's four that could carry the mark.
        QTest::newRow("project someday") << "someday project" << qint32(QVBoxTypeSomeday) << false;
    }
    void presentBox()
    {
        QFETCH(QString, item);
        QFETCH(qint32, present);
        QFETCH(bool, rowChecked);
        QVBoxPickerViewController picker;
        // The start at 09:00 is already past at the frozen 10:20, yet the task still counts as
        // Today: the day decides, not the hour.
        const TaskPtr task = item == "inbox"   ? makeTask(QVTaskAttributeInbox)
                           : item == "today"   ? makeTask(QVTaskAttributePlan, local(2026, 12, 14, 9))
                                               : makeTask(QVTaskAttributeWaiting);
        const ProjectPtr project = makeProject(QVProjectStatusInactive);
        if (item == "someday project")
            picker.setData(project);
        else
            picker.setData(task);
        picker.reloadData();
        QCOMPARE(picker.selectedBoxType(), present);
        // One check for both cases: the present box is among the rows when a mark is expected and
        // missing from them when not.
        QCOMPARE(shownBoxes(picker).contains(present), rowChecked);
    }

    // Down and Up highlight with wrap-around; Return picks the highlighted row, or row 0.
    void keys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<qint64>("highlighted");
        QTest::addColumn<qint32>("picked");   // after Return
        // Return without a highlight takes row 0, but the highlight itself must still read NoRow
        // beforehand.
        QTest::newRow("Return alone picks the first row") << QList<int>{} << QVBoxPickerViewController::NoRow << qint32(QVBoxTypeInbox);
        QTest::newRow("Down first") << QList<int>{Qt::Key_Down} << qint64(0) << qint32(QVBoxTypeInbox);
        // From no highlight, Up goes straight to the last of the 7 rows, number 6.
        QTest::newRow("Up first: last row") << QList<int>{Qt::Key_Up} << qint64(6) << qint32(QVBoxTypeWaiting);
        // Up gives row 6, and Down from there goes round to row 0. The next row checks the same
        // wrap in the other direction.
        QTest::newRow("Down from the last row wraps") << QList<int>{Qt::Key_Up, Qt::Key_Down} << qint64(0) << qint32(QVBoxTypeInbox);
        QTest::newRow("Up from row 0 wraps") << QList<int>{Qt::Key_Down, Qt::Key_Up} << qint64(6) << qint32(QVBoxTypeWaiting);
        QTest::newRow("Down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << qint64(1) << qint32(QVBoxTypeToday);
    }
    void keys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(qint64, highlighted);
        QFETCH(qint32, picked);
        QVBoxPickerViewController picker;
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        const TaskPtr task = makeTask(QVTaskAttributeNext);
        picker.setData(task);
        picker.reloadData();
        for (int key : keys)
            QTest::keyClick(picker.tableView(), Qt::Key(key));
        QCOMPARE(picker.keySelectedRow(), highlighted);
        // Moving the highlight must not count as a pick. Only Return reports one, and just once.
        QVERIFY(delegate.picks.isEmpty());
        QTest::keyClick(picker.tableView(), Qt::Key_Return);
        QCOMPARE(delegate.picks, QList<qint32>{picked});
    }

    // A highlight left on row 6 of a task's list is brought into the 4 rows of a project.
    void highlightKeptAcrossShowingsAndBroughtIntoRange()
    {
        QVBoxPickerViewController picker;
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        const TaskPtr task = makeTask(QVTaskAttributeNext);
        const ProjectPtr project = makeProject(QVProjectStatusActive);
        picker.setData(task);
        picker.reloadData();
        // Up from no highlight lands on row 6, which a project's list of 4 rows does not have.
        QTest::keyClick(picker.tableView(), Qt::Key_Up);
        QCOMPARE(picker.keySelectedRow(), qint64(6));
        picker.setData(project);
        picker.reloadData();
        // Reloading leaves the stored number as it is, even though it is now past the end. It is
        // brought into range only when the next key is handled.
        QCOMPARE(picker.keySelectedRow(), qint64(6));
        QTest::keyClick(picker.tableView(), Qt::Key_Down);   // taken as row 3, the last: wraps
        QCOMPARE(picker.keySelectedRow(), qint64(0));
        picker.reloadData();
        // The highlight is on row 0 after the wrap and survives another reload, so Up goes round
        // to row 3, the last of a project's rows.
        QTest::keyClick(picker.tableView(), Qt::Key_Up);
        QCOMPARE(picker.keySelectedRow(), qint64(3));
        QTest::keyClick(picker.tableView(), Qt::Key_Return);
        // Row 3 of a project is Scheduled. In a task's list the same number would mean Tomorrow,
        // so the pick must be looked up in the present rows.
        QCOMPARE(delegate.picks, QList<qint32>{QVBoxTypeScheduled});
    }

    void mousePick_data()
    {
        QTest::addColumn<bool>("project");
        QTest::addColumn<int>("row");
        QTest::addColumn<qint32>("picked");
        // Row 0 stands for Today here but for Inbox in a task's list, so these rows also check
        // that a click is translated by the item on show.
        QTest::newRow("project, first row") << true << 0 << qint32(QVBoxTypeToday);
        QTest::newRow("project, third row") << true << 2 << qint32(QVBoxTypeTomorrow);
        QTest::newRow("task, first row") << false << 0 << qint32(QVBoxTypeInbox);
        QTest::newRow("task, last row") << false << 6 << qint32(QVBoxTypeWaiting);
    }
    void mousePick()
    {
        QFETCH(bool, project);
        QFETCH(int, row);
        QFETCH(qint32, picked);
        QVBoxPickerViewController picker;
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        const ProjectPtr edited = makeProject(QVProjectStatusActive);
        const TaskPtr task = makeTask(QVTaskAttributeNext);
        if (project)
            picker.setData(edited);
        else
            picker.setData(task);
        picker.reloadData();
        // Shown first, so the table has laid out its rows before their rectangles are read.
        picker.view()->show();
        // visualRect answers in viewport coordinates, so the click below goes to the viewport.
        const QRect rect = picker.tableView()->visualRect(picker.tableView()->model()->index(row, 0));
        QTest::mouseClick(picker.tableView()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(delegate.picks, QList<qint32>{picked});
        // A pick does two things: it tells the delegate and it makes the picked box the present
        // one.
        QCOMPARE(picker.selectedBoxType(), picked);
        // A mouse pick leaves the keyboard's highlight alone.
        QCOMPARE(picker.keySelectedRow(), QVBoxPickerViewController::NoRow);
    }

    // An Inbox task (by box or by attribute) that gets a project or a goal moves to Next.
    void leavingTheInbox_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("goal");
        QTest::addColumn<QList<qint32>>("picks");
        QTest::newRow("inbox task gets a project") << "inbox" << false << QList<qint32>{QVBoxTypeNext};
        QTest::newRow("inbox task gets a goal") << "inbox" << true << QList<qint32>{QVBoxTypeNext};
        // This task has a start on 20 December, so only its attribute says Inbox. That alone must
        // be enough to move it.
        QTest::newRow("dated task with inbox attribute") << "dated inbox" << false << QList<qint32>{QVBoxTypeNext};
        // A task outside the Inbox stays where it is, and the delegate must not be told anything.
        QTest::newRow("next task gets a project") << "next" << false << QList<qint32>{};
    }
    void leavingTheInbox()
    {
        QFETCH(QString, item);
        QFETCH(bool, goal);
        QFETCH(QList<qint32>, picks);
        QVBoxPickerViewController picker;
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        const TaskPtr task = item == "inbox" ? makeTask(QVTaskAttributeInbox)
                           : item == "dated inbox" ? makeTask(QVTaskAttributePlan, local(2026, 12, 20, 9))
                                                   : makeTask(QVTaskAttributeNext);
        // Changed after the start has been set, so the task ends up with the Inbox attribute and a
        // date together.
        if (item == "dated inbox")
            task->setAttribute(QVTaskAttributeInbox);
        picker.setData(task);
        picker.reloadData();
        // The rows are already loaded, and nothing is clicked or typed. The move to Next has to
        // come from setting the flag itself, reported like a pick by the user.
        if (goal)
            picker.setHasGoal(true);
        else
            picker.setHasProject(true);
        QCOMPARE(delegate.picks, picks);
    }

    // A picker whose delegate went away tells nobody and does not crash.
    void goneDelegateIsNotTold()
    {
        QVBoxPickerViewController picker;
        const TaskPtr task = makeTask(QVTaskAttributeNext);
        picker.setData(task);
        {
            // The owner dies at the end of this block while the picker lives on. The check inside
            // shows that it was really set, so the null found afterwards comes from its
            // destruction.
            auto owner = std::make_unique<QObject>();
            picker.setOwnerWindowCtrl(owner.get());
            QVERIFY(picker.ownerWindowCtrl() == owner.get());
        }
        QVERIFY(!picker.ownerWindowCtrl());
        picker.reloadData();
        // Picking has to work with nobody to tell: the selected box still changes.
        picker.selectRow(0);
        QCOMPARE(picker.selectedBoxType(), qint32(QVBoxTypeInbox));
    }

    // What the task editor does with each answer.
    void taskAnswers_data()
    {
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<qint32>("box");
        QTest::addColumn<int>("kind");
        // Tells which question the editor has to ask. It stays 0 for boxes that are applied at
        // once.
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<bool>("dateAndTime");
        // Left empty for the rows that ask for a start, because the box is not applied there and
        // nothing is compared.
        QTest::addColumn<QString>("applied");   // the task after the box is applied
        QTest::newRow("Inbox") << false << qint32(QVBoxTypeInbox) << int(QVBoxPickAnswer::ApplyBox) << qint64(0) << false
                               << "attr 1, no start";
        // A timed task needs an hour, so the editor asks for it. The all-day task in the next row
        // has nothing to ask and gets today's midnight at once.
        QTest::newRow("Today, timed: asks the time") << false << qint32(QVBoxTypeToday) << int(QVBoxPickAnswer::AskForStart)
                                                     << qint64(86331) << true << "";
        QTest::newRow("Today, all-day") << true << qint32(QVBoxTypeToday) << int(QVBoxPickAnswer::ApplyBox) << qint64(0)
                                        << false << "attr 3, start 2026-12-14 00:00, all-day";
        QTest::newRow("Next") << false << qint32(QVBoxTypeNext) << int(QVBoxPickAnswer::ApplyBox) << qint64(0) << false
                              << "attr 2, no start";
        // Only the day changes: 20 December 15:45 becomes 15 December 15:45.
        QTest::newRow("Tomorrow, timed keeps its time") << false << qint32(QVBoxTypeTomorrow) << int(QVBoxPickAnswer::ApplyBox)
                                                        << qint64(0) << false << "attr 3, start 2026-12-15 15:45";
        QTest::newRow("Tomorrow, all-day") << true << qint32(QVBoxTypeTomorrow) << int(QVBoxPickAnswer::ApplyBox) << qint64(0)
                                           << false << "attr 3, start 2026-12-15 00:00, all-day";
        // Both Scheduled rows use the same tag. They differ only in dateAndTime, which is false
        // for an all-day task, as it needs no hour.
        QTest::newRow("Scheduled, timed: asks date and time") << false << qint32(QVBoxTypeScheduled)
                                                              << int(QVBoxPickAnswer::AskForStart) << qint64(86332) << true << "";
        QTest::newRow("Scheduled, all-day: asks the day") << true << qint32(QVBoxTypeScheduled)
                                                          << int(QVBoxPickAnswer::AskForStart) << qint64(86332) << false << "";
        QTest::newRow("Someday") << false << qint32(QVBoxTypeSomeday) << int(QVBoxPickAnswer::ApplyBox) << qint64(0) << false
                                 << "attr 4, no start";
        // The start is dropped but the all-day flag stays, so applying a box must not reset the
        // flag.
        QTest::newRow("Waiting") << true << qint32(QVBoxTypeWaiting) << int(QVBoxPickAnswer::ApplyBox) << qint64(0) << false
                                 << "attr 5, no start, all-day";
    }
    void taskAnswers()
    {
        QFETCH(bool, allDay);
        QFETCH(qint32, box);
        QFETCH(int, kind);
        QFETCH(qint64, tag);
        QFETCH(bool, dateAndTime);
        QFETCH(QString, applied);
        // The task begins with a start on 20 December, so "no start" in an expected text proves
        // that the box cleared it.
        const TaskPtr task = makeTask(QVTaskAttributeNext, allDay ? local(2026, 12, 20) : local(2026, 12, 20, 15, 45), allDay);
        const QVBoxPickAnswer answer = QVBoxPickAnswer::forTask(*task, box);
        QCOMPARE(int(answer.kind), kind);
        QCOMPARE(answer.pickerTag, tag);
        QCOMPARE(answer.dateAndTime, dateAndTime);
        // Where a start must be asked for, the box alone is not enough to change the task, so
        // applying is tried only for the other kind.
        if (answer.kind == QVBoxPickAnswer::ApplyBox) {
            QVBoxPickAnswer::applyToTask(*task, box);
            QCOMPARE(describe(*task), applied);
        }
    }

    void projectAnswers_data()
    {
        QTest::addColumn<qint32>("box");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("applied");
        // Today and Next end in the same status and are told apart by the start alone. Tomorrow
        // has a status of its own as well as a start.
        QTest::newRow("Today") << qint32(QVBoxTypeToday) << int(QVBoxPickAnswer::ApplyBox) << "status 10, start 2026-12-14 00:00";
        QTest::newRow("Next") << qint32(QVBoxTypeNext) << int(QVBoxPickAnswer::ApplyBox) << "status 10, no start";
        QTest::newRow("Tomorrow") << qint32(QVBoxTypeTomorrow) << int(QVBoxPickAnswer::ApplyBox) << "status 11, start 2026-12-15 00:00";
        QTest::newRow("Scheduled asks the day") << qint32(QVBoxTypeScheduled) << int(QVBoxPickAnswer::AskForStart) << "";
    }
    void projectAnswers()
    {
        QFETCH(qint32, box);
        QFETCH(int, kind);
        QFETCH(QString, applied);
        // Neither the status nor the start matches an expected result, so a value left untouched
        // cannot pass by accident.
        const ProjectPtr project = makeProject(QVProjectStatusInactive, local(2026, 12, 20));
        const QVBoxPickAnswer answer = QVBoxPickAnswer::forProject(box);
        QCOMPARE(int(answer.kind), kind);
        // A project is asked for a day without an hour, under the same tag as a scheduled task.
        // Nothing is applied, so the test ends here.
        if (answer.kind == QVBoxPickAnswer::AskForStart) {
            QCOMPARE(answer.pickerTag, qint64(86332));
            QVERIFY(!answer.dateAndTime);
            return;
        }
        QVBoxPickAnswer::applyToProject(*project, box);
        const QString text = QStringLiteral("status %1, ").arg(project->status())
            + (project->startAt().isValid() ? QStringLiteral("start ") + project->startAt().stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm"))
                                            : QStringLiteral("no start"));
        QCOMPARE(text, applied);
    }

    void picture()
    {
        QVBoxPickerViewController picker;
        const TaskPtr task = makeTask(QVTaskAttributePlan, local(2026, 12, 14, 9));
        picker.setData(task);
        picker.reloadData();
        // Two presses bring the highlight to row 1, while the pick below goes to row 4, Scheduled.
        // The picture thus shows the highlight and the check mark on different rows.
        QTest::keyClick(picker.tableView(), Qt::Key_Down);
        QTest::keyClick(picker.tableView(), Qt::Key_Down);
        picker.selectRow(4);
        picker.view()->show();
        QVERIFY(ShellTest::grabToPng(picker.view(), QStringLiteral("box-picker")));
    }
};

QUORVA_TEST_MAIN(tst_QVBoxPickerViewController)
#include "tst_QVBoxPickerViewController_widgets.moc"
