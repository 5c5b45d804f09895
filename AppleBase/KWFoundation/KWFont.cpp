/*
 * Builds every font from the platform's general font by replacing its size and, for the bold ones,
 * its weight. The fixed-size functions all go through KWFont, so the size check in
 * systemFontOfSize() holds for them too.
 */
#include "KWFont.h"

#include <QFontDatabase>

#include <limits>

QFont KWFont::systemFontOfSize(qreal pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt refuses sizes below one pixel, and a whole number must hold the size: otherwise the
    // system size stays.
    if (pixelSize >= 0.5 && pixelSize < qreal(std::numeric_limits<int>::max()))
        font.setPixelSize(qRound(pixelSize));
    return font;
}

QFont KWFont::boldSystemFontOfSize(qreal pixelSize)
{
    QFont font = systemFontOfSize(pixelSize);
    font.setBold(true);
    return font;
}

QFont KWFontWithSize(float pixelSize)
{
    return KWFont::systemFontOfSize(qreal(pixelSize));
}

QFont KWFont11()
{
    return KWFont::systemFontOfSize(11);
}

QFont KWFont12()
{
    return KWFont::systemFontOfSize(12);
}

QFont KWFontBold12()
{
    return KWFont::boldSystemFontOfSize(12);
}

QFont KWFont13()
{
    return KWFont::systemFontOfSize(13);
}

QFont KWFont14()
{
    return KWFont::systemFontOfSize(14);
}

QFont KWFontBold14()
{
    return KWFont::boldSystemFontOfSize(14);
}

QFont KWFont15()
{
    return KWFont::systemFontOfSize(15);
}

QFont KWFont16()
{
    return KWFont::systemFontOfSize(16);
}

QFont KWFontBold16()
{
    return KWFont::boldSystemFontOfSize(16);
}

QFont KWFont17()
{
    return KWFont::systemFontOfSize(17);
}

QFont KWFont18()
{
    return KWFont::systemFontOfSize(18);
}

QFont KWFontBold18()
{
    return KWFont::boldSystemFontOfSize(18);
}
