/*
 * Declares a password variant of the click-reporting text field with a delegate interface of its
 * own. The base class detects clicks and focus and calls the two report methods, overridden here
 * to pass the secure field itself. A delegate set through the inherited setFieldDelegate() gets
 * neither report.
 */
#pragma once

#include "KWDelegatePointer.h"
#include "KWTakeEventsTextField.h"

class KWTakeEventsSecureTextField;

class KWTakeEventsSecureTextFieldDelegate
{
public:
    virtual ~KWTakeEventsSecureTextFieldDelegate() = default;
    virtual void takeEventsSecureTextFieldDidClick(KWTakeEventsSecureTextField *field) { Q_UNUSED(field); }
    virtual void takeEventsSecureTextFieldBecomeFirstResponder(KWTakeEventsSecureTextField *field) { Q_UNUSED(field); }
};

// The same for a password: the text is never shown.
class KWTakeEventsSecureTextField : public KWTakeEventsTextField
{
    Q_OBJECT
public:
    explicit KWTakeEventsSecureTextField(QWidget *parent = nullptr);

    KWTakeEventsSecureTextFieldDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KWTakeEventsSecureTextFieldDelegate *delegate) { m_delegate.set(delegate); }

protected:
    void reportClick() override;
    void reportFocus() override;

private:
    KWDelegatePointer<KWTakeEventsSecureTextFieldDelegate> m_delegate;
};
