#pragma once

#include "KWDelegatePointer.h"
#include <QLineEdit>
#include <QString>

class KWFirstResponderTextField;

// Told when a KWFirstResponderTextField starts and stops being edited. Both optional.
class KWFirstResponderTextFieldDelegate
{
public:
    virtual ~KWFirstResponderTextFieldDelegate() = default;
    virtual void frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *field) { Q_UNUSED(field); }
    virtual void frTextFieldDidResignFirstResponder(KWFirstResponderTextField *field) { Q_UNUSED(field); }
};

// A single-line field with its own placeholder, paler while the field is being edited, and focus
// messages to its delegate.
class KWFirstResponderTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit KWFirstResponderTextField(QWidget *parent = nullptr);

    QString fieldPlaceholderString() const { return m_fieldPlaceholderString; }
    void setFieldPlaceholderString(const QString &text);

    // Whether the field is being edited (holds the keyboard focus of its window).
    bool isFirstResponder() const { return m_isFirstResponder; }

    KWFirstResponderTextFieldDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KWFirstResponderTextFieldDelegate *delegate) { m_delegate.set(delegate); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // The rectangle the placeholder is drawn in.
    QRect placeholderRect() const;

private:
    QString m_fieldPlaceholderString;
    bool m_isFirstResponder = false;
    KWDelegatePointer<KWFirstResponderTextFieldDelegate> m_delegate;
};
