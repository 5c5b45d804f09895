#pragma once

#include "TaskLocalAttachment.h"

#include <QList>
#include <QString>
#include <QTextCharFormat>

#include <optional>

class QMimeData;
class QTextCursor;
class QTextDocument;

// Links inside the notes of tasks and projects. In the notes view a link is a run of text whose
// character format is an anchor (the address as its href) carrying an id of its own: every link
// put into a view (a dropped file, a stored link shown again) gets a new id, so two links to the
// same address stay two links, and one link whose text was split into runs of different looks
// stays one. Stored, each link is its title in square brackets in the notes text plus one
// TaskLocalAttachment, in text order.
namespace QVNoteLinks {

// The character format property that holds a link's id (qint64).
constexpr int LinkIdProperty = QTextFormat::UserProperty + 101;
// The platform value stored with every attachment made here (the value the service expects).
inline const QString AttachmentPlatform = QStringLiteral("mac");

// A fresh link id, never handed out before in this process.
qint64 newLinkId();
// The format of a link's text: the notes' 12-pixel system font, underlined in the link colour,
// an anchor to `address` with a new id.
QTextCharFormat linkFormat(const QString &address);
// Whether the format is that of a link (an anchor with an address).
bool isLink(const QTextCharFormat &format);
// `format` without anything of a link (what text typed after a link gets).
QTextCharFormat withoutLink(QTextCharFormat format);

// The attachment type of an address: "file://" 0, "message:" 1, "x-devonthink-item://" 2, none
// for any other address.
std::optional<qint32> typeForAddress(const QString &address);

// One link of the text: its title, address and where it stands.
struct LinkRange
{
    QString title;
    QString address;
    int position = 0;
    int length = 0;
};
// The links of the document in text order. Adjacent runs of one link join into one (their
// texts appended) unless the text gathered so far already holds the next run's text, which
// starts a new link with the same address; anything between two runs of one link, a line break
// or unlinked text, ends it.
QList<LinkRange> links(const QTextDocument *document);

// What the notes are stored as.
struct StoredNotes
{
    // The plain text with every link that becomes an attachment bracketed where it stands.
    QString notes;
    // One attachment per link of a known kind, in text order; none when the text holds no link
    // at all (an empty list when it holds links of unknown kinds only).
    std::optional<QList<TaskLocalAttachmentPtr>> attachments;
};
StoredNotes storedForm(const QTextDocument *document);

// Fills the document with stored notes: the text (empty for none), then for each attachment in
// order its first remaining bracketed title, "[title]", turned into the linked title. An
// attachment without a title or of an unknown kind, or whose bracketed title is not found,
// changes nothing.
void showStoredNotes(QTextDocument *document, const QString &notes, const QList<TaskLocalAttachmentPtr> &attachments);

// Inserts one linked text at the cursor (replacing its selection); the cursor then types plain text.
void insertLink(QTextCursor &cursor, const QString &title, const QString &address);
// The local files named by dropped data (text/uri-list), in their order; other entries are left out.
QList<QUrl> localFileUrls(const QMimeData *data);
// The title of a dropped file's link: the last part of its path.
QString fileTitle(const QUrl &url);

} // namespace QVNoteLinks
