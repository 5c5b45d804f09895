#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// Rectangle outlines with selectable rounded corners.
class KWBezierPath
{
public:
    // Corner bits by coordinates; on screen (y downwards) they are top-left, top-right,
    // bottom-left and bottom-right.
    enum Corner : qint64 {
        MinXMinY = 1,
        MaxXMinY = 2,
        MinXMaxY = 4,
        MaxXMaxY = 8,
    };

    // The outline of `rect` with the corners named in `corners` rounded by `radius` and the
    // others square. It starts at the middle of the edge y = maxY, runs through the corners
    // (minX, maxY), (minX, minY), (maxX, minY), (maxX, maxY) and lines back to the start without
    // closing the subpath. A radius of 0 or less (or not a number) leaves every corner square.
    static QPainterPath bezierPathWithRoundedRect(const QRectF &rect, qint64 corners, float radius);

    // Appends to `path` the tangent arc of the PostScript arct operator: from the current point,
    // a line to where the circle of `radius` touches the line current point → `corner`, then the
    // arc to where it touches the line `corner` → `end`. When the three points lie on one line
    // or the radius is 0, it appends a line to `corner` instead.
    static void appendArcFromPoint(QPainterPath &path, const QPointF &corner, const QPointF &end, qreal radius);
};
