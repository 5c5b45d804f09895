#pragma once

#include "KWDelegatePointer.h"
#include <QTextEdit>
#include <QTextFormat>

class KWClickableTextView;

class KWClickableTextViewDelegate
{
public:
    virtual ~KWClickableTextViewDelegate() = default;
    // A click on text marked clickable.
    virtual void clickableTextViewClicked(KWClickableTextView *view) { Q_UNUSED(view); }
    // A right button press. Answers whether the delegate took it; the default does not.
    virtual bool rightMouseDown(KWClickableTextView *view, QMouseEvent *event)
    {
        Q_UNUSED(view);
        Q_UNUSED(event);
        return false;
    }
};

// A text view whose text marked with the "ClickableFlag" property reports clicks, and whose right
// clicks go to the delegate only.
class KWClickableTextView : public QTextEdit
{
    Q_OBJECT
public:
    // The character format property that marks clickable text (any true value).
    static constexpr int ClickableFlag = QTextFormat::UserProperty + 0x436C;

    explicit KWClickableTextView(QWidget *parent = nullptr);

    KWClickableTextViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KWClickableTextViewDelegate *delegate) { m_delegate.set(delegate); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    KWDelegatePointer<KWClickableTextViewDelegate> m_delegate;
};
