// The task list's keys, clicks, context-menu commands and drops on a real store: P, Return,
// Ctrl+E, Space, the deletes, Left and a read-only list by key events; the tag limit, copies and
// the comments mail through the menu's choices; the check box, subtask and Today spots by mouse
// clicks; drops of built drag data, refused and moved, the move kept in the store.

#include "MenuTestSupport.h"
#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "KWPasteboard.h"
#include "QVAlertPresenter.h"
#include "QVBizTask.h"
#include "QVListCellDelegate.h"
#include "QVOutlineView.h"
#include "QVSubtaskPopover.h"
#include "QVTableDragData.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"
#include "SubTask.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;

namespace {

// Stands in for the page that owns the list: every delegate call appends one line to `calls`, so a
// test can check which requests left the controller, how many there were and in what order.
class Page : public QObject, public QuorvaTableViewDelegate, public QVItemEditDelegate
{
public:
    QStringList calls;

    // The kind is asked before each static_cast, since the cast itself checks nothing. A null
    // item, or one that is none of the three kinds, gives "?" instead of a crash.
    static QString titleOf(const QVObjectPtr &item)
    {
        if (item && item->isTask())
            return static_cast<const Task &>(*item).title();
        if (item && item->isProject())
            return static_cast<const Project &>(*item).title();
        if (item && item->isContext())
            return static_cast<const Context &>(*item).title();
        return QStringLiteral("?");
    }
    void quorvaTableDidDoubleClickItem(QuorvaTableViewController *, const QVObjectPtr &item, const QVIndexPath &) override
    {
        calls << "double " + titleOf(item);
    }
    void quorvaTableAskedEditItem(QuorvaTableViewController *, const QVObjectPtr &item,
                                  const std::optional<QVIndexPath> &) override
    {
        calls << "edit " + titleOf(item);
    }
    void quorvaTableClickedTodayButton(QuorvaTableViewController *, const TaskPtr &task, const QVIndexPath &) override
    {
        calls << "today " + task->title();
    }
    // The edit type is written as its plain number, and the expected strings below rely on those
    // numbers: 4 follows a click on the check box, 6 a trashing, 7 an untrashing. Renumbering
    // EditType breaks them.
    void actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType type) override
    {
        calls << QStringLiteral("task %1 %2").arg(task->title()).arg(int(type));
    }
    void actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType type) override
    {
        calls << QStringLiteral("project %1 %2").arg(project->title()).arg(int(type));
    }
    void actorDidEditContext(void *, const std::shared_ptr<Context> &context, EditType type) override
    {
        calls << QStringLiteral("context %1 %2").arg(context->title()).arg(int(type));
    }
};

// Once installed, it takes the place of the subtask list and opens nothing.
class RecordingPopover : public QVSubtaskPopover
{
public:
    QStringList opened;
    void toggle(const TaskPtr &task, QWidget *, const QRect &anchor, bool) override
    {
        // An empty anchor is marked in the text, so comparing `opened` with just the title also
        // proves that the button's rectangle was passed along.
        opened << task->title() + (anchor.isEmpty() ? " (no anchor)" : "");
    }
};

// `adjust` runs before the save, so its changes go into the store with the task's first write. A
// refused save gives null.
TaskPtr storedNextTask(const QString &title, const std::function<void(Task &)> &adjust = nullptr)
{
    auto task = std::make_shared<Task>();
    task->setTitle(title);
    task->setAttribute(QVTaskAttributeNext);
    if (adjust)
        adjust(*task);
    return QVBizTask::sharedInstance().save(task) ? task : nullptr;
}

// Looks the task up by its uuid in the current database, so that a check does not rest on the
// pointer the test already holds. Trashed tasks are found too; deleteKeys counts on that.
TaskPtr reread(const TaskPtr &task)
{
    return QVDatabase::current()->dbTask().findById(task->uuid(), QString());
}

// Titles of the rows as the table shows them, "[header]" for headers.
QStringList rowTexts(const QVTableView &view)
{
    QStringList texts;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QModelIndex index = view.model()->index(row, 0);
        // The brackets keep a header apart from a task of the same title when two listings are
        // compared.
        texts << (index.data(QVTableRoles::IsHeaderRole).toBool() ? "[" + index.data().toString() + "]"
                                                                  : index.data().toString());
    }
    return texts;
}

// A single object takes the path of dataForObject, several are appended to one data object. The
// caller owns the result; the tests put it in a unique_ptr.
QMimeData *dragOf(const QList<QVObjectPtr> &objects)
{
    if (objects.size() == 1)
        return QVTableDragData::dataForObject(objects.first());
    auto *data = new QVTableDragData;
    for (const QVObjectPtr &object : objects)
        data->appendObject(object);
    return data;
}

// A list shown in a window with a sidebar beside it.
struct List
{
    QWidget window;
    // The window owns the sidebar as its Qt child, so nothing here deletes it. It is there to
    // receive the keyboard when Left is pressed.
    QVOutlineView *sidebar = new QVOutlineView(&window);
    Page page;
    // Declared last and therefore destroyed first, while the page it reports to and the window
    // around its view still exist. Keep this order when adding members.
    QuorvaTableViewController controller;

    explicit List(const QVObjectPtr &owner)
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(sidebar);
        controller.view()->setParent(&window);
        layout->addWidget(controller.view(), 1);
        // Set before the data is loaded, so that the page is already in place for whatever the
        // controller reports from then on.
        controller.setDelegate(&page);
        window.resize(700, 400);
        // A fixed width in a window of 700 gives the rows the same room in each test; the sidebar
        // shares the remaining 200 pixels with the layout's margins and spacing.
        controller.view()->setFixedWidth(500);
        controller.loadDataForObject(owner);
        // Showing the window activates its layout, which gives the table its real size before
        // spots and row rectangles are worked out.
        window.show();
    }
    QVTableView &table() { return *controller.tableView(); }
    // Empty when the item has no row in the list, which the tests use to see that a task or
    // context has left it. Where the result is dereferenced directly, the item must be listed.
    std::optional<QVIndexPath> pathOf(const QVObjectPtr &item) { return controller.tableData().indexPathOfItem(item); }
    // Each item must have a row in the list, because its path is dereferenced unchecked.
    void select(const QList<QVObjectPtr> &items)
    {
        QList<QVIndexPath> paths;
        for (const QVObjectPtr &item : items)
            paths << *pathOf(item);
        table().selectRowsWithIndexPaths(paths);
    }
    // Turns the table's selected paths back into objects through the controller's data, so a check
    // can compare items rather than row numbers.
    QList<QVObjectPtr> selected()
    {
        QList<QVObjectPtr> items;
        for (const QVIndexPath &path : table().selectedRowIndexPaths())
            items << controller.tableData().itemAtIndexPath(path);
        return items;
    }
    // The event goes straight to the table, whether or not it has the focus, and is handled before
    // the call returns; its effect can be checked on the next line.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&table(), Qt::Key(key), modifiers);
    }
    // The centre of a row's spot, in the table's viewport.
    QPoint spot(const QVObjectPtr &item, QVCellElementKind kind)
    {
        // The position comes from the delegate's own layout of the row, not from fixed pixels, so
        // the clicks follow a change in how rows are laid out.
        const QVCellLayout layout = QVListCellDelegate::layoutOfRow(&table(), &controller, *pathOf(item));
        const QVCellElement *element = layout.find(kind);
        // (-1, -1) says that the row has no such element. Callers check x() >= 0 first, as a click
        // there would miss the row and prove nothing.
        return element ? element->frame.center().toPoint() : QPoint(-1, -1);
    }
};

// Reads the boxes held by the global data, so they must be stored and reloaded first, as init()
// does.
BoxPtr boxOf(QVBoxType type)
{
    return QVGlobalData::sharedInstance().boxWithType(type);
}

} // namespace

// Each test gets a store of its own from init() and loses it in cleanup(). The lists are locals of
// the tests, so they are gone before cleanup() removes the presenter and closes the store.
class TestQuorvaTableViewControllerKeys : public QObject
{
    Q_OBJECT

    RecordingAlertPresenter *m_alerts = nullptr;

private Q_SLOTS:
    void init()
    {
        QVERIFY(!openRuleStore().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeScheduled,
                                       QVBoxTypeTrash, QVBoxTypeContexts, QVBoxTypeCompleted, QVBoxTypeProjects}));
        // The boxes were just written to the store; without the reload boxOf() would look in data
        // read before they existed.
        QVGlobalData::sharedInstance().reloadData();
        m_alerts = new RecordingAlertPresenter;
        // From here on alerts are recorded, so a test can count them and read their text.
        QVAlertPresenter::install(m_alerts);
    }
    void cleanup()
    {
        // Uninstalled before it is deleted, so the installed pointer does not outlive the
        // presenter.
        QVAlertPresenter::install(nullptr);
        delete m_alerts;
        m_alerts = nullptr;
        // spotClicks installs a popover that lives on its own stack. Clearing it here, which also
        // happens when that test stops early, keeps the next test from reaching it.
        QVSubtaskPopover::install(nullptr);
        closeRuleStore();
    }

    // P cycles the selected tasks' priority and leaves a project alone; the selection then holds
    // the tasks only.
    void pOnMixedSelection()
    {
        const GoalPtr goal = storedGoal("Fit");
        // Project and task share the goal, which is what puts both into the one list shown for it.
        const ProjectPtr project = storedProject("Gym", goal);
        const TaskPtr high = storedTask("Stretch", nullptr, goal);
        QVERIFY(project && high);
        // 3 is where the cycle wraps: the first P takes 3 to 0, the second 0 to 1. Starting lower
        // would leave the wrap untested.
        high->setPriority(3);
        QVERIFY(QVBizTask::sharedInstance().save(high));
        List list(goal);
        QVERIFY(list.pathOf(project) && list.pathOf(high));
        list.select({project, high});
        list.key(Qt::Key_P);
        QCOMPARE(reread(high)->priority(), qint64(0));
        // Two rows were selected and one is left: the project has dropped out of the selection, so
        // the second P meets the task alone.
        QCOMPARE(list.selected().size(), 1);
        QCOMPARE(list.selected().first()->uuid(), high->uuid());
        list.key(Qt::Key_P);
        QCOMPARE(reread(high)->priority(), qint64(1));
        // Ctrl+P and Alt+P are the window's.
        list.key(Qt::Key_P, Qt::ControlModifier);
        list.key(Qt::Key_P, Qt::AltModifier);
        QCOMPARE(reread(high)->priority(), qint64(1));
        QVERIFY(list.page.calls.contains("task Stretch 2"));
    }

    // P saves a task with its repeat rule and reminders, and passes over trashed tasks.
    void pKeepsDetailsAndSkipsTrashed()
    {
        const TaskPtr task = storedRepeatingTaskWithReminder("Water the plants");
        QVERIFY(task);
        {
            // The box is asked of the task itself, because its dates decide which list it appears
            // in.
            List list(boxOf(QVBizTask::getTaskBoxType(task)));
            QVERIFY(list.pathOf(task));
            // As the list holds it: the rule and reminders still in their stored texts.
            const TaskPtr listed = std::static_pointer_cast<Task>(list.controller.tableData().itemAtIndexPath(*list.pathOf(task)));
            // Both texts are taken from the store before the listed task is stripped below, since
            // they are what is put back into it.
            const QString repeaterJson = reread(task)->repeaterJson();
            const QString remindersJson = reread(task)->remindersJson();
            QVERIFY(!repeaterJson.isEmpty() && !remindersJson.isEmpty());
            listed->setLegacyRepeater(nullptr);
            listed->setReminders({});
            listed->setRepeaterJson(repeaterJson);
            listed->setRemindersJson(remindersJson);
            // The live rule and reminders are now empty and only the texts hold them, with the
            // flag saying so. A save that wrote the empty fields would lose both; the checks after
            // P look for exactly that.
            listed->setDetailDataUnloaded(true);
            list.select({task});
            list.key(Qt::Key_P);
            const TaskPtr stored = reread(task);
            QCOMPARE(stored->priority(), qint64(1));
            QVERIFY(stored->hasRepeater());
            QCOMPARE(stored->reminders().size(), 1);
        }
        const TaskPtr trashed = storedNextTask("Old chore");
        QVERIFY(QVBizTaskState::sharedInstance().trashWithCheck(trashed, nullptr));
        List trash(boxOf(QVBoxTypeTrash));
        QVERIFY(trash.pathOf(trashed));
        trash.select({trashed});
        trash.key(Qt::Key_P);
        // A task that P acts on would go from 0 to 1, so 0 shows that the trashed one was passed
        // over.
        QCOMPARE(reread(trashed)->priority(), qint64(0));
        QVERIFY(trash.page.calls.isEmpty());
    }

    // Return and Ctrl+E ask the page to edit, Space is a double click; a read-only list asks
    // nothing, has no menu, and Left leaves its selection.
    void editKeysAndReadOnlyList()
    {
        const TaskPtr task = storedNextTask("Call the bank");
        List list(boxOf(QVBoxTypeNext));
        list.select({task});
        list.key(Qt::Key_Return);
        list.key(Qt::Key_E, Qt::ControlModifier);
        list.key(Qt::Key_Space);
        // The whole list is compared, so an extra call or a changed order fails as well as a
        // missing one.
        QCOMPARE(list.page.calls, (QStringList{"edit Call the bank", "edit Call the bank", "double Call the bank"}));

        // Emptied so that the comparison below sees only what the read-only list lets through.
        list.page.calls.clear();
        list.controller.setEditable(false);
        list.key(Qt::Key_Return);
        list.key(Qt::Key_E, Qt::ControlModifier);
        list.key(Qt::Key_Left);
        QCOMPARE(list.page.calls, QStringList());
        // In an editable list Left clears the selection, as leftGoesToTheSidebar shows; here the
        // one row stays selected.
        QCOMPARE(list.selected().size(), 1);
        QVERIFY(!list.controller.tableViewMenuForRows(&list.table(), {*list.pathOf(task)}));
    }

    // Ctrl+Shift+F folds and unfolds the selected row's section; Ctrl+F is left to the window.
    void foldKey()
    {
        const ProjectPtr project = storedProject("House");
        const TaskPtr task = storedTask("paint", project);
        List list(boxOf(QVBoxTypeNext));
        const QVIndexPath path = *list.pathOf(task);
        list.select({task});
        list.key(Qt::Key_F, Qt::ControlModifier);
        // The table's sections() holds the section while it is open: the count is still 1 after
        // Ctrl+F and 0 once Ctrl+Shift+F has folded it.
        QCOMPARE(list.table().sections().count(path.section()), qint64(1));
        list.key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(list.table().sections().count(path.section()), qint64(0));
        // The selected row is hidden by the fold, and its selection goes with it, so later keys
        // cannot act on a row nobody sees.
        QVERIFY(list.table().selectedRowIndexPaths().isEmpty());
    }

    // Left deselects and hands the keyboard to the window's sidebar.
    void leftGoesToTheSidebar()
    {
        const TaskPtr task = storedNextTask("Call the bank");
        List list(boxOf(QVBoxTypeNext));
        list.controller.tableViewSelectFirstItemRow();
        QCOMPARE(list.selected().size(), 1);
        // Selecting the first row has also given the table the focus. The window's focusWidget()
        // is asked, not the application's, because it answers even when the window is not active.
        QCOMPARE(list.window.focusWidget(), &list.table());
        list.key(Qt::Key_Left);
        QVERIFY(list.selected().isEmpty());
        QCOMPARE(list.window.focusWidget(), list.sidebar);
    }

    // The deletes trash a task, do nothing in the Trash, and delete a context (after the rule's
    // question when it has tasks).
    void deleteKeys()
    {
        const TaskPtr task = storedNextTask("Call the bank");
        {
            List list(boxOf(QVBoxTypeNext));
            list.select({task});
            list.key(Qt::Key_Backspace);
            QVERIFY(reread(task)->trashed().isValid());
            QVERIFY(!list.pathOf(task));
            QVERIFY(list.page.calls.contains("task Call the bank 6"));
        }
        {
            List trash(boxOf(QVBoxTypeTrash));
            trash.select({task});
            trash.key(Qt::Key_Delete);
            QVERIFY(trash.pathOf(task));
            // The row is still listed and the task carries no deletion date: Delete in the Trash
            // does not purge it.
            QVERIFY(reread(task)->deleted().isNull());
        }
        const ContextPtr context = storedContext("Phone");
        QVERIFY(context);
        // The context was stored after init() had loaded the global data, so it is loaded again
        // before the Contexts list is built.
        QVGlobalData::sharedInstance().reloadData();
        List contexts(boxOf(QVBoxTypeContexts));
        QVERIFY(contexts.pathOf(context));
        contexts.select({context});
        contexts.key(Qt::Key_Delete);
        QVERIFY(contexts.page.calls.contains("context Phone 15"));
        QVERIFY(!contexts.pathOf(context));
    }

    // A sixth tag is refused with the limit message; the task keeps its five.
    void tagLimit()
    {
        // The five tags are set before the first save, so the task reaches the list already at the
        // limit.
        const TaskPtr task = storedNextTask("Plan the trip", [](Task &t) { t.setTags({"a", "b", "c", "d", "e"}); });
        List list(boxOf(QVBoxTypeNext));
        // "f" is not among the five tags, so picking it would add a sixth rather than take one
        // off.
        list.controller.performAction({QVObjectAction::PickTag, "f", false, -1, {task}});
        QCOMPARE(m_alerts->shown().size(), 1);
        QVERIFY(m_alerts->shown().first().startsWith("tell "));
        QVERIFY(m_alerts->shown().first().contains("5"));
        QCOMPARE(reread(task)->tags().size(), 5);
    }

    // Copy title copies a task's title and empty text for a context; the comments mail opens a
    // mailto: address with the title and, without comments, only the signature.
    void copyAndMail()
    {
        const TaskPtr task = storedNextTask("Book the hall");
        List list(boxOf(QVBoxTypeNext));
        QList<QUrl> opened;
        // Catches the address instead of starting a mail program; returning true reports it as
        // opened.
        list.controller.setUrlOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        list.select({task});
        list.controller.performAction({QVObjectAction::CopyTitle, "copy", false, -1, {task}});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Book the hall"));
        const ContextPtr context = storedContext("Phone");
        list.controller.performAction({QVObjectAction::CopyTitle, "copy", false, -1, {context}});
        // The clipboard still held the task's title from the copy before, so empty text proves
        // that the second copy did overwrite it.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        // This goes by the selection, still the task, although the last command was given the
        // context as its object.
        QCOMPARE(list.controller.selectedItemTitle(), QStringLiteral("Book the hall"));

        list.controller.performAction({QVObjectAction::EmailComments, "mail", false, -1, {task}});
        QCOMPARE(opened.size(), 1);
        // Compared in encoded form, where the title's spaces must stand as %20 for the address to
        // be valid.
        const QString address = QString::fromUtf8(opened.first().toEncoded());
        QVERIFY2(address.startsWith("mailto:?subject=Book%20the%20hall&BODY="), qPrintable(address));
        // Takes all that follows the first "&BODY=" and decodes it, so the expected text can be
        // written with real line breaks.
        const QString body = QUrl::fromPercentEncoding(address.section("&BODY=", 1).toUtf8());
        QCOMPARE(body, QStringLiteral("---------------------------Sent from Quorva for Linux---------------------------\n\n\n"));
    }

    // The menu of a task row offers the list's commands; Edit asks the page.
    void menuEditAsksThePage()
    {
        const TaskPtr task = storedNextTask("Book the hall");
        List list(boxOf(QVBoxTypeNext));
        list.select({task});
        QMenu *menu = list.controller.tableViewMenuForRows(&list.table(), {*list.pathOf(task)});
        QVERIFY(menu);
        // value(0) gives null for an empty menu, where at(0) would assert; the next check then
        // fails in the ordinary way.
        QAction *edit = menu->actions().value(0);
        QVERIFY(edit);
        QuorvaTest::chooseMenuEntry(edit);
        delete menu;
        QCOMPARE(list.page.calls, QStringList{"edit Book the hall"});
    }

    // The list's own menu commands: Untrash restores the selected task, Deactivate and Activate
    // act on the selected project, Convert and Activate refuse other kinds.
    void listCommands()
    {
        const TaskPtr task = storedNextTask("Old chore");
        QVERIFY(QVBizTaskState::sharedInstance().trashWithCheck(task, nullptr));
        {
            List trash(boxOf(QVBoxTypeTrash));
            trash.select({task});
            // The object list is empty on purpose: the command has to find its task through the
            // selection.
            trash.controller.performAction({QVObjectAction::Untrash, "untrash", false, -1, {}});
            QVERIFY(reread(task)->trashed().isNull());
            QVERIFY(!trash.pathOf(task));
            QVERIFY(trash.page.calls.contains("task Old chore 7"));
        }
        const ProjectPtr project = storedProject("House");
        QVGlobalData::sharedInstance().reloadData();
        List projects(boxOf(QVBoxTypeProjects));
        QVERIFY(projects.pathOf(project));
        projects.select({project});
        // The rule asks first; the answer is OK.
        RecordingAlertPresenter yes({QVAlertAnswerOK});
        // This presenter lives on the test's stack, so the recording one is put back right after
        // the command.
        QVAlertPresenter::install(&yes);
        projects.controller.performAction({QVObjectAction::Deactivate, "deactivate", false, -1, {}});
        QVAlertPresenter::install(m_alerts);
        QCOMPARE(yes.shown().size(), 1);
        QCOMPARE(QVDatabase::current()->dbProject().findById(project->uuid())->status(), qint32(QVProjectStatusInactive));
        // Selected again, so that the second command does not depend on the selection surviving
        // the first.
        projects.select({project});
        projects.controller.performAction({QVObjectAction::Activate, "activate", false, -1, {}});
        QCOMPARE(QVDatabase::current()->dbProject().findById(project->uuid())->status(), qint32(QVProjectStatusActive));
        // 10 is the report of the deactivation and 9 that of the activation; both must have
        // reached the page.
        QVERIFY(projects.page.calls.contains("project House 10"));
        QVERIFY(projects.page.calls.contains("project House 9"));

        // The log starts afresh, so the refusal found in it can only come from the Convert that
        // follows.
        restartLog();
        projects.controller.performAction({QVObjectAction::Convert, "convert", false, -1, {project}});
        QVERIFY(logLines().join("\n").contains("Convert only apply to task"));
    }

    // A menu that outlives its list: its commands then reach nobody.
    void menuOutlivesItsList()
    {
        const TaskPtr task = storedNextTask("Book the hall");
        std::unique_ptr<QMenu> menu;
        {
            List list(boxOf(QVBoxTypeNext));
            list.select({task});
            menu.reset(list.controller.tableViewMenuForRows(&list.table(), {*list.pathOf(task)}));
            // The menu must have no parent: as a child of the list's window it would be deleted
            // with the window at the end of this block, and again by the unique_ptr.
            QVERIFY(menu && !menu->parent());
        }
        QAction *edit = menu->actions().value(0);
        QVERIFY(edit);
        // Nothing is compared afterwards. The list, its controller and its page are gone, and the
        // test passes if choosing Edit returns without touching them.
        QuorvaTest::chooseMenuEntry(edit);
    }

    // A click on the check box completes the task (the selection stays); the subtask button
    // opens the installed list; the Today button goes to the page.
    void spotClicks()
    {
        const TaskPtr plain = storedNextTask("Call the bank");
        const TaskPtr withSubtasks = storedNextTask("Pack");
        auto subtask = std::make_shared<SubTask>();
        subtask->setUuid(ShellTest::newUuid());
        subtask->setTaskId(withSubtasks->uuid());
        subtask->setTitle("Socks");
        // Stored before the list is built, because the row only offers the subtask button for a
        // task that has subtasks.
        QVERIFY(QVDatabase::current()->dbSubTask().save(subtask, true));
        RecordingPopover popover;
        QVSubtaskPopover::install(&popover);
        List list(boxOf(QVBoxTypeNext));
        // The Today button has to be part of the row's layout before spot() looks for it.
        list.controller.setShowTodayButton(true);
        list.table().viewport()->update();

        const QPoint subtaskSpot = list.spot(withSubtasks, QVCellElementKind::SubtaskButton);
        QVERIFY(subtaskSpot.x() >= 0);
        QTest::mouseClick(list.table().viewport(), Qt::LeftButton, Qt::NoModifier, subtaskSpot);
        QCOMPARE(popover.opened, QStringList{"Pack"});
        // The click was used up by the button and did not select the row under it.
        QVERIFY(list.selected().isEmpty());

        const QPoint todaySpot = list.spot(plain, QVCellElementKind::TodayButton);
        QVERIFY(todaySpot.x() >= 0);
        QTest::mouseClick(list.table().viewport(), Qt::LeftButton, Qt::NoModifier, todaySpot);
        QVERIFY(list.page.calls.contains("today Call the bank"));

        // The check box comes last: completing the task takes its row away, and spot() needs a row
        // to work on.
        const QPoint check = list.spot(plain, QVCellElementKind::CheckBox);
        QVERIFY(check.x() >= 0);
        QTest::mouseClick(list.table().viewport(), Qt::LeftButton, Qt::NoModifier, check);
        QVERIFY(reread(plain)->completed().isValid());
        QVERIFY(list.page.calls.contains("task Call the bank 4"));
        QVERIFY(!list.pathOf(plain));
        QVERIFY(list.selected().isEmpty());
    }

    // Refused drops: onto a row, two rows, into another section, a list without manual order;
    // each answers no at validation and at the drop, and the rows stay as they were.
    void refusedDrops_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("onto a row") << "onto";
        QTest::newRow("two rows") << "two";
        QTest::newRow("another section") << "section";
        QTest::newRow("no manual order") << "inbox";
    }
    void refusedDrops()
    {
        QFETCH(QString, kind);
        const ProjectPtr project = storedProject("House");
        const TaskPtr a = storedNextTask("a");
        const TaskPtr b = storedNextTask("b");
        const TaskPtr inProject = storedTask("paint", project);
        const TaskPtr inbox1 = storedTask("i1");
        const TaskPtr inbox2 = storedTask("i2");
        QVERIFY(a && b && inProject && inbox1 && inbox2);
        // Only the "inbox" case shows the Inbox; the other three use Next, where a single task may
        // be moved by hand.
        List list(boxOf(kind == "inbox" ? QVBoxTypeInbox : QVBoxTypeNext));
        const QStringList before = rowTexts(list.table());
        // The starting point is one task aimed between rows of its own section. Each case changes
        // just what it is about: the drop position, the number of objects, the target's section or
        // the list.
        QList<QVObjectPtr> dragged{a};
        QVIndexPath to = *list.pathOf(b);
        bool onRow = false;
        if (kind == "onto")
            onRow = true;
        else if (kind == "two")
            dragged << b;
        else if (kind == "section")
            to = *list.pathOf(inProject);
        else if (kind == "inbox") {
            dragged = {inbox1};
            to = *list.pathOf(inbox2);
        }
        std::unique_ptr<QMimeData> data(dragOf(dragged));
        QCOMPARE(list.controller.tableViewValidateDrop(&list.table(), data.get(), to, onRow), Qt::IgnoreAction);
        // The drop is tried although validation has said no, because accepting must refuse by
        // itself and not rely on having been asked first.
        QVERIFY(!list.controller.tableViewAcceptDrop(&list.table(), data.get(), to, onRow));
        QCOMPARE(rowTexts(list.table()), before);
    }

    // A drop within a section, through the table (enter, then drop above the target row), moves
    // the row and stores the new order, found again after the store is opened anew.
    void dropWithinSectionMoves()
    {
        const TaskPtr a = storedNextTask("a");
        const TaskPtr b = storedNextTask("b");
        const TaskPtr c = storedNextTask("c");
        QStringList order;
        {
            List list(boxOf(QVBoxTypeNext));
            const QStringList before = rowTexts(list.table());
            const QVIndexPath from = *list.pathOf(a);
            const qint64 last = list.controller.tableData().numberOfItemInGroup(from.section()) - 1;
            // Picks a row other than the task's own wherever new tasks are placed. With three
            // rows, last is 2: a task at row 0 or 1 goes to row 2, one at row 2 goes to row 0.
            const QVIndexPath to(from.section(), last == from.row() ? 0 : last);
            std::unique_ptr<QMimeData> data(dragOf({a}));
            QCOMPARE(list.controller.tableViewValidateDrop(&list.table(), data.get(), to, false), Qt::MoveAction);
            const QRect target = list.table().rectOfRowAtIndexPath(to);
            // Two pixels below the row's upper edge counts as a drop between rows. The row's
            // middle would risk a drop onto it, which is refused.
            const QPoint at(target.center().x(), target.top() + 2);
            // Qt delivers a drag as an enter event followed by the drop, so the same pair is sent
            // to the viewport, with the same data.
            QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list.table().viewport(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list.table().viewport(), &drop);
            QVERIFY(drop.isAccepted());
            QVERIFY(rowTexts(list.table()) != before);
            // The target path is the row the task ends at, counted after it has left its old
            // place: moved from row 0 to row 2 of three, it is then found at row 2.
            QCOMPARE(*list.pathOf(a), to);
            order = rowTexts(list.table());
        }
        // The first list is destroyed by now, so none uses the database while it closes. After
        // reopening and reloading, the order can only come from what was stored.
        SQLiteManager::sharedInstance().closeDatabase();
        QVERIFY(InitDB());
        QVGlobalData::sharedInstance().reloadData();
        List reopened(boxOf(QVBoxTypeNext));
        QCOMPARE(rowTexts(reopened.table()), order);
    }
};

QUORVA_TEST_MAIN(TestQuorvaTableViewControllerKeys)
#include "tst_QuorvaTableViewControllerKeys_widgets.moc"
