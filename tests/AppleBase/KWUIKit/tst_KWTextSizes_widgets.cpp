// Text at the interface's sizes on screens of different density. Sizes, frames and offsets are
// logical pixels: a font of size 13 is 13 pixels whatever the dots per inch of the device, and a
// digit field keeps its 20 x 18 frame with its largest number drawn inside it. The program runs
// twice, on a plain screen and with Qt's scale factor 2 (a high-density screen); each run also
// measures on paint devices of 96 and 192 dots per inch at pixel ratios 1 and 2.

#include "QuorvaTest.h"

#include "KWFont.h"
#include "QVEstimatedTimeView.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QScreen>

namespace {

// A paint device at the given dots per inch and device pixel ratio.
QImage device(int dpi, qreal ratio)
{
    QImage image(QSize(40, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

class TestKWTextSizes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void densities_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("96 dpi") << 96 << qreal(1);
        QTest::newRow("192 dpi") << 192 << qreal(1);
        QTest::newRow("96 dpi, ratio 2") << 96 << qreal(2);
    }

    // The sizes are pixels, and the measures of a text do not follow the device's dots per inch.
    void fontsArePixelSized_data() { densities_data(); }
    void fontsArePixelSized()
    {
        QFETCH(int, dpi);
        QFETCH(qreal, ratio);
        const QImage image = device(dpi, ratio);
        QCOMPARE(image.logicalDpiY(), dpi);

        const QFont font = KWFont13();
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(QFontInfo(font).pixelSize(), 13);
        QCOMPARE(KWFont::boldSystemFontOfSize(14).pixelSize(), 14);

        const QImage plainDevice = device(96, 1);
        const QFontMetricsF here(font, &image);
        const QFontMetricsF plain(font, &plainDevice);
        const QString text = QStringLiteral("Buy milk 0123456789");
        QCOMPARE(here.horizontalAdvance(text), plain.horizontalAdvance(text));
        QCOMPARE(here.height(), plain.height());
        // A 13-pixel font's line is about 13 pixels, not the 17 of 13 points at 96 dpi.
        QVERIFY2(here.height() < 16, qPrintable(QString::number(here.height())));
    }

    // The digit fields stay 20 x 18 and their largest number is no wider than that frame (it is
    // drawn from the right edge less one pixel).
    void digitFieldsKeepTheirFrame_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qint64>("maxHour");
        QTest::newRow("96 dpi, 8 hours") << 96 << qreal(1) << qint64(8);
        QTest::newRow("96 dpi, 99 hours") << 96 << qreal(1) << qint64(99);
        QTest::newRow("192 dpi, 99 hours") << 192 << qreal(1) << qint64(99);
        QTest::newRow("96 dpi, ratio 2, 99 hours") << 96 << qreal(2) << qint64(99);
    }
    void digitFieldsKeepTheirFrame()
    {
        QFETCH(int, dpi);
        QFETCH(qreal, ratio);
        QFETCH(qint64, maxHour);
        QVEstimatedTimeView view(QRect(0, 0, 130, 24));
        view.setMaxHour(maxHour);
        view.setMaxMinute(59);
        view.setHour(maxHour);
        view.setMinute(59);
        for (QVNumberInputView *field : {view.hourInputView(), view.minuteInputView()}) {
            QCOMPARE(field->size(), QSize(20, 18));
            const QImage image = device(dpi, ratio);
            const QFontMetricsF metrics(*field->valueDictionary().font, &image);
            const qreal width = metrics.horizontalAdvance(QString::number(field->maxNumber()));
            QVERIFY2(width <= field->width(), qPrintable(QString::number(width)));
            QVERIFY2(metrics.height() <= field->height(), qPrintable(QString::number(metrics.height())));
        }
        // The row is laid out from the fields' own width: minutes start 20 + 2 + "h" + 10 after hours.
        const qreal hour = view.textAttributes().size(QStringLiteral("h")).width();
        QVERIFY(qAbs(view.minuteInputView()->x() - view.hourInputView()->x() - (20 + 2 + hour + 10)) <= 1);
    }

    // On this run's screen the view is drawn at the screen's pixel ratio, frames unchanged.
    void screenDrawsAtItsRatio()
    {
        QVEstimatedTimeView view(QRect(0, 0, 130, 24));
        view.setMaxHour(99);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const qreal ratio = view.screen()->devicePixelRatio();
        QCOMPARE(ratio, qreal(qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? 2 : 1));
        QCOMPARE(view.hourInputView()->size(), QSize(20, 18));
        const QPixmap picture = view.hourInputView()->grab();
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.size(), QSize(20, 18) * ratio);
        QCOMPARE(QFontInfo(*view.hourInputView()->valueDictionary().font).pixelSize(), 14);
    }
};

QUORVA_TEST_MAIN(TestKWTextSizes)
#include "tst_KWTextSizes_widgets.moc"
