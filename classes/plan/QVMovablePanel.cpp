/*
 * Drags the panel by a left press: the window system is asked to take over the move, and where it
 * declines, the move events shift the panel by the offset kept from the press.
 */
#include "QVMovablePanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

void QVMovablePanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return KWPanel::mousePressEvent(event);
    m_dragOffset = event->globalPosition().toPoint() - pos();
    // The system now moves the window; (-1, -1) stops mouseMoveEvent from moving it as well.
    if (windowHandle() && windowHandle()->startSystemMove())
        m_dragOffset = QPoint(-1, -1);
    event->accept();
}

void QVMovablePanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragOffset == QPoint(-1, -1))
        return KWPanel::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void QVMovablePanel::paintBorder(QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor::fromRgbF(0, 0, 0, 0.16f));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel line within the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius(), cornerRadius());
    painter.restore();
}
