#pragma once

#include "KWDelegatePointer.h"
#include <QLabel>

class KXWrapTextField;

class KXWrapTextFieldDelegate
{
public:
    virtual ~KXWrapTextFieldDelegate() = default;
    // A right button press on the field. Answers whether the delegate took it; the default does
    // not, and the press then gets the label's own handling.
    virtual bool rightMouseDown(KXWrapTextField *field, QMouseEvent *event)
    {
        Q_UNUSED(field);
        Q_UNUSED(event);
        return false;
    }
};

// A text label whose preferred height fits its text wrapped at its present width.
class KXWrapTextField : public QLabel
{
    Q_OBJECT
public:
    explicit KXWrapTextField(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The preferred size: for a wrapping label the present width and the height the text needs.
    QSize intrinsicContentSize() const { return sizeHint(); }

    KXWrapTextFieldDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KXWrapTextFieldDelegate *delegate) { m_delegate.set(delegate); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    KWDelegatePointer<KXWrapTextFieldDelegate> m_delegate;
};
