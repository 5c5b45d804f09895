/*
 * Turns 24-bit RGB numbers and fixed names into QColor values, and image names into tiling
 * brushes. Numeric colours take one path: channel() cuts out each byte, acceptedAlpha() limits the
 * opacity and rgbColor() builds the colour. The free functions at the end forward to KWColor or
 * return a Qt constant. Only the image brush touches shared state, the search paths that QDir
 * keeps for the whole process.
 */
#include "KWColor.h"

#include "QVLog.h"

#include <QDir>
#include <QImage>

#include <cmath>

namespace {

// One colour channel: the byte at `shift`, divided by 255 in single precision.
float channel(quint64 rgb, int shift)
{
    // For 0x336699 a shift of 16 leaves 0x33, which is 51, and 51 / 255 gives 0.2. The mask drops
    // whatever lies above the wanted byte.
    return float((rgb >> shift) & 0xFF) / 255.0f;
}

float acceptedAlpha(float alpha)
{
    // NaN has to be caught first: it fails both comparisons below and would otherwise reach QColor
    // unchanged.
    if (std::isnan(alpha))
        return 1.0f;
    return alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
}

QColor rgbColor(float red, float green, float blue, float alpha)
{
    return QColor::fromRgbF(red, green, blue, acceptedAlpha(alpha));
}

constexpr QLatin1String kImagesPrefix("images");

void ensureCompiledImagesSearched()
{
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together, so later calls leave the search paths alone.
    static const bool added = [] {
        // With the compiled-in folder in front, its images win over files of the same name in the
        // other folders, which are still searched after it. A list that already holds the folder
        // keeps its order.
        const QStringList paths = QDir::searchPaths(kImagesPrefix);
        if (!paths.contains(QStringLiteral(":/images")))
            QDir::setSearchPaths(kImagesPrefix, QStringList{QStringLiteral(":/images")} + paths);
        return true;
    }();
    Q_UNUSED(added);
}

} // namespace

QColor KWColor::colorFromRGB(quint64 rgb)
{
    return colorFromRGBA(rgb, 1.0f);
}

QColor KWColor::colorFromRGBA(quint64 rgb, float alpha)
{
    return rgbColor(channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha);
}

QColor KWColor::whiteColorWithAlpha(float alpha)
{
    return rgbColor(1.0f, 1.0f, 1.0f, alpha);
}

QColor KWColor::blackColorWithAlpha(float alpha)
{
    return rgbColor(0.0f, 0.0f, 0.0f, alpha);
}

QColor KWColor::x000000()
{
    return QColor(Qt::black);
}

QColor KWColor::xffffff()
{
    return QColor(Qt::white);
}

QColor KWColor::x000000WithAlpha(float alpha)
{
    return blackColorWithAlpha(alpha);
}

QColor KWColor::xffffffWithAlpha(float alpha)
{
    return whiteColorWithAlpha(alpha);
}

QColor KWColor::x888888()
{
    return colorFromRGB(0x888888);
}

QColor KWColor::x333333()
{
    return colorFromRGB(0x333333);
}

QBrush KWColor::colorWithPatternImageFile(const QString &imageName)
{
    ensureCompiledImagesSearched();
    if (imageName.isEmpty() || imageName.contains(QLatin1Char('/'))) {
        QVLogWarning(QStringLiteral("no pattern image named \"%1\"").arg(imageName));
        return QBrush();
    }
    QStringList candidates{imageName};
    // The name is tried as given first: "paper" leads to images:paper and then images:paper.png,
    // while "paper.PNG" is tried only as it stands.
    if (!imageName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        candidates.append(imageName + QLatin1String(".png"));
    for (const QString &candidate : candidates) {
        // QImage is null for a missing file and for one it cannot decode, so either case moves on
        // to the next candidate.
        const QImage image(kImagesPrefix + QLatin1Char(':') + candidate);
        if (!image.isNull())
            return QBrush(image);
    }
    QVLogWarning(QStringLiteral("no pattern image named \"%1\"").arg(imageName));
    return QBrush();
}

QColor KWColorFromRGB(quint64 rgb)
{
    return KWColor::colorFromRGB(rgb);
}

QColor KWColorFromRGBA(quint64 rgb, float alpha)
{
    return KWColor::colorFromRGBA(rgb, alpha);
}

QColor KWColorClear()
{
    return QColor(Qt::transparent);
}

QColor KWColorWhite()
{
    return QColor(Qt::white);
}

QColor KWColorBlack()
{
    return QColor(Qt::black);
}

QColor KWColorRed()
{
    return QColor(Qt::red);
}

QColor KWColorGreen()
{
    return QColor(Qt::green);
}

QColor KWColorBlue()
{
    return QColor(Qt::blue);
}

QColor KWColorYellow()
{
    return QColor(Qt::yellow);
}

QColor KWColorCyan()
{
    return QColor(Qt::cyan);
}

QColor KWColorGray()
{
    return QColor(Qt::gray);
}

QColor KWColorWhiteWithAlpha(float alpha)
{
    return KWColor::whiteColorWithAlpha(alpha);
}

QColor KWColorBlackWithAlpha(float alpha)
{
    return KWColor::blackColorWithAlpha(alpha);
}

QColor KWColorFFFFFF()
{
    return KWColor::xffffff();
}

QColor KWColor000000()
{
    return KWColor::x000000();
}

QColor KWColorFFFFFFWithAlpha(float alpha)
{
    return KWColor::xffffffWithAlpha(alpha);
}

QColor KWColor000000WithAlpha(float alpha)
{
    return KWColor::x000000WithAlpha(alpha);
}

QColor KWColor888888()
{
    return KWColor::x888888();
}

QColor KWColor333333()
{
    return KWColor::x333333();
}
