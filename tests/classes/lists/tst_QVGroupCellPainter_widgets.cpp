// Section headers and context rows: the header's text with and without its count, its fold
// button and click area, the context row's title, and a picture of both.

#include "ListCellTestSupport.h"

#include "QVListCellPainters.h"
#include "QVTextMeasurer.h"

#include <QPainter>

using Kind = QVCellElementKind;

namespace {
// Widths in the expected strings come from this measurer, at seven pixels a character, so they
// don't depend on the fonts installed.
const QVFixedWidthTextMeasurer &sevenPixels = ListCellTest::sevenPixels();

// Builds a header titled "Work" from the three values the tests vary. The title stays fixed
// because the expected rectangles count on its four letters.
QVGroupHeaderData header(bool folded, bool force, qint64 count)
{
    QVGroupHeaderData data;
    data.title = QStringLiteral("Work");
    data.folded = folded;
    data.forceItemCount = force;
    data.itemCount = count;
    return data;
}
} // namespace

// Each test slot runs once for every row of the slot named like it with _data. The tests share no
// state beyond the measurer, so their order doesn't matter.
class tst_QVGroupCellPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerText_data()
    {
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("force");
        // A column's type must match the streamed value exactly, hence the qint64 casts in the
        // rows below.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A count of 3 is given but left out, as the group is neither folded nor forced to show
        // it. The title runs to the right edge: 17 + 383 = 400.
        QTest::newRow("open") << false << false << qint64(3) << "Work"
                              << "FoldClickArea 12,0,388,24 | FoldButton 0,8,12,12 | Title 17,7,383,17";
        // The count starts where the title's text ends, 17 + 4 * 7 = 45, and takes the remaining
        // 355 pixels. The title's own rectangle keeps its full width, so the two overlap.
        QTest::newRow("folded") << true << false << qint64(3) << "Work (3)"
                                << "FoldClickArea 12,0,388,24 | FoldButton 0,8,12,12 | Title 17,7,383,17 | "
                                   "ItemCount 45,7,355,17";
        // Forcing shows the count on an open group too, with the same rectangles as when folded.
        QTest::newRow("one item per group") << false << true << qint64(7) << "Work (7)"
                                            << "FoldClickArea 12,0,388,24 | FoldButton 0,8,12,12 | "
                                               "Title 17,7,383,17 | ItemCount 45,7,355,17";
        // Nobody answered the count.
        QTest::newRow("no count") << true << false << qint64(0) << "Work (0)"
                                  << "FoldClickArea 12,0,388,24 | FoldButton 0,8,12,12 | Title 17,7,383,17 | "
                                     "ItemCount 45,7,355,17";
    }

    void headerText()
    {
        QFETCH(bool, folded);
        QFETCH(bool, force);
        QFETCH(qint64, count);
        const QVGroupHeaderData data = header(folded, force, count);
        QTEST(QVListCellLayout::groupHeaderText(data), "text");
        // The layout takes only a width, so the rectangles are relative to the header's own top
        // left corner.
        const QVCellLayout layout = QVListCellLayout::groupHeader(data, 400, sevenPixels);
        QTEST(ListCellTest::describe(layout), "expected");
        // The pointer can be used unchecked: every expected string names a FoldButton and a Title,
        // and QTEST above returns from the test on a mismatch.
        QCOMPARE(layout.find(Kind::FoldButton)->image,
                 folded ? QStringLiteral("icon-folded") : QStringLiteral("icon-unfolded"));
        QCOMPARE(layout.find(Kind::Title)->style, QVMacAttributesHelper::groupNameAttribute());
        // The open row has no count element, so its style is compared only where one exists.
        if (const QVCellElement *suffix = layout.find(Kind::ItemCount))
            QCOMPARE(suffix->style, QVMacAttributesHelper::groupNameItemCountAttribute());
    }

    void headerClicks_data()
    {
        // Points are relative to the cell, and headerClicks() adds the cell's position.
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("expected");
        QTest::newRow("fold button") << QPointF(6, 14) << int(Kind::FoldButton);
        // A click on the title reports the fold area, not the title element, so the whole strip
        // right of x = 12 folds the group.
        QTest::newRow("the name") << QPointF(30, 12) << int(Kind::FoldClickArea);
        QTest::newRow("far right") << QPointF(395, 5) << int(Kind::FoldClickArea);
        // Misses both targets: x = 6 lies left of the click area, which starts at 12, and y = 3
        // lies above the button, which starts at 8.
        QTest::newRow("above the fold button") << QPointF(6, 3) << int(Kind::None);
        // Still inside the 36 pixel high cell, but below the click area's 24 pixels.
        QTest::newRow("below the header strip") << QPointF(100, 30) << int(Kind::None);
    }

    void headerClicks()
    {
        QFETCH(QPointF, point);
        QFETCH(int, expected);
        // The origin is away from zero so that a hit test ignoring the cell's position fails: the
        // point 6,14 is passed as 26,64.
        const QRectF rect(20, 50, 400, 36);
        QCOMPARE(int(QVGroupCellPainter::hitTest(rect, header(false, false, 0), point + rect.topLeft())), expected);
    }

    void contextRow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // The width is the text plus four pixels: 4 * 7 + 4 = 32.
        QTest::newRow("short") << "Home" << "Title 20,8,32,20";
        // An empty title yields no element at all, not one of zero width.
        QTest::newRow("empty") << "" << "";
        // A name as wide as the table is cut at the table's width.
        QTest::newRow("long") << QString(50, QLatin1Char('c')) << "Title 20,8,300,20";
    }

    void contextRow()
    {
        QFETCH(QString, title);
        // At a width of 300 the fifty letters of the long row, 350 pixels of text, don't fit.
        QTEST(ListCellTest::describe(QVListCellLayout::contextRow({title}, 300, sevenPixels)), "expected");
    }

    void pictureOfHeadersAndContexts()
    {
        QImage image(420, 4 * 36 + 20, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is filled before anything is drawn.
        image.fill(QColor(0xEEF1F4));
        QPainter painter(&image);
        QVCellState state;
        QVGroupCellPainter::paint(&painter, QRectF(10, 10, 400, 36), header(false, false, 4), state);
        QVGroupCellPainter::paint(&painter, QRectF(10, 46, 400, 36), header(true, false, 12), state);
        painter.setPen(QColor(0, 0, 0, 31));
        painter.setBrush(QColor(0xFAFAF9));
        // The box spans both context rows, from y = 82 to 154. It is drawn before them, or its
        // brush would cover their titles.
        painter.drawRect(QRectF(10.5, 82.5, 399, 71));
        painter.drawLine(QPointF(11, 118.5), QPointF(409, 118.5));
        QVContextCellPainter::paint(&painter, QRectF(10, 82, 400, 36), {QStringLiteral("Errands")}, state);
        QVContextCellPainter::paint(&painter, QRectF(10, 118, 400, 36),
                                    {QStringLiteral("A context with a long name that runs on and on past the edge")},
                                    state);
        // Painting has to end before the image is saved, as the painter still holds it until then.
        painter.end();
        // Only the saving is checked; how the cells look is left to whoever opens the picture.
        QVERIFY(ListCellTest::savePng(image, QStringLiteral("header-context-cells")));
    }
};

QUORVA_TEST_MAIN(tst_QVGroupCellPainter)
#include "tst_QVGroupCellPainter_widgets.moc"
