#pragma once

#include <QFont>
#include <QtGlobal>

// The system font in the sizes the interface uses. Sizes are logical pixels, like every frame and
// offset of the interface: a 13 font is 13 pixels tall on a plain screen, and Qt scales it with
// the rest of the window on a high-density one. (A point size would grow with the screen's dots
// per inch instead, a third larger at 96 dpi, and overflow frames laid out in pixels.) Qt's pixel
// sizes are whole numbers: a fractional size is rounded to the nearest one.
// Nothing is cached: every call builds the font from the platform's general system font.
class KWFont
{
public:
    KWFont() = delete;

    static QFont systemFontOfSize(qreal pixelSize);
    static QFont boldSystemFontOfSize(qreal pixelSize);
};

QFont KWFontWithSize(float pixelSize);
QFont KWFont11();
QFont KWFont12();
QFont KWFontBold12();
QFont KWFont13();
QFont KWFont14();
QFont KWFontBold14();
QFont KWFont15();
QFont KWFont16();
QFont KWFontBold16();
QFont KWFont17();
QFont KWFont18();
QFont KWFontBold18();
