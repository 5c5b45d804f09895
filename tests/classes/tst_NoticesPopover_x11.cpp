// The notices list in the title bar's popover on a real X server, with the program's factory:
// the bell opens it under itself (shifted by the offset of a list with notices) with the notices
// read, a click on a task notice's text shows the task in the main window and closes the popover,
// and deleting the last notice closes it. Pictures of the open popover are saved for a look.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "KWNavigationController.h"
#include "MainWindowController.h"
#include "Notice.h"
#include "QVDBNotice.h"
#include "QVDesktopContentFactory.h"
#include "QVLinkTextView.h"
#include "QVMainWindow.h"
#include "QVNoticeViewController.h"
#include "QVNoticesPopover.h"
#include "QVTitleBarControls.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace ShellTest;

namespace {

// Returns null when the save reports failure, so a caller can wrap the call in QVERIFY. The one
// text serves as title and body title; the two ids stay empty for a notice that points to no task.
NoticePtr storeNotice(const QString &type, const QString &bodyTitle, const QString &targetId = {},
                      const QString &repeatNo = {})
{
    auto notice = std::make_shared<Notice>();
    notice->setUuid(newUuid());
    notice->setType(type);
    notice->setTitle(bodyTitle);
    notice->setBodyTitle(bodyTitle);
    notice->setSenderNickname(QStringLiteral("Ann"));
    notice->setTargetId(targetId);
    notice->setTaskRepeatno(repeatNo);
    notice->setCreated(QVDate::now());
    return QVDatabase::current()->dbNotice().save(notice, true) ? notice : nullptr;
}

// Exposure alone isn't enough: the tests measure the bell's place, so this also waits until the
// title bar has the window's full width. The 1000 here and in setGeometry must change together.
bool showWindow(MainWindowController &controller)
{
    controller.mainWindow()->setGeometry(60, 60, 1000, 660);
    controller.mainWindow()->show();
    return QTest::qWaitForWindowExposed(controller.mainWindow())
           && QTest::qWaitFor([&] { return controller.titleBar()->width() == 1000; });
}

QVNoticeViewController *listOf(QVTitleBarControls *bar)
{
    return dynamic_cast<QVNoticeViewController *>(bar->popover()->list());
}

} // namespace

class TestNoticesPopoverX11 : public QObject
{
    Q_OBJECT

    QVDesktopContentFactory m_factory;

private Q_SLOTS:
    void init()
    {
        QVERIFY(!RuleTest::openRuleStore().isEmpty());
        // The factory is installed by address and is a member, so it outlives the controllers,
        // which are locals of the tests; cleanup then takes it out again.
        QVWindowContentFactory::install(&m_factory);
    }

    void cleanup()
    {
        QVWindowContentFactory::install(nullptr);
        QVDatabase::replaceCurrent(nullptr);
        RuleTest::closeRuleStore();
    }

    void bellOpensTheListAndATaskNoticeShowsItsTask()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Book the flights"));
        QVERIFY(storeNotice(QStringLiteral("SYSTEM"), QStringLiteral("Welcome to Quorva")));
        // The task's uuid and repeat number travel in the notice; they are what ties the click
        // further down to this task.
        QVERIFY(storeNotice(QStringLiteral("FORWARD"), task->title(), task->uuid(), task->repeatNo()));
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        QVTitleBarControls *bar = controller.titleBarControls();
        bar->refreshNotice();
        QVERIFY(bar->noticeBadge());

        QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
        QVERIFY(bar->popover()->isShown());
        QVNoticeViewController *list = listOf(bar);
        QVERIFY(list);
        QCOMPARE(list->itemCount(), 2);
        QWidget *popup = bar->popover()->window();
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->width(), 350);
        const QPoint anchor = bar->noticeBtn()->mapToGlobal(QPoint(0, 0));
        // Centred under the bell, then moved left by the offset. With a bell 30 wide at x 800 and
        // the popup 350 wide: 800 + 15 - 175 = 640, less offsetWithItems.
        const int expectedX = anchor.x() + bar->noticeBtn()->width() / 2 - popup->width() / 2
                              - QVNoticesPopover::offsetWithItems;
        // Retried because an X server may place a window some time after it is shown.
        QTRY_COMPARE(popup->geometry().topLeft(), QPoint(expectedX, anchor.y() + bar->noticeBtn()->height()));
        QVERIFY(!bar->noticeBadge());
        QCOMPARE(QVDatabase::current()->dbNotice().countOfUnreadNotice(), qint64(0));
        QVERIFY(grabToPng(popup, QStringLiteral("notices-popover")));

        // The newest first: the task notice is the second row.
        QVNoticeCellView *cell = list->cellAt(1);
        // Makes sure the row is the task's before clicking it; the SYSTEM notice has no task to
        // show.
        QCOMPARE(cell->contentView()->toPlainText(), task->title());
        // A scrolling text view gets its mouse events through the viewport, and a point near the
        // top left corner falls on the first line of text.
        QTest::mouseClick(cell->contentView()->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
        QTRY_VERIFY(!bar->popover()->isShown());
        // The pointer is tested first because the macro asks repeatedly while the page may still
        // be changing.
        QTRY_VERIFY(controller.topViewController() && controller.topViewController()->inherits("QVTaskViewController"));
    }

    void deletingTheLastNoticeClosesThePopover()
    {
        QVERIFY(storeNotice(QStringLiteral("SYSTEM"), QStringLiteral("Only one")));
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        QVTitleBarControls *bar = controller.titleBarControls();
        QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
        QVERIFY(bar->popover()->isShown());
        QVNoticeViewController *list = listOf(bar);
        QTRY_VERIFY(list->cellAt(0)->checkBox()->isVisible());
        // The point is given because the default, the widget's centre, may miss the indicator when
        // the check box is wider than it.
        QTest::mouseClick(list->cellAt(0)->checkBox(), Qt::LeftButton, {}, QPoint(7, 9));
        QCOMPARE(list->selectedRows(), QList<qsizetype>{0});
        QTest::mouseClick(list->deleteBtn(), Qt::LeftButton);
        QTRY_VERIFY(!bar->popover()->isShown());
        // A closed popover alone wouldn't prove the deletion, so the store is asked too.
        QVERIFY(QVDatabase::current()->dbNotice().findWithMaxCount(10).isEmpty());

        // Opened again: the small view saying there are none.
        QCoreApplication::processEvents();
        // The popover closed itself, so this click has to open it again, not count as the closing
        // one.
        QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
        QVERIFY(bar->popover()->isShown());
        QTRY_VERIFY(bar->popover()->window()->isVisible());
        QCOMPARE(bar->popover()->window()->size(), QSize(250, 52));
        QVERIFY(grabToPng(bar->popover()->window(), QStringLiteral("notices-popover-empty")));
        bar->popover()->close();
    }
};

QUORVA_TEST_MAIN(TestNoticesPopoverX11)
#include "tst_NoticesPopover_x11.moc"
