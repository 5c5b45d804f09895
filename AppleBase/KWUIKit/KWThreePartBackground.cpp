/*
 * Paints the three images of the chosen state. Both lists start with three entries and the setters
 * assign three, so the indexes are in range.
 */
#include "KWThreePartBackground.h"

#include "KWImage.h"

void KWThreePartBackground::draw(QPainter &painter, const QRectF &frame, bool selected,
                                 QPainter::CompositionMode mode) const
{
    const QStringList &names = selected ? m_selected : m_normal;
    KWImage::drawThreePartImage(painter, frame, names.at(0), names.at(1), names.at(2), mode);
}
