/*
 * Paints the background of one trigger row and turns left clicks into signals that carry the row
 * number. The setters only store a flag and ask for a repaint; paintEvent then combines the flags,
 * with editing taking precedence over the selection colour.
 */
#include "QVGuideRowView.h"

#include "KWColor.h"

#include <QMouseEvent>
#include <QPainter>

QVGuideRowView::QVGuideRowView(int row, QWidget *parent)
    : QWidget(parent)
    , m_row(row)
    , m_rowColor(KWColorFromRGB(row % 2 ? 0xF3F6FA : 0xFFFFFF))
    , m_selectedColor(KWColorFromRGB(0x4E9BD5))
{
    setObjectName(QStringLiteral("guideRow%1").arg(row));
}

void QVGuideRowView::setDrawSelectionBackground(bool draw)
{
    m_drawSelectionBackground = draw;
    update();
}

void QVGuideRowView::setInEditing(bool editing)
{
    m_inEditing = editing;
    update();
}

void QVGuideRowView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void QVGuideRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), m_rowColor);
    painter.fillRect(QRect(30, 0, 1, h), KWColorFromRGB(0xD8D8D8));
    if (m_selected) {
        if (m_inEditing) {
            painter.fillRect(rect(), m_rowColor);
        } else if (m_drawSelectionBackground) {
            painter.fillRect(rect(), m_selectedColor);
            painter.setPen(KWColorFromRGB(0x3989C3));
            // The half-pixel offsets centre the lines on pixels: at a height of 26 they lie at 0.5
            // and 25.5, the first and last pixel rows.
            painter.drawLine(QPointF(0.5, 0.5), QPointF(w - 1, 0.5));
            painter.drawLine(QPointF(0.5, h - 0.5), QPointF(w - 1, h - 0.5));
        }
    }
    // Drawn last so that the divider shows in every state; the alpha is 20, rounded from 20.4.
    painter.setPen(QColor(0, 0, 0, qRound(0.08 * 255)));
    painter.drawLine(QPointF(30.5, 0), QPointF(30.5, h));
}

void QVGuideRowView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed(m_row);
    QWidget::mousePressEvent(event);
}

void QVGuideRowView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked(m_row);
    // The base handler calls mousePressEvent, so doubleClicked is followed by another pressed.
    QWidget::mouseDoubleClickEvent(event);
}
