/*
 * Paints a background under the standard button drawing: three-part images when they are on,
 * otherwise a rounded colour fill and border. drawWithFrame runs the background first and the base
 * class's image and title after it, so those land on top. Either kind of background takes its
 * normal or selected variant from isSelected, which reads the highlight, type and state held by
 * the cell, so these must be set before drawing.
 */
#include "KWBackgroundButtonCell.h"

#include <QPainter>
#include <QPainterPath>

void KWBackgroundButtonCell::setThreePartBackgroundImages(const QString &leftCap, const QString &centerFill,
                                                          const QString &rightCap)
{
    m_images.setNormal(leftCap, centerFill, rightCap);
}

void KWBackgroundButtonCell::setHighlightedThreePartBackgroundImages(const QString &leftCap, const QString &centerFill,
                                                                     const QString &rightCap)
{
    m_images.setSelected(leftCap, centerFill, rightCap);
}

bool KWBackgroundButtonCell::isSelected() const
{
    return isHighlighted() || (buttonType() == SwitchButton && state() == 1);
}

void KWBackgroundButtonCell::drawBackground(QPainter &painter, const QRectF &frame)
{
    const bool selected = isSelected();
    if (m_images.isOn()) {
        m_images.draw(painter, frame, selected);
        return;
    }
    // The fill colours alone decide this: with neither valid, the border is skipped too and the
    // painter's clip stays as it was.
    if (!m_backgroundColor.isValid() && !m_selectedBackgroundColor.isValid())
        return;
    const QColor border = selected ? m_selectedBorderColor : m_borderColor;
    const QColor fill = selected ? m_selectedBackgroundColor : m_backgroundColor;
    QPainterPath clip;
    clip.addRoundedRect(frame, m_cornerRadius, m_cornerRadius);
    painter.setClipPath(clip);   // replaces the clip, as the standard drawing expects
    if (fill.isValid())
        painter.fillPath(clip, fill);
    if (border.isValid()) {
        painter.save();
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-unit inset keeps the 1-wide pen inside the clip: for a frame from 0 to 20 the
        // line runs at 0.5 and 19.5 and covers 0 to 1 and 19 to 20.
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
        painter.restore();
    }
}

void KWBackgroundButtonCell::drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView)
{
    drawBackground(painter, frame);
    KWButtonCell::drawWithFrame(painter, frame, controlView);
}
