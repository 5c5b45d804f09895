/*
 * Computes the text rectangle of a single-line cell from its frame and font.
 */
#include "KWTextFieldCell.h"

#include <QFontMetricsF>

#include <cmath>

QRectF KWTextFieldCell::adjustedFrameToVerticallyCenterText(const QRectF &frame, const QFont &font) const
{
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.ascent() + metrics.descent();
    // Rounded down to whole points: height 30 and line height 17 give 6, so the text runs from y 5
    // to 25 after the adjustments below. A line taller than the frame gives a negative inset, and
    // the rectangle grows beyond it.
    const double inset = double(qint64(std::floor((frame.height() - lineHeight) * 0.5)));
    QRectF text = frame.adjusted(0, inset, 0, -inset);
    text.translate(m_xOffset, -1);
    text.setWidth(text.width() - m_xOffset - m_tailBlankWith);
    text.setHeight(text.height() + 2);
    return text;
}
