/*
 * Draws one line of attributed text at a point by building a rectangle for it, and draws
 * placeholders the same way.
 */
#include "QVTextDrawing.h"

#include <QPainter>

void QVDrawTextAt(QPainter &painter, const KWTextAttributes &attributes, const QPointF &topLeft, const QString &text)
{
    KWTextAttributes line = attributes;
    // Works on a copy with left alignment and clipping, since the caller's own alignment or line
    // breaking could shift or wrap the line inside the rectangle.
    KWParagraphStyle style = line.paragraphStyle.value_or(KWParagraphStyle());
    style.alignment = Qt::AlignLeft;
    style.lineBreakMode = KWLineBreakMode::ByClipping;
    line.paragraphStyle = style;
    // A text of 40 by 16 at (10, 20) gets the rectangle at (10, 18), 42 by 20.
    const QSizeF size = line.size(text, painter.font());
    // Room for a shadow of a point or two on every side; the text stays centred where it was.
    line.draw(painter, QRectF(topLeft - QPointF(0, 2), size + QSizeF(2, 4)), text);
}

KWTextAttributes QVTextPlaceholder::attributes(const QFont &viewFont) const
{
    KWTextAttributes attributes;
    attributes.foregroundColor = color.isValid() ? color : QColor(Qt::gray);
    attributes.font = font.value_or(viewFont);
    if (font)
        attributes.shadow = shadow;
    return attributes;
}

void QVTextPlaceholder::draw(QPainter &painter, const QFont &viewFont) const
{
    if (!text.isEmpty())
        QVDrawTextAt(painter, attributes(viewFont), inset, text);
}
