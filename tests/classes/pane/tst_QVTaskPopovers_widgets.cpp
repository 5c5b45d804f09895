// The two popovers of a task: the reminders list (order, the no-start text, the margins) and the
// subtask list (heights, widths, scrolling, inactive check boxes, ticks that follow the rules'
// result only), and the popover the list pages open, in a popup of the kit.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "KWScrollView.h"
#include "QVAlertPresenter.h"
#include "QVBizTask.h"
#include "QVDropWindowManager.h"
#include "QVLinkTextView.h"
#include "QVRemindersViewController.h"
#include "QVSubtasksViewController.h"
#include "QVTaskCardParts.h"
#include "Reminder.h"
#include "SubTask.h"

#include "QVSettings.h"

#include <QTest>
#include <QTextBlock>

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;

namespace {

// Seconds is a point in time since 1970 for both kinds, never an offset, so a relative reminder
// one hour before the start is made by passing the start minus 3600.
ReminderPtr reminder(bool relative, double seconds)
{
    auto result = std::make_shared<Reminder>();
    if (relative)
        result->setRelativeReminder();
    else
        result->setAbsoluteReminder();
    result->setTime(QVDate::fromTimeIntervalSince1970(seconds));
    return result;
}

// Goes through QVBizTask, so the rules judge the task. The adjust callback runs before the save,
// which lets a test store a task already trashed or archived. The result is null when the save is
// refused.
TaskPtr savedNextTask(const QString &title, const std::function<void(Task &)> &adjust = nullptr)
{
    auto task = std::make_shared<Task>();
    task->setTitle(title);
    task->setAttribute(QVTaskAttributeNext);
    if (adjust)
        adjust(*task);
    return QVBizTask::sharedInstance().save(task) ? task : nullptr;
}

// Writes straight to the database table. Without a task nothing is stored: the subtask comes back
// in memory only, with an empty task id. Null means that the database save failed.
SubTaskPtr storedSubtask(const TaskPtr &task, const QString &title, bool completed = false)
{
    auto subtask = std::make_shared<SubTask>();
    subtask->setUuid(ShellTest::newUuid());
    subtask->setTaskId(task ? task->uuid() : QString());
    subtask->setTitle(title);
    if (completed)
        subtask->setCompleted(QVDate::now());
    if (task && !QVDatabase::current()->dbSubTask().save(subtask, true))
        return nullptr;
    return subtask;
}

} // namespace

// QTest runs init and cleanup around every test function and every data row, so each row starts
// with its own store, boxes and alert recorder.
class tst_QVTaskPopovers : public QObject
{
    Q_OBJECT

    RecordingAlertPresenter *m_alerts = nullptr;

private Q_SLOTS:
    void init()
    {
        // The store has to be open before the boxes can go into it.
        QVERIFY(!openRuleStore().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeNext, QVBoxTypeTrash}));
        m_alerts = new RecordingAlertPresenter;
    }
    void cleanup()
    {
        // A check that fails returns from its test at once and can leave a popup open, so the
        // popup is dismissed here, while the store is still open.
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
        delete m_alerts;
        // If a later init stops before it makes a presenter, the delete above meets null instead
        // of a dangling pointer.
        m_alerts = nullptr;
        closeRuleStore();
    }

    void reminderLines()
    {
        const QVDate start = QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 3, 10, 9, 0));
        auto task = std::make_shared<Task>();
        task->setStoredStartAt(start);
        const double absolute = QuorvaTest::localSeconds(2026, 3, 9, 18, 30);
        // Passed in as 10 March 08:00, 9 March 18:30 and 10 March 09:00. The lines are expected in
        // time order, so the second reminder comes first.
        const QList<ReminderPtr> reminders{reminder(true, start.timeIntervalSince1970() - 3600), reminder(false, absolute),
                                           reminder(true, start.timeIntervalSince1970())};
        const QStringList lines = QVRemindersViewController::lines(reminders, task);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QVDate::fromTimeIntervalSince1970(absolute).stringWithFormat(QVSettings::getDateFormatYearMonthDayHourMinute()));
        // A relative line shows the distance to the start, not the time itself: start - (start -
        // 3600) = 3600.
        QCOMPARE(lines.at(1), QVDate::timeIntervalToFmtString(3600));
        QCOMPARE(lines.at(2), QVDate::timeIntervalToFmtString(0));
        // Without a start, a relative reminder reads as at the start.
        QCOMPARE(QVRemindersViewController::lines({reminder(true, absolute)}, std::make_shared<Task>()),
                 QStringList{QVDate::timeIntervalToFmtString(0)});
    }

    void remindersViewMargins()
    {
        QVRemindersViewController list;
        list.setReminders({}, std::make_shared<Task>());
        // An empty list has no margins either; its view shrinks to nothing.
        QCOMPARE(list.view()->size(), QSize(0, 0));
        list.setReminders({reminder(false, QuorvaTest::localSeconds(2026, 3, 9, 18, 30)), reminder(true, 0)},
                          std::make_shared<Task>());
        const QRect text = list.remindersView()->geometry();
        QCOMPARE(text.topLeft(), QPoint(13, 16));
        // The margins are the same on opposite sides: 2 * 13 = 26 across and 2 * 16 = 32 down.
        QCOMPARE(list.view()->size(), text.size() + QSize(26, 32));
        // Without this, a text view of no height would still satisfy the size comparison above.
        QVERIFY(text.height() > 0);
        // Two reminders give two lines with one break between them, and none after the last.
        QCOMPARE(list.remindersView()->toPlainText().count(QLatin1Char('\n')), 1);
        // The card's default list is this one.
        QVERIFY(dynamic_cast<QVRemindersViewController *>(QVTaskCardParts::current().makeRemindersList().get()));
    }

    void subtaskHeights_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("scrollHeight");   // -1: the list's own height, under 188
        QTest::addColumn<int>("titleWidthLimit");  // the widest title view at most
        QTest::newRow("one short title") << QStringList{"Socks"} << -1 << 437;
        QTest::newRow("long title wraps at 437")
            << QStringList{QString("Ask the printer for two more proofs of the spring catalogue cover ").repeated(3)} << -1 << 437;
        // Eight boxes of 18 with seven gaps of 20 need at least 144 + 140 = 284, well over the 188
        // at which the list stops growing.
        QTest::newRow("more than fit: scrolls") << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"} << 188 << 437;
    }
    void subtaskHeights()
    {
        QFETCH(QStringList, titles);
        QFETCH(int, scrollHeight);
        QFETCH(int, titleWidthLimit);
        const TaskPtr task = savedNextTask("Pack");
        QList<SubTaskPtr> subtasks;
        for (const QString &title : titles)
            subtasks.append(storedSubtask(task, title));
        QVSubtasksViewController list;
        list.setSubtasks(subtasks);
        KWScrollView *scroll = list.scrollView();
        QVERIFY(scroll);
        QCOMPARE(scroll->pos(), QPoint(20, 20));
        // The 40 is the margin of 20 above the scroll view and the same below it.
        QCOMPARE(list.view()->height(), scroll->height() + 40);
        // QRect::right() is the last column inside the rectangle, hence the + 1. The view ends
        // exactly where the scroll view does, so a right margin outside it would fail here.
        QCOMPARE(list.view()->width(), scroll->geometry().right() + 1);
        if (scrollHeight >= 0)
            QCOMPARE(scroll->height(), scrollHeight);
        else
            QVERIFY(scroll->height() < 188 && scroll->height() >= 18);
        // -1 marks the first row, which has no row above to keep its distance from.
        int previousBottom = -1;
        for (int i = 0; i < subtasks.size(); ++i) {
            const QRect title = list.titleViews().at(i)->geometry();
            const QRect box = list.checkBoxes().at(i)->geometry();
            QCOMPARE(title.left(), 23);
            QVERIFY(title.width() <= titleWidthLimit);
            QCOMPARE(box.size(), QSize(18, 18));
            if (previousBottom >= 0)
                QCOMPARE(box.top(), previousBottom + 20);
            // The taller of box and title ends the row, so a wrapped title pushes the next box
            // down. QRect::bottom() is the last row inside, so a box at 0 with height 18 has
            // bottom 17, ends at 18, and the next box starts at 38.
            previousBottom = std::max(box.bottom() + 1, title.bottom() + 1);
            // Nothing of the title is cut off; only the spacing after its last line is left out.
            QCOMPARE(list.titleViews().at(i)->heightForText(title.width()) - 4, title.height());
        }
        // Selects the "Socks" row alone: the scrolling row has eight titles and the long title has
        // 198 characters.
        if (titles.size() == 1 && titles.first().size() < 20) {
            // A one-line title is centred on its check box, and the list is one box high.
            const QRect title = list.titleViews().first()->geometry();
            QVERIFY2(title.height() < 18, qPrintable(QString::number(title.height())));
            // Top plus bottom is twice the centre, so comparing the sums avoids halves. A
            // difference of 1 allows the centres to be half a pixel apart, which odd and even
            // heights make unavoidable.
            QVERIFY(qAbs((title.top() + title.bottom()) - (list.checkBoxes().first()->geometry().top()
                                                           + list.checkBoxes().first()->geometry().bottom())) <= 1);
            // One box of 18 plus the two margins of 20.
            QCOMPARE(list.view()->height(), 58);
        }
        if (titles.first().size() > 100) {
            // A title that wraps takes the full width allowed, not just at most that width.
            QCOMPARE(list.titleViews().first()->width(), 437);
            QVERIFY(list.titleViews().first()->height() > 40);
        }
    }

    void emptyListIsEmpty()
    {
        QVSubtasksViewController list;
        list.setSubtasks({});
        QCOMPARE(list.view()->size(), QSize(0, 0));
        // No scroll view is made for an empty list, so callers have to expect null.
        QVERIFY(!list.scrollView());
    }

    void inactiveCheckBoxes_data()
    {
        QTest::addColumn<bool>("disable");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("open task") << false << "open" << true;
        QTest::newRow("disabled by the row") << true << "open" << false;
        QTest::newRow("trashed task") << false << "trashed" << false;
        QTest::newRow("archived task") << false << "archived" << false;
        // With no task to be found, only the flag set by the row can make the boxes inactive.
        QTest::newRow("task gone, row decides") << false << "gone" << true;
    }
    void inactiveCheckBoxes()
    {
        QFETCH(bool, disable);
        QFETCH(QString, state);
        QFETCH(bool, enabled);
        const TaskPtr task = savedNextTask("Pack", [&state](Task &t) {
            if (state == "trashed")
                t.setTrashed(QVDate::now());
            if (state == "archived")
                t.setArchived(QVDate::now());
        });
        QVERIFY(task);
        SubTaskPtr subtask = storedSubtask(task, "Socks");
        // Changed in memory after the save: the list is handed a subtask whose task id leads to no
        // task, while the stored row keeps the real one.
        if (state == "gone")
            subtask->setTaskId(ShellTest::newUuid());
        QVSubtasksViewController list;
        list.setDisableUserAction(disable);
        list.setSubtasks({subtask});
        QCOMPARE(list.checkBoxes().first()->isEnabled(), enabled);
        // An inactive box changes nothing when clicked.
        QTest::mouseClick(list.checkBoxes().first(), Qt::LeftButton);
        // The subtask starts open, so one value serves both cases: an active box ends ticked, an
        // inactive one stays unticked.
        QCOMPARE(list.checkBoxes().first()->isTicked(), enabled);
    }

    void tickFollowsTheStoredResult()
    {
        const TaskPtr task = savedNextTask("Pack");
        const SubTaskPtr open = storedSubtask(task, "Socks");
        const SubTaskPtr done = storedSubtask(task, "Shoes", true);
        const SubTaskPtr refused = storedSubtask(nullptr, "Hat");   // no task: the rules refuse it
        QVSubtasksViewController list;
        list.setSubtasks({open, done, refused});
        QVERIFY(!list.checkBoxes().at(0)->isTicked());
        QVERIFY(list.checkBoxes().at(1)->isTicked());
        // Read before any click, because ticking changes the colour of the title and this is what
        // it is compared with.
        const QColor normal = list.titleViews().at(0)->document()->begin().charFormat().foreground().color();

        QTest::mouseClick(list.checkBoxes().at(0), Qt::LeftButton);
        QVERIFY(list.checkBoxes().at(0)->isTicked());
        // Read again from the store by uuid, so a tick that only reached the object in memory
        // would fail.
        QVERIFY(QVDatabase::current()->dbSubTask().findById(open->uuid())->completed().isValid());
        QVERIFY(list.titleViews().at(0)->document()->begin().charFormat().foreground().color() != normal);

        QTest::mouseClick(list.checkBoxes().at(1), Qt::LeftButton);
        QVERIFY(!list.checkBoxes().at(1)->isTicked());
        QVERIFY(QVDatabase::current()->dbSubTask().findById(done->uuid())->completed().isNull());

        QTest::mouseClick(list.checkBoxes().at(2), Qt::LeftButton);
        QVERIFY(!list.checkBoxes().at(2)->isTicked());
        // The refusal must leave no completion time on the object the list shares with its caller.
        QVERIFY(refused->completed().isNull());
        // Counts over the whole test: the refused click raised one alert, and the two accepted
        // clicks raised none.
        QCOMPARE(m_alerts->shown().size(), 1);
    }

    // Toggle has three outcomes, taken in turn: it opens when nothing is open, switches when
    // another task's list is open, and closes when called again for the same task.
    void popoverOpensAndCloses()
    {
        const TaskPtr task = savedNextTask("Pack");
        storedSubtask(task, "Socks");
        const TaskPtr other = savedNextTask("Cook");
        storedSubtask(other, "Rice");
        QWidget row;
        row.resize(400, 60);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Declared after the row, so it is destroyed before the widget its popup was opened
        // against.
        QVDesktopSubtaskPopover popover;
        popover.toggle(task, &row, QRect(300, 20, 20, 20), false);
        QVERIFY(popover.openList());
        QCOMPARE(popover.openList()->subtasks().first()->title(), QStringLiteral("Socks"));
        // The last argument is the row's disable flag. It belongs to this call, so the new list
        // has inactive boxes although the first was opened with active ones.
        popover.toggle(other, &row, QRect(300, 20, 20, 20), true);
        QVERIFY(popover.openList());
        QCOMPARE(popover.openList()->subtasks().first()->title(), QStringLiteral("Rice"));
        QVERIFY(!popover.openList()->checkBoxes().first()->isEnabled());
        popover.toggle(other, &row, QRect(300, 20, 20, 20), true);
        QVERIFY(!popover.openList());
    }

    // Writes one picture of each popover. Nothing compares the pixels; it fails only when a window
    // is not exposed or a picture is not made.
    void pictures()
    {
        const TaskPtr task = savedNextTask("Pack");
        // Three looks in one picture: a plain title, a ticked one holding a web address, and one
        // long enough to wrap.
        QList<SubTaskPtr> subtasks{storedSubtask(task, "Socks"), storedSubtask(task, "Shoes, see www.example.org", true),
                                   storedSubtask(task, QString("Ask the printer for two more proofs of the cover ").repeated(3))};
        QVSubtasksViewController list;
        list.setSubtasks(subtasks);
        list.view()->setAutoFillBackground(true);
        list.view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.view()));
        QVERIFY(ShellTest::grabToPng(list.view(), QStringLiteral("subtasks-popover")));
        QVRemindersViewController reminders;
        reminders.setReminders({reminder(false, QuorvaTest::localSeconds(2026, 3, 9, 18, 30)), reminder(true, 0)},
                               std::make_shared<Task>());
        reminders.view()->setAutoFillBackground(true);
        reminders.view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(reminders.view()));
        QVERIFY(ShellTest::grabToPng(reminders.view(), QStringLiteral("reminders-popover")));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here
// for the test to link.
QUORVA_TEST_MAIN(tst_QVTaskPopovers)
#include "tst_QVTaskPopovers_widgets.moc"
