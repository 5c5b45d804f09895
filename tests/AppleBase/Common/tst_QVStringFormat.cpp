/*
 * Runs QVStringWithFormat on printf-style texts with a list of QVariant arguments, and checks both
 * the text it returns and the number of assertion lines it logs. Each row of format_data() holds
 * one call with its expected text and count. format() makes the call while ConsoleCapture has
 * stderr pointing at a temporary file, then counts the "[Assert]" marks in what was collected.
 * Well-formed rows expect none, and faulty ones expect exactly one together with a usable fallback
 * text.
 */
#include "QuorvaTest.h"

#include "QVStringFormat.h"

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Collects what the log writes to the console (stderr) while it lives.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        // A QTemporaryFile has no descriptor until it is opened, and handle() is needed just
        // below.
        m_file.open();
        // Sends text that is already buffered to the real console, so that it does not end up in
        // the capture.
        std::fflush(stderr);
        // Keeps a second descriptor for the console. The dup2() that follows closes the original
        // one, and there would be no way back.
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // Covers a capture whose text() was never called; after text() it does nothing.
    ~ConsoleCapture() { restore(); }

    QString text()
    {
        // Ends the capture for good, so later output goes to the console again. The rewind is
        // needed because stderr shared this file's offset and left it behind the last byte
        // written.
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        // A negative value means stderr is already back in place, which lets both text() and the
        // destructor call this.
        if (m_saved < 0)
            return;
        // Must come before the switch, or log text still in the buffer would go to the console and
        // be missing from the capture.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        // Without this, a second call would work on a descriptor that is already closed.
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

class tst_QVStringFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void format_data();
    void format();
};

void tst_QVStringFormat::format_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("asserts");

    const auto S = [](const char *text) { return QString::fromUtf8(text); };

    // Well-formed texts and matching arguments.
    QTest::newRow("no placeholder") << S("hello") << QVariantList{} << S("hello") << 0;
    QTest::newRow("percent") << S("100%% done") << QVariantList{} << S("100% done") << 0;
    QTest::newRow("@ text") << S("%@ ahead") << QVariantList{S("2 days")} << S("2 days ahead") << 0;
    QTest::newRow("@ integer") << S("[%@]") << QVariantList{5} << S("[5]") << 0;
    QTest::newRow("@ double") << S("[%@]") << QVariantList{1.5} << S("[1.5]") << 0;
    // A bool prints as a number, not as "true".
    QTest::newRow("@ bool") << S("[%@]") << QVariantList{true} << S("[1]") << 0;
    QTest::newRow("@ none") << S("[%@]") << QVariantList{QVariant()} << S("[]") << 0;
    QTest::newRow("@ null text") << S("[%@]") << QVariantList{QString()} << S("[]") << 0;
    // Inserted text is not scanned for placeholders, so an argument that contains "%d" or "%n" is
    // harmless and stays as it is.
    QTest::newRow("argument not re-read") << S("%@!") << QVariantList{S("%d%@%n")} << S("%d%@%n!") << 0;
    QTest::newRow("d") << S("%d days") << QVariantList{3} << S("3 days") << 0;
    QTest::newRow("i negative") << S("%i") << QVariantList{-12} << S("-12") << 0;
    QTest::newRow("ld") << S("%ld") << QVariantList{qint64(-5)} << S("-5") << 0;
    // This is 2^53 + 1, which a double cannot hold; a detour through floating point would end in 2
    // instead of 3.
    QTest::newRow("lld 64-bit") << S("%lld") << QVariantList{qint64(9007199254740993LL)} << S("9007199254740993") << 0;
    // The smallest value has no positive counterpart in 64 bits, so printing it by negating first
    // would overflow.
    QTest::newRow("lli min") << S("%lli") << QVariantList{qint64(LLONG_MIN)} << S("-9223372036854775808") << 0;
    QTest::newRow("u") << S("%u") << QVariantList{7u} << S("7") << 0;
    QTest::newRow("lu") << S("%lu") << QVariantList{quint64(42)} << S("42") << 0;
    QTest::newRow("llu max") << S("%llu") << QVariantList{quint64(ULLONG_MAX)} << S("18446744073709551615") << 0;
    // Plain "u" is 32 bits wide, so -1 becomes 2^32 - 1 and not the 64-bit maximum.
    QTest::newRow("u of negative wraps as printf") << S("%u") << QVariantList{-1} << S("4294967295") << 0;
    QTest::newRow("d of bool") << S("%d") << QVariantList{true} << S("1") << 0;
    QTest::newRow("02d clock") << S("%02d:%02d") << QVariantList{5, 7} << S("05:07") << 0;
    QTest::newRow("02d wide value") << S("%02d") << QVariantList{123} << S("123") << 0;
    // The sign counts towards the width and stays in front of the zeros: one sign and four digits
    // make five.
    QTest::newRow("05d negative") << S("%05d") << QVariantList{-42} << S("-0042") << 0;
    QTest::newRow("left aligned") << S("%-4d|") << QVariantList{7} << S("7   |") << 0;
    QTest::newRow("width spaces") << S("%4d|") << QVariantList{7} << S("   7|") << 0;
    QTest::newRow("plus sign") << S("%+d") << QVariantList{5} << S("+5") << 0;
    QTest::newRow("precision digits") << S("%.3d") << QVariantList{7} << S("007") << 0;
    QTest::newRow("hex") << S("%x/%#X") << QVariantList{255, 255} << S("ff/0XFF") << 0;
    QTest::newRow("character") << S("%c") << QVariantList{65} << S("A") << 0;
    QTest::newRow("f") << S("%f") << QVariantList{1.5} << S("1.500000") << 0;
    QTest::newRow(".2f") << S("%.2f") << QVariantList{3.14159} << S("3.14") << 0;
    QTest::newRow("06.2f") << S("%06.2f") << QVariantList{-3.14159} << S("-03.14") << 0;
    QTest::newRow("f of integer") << S("%.1f") << QVariantList{3} << S("3.0") << 0;
    QTest::newRow("e") << S("%e") << QVariantList{12345.678} << S("1.234568e+04") << 0;
    QTest::newRow("s") << S("<%s>") << QVariantList{S("text")} << S("<text>") << 0;
    // Precision cuts first, width pads after: "text" becomes "te", then three spaces fill it up to
    // five.
    QTest::newRow("s width and precision") << S("<%5.2s>") << QVariantList{S("text")} << S("<   te>") << 0;
    // The last character takes two UTF-16 units, so the argument is three units long. Cutting at
    // two would leave half a pair, so the whole character is dropped.
    QTest::newRow("precision never splits a pair")
        << S("<%.2s>") << QVariantList{S("a") + QString::fromUtf8("\xF0\x9D\x84\x9E")} << S("<a>") << 0;
    QTest::newRow("positional") << S("%1$@ of %2$@") << QVariantList{S("a"), S("b")} << S("a of b") << 0;
    QTest::newRow("positional swapped") << S("%2$@ %1$@") << QVariantList{S("a"), S("b")} << S("b a") << 0;
    QTest::newRow("positional number") << S("%2$d/%1$@") << QVariantList{S("x"), 4} << S("4/x") << 0;
    // Spare arguments are not a fault, which lets a singular text leave out its number.
    QTest::newRow("unused argument") << S("one day") << QVariantList{1} << S("one day") << 0;

    // Faults in the text or the call: never a crash, one assertion line each.
    QTest::newRow("missing") << S("%d days") << QVariantList{} << S(" days") << 1;
    QTest::newRow("second missing") << S("%@ and %@") << QVariantList{S("x")} << S("x and ") << 1;
    // A position past the end acts like a missing argument: nothing is inserted and the text
    // around it stays.
    QTest::newRow("positional out of range") << S("[%3$@]") << QVariantList{S("x")} << S("[]") << 1;
    // An argument of the wrong type is printed in its own form, so the value still shows next to
    // the assertion.
    QTest::newRow("text for d") << S("%d") << QVariantList{S("abc")} << S("abc") << 1;
    QTest::newRow("fraction for d") << S("%d") << QVariantList{2.5} << S("2.5") << 1;
    QTest::newRow("number for s") << S("%s") << QVariantList{5} << S("5") << 1;
    QTest::newRow("text for f") << S("%.2f") << QVariantList{S("x")} << S("x") << 1;
    QTest::newRow("list for @") << S("%@") << QVariantList{QVariant(QStringList{S("a")})} << S("a") << 1;
    QTest::newRow("unknown conversion") << S("%y") << QVariantList{1} << S("%y") << 1;
    // In C this conversion writes through a pointer. Here it is handled like any unknown one and
    // copied to the result.
    QTest::newRow("n never writes") << S("a%nb") << QVariantList{1} << S("a%nb") << 1;
    QTest::newRow("lone percent at end") << S("50%") << QVariantList{} << S("50%") << 1;
    // The width is capped: 999 spaces and the digit make 1000 characters, not 99999.
    QTest::newRow("huge width") << S("%99999d") << QVariantList{1} << (QString(999, QLatin1Char(' ')) + S("1")) << 1;
}

void tst_QVStringFormat::format()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    QFETCH(int, asserts);

    ConsoleCapture console;
    const QString result = QVStringWithFormat(format, arguments);
    // Stops the capture before the comparisons, so that it holds only what the call logged.
    const QString log = console.text();
    QCOMPARE(result, expected);
    QCOMPARE(int(log.count(QStringLiteral("[Assert]"))), asserts);
}

QUORVA_TEST_MAIN(tst_QVStringFormat)
#include "tst_QVStringFormat.moc"
