/*
 * Checks a text that carries character formats as spans over position ranges, plus an optional
 * paragraph format. The first tests look at the spans themselves: how ranges are clipped, how
 * overlaps merge and how appending shifts them. The later ones write the text into a
 * QTextDocument, through a cursor or as HTML, and read the formats back character by character.
 * The small format builders set a single property each, so a merge can be told apart from a
 * replacement.
 */
#include "QuorvaTest.h"

#include "QVAttributedString.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QTextCharFormat colour(Qt::GlobalColor color)
{
    QTextCharFormat format;
    format.setForeground(QColor(color));
    return format;
}

QTextCharFormat bold()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

// The character format the document holds for the character at `position`.
QTextCharFormat formatInDocument(QTextDocument &document, int position)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position + 1);   // a cursor reports the format of the character before it
    return cursor.charFormat();
}

} // namespace

class QVAttributedStringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addAttributesClipsToText_data();
    void addAttributesClipsToText();
    void overlappingSpansMergeLaterWins();
    void appendMovesSpansAlong();
    void applyToDocumentKeepsRunsAndParagraphs();
    void insertIntoMergesOverCursorFormat();
    void toHtmlShowsTheRunsOwnFont_data();
    void toHtmlShowsTheRunsOwnFont();
};

void QVAttributedStringTest::addAttributesClipsToText_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("spanStart");    // -1: no span
    QTest::addColumn<int>("spanLength");

    QTest::newRow("inside") << 1 << 2 << 1 << 2;
    // The text 12:30 has five characters, so a range of 3 to 13 is cut at 5 and leaves a length of
    // 2.
    QTest::newRow("past the end") << 3 << 10 << 3 << 2;
    // The range covers -2 to 1. The part before 0 is taken off the length as well, so characters 0
    // and 1 remain.
    QTest::newRow("before the start") << -2 << 4 << 0 << 2;
    QTest::newRow("empty range") << 2 << 0 << -1 << 0;
    QTest::newRow("negative length") << 2 << -1 << -1 << 0;
    QTest::newRow("beyond the text") << 5 << 3 << -1 << 0;
    // 1 plus the largest int overflows, so clipping must not depend on that sum; the four
    // characters from position 1 remain.
    QTest::newRow("huge length") << 1 << std::numeric_limits<int>::max() << 1 << 4;
}

void QVAttributedStringTest::addAttributesClipsToText()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, spanStart);
    QFETCH(int, spanLength);

    QVAttributedString styled(QStringLiteral("12:30"));
    styled.addAttributes(colour(Qt::red), start, length);
    // Ranges that cover no character must leave no span behind, not one of length 0.
    if (spanStart < 0) {
        QVERIFY(styled.spans().isEmpty());
    } else {
        QCOMPARE(styled.spans().size(), 1);
        QCOMPARE(styled.spans().first().start, spanStart);
        QCOMPARE(styled.spans().first().length, spanLength);
    }
}

void QVAttributedStringTest::overlappingSpansMergeLaterWins()
{
    QVAttributedString styled(QStringLiteral("Today 12:30"), colour(Qt::gray));
    styled.addAttributes(colour(Qt::red), 6, 5);
    // Of the 11 characters, grey covers 0 to 10, red 6 to 10 and bold 0 to 7. So 0 is grey and
    // bold, 7 is red and bold, and 9 is red without a weight.
    styled.addAttributes(bold(), 0, 8);

    QCOMPARE(styled.formatAt(0).foreground().color(), QColor(Qt::gray));
    QCOMPARE(styled.formatAt(0).fontWeight(), int(QFont::Bold));
    QCOMPARE(styled.formatAt(7).foreground().color(), QColor(Qt::red));
    QCOMPARE(styled.formatAt(7).fontWeight(), int(QFont::Bold));
    QCOMPARE(styled.formatAt(9).foreground().color(), QColor(Qt::red));
    QVERIFY(!styled.formatAt(9).hasProperty(QTextFormat::FontWeight));
    // Position 11 is one past the last character; asking there gives an empty format.
    QVERIFY(styled.formatAt(11).properties().isEmpty());
}

void QVAttributedStringTest::appendMovesSpansAlong()
{
    QVAttributedString time(QStringLiteral("12:30"), colour(Qt::red));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    time.setParagraphFormat(centred);

    QVAttributedString styled(QStringLiteral("Today"), colour(Qt::gray));
    // Appended without a format, the space gets no span, which leaves the gap at position 5
    // between the expected spans. The red span moves from 0 to 6, the length of the text before
    // it.
    styled.append(QStringLiteral(" "));
    styled.append(time);
    styled.append(QStringLiteral("!"), bold());

    QCOMPARE(styled.text(), QStringLiteral("Today 12:30!"));
    const QList<QVAttributedString::Span> expected{
        {0, 5, colour(Qt::gray)}, {6, 5, colour(Qt::red)}, {11, 1, bold()}};
    QCOMPARE(styled.spans(), expected);
    // The paragraph format belongs to the receiving string: appending one that is centred does not
    // hand its centring over.
    QVERIFY(!styled.paragraphFormat().has_value());
}

void QVAttributedStringTest::applyToDocumentKeepsRunsAndParagraphs()
{
    QVAttributedString styled(QStringLiteral("Due\n12:30"));
    styled.addAttributes(colour(Qt::red), 4, 5);
    QTextBlockFormat spacing;
    spacing.setLineHeight(5, QTextBlockFormat::LineDistanceHeight);
    styled.setParagraphFormat(spacing);

    QTextDocument document;
    // Text already in the document must be replaced, not added to.
    document.setPlainText(QStringLiteral("old contents"));
    styled.applyTo(&document);

    QCOMPARE(document.toPlainText(), styled.text());
    QCOMPARE(document.blockCount(), 2);
    // The newline splits the text into two blocks, and the one paragraph format has to reach both
    // of them.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        QCOMPARE(block.blockFormat().lineHeight(), 5.0);
    }
    // Position 1 lies in the uncoloured first line; 4 and 8 are the first and last characters of
    // 12:30, the ends of the red span.
    QVERIFY(!formatInDocument(document, 1).hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(formatInDocument(document, 4).foreground().color(), QColor(Qt::red));
    QCOMPARE(formatInDocument(document, 8).foreground().color(), QColor(Qt::red));
    QVERIFY(styled.toHtml().contains(QStringLiteral("#ff0000")));
}

void QVAttributedStringTest::insertIntoMergesOverCursorFormat()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("At "), bold());

    QVAttributedString(QStringLiteral("9:00"), colour(Qt::blue)).insertInto(cursor);
    QCOMPARE(document.toPlainText(), QStringLiteral("At 9:00"));
    // Position 4 is the colon of the inserted text. Blue comes from the span and bold from the
    // cursor's format, which the span leaves unset and so must not clear.
    const QTextCharFormat inserted = formatInDocument(document, 4);
    QCOMPARE(inserted.foreground().color(), QColor(Qt::blue));
    QCOMPARE(inserted.fontWeight(), int(QFont::Bold));
}


void QVAttributedStringTest::toHtmlShowsTheRunsOwnFont_data()
{
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("wrapping paragraph") << false;
    QTest::newRow("one-line paragraph") << true;
}

// A label reading the HTML draws the text in the font of its run, a one-line (clipped) title as
// well as a wrapping one: never in the fixed-pitch font of preformatted text.
void QVAttributedStringTest::toHtmlShowsTheRunsOwnFont()
{
    QFETCH(bool, oneLine);
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    font.setBold(true);
    QTextCharFormat run;
    run.setFont(font);
    QVAttributedString title(QStringLiteral("Performance"));
    title.addAttributes(run, 0, int(title.text().size()));
    QTextBlockFormat paragraph;
    paragraph.setAlignment(Qt::AlignHCenter);
    paragraph.setNonBreakableLines(oneLine);
    title.setParagraphFormat(paragraph);

    QTextDocument read;
    // Reading the HTML into a second document tests what a reader of it would show, whatever
    // markup was used.
    read.setHtml(title.toHtml());
    QCOMPARE(read.toPlainText(), title.text());
    const QFontInfo shown(formatInDocument(read, 2).font());
    QCOMPARE(shown.family(), QFontInfo(font).family());
    // A fixed pitch is accepted only when the application font has one itself; otherwise it would
    // mean the text was read as preformatted.
    QVERIFY(!shown.fixedPitch() || QFontInfo(font).fixedPitch());
    QVERIFY(shown.bold());
    QCOMPARE(read.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

QUORVA_TEST_MAIN(QVAttributedStringTest)
#include "tst_QVAttributedString.moc"
