#pragma once

#include "KWButtonCell.h"

#include <QColor>

// The cell of a KWPopUpButton: a filled frame (its background colour, white without one), the
// three "btn-dropdown" images over it ("-sel" while pressed), and the title at x = 10, centred
// vertically. No standard drawing.
class KWPopUpButtonCell : public KWButtonCell
{
public:
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    QColor backgroundColor() const { return m_backgroundColor; }

    void drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView) override;

private:
    QColor m_backgroundColor;
};
