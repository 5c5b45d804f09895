/*
 * Grabs key combinations on the X11 root window and turns their presses into queued handler calls.
 * registerHotKey vets the request, translates it to X11 key codes and modifiers, grabs them and
 * only then files an entry; nativeEventFilter matches incoming key events against the entries. X11
 * grabs match the exact modifier state, so each combination is grabbed once for each state of the
 * lock keys, and the filter ignores those locks again. The event filter goes in with the first
 * successful registration and stays until destruction.
 */
#include "QVGlobalHotKeys.h"

#include "KeyCodeHelper.h"
#include "QVLog.h"
#include "QVXcbConnection.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {
using QVXcbConnection::rootOf;
xcb_connection_t *qtConnection() { return QVXcbConnection::qt(); }

constexpr quint32 xkNumLock = 0xff7f;
// The modifiers that decide a match. Caps Lock and Num Lock are left out, so Ctrl with Num Lock on
// Mod2 (0x04 | 0x10 = 0x14) is still seen as 0x04.
constexpr quint16 countedX11Modifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The key codes the keyboard gives the key symbol (usually one).
QList<quint8> x11KeyCodes(xcb_connection_t *c, xcb_key_symbols_t *symbols, quint32 keySym)
{
    QList<quint8> codes;
    Q_UNUSED(c);
    if (xcb_keycode_t *found = xcb_key_symbols_get_keycode(symbols, keySym)) {
        // The array ends with XCB_NO_SYMBOL and belongs to the caller, hence the free below.
        for (xcb_keycode_t *k = found; *k != XCB_NO_SYMBOL; ++k)
            if (!codes.contains(*k))
                codes.append(*k);
        std::free(found);
    }
    return codes;
}

// The modifier bit Num Lock sets on this keyboard (Mod2 on most), 0 when it has none.
quint16 numLockMask(xcb_connection_t *c, xcb_key_symbols_t *symbols)
{
    const QList<quint8> numLock = x11KeyCodes(c, symbols, xkNumLock);
    if (numLock.isEmpty())
        return 0;
    xcb_get_modifier_mapping_reply_t *reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply)
        return 0;
    quint16 mask = 0;
    const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    // The map holds eight rows of perModifier key codes, with 0 for an unused slot. With 4 in a
    // row, Mod2 (row 4) fills entries 16 to 19, and a hit there gives 1 << 4 = 0x10.
    for (int modifier = 0; modifier < 8 && !mask; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (map[modifier * perModifier + i] != 0 && numLock.contains(map[modifier * perModifier + i]))
                mask = quint16(1u << modifier);
    std::free(reply);
    return mask;
}

QList<quint16> lockVariants(quint16 numLock)
{
    // With Num Lock on 0x10, a Ctrl hot key (0x04) is grabbed as 0x04, 0x06, 0x14 and 0x16.
    // Without a Num Lock modifier only the first two remain.
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock)
        variants << numLock << quint16(numLock | XCB_MOD_MASK_LOCK);
    return variants;
}
} // namespace

QVGlobalHotKeys::QVGlobalHotKeys(QObject *parent)
    : QObject(parent)
{
}

QVGlobalHotKeys::~QVGlobalHotKeys()
{
    for (const Entry &entry : std::as_const(m_entries))
        ungrab(entry);
    // The application may already be gone when the table is destroyed.
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

QVGlobalHotKeys &QVGlobalHotKeys::shared()
{
    // The application owns the table; the QPointer turns null when it is deleted, so a later call
    // makes a new one instead of using a dangling pointer.
    static QPointer<QVGlobalHotKeys> table;
    if (!table)
        table = new QVGlobalHotKeys(QCoreApplication::instance());
    return *table;
}

quint32 QVGlobalHotKeys::significantFlags(quint32 modifierFlags)
{
    // Other bits are dropped so that equal combinations compare equal in isRegistered.
    return modifierFlags & (shiftFlag | controlFlag | optionFlag | commandFlag);
}

// Option becomes Mod1 and command Mod4: control with option gives 0x04 | 0x08 = 0x0c.
quint16 QVGlobalHotKeys::x11Modifiers(quint32 modifierFlags)
{
    quint16 mask = 0;
    if (modifierFlags & shiftFlag)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifierFlags & controlFlag)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifierFlags & optionFlag)
        mask |= XCB_MOD_MASK_1;
    if (modifierFlags & commandFlag)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

bool QVGlobalHotKeys::isRegistered(quint16 keyCode, quint32 modifierFlags) const
{
    const quint32 flags = significantFlags(modifierFlags);
    for (const Entry &entry : m_entries)
        if (entry.keyCode == keyCode && entry.flags == flags)
            return true;
    return false;
}

QVGlobalHotKeys::Result QVGlobalHotKeys::registerHotKey(quint16 keyCode, quint32 modifierFlags, QObject *target,
                                                        const QByteArray &action, Handler handler)
{
    const quint32 flags = significantFlags(modifierFlags);
    // The target plays no part here: a combination can be held only once in the whole table.
    if (isRegistered(keyCode, flags))
        return Result::Duplicate;
    // Shift alone does not count, as grabbing Shift+A would take a typed capital away from every
    // program; F5 alone passes.
    if (!(flags & (controlFlag | optionFlag | commandFlag)) && !KeyCodeHelper::isFunctionKey(keyCode)) {
        QVLogWarning(QStringLiteral("A hot key without Ctrl, Alt or Super is refused (key code %1)").arg(keyCode));
        return Result::NoModifier;
    }
    const quint32 keySym = KeyCodeHelper::keySymByKeyCode(keyCode);
    if (!keySym)
        return Result::UnknownKey;
    xcb_connection_t *c = qtConnection();
    if (!c)
        return Result::NoGrabs;

    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    if (!symbols)
        return Result::NoGrabs;
    Entry entry{keyCode, flags, x11KeyCodes(c, symbols, keySym), x11Modifiers(flags), target, action, std::move(handler)};
    const quint16 numLock = numLockMask(c, symbols);
    xcb_key_symbols_free(symbols);
    // The table knows the key, but the current keyboard mapping has no key that produces its
    // symbol.
    if (entry.x11KeyCodes.isEmpty())
        return Result::UnknownKey;

    const xcb_window_t root = rootOf(c);
    QList<xcb_void_cookie_t> cookies;
    // All grabs are sent before the first is checked, which saves waiting for the server after
    // each one. The checked form hands errors to xcb_request_check instead of the event queue.
    for (quint8 code : std::as_const(entry.x11KeyCodes))
        for (quint16 variant : lockVariants(numLock))
            cookies.append(xcb_grab_key_checked(c, 0, root, quint16(entry.x11Modifiers | variant), code,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool taken = false;
    // No early exit at the first error: every cookie is checked, so that each error is collected
    // and freed.
    for (const xcb_void_cookie_t &cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
            taken = true;
            std::free(error);
        }
    }
    if (taken) {
        // Whatever variants were granted go back: a half grab would swallow the key with Caps Lock on.
        ungrab(entry);
        QVLogWarning(QStringLiteral("The hot key (key code %1) is taken by another program").arg(keyCode));
        return Result::Taken;
    }
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    // Filed last, so a failed registration leaves no entry behind.
    m_entries.append(std::move(entry));
    return Result::Registered;
}

void QVGlobalHotKeys::ungrab(const Entry &entry)
{
    xcb_connection_t *c = qtConnection();
    if (!c)
        return;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    const quint16 numLock = symbols ? numLockMask(c, symbols) : 0;
    if (symbols)
        xcb_key_symbols_free(symbols);
    const xcb_window_t root = rootOf(c);
    for (quint8 code : entry.x11KeyCodes)
        for (quint16 variant : lockVariants(numLock))
            xcb_ungrab_key(c, code, root, quint16(entry.x11Modifiers | variant));
    // The ungrab requests are only buffered until this sends them.
    xcb_flush(c);
}

void QVGlobalHotKeys::unregisterHotKeys(const QObject *target, const QByteArray &action)
{
    // Runs backwards so that removing an entry does not shift those still to be visited. The
    // ungrab comes first because entry refers into the list.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        const Entry &entry = m_entries.at(i);
        if (entry.target.data() == target && entry.action == action) {
            ungrab(entry);
            m_entries.removeAt(i);
        }
    }
}

bool QVGlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit only marks events made by another client's SendEvent, so it is masked off before
    // the type is compared.
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // A key release has the same layout as a press, so one cast serves both.
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    const quint16 state = key->state & countedX11Modifiers;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.x11Modifiers != state || !entry.x11KeyCodes.contains(key->detail))
            continue;
        // Releases, and presses whose target has been destroyed, run nothing but are still
        // consumed below.
        if (type == XCB_KEY_PRESS && entry.target) {
            // The handler may open windows or run a loop: it runs once this event is done.
            const quint32 time = key->time;
            // The handler is copied because the entry may be unregistered before the queued call
            // runs. With the target as context, Qt drops the call if the target dies first.
            QMetaObject::invokeMethod(
                entry.target.data(), [handler = entry.handler, time] { handler(time); }, Qt::QueuedConnection);
        }
        return true;
    }
    return false;
}
