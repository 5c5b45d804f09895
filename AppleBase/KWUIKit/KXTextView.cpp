/*
 * Paints a rounded fill under the text and a rounded border and placeholder over it, in colours
 * chosen by the focus, and tells the delegate of the focus changes that m_focus accepts.
 */
#include "KXTextView.h"

#include "KWColor.h"
#include "QVFocusEvents.h"

#include <QPainter>

KXTextView::KXTextView(QWidget *parent)
    : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    // With the automatic fill off, the parent shows through the half-transparent background and
    // outside the rounded corners.
    viewport()->setAutoFillBackground(false);
    m_placeholder.color = KWColorGray();
    m_borderColor = KWColorBlackWithAlpha(0.15f);
    m_highlightBorderColor = KWColorFromRGB(0x5CA8DF);
    m_backgroundColor = KWColorWhiteWithAlpha(0.5f);
    m_highlightBackgroundColor = KWColorWhite();
}

void KXTextView::paintEvent(QPaintEvent *event)
{
    const bool focused = isFirstResponder();
    // The half-pixel inset puts the 1-wide pen on pixel centres: a viewport 100 wide gets edges at
    // 0.5 and 99.5, so the line is not cut off.
    const QRectF shape(0.5, 0.5, viewport()->width() - 1, viewport()->height() - 1);
    {
        // Scoped so that this painter ends before the base class opens its own on the same
        // viewport.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(focused ? m_highlightBackgroundColor : m_backgroundColor);
        painter.drawRoundedRect(shape, m_cornerRadius, m_cornerRadius);
    }
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focused ? m_highlightBorderColor : m_borderColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, m_cornerRadius, m_cornerRadius);
    if (showsPlaceholder())
        m_placeholder.draw(painter, font());
}

void KXTextView::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    viewport()->update();
    if (m_focus.gained(event) && m_responderDelegate.get())
        m_responderDelegate.get()->textViewDidBecomeFirstResponder(this);
}

void KXTextView::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    viewport()->update();
    if (m_focus.lost(event) && m_responderDelegate.get())
        m_responderDelegate.get()->textViewDidResignFirstResponder(this);
}
