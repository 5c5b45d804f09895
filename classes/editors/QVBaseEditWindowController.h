#pragma once

#include "KXLocalAttachmentTextView.h"
#include "KXMoveableWindow.h"
#include "QVItemEditorWindowDelegate.h"
#include "QVNoteLinkOpener.h"
#include "QVNoteLinks.h"

#include <QPointer>

class KWView;
class QLineEdit;
class QPushButton;
class QVNotesTextView;

// What the task, project and goal edit windows share: the background view, the title field with
// the rule that Save is on only while the title holds more than white space, the notes view with
// its links (dropped files come in as links, a click opens one through QVNoteLinkOpener, stored
// as bracketed titles plus attachments), Save and Cancel that close the window, and the two
// geometry helpers with which a window grows downward (top edge kept) and moves its panels.
//
// Keys: Ctrl+Return (Ctrl+Enter on the keypad too) saves from anywhere in the window, as a click on
// Save does (nothing while Save is off; an open picker popup closes first), and Save's tool tip
// names it; Return or Enter in a one-line field that gives Return no task of its own (the title)
// saves alike. Escape and Ctrl+W cancel. Tab never reaches Cancel and Save.
//
// The base makes the shared controls; each edit window places them in its own layout. A
// subclass's save stores its item, tells the delegate, and only then calls the base save, which
// closes the window. Closing hides the window and tells the delegate (editorWindowDidResign); the
// window's opener owns and deletes it and lowers its own dimming, never the editor.
class QVBaseEditWindowController : public KXMoveableWindow, public KXLocalAttachmentTextViewDelegate
{
    Q_OBJECT
public:
    explicit QVBaseEditWindowController(QWidget *parent = nullptr);

    // ---- Geometry (Qt's y down: growing keeps the top edge) ----
    // The frame grown by `diff` downward: top edge kept, height + diff (negative shrinks).
    static QRect grownFrame(const QRect &frame, int diff);
    // A panel moved down by `diff`, or, with `changeHeight`, its bottom edge moved down by `diff`
    // (top edge kept, height + diff).
    static QRect movedViewFrame(const QRect &frame, int diff, bool changeHeight);
    // Grows the window by `diff`, top edge kept.
    static void moveWindow(QWidget *window, int diff);
    static void moveView(QWidget *view, int diff, bool changeHeight);

    // ---- Notes growth ----
    // The notes rest at NotesRestHeight and grow with their text up to NotesMaxHeight.
    static constexpr int NotesRestHeight = 48;
    static constexpr int NotesMaxHeight = 120;
    // The height the notes' text needs at the view's width, at most NotesMaxHeight.
    double measuredNotesHeight() const;
    // The notes' height at their last change.
    double oldDescHeight() const { return m_oldDescHeight; }

    // ---- Closing ----
    virtual void save();
    virtual void cancel();
    // The save keys: a click on Save when it is on and shown (so with its checks), after an open
    // picker popup closed as a press outside it would close it. Answers whether Save was clicked.
    bool saveFromKeyboard();
    // "Ctrl+Return", as Save's tool tip names it.
    static QString saveKeyName();

    // Not owned; forgotten when it is a QObject that goes away.
    void setWindowDelegate(QVItemEditorWindowDelegate *delegate) { m_windowDelegate.set(delegate); }
    QVItemEditorWindowDelegate *windowDelegate() const { return m_windowDelegate.get(); }

    // ---- Notes and their links ----
    // Shows stored notes with their links.
    void showNotes(const QString &notes, const QList<TaskLocalAttachmentPtr> &attachments);
    // The attachments the links of the notes make, in text order; none when there is no link.
    std::optional<QList<TaskLocalAttachmentPtr>> getLocalAttachmentsFromNotes() const;
    // The notes text to store: the plain text with each link of a known kind bracketed in place.
    QString replaceLocalFileOrEmailKeyWordsInNotes() const;
    // Whether the notes belong to a task that another user sent (its links are opened only after
    // the user agreed).
    void setNotesReceived(bool received) { m_notesReceived = received; }
    bool notesReceived() const { return m_notesReceived; }
    // The opener of clicked links (tests put in one with a recording desktop).
    void setLinkOpener(const QVNoteLinkOpener &opener) { m_linkOpener = opener; }
    const QVNoteLinkOpener &linkOpener() const { return m_linkOpener; }
    // Inserts a link at the notes' insertion point for each local file the data names; other
    // content adds nothing. Always a success.
    std::optional<bool> performDragOperation(const QMimeData *data, KXLocalAttachmentTextView *destination) override;
    // A click on a link of the notes.
    QVNoteLinkOpener::Outcome openLink(const QString &address);

    // Enables Save exactly while the trimmed title is not empty.
    void controlTextDidChange();
    void setBtnTitle(QPushButton *button, const QString &title);
    // Moves Cancel and Save into the button panel at the foot of the white form, at its right end
    // and in the task window's size and spacing (the panel is ButtonPanelHeight tall there).
    void placeButtons(QWidget *panel);
    static constexpr int ButtonPanelHeight = 50;
    static constexpr int ButtonWidth = 90;
    static constexpr int ButtonHeight = 26;
    static constexpr int ButtonGap = 10;

    KWView *bgView() const { return m_bgView; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    QPushButton *saveBtn() const { return m_saveBtn; }
    QLineEdit *titleField() const { return m_titleField; }
    QVNotesTextView *descView() const { return m_descView; }

    // The window's rounded background, made again whenever the window changes size: the kit keeps
    // the image of the size it was set at and tiles it, which a window laid out or grown later
    // shows as a pattern of rounded corners across its background.
    void setBackgroundColor(const QColor &color, float radius);

    // ---- Level ----
    // Whether the window stays above every other window: while the program is the active one
    // (the application delegate sets and clears it as the program becomes active and resigns; a
    // window shown meanwhile takes it when shown). Told to the window system on the native window
    // itself: setWindowFlags would hide the window and make it anew.
    void setKeptAbove(bool above);
    bool isKeptAbove() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

protected:
    void showEvent(QShowEvent *event) override;
    // Closes the window: hides it and tells the delegate.
    void closeEditWindow();
    // For a change of the notes' text: by how many pixels the notes grow (negative: shrink) from
    // their last height, which becomes the new one; 0 when nothing moves.
    int takeNotesHeightChange();
    // Moves the notes' left edge (keeping the right one) so that their text starts where the
    // title's does (a line edit writes 2 pixels in from its edge, a text view at its document's
    // margin), and puts the placeholder where the text starts. Called once the window has placed
    // both.
    void alignNotesWithTitle();
    void resizeEvent(QResizeEvent *event) override;
    // Escape that no control took cancels, as Cancel does, unless a popup is open (the key's
    // release closes that first); so does Ctrl+W. Return or Enter that the focused field left
    // saves when returnSaves says so.
    void keyPressEvent(QKeyEvent *event) override;
    // Whether Return in `field` (the focused widget, which did not take the key) saves: the
    // title field's; a window adds its other one-line fields whose Return does nothing else.
    virtual bool returnSaves(const QWidget *field) const;

private:
    KWView *m_bgView = nullptr;
    QPushButton *m_cancelBtn = nullptr;
    QPushButton *m_saveBtn = nullptr;
    QLineEdit *m_titleField = nullptr;
    QVNotesTextView *m_descView = nullptr;
    KWDelegatePointer<QVItemEditorWindowDelegate> m_windowDelegate;
    QVNoteLinkOpener m_linkOpener;
    double m_oldDescHeight = NotesRestHeight;
    bool m_notesReceived = false;
    bool m_closed = false;
    QColor m_roundedColor;
    float m_roundedRadius = 0;
};
