#include "KWBezierPath.h"


#include <algorithm>
#include <cmath>

namespace {

QPointF unit(const QPointF &vector)
{
    const qreal length = std::hypot(vector.x(), vector.y());
    return length > 0 ? vector / length : QPointF();
}

// Appends the circular arc around `center` from the current point (on the circle) to `end` (on
// the circle), the shorter way round, as cubic segments of at most a quarter turn each. The end
// point is placed exactly, so lines drawn on from it meet the edges without a gap.
void appendCircularArc(QPainterPath &path, const QPointF &center, qreal radius, const QPointF &end)
{
    const QPointF start = path.currentPosition();
    const qreal first = std::atan2(start.y() - center.y(), start.x() - center.x());
    qreal sweep = std::atan2(end.y() - center.y(), end.x() - center.x()) - first;
    if (sweep > M_PI)
        sweep -= 2 * M_PI;
    else if (sweep < -M_PI)
        sweep += 2 * M_PI;

    const int segments = std::max(1, int(std::ceil(std::abs(sweep) / (M_PI / 2) - 1e-9)));
    const qreal step = sweep / segments;
    const qreal handle = radius * 4.0 / 3.0 * std::tan(step / 4);
    const auto pointAt = [&](qreal angle) {
        return center + QPointF(std::cos(angle), std::sin(angle)) * radius;
    };
    const auto tangentAt = [](qreal angle) { return QPointF(-std::sin(angle), std::cos(angle)); };

    QPointF from = start;
    for (int i = 0; i < segments; ++i) {
        const qreal a = first + step * i;
        const qreal b = a + step;
        const QPointF to = i + 1 == segments ? end : pointAt(b);
        path.cubicTo(from + tangentAt(a) * handle, to - tangentAt(b) * handle, to);
        from = to;
    }
}

} // namespace

void KWBezierPath::appendArcFromPoint(QPainterPath &path, const QPointF &corner, const QPointF &end, qreal radius)
{
    const QPointF start = path.currentPosition();
    const QPointF toStart = unit(start - corner);
    const QPointF toEnd = unit(end - corner);
    const qreal cosine = QPointF::dotProduct(toStart, toEnd);
    // Parallel (or degenerate) legs have no tangent circle: the corner stays sharp.
    if (!(radius > 0) || toStart.isNull() || toEnd.isNull() || std::abs(cosine) > 1.0 - 1e-12) {
        path.lineTo(corner);
        return;
    }

    const qreal halfAngle = std::acos(cosine) / 2;    // half the angle between the two legs
    const qreal tangentDistance = radius / std::tan(halfAngle);
    const QPointF firstTouch = corner + toStart * tangentDistance;
    const QPointF lastTouch = corner + toEnd * tangentDistance;
    const QPointF center = corner + unit(toStart + toEnd) * (radius / std::sin(halfAngle));

    path.lineTo(firstTouch);
    appendCircularArc(path, center, radius, lastTouch);
}

QPainterPath KWBezierPath::bezierPathWithRoundedRect(const QRectF &rect, qint64 corners, float radius)
{
    const qreal r = std::isfinite(radius) && radius > 0 ? qreal(radius) : 0.0;
    const qreal minX = rect.left();
    const qreal minY = rect.top();
    const qreal maxX = rect.left() + rect.width();
    const qreal maxY = rect.top() + rect.height();

    QPainterPath path;
    const QPointF start(minX + rect.width() / 2, maxY);
    path.moveTo(start);

    // One corner: with its bit, a line to where the rounding begins and the tangent arc through
    // the corner towards `end`; without it, a line into the corner.
    const auto corner = [&](qint64 bit, const QPointF &point, const QPointF &lineTo, const QPointF &end) {
        if ((corners & bit) && r > 0) {
            path.lineTo(lineTo);
            appendArcFromPoint(path, point, end, r);
        } else {
            path.lineTo(point);
        }
    };
    corner(MinXMaxY, {minX, maxY}, {minX + r, maxY}, {minX, maxY - r});
    corner(MinXMinY, {minX, minY}, {minX, minY + r}, {minX + r, minY});
    corner(MaxXMinY, {maxX, minY}, {maxX - r, minY}, {maxX, minY + r});
    corner(MaxXMaxY, {maxX, maxY}, {maxX, maxY - r}, {maxX - r, maxY});
    path.lineTo(start);
    return path;
}
