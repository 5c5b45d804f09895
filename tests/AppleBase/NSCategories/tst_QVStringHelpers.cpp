/*
 * Pins down what the free string helpers return for plain text, JSON values and edge cases such as
 * null strings and split surrogate pairs. Qt Test runs a slot ending in _data first to fill a
 * table, then calls the slot of the same name without the suffix once per row, which fetches the
 * columns and compares. No state passes between the slots, so their order doesn't matter. QCOMPARE
 * treats a null QString and an empty one as equal, so the checks that must tell them apart call
 * isNull() on the result.
 */
#include "QuorvaTest.h"

#include "QVStringHelpers.h"

#include <QRegularExpression>
#include <QSet>

#include <nlohmann/json.hpp>

// Several slots share their name with the free function they test, and inside the class that name
// finds the slot first; those calls need the leading ::. A table slot must keep the exact name of
// its test plus _data, or the test runs without its rows.
class QVStringHelpersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createUUIDIsUpperCaseVersion4();

    void blankTests_data();
    void blankTests();
    void blankTestsOfJsonValues_data();
    void blankTestsOfJsonValues();
    void equalEvenNil_data();
    void equalEvenNil();

    void cuttingToLength_data();
    void cuttingToLength();
    void containsString_data();
    void containsString();
    void startsWith_data();
    void startsWith();
    void trimWhiteSpaceAndNewLine_data();
    void trimWhiteSpaceAndNewLine();
    void trimmingCharacters();

    void isVaildEmail_data();
    void isVaildEmail();
    void isIntegerNumber_data();
    void isIntegerNumber();
    void md5_data();
    void md5();
    void urlEncode_data();
    void urlEncode();

    void attributedStringCarriesAttributesOverWholeText();
};

void QVStringHelpersTest::createUUIDIsUpperCaseVersion4()
{
    // The fixed 4 is the version digit and [89AB] the variant digit, whose top two bits are 10.
    // Lower-case hex digits fail the match.
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString uuid = createUUID();
        QVERIFY2(form.match(uuid).hasMatch(), qPrintable(uuid));
        seen.insert(uuid);
    }
    // A set drops duplicates, so a single repeated UUID would leave 19 entries here.
    QCOMPARE(seen.size(), 20);
}

void QVStringHelpersTest::blankTests_data()
{
    // Each row streams its values in the order of these columns, and QFETCH looks them up by name
    // and type, so a renamed or retyped column must change in the test as well.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("empty");       // isEmptyString and isBlank
    QTest::addColumn<bool>("jsonBlank");   // isJsonStringBlank

    QTest::newRow("none") << QString() << true << true;
    QTest::newRow("empty text") << QStringLiteral("") << true << true;
    // Whitespace counts as content for all three tests: nothing is trimmed before the check.
    QTest::newRow("one space") << QStringLiteral(" ") << false << false;
    QTest::newRow("line break") << QStringLiteral("\n") << false << false;
    QTest::newRow("text") << QStringLiteral("a") << false << false;
    // Only this exact spelling is blank for the JSON test. Upper case, missing brackets or a
    // leading space turn it into ordinary text, and isEmptyString and isBlank never treat it as
    // blank.
    QTest::newRow("<null>") << QStringLiteral("<null>") << false << true;
    QTest::newRow("<NULL>") << QStringLiteral("<NULL>") << false << false;
    QTest::newRow("null") << QStringLiteral("null") << false << false;
    QTest::newRow("<null> with a space") << QStringLiteral(" <null>") << false << false;
}

void QVStringHelpersTest::blankTests()
{
    QFETCH(QString, value);
    QFETCH(bool, empty);
    QFETCH(bool, jsonBlank);

    QCOMPARE(isEmptyString(value), empty);
    QCOMPARE(isBlank(value), empty);
    QCOMPARE(isJsonStringBlank(value), jsonBlank);
    stripBlankJsonString(value);   // a test only: the value is left as it was
    QCOMPARE(isJsonStringBlank(value), jsonBlank);
}

void QVStringHelpersTest::blankTestsOfJsonValues_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("jsonBlank");

    // This is the JSON value null, not a string. The string "null" in the table of plain texts is
    // not blank.
    QTest::newRow("null marker") << QByteArray("null") << true << true;
    QTest::newRow("empty string") << QByteArray(R"("")") << true << true;
    QTest::newRow("one space") << QByteArray(R"(" ")") << false << false;
    QTest::newRow("<null> string") << QByteArray(R"("<null>")") << false << true;
    // A value that isn't a string holds no text, so numbers and objects count as blank even though
    // they carry data.
    QTest::newRow("number") << QByteArray("5") << true << true;
    QTest::newRow("object") << QByteArray(R"({"a":1})") << true << true;
}

void QVStringHelpersTest::blankTestsOfJsonValues()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, empty);
    QFETCH(bool, jsonBlank);

    // parse throws on malformed input, so each row must be one complete JSON document; string rows
    // therefore carry their own quotes inside the raw literal.
    const nlohmann::json value = nlohmann::json::parse(json.toStdString());
    QCOMPARE(isEmptyString(value), empty);
    QCOMPARE(isBlank(value), empty);
    QCOMPARE(isJsonStringBlank(value), jsonBlank);
}

void QVStringHelpersTest::equalEvenNil_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("both none") << QString() << QString() << true;
    // Null equals only null here. QString's own == would call null and empty equal, so replacing
    // the helper with == would break this row and the next.
    QTest::newRow("none and empty") << QString() << QStringLiteral("") << false;
    QTest::newRow("empty and none") << QStringLiteral("") << QString() << false;
    QTest::newRow("none and text") << QString() << QStringLiteral("a") << false;
    QTest::newRow("both empty") << QStringLiteral("") << QStringLiteral("") << true;
    QTest::newRow("same text") << QStringLiteral("abc") << QStringLiteral("abc") << true;
    QTest::newRow("case differs") << QStringLiteral("abc") << QStringLiteral("ABC") << false;
    // Composed and decomposed forms are different code units, so they differ.
    QTest::newRow("composed vs decomposed") << QStringLiteral("\u00e9") << QStringLiteral("e\u0301") << false;
}

void QVStringHelpersTest::equalEvenNil()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(::equalEvenNil(a, b), equal);
}

void QVStringHelpersTest::cuttingToLength_data()
{
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");   // one character, two UTF-16 units
    QTest::addColumn<QString>("text");
    // The length counts UTF-16 units, not characters, so the clef takes up two of it.
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("cut");
    QTest::newRow("shorter stays") << "abc" << 5 << "abc";
    QTest::newRow("exact stays") << "abcde" << 5 << "abcde";
    QTest::newRow("longer is cut") << "abcdef" << 5 << "abcde";
    // The text has five units: a, b, the two of the clef, and c. A cut at 4 falls after the pair
    // and keeps it whole.
    QTest::newRow("cut after a whole pair") << ("ab" + clef + "c") << 4 << ("ab" + clef);
    // Again five units, but a cut at 4 would fall between the two halves of the clef, so the
    // result shrinks to 3 units.
    QTest::newRow("cut inside a pair backs off") << ("abc" + clef) << 4 << "abc";
    QTest::newRow("only a pair, cut inside") << clef << 1 << "";
    // The unit after the cut is c, not a low surrogate, so no pair is being split and all 3 units
    // stay. Backing off on the high surrogate alone would wrongly return "ab".
    QTest::newRow("lone high surrogate at the end is kept")
        << (QStringLiteral("ab") + QChar(0xD834) + QStringLiteral("c")) << 3
        << (QStringLiteral("ab") + QChar(0xD834));
    QTest::newRow("zero length") << "abc" << 0 << "";
}

void QVStringHelpersTest::cuttingToLength()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, cut);
    QCOMPARE(stringByCuttingToLength(text, length), cut);
}

void QVStringHelpersTest::containsString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("contains");

    QTest::newRow("inside") << QStringLiteral("Buy milk") << QStringLiteral("y m") << true << true;
    QTest::newRow("case differs, sensitive") << QStringLiteral("Buy milk") << QStringLiteral("MILK") << true << false;
    QTest::newRow("case differs, insensitive") << QStringLiteral("Buy milk") << QStringLiteral("MILK") << false << true;
    QTest::newRow("absent") << QStringLiteral("Buy milk") << QStringLiteral("bread") << false << false;
    // An empty or null search text is never found, unlike with QString::contains, which reports an
    // empty text as contained everywhere.
    QTest::newRow("empty other") << QStringLiteral("Buy milk") << QStringLiteral("") << true << false;
    QTest::newRow("none other") << QStringLiteral("Buy milk") << QString() << false << false;
    QTest::newRow("none text") << QString() << QStringLiteral("a") << true << false;
}

void QVStringHelpersTest::containsString()
{
    QFETCH(QString, text);
    QFETCH(QString, other);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, contains);

    QCOMPARE(::containsString(text, other, caseSensitive), contains);
    // Calling without the flag must match the sensitive rows; for the insensitive ones the answer
    // may differ, as it does for MILK, so they are left out.
    if (caseSensitive)
        QCOMPARE(::containsString(text, other), contains);   // the default is case-sensitive
}

void QVStringHelpersTest::startsWith_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    // This flag has the opposite sense to the one of containsString: true here means that case is
    // ignored.
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("starts");

    QTest::newRow("prefix") << QStringLiteral("#tag") << QStringLiteral("#") << false << true;
    QTest::newRow("later occurrence only") << QStringLiteral("a#tag") << QStringLiteral("#") << false << false;
    QTest::newRow("case differs, sensitive") << QStringLiteral("Today") << QStringLiteral("to") << false << false;
    QTest::newRow("case differs, insensitive") << QStringLiteral("Today") << QStringLiteral("to") << true << true;
    // An empty prefix doesn't count as a match, whereas QString::startsWith would return true for
    // it.
    QTest::newRow("empty prefix") << QStringLiteral("Today") << QStringLiteral("") << true << false;
    QTest::newRow("prefix longer than text") << QStringLiteral("To") << QStringLiteral("Today") << true << false;
}

void QVStringHelpersTest::startsWith()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, starts);
    QCOMPARE(::startsWith(text, prefix, caseInsensitive), starts);
}

void QVStringHelpersTest::trimWhiteSpaceAndNewLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("spaces and line breaks") << QStringLiteral(" \t\r\n Buy milk \n\r\t ") << QStringLiteral("Buy milk");
    // Blanks go beyond ASCII: no-break space, line and paragraph separators, ideographic space,
    // next line, vertical tab and form feed in front, an em space behind.
    QTest::newRow("unicode separators")
        << QStringLiteral("\u00a0\u2028\u2029\u3000\u0085\u000b\u000cX\u2003") << QStringLiteral("X");
    QTest::newRow("inner blanks stay") << QStringLiteral("a \n b") << QStringLiteral("a \n b");
    QTest::newRow("only blanks") << QStringLiteral(" \n ") << QStringLiteral("");
    // U+200B is a format character in Unicode, not a space, so it must survive even at the edge.
    QTest::newRow("zero-width space is no blank") << QStringLiteral("\u200bX") << QStringLiteral("\u200bX");
}

void QVStringHelpersTest::trimWhiteSpaceAndNewLine()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(stringByTrimWhiteSpaceAndNewLine(text), trimmed);
    // Null stays null rather than becoming empty text. This needs isNull(), since QCOMPARE would
    // accept either; it doesn't depend on the row and simply repeats.
    QVERIFY(stringByTrimWhiteSpaceAndNewLine(QString()).isNull());
}

void QVStringHelpersTest::trimmingCharacters()
{
    // The second argument is a set of characters, not a suffix or prefix. The leading " ," and
    // trailing "; " go, while the inner blank and colon stay although both are in the set.
    QCOMPARE(stringByTrimmingCharacters(QStringLiteral(" ,at 3:30; "), QStringLiteral(" ,.;:")), QStringLiteral("at 3:30"));
    // When every character is in the set nothing remains; this comparison accepts a null result as
    // well as an empty one.
    QCOMPARE(stringByTrimmingCharacters(QStringLiteral("@;"), QStringLiteral("@;")), QString());
    QCOMPARE(stringByTrimmingCharacters(QStringLiteral("a b"), QStringLiteral(" ")), QStringLiteral("a b"));
}

void QVStringHelpersTest::isVaildEmail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << QStringLiteral("someone@example.com") << true;
    QTest::newRow("local part symbols") << QStringLiteral("a.b_c%d+e-f@mail.example.org") << true;
    QTest::newRow("two-letter final part") << QStringLiteral("x@host.de") << true;
    // The final part may have two to four letters, so the rows around this one test both limits:
    // info passes, while email with five and c with one fail.
    QTest::newRow("four-letter final part") << QStringLiteral("x@host.info") << true;
    QTest::newRow("five-letter final part") << QStringLiteral("x@host.email") << false;
    QTest::newRow("one-letter final part") << QStringLiteral("x@host.c") << false;
    QTest::newRow("no dot after @") << QStringLiteral("x@localhost") << false;
    QTest::newRow("no @") << QStringLiteral("x.example.com") << false;
    QTest::newRow("empty local part") << QStringLiteral("@example.com") << false;
    QTest::newRow("leading space") << QStringLiteral(" x@example.com") << false;
    QTest::newRow("trailing space") << QStringLiteral("x@example.com ") << false;
    // In a regular expression, $ also matches before a final line break, so a check anchored only
    // that way would let this text through.
    QTest::newRow("trailing line break") << QStringLiteral("x@example.com\n") << false;
    QTest::newRow("two addresses") << QStringLiteral("x@example.com,y@example.com") << false;
    QTest::newRow("non-ASCII local part") << QStringLiteral("j\u00f6rg@example.com") << false;
    QTest::newRow("empty") << QStringLiteral("") << false;
    QTest::newRow("none") << QString() << false;
}

void QVStringHelpersTest::isVaildEmail()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(::isVaildEmail(text), valid);
}

void QVStringHelpersTest::isIntegerNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("integer");

    // One optional sign followed by digits is accepted, and blanks or line breaks around the whole
    // are ignored. Blanks between digits or after the sign still make the text invalid.
    QTest::newRow("12") << QStringLiteral("12") << true;
    QTest::newRow("-7") << QStringLiteral("-7") << true;
    QTest::newRow("+5") << QStringLiteral("+5") << true;
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << true;
    QTest::newRow("line breaks around") << QStringLiteral("\n12\t") << true;
    QTest::newRow("leading zeros") << QStringLiteral("007") << true;
    QTest::newRow("fraction") << QStringLiteral("1.5") << false;
    QTest::newRow("trailing letter") << QStringLiteral("12a") << false;
    QTest::newRow("inner blank") << QStringLiteral("1 2") << false;
    QTest::newRow("blank after sign") << QStringLiteral("- 7") << false;
    QTest::newRow("sign only") << QStringLiteral("-") << false;
    QTest::newRow("two signs") << QStringLiteral("--7") << false;
    QTest::newRow("blanks only") << QStringLiteral("   ") << false;
    QTest::newRow("empty") << QStringLiteral("") << false;
    QTest::newRow("none") << QString() << false;
}

void QVStringHelpersTest::isIntegerNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, integer);
    QCOMPARE(::isIntegerNumber(text), integer);
}

void QVStringHelpersTest::md5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");

    // Empty text has a digest, that of zero bytes, whereas a null text gives a null result, as the
    // test checks separately.
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("fox") << QStringLiteral("The quick brown fox jumps over the lazy dog")
                         << QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");
    // The two characters are five bytes in UTF-8, C3 BC and E6 BC A2; hashing the UTF-16 units or
    // Latin-1 bytes would give another digest.
    QTest::newRow("UTF-8 bytes") << QStringLiteral("\u00fc\u6f22") << QStringLiteral("829a2ae24724d36a1d4564272ea7dd07");
    // Only the bytes before the first zero byte count: the digest of "ab".
    QTest::newRow("embedded zero") << QString::fromUtf8("ab\0cd", 5) << QStringLiteral("187ef4436122d1cc2f40dc2b92f0eba0");
}

void QVStringHelpersTest::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(::md5(text), digest);
    QVERIFY(::md5(QString()).isNull());
}

void QVStringHelpersTest::urlEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");

    // Letters, digits and these four marks pass through unchanged; the rows below show what gets
    // escaped.
    QTest::newRow("unreserved unchanged") << QStringLiteral("AZaz09-._~") << QStringLiteral("AZaz09-._~");
    // A blank becomes %20, not the + used in form encoding, and a literal + is itself escaped as
    // %2B.
    QTest::newRow("space") << QStringLiteral("a b") << QStringLiteral("a%20b");
    QTest::newRow("ampersand") << QStringLiteral("a&b") << QStringLiteral("a%26b");
    QTest::newRow("reserved and quote")
        << QStringLiteral("!*'();:@&=+$,/?%#[]\"")
        << QStringLiteral("%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%22");
    // Each UTF-8 byte gets its own escape: U+00E9 gives two and U+6F22 three. The hex digits must
    // be upper case, as the comparison is exact.
    QTest::newRow("UTF-8 bytes upper-case hex") << QStringLiteral("\u00e9\u6f22") << QStringLiteral("%C3%A9%E6%BC%A2");
    QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("a%0Ab");
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
}

void QVStringHelpersTest::urlEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(::urlEncode(text), encoded);
    // Both functions must give the same result, so a change to one has to be carried over to the
    // other.
    QCOMPARE(stringByUrlEncoding(text), encoded);
}

void QVStringHelpersTest::attributedStringCarriesAttributesOverWholeText()
{
    QTextCharFormat attributes;
    attributes.setForeground(QColor(Qt::red));
    attributes.setFontPointSize(13);
    QTextBlockFormat paragraph;
    paragraph.setAlignment(Qt::AlignRight);

    const QVAttributedString styled = attributedString(QStringLiteral("Due today"), attributes, paragraph);
    QCOMPARE(styled.text(), QStringLiteral("Due today"));
    // QCOMPARE returns from the slot on failure, so first() below is reached only when a span
    // exists.
    QCOMPARE(styled.spans().size(), 1);
    // The span starts at 0 and covers the 9 units of "Due today". The outer parentheses keep the
    // macro from splitting the braced value at its commas.
    QCOMPARE(styled.spans().first(), (QVAttributedString::Span{0, 9, attributes}));
    QCOMPARE(styled.paragraphFormat(), std::optional<QTextBlockFormat>(paragraph));

    // Without a paragraph argument the format stays unset, which is different from holding a
    // default QTextBlockFormat.
    QVERIFY(!attributedString(QStringLiteral("x"), attributes).paragraphFormat().has_value());
    // A null text gets no span at all, not one of length 0.
    QVERIFY(attributedString(QString(), attributes).spans().isEmpty());
}

// Q_OBJECT is used in a .cpp here, so the moc code has to be included after the class is defined.
QUORVA_TEST_MAIN(QVStringHelpersTest)
#include "tst_QVStringHelpers.moc"
