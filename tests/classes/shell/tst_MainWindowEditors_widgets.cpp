// The main window's editors: what an editor's save, an edit message and a change in another
// window do to the sidebar selection, the pages and the other windows; the dimming mask; edit
// windows kept until they close; one sheet per kind.

#include "MainWindowTestFakes.h"
#include "TaskCardTestSupport.h"

#include "FilterCondition.h"
#include "KWMaskView.h"
#include "LeftMenuViewController.h"
#include "LegacyRepeater.h"
#include "QVBizContext.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVContentViewController.h"
#include "QVContextEditWindowController.h"
#include "QVDatabase.h"
#include "QVDefines.h"
#include "QVLocalizedString.h"
#include "QVListCellDelegate.h"
#include "QVMainWindow.h"
#include "QVProjectContentViewController.h"
#include "QVShellSync.h"
#include "QVTableView.h"
#include "QVTaskEditWindowController.h"
#include "QVTaskViewController.h"
#include "QVTaskCommentView.h"
#include "QVCommentInputView.h"
#include "QVTaskDetailView.h"
#include "QVTaskView.h"
#include "QVTitleBarControls.h"
#include "QuorvaTableViewController.h"
#include "SearchBox.h"
#include "QuorvaTestAlerts.h"
#include "MenuTestSupport.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTextDocument>
#include <QPropertyAnimation>
#include <QSignalSpy>

using namespace MainWindowTest;

namespace {
QStringList pageUpdates(const QString &selected, const QString &item)
{
    return {QStringLiteral("update %1: %2").arg(selected, item), QStringLiteral("update pane: ") + item};
}

QStringList selection(const QString &item, bool focus)
{
    return {QStringLiteral("sidebar select ") + item, QStringLiteral("page %1 focus %2").arg(item).arg(focus ? 1 : 0)};
}

// A task stored for today, all day.
TaskPtr storeTaskForToday(const QString &title)
{
    return storeTask(title, QVTaskAttributePlan, [](Task &t) {
        t.setStartAt(QVDate::todayWithHour(0, 0));
        t.setAllday(true);
    });
}

template <class T>
std::shared_ptr<T> withDate(std::shared_ptr<T> item, void (QVObject::*setter)(const QVDate &))
{
    (item.get()->*setter)(QVDate::now());
    return item;
}
} // namespace

class TestMainWindowEditors : public QObject
{
    Q_OBJECT

    // The title, a project page's context label, each row with the names it shows ("> " marks a
    // highlighted row), whether the list has the keyboard, and the in-list search: the field's
    // text and where the more-results button shows under the list, if it does.
    static QStringList shownPage(MainWindowController &controller)
    {
        QTextDocument title;
        title.setHtml(controller.titleLabel()->text());
        QStringList texts{title.toPlainText()};
        auto *list = dynamic_cast<QVContentViewController *>(controller.topViewController());
        if (!list)
            return texts << QStringLiteral("no list page");
        if (auto *projectPage = dynamic_cast<QVProjectContentViewController *>(list))
            texts << QStringLiteral("label @") + projectPage->project()->contextTitle();
        const QVTableView *table = list->tableViewCtrl()->tableView();
        const QAbstractItemModel *model = table->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            QString text = index.data().toString();
            const QVariant data = index.data(QVListRoles::RowDataRole);
            if (data.canConvert<QVTaskRowData>())
                text += QStringLiteral(" @%1 #%2").arg(data.value<QVTaskRowData>().contextName,
                                                       data.value<QVTaskRowData>().projectTitle);
            else if (data.canConvert<QVProjectRowData>())
                text += QStringLiteral(" @") + data.value<QVProjectRowData>().contextTitle;
            texts << (table->selectionModel()->isRowSelected(row) ? QStringLiteral("> ") : QString()) + text;
        }
        texts << QStringLiteral("keyboard on the list: %1").arg(table->hasFocus());
        texts << QStringLiteral("search field: ") + controller.titleBarControls()->searchField()->text();
        const QWidget *more = list->searchButton();
        texts << (more->isVisible() ? QStringLiteral("more results %1 under the list")
                                          .arg(more->y() - list->tableViewCtrl()->view()->geometry().bottom())
                                    : QStringLiteral("no more results"));
        return texts;
    }

    // Clicks the item's row on the list page on top; the list it is in, once that has the
    // keyboard (null when the row is not there).
    static QVTableView *clickRowOf(MainWindowController &controller, const QVObjectPtr &item)
    {
        auto *list = dynamic_cast<QVContentViewController *>(controller.topViewController());
        const std::optional<QVIndexPath> path = list ? list->tableViewCtrl()->tableData().indexPathOfItem(item) : std::nullopt;
        if (!path)
            return nullptr;
        QVTableView *table = list->tableViewCtrl()->tableView();
        const QRect row = table->visualRect(table->model()->index(int(table->indexPathToRowIndex(*path)), 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
        return QTest::qWaitFor([table] { return table->hasFocus(); }) ? table : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(storeMainWindowBoxes()); }
    void cleanupTestCase() { QVDatabase::replaceCurrent(nullptr); }

    // Each news of a change, by what the item is, what was selected and whether the inbox is
    // being processed: what the sidebar is asked, what the pages hear, and whether the other
    // windows (the plan window here) are told.
    void newsOfAChange_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVObjectPtr>("item");
        QTest::addColumn<int>("editType");
        QTest::addColumn<QString>("selected");   // "item", or a box type
        QTest::addColumn<bool>("processing");
        QTest::addColumn<QStringList>("expected");

        const QString refresh = QStringLiteral("sidebar refresh");
        const QVObjectPtr alpha = project(QStringLiteral("Alpha"));
        const QVObjectPtr idle = project(QStringLiteral("Idle"), false);
        const QVObjectPtr run = titled<Goal>(QStringLiteral("Run"));
        const QVObjectPtr home = titled<Context>(QStringLiteral("Home"));
        const QVObjectPtr soon = titled<Filter>(QStringLiteral("Soon"));
        const QVObjectPtr buy = titled<Task>(QStringLiteral("Buy"));
        const QString today = QStringLiteral("3");

        QTest::newRow("editor: new active project") << "editor" << alpha << 1 << today << false
                                                    << QStringList{refresh} + selection(QStringLiteral("project Alpha"), true);
        QTest::newRow("editor: selected project changed")
            << "editor" << alpha << 2 << "item" << false
            << QStringList{refresh} + pageUpdates(QStringLiteral("project Alpha"), QStringLiteral("project Alpha"))
                   + QStringList{QStringLiteral("plan window project Alpha")};
        QTest::newRow("editor: inactive project") << "editor" << idle << 2 << today << false
                                                  << QStringList{refresh} + selection(QStringLiteral("box 12"), false);
        QTest::newRow("editor: inactive project, Projects selected")
            << "editor" << idle << 2 << QStringLiteral("12") << false
            << QStringList{refresh} + pageUpdates(QStringLiteral("box 12"), QStringLiteral("project Idle"))
                   + QStringList{QStringLiteral("plan window project Idle")};
        QTest::newRow("editor: new goal") << "editor" << run << 1 << today << false
                                          << QStringList{refresh} + selection(QStringLiteral("goal Run"), true);
        QTest::newRow("editor: context made on the fly") << "editor" << home << 1 << today << false << QStringList{refresh};
        QTest::newRow("editor: task saved")
            << "editor" << buy << 1 << today << false
            << QStringList{refresh} + pageUpdates(QStringLiteral("box 3"), QStringLiteral("task Buy"))
                   + QStringList{QStringLiteral("plan window task Buy")};
        QTest::newRow("editor: new project while processing")
            << "editor" << alpha << 1 << today << true
            << QStringList{refresh} + pageUpdates(QStringLiteral("box 3"), QStringLiteral("project Alpha"))
                   + QStringList{QStringLiteral("plan window project Alpha")};

        QTest::newRow("context sheet: new") << "context sheet" << home << 1 << today << false
                                            << QStringList{refresh} + selection(QStringLiteral("context Home"), true);
        QTest::newRow("context sheet: renamed")
            << "context sheet" << home << 2 << today << false
            << QStringList{refresh} + pageUpdates(QStringLiteral("box 3"), QStringLiteral("context Home"));
        QTest::newRow("context sheet: new while processing")
            << "context sheet" << home << 1 << today << true
            << QStringList{refresh} + pageUpdates(QStringLiteral("box 3"), QStringLiteral("context Home"));
        QTest::newRow("filter sheet: new") << "filter sheet" << soon << 1 << today << false
                                           << QStringList{refresh} + selection(QStringLiteral("filter Soon"), false);
        QTest::newRow("contact sheet: saved") << "contact sheet" << QVObjectPtr(std::make_shared<Contact>()) << 1
                                              << today << false << QStringList{};

        QTest::newRow("message: task") << "message" << buy << 2 << today << false
                                       << QStringList{QStringLiteral("sidebar counts"), QStringLiteral("plan window task Buy")};
        QTest::newRow("message: project made from a task")
            << "message" << alpha << 13 << today << false << QStringList{refresh} + selection(QStringLiteral("project Alpha"), true);
        QTest::newRow("message: project made from a task while processing")
            << "message" << alpha << 13 << today << true << QStringList{refresh};
        QTest::newRow("message: selected project trashed")
            << "message" << QVObjectPtr(withDate(project(QStringLiteral("Gone")), &QVObject::setTrashed)) << 6 << "item"
            << false << QStringList{refresh} + selection(QStringLiteral("box 12"), false);
        QTest::newRow("message: selected project made inactive")
            << "message" << idle << 10 << "item" << false << QStringList{refresh} + selection(QStringLiteral("box 12"), false);
        QTest::newRow("message: selected project changed") << "message" << alpha << 2 << "item" << false << QStringList{refresh};
        QTest::newRow("message: other project trashed")
            << "message" << QVObjectPtr(withDate(project(QStringLiteral("Gone")), &QVObject::setTrashed)) << 6 << today
            << false << QStringList{refresh};
        QTest::newRow("message: selected project trashed while processing")
            << "message" << QVObjectPtr(withDate(project(QStringLiteral("Gone")), &QVObject::setTrashed)) << 6 << "item"
            << true << QStringList{refresh};
        QTest::newRow("message: selected goal completed")
            << "message" << QVObjectPtr(withDate(titled<Goal>(QStringLiteral("Done")), &QVObject::setCompleted)) << 4
            << "item" << false << QStringList{refresh} + selection(QStringLiteral("box 15"), false);
        QTest::newRow("message: selected goal trashed while processing")
            << "message" << QVObjectPtr(withDate(titled<Goal>(QStringLiteral("Done")), &QVObject::setTrashed)) << 6
            << "item" << true << QStringList{refresh};
        QTest::newRow("message: selected context deleted")
            << "message" << QVObjectPtr(withDate(titled<Context>(QStringLiteral("Old")), &QVObject::setDeleted)) << 6
            << "item" << false << QStringList{refresh} + selection(QStringLiteral("box 17"), false);
        QTest::newRow("message: other context deleted")
            << "message" << QVObjectPtr(withDate(titled<Context>(QStringLiteral("Old")), &QVObject::setDeleted)) << 6
            << today << false << QStringList{refresh};
        QTest::newRow("message: selected filter deleted")
            << "message" << QVObjectPtr(withDate(titled<Filter>(QStringLiteral("Old")), &QVObject::setDeleted)) << 6
            << "item" << false << QStringList{refresh} + selection(QStringLiteral("box 19"), false);

        QTest::newRow("other window: task")
            << "other window" << buy << 2 << today << false
            << QStringList{QStringLiteral("sidebar counts")} + pageUpdates(QStringLiteral("box 3"), QStringLiteral("task Buy"));
        QTest::newRow("other window: project")
            << "other window" << alpha << 2 << today << false
            << QStringList{refresh, QStringLiteral("refresh box 3"), QStringLiteral("refresh pane")};
    }

    void newsOfAChange()
    {
        QFETCH(QString, message);
        QFETCH(QVObjectPtr, item);
        QFETCH(int, editType);
        QFETCH(QString, selected);
        QFETCH(bool, processing);
        QFETCH(QStringList, expected);
        Bench bench;
        bench.selectQuietly(selected == QStringLiteral("item") ? item : QVObjectPtr(box(QVBoxType(selected.toInt()))));
        bench.push(std::make_shared<FakeProcessingPage>(QStringLiteral("pane"), processing));
        const EditType type = EditType(editType);
        MainWindowController &controller = bench.controller;
        if (message == QStringLiteral("editor"))
            controller.editorDidEditItem(nullptr, item, type);
        else if (message == QStringLiteral("context sheet"))
            controller.contextEditorDidSaveContext(std::dynamic_pointer_cast<Context>(item), type);
        else if (message == QStringLiteral("filter sheet"))
            controller.filterEditorDidSaveFilter(std::dynamic_pointer_cast<Filter>(item), type);
        else if (message == QStringLiteral("contact sheet"))
            controller.contactEditorDidSaveContact(std::dynamic_pointer_cast<Contact>(item), type);
        else if (message == QStringLiteral("other window"))
            controller.didUpdateItem(item);
        else if (item->isTask())
            controller.actorDidEditTask(this, std::dynamic_pointer_cast<Task>(item), type);
        else if (item->isProject())
            controller.actorDidEditProject(this, std::dynamic_pointer_cast<Project>(item), type);
        else if (item->isGoal())
            controller.actorDidEditGoal(this, std::dynamic_pointer_cast<Goal>(item), type);
        else if (item->isContext())
            controller.actorDidEditContext(this, std::dynamic_pointer_cast<Context>(item), type);
        else
            controller.actorDidEditFilter(this, std::dynamic_pointer_cast<Filter>(item), type);
        QCOMPARE(events(), expected);
        // The focus request lasts only for the selection it was made for.
        QVERIFY(!bench.app.focusSmartAddTextField());
    }

    // A change made in an editor or from the sidebar while a list page shows leaves the page and
    // its title as leaving the page and coming back shows them: a new repeating task brings its
    // instance of today into Today, a project made inactive from the sidebar takes its tasks out of
    // Today and out of a saved filter, and a project deleted from the sidebar leaves the Projects
    // list counting the projects it still lists. A context renamed in its sheet or deleted from the
    // sidebar leaves no row naming it as it was: in a box, on the page of a project whose tasks
    // name it (the project's own context, shown in its label line too, or another), in search
    // results. A goal deleted from the sidebar takes the tasks it moved to the Trash with it (its
    // own and its project's) out of Today.
    void changeLeavesTheShownPageAsLoaded_data()
    {
        QTest::addColumn<QString>("page");   // "project": Home's page; "search": results for "Paint" over Today
        QTest::addColumn<QString>("change");
        QTest::newRow("new repeating task, Today") << "Today" << "repeat";
        QTest::newRow("project made inactive from the sidebar, Today") << "Today" << "deactivate";
        QTest::newRow("project made inactive from the sidebar, saved filter") << "filter" << "deactivate";
        QTest::newRow("project deleted from the sidebar, Projects") << "Projects" << "delete";
        QTest::newRow("context renamed in its sheet, Today") << "Today" << "rename context";
        QTest::newRow("context deleted from the sidebar, Tomorrow") << "Tomorrow" << "delete context";
        QTest::newRow("context renamed in its sheet, project page") << "project" << "rename context";
        QTest::newRow("project's context deleted from the sidebar, project page") << "project" << "delete context";
        QTest::newRow("context renamed in its sheet, search results") << "search" << "rename context";
        QTest::newRow("goal deleted from the sidebar, Today") << "Today" << "delete goal";
    }

    void changeLeavesTheShownPageAsLoaded()
    {
        QFETCH(QString, page);
        QFETCH(QString, change);
        QVERIFY(storeMainWindowBoxes());
        QVERIFY(storeBoxes({QVBoxTypeTomorrow}));
        QVGlobalData::sharedInstance().reloadData();
        const QVDate today = QVDate::todayWithHour(0, 0);
        const auto plan = [&today](Task &t) {
            t.setAttribute(QVTaskAttributePlan);
            t.setStartAt(today);
            t.setAllday(true);
        };
        const ContextPtr phone = storeContext(QStringLiteral("phone"));
        const ContextPtr office = storeContext(QStringLiteral("office"));
        QVERIFY(phone && office);
        const auto inContext = [](Task &t, const ContextPtr &context) {
            t.setContextId(context->uuid());
            t.setContextTitle(context->title());
        };
        const ProjectPtr home = storeProject(QStringLiteral("Home"), QVProjectStatusActive, QVDate(), [&office](Project &p) {
            p.setContextId(office->uuid());
            p.setContextTitle(office->title());
        });
        const ProjectPtr away = storeProject(QStringLiteral("Away"), QVProjectStatusActive);
        QVERIFY(home && away);
        for (const QString &title : {QStringLiteral("Paint the door"), QStringLiteral("Fix the tap")}) {
            QVERIFY(storeTask(title, QVTaskAttributePlan, [&](Task &t) {
                plan(t);
                t.setProjectId(home->uuid());
                t.setProjectTitle(home->title());
                t.setIsProjectActive(true);
                inContext(t, title.startsWith(QStringLiteral("Paint")) ? phone : office);
            }));
        }
        QVERIFY(storeTask(QStringLiteral("Buy milk"), QVTaskAttributePlan, plan));
        // A goal with a task of its own and a project with a task, all for today.
        GoalPtr fit;
        if (change == QStringLiteral("delete goal")) {
            fit = storeGoal(QStringLiteral("Fit"), 0);
            QVERIFY(fit);
            const ProjectPtr race = storeProject(QStringLiteral("Race"), QVProjectStatusActive, QVDate(),
                                                 [&fit](Project &p) { p.setGoalId(fit->uuid()); });
            QVERIFY(race);
            QVERIFY(storeTask(QStringLiteral("Run 5 km"), QVTaskAttributePlan, [&](Task &t) {
                plan(t);
                t.setGoalId(fit->uuid());
                t.setGoalTitle(fit->title());
            }));
            QVERIFY(storeTask(QStringLiteral("Sign up"), QVTaskAttributePlan, [&](Task &t) {
                plan(t);
                t.setProjectId(race->uuid());
                t.setProjectTitle(race->title());
                t.setIsProjectActive(true);
            }));
        }
        QVERIFY(storeTask(QStringLiteral("Post the letter"), QVTaskAttributePlan, [&](Task &t) {
            t.setStartAt(QVDate::daySinceToday(1));
            t.setAllday(true);
            inContext(t, office);
        }));
        QVObjectPtr owner = box(page == QStringLiteral("Projects")   ? QVBoxTypeProjects
                                : page == QStringLiteral("Tomorrow") ? QVBoxTypeTomorrow
                                                                     : QVBoxTypeToday);
        if (page == QStringLiteral("project"))
            owner = home;
        if (page == QStringLiteral("filter")) {
            auto condition = std::make_shared<FilterCondition>();
            condition->setProjects(QStringList{home->uuid()});
            const FilterPtr filter = storeFilter(QStringLiteral("Home's"));
            QVERIFY(filter);
            filter->setCondition(condition);
            QVERIFY(QVDatabase::current()->dbFilter().save(filter, true));
            owner = filter;
        }

        DesktopBench bench;
        QVERIFY(bench.exposed());
        MainWindowController &controller = bench.controller;
        const auto shown = [&controller] { return shownPage(controller); };
        // The page: picked in the sidebar (a project as stored, as the sidebar reads it), search
        // results pushed over it.
        const auto showPage = [&] {
            bench.sidebar.selectMenuForItem(owner->isProject() ? QVDatabase::current()->storedCopyOf(*owner) : owner);
            if (page == QStringLiteral("search"))
                bench.push(QVWindowContentFactory::current().makeListPage(
                    SearchBox::initWithKey(QStringLiteral("Paint")), QRect(0, 0, 700, 500), false, &controller));
        };
        showPage();
        const QStringList before = shown();

        if (change == QStringLiteral("repeat")) {
            auto task = std::make_shared<Task>();
            task->setTitle(QStringLiteral("Daily stretch"));
            plan(*task);
            auto rule = std::make_shared<LegacyRepeater>();
            rule->setMode(QStringLiteral("daily"));
            rule->setCycle(1);
            task->setLegacyRepeater(rule);
            // As the task window saves a new task and tells the main window.
            QVERIFY(QVBizTask::sharedInstance().save(task));
            controller.editorDidEditItem(nullptr, task, EditTypeCreated);
        } else if (change == QStringLiteral("deactivate")) {
            // As the sidebar's command: the rule service reports to the sidebar, which passes it on.
            QVERIFY(QVBizProject::sharedInstance().deactivateProject(home));
            controller.leftMenuCtr()->actorDidEditProject(nullptr, home, EditTypeProjectDeactivated);
        } else if (change == QStringLiteral("rename context")) {
            // The sheet the sidebar's Edit opens.
            controller.showEditorForItem(phone);
            auto *sheet = qobject_cast<QVContextEditWindowController *>(controller.sheetForItem(phone));
            QVERIFY(sheet);
            sheet->contextField()->setText(QStringLiteral("calls"));
            sheet->addContext();
            QCOMPARE(QVDatabase::current()->dbContext().findById(phone->uuid())->title(), QStringLiteral("calls"));
        } else if (change == QStringLiteral("delete context")) {
            // As the sidebar's command once the question is answered: the rule service reports to
            // the sidebar, which passes it on, and the deletion is announced.
            QVERIFY(QVBizContext::sharedInstance().deleteContext(office));
            controller.leftMenuCtr()->actorDidEditContext(nullptr, office, EditTypeRemovedWithParent);
            controller.leftMenuDidDeleteItem(office);
        } else if (change == QStringLiteral("delete goal")) {
            // As the sidebar's command, its question answered with OK.
            QuorvaTest::RecordingAlertPresenter alerts({QVAlertAnswerTrashAll});
            QVERIFY(QVBizGoal::sharedInstance().trashWithCheck(fit, controller.leftMenuCtr()));
            controller.leftMenuDidDeleteItem(fit);
        } else {
            QVERIFY(QVBizProject::sharedInstance().trashProject(away));
            controller.leftMenuCtr()->actorDidEditProject(nullptr, away, EditTypeTrashed);
            controller.leftMenuDidDeleteItem(away);
        }
        const QStringList live = shown();
        QVERIFY2(live != before, qPrintable(live.join(QStringLiteral(" | "))));

        // Away and back: the page loaded again.
        bench.sidebar.selectMenuForItem(box(QVBoxTypeNext));
        showPage();
        QCOMPARE(live, shown());
    }

    // A highlighted plain task given a repeat rule in its window and saved leaves its row to its
    // instance of today, which stays highlighted with the keyboard back on the list, so that
    // Return and Delete act on it.
    void taskMadeRepeatingKeepsTheHighlight()
    {
        QVERIFY(storeMainWindowBoxes());
        QVERIFY(storeTaskForToday(QStringLiteral("Buy milk")));
        const TaskPtr stretch = storeTaskForToday(QStringLiteral("Stretch"));
        QVERIFY(stretch);
        QVERIFY(storeTaskForToday(QStringLiteral("Walk the dog")));

        DesktopBench bench;
        QVERIFY(bench.exposed());
        QVERIFY(QTest::qWaitForWindowActive(bench.controller.mainWindow()));
        MainWindowController &controller = bench.controller;
        bench.sidebar.selectMenuForItem(box(QVBoxTypeToday));
        auto *list = dynamic_cast<QVContentViewController *>(controller.topViewController());
        QVERIFY(list);
        QuorvaTableViewController &rows = *list->tableViewCtrl();
        rows.selectItem(stretch);
        rows.tableView()->setFocus(Qt::MouseFocusReason);
        QVERIFY(shownPage(controller).contains(QStringLiteral("> Stretch @ #")));

        controller.showEditorForItem(stretch);
        QPointer<QVTaskEditWindowController> editor
            = qobject_cast<QVTaskEditWindowController *>(controller.openEditWindows().value(0));
        QVERIFY(editor);
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QStringLiteral("daily"));
        rule->setCycle(1);
        editor->replicaTask()->setLegacyRepeater(rule);
        editor->save();
        QTRY_VERIFY(!controller.maskView());

        const QStringList shown = shownPage(controller);
        QVERIFY2(shown.contains(QStringLiteral("> Stretch @ #")), qPrintable(shown.join(QStringLiteral(" | "))));
        QVERIFY(shown.contains(QStringLiteral("keyboard on the list: 1")));
        const std::optional<QVIndexPath> path = rows.tableView()->selectedRowIndex();
        QVERIFY(path);
        const auto selected = std::dynamic_pointer_cast<Task>(rows.tableData().itemAtIndexPath(*path));
        QVERIFY(selected);
        QCOMPARE(selected->uuid(), stretch->uuid());
        QVERIFY(!selected->repeatNo().isEmpty());
    }

    // A change that a sync brings in while a list page shows, written to the store as a pull
    // writes it and reported as a finished pass reports it, leaves the page as picking it again,
    // typing the same in-list search and clicking the same row show it: the row stays highlighted
    // with the keyboard on the list, and the key pressed then acts on its item (Space opens its
    // pane, Return its editor).
    void syncInLeavesTheHighlightAndTheSearch_data()
    {
        QTest::addColumn<QString>("page");     // "project": Home's page; "search": results for "the" over Today
        QTest::addColumn<QString>("change");   // "tick": another task completed
        QTest::addColumn<QString>("narrow");   // Today's in-list search
        QTest::addColumn<int>("key");
        QTest::newRow("task ticked, Today") << "Today" << "tick" << QString() << int(Qt::Key_Space);
        QTest::newRow("context renamed, Today") << "Today" << "rename context" << QString() << int(Qt::Key_Return);
        QTest::newRow("context renamed, Today narrowed") << "Today" << "rename context" << "the" << int(Qt::Key_Space);
        QTest::newRow("task ticked, Today narrowed") << "Today" << "tick" << "the" << int(Qt::Key_Return);
        QTest::newRow("context deleted, project page") << "project" << "delete context" << QString() << int(Qt::Key_Space);
        QTest::newRow("context renamed, search results") << "search" << "rename context" << QString() << int(Qt::Key_Space);
    }

    void syncInLeavesTheHighlightAndTheSearch()
    {
        QFETCH(QString, page);
        QFETCH(QString, change);
        QFETCH(QString, narrow);
        QFETCH(int, key);
        QVERIFY(storeMainWindowBoxes());
        const auto plan = [](Task &t) {
            t.setAttribute(QVTaskAttributePlan);
            t.setStartAt(QVDate::todayWithHour(0, 0));
            t.setAllday(true);
        };
        const ContextPtr office = storeContext(QStringLiteral("office"));
        QVERIFY(office);
        const ProjectPtr home = storeProject(QStringLiteral("Home"), QVProjectStatusActive, QVDate(), [&office](Project &p) {
            p.setContextId(office->uuid());
            p.setContextTitle(office->title());
        });
        QVERIFY(home);
        TaskPtr fix, walk;
        for (const QString &title : {QStringLiteral("Paint the door"), QStringLiteral("Fix the tap"),
                                     QStringLiteral("Buy milk"), QStringLiteral("Walk the dog")}) {
            const TaskPtr task = storeTask(title, QVTaskAttributePlan, [&](Task &t) {
                plan(t);
                if (title.contains(QStringLiteral("the "))) {
                    t.setContextId(office->uuid());
                    t.setContextTitle(office->title());
                }
                if (!title.startsWith(QStringLiteral("Walk"))) {
                    t.setProjectId(home->uuid());
                    t.setProjectTitle(home->title());
                    t.setIsProjectActive(true);
                }
            });
            QVERIFY(task);
            if (title.startsWith(QStringLiteral("Fix")))
                fix = task;
            else if (title.startsWith(QStringLiteral("Walk")))
                walk = task;
        }
        QVERIFY(fix && walk);

        DesktopBench bench;
        QVERIFY(bench.exposed());
        QVERIFY(QTest::qWaitForWindowActive(bench.controller.mainWindow()));
        MainWindowController &controller = bench.controller;
        QVTitleBarControls *bar = controller.titleBarControls();
        // The page picked, the in-list search typed, the row of "Fix the tap" clicked.
        const auto showPage = [&] {
            bench.sidebar.selectMenuForItem(page == QStringLiteral("project") ? QVObjectPtr(QVDatabase::current()->storedCopyOf(*home))
                                                                              : QVObjectPtr(box(QVBoxTypeToday)));
            if (page == QStringLiteral("search"))
                bench.push(QVWindowContentFactory::current().makeListPage(
                    SearchBox::initWithKey(QStringLiteral("the")), QRect(0, 0, 700, 500), false, &controller));
            if (!narrow.isEmpty()) {
                QSignalSpy opened(bar, &QVTitleBarControls::searchFieldOpened);
                QTest::mouseClick(bar->searchBtn(), Qt::LeftButton);
                QVERIFY(opened.wait(2000));
                QTest::keyClicks(bar->searchField(), narrow);
            }
            QVERIFY(clickRowOf(controller, fix));
        };
        showPage();
        if (QTest::currentTestFailed())
            return;
        const QStringList before = shownPage(controller);
        QVERIFY2(before.contains(QStringLiteral("> Fix the tap @office #Home")), qPrintable(before.join(QStringLiteral(" | "))));

        // As a pull stores what the other computer changed.
        QVDatabase &db = *QVDatabase::current();
        if (change == QStringLiteral("tick")) {
            const TaskPtr done = walk->copy();
            done->setCompleted(QVDate::now());
            QVERIFY(db.dbTask().save(done, true));
        } else {
            auto changed = std::make_shared<Context>(*office);
            if (change == QStringLiteral("rename context")) {
                changed->setTitle(QStringLiteral("workshop"));
                QVERIFY(db.dbContext().save(changed, true));
            } else {
                changed->setDeleted(QVDate::now());
                QVERIFY(db.dbContext().destroy(changed));
            }
        }
        controller.applicationDidSyncData(QVShellSyncResult{200, true, false, true});
        const QStringList synced = shownPage(controller);
        QVERIFY2(synced != before, qPrintable(synced.join(QStringLiteral(" | "))));

        // The key reaches the list and acts on the highlighted task.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key(key));
        if (key == Qt::Key_Space) {
            auto *pane = dynamic_cast<QVTaskViewController *>(controller.topViewController());
            QVERIFY(pane);
            QCOMPARE(pane->task()->uuid(), fix->uuid());
        } else {
            QPointer<QVTaskEditWindowController> editor;
            QTRY_VERIFY(editor = [] {
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (auto *found = qobject_cast<QVTaskEditWindowController *>(window); found && found->isVisible())
                        return found;
                return static_cast<QVTaskEditWindowController *>(nullptr);
            }());
            QCOMPARE(editor->task()->uuid(), fix->uuid());
            editor->close();
            QTRY_VERIFY(!controller.maskView());
            controller.mainWindow()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(controller.mainWindow()));
        }

        // Away and back: the page loaded again, searched and clicked as before.
        bench.sidebar.selectMenuForItem(box(QVBoxTypeNext));
        showPage();
        QCOMPARE(synced, shownPage(controller));
    }

    // A task renamed on the other computer while its pane is open over Today, with a first
    // subtask or a comment being typed in the pane: the pane's title follows the sync at once,
    // and once the typing ends and the pane is left, Today shows what picking it again shows.
    void syncInUnderThePaneShowsOnceItIsLeft_data()
    {
        QTest::addColumn<QString>("typing");
        QTest::newRow("a first subtask") << "subtask";
        QTest::newRow("a comment") << "comment";
    }
    void syncInUnderThePaneShowsOnceItIsLeft()
    {
        QFETCH(QString, typing);
        QVERIFY(storeMainWindowBoxes());
        const DesktopCardParts cardParts;
        const auto plan = [](Task &t) {
            t.setStartAt(QVDate::todayWithHour(0, 0));
            t.setAllday(true);
        };
        const TaskPtr read = storeTask(QStringLiteral("Read annual report"), QVTaskAttributePlan, plan);
        QVERIFY(read);
        QVERIFY(storeTask(QStringLiteral("Walk the dog"), QVTaskAttributePlan, plan));
        DesktopBench bench;
        QVERIFY(bench.exposed());
        QVERIFY(QTest::qWaitForWindowActive(bench.controller.mainWindow()));
        MainWindowController &controller = bench.controller;
        bench.sidebar.selectMenuForItem(box(QVBoxTypeToday));
        auto *list = dynamic_cast<QVContentViewController *>(controller.topViewController());
        QVERIFY(list);
        // The task's row clicked, Space opens its pane.
        QVTableView *table = clickRowOf(controller, read);
        QVERIFY(table);
        QTest::keyClick(table, Qt::Key_Space);
        auto *pane = dynamic_cast<QVTaskViewController *>(controller.topViewController());
        QVERIFY(pane);
        QVTaskView *card = pane->taskView();
        auto *detail = dynamic_cast<QVTaskDetailView *>(card->detailView());
        QVERIFY(detail);
        QPointer<QWidget> input;
        if (typing == QStringLiteral("subtask")) {
            detail->cellAt(0)->beginEditing();
            input = QApplication::focusWidget();
            QTest::keyClicks(input, QStringLiteral("Find the figures"));
        } else {
            card->button(QVTaskView::AddCommentTag)->click();
            input = card->commentView()->findChild<QVCommentInputView *>();
            QTRY_VERIFY(input && input->hasFocus());
            QTest::keyClicks(input, QStringLiteral("Page 12 first"));
        }
        QVERIFY(input);

        // As a pull stores the other computer's rename, and the pass reports.
        const TaskPtr renamed = QVDatabase::current()->dbTask().findById(read->uuid(), QString());
        renamed->setTitle(QStringLiteral("Read the annual report"));
        QVERIFY(QVDatabase::current()->dbTask().save(renamed, true));
        controller.applicationDidSyncData(QVShellSyncResult{200, true, false, true});
        QCOMPARE(detail->titleView()->property("plainText").toString(), QStringLiteral("Read the annual report"));
        QVERIFY(input && input->hasFocus());

        // The typing ends, and the pane is left.
        if (typing == QStringLiteral("subtask"))
            QTest::keyClick(input, Qt::Key_Return);
        else
            static_cast<QVTaskCommentView *>(card->commentView())->postComment();
        pane->toolbarDidClickBackButton(nullptr);
        QTRY_COMPARE(controller.topViewController(), static_cast<KWViewController *>(list));
        const auto rowsOf = [](QStringList page) {
            page.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("keyboard on the list")); });
            for (QString &line : page)
                if (line.startsWith(QStringLiteral("> ")))
                    line.remove(0, 2);
            return page;
        };
        const QStringList left = rowsOf(shownPage(controller));
        QVERIFY2(left.join(QLatin1Char('|')).contains(QStringLiteral("Read the annual report")), qPrintable(left.join(QLatin1Char('|'))));

        // Away and back: the page loaded again.
        bench.sidebar.selectMenuForItem(box(QVBoxTypeNext));
        bench.sidebar.selectMenuForItem(box(QVBoxTypeToday));
        QCOMPARE(left, rowsOf(shownPage(controller)));
    }

    // A sync that ends while a row's context menu is open moves no row under the menu: the list
    // follows once the menu has closed, as picking it again shows it.
    void syncWaitsForAnOpenContextMenu()
    {
        QVERIFY(storeMainWindowBoxes());
        QVERIFY(storeTaskForToday(QStringLiteral("Buy milk")));
        const TaskPtr fix = storeTaskForToday(QStringLiteral("Fix the tap"));
        QVERIFY(fix);

        DesktopBench bench;
        QVERIFY(bench.exposed());
        MainWindowController &controller = bench.controller;
        bench.sidebar.selectMenuForItem(box(QVBoxTypeToday));
        auto *list = dynamic_cast<QVContentViewController *>(controller.topViewController());
        QVERIFY(list);
        QVTableView *table = list->tableViewCtrl()->tableView();
        const std::optional<QVIndexPath> path = list->tableViewCtrl()->tableData().indexPathOfItem(fix);
        QVERIFY(path);
        const QPoint at = table->rectOfRowAtIndexPath(*path).center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &rightClick);
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QStringList before = shownPage(controller);

        // As a pull stores a task the other computer added for today.
        QVERIFY(storeTaskForToday(QStringLiteral("Answer the letter")));
        controller.applicationDidSyncData(QVShellSyncResult{200, true, false, true});
        QCOMPARE(shownPage(controller), before);

        menu->close();
        QTRY_VERIFY(shownPage(controller) != before);
        const auto rows = [&controller] {
            QStringList shown = shownPage(controller);
            shown.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("keyboard")); });
            return shown;
        };
        const QStringList synced = rows();
        QVERIFY2(synced.contains(QStringLiteral("> Fix the tap @ #")), qPrintable(synced.join(QStringLiteral(" | "))));
        bench.sidebar.selectMenuForItem(box(QVBoxTypeNext));
        bench.sidebar.selectMenuForItem(box(QVBoxTypeToday));
        list = dynamic_cast<QVContentViewController *>(controller.topViewController());
        QVERIFY(list);
        list->tableViewCtrl()->selectItem(fix);
        QCOMPARE(rows(), synced);
    }

    // A row's menu opened before a sync brought another computer's rename: the entry picked then
    // acts on the task as stored now, the rename kept.
    void rowMenuActsOnTheTaskAsStoredNow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Now") << "now";
        QTest::newRow("a priority") << "priority";
    }
    void rowMenuActsOnTheTaskAsStoredNow()
    {
        QFETCH(QString, entry);
        QVERIFY(storeMainWindowBoxes());
        const TaskPtr fix = storeTaskForToday(QStringLiteral("Fix the tap"));
        QVERIFY(fix);

        DesktopBench bench;
        QVERIFY(bench.exposed());
        MainWindowController &controller = bench.controller;
        bench.sidebar.selectMenuForItem(box(QVBoxTypeToday));
        auto *list = dynamic_cast<QVContentViewController *>(controller.topViewController());
        QVERIFY(list);
        QVTableView *table = list->tableViewCtrl()->tableView();
        const std::optional<QVIndexPath> path = list->tableViewCtrl()->tableData().indexPathOfItem(fix);
        QVERIFY(path);
        const QPoint at = table->rectOfRowAtIndexPath(*path).center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &rightClick);
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);

        const TaskPtr renamed = QVDatabase::current()->dbTask().findById(fix->uuid(), QString());
        renamed->setTitle(QStringLiteral("Fix the kitchen tap"));
        renamed->setSerialNo(renamed->serialNo() + 1);
        renamed->setUpdated(QVDate::now().addIntervalHour(1));
        QVERIFY(QVDatabase::current()->dbTask().save(renamed, true));
        controller.applicationDidSyncData(QVShellSyncResult{200, true, false, true});

        QAction *picked = nullptr;
        for (QAction *action : menu->actions()) {
            if (entry == QLatin1String("now") && action->text() == QVLocalizedString("quorva_now"))
                picked = action;
            if (entry == QLatin1String("priority") && action->menu()) {
                for (QAction *child : action->menu()->actions()) {
                    if (child->text() == QVDefines::priorityTitle(3))
                        picked = child;
                }
            }
        }
        QVERIFY(picked);
        QuorvaTest::chooseMenuEntry(picked);
        menu->close();
        const TaskPtr after = QVDatabase::current()->dbTask().findById(fix->uuid(), QString());
        QCOMPARE(after->title(), QStringLiteral("Fix the kitchen tap"));
        if (entry == QLatin1String("now"))
            QVERIFY(after->now());
        else
            QCOMPARE(after->priority(), qint64(3));
    }

    // The mask covers the whole content, fades from nothing to 10 % black in half a second and
    // takes the clicks; shown twice and hidden once, it is gone.
    void maskUpAndDown()
    {
        Bench bench;
        MainWindowController &controller = bench.controller;
        controller.mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        controller.showMaskView();
        QPointer<KWMaskView> mask = controller.maskView();
        QVERIFY(mask);
        QCOMPARE(mask->geometry(), controller.mainView()->rect());
        QVERIFY(mask->isVisible());
        QCOMPARE(controller.mainView()->childAt(controller.mainView()->rect().center()), mask.data());
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(mask->graphicsEffect());
        QVERIFY(effect);
        auto *fade = mask->findChild<QPropertyAnimation *>(QStringLiteral("MaskFade"));
        QVERIFY(fade);
        QCOMPARE(fade->duration(), 500);
        QCOMPARE(fade->startValue().toDouble(), 0.0);
        fade->setCurrentTime(fade->duration());
        QCOMPARE(effect->opacity(), 0.1);
        QCOMPARE(mask->backgroundColor(), QColor(Qt::black));

        controller.showMaskView();
        QCOMPARE(controller.maskView(), mask.data());
        controller.mainWindow()->resize(controller.mainWindow()->size() + QSize(50, 40));
        QTRY_COMPARE(mask->geometry(), controller.mainView()->rect());
        QVERIFY(grabToPng(controller.mainWindow(), QStringLiteral("main-window-masked")));
        controller.hideMaskView();
        QVERIFY(!controller.maskView());
        QTRY_VERIFY(!mask);
    }

    // While an edit window is open the mask takes the main window's keys; when it closes, the
    // control that had them before (a page's list with its highlighted row) has them again.
    void keyboardBackWhenTheEditorCloses()
    {
        Bench bench;
        MainWindowController &controller = bench.controller;
        QWidget *main = controller.mainWindow();
        auto *list = new QListWidget(controller.mainView());
        list->setGeometry(200, 100, 200, 200);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main));
        list->setFocus(Qt::MouseFocusReason);
        QVERIFY(list->hasFocus());
        controller.showEditorForItem(titled<Task>(QStringLiteral("Buy")));
        QCOMPARE(main->focusWidget(), controller.maskView());
        controller.openEditWindows().first()->close();
        QVERIFY(!controller.maskView());
        QCOMPARE(main->focusWidget(), list);
    }

    // A task, project or goal opens a window centred over the main window, fading in, with the
    // mask up; the editor tells the controller. Anything else opens nothing, and an editor the
    // factory cannot make opens nothing either.
    void editWindowOpens_data()
    {
        QTest::addColumn<QVObjectPtr>("item");
        QTest::addColumn<bool>("window");
        QTest::newRow("task") << QVObjectPtr(titled<Task>(QStringLiteral("Buy"))) << true;
        QTest::newRow("project") << QVObjectPtr(project(QStringLiteral("Alpha"))) << true;
        QTest::newRow("goal") << QVObjectPtr(titled<Goal>(QStringLiteral("Run"))) << true;
        QTest::newRow("box") << QVObjectPtr(box(QVBoxTypeToday)) << false;
    }

    void editWindowOpens()
    {
        QFETCH(QVObjectPtr, item);
        QFETCH(bool, window);
        Bench bench;
        MainWindowController &controller = bench.controller;
        controller.mainWindow()->setGeometry(100, 100, 900, 600);
        controller.showEditorForItem(item);
        QCOMPARE(controller.openEditWindows().size(), window ? 1 : 0);
        QCOMPARE(bool(controller.maskView()), window);
        if (!window) {
            QVERIFY(events().isEmpty());
            return;
        }
        QWidget *editor = controller.openEditWindows().first();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->pos(), QPoint(100 + 300, 100 + 200));
        QCOMPARE(controller.originForRectInCenterOfWindow(QRect(0, 0, 300, 200)), QPoint(400, 300));
        QCOMPARE(bench.factory.lastDelegates.window, static_cast<QVItemEditorWindowDelegate *>(&controller));
        auto *fade = editor->findChild<QPropertyAnimation *>();
        QVERIFY(fade);
        QCOMPARE(fade->propertyName(), QByteArray("windowOpacity"));
        QCOMPARE(fade->endValue().toDouble(), 1.0);

        bench.factory.makeEditors = false;
        controller.showEditorForItem(item);
        QCOMPARE(controller.openEditWindows().size(), 1);
        editor->close();
        QVERIFY(!controller.maskView());
        QTRY_VERIFY(bench.factory.editors.first().isNull());
    }

    // Two edit windows of one kind stay open together, each kept until it closes: the first one's
    // save and close leaves the mask over the second; the mask goes when the last one closes.
    void twoEditorsOfAKind()
    {
        Bench bench;
        MainWindowController &controller = bench.controller;
        controller.showEditorForItem(titled<Task>(QStringLiteral("First")));
        controller.showEditorForItem(titled<Task>(QStringLiteral("Second")));
        QCOMPARE(bench.factory.editors.size(), 2);
        QPointer<QWidget> first = bench.factory.editors.at(0);
        QPointer<QWidget> second = bench.factory.editors.at(1);
        QCOMPARE(controller.openEditWindows(), (QList<QWidget *>{first, second}));

        controller.editorDidEditItem(first, titled<Task>(QStringLiteral("First")), EditTypeCreated);
        controller.editorWindowDidResign(first);
        first->close();
        QVERIFY(controller.maskView());
        QCOMPARE(controller.openEditWindows(), QList<QWidget *>{second});
        QTRY_VERIFY(!first);
        QVERIFY(second && second->isVisible());

        second->close();   // closed by its title bar: no callback
        QVERIFY(!controller.maskView());
        QVERIFY(controller.openEditWindows().isEmpty());
        QTRY_VERIFY(!second);
    }

    // The setup window dims the window like an edit window; closing it leaves the mask while an
    // edit window is still open.
    void setupWindowWithTheMask()
    {
        Bench bench;
        MainWindowController &controller = bench.controller;
        controller.showPlanningReviewSettingsWindow();
        QPointer<QWidget> setup = controller.planReviewSettingsWindow();
        QVERIFY(setup && setup->isVisible());
        QVERIFY(controller.maskView());
        controller.showEditorForItem(titled<Goal>(QStringLiteral("Run")));
        controller.closePlanningReviewSettingsWindow();
        QVERIFY(!controller.planReviewSettingsWindow());
        QVERIFY(controller.maskView());
        controller.openEditWindows().first()->close();
        QVERIFY(!controller.maskView());
        QTRY_VERIFY(!setup);
        // The controller and its window go while an edit window is still open.
        controller.showEditorForItem(titled<Task>(QStringLiteral("Left open")));
        QVERIFY(controller.maskView());
    }

    // A context, filter or contact opens a window-modal sheet below the top strip, without the
    // mask; a second sheet of a kind closes the first, other kinds stay.
    void sheetsReplaceTheirKind()
    {
        Bench bench;
        MainWindowController &controller = bench.controller;
        controller.mainWindow()->setGeometry(100, 100, 900, 600);
        controller.mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        const ContextPtr home = titled<Context>(QStringLiteral("Home"));
        controller.showEditorForItem(home);
        QPointer<QWidget> first = controller.sheetForItem(home);
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowModality(), Qt::WindowModal);
        QCOMPARE(first->pos(), QPoint(100 + 300, 100 + 36));
        QVERIFY(!controller.maskView());
        QCOMPARE(bench.factory.lastDelegates.context, static_cast<QVContextEditorDelegate *>(&controller));

        const FilterPtr soon = titled<Filter>(QStringLiteral("Soon"));
        controller.showEditorForItem(soon);
        QPointer<QWidget> filterSheet = controller.sheetForItem(soon);
        QVERIFY(filterSheet && filterSheet != first);

        controller.showEditorForItem(titled<Context>(QStringLiteral("Work")));
        QPointer<QWidget> second = controller.sheetForItem(home);
        QVERIFY(second && second != first && second->isVisible());
        QVERIFY(filterSheet->isVisible());
        QTRY_VERIFY(!first);
        QVERIFY(!controller.maskView());
    }
};

QUORVA_TEST_MAIN(TestMainWindowEditors)
#include "tst_MainWindowEditors_widgets.moc"
