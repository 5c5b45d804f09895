#pragma once

#include <QFont>
#include <QtGlobal>

// The system font in the sizes the interface uses. Sizes are points and may be fractional.
// Nothing is cached: every call builds the font from the platform's general system font.
class KWFont
{
public:
    KWFont() = delete;

    static QFont systemFontOfSize(qreal pointSize);
    static QFont boldSystemFontOfSize(qreal pointSize);
};

QFont KWFontWithSize(float pointSize);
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
