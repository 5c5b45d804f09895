/*
 * Checks rounded rectangles and tangent arcs by geometry, not by comparing path elements one by
 * one. Most tests build a path, then measure how far chosen points lie from its flattened outline:
 * a point on the outline gives about 0, a cut-off corner gives more. The y axis points down as in
 * Qt, so the bottom edge is at maxY. Tolerances are tight for straight parts and end points, and
 * looser along arcs, where curves are approximated by short lines.
 */
#include "QuorvaTest.h"

#include "KWBezierPath.h"

#include <QLineF>

#include <cmath>
#include <limits>

namespace {

// The shortest distance from `point` to the drawn outline (curves flattened finely).
qreal distanceToOutline(const QPainterPath &path, const QPointF &point)
{
    // A path without segments leaves this maximum in place, so the "less than" checks fail instead
    // of passing by accident.
    qreal best = std::numeric_limits<qreal>::max();
    for (const QPolygonF &polygon : path.toSubpathPolygons()) {
        for (qsizetype i = 0; i + 1 < polygon.size(); ++i) {
            const QPointF a = polygon[i];
            const QPointF b = polygon[i + 1];
            const QPointF ab = b - a;
            const qreal lengthSquared = QPointF::dotProduct(ab, ab);
            // t is the position of the point's projection along the segment, 0 at a and 1 at b. A
            // segment of zero length takes t = 0, which avoids dividing by zero and measures to a.
            qreal t = lengthSquared > 0 ? QPointF::dotProduct(point - a, ab) / lengthSquared : 0;
            // Keeps the nearest point on the segment itself. For a = (0, 0), b = (10, 0) and point
            // (13, 4), t is 1.3 and becomes 1, so the distance is 5, measured from b, and not 4
            // from the endless line.
            t = std::clamp<qreal>(t, 0, 1);
            best = std::min(best, QLineF(point, a + ab * t).length());
        }
    }
    return best;
}

} // namespace

class KWBezierPathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void corners_data();
    void corners();
    void startsAtBottomMiddleAndReturnsThere();
    void zeroOrNegativeRadiusKeepsCornersSquare_data();
    void zeroOrNegativeRadiusKeepsCornersSquare();
    void tangentArcAtAnObtuseCorner();
    void tangentArcOnStraightLineIsALine();
};

// Each corner has its own bit: 1 is (minX, minY), 2 is (maxX, minY), 4 is (minX, maxY) and 8 is
// (maxX, maxY). Corners whose bit is clear must stay square.
void KWBezierPathTest::corners_data()
{
    QTest::addColumn<qint64>("mask");
    QTest::newRow("0: plain rectangle") << qint64(0);
    QTest::newRow("15: every corner") << qint64(15);
    QTest::newRow("4|1: both corners at minX") << qint64(4 | 1);
    QTest::newRow("2: (maxX, minY) only") << qint64(2);
    QTest::newRow("8: (maxX, maxY) only") << qint64(8);
}

void KWBezierPathTest::corners()
{
    QFETCH(qint64, mask);
    // The origin is away from zero, so maxX (210) differs from the width (200), and mixing the two
    // up would fail the checks.
    const QRectF rect(10, 20, 200, 100);
    const qreal r = 12;
    const QPainterPath path = KWBezierPath::bezierPathWithRoundedRect(rect, mask, float(r));

    // Rounded corners bulge inwards, so the outline never leaves the rectangle.
    QCOMPARE(path.boundingRect(), rect);

    // inwards holds the signs that lead from the corner into the rectangle; corner plus inwards
    // times r is the center of the rounding circle.
    struct Corner { qint64 bit; QPointF point; QPointF inwards; };
    const Corner all[] = {
        {1, rect.topLeft(), {1, 1}},
        {2, rect.topRight(), {-1, 1}},
        {4, rect.bottomLeft(), {1, -1}},
        {8, rect.bottomRight(), {-1, -1}},
    };
    for (const Corner &corner : all) {
        // With r = 12 a rounded corner lies about 4.97 from the outline, a square one 0.
        const qreal distance = distanceToOutline(path, corner.point);
        const QByteArray where = QByteArray::number(corner.bit);
        if (mask & corner.bit) {
            // The arc passes the corner at r(sqrt 2 - 1) and touches both edges r from it.
            QVERIFY2(std::abs(distance - r * (std::sqrt(2.0) - 1)) < 0.05, where);
            // For the top left corner these two points are (22, 20) and (10, 32).
            const QPointF alongX(corner.point.x() + corner.inwards.x() * r, corner.point.y());
            const QPointF alongY(corner.point.x(), corner.point.y() + corner.inwards.y() * r);
            QVERIFY2(distanceToOutline(path, alongX) < 1e-6, where);
            QVERIFY2(distanceToOutline(path, alongY) < 1e-6, where);
            // Half-way between the touch points, the arc lies on its circle.
            const QPointF center = corner.point + corner.inwards * r;
            // The diagonal step is divided by sqrt 2 so that its length is r. At the top left,
            // center (22, 32) gives a middle of about (13.51, 23.51).
            const QPointF middle = center - corner.inwards / std::sqrt(2.0) * r;
            QVERIFY2(distanceToOutline(path, middle) < 0.05, where);
        } else {
            QVERIFY2(distance < 1e-9, where);
        }
    }
}

void KWBezierPathTest::startsAtBottomMiddleAndReturnsThere()
{
    const QRectF rect(0, 0, 100, 40);
    const QPainterPath path = KWBezierPath::bezierPathWithRoundedRect(rect, 15, 8);
    QVERIFY(path.elementCount() > 5);
    const QPainterPath::Element first = path.elementAt(0);
    QVERIFY(first.isMoveTo());
    QCOMPARE(QPointF(first), QPointF(50, 40));
    QCOMPARE(path.currentPosition(), QPointF(50, 40));
    // A single subpath means the outline is drawn in one stroke, with no jump between corners.
    QCOMPARE(path.toSubpathPolygons().size(), 1);

    // The first corner visited is (minX, maxY): the outline goes left from the start.
    const QPainterPath::Element second = path.elementAt(1);
    QVERIFY(second.isLineTo());
    // The line ends one radius, 8, before the corner at x = 0, where the arc takes over.
    QCOMPARE(QPointF(second), QPointF(8, 40));
}

void KWBezierPathTest::zeroOrNegativeRadiusKeepsCornersSquare_data()
{
    QTest::addColumn<float>("radius");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negative") << -4.0f;
    // Comparisons with NaN are false, so a plain "radius <= 0" test would not catch this value.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN();
}

void KWBezierPathTest::zeroOrNegativeRadiusKeepsCornersSquare()
{
    QFETCH(float, radius);
    const QRectF rect(0, 0, 100, 40);
    // Mask 15 asks for all four corners, so only the radius can be what keeps them square.
    const QPainterPath path = KWBezierPath::bezierPathWithRoundedRect(rect, 15, radius);
    QCOMPARE(path.boundingRect(), rect);
    for (const QPointF &corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        QVERIFY(distanceToOutline(path, corner) < 1e-9);
}

void KWBezierPathTest::tangentArcAtAnObtuseCorner()
{
    // Legs meeting at 120 degrees: the circle touches each leg r / tan(60°) from the corner and
    // its center lies on the bisector, r / sin(60°) from the corner.
    const qreal r = 10;
    const QPointF corner(0, 0);
    // A unit vector at 60 degrees. The other leg leaves the corner towards (-1, 0), at 180
    // degrees, which makes the 120 degrees between them.
    const QPointF toEnd(std::cos(M_PI / 3), std::sin(M_PI / 3));
    QPainterPath path;
    path.moveTo(-50, 0);
    KWBezierPath::appendArcFromPoint(path, corner, corner + toEnd * 50, r);

    // About 5.77 for r = 10. The path must end at this distance along the second leg, not at the
    // point 50 away that only gives the direction.
    const qreal touch = r / std::tan(M_PI / 3);
    QVERIFY(QLineF(path.currentPosition(), corner + toEnd * touch).length() < 1e-9);
    QVERIFY(distanceToOutline(path, QPointF(-touch, 0)) < 1e-9);

    // The sum of two unit vectors points along the bisector of their angle. Here it is (-0.5,
    // 0.866), and the center comes out at about (-5.77, 10).
    const QPointF bisector = (QPointF(-1, 0) + toEnd) / QLineF(QPointF(), QPointF(-1, 0) + toEnd).length();
    const QPointF center = corner + bisector * (r / std::sin(M_PI / 3));
    const QPolygonF outline = path.toSubpathPolygons().first();
    for (const QPointF &point : outline) {
        if (point.x() > -touch + 1e-9)   // the points of the arc, past the straight part
            QVERIFY(std::abs(QLineF(center, point).length() - r) < 0.05);
    }
    // The arc passes about 11.55 - 10 = 1.55 from the corner; a path drawn through the corner
    // would give 0.
    QVERIFY(distanceToOutline(path, corner) > 0.5);
}

// Without a turn there is no corner to round, so the result is one line to the first point: a move
// and a line make two elements. The second point, (20, 0), is not reached.
void KWBezierPathTest::tangentArcOnStraightLineIsALine()
{
    QPainterPath path;
    path.moveTo(0, 0);
    KWBezierPath::appendArcFromPoint(path, QPointF(10, 0), QPointF(20, 0), 5);
    QCOMPARE(path.elementCount(), 2);
    QCOMPARE(path.currentPosition(), QPointF(10, 0));
}

QUORVA_TEST_MAIN(KWBezierPathTest)
#include "tst_KWBezierPath.moc"
