// The Shortcuts pane on a real X server: a recording lets go of the global grabs, Escape closes the
// window and takes them again; the pane's picture.
#include "QuorvaTest.h"

#include "ShellTestFixture.h"

#include "KeyShortCutTextField.h"
#include "QVGlobalHotKeys.h"
#include "QVHotKeyManager.h"
#include "QVMenuActions.h"
#include "QVShortcutsPreferencesViewController.h"
#include "QVUserDefaults.h"

#include <QVBoxLayout>

namespace {
// All three contain 0x100000, the Super part; what remains is 0x40000 for Ctrl, 0x80000 for Alt
// and 0x20000 for Shift.
constexpr quint32 ctrlSuper = 0x140000, altSuper = 0x180000, shiftSuper = 0x120000;

// Counts how many of the three factory combinations are registered globally: 3 when all are held,
// 0 when none is.
int grabbed()
{
    const QVGlobalHotKeys &keys = QVGlobalHotKeys::shared();
    return int(keys.isRegistered(46, ctrlSuper)) + int(keys.isRegistered(1, altSuper)) + int(keys.isRegistered(9, shiftSuper));
}
} // namespace

class TestQVShortcutsPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVHotKeyManager::sharedInstance().key = QStringLiteral("QuorvaHotKey");
        QVHotKeyManager::sharedInstance().registerHotKeyToUserDefaults();
    }
    void cleanupTestCase() { QVMenuActions::releaseShared(); }

    void recordingReleasesTheGrabsAndEscapeTakesThemBack()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Shortcuts"));
        auto *pane = new QVShortcutsPreferencesViewController;
        (new QVBoxLayout(&window))->addWidget(pane->view());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(grabbed(), 3);
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("shortcuts-pane")));

        KeyShortCutTextField *quickAdd = pane->recorderFields().at(1);
        QTest::mouseClick(quickAdd, Qt::LeftButton, {}, QPoint(30, quickAdd->height() / 2));
        QVERIFY(quickAdd->isRecording());
        // A grabbed combination goes to the client holding the grab instead of the focused field,
        // so a recording could not see it while the grabs are held.
        QCOMPARE(grabbed(), 0);
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("shortcuts-pane-recording")));

        // Escape ends the recording without a new key: the window closes, the three grabs return
        // and the field reads its former combination.
        QTest::keyClick(quickAdd, Qt::Key_Escape);
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(grabbed(), 3);
        QCOMPARE(quickAdd->text(), QStringLiteral("Alt+Super+S"));
        // Only the pane's view is in the window's layout, so the pane itself is deleted by hand,
        // before the window goes out of scope.
        delete pane;
    }
};

QUORVA_TEST_MAIN(TestQVShortcutsPreferences)
#include "tst_QVShortcutsPreferences_x11.moc"
