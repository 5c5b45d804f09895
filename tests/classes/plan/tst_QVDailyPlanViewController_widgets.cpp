// The daily plan step over fixed lists: what shows for empty and full lists, where the estimate
// fields sit, estimates saved only at Done or when the window goes, and the upkeep that keeps the
// estimate fields beside the Today rows whatever changes.
#include "QuorvaTest.h"

#include "ListPageTestSupport.h"

#include "KWButton.h"
#include "KWNavigationController.h"
#include "Project.h"
#include "QVDailyPlanViewController.h"
#include "QVProjectContentViewController.h"
#include "QVTableFlatModel.h"
#include "QVListCellDelegate.h"
#include "QVPlanReviewWindowController.h"
#include "QVTableData.h"
#include "QVTableView.h"

#include <QLabel>
#include <QRandomGenerator>

namespace {

// Makes a task that fits Today: plan attribute, all-day, starting today. The estimate is in
// minutes, as the fields later show it, so 135 reads as 2 hours 15.
std::shared_ptr<Task> todayTask(const QString &title, quint64 estimate = 0)
{
    // Stored tasks have their creation time, which orders tasks the list holds equal otherwise.
    static int created = 0;
    auto task = std::make_shared<Task>();
    task->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The counter lives as long as the program and is not reset between tests, so each task made
    // here is one second younger than the one before: 1700000001, then 1700000002. Rows with
    // otherwise equal tasks therefore keep the order in which they were made.
    task->setCreated(QVDate::fromTimeIntervalSince1970(1700000000.0 + ++created));
    task->setTitle(title);
    task->setAttribute(QVTaskAttributePlan);
    task->setAllday(true);
    task->setStartAt(QVDate::today());
    task->setEstimatedTime(estimate);
    return task;
}

// Starts from a Today task and overwrites what ties it to Today: the attribute becomes Next and
// the start date is emptied. With no project given, the project fields stay as a new task has
// them.
std::shared_ptr<Task> nextTask(const QString &title, const QString &project = QString())
{
    auto task = todayTask(title);
    task->setAttribute(QVTaskAttributeNext);
    task->setStartAt(QVDate());
    if (!project.isEmpty()) {
        // The id follows from the title, so two tasks given "Alpha" both get "P-Alpha" and count
        // as tasks of one project.
        task->setProjectId(QStringLiteral("P-") + project);
        task->setProjectTitle(project);
        task->setIsProjectActive(true);
    }
    return task;
}

// What the step's task saver was asked to store. The two lists run in parallel: entry i of each
// comes from the same call, in the order of the calls.
struct Saved
{
    QStringList titles;
    QList<quint64> estimates;
};

// The window around the step: its page stack, the bars it was asked to lay out again and the
// edits passed on to it.
struct FakeHost : QVPlanReviewHost, QVItemEditDelegate
{
    // Null unless a test sets it. The pointer is not owned, so a test that points it at a local
    // stack has to clear it before that stack goes.
    KWNavigationController *stack = nullptr;
    int barRefreshes = 0;
    // One line per edit passed on, with kind, title and the edit type as a number, such as "task
    // t1 12". Tests compare the whole list, so order and count matter too.
    QStringList posted;
    ContentType contentType() const override { return ContentType::DailyPlan; }
    QWidget *planWindow() const override { return nullptr; }
    KWNavigationController *navigationController() const override { return stack; }
    void refreshToolbarButtons(KWViewController *) override { ++barRefreshes; }
    void showEditorForItem(const std::shared_ptr<QVObject> &) override {}
    // The host is its own edit target, so whatever the step passes on lands in the two methods
    // below and is written to posted.
    QVItemEditDelegate *editTarget() override { return this; }
    void closeWindow() override {}
    void actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType type) override
    {
        posted << QStringLiteral("task %1 %2").arg(task->title()).arg(int(type));
    }
    void actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType type) override
    {
        posted << QStringLiteral("project %1 %2").arg(project->title()).arg(int(type));
    }
};

} // namespace

// Each test calls make() for a step over lists held in memory, drives it through the methods its
// views and window would call, and reads back its tables, fields and what the fakes recorded.
// Saving and state changes go through callbacks, so most tests need no database; quickInput opens
// one for the parser.
class TestQVDailyPlanViewController : public QObject
{
    Q_OBJECT
private:
    // The step keeps working on this source and on the host below, by pointer. Both are declared
    // before m_step, so they are destroyed after it.
    ListPageTest::FixedSource m_source;
    Saved m_saved;
    FakeHost m_host;
    std::shared_ptr<QVDailyPlanViewController> m_step;

    // Builds and shows a step with Today tasks t0, t1, ... of 30 minutes each and Next tasks n0,
    // n1, ... without estimate. The returned pointer is owned by m_step and lasts until the next
    // make() or cleanup().
    QVDailyPlanViewController *make(int today, int next)
    {
        // cleanup() empties the stored tasks but leaves the boxes, so without this the tasks of an
        // earlier test or data row would show up in the new lists.
        m_source.boxes.clear();
        m_source.storedTasks.clear();
        for (int i = 0; i < today; ++i)
            m_source.boxes[QVBoxTypeToday].append(todayTask(QStringLiteral("t%1").arg(i), 30));
        for (int i = 0; i < next; ++i)
            m_source.boxes[QVBoxTypeNext].append(nextTask(QStringLiteral("n%1").arg(i)));
        m_step = std::make_shared<QVDailyPlanViewController>(&m_host, QRect(0, 0, 760, 560), &m_source);
        // A working day of 480 minutes is fixed here so that the title can be worked out: two
        // Today tasks of 30 leave 420 minutes, which is 7 hours.
        m_step->setWorkMinutes([] { return qint64(480); });
        // As the rule services do: the observer hears of each change.
        m_step->setTaskSaver([this](const std::shared_ptr<Task> &task, QVItemEditDelegate *observer) {
            // Title and estimate are copied out at the moment of saving, so later changes to the
            // task object do not alter the record.
            m_saved.titles << task->title();
            m_saved.estimates << task->estimatedTime();
            observer->actorDidEditTask(nullptr, task, EditTypeChanged);
        });
        // Changes the task first and then reports it, so the observer already sees the new state.
        // Nothing is added to m_saved, so completing or trashing a task does not disturb the
        // checks on saved estimates.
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
    // Picks the list behind a table. A table other than the Today one is taken to be the Next
    // table, so callers should pass one of this step's two.
    static QVTableData *dataOf(QVDailyPlanViewController *step, QVTableView *table)
    {
        return table == step->todayTableView() ? step->todayTableData() : step->nextTableData();
    }
    // Every Today row has its field beside it showing the row task's estimate.
    static void checkFieldsMatchRows(QVDailyPlanViewController *step)
    {
        QVTableData *today = step->todayTableData();
        // The sizes are compared first because the loop reads a field for each row. On a mismatch
        // QCOMPARE leaves this helper at once, before at(row) could run past the end; the calling
        // test carries on, though it is marked failed.
        QCOMPARE(step->estimatedTimeViews().size(), today->countOfFilteredItems());
        for (qsizetype row = 0; row < today->countOfFilteredItems(); ++row) {
            const auto task = std::dynamic_pointer_cast<Task>(today->itemAtIndexPath(QVIndexPath(0, row)));
            QVEstimatedTimeView *field = step->estimatedTimeViews().at(row);
            // Hour and minute are joined back into minutes: a field showing 2 and 15 must belong
            // to a task of 135.
            QCOMPARE(quint64(field->hour() * 60 + field->minute()), task->estimatedTime());
            // Fields are placed by row number alone: row 0 sits at the top offset, row 2 two
            // pitches below it. A field left behind after a row was removed would fail here.
            QCOMPARE(field->y(), QVDailyPlanViewController::estimateFieldTop
                                     + QVDailyPlanViewController::estimateFieldPitch * int(row));
            // QRect::right() is the last column inside the table, so 1 is added to reach its edge;
            // the field starts 20 pixels beyond that.
            QCOMPARE(field->x(), step->todayTableView()->geometry().right() + 1 + 20);
        }
    }

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed one. The
    // step goes first, while the host and source it points to are still intact.
    void cleanup()
    {
        m_step.reset();
        m_source.storedTasks.clear();
        m_saved = {};
        // A fresh host drops the stack pointer, the refresh count and the posted edits together,
        // so nothing is carried into the next test.
        m_host = FakeHost();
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
        // With no tasks at all the Next table is not itself hidden; it takes no room because the
        // document view around it has height 0, which the test checks as well.
        QTest::newRow("both empty") << 0 << 0 << true << false << false << true << false;
        QTest::newRow("Today empty") << 0 << 2 << false << true << false << true << true;
        // When both lists have tasks, Next waits behind the button. This is the one row where the
        // button shows and the table is hidden although it has tasks.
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
        // isHidden() asks whether the widget itself was hidden and not whether it can be seen, so
        // these checks hold whatever the state of the widgets around it.
        QCOMPARE(!step->emptyView()->isHidden(), notice);
        QCOMPARE(!step->todayEmptyView()->isHidden(), placeholder);
        QCOMPARE(!step->showNextTasksButton()->isHidden(), button);
        QCOMPARE(!step->nextTableView()->isHidden(), nextTable);
        // The step answers with an optional, so an answer of "no opinion" differs from both true
        // and false and would fail. A disabled Done is also dimmed to 0.4.
        QCOMPARE(step->toolbarEnabledOfButton(QVToolbarItemIdentifierDone), std::optional<bool>(doneEnabled));
        QCOMPARE(step->toolbarAlphaOfButton(QVToolbarItemIdentifierDone), std::optional<double>(doneEnabled ? 1.0 : 0.4));
        if (placeholder) {
            QCOMPARE(step->todayEmptyView()->geometry().topLeft(), QPoint(10, 48));
            // bottom() is the last row inside the placeholder; adding 1 gives the first row below
            // it, and the table starts 28 further down.
            QCOMPARE(step->nextTableView()->y(), step->todayEmptyView()->geometry().bottom() + 1 + 28);
        }
        if (today == 0 && next == 0)
            QCOMPARE(step->documentView()->height(), 0);
        checkFieldsMatchRows(step);
        if (button) {
            // Opening Next goes one way: the button hides itself as the table appears.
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
        // Two tasks of 30 minutes from a day of 480 leave 420.
        QVERIFY(before.endsWith(QStringLiteral("7 hours left")));
        QVEstimatedTimeView *field = step->estimatedTimeViews().at(1);
        // The title is read from the row instead of being assumed, so the check on what was saved
        // does not depend on how the list sorts.
        const QString second = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)))->title();
        field->setHour(2);
        field->setMinute(15);
        // The setters only fill the field; this call is what tells the step about the typing. It
        // is made twice to show that repeating a value leaves one waiting estimate and so leads to
        // one save.
        step->estimatedTimeViewChangeToHour(field, 2, 15);
        step->estimatedTimeViewChangeToHour(field, 2, 15);
        // The second task now counts 135 instead of 30: 480 - 30 - 135 = 315 minutes.
        QVERIFY(step->toolbarAttributedStringOfField(QVToolbarItemIdentifierTitleLabel)->text().endsWith(
            QStringLiteral("5 hours 15 mins left")));
        QVERIFY(m_saved.titles.isEmpty());
        if (done)
            step->toolbarDidClickDoneButton(nullptr);
        else
            step->windowWillClose();
        // Exactly one entry: the first task, whose estimate was not typed, is not written, and the
        // repeated change did not add a second save.
        QCOMPARE(m_saved.titles, QStringList{second});
        QVERIFY(step->typedEstimates().isEmpty());
    }

    // A Today task that leaves Today takes its field and its waiting estimate along; one that
    // becomes a Next task shows in Next.
    void leavingToday()
    {
        QVDailyPlanViewController *step = make(3, 0);
        const auto task = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)));
        // One hour is typed first so that an estimate is waiting when the task leaves; the size
        // check below confirms it before the move.
        step->estimatedTimeViews().at(1)->setHour(1);
        step->estimatedTimeViews().at(1)->setMinute(0);
        step->estimatedTimeViewChangeToHour(step->estimatedTimeViews().at(1), 1, 0);
        QCOMPARE(step->typedEstimates().size(), 1);
        // The task object in the list is changed directly, which the step does not notice by
        // itself. updateTask() makes it look again and move the row.
        task->setAttribute(QVTaskAttributeNext);
        task->setStartAt(QVDate());
        step->updateTask(task);
        QCOMPARE(step->todayTableData()->countOfFilteredItems(), 2);
        QVERIFY(step->typedEstimates().isEmpty());
        checkFieldsMatchRows(step);
        QVERIFY(step->nextTableData()->indexPathOfItem(task));
        QVERIFY(!step->nextTableView()->isHidden());
        // Closing would save whatever still waits. Nothing may be saved here, as the typed hour
        // was dropped together with the row.
        step->windowWillClose();
        QVERIFY(m_saved.titles.isEmpty());
    }

    // The Today button sends a Today task to Next and brings it back; the check box takes a
    // task out of Today at once with its waiting estimate.
    void todayButtonAndCheckBox()
    {
        QVDailyPlanViewController *step = make(2, 1);
        // Next is opened first so that the moved task lands in a table that is showing, where its
        // row can be selected.
        step->showNextTasks();
        const auto task = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 0)));
        step->taskCellClickTodayButton(task);
        QVERIFY(!step->todayTableData()->indexPathOfItem(task));
        QVERIFY(step->nextTableData()->indexPathOfItem(task));
        // After the move the selection follows the task into Next. Both sides are optionals, and
        // the check before has already shown that the path has a value.
        QCOMPARE(step->nextTableView()->selectedRowIndex(), step->nextTableData()->indexPathOfItem(task));
        checkFieldsMatchRows(step);
        step->taskCellClickTodayButton(task);
        QVERIFY(step->todayTableData()->indexPathOfItem(task));
        // Moving to Next takes the task out of today, so the way back has to give it today's date
        // again.
        QVERIFY(task->startAt().isToday());
        checkFieldsMatchRows(step);

        // The first task has left and come back, so the task in row 1 is read anew.
        const auto other = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)));
        step->estimatedTimeViews().at(1)->setHour(3);
        // Only the hour is typed; the minutes are passed on as the field shows them. From 30
        // minutes the estimate becomes 3 hours 30, or 210.
        step->estimatedTimeViewChangeToHour(step->estimatedTimeViews().at(1), 3, step->estimatedTimeViews().at(1)->minute());
        const qsizetype before = step->todayTableData()->countOfFilteredItems();
        // Completion goes through the state changer set in make(), which reports the change back
        // at once, so the row is gone when the call returns.
        step->toggleCompletion(other);
        QCOMPARE(step->todayTableData()->countOfFilteredItems(), before - 1);
        QVERIFY(step->typedEstimates().isEmpty());
        checkFieldsMatchRows(step);
    }

    // A press on a row's Today button shows it pressed until the release.
    void pressedSpotShowsWhileHeld()
    {
        QVDailyPlanViewController *step = make(2, 0);
        QVTableView *table = step->todayTableView();
        // The button's place is asked of the same delegate that lays out the row, so the test does
        // not fix pixel positions that a change of layout would break.
        const QVCellLayout layout = QVListCellDelegate::layoutOfRow(table, step, QVIndexPath(0, 1));
        const QVCellElement *today = layout.find(QVCellElementKind::TodayButton);
        QVERIFY(today);
        const QPoint spot = today->frame.center().toPoint();
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, spot);
        // The table keeps the position while the button is held; it equals the point pressed in
        // the viewport.
        QCOMPARE(table->pressedSpotPosition(), std::optional<QPoint>(spot));
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, spot);
        QVERIFY(!table->pressedSpotPosition());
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
        // Called to fill m_source. The step it makes is not the one pictured; the window gets its
        // own from the maker below.
        make(today, next);
        // Makers are held statically, so this one also serves the window created next. It builds a
        // step over the fixed lists in place of the usual one.
        QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPlan, [this](const QVPlanReviewSteps::Args &args) {
            auto step = std::make_shared<QVDailyPlanViewController>(args.host, args.frame, &m_source);
            step->setWorkMinutes([] { return qint64(480); });
            step->loadView();
            return step;
        });
        QVPlanReviewWindowController *controller =
            QVPlanReviewWindowController::create(QVPlanReviewHost::ContentType::DailyPlan, nullptr);
        // The test takes ownership of the window and deletes it at the end, or when a check
        // returns early.
        std::unique_ptr<QWidget> window(controller->planWindow());
        window->show();
        auto *step = dynamic_cast<QVDailyPlanViewController *>(controller->navigationController()->topViewController());
        QVERIFY(step);
        QCOMPARE(step->view()->width(), window->width());
        QVERIFY(ShellTest::grabToPng(window.get(), QStringLiteral("plan-window-") + QTest::currentDataTag()));
        // An empty maker is put back because the lambda holds a pointer to this test object and to
        // its lists.
        QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPlan, {});
        m_step.reset();
        window.reset();
    }

    // A line without a date plans an all-day task for today; one with a date keeps it.
    void quickInput_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("today");
        QTest::newRow("no date") << "Buy milk" << true;
        QTest::newRow("a date") << "Buy milk ^tomorrow" << false;
        QTest::newRow("empty") << "" << false;
    }
    void quickInput()
    {
        QFETCH(QString, line);
        QFETCH(bool, today);
        // The parser's task is built against a store (projects and contexts by name).
        QVERIFY(!ShellTest::openFreshDatabase().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeScheduled}));
        // Both lists start empty, so whatever shows up in Today afterwards comes from the typed
        // line.
        QVDailyPlanViewController *step = make(0, 0);
        step->taskInputViewDidInputString(step->taskInputView(), line);
        if (line.isEmpty()) {
            QVERIFY(m_saved.titles.isEmpty());
            return;
        }
        // A new task is saved right away, unlike an estimate, which waits for Done.
        QCOMPARE(m_saved.titles.size(), 1);
        // "^tomorrow" gives the task a date of its own, so it is saved but does not enter Today
        // and gets no field.
        QCOMPARE(step->todayTableData()->countOfFilteredItems(), today ? 1 : 0);
        QCOMPARE(step->estimatedTimeViews().size(), today ? 1 : 0);
        if (today) {
            const auto task = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 0)));
            QVERIFY(task->allday());
            QCOMPARE(task->attribute(), qint32(QVTaskAttributePlan));
            QVERIFY(step->todayEmptyView()->isHidden());
            QCOMPARE(step->estimatedTimeViews().first()->y(), QVDailyPlanViewController::estimateFieldTop);
        }
    }

    // P four times brings the priority back; the rows stay selected.
    void priorityKey()
    {
        QVDailyPlanViewController *step = make(3, 0);
        const auto task = std::dynamic_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)));
        // Starting at 2 makes the four presses pass the wrap: 3, then 0, 1 and back to 2. A start
        // at 0 would reach the wrap only with the last press.
        task->setPriority(2);
        step->todayTableView()->selectRowAtIndexPath(QVIndexPath(0, 1));
        QList<qint64> seen;
        for (int i = 0; i < 4; ++i) {
            step->tableViewPKeyPressed(step->todayTableView());
            seen << task->priority();
            // Checked after each press, since the next press acts on the selection and would
            // change nothing if it had been lost.
            QCOMPARE(step->selectedTasks(), QList<std::shared_ptr<Task>>{task});
        }
        QCOMPARE(seen, (QList<qint64>{3, 0, 1, 2}));
    }

    // Over a seeded run of random changes (tasks entering and leaving Today and Next, completed,
    // trashed, re-dated, moved between projects, new ones, estimates typed, Next groups folded),
    // made by the step itself and by other windows: the fields always match the Today rows, a
    // waiting estimate leaves with its task, and a table reloads as a whole only when its list was
    // empty and receives a task.
    void randomChangesKeepFieldsBesideRows()
    {
        QVDailyPlanViewController *step = make(4, 5);
        step->showNextTasks();
        // A fixed seed gives the same changes on each run, so a failure at a given change number
        // can be repeated.
        QRandomGenerator random(35);
        QList<std::shared_ptr<Task>> known;   // the latest copy of each task
        for (const auto &item : m_source.boxes[QVBoxTypeToday] + m_source.boxes[QVBoxTypeNext])
            known << std::static_pointer_cast<Task>(item);
        // Index 0 stands for Today and 1 for Next in this and the following arrays.
        int resets[2] = {0, 0};
        QVTableView *tables[2] = {step->todayTableView(), step->nextTableView()};
        QVTableData *lists[2] = {step->todayTableData(), step->nextTableData()};
        for (int t = 0; t < 2; ++t)
            connect(tables[t]->flatModel(), &QAbstractItemModel::modelReset, this, [&resets, t] { ++resets[t]; });
        const QStringList projects{QString(), QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};

        for (int i = 0; i < 300; ++i) {
            // Counts from before the change are needed later to tell a list that was empty from
            // one that already had rows.
            const qsizetype before[2] = {lists[0]->countOfFilteredItems(), lists[1]->countOfFilteredItems()};
            resets[0] = resets[1] = 0;
            const int picked = int(random.bounded(int(known.size())));
            std::shared_ptr<Task> task = known.at(picked);
            // A copy as another window stores and sends it.
            const auto elsewhere = [this, &task, &known, picked] {
                // The copy has the same uuid but is another object, so the step must match tasks
                // by identity and not by pointer. It replaces the entry in known, and is put among
                // the stored tasks, so later picks and look-ups meet the newest state.
                auto copy = std::make_shared<Task>(*task);
                known[picked] = copy;
                m_source.storedTasks.insert(copy->uuid(), copy);
                return copy;
            };
            QString what;
            switch (random.bounded(11)) {
            case 0:
                what = QStringLiteral("Today button");
                // Tasks stay in known after being completed, trashed or moved to another day, so
                // the pick may be in neither list. Such a task has no row whose button could be
                // clicked.
                if (lists[0]->indexPathOfItem(task) || lists[1]->indexPathOfItem(task))
                    step->taskCellClickTodayButton(task);
                break;
            case 1:
                what = QStringLiteral("check box");
                step->toggleCompletion(task);
                break;
            case 2: {
                what = QStringLiteral("re-dated elsewhere");
                auto copy = elsewhere();
                copy->setAttribute(QVTaskAttributePlan);
                // bounded(3) gives 0 to 2, so the date is yesterday, today or tomorrow.
                copy->setStartAt(QVDate::daySinceToday(int(random.bounded(3)) - 1));
                step->didUpdateItem(copy);
                break;
            }
            case 3: {
                what = QStringLiteral("to Next elsewhere");
                auto copy = elsewhere();
                copy->setAttribute(QVTaskAttributeNext);
                copy->setStartAt(QVDate());
                // A completed task is reopened here as it goes to Next; a trashed one stays
                // trashed.
                copy->setCompleted(QVDate());
                const QString project = projects.at(random.bounded(int(projects.size())));
                copy->setProjectId(project.isEmpty() ? QString() : QStringLiteral("P-") + project);
                copy->setProjectTitle(project);
                copy->setIsProjectActive(true);
                step->didUpdateItem(copy);
                break;
            }
            case 4: {
                what = QStringLiteral("priority elsewhere");
                auto copy = elsewhere();
                copy->setPriority(random.bounded(4));
                step->didUpdateItem(copy);
                break;
            }
            case 5: {
                what = QStringLiteral("new task");
                // Up to 539 minutes, that is 8 hours 59, the same range as the typed estimates
                // below.
                task = random.bounded(2) ? todayTask(QStringLiteral("new%1").arg(i), random.bounded(540))
                                         : nextTask(QStringLiteral("new%1").arg(i), projects.at(random.bounded(4)));
                known << task;
                // Stored before it is reported, the order in which real changes arrive.
                m_source.storedTasks.insert(task->uuid(), task);
                step->actorDidEditTask(nullptr, task, EditTypeCreated);
                break;
            }
            case 6: {
                what = QStringLiteral("trashed");
                QVTableView *table = tables[random.bounded(2)];
                // The table is drawn at random, so the task may not be in it; then this round
                // changes nothing.
                if (const std::optional<QVIndexPath> path = dataOf(step, table)->indexPathOfItem(task)) {
                    table->selectRowAtIndexPath(path);
                    if (table->selectedRowIndex())
                        step->tableViewDeleteKeyPressed(table);
                }
                break;
            }
            case 7: {
                what = QStringLiteral("reopened elsewhere");
                auto copy = elsewhere();
                copy->setCompleted(QVDate());
                copy->setTrashed(QVDate());
                step->didUpdateItem(copy);
                break;
            }
            case 8:
            // Two of the eleven numbers lead here, so typing comes up twice as often as the other
            // changes and estimates are often waiting when tasks leave.
            case 9: {
                what = QStringLiteral("estimate typed");
                if (step->estimatedTimeViews().isEmpty())
                    break;
                QVEstimatedTimeView *field =
                    step->estimatedTimeViews().at(random.bounded(int(step->estimatedTimeViews().size())));
                field->setHour(random.bounded(9));
                field->setMinute(random.bounded(60));
                step->estimatedTimeViewChangeToHour(field, field->hour(), field->minute());
                break;
            }
            default: {
                what = QStringLiteral("Next group folded or opened");
                const qint64 sections = step->nextTableView()->sections().sectionCount();
                // Without sections there is nothing to fold, and bounded() needs an upper limit
                // above 0.
                if (sections > 0)
                    step->nextTableView()->toggleSectionFold(random.bounded(int(sections)));
                break;
            }
            }
            const QString where = QStringLiteral("change %1 (%2)").arg(i).arg(what);
            checkFieldsMatchRows(step);
            for (int t = 0; t < 2; ++t) {
                // A reload is accepted when the count went from 0 to more, as from 0 to 1. Going
                // from 3 to 4 has to insert a row, otherwise selection and scroll position could
                // be lost.
                const bool filled = before[t] == 0 && lists[t]->countOfFilteredItems() > 0;
                QVERIFY2(resets[t] == 0 || filled, qPrintable(where + QStringLiteral(": a table reloaded")));
            }
            // A waiting estimate belongs to a Today task, and that task shows it.
            for (const QVDailyPlanViewController::TypedEstimate &waiting : step->typedEstimates()) {
                const QList<QVObjectPtr> &rows = lists[0]->filteredItems();
                const auto row = std::find_if(rows.cbegin(), rows.cend(), [&waiting](const QVObjectPtr &item) {
                    // A waiting estimate is matched through isFor() and not by object, because the
                    // row may by now hold a newer copy of the task.
                    return waiting.isFor(*std::static_pointer_cast<Task>(item));
                });
                QVERIFY2(row != rows.cend(), qPrintable(where + QStringLiteral(": an estimate waits for a task out of Today")));
                QCOMPARE(std::static_pointer_cast<Task>(*row)->estimatedTime(), waiting.minutes);
            }
            // A failed check in checkFieldsMatchRows() leaves only that helper. This stops the run
            // at the first bad change and names it.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(where));
        }
    }

    // Today's last task goes while Next still waits behind the button: the button stays below
    // the placeholder, so Next can still be shown.
    void lastTodayTaskLeavesWhileNextWaits()
    {
        QVDailyPlanViewController *step = make(1, 2);
        QVERIFY(!step->showNextTasksButton()->isHidden());
        step->toggleCompletion(std::static_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 0))));
        QCOMPARE(step->todayTableData()->countOfFilteredItems(), 0);
        QVERIFY(!step->todayEmptyView()->isHidden());
        QVERIFY(!step->showNextTasksButton()->isHidden());
        // The button keeps 48 pixels below the placeholder. Once it has been used, the Next table
        // takes its place at 28.
        QCOMPARE(step->showNextTasksButton()->y(), step->todayEmptyView()->geometry().bottom() + 1 + 48);
        step->showNextTasks();
        QVERIFY(!step->nextTableView()->isHidden());
        QCOMPARE(step->nextTableView()->y(), step->todayEmptyView()->geometry().bottom() + 1 + 28);
    }

    // A change reported for a copy of a task whose typed estimate waits: the list takes the copy
    // with the typed estimate, and Done saves it onto the task as stored, not the older object.
    void changedCopyKeepsTypedEstimate_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("the step's own change") << "actor";
        QTest::newRow("the task editor") << "editor";
        QTest::newRow("another window") << "window";
    }
    void changedCopyKeepsTypedEstimate()
    {
        QFETCH(QString, from);
        QVDailyPlanViewController *step = make(2, 0);
        const auto task = std::static_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 0)));
        QVEstimatedTimeView *field = step->estimatedTimeViews().at(0);
        field->setHour(0);
        field->setMinute(50);
        step->estimatedTimeViewChangeToHour(field, 0, 50);
        auto copy = std::make_shared<Task>(*task);
        // The copy arrives with 5 minutes and another title. The 5 must lose against the typed 50,
        // while the title must be kept.
        copy->setEstimatedTime(5);
        copy->setTitle(QStringLiteral("renamed"));
        m_source.storedTasks.insert(copy->uuid(), copy);   // reported once stored
        if (from == QLatin1String("actor"))
            step->actorDidEditTask(nullptr, copy, EditTypeChanged);
        else if (from == QLatin1String("editor"))
            step->editorDidEditItem(nullptr, copy, EditTypeCreated);
        else
            step->didUpdateItem(copy);
        // The typed value is written into the copy itself, which is now the object in the list.
        QCOMPARE(copy->estimatedTime(), quint64(50));
        checkFieldsMatchRows(step);
        step->toolbarDidClickDoneButton(nullptr);
        // "renamed" shows that the copy was saved and not the object the estimate was typed for,
        // and that it was saved once.
        QCOMPARE(m_saved.titles, QStringList{QStringLiteral("renamed")});
        QCOMPARE(m_saved.estimates, QList<quint64>{50});
    }

    // Done follows the tasks of both lists: a first task arriving in Next enables it, and the
    // window is asked to lay its bars out again.
    void firstNextTaskEnablesDone()
    {
        QVDailyPlanViewController *step = make(0, 0);
        QCOMPARE(step->toolbarEnabledOfButton(QVToolbarItemIdentifierDone), std::optional<bool>(false));
        // Building the step may already have asked for a refresh, so counting starts again here.
        m_host.barRefreshes = 0;
        step->didUpdateItem(nextTask(QStringLiteral("later"), QStringLiteral("Alpha")));
        QVERIFY(m_host.barRefreshes > 0);
        QCOMPARE(step->toolbarEnabledOfButton(QVToolbarItemIdentifierDone), std::optional<bool>(true));
        QVERIFY(!step->nextTableView()->isHidden());
        QCOMPARE(step->nextTableView()->sections().rowCount(), 2);   // the group's header and the task
    }

    // A task made into a project: the task leaves its list (edit type 12), then the project's page
    // shows on top of the step in place of the pages above it (edit type 13); both are passed on.
    void convertedTaskShowsProjectPage()
    {
        QVDailyPlanViewController *step = make(2, 0);
        // The stack shares ownership of the step, which becomes its bottom page.
        KWNavigationController stack(QRect(0, 0, 760, 560), m_step);
        m_host.stack = &stack;
        stack.pushViewController(std::make_shared<KWViewController>(), false);   // the task's pane
        const auto task = std::static_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)));
        // The test trashes the task itself, as the conversion would have done by the time it is
        // reported.
        task->setTrashed(QVDate::now());
        step->actorDidEditTask(nullptr, task, EditTypeTaskTurnedIntoProject);
        QCOMPARE(step->todayTableData()->countOfFilteredItems(), 1);
        checkFieldsMatchRows(step);
        auto project = std::make_shared<Project>();
        project->setUuid(QStringLiteral("P-made"));
        project->setTitle(task->title());
        step->actorDidEditProject(nullptr, project, EditTypeProjectMadeFromTask);
        // Waits for the page, since it need not be on the stack when the call returns.
        QTRY_VERIFY(dynamic_cast<QVProjectContentViewController *>(stack.topViewController()));
        // Two pages: the step and the project. The pane pushed earlier has been replaced; had it
        // stayed, there would be three.
        QCOMPARE(stack.viewControllers().size(), 2);
        QCOMPARE(static_cast<QVProjectContentViewController *>(stack.topViewController())->project(), project);
        QCOMPARE(m_host.posted, (QStringList{QStringLiteral("task t1 12"), QStringLiteral("project t1 13")}));
        QCOMPARE(task->title(), QStringLiteral("t1"));
        // Other project changes are only passed on.
        step->actorDidEditProject(nullptr, project, EditTypeChanged);
        // Gives a page shown with delay the chance to appear, so that the count below would notice
        // it.
        QCoreApplication::processEvents();
        QCOMPARE(stack.viewControllers().size(), 2);
        // The stack is local and ends with this function, while the host lives on.
        m_host.stack = nullptr;
    }
};

QUORVA_TEST_MAIN(TestQVDailyPlanViewController)
#include "tst_QVDailyPlanViewController_widgets.moc"
