// The context, filter and search result pages in the real main window on an X server, opened
// from the sidebar and the search, each saved as a picture for a look (QUORVA_SHELL_PNG_DIR): a
// context page with a line typed into its focused input, a filter page grouped by project, and
// search results.

#include "ShellTestFixture.h"

#include "KWNavigationController.h"
#include "LeftMenuViewController.h"
#include "MainWindowController.h"
#include "QVContextContentViewController.h"
#include "QVDesktopContentFactory.h"
#include "QVFilterContentViewController.h"
#include "QVKeys.h"
#include "QVMainWindow.h"
#include "QVPropertyList.h"
#include "QVSearchResultViewController.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "QVTaskInputField.h"
#include "QuorvaTableViewController.h"

#include <QtTest>

using namespace ShellTest;

// Runs one long walk through three list pages in a shown main window. Setup stores boxes,
// projects, contexts, a filter and six tasks, reloads the global data and then installs the
// content factory, so that the window built in the test starts from complete data. The stored
// phone context and the filter are kept as members because they serve as the menu items to select.
// The walk is order-dependent: each page opens on top of what the step before left behind.
class TestContextFilterPagePictures : public QObject
{
    Q_OBJECT

private:
    // Installed by address, so it has to stay alive until cleanupTestCase installs null in its
    // place.
    QVDesktopContentFactory m_factory;
    ContextPtr m_phone;
    FilterPtr m_urgent;

private Q_SLOTS:
    void initTestCase()
    {
        QuorvaTest::restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeScheduled, QVBoxTypeSomeday,
                            QVBoxTypeWaiting, QVBoxTypeCompleted, QVBoxTypeTrash, QVBoxTypeProjects,
                            QVBoxTypeContexts}));
        const ProjectPtr garden = storeProject(QStringLiteral("Garden"), QVProjectStatusActive);
        const ProjectPtr kitchen = storeProject(QStringLiteral("Kitchen"), QVProjectStatusActive);
        m_phone = storeContext(QStringLiteral("phone"));
        // Projects and contexts must exist before the tasks, which copy their uuids and titles.
        // The errands context gets no task.
        QVERIFY(garden && kitchen && m_phone && storeContext(QStringLiteral("errands")));
        m_urgent = std::make_shared<Filter>();
        m_urgent->setUuid(newUuid());
        m_urgent->setTitle(QStringLiteral("High priority"));
        auto condition = std::make_shared<FilterCondition>();
        // Four of the six tasks below have priority 3: the plumber, the hedge, the tap and the
        // passport.
        condition->setPriorities(QVariantList{3});
        m_urgent->setCondition(condition);
        m_urgent->setGroupBy(QStringLiteral("project"));
        m_urgent->setOrderBy(QStringLiteral("priority,desc"));
        QVERIFY(QVDatabase::current()->dbFilter().save(m_urgent, true));
        // Builds the function that fills in a task before it is stored. The inner lambda captures
        // by value, so it holds its own shared pointers after the reference parameters are gone; a
        // null project or context leaves those fields untouched.
        const auto with = [](const ProjectPtr &project, const ContextPtr &context, qint32 priority) {
            return [=](Task &task) {
                if (project) {
                    task.setProjectId(project->uuid());
                    task.setProjectTitle(project->title());
                }
                if (context) {
                    task.setContextId(context->uuid());
                    task.setContextTitle(context->title());
                }
                task.setPriority(priority);
            };
        };
        QVERIFY(storeTask(QStringLiteral("Call the plumber"), QVTaskAttributeNext, with(kitchen, m_phone, 3)));
        QVERIFY(storeTask(QStringLiteral("Ask about the seeds"), QVTaskAttributeNext, with(garden, m_phone, 0)));
        QVERIFY(storeTask(QStringLiteral("Ring the bank"), QVTaskAttributeNext, with(nullptr, m_phone, 1)));
        QVERIFY(storeTask(QStringLiteral("Prune the hedge"), QVTaskAttributeNext, with(garden, nullptr, 3)));
        QVERIFY(storeTask(QStringLiteral("Fix the tap"), QVTaskAttributeNext, with(kitchen, nullptr, 3)));
        // Matches the filter by priority but has no project, so the grouped page also has to place
        // an item that belongs to none.
        QVERIFY(storeTask(QStringLiteral("Renew the passport"), QVTaskAttributePlan, [&](Task &task) {
            with(nullptr, nullptr, 3)(task);
            task.setStoredStartAt(QVDate::today());
        }));
        QVGlobalData::sharedInstance().reloadData();
        if (const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings))
            settings->setBool(true, QVKeyPlanReviewSettingAlertDone);
        QVWindowContentFactory::install(&m_factory);
    }

    void cleanupTestCase()
    {
        // Runs even when initTestCase failed early, and must come before the factory member is
        // destroyed.
        QVWindowContentFactory::install(nullptr);
        UnInitQuorvaLog();
    }

    void pages()
    {
        MainWindowController controller;
        QVMainWindow *window = controller.mainWindow();
        window->resize(1000, 560);
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window, so the typing below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(window));
        controller.mainWindowDidPresent();

        // A context picked in the sidebar: its page; a line typed into its input.
        controller.selectMenuForItem(m_phone);
        auto *context = dynamic_cast<QVContextContentViewController *>(controller.topViewController());
        QVERIFY(context);
        // The plumber, the seeds and the bank are the tasks stored with the phone context.
        QCOMPARE(context->tableViewCtrl()->tableData().countOfItems(), 3);
        QVERIFY(context->taskInputField()->makeToFirstResponder());
        QTRY_VERIFY(context->taskInputField()->isFirstResponder());
        QTest::keyClicks(context->taskInputField()->taskInputField(), QStringLiteral("Text Ann about Sunday"));
        QTRY_VERIFY(context->tableViewCtrl()->tableView()->isVisible());
        // Taken before Return is pressed, so the typed line is still in the input.
        QVERIFY(grabToPng(window, QStringLiteral("page-context")));
        QTest::keyClick(context->taskInputField()->taskInputField(), Qt::Key_Return);
        // Checked without waiting: the new task must be in the list by the time the key press
        // returns, making 3 + 1 = 4.
        QCOMPARE(context->tableViewCtrl()->tableData().countOfItems(), 4);

        // A filter picked in the sidebar: its items grouped by project.
        controller.selectMenuForItem(m_urgent);
        auto *filter = dynamic_cast<QVFilterContentViewController *>(controller.topViewController());
        QVERIFY(filter);
        // The line entered on the context page carries no priority 3, so the count stays at the
        // four stored tasks.
        QCOMPARE(filter->tableViewCtrl()->tableData().countOfItems(), 4);
        QVERIFY(filter->tableViewCtrl()->tableData().isGrouped());
        QTRY_VERIFY(filter->tableViewCtrl()->tableView()->isVisible());
        QVERIFY(grabToPng(window, QStringLiteral("page-filter")));

        // Search from the filter page: the results page on top, searched again in place.
        filter->toolbarSearchFieldDidChange(nullptr, QStringLiteral("th"));
        auto *results = dynamic_cast<QVSearchResultViewController *>(controller.topViewController());
        QVERIFY(results);
        results->toolbarSearchFieldDidChange(nullptr, QStringLiteral("the"));
        // Comparing pointers shows that the second search reused the page instead of pushing
        // another.
        QCOMPARE(controller.topViewController(), results);
        QTRY_VERIFY(results->tableViewCtrl()->tableView()->isVisible());
        QVERIFY(grabToPng(window, QStringLiteral("page-search")));
        results->toolbarSearchFieldDidChange(nullptr, QString());
        // Going back happens from the event loop, hence the retry. The results pointer must not be
        // used after this, as its page may be gone.
        QTRY_COMPARE(controller.topViewController(), filter);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file.
QUORVA_TEST_MAIN(TestContextFilterPagePictures)
#include "tst_ContextFilterPagePictures_x11.moc"
