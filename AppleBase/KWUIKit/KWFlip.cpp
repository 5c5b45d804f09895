#include "KWFlip.h"

#include <QLineF>
#include <QtMath>

void KWFlip::gradientLine(const QRectF &box, qreal upDegrees, QPointF *start, QPointF *end)
{
    const qreal radians = qDegreesToRadians(angle(upDegrees));
    const QPointF direction(qCos(radians), qSin(radians));
    // Half the extent of the box along the direction, so both ends touch the box's corners.
    const qreal half = (qAbs(direction.x()) * box.width() + qAbs(direction.y()) * box.height()) / 2;
    const QPointF centre = box.center();
    *start = centre - direction * half;
    *end = centre + direction * half;
}
