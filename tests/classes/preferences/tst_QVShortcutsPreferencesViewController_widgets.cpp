// The Shortcuts pane: the three recorders it configures, what it saves on opening, one
// combination held by two types, and Escape during a recording.
#include "QuorvaTest.h"

#include "KeyShortCutTextField.h"
#include "QVHotKeyManager.h"
#include "QVMenuActions.h"
#include "QVShortcutsPreferencesViewController.h"
#include "QVUserDefaults.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString storeKey = QStringLiteral("QuorvaHotKey");

QVariantMap stored()
{
    return QVUserDefaults::standardUserDefaults().objectForKey(storeKey).toMap();
}

void press(QWidget *field, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(field, &event);
}
} // namespace

class TestQVShortcutsPreferencesViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVHotKeyManager::sharedInstance().key = storeKey;
        QVHotKeyManager::sharedInstance().registerHotKeyToUserDefaults();
    }
    void init() { QVUserDefaults::standardUserDefaults().removeObjectForKey(storeKey); }
    void cleanupTestCase() { QVMenuActions::releaseShared(); }

    // Opening the pane stores the factory hot keys in the user's own defaults.
    void openingStoresTheFactoryKeys()
    {
        QVERIFY(!QVUserDefaults::standardUserDefaults().hasKey(storeKey));
        QVShortcutsPreferencesViewController pane;
        const QList<KeyShortCutTextField *> fields = pane.recorderFields();
        QCOMPARE(fields.size(), 3);
        QStringList types, texts;
        for (const KeyShortCutTextField *field : fields) {
            types << field->hotKeyType;
            texts << field->text();
        }
        QCOMPARE(types, QVHotKeyManager::types());
        // Shown by name, stored as before.
        QCOMPARE(texts, (QStringList{QStringLiteral("Ctrl+Super+M"), QStringLiteral("Alt+Super+S"),
                                     QStringLiteral("Super+Shift+V")}));
        const QVariantMap map = stored();
        QCOMPARE(map.value(QStringLiteral("AutoFill_String")).toString(), QStringLiteral("⇧⌘V"));
        QCOMPARE(map.value(QStringLiteral("MainWindow_KeyCode")).toInt(), 46);
        QCOMPARE(map.value(QStringLiteral("AutoFill_ModifierFlags")).toInt(), 0x120000);
        QCOMPARE(QVMenuActions::shared().quickAddAction()->shortcut(), QKeySequence(Qt::ALT | Qt::META | Qt::Key_S));
        // The menu names the combination as the desktop does, not Qt's "Meta+Alt+S".
        QCOMPARE(QVMenuActions::shared().quickAddAction()->text().section(QLatin1Char('\t'), 1), QStringLiteral("Alt+Super+S"));
    }

    // What the user stored earlier is what the pane shows and registers, a cleared key included.
    void storedKeysAreShown()
    {
        QVHotKeyManager::sharedInstance().saveAndSetHotKey(QString(), QStringLiteral("QuickAdd"), 1000, 0x100);
        QVShortcutsPreferencesViewController pane;
        KeyShortCutTextField *quickAdd = pane.recorderFields().at(1);
        QCOMPARE(quickAdd->text(), QString());
        QCOMPARE(int(quickAdd->keyCode), 1000);
        QVERIFY(QVMenuActions::shared().quickAddAction()->shortcut().isEmpty());
    }

    // Recording the main window's combination for quick add stores it for both types.
    void oneCombinationForTwoTypes()
    {
        QVShortcutsPreferencesViewController pane;
        KeyShortCutTextField *quickAdd = pane.recorderFields().at(1);
        quickAdd->startRecording();
        press(quickAdd, Qt::Key_M, Qt::ControlModifier | Qt::MetaModifier);
        const QVariantMap map = stored();
        QCOMPARE(map.value(QStringLiteral("QuickAdd_String")).toString(), QStringLiteral("⌃⌘M"));
        QCOMPARE(map.value(QStringLiteral("MainWindow_String")).toString(), QStringLiteral("⌃⌘M"));
        QCOMPARE(map.value(QStringLiteral("QuickAdd_KeyCode")), map.value(QStringLiteral("MainWindow_KeyCode")));
        QCOMPARE(pane.recorderFields().at(0)->text(), quickAdd->text());
    }

    // A click in one recorder abandons the recording of another.
    void oneRecorderAtATime()
    {
        QVShortcutsPreferencesViewController pane;
        const QList<KeyShortCutTextField *> fields = pane.recorderFields();
        fields.at(0)->startRecording();
        fields.at(2)->startRecording();
        QVERIFY(!fields.at(0)->isRecording());
        QCOMPARE(fields.at(0)->text(), QStringLiteral("Ctrl+Super+M"));
        QVERIFY(fields.at(2)->isRecording());
    }

    // Escape closes the window without saving; every recorder is idle again with its stored key.
    void escapeClosesWithoutSaving()
    {
        QWidget window;
        auto *pane = new QVShortcutsPreferencesViewController;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pane->view());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KeyShortCutTextField *mainWindow = pane->recorderFields().at(0);
        QTest::mouseClick(mainWindow, Qt::LeftButton, {}, QPoint(20, 11));
        QVERIFY(mainWindow->isRecording());
        QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        QCoreApplication::sendEvent(mainWindow, &control);
        press(mainWindow, Qt::Key_Escape, Qt::ControlModifier);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!mainWindow->isRecording());
        QCOMPARE(mainWindow->text(), QStringLiteral("Ctrl+Super+M"));
        QCOMPARE(stored().value(QStringLiteral("MainWindow_KeyCode")).toInt(), 46);
        delete pane;
    }
};

QUORVA_TEST_MAIN(TestQVShortcutsPreferencesViewController)
#include "tst_QVShortcutsPreferencesViewController_widgets.moc"
