/*
 * Paints a contact button and chooses the picture it holds. The cell draws the image first and the
 * title after it, both at fixed positions and not in the frame passed in, and treats a pressed
 * button like one that is on. The button feeds the cell: setImage shows a given picture, and
 * without one falls back to the title text rendered as an image. setAvatarTitle stores the text,
 * attributes and font which that fallback needs.
 */
#include "QVContactAvatar.h"

#include "KWColor.h"
#include "KWImage.h"
#include "QVAvatarImageView.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kPickedBlue = KWColor::colorFromRGB(0x288CD4);
} // namespace

void QVContactAvatarCell::drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView)
{
    // The rings are part of drawImage, so a cell without an image shows none, even while on.
    if (!image().isNull())
        drawImage(painter, image(), frame, controlView);
    const bool on = state() != 0 || isHighlighted();
    // An empty alternate title falls back to the normal one, still drawn with the attributes of
    // the on state.
    const QString shown = on && !alternateTitle().isEmpty() ? alternateTitle() : title();
    if (!shown.isEmpty())
        drawTitle(painter, shown, on ? shownTitleAttributes() : titleAttributes(), frame, controlView);
}

void QVContactAvatarCell::drawImage(QPainter &painter, const QPixmap &image, const QRectF &, QWidget *)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is centred across the button: (96 - 60) / 2 = 18.
    const QRectF circle(18, 3, ImageSize, ImageSize);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(circle, image, image.rect());
    // The blue ring lies outside the picture's circle, so the clip has to go before the rings are
    // drawn.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    if (state() != 0 || isHighlighted()) {
        // The strokes nest without overlapping. Measured from the left, blue covers 15 to 17,
        // white 17 to 18 and the inner border 18 to 19, just on the picture's edge.
        painter.setPen(QPen(kPickedBlue, 2));
        painter.drawEllipse(QRectF(16, 1, 64, 64));
        painter.setPen(QPen(KWColor::whiteColorWithAlpha(0.8f), 1));
        painter.drawEllipse(QRectF(17.5, 2.5, 61, 61));
    }
    painter.setPen(QPen(m_innerBorderColor.isValid() ? m_innerBorderColor : KWColor::blackColorWithAlpha(0.1f), 1));
    painter.drawEllipse(QRectF(18.5, 3.5, 59, 59));
    painter.restore();
}

QRectF QVContactAvatarCell::drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes,
                                      const QRectF &, QWidget *)
{
    const qreal fullWidth = attributes.size(title).width();
    const bool cut = fullWidth > MaxTitleWidth;
    const qreal width = cut ? MaxTitleWidth : fullWidth;
    // A title 50 wide starts at (96 - 50) / 2 = 23. One 100 wide is cut to 84 and starts at 6,
    // where its pill spans 0 to 96, the whole button.
    const qreal x = (QVContactAvatar::Width - width) / 2;
    const bool on = state() != 0 || isHighlighted();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (on) {
        QPainterPath pill;
        pill.addRoundedRect(QRectF(x - 6, 72, width + 12, 18), 9, 9);
        painter.fillPath(pill, kPickedBlue);
    }
    const QRectF rect(x, 72, width, 18);
    painter.setClipRect(rect);
    KWTextAttributes oneLine = attributes;
    KWParagraphStyle style = oneLine.paragraphStyle.value_or(KWParagraphStyle());
    style.alignment = Qt::AlignLeft;
    // The text is laid out at its full width and cut by the clip rectangle, so it neither wraps
    // nor gets an ellipsis.
    style.lineBreakMode = KWLineBreakMode::ByClipping;
    oneLine.paragraphStyle = style;
    oneLine.draw(painter, QRectF(x, 72, fullWidth, 18), title);
    painter.setClipping(false);
    if (cut) {
        const QPixmap fade = KWImage::imageNamed(on ? QStringLiteral("cover-sendto-namefading")
                                                    : QStringLiteral("cover-sendto-namefading-ori"));
        const QSizeF size = fade.deviceIndependentSize();
        // The fade ends exactly at the cut and so covers the last visible letters.
        painter.drawPixmap(QRectF(x + width - size.width(), 74, size.width(), size.height()), fade, fade.rect());
    }
    painter.restore();
    return rect;
}

QVContactAvatar::QVContactAvatar(const QRect &frame, QWidget *parent)
    : KWCellButton(parent, std::make_unique<QVContactAvatarCell>())
{
    setGeometry(frame);
    setButtonType(KWButtonCell::SwitchButton);
    setFocusPolicy(Qt::NoFocus);
}

void QVContactAvatar::setAvatarTitle(const QString &text, const KWTextAttributes &attributes)
{
    m_avatarTitle = text;
    m_avatarTitleAttributes = attributes;
    // An empty text is stored but leaves the present image, font and ring colour alone.
    if (text.isEmpty())
        return;
    // The font must be set before rendering, because renderImageFromTitle puts m_glyphFont in
    // place of the font in the attributes.
    m_glyphFont = attributes.fontOr(font());
    // This also replaces a picture already on the button, so setImage has to come after this call
    // for the picture to show.
    setButtonImage(QPixmap::fromImage(renderImageFromTitle()));
    avatarCell()->setInnerBorderColor(KWColor::blackColorWithAlpha(0.2f));
}

void QVContactAvatar::setImage(const QImage &image)
{
    m_image = image;
    if (!image.isNull()) {
        setButtonImage(QPixmap::fromImage(image));
        return;
    }
    if (!m_avatarTitle.isEmpty()) {
        setButtonImage(QPixmap::fromImage(renderImageFromTitle()));
        avatarCell()->setInnerBorderColor(KWColor::blackColorWithAlpha(0.2f));
    } else {
        setButtonImage(QPixmap());
    }
}

QImage QVContactAvatar::renderImageFromTitle() const
{
    KWTextAttributes attributes = m_avatarTitleAttributes;
    // A font given to setGlyphFont therefore wins over the title's own, from the next rendering
    // on.
    attributes.font = m_glyphFont;
    return QVAvatarImageView::renderImageFromTitle(QSize(QVContactAvatarCell::ImageSize, QVContactAvatarCell::ImageSize),
                                                   m_avatarTitle, attributes);
}

void QVContactAvatar::sizeToFit()
{
    resize(Width, Height);
}
