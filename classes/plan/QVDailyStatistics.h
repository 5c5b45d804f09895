#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <memory>

class DailyReview;

// What the day's statistics picture shows, computed apart from its painting. Angles are in
// degrees on screen, y down: -90 points straight up and larger angles run clockwise. Lengths and
// percentages are 32-bit floats, as drawn; texts are written in the C locale.
namespace QVDailyStatistics {

enum class Share { Completed, Uncompleted, Deferred };

// One piece of the ring: a segment from startAngle to endAngle, or the full ring, with the
// percentage written on it.
struct RingPiece
{
    Share share = Share::Completed;
    bool fullRing = false;
    float startAngle = -90;
    float endAngle = 270;
    QString label;

    bool operator==(const RingPiece &) const = default;
};

// The ring for the task counts: the full ring in one colour when one share holds every task (an
// empty day shows a full completed ring), else a segment per non-empty share from -90 clockwise
// in the order completed, uncompleted, deferred. The labels are each segment's share of the
// circle plus 0.05, capped so that the numbers read back from the written labels sum to at most
// 100.
QList<RingPiece> ringPieces(qint64 completed, qint64 uncompleted, qint64 deferred);

// A percentage as written on the ring: one decimal when its fractional part is at least 0.0999,
// none otherwise.
QString percentLabel(float percent);

// Where the ring's texts stand, for the ring's centre and radii and each piece's text size (in
// the order of `pieces`). A text stands at its piece's middle angle and middle radius when it fits
// there between the white edges that part the segments; a text that does not (a thin segment)
// stands just outside the ring at the same angle, pushed further out past the texts placed before
// it. `inside` says which.
struct RingLabelPlace
{
    QRectF rect;
    bool inside = true;
};
QList<RingLabelPlace> ringLabelPlaces(const QList<RingPiece> &pieces, const QPointF &centre, float outerRadius,
                                      float innerRadius, const QList<QSizeF> &textSizes);

// The top of the hour scale: the larger of the day's estimated and spent minutes (every snapshot,
// trashed and open ones too) in whole hours rounded up, raised to a multiple of 12, at least 12.
float hourScale(const DailyReview *review);
float hourScaleForMinutes(qint64 minutes);
// The grid's scale label i (0 to 6): scale x i / 6 without decimals.
QString scaleLabel(float scale, int i);

// The bar pairs, in hours, over the completed snapshots that are not trashed and carry an
// estimated or spent time: the totals, the one with the largest spent time (the first on a tie;
// none when nobody spent anything), and the averages.
struct TimeFigures
{
    float totalEstimated = 0;
    float totalSpent = 0;
    float maxEstimated = 0;
    float maxSpent = 0;
    float averageEstimated = 0;
    float averageSpent = 0;

    bool operator==(const TimeFigures &) const = default;
};
TimeFigures timeFigures(const DailyReview *review);

// A bar's height on a 360-point scale of `scale` hours, at least 1 point.
float barHeight(float hours, float scale);
// A bar's label: one decimal when the fractional part exceeds 0.1, none otherwise.
QString barLabel(float hours);

// The point at `angle` and `radius` around `centre`.
QPointF pointOnCircle(const QPointF &centre, float radius, float angle);

} // namespace QVDailyStatistics
