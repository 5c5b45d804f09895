#pragma once

#include "KWDelegatePointer.h"
#include "QVFocusEvents.h"

#include <QLineEdit>

class KXTextFieldRefuseFirstResponder;

// Hears a field that never edits. Every operation is optional.
class KXTextFieldRefuseFirstResponderDelegate
{
public:
    virtual ~KXTextFieldRefuseFirstResponderDelegate() = default;
    virtual void textFieldDidBecomeFirstResponder(KXTextFieldRefuseFirstResponder *field) { Q_UNUSED(field); }
    // A click or Return: the owner opens its picker.
    virtual void textFieldDidRefuseFirstResponder(KXTextFieldRefuseFirstResponder *field) { Q_UNUSED(field); }
    // Tab: the owner moves the focus on.
    virtual void textFieldWillResignFirstResponder(KXTextFieldRefuseFirstResponder *field) { Q_UNUSED(field); }
    // Shift-Tab: the owner moves the focus back.
    virtual void textFieldDidPassToLastResponder(KXTextFieldRefuseFirstResponder *field) { Q_UNUSED(field); }
    virtual void textFieldDidResignFirstResponder(KXTextFieldRefuseFirstResponder *field) { Q_UNUSED(field); }
};

// A field that shows a value but never edits it and never shows a caret: clicks and Return are
// handed to the delegate (which opens a picker), Tab and Shift-Tab too (the field does not move
// the focus itself). Other keys get a read-only line edit's handling.
class KXTextFieldRefuseFirstResponder : public QLineEdit
{
    Q_OBJECT
public:
    explicit KXTextFieldRefuseFirstResponder(QWidget *parent = nullptr);

    KXTextFieldRefuseFirstResponderDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KXTextFieldRefuseFirstResponderDelegate *delegate) { m_delegate.set(delegate); }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    void postRefuseMesageToDelegate();
    void postResignMessageToDelegate();
    void postToLastMessageToDelegate();
    void postFocusMessageToDelegate();

private:
    KWDelegatePointer<KXTextFieldRefuseFirstResponderDelegate> m_delegate;
    QVFocusTracker m_focus;
};
