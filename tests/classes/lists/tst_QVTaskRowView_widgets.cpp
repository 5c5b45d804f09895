// The card behind a list row: its frames for each corner style, and by pixel probes its fill, its
// rounded and square corners, the separator of a middle row and the selection tint inside the
// border.

#include "QuorvaTest.h"

#include "QVTaskRowView.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr QRgb background = 0xFFEDEDED;

// A row of the given style painted on the table's background, 60 x 38.
QImage paintedRow(qint64 style, bool selected)
{
    QImage image(60, 38, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    const QVTaskRowView row(style, QVRowCornerRadius);
    const QRectF bounds(0, 0, 60, 38);
    row.drawBackground(&painter, bounds);
    if (selected)
        row.drawSelection(&painter, bounds);
    return image;
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestQVTaskRowView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frames_data()
    {
        QTest::addColumn<qint64>("style");
        QTest::addColumn<QString>("border");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("selection");
        // Bounds 0 0 100 36.
        QTest::newRow("single row") << qint64(15) << "0.5 0.5 99 34" << "0.5 1.5 99 33" << "1.5 1 97 33";
        QTest::newRow("first row") << qint64(3) << "0.5 0.5 99 37" << "0.5 1.5 99 36" << "1.5 1 97 36";
        QTest::newRow("top left only") << qint64(1) << "0.5 0.5 99 37" << "0.5 1.5 99 36" << "1.5 1 97 36";
        QTest::newRow("last row") << qint64(12) << "0.5 -0.5 99 35" << "0.5 0.5 99 34" << "1.5 0.5 97 33.5";
        QTest::newRow("middle row") << qint64(0) << "0.5 -1 99 38" << "0.5 0 99 37" << "1.5 1 97 36";
    }

    void frames()
    {
        QFETCH(qint64, style);
        QFETCH(QString, border);
        QFETCH(QString, fill);
        QFETCH(QString, selection);
        const QVTaskRowView row(style, QVRowCornerRadius);
        const QRectF bounds(0, 0, 100, 36);
        QCOMPARE(rectText(row.borderFrame(bounds)), border);
        QCOMPARE(rectText(row.frameForFill(bounds)), fill);
        QCOMPARE(rectText(row.frameForSelectionFill(bounds)), selection);
    }

    void bottomShadowFollowsTheBottomCorners()
    {
        const QVTaskRowView row(12, 3.0);
        const QPainterPath path = row.bottomShadowPath(QRectF(0, 0, 60, 38));
        QCOMPARE(path.elementAt(0).x, 60.0);
        QCOMPARE(path.elementAt(0).y, 34.5);
        const QPointF end = path.currentPosition();
        QCOMPARE(end, QPointF(0, 34.5));
        QCOMPARE(path.boundingRect(), QRectF(0, 34.5, 60, 3));
    }

    // Probes: fill in the middle, corners rounded or square, border and separator lines.
    void pixels_data()
    {
        QTest::addColumn<qint64>("style");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QString>("expected");   // "fill", "background", "darker", "separator" (darker than the fill)
        QTest::newRow("single: fill") << qint64(15) << QPoint(30, 19) << "fill";
        QTest::newRow("single: top-left corner rounded") << qint64(15) << QPoint(0, 0) << "background";
        QTest::newRow("single: bottom-right corner rounded") << qint64(15) << QPoint(59, 37) << "background";
        QTest::newRow("single: left border") << qint64(15) << QPoint(0, 19) << "darker";
        QTest::newRow("single: bottom border") << qint64(15) << QPoint(30, 36) << "darker";
        QTest::newRow("first: top-left rounded") << qint64(3) << QPoint(0, 0) << "background";
        QTest::newRow("first: bottom-left square") << qint64(3) << QPoint(0, 37) << "darker";
        QTest::newRow("middle: top-left square, separator") << qint64(0) << QPoint(0, 0) << "darker";
        QTest::newRow("middle: separator across the top") << qint64(0) << QPoint(30, 0) << "separator";
        QTest::newRow("middle: fill") << qint64(0) << QPoint(30, 19) << "fill";
        QTest::newRow("last: bottom-left rounded") << qint64(12) << QPoint(0, 37) << "background";
        QTest::newRow("last: bottom shadow") << qint64(12) << QPoint(30, 37) << "darker";
        QTest::newRow("last: top-left square") << qint64(12) << QPoint(0, 0) << "darker";
    }

    void pixels()
    {
        QFETCH(qint64, style);
        QFETCH(QPoint, probe);
        QFETCH(QString, expected);
        const QColor pixel = paintedRow(style, false).pixelColor(probe);
        if (expected == QLatin1String("fill"))
            QCOMPARE(pixel.rgb(), QColor(0xFAFAF9).rgb());
        else if (expected == QLatin1String("background"))
            QCOMPARE(pixel.rgb(), QColor(background).rgb());
        else if (expected == QLatin1String("separator"))
            QVERIFY2(pixel.lightness() < QColor(0xFAFAF9).lightness() - 8, qPrintable(pixel.name()));
        else
            QVERIFY2(pixel.lightness() < QColor(background).lightness() - 4, qPrintable(pixel.name()));
    }

    // The tint lies inside the border: the fill is tinted blue, the border pixels stay as they are.
    void selectionTintInsideTheBorder_data()
    {
        QTest::addColumn<qint64>("style");
        QTest::newRow("single") << qint64(15);
        QTest::newRow("first") << qint64(3);
        QTest::newRow("middle") << qint64(0);
        QTest::newRow("last") << qint64(12);
    }

    void selectionTintInsideTheBorder()
    {
        QFETCH(qint64, style);
        const QImage plain = paintedRow(style, false);
        const QImage selected = paintedRow(style, true);
        const QColor tinted = selected.pixelColor(30, 19);
        QCOMPARE(plain.pixelColor(30, 19).rgb(), QColor(0xFAFAF9).rgb());
        QVERIFY2(tinted.blue() > tinted.red() + 8, qPrintable(tinted.name()));
        QVERIFY2(qAbs(tinted.red() - 238) <= 1 && qAbs(tinted.green() - 244) <= 1, qPrintable(tinted.name()));
        for (int y = 0; y < 38; ++y) {
            QCOMPARE(selected.pixelColor(0, y).rgb(), plain.pixelColor(0, y).rgb());
            QCOMPARE(selected.pixelColor(59, y).rgb(), plain.pixelColor(59, y).rgb());
        }
        // The top edge (border or separator) of rows that start a card or sit in its middle, the
        // bottom border of rows that end it.
        const int edge = style & QVRowCornerBottom ? 36 : 0;
        for (int x = 0; x < 60; ++x)
            QCOMPARE(selected.pixelColor(x, edge).rgb(), plain.pixelColor(x, edge).rgb());
    }
};

QUORVA_TEST_MAIN(TestQVTaskRowView)
#include "tst_QVTaskRowView_widgets.moc"
