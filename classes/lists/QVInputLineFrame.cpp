#include "QVInputLineFrame.h"

#include "QVQuickAddLimit.h"

#include "KWColor.h"
#include "KWFirstResponderTextField.h"
#include "KWFont.h"
#include "KWTextFieldCell.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal cornerRadius = 3;

void strokeRoundedRect(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
}
} // namespace

KWTextAttributes QVInputLineFrame::textAttributes()
{
    KWTextAttributes attributes;
    attributes.font = KWFont::systemFontOfSize(12);
    attributes.foregroundColor = KWColorFromRGB(0x222222);
    KWParagraphStyle paragraph;
    paragraph.lineBreakMode = KWLineBreakMode::ByClipping;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

void QVInputLineFrame::setUpField(KWFirstResponderTextField *field)
{
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setFont(KWFont::systemFontOfSize(14));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, KWColorFromRGB(0x222222));
    field->setPalette(palette);
    field->setAutoFillBackground(false);
    // One character over the quick-add limit (Qt's default would cut a paste at 32,767): a longer
    // line is kept that long and refused for its length when it ends, never stored cut short.
    field->setMaxLength(int(QVQuickAddMaximumLength + 1));
    // The text starts 10 points in, as the kit's field cell places it.
    KWTextFieldCell cell;
    cell.setTextOffset(10);
    const QRectF text = cell.adjustedFrameToVerticallyCenterText(QRectF(QPoint(), field->size()), field->font());
    field->setTextMargins(qRound(text.left()), 0, 0, 0);
}

void QVInputLineFrame::paint(QPainter &painter, const QRectF &bounds, const QRectF &fieldFrame, bool focused)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(fieldFrame, focused ? KWColorWhite() : KWColorWhiteWithAlpha(0.5f));
    // A light edge one point below the border, then the border itself.
    strokeRoundedRect(painter, QRectF(bounds.x(), 1, bounds.width(), bounds.height() - 1),
                      KWColorWhiteWithAlpha(focused ? 0.4f : 0.6f));
    strokeRoundedRect(painter, QRectF(0.5, 0.5, bounds.width() - 1, bounds.height() - 2),
                      focused ? KWColorFromRGB(0x5CA8DF) : KWColorBlackWithAlpha(0.15f));
}
