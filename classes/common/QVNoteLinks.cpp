/*
 * Converts between the links of a notes document and their stored form, bracketed titles plus
 * attachments. storedForm() gathers the links with links() and brackets them in the plain text;
 * showStoredNotes() goes the other way, finding each bracketed title and replacing it through
 * insertLink(). Both directions admit only the addresses typeForAddress() knows. The id that
 * linkFormat() puts into each format is what lets links() tell neighbouring links apart.
 */
#include "QVNoteLinks.h"

#include "KWFont.h"

#include <QDir>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <atomic>

namespace QVNoteLinks {

namespace {
const QColor linkColor(0x12, 0x82, 0xCD);

// The link that links() is still gathering, with the id that its next run must carry.
struct OpenLink
{
    qint64 id = 0;
    LinkRange range;
};
} // namespace

qint64 newLinkId()
{
    // Counting starts at 1, so an id is never 0, which is what a format without the property reads
    // as.
    static std::atomic<qint64> last{0};
    return ++last;
}

QTextCharFormat linkFormat(const QString &address)
{
    QTextCharFormat format;
    // Set before the underline, because FontPropertiesAll also writes the font's own underline
    // setting and would undo it.
    format.setFont(KWFont::systemFontOfSize(12), QTextCharFormat::FontPropertiesAll);
    format.setAnchor(true);
    format.setAnchorHref(address);
    format.setProperty(LinkIdProperty, newLinkId());
    format.setForeground(linkColor);
    format.setFontUnderline(true);
    return format;
}

bool isLink(const QTextCharFormat &format)
{
    return format.isAnchor() && !format.anchorHref().isEmpty();
}

QTextCharFormat withoutLink(QTextCharFormat format)
{
    format.setAnchor(false);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::AnchorName);
    format.clearProperty(LinkIdProperty);
    format.clearForeground();
    format.setFontUnderline(false);
    return format;
}

std::optional<qint32> typeForAddress(const QString &address)
{
    if (address.startsWith(QLatin1String("file://")))
        return TaskLocalAttachment::File;
    if (address.startsWith(QLatin1String("message:")))
        return TaskLocalAttachment::Email;
    if (address.startsWith(QLatin1String("x-devonthink-item://")))
        return TaskLocalAttachment::DevonThink;
    return std::nullopt;
}

QList<LinkRange> links(const QTextDocument *document)
{
    QList<LinkRange> result;
    std::optional<OpenLink> open;
    const auto close = [&] {
        if (open && !open->range.title.isEmpty())
            result.append(open->range);
        open.reset();
    };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!isLink(format)) {
                close();
                continue;
            }
            const qint64 id = format.property(LinkIdProperty).toLongLong();
            const QString text = fragment.text();
            // The next run must start where the last one ended. A run at 5 of length 3 continues
            // at 8; after a line break the next run starts at 9, as the break takes one position,
            // and so does not join.
            const bool continues = open && open->id == id && open->range.position + open->range.length == fragment.position();
            // With "report" gathered, a following run "port" is already contained in it and so
            // begins a second link.
            if (continues && !open->range.title.contains(text)) {
                open->range.title += text;
                open->range.length += fragment.length();
                continue;
            }
            close();
            open = OpenLink{id, LinkRange{text, format.anchorHref(), fragment.position(), fragment.length()}};
        }
    }
    // A link that reaches the end of the document has no later run to close it.
    close();
    return result;
}

StoredNotes storedForm(const QTextDocument *document)
{
    StoredNotes stored;
    // The plain text has one character per document position, so the positions found by links()
    // can index it directly.
    stored.notes = document->toPlainText();
    const QList<LinkRange> found = links(document);
    if (found.isEmpty())
        return stored;
    QList<TaskLocalAttachmentPtr> attachments;
    QList<LinkRange> bracketed;
    for (const LinkRange &link : found) {
        const std::optional<qint32> type = typeForAddress(link.address);
        if (!type)
            continue;
        auto attachment = std::make_shared<TaskLocalAttachment>();
        attachment->setType(*type);
        attachment->setPlatform(AttachmentPlatform);
        attachment->setTitle(link.title);
        attachment->setLinkURL(link.address);
        attachments.append(attachment);
        bracketed.append(link);
    }
    // From the last link back, so the places of those before stay as they were.
    for (auto it = bracketed.crbegin(); it != bracketed.crend(); ++it) {
        // The closing bracket goes in first, as the opening one would shift the end by one. In
        // "see doc" with the link at 4 of length 3, "]" goes in at 7 and "[" at 4, giving "see
        // [doc]".
        stored.notes.insert(it->position + it->length, QLatin1Char(']'));
        stored.notes.insert(it->position, QLatin1Char('['));
    }
    stored.attachments = attachments;
    return stored;
}

void showStoredNotes(QTextDocument *document, const QString &notes, const QList<TaskLocalAttachmentPtr> &attachments)
{
    document->setPlainText(notes.isNull() ? QString() : notes);
    for (const TaskLocalAttachmentPtr &attachment : attachments) {
        if (!attachment || attachment->title().isEmpty() || !typeForAddress(attachment->linkURL()))
            continue;
        const QString bracketedTitle = QStringLiteral("[%1]").arg(attachment->title());
        // The text is read anew each time, since every replacement drops two brackets and moves
        // what follows. It also serves equal titles: in "[a] [a]" the first attachment takes the
        // one at 0, leaving "a [a]", and the second finds its own at 2.
        const int at = document->toPlainText().indexOf(bracketedTitle);
        if (at < 0)
            continue;
        QTextCursor cursor(document);
        cursor.setPosition(at);
        // Selects the title with its brackets, so that insertLink() replaces all of it.
        cursor.setPosition(at + int(bracketedTitle.size()), QTextCursor::KeepAnchor);
        insertLink(cursor, attachment->title(), attachment->linkURL());
    }
}

void insertLink(QTextCursor &cursor, const QString &title, const QString &address)
{
    // Read before the insertion, as the cursor would carry the link's format afterwards.
    const QTextCharFormat plain = withoutLink(cursor.charFormat());
    cursor.insertText(title, linkFormat(address));
    cursor.setCharFormat(plain);
}

QList<QUrl> localFileUrls(const QMimeData *data)
{
    QList<QUrl> result;
    if (!data || !data->hasUrls())
        return result;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            result.append(url);
    }
    return result;
}

QString fileTitle(const QUrl &url)
{
    // cleanPath() drops a trailing slash, so "/tmp/docs/" gives "docs" and not an empty title. The
    // root "/" has nothing after its slash and is returned whole.
    QString path = QDir::cleanPath(url.toLocalFile());
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || path.size() == 1 ? path : path.mid(slash + 1);
}

} // namespace QVNoteLinks
