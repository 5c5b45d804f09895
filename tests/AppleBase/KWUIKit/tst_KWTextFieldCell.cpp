/*
 * Checks the text rectangle a cell computes from a frame, a font, a leading offset and a blank
 * tail, working out the expected values afresh from the font's metrics.
 */
#include "QuorvaTest.h"

#include "KWTextFieldCell.h"

#include <QFontMetricsF>

#include <cmath>

class TestKWTextFieldCell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text rectangle: centred on one line, moved up a point, with offsets at both ends.
    void centredRect_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("tail");
        QTest::newRow("plain") << QRectF(0, 0, 100, 30) << 0.0 << 0.0;
        QTest::newRow("offsets") << QRectF(10, 20, 100, 30) << 2.0 << 2.0;
        QTest::newRow("odd spare height") << QRectF(0, 0, 80, 27) << 4.0 << 0.0;
        // A frame 5 high is shorter than the line, so the inset goes negative and the text
        // rectangle grows beyond the frame.
        QTest::newRow("lower than a line") << QRectF(0, 0, 80, 5) << 0.0 << 3.0;
    }

    void centredRect()
    {
        QFETCH(QRectF, frame);
        QFETCH(double, offset);
        QFETCH(double, tail);
        KWTextFieldCell cell;
        cell.setTextOffset(offset);
        cell.setTextTailBlankWidth(tail);
        QFont font;
        font.setPixelSize(13);
        const QFontMetricsF metrics(font);
        // With a line of 15, a frame of 27 gives an inset of 6 and a text height of 27 - 12 + 2 =
        // 17; a frame of 5 gives -5 and again 17.
        const double inset = std::floor((frame.height() - (metrics.ascent() + metrics.descent())) * 0.5);
        const QRectF text = cell.adjustedFrameToVerticallyCenterText(frame, font);
        QCOMPARE(text.x(), frame.x() + offset);
        QCOMPARE(text.y(), frame.y() + inset - 1);
        QCOMPARE(text.width(), frame.width() - offset - tail);
        QCOMPARE(text.height(), frame.height() - 2 * inset + 2);
        // The line's middle stays within a point of the frame's middle.
        QVERIFY(std::abs(text.center().y() - frame.center().y()) <= 1.0);
    }
};

QUORVA_TEST_MAIN(TestKWTextFieldCell)
#include "tst_KWTextFieldCell.moc"
