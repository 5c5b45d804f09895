#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

class QToolButton;
class QVShortcutsPreferencesViewController;

// The field in which the user records one global hot key. Idle, it shows the stored combination
// by name ("Ctrl+Super+M", QVKeyNames; it is stored as before, "⌃⌘M"); a click starts a recording,
// during which the pane has suspended every global hot key so the combination reaches this field.
// Adding modifiers shows their names ("Ctrl+Alt+") at once; letting go of some keeps what was shown. A key press records the held modifiers and the
// key (mapped to its virtual key code through KeyCodeHelper, letters by Qt key), saves it through
// the hot-key manager and hands the other two back to the pane. Escape closes the window without
// saving. A key that needs neither Ctrl, Alt nor Super (F1-F7 aside), or one outside the key-code
// table, would steal that key from every program: it is refused, and the previous combination is
// kept. Releasing every modifier without a key ends the recording with the previous combination
// and its text. The small button inside clears the hot key, or during a recording restores the
// factory combination. Never editable or selectable. Main thread only.
class KeyShortCutTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit KeyShortCutTextField(QWidget *parent = nullptr);
    ~KeyShortCutTextField() override;

    QString hotKeyType;
    quint16 keyCode = 0;
    quint32 modifierFlags = 0;
    // The pane that owns the field (it suspends and restores the other hot keys); may be unset.
    QPointer<QVShortcutsPreferencesViewController> rootController;

    bool isRecording() const { return m_recording; }
    void setRecording(bool recording) { m_recording = recording; }
    QToolButton *clearButton() const { return m_clearButton; }
    // 0: clears the hot key; 1 (during a recording): restores the factory combination.
    int clearButtonTag() const { return m_clearButtonTag; }

    // Takes a combination in its stored form ("⌃⌘M") and shows it by name.
    void setStoredText(const QString &stored);
    QString storedCombination() const { return m_storedText; }
    // Shows the field's state: empty while recording (the placeholder speaks), else the stored text.
    void refresh();
    // Ends the recording and stores and registers the field's combination.
    void saveHotKey();
    // saveHotKey, refresh, then the pane brings back the other two hot keys.
    void saveAll();
    // Starts a recording, as a click in the field does.
    void startRecording();
    // Clears the hot key (never fires: key code 1000, flags 0x100) and saves it.
    void clearHotKey();
    // Restores the factory combination of the field's type and saves it.
    void revertHotKey();

    // The glyphs of the four counted modifier bits in the order ⌃ ⌥ ⇧ ⌘: the stored form.
    static QString modifierGlyphs(quint32 flags);
    // The counted modifier bits of Qt modifiers (Meta, the Super key, is command).
    static quint32 flagsOf(Qt::KeyboardModifiers modifiers);
    // The virtual key code of a key event's key; -1 for a key outside the key-code table.
    static int keyCodeOfEvent(int qtKey, quint32 nativeKeySym);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void clearButtonPressed();
    void setClearButtonTag(int tag);
    void updatePlaceholder(const QPoint &position);
    void modifiersChanged(quint32 held);
    void keyRecorded(int qtKey, quint32 nativeKeySym, quint32 held);
    void keepPrevious();

    bool m_recording = false;
    quint32 m_remembered = 0;
    QString m_previousText;   // the stored form, as the recording began
    QString m_storedText;     // the stored form of what the field shows
    quint16 m_previousKeyCode = 0;
    quint32 m_previousFlags = 0;
    int m_clearButtonTag = 0;
    QToolButton *m_clearButton = nullptr;
};
