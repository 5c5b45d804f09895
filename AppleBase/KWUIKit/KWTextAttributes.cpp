/*
 * Turns one set of optional text attributes into Qt rich-text formats, a one-line size, or direct
 * painting. charFormat() and blockFormat() feed attributedString(), while draw() reads the
 * attributes itself and also handles the shadow and the ellipsis. Unset attributes are left out of
 * the formats or taken from the painter.
 */
#include "KWTextAttributes.h"

#include "KWFlip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

QTextCharFormat KWTextAttributes::charFormat() const
{
    QTextCharFormat format;
    if (font)
        format.setFont(*font);
    if (foregroundColor)
        format.setForeground(*foregroundColor);
    if (underline)
        format.setFontUnderline(true);
    if (strikethrough)
        format.setFontStrikeOut(true);
    if (baselineOffset) {
        const QFontMetricsF metrics(fontOr(QFont()));
        // Qt wants the offset as a percentage of the font height: 3 points on a font 20 high give
        // 15.
        format.setBaselineOffset(100.0 * *baselineOffset / metrics.height());
    }
    return format;
}

QTextBlockFormat KWTextAttributes::blockFormat() const
{
    QTextBlockFormat format;
    if (!paragraphStyle)
        return format;
    const KWParagraphStyle &style = *paragraphStyle;
    if (style.alignment)
        format.setAlignment(*style.alignment);
    // Only equal, positive limits give a fixed line height. The spacing is added to it because a
    // block format holds one line-height rule: limits of 18 with spacing 4 give 22.
    if (style.minimumLineHeight > 0 && style.minimumLineHeight == style.maximumLineHeight)
        format.setLineHeight(style.minimumLineHeight + style.lineSpacing, QTextBlockFormat::FixedHeight);
    else if (style.lineSpacing > 0)
        format.setLineHeight(style.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    format.setTopMargin(style.paragraphSpacingBefore);
    // Both single-line modes only forbid breaking here; the ellipsis is made in draw().
    format.setNonBreakableLines(style.lineBreakMode == KWLineBreakMode::ByClipping
                                || style.lineBreakMode == KWLineBreakMode::ByTruncatingTail);
    return format;
}

QVAttributedString KWTextAttributes::attributedString(const QString &text) const
{
    QVAttributedString string(text, charFormat());
    if (paragraphStyle)
        string.setParagraphFormat(blockFormat());
    return string;
}

// Measures a single line whatever the break mode, and ignores the baseline offset and the shadow.
QSizeF KWTextAttributes::size(const QString &text, const QFont &fallbackFont) const
{
    const QFontMetricsF metrics(fontOr(fallbackFont));
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void KWTextAttributes::draw(QPainter &painter, const QRectF &rect, const QString &text) const
{
    painter.save();
    if (font)
        painter.setFont(*font);
    QFont drawn = painter.font();
    // Both flags are set outright, so an underline or strike-out already in the font is removed
    // when the attribute is off.
    drawn.setUnderline(underline);
    drawn.setStrikeOut(strikethrough);
    painter.setFont(drawn);

    const KWParagraphStyle style = paragraphStyle.value_or(KWParagraphStyle());
    QTextOption option(style.alignment.value_or(Qt::AlignLeft) | Qt::AlignVCenter);
    QString shown = text;
    switch (style.lineBreakMode) {
    case KWLineBreakMode::ByWordWrapping:
        option.setWrapMode(QTextOption::WordWrap);
        break;
    case KWLineBreakMode::ByCharWrapping:
        option.setWrapMode(QTextOption::WrapAnywhere);
        break;
    case KWLineBreakMode::ByClipping:
        option.setWrapMode(QTextOption::NoWrap);
        break;
    case KWLineBreakMode::ByTruncatingTail:
        option.setWrapMode(QTextOption::NoWrap);
        // Measured with the font that is really drawn, so the shortened text fits the width of the
        // rectangle.
        shown = QFontMetricsF(drawn).elidedText(text, Qt::ElideRight, rect.width());
        break;
    }

    QRectF area = rect;
    if (baselineOffset)
        area.translate(KWFlip::offset(QPointF(0, *baselineOffset)));
    // The clip stays on the unshifted rectangle, so text moved by the baseline offset is cut at
    // its edges. Intersecting keeps a clip the caller has already set.
    painter.setClipRect(rect, Qt::IntersectClip);
    // Read before the shadow changes the pen; otherwise text without a colour of its own would
    // take the shadow's.
    const QColor textColor = foregroundColor.value_or(painter.pen().color());
    if (shadow) {
        painter.setPen(shadow->color);
        painter.drawText(area.translated(KWFlip::offset(shadow->offset)), shown, option);
    }
    painter.setPen(textColor);
    painter.drawText(area, shown, option);
    painter.restore();
}
