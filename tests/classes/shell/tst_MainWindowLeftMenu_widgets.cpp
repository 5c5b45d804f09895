// The main window's answers to the sidebar: the page of a selection, deletions, archiving,
// emptying the trash, drops and the right arrow; presenting and refreshing through the sidebar.

#include "MainWindowTestFakes.h"

#include "QVDesktopWindows.h"
#include "QVLog.h"
#include "QVMainWindow.h"
#include "QuorvaTestLog.h"

using namespace MainWindowTest;

class TestMainWindowLeftMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(InitQuorvaLog() || QFile::exists(QuorvaTest::logFilePath()));
        QVERIFY(storeMainWindowBoxes());
    }

    void cleanupTestCase()
    {
        QVDatabase::replaceCurrent(nullptr);
        UnInitQuorvaLog();
    }

    // A selection pops to the root and pushes the page the factory makes for the item, with the
    // application delegate's focus flag and the controller as the page's parent.
    void selectionPushesThePage_data()
    {
        QTest::addColumn<QVObjectPtr>("item");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<QString>("page");
        QTest::newRow("Inbox") << QVObjectPtr(box(QVBoxTypeInbox)) << false << "box 2";
        QTest::newRow("Completed") << QVObjectPtr(box(QVBoxTypeCompleted)) << false << "box 9";
        QTest::newRow("Projects box, flag set") << QVObjectPtr(box(QVBoxTypeProjects)) << true << "box 12";
        QTest::newRow("project, flag set") << QVObjectPtr(project(QStringLiteral("Alpha"))) << true << "project Alpha";
        QTest::newRow("project") << QVObjectPtr(project(QStringLiteral("Alpha"))) << false << "project Alpha";
        QTest::newRow("context") << QVObjectPtr(titled<Context>(QStringLiteral("Home"))) << true << "context Home";
        QTest::newRow("goal") << QVObjectPtr(titled<Goal>(QStringLiteral("Run"))) << true << "goal Run";
        QTest::newRow("filter") << QVObjectPtr(titled<Filter>(QStringLiteral("Soon"))) << false << "filter Soon";
    }

    void selectionPushesThePage()
    {
        QFETCH(QVObjectPtr, item);
        QFETCH(bool, focus);
        QFETCH(QString, page);
        Bench bench;
        bench.selectQuietly(box(QVBoxTypeToday));
        bench.push(std::make_shared<FakePage>(QStringLiteral("pane")));
        bench.app.setFocusSmartAddTextField(focus);

        bench.controller.selectMenuForItem(item);
        QCOMPARE(events(), (QStringList{QStringLiteral("sidebar select ") + page,
                                        QStringLiteral("page %1 focus %2").arg(page).arg(focus ? 1 : 0)}));
        QCOMPARE(bench.stackNames(), (QStringList{QString(), page}));
        auto *made = dynamic_cast<FakeListPage *>(bench.controller.topViewController());
        QVERIFY(made);
        QCOMPARE(made->parent, static_cast<QVItemEditDelegate *>(&bench.controller));
        QCOMPARE(made->view()->size(), bench.stack()->view()->size());
        QCOMPARE(bench.controller.currentSelectedItem(), item);
    }

    // Anything but a box, project, context, goal or filter is logged and leaves the blank root.
    void otherItemLeavesTheRoot()
    {
        Bench bench;
        bench.selectQuietly(box(QVBoxTypeToday));
        const QuorvaTest::LogMark mark;
        auto task = titled<Task>(QStringLiteral("Buy"));
        bench.controller.leftMenuDidSelectItem(task);
        QCOMPARE(bench.stackNames(), QStringList{QString()});
        QVERIFY(events().isEmpty());
        QVERIFY2(mark.newText().contains(QStringLiteral("there must be something wrong with data:")), qPrintable(mark.newText()));
    }

    // Deleting the selected item selects its group's box (Today for a filter), unless the inbox
    // is being processed; otherwise the pages hear of the deleted item.
    void deletion_data()
    {
        QTest::addColumn<QVObjectPtr>("item");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("processing");
        QTest::addColumn<QString>("outcome");
        const QVObjectPtr context = titled<Context>(QStringLiteral("Home"));
        const QVObjectPtr project = MainWindowTest::project(QStringLiteral("Alpha"));
        const QVObjectPtr goal = titled<Goal>(QStringLiteral("Run"));
        const QVObjectPtr filter = titled<Filter>(QStringLiteral("Soon"));
        QTest::newRow("selected context") << context << true << false << "box 17";
        QTest::newRow("selected project") << project << true << false << "box 12";
        QTest::newRow("selected goal") << goal << true << false << "box 15";
        QTest::newRow("selected filter") << filter << true << false << "box 3";
        QTest::newRow("other context") << context << false << false << "pages";
        QTest::newRow("other filter") << filter << false << false << "pages";
        QTest::newRow("selected project, processing") << project << true << true << "pages";
        QTest::newRow("selected goal, processing") << goal << true << true << "pages";
    }

    void deletion()
    {
        QFETCH(QVObjectPtr, item);
        QFETCH(bool, selected);
        QFETCH(bool, processing);
        QFETCH(QString, outcome);
        Bench bench;
        bench.selectQuietly(selected ? item : QVObjectPtr(box(QVBoxTypeNext)));
        bench.push(std::make_shared<FakeProcessingPage>(QStringLiteral("pane"), processing));
        QCOMPARE(bench.app.isProcessingMaterial(), processing);
        const QString name = nameOf(item);

        // The sidebar hands over a copy of what it stored: the same uuid is the same item.
        QVObjectPtr deleted = item;
        if (const auto context = std::dynamic_pointer_cast<Context>(item))
            deleted = std::make_shared<Context>(*context);
        bench.controller.leftMenuDidDeleteItem(deleted);
        if (outcome == QStringLiteral("pages")) {
            QCOMPARE(events(), (QStringList{QStringLiteral("sidebar refresh"), QStringLiteral("update %1: %2").arg(nameOf(bench.controller.currentSelectedItem()), name),
                                            QStringLiteral("update pane: ") + name}));
        } else {
            QCOMPARE(events(), (QStringList{QStringLiteral("sidebar refresh"), QStringLiteral("sidebar select ") + outcome,
                                            QStringLiteral("page %1 focus 0").arg(outcome)}));
            QCOMPARE(bench.stackNames(), (QStringList{QString(), outcome}));
        }
    }

    // Archiving, emptying the trash and drops refresh every page, root first; a drop also the
    // sidebar's counts.
    void archiveClearAndDropRefreshThePages_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("counts");
        QTest::newRow("archive") << 0 << false;
        QTest::newRow("clear trash") << 1 << false;
        QTest::newRow("drop") << 2 << true;
    }

    void archiveClearAndDropRefreshThePages()
    {
        QFETCH(int, which);
        QFETCH(bool, counts);
        Bench bench;
        bench.selectQuietly(box(QVBoxTypeCompleted));
        bench.push(std::make_shared<FakePage>(QStringLiteral("pane")));
        if (which == 0)
            bench.controller.leftMenuDidArchiveCompletedItems();
        else if (which == 1)
            bench.controller.leftMenuDidClearTrashedItems();
        else
            bench.controller.leftMenuDidAcceptDropItems();
        QStringList expected{QStringLiteral("refresh box 9"), QStringLiteral("refresh pane")};
        if (counts)
            expected << QStringLiteral("sidebar counts");
        QCOMPARE(events(), expected);
    }

    // The right arrow hands the keyboard to a list page on top; a task pane on top ignores it.
    void rightArrowReachesOnlyAListPage()
    {
        Bench bench;
        bench.selectQuietly(box(QVBoxTypeInbox));
        bench.controller.leftMenuRightArrowKeyPressed();
        QCOMPARE(events(), QStringList{QStringLiteral("first row box 2")});
        events().clear();
        bench.push(std::make_shared<FakePage>(QStringLiteral("pane")));
        bench.controller.leftMenuRightArrowKeyPressed();
        QVERIFY(events().isEmpty());
    }

    // A refresh with nothing selected selects Today through the sidebar and refreshes no page;
    // with a selection it refreshes the sidebar, then the pages, root first.
    void refreshCurrentUI()
    {
        Bench bench;
        bench.controller.refreshCurrentUI();
        QCOMPARE(events(), (QStringList{QStringLiteral("sidebar refresh"), QStringLiteral("sidebar select box 3"),
                                        QStringLiteral("page box 3 focus 0")}));
        events().clear();
        bench.push(std::make_shared<FakePage>(QStringLiteral("pane")));
        bench.controller.refreshCurrentUI();
        QCOMPARE(events(), (QStringList{QStringLiteral("sidebar refresh"), QStringLiteral("refresh box 3"),
                                        QStringLiteral("refresh pane")}));
    }

    // Presenting asks for the badge, refreshes the sidebar and selects Today there.
    void presentingSelectsTodayInTheSidebar()
    {
        Bench bench;
        QSignalSpy badge(&bench.controller, &MainWindowController::dockBadgeRefreshRequested);
        bench.controller.mainWindowDidPresent();
        QCOMPARE(badge.size(), 1);
        QCOMPARE(events(), (QStringList{QStringLiteral("sidebar refresh"), QStringLiteral("sidebar select box 3"),
                                        QStringLiteral("page box 3 focus 0")}));
        QCOMPARE(bench.sidebar.selection, QVObjectPtr(box(QVBoxTypeToday)));
    }

    // The program's windows present the main window once, when it is first shown (after launch or
    // a sign-in): Today is selected then. Showing it again (a reopen, a second start) keeps the
    // user's selection.
    void reopeningKeepsTheSelection()
    {
        FakeFactory factory;
        QVWindowContentFactory::install(&factory);
        FakeSidebar sidebar;
        QVDesktopWindows windows;
        windows.setMainWindowFactory([&sidebar] {
            QVMainWindow *window = MainWindowController::makeMainWindow();
            MainWindowController *controller = MainWindowController::controllerOf(window);
            controller->setSidebar(&sidebar);
            sidebar.delegate = controller;
            return window;
        });
        events().clear();
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(windows.mainWindow()));
        QTRY_COMPARE(sidebar.selection, QVObjectPtr(box(QVBoxTypeToday)));
        QCoreApplication::processEvents();
        QCOMPARE(events().count(QStringLiteral("sidebar refresh")), 1);

        sidebar.selectMenuForItem(box(QVBoxTypeNext));
        events().clear();
        windows.showMainWindow();
        QCoreApplication::processEvents();
        QCOMPARE(sidebar.selection, QVObjectPtr(box(QVBoxTypeNext)));
        QVERIFY2(events().isEmpty(), qPrintable(events().join(QLatin1String(", "))));
        windows.closeMainWindow();
        QTRY_VERIFY(!windows.mainWindow());
        QVWindowContentFactory::install(nullptr);
    }
};

QUORVA_TEST_MAIN(TestMainWindowLeftMenu)
#include "tst_MainWindowLeftMenu_widgets.moc"
