/*
 * Turns a day's counts and task snapshots into the labels, sizes and positions of a ring chart and
 * a bar chart, without drawing them. For the ring, ringPieces comes first: its labels have to be
 * measured before ringLabelPlaces can put them inside or outside the band. For the bars, hourScale
 * sets the top of the axis, which scaleLabel and barHeight divide, and timeFigures supplies values
 * in hours. The functions keep no state, and those that take a review accept null.
 */
#include "QVDailyStatistics.h"

#include "DailyReview.h"
#include "TaskReviewInfo.h"

#include <algorithm>
#include <cmath>

namespace QVDailyStatistics {

namespace {

float fractionalPart(float value)
{
    return value - std::trunc(value);
}

// No review and a review without snapshots both give an empty list. Entries may still be null, so
// callers check them.
QList<TaskReviewInfoPtr> snapshotsOf(const DailyReview *review)
{
    if (!review)
        return {};
    return review->tasksReviewInfo().value_or(QList<TaskReviewInfoPtr>());
}

} // namespace

QString percentLabel(float percent)
{
    // The limit lies just under 0.1 because 33.1 as a float is about 33.099998, whose fraction
    // would fail a test against 0.1.
    if (fractionalPart(percent) >= 0.0999f)
        return QString::asprintf("%0.1f", double(percent));
    return QString::asprintf("%0.0f", double(percent));
}

QList<RingLabelPlace> ringLabelPlaces(const QList<RingPiece> &pieces, const QPointF &centre, float outerRadius,
                                      float innerRadius, const QList<QSizeF> &textSizes)
{
    // Each segment loses 4 points to the white edge on either side of it.
    constexpr double edge = 4;
    constexpr double margin = 2;
    const double middleRadius = (double(outerRadius) + double(innerRadius)) / 2;
    QList<RingLabelPlace> places;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const RingPiece &piece = pieces[i];
        // value() gives a default size when there are fewer sizes than pieces, where indexing
        // would run past the end.
        const QSizeF size = textSizes.value(i);
        // A full ring runs from -90 to 270, whose middle, 90, is the bottom; its label is put at
        // the top instead.
        const double middle = piece.fullRing ? -90.0 : (double(piece.startAngle) + double(piece.endAngle)) / 2;
        const double radians = middle * M_PI / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        // The text's extent across the band (along the radius) and along it (the tangent).
        const double across = size.width() * std::abs(c) + size.height() * std::abs(s);
        const double along = size.width() * std::abs(s) + size.height() * std::abs(c);
        const double span = piece.fullRing ? 360.0 : double(piece.endAngle - piece.startAngle);
        // The chord of the segment on the middle circle: radius 80 and span 60 give 2 * 80 *
        // sin(30°) = 80. Past 180 degrees the chord would shrink again, so the diameter is used.
        const double room = span >= 180 ? middleRadius * 2 : 2 * middleRadius * std::sin(span * M_PI / 360.0);
        // With radii 100 and 60 the band leaves 40 - 8 = 32 points: a text 24 across needs 28 and
        // fits, one 30 across needs 34 and goes outside.
        const bool inside = across + 2 * margin <= double(outerRadius - innerRadius) - 2 * edge
                            && along + 2 * margin <= room - 2 * edge;
        QRectF rect(QPointF(), size);
        if (inside) {
            rect.moveCenter(pointOnCircle(centre, float(middleRadius), float(middle)));
        } else {
            // The centre of a w x h box lies min(w/2|cos|, h/2|sin|) from its edge in that direction.
            const double toEdge = std::min(std::abs(c) > 1e-6 ? size.width() / 2 / std::abs(c) : 1e9,
                                           std::abs(s) > 1e-6 ? size.height() / 2 / std::abs(s) : 1e9);
            double radius = double(outerRadius) + 6 + toEdge;
            rect.moveCenter(pointOnCircle(centre, float(radius), float(middle)));
            const auto overlaps = [&places](const QRectF &candidate) {
                for (const RingLabelPlace &placed : std::as_const(places))
                    if (!placed.inside && placed.rect.intersects(candidate))
                        return true;
                return false;
            };
            // Labels already placed stay put and the new one moves outward by 2 points at a time,
            // so the order of the pieces matters. After 200 steps it is kept even if it still
            // overlaps.
            for (int step = 0; step < 200 && overlaps(rect); ++step) {
                radius += 2;
                rect.moveCenter(pointOnCircle(centre, float(radius), float(middle)));
            }
        }
        places.append({rect, inside});
    }
    return places;
}

QList<RingPiece> ringPieces(qint64 completed, qint64 uncompleted, qint64 deferred)
{
    const qint64 total = completed + uncompleted + deferred;
    const auto full = [](Share share) {
        return QList<RingPiece>{RingPiece{share, true, -90, 270, QStringLiteral("100")}};
    };
    // A day without tasks is shown as a full completed ring, which also keeps a zero total out of
    // the division below.
    if (total <= 0 || completed == total)
        return full(Share::Completed);
    if (uncompleted == total)
        return full(Share::Uncompleted);
    if (deferred == total)
        return full(Share::Deferred);

    QList<RingPiece> pieces;
    float written = 0;   // the sum of the labels written so far, as they read back
    float start = -90;
    const auto segment = [&](Share share, qint64 count) {
        if (count <= 0)
            return;
        const float end = start + float(count) * 360.0f / float(total);
        if (end != start) {
            // Rounds upward by up to 0.05 and caps the sum of the labels at 100. Three equal
            // shares give 33.38 each: "33.4", "33.4", and then 100 - 66.8, so "33.2".
            float percent = (end - start) * 100.0f / 360.0f + 0.05f;
            if (percent + written > 100.0f)
                percent = 100.0f - written;
            const QString label = percentLabel(percent);
            written += label.toFloat();
            pieces.append(RingPiece{share, false, start, end, label});
        }
        start = end;
    };
    segment(Share::Completed, completed);
    segment(Share::Uncompleted, uncompleted);
    segment(Share::Deferred, deferred);
    return pieces;
}

float hourScaleForMinutes(qint64 minutes)
{
    const qint64 hours = qint64(std::ceil(double(std::max<qint64>(minutes, 0)) / 60.0));
    // Rounds up to a multiple of 12, with 12 as the least: 0 and 720 minutes give 12, 721 minutes
    // is 13 hours and gives 24.
    if (hours > 0 && hours % 12 == 0)
        return float(hours);
    return float(hours - hours % 12 + 12);
}

float hourScale(const DailyReview *review)
{
    qint64 estimated = 0;
    qint64 spent = 0;
    for (const TaskReviewInfoPtr &info : snapshotsOf(review)) {
        if (!info)
            continue;
        // Trashed and uncompleted tasks count here too. timeFigures adds up a part of the same
        // snapshots, so its totals fit under this scale.
        estimated += info->estimatedTime();
        spent += info->spentTime();
    }
    return hourScaleForMinutes(std::max(estimated, spent));
}

QString scaleLabel(float scale, int i)
{
    // Scales are multiples of 12, so sixths are whole: 24 gives steps of 4.
    return QString::asprintf("%0.0f", double(scale * float(i) / 6.0f));
}

TimeFigures timeFigures(const DailyReview *review)
{
    qint64 totalEstimated = 0;
    qint64 totalSpent = 0;
    qint64 maxEstimated = 0;
    qint64 maxSpent = 0;
    qint64 counted = 0;
    for (const TaskReviewInfoPtr &info : snapshotsOf(review)) {
        if (!info || info->trashed().isValid() || !info->completed().isValid())
            continue;
        // A task without times would pull the averages down, so it is not counted.
        if (info->estimatedTime() == 0 && info->spentTime() == 0)
            continue;
        ++counted;
        totalEstimated += info->estimatedTime();
        totalSpent += info->spentTime();
        // maxEstimated is the estimate of the task that took longest, not the largest estimate.
        // With 120 estimated and 30 spent against 60 and 90, the pair is 1 and 1.5 hours. On a tie
        // the first task stays.
        if (info->spentTime() > maxSpent) {
            maxSpent = info->spentTime();
            maxEstimated = info->estimatedTime();
        }
    }
    TimeFigures figures;
    figures.totalEstimated = float(totalEstimated) / 60.0f;
    figures.totalSpent = float(totalSpent) / 60.0f;
    figures.maxEstimated = float(maxEstimated) / 60.0f;
    figures.maxSpent = float(maxSpent) / 60.0f;
    if (counted > 0) {
        figures.averageEstimated = float(totalEstimated) / float(counted) / 60.0f;
        figures.averageSpent = float(totalSpent) / float(counted) / 60.0f;
    }
    return figures;
}

float barHeight(float hours, float scale)
{
    if (scale <= 0)
        return 1;
    // A full scale is 360 high, so 6 hours of 12 give 180. The minimum of 1 keeps an empty bar
    // visible.
    return std::max(hours / scale * 360.0f, 1.0f);
}

QString barLabel(float hours)
{
    if (fractionalPart(hours) > 0.1f)
        return QString::asprintf("%0.1f", double(hours));
    return QString::asprintf("%0.0f", double(hours));
}

QPointF pointOnCircle(const QPointF &centre, float radius, float angle)
{
    // Angles are in degrees. As y grows downward in Qt, -90 is the top and larger angles run
    // clockwise: centre (100, 100) and radius 50 give (100, 50).
    const double radians = double(angle) * M_PI / 180.0;
    return {centre.x() + radius * std::cos(radians), centre.y() + radius * std::sin(radians)};
}

} // namespace QVDailyStatistics
