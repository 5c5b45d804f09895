#pragma once

#include <QBrush>
#include <QColor>
#include <QString>
#include <QtGlobal>

// Colours by hexadecimal value. A value is laid out 0xRRGGBB (bits 24 and up are ignored); each
// byte becomes the single-precision component byte / 255, so 0xFF gives exactly 1 and 0x80 gives
// 128/255 in single precision. Colours made from a number are plain RGB colours; the named
// colours are Qt's own (Qt::white, Qt::black, …). Nothing is cached.
//
// An alpha runs from 0 (transparent) to 1 (opaque). QColor cannot hold an alpha outside that
// range (Qt answers an invalid colour, painted as opaque black), so an alpha below 0 is read as 0
// and one above 1 as 1; a NaN alpha is read as 1.
class KWColor
{
public:
    KWColor() = delete;

    static QColor colorFromRGB(quint64 rgb);
    static QColor colorFromRGBA(quint64 rgb, float alpha);
    static QColor whiteColorWithAlpha(float alpha);
    static QColor blackColorWithAlpha(float alpha);
    static QColor x000000();   // Qt::black
    static QColor xffffff();   // Qt::white
    static QColor x000000WithAlpha(float alpha);
    static QColor xffffffWithAlpha(float alpha);
    static QColor x888888();
    static QColor x333333();

    // A brush that tiles the named image of the application's images: the "images:" search
    // path, which starts with the compiled-in ":/images" folder. The name may leave out ".png".
    // An image that cannot be found or read gives Qt::NoBrush (nothing is painted) and a log line.
    static QBrush colorWithPatternImageFile(const QString &imageName);
};

QColor KWColorFromRGB(quint64 rgb);
QColor KWColorFromRGBA(quint64 rgb, float alpha);
QColor KWColorClear();    // Qt::transparent
QColor KWColorWhite();    // Qt::white
QColor KWColorBlack();    // Qt::black
QColor KWColorRed();      // Qt::red
QColor KWColorGreen();    // Qt::green
QColor KWColorBlue();     // Qt::blue
QColor KWColorYellow();   // Qt::yellow
QColor KWColorCyan();     // Qt::cyan
QColor KWColorGray();     // Qt::gray
QColor KWColorWhiteWithAlpha(float alpha);
QColor KWColorBlackWithAlpha(float alpha);
QColor KWColorFFFFFF();   // Qt::white
QColor KWColor000000();   // Qt::black
QColor KWColorFFFFFFWithAlpha(float alpha);
QColor KWColor000000WithAlpha(float alpha);
QColor KWColor888888();
QColor KWColor333333();
