// The task pane in the real main window on an X server, saved as pictures for a look
// (QUORVA_SHELL_PNG_DIR): a task with every kind of attribute opened from Next, a trashed task
// opened from Trash, and the Inbox processed task by task with its counter in the title bar.

#include "ShellTestFixture.h"

#include "KWNavigationController.h"
#include "LeftMenuViewController.h"
#include "MainWindowController.h"
#include "QVBoxContentViewController.h"
#include "QVDesktopContentFactory.h"
#include "QVInboxContentViewController.h"
#include "QVMainWindow.h"
#include "QVTaskViewController.h"
#include "Reminder.h"

#include <QLabel>
#include <QtTest>

using namespace ShellTest;

// One main window serves the whole of pictures(): initTestCase() fills the store once, and the
// steps then follow one another in the same window, so each picture depends on the navigation
// before it.
class TestTaskPanePictures : public QObject
{
    Q_OBJECT

private:
    // Installed by address, so it has to live until cleanupTestCase() takes it out again; as a
    // member it outlasts every slot.
    QVDesktopContentFactory m_factory;

    // Goes through the left menu and then reads whatever controller is on top, so the page has to
    // be in place when selectMenuForItem() returns. Gives null when the box isn't in the shared
    // data or the top controller isn't a box page.
    static QVBoxContentViewController *showBox(MainWindowController &controller, QVBoxType type)
    {
        const BoxPtr box = QVGlobalData::sharedInstance().boxWithType(type);
        if (!box)
            return nullptr;
        controller.leftMenuCtr()->selectMenuForItem(box);
        return dynamic_cast<QVBoxContentViewController *>(controller.topViewController());
    }

    // Builds on showBox() and opens the task from that page. The cast gives null if the detail
    // view that came up is of another class, so callers check the result before using it.
    static QVTaskViewController *open(MainWindowController &controller, QVBoxType type, const TaskPtr &task)
    {
        QVBoxContentViewController *page = showBox(controller, type);
        if (!page)
            return nullptr;
        page->showDetailViewForItem(task);
        return dynamic_cast<QVTaskViewController *>(controller.topViewController());
    }

    TaskPtr m_rich, m_trashed, m_first, m_second;

private Q_SLOTS:
    void initTestCase()
    {
        QuorvaTest::restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        // showBox() can reach only boxes that boxWithType() finds, so each box opened in
        // pictures() has to be among these.
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeScheduled,
                            QVBoxTypeSomeday, QVBoxTypeWaiting, QVBoxTypeCompleted, QVBoxTypeTrash, QVBoxTypeProjects}));
        const ProjectPtr garden = storeProject(QStringLiteral("Garden"), QVProjectStatusActive);
        QVERIFY(garden);
        m_rich = storeTask(QStringLiteral("Plant the apple trees"), QVTaskAttributeNext, [&](Task &t) {
            t.setPriority(3);
            t.setEndAt(QVDate::daySinceToday(3));
            t.setContextTitle(QStringLiteral("Outdoors"));
            t.setProjectId(garden->uuid());
            t.setProjectTitle(garden->title());
            t.setTags({QStringLiteral("spring"), QStringLiteral("weekend"), QStringLiteral("family")});
            // Two absolute reminders, one day and two days from today, both ahead of the end date
            // at day 3.
            QList<ReminderPtr> reminders;
            for (int day : {1, 2}) {
                auto reminder = std::make_shared<Reminder>();
                reminder->setAbsoluteReminder();
                reminder->setTime(QVDate::daySinceToday(day));
                reminders << reminder;
            }
            t.setReminders(reminders);
            t.setSenderEmail(QStringLiteral("ann@example.org"));
        });
        // Keeps the Next attribute and differs by its trashed date alone, yet pictures() opens it
        // from the Trash box.
        m_trashed = storeTask(QStringLiteral("Renew the old magazine"), QVTaskAttributeNext,
                              [](Task &t) { t.setTrashed(QVDate::now()); });
        // Created two days ago, the other Inbox task one day ago; pictures() expects this older
        // one as "1 of 2". A further Inbox task would change both counter texts checked there.
        m_first = storeTask(QStringLiteral("Idea: a bird house"), QVTaskAttributeInbox, [](Task &t) {
            t.setCreated(QVDate::daySinceToday(-2));
            t.setPriority(1);
        });
        m_second = storeTask(QStringLiteral("Answer Bob about the fence"), QVTaskAttributeInbox, [](Task &t) {
            t.setCreated(QVDate::daySinceToday(-1));
            t.setSenderEmail(QStringLiteral("bob@example.org"));
        });
        QVERIFY(m_rich && m_trashed && m_first && m_second);
        // Comes after the last store call, so that the shared data showBox() asks for boxes is
        // loaded from the finished store.
        QVGlobalData::sharedInstance().reloadData();
        QVWindowContentFactory::install(&m_factory);
    }

    void cleanupTestCase()
    {
        // Clears the installed pointer while m_factory still exists, since the member is destroyed
        // only with the test object.
        QVWindowContentFactory::install(nullptr);
        UnInitQuorvaLog();
    }

    void pictures()
    {
        MainWindowController controller;
        QVMainWindow *window = controller.mainWindow();
        window->resize(1000, 660);
        window->show();
        // On X11 a shown window is mapped some time after show() returns, so the test waits for
        // exposure before it navigates or takes a picture.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        controller.mainWindowDidPresent();

        QVTaskViewController *rich = open(controller, QVBoxTypeNext, m_rich);
        QVERIFY(rich);
        QTRY_VERIFY(rich->view()->isVisible());
        QCOMPARE(rich->task()->title(), m_rich->title());
        // isHidden() looks at the panel's own flag, whereas isVisible() would also depend on its
        // ancestors.
        QVERIFY(!rich->taskView()->attributePanel()->isHidden());
        QVERIFY(grabToPng(window, QStringLiteral("pane-rich")));

        QVTaskViewController *trashed = open(controller, QVBoxTypeTrash, m_trashed);
        QVERIFY(trashed);
        QTRY_VERIFY(trashed->view()->isVisible());
        QVERIFY(trashed->taskView()->buttonBar()->isHidden());
        QVERIFY(grabToPng(window, QStringLiteral("pane-trashed")));

        auto *inbox = dynamic_cast<QVInboxContentViewController *>(showBox(controller, QVBoxTypeInbox));
        QVERIFY(inbox);
        inbox->toolbarDidClickProcessButton(nullptr);
        // Processing puts a task controller on top of the Inbox page; the same pointer is used for
        // both tasks of the walk.
        auto *walk = dynamic_cast<QVTaskViewController *>(controller.topViewController());
        QVERIFY(walk && walk->onPrcessingMode());
        QTRY_VERIFY(walk->view()->isVisible());
        QCOMPARE(walk->task()->title(), m_first->title());
        // The title is polled because it may change after the task does; the total of 2 is the two
        // Inbox tasks stored above.
        QTRY_VERIFY(controller.titleLabel()->text().contains(QStringLiteral("1 of 2")));
        QVERIFY(grabToPng(window, QStringLiteral("pane-processing-1")));
        walk->toolbarDidClickProcessNextButton(nullptr);
        // Compared once without polling, so the step to the next task has to be finished when the
        // button handler returns.
        QCOMPARE(walk->task()->title(), m_second->title());
        QTRY_VERIFY(controller.titleLabel()->text().contains(QStringLiteral("2 of 2")));
        QVERIFY(grabToPng(window, QStringLiteral("pane-processing-2")));
        // With both tasks passed, one more step ends the walk and the Inbox page is on top again.
        // Don't use walk after this call. The cast gives both sides of the comparison the same
        // pointer type.
        walk->toolbarDidClickProcessNextButton(nullptr);
        QTRY_COMPARE(controller.topViewController(), static_cast<KWViewController *>(inbox));
    }
};

QUORVA_TEST_MAIN(TestTaskPanePictures)
#include "tst_TaskPanePictures_x11.moc"
