// Selected text as a new task in the main window's editor: an open popup goes first, blank text
// opens nothing, and without a session or a main window the caller is told.
#include "QuorvaTest.h"

#include "MainWindowTestFakes.h"

#include "KXMoveableWindow.h"
#include "QVDropWindowManager.h"
#include "QVMainWindow.h"
#include "QVMenuActions.h"
#include "QVService.h"

using namespace MainWindowTest;

// Calls QVService::addToQuorva directly and judges it by the text it returns and the editors it
// opens: an empty text means no complaint, any other is the refusal for the caller. The tests that
// need a main window build their own Bench. The session check reads m_session, which no init
// resets, so a test that clears it has to set it back.
class TestQVService : public QObject
{
    Q_OBJECT

    bool m_session = true;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(storeMainWindowBoxes());
        QVMenuActions::shared().setSessionCheck([this] { return m_session; });
    }
    void cleanupTestCase()
    {
        QVMenuActions::releaseShared();
        QVDatabase::replaceCurrent(nullptr);
    }

    void popupClosesBeforeTheEditorOpens()
    {
        Bench bench;
        bench.controller.mainWindow()->setGeometry(100, 100, 900, 600);
        bench.controller.mainWindow()->show();
        auto *picker = new KWViewController;
        picker->view()->resize(120, 80);
        QVDropWindowManager &popups = QVDropWindowManager::sharedInstance();
        popups.popupViewController(picker, bench.controller.mainWindow(), 0);
        // Without a popup on screen first, the check after the call would prove nothing.
        QVERIFY(popups.popupWindow() && popups.popupWindow()->isVisible());

        QCOMPARE(QVService::addToQuorva(QStringLiteral("  from the browser \n")), QString());
        // The popup may be gone or merely hidden; both count as closed.
        QVERIFY(!popups.popupWindow() || !popups.popupWindow()->isVisible());
        QCOMPARE(bench.controller.openEditWindows().size(), 1);
        QVERIFY(bench.controller.openEditWindows().first()->isVisible());
        bench.controller.openEditWindows().first()->close();
    }

    void blankOpensNothing()
    {
        Bench bench;
        // Blank text is answered like success, so only the empty list of editors shows that
        // nothing happened.
        QCOMPARE(QVService::addToQuorva(QStringLiteral(" \n\t")), QString());
        QVERIFY(bench.controller.openEditWindows().isEmpty());
    }

    void refusedWithoutASessionOrAMainWindow()
    {
        // The session still holds here, so the first refusal comes from the missing main window
        // alone.
        QVChangeBroadcast::shared().setWindowController(QVChangeBroadcast::MainWindow, nullptr);
        QVERIFY(!QVService::addToQuorva(QStringLiteral("text")).isEmpty());
        m_session = false;
        QVERIFY(!QVService::addToQuorva(QStringLiteral("text")).isEmpty());
        m_session = true;
    }
};

QUORVA_TEST_MAIN(TestQVService)
#include "tst_QVService_widgets.moc"
