#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// The process-wide table of global hot keys: key combinations that reach the program while another
// program is in front. Under X11 each one is a grab of its key on the root window, checked with the
// server, in four variants so that Caps Lock and Num Lock do not hide it; presses come through a
// native event filter and run the handler from the event loop with the press's server time.
//
// A combination is a key code of the key-code table and modifier flags with the bits 0x20000
// shift, 0x40000 control, 0x80000 option and 0x100000 command; they are grabbed as Shift, Ctrl,
// Alt and Super. Other bits are ignored. A combination is refused when
// - it is in the table already, whoever registered it (Duplicate);
// - it has neither Ctrl, Alt nor Super and is not a function key: the key could no longer be
//   typed in any program (NoModifier);
// - its key is not in the key-code table or not on the keyboard (UnknownKey);
// - another client grabs it (Taken: the server's BadAccess);
// - the platform has no grabs (NoGrabs: offscreen, Wayland).
// Main thread only.
class QVGlobalHotKeys : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    enum class Result { Registered, Duplicate, NoModifier, UnknownKey, Taken, NoGrabs };
    Q_ENUM(Result)

    static constexpr quint32 shiftFlag = 0x20000, controlFlag = 0x40000, optionFlag = 0x80000, commandFlag = 0x100000;

    using Handler = std::function<void(quint32 timestamp)>;

    static QVGlobalHotKeys &shared();
    ~QVGlobalHotKeys() override;

    // Registers the combination for (target, action); `handler` runs on each press while the target
    // lives.
    Result registerHotKey(quint16 keyCode, quint32 modifierFlags, QObject *target, const QByteArray &action,
                          Handler handler);
    // Ungrabs every combination of (target, action).
    void unregisterHotKeys(const QObject *target, const QByteArray &action);
    bool isRegistered(quint16 keyCode, quint32 modifierFlags) const;

    // The X11 modifier mask of the flags (Shift, Control, Mod1 = Alt, Mod4 = Super).
    static quint16 x11Modifiers(quint32 modifierFlags);
    // The flags without the bits that do not count.
    static quint32 significantFlags(quint32 modifierFlags);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    explicit QVGlobalHotKeys(QObject *parent);
    struct Entry
    {
        quint16 keyCode;
        quint32 flags;
        QList<quint8> x11KeyCodes;
        quint16 x11Modifiers;
        QPointer<QObject> target;
        QByteArray action;
        Handler handler;
    };
    void ungrab(const Entry &entry);

    QList<Entry> m_entries;
    bool m_filterInstalled = false;
};
