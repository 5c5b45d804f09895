/*
 * A line edit that paints its own placeholder and tells a delegate when it gains or loses focus.
 * The focus handlers maintain m_isFirstResponder and ask for a repaint, and paintEvent reads the
 * flag to choose the placeholder's look.
 */
#include "KWFirstResponderTextField.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVFocusEvents.h"
#include "QVTextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

KWFirstResponderTextField::KWFirstResponderTextField(QWidget *parent)
    : QLineEdit(parent)
{
}

void KWFirstResponderTextField::setFieldPlaceholderString(const QString &text)
{
    m_fieldPlaceholderString = text;
    update();
}

QRect KWFirstResponderTextField::placeholderRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect rect = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    rect = rect.marginsRemoved(textMargins());
    return rect.adjusted(2, 0, -2, 0);   // the line edit's own horizontal margin
}

void KWFirstResponderTextField::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the placeholder lies over the field's background.
    QLineEdit::paintEvent(event);
    if (m_fieldPlaceholderString.isEmpty() || !text().isEmpty())
        return;
    KWTextAttributes attributes;
    attributes.font = KWFont::systemFontOfSize(12);
    if (m_isFirstResponder) {
        attributes.foregroundColor = KWColorFromRGB(0xCDCDCD);
    } else {
        attributes.foregroundColor = KWColorFromRGB(0x999999);
        attributes.shadow = KWShadow{KWColorWhiteWithAlpha(0.8f), QPointF(0, -1)};
    }
    const QRect rect = placeholderRect();
    const qreal height = attributes.size(m_fieldPlaceholderString).height();
    QPainter painter(this);
    painter.setClipRect(rect);
    // Centred vertically by its measured height: in a rectangle at y 3 and 20 high, text 14 high
    // starts at 6.
    QVDrawTextAt(painter, attributes, QPointF(rect.x(), rect.y() + (rect.height() - height) / 2), m_fieldPlaceholderString);
}

void KWFirstResponderTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Skipped only when the field already counts as first responder; a window focus change that
    // brings its first focus is still reported.
    if (QVIsWindowFocusChange(event) && m_isFirstResponder)
        return;
    m_isFirstResponder = true;
    update();
    if (m_delegate.get())
        m_delegate.get()->frTextFieldDidBecomeFirstResponder(this);
}

void KWFirstResponderTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The flag stays set here, so when the window gets focus back focusInEvent returns early and
    // the delegate hears of neither change.
    if (QVIsWindowFocusChange(event))
        return;
    m_isFirstResponder = false;
    update();
    if (m_delegate.get())
        m_delegate.get()->frTextFieldDidResignFirstResponder(this);
}
