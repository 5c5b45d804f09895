#pragma once

#include "KWDelegatePointer.h"
#include "KWFirstResponderTextField.h"
#include "KWTextAttributes.h"

#include <QString>
#include <QWidget>

class KWCellButton;
class QVSmartAddTextField;

// Hears the inline quick-add field. Both optional: the defaults do nothing.
class QVSmartAddTextViewDelegate
{
public:
    virtual ~QVSmartAddTextViewDelegate() = default;

    // Editing of the line ended (Return, or the field lost the focus): the line trimmed of blanks
    // and line breaks, possibly empty. The field is emptied right after, unless the delegate put
    // the line back meanwhile (`putBackUnsavedLine`).
    virtual void smartAddTextViewDidEndEditing(const QString &text) { Q_UNUSED(text); }
    virtual void smartAddTextViewDidClickImageButton() {}
};

// The one-line quick-add field at the top of the Inbox page: an image button at its left end and
// a borderless input line, in a rounded frame it draws itself (white and blue-edged while the line
// has the focus, paler otherwise). It hands every finished line to its delegate, which makes the
// task; it builds nothing itself.
//
// Editing ends on Return and when the line loses the focus (to another control of the window;
// the window losing the keyboard ends nothing), exactly once per edit: Return always ends one;
// a focus loss ends one only when it began after the last end (the line got the focus or was
// typed into), so Return followed by a click elsewhere hands over one line, not two.
class QVSmartAddTextView : public QWidget, public KWFirstResponderTextFieldDelegate
{
    Q_OBJECT
public:
    static constexpr int buttonWidth = 49;

    explicit QVSmartAddTextView(const QRect &frame, QWidget *parent = nullptr);
    ~QVSmartAddTextView() override;

    QVSmartAddTextViewDelegate *viewDelegate() const { return m_viewDelegate.get(); }
    // Not owned.
    void setViewDelegate(QVSmartAddTextViewDelegate *delegate) { m_viewDelegate.set(delegate); }

    KWCellButton *imageButton() const { return m_imageButton; }
    QVSmartAddTextField *inputTextField() const { return m_inputTextField; }
    // Keeps a line the delegate could not store in the field, the caret at its end, instead of
    // emptying it, and tells the user that the task could not be saved. Putting it back begins no
    // edit.
    void putBackUnsavedLine(const QString &text);
    // Whether the input line has the focus (the focused look).
    bool isFocused() const;

    // The attributes of the line's text: the system font of 12 px, #222222, clipped.
    static KWTextAttributes textStringAttribute();

    // KWFirstResponderTextFieldDelegate: the look follows the focus; losing it ends editing.
    void frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *field) override;
    void frTextFieldDidResignFirstResponder(KWFirstResponderTextField *field) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initImageView();
    void initInputTextField();
    void clickButton();
    void controlTextDidEndEditing();
    QRect inputFieldFrame() const;

    KWCellButton *m_imageButton = nullptr;
    QVSmartAddTextField *m_inputTextField = nullptr;
    KWDelegatePointer<QVSmartAddTextViewDelegate> m_viewDelegate;
    bool m_editing = false;   // an edit began since the last end
    bool m_lineKept = false;  // the delegate put the ended line back
};
