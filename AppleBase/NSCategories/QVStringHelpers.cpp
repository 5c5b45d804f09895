/*
 * Small, stateless operations on texts: emptiness tests, comparison, trimming, validation,
 * hashing, percent-encoding and measuring. The JSON overloads first turn a value into a QString, a
 * null one for anything but a string, and then run the QString test. Several functions test for a
 * null text first so that null stays distinct from "" in their answer. Measuring a height lays the
 * text out in a temporary document and needs a running GUI application for its fonts.
 */
#include "QVStringHelpers.h"

#include "KWFont.h"
#include "QVLog.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace {

// Extra space between lines when a text is laid out with line spacing, in points.
constexpr qreal kLineSpacing = 5.0;

// A JSON value as the text the blank tests look at: none for JSON null and for any non-string.
QString jsonText(const nlohmann::json &value)
{
    if (!value.is_string())
        return QString();
    const std::string &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

QString createUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isEmptyString(const QString &value)
{
    return value.isEmpty();   // none is empty too
}

bool isEmptyString(const nlohmann::json &value)
{
    return isEmptyString(jsonText(value));
}

bool isBlank(const QString &value)
{
    return value.isEmpty();
}

bool isBlank(const nlohmann::json &value)
{
    return isBlank(jsonText(value));
}

bool isJsonStringBlank(const QString &value)
{
    return isBlank(value) || value == QLatin1String("<null>");
}

bool isJsonStringBlank(const nlohmann::json &value)
{
    return isJsonStringBlank(jsonText(value));
}

bool equalEvenNil(const QString &a, const QString &b)
{
    // QString's == treats a null and an empty text as equal, so the null cases are settled before
    // it is used.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

void stripBlankJsonString(const QString &value)
{
    (void)isJsonStringBlank(value);
}

QString stringByCuttingToLength(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length <= 0)
        return QStringLiteral("");
    // The text is longer than length here, so both indexes are valid. "a" plus one emoji is three
    // units; cut to 2 it would end in half a pair, so length drops to 1 and "a" is left.
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

bool containsString(const QString &text, const QString &other, bool caseSensitive)
{
    // QString finds an empty text in any text, so this case is answered before the search.
    if (other.isEmpty())
        return false;
    return text.contains(other, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool startsWith(const QString &text, const QString &prefix, bool caseInsensitive)
{
    if (prefix.isEmpty())
        return false;
    return text.startsWith(prefix, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

QString stringByTrimWhiteSpaceAndNewLine(const QString &text)
{
    // QChar::isSpace covers exactly the Unicode separators plus U+0009-U+000D and U+0085.
    if (text.isNull())
        return QString();
    return text.trimmed();
}

QString stringByTrimmingCharacters(const QString &text, const QString &characters)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // When the set covers the whole text, first reaches last, the second loop does not run and the
    // result is empty.
    while (first < last && characters.contains(text.at(first)))
        ++first;
    while (last > first && characters.contains(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

bool isVaildEmail(const QString &text)
{
    // Compiled once, on first use. The anchored form makes the pattern cover the whole text, so an
    // address inside a sentence does not count.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})")));
    if (text.isEmpty())
        return false;
    return pattern.match(text).hasMatch();
}

bool isIntegerNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    if (i == trimmed.size())
        return false;   // empty, or a sign alone
    // Only ASCII digits pass, and there is no limit on their number, so a true answer does not
    // mean the value fits an integer type.
    for (; i < trimmed.size(); ++i) {
        if (trimmed[i] < u'0' || trimmed[i] > u'9')
            return false;
    }
    return true;
}

QString md5(const QString &text)
{
    if (text.isNull())
        return QString();
    QByteArray bytes = text.toUtf8();
    // Hashing stops at a zero byte: "ab", a zero and "cd" give the hash of "ab".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString urlEncode(const QString &text)
{
    if (text.isNull())
        return QString();
    // QByteArray leaves exactly the unreserved characters of RFC 3986 and writes upper-case hex.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString stringByUrlEncoding(const QString &text)
{
    return urlEncode(text);
}

QVAttributedString attributedString(const QString &text, const QTextCharFormat &attributes,
                                    const std::optional<QTextBlockFormat> &paragraphStyle)
{
    QVAttributedString styled(text, attributes);
    styled.setParagraphFormat(paragraphStyle);
    return styled;
}

double heightWithWidth(const QString &text, double width, int fontSize, bool withLineSpacing)
{
    if (text.isEmpty())
        return 0;
    if (!QVLogCheckError(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr))
        return 0;   // fonts need the GUI application

    const QFont font = KWFont::systemFontOfSize(fontSize);

    QTextDocument document;
    // The document's default margin would otherwise be added to the height.
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    // A text width of -1 means no wrapping to QTextDocument, so negative widths are raised to 0.
    document.setTextWidth(qMax(0.0, width));

    QVAttributedString laidOut(text);
    if (withLineSpacing) {
        QTextBlockFormat spacing;
        spacing.setLineHeight(kLineSpacing, QTextBlockFormat::LineDistanceHeight);
        laidOut.setParagraphFormat(spacing);
    }
    laidOut.applyTo(&document);
    return document.size().height();
}
