/*
 * Moves the title frame vertically, at unchanged size, and lets KWButtonCell draw into it.
 */
#include "KWTitleYOffsetButtonCell.h"

QRectF KWTitleYOffsetButtonCell::drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes,
                                           const QRectF &frame, QWidget *controlView)
{
    return KWButtonCell::drawTitle(painter, title, attributes, frame.translated(0, m_titleYOffset), controlView);
}
