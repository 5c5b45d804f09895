/*
 * Keeps three global hot keys in the user defaults and registers them in the shared hot-key table.
 * A position from 0 to 2 ties a type name, an action name and a registration result together. The
 * owner sets `key` and calls registerHotKeyToUserDefaults() before setHotKeyFromUserDefaults(),
 * which reads the current map and registers each position. saveAndSetHotKey() changes one type in
 * that map, stores it and registers that position again; a press then comes back through m_action.
 */
#include "QVHotKeyManager.h"

#include "QVKeyNames.h"

#include "KeyCodeHelper.h"
#include "QVMenuActions.h"
#include "QVUserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

QVHotKeyManager::QVHotKeyManager(QObject *parent)
    : QObject(parent)
{
    m_action = [](int position, quint32 timestamp) {
        QVMenuActions &actions = QVMenuActions::shared();
        switch (position) {
        case MainWindow: actions.openWindow(timestamp); break;
        case QuickAdd: actions.showSmartAddAt(timestamp); break;
        case AutoFill: actions.autoFill(); break;
        default: break;
        }
    };
}

QVHotKeyManager::~QVHotKeyManager()
{
    // The callbacks in the shared table capture this object, so they have to go before it does.
    unregisterAll();
}

void QVHotKeyManager::unregisterAll()
{
    for (int position = 0; position < types().size(); ++position)
        QVGlobalHotKeys::shared().unregisterHotKeys(this, actionName(position));
}

QVHotKeyManager &QVHotKeyManager::sharedInstance()
{
    // The application owns the manager; the QPointer turns null when it is destroyed, so no
    // dangling pointer is handed out.
    static QPointer<QVHotKeyManager> manager;
    if (!manager)
        manager = new QVHotKeyManager(QCoreApplication::instance());
    return *manager;
}

const QStringList &QVHotKeyManager::types()
{
    // The order must match the Position enum, which indexes this list and the names in
    // actionName().
    static const QStringList names{QStringLiteral("MainWindow"), QStringLiteral("QuickAdd"), QStringLiteral("AutoFill")};
    return names;
}

QList<QVHotkeyItem> QVHotKeyManager::factoryItems()
{
    return {{types().at(MainWindow), QStringLiteral("⌃⌘M"), 46, 0x140000},
            {types().at(QuickAdd), QStringLiteral("⌥⌘S"), 1, 0x180000},
            {types().at(AutoFill), QStringLiteral("⇧⌘V"), 9, 0x120000}};
}

QByteArray QVHotKeyManager::actionName(int position)
{
    static const QByteArray names[] = {"openWindow:", "showSmartAdd:", "autoFill"};
    return names[position];
}

void QVHotKeyManager::registerHotKeyToUserDefaults()
{
    // Until this has run the map is empty, and with nothing stored each position would get the
    // missing-entry values.
    m_factory.clear();
    for (const QVHotkeyItem &item : factoryItems()) {
        m_factory.insert(item.type + QStringLiteral("_String"), item.showString);
        m_factory.insert(item.type + QStringLiteral("_KeyCode"), item.keyCode);
        m_factory.insert(item.type + QStringLiteral("_ModifierFlags"), item.modifierFlag);
    }
}

QVariantMap QVHotKeyManager::currentDictionary() const
{
    // A stored map replaces the factory one as a whole; its gaps are not filled from the factory
    // map.
    const QVariant stored = QVUserDefaults::standardUserDefaults().objectForKey(key);
    if (stored.isValid() && stored.canConvert<QVariantMap>())
        return stored.toMap();
    return m_factory;
}

void QVHotKeyManager::setHotKeyFromUserDefaults()
{
    const QVariantMap dictionary = currentDictionary();
    for (int position = 0; position < types().size(); ++position) {
        const QString &type = types().at(position);
        bool ok = false;
        uint keyCode = dictionary.value(type + QStringLiteral("_KeyCode")).toUInt(&ok);
        // Checked before the narrowing to 16 bits: 65582 would otherwise turn into key code 46.
        if (!ok || keyCode > 0xffff)
            keyCode = missingKeyCode;
        uint flags = dictionary.value(type + QStringLiteral("_ModifierFlags")).toUInt(&ok);
        if (!ok)
            flags = missingFlags;
        if (position == QuickAdd)
            updateMenuItemEquivalent(position, quint16(keyCode), flags);
        registerPosition(position, quint16(keyCode), flags);
    }
}

void QVHotKeyManager::saveAndSetHotKey(const QString &value, const QString &type, quint16 keyCode, quint32 modifierFlags)
{
    const int position = int(types().indexOf(type));
    if (position < 0)
        return;
    // Starting from the current map means that the first save also stores the factory entries of
    // the other two types.
    QVariantMap dictionary = currentDictionary();
    dictionary.insert(type + QStringLiteral("_String"), value);
    dictionary.insert(type + QStringLiteral("_KeyCode"), keyCode);
    dictionary.insert(type + QStringLiteral("_ModifierFlags"), modifierFlags);
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(dictionary, key);
    defaults.synchronize();
    if (position == QuickAdd)
        updateMenuItemEquivalent(position, keyCode, modifierFlags);
    registerPosition(position, keyCode, modifierFlags);
}

void QVHotKeyManager::registerPosition(int position, quint16 keyCode, quint32 modifierFlags)
{
    QVGlobalHotKeys &table = QVGlobalHotKeys::shared();
    const QByteArray action = actionName(position);
    // The old combination is found by owner and action name, so it can be released without knowing
    // its key code.
    table.unregisterHotKeys(this, action);
    m_results[position] = table.registerHotKey(keyCode, modifierFlags, this, action, [this, position](quint32 time) {
        if (m_action)
            m_action(position, time);
    });
}

Qt::KeyboardModifiers QVHotKeyManager::qtModifiers(quint32 modifierFlags)
{
    Qt::KeyboardModifiers modifiers;
    if (modifierFlags & QVGlobalHotKeys::shiftFlag)
        modifiers |= Qt::ShiftModifier;
    if (modifierFlags & QVGlobalHotKeys::controlFlag)
        modifiers |= Qt::ControlModifier;
    if (modifierFlags & QVGlobalHotKeys::optionFlag)
        modifiers |= Qt::AltModifier;
    if (modifierFlags & QVGlobalHotKeys::commandFlag)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

// The position is not read: the quick-add command is changed whatever is passed, so callers test
// for QuickAdd first.
void QVHotKeyManager::updateMenuItemEquivalent(int, quint16 keyCode, quint32 modifierFlags)
{
    const int qtKey = KeyCodeHelper::qtKeyByKeyCode(keyCode);
    QAction *item = QVMenuActions::shared().quickAddAction();
    item->setShortcut(qtKey ? QKeySequence(QKeyCombination(qtModifiers(modifierFlags), Qt::Key(qtKey))) : QKeySequence());
    // The menu shows the combination as the desktop names it (Qt would say Meta for Super): a
    // text after a tab is the menu's shortcut column.
    const QString title = item->text().section(QLatin1Char('\t'), 0, 0);
    // The title was cut at the first tab above, so repeated updates replace the shortcut text
    // instead of adding to it.
    item->setText(qtKey ? title + QLatin1Char('\t')
                              + QVKeyNames::modifiers(modifierFlags)
                                    + QVKeyNames::key(KeyCodeHelper::getStringByKeyCode(keyCode))
                        : title);
}
