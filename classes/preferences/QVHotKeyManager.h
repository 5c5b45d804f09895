#pragma once

#include "QVGlobalHotKeys.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// One factory hot key: its type, shown text, key code and modifier flags.
struct QVHotkeyItem
{
    QString type;
    QString showString;
    quint16 keyCode;
    quint32 modifierFlag;
};

// The program's three global hot keys: show the main window ("MainWindow"), quick add
// ("QuickAdd") and a task from the clipboard ("AutoFill"), in that order, which every loop over
// them keeps. They are kept in the user defaults as one flat map under `key`, three entries per
// type T: T_String (the shown text, "" when cleared), T_KeyCode and T_ModifierFlags. Until the user
// saves one, the factory map stands: Ctrl+Super+M, Alt+Super+S, Shift+Super+V (the stored texts
// keep their glyphs ⌃⌘M, ⌥⌘S, ⇧⌘V; ⌘ is Super here). A cleared key is stored as key code 1000
// with flags 0x100 and never fires.
//
// Registration goes through the process-wide QVGlobalHotKeys table; a refused combination stays
// stored and shown and simply does not fire (the result is kept for whoever shows it). The quick-add
// menu command shows the quick-add combination as its shortcut. Main thread only.
class QVHotKeyManager : public QObject
{
    Q_OBJECT
public:
    enum Position { MainWindow = 0, QuickAdd = 1, AutoFill = 2 };

    static QVHotKeyManager &sharedInstance();
    explicit QVHotKeyManager(QObject *parent = nullptr);
    ~QVHotKeyManager() override;

    static const QStringList &types();
    static QList<QVHotkeyItem> factoryItems();

    // The user-defaults key of the stored map ("QuorvaHotKey" in the program).
    QString key;
    // What a press of the hot key at a position does, with the press's X server time. By default
    // QVMenuActions' openWindow, showSmartAdd and autoFill.
    using Action = std::function<void(int position, quint32 timestamp)>;
    void setAction(Action action) { m_action = std::move(action); }

    // Makes the factory map the one read while the user has none stored.
    void registerHotKeyToUserDefaults();
    // The stored map, or the factory one.
    QVariantMap currentDictionary() const;
    // Registers the three hot keys from the current map, in type order.
    void setHotKeyFromUserDefaults();
    // Stores one type's entries (the other two are kept as they stand) and registers it anew.
    void saveAndSetHotKey(const QString &value, const QString &type, quint16 keyCode, quint32 modifierFlags);
    // Ungrabs the three hot keys (they stay stored) until they are registered again.
    void unregisterAll();
    // The outcome of the last registration of a type.
    QVGlobalHotKeys::Result lastResult(int position) const { return m_results.value(position, QVGlobalHotKeys::Result::NoGrabs); }

    // Gives the quick-add menu command the combination as its shortcut (none for a key outside the
    // key-code table).
    static void updateMenuItemEquivalent(int position, quint16 keyCode, quint32 modifierFlags);
    // The Qt modifiers of the flags: control Ctrl, option Alt, shift Shift, command Meta (Super).
    static Qt::KeyboardModifiers qtModifiers(quint32 modifierFlags);

    static constexpr quint32 missingFlags = 0x180000;
    static constexpr quint16 missingKeyCode = 1;

private:
    void registerPosition(int position, quint16 keyCode, quint32 modifierFlags);
    static QByteArray actionName(int position);

    QVariantMap m_factory;
    Action m_action;
    QHash<int, QVGlobalHotKeys::Result> m_results;
};
