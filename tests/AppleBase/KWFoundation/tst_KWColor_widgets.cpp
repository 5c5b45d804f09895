/*
 * Compares the colour, pattern image and font helpers with component values and with Qt's own
 * colours and system font. The data functions call the helpers while building their rows, so a row
 * already carries the finished QColor or QFont, and one test body serves free functions and class
 * functions alike. The pattern test makes its own image and registers its folder under the
 * "images" search prefix before it asks for a brush. Out-of-range and NaN input is covered for
 * alpha values and font sizes.
 */
#include "QuorvaTest.h"

#include "KWColor.h"
#include "KWFont.h"

#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

// Colours from numbers, the named colours, pattern brushes and system fonts.
class TestKWColor : public QObject
{
    Q_OBJECT

    // Components as single-precision values, the precision they are made in.
    static void compareComponents(const QColor &color, float red, float green, float blue, float alpha)
    {
        // A failed check returns from this helper only, not from the test that called it.
        // namedWhiteAndNumberWhite therefore still runs its rgba comparisons afterwards.
        QVERIFY(color.isValid());
        QCOMPARE(color.spec(), QColor::Rgb);
        // A byte fits the 16-bit channel exactly, since 65535 = 255 * 257: byte 128 is kept as
        // 32896, and 32896 / 65535 equals 128 / 255. That is why the colour channels need no
        // allowance like the one for alpha, where 0.5 falls between two steps.
        QCOMPARE(float(color.redF()), red);
        QCOMPARE(float(color.greenF()), green);
        QCOMPARE(float(color.blueF()), blue);
        // QColor keeps 16 bits per channel, so an alpha comes back within 1/65535.
        QVERIFY2(qAbs(color.alphaF() - alpha) <= 1.0 / 65535, qPrintable(QString::number(color.alphaF())));
    }

private Q_SLOTS:
    void fromNumber_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<float>("red");
        QTest::addColumn<float>("green");
        QTest::addColumn<float>("blue");
        QTest::addColumn<float>("alpha");
        const float half = 128.0f / 255.0f;   // 0.50196081
        QTest::newRow("orange") << KWColorFromRGB(0xFF8000) << 1.0f << half << 0.0f << 1.0f;
        // Only the low 24 bits count, so 0xABFF8000 gives the same orange as 0xFF8000. The 0xAB is
        // not taken as an alpha, and the colour stays opaque.
        QTest::newRow("bits above 23 are dropped") << KWColorFromRGB(0xABFF8000ull) << 1.0f << half << 0.0f << 1.0f;
        // The low 24 bits are all zero, so this is opaque black although the bits above them are
        // set.
        QTest::newRow("highest bits are dropped") << KWColorFromRGB(0xFFFFFFFFFF000000ull) << 0.0f << 0.0f << 0.0f << 1.0f;
        // Bytes run red, green, blue from high to low: 0x00, 0x80 and 0xFF. Red and blue swapped
        // would show up here.
        QTest::newRow("class form") << KWColor::colorFromRGB(0x0080FF) << 0.0f << half << 1.0f << 1.0f;
        QTest::newRow("with alpha") << KWColorFromRGBA(0x000000, 0.5f) << 0.0f << 0.0f << 0.0f << 0.5f;
        QTest::newRow("black with alpha") << KWColor000000WithAlpha(0.5f) << 0.0f << 0.0f << 0.0f << 0.5f;
        QTest::newRow("black with alpha, class") << KWColor::blackColorWithAlpha(0.25f) << 0.0f << 0.0f << 0.0f << 0.25f;
        QTest::newRow("white with alpha") << KWColorFFFFFFWithAlpha(0.3f) << 1.0f << 1.0f << 1.0f << 0.3f;
        QTest::newRow("white with alpha, class") << KWColor::xffffffWithAlpha(0.75f) << 1.0f << 1.0f << 1.0f << 0.75f;
        QTest::newRow("grey 888888") << KWColor888888() << 136.0f / 255.0f << 136.0f / 255.0f << 136.0f / 255.0f << 1.0f;
        // 0x33 is 51, and 51 / 255 is 0.2.
        QTest::newRow("grey 333333") << KWColor::x333333() << 0.2f << 0.2f << 0.2f << 1.0f;
        QTest::newRow("priority high") << KWColorFromRGB(0xC05318) << 192.0f / 255.0f << 83.0f / 255.0f << 24.0f / 255.0f << 1.0f;
        // QColor holds no alpha outside 0 to 1: such an alpha is read the way the display does.
        QTest::newRow("alpha above 1") << KWColorFromRGBA(0xFF0000, 1.5f) << 1.0f << 0.0f << 0.0f << 1.0f;
        QTest::newRow("alpha below 0") << KWColorWhiteWithAlpha(-0.25f) << 1.0f << 1.0f << 1.0f << 0.0f;
        // NaN lies neither above 1 nor below 0, so limiting the range does not settle it. The
        // expected result is opaque, not clear.
        QTest::newRow("alpha NaN") << KWColorBlackWithAlpha(std::numeric_limits<float>::quiet_NaN()) << 0.0f << 0.0f << 0.0f << 1.0f;
    }

    void fromNumber()
    {
        QFETCH(QColor, color);
        QFETCH(float, red);
        QFETCH(float, green);
        QFETCH(float, blue);
        QFETCH(float, alpha);
        compareComponents(color, red, green, blue, alpha);
    }

    void namedColors_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("named");
        // Qt::transparent is black with alpha 0, so a clear colour made from white would not
        // compare equal.
        QTest::newRow("clear") << KWColorClear() << QColor(Qt::transparent);
        QTest::newRow("white") << KWColorWhite() << QColor(Qt::white);
        QTest::newRow("FFFFFF") << KWColorFFFFFF() << QColor(Qt::white);
        QTest::newRow("xffffff") << KWColor::xffffff() << QColor(Qt::white);
        QTest::newRow("black") << KWColorBlack() << QColor(Qt::black);
        QTest::newRow("000000") << KWColor000000() << QColor(Qt::black);
        QTest::newRow("x000000") << KWColor::x000000() << QColor(Qt::black);
        QTest::newRow("red") << KWColorRed() << QColor(Qt::red);
        QTest::newRow("green") << KWColorGreen() << QColor(Qt::green);
        QTest::newRow("blue") << KWColorBlue() << QColor(Qt::blue);
        QTest::newRow("yellow") << KWColorYellow() << QColor(Qt::yellow);
        QTest::newRow("cyan") << KWColorCyan() << QColor(Qt::cyan);
        // Qt::gray is #a0a0a4, slightly blue and lighter than the middle grey 0x808080.
        QTest::newRow("gray") << KWColorGray() << QColor(Qt::gray);
    }

    void namedColors()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, named);
        // QColor's comparison covers the colour spec and the full 16-bit channels, so it is
        // stricter than comparing rgba values.
        QCOMPARE(color, named);
    }

    // Qt keeps one RGB space: the named white and the white made from 0xFFFFFF are the same
    // opaque white, the latter made through the byte rule.
    void namedWhiteAndNumberWhite()
    {
        compareComponents(KWColorFromRGB(0xFFFFFF), 1.0f, 1.0f, 1.0f, 1.0f);
        // rgba() packs each channel into 8 bits, alpha included, so this compares the colours as
        // 32-bit ARGB values.
        QCOMPARE(KWColorFromRGB(0xFFFFFF).rgba(), KWColorWhite().rgba());
        QCOMPARE(KWColorFromRGB(0x000000).rgba(), KWColorBlack().rgba());
    }

    void patternBrush()
    {
        QTemporaryDir images;
        QVERIFY(images.isValid());
        // Width and height differ, so a tile with its sides swapped would fail the size check
        // below.
        QImage tile(4, 2, QImage::Format_ARGB32);
        tile.fill(QColor(0x12, 0x34, 0x56));
        QVERIFY(tile.save(images.filePath(QStringLiteral("bg-pattern.png"))));
        // From here on "images:bg-pattern.png" resolves to the file just saved. The search path is
        // global to the process and stays registered after the test, while the folder goes away
        // with the QTemporaryDir.
        QDir::addSearchPath(QStringLiteral("images"), images.path());

        // The name works with or without its extension; both forms must lead to the same tile.
        for (const QString &name : {QStringLiteral("bg-pattern"), QStringLiteral("bg-pattern.png")}) {
            const QBrush brush = KWColor::colorWithPatternImageFile(name);
            QCOMPARE(brush.style(), Qt::TexturePattern);
            QCOMPARE(brush.textureImage().size(), QSize(4, 2));
            // PNG is lossless, so the pixel must match exactly, with no tolerance.
            QCOMPARE(brush.textureImage().pixelColor(1, 1).rgb(), QColor(0x12, 0x34, 0x56).rgb());
        }
        // An image that cannot be found gives a brush that paints nothing, not a texture brush
        // with an empty image.
        QCOMPARE(KWColor::colorWithPatternImageFile(QStringLiteral("no-such-image")).style(), Qt::NoBrush);
        QCOMPARE(KWColor::colorWithPatternImageFile(QString()).style(), Qt::NoBrush);
        // Names, not paths.
        QCOMPARE(KWColor::colorWithPatternImageFile(images.filePath(QStringLiteral("bg-pattern.png"))).style(), Qt::NoBrush);
    }

    void fonts_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        // Pixel sizes are whole: a fractional size goes to the nearest.
        QTest::newRow("12.5") << KWFontWithSize(12.5f) << 13 << false;
        QTest::newRow("12.4") << KWFontWithSize(12.4f) << 12 << false;
        QTest::newRow("11") << KWFont11() << 11 << false;
        QTest::newRow("12") << KWFont12() << 12 << false;
        QTest::newRow("bold 12") << KWFontBold12() << 12 << true;
        QTest::newRow("13") << KWFont13() << 13 << false;
        QTest::newRow("14") << KWFont14() << 14 << false;
        QTest::newRow("bold 14") << KWFontBold14() << 14 << true;
        QTest::newRow("15") << KWFont15() << 15 << false;
        QTest::newRow("16") << KWFont16() << 16 << false;
        QTest::newRow("bold 16") << KWFontBold16() << 16 << true;
        QTest::newRow("17") << KWFont17() << 17 << false;
        QTest::newRow("18") << KWFont18() << 18 << false;
        QTest::newRow("bold 18") << KWFontBold18() << 18 << true;
        QTest::newRow("bold 13 by class") << KWFont::boldSystemFontOfSize(13) << 13 << true;
    }

    void fonts()
    {
        QFETCH(QFont, font);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        // pixelSize() is -1 for a font sized in points, so this also shows that the size was set
        // in pixels.
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(font.pointSizeF(), -1.0);   // no point size: the size does not follow the screen's dpi
        QCOMPARE(font.bold(), bold);
        // The family comes from the system's general font, whatever it is on this machine, and
        // bold must not change it.
        QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }

    void unusableSizeKeepsTheSystemSize()
    {
        // Read from the system font at run time, because the default size differs between
        // machines.
        const qreal systemSize = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
        // Each value fails to give a usable whole pixel size in its own way: 0.4 is positive but
        // rounds to 0, NaN and infinity have no integer value, and 1e12 is finite but far above
        // the largest 32-bit int, about 2.1e9.
        for (const float size : {0.0f, 0.4f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), 1e12f}) {
            QCOMPARE(KWFontWithSize(size).pointSizeF(), systemSize);
            // Compares the whole font, so the fallback must leave the other attributes of the
            // system font alone as well as its size.
            QCOMPARE(KWFontWithSize(size), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        }
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output for
// it has to be included here, after the class.
QUORVA_TEST_MAIN(TestKWColor)
#include "tst_KWColor_widgets.moc"
