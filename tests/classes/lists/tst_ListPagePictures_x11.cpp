// The list pages in the real main window on an X server, picked in the sidebar over a small
// store, each saved as a picture for a look (QUORVA_SHELL_PNG_DIR): Today grouped, Next showing
// one task per group, Projects, Trash, the empty Inbox with and without its guide, a row's
// action menu open over Today, and an Inbox long enough to scroll, whose quick-add line and guide
// button end left of the scroll bar.

#include "ShellTestFixture.h"

#include "KWNavigationController.h"
#include "KWScrollView.h"
#include "KWView.h"
#include "KXWrapTextField.h"
#include "LeftMenuViewController.h"
#include "MainWindowController.h"
#include "QVBoxContentViewController.h"
#include "QVDesktopContentFactory.h"
#include "QVInboxContentViewController.h"
#include "QVKeys.h"
#include "QVMainWindow.h"
#include "QVObjectActionMenu.h"
#include "QVPropertyList.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"

#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QScreen>
#include <QtTest>

using namespace ShellTest;

// Builds one store in initTestCase, then walks the real main window over it box by box, checking
// the state of a page before it is saved as a picture. QtTest runs the slots in the order they are
// declared and both tests share the store: pages needs an Inbox without tasks, so it has to come
// before inboxLineEndsLeftOfTheScrollBar, which puts 30 tasks there. Each test makes its own
// MainWindowController and brings it up through present.
class TestListPagePictures : public QObject
{
    Q_OBJECT

private:
    // Installed by address in initTestCase, so it has to be taken out again in cleanupTestCase
    // before this object goes.
    QVDesktopContentFactory m_factory;

    // Picks the box in the sidebar, as a user would, and hands back the page then on top. Null
    // means that the box was not found or that the pick brought up no page of that type. The
    // pointer is borrowed, not owned.
    static QVBoxContentViewController *showBox(MainWindowController &controller, QVBoxType type)
    {
        const BoxPtr box = QVGlobalData::sharedInstance().boxWithType(type);
        if (!box)
            return nullptr;
        controller.leftMenuCtr()->selectMenuForItem(box);
        auto *page = dynamic_cast<QVBoxContentViewController *>(controller.topViewController());
        // The Inbox page is a box page too, so the cast alone would also accept a page left on top
        // by an earlier pick; the type has to match as well.
        if (!page || page->boxType() != type)
            return nullptr;
        // Delivers the layout and paint events queued by the pick, so that a picture taken next
        // shows the new page.
        QCoreApplication::processEvents();
        return page;
    }

    // The main window at 1000 x 660, shown and presented (Today picked).
    static bool present(MainWindowController &controller)
    {
        QVMainWindow *window = controller.mainWindow();
        window->resize(1000, 660);
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        // Has to follow the exposed window; pages relies on this call to have Today picked.
        controller.mainWindowDidPresent();
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuorvaTest::restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeScheduled,
                            QVBoxTypeSomeday, QVBoxTypeWaiting, QVBoxTypeCompleted, QVBoxTypeTrash, QVBoxTypeProjects}));
        const ProjectPtr garden = storeProject(QStringLiteral("Garden"), QVProjectStatusActive);
        const ProjectPtr kitchen = storeProject(QStringLiteral("Kitchen"), QVProjectStatusActive);
        QVERIFY(garden && kitchen);
        QVERIFY(storeProject(QStringLiteral("Learn Spanish"), QVProjectStatusInactive));
        // Returns a setter holding its own copy of the project pointer, so it can go straight to
        // storeTask or be called inside another setter, as for "Buy seeds".
        const auto inProject = [](const ProjectPtr &project) {
            return [project](Task &task) {
                task.setProjectId(project->uuid());
                task.setProjectTitle(project->title());
            };
        };
        // Today: an overdue task, two of today, one tagged.
        QVERIFY(storeTask(QStringLiteral("Pay the electricity bill"), QVTaskAttributePlan, [](Task &task) {
            // The start today puts the task on the Today page, the end date of yesterday makes it
            // overdue. It is one of the three items expected there.
            task.setStoredStartAt(QVDate::today());
            task.setEndAt(QVDate::daySinceToday(-1));
        }));
        QVERIFY(storeTask(QStringLiteral("Call the plumber"), QVTaskAttributePlan,
                          [](Task &task) { task.setStoredStartAt(QVDate::today()); }));
        QVERIFY(storeTask(QStringLiteral("Buy seeds"), QVTaskAttributePlan, [&](Task &task) {
            task.setStoredStartAt(QVDate::today());
            task.setTags({QStringLiteral("errands")});
            inProject(garden)(task);
        }));
        // Next: two projects with two tasks each, one loose task.
        QVERIFY(storeTask(QStringLiteral("Prune the hedge"), QVTaskAttributeNext, inProject(garden)));
        QVERIFY(storeTask(QStringLiteral("Mow the lawn"), QVTaskAttributeNext, inProject(garden)));
        QVERIFY(storeTask(QStringLiteral("Fix the tap"), QVTaskAttributeNext, inProject(kitchen)));
        QVERIFY(storeTask(QStringLiteral("Paint the cupboards"), QVTaskAttributeNext, inProject(kitchen)));
        // Has no project, so Next holds 5 tasks in 3 groups, the numbers pages counts on.
        QVERIFY(storeTask(QStringLiteral("Read a novel"), QVTaskAttributeNext));
        // Trash.
        QVERIFY(storeTask(QStringLiteral("Old shopping list"), QVTaskAttributeInbox,
                          [](Task &task) { task.setTrashed(QVDate::daySinceToday(-2)); }));
        QVGlobalData::sharedInstance().reloadData();
        // With no settings store this block is skipped without a failure here, and the show-one
        // check in pages fails instead, because Next starts with show all when no choice is saved.
        if (const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)) {
            settings->setBool(true, QVKeyPlanReviewSettingAlertDone);
            settings->setObject(QVStrShowItemsOptionOne, QVKeyShowOneOrAllItems);
        }
        QVWindowContentFactory::install(&m_factory);
    }

    void cleanupTestCase()
    {
        QVWindowContentFactory::install(nullptr);
        UnInitQuorvaLog();
    }

    void pages()
    {
        MainWindowController controller;
        QVMainWindow *window = controller.mainWindow();
        QVERIFY(present(controller));

        // Presenting picks Today: its page, grouped, with its count.
        auto *today = dynamic_cast<QVBoxContentViewController *>(controller.topViewController());
        QVERIFY(today);
        QCOMPARE(today->boxType(), int(QVBoxTypeToday));
        QVERIFY(today->tableViewCtrl()->tableData().isGrouped());
        // Counts tasks, not group headers: the electricity bill, the plumber and the seeds.
        QCOMPARE(today->tableViewCtrl()->tableData().countOfItems(), 3);
        QTRY_VERIFY(today->tableViewCtrl()->tableView()->isVisible());
        QVERIFY(controller.titleLabel()->isVisible());
        QVERIFY(grabToPng(window, QStringLiteral("list-today")));

        // A row's action menu, over the window.
        const QVObjectPtr first = today->tableViewCtrl()->tableData().itemAtIndexPath(QVIndexPath(0, 0));
        QVERIFY(first);
        QVTableView *table = today->tableViewCtrl()->tableView();
        table->selectRowAtIndexPath(QVIndexPath(0, 0));
        // The unique_ptr owns the menu. The choice handler is empty because the menu is opened for
        // its picture and nothing in it is picked.
        std::unique_ptr<QMenu> menu(QVObjectActionMenu::build(
            QVObjectActionMenu::describe({first}, QVObjectActionMenu::Mode::Normal, QVObjectActionMenuSource::current()),
            [](const QVObjectActionChoice &) {}));
        // Row 0 of the model is the header of the first group, so the task at index path (0, 0) is
        // found in model row 1.
        const QRect row = table->visualRect(table->model()->index(1, 0));
        // popup returns at once, where exec would block the test until the menu closed.
        menu->popup(table->viewport()->mapToGlobal(row.center()));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        // The menu is a window of its own, so a grab of the main window would leave it out. The
        // whole screen is taken instead and cut to the rectangle that covers both windows.
        QVERIFY(window->screen()->grabWindow(0).copy(window->frameGeometry().united(menu->geometry()))
                    .save(QDir(qEnvironmentVariable("QUORVA_SHELL_PNG_DIR", QuorvaTest::homeDirectory()))
                              .filePath(QStringLiteral("list-today-menu.png"))));
        menu->close();

        // Next shows the first task of each group, the show-one button on.
        QVBoxContentViewController *next = showBox(controller, QVBoxTypeNext);
        QVERIFY(next);
        QCOMPARE(next->toolbarStateOfButton(QVToolbarItemidentifierShowOne), 1);
        QVERIFY(controller.toolbarItem(QVToolbarItemidentifierShowOne)->isVisible());
        QCOMPARE(next->tableViewCtrl()->tableData().countOfItems(), 5);
        // With everything shown there would be 5 tasks and 3 group headers, 8 rows. Fewer rows
        // with the item count still at 5 mean that show one hides tasks from the view but not from
        // the data.
        QVERIFY(next->tableViewCtrl()->tableView()->model()->rowCount() < 5 + 3);
        QVERIFY(grabToPng(window, QStringLiteral("list-next-one")));

        QVBoxContentViewController *projects = showBox(controller, QVBoxTypeProjects);
        QVERIFY(projects);
        QStringList titles;
        // isProject guards the static_cast; any other item becomes "?" and shows up as a
        // difference in the comparison.
        for (const QVObjectPtr &item : projects->tableViewCtrl()->tableData().items())
            titles << (item->isProject() ? static_cast<const Project &>(*item).title() : QStringLiteral("?"));
        titles.sort();
        QCOMPARE(titles, (QStringList{"Garden", "Kitchen", "Learn Spanish"}));
        QVERIFY(controller.toolbarItem(QVToolbarItemIdentifierAdd)->isVisible());
        QVERIFY(grabToPng(window, QStringLiteral("list-projects")));

        QVBoxContentViewController *trash = showBox(controller, QVBoxTypeTrash);
        QVERIFY(trash);
        QCOMPARE(trash->tableViewCtrl()->tableData().countOfItems(), 1);
        QVERIFY(grabToPng(window, QStringLiteral("list-trash")));

        // A dynamic_cast of null gives null, so a failed pick and a page of the wrong class both
        // end at the check below.
        auto *inbox = dynamic_cast<QVInboxContentViewController *>(showBox(controller, QVBoxTypeInbox));
        QVERIFY(inbox);
        QVERIFY(inbox->smartAddTextView()->isVisible());
        QVERIFY(inbox->whiteboardView()->isVisible());
        QVERIFY(!controller.toolbarItem(QVToolbarItemIdentifierProcess)->isVisible());
        QVERIFY(grabToPng(window, QStringLiteral("list-inbox-empty")));
        // The guide with its tip, brought in by the line's button.
        QSignalSpy guided(inbox, &QVInboxContentViewController::guideAnimationFinished);
        inbox->smartAddTextViewDidClickImageButton();
        // Waits for the end of the animation; a picture taken sooner would catch the guide halfway
        // in.
        QVERIFY(guided.wait());
        QVERIFY(inbox->guideLabel()->isVisible());
        QVERIFY(grabToPng(window, QStringLiteral("list-inbox-guide")));
        window->close();
    }

    void inboxLineEndsLeftOfTheScrollBar()
    {
        // Enough rows to outgrow a window 660 high, which brings up the scroll bar.
        for (int i = 1; i <= 30; ++i)
            QVERIFY(storeTask(QStringLiteral("Collected thought %1").arg(i), QVTaskAttributeInbox));
        MainWindowController controller;
        QVMainWindow *window = controller.mainWindow();
        QVERIFY(present(controller));
        auto *inbox = dynamic_cast<QVInboxContentViewController *>(showBox(controller, QVBoxTypeInbox));
        QVERIFY(inbox);
        QScrollBar *bar = inbox->scrollView()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        // The viewport is narrower once the bar takes its room. Waiting until the document has the
        // same width makes sure the edges below are measured after that layout.
        QTRY_COMPARE(inbox->documentView()->width(), inbox->scrollView()->viewport()->width());
        QVERIFY(grabToPng(window, QStringLiteral("list-inbox-scrolling")));
        // Global coordinates make widgets with different parents comparable. The result is the
        // first column past the widget: one starting at 200 with a width of 600 gives 800.
        const auto rightEdge = [](QWidget *widget) { return widget->mapToGlobal(QPoint(widget->width(), 0)).x(); };
        const int barLeft = bar->mapToGlobal(QPoint(0, 0)).x();
        // Strictly less, so a line that merely touches the bar fails: with the bar at 800, an edge
        // of 800 fails and 799 passes.
        QVERIFY2(rightEdge(inbox->smartAddTextView()) < barLeft,
                 qPrintable(QStringLiteral("line ends at %1, bar at %2").arg(rightEdge(inbox->smartAddTextView())).arg(barLeft)));
        // The guide is not brought in here, so this rests on the geometry of the button and not on
        // its being visible.
        QVERIFY(rightEdge(inbox->settingsButton()) < barLeft);
        // The line keeps the list's margin on the right, as it has on the left.
        QCOMPARE(rightEdge(inbox->smartAddTextView()), rightEdge(inbox->tableViewCtrl()->view()));
        window->close();
    }
};

QUORVA_TEST_MAIN(TestListPagePictures)
#include "tst_ListPagePictures_x11.moc"
