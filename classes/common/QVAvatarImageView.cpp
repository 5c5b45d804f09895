/*
 * Shows a picture, or a title drawn as text, inside a circle with a thin ring. Both kinds are kept
 * as one image for paintEvent, and a flag tells them apart: it sets the ring's darkness and
 * whether a resize draws the image anew. The title is remembered beneath a picture, so setting a
 * null picture brings it back.
 */
#include "QVAvatarImageView.h"

#include "QVTextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

QVAvatarImageView::QVAvatarImageView(QWidget *parent) : QWidget(parent) {}

QVAvatarImageView::QVAvatarImageView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
}

void QVAvatarImageView::setTitle(const QString &text, const KWTextAttributes &attributes)
{
    m_title = text;
    m_titleAttributes = attributes;
    // An empty title leaves the shown image in place; a later null picture then has no text to
    // fall back on.
    if (text.isEmpty())
        return;
    m_glyphFont = attributes.fontOr(font());
    m_image = renderImageFromTitle(size(), m_title, m_titleAttributes);
    m_glyphImage = true;
    update();
}

void QVAvatarImageView::setImage(const QImage &image)
{
    if (!image.isNull()) {
        m_image = image;
        m_glyphImage = false;
    } else if (!m_title.isEmpty()) {
        m_image = renderImageFromTitle(size(), m_title, m_titleAttributes);
        m_glyphImage = true;
    } else {
        m_image = QImage();
        m_glyphImage = false;
    }
    update();
}

QImage QVAvatarImageView::renderImageFromTitle(const QSize &size, const QString &text,
                                               const KWTextAttributes &attributes)
{
    // At least one pixel each way, so the painter has a real image even for a view without size.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF metrics(attributes.fontOr(QFont()));
    // Centres the text: in a 40 by 40 view, text 12 wide with ascent 15 and descent 5 starts at
    // (14, 10).
    const qreal x = (size.width() - metrics.horizontalAdvance(text)) / 2;
    const qreal y = (size.height() - (metrics.ascent() + metrics.descent())) / 2;
    QVDrawTextAt(painter, attributes, QPointF(x, y), text);
    return image;
}

void QVAvatarImageView::paintAvatar(QPainter &painter, const QRectF &rect, const QImage &image, bool glyph)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image.isNull()) {
        QPainterPath circle;
        circle.addEllipse(rect);
        painter.setClipPath(circle, Qt::IntersectClip);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(rect, image);
        painter.setClipping(false);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, qRound(255 * (glyph ? 0.2 : 0.1))), 1));
    // The pen straddles its path, so half a pixel of inset keeps the ring inside: for width 40 it
    // covers 0 to 40.
    painter.drawEllipse(QRectF(rect.x() + 0.5, rect.y() + 0.5, rect.width() - 1, rect.height() - 1));
    painter.restore();
}

KWTextAttributes QVAvatarImageView::initialAttributes()
{
    KWTextAttributes attributes;
    QFont font;
    font.setPixelSize(20);
    attributes.font = font;
    QColor blue(0x12, 0x62, 0xA1);
    blue.setAlphaF(0.5);
    attributes.foregroundColor = blue;
    QColor white(Qt::white);
    white.setAlphaF(0.2);
    attributes.shadow = KWShadow{white, QPointF(0, -1)};
    return attributes;
}

void QVAvatarImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintAvatar(painter, QRectF(rect()), m_image, m_glyphImage);
}

void QVAvatarImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Text is drawn for one exact size and would be stretched at another; pictures are scaled when
    // painted.
    if (m_glyphImage && !m_title.isEmpty())
        m_image = renderImageFromTitle(size(), m_title, m_titleAttributes);
}

QString QVAvatarImageView::initialOf(const QString &name, const QString &fallback)
{
    const QString source = !name.isEmpty() ? name : fallback;
    if (source.isEmpty())
        return {};
    // Cuts at a whole grapheme, so a letter with a combining accent, or a surrogate pair, is not
    // split.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, source);
    const qsizetype end = graphemes.toNextBoundary();
    return source.left(end > 0 ? end : 1).toUpper();
}

QImage QVAvatarImageView::decodeAvatar(const QByteArray &data)
{
    // The leading bytes choose the decoder; other data gives a null image, which setImage takes as
    // no picture.
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray jpeg("\xff\xd8\xff", 3);
    if (data.startsWith(png))
        return QImage::fromData(data, "PNG");
    if (data.startsWith(jpeg))
        return QImage::fromData(data, "JPEG");
    return {};
}
