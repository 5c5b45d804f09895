/*
 * Checks heightWithWidth, which returns the height a text takes when laid out at a given width and
 * font size, with or without extra line spacing. Real font metrics differ between machines, so
 * apart from empty text, which must be exactly 0, the tests compare two measurements or accept a
 * range instead of expecting fixed heights. The tests share no state and can run in any order.
 */
#include "QuorvaTest.h"

#include "QVStringHelpers.h"

// Text layout needs fonts, hence the GUI application.
class QVStringHelpersWidgetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heightOfEmptyTextIsZero_data();
    void heightOfEmptyTextIsZero();
    void heightGrowsWithLines();
    void heightGrowsWithLineSpacingOnlyForSeveralLines();
    void narrowerWidthWrapsIntoMoreLines();
    void largerFontIsTaller();
};

void QVStringHelpersWidgetsTest::heightOfEmptyTextIsZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");

    QTest::newRow("empty, wide") << QStringLiteral("") << 300.0;
    // Zero and negative widths are paired with empty text to show that emptiness alone gives 0,
    // whatever the width.
    QTest::newRow("empty, zero width") << QStringLiteral("") << 0.0;
    QTest::newRow("empty, negative width") << QStringLiteral("") << -5.0;
    QTest::newRow("none") << QString() << 300.0;
}

void QVStringHelpersWidgetsTest::heightOfEmptyTextIsZero()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QCOMPARE(heightWithWidth(text, width, 13, false), 0.0);
    QCOMPARE(heightWithWidth(text, width, 13, true), 0.0);
}

void QVStringHelpersWidgetsTest::heightGrowsWithLines()
{
    const double one = heightWithWidth(QStringLiteral("Buy milk"), 300, 13, false);
    const double three = heightWithWidth(QStringLiteral("Buy milk\nand bread\nand eggs"), 300, 13, false);
    QVERIFY(one > 0);
    // The factor is 2.5 and not 3 because three lines need not measure exactly three times one
    // line.
    QVERIFY2(three > 2.5 * one, qPrintable(QStringLiteral("%1 vs %2").arg(three).arg(one)));
    // A blank line still takes a line's height.
    QVERIFY(heightWithWidth(QStringLiteral(" "), 300, 13, false) > 0);
}

void QVStringHelpersWidgetsTest::heightGrowsWithLineSpacingOnlyForSeveralLines()
{
    const QString lines = QStringLiteral("first\nsecond\nthird");
    const double plain = heightWithWidth(lines, 300, 13, false);
    // Three lines have two gaps, so the accepted extra is 9.5 to 15.5 points: two or three
    // spacings of 5, with half a point of tolerance at each end.
    const double spaced = heightWithWidth(lines, 300, 13, true);
    // About 5 points between each pair of lines (and possibly after the last one).
    QVERIFY2(spaced >= plain + 2 * 5 - 0.5 && spaced <= plain + 3 * 5 + 0.5,
             qPrintable(QStringLiteral("%1 vs %2").arg(spaced).arg(plain)));
}

void QVStringHelpersWidgetsTest::narrowerWidthWrapsIntoMoreLines()
{
    const QString text = QStringLiteral("Call the plumber about the leaking tap in the kitchen before Friday");
    const double wide = heightWithWidth(text, 2000, 13, false);
    // Same text and font as the wide layout, so only wrapping can add height.
    const double narrow = heightWithWidth(text, 120, 13, false);
    QVERIFY2(narrow > 2 * wide, qPrintable(QStringLiteral("%1 vs %2").arg(narrow).arg(wide)));
}

void QVStringHelpersWidgetsTest::largerFontIsTaller()
{
    const QString text = QStringLiteral("Buy milk");
    QVERIFY(heightWithWidth(text, 300, 24, false) > heightWithWidth(text, 300, 10, false));
    // A size of 0 falls back to the system font's own size instead of failing.
    QVERIFY(heightWithWidth(text, 300, 0, false) > 0);
}

QUORVA_TEST_MAIN(QVStringHelpersWidgetsTest)
#include "tst_QVStringHelpers_widgets.moc"
