/*
 * Finds addresses in plain text in one left-to-right pass and shows the text with them as anchors,
 * either as HTML or in a QTextDocument. links() tries a prefixed address at ASCII letters and
 * digits and a bare e-mail address at an "@", then jumps past what it found, so the results come
 * out in order and disjoint. html() and fill() normalize line breaks first and scan that same
 * normalized text, because link positions are offsets into exactly the string that was scanned.
 */
#include "QVTextLinkifier.h"

#include "QVTextMeasurer.h"

#include <QTextCursor>
#include <QTextDocument>

namespace QVTextLinkifier {

namespace {

// An empty `opened` means the matched text is already a complete address.
struct Prefix
{
    QLatin1StringView text;
    QLatin1StringView opened;   // put before the matched text to make the address
};

const Prefix prefixes[] = {
    {QLatin1StringView("https://"), {}},
    {QLatin1StringView("http://"), {}},
    {QLatin1StringView("file://"), {}},
    {QLatin1StringView("mailto:"), {}},
    {QLatin1StringView("www."), QLatin1StringView("http://")},
};

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// A character that may stand inside an address. Surrogates never do, so an address always ends
// before a pair and never inside one.
bool isAddressCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u > 0x20 && u != 0x7F && !QStringView(u"<>\"{}|\\^`").contains(c);
    return !c.isSurrogate() && c.isLetterOrNumber();
}

bool isEmailLocalCharacter(QChar c)
{
    return isAsciiAlnum(c) || QStringView(u"._%+-").contains(c);
}

bool isEmailDomainCharacter(QChar c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'-';
}

// Where a link may begin: at the start or after anything but a letter, digit or a character
// that would make it the middle of another address.
bool mayStartAt(const QString &text, qsizetype i)
{
    if (i == 0)
        return true;
    const QChar before = text.at(i - 1);
    return !before.isLetterOrNumber() && !QStringView(u"./@_-:%+").contains(before);
}

// The end of an address whose body starts at `from`, trailing punctuation and unmatched closing
// brackets left out.
qsizetype addressEnd(const QString &text, qsizetype start, qsizetype from)
{
    // Take the longest run of address characters, then trim from the right: a dot or bracket is
    // fine in the middle and unwanted only at the end.
    qsizetype end = from;
    while (end < text.size() && isAddressCharacter(text.at(end)))
        ++end;
    while (end > from) {
        const QChar last = text.at(end - 1);
        if (QStringView(u".,;:!?'\"").contains(last)) {
            --end;
            continue;
        }
        // Recounted after each trim. For a body ending in "b_(c))." the dot goes first, then one
        // bracket, since two close and one opens, and "b_(c)" stays.
        const QStringView inside = QStringView(text).mid(start, end - start);
        if ((last == u')' && inside.count(u')') > inside.count(u'('))
            || (last == u']' && inside.count(u']') > inside.count(u'['))) {
            --end;
            continue;
        }
        break;
    }
    return end;
}

std::optional<Link> addressAt(const QString &text, qsizetype i)
{
    if (!mayStartAt(text, i))
        return std::nullopt;
    for (const Prefix &prefix : prefixes) {
        if (!QStringView(text).mid(i).startsWith(prefix.text, Qt::CaseInsensitive))
            continue;
        const qsizetype body = i + prefix.text.size();
        const qsizetype end = addressEnd(text, i, body);
        // end == body must be tested first: with nothing after the prefix, body may equal
        // text.size(). "/" admits file addresses without a host, "[" admits IPv6 literals.
        if (end == body || !(isAsciiAlnum(text.at(body)) || text.at(body) == u'/' || text.at(body) == u'['
                             || text.at(body).isLetterOrNumber()))
            return std::nullopt;
        const QString matched = text.mid(i, end - i);
        const QUrl url(prefix.opened.isEmpty() ? matched : QString(prefix.opened) + matched, QUrl::TolerantMode);
        if (!url.isValid())
            return std::nullopt;
        return Link{i, end - i, url};
    }
    return std::nullopt;
}

// A bare e-mail address around the "@" at `at` that starts no earlier than `earliest`.
std::optional<Link> emailAround(const QString &text, qsizetype at, qsizetype earliest)
{
    // `earliest` is the end of the previous link, so walking back cannot overlap it.
    qsizetype start = at;
    while (start > earliest && isEmailLocalCharacter(text.at(start - 1)))
        --start;
    // The local part has to begin with a letter or digit: "--abc" is linked from the "a".
    while (start < at && !isAsciiAlnum(text.at(start)))
        ++start;
    // Refuses an empty local part and a run cut off by a non-ASCII letter or another "@", where
    // the link would begin inside a word.
    if (start == at || (start > 0 && (text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == u'@')))
        return std::nullopt;
    qsizetype end = at + 1;
    while (end < text.size() && isEmailDomainCharacter(text.at(end)))
        ++end;
    while (end > at + 1 && !isAsciiAlnum(text.at(end - 1)))
        --end;
    const QStringView domain = QStringView(text).mid(at + 1, end - at - 1);
    const qsizetype dot = domain.lastIndexOf(u'.');
    // Needs a dot past the first character and two characters after the last dot: "b.c" gives 3 -
    // 1 - 1 = 1 and is refused, "b.co" gives 2.
    if (dot <= 0 || domain.size() - dot - 1 < 2 || domain.startsWith(u'.') || domain.startsWith(u'-'))
        return std::nullopt;
    for (QChar c : domain.mid(dot + 1))
        if (!c.isLetter())
            return std::nullopt;
    const QUrl url(QStringLiteral("mailto:") + text.mid(start, end - start), QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return Link{start, end - start, url};
}

QString normalizedLineBreaks(QString text)
{
    // Pairs go first; replacing a lone "\r" first would turn one "\r\n" into two breaks.
    text.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

QList<Link> links(const QString &text)
{
    QList<Link> result;
    qsizetype taken = 0;   // the end of the last link: nothing before it starts another
    for (qsizetype i = 0; i < text.size(); ++i) {
        std::optional<Link> link;
        if (text.at(i) == u'@')
            link = emailAround(text, i, taken);
        else if (isAsciiAlnum(text.at(i)))
            link = addressAt(text, i);
        if (!link)
            continue;
        result.append(*link);
        taken = link->position + link->length;
        // The loop's ++i then lands on `taken`, the first character after the link.
        i = taken - 1;
    }
    return result;
}

QString html(const QString &text)
{
    const QString plain = normalizedLineBreaks(text);
    // Break tags go in after escaping; the other way round they would be escaped too and show as
    // text.
    const auto escaped = [](QStringView part) {
        return part.toString().toHtmlEscaped().replace(u'\n', QLatin1StringView("<br/>"));
    };
    QString result = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
    qsizetype at = 0;
    for (const Link &link : links(plain)) {
        result += escaped(QStringView(plain).mid(at, link.position - at));
        result += QStringLiteral("<a href=\"") + link.url.toString(QUrl::FullyEncoded).toHtmlEscaped()
                  + QStringLiteral("\">") + escaped(QStringView(plain).mid(link.position, link.length))
                  + QStringLiteral("</a>");
        at = link.position + link.length;
    }
    result += escaped(QStringView(plain).mid(at));
    return result + QStringLiteral("</span>");
}

QTextCharFormat defaultLinkFormat()
{
    QTextCharFormat format;
    format.setForeground(QColor(0x12, 0x82, 0xCD));
    format.setFontUnderline(true);
    return format;
}

void fill(QTextDocument *document, const QString &text, const KWTextAttributes &attributes,
          const QTextCharFormat &linkFormat)
{
    const QString plain = normalizedLineBreaks(text);
    QVTextMeasurer::fillDocument(document, plain, attributes);
    for (const Link &link : links(plain)) {
        QTextCursor cursor(document);
        // Offsets serve as document positions unchanged, which needs fillDocument to keep one
        // position per UTF-16 unit, a block break standing for "\n".
        cursor.setPosition(int(link.position));
        cursor.setPosition(int(link.position + link.length), QTextCursor::KeepAnchor);
        QTextCharFormat format = linkFormat;
        format.setAnchor(true);
        format.setAnchorHref(link.url.toString(QUrl::FullyEncoded));
        // Merging keeps the properties that `linkFormat` does not set, such as the font.
        cursor.mergeCharFormat(format);
    }
}

} // namespace QVTextLinkifier
