/*
 * Records a key combination in a read-only line edit and saves it as the hot key of its type. A
 * left click starts recording; modifiers are shown as they go down, and the first other key ends
 * it, either saved through saveAll() or refused through keepPrevious(). Key code, modifier flags
 * and m_storedText describe one combination and have to change together, while the visible text is
 * derived from m_storedText. The small button clears the hot key, or during recording puts the
 * factory one back.
 */
#include "KeyShortCutTextField.h"

#include "KeyCodeHelper.h"
#include "KWImage.h"
#include "QVGlobalHotKeys.h"
#include "QVKeyNames.h"
#include "QVHotKeyManager.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVShortcutsPreferencesViewController.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {
constexpr quint16 escapeKeyCode = 53;
constexpr quint32 clearedFlags = 0x100;
// Modifier bits outside this set are masked off before a combination is compared or stored.
constexpr quint32 countedFlags = QVGlobalHotKeys::shiftFlag | QVGlobalHotKeys::controlFlag | QVGlobalHotKeys::optionFlag
                                 | QVGlobalHotKeys::commandFlag;
// Shift is left out on purpose: Shift with a letter is ordinary typing and cannot serve as a hot
// key.
constexpr quint32 typingFlags = QVGlobalHotKeys::controlFlag | QVGlobalHotKeys::optionFlag | QVGlobalHotKeys::commandFlag;

// The modifier bit a modifier key stands for; 0 for any other key.
quint32 flagOfModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift: return QVGlobalHotKeys::shiftFlag;
    case Qt::Key_Control: return QVGlobalHotKeys::controlFlag;
    case Qt::Key_Alt: return QVGlobalHotKeys::optionFlag;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return QVGlobalHotKeys::commandFlag;
    default: return 0;
    }
}

QString storedText(const QString &type)
{
    // The text of a type "abc" is kept under "abc_String"; a type without an entry gives an empty
    // text.
    const QVariantMap map = QVHotKeyManager::sharedInstance().currentDictionary();
    return map.value(type + QStringLiteral("_String")).toString();
}
} // namespace

KeyShortCutTextField::KeyShortCutTextField(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Tab does not stop here; the field takes the focus with the click that starts recording.
    setFocusPolicy(Qt::ClickFocus);
    setDragEnabled(false);
    m_clearButton = new QToolButton(this);
    m_clearButton->setAutoRaise(true);
    // Pressing the button must not take the focus from the field while it records.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    m_clearButton->setIconSize(QSize(16, 16));
    connect(m_clearButton, &QToolButton::clicked, this, &KeyShortCutTextField::clearButtonPressed);
    // The pointer over the button is the button's: its entering and leaving tell the placeholder.
    m_clearButton->installEventFilter(this);
    setTextMargins(20, 0, 20, 0);
    setClearButtonTag(0);
}

KeyShortCutTextField::~KeyShortCutTextField() = default;

QString KeyShortCutTextField::modifierGlyphs(quint32 flags)
{
    // The order is fixed, whatever order the keys were pressed in: Command and then Shift still
    // gives "⇧⌘", so one combination has one stored text.
    QString glyphs;
    if (flags & QVGlobalHotKeys::controlFlag)
        glyphs += QStringLiteral("⌃");
    if (flags & QVGlobalHotKeys::optionFlag)
        glyphs += QStringLiteral("⌥");
    if (flags & QVGlobalHotKeys::shiftFlag)
        glyphs += QStringLiteral("⇧");
    if (flags & QVGlobalHotKeys::commandFlag)
        glyphs += QStringLiteral("⌘");
    return glyphs;
}

quint32 KeyShortCutTextField::flagsOf(Qt::KeyboardModifiers modifiers)
{
    quint32 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= QVGlobalHotKeys::shiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= QVGlobalHotKeys::controlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= QVGlobalHotKeys::optionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= QVGlobalHotKeys::commandFlag;
    return flags;
}

int KeyShortCutTextField::keyCodeOfEvent(int qtKey, quint32 nativeKeySym)
{
    // Shift turns the number row and the punctuation of the US layout into other characters;
    // the key is still the unshifted one.
    static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    // Must match the string above position by position. Shift+1 arrives as '!', found at index 1,
    // where this string has '1'.
    static const QString unshifted = QStringLiteral("`1234567890-=[]\\;',./");
    // Qt reports Shift+Tab and the keypad's Enter as keys of their own; they count as Tab and
    // Return.
    if (qtKey == Qt::Key_Backtab)
        qtKey = Qt::Key_Tab;
    else if (qtKey == Qt::Key_Enter)
        qtKey = Qt::Key_Return;
    else if (qtKey > 0 && qtKey < 0x80) {
        const qsizetype at = shifted.indexOf(QChar(qtKey));
        if (at >= 0)
            qtKey = unshifted.at(at).unicode();
    }
    for (const KeyCodeHelper::Row &row : KeyCodeHelper::rows())
        if (KeyCodeHelper::qtKeyByKeyCode(row.keyCode) == qtKey)
            return row.keyCode;
    // Keys that no table row matches are tried by their native symbol. Without one the result is
    // -1, which keyRecorded() refuses.
    return nativeKeySym ? KeyCodeHelper::keyCodeByKeySym(nativeKeySym) : -1;
}

void KeyShortCutTextField::setClearButtonTag(int tag)
{
    // The tag picks both the icon and what a press does: 1 puts the factory hot key back, 0 clears
    // it.
    m_clearButtonTag = tag;
    const QString name = tag == 1 ? QStringLiteral("NSRefreshTemplate") : QStringLiteral("icon-inputbox-delete-ori");
    m_clearButton->setIcon(QIcon(KWImage::imageNamed(name, devicePixelRatioF())));
}

void KeyShortCutTextField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // A centred line edit hides its placeholder while it has the focus, which is when recording
    // needs it: draw it here then.
    if (!hasFocus() || !text().isEmpty() || placeholderText().isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter, placeholderText());
}

void KeyShortCutTextField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // Lies within the 20 pixels of text margin, so the text does not run under it. In a field of
    // 150 by 24 the button is at x 131 and y 4.
    m_clearButton->setGeometry(width() - 19, (height() - 16) / 2, 16, 16);
}

void KeyShortCutTextField::setStoredText(const QString &stored)
{
    m_storedText = stored;
    setText(QVKeyNames::shown(stored));
}

void KeyShortCutTextField::refresh()
{
    // A recording field is blank so that its placeholder can show; m_storedText keeps its value
    // meanwhile.
    if (m_recording) {
        setText(QString());
        setClearButtonTag(1);
        return;
    }
    // Read back from the manager, so after a save the field shows what was really stored.
    m_storedText = storedText(hotKeyType);
    setText(QVKeyNames::shown(m_storedText));
    setPlaceholderText(QVLocalizedString(lskey_no_shortcut));
    setClearButtonTag(0);
}

void KeyShortCutTextField::saveHotKey()
{
    if (rootController && rootController->view())
        rootController->view()->setFocus(Qt::OtherFocusReason);
    // Has to be off before the callers go on to refresh(), which would otherwise blank the field.
    m_recording = false;
    m_remembered = 0;
    // Stored in its older form (glyphs); only the shown text names the keys.
    QVHotKeyManager::sharedInstance().saveAndSetHotKey(m_storedText, hotKeyType, keyCode, modifierFlags);
}

void KeyShortCutTextField::saveAll()
{
    saveHotKey();
    refresh();
    if (rootController)
        rootController->registHotKey(this);
}

void KeyShortCutTextField::clearHotKey()
{
    setText(QString());
    m_storedText.clear();
    // A cleared hot key is saved like any other, as an empty text with this marker code and its
    // flags.
    keyCode = KeyCodeHelper::clearedKeyCode;
    modifierFlags = clearedFlags;
    saveHotKey();
    refresh();
}

void KeyShortCutTextField::revertHotKey()
{
    const int position = int(QVHotKeyManager::types().indexOf(hotKeyType));
    if (position < 0)
        return;
    // types() and factoryItems() are read by the same index, so their order must agree. A type not
    // in the list has returned above with nothing changed.
    const QVHotkeyItem item = QVHotKeyManager::factoryItems().at(position);
    m_storedText = item.showString;
    setText(QVKeyNames::shown(m_storedText));
    keyCode = item.keyCode;
    modifierFlags = item.modifierFlag;
    saveHotKey();
    refresh();
}

void KeyShortCutTextField::clearButtonPressed()
{
    if (m_clearButtonTag == 1)
        revertHotKey();
    else if (m_clearButtonTag == 0)
        clearHotKey();
}

void KeyShortCutTextField::startRecording()
{
    if (rootController)
        rootController->unregistHotKey(this, true);
    // Kept for keepPrevious(), which restores all three when the user presses nothing usable.
    m_previousText = storedText(hotKeyType);
    m_previousKeyCode = keyCode;
    m_previousFlags = modifierFlags;
    m_remembered = 0;
    setFocus(Qt::MouseFocusReason);
    setMouseTracking(true);
    const QWidget *holder = parentWidget();
    const QList<KeyShortCutTextField *> fields = holder ? holder->findChildren<KeyShortCutTextField *>(Qt::FindDirectChildrenOnly)
                                                        : QList<KeyShortCutTextField *>{this};
    // All fields directly under the same parent are told, so starting one ends recording in the
    // others, and refresh() brings their stored texts back.
    for (KeyShortCutTextField *field : fields) {
        field->setRecording(field == this);
        field->refresh();
    }
}

void KeyShortCutTextField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    startRecording();
    // Comes after startRecording(), because the placeholder is not touched while the field is not
    // recording.
    updatePlaceholder(event->position().toPoint());
    event->accept();
}

void KeyShortCutTextField::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first press has already started recording; the base class would select text here.
    event->accept();
}

void KeyShortCutTextField::mouseMoveEvent(QMouseEvent *event)
{
    updatePlaceholder(event->position().toPoint());
    event->accept();
}

void KeyShortCutTextField::updatePlaceholder(const QPoint &position)
{
    if (!m_recording)
        return;
    setPlaceholderText(m_clearButton->geometry().contains(position) ? QVLocalizedString(lskey_restore_defaults)
                                                                    : QVLocalizedString(lskey_type_shortcut));
}

bool KeyShortCutTextField::eventFilter(QObject *watched, QEvent *event)
{
    // On leaving, the point (-1, -1) lies outside the button, which brings back the hint to type a
    // shortcut.
    if (watched == m_clearButton && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        updatePlaceholder(event->type() == QEvent::Enter ? m_clearButton->geometry().center() : QPoint(-1, -1));
    return QLineEdit::eventFilter(watched, event);
}

bool KeyShortCutTextField::event(QEvent *event)
{
    // While recording, every combination is the user's answer, not a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && m_recording) {
        // Accepting makes Qt deliver the keys as an ordinary key press, so Escape and Ctrl+W reach
        // keyPressEvent() and not the window's shortcuts.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void KeyShortCutTextField::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (!m_recording)
        return;
    quint32 held = flagsOf(event->modifiers());
    if (const quint32 flag = flagOfModifierKey(event->key())) {
        // The event's modifiers may not yet include the key that is going down, so its own bit is
        // added; keyReleaseEvent() takes it off in the same way.
        modifiersChanged(held | flag);
        return;
    }
    // A key held down since before the click sends only repeats, and these record nothing.
    if (event->isAutoRepeat())
        return;
    keyRecorded(event->key(), event->nativeVirtualKey(), held);
}

void KeyShortCutTextField::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (!m_recording)
        return;
    if (const quint32 flag = flagOfModifierKey(event->key()))
        modifiersChanged(flagsOf(event->modifiers()) & ~flag);
}

void KeyShortCutTextField::modifiersChanged(quint32 held)
{
    held &= countedFlags;
    if (!held) {
        // Only modifiers were pressed: the combination stays what it was, and so does its text.
        m_remembered = 0;
        keepPrevious();
        return;
    }
    // Letting go of one modifier leaves the text alone. After Ctrl+Shift, releasing Shift still
    // shows both; releasing Ctrl then leaves nothing held, and the previous combination returns.
    const bool released = (m_remembered & ~held) != 0;
    m_remembered = held;
    if (!released)
        setText(QVKeyNames::modifiers(held));
}

void KeyShortCutTextField::keepPrevious()
{
    m_storedText = m_previousText;
    setText(QVKeyNames::shown(m_storedText));
    keyCode = m_previousKeyCode;
    modifierFlags = m_previousFlags;
    // Saving the old values again also ends the recording and hands the hot key back to the pane.
    saveAll();
}

void KeyShortCutTextField::keyRecorded(int qtKey, quint32 nativeKeySym, quint32 held)
{
    const int code = keyCodeOfEvent(qtKey, nativeKeySym);
    // Tested before the modifiers are looked at, so Escape closes the window in any combination.
    if (code == escapeKeyCode) {
        // Nothing is saved: the pane brings the stored hot keys back as the window goes.
        if (QWidget *top = window(); top && top != this)
            top->close();
        return;
    }
    held &= countedFlags;
    // Shift+A is refused, Ctrl+A is taken, and a function key is taken even alone. The test for a
    // negative code comes first, so -1 is never cast to an unsigned key code.
    const bool typable = code < 0 || (!(held & typingFlags) && !KeyCodeHelper::isFunctionKey(quint16(code)));
    if (typable) {
        keepPrevious();
        return;
    }
    keyCode = quint16(code);
    modifierFlags = held;
    // Ctrl+Shift with a key is stored as "⌃⇧" followed by that key's own text.
    m_storedText = modifierGlyphs(held) + KeyCodeHelper::getStringByKeyCode(keyCode);
    setText(QVKeyNames::shown(m_storedText));
    saveAll();
}
