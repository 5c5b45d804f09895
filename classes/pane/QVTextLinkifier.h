#pragma once

#include "KWTextAttributes.h"

#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QUrl>

class QTextDocument;

// Finds the links in a plain text (titles, notes, comments, descriptions) with our own detector,
// and turns the text into what a read-only QTextBrowser with openLinks off shows: the text as it
// is, never read as markup, with each link an anchor. Detected are web addresses ("http://",
// "https://" and "www." followed by a host), "mailto:" and "file://" addresses and bare e-mail
// addresses; a "www." address opens as http, a bare e-mail address as mailto. Trailing
// punctuation (".", ",", ";", ":", "!", "?", quotes) and a closing bracket without its opening
// one inside the link are left out of it. A link never starts or ends inside a surrogate pair.
namespace QVTextLinkifier {

struct Link
{
    qsizetype position = 0;   // in UTF-16 units of the text
    qsizetype length = 0;
    QUrl url;                 // what a click opens (see QVLinkOpener)

    bool operator==(const Link &other) const = default;
};

// The links of the text, in text order, none overlapping.
QList<Link> links(const QString &text);

// The text as HTML: escaped, line breaks kept (white-space: pre-wrap), each link an <a href>.
QString html(const QString &text);

// The link look: the link colour of the notes (#1282CD), underlined.
QTextCharFormat defaultLinkFormat();

// Fills the document with the text: every block in `attributes`' block format, the text in its
// character format, each link in that format plus `linkFormat` (merged) and an anchor to its
// address. The document's own margin is set to 0, so its height is the text's.
void fill(QTextDocument *document, const QString &text, const KWTextAttributes &attributes,
          const QTextCharFormat &linkFormat = defaultLinkFormat());

} // namespace QVTextLinkifier
