/*
 * Turns presses and focus changes of a line edit into delegate calls, through virtual report
 * methods that a subclass can redirect.
 */
#include "KWTakeEventsTextField.h"

KWTakeEventsTextField::KWTakeEventsTextField(QWidget *parent)
    : QLineEdit(parent)
{
}

// QLineEdit's own handler is not called, so a press neither moves the caret nor starts a
// selection.
void KWTakeEventsTextField::mousePressEvent(QMouseEvent *)
{
    reportClick();
}

void KWTakeEventsTextField::focusInEvent(QFocusEvent *event)
{
    if (m_focus.gained(event))
        reportFocus();
    QLineEdit::focusInEvent(event);
}

void KWTakeEventsTextField::focusOutEvent(QFocusEvent *event)
{
    // The tracker is told of losses as well as gains, as its answer in focusInEvent() decides
    // whether a gain is reported.
    m_focus.lost(event);
    QLineEdit::focusOutEvent(event);
}

void KWTakeEventsTextField::reportClick()
{
    if (m_fieldDelegate.get())
        m_fieldDelegate.get()->takeEventsTextFieldDidClick(this);
}

void KWTakeEventsTextField::reportFocus()
{
    if (m_fieldDelegate.get())
        m_fieldDelegate.get()->takeEventsTextFieldBecomeFirstResponder(this);
}
