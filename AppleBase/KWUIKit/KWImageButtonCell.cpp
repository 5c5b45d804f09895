/*
 * Puts the image and title at the frames stored by the button and leaves the painting to the base
 * class.
 */
#include "KWImageButtonCell.h"

#include "KWImageButton.h"

void KWImageButtonCell::drawImage(QPainter &painter, const QPixmap &image, const QRectF &frame, QWidget *controlView)
{
    // The cast gives null for any other widget, and for null, which selects the caller's frame.
    const bool laidOut = qobject_cast<KWImageButton *>(controlView) != nullptr;
    KWBackgroundButtonCell::drawImage(painter, image, laidOut ? m_imageFrame : frame, controlView);
}

QRectF KWImageButtonCell::drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes,
                                    const QRectF &frame, QWidget *controlView)
{
    const bool laidOut = qobject_cast<KWImageButton *>(controlView) != nullptr;
    KWTextAttributes left = attributes;
    // Left alignment and clipping are only defaults: a paragraph style already in the attributes
    // is kept.
    if (laidOut && !left.paragraphStyle) {
        KWParagraphStyle style;
        style.alignment = Qt::AlignLeft;
        style.lineBreakMode = KWLineBreakMode::ByClipping;
        left.paragraphStyle = style;
    }
    return KWBackgroundButtonCell::drawTitle(painter, title, left, laidOut ? m_titleFrame : frame, controlView);
}
