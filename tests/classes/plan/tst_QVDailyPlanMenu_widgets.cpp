// The daily plan's row menu, task editor and quick input over a store: which entries the menu
// offers per selection (and which it shows disabled), what each chosen entry stores and how the
// lists follow, a conversion showing the project's page on top of the step, the editor's save
// re-placing its task (a typed estimate kept, the editor's changes not written back over), the
// dates a typed line gets, a sync from another computer shown as a fresh plan window shows it, and
// the row actions working on the stored task, not on a row's copy.
#include "MenuTestSupport.h"
#include "QuorvaTest.h"
#include "QuorvaTestAlerts.h"

#include "ListPageTestSupport.h"

#include "KWMaskView.h"
#include "QVDefines.h"
#include "KWNavigationController.h"
#include "QVAlertPresenter.h"
#include "QVBizTask.h"
#include "QVDBTaskComment.h"
#include "QVDailyPlanViewController.h"
#include "QVDesktopWindows.h"
#include "QVListCellDelegate.h"
#include "QVListCellLayouts.h"
#include "QVLocalizedString.h"
#include "QVPlanReviewWindowController.h"
#include "QVProjectContentViewController.h"
#include "QVSharingViewController.h"
#include "QVShellSync.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "TaskComment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <nlohmann/json.hpp>

using ShellTest::localDate;

namespace {

// Builds the daily plan step over a fresh store, drives it through menus, keys, buttons, estimate
// fields or a typed line, and then compares the store and the lists with what is expected. Tasks
// go into the store before the step is built, so that loading it shows them. Plan puts the step on
// a page stack with a fake host that records calls, while PlanWindow goes through the real window
// controller, for tests that need its toolbar, editor, mask or sync. The small text helpers turn
// menus, rows and stored tasks into strings, so a whole state is compared at once.
struct EditRecorder : QVItemEditDelegate
{
    QStringList heard;
    void actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType type) override
    {
        // The title is written down at the moment of the call, so a later change to the task does
        // not alter what was heard. The list also keeps the order of the calls, which the
        // conversion test compares.
        heard << QStringLiteral("task %1 %2").arg(task->title()).arg(int(type));
    }
    void actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType type) override
    {
        heard << QStringLiteral("project %1 %2").arg(project->title()).arg(int(type));
    }
};

// Stands in for the plan window where a test needs just the step: requests to open an editor are
// noted and nothing is opened, and edits the step reports go to the recorder.
struct FakeHost : QVPlanReviewHost
{
    EditRecorder recorder;
    // Null until Plan has built the stack: the step needs the host for its construction and the
    // stack needs the step, so the host learns of the stack last.
    KWNavigationController *stack = nullptr;
    // Goes with openers: both lists grow in the same call, so the same index in each belongs to
    // one request.
    QList<QVObjectPtr> edited;
    QList<QVItemEditorWindowDelegate *> openers;
    ContentType contentType() const override { return ContentType::DailyPlan; }
    QWidget *planWindow() const override { return nullptr; }
    KWNavigationController *navigationController() const override { return stack; }
    void refreshToolbarButtons(KWViewController *) override {}
    // Passes on a null opener, so a request made this way can be told from one where the step
    // names itself as the opener.
    void showEditorForItem(const std::shared_ptr<QVObject> &item) override { showEditorForItemFrom(item, nullptr); }
    void showEditorForItemFrom(const std::shared_ptr<QVObject> &item, QVItemEditorWindowDelegate *opener) override
    {
        edited << item;
        openers << opener;
    }
    QVItemEditDelegate *editTarget() override { return &recorder; }
    void closeWindow() override {}
};

// The plan step as the root of a page stack, over the store.
struct Plan
{
    // Declared first and so destroyed last: the step is given the host's address, and the stack
    // and step go before it. For the same reason a Plan must stay where it was built.
    FakeHost host;
    std::shared_ptr<QVDailyPlanViewController> step;
    std::unique_ptr<KWNavigationController> stack;

    Plan()
    {
        step = std::make_shared<QVDailyPlanViewController>(&host, QRect(0, 0, 760, 560));
        // A fixed working time of 480 minutes, or 8 hours. PlanWindow uses the same number, so
        // both kinds of plan can be compared with each other.
        step->setWorkMinutes([] { return qint64(480); });
        step->loadView();
        // The Next list is asked for explicitly after the view is loaded. A test that compares a
        // PlanWindow's Next list with this one has to make the same call on the window's step.
        step->showNextTasks();
        stack = std::make_unique<KWNavigationController>(QRect(0, 0, 760, 560), step);
        host.stack = stack.get();
    }
    QVTableView *table(bool today) const { return today ? step->todayTableView() : step->nextTableView(); }
    QVTableData *data(bool today) const { return today ? step->todayTableData() : step->nextTableData(); }
    // The rows' tasks in list order.
    QStringList titles(bool today) const
    {
        QStringList titles;
        // The cast is unchecked, so this relies on both lists holding nothing but tasks.
        for (const QVObjectPtr &item : data(today)->filteredItems())
            titles << std::static_pointer_cast<Task>(item)->title();
        return titles;
    }
    QVIndexPath pathOf(const QString &title) const
    {
        // Looks in Today first and then in Next, and the path does not say which list it came
        // from. Titles must therefore be unique within a test, and the caller has to pair the path
        // with the right table.
        for (bool today : {true, false})
            for (const QVObjectPtr &item : data(today)->filteredItems())
                if (std::static_pointer_cast<Task>(item)->title() == title)
                    return *data(today)->indexPathOfItem(item);
        // Row -1 stands for a title found in neither list.
        return QVIndexPath(0, -1);
    }
    bool inToday(const QString &title) const { return titles(true).contains(title); }
    // The menu of a right press on the rows of these titles (all in one table), selected first.
    std::unique_ptr<QMenu> menuFor(const QStringList &rows)
    {
        // The first title alone decides the table, so the list must not be empty. A title from the
        // other list would have its path applied to the wrong table.
        const bool today = inToday(rows.first());
        QList<QVIndexPath> paths;
        for (const QString &title : rows)
            paths << pathOf(title);
        table(today)->selectRowsWithIndexPaths(paths);
        // The caller owns the menu. The step may return none, so tests check the pointer before
        // they use it.
        return std::unique_ptr<QMenu>(step->tableViewMenuForRows(table(today), paths));
    }
};

// The plan window of the program over the store, shown.
struct PlanWindow
{
    // A plain pointer, like step below: of the three members, the window is the one owned here.
    QVPlanReviewWindowController *controller = nullptr;
    std::unique_ptr<QWidget> window;
    QVDailyPlanViewController *step = nullptr;

    PlanWindow()
    {
        // The maker has to be registered before the controller is created, because the step that
        // is looked up on the navigation stack below is the one made here.
        QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPlan, [](const QVPlanReviewSteps::Args &args) {
            auto made = std::make_shared<QVDailyPlanViewController>(args.host, args.frame);
            made->setWorkMinutes([] { return qint64(480); });
            made->loadView();
            return made;
        });
        controller = QVPlanReviewWindowController::create(QVPlanReviewHost::ContentType::DailyPlan, nullptr);
        window.reset(controller->planWindow());
        window->show();
        // Null when the top page is some other controller, so tests check step before they use it.
        step = dynamic_cast<QVDailyPlanViewController *>(controller->navigationController()->topViewController());
    }
    ~PlanWindow()
    {
        // The window goes while the maker is still registered. The empty maker then clears the
        // registration, so that it does not carry over into the next test.
        window.reset();
        QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPlan, {});
    }
};

// Menu texts back to their string keys where they are one; names stay as they are.
QString keyOf(const QString &text)
{
    static const QStringList keys{"edit",  "quorva_now", "not_quorva_now", "convert_to_project", "copy_title", "goal",
                                  "project", "context",  "tags",           "priority",           "comments",
                                  "copy_all_comments", "email_comments", "delete", "untrash", "activate", "deactivate",
                                  "copy_as_json", "share"};
    // Each key is translated and compared with the text, and the first match wins. Expected
    // strings can so be written in keys, whatever language the texts are in. A project or tag
    // whose name equals one of these translations would come back as the key.
    for (const QString &key : keys)
        if (QVLocalizedString(key.toLatin1().constData()) == text)
            return key;
    return text;
}

// The top entries: "key", "key>" for a sub-menu, "|" for a separator.
QString entries(QMenu *menu)
{
    QStringList shown;
    // An edit entry, a share sub-menu, a separator and a delete entry give "edit,share>,|,delete".
    for (QAction *action : menu->actions())
        shown << (action->isSeparator() ? QStringLiteral("|") : keyOf(action->text()) + (action->menu() ? ">" : ""));
    return shown.join(QLatin1Char(','));
}

// The disabled entries anywhere in the menu.
QStringList disabled(QMenu *menu)
{
    QStringList off;
    for (QAction *action : menu->actions()) {
        // A sub-menu is searched for its own entries, whether or not it is enabled itself, so a
        // disabled sub-menu with enabled entries adds nothing here.
        if (action->menu())
            off << disabled(action->menu());
        else if (!action->isSeparator() && !action->isEnabled())
            off << keyOf(action->text());
    }
    return off;
}

// The entry at "key" or "key/name" (a sub-menu's entry by its title).
QAction *entry(QMenu *menu, const QString &where)
{
    // "tags/red" becomes "tags" and "red". Parts after the second are ignored, so a name that
    // contains a slash cannot be looked up this way.
    const QStringList parts = where.split(QLatin1Char('/'));
    for (QAction *action : menu->actions()) {
        if (keyOf(action->text()) != parts.first())
            continue;
        if (parts.size() == 1)
            return action;
        // A two-part path must name an entry that has a sub-menu, since the menu is used without a
        // check. If no child matches, the search goes on and ends with null.
        for (QAction *child : action->menu()->actions())
            if (keyOf(child->text()) == parts.at(1) || child->text() == parts.at(1))
                return child;
    }
    return nullptr;
}

// What a task holds in the store: "gone", "trashed", or its tags, project, context, priority and now flag.
QString stored(const QString &title)
{
    // Searches by title and takes the first hit, so titles must be unique, and a task renamed in
    // the meantime reads as "gone". For a task that may be renamed, storedState looks it up by its
    // identity.
    const QList<TaskPtr> found =
        QVDatabase::current()->dbTask().queryTasks(QStringLiteral("select * from ztask where ztitle = ?"), {title});
    const TaskPtr task = found.isEmpty() ? nullptr : found.first();
    if (!task)
        return QStringLiteral("gone");
    // Comes before the details, so a trashed task reads as "trashed" whatever tags or project it
    // still has. An archived task gets no mark of its own: it is described by its details like an
    // open one.
    if (task->trashed().isValid())
        return QStringLiteral("trashed");
    QStringList parts;
    if (!task->tags().isEmpty())
        parts << QStringLiteral("tags ") + task->tags().join(QLatin1Char(' '));
    if (!task->projectTitle().isEmpty())
        parts << QStringLiteral("project ") + task->projectTitle();
    if (!task->contextTitle().isEmpty())
        parts << QStringLiteral("context ") + task->contextTitle();
    if (task->priority() != 0)
        parts << QStringLiteral("priority %1").arg(task->priority());
    if (task->now())
        parts << QStringLiteral("now");
    // "plain" means that none of the five details is set. With two tags and a priority the result
    // reads like "tags a b, priority 3".
    return parts.isEmpty() ? QStringLiteral("plain") : parts.join(QStringLiteral(", "));
}

// The rows of a table as it shows them: a group's name, a task's title ("[x]" when ticked).
QStringList rowsShown(const QVTableView *table)
{
    QStringList rows;
    // Reads the table's model and not the step's QVTableData, so group rows are included and the
    // comparison covers what the view is given to draw.
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QVariant data = index.data(QVListRoles::RowDataRole);
        // A group row has no task data to convert, and the check keeps it from being read as a
        // ticked task.
        const bool ticked = data.canConvert<QVTaskRowData>() && data.value<QVTaskRowData>().completed;
        rows << index.data().toString() + (ticked ? QStringLiteral(" [x]") : QString());
    }
    return rows;
}

// The stored task as the tests below look at it: title, box, state (the completion's time of
// day) and priority.
QString storedState(const TaskPtr &task)
{
    // Found by uuid and repeat number, so the task is still found after its title has changed.
    const TaskPtr held = QVDatabase::current()->dbTask().findById(task->uuid(), task->repeatNo());
    if (!held)
        return QStringLiteral("gone");
    static const QHash<int, QString> boxNames{{QVBoxTypeToday, QStringLiteral("Today")}, {QVBoxTypeNext, QStringLiteral("Next")},
                                             {QVBoxTypeTomorrow, QStringLiteral("Tomorrow")}, {QVBoxTypeCompleted, QStringLiteral("Completed")},
                                             {QVBoxTypeTrash, QStringLiteral("Trash")}};
    // The box is worked out from the stored task, and one that has no name in the table above
    // appears as its number.
    const int box = held->getBoxType(false);
    // Trashed is tested before completed, so a task that is both reads as "trashed". The time of a
    // completion is part of the text, which lets a test tell an old completion from one made at
    // the fixed clock.
    const QString state = held->trashed().isValid()     ? QStringLiteral("trashed")
                    : held->completed().isValid() ? QStringLiteral("completed ") + held->completed().stringWithFormat(QStringLiteral("HH:mm"))
                                                  : QStringLiteral("open");
    // Gives, for example, "Print forms | Today | open | priority 0".
    return QStringLiteral("%1 | %2 | %3 | priority %4")
        .arg(held->title(), boxNames.value(box, QString::number(box)), state)
        .arg(held->priority());
}

// Stores a plan task that starts today at the given hour, 9:00 if none is named. Tests with
// several tasks use different hours to tell them apart. The adjustment runs after the start is
// set, so it can replace the start as well.
TaskPtr today(const QString &title, const std::function<void(Task &)> &adjust = nullptr, int hour = 9)
{
    return ShellTest::storeTask(title, QVTaskAttributePlan, [adjust, hour](Task &task) {
        task.setStartAt(QVDate::todayWithHour(hour, 0));
        if (adjust)
            adjust(task);
    });
}

TaskPtr next(const QString &title, const std::function<void(Task &)> &adjust = nullptr)
{
    // No start is set here, which together with the attribute puts the task in the Next list. A
    // missing adjustment is passed on as it is.
    return ShellTest::storeTask(title, QVTaskAttributeNext, adjust);
}

} // namespace

class tst_QVDailyPlanMenu : public QObject
{
    Q_OBJECT
    QuorvaTest::RecordingAlertPresenter *m_alerts = nullptr;
    ProjectPtr m_alpha;

private Q_SLOTS:
    // Runs before each data row, not once per function, so each row starts with a fixed clock, an
    // empty store with the same boxes, project and context, and no alerts recorded.
    void init()
    {
        QuorvaTest::setLocalTimeZone("UTC");
        // Results depend on this moment: a task completed during a test reads "completed 10:30",
        // and "today" is 14 December 2026.
        QVDate::setFixedNow(localDate(2026, 12, 14, 10, 30));
        QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeScheduled}));
        m_alpha = ShellTest::storeProject(QStringLiteral("Alpha"), QVProjectStatusActive);
        QVERIFY(ShellTest::storeContext(QStringLiteral("Home")));
        m_alerts = new QuorvaTest::RecordingAlertPresenter;
        QVAlertPresenter::install(m_alerts);
    }
    void cleanup()
    {
        // The presenter is uninstalled before it is deleted, so the program is not left with a
        // pointer to a destroyed object.
        QVAlertPresenter::install(nullptr);
        delete m_alerts;
        m_alerts = nullptr;
        m_alpha.reset();
        QVDate::setFixedNow(QVDate());
    }

    // The lists' row menu: what the step does not take (comments, untrash) shows disabled.
    void entriesPerSelection_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("off");
        // Ends with a separator and a comma, so that a row can append what follows: "delete"
        // alone, or the comments sub-menu, another separator and "delete".
        const QString single =
            "edit,quorva_now,convert_to_project,copy_title,copy_as_json,share>,|,project>,context>,tags>,priority>,|,";
        QTest::newRow("a Today task") << QStringList{"plain"} << single + "delete" << QStringList{};
        QTest::newRow("a Today task with comments")
            << QStringList{"commented"} << single + "comments>,|,delete"
            << QStringList{"copy_all_comments", "email_comments"};
        // The now entry is replaced by its opposite in the same place, and the rest matches a
        // Today task without comments.
        QTest::newRow("a Next task marked now")
            << QStringList{"flagged"} << "edit,not_quorva_now,convert_to_project,copy_title,copy_as_json,share>,|,project>,context>,tags>,"
               "priority>,|,delete"
            << QStringList{};
        // Several rows get a shorter menu in another order. One of the two tasks has a comment,
        // yet no comments sub-menu is expected.
        QTest::newRow("two Today tasks") << QStringList{"plain", "commented"}
                                         << "quorva_now,delete,|,project>,context>,tags>,priority>" << QStringList{};
    }
    void entriesPerSelection()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, shown);
        QFETCH(QStringList, off);
        today(QStringLiteral("plain"), [](Task &task) { task.setTags({QStringLiteral("red")}); });
        // Setting a tag on the task is not enough: the tag is also stored as a record of its own,
        // with the same title.
        auto tag = std::make_shared<Tag>();
        tag->setUuid(ShellTest::newUuid());
        tag->setTitle(QStringLiteral("red"));
        QVERIFY(QVDatabase::current()->dbTag().save(tag, true));
        const TaskPtr commented = today(QStringLiteral("commented"));
        auto comment = std::make_shared<TaskComment>();
        comment->setUuid(ShellTest::newUuid());
        // The comment belongs to its task through the uuid, so the task has to be stored first.
        comment->setTaskId(commented->uuid());
        comment->setContent(QStringLiteral("noted"));
        QVERIFY(QVDatabase::current()->dbComment().save(comment, true));
        next(QStringLiteral("flagged"), [](Task &task) { task.addToQuorvaNow(); });
        // The tag was written straight to the database, so the shared data is reloaded before the
        // plan and its menu are built.
        QVGlobalData::sharedInstance().reloadData();
        Plan plan;
        std::unique_ptr<QMenu> menu = plan.menuFor(rows);
        QVERIFY(menu);
        QCOMPARE(entries(menu.get()), shown);
        QCOMPARE(disabled(menu.get()), off);
    }

    // A chosen entry stores its change on the tasks it walks, and the lists follow.
    void chosenEntries_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("archived");   // a task archived after the menu was made
        QTest::addColumn<QStringList>("after");  // what each of t0, t1, t2 then holds
        QTest::addColumn<int>("alerts");
        QTest::newRow("a tag for two") << QStringList{"t0", "t2"} << "tags/red" << ""
                                       << QStringList{"tags red", "tags a b c d e", "tags red"} << 0;
        // t0 gets the tag. t1 already has five, so a sixth is refused with one alert, and the walk
        // ends there: t2 stays plain, and t0 keeps what it was given.
        QTest::newRow("a sixth tag alerts and stops the walk")
            << QStringList{"t0", "t1", "t2"} << "tags/red" << ""
            << QStringList{"tags red", "tags a b c d e", "plain"} << 1;
        // With a single task that has the tag, the entry works as a switch and takes it off.
        QTest::newRow("the tag that is on clears it")
            << QStringList{"t1"} << "tags/a" << "" << QStringList{"plain", "tags b c d e", "plain"} << 0;
        // In a mixed selection the entry adds and does not remove: t0 gets the tag it lacks, and
        // t1 stays as it was.
        QTest::newRow("a tag some have: they keep it")
            << QStringList{"t0", "t1"} << "tags/a" << "" << QStringList{"tags a", "tags a b c d e", "plain"} << 0;
        // t0 is changed before the walk meets the archived t1, and t2 behind it is not reached.
        // Compare the now entry below, which passes over t1 and still marks t2.
        QTest::newRow("a project: an archived task ends the walk")
            << QStringList{"t0", "t1", "t2"} << "project/Alpha" << "t1"
            << QStringList{"project Alpha", "tags a b c d e", "plain"} << 0;
        QTest::newRow("a context for two") << QStringList{"t0", "t2"} << "context/Home" << ""
                                           << QStringList{"context Home", "tags a b c d e", "context Home"} << 0;
        QTest::newRow("now skips an archived task") << QStringList{"t0", "t1", "t2"} << "quorva_now" << "t1"
                                                    << QStringList{"now", "tags a b c d e", "now"} << 0;
        QTest::newRow("priority for the selection")
            << QStringList{"t0", "t2"} << QStringLiteral("priority/") + QVDefines::priorityTitle(3) << ""
            << QStringList{"priority 3", "tags a b c d e", "priority 3"} << 0;
        QTest::newRow("delete") << QStringList{"t1", "t2"} << "delete" << ""
                                << QStringList{"plain", "trashed", "trashed"} << 0;
    }
    void chosenEntries()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, choice);
        QFETCH(QString, archived);
        QFETCH(QStringList, after);
        QFETCH(int, alerts);
        today(QStringLiteral("t0"));
        today(QStringLiteral("t1"), [](Task &task) { task.setTags({"a", "b", "c", "d", "e"}); });
        today(QStringLiteral("t2"));
        // The same six titles that the tasks and the choices use. They are stored as records and
        // loaded before the menu is made, since entry() looks for them in the tags sub-menu.
        for (const char *name : {"red", "a", "b", "c", "d", "e"}) {
            auto tag = std::make_shared<Tag>();
            tag->setUuid(ShellTest::newUuid());
            tag->setTitle(QString::fromLatin1(name));
            QVERIFY(QVDatabase::current()->dbTag().save(tag, true));
        }
        QVGlobalData::sharedInstance().reloadData();
        Plan plan;
        // Made before the archiving below, so the chosen entry starts from rows that are out of
        // date by then.
        std::unique_ptr<QMenu> menu = plan.menuFor(rows);
        QVERIFY(menu);
        QAction *action = entry(menu.get(), choice);
        QVERIFY2(action, qPrintable(choice));
        QVERIFY(action->isEnabled());
        // The change is made on a copy. Changing the row's own object would let the step see the
        // archiving without looking in the store.
        if (!archived.isEmpty()) {
            // Archived elsewhere: the store holds it, the row still shows the open task.
            const TaskPtr task = std::static_pointer_cast<Task>(plan.data(true)->itemAtIndexPath(plan.pathOf(archived)))->copy();
            task->setArchived(QVDate::now());
            QVERIFY(QVDatabase::current()->dbTask().save(task, true));
        }
        QuorvaTest::chooseMenuEntry(action);
        QStringList held;
        for (const char *title : {"t0", "t1", "t2"})
            held << stored(title);
        QCOMPARE(held, after);
        QCOMPARE(m_alerts->shown().size(), qsizetype(alerts));
        // The lists follow the store: a trashed task leaves Today, the others stay.
        QStringList expectedToday;
        // For the delete row, t1 and t2 are "trashed" and just t0 is expected. An archived t1 is
        // not marked as trashed, so it is expected to stay in the list.
        for (int i = 0; i < 3; ++i)
            if (after.at(i) != QStringLiteral("trashed"))
                expectedToday << QStringLiteral("t%1").arg(i);
        QStringList shown = plan.titles(true);
        // Sorted because this test is about which tasks are listed, not in which order.
        shown.sort();
        QCOMPARE(shown, expectedToday);
        // Each Today row has one estimate field, so the number of fields must follow the list. A
        // field left behind would belong to no row.
        QCOMPARE(plan.step->estimatedTimeViews().size(), expectedToday.size());
    }

    // Right-clicking a Next row while a Today row is selected: the menu is for the Next row and
    // its Delete trashes only that one.
    void rightClickInNextWhileTodaySelected()
    {
        today(QStringLiteral("planned"));
        next(QStringLiteral("waiting"));
        QVGlobalData::sharedInstance().reloadData();
        Plan plan;
        // The view is shown before a row's rectangle is asked for, since the press below is aimed
        // at the middle of that row.
        plan.stack->view()->show();
        plan.table(true)->selectRowAtIndexPath(plan.pathOf(QStringLiteral("planned")));
        QVTableView *nextTable = plan.table(false);
        const QRect row = nextTable->rectOfRowAtIndexPath(plan.pathOf(QStringLiteral("waiting")));
        // Goes through the table's own handling of a press at a point. menuFor would select the
        // rows itself and so hide whether the press moves the selection.
        std::unique_ptr<QMenu> menu(nextTable->menuForEvent(row.center()));
        QVERIFY(menu);
        // Asking for the menu must already have cleared the selection in the other list. Otherwise
        // Delete might take "planned" along.
        QVERIFY(plan.table(true)->selectedRowIndexPaths().isEmpty());
        QuorvaTest::chooseMenuEntry(entry(menu.get(), QStringLiteral("delete")));
        QCOMPARE(stored(QStringLiteral("waiting")), QStringLiteral("trashed"));
        QCOMPARE(stored(QStringLiteral("planned")), QStringLiteral("plain"));
        QVERIFY(plan.titles(false).isEmpty());
        QCOMPARE(plan.titles(true), QStringList{QStringLiteral("planned")});
    }

    // Delete with a row of Next selected trashes only that task.
    void deleteKeyInNext()
    {
        today(QStringLiteral("planned"));
        next(QStringLiteral("waiting"));
        next(QStringLiteral("later"));
        Plan plan;
        plan.table(false)->selectRowAtIndexPath(plan.pathOf(QStringLiteral("waiting")));
        // Calls the step's handler directly with the Next table. A second task in Next and one in
        // Today show that nothing beyond the selected row is touched.
        plan.step->tableViewDeleteKeyPressed(plan.table(false));
        QCOMPARE(stored(QStringLiteral("waiting")), QStringLiteral("trashed"));
        QCOMPARE(stored(QStringLiteral("later")), QStringLiteral("plain"));
        QCOMPARE(plan.titles(false), QStringList{QStringLiteral("later")});
        QCOMPARE(plan.titles(true), QStringList{QStringLiteral("planned")});
    }

    void copyTitle()
    {
        today(QStringLiteral("first"));
        today(QStringLiteral("second"), nullptr, 11);
        Plan plan;
        // Cleared first, so text left by an earlier test cannot make the comparison pass.
        QGuiApplication::clipboard()->clear();
        std::unique_ptr<QMenu> menu = plan.menuFor({QStringLiteral("second")});
        QuorvaTest::chooseMenuEntry(entry(menu.get(), QStringLiteral("copy_title")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
    }

    // Copy as JSON puts the task with its details on the clipboard as JSON; a share entry puts
    // the title there and opens its service's page.
    void dumpAndShare()
    {
        const TaskPtr task = today(QStringLiteral("Fix the gate"), [](Task &t) { t.setNotes(QStringLiteral("hinge")); });
        Plan plan;
        QList<QUrl> opened;
        // Takes the place of the real opener, so no browser starts. The address is kept for the
        // comparison, and true reports that it was opened.
        plan.step->setShareUrlOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        QGuiApplication::clipboard()->clear();
        std::unique_ptr<QMenu> menu = plan.menuFor({QStringLiteral("Fix the gate")});
        QuorvaTest::chooseMenuEntry(entry(menu.get(), QStringLiteral("copy_as_json")));
        // The parser throws on text that is not JSON, and at() throws on a missing key, so either
        // of them fails the test.
        const nlohmann::json dumped = nlohmann::json::parse(QGuiApplication::clipboard()->text().toStdString());
        QCOMPARE(QString::fromStdString(dumped.at("uuid").get<std::string>()), task->uuid());
        QCOMPARE(QString::fromStdString(dumped.at("title").get<std::string>()), QStringLiteral("Fix the gate"));

        // Cleared again, so that the title found below must come from the share entry and not from
        // the first copy.
        QGuiApplication::clipboard()->clear();
        const QString service =
            QVSharingViewController::serviceTitle(QVSharingViewController::Service::Twitter, false);
        QAction *share = entry(menu.get(), QStringLiteral("share/") + service);
        QVERIFY(share);
        QuorvaTest::chooseMenuEntry(share);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Fix the gate"));
        QCOMPARE(opened, QList<QUrl>{QVSharingViewController::sharePage(QVSharingViewController::Service::Twitter)});
        // Neither copying nor sharing may leave a change on the stored task.
        QCOMPARE(stored(QStringLiteral("Fix the gate")), QStringLiteral("plain"));
    }

    // Edit and Return open the editor with the step hearing it.
    void editOpensTheEditorForTheStep()
    {
        today(QStringLiteral("first"));
        Plan plan;
        plan.step->tableViewEnterKeyPressedOnRowAtIndexPath(plan.table(true), plan.pathOf(QStringLiteral("first")));
        std::unique_ptr<QMenu> menu = plan.menuFor({QStringLiteral("first")});
        QuorvaTest::chooseMenuEntry(entry(menu.get(), QStringLiteral("edit")));
        // One request came from the Return key and one from the menu entry. Both must carry the
        // step as the opener, because it is the one the editor later reports a save to.
        QCOMPARE(plan.host.edited.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(std::static_pointer_cast<Task>(plan.host.edited.at(i))->title(), QStringLiteral("first"));
            QCOMPARE(plan.host.openers.at(i), static_cast<QVItemEditorWindowDelegate *>(plan.step.get()));
        }
    }

    // Converting shows the new project's page on top of the step, also from a page pushed above it.
    void conversionShowsTheProject_data()
    {
        QTest::addColumn<bool>("pageAbove");
        QTest::newRow("from the step") << false;
        QTest::newRow("a detail page on top") << true;
    }
    void conversionShowsTheProject()
    {
        QFETCH(bool, pageAbove);
        today(QStringLiteral("big job"));
        today(QStringLiteral("small job"), nullptr, 11);
        Plan plan;
        // The menu is made while the step is on top. A page may then be pushed before the entry is
        // chosen, as when the user moves on with the action still pending.
        std::unique_ptr<QMenu> menu = plan.menuFor({QStringLiteral("big job")});
        if (pageAbove)
            plan.stack->pushViewController(std::make_shared<KWViewController>(), false);
        QuorvaTest::chooseMenuEntry(entry(menu.get(), QStringLiteral("convert_to_project")));
        QCOMPARE(plan.titles(true), QStringList{QStringLiteral("small job")});
        QCOMPARE(plan.step->estimatedTimeViews().size(), 1);
        // The order counts: first the task is reported as turned into a project, then the project
        // as made from it.
        QCOMPARE(plan.host.recorder.heard,
                 (QStringList{QStringLiteral("task big job %1").arg(int(EditTypeTaskTurnedIntoProject)),
                              QStringLiteral("project big job %1").arg(int(EditTypeProjectMadeFromTask))}));
        // The page is waited for, as it need not be there when the menu action returns.
        QTRY_VERIFY(dynamic_cast<QVProjectContentViewController *>(plan.stack->topViewController()));
        // The step and the project's page, in both rows: a page that was pushed above the step has
        // to be gone, not left between the two.
        QCOMPARE(plan.stack->viewControllers().size(), qsizetype(2));
        auto *page = dynamic_cast<QVProjectContentViewController *>(plan.stack->topViewController());
        QCOMPARE(page->project()->title(), QStringLiteral("big job"));
        // The page must know that it was opened from the daily plan and must report its edits to
        // the step. Otherwise a change made on the project's page would not reach the plan.
        QVERIFY(page->parentObj() && page->parentObj()->isDailyPlanBox());
        QCOMPARE(page->editParent(), static_cast<QVItemEditDelegate *>(plan.step.get()));
    }

    // The project's page in the plan window, with the window's Back, grabbed for a look.
    void projectPageInThePlanWindow()
    {
        today(QStringLiteral("Write the report"));
        next(QStringLiteral("Book a room"));
        PlanWindow plan;
        QVPlanReviewWindowController *controller = plan.controller;
        QVDailyPlanViewController *step = plan.step;
        QVERIFY(step);
        QVERIFY(ShellTest::grabToPng(plan.window.get(), QStringLiteral("plan-window-before-conversion")));
        const QVObjectPtr task = step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 0));
        // Hands the action to the step without a menu, with the first Today row as its one item.
        step->performMenuAction({QVObjectAction::Convert, QString(), false, -1, {task}});
        QTRY_VERIFY(dynamic_cast<QVProjectContentViewController *>(controller->navigationController()->topViewController()));
        // On the project's page the window offers Back and hides Done. Going back reverses this,
        // which is checked at the end.
        QVERIFY(controller->toolbarItem(QVToolbarItemIdentifierBack)->isVisible());
        QVERIFY(!controller->toolbarItem(QVToolbarItemIdentifierDone)->isVisible());
        QVERIFY(ShellTest::grabToPng(plan.window.get(), QStringLiteral("plan-window-project-page")));
        controller->backButtonClicked();
        QCOMPARE(controller->navigationController()->topViewController(), static_cast<KWViewController *>(step));
        QVERIFY(controller->toolbarItem(QVToolbarItemIdentifierDone)->isVisible());
    }

    // The editor of the plan window saves a copy: the step re-places it, a typed estimate goes
    // with it, and Done stores the copy (not the older object the estimate was typed into). The
    // roads that hand the stored task on without saving it (the editor closed unsaved, Copy as
    // JSON, the task pane and back) leave the typing to go on: a later typed value is the one Done
    // stores.
    void editorSaveReplacesTheTask_data()
    {
        // The first two roads save a changed copy, and the other three hand the task on without a
        // save. The test body splits along the same line.
        QTest::addColumn<QString>("road");
        QTest::newRow("renamed") << "renamed";
        QTest::newRow("moved to tomorrow") << "tomorrow";
        QTest::newRow("Return, the editor closed unsaved, typed again") << "unsaved";
        QTest::newRow("Copy as JSON, typed again") << "json";
        QTest::newRow("Space, the task pane and back, typed again") << "pane";
    }
    void editorSaveReplacesTheTask()
    {
        QFETCH(QString, road);
        const bool tomorrow = road == QStringLiteral("tomorrow");
        today(QStringLiteral("first"));
        today(QStringLiteral("second"), nullptr, 11);
        // Makes the editor (a plain window) and the task pane (a blank page) and keeps whom the
        // editor tells.
        struct EditorFactory : QVWindowContentFactory
        {
            // The factory owns the editor, and the window gets a plain pointer to it. The factory
            // is declared before PlanWindow in this test, so the window is destroyed first and
            // does not outlive its editor.
            std::unique_ptr<QWidget> editor = std::make_unique<QWidget>();
            QVItemEditorWindowDelegate *delegate = nullptr;
            // Installs itself for as long as it lives. It must exist before an editor or the task
            // pane is asked for.
            EditorFactory() { install(this); }
            ~EditorFactory() override { install(nullptr); }
            QWidget *makeEditor(const QVObjectPtr &, QWidget *, const QVEditorDelegates &delegates) override
            {
                delegate = delegates.window;
                return editor.get();
            }
            KWViewControllerPtr makeTaskPane(const TaskPtr &, const QRect &, KWViewController *, const QVObjectPtr &) override
            {
                return std::make_shared<KWViewController>(new QWidget);
            }
        } editors;
        PlanWindow plan;
        QVPlanReviewWindowController *controller = plan.controller;
        QVDailyPlanViewController *step = plan.step;
        QVERIFY(step);
        // Fills in the first row's field and then tells the step, as typing would. The field is
        // looked up on each call, because the step may have built new fields since the last one.
        const auto type = [step](qint64 hour, qint64 minute) {
            QVEstimatedTimeView *field = step->estimatedTimeViews().at(0);
            field->setHour(hour);
            field->setMinute(minute);
            step->estimatedTimeViewChangeToHour(field, hour, minute);
        };
        // Reads the row afresh on each call, since the object in the list may have been replaced
        // after a save or a reload.
        const auto first = [step] { return std::static_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 0))); };
        const QString other =
            std::static_pointer_cast<Task>(step->todayTableData()->itemAtIndexPath(QVIndexPath(0, 1)))->title();
        if (road != QStringLiteral("renamed") && !tomorrow) {
            type(0, 30);
            if (road == QStringLiteral("unsaved")) {
                step->tableViewEnterKeyPressedOnRowAtIndexPath(step->todayTableView(), QVIndexPath(0, 0));
                QCOMPARE(controller->taskEditor(), editors.editor.get());
                // The editor closes without having reported an edit, which is what makes this the
                // unsaved road.
                editors.delegate->editorWindowDidResign(editors.editor.get());
            } else if (road == QStringLiteral("json")) {
                step->performMenuAction({QVObjectAction::Dump, QString(), false, -1, {first()}});
                const nlohmann::json dumped = nlohmann::json::parse(QGuiApplication::clipboard()->text().toStdString());
                // The estimate is still unsaved at this point, so the JSON must come from a task
                // that already carries the typed 30 minutes.
                QCOMPARE(dumped.at("estimated_time").get<qint64>(), qint64(30));
            } else {
                step->todayTableView()->selectRowAtIndexPath(QVIndexPath(0, 0));
                step->tableViewBlankKeyPressedOnRowAtIndexPath(step->todayTableView(), QVIndexPath(0, 0));
                QCOMPARE(controller->navigationController()->viewControllers().size(), qsizetype(2));
                controller->backButtonClicked();
                QCOMPARE(controller->navigationController()->topViewController(), static_cast<KWViewController *>(step));
            }
            // Typed after the detour. If the step now wrote to one object and saved another, the
            // store would end up with 30 or with nothing, not with 45.
            type(0, 45);
            const TaskPtr typed = first();
            step->toolbarDidClickDoneButton(nullptr);
            QCOMPARE(QVDatabase::current()->dbTask().findById(typed->uuid(), QString())->estimatedTime(), quint64(45));
            return;
        }
        // 1 hour 15 minutes, checked below as 75 minutes in the field and again in the store.
        type(1, 15);
        step->tableViewEnterKeyPressedOnRowAtIndexPath(step->todayTableView(), QVIndexPath(0, 0));
        QCOMPARE(controller->taskEditor(), editors.editor.get());
        QVERIFY(controller->maskView() && controller->maskView()->isVisible());

        // The editor stores its own copy of the task and tells its delegate.
        const TaskPtr copy = QVDatabase::current()->dbTask().findById(first()->uuid(), QString());
        copy->setTitle(QStringLiteral("renamed"));
        if (tomorrow)
            copy->setStartAt(QVDate::daySinceToday(1));
        QVERIFY(QVBizTask::sharedInstance().save(copy));
        // The order matters: the edit is reported while the editor is still open, and the closing
        // comes after it. The mask must then be gone.
        editors.delegate->editorDidEditItem(editors.editor.get(), copy, EditTypeCreated);
        editors.delegate->editorWindowDidResign(editors.editor.get());
        QVERIFY(!controller->maskView()->isVisible());

        // A task moved to tomorrow leaves the Today list, so the other task alone remains there.
        QStringList expected{other};
        if (!tomorrow)
            expected << QStringLiteral("renamed");
        expected.sort();
        QStringList shown;
        for (const QVObjectPtr &item : step->todayTableData()->filteredItems())
            shown << std::static_pointer_cast<Task>(item)->title();
        shown.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(step->estimatedTimeViews().size(), expected.size());
        // The row is found with the saved copy, although the list may hold another object for the
        // same task. Fields and rows share their index, so the field at that index must show the
        // typed time.
        if (const std::optional<QVIndexPath> row = step->todayTableData()->indexPathOfItem(copy)) {
            const QVEstimatedTimeView *renamedField = step->estimatedTimeViews().at(row->row());
            QCOMPARE(renamedField->hour() * 60 + renamedField->minute(), 75);
        }
        QCOMPARE(step->todayTableData()->indexPathOfItem(copy).has_value(), !tomorrow);
        step->toolbarDidClickDoneButton(nullptr);
        const TaskPtr after = QVDatabase::current()->dbTask().findById(copy->uuid(), QString());
        QCOMPARE(after->title(), QStringLiteral("renamed"));
        // After the move to tomorrow the typed estimate is dropped with the row, so 0 is stored.
        // The renamed task stays in the plan and gets its 75 minutes.
        QCOMPARE(after->estimatedTime(), quint64(tomorrow ? 0 : 75));
    }

    // The window may take the step's view with it before the step itself goes.
    void stepOutlivesItsView()
    {
        today(QStringLiteral("first"));
        auto step = std::make_shared<QVDailyPlanViewController>(nullptr, QRect(0, 0, 760, 560));
        step->loadView();
        QVERIFY(step->todayTableView());
        // There is nothing to compare afterwards: the test passes if the step can be destroyed
        // without touching its deleted view or the null host.
        delete step->view();
        step.reset();
    }

    // A change from another computer, written to the store as a pull writes it and reported as
    // a finished pass reports it, while an estimate is being typed: the plan window's lists show
    // what a plan window opened then shows, the field being typed in keeps its digits and the
    // keyboard, and Done stores the typed estimate on the task as it now is.
    void syncInShowsAsAFreshLoad_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a task ticked") << "tick";
        QTest::newRow("two tasks added for today") << "add";
        QTest::newRow("the task being estimated renamed") << "rename";
        QTest::newRow("a task sent to Next") << "next";
    }
    void syncInShowsAsAFreshLoad()
    {
        QFETCH(QString, change);
        const TaskPtr print = today(QStringLiteral("Print forms"), nullptr, 8);
        const TaskPtr call = today(QStringLiteral("Call Bob"), nullptr, 11);
        // Gives the Next list a task of an active project, so that the comparison of the rows
        // covers more than plain tasks.
        next(QStringLiteral("Read report"), [this](Task &task) {
            task.setProjectId(m_alpha->uuid());
            task.setProjectTitle(m_alpha->title());
            task.setIsProjectActive(true);
        });
        PlanWindow plan;
        QVERIFY(plan.step);
        plan.window->activateWindow();
        // The check that the field still has the keyboard needs an active window, so the test
        // waits for that before it gives the field the focus.
        QVERIFY(QTest::qWaitForWindowActive(plan.window.get()));
        const std::optional<QVIndexPath> callRow = plan.step->todayTableData()->indexPathOfItem(call);
        QVERIFY(callRow);
        // The guarded pointer becomes null if the field is destroyed. A field that was built anew
        // with the same digits would therefore not pass the check below.
        QPointer<QVEstimatedTimeView> field = plan.step->estimatedTimeViews().at(callRow->row());
        QVERIFY(field->makeForFirstResponder());
        field->setHour(1);
        field->setMinute(20);
        plan.step->estimatedTimeViewChangeToHour(field, 1, 20);

        QVDatabase &db = *QVDatabase::current();
        if (change == QStringLiteral("tick")) {
            // Each change is made on a copy and written to the store directly, so the window's
            // rows stay out of date until the sync is reported.
            const TaskPtr done = print->copy();
            done->setCompleted(localDate(2026, 12, 14, 9, 5));
            QVERIFY(db.dbTask().save(done, true));
        } else if (change == QStringLiteral("add")) {
            // At 10:00 and 12:00, one before and one after "Call Bob" at 11:00, so the row being
            // estimated may have to move together with its field.
            QVERIFY(today(QStringLiteral("Buy stamps"), nullptr, 10));
            QVERIFY(today(QStringLiteral("Water plants"), nullptr, 12));
        } else if (change == QStringLiteral("rename")) {
            const TaskPtr renamed = call->copy();
            renamed->setTitle(QStringLiteral("Call Bob back"));
            QVERIFY(db.dbTask().save(renamed, true));
        } else {
            const TaskPtr later = print->copy();
            // The start is cleared along with the attribute, so that no date for today is left on
            // the task.
            later->setAttribute(QVTaskAttributeNext);
            later->setStartAt(QVDate());
            QVERIFY(db.dbTask().save(later, true));
        }
        QVDesktopWindows windows;
        // The plan window is not handed over here. The object that receives the sync result has to
        // reach the open window by itself.
        windows.applicationDidSyncData(QVShellSyncResult{200, true, false, true});

        // Built from the store as it is now, this plan is the measure for the open window. Its
        // constructor has already asked for the Next list, so the window's step does the same
        // before the two are compared.
        Plan fresh;
        plan.step->showNextTasks();
        QCOMPARE(rowsShown(plan.step->todayTableView()), rowsShown(fresh.table(true)));
        QCOMPARE(rowsShown(plan.step->nextTableView()), rowsShown(fresh.table(false)));
        // Two empty lists would be equal as well, so this makes sure that something was compared.
        QVERIFY(!rowsShown(fresh.table(true)).isEmpty());
        // Each field beside its row; the one being typed in as it was.
        QCOMPARE(plan.step->estimatedTimeViews().size(), plan.step->todayTableData()->countOfFilteredItems());
        QVERIFY(field);
        const std::optional<QVIndexPath> typedRow = plan.step->todayTableData()->indexPathOfItem(call);
        QVERIFY(typedRow);
        // The very same field object must now stand at the task's present row, whatever that row
        // has become.
        QCOMPARE(plan.step->estimatedTimeViews().at(typedRow->row()), field.data());
        QVERIFY(field->isFirstResponder());
        QCOMPARE(field->hour() * 60 + field->minute(), qint64(80));
        // The first row's field sits at the fixed top, and each further row is one pitch lower. A
        // field that kept its place while its row moved would fail here.
        QCOMPARE(field->y(), QVDailyPlanViewController::estimateFieldTop
                                 + QVDailyPlanViewController::estimateFieldPitch * typedRow->row());

        plan.step->toolbarDidClickDoneButton(nullptr);
        const TaskPtr held = db.dbTask().findById(call->uuid(), QString());
        QCOMPARE(held->estimatedTime(), quint64(80));
        // The renaming must survive Done: saving the task object from before the sync would bring
        // the old title back.
        QCOMPARE(held->title(), change == QStringLiteral("rename") ? QStringLiteral("Call Bob back") : QStringLiteral("Call Bob"));
    }

    // A row whose task another computer changed, acted on before the pass has reported it: the
    // action works on the stored task, keeping what the other computer did; a task already where
    // the action would put it is only shown as it is.
    void staleRowActsOnTheStoredTask_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        // The completion from elsewhere keeps its 09:05. Toggling the stored task would open it
        // again, and completing it from the stale row would write 10:30.
        QTest::newRow("check box, ticked elsewhere")
            << "tick" << "check box" << "Print forms | Completed | completed 09:05 | priority 0";
        QTest::newRow("check box, renamed elsewhere")
            << "rename" << "check box" << "Print all forms | Completed | completed 10:30 | priority 0";
        // The task has already left today, so the button leaves its new date alone. In the next
        // row the task is still in today's plan, and the button sends it to Next under its new
        // title.
        QTest::newRow("Today button, moved to tomorrow elsewhere")
            << "tomorrow" << "Today button" << "Print forms | Tomorrow | open | priority 0";
        QTest::newRow("Today button, renamed elsewhere")
            << "rename" << "Today button" << "Print all forms | Next | open | priority 0";
        // One press raises the priority from 0 to 1, while the menu entry below sets 3 directly.
        QTest::newRow("P, renamed elsewhere") << "rename" << "P" << "Print all forms | Today | open | priority 1";
        QTest::newRow("priority entry, renamed elsewhere")
            << "rename" << "priority" << "Print all forms | Today | open | priority 3";
        QTest::newRow("Delete, renamed elsewhere") << "rename" << "Delete" << "Print all forms | Trash | trashed | priority 0";
    }
    void staleRowActsOnTheStoredTask()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        const TaskPtr print = today(QStringLiteral("Print forms"), nullptr, 8);
        QVERIFY(today(QStringLiteral("Call Bob"), nullptr, 11));
        Plan plan;
        // The list's own object, taken before the change, so the actions below are given the stale
        // task on purpose.
        const TaskPtr row = std::static_pointer_cast<Task>(plan.data(true)->itemAtIndexPath(plan.pathOf(QStringLiteral("Print forms"))));
        QVERIFY(row);

        const TaskPtr changed = print->copy();
        if (elsewhere == QStringLiteral("tick")) {
            changed->setCompleted(localDate(2026, 12, 14, 9, 5));
        } else if (elsewhere == QStringLiteral("rename")) {
            changed->setTitle(QStringLiteral("Print all forms"));
        } else {
            // The same hour one day later, seen from the fixed clock of 14 December.
            changed->setStartAt(localDate(2026, 12, 15, 8, 0));
        }
        QVERIFY(QVDatabase::current()->dbTask().save(changed, true));

        // Still found under the old title, since the list has not heard of the change.
        plan.table(true)->selectRowAtIndexPath(plan.pathOf(QStringLiteral("Print forms")));
        if (action == QStringLiteral("check box")) {
            plan.step->toggleCompletion(row);
        } else if (action == QStringLiteral("Today button")) {
            plan.step->taskCellClickTodayButton(row);
        } else if (action == QStringLiteral("P")) {
            plan.step->tableViewPKeyPressed(plan.table(true));
        } else if (action == QStringLiteral("Delete")) {
            plan.step->tableViewDeleteKeyPressed(plan.table(true));
        } else {
            // menuFor selects the row again by its old title, and the entry then has to find the
            // stored task behind it.
            std::unique_ptr<QMenu> menu = plan.menuFor({QStringLiteral("Print forms")});
            QVERIFY(menu);
            QuorvaTest::chooseMenuEntry(entry(menu.get(), QStringLiteral("priority/") + QVDefines::priorityTitle(3)));
        }
        // The old object serves just for its uuid and repeat number here. The title in the result
        // comes from the store.
        QCOMPARE(storedState(print), expected);
    }

    // A typed line: without a date an all-day plan task of today; with one, the parsed start.
    void quickInputDates_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("allday");
        QTest::addColumn<bool>("inToday");
        QTest::newRow("no date") << "Buy milk" << "2026-12-14 00:00" << true << true;
        // "3pm" is taken as 15:00 today and makes the task a timed one, where the other lines give
        // all-day tasks that start at midnight.
        QTest::newRow("a time today") << "Call Bob 3pm" << "2026-12-14 15:00" << false << true;
        QTest::newRow("today by caret") << "^today Read" << "2026-12-14 00:00" << true << true;
        // Stored with tomorrow's date and so not listed in Today, which also means that it gets no
        // estimate field.
        QTest::newRow("tomorrow") << "Pay rent ^tomorrow" << "2026-12-15 00:00" << true << false;
    }
    void quickInputDates()
    {
        QFETCH(QString, line);
        QFETCH(QString, start);
        QFETCH(bool, allday);
        QFETCH(bool, inToday);
        Plan plan;
        // Calls the input handler directly with the line, as if it had been typed and confirmed.
        plan.step->taskInputViewDidInputString(plan.step->taskInputView(), line);
        const QList<TaskPtr> all = QVDatabase::current()->dbTask().queryTasks(QStringLiteral("select * from ztask"));
        // The store was empty before, so the one task must be the typed one. This has to hold
        // before first() is used.
        QCOMPARE(all.size(), qsizetype(1));
        const TaskPtr task = all.first();
        QCOMPARE(task->startAt().stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm")), start);
        QCOMPARE(task->allday(), allday);
        QCOMPARE(plan.titles(true).size(), inToday ? 1 : 0);
        QCOMPARE(plan.step->estimatedTimeViews().size(), inToday ? 1 : 0);
    }
};

QUORVA_TEST_MAIN(tst_QVDailyPlanMenu)
#include "tst_QVDailyPlanMenu_widgets.moc"
