/*
 * Turns the input of a read-only line edit into delegate calls. Tab and Shift-Tab are caught in
 * event(), Return in keyPressEvent and presses in the mouse handlers; the small post methods then
 * tell the delegate, if one is set. Focus events run the base class first and then ask m_focus
 * whether the delegate should hear of them.
 */
#include "KXTextFieldRefuseFirstResponder.h"

#include <QKeyEvent>

KXTextFieldRefuseFirstResponder::KXTextFieldRefuseFirstResponder(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Tab and Shift-Tab are taken before the widget's focus chain would move the focus.
bool KXTextFieldRefuseFirstResponder::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift-Tab may arrive as Backtab or as Tab with Shift held, so both forms are tested, and
        // before plain Tab, which would otherwise take the second form.
        if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
            postToLastMessageToDelegate();
            return true;
        }
        if (key->key() == Qt::Key_Tab) {
            postResignMessageToDelegate();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void KXTextFieldRefuseFirstResponder::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return) {
        postRefuseMesageToDelegate();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void KXTextFieldRefuseFirstResponder::mousePressEvent(QMouseEvent *)
{
    // The base class is not called, so a press sets no cursor position and starts no selection.
    postRefuseMesageToDelegate();
}

void KXTextFieldRefuseFirstResponder::mouseMoveEvent(QMouseEvent *) {}

void KXTextFieldRefuseFirstResponder::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a double click arrives here instead of in mousePressEvent, so a double
    // click reports two refusals.
    postRefuseMesageToDelegate();
}

void KXTextFieldRefuseFirstResponder::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_focus.gained(event))
        postFocusMessageToDelegate();
}

void KXTextFieldRefuseFirstResponder::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_focus.lost(event) && m_delegate.get())
        m_delegate.get()->textFieldDidResignFirstResponder(this);
}

void KXTextFieldRefuseFirstResponder::postRefuseMesageToDelegate()
{
    if (m_delegate.get())
        m_delegate.get()->textFieldDidRefuseFirstResponder(this);
}

void KXTextFieldRefuseFirstResponder::postResignMessageToDelegate()
{
    if (m_delegate.get())
        m_delegate.get()->textFieldWillResignFirstResponder(this);
}

void KXTextFieldRefuseFirstResponder::postToLastMessageToDelegate()
{
    if (m_delegate.get())
        m_delegate.get()->textFieldDidPassToLastResponder(this);
}

void KXTextFieldRefuseFirstResponder::postFocusMessageToDelegate()
{
    if (m_delegate.get())
        m_delegate.get()->textFieldDidBecomeFirstResponder(this);
}
