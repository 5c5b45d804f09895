#pragma once

#include "KWBackgroundButtonCell.h"

// Moves the title right by titleXOffset (and narrows it as much), once an offset was set.
class KWTitleShiftBackgroundButtonCell : public KWBackgroundButtonCell
{
public:
    void setTitleXOffset(double offset)
    {
        m_titleXOffset = offset;
        m_shiftTitle = true;
    }
    double titleXOffset() const { return m_titleXOffset; }
    bool shiftsTitle() const { return m_shiftTitle; }
    QRectF drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes, const QRectF &frame,
                     QWidget *controlView) override;

private:
    double m_titleXOffset = 0;
    bool m_shiftTitle = false;
};
