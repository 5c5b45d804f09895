/*
 * Shifts the title frame before the base cell draws into it. The right edge stays put: x 10 and
 * width 100 with offset 8 become x 18 and width 92.
 */
#include "KWTitleShiftBackgroundButtonCell.h"

QRectF KWTitleShiftBackgroundButtonCell::drawTitle(QPainter &painter, const QString &title,
                                                   const KWTextAttributes &attributes, const QRectF &frame,
                                                   QWidget *controlView)
{
    QRectF shifted = frame;
    if (m_shiftTitle)
        shifted = QRectF(frame.x() + m_titleXOffset, frame.y(), frame.width() - m_titleXOffset, frame.height());
    return KWBackgroundButtonCell::drawTitle(painter, title, attributes, shifted, controlView);
}
