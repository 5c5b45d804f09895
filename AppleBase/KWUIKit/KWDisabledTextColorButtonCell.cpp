/*
 * Swaps in a separate title while the cell is disabled, keeping the frame the base class worked
 * out.
 */
#include "KWDisabledTextColorButtonCell.h"

QRectF KWDisabledTextColorButtonCell::drawTitle(QPainter &painter, const QString &title,
                                                const KWTextAttributes &attributes, const QRectF &frame,
                                                QWidget *controlView)
{
    if (isEnabled())
        return KWButtonCell::drawTitle(painter, title, attributes, frame, controlView);
    // An empty disabled title draws nothing and answers an empty rectangle; the normal title is
    // not used instead.
    if (m_disabledTitle.isEmpty())
        return QRectF(frame.topLeft(), QSizeF(0, 0));
    return KWButtonCell::drawTitle(painter, m_disabledTitle, m_disabledAttributes, frame, controlView);
}
