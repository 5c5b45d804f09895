// The daily plan step over fixed lists: what shows for empty and full lists, where the estimate
// fields sit, estimates saved only at Done or when the window goes, and the upkeep that keeps the
// estimate fields beside the Today rows whatever changes.
#include "QuorvaTest.h"

#include "ListPageTestSupport.h"

#include "KWButton.h"
#include "QVDailyPlanViewController.h"
#include "QVPlanReviewWindowController.h"
#include "QVTableData.h"
#include "QVTableView.h"

#include <QLabel>
#include <QRandomGenerator>

namespace {

// Plan attribute and a start of today together put the task in Today. The estimate is in minutes,
// and the fresh uuid gives each task its own identity, which a copy of it shares.
std::shared_ptr<Task> todayTask(const QString &title, quint64 estimate = 0)
{
    auto task = std::make_shared<Task>();
    task->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    task->setTitle(title);
    task->setAttribute(QVTaskAttributePlan);
    task->setAllday(true);
    task->setStartAt(QVDate::today());
    task->setEstimatedTime(estimate);
    return task;
}

// Starts from a Today task and changes only what decides the list: the attribute, and a start date
// that is emptied.
std::shared_ptr<Task> nextTask(const QString &title)
{
    auto task = todayTask(title);
    task->setAttribute(QVTaskAttributeNext);
    task->setStartAt(QVDate());
    return task;
}

// Titles in the order they were saved. A task saved twice would appear twice, so comparing the
// whole list also catches repeated saves.
struct Saved
{
    QStringList titles;
};

} // namespace

class TestQVDailyPlanViewController : public QObject
{
    Q_OBJECT
private:
    // The step gets this source by address and its callbacks write to m_saved. Members are
    // destroyed in reverse order, so m_step, declared last, goes before both.
    ListPageTest::FixedSource m_source;
    Saved m_saved;
    std::shared_ptr<QVDailyPlanViewController> m_step;

    // Fills the lists first, then hands over the callbacks, and only then loads the view. The step
    // stays owned by m_step: the returned pointer is good until the next make() or cleanup().
    QVDailyPlanViewController *make(int today, int next)
    {
        // cleanup() leaves the source as it is, so without this the tasks of the previous test
        // would still be in the lists.
        m_source.boxes.clear();
        for (int i = 0; i < today; ++i)
            m_source.boxes[QVBoxTypeToday].append(todayTask(QStringLiteral("t%1").arg(i), 30));
        for (int i = 0; i < next; ++i)
            m_source.boxes[QVBoxTypeNext].append(nextTask(QStringLiteral("n%1").arg(i)));
        m_step = std::make_shared<QVDailyPlanViewController>(nullptr, QRect(0, 0, 760, 560), &m_source);
        // 480 minutes is an 8 hour day; the title's remaining time is counted from it.
        m_step->setWorkMinutes([] { return qint64(480); });
        // As the rule services do: the observer hears of each change.
        m_step->setTaskSaver([this](const std::shared_ptr<Task> &task, QVItemEditDelegate *observer) {
            m_saved.titles << task->title();
            observer->actorDidEditTask(nullptr, task, EditTypeChanged);
        });
        // Changes the task object in place before telling the observer, so the step already sees
        // the new state when it decides which list the task belongs to. Whatever is neither
        // Complete nor Uncomplete counts as trashing.
        m_step->setTaskStateChanger([](const std::shared_ptr<Task> &task,
                                       QVDailyPlanViewController::StateChange change, QVItemEditDelegate *observer) {
            if (change == QVDailyPlanViewController::StateChange::Complete)
                task->setCompleted(QVDate::now());
            else if (change == QVDailyPlanViewController::StateChange::Uncomplete)
                task->setCompleted(QVDate());
            else
                task->setTrashed(QVDate::now());
            observer->actorDidEditTask(nullptr, task, EditTypeChanged);
        });
        m_step->loadView();
        m_step->view()->show();
        return m_step.get();
    }
    // Every Today row has its field beside it showing the row task's estimate.
    static void checkFieldsMatchRows(QVDailyPlanViewController *step)
    {
        // A failing QCOMPARE leaves only this function, and the calling test runs on. A caller
        // that loops has to ask QTest::currentTestFailed() itself.
        QVTableData *today = step->todayTableData();
        // Compared first so that at(row) below stays in range.
        QCOMPARE(step->estimatedTimeViews().size(), today->countOfFilteredItems());
        for (qsizetype row = 0; row < today->countOfFilteredItems(); ++row) {
            const auto task = std::dynamic_pointer_cast<Task>(today->itemAtIndexPath(QVIndexPath(0, row)));
            QVEstimatedTimeView *field = step->estimatedTimeViews().at(row);
            // The field splits the minutes: an estimate of 135 shows as 2 and 15, and 2 * 60 + 15
            // gives 135 again.
            QCOMPARE(quint64(field->hour() * 60 + field->minute()), task->estimatedTime());
            QCOMPARE(field->y(), QVDailyPlanViewController::estimateFieldTop
                                     + QVDailyPlanViewController::estimateFieldPitch * int(row));
            // QRect::right() is the last pixel inside, one less than x + width, hence the + 1; the
            // 20 is the gap. A table at x 10 and 400 wide has right() 409, so the field sits at
            // 430.
            QCOMPARE(field->x(), step->todayTableView()->geometry().right() + 1 + 20);
        }
    }

private Q_SLOTS:
    void cleanup()
    {
        // The step goes first, so anything it might still save while being destroyed is wiped with
        // the rest.
        m_step.reset();
        m_saved = {};
    }

    void layout_data()
    {
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("nextTable");
        QTest::addColumn<bool>("doneEnabled");
        // The four rows are the four combinations of empty and filled lists. Next shows by itself
        // only while Today is empty; with both filled the button stands in for it, and with only
        // Today filled neither shows. Done is off only when there is nothing at all.
        QTest::newRow("both empty") << 0 << 0 << true << false << false << true << false;
        QTest::newRow("Today empty") << 0 << 2 << false << true << false << true << true;
        QTest::newRow("both") << 2 << 2 << false << false << true << false << true;
        QTest::newRow("Next empty") << 3 << 0 << false << false << false << false << true;
    }
    void layout()
    {
        QFETCH(int, today);
        QFETCH(int, next);
        QFETCH(bool, notice);
        QFETCH(bool, placeholder);
        QFETCH(bool, button);
        QFETCH(bool, nextTable);
        QFETCH(bool, doneEnabled);
        QVDailyPlanViewController *step = make(today, next);
        // isHidden() tells the widget's own state; isVisible() would also depend on its parents
        // being shown.
        QCOMPARE(!step->emptyView()->isHidden(), notice);
        QCOMPARE(!step->todayEmptyView()->isHidden(), placeholder);
        QCOMPARE(!step->showNextTasksButton()->isHidden(), button);
        QCOMPARE(!step->nextTableView()->isHidden(), nextTable);
        // Compared as an optional, so a missing button fails even in the row that expects a
        // disabled one.
        QCOMPARE(step->toolbarEnabledOfButton(QVToolbarItemIdentifierDone), std::optional<bool>(doneEnabled));
        QCOMPARE(step->toolbarAlphaOfButton(QVToolbarItemIdentifierDone), std::optional<double>(doneEnabled ? 1.0 : 0.4));
        if (placeholder) {
            QCOMPARE(step->todayEmptyView()->geometry().topLeft(), QPoint(10, 48));
            // Same arithmetic as for the fields: a placeholder at y 48 and 60 high has bottom()
            // 107, so Next starts at 107 + 1 + 28 = 136.
            QCOMPARE(step->nextTableView()->y(), step->todayEmptyView()->geometry().bottom() + 1 + 28);
        }
        // The Next table isn't hidden in this case, so the document's height is checked as well.
        if (today == 0 && next == 0)
            QCOMPARE(step->documentView()->height(), 0);
        // With an empty Today this still checks something: that there are no fields either.
        checkFieldsMatchRows(step);
        if (button) {
            step->showNextTasks();
            QVERIFY(step->showNextTasksButton()->isHidden());
            QVERIFY(!step->nextTableView()->isHidden());
        }
    }

    // Typing changes the title at once and stores nothing until Done or the window's going.
    void estimatesWaitForDoneOrClose_data()
    {
        QTest::addColumn<bool>("done");
        QTest::newRow("Done") << true;
        QTest::newRow("window goes") << false;
    }
    void estimatesWaitForDoneOrClose()
    {
        QFETCH(bool, done);
        QVDailyPlanViewController *step = make(2, 0);
        const QString before = step->toolbarAttributedStringOfField(QVToolbarItemIdentifierTitleLabel)->text();
        // 480 minutes less two tasks of 30 leaves 420, which is 7 hours.
        QVERIFY(before.endsWith(QStringLiteral("7 hours left")));
        QVEstimatedTimeView *field = step->estimatedTimeViews().at(1);
        const QString second = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)))->title();
        field->setHour(2);
        field->setMinute(15);
        // The test calls the step's handler itself after setting the field. The second, equal call
        // checks that a repeated report doesn't make the task be saved twice.
        step->estimatedTimeViewChangeToHour(field, 2, 15);
        step->estimatedTimeViewChangeToHour(field, 2, 15);
        // The second task now takes 135 minutes in place of 30: 480 - 30 - 135 = 315, or 5 hours
        // 15.
        QVERIFY(step->toolbarAttributedStringOfField(QVToolbarItemIdentifierTitleLabel)->text().endsWith(
            QStringLiteral("5 hours 15 mins left")));
        QVERIFY(m_saved.titles.isEmpty());
        if (done)
            step->toolbarDidClickDoneButton(nullptr);
        else
            step->windowWillClose();
        // Just the edited task, once; the first task's untouched estimate must not be written.
        QCOMPARE(m_saved.titles, QStringList{second});
        QVERIFY(step->tasksInEditingEstimatedTime().isEmpty());
    }

    // A Today task that leaves Today takes its field and its waiting estimate along; one that
    // becomes a Next task shows in Next.
    void leavingToday()
    {
        QVDailyPlanViewController *step = make(3, 0);
        const auto task = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)));
        step->estimatedTimeViews().at(1)->setHour(1);
        step->estimatedTimeViews().at(1)->setMinute(0);
        step->estimatedTimeViewChangeToHour(step->estimatedTimeViews().at(1), 1, 0);
        QCOMPARE(step->tasksInEditingEstimatedTime().size(), 1);
        // The very object held by the Today row is changed, so the step has to find and remove
        // that row although the task no longer fits Today.
        task->setAttribute(QVTaskAttributeNext);
        task->setStartAt(QVDate());
        step->updateTask(task);
        QCOMPARE(step->todayTableData()->countOfFilteredItems(), 2);
        QVERIFY(step->tasksInEditingEstimatedTime().isEmpty());
        // The third task moves up from row 2 to row 1, and its field has to move with it.
        checkFieldsMatchRows(step);
        QVERIFY(step->nextTableData()->indexPathOfItem(task));
        QVERIFY(!step->nextTableView()->isHidden());
        // Closing stores whatever estimates still wait, so an empty list afterwards shows that
        // this one was really dropped.
        step->windowWillClose();
        QVERIFY(m_saved.titles.isEmpty());
    }

    // Another window changed a task whose typed estimate waits: the change carries it.
    void changeElsewhereKeepsTypedEstimate()
    {
        QVDailyPlanViewController *step = make(2, 0);
        const auto task = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 0)));
        step->estimatedTimeViews().at(0)->setMinute(50);
        step->estimatedTimeViews().at(0)->setHour(0);
        step->estimatedTimeViewChangeToHour(step->estimatedTimeViews().at(0), 0, 50);
        // A separate object with the same uuid, as another window would hand over. Its 5 minutes
        // differ from both the original 30 and the typed 50, so the check tells which value won.
        auto copy = std::make_shared<Task>(*task);
        copy->setEstimatedTime(5);
        copy->setTitle(QStringLiteral("renamed"));
        step->didUpdateItem(copy);
        QCOMPARE(copy->estimatedTime(), quint64(50));
        checkFieldsMatchRows(step);
        step->toolbarDidClickDoneButton(nullptr);
        // The new title shows that the step saves the copy it was given, not the object it held
        // before.
        QCOMPARE(m_saved.titles, QStringList{QStringLiteral("renamed")});
    }

    // The Today button sends a Today task to Next and brings it back; the check box takes a
    // task out of Today at once with its waiting estimate.
    void todayButtonAndCheckBox()
    {
        QVDailyPlanViewController *step = make(2, 1);
        // With both lists filled Next starts hidden behind the button, so it is opened before its
        // selection is checked.
        step->showNextTasks();
        const auto task = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 0)));
        step->taskCellClickTodayButton(task);
        QVERIFY(!step->todayTableData()->indexPathOfItem(task));
        QVERIFY(step->nextTableData()->indexPathOfItem(task));
        // The selection follows the task into the other table.
        QCOMPARE(step->nextTableView()->selectedRowIndex(), step->nextTableData()->indexPathOfItem(task));
        checkFieldsMatchRows(step);
        step->taskCellClickTodayButton(task);
        QVERIFY(step->todayTableData()->indexPathOfItem(task));
        QVERIFY(task->startAt().isToday());
        checkFieldsMatchRows(step);

        // The order after the return isn't assumed: task and field are both taken from row 1, so
        // they belong together whichever task is there.
        const auto other = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)));
        step->estimatedTimeViews().at(1)->setHour(3);
        step->estimatedTimeViewChangeToHour(step->estimatedTimeViews().at(1), 3, step->estimatedTimeViews().at(1)->minute());
        // Counted just before the toggle, so the check asks only that exactly one row goes.
        const qsizetype before = step->todayTableData()->countOfFilteredItems();
        step->toggleCompletion(other);
        QCOMPARE(step->todayTableData()->countOfFilteredItems(), before - 1);
        QVERIFY(step->tasksInEditingEstimatedTime().isEmpty());
        checkFieldsMatchRows(step);
    }

    // The plan window with the real step, full and empty, grabbed for a look.
    void pictures_data()
    {
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("next");
        QTest::newRow("full") << 3 << 2;
        QTest::newRow("empty") << 0 << 0;
    }
    void pictures()
    {
        QFETCH(int, today);
        QFETCH(int, next);
        // Called for filling m_source; the step in the window is another one, built by the maker
        // below over the same source.
        make(today, next);
        // The maker is registered for the whole program and captures this test object, so it is
        // replaced by an empty one before the test ends. It sets no saver or state changer because
        // the pictures edit nothing.
        QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPlan, [this](const QVPlanReviewSteps::Args &args) {
            auto step = std::make_shared<QVDailyPlanViewController>(args.host, args.frame, &m_source);
            step->setWorkMinutes([] { return qint64(480); });
            step->loadView();
            return step;
        });
        QVPlanReviewWindowController *controller =
            QVPlanReviewWindowController::create(QVPlanReviewHost::ContentType::DailyPlan, nullptr);
        // The test owns the window through this pointer and destroys it at the end.
        std::unique_ptr<QWidget> window(controller->planWindow());
        window->show();
        auto *step = dynamic_cast<QVDailyPlanViewController *>(controller->navigationController()->topViewController());
        QVERIFY(step);
        QCOMPARE(step->view()->width(), window->width());
        // The data row's name goes into the file name, so the full and the empty picture don't
        // overwrite each other.
        QVERIFY(ShellTest::grabToPng(window.get(), QStringLiteral("plan-window-") + QTest::currentDataTag()));
        QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPlan, {});
        m_step.reset();
        window.reset();
    }

    // P four times brings the priority back; the rows stay selected.
    void priorityKey()
    {
        QVDailyPlanViewController *step = make(3, 0);
        const auto task = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)));
        task->setPriority(2);
        // The key acts on the selected rows, so without a selection the presses below would have
        // no task to change.
        step->todayTableView()->selectRowAtIndexPath(QVIndexPath(0, 1));
        QList<qint64> seen;
        for (int i = 0; i < 4; ++i) {
            step->tableViewPKeyPressed(step->todayTableView());
            seen << task->priority();
            // Checked after each press: if updating the row lost the selection, the next press
            // would miss the task.
            QCOMPARE(step->selectedTasks(), QList<std::shared_ptr<Task>>{task});
        }
        // From 2 the key goes up to 3, wraps to 0 and comes back through 1 to 2. The extra
        // parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(seen, (QList<qint64>{3, 0, 1, 2}));
    }

    // Over a run of random changes (into and out of Today and Next, new tasks, estimates), the
    // fields always match the Today rows.
    void randomChangesKeepFieldsBesideRows()
    {
        QVDailyPlanViewController *step = make(3, 3);
        // The fixed seed gives the same run each time, so the change number in a failure message
        // can be reached again.
        QRandomGenerator random(35);
        // Keeps hold of tasks that have left both lists, so that a later change can bring them
        // back.
        QList<std::shared_ptr<Task>> all;
        for (const auto &item : m_source.boxes[QVBoxTypeToday] + m_source.boxes[QVBoxTypeNext])
            all << std::static_pointer_cast<Task>(item);
        for (int i = 0; i < 120; ++i) {
            std::shared_ptr<Task> task;
            // About one change in six uses a task the step has never seen, so updateTask() has to
            // cope with adding as well as moving.
            if (random.bounded(6) == 0) {
                task = todayTask(QStringLiteral("new%1").arg(i), random.bounded(200));
                all << task;
            } else {
                task = all.at(random.bounded(int(all.size())));
            }
            switch (random.bounded(4)) {
            case 0:
                task->setAttribute(QVTaskAttributeNext);
                task->setStartAt(QVDate());
                break;
            case 1:
                task->setAttribute(QVTaskAttributePlan);
                task->setStartAt(QVDate::today());
                break;
            case 2:
                task->setAttribute(QVTaskAttributePlan);
                // Planned for a later day: the task has to leave Today without turning up as a
                // Next task.
                task->setStartAt(QVDate::daySinceToday(3));
                break;
            default:
                // bounded() leaves out its upper end, so this is 0 to 499 minutes, at most 8 hours
                // 19.
                task->setEstimatedTime(random.bounded(500));
                break;
            }
            step->updateTask(task);
            // The emptiness test comes first because first() below needs at least one field.
            if (!step->estimatedTimeViews().isEmpty() && random.bounded(3) == 0) {
                // Typed into the first field.
                QVEstimatedTimeView *field = step->estimatedTimeViews().first();
                field->setHour(random.bounded(9));
                field->setMinute(random.bounded(60));
                // The check that follows compares the field with the task's own estimate, so a
                // typed value must reach the task object at once, even though the saver is called
                // only at Done or closing.
                step->estimatedTimeViewChangeToHour(field, field->hour(), field->minute());
            }
            checkFieldsMatchRows(step);
            // Stops at the first change that breaks the match; without it the loop would go on and
            // bury that change under later failures.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after change %1").arg(i)));
        }
    }
};

QUORVA_TEST_MAIN(TestQVDailyPlanViewController)
#include "tst_QVDailyPlanViewController_widgets.moc"
