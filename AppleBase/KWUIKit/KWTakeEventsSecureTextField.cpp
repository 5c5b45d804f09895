/*
 * Gives the click and focus reports of the base field a password-specific receiver; the base
 * class's event handlers call these overrides, which do not call the base versions.
 */
#include "KWTakeEventsSecureTextField.h"

KWTakeEventsSecureTextField::KWTakeEventsSecureTextField(QWidget *parent)
    : KWTakeEventsTextField(parent)
{
    setEchoMode(QLineEdit::Password);
}

void KWTakeEventsSecureTextField::reportClick()
{
    if (m_delegate.get())
        m_delegate.get()->takeEventsSecureTextFieldDidClick(this);
}

void KWTakeEventsSecureTextField::reportFocus()
{
    if (m_delegate.get())
        m_delegate.get()->takeEventsSecureTextFieldBecomeFirstResponder(this);
}
