// The main window: its frame kept over a restart, the path bar following the page stack,
// refreshes and size changes reaching the pages, the task of a notice, and a picture of it.

#include "ShellTestFixture.h"

#include "KWNavigationController.h"
#include "KWView.h"
#include "LeftMenuViewController.h"
#include "MainWindowController.h"
#include "QVChangeBroadcast.h"
#include "QVItemUpdateDelegate.h"
#include "QVDesktopWindows.h"
#include "QVMainWindow.h"
#include "QVMenuActions.h"
#include "QVPathBar.h"
#include "QVTaskViewController.h"
#include "QVUserDefaults.h"
#include "QVWindowContentFactory.h"
#include "Task.h"

#include <QMenuBar>

using namespace ShellTest;

namespace {
QStringList g_events;

class RecordingPage : public KWViewController, public QVItemUpdateDelegate
{
    Q_OBJECT
public:
    explicit RecordingPage(const QString &title)
    {
        view()->setWindowTitle(title);
    }
    QString name() const { return view()->windowTitle().isEmpty() ? QStringLiteral("untitled") : view()->windowTitle(); }
    void refresh() override { g_events << QStringLiteral("refresh ") + name(); }
    void windowDidResize() override { g_events << QStringLiteral("resize ") + name(); }
};
} // namespace

// A task pane (the main window knows panes by their class) that records as the pages do.
class RecordingPane : public QVTaskViewController
{
    Q_OBJECT
public:
    explicit RecordingPane(const TaskPtr &task) : QVTaskViewController(QRect(0, 0, 400, 300), task) {}
    void refresh() override { g_events << QStringLiteral("refresh ") + view()->windowTitle(); }
    void didUpdateItem(const QVObjectPtr &) override {}
    void windowDidResize() override { g_events << QStringLiteral("resize ") + view()->windowTitle(); }
};

namespace {
class RecordingFactory : public QVWindowContentFactory
{
public:
    QStringList made;
    KWViewControllerPtr makeListPage(const QVObjectPtr &item, const QRect &, bool, QVItemEditDelegate *) override
    {
        const auto box = std::dynamic_pointer_cast<Box>(item);
        const QString title = box ? QStringLiteral("box %1").arg(qint32(box->type())) : QStringLiteral("other");
        made << QStringLiteral("page ") + title;
        return std::make_shared<RecordingPage>(title);
    }
    KWViewControllerPtr makeTaskPane(const TaskPtr &task, const QRect &, KWViewController *, const QVObjectPtr &) override
    {
        made << QStringLiteral("pane ") + task->title();
        return std::make_shared<RecordingPane>(task);
    }
};

QStringList pathTitles(const QVPathBar *bar)
{
    QStringList titles;
    for (qsizetype i = 0; i < bar->count(); ++i)
        titles << bar->titleAt(i);
    return titles;
}

QStringList stackTitles(const MainWindowController &controller)
{
    QStringList titles;
    for (const KWViewControllerPtr &page : controller.rightViewNavigationCtrl()->viewControllers())
        titles << page->view()->windowTitle();
    return titles;
}

BoxPtr box(QVBoxType type)
{
    return QVGlobalData::sharedInstance().boxWithType(type);
}
} // namespace

class TestMainWindowController : public QObject
{
    Q_OBJECT

    RecordingFactory m_factory;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeScheduled}));
        QVGlobalData::sharedInstance().reloadData();
        QVERIFY(box(QVBoxTypeToday) && box(QVBoxTypeNext) && box(QVBoxTypeInbox));
    }

    void init()
    {
        g_events.clear();
        m_factory.made.clear();
        QVWindowContentFactory::install(&m_factory);
    }

    void cleanup()
    {
        QVWindowContentFactory::install(nullptr);
        for (const QString &key : {MainWindowController::keyOriginX, MainWindowController::keyOriginY,
                                   MainWindowController::keyWidth, MainWindowController::keyHeight})
            QVUserDefaults::standardUserDefaults().removeObjectForKey(key);
    }

    void cleanupTestCase()
    {
        QVDatabase::replaceCurrent(nullptr);
    }

    // Closing saves the frame; the next window opens with it only when all four keys hold one.
    void frameKeptOverRestart_data()
    {
        QTest::addColumn<QString>("dropKey");
        QTest::addColumn<bool>("restored");
        QTest::newRow("all four kept") << QString() << true;
        QTest::newRow("width missing") << MainWindowController::keyWidth << false;
        QTest::newRow("origin x not a number") << QStringLiteral("garble x") << false;
    }

    void frameKeptOverRestart()
    {
        QFETCH(QString, dropKey);
        QFETCH(bool, restored);
        const QRect frame(100, 200, 900, 600);
        QRect layoutFrame;
        {
            MainWindowController first;
            layoutFrame = first.mainWindow()->geometry();
            first.mainWindow()->setGeometry(frame);
            first.mainWindow()->show();
            QVERIFY(QTest::qWaitForWindowExposed(first.mainWindow()));
            QVERIFY(first.mainWindow()->close());
        }
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        QCOMPARE(defaults.objectForKey(MainWindowController::keyWidth).toFloat(), 900.0f);
        if (dropKey == QStringLiteral("garble x"))
            defaults.setObject(QStringLiteral("left"), MainWindowController::keyOriginX);
        else if (!dropKey.isEmpty())
            defaults.removeObjectForKey(dropKey);

        MainWindowController second;
        QCOMPARE(second.mainWindow()->geometry(), restored ? frame : layoutFrame);
    }

    // The path bar lists the titled pages between the root and the top page, under their titles
    // as they change; a click pops back to its page; a new sidebar selection empties it.
    void pathBarFollowsTheStack()
    {
        MainWindowController controller;
        // The stack alone: the controller keeps the selection itself (the sidebar's own tests
        // cover selecting through it).
        controller.setSidebar(nullptr);
        QVPathBar *bar = controller.pathbar();
        KWNavigationController *stack = controller.rightViewNavigationCtrl();

        controller.selectMenuForItem(box(QVBoxTypeInbox));
        QCOMPARE(stackTitles(controller), (QStringList{QString(), QStringLiteral("box 2")}));
        QVERIFY(pathTitles(bar).isEmpty());

        stack->pushViewController(std::make_shared<RecordingPage>(QStringLiteral("Task A")), false);
        stack->pushViewController(std::make_shared<RecordingPage>(QString()), false);
        stack->pushViewController(std::make_shared<RecordingPage>(QStringLiteral("Task C")), false);
        // The untitled page gets no item.
        QCOMPARE(pathTitles(bar), (QStringList{QStringLiteral("box 2"), QStringLiteral("Task A")}));
        // A page below retitled (its context renamed on another computer): its item follows.
        stack->viewControllers().at(2)->view()->setWindowTitle(QStringLiteral("Task A, renamed"));
        QCOMPARE(pathTitles(bar), (QStringList{QStringLiteral("box 2"), QStringLiteral("Task A, renamed")}));
        stack->viewControllers().at(2)->view()->setWindowTitle(QStringLiteral("Task A"));

        bar->clickItem(1);
        QCOMPARE(controller.topViewController()->view()->windowTitle(), QStringLiteral("Task A"));
        QCOMPARE(pathTitles(bar), QStringList{QStringLiteral("box 2")});
        bar->clickItem(0);
        QCOMPARE(stack->viewControllers().size(), 2);
        QVERIFY(pathTitles(bar).isEmpty());

        stack->pushViewController(std::make_shared<RecordingPage>(QStringLiteral("Task D")), false);
        QCOMPARE(bar->count(), 1);
        controller.selectMenuForItem(box(QVBoxTypeNext));
        QCOMPARE(stackTitles(controller), (QStringList{QString(), QStringLiteral("box 5")}));
        QVERIFY(pathTitles(bar).isEmpty());
        // Selecting the same item again changes nothing.
        controller.selectMenuForItem(box(QVBoxTypeNext));
        QCOMPARE(m_factory.made, (QStringList{QStringLiteral("page box 2"), QStringLiteral("page box 5")}));
    }

    // With nothing selected a refresh selects Today and refreshes no page; afterwards every page
    // is refreshed, root first. A sync refreshes only when it changed what the lists show (contacts
    // included).
    void refreshReachesThePages()
    {
        MainWindowController controller;
        controller.refreshCurrentUI();
        QCOMPARE(m_factory.made, QStringList{QStringLiteral("page box 3")});
        QVERIFY(g_events.isEmpty());

        controller.rightViewNavigationCtrl()->pushViewController(std::make_shared<RecordingPage>(QStringLiteral("pane")),
                                                                 false);
        controller.refreshCurrentUI();
        QCOMPARE(g_events, (QStringList{QStringLiteral("refresh box 3"), QStringLiteral("refresh pane")}));

        g_events.clear();
        controller.applicationDidSyncData(QVShellSyncResult{200, false, false, false});
        QVERIFY(g_events.isEmpty());
        controller.applicationDidSyncData(QVShellSyncResult{200, true, false, true});
        QCOMPARE(g_events.size(), 2);
        g_events.clear();
        // Tags, boxes, comments ... changed: neither tasks nor projects, the lists all the same.
        controller.applicationDidSyncData(QVShellSyncResult{200, false, false, true});
        QCOMPARE(g_events.size(), 2);
        g_events.clear();
        // Contacts alone: the rows name senders and assignees by them.
        QVShellSyncResult contacts{200, false, false, false};
        contacts.contactsUpdated = true;
        controller.applicationDidSyncData(contacts);
        QCOMPARE(g_events.size(), 2);

        g_events.clear();
        controller.mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        g_events.clear();
        controller.mainWindow()->resize(controller.mainWindow()->size() + QSize(40, 30));
        QTRY_VERIFY(g_events.contains(QStringLiteral("resize pane")));
        // Root first: the list page hears of it before the pane above it.
        QCOMPARE(g_events.mid(0, 2), (QStringList{QStringLiteral("resize box 3"), QStringLiteral("resize pane")}));
    }

    // A notice's task is shown in its box above the list page, replacing an open task pane;
    // anything that is not a task does nothing.
    void noticeShowsItsTask()
    {
        MainWindowController controller;
        controller.setSidebar(nullptr);
        controller.showContentWithBox(QVBoxTypeToday);
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Next thing"));
        task->setAttribute(QVTaskAttributeNext);

        controller.noticeViewControllerRequestViewItem(task);
        QCOMPARE(stackTitles(controller), (QStringList{QString(), QStringLiteral("box 5"), QStringLiteral("Next thing")}));
        auto other = std::make_shared<Task>();
        other->setTitle(QStringLiteral("Other thing"));
        other->setAttribute(QVTaskAttributeNext);
        controller.noticeViewControllerRequestViewItem(other);
        QCOMPARE(stackTitles(controller),
                 (QStringList{QString(), QStringLiteral("box 5"), QStringLiteral("Other thing")}));
        QCOMPARE(pathTitles(controller.pathbar()), QStringList{QStringLiteral("box 5")});

        controller.noticeViewControllerRequestViewItem(box(QVBoxTypeToday));
        controller.noticeViewControllerRequestViewItem(nullptr);
        QCOMPARE(stackTitles(controller).size(), 3);
    }

    // The program's main window owns its controller: presenting it asks for the badge and shows
    // Today; it is the broadcast's main window until it goes. A picture of it for a look.
    // The user closing the main window is told (the program then ends); sign-out closing it is not.
    void closingTheMainWindow()
    {
        QVDesktopWindows windows;
        windows.setMainWindowFactory([] { return MainWindowController::makeMainWindow(); });
        int closed = 0;
        windows.setMainWindowClosedHandler([&closed] { ++closed; });
        windows.showMainWindow();
        QPointer<QWidget> window = windows.mainWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->close();
        QCOMPARE(closed, 1);
        windows.showMainWindow();
        QCOMPARE(windows.mainWindow(), window.data());   // the same window comes back
        windows.closeMainWindow();
        QCOMPARE(closed, 1);
        QTRY_VERIFY(!window);
    }

    // The window's own keys reach it from the control that has the keyboard.
    void windowShortcuts()
    {
        std::unique_ptr<QVMainWindow> window(MainWindowController::makeMainWindow());
        MainWindowController *controller = MainWindowController::controllerOf(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focus, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(controller->leftMenuCtr()->selectedRow(), 1);
        focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focus, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(controller->leftMenuCtr()->selectedRow(), 4);
        QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!window->isVisible());
    }

    void programWindow()
    {
        QVMainWindow *window = MainWindowController::makeMainWindow();
        QPointer<MainWindowController> controller = MainWindowController::controllerOf(window);
        QVERIFY(controller);
        QSignalSpy badge(controller.data(), &MainWindowController::dockBadgeRefreshRequested);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(badge.size(), 1);
        QCOMPARE(controller->currentSelectedItem(), QVObjectPtr(box(QVBoxTypeToday)));
        QCOMPARE(QVChangeBroadcast::shared().windowController(QVChangeBroadcast::MainWindow), controller.data());
        auto *menuBar = window->findChild<QMenuBar *>(QStringLiteral("MainMenuBar"));
        QVERIFY(menuBar);
        QCOMPARE(menuBar->actions().size(), 1);
        QList<QAction *> items = menuBar->actions().first()->menu()->actions();
        QVMenuActions &actions = QVMenuActions::shared();
        // The quick-add command stands at index 4: its shortcut follows the quick-add hot key.
        QCOMPARE(items.value(4), actions.quickAddAction());
        items.removeIf([](const QAction *action) { return action->isSeparator(); });
        using NewItem = QVMenuActions::NewItem;
        QCOMPARE(items, (QList<QAction *>{actions.webSiteAction(), actions.uplevelAction(), actions.quickAddAction(),
                                          actions.syncAction(), actions.calendarPullAction(), actions.performanceAction(),
                                          actions.newItemAction(NewItem::Project), actions.newItemAction(NewItem::Goal),
                                          actions.newItemAction(NewItem::Context), actions.newItemAction(NewItem::Filter),
                                          actions.newItemAction(NewItem::Contact), actions.preferencesAction(), actions.signOutAction(),
                                          actions.quitAction()}));
        QCOMPARE(actions.signOutAction()->text(), QStringLiteral("Sign Out"));
        QCOMPARE(actions.quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(window->actions().contains(actions.quitAction()));   // Ctrl+Q anywhere in the window
        controller->startSpin();
        controller->rightViewNavigationCtrl()->pushViewController(std::make_shared<RecordingPage>(QStringLiteral("Task")),
                                                                  false);
        QVERIFY(grabToPng(window, QStringLiteral("main-window")));
        QCOMPARE(controller->titleBar()->height(), 36);
        QCOMPARE(controller->sidebarPanel()->width(), 180);
        // Shown again: not presented twice.
        window->hide();
        window->show();
        QCoreApplication::processEvents();
        QCOMPARE(badge.size(), 1);

        delete window;
        QVERIFY(!controller);
        QVERIFY(!QVChangeBroadcast::shared().windowController(QVChangeBroadcast::MainWindow));
    }
};

QUORVA_TEST_MAIN(TestMainWindowController)
#include "tst_MainWindowController_widgets.moc"
