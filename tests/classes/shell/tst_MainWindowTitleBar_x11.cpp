// The title bar's notices popover on a real X server: placed under the notices button shifted
// left by its offset, closed by a press outside it, and closed (not opened again) by a click on
// the notices button itself. A picture of the title bar with the search field open and a notice
// badge is saved for a look.

#include "ShellTestFixture.h"

#include "KWNavigationController.h"
#include "MainWindowController.h"
#include "Notice.h"
#include "QVDBNotice.h"
#include "QVMainWindow.h"
#include "QVNoticesPopover.h"
#include "QVTitleBarControls.h"
#include "QVToolbarDelegate.h"
#include "QVUserAccount.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace ShellTest;

namespace {
NoticePtr storeNotice(quint64 usn)
{
    auto notice = std::make_shared<Notice>();
    notice->setUuid(newUuid());
    notice->setType(QVStrNoticeTypeSystem);
    notice->setTitle(QStringLiteral("Hello"));
    notice->setSerialNo(usn);
    notice->setCreated(QVDate::now());
    return QVDatabase::current()->dbNotice().save(notice, true) ? notice : nullptr;
}

class SearchPage : public KWViewController, public QVToolbarDelegate
{
public:
    QStringList toolbarAllowedItemIdentifiers(const QString &) override { return {}; }
    bool toolbarAnswers(QVToolbarAction action) const override { return action == QVToolbarAction::SearchFieldDidChange; }
};

bool showWindow(MainWindowController &controller)
{
    controller.mainWindow()->setGeometry(60, 60, 1000, 660);
    controller.mainWindow()->show();
    return QTest::qWaitForWindowExposed(controller.mainWindow())
           && QTest::qWaitFor([&] { return controller.titleBar()->width() == 1000; });
}
} // namespace

class TestMainWindowTitleBarX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(!openFreshDatabase().isEmpty()); }

    void popoverPlacedAndClosedByOutsidePress()
    {
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        QVTitleBarControls *bar = controller.titleBarControls();
        QWidget *button = bar->noticeBtn();

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(bar->popover()->isShown());
        QWidget *popup = bar->popover()->window();
        QVERIFY(popup);
        QTRY_VERIFY(popup->isVisible());
        const QPoint anchor = button->mapToGlobal(QPoint(0, 0));
        const int expectedX = anchor.x() + button->width() / 2 - popup->width() / 2 - QVNoticesPopover::offsetWithoutItems;
        // Under the whole title bar, clear of the account picture beside the button.
        const int expectedY = controller.titleBar()->mapToGlobal(QPoint(0, controller.titleBar()->height())).y();
        QTRY_COMPARE(popup->geometry().topLeft(), QPoint(expectedX, expectedY));

        // A press in the window's content, outside the popover.
        QTest::mouseClick(controller.mainWindow(), Qt::LeftButton, {}, QPoint(600, 400));
        QTRY_VERIFY(!bar->popover()->isShown());
    }

    // The press on the notices button closes the open popover; its click must not open it again.
    void noticesButtonClosesTheOpenPopover()
    {
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        QVTitleBarControls *bar = controller.titleBarControls();
        QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
        QVERIFY(bar->popover()->isShown());
        QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
        QVERIFY(!bar->popover()->isShown());
        // Once the click is over, the next one opens it again.
        QCoreApplication::processEvents();
        QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
        QVERIFY(bar->popover()->isShown());
        bar->popover()->close();
    }

    // The title bar with the search field open, a word in it, and a badge of two notices.
    void titleBarPicture()
    {
        QVUserAccount::currentAccount().setNickname(QStringLiteral("quinn"));
        QVERIFY(storeNotice(1) && storeNotice(2));
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        controller.rightViewNavigationCtrl()->pushViewController(std::make_shared<SearchPage>(), false);
        QVTitleBarControls *bar = controller.titleBarControls();
        bar->refreshNotice();
        QVERIFY(bar->noticeBadge());
        QSignalSpy opened(bar, &QVTitleBarControls::searchFieldOpened);
        QTest::mouseClick(bar->searchBtn(), Qt::LeftButton);
        QVERIFY(opened.wait(2000));
        QTest::keyClicks(bar->searchField(), QStringLiteral("groceries"));
        QVERIFY(grabToPng(controller.titleBar(), QStringLiteral("title-bar-search-notices")));
    }
};

QUORVA_TEST_MAIN(TestMainWindowTitleBarX11)
#include "tst_MainWindowTitleBar_x11.moc"
