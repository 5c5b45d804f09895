/*
 * Measures and draws single lines of text with an optional shadow, and builds the style in which a
 * placeholder is drawn. The overload taking a rectangle works out the horizontal start and hands
 * over to the one taking a point, which does the painting; placeholders end there too.
 */
#include "QVTextAttributes.h"

#include <QFontMetricsF>
#include <QPainter>

QSizeF QVTextAttributes::size(const QString &text) const
{
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

QPointF QVTextAttributes::widgetOffset(const QPointF &offset)
{
    return QPointF(offset.x(), -offset.y());
}

void QVTextAttributes::draw(QPainter &painter, const QPointF &topLeft, const QString &text) const
{
    painter.save();
    QFont drawn = font;
    drawn.setUnderline(underline);
    painter.setFont(drawn);
    // QPainter draws text from its baseline, so the font's ascent is added to the top: a top of 5
    // and an ascent of 12 give a baseline at 17.
    const QPointF baseline = topLeft + QPointF(0, QFontMetricsF(drawn).ascent());
    if (shadow) {
        painter.setPen(shadow->color);
        painter.drawText(baseline + widgetOffset(shadow->offset), text);
    }
    painter.setPen(color.isValid() ? color : QColor(Qt::black));
    painter.drawText(baseline, text);
    painter.restore();
}

void QVTextAttributes::draw(QPainter &painter, const QRectF &rect, const QString &text) const
{
    const qreal width = size(text).width();
    // A text 40 wide centred in a rectangle at x 10 and 100 wide starts at 10 + 30 = 40.
    qreal x = rect.x();
    if (alignment & Qt::AlignHCenter)
        x = rect.x() + (rect.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        x = rect.right() - width;
    draw(painter, QPointF(x, rect.y()), text);
}

QVTextAttributes QVTextPlaceholder::attributes(const QFont &viewFont) const
{
    QVTextAttributes attributes;
    attributes.color = color.isValid() ? color : QColor(Qt::gray);
    attributes.font = font.value_or(viewFont);
    if (font)
        attributes.shadow = shadow;
    return attributes;
}

void QVTextPlaceholder::draw(QPainter &painter, const QFont &viewFont) const
{
    if (!text.isEmpty())
        attributes(viewFont).draw(painter, inset, text);
}
