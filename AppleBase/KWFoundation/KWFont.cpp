#include "KWFont.h"

#include <QFontDatabase>

QFont KWFont::systemFontOfSize(qreal pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (pointSize > 0)   // Qt refuses other sizes; the system size stays
        font.setPointSizeF(pointSize);
    return font;
}

QFont KWFont::boldSystemFontOfSize(qreal pointSize)
{
    QFont font = systemFontOfSize(pointSize);
    font.setBold(true);
    return font;
}

QFont KWFontWithSize(float pointSize)
{
    return KWFont::systemFontOfSize(qreal(pointSize));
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
