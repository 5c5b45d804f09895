/*
 * Turns image names into pixmaps from the compiled-in resources and paints three of them as one
 * stretchable strip. A lookup tries Qt's pixmap cache, then an SVG, then a PNG, and only successes
 * are cached. The strip is drawn from three such lookups, made for the pixel ratio of the
 * painter's device.
 */
#include "KWImage.h"

#include <QFile>
#include <QImageReader>
#include <QPixmapCache>

namespace {

QString pathFor(const QString &name, const char *suffix)
{
    return QStringLiteral(":/images/%1.%2").arg(name, QLatin1String(suffix));
}

} // namespace

QPixmap KWImage::imageNamed(const QString &name, qreal devicePixelRatio)
{
    if (name.isEmpty())
        return {};
    // The ratio is part of the key because one drawing yields a different pixmap for each ratio.
    const QString key = QStringLiteral("KWImage:%1@%2").arg(name).arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QString svg = pathFor(name, "svg");
    // The PNG is tried only where no SVG exists; an SVG that cannot be read gives a null pixmap.
    if (QFile::exists(svg)) {
        // Qt's SVG image plugin renders the drawing at the size asked for.
        QImageReader reader(svg);
        const QSize natural = reader.size();
        if (!natural.isValid())
            return {};
        // A 16 by 16 drawing at ratio 2 is rendered at 32 by 32 pixels; setting the ratio on the
        // image below makes it measure 16 by 16 points again.
        reader.setScaledSize(natural * devicePixelRatio);
        QImage image = reader.read();
        if (image.isNull())
            return {};
        image.setDevicePixelRatio(devicePixelRatio);
        pixmap = QPixmap::fromImage(image);
    } else if (!pixmap.load(pathFor(name, "png"))) {
        return {};
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Checks only that a file exists, not that it can be decoded.
bool KWImage::hasImageNamed(const QString &name)
{
    return !name.isEmpty() && (QFile::exists(pathFor(name, "svg")) || QFile::exists(pathFor(name, "png")));
}

void KWImage::drawThreePartImage(QPainter &painter, const QRectF &frame, const QString &leftCap,
                                 const QString &centerFill, const QString &rightCap, QPainter::CompositionMode mode)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap left = imageNamed(leftCap, ratio);
    const QPixmap centre = imageNamed(centerFill, ratio);
    const QPixmap right = imageNamed(rightCap, ratio);
    // A 10 by 20 image in a frame 30 high becomes 15 wide. A missing image has height 0 and gets
    // width 0, which leaves its room to the centre.
    const auto widthOf = [&frame](const QPixmap &image) {
        const QSizeF size = image.deviceIndependentSize();
        return size.height() > 0 ? size.width() * frame.height() / size.height() : 0.0;
    };
    // The left cap takes its room first: two caps of 15 in a frame 20 wide get 15 and 5, and the
    // centre is skipped.
    const qreal leftWidth = qMin(widthOf(left), frame.width());
    const qreal rightWidth = qMin(widthOf(right), frame.width() - leftWidth);
    painter.save();
    painter.setCompositionMode(mode);
    if (!left.isNull())
        painter.drawPixmap(QRectF(frame.left(), frame.top(), leftWidth, frame.height()), left, left.rect());
    if (!centre.isNull() && frame.width() - leftWidth - rightWidth > 0)
        painter.drawPixmap(QRectF(frame.left() + leftWidth, frame.top(), frame.width() - leftWidth - rightWidth,
                                  frame.height()),
                           centre, centre.rect());
    if (!right.isNull())
        painter.drawPixmap(QRectF(frame.right() - rightWidth, frame.top(), rightWidth, frame.height()), right,
                           right.rect());
    painter.restore();
}
