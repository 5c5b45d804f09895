#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QtGlobal>

class QPainter;

// Corner bits of a list row (y grows downwards): the rows of one section form one rounded card.
enum QVRowCorner : qint64 {
    QVRowCornerNone = 0,
    QVRowCornerTopLeft = 1,
    QVRowCornerTopRight = 2,
    QVRowCornerBottomLeft = 4,
    QVRowCornerBottomRight = 8,
    QVRowCornerTop = 3,      // first row of a section
    QVRowCornerBottom = 12,  // last row of a section
    QVRowCornerAll = 15,     // a section of one row
};

// The corner radius of the list tables' cards.
inline constexpr double QVRowCornerRadius = 3.0;

// A rectangle with the corners named by `corners` rounded with `radius`, the others square.
QPainterPath QVRoundedRectPath(const QRectF &rect, qint64 corners, double radius);

// The background of an item row of a list table (task, project, goal and context rows), painted
// behind the row's cell: its part of the section's card (fill, border, the separator from the row
// above, the card's bottom shadow) and the selection tint. A painting, not a widget: the table
// paints one for each visible item row, in the row's rectangle (its bounds start at 0, 0).
class QVTaskRowView
{
public:
    QVTaskRowView() = default;
    QVTaskRowView(qint64 cornerStyle, double cornerRadius)
        : m_cornerStyle(cornerStyle)
        , m_cornerRadius(cornerRadius)
    {
    }

    qint64 cornerStyle() const { return m_cornerStyle; }
    void setCornerStyle(qint64 style) { m_cornerStyle = style; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }

    // Geometry for the bounds of the row: the card's border, the fill inside it, the selection
    // tint inside the border.
    QRectF borderFrame(const QRectF &bounds) const;
    QRectF frameForFill(const QRectF &bounds) const;
    QRectF frameForSelectionFill(const QRectF &bounds) const;
    // The curve of the card's bottom edge with its two rounded corners.
    QPainterPath bottomShadowPath(const QRectF &rect) const;

    // Painting into `bounds` (the row's rectangle in the painter's coordinates).
    void drawBackground(QPainter *painter, const QRectF &bounds) const;
    void drawSelection(QPainter *painter, const QRectF &bounds) const;
    QPainterPath drawBorder(QPainter *painter, const QRectF &bounds) const;

private:
    bool hasTopCorner() const { return m_cornerStyle & QVRowCornerTop; }
    bool hasBottomCorner() const { return m_cornerStyle & QVRowCornerBottom; }

    qint64 m_cornerStyle = QVRowCornerNone;
    double m_cornerRadius = QVRowCornerRadius;
};
