#include "KWTakeEventsSecureTextField.h"

KWTakeEventsSecureTextField::KWTakeEventsSecureTextField(QWidget *parent)
    : KWTakeEventsTextField(parent)
{
    setEchoMode(QLineEdit::Password);
}

void KWTakeEventsSecureTextField::reportClick()
{
    if (m_delegate)
        m_delegate->takeEventsSecureTextFieldDidClick(this);
}

void KWTakeEventsSecureTextField::reportFocus()
{
    if (m_delegate)
        m_delegate->takeEventsSecureTextFieldBecomeFirstResponder(this);
}
