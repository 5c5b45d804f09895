// The daily review step: walks of none, one and several items, where a reopened walk resumes, the
// spent time a completed task is given by default, Tomorrow's dates across clock changes, and the
// bottom bar for each state of the shown item.

#include "QuorvaTest.h"
#include "ShellTestFixture.h"

#include "DailyReview.h"
#include "KWNavigationController.h"
#include "Media.h"
#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVDailyReviewViewController.h"
#include "QVDBDailyReview.h"
#include "QVDesktopTaskCardParts.h"
#include "QVDesktopWindows.h"
#include "QVShellSync.h"
#include "SQLiteManager.h"
#include "QVEstimatedTimeView.h"
#include "QVPlanReviewWindowController.h"
#include "QVKeys.h"
#include "QVEditMessagePost.h"
#include "QVNotificationCenter.h"
#include "QVPropertyList.h"
#include "QVTaskDetailView.h"
#include "QVTaskView.h"
#include "RepeaterV4.h"
#include "TaskReviewInfo.h"

#include <QTest>

using Step = QVDailyReviewViewController;
using ShellTest::localDate;
using ShellTest::storeTask;

namespace {

// Records the edits a step passes on to its window.
struct EditRecorder : QVItemEditDelegate
{
    // Holds the title as it read at the moment of the call, so a later rename of the object does
    // not alter what was recorded.
    QList<QPair<QString, EditType>> edits;
    void actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType type) override
    {
        edits.append({task->title(), type});
    }
    void actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType type) override
    {
        edits.append({project->title(), type});
    }
};

// Stands in for the review window. It has no widget of its own, hands out its recorder as the edit
// target, and notes refresh and editor requests instead of acting on them.
struct FakeHost : QVPlanReviewHost
{
    EditRecorder recorder;
    // Null until Walk has built the page stack, so a step that asks for it while loading its view
    // gets nothing.
    KWNavigationController *stack = nullptr;
    // Raw pointers kept for comparison. The list grows from the moment the step loads, so a test
    // that wants the refreshes of one action clears it first, as editsPassedOn does.
    QList<KWViewController *> refreshed;
    QList<QVObjectPtr> edited;
    ContentType contentType() const override { return ContentType::DailyReview; }
    QWidget *planWindow() const override { return nullptr; }
    KWNavigationController *navigationController() const override { return stack; }
    void refreshToolbarButtons(KWViewController *page) override { refreshed << page; }
    void showEditorForItem(const std::shared_ptr<QVObject> &item) override { edited << item; }
    QVItemEditDelegate *editTarget() override { return &recorder; }
    void closeWindow() override {}
};

// The record the performance page was last made with.
DailyReviewPtr g_performanceRecord;

// A review step as the root of a page stack, as the review window holds it.
struct Walk
{
    // Declared first and so destroyed last: the step is given this host's address and must not
    // outlive it.
    FakeHost host;
    std::shared_ptr<Step> step;
    std::unique_ptr<KWNavigationController> stack;

    // Today's items from the store, or the given ones.
    explicit Walk(const std::optional<QList<QVObjectPtr>> &items = std::nullopt)
    {
        // The items are loaded before the step becomes the root of a stack, while host.stack is
        // still null.
        step = std::make_shared<Step>(&host, QRect(0, 0, 720, 560));
        if (items)
            step->loadViewWithItems(*items);
        else
            step->loadView();
        // The order matters from here: the stack is built around the loaded step, the host learns
        // of it, and then the step is told that it appeared. A step that moves on at once, as an
        // empty walk does, needs a stack to move on.
        stack = std::make_unique<KWNavigationController>(QRect(0, 0, 720, 560), step);
        host.stack = stack.get();
        step->viewDidAppear(false);
    }
    ~Walk()
    {
        // The destructor's body runs before the members go, so the view is hidden while step,
        // stack and host all still exist.
        stack->view()->hide();
    }
    bool onPerformancePage() const
    {
        // stepOf gives an optional, and an empty one compares unequal, so a page without a step
        // counts as not being the performance page. The maker set in init returns no page, which
        // is why the check goes by step and not by a page class.
        return QVPlanReviewSteps::stepOf(stack->topViewController()) == QVPlanReviewSteps::Step::DailyPerformance;
    }
    // Comparing string lists takes order into account, so the expected bars are checked for their
    // sequence as well as their content.
    QStringList bottomBar() const { return step->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom); }
    QString title() const
    {
        const auto text = step->toolbarAttributedStringOfField(QVToolbarItemIdentifierTitleLabel);
        return text ? text->text() : QStringLiteral("<none>");
    }
};

// The review window over today's items on the desktop card; closed and deleted on the way out.
struct ReviewWindow
{
    // Installed by address, so it has to exist before the first card is made and until the
    // destructor has uninstalled it.
    QVDesktopTaskCardParts parts;
    QVPlanReviewWindowController *controller = nullptr;
    QPointer<QWidget> window;

    ReviewWindow()
    {
        // The step's maker and the card parts are registered before the controller is created,
        // since the controller opens on the review step and its card at once.
        QVDailyReviewViewController::installStep();
        QVTaskCardParts::install(&parts);
        controller = QVPlanReviewWindowController::create(QVPlanReviewHost::ContentType::DailyReview, nullptr);
        // The controller gives access to the window, but this struct deletes it. The QPointer
        // turns null if the window is deleted elsewhere first.
        window = controller->planWindow();
        window->resize(760, 600);
        // The window is really shown, unlike a Walk's stack, because the tests here ask which bars
        // and fields are visible.
        window->show();
    }
    ~ReviewWindow()
    {
        // Closing comes before deleting so that the close handling runs. A test that has closed
        // the window itself is not made to close it twice, and deleting a null QPointer does
        // nothing.
        if (window && window->isVisible())
            window->close();
        delete window;
        // Both registrations are taken back after the window has gone, so nothing still on screen
        // depends on them and the next test starts without them.
        QVTaskCardParts::install(nullptr);
        QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyReview, {});
    }
    // Null once another page, such as the performance page, is on top. Callers fetch the step
    // while it is showing and verify the pointer.
    Step *step() const { return dynamic_cast<Step *>(controller->navigationController()->topViewController()); }
};

// Joins the two parts of the field into minutes: 1 hour and 30 minutes give 90.
int minutesIn(const QVEstimatedTimeView *input)
{
    return input->hour() * 60 + input->minute();
}

// Stores a planned task that starts today on the full hour. Tests that need a known walk order
// give rising hours, since they expect the items in order of start.
TaskPtr todayTask(const QString &title, int hour)
{
    return storeTask(title, QVTaskAttributePlan,
                     [hour](Task &task) { task.setStartAt(QVDate::todayWithHour(hour, 0)); });
}

// A task with an id of its own that is not written to the database. It serves walks over a given
// list and the resume point tests, where no store is read for the items.
TaskPtr memoryTask(const QString &title)
{
    auto task = std::make_shared<Task>();
    task->setUuid(ShellTest::newUuid());
    task->setTitle(title);
    task->setAttribute(QVTaskAttributePlan);
    task->setStartAt(QVDate::todayWithHour(9, 0));
    return task;
}

// Reads the row back under both id and repeat number, because the occurrences of a repeated task
// are told apart by the number.
TaskPtr storedTask(const TaskPtr &task)
{
    return QVDatabase::current()->dbTask().findById(task->uuid(), task->repeatNo());
}

// Gives expected dates as text in the test rows, with "-" for no date, so that one string column
// covers both cases and a failure prints readably.
QString stamp(const QVDate &date)
{
    return date.isNull() ? QStringLiteral("-") : date.stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Short names for the toolbar identifiers, so that an expected bar fits on one line of a test row.
const QString &Title = QVToolbarItemIdentifierTitleLabel;
const QString &Prev = QVToolbarItemIdentifierBottomBarPrevButton;
const QString &Next = QVToolbarItemIdentifierBottomBarNextButton;
const QString &Trash = QVToolbarItemIdentifierTrash;
const QString &Send = QVToolbarItemIdentifierSend;
const QString &Estimated = QVToolbarItemIdentifierEstimatedTime;
const QString &Spent = QVToolbarItemIdentifierSpentTime;

} // namespace

// Qt Test runs each private slot as a test, with init and cleanup around every row. A slot ending
// in _data fills the rows beforehand, and therefore runs before init has set the zone and the
// clock for them.
class tst_QVDailyReviewViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void walks_data();
    void walks();
    void performanceGetsTheDaysRateAndNotes();
    void resumePoint_data();
    void resumePoint();
    void resumeAfterReopening_data();
    void resumeAfterReopening();
    void timeInputsSave_data();
    void timeInputsSave();
    void inTheReviewWindow();
    void completedInTheWindow_data();
    void completedInTheWindow();
    void syncedTaskTakenBeforeASave();
    void spentTimeDefault_data();
    void spentTimeDefault();
    void tomorrow_data();
    void tomorrow();
    void bottomBarPerState_data();
    void bottomBarPerState();
    void sendNeedsAContact();
    void conversionShowsTheProject();
    void changesMadeElsewhere();
    void editsPassedOn();
    void picture();
};

// Gives each row the same start: a fixed zone and time, an empty database, settings loaded anew
// and no record left from the test before.
void tst_QVDailyReviewViewController::init()
{
    // The zone is set before the clock, because localDate reads its numbers in the current zone.
    QuorvaTest::setLocalTimeZone("UTC");
    QVDate::setFixedNow(localDate(2026, 12, 14, 18, 30));
    QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
    QVPropertyList::sharedInstanceReset();
    g_performanceRecord.reset();
    // Replaces the real performance page by a maker that keeps the record it is handed and returns
    // no page. Tests can then check what the step passes on without building that page.
    QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPerformance, [](const QVPlanReviewSteps::Args &args) {
        g_performanceRecord = args.record;
        return KWViewControllerPtr();
    });
}

// Undoes init, and also removes the resume record that a closed walk has written.
void tst_QVDailyReviewViewController::cleanup()
{
    QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPerformance, {});
    // The key is removed before the shared settings are dropped. Left in place, the record could
    // make the next test's walk start somewhere other than its first item.
    if (auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings))
        store->removeObjectForKey(QVKeyDailyReviewLastReviewingTasks);
    QVPropertyList::sharedInstanceReset();
    QVDate::setFixedNow(QVDate());
    QuorvaTest::setLocalTimeZone("UTC");
}

// The previous arrow belongs to the bar from the second item on; a walk's first item lacks it.
// Past the last item the step keeps its index, title and bar: with three items "nnn" goes 0, 1, 2
// and then to the performance page, with "3 of 3" still standing.
void tst_QVDailyReviewViewController::walks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("clicks");   // p previous, n next
    QTest::addColumn<bool>("performance");
    QTest::addColumn<int>("index");        // -1: none shown
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("bar");

    QTest::newRow("none: the performance page at once") << 0 << "" << true << -1 << "<none>" << QStringList{};
    QTest::newRow("one: no previous") << 1 << "" << false << 0 << "1 of 1" << QStringList{Title, Next, Trash, Estimated};
    QTest::newRow("one: previous does nothing") << 1 << "p" << false << 0 << "1 of 1"
                                                << QStringList{Title, Next, Trash, Estimated};
    QTest::newRow("one: next ends the walk") << 1 << "n" << true << 0 << "1 of 1"
                                             << QStringList{Title, Next, Trash, Estimated};
    QTest::newRow("several: forward") << 3 << "nn" << false << 2 << "3 of 3"
                                      << QStringList{Title, Prev, Next, Trash, Estimated};
    QTest::newRow("several: back again") << 3 << "nnp" << false << 1 << "2 of 3"
                                         << QStringList{Title, Prev, Next, Trash, Estimated};
    QTest::newRow("several: past the last") << 3 << "nnn" << true << 2 << "3 of 3"
                                            << QStringList{Title, Prev, Next, Trash, Estimated};
}

// Starts a walk over stored tasks, replays the clicks and compares the whole state the step
// reports.
void tst_QVDailyReviewViewController::walks()
{
    QFETCH(int, count);
    QFETCH(QString, clicks);
    QFETCH(bool, performance);
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QStringList, bar);

    // Starting hours 9, 10 and 11 make the expected walk order the order of this list, which the
    // comparison by index relies on.
    QList<TaskPtr> tasks;
    for (int i = 0; i < count; ++i)
        tasks << todayTask(QStringLiteral("task %1").arg(i), 9 + i);
    Walk walk;
    QCOMPARE(walk.step->reviewingItems().size(), count);
    // Dereferenced because the answer is optional; here the step must give one. The bar is hidden
    // just when there is nothing to review.
    QCOMPARE(*walk.step->toolbarShouldHideBottombar(), count == 0);
    for (QChar click : clicks) {
        if (click == u'p')
            walk.step->toolbarDidClickPrevButton(nullptr);
        else
            walk.step->toolbarDidClickNextButton(nullptr);
    }
    QCOMPARE(walk.onPerformancePage(), performance);
    // The row's -1 becomes an empty optional, since the step reports "no item" that way and not as
    // a number.
    QCOMPARE(walk.step->currentReviewIndex(), index < 0 ? std::nullopt : std::optional<qsizetype>(index));
    QCOMPARE(walk.title(), title);
    QCOMPARE(walk.bottomBar(), bar);
    // Depends on there being an item and not on the page on top: Next still reads as enabled after
    // the walk has gone on to the performance page.
    QCOMPARE(walk.step->toolbarEnabledOfButton(Next), std::optional<bool>(index >= 0));
    if (index >= 0) {
        QCOMPARE(walk.step->taskView()->task()->uuid(), tasks.at(index)->uuid());
        // A widget inside a hidden parent reports itself as not visible, so the card is held to
        // being visible just when the step's own view is.
        QVERIFY(walk.step->taskView()->isVisible() || !walk.step->view()->isVisible());
    }
    // init has cleared the record, so one found here was made by this row's walk.
    if (performance)
        QVERIFY(g_performanceRecord);
}

// The performance page must receive the record already stored for the day, filled up with the
// day's tasks, and not a blank one that would lose the rate and notes.
void tst_QVDailyReviewViewController::performanceGetsTheDaysRateAndNotes()
{
    const TaskPtr done = storeTask("done", QVTaskAttributePlan, [](Task &task) {
        task.setStartAt(QVDate::todayWithHour(8, 0));
        task.setCompleted(QVDate::todayWithHour(10, 0));
    });
    todayTask("open", 9);
    auto stored = std::make_shared<DailyReview>();
    // The key of the fixed day, 14 December 2026, written as year, month and day without
    // separators. It must match the day set in init for the step to find this record.
    stored->setDate(QStringLiteral("20261214"));
    stored->setRate(4);
    stored->setNotes(QStringLiteral("a good day"));
    QVERIFY(QVDatabase::current()->dbDailyReview().save(stored, true));

    Walk walk;
    // Two items take two clicks: the first shows the second task, the next leaves the last one.
    walk.step->toolbarDidClickNextButton(nullptr);
    walk.step->toolbarDidClickNextButton(nullptr);
    QVERIFY(walk.onPerformancePage());
    QVERIFY(g_performanceRecord);
    QCOMPARE(g_performanceRecord->date(), QStringLiteral("20261214"));
    QCOMPARE(g_performanceRecord->rate(), 4);
    QCOMPARE(g_performanceRecord->notes(), QStringLiteral("a good day"));
    // The stored record was given no task list, so the two entries come from the walk: the
    // completed task counts as well as the open one. A missing list reads as size 0 and fails the
    // check.
    QCOMPARE(g_performanceRecord->tasksReviewInfo().value_or(QList<TaskReviewInfoPtr>()).size(), 2);
}

// Each row changes one thing between writing the record and reading it. An index of 0 means the
// record does not fit and the walk starts over, which is different from the empty result that
// stands for the performance page.
void tst_QVDailyReviewViewController::resumePoint_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("index");   // -1: the performance page

    QTest::newRow("unchanged: the task on the card") << "" << 2;
    QTest::newRow("no record") << "no record" << 0;
    QTest::newRow("a task completed elsewhere") << "completed" << 0;
    QTest::newRow("a task trashed elsewhere") << "trashed" << 0;
    QTest::newRow("a repeat instance of another day") << "repeat" << 0;
    // The estimate is not part of what is compared: setting a time during the review must not send
    // the user back to the start.
    QTest::newRow("the durations differ: still the same walk") << "durations" << 2;
    // An empty shown id says that the walk had ended, whereas the last row takes the id out
    // altogether and gets a fresh start.
    QTest::newRow("ended on the performance page") << "performance" << -1;
    QTest::newRow("after a conversion") << "converted" << 0;
    // The task on the card became a project: the others match, the card's task is no longer
    // listed, and the walk had not reached the performance page.
    QTest::newRow("the card's task converted") << "card converted" << 0;
    QTest::newRow("written on an earlier day") << "earlier day" << 0;
    QTest::newRow("written earlier the same day") << "same day" << 2;
    QTest::newRow("the card's task unnamed") << "no task id" << 0;
}

// Calls resumeRecord and resumePoint directly, without a step or a settings file. The record is
// written for a walk of five with the third on the card, then compared with a list that has been
// changed.
void tst_QVDailyReviewViewController::resumePoint()
{
    QFETCH(QString, change);
    QFETCH(int, index);

    // The clocks go forward in Berlin on 29 March 2026, so the day has 23 hours. The test of "same
    // day" has to hold across that change.
    QuorvaTest::setLocalTimeZone("Europe/Berlin");
    QVDate::setFixedNow(localDate(2026, 3, 29, 18, 30));
    QList<QVObjectPtr> items;
    for (int i = 0; i < 5; ++i)
        items << memoryTask(QStringLiteral("t%1").arg(i));
    const QString shownId = change == "performance" ? QString() : Step::itemId(*items.at(2));
    // A second list over the same task objects. Replacing an entry in one list leaves the other as
    // it was, but a change to a task is seen through both.
    QList<QVObjectPtr> written = items;
    // Puts a project in the record's list alone, at the fourth place. A project leaves no
    // snapshot, so four snapshots meet five listed tasks and the walk starts over.
    if (change == "converted") {
        auto project = std::make_shared<Project>();
        project->setUuid(ShellTest::newUuid());
        written[3] = project;
    }
    const QVDate day = change == "earlier day" ? localDate(2026, 3, 28) : QVDate::today();
    // Written before the task is changed below. Since both lists share the tasks, a record made
    // later would already contain the change and would match.
    QVariantMap record = Step::resumeRecord(written, shownId, day);
    if (change == "no task id")
        record.remove(QStringLiteral("task_id"));
    // Written at 01:00, before the clock change, and read at 18:30 after it. The day decides and
    // not the time, so the walk still resumes at index 2.
    if (change == "same day")
        record = Step::resumeRecord(written, shownId, localDate(2026, 3, 29, 1, 0));

    // The cast holds because every entry of items was made by memoryTask. The fifth task is not
    // the one on the card, so these rows show that a change anywhere in the list counts.
    auto &task = static_cast<Task &>(*items[4]);
    if (change == "completed")
        task.setCompleted(QVDate::now());
    else if (change == "trashed")
        task.setTrashed(QVDate::now());
    else if (change == "repeat")
        task.setRepeatNo(QStringLiteral("20260329"));
    else if (change == "durations")
        task.setEstimatedTime(45);

    // The project takes over the id of the task on the card, and the task leaves the current list.
    // Four snapshots then match four tasks, yet the shown id is not among them, so the result is 0
    // and not the performance page.
    if (change == "card converted") {
        auto project = std::make_shared<Project>();
        project->setUuid(items.at(2)->uuid());
        written[2] = project;
        record = Step::resumeRecord(written, shownId, day);
        items.removeAt(2);
    }

    // An invalid variant is what a settings lookup yields when nothing was saved.
    const QVariant stored = change == "no record" ? QVariant() : QVariant(record);
    const std::optional<qsizetype> point = Step::resumePoint(items, stored, QVDate::today());
    QCOMPARE(point, index < 0 ? std::nullopt : std::optional<qsizetype>(index));
}

// Starting at item 1 of 5, two clicks show item 3, index 2; four would show the last, and the
// fifth leaves it.
void tst_QVDailyReviewViewController::resumeAfterReopening_data()
{
    QTest::addColumn<int>("nexts");       // 5 reaches the performance page
    QTest::addColumn<bool>("change");     // a listed task completed before reopening
    QTest::addColumn<int>("index");       // -1: the performance page

    QTest::newRow("on item 3 of 5") << 2 << false << 2;
    QTest::newRow("on the performance page") << 5 << false << -1;
    QTest::newRow("a task completed in between") << 2 << true << 0;
}

// The same resume rule as in resumePoint, this time through a whole step: one walk writes its
// place on closing, and a second reads it back.
void tst_QVDailyReviewViewController::resumeAfterReopening()
{
    QFETCH(int, nexts);
    QFETCH(bool, change);
    QFETCH(int, index);

    QList<TaskPtr> tasks;
    for (int i = 0; i < 5; ++i)
        tasks << todayTask(QStringLiteral("task %1").arg(i), 9 + i);
    {
        // Kept in a scope of its own so that the first walk is gone before the second is made, and
        // nothing but the saved record links them.
        Walk walk;
        for (int i = 0; i < nexts; ++i)
            walk.step->toolbarDidClickNextButton(nullptr);
        // There is no window here to report its closing, so the test does. This call writes the
        // record.
        walk.step->windowWillClose();
    }
    // The record is read back from the file.
    QVPropertyList::sharedInstanceReset();
    // The completed task stays in the day's walk, so the list is as long as before; it is its
    // changed state that no longer fits the record.
    if (change) {
        tasks[4]->setCompleted(QVDate::now());
        QVERIFY(QVDatabase::current()->dbTask().save(tasks[4], true));
    }
    Walk again;
    QCOMPARE(again.onPerformancePage(), index < 0);
    QCOMPARE(again.step->currentReviewIndex(), index < 0 ? std::nullopt : std::optional<qsizetype>(index));
}

// The saved column says whether the row in the database is written at all, which the test tells
// from its updated date.
void tst_QVDailyReviewViewController::spentTimeDefault_data()
{
    QTest::addColumn<qint64>("estimated");
    QTest::addColumn<qint64>("spent");
    QTest::addColumn<qint64>("shown");
    QTest::addColumn<bool>("saved");

    QTest::newRow("the estimate becomes the spent time") << qint64(90) << qint64(0) << qint64(90) << true;
    QTest::newRow("no estimate: nothing saved") << qint64(0) << qint64(0) << qint64(0) << false;
    QTest::newRow("a spent time stays") << qint64(90) << qint64(30) << qint64(30) << false;
}

// Merely showing a completed task applies the default; no field is touched. An estimate of 90 with
// nothing spent gives 90 and a save, while 30 minutes already spent stay 30 and leave the row
// alone.
void tst_QVDailyReviewViewController::spentTimeDefault()
{
    QFETCH(qint64, estimated);
    QFETCH(qint64, spent);
    QFETCH(qint64, shown);
    QFETCH(bool, saved);

    const TaskPtr task = storeTask("done", QVTaskAttributePlan, [&](Task &t) {
        t.setStartAt(QVDate::todayWithHour(8, 0));
        t.setCompleted(QVDate::todayWithHour(10, 0));
        t.setEstimatedTime(quint64(estimated));
        t.setSpentTime(quint64(spent));
    });
    const QVDate updated = storedTask(task)->updated();
    // Half an hour is added to the fixed clock after the old updated date was read. Without it a
    // save would stamp the same time as before and could not be told from no save.
    QVDate::setFixedNow(localDate(2026, 12, 14, 19, 0));
    Walk walk;
    // A completed task has the spent field where an open one has the estimate.
    QCOMPARE(walk.bottomBar(), (QStringList{Title, Next, Trash, Spent}));
    QCOMPARE(walk.step->toolbarValueOfSpentTimeView(), std::optional<qint64>(shown));
    const TaskPtr after = storedTask(task);
    QCOMPARE(qint64(after->spentTime()), saved ? estimated : spent);
    QCOMPARE(after->updated() != updated, saved);
    // The estimate can still be asked for, although the bar offers the spent time, and the default
    // has not altered it.
    QCOMPARE(walk.step->toolbarValueOfEstimatedTimeView(), std::optional<qint64>(estimated));
}

void tst_QVDailyReviewViewController::timeInputsSave_data()
{
    QTest::addColumn<bool>("completed");
    QTest::addColumn<qint64>("estimated");
    QTest::addColumn<qint64>("spent");
    // The case where the row in the database is newer than the object on the card.
    QTest::addColumn<bool>("linksArrive");   // a find brings the task's links after the card read it

    QTest::newRow("an open task's estimate") << false << qint64(75) << qint64(0) << false;
    QTest::newRow("a completed task's spent time") << true << qint64(0) << qint64(135) << false;
    QTest::newRow("an estimate, links brought meanwhile") << false << qint64(75) << qint64(0) << true;
    QTest::newRow("spent time, links brought meanwhile") << true << qint64(0) << qint64(135) << true;
}

// Enters a time through the toolbar and checks the stored row: the time given is saved and the
// other one stays 0.
void tst_QVDailyReviewViewController::timeInputsSave()
{
    QFETCH(bool, completed);
    QFETCH(qint64, estimated);
    QFETCH(qint64, spent);
    QFETCH(bool, linksArrive);

    const TaskPtr task = storeTask("timed", QVTaskAttributePlan, [&](Task &t) {
        t.setStartAt(QVDate::todayWithHour(8, 0));
        if (completed)
            t.setCompleted(QVDate::todayWithHour(10, 0));
    });
    Walk walk;
    // This happens after the walk has loaded, so the card's task knows nothing of the link. Saving
    // the time must not write that task's empty link list over the one just stored.
    if (linksArrive) {
        // An upgraded store: the row awaits the service's links, and the find brings them.
        QVERIFY(SQLiteManager::executeUpdate(*SQLiteManager::sharedInstance().db(),
                                             QStringLiteral("update ztask set zmedias_unreceived = 1 where zuuid = ?"),
                                             {task->uuid()}));
        auto link = std::make_shared<Media>(QVMediaTypeEvernote);
        link->setUuid(QStringLiteral("note-1"));
        link->setURL(QUrl(QStringLiteral("https://notes.example/1")));
        QVERIFY(QVDatabase::current()->dbTask().takeInServiceMedias(task->uuid(), QString(), {link}));
    }
    // The toolbar passes hours and minutes: 135 arrives as 2 and 15, and 75 as 1 and 15.
    if (completed)
        walk.step->toolbarSpentTimeChangedHourTo(nullptr, spent / 60, spent % 60);
    else
        walk.step->toolbarEstimatedTimeChangedHourTo(nullptr, estimated / 60, estimated % 60);
    const TaskPtr after = storedTask(task);
    QCOMPARE(qint64(after->estimatedTime()), estimated);
    QCOMPARE(qint64(after->spentTime()), spent);
    if (linksArrive) {
        QCOMPARE(after->medias().size(), 1);
        QCOMPARE(after->medias().first()->uuid(), QStringLiteral("note-1"));
        // Received: the next update uploads the links, not an empty list.
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ztask where zuuid = ? and "
                                                            "zmedias_unreceived is null and zmedias like '%note-1%'"),
                                             {task->uuid()}),
                 qint64(1));
    }
}

// The step in the review window: the completed task's spent field shows its estimate, Next walks
// on to the performance page, and closing the window leaves the place to resume.
void tst_QVDailyReviewViewController::inTheReviewWindow()
{
    // Starts at 8:00 and so comes before the 11:00 task. It is the item the window opens on.
    storeTask("report", QVTaskAttributePlan, [](Task &t) {
        t.setStartAt(QVDate::todayWithHour(8, 0));
        t.setCompleted(QVDate::todayWithHour(10, 0));
        t.setEstimatedTime(90);
    });
    todayTask("call the bank", 11);
    {
        ReviewWindow review;
        QVPlanReviewWindowController *controller = review.controller;
        QVERIFY(controller->bottomBar()->isVisible());
        // The estimate of 90 minutes was taken over as the spent time when the window opened,
        // shown as 1 hour 30.
        QCOMPARE(controller->spentTimeView()->hour(), 1);
        QCOMPARE(controller->spentTimeView()->minute(), 30);
        Step *step = review.step();
        QVERIFY(step);
        QCOMPARE(step->taskView()->geometry(), step->view()->rect());
        QVERIFY(ShellTest::grabToPng(review.window, "daily-review-window"));
        // The second task is open and has no estimate, so the bar goes over to an estimate field
        // holding 0, with nothing carried over from the first task.
        controller->nextButtonClicked();
        QCOMPARE(minutesIn(controller->estimatedTimeView()), 0);
        controller->nextButtonClicked();
        QCOMPARE(QVPlanReviewSteps::stepOf(controller->navigationController()->topViewController()),
                 std::optional(QVPlanReviewSteps::Step::DailyPerformance));
        // Once the performance page is on top the arrows leave it there.
        controller->prevButtonClicked();
        QCOMPARE(QVPlanReviewSteps::stepOf(controller->navigationController()->topViewController()),
                 std::optional(QVPlanReviewSteps::Step::DailyPerformance));
        // Closed inside the test so that the record below exists. The destructor then finds the
        // window no longer visible and just deletes it.
        QVERIFY(review.window->close());
    }
    const auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    const QVariantMap record = store->objectForKey(QVKeyDailyReviewLastReviewingTasks).toMap();
    // An empty id is the sign of a walk that ended on the performance page, as in the matching row
    // of resumePoint.
    QCOMPARE(record.value("task_id").toString(), QString());
    // One snapshot for each task of the walk, the completed one included.
    QCOMPARE(record.value("task_review_info").toList().size(), 2);
}

// The words in the column are read by their beginning and end: "copy, card" first swaps the object
// on the card and then uses its check box, "card" does just the second, and "elsewhere" neither.
void tst_QVDailyReviewViewController::completedInTheWindow_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("the card's check box") << "card";
    QTest::newRow("the check box after the card passed on a new copy") << "copy, card";
    QTest::newRow("another window's change") << "elsewhere";
}

// The estimate typed in the bar, then the task completed: the bar's spent field holds the estimate
// as the spent time, saved once, whichever object the card was showing.
void tst_QVDailyReviewViewController::completedInTheWindow()
{
    QFETCH(QString, how);

    const TaskPtr task = storeTask("report", QVTaskAttributePlan,
                                   [](Task &t) { t.setStartAt(QVDate::todayWithHour(8, 0)); });
    ReviewWindow review;
    QVPlanReviewWindowController *controller = review.controller;
    Step *step = review.step();
    QVERIFY(step);
    // An edit made inside the card reports the task as a new object.
    if (how.startsWith("copy"))
        step->taskView()->actorDidEditTask(nullptr, storedTask(task), EditTypeChanged);
    // Entered after the possible swap, so the save has to go to the object the card now shows. Had
    // the step kept the old one, the estimate and the completion would land on different objects.
    step->toolbarEstimatedTimeChangedHourTo(controller->estimatedTimeView(), 0, 45);
    QCOMPARE(qint64(storedTask(task)->estimatedTime()), qint64(45));
    if (how.endsWith("card")) {
        // The check box is reached through the detail view of the desktop card, which is there
        // because ReviewWindow installed the desktop parts.
        auto *detail = dynamic_cast<QVTaskDetailView *>(step->taskView()->detailView());
        QVERIFY(detail);
        detail->checkBox()->click();
    } else {
        // Completed in the store by way of a separate object, then announced to the window. The
        // card has to take over that object, and the spent time has to be filled in for it too.
        const TaskPtr copy = storedTask(task);
        QVERIFY(QVBizTaskState::sharedInstance().complete(copy));
        controller->didUpdateItem(copy);
    }
    QVERIFY(step->taskView()->task()->completed().isValid());
    QCOMPARE(step->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom), (QStringList{Title, Next, Trash, Spent}));
    QVERIFY(controller->spentTimeView()->isVisibleTo(review.window));
    // The 45 minutes entered as the estimate appear as the spent time, and the disabled field
    // beside it keeps showing the estimate.
    QCOMPARE(minutesIn(controller->spentTimeView()), 45);
    QCOMPARE(minutesIn(controller->disabledEstimatedView()), 45);
    const TaskPtr after = storedTask(task);
    QVERIFY(after->completed().isValid());
    QCOMPARE(qint64(after->estimatedTime()), qint64(45));
    // Read from the database, so the default is known to be saved and not merely displayed.
    QCOMPARE(qint64(after->spentTime()), qint64(45));
    // The walk and the card hold the same task.
    QCOMPARE(step->reviewingItems().at(0), QVObjectPtr(step->taskView()->task()));
}

// Another computer renames the card's task; once the sync has ended, the card shows the new title
// and an estimate set then is saved onto the stored task, the new title kept.
void tst_QVDailyReviewViewController::syncedTaskTakenBeforeASave()
{
    const TaskPtr task = storeTask("Read annual report", QVTaskAttributePlan,
                                   [](Task &t) { t.setStartAt(QVDate::todayWithHour(8, 0)); });
    ReviewWindow review;
    Step *step = review.step();
    QVERIFY(step);
    const TaskPtr renamed = storedTask(task);   // as the sync applier stores the other computer's copy
    renamed->setTitle("Read the annual report");
    // A higher serial number and a later updated date mark the stored copy as newer than the one
    // on the card.
    renamed->setSerialNo(renamed->serialNo() + 1);
    renamed->setUpdated(QVDate::now().addIntervalHour(1));
    QVERIFY(QVDatabase::current()->dbTask().save(renamed, true));
    QVShellSyncResult result{200, true, false, true};
    // The news goes through the desktop's list of windows and not straight to the step, so the
    // test covers the whole way from the end of a sync to the card.
    QVDesktopWindows().applicationDidSyncData(result);
    QCOMPARE(step->taskView()->task()->title(), QStringLiteral("Read the annual report"));

    // Made after the card has taken the stored task. If the step still held its earlier object,
    // this save would bring the old title back.
    step->toolbarEstimatedTimeChangedHourTo(review.controller->estimatedTimeView(), 0, 30);
    const TaskPtr after = storedTask(task);
    QCOMPARE(after->title(), QStringLiteral("Read the annual report"));
    QCOMPARE(qint64(after->estimatedTime()), qint64(30));
}

// The rule behind the rows: the date becomes tomorrow, counted from now, and the time on the clock
// is kept. A date that was missing stays missing, except that a task with neither date becomes an
// all-day one for tomorrow.
void tst_QVDailyReviewViewController::tomorrow_data()
{
    QTest::addColumn<QVDate>("now");
    QTest::addColumn<QVDate>("start");
    QTest::addColumn<bool>("allday");
    QTest::addColumn<QVDate>("end");
    QTest::addColumn<QString>("newStart");
    QTest::addColumn<QString>("newEnd");
    QTest::addColumn<bool>("newAllday");
    QTest::addColumn<bool>("daily");   // today's instance of a task repeated every day

    // Rows are filled before init runs, and localDate uses the zone of the moment, so the zone is
    // needed here as well as in the test itself.
    QuorvaTest::setLocalTimeZone("Europe/Berlin");
    // Clocks go forward in the night to 29 March and back in the night to 25 October.
    const QVDate spring = localDate(2026, 3, 28, 18, 30);
    const QVDate autumn = localDate(2026, 10, 24, 18, 30);
    // From 17:00 to 17:00 is 23 hours across this night. Adding 24 hours would give 18:00.
    QTest::newRow("due today 17:00, into summer time") << spring << QVDate() << false << localDate(2026, 3, 28, 17, 0)
                                                       << "-" << "2026-03-29 17:00" << false << false;
    // Both dates come to the same day, each with its own time. The end is brought back from
    // Friday, not moved on by a day.
    QTest::newRow("starts 09:00, due next Friday: both tomorrow")
        << spring << localDate(2026, 3, 28, 9, 0) << false << localDate(2026, 4, 3, 17, 0) << "2026-03-29 09:00"
        << "2026-03-29 17:00" << false << false;
    // Counted from today: one day after the old start would be 26 March, which has already passed.
    QTest::newRow("started three days ago at 10:00") << spring << localDate(2026, 3, 25, 10, 0) << false << QVDate()
                                                     << "2026-03-29 10:00" << "-" << false << false;
    QTest::newRow("all day today") << spring << localDate(2026, 3, 28) << true << QVDate() << "2026-03-29 00:00"
                                   << "-" << true << false;
    QTest::newRow("due today 17:00, back to winter time")
        << autumn << QVDate() << false << localDate(2026, 10, 24, 17, 0) << "-" << "2026-10-25 17:00" << false << false;
    // This day lasts 25 hours, so adding 24 to 23:30 would give 22:30 on the 25th.
    QTest::newRow("starts 23:30 the night before the change")
        << autumn << localDate(2026, 10, 24, 23, 30) << false << QVDate() << "2026-10-25 23:30" << "-" << false << false;
    QTest::newRow("no dates: all day tomorrow") << spring << QVDate() << false << QVDate() << "2026-03-29 00:00"
                                                << "-" << true << false;
    // Tomorrow's instance is stored already: the occurrence moved there keeps one row.
    QTest::newRow("today's occurrence of a daily task") << spring << localDate(2026, 3, 28, 9, 0) << false << QVDate()
                                                        << "2026-03-29 09:00" << "-" << false << true;
}

// Clicks Tomorrow for a single task and checks the stored row, the card and what was announced to
// other windows.
void tst_QVDailyReviewViewController::tomorrow()
{
    QFETCH(QVDate, now);
    QFETCH(QVDate, start);
    QFETCH(bool, allday);
    QFETCH(QVDate, end);
    QFETCH(QString, newStart);
    QFETCH(QString, newEnd);
    QFETCH(bool, newAllday);
    QFETCH(bool, daily);

    // init has put the zone back to UTC since the rows were made.
    QuorvaTest::setLocalTimeZone("Europe/Berlin");
    QVDate::setFixedNow(now);
    // A task without a start is stored as a next task and not as a planned one, so the later check
    // of the attribute shows that gaining a start also makes it planned.
    TaskPtr task = storeTask("move", start.isNull() ? QVTaskAttributeNext : QVTaskAttributePlan, [&](Task &t) {
        t.setStartAt(start);
        t.setAllday(allday);
        t.setEndAt(end);
        if (daily)
            t.setRepeater(RepeaterV4::fromJsonString(QStringLiteral(R"({"mode":"daily","daily":{"cycle":1}})")));
    });
    QVERIFY(task);
    // Saving the repeat creates the occurrences. The one for today, found by its repeat number,
    // then takes the place of the task in the walk.
    if (daily) {
        QVERIFY(QVBizTask::sharedInstance().didSaveRepeatTask(task));
        task = QVDatabase::current()->dbTask().findById(task->uuid(), Task::getRepeatNo(QVDate::today()));
        QVERIFY(task);
    }
    Walk walk(QList<QVObjectPtr>{task});
    QCOMPARE(walk.step->currentReviewIndex(), std::optional<qsizetype>(0));
    // What the windows are told besides the card's edit: their lists update these rows.
    QStringList broadcast;
    // The lambda writes to the local list by reference, so the connection is cut again right after
    // the click, before the list can go out of scope.
    const QMetaObject::Connection connection = QObject::connect(
        &QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, [&](const QString &name, const QVariantMap &info) {
            // The cast gives null for an object that is not a task, which the condition below then
            // skips.
            const auto edited = std::dynamic_pointer_cast<Task>(info.value(QVKeyNotificationUserInfoObject).value<QVObjectPtr>());
            if (name == QVNotificationNameDidEditObject && edited)
                broadcast << edited->repeatNo() + (edited->deleted().isValid() ? " deleted" : "");
        });
    walk.step->taskViewDidClickTomorrowButton(walk.step->taskView(), nullptr);
    QObject::disconnect(connection);

    // Looked up under the number the task had before, so the occurrence that was moved must still
    // be found under it.
    const TaskPtr after = storedTask(task);
    QVERIFY(after);
    QCOMPARE(stamp(after->startAt()), newStart);
    QCOMPARE(stamp(after->endAt()), newEnd);
    QCOMPARE(after->allday(), newAllday);
    if (!after->startAt().isNull())
        QCOMPARE(after->attribute(), qint32(QVTaskAttributePlan));
    // The card shows the moved task.
    QCOMPARE(stamp(walk.step->taskView()->task()->startAt()), newStart);
    // The occurrence of the 28th now starts on the 29th at 09:00, and the one stored for the 29th
    // is announced as deleted. Tomorrow's list therefore has one row, not two.
    if (daily) {
        QStringList tomorrow;
        for (const TaskPtr &listed : QVDatabase::current()->dbTask().findInTomorrow())
            tomorrow << listed->repeatNo() + QLatin1Char(' ') + stamp(listed->startAt());
        QCOMPARE(tomorrow, QStringList{task->repeatNo() + QLatin1Char(' ') + newStart});
        QCOMPARE(broadcast, QStringList{"20260329 deleted"});
    } else {
        QCOMPARE(broadcast, QStringList());
    }
}

// The item is the first of two, so no bar here has the previous arrow. Being trashed outweighs the
// rest and leaves just the title and Next; an archived task loses Trash but keeps its time field,
// and a sent one loses the time field but keeps Trash.
void tst_QVDailyReviewViewController::bottomBarPerState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("bar");

    QTest::newRow("open") << "open" << QStringList{Title, Next, Trash, Estimated};
    QTest::newRow("completed") << "completed" << QStringList{Title, Next, Trash, Spent};
    QTest::newRow("trashed") << "trashed" << QStringList{Title, Next};
    QTest::newRow("completed and trashed") << "completed trashed" << QStringList{Title, Next};
    QTest::newRow("archived") << "archived" << QStringList{Title, Next, Estimated};
    QTest::newRow("sent today") << "sent" << QStringList{Title, Next, Trash};
    QTest::newRow("completed, sent today") << "completed sent" << QStringList{Title, Next, Trash};
    QTest::newRow("project") << "project" << QStringList{Title, Next, Trash};
    QTest::newRow("trashed project") << "project trashed" << QStringList{Title, Next};
}

void tst_QVDailyReviewViewController::bottomBarPerState()
{
    QFETCH(QString, state);
    QFETCH(QStringList, bar);

    QVObjectPtr item;
    // The state is a set of words, each tested by itself, so "completed trashed" sets both dates.
    // Trashing is applied after the branch because tasks and projects share it.
    if (state.startsWith("project")) {
        auto project = std::make_shared<Project>();
        project->setUuid(ShellTest::newUuid());
        project->setTitle(QStringLiteral("plan"));
        item = project;
    } else {
        TaskPtr task = memoryTask(QStringLiteral("probe"));
        if (state.contains("completed"))
            task->setCompleted(QVDate::todayWithHour(10, 0));
        if (state.contains("sent"))
            task->setSentAt(QVDate::todayWithHour(11, 0));
        if (state.contains("archived"))
            task->setArchived(QVDate::todayWithHour(12, 0));
        item = task;
    }
    if (state.contains("trashed"))
        item->setTrashed(QVDate::todayWithHour(12, 0));
    Walk walk(QList<QVObjectPtr>{item, memoryTask(QStringLiteral("second"))});
    QCOMPARE(walk.step->currentReviewIndex(), std::optional<qsizetype>(0));
    QCOMPARE(walk.bottomBar(), bar);
    // The step puts its controls in the bottom bar and asks for none in the top one.
    QVERIFY(walk.step->toolbarAllowedItemIdentifiers(QVToolbarIdentifierTop).isEmpty());
}

void tst_QVDailyReviewViewController::sendNeedsAContact()
{
    // A contact exists but none is chosen for this task, which is the state the test wants.
    QVERIFY(ShellTest::storeContact(QStringLiteral("Ann")));
    Walk walk(QList<QVObjectPtr>{todayTask("share", 9)});
    QAbstractButton *sendTo = walk.step->taskView()->button(QVTaskView::SendToTag);
    QVERIFY(sendTo);
    sendTo->click();
    QVERIFY(!walk.step->taskView()->isSendToHidden());
    // Opening the send view puts Send in the place of Trash. Without a chosen contact the button
    // is there but disabled, and drawn at 0.4 opacity.
    QCOMPARE(walk.bottomBar(), (QStringList{Title, Next, Send, Estimated}));
    QCOMPARE(walk.step->toolbarEnabledOfButton(Send), std::optional<bool>(false));
    QCOMPARE(walk.step->toolbarAlphaOfButton(Send), std::optional<double>(0.4));
    // The bar is not redrawn by itself: the step has to ask its host for it when its set of
    // buttons changes.
    QVERIFY(walk.host.refreshed.contains(walk.step.get()));
}

// Converting the shown task replaces it in the walk at the same index, and a project page covers
// the card.
void tst_QVDailyReviewViewController::conversionShowsTheProject()
{
    const TaskPtr first = todayTask("becomes a project", 9);
    todayTask("stays", 10);
    Walk walk;
    walk.step->taskViewDidClickConvertButton(walk.step->taskView(), nullptr);
    const QVObjectPtr item = walk.step->reviewingItems().at(0);
    QVERIFY(item->isProject());
    QVERIFY(walk.step->projectViewController());
    // isHidden tells whether the card itself was hidden, so unlike isVisible it gives a true
    // answer although this walk's window is not on screen.
    QVERIFY(walk.step->taskView()->isHidden());
    QCOMPARE(walk.bottomBar(), (QStringList{Title, Next, Trash}));
    // Going on to the next task removes the page and shows the card again.
    walk.step->toolbarDidClickNextButton(nullptr);
    QVERIFY(!walk.step->projectViewController());
    QCOMPARE(walk.step->taskView()->task()->title(), QStringLiteral("stays"));
    // The walk's record has one snapshot less than items: a reopening starts at the first.
    walk.step->windowWillClose();
    const auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    QCOMPARE(Step::resumePoint(walk.step->reviewingItems(), store->objectForKey(QVKeyDailyReviewLastReviewingTasks),
                               QVDate::today()),
             std::optional<qsizetype>(0));
}

// Comparisons here are between pointers: they check which object the walk and the card hold, not
// just what it contains.
void tst_QVDailyReviewViewController::changesMadeElsewhere()
{
    const TaskPtr first = memoryTask(QStringLiteral("first"));
    const TaskPtr second = memoryTask(QStringLiteral("second"));
    Walk walk(QList<QVObjectPtr>{first, second});
    walk.step->toolbarDidClickNextButton(nullptr);

    // Another window's copy of the shown task replaces it in the walk and on the card.
    auto copy = std::make_shared<Task>(*second);
    // Copying a task keeps its id, which is how the step recognises it as the one listed.
    copy->setTitle(QStringLiteral("second, renamed"));
    copy->setCompleted(QVDate::now());
    walk.step->didUpdateItem(copy);
    QCOMPARE(walk.step->reviewingItems().at(1), QVObjectPtr(copy));
    QCOMPARE(walk.step->taskView()->task(), copy);
    // The new object is completed, so the bar changes over to the spent time without any click.
    QCOMPARE(walk.bottomBar(), (QStringList{Title, Prev, Next, Trash, Spent}));

    // A listed task that is not shown is replaced without touching the card.
    auto firstCopy = std::make_shared<Task>(*first);
    // Equal in content to the task it replaces, so just the pointer comparison can show that the
    // exchange took place.
    walk.step->didUpdateItem(firstCopy);
    QCOMPARE(walk.step->reviewingItems().at(0), QVObjectPtr(firstCopy));
    QCOMPARE(walk.step->taskView()->task(), copy);

    // A task outside the walk is ignored.
    walk.step->didUpdateItem(memoryTask(QStringLiteral("elsewhere")));
    QCOMPARE(walk.step->reviewingItems().size(), 2);
    QCOMPARE(walk.step->taskView()->task(), copy);
}

// Covers the two ways out of the step: a request for the editor goes to the host, and a finished
// edit goes to the host's edit target.
void tst_QVDailyReviewViewController::editsPassedOn()
{
    const TaskPtr task = todayTask("to trash", 9);
    Walk walk(QList<QVObjectPtr>{task});
    walk.step->taskViewDidClickEditButton(walk.step->taskView(), nullptr);
    QCOMPARE(walk.host.edited, QList<QVObjectPtr>{task});

    // Emptied so that the refresh found below stems from trashing and not from loading the card.
    walk.host.refreshed.clear();
    walk.step->toolbarDidClickTrashButton(nullptr);
    // Uses the lookup without a filter, as the row is expected to be in the trash, and not the
    // plain one behind storedTask.
    const TaskPtr trashed = QVDatabase::current()->dbTask().findByIdWithoutFilter(task->uuid(), task->repeatNo());
    QVERIFY(trashed && !trashed->trashed().isNull());
    QVERIFY(walk.host.recorder.edits.contains(qMakePair(QStringLiteral("to trash"), EditTypeTrashed)));
    // A trashed task offers neither Trash nor a time field.
    QVERIFY(walk.host.refreshed.contains(walk.step.get()));
    QCOMPARE(walk.bottomBar(), (QStringList{Title, Next}));
}

// Draws a card with dates, notes and an estimate into an image. It checks that the image could be
// made, not how it looks.
void tst_QVDailyReviewViewController::picture()
{
    storeTask("Write the quarterly report", QVTaskAttributePlan, [](Task &t) {
        t.setStartAt(QVDate::todayWithHour(9, 0));
        t.setEndAt(QVDate::todayWithHour(17, 0));
        t.setNotes(QStringLiteral("Figures from the sales sheet, then the summary."));
        t.setEstimatedTime(90);
    });
    // Declared outside the inner scope so that the walk and its card are destroyed before the
    // parts are uninstalled.
    QVDesktopTaskCardParts parts;
    QVTaskCardParts::install(&parts);
    {
        Walk walk;
        walk.stack->view()->show();
        QVERIFY(ShellTest::grabToPng(walk.stack->view(), "daily-review-card"));
    }
    QVTaskCardParts::install(nullptr);
}

// The test class is declared in this source file with Q_OBJECT, so the code moc generates for it
// has to be included at the end, after the class is known.
QUORVA_TEST_MAIN(tst_QVDailyReviewViewController)
#include "tst_QVDailyReviewViewController_widgets.moc"
