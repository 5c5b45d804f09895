// The global hot keys on a real X server: grabs on the root window, pressed through the test
// extension from a connection of the test's own (as another program's keyboard would be).
#include "QuorvaTest.h"

#include "KeyCodeHelper.h"
#include "QVGlobalHotKeys.h"
#include "QVHotKeyManager.h"
#include "QVMenuActions.h"
#include "QVUserDefaults.h"

#include <QAction>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {
constexpr quint32 xkShiftL = 0xffe1, xkControlL = 0xffe3, xkAltL = 0xffe9, xkSuperL = 0xffeb, xkCapsLock = 0xffe5,
                  xkNumLock = 0xff7f;
constexpr quint32 ctrlSuper = 0x140000, altSuper = 0x180000, shiftSuper = 0x120000;

// Another client of the X server: presses keys and grabs them.
class OtherClient
{
public:
    OtherClient()
        : m_c(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_c))
    {
    }
    ~OtherClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }
    xcb_keycode_t code(quint32 keySym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keySym);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }
    // Holds the modifier keys, presses and releases the key, lets the modifiers go.
    void press(const QList<quint32> &modifiers, quint32 keySym)
    {
        for (quint32 modifier : modifiers)
            fake(XCB_KEY_PRESS, code(modifier));
        fake(XCB_KEY_PRESS, code(keySym));
        fake(XCB_KEY_RELEASE, code(keySym));
        for (quint32 modifier : modifiers)
            fake(XCB_KEY_RELEASE, code(modifier));
        xcb_aux_sync();
    }
    // A lock key toggles its state with one press and release.
    void toggle(quint32 keySym)
    {
        fake(XCB_KEY_PRESS, code(keySym));
        fake(XCB_KEY_RELEASE, code(keySym));
        xcb_aux_sync();
    }
    bool grab(quint32 keySym, quint16 modifiers)
    {
        xcb_generic_error_t *error = xcb_request_check(
            m_c, xcb_grab_key_checked(m_c, 0, root(), modifiers, code(keySym), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }

private:
    void fake(quint8 type, xcb_keycode_t code) { xcb_test_fake_input(m_c, type, code, XCB_CURRENT_TIME, root(), 0, 0, 0); }
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t *m_c;
    xcb_key_symbols_t *m_symbols;
};

const QString storeKey = QStringLiteral("QuorvaHotKey");

QVariantMap entries(const QString &type, const QString &text, quint16 code, quint32 flags)
{
    return {{type + QStringLiteral("_String"), text}, {type + QStringLiteral("_KeyCode"), code},
            {type + QStringLiteral("_ModifierFlags"), flags}};
}
} // namespace

class TestQVHotKeyManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<QVHotKeyManager> m_manager;
    QList<QPair<int, quint32>> m_fired;

    QVHotKeyManager &start(const QVariant &stored)
    {
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.setObject(stored, storeKey);
        m_manager = std::make_unique<QVHotKeyManager>();
        m_manager->key = storeKey;
        m_manager->setAction([this](int position, quint32 time) { m_fired.append({position, time}); });
        m_manager->registerHotKeyToUserDefaults();
        m_manager->setHotKeyFromUserDefaults();
        return *m_manager;
    }
    QList<int> firedPositions() const
    {
        QList<int> positions;
        for (const auto &fired : m_fired)
            positions << fired.first;
        return positions;
    }
    // A press of a combination that is not grabbed shows nothing: a grabbed one pressed after it
    // arrives alone (the server keeps the order).
    void pressThenMark(OtherClient &client, const QList<quint32> &modifiers, quint32 keySym, int markPosition,
                       const QList<quint32> &markModifiers, quint32 markKeySym)
    {
        client.press(modifiers, keySym);
        client.press(markModifiers, markKeySym);
        QTRY_VERIFY(firedPositions().contains(markPosition));
    }

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void cleanup()
    {
        m_manager.reset();
        m_fired.clear();
        QVUserDefaults::standardUserDefaults().removeObjectForKey(storeKey);
        QVMenuActions::shared().quickAddAction()->setShortcut(QKeySequence());
    }

    // Nothing stored: the factory keys fire their actions, with Caps Lock and Num Lock on or off.
    void factoryKeys_data()
    {
        QTest::addColumn<QList<quint32>>("locks");
        QTest::newRow("no lock") << QList<quint32>{};
        QTest::newRow("caps lock") << QList<quint32>{xkCapsLock};
        QTest::newRow("num lock") << QList<quint32>{xkNumLock};
        QTest::newRow("both locks") << QList<quint32>{xkCapsLock, xkNumLock};
    }
    void factoryKeys()
    {
        QFETCH(QList<quint32>, locks);
        QVHotKeyManager &manager = start(QVariant());
        for (int position = 0; position < 3; ++position)
            QCOMPARE(manager.lastResult(position), QVGlobalHotKeys::Result::Registered);
        QCOMPARE(manager.currentDictionary().value(QStringLiteral("QuickAdd_String")).toString(), QStringLiteral("⌥⌘S"));
        OtherClient client;
        for (quint32 lock : locks)
            client.toggle(lock);
        client.press({xkControlL, xkSuperL}, 'm');
        client.press({xkAltL, xkSuperL}, 's');
        client.press({xkShiftL, xkSuperL}, 'v');
        QTRY_COMPARE(firedPositions(), (QList<int>{0, 1, 2}));
        for (quint32 lock : locks)
            client.toggle(lock);
        for (const auto &fired : m_fired)
            QVERIFY(fired.second != 0);   // the press's server time, for the window to come forward
        // The quick-add menu command shows its combination (⌘ is Super, Qt's Meta).
        QCOMPARE(QVMenuActions::shared().quickAddAction()->shortcut(), QKeySequence(Qt::ALT | Qt::META | Qt::Key_S));
    }

    // Modifiers other than the grabbed ones make another combination.
    void otherModifiersDoNotFire()
    {
        start(QVariant());
        OtherClient client;
        pressThenMark(client, {xkControlL, xkAltL, xkSuperL}, 'm', 1, {xkAltL, xkSuperL}, 's');
        QCOMPARE(firedPositions(), QList<int>{1});
    }

    // A stored map without key codes and flags: each type reads Alt+Super+S; the first keeps it.
    void storedMapLackingEntries()
    {
        QVariantMap stored;
        for (const QString &type : QVHotKeyManager::types())
            stored.insert(type + QStringLiteral("_String"), QStringLiteral("?"));
        QVHotKeyManager &manager = start(stored);
        QCOMPARE(manager.lastResult(QVHotKeyManager::MainWindow), QVGlobalHotKeys::Result::Registered);
        QCOMPARE(manager.lastResult(QVHotKeyManager::QuickAdd), QVGlobalHotKeys::Result::Duplicate);
        QCOMPARE(manager.lastResult(QVHotKeyManager::AutoFill), QVGlobalHotKeys::Result::Duplicate);
        OtherClient client;
        client.press({xkAltL, xkSuperL}, 's');
        QTRY_COMPARE(firedPositions(), QList<int>{0});
    }

    // Two types on one combination: the one registered first keeps it; both stay stored.
    void duplicates()
    {
        QVariantMap stored = entries(QStringLiteral("MainWindow"), QStringLiteral("⌃⌘M"), 46, ctrlSuper);
        stored.insert(entries(QStringLiteral("QuickAdd"), QStringLiteral("⌃⌘M"), 46, ctrlSuper));
        stored.insert(entries(QStringLiteral("AutoFill"), QStringLiteral("⇧⌘V"), 9, shiftSuper));
        QVHotKeyManager &manager = start(stored);
        QCOMPARE(manager.lastResult(QVHotKeyManager::QuickAdd), QVGlobalHotKeys::Result::Duplicate);
        // The same combination from elsewhere in the program is refused as well.
        QObject other;
        QCOMPARE(QVGlobalHotKeys::shared().registerHotKey(9, shiftSuper, &other, "x", [](quint32) {}),
                 QVGlobalHotKeys::Result::Duplicate);
        OtherClient client;
        client.press({xkControlL, xkSuperL}, 'm');
        client.press({xkShiftL, xkSuperL}, 'v');
        QTRY_COMPARE(firedPositions(), (QList<int>{0, 2}));
        QCOMPARE(manager.currentDictionary().value(QStringLiteral("QuickAdd_String")).toString(), QStringLiteral("⌃⌘M"));
    }

    // Clearing quick add: its key stops firing, its menu shortcut goes, the other two stay stored.
    void clearedKey()
    {
        QVHotKeyManager &manager = start(QVariant());
        manager.saveAndSetHotKey(QString(QLatin1String("")), QStringLiteral("QuickAdd"), KeyCodeHelper::clearedKeyCode, 0x100);
        QVERIFY(manager.lastResult(QVHotKeyManager::QuickAdd) != QVGlobalHotKeys::Result::Registered);
        QVERIFY(QVMenuActions::shared().quickAddAction()->shortcut().isEmpty());
        const QVariantMap stored = QVUserDefaults::standardUserDefaults().objectForKey(storeKey).toMap();
        QCOMPARE(stored.value(QStringLiteral("QuickAdd_KeyCode")).toInt(), 1000);
        QCOMPARE(stored.value(QStringLiteral("MainWindow_KeyCode")).toInt(), 46);
        QCOMPARE(stored.value(QStringLiteral("AutoFill_ModifierFlags")).toUInt(), shiftSuper);
        OtherClient client;
        pressThenMark(client, {xkAltL, xkSuperL}, 's', 2, {xkShiftL, xkSuperL}, 'v');
        QCOMPARE(firedPositions(), QList<int>{2});
        // Given back, the combination is free for another program.
        QVERIFY(client.grab('s', XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
    }

    // Saving moves the grab: the new combination fires and the old one is free again.
    void savedKeyMoves()
    {
        QVHotKeyManager &manager = start(QVariant());
        manager.saveAndSetHotKey(QStringLiteral("⌃⌥K"), QStringLiteral("QuickAdd"), 40, 0xC0000);
        QCOMPARE(manager.lastResult(QVHotKeyManager::QuickAdd), QVGlobalHotKeys::Result::Registered);
        QCOMPARE(QVMenuActions::shared().quickAddAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
        OtherClient client;
        client.press({xkControlL, xkAltL}, 'k');
        QTRY_COMPARE(firedPositions(), QList<int>{1});
        QVERIFY(client.grab('s', XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
    }

    // Refusals: a key another program grabs, a key that could no longer be typed, a key outside
    // the table.
    void refused_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<QVGlobalHotKeys::Result>("result");
        QTest::newRow("no modifier") << 0 << 0u << QVGlobalHotKeys::Result::NoModifier;
        QTest::newRow("shift only") << 0 << 0x20000u << QVGlobalHotKeys::Result::NoModifier;
        QTest::newRow("only bits that do not count") << 0 << 0x100u << QVGlobalHotKeys::Result::NoModifier;
        QTest::newRow("a function key alone") << 96 << 0u << QVGlobalHotKeys::Result::Registered;
        QTest::newRow("keypad enter") << 76 << ctrlSuper << QVGlobalHotKeys::Result::UnknownKey;
        QTest::newRow("grabbed by another program") << 17 << 0xC0000u << QVGlobalHotKeys::Result::Taken;
    }
    void refused()
    {
        QFETCH(int, keyCode);
        QFETCH(quint32, flags);
        QFETCH(QVGlobalHotKeys::Result, result);
        OtherClient client;
        QVERIFY(client.grab('t', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        QObject target;
        QVGlobalHotKeys &table = QVGlobalHotKeys::shared();
        QCOMPARE(table.registerHotKey(quint16(keyCode), flags, &target, "x", [](quint32) {}), result);
        QCOMPARE(table.isRegistered(quint16(keyCode), flags), result == QVGlobalHotKeys::Result::Registered);
        table.unregisterHotKeys(&target, "x");
        QVERIFY(!table.isRegistered(quint16(keyCode), flags));
    }
};

QUORVA_TEST_MAIN(TestQVHotKeyManager)
#include "tst_QVHotKeyManager_x11.moc"
