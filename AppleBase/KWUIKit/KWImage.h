#pragma once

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
};
