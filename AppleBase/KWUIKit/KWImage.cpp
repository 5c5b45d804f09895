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
    const QString key = QStringLiteral("KWImage:%1@%2").arg(name).arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QString svg = pathFor(name, "svg");
    if (QFile::exists(svg)) {
        // Qt's SVG image plugin renders the drawing at the size asked for.
        QImageReader reader(svg);
        const QSize natural = reader.size();
        if (!natural.isValid())
            return {};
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

bool KWImage::hasImageNamed(const QString &name)
{
    return !name.isEmpty() && (QFile::exists(pathFor(name, "svg")) || QFile::exists(pathFor(name, "png")));
}
