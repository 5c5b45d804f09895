/*
 * Expands a format by scanning for "%", copying the plain text between placeholders and rendering
 * each placeholder from a QVariant. The parser fills a Placeholder record, the main loop chooses
 * the argument, and render() checks the argument's kind against the conversion letter before
 * handing both to the text, integer or floating renderer. These renderers end in one padding step
 * that receives the sign or prefix apart from the digits. Problems are logged and still yield some
 * output, so a bad translation cannot stop the caller.
 */
#include "QVStringFormat.h"

#include "QVLog.h"
#include "QVStringHelpers.h"

#include <QMetaType>

#include <climits>
#include <cmath>

namespace {

// Widths and precisions above this are taken as a broken text, not as a request for megabytes.
constexpr int kLargestWidth = 1000;

// One parsed placeholder. The main loop creates a fresh one each time because the parser only sets
// what it finds and relies on these defaults for the rest.
struct Placeholder
{
    QString written;        // the placeholder as it stands in the format
    int position = 0;       // 1-based argument number from "%N$", 0 for the next in turn
    bool leftAlign = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;     // -1: not given
    bool longLong = false;  // "l", "ll", "q", "j", "z", "t", "L": a 64-bit value
    QChar conversion;
};

// Coarse classes of argument type, which decide the conversions an argument may fill. Other covers
// valid variants of unlisted types, such as lists or dates; they are logged as a mismatch under
// any conversion.
enum class Kind { None, Text, Signed, Unsigned, Floating, Bool, Other };

// A variant holding a null QString is valid and therefore counts as Text; only a variant without a
// type is None. The difference shows in integer and floating conversions, which log either one but
// name a different type.
Kind kindOf(const QVariant &value)
{
    if (!value.isValid())
        return Kind::None;
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return Kind::Text;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return Kind::Signed;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return Kind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Floating;
    case QMetaType::Bool:
        return Kind::Bool;
    default:
        return Kind::Other;
    }
}

// The text an argument shows for %@: texts as they are, numbers in their shortest form, a
// boolean as 1 or 0, none as the empty text.
QString textForm(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::None:
        return QString();
    case Kind::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Text:
        // Bytes are decoded explicitly as UTF-8.
        if (value.metaType().id() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::Floating:
    case Kind::Other:
        break;
    }
    return value.toString();
}

QString typeName(const QVariant &value)
{
    return value.isValid() ? QString::fromLatin1(value.typeName()) : QStringLiteral("none");
}

// Pads a rendered value to the placeholder's width. Zero padding goes between the sign or
// prefix and the digits, and only for numbers.
QString padded(const Placeholder &p, const QString &prefix, const QString &body, bool numeric)
{
    // The width is a minimum, so a longer value is returned whole. Left alignment is tested before
    // zero padding and wins over it, as in printf. With "%05d" and -42 the prefix "-" and body
    // "42" take 3 places, the fill is 2, and the result is "-0042"; had the sign been part of the
    // body, the zeros would land in front of it.
    const qsizetype length = prefix.size() + body.size();
    if (p.width <= length)
        return prefix + body;
    const qsizetype fill = p.width - length;
    if (p.leftAlign)
        return prefix + body + QString(fill, QLatin1Char(' '));
    if (p.zeroPad && numeric)
        return prefix + QString(fill, QLatin1Char('0')) + body;
    return QString(fill, QLatin1Char(' ')) + prefix + body;
}

// For text the precision is an upper limit on length, and -1 leaves the text uncut. Cutting comes
// before padding so that the width applies to what remains. Passing false for numeric makes the
// "0" flag pad with spaces.
QString renderText(const Placeholder &p, QString text)
{
    if (p.precision >= 0 && text.size() > p.precision)
        text = stringByCuttingToLength(text, p.precision);
    return padded(p, QString(), text, false);
}

// Splits the value into a sign and an unsigned 64-bit magnitude, turns the magnitude into digits,
// then applies precision, prefix and width in that order. Booleans take the signed path and become
// 1 or 0.
QString renderInteger(const Placeholder &p, const QVariant &value)
{
    const QChar c = p.conversion;
    bool negative = false;
    quint64 magnitude = 0;
    // Unsigned arguments are read as unsigned, since values above the largest qint64 would not
    // survive toLongLong().
    if (kindOf(value) == Kind::Unsigned) {
        magnitude = value.toULongLong();
    } else {
        const qint64 signedValue = value.toLongLong();
        const bool unsignedConversion = c != QLatin1Char('d') && c != QLatin1Char('i') && c != QLatin1Char('c');
        // Example: -5 through "%u" gives 4294967291, and through "%lu" 18446744073709551611. A
        // value below INT_MIN takes the 64-bit form even without a length modifier, so no bits are
        // lost.
        if (signedValue < 0 && unsignedConversion) {
            // As printf shows a negative value through an unsigned placeholder: its two's
            // complement in 32 bits, or 64 bits for a 64-bit placeholder or value.
            magnitude = (!p.longLong && signedValue >= INT_MIN) ? quint64(quint32(qint32(signedValue)))
                                                                : quint64(signedValue);
        } else {
            negative = signedValue < 0;
            // Negating in unsigned arithmetic keeps the smallest qint64 well defined: its
            // magnitude, 2^63, does not fit a qint64, and a plain minus would overflow.
            magnitude = negative ? quint64(0) - quint64(signedValue) : quint64(signedValue);
        }
    }

    if (c == QLatin1Char('c')) {
        // A negative code, or one beyond the last Unicode code point, shows as the replacement
        // character U+FFFD.
        const char32_t code = magnitude <= 0x10FFFF && !negative ? char32_t(magnitude) : U'\uFFFD';
        Placeholder layout = p;
        // The precision is cleared because renderText would take it as a maximum length, and
        // "%.0c" would then lose its character.
        layout.precision = -1;
        return renderText(layout, QString::fromUcs4(&code, 1));
    }

    int base = 10;
    if (c == QLatin1Char('x') || c == QLatin1Char('X'))
        base = 16;
    else if (c == QLatin1Char('o'))
        base = 8;
    QString digits = QString::number(magnitude, base);
    if (c == QLatin1Char('X'))
        digits = digits.toUpper();
    // For integers the precision is a minimum number of digits: 7 through "%.3d" gives "007". As
    // in printf, zero with precision 0 has no digits at all, leaving just a sign or padding.
    if (p.precision >= 0) {
        if (p.precision == 0 && magnitude == 0)
            digits.clear();
        else if (digits.size() < p.precision)
            digits.prepend(QString(p.precision - digits.size(), QLatin1Char('0')));
    }

    QString prefix;
    // The order gives "-" priority over "+", and "+" priority over the space flag. The last two
    // apply only to the signed conversions d and i.
    if (negative)
        prefix = QStringLiteral("-");
    else if (p.plusSign && base == 10 && (c == QLatin1Char('d') || c == QLatin1Char('i')))
        prefix = QStringLiteral("+");
    else if (p.spaceSign && base == 10 && (c == QLatin1Char('d') || c == QLatin1Char('i')))
        prefix = QStringLiteral(" ");
    // The hexadecimal mark joins the prefix so that zero padding follows it: 255 through "%#06x"
    // gives "0x00ff". The octal mark is a digit instead, and is added only when precision has not
    // already put a leading zero there.
    if (p.alternate && magnitude != 0) {
        if (base == 16)
            prefix += c == QLatin1Char('X') ? QStringLiteral("0X") : QStringLiteral("0x");
        else if (base == 8 && !digits.startsWith(QLatin1Char('0')))
            digits.prepend(QLatin1Char('0'));
    }
    Placeholder layout = p;
    layout.zeroPad = p.zeroPad && p.precision < 0;   // printf ignores "0" when a precision is given
    return padded(layout, prefix, digits, true);
}

QString renderFloating(const Placeholder &p, double value)
{
    const QChar c = p.conversion;
    char form = 'f';
    if (c == QLatin1Char('e') || c == QLatin1Char('E'))
        form = 'e';
    else if (c == QLatin1Char('g') || c == QLatin1Char('G'))
        form = 'g';
    // As in printf, a missing precision means 6, and a precision of 0 counts as 1 for the g
    // conversions.
    int precision = p.precision >= 0 ? p.precision : 6;
    if (form == 'g' && precision == 0)
        precision = 1;
    // signbit also catches negative zero, which a comparison with 0 would miss, so -0.0 keeps its
    // "-". The sign is taken off before conversion because padded() needs it separately; a NaN
    // gets no minus.
    const bool negative = std::signbit(value) && !std::isnan(value);
    QString body = QString::number(negative ? -value : value, form, precision);
    if (c.isUpper())
        body = body.toUpper();
    QString prefix;
    if (negative)
        prefix = QStringLiteral("-");
    else if (p.plusSign)
        prefix = QStringLiteral("+");
    else if (p.spaceSign)
        prefix = QStringLiteral(" ");
    // Infinity and NaN are passed as non-numeric so that the "0" flag pads them with spaces rather
    // than zeros.
    return padded(p, prefix, body, std::isfinite(value));
}

// Reads the placeholder that starts at format[start] == '%'. Returns false when the text there
// is no placeholder we know; `end` is then the index after the characters examined.
bool parsePlaceholder(const QString &format, qsizetype start, Placeholder &p, qsizetype &end)
{
    qsizetype i = start + 1;
    const qsizetype n = format.size();
    // Reads a run of ASCII digits at the cursor and moves past it; without digits, number becomes
    // 0 and the cursor stays. The ASCII test is needed because isDigit() also accepts digits of
    // other scripts. The value is capped at INT_MAX after each digit, so a long run can overflow
    // neither the qint64 nor the int.
    const auto digitsAt = [&format, n](qsizetype &at, int &number) {
        const qsizetype from = at;
        qint64 value = 0;
        while (at < n && format[at].isDigit() && format[at].unicode() < 128) {
            value = qMin<qint64>(value * 10 + (format[at].unicode() - '0'), INT_MAX);
            ++at;
        }
        number = int(value);
        return at > from;
    };

    // "%N$"
    {
        // Works on a copy of the cursor, as the digits are a position only when "$" follows. In
        // "%5d" the cursor i stays put and the 5 is read again below as the width.
        qsizetype at = i;
        int number = 0;
        if (digitsAt(at, number) && at < n && format[at] == QLatin1Char('$') && number > 0) {
            p.position = number;
            i = at + 1;
        }
    }
    // Flags may come in any order and repeat. A space is a flag too, so "100% sure" contains the
    // placeholder "% s"; a literal percent sign before such text has to be written "%%".
    for (; i < n; ++i) {
        const QChar f = format[i];
        if (f == QLatin1Char('-'))
            p.leftAlign = true;
        else if (f == QLatin1Char('0'))
            p.zeroPad = true;
        else if (f == QLatin1Char('+'))
            p.plusSign = true;
        else if (f == QLatin1Char(' '))
            p.spaceSign = true;
        else if (f == QLatin1Char('#'))
            p.alternate = true;
        else if (f == QLatin1Char('\''))
            continue;   // thousands grouping: not applied
        else
            break;
    }
    // Only digits are accepted as a width. The "*" of printf is taken for the conversion letter,
    // found unknown, and left in the text.
    digitsAt(i, p.width);
    if (i < n && format[i] == QLatin1Char('.')) {
        ++i;
        // A "." without digits after it means precision 0, not the default -1.
        p.precision = 0;
        digitsAt(i, p.precision);
    }
    while (i < n) {
        const QChar m = format[i];
        if (m == QLatin1Char('h')) {
            ++i;
        } else if (m == QLatin1Char('l') || m == QLatin1Char('q') || m == QLatin1Char('L') || m == QLatin1Char('j')
                   || m == QLatin1Char('z') || m == QLatin1Char('t')) {
            p.longLong = true;   // long is 64 bits wide on every platform we ran on
            ++i;
        } else {
            break;
        }
    }
    // The format ended before a conversion letter, as in "100%". Everything from the "%" on is
    // reported as written and the caller's scan ends there.
    if (i >= n) {
        end = n;
        p.written = format.mid(start);
        return false;
    }
    p.conversion = format[i];
    end = i + 1;
    p.written = format.mid(start, end - start);
    static const QString known = QStringLiteral("@sdiuoxXcfFeEgG");
    return known.contains(p.conversion);
}

bool isIntegerConversion(QChar c)
{
    return QStringLiteral("diuoxXc").contains(c);
}

bool isFloatingConversion(QChar c)
{
    return QStringLiteral("fFeEgG").contains(c);
}

QString render(const QString &format, const Placeholder &p, const QVariant &value)
{
    const Kind kind = kindOf(value);
    const QChar c = p.conversion;
    // Logs the mismatch and falls back to the argument's text, still within the placeholder's
    // width and precision: 3.5 given to "%d" shows as "3.5".
    const auto mismatch = [&]() {
        QVLogAssert(QStringLiteral("placeholder \"%1\" got an argument of type %2 in \"%3\"")
                        .arg(p.written, typeName(value), format));
        return renderText(p, textForm(value));
    };

    if (c == QLatin1Char('@')) {
        if (kind == Kind::Other)
            return mismatch();
        return renderText(p, textForm(value));
    }
    if (c == QLatin1Char('s')) {
        // A none argument passes silently for "%s" and "%@", but is logged for numeric
        // conversions, where it also shows as empty text.
        if (kind != Kind::Text && kind != Kind::None)
            return mismatch();
        return renderText(p, textForm(value));
    }
    if (isIntegerConversion(c)) {
        if (kind != Kind::Signed && kind != Kind::Unsigned && kind != Kind::Bool)
            return mismatch();
        return renderInteger(p, value);
    }
    if (isFloatingConversion(c)) {
        // Booleans are accepted by integer conversions but not here, so true for "%f" is logged
        // and shown as "1".
        if (kind != Kind::Floating && kind != Kind::Signed && kind != Kind::Unsigned)
            return mismatch();
        return renderFloating(p, value.toDouble());
    }
    // Every letter in the parser's list is handled above. A letter added only to that list would
    // end up here and be logged.
    return mismatch();
}

} // namespace

QString QVStringWithFormat(const QString &format, const QVariantList &arguments)
{
    QString result;
    result.reserve(format.size());
    qsizetype nextArgument = 0;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const qsizetype percent = format.indexOf(QLatin1Char('%'), i);
        if (percent < 0) {
            result += QStringView(format).mid(i);
            break;
        }
        result += QStringView(format).mid(i, percent - i);
        // Handled before parsing, because "%" is not among the known conversion letters and "%%"
        // would otherwise be logged as unknown.
        if (percent + 1 < n && format[percent + 1] == QLatin1Char('%')) {
            result += QLatin1Char('%');
            i = percent + 2;
            continue;
        }

        Placeholder p;
        qsizetype end = percent + 1;
        if (!parsePlaceholder(format, percent, p, end)) {
            QVLogAssert(QStringLiteral("unknown placeholder \"%1\" in \"%2\"").arg(p.written, format));
            // An unknown placeholder uses up no argument, so the ones after it keep their place in
            // the order.
            result += p.written;
            i = end;
            continue;
        }
        i = end;
        // Clamping bounds the padding a single placeholder can produce: a width of 5000 becomes
        // 1000. A precision of -1 passes through qMin unchanged.
        if (p.width > kLargestWidth || p.precision > kLargestWidth) {
            QVLogAssert(QStringLiteral("placeholder \"%1\" is too wide in \"%2\"").arg(p.written, format));
            p.width = qMin(p.width, kLargestWidth);
            p.precision = qMin(p.precision, kLargestWidth);
        }

        // A numbered placeholder leaves the running counter alone, so "%2$@ %@" with the arguments
        // a and b gives "b a". An unnumbered one advances it even if the argument turns out to be
        // missing.
        const qsizetype index = p.position > 0 ? qsizetype(p.position) - 1 : nextArgument++;
        if (index >= arguments.size()) {
            QVLogAssert(QStringLiteral("placeholder \"%1\" has no argument %2 in \"%3\"")
                            .arg(p.written, QString::number(index + 1), format));
            continue;
        }
        // The rendered text goes straight to the result and is not scanned again, so a "%" inside
        // an argument stays a plain character.
        result += render(format, p, arguments.at(index));
    }
    return result;
}
