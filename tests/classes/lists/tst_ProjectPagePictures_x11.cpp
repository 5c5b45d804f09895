// The project and goal pages in the real main window on an X server, each saved as a picture for
// a look (QUORVA_SHELL_PNG_DIR): a project with its label line and the input focused, the same
// project while the Inbox is processed, and a goal.

#include "ShellTestFixture.h"

#include "KWNavigationController.h"
#include "MainWindowController.h"
#include "QVDesktopContentFactory.h"
#include "QVGoalContentViewController.h"
#include "QVMainWindow.h"
#include "QVProjectContentViewController.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "QVTaskInputView.h"
#include "QuorvaTableViewController.h"

#include <QLabel>
#include <QtTest>

using namespace ShellTest;

// Pushes three pages, one above the other, onto the navigation stack of a single main window and
// saves a picture of each. initTestCase stores one project and one goal and keeps them in
// m_project and m_goal, from which pages builds its view controllers directly instead of picking
// them in the sidebar. The project's links to a context and the goal, and the tasks under both,
// are what the checks on labels and counts rest on.
class TestProjectPagePictures : public QObject
{
    Q_OBJECT

private:
    QVDesktopContentFactory m_factory;
    ProjectPtr m_project;
    GoalPtr m_goal;

private Q_SLOTS:
    void initTestCase()
    {
        QuorvaTest::restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeScheduled,
                            QVBoxTypeSomeday, QVBoxTypeWaiting, QVBoxTypeCompleted, QVBoxTypeTrash, QVBoxTypeProjects,
                            QVBoxTypeGoals}));
        // The context and the goal come before the project, which copies their ids and titles.
        const ContextPtr errands = storeContext(QStringLiteral("errands"));
        m_goal = storeGoal(QStringLiteral("A tidy home"), 1);
        QVERIFY(errands && m_goal);
        // The date, the context and the goal are all needed: pages expects the page to have a time
        // label, a context label and a goal view.
        m_project = storeProject(QStringLiteral("Garden"), QVProjectStatusActive, QVDate::daySinceToday(2),
                                 [&](Project &project) {
                                     project.setContextId(errands->uuid());
                                     project.setContextTitle(errands->title());
                                     project.setGoalId(m_goal->uuid());
                                     project.setGoalTitle(m_goal->title());
                                 });
        QVERIFY(m_project);
        // Three tasks, the number that both the list and the window title have to show.
        for (const QString &title : {QStringLiteral("Buy seeds"), QStringLiteral("Dig the beds"),
                                     QStringLiteral("Water the roses")}) {
            QVERIFY(storeTask(title, QVTaskAttributeNext, [&](Task &task) {
                task.setProjectId(m_project->uuid());
                task.setProjectTitle(m_project->title());
            }));
        }
        // Belongs to the goal directly, without a project.
        QVERIFY(storeTask(QStringLiteral("Sort the cupboard"), QVTaskAttributeNext, [&](Task &task) {
            task.setGoalId(m_goal->uuid());
            task.setGoalTitle(m_goal->title());
        }));
        QVGlobalData::sharedInstance().reloadData();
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
        window->resize(1000, 660);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        controller.mainWindowDidPresent();
        // A widget gets the keyboard focus only in the active window, so without this the first
        // responder checks below would time out.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        KWNavigationController *stack = controller.topViewController()->navigationController();
        QVERIFY(stack);
        // The new pages are made as large as the page now on top, so they fill the same area of
        // the window.
        const QRect frame(QPoint(), controller.topViewController()->view()->size());

        auto project = std::make_shared<QVProjectContentViewController>(frame, m_project);
        project->setEditParent(&controller);
        project->setFocusInputView(true);
        stack->pushViewController(project, false);
        QCOMPARE(project->tableViewCtrl()->tableData().countOfItems(), 3);
        QVERIFY(project->contextLabel() && project->goalView() && project->timeLabel());
        QCOMPARE(project->headerView()->y(), 48);
        QTRY_VERIFY(project->taskInputField()->isFirstResponder());
        QVERIFY(controller.titleLabel()->isVisible());
        // Looks just for the number of tasks, so the wording around it may change.
        QVERIFY(controller.titleLabel()->text().contains(QStringLiteral("3")));
        QVERIFY(grabToPng(window, QStringLiteral("project-page")));

        // A second page for the same project, pushed over the first, so the mode is set on a page
        // that has not been shown yet.
        auto processing = std::make_shared<QVProjectContentViewController>(frame, m_project);
        processing->setEditParent(&controller);
        processing->setOnPrcessingMode(true);
        stack->pushViewController(processing, false);
        QCOMPARE(processing->tableViewCtrl()->tableViewStatus(), 2);
        // setFocusInputView is not called on this page: processing mode has to bring the focus to
        // the input by itself.
        QTRY_VERIFY(processing->taskInputField()->isFirstResponder());
        QVERIFY(grabToPng(window, QStringLiteral("project-page-processing")));

        auto goal = std::make_shared<QVGoalContentViewController>(frame, m_goal);
        goal->setEditParent(&controller);
        stack->pushViewController(goal, false);
        // Just a lower bound: the goal has a task of its own and also the Garden project, and the
        // test leaves open how these are counted.
        QVERIFY(goal->tableViewCtrl()->tableData().countOfItems() >= 1);
        QVERIFY(grabToPng(window, QStringLiteral("goal-page")));
    }
};

QUORVA_TEST_MAIN(TestProjectPagePictures)
#include "tst_ProjectPagePictures_x11.moc"
