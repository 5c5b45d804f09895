// Links found in plain texts: which runs become links and what they open, the text around them
// kept as text (never markup), and the filled document's anchors.

#include "QuorvaTest.h"

#include "QVTextLinkifier.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

namespace {

// "found text=opened address" per link, in order.
QStringList described(const QString &text)
{
    QStringList result;
    // Link positions count UTF-16 units of the given text, so mid() recovers the run exactly as
    // typed. FullyEncoded makes the address side plain ASCII. Addresses may hold "=" themselves,
    // so entries are compared whole and never split.
    for (const QVTextLinkifier::Link &link : QVTextLinkifier::links(text))
        result.append(text.mid(link.position, link.length) + QLatin1Char('=') + link.url.toString(QUrl::FullyEncoded));
    return result;
}

} // namespace

class tst_QVTextLinkifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this first, then calls detection() once per row; the column names must match
    // its QFETCH names.
    void detection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("https in a sentence")
            << "See https://example.org/a?b=1&c=2 now" << QStringList{"https://example.org/a?b=1&c=2=https://example.org/a?b=1&c=2"};
        // The left side keeps the typed capitals, while QUrl lowercases scheme and host on the
        // right.
        QTest::newRow("scheme in capitals") << "HTTP://Example.org" << QStringList{"HTTP://Example.org=http://example.org"};
        QTest::newRow("www opens as http") << "go to www.example.org." << QStringList{"www.example.org=http://www.example.org"};
        QTest::newRow("trailing punctuation left out")
            << "(see http://example.org/x), or http://example.org!" << QStringList{"http://example.org/x=http://example.org/x", "http://example.org=http://example.org"};
        // The closing bracket stays because its partner is inside the link; in the row above the
        // "(" stands before the link, so the ")" is dropped.
        QTest::newRow("balanced brackets kept")
            << "http://en.example.org/wiki/A_(b)" << QStringList{"http://en.example.org/wiki/A_(b)=http://en.example.org/wiki/A_(b)"};
        QTest::newRow("bare e-mail") << "mail ann.lee+x@mail.example.com, please"
                                     << QStringList{"ann.lee+x@mail.example.com=mailto:ann.lee+x@mail.example.com"};
        QTest::newRow("mailto") << "mailto:bob@example.org" << QStringList{"mailto:bob@example.org=mailto:bob@example.org"};
        QTest::newRow("file") << "file:///tmp/a%20b.txt" << QStringList{"file:///tmp/a%20b.txt=file:///tmp/a%20b.txt"};
        QTest::newRow("e-mail inside an address stays in it")
            << "http://user@example.org/" << QStringList{"http://user@example.org/=http://user@example.org/"};
        QTest::newRow("other schemes are text") << "ftp://example.org javascript:alert(1) data:text/html,x"
                                                << QStringList{};
        QTest::newRow("no host after the scheme") << "http:// and https://." << QStringList{};
        QTest::newRow("not a word's middle") << "xhttp://example.org awww.example.org" << QStringList{};
        // In turn: no dot after the @, a last label of one letter, and nothing before the @.
        QTest::newRow("no top-level domain") << "a@b, a@b.c, @example.org" << QStringList{};
        QTest::newRow("stops at quotes and angle brackets")
            << "<http://example.org/\"onclick>" << QStringList{"http://example.org/=http://example.org/"};
        // The four UTF-8 bytes become one character held as two QChars, so a cut by units could
        // land inside it.
        QTest::newRow("stops before an emoji, never inside it")
            << QString::fromUtf8("http://example.org/\xF0\x9F\x98\x80x") << QStringList{"http://example.org/=http://example.org/"};
        // The text keeps the accented letter as typed; only the opened address is percent-encoded.
        QTest::newRow("non-latin path") << QString::fromUtf8("http://example.org/caf\xC3\xA9 ")
                                        << QStringList{QString::fromUtf8("http://example.org/caf\xC3\xA9=http://example.org/caf%C3%A9")};
        QTest::newRow("two on one line") << "www.a.org www.b.org"
                                         << QStringList{"www.a.org=http://www.a.org", "www.b.org=http://www.b.org"};
    }
    void detection()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QCOMPARE(described(text), links);
    }

    // Every link starts and ends between whole characters, whatever surrounds it.
    void linksNeverSplitSurrogatePairs()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The emoji touch the links without spaces: the first link starts at index 2, right after
        // a pair, and ends at index 10, right before the next one.
        const QString text = emoji + "www.a.org" + emoji + "x@y.org" + emoji + "https://b.org/" + emoji + emoji;
        const QList<QVTextLinkifier::Link> found = QVTextLinkifier::links(text);
        // Without this count an empty result would pass the loop below unchecked.
        QCOMPARE(found.size(), 3);
        for (const QVTextLinkifier::Link &link : found) {
            QVERIFY(!text.at(link.position).isLowSurrogate());
            // Ending on a high surrogate would cut a pair in half; ending on a low one would mean
            // a whole emoji was swallowed.
            QVERIFY(!text.at(link.position + link.length - 1).isHighSurrogate());
            QVERIFY(!text.at(link.position + link.length - 1).isLowSurrogate());
        }
    }

    void htmlIsEscapedText()
    {
        const QString text = "<b>bold</b> & \"x\"\nwww.example.org/?a=1&b=<2>";
        QTextDocument document;
        // Parsing the HTML back must give the original characters, so unescaped markup or a lost
        // line break would show up as different text.
        document.setHtml(QVTextLinkifier::html(text));
        QCOMPARE(document.toPlainText(), QString("<b>bold</b> & \"x\"\nwww.example.org/?a=1&b=<2>"));
        QTextDocument filled;
        QVTextLinkifier::fill(&filled, text, KWTextAttributes());
        QCOMPARE(filled.toPlainText(), document.toPlainText());
        // Plain text cannot reveal anchors, so the raw HTML is searched. The link ends before
        // "<2>", and its "&" is written as an entity inside the attribute.
        QVERIFY(QVTextLinkifier::html(text).contains("<a href=\"http://www.example.org/?a=1&amp;b=\">"));
    }

    void fillAnchorsOnlyTheLinks()
    {
        QTextDocument document;
        KWTextAttributes attributes;
        QFont font;
        font.setPixelSize(13);
        attributes.font = font;
        QVTextLinkifier::fill(&document, "a\r\nsee www.example.org end", attributes);
        // "\r\n" must count as one break; two breaks would give three blocks.
        QCOMPARE(document.blockCount(), 2);
        QStringList anchors;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Holds for plain and anchor fragments alike, so turning a run into a link must
                // not lose the given font.
                QCOMPARE(fragment.charFormat().font().pixelSize(), 13);
                if (fragment.charFormat().isAnchor())
                    anchors.append(fragment.text() + QLatin1Char('>') + fragment.charFormat().anchorHref());
            }
        // One entry also shows that "see " and " end" stayed outside the anchor.
        QCOMPARE(anchors, QStringList{"www.example.org>http://www.example.org"});
        // A new QTextDocument has a margin of 4, so the zero comes from fill().
        QCOMPARE(document.documentMargin(), 0.0);
    }
};

QUORVA_TEST_MAIN(tst_QVTextLinkifier)
#include "tst_QVTextLinkifier.moc"
