#pragma once

#include "KWDelegatePointer.h"
#include "KWFirstResponderTextField.h"
#include "KWTextAttributes.h"

#include <QString>
#include <QWidget>

class QVTaskInputField;
class QVTaskInputView;

// Hears the one-line task input. Optional: the default does nothing.
class QVTaskInputViewDelegate
{
public:
    virtual ~QVTaskInputViewDelegate() = default;

    // Editing of the line ended (Return, Tab, or the field lost the focus): the line trimmed of
    // blanks and line breaks, possibly empty. The field is already empty; a delegate that could
    // not use the line may put it back with `putBackLine`.
    virtual void taskInputViewDidInputString(QVTaskInputView *view, const QString &text)
    {
        Q_UNUSED(view);
        Q_UNUSED(text);
    }
};

// The one-line task input at the top of the context, project and goal pages: a borderless text
// field in a rounded frame drawn by the view (white and blue-edged while the field has the focus,
// paler otherwise). It hands every finished line to its delegate, which turns it into a task; it
// parses nothing itself.
//
// Editing ends on Return, on Tab (Backtab too) and when the field loses the focus to another
// control (the window losing the keyboard ends nothing), exactly once per edit: Return and Tab
// always end one; a focus loss ends one only when an edit began after the last end (the field got
// the focus or was typed into), so Return or Tab followed by the focus leaving hands over one
// line, not two. The field is emptied before the delegate hears the line.
class QVTaskInputView : public QWidget, public KWFirstResponderTextFieldDelegate
{
    Q_OBJECT
public:
    explicit QVTaskInputView(const QRect &frame, QWidget *parent = nullptr);
    ~QVTaskInputView() override;

    QVTaskInputViewDelegate *viewDelegate() const { return m_viewDelegate.get(); }
    // Not owned.
    void setViewDelegate(QVTaskInputViewDelegate *delegate) { m_viewDelegate.set(delegate); }

    QVTaskInputField *taskInputField() const { return m_taskInputField; }

    // The field's current text.
    QString stringValue() const;
    void setStringValue(const QString &text);
    // Puts a line the delegate could not use back into the field, the caret at its end, to be
    // corrected and entered again. Putting it back begins no edit: the line reaches the delegate
    // again only when it is entered again or edited.
    void putBackLine(const QString &text);
    // putBackLine, and the user is told that the line was not understood as a task.
    void putBackNotUnderstoodLine(const QString &text);
    // putBackLine, and the user is told that the task could not be saved.
    void putBackUnsavedLine(const QString &text);

    QString placeholderString() const { return m_placeholderString; }
    void setPlaceholderString(const QString &text);

    // Whether the field has the keyboard focus (the focused look).
    bool isFirstResponder() const;
    // Makes the field its shown window's focus widget (it has the keyboard while the window is
    // active); answers whether it is.
    bool makeToFirstResponder();

    // The attributes of the line's text: the system font of 12 px, #222222, clipped.
    static KWTextAttributes textStringAttribute();

    // KWFirstResponderTextFieldDelegate: the look follows the focus; losing it ends editing.
    void frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *field) override;
    void frTextFieldDidResignFirstResponder(KWFirstResponderTextField *field) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initTaskInputField();
    void controlTextDidEndEditing();
    QRect fieldFrame() const;

    QString m_placeholderString;
    QVTaskInputField *m_taskInputField = nullptr;
    KWDelegatePointer<QVTaskInputViewDelegate> m_viewDelegate;
    bool m_editing = false;   // an edit began since the last end
};
