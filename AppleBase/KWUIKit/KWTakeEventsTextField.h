#pragma once

#include "KWDelegatePointer.h"
#include "QVFocusEvents.h"

#include <QLineEdit>

class KWTakeEventsTextField;

class KWTakeEventsTextFieldDelegate
{
public:
    virtual ~KWTakeEventsTextFieldDelegate() = default;
    virtual void takeEventsTextFieldDidClick(KWTakeEventsTextField *field) { Q_UNUSED(field); }
    virtual void takeEventsTextFieldBecomeFirstResponder(KWTakeEventsTextField *field) { Q_UNUSED(field); }
};

// A field that edits normally but hands its mouse presses to its delegate instead of placing the
// caret, and reports taking the focus (before the focus takes effect).
class KWTakeEventsTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit KWTakeEventsTextField(QWidget *parent = nullptr);

    KWTakeEventsTextFieldDelegate *fieldDelegate() const { return m_fieldDelegate.get(); }
    void setFieldDelegate(KWTakeEventsTextFieldDelegate *delegate) { m_fieldDelegate.set(delegate); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    virtual void reportClick();
    virtual void reportFocus();

private:
    KWDelegatePointer<KWTakeEventsTextFieldDelegate> m_fieldDelegate;
    QVFocusTracker m_focus;
};
