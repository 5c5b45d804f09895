#pragma once

#include <QRectF>

class QPainter;

// The background of a section's header row: none, the table's own background shows; the header's
// cell paints only its own text and fold button.
class QVGroupRowView
{
public:
    void drawBackground(QPainter *painter, const QRectF &bounds) const
    {
        Q_UNUSED(painter);
        Q_UNUSED(bounds);
    }
};
