/*
 * Works out and paints one row's share of a section's card. The corner bits alone decide whether
 * the row is the top, middle, bottom or whole of the card, and the fill and selection rectangles
 * are both derived from borderFrame. drawBackground lays down the fill, light line, border and
 * bottom shadow in that order. drawSelection is a separate call that belongs after it, since the
 * opaque fill would hide the tint.
 */
#include "QVTaskRowView.h"

#include "KWColor.h"

#include <QPainter>

QPainterPath QVRoundedRectPath(const QRectF &rect, qint64 corners, double radius)
{
    QPainterPath path;
    // The radius is held to half the shorter side so that neighbouring arcs cannot overlap: a 10
    // by 4 rectangle asked for 3 gets 2. A negative radius becomes 0, which leaves the corners
    // square.
    const double r = qBound(0.0, radius, qMin(rect.width(), rect.height()) / 2);
    const double d = 2 * r;
    const auto rounded = [corners, r](qint64 bit) { return r > 0 && (corners & bit); };
    const double left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    // Clockwise on screen from the top-left corner (Qt's angles turn the other way with y down).
    if (rounded(QVRowCornerTopLeft)) {
        path.moveTo(left, top + r);
        path.arcTo(QRectF(left, top, d, d), 180, -90);
    } else {
        path.moveTo(left, top);
    }
    // arcTo first draws a straight line to the start of its arc, so the rounded branches need no
    // lineTo for the side before them.
    if (rounded(QVRowCornerTopRight))
        path.arcTo(QRectF(right - d, top, d, d), 90, -90);
    else
        path.lineTo(right, top);
    if (rounded(QVRowCornerBottomRight))
        path.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    else
        path.lineTo(right, bottom);
    if (rounded(QVRowCornerBottomLeft))
        path.arcTo(QRectF(left, bottom - d, d, d), 270, -90);
    else
        path.lineTo(left, bottom);
    path.closeSubpath();
    return path;
}

QRectF QVTaskRowView::borderFrame(const QRectF &bounds) const
{
    // Tested first because a single row also has the top and bottom bits. For a row 36 high the
    // border runs from 0.5 to 34.5 here, 0.5 to 37.5 in a top row, -1 to 37 in a middle row and
    // -0.5 to 34.5 in a bottom row.
    if (m_cornerStyle == QVRowCornerAll)
        return bounds.adjusted(0.5, 0.5, -0.5, -1.5);
    if (hasTopCorner())
        return bounds.adjusted(0.5, 0.5, -0.5, 1.5);
    if (hasBottomCorner())
        return bounds.adjusted(0.5, -0.5, -0.5, -1.5);
    // A middle row reaches one unit above and below its bounds: the borders of neighbouring rows
    // overlap and the section reads as one card.
    return bounds.adjusted(0.5, -1, -0.5, 1);
}

QRectF QVTaskRowView::frameForFill(const QRectF &bounds) const
{
    return borderFrame(bounds).adjusted(0, 1, 0, 0);
}

QRectF QVTaskRowView::frameForSelectionFill(const QRectF &bounds) const
{
    // With the same 36 the tint covers 1 to 34 in a single row, 1 to 37 in a top or middle row and
    // 0.5 to 34 in a bottom row.
    const QRectF border = borderFrame(bounds).adjusted(1, 0, -1, 0);
    if (m_cornerStyle == QVRowCornerAll || hasTopCorner())
        return border.adjusted(0, 0.5, 0, -0.5);
    if (hasBottomCorner())
        return border.adjusted(0, 1, 0, -0.5);
    return border.adjusted(0, 2, 0, 0);
}

QPainterPath QVTaskRowView::bottomShadowPath(const QRectF &rect) const
{
    const double r = m_cornerRadius, d = 2 * r;
    const double x = rect.x(), w = rect.width();
    // At height 36 this is 35.5, one unit below the border's bottom line at 34.5.
    const double b = rect.y() + rect.height() - 0.5;
    QPainterPath path;
    path.moveTo(x + w, b - r);
    path.arcTo(QRectF(x + w - d, b - d, d, d), 0, -90);
    path.lineTo(x + r, b);
    path.arcTo(QRectF(x, b - d, d, d), 270, -90);
    return path;
}

QPainterPath QVTaskRowView::drawBorder(QPainter *painter, const QRectF &bounds) const
{
    const QPainterPath border = QVRoundedRectPath(borderFrame(bounds), m_cornerStyle, m_cornerRadius);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(KWColorFromRGBA(0x000000, 0.12f), 1));
    painter->drawPath(border);
    if (m_cornerStyle != QVRowCornerAll && !hasTopCorner()) {
        // The separator from the row above.
        painter->setPen(QPen(KWColorFromRGBA(0x000000, 0.05f), 1));
        painter->drawLine(QPointF(bounds.x() + 0.5, bounds.y() + 0.5), QPointF(bounds.x() + bounds.width() - 1, bounds.y() + 0.5));
    }
    painter->restore();
    return border;
}

void QVTaskRowView::drawBackground(QPainter *painter, const QRectF &bounds) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(QVRoundedRectPath(frameForFill(bounds), m_cornerStyle, m_cornerRadius), KWColorFromRGB(0xFAFAF9));
    // The light line under the card's top edge.
    const double y = bounds.y() + 1.5;
    const bool top = hasTopCorner();
    painter->setPen(QPen(KWColorFromRGBA(0xFFFFFF, 0.9f), 1));
    // A top row's line is shortened at both ends to stay clear of the rounded corners.
    painter->drawLine(QPointF(bounds.x() + (top ? 2 : 1), y), QPointF(bounds.x() + bounds.width() - (top ? 3 : 1), y));
    drawBorder(painter, bounds);
    if (hasBottomCorner()) {
        painter->setPen(QPen(KWColorFromRGBA(0x000000, 0.12f), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(bottomShadowPath(bounds));
    }
    painter->restore();
}

void QVTaskRowView::drawSelection(QPainter *painter, const QRectF &bounds) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(QVRoundedRectPath(frameForSelectionFill(bounds), m_cornerStyle, m_cornerRadius),
                      KWColorFromRGBA(0x007AFF, 0.05f));
    painter->restore();
}
