/*
 * Paints a text field in three layers: a rounded fill, the base class's text, then a border on
 * top. Fill and border colours are chosen at paint time by whether the field is first responder.
 * The cell's offsets reach the line edit as text margins through updateTextRect.
 */
#include "QVTextField.h"

#include "KWColor.h"

#include <QPainter>
#include <QPainterPath>

QVTextField::QVTextField(QWidget *parent)
    : KWFirstResponderTextField(parent)
{
    m_cell.setTextOffset(2);
    m_cell.setTextTailBlankWidth(2);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setReadOnly(false);
    QPalette palette = this->palette();
    // The base class paints after the fill, so its own background has to be transparent or it
    // would cover the fill.
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    m_borderColor = KWColorBlackWithAlpha(0.3f);
    m_borderhighlightColor = KWColorBlackWithAlpha(0.3f);
    setBackgroundColor(KWColorWhiteWithAlpha(0.2f));
    m_selectedBackgroundColor = KWColorWhite();
    updateTextRect();
}

void QVTextField::updateTextRect()
{
    const QRectF text = m_cell.adjustedFrameToVerticallyCenterText(QRectF(rect()), font());
    // The line edit centres its line itself; the cell gives the free space at both ends.
    setTextMargins(qRound(text.left()), 0, qRound(width() - text.right()), 0);
}

void QVTextField::setBordered(bool flag)
{
    m_diBordered = flag;
    update();
}

void QVTextField::setBackgroundColor(const QColor &color)
{
    m_diBackgroundColor = color;
    update();
}

QColor QVTextField::currentFillColor() const
{
    return isFirstResponder() ? m_selectedBackgroundColor : m_diBackgroundColor;
}

QColor QVTextField::currentBorderColor() const
{
    return isFirstResponder() ? m_borderhighlightColor : m_borderColor;
}

void QVTextField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class paints: a widget can have one
        // active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_borderRadius, m_borderRadius);
        painter.setClipPath(clip);
        // Without a valid background colour no fill is drawn, whether or not the field is being
        // edited.
        if (m_diBackgroundColor.isValid())
            painter.fillRect(rect(), currentFillColor());
    }
    KWFirstResponderTextField::paintEvent(event);
    if (m_diBordered) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(currentBorderColor(), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole border
        // inside: at width 100 the path runs from 0.5 to 99.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_borderRadius, m_borderRadius);
    }
}
