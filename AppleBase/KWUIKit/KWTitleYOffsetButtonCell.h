#pragma once

#include "KWButtonCell.h"

// Moves the title down by titleYOffset (a negative offset moves it up).
class KWTitleYOffsetButtonCell : public KWButtonCell
{
public:
    void setTitleYOffset(double offset) { m_titleYOffset = offset; }
    double titleYOffset() const { return m_titleYOffset; }
    QRectF drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes, const QRectF &frame,
                     QWidget *controlView) override;

private:
    double m_titleYOffset = 0;
};
