#pragma once

#include <QPointF>
#include <QRectF>
#include <QtGlobal>

// The one place where the design's y axis (pointing up) meets Qt's (pointing down). Offsets,
// shadows and gradient angles are written in the design's terms (a shadow offset of (0, -1) lies
// one point below the text, a gradient of 90 degrees runs from bottom to top) and turned into
// Qt's terms here, once; no other code negates a y or an angle.
class KWFlip
{
public:
    KWFlip() = delete;

    // An offset with y up, as Qt's offset with y down: (x, -y).
    static QPointF offset(const QPointF &upOffset) { return {upOffset.x(), -upOffset.y()}; }
    // An angle in degrees, counter-clockwise from the x axis with y up, as the same direction
    // measured with y down (clockwise on screen): -degrees.
    static qreal angle(qreal upDegrees) { return -upDegrees; }
    // A rectangle given with its origin at the lower left of a box `height` tall, as the same
    // rectangle with its origin at the upper left.
    static QRectF rect(const QRectF &upRect, qreal height)
    {
        return {upRect.x(), height - upRect.y() - upRect.height(), upRect.width(), upRect.height()};
    }
    // The line from the start to the end point of a gradient of `upDegrees` across `box`, in Qt's
    // coordinates: through the centre, reaching the box's edges.
    static void gradientLine(const QRectF &box, qreal upDegrees, QPointF *start, QPointF *end);
};
