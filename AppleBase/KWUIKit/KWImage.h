#pragma once

#include <QPainter>
#include <QPixmap>
#include <QString>

// The application's own images by name ("btn-dropdown-left-ori", "icon-viewpage-move"): drawn
// pictures compiled in under ":/images", an SVG named <name>.svg or a PNG named <name>.png, one
// point per pixel at their natural size. Looked up each time a control draws; nothing is cached
// here beyond Qt's own pixmap cache.
class KWImage
{
public:
    KWImage() = delete;

    // The image, rendered for the given device pixel ratio (the screen's, for crisp drawing);
    // a null pixmap when no image has the name.
    static QPixmap imageNamed(const QString &name, qreal devicePixelRatio = 1.0);
    static bool hasImageNamed(const QString &name);

    // Draws a three-part image across `frame`: the left and right caps at their width (scaled
    // to the frame's height), the centre stretched between them. Images missing by name draw
    // nothing in their part.
    static void drawThreePartImage(QPainter &painter, const QRectF &frame, const QString &leftCap,
                                   const QString &centerFill, const QString &rightCap,
                                   QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
};
