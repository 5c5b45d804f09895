/*
 * Draws a dotted line as a widget of its own. The factories build on one another: the plain
 * horizontal one creates and places the line, and the others then set its colour or direction.
 */
#include "QVDashLine.h"

#include "KWColor.h"

#include <QPainter>

QVDashLine::QVDashLine(QWidget *parent)
    : QWidget(parent)
{
}

QVDashLine *QVDashLine::horizonLineWithFrame(const QRect &frame, QWidget *parent)
{
    auto *line = new QVDashLine(parent);
    line->setGeometry(frame);
    return line;
}

QVDashLine *QVDashLine::horizonLineWithFrame(const QRect &frame, const QColor &color, QWidget *parent)
{
    QVDashLine *line = horizonLineWithFrame(frame, parent);
    line->setColor(color);
    return line;
}

QVDashLine *QVDashLine::verticalLineWithFrame(const QRect &frame, QWidget *parent)
{
    QVDashLine *line = horizonLineWithFrame(frame, parent);
    line->setIsHorizontal(false);
    return line;
}

void QVDashLine::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QPen pen(m_color.isValid() ? m_color : KWColor::colorFromRGB(0xA8B1BB), 1);
    // Dash lengths count in pen widths, here 1. Flat caps are needed because square ones would
    // lengthen each dash by half a width at both ends and close the gaps.
    pen.setDashPattern({1, 1});
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Along the pixel row (or column) at 0, centred on it.
    if (m_horizontal)
        painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    else
        painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
}
