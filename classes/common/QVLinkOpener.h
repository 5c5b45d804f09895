#pragma once

#include <QStringList>
#include <QUrl>

#include <memory>

class QVNoteLinkDesktop;
class Task;

// The one opener of every link the program shows (links found in titles, notes, comments,
// descriptions and notices by QVTextLinkifier; the attachments linked in notes), which may have
// come from anywhere: another device through the sync or another person with a sent task, a
// comment or a notice. Only web and mail addresses, existing files and the task's own attachments
// are opened:
// - http and https with a host: handed to the desktop;
// - mailto with an address: handed to the desktop with only its to, cc, subject and body fields
//   (an attach or bcc field would have the mail program attach a file or copy someone unseen);
// - file (local, no other host), an existing regular file: shown in the file manager; opened in
//   its application only when it is an attachment the user added to the task and no program or
//   desktop launcher (those are never run);
// - the mail message and DEVONthink item attachments of a task ("message:", "x-devonthink-item:"):
//   handed to the desktop;
// - anything else is refused.
// A link in a text that came from another person is acted on only after the user agreed to the
// question that names where the link came from and shows the address as it will be opened. The
// user is told when a link is refused, its file is missing or no application took it. Main thread
// only.
namespace QVLinkOpener {

enum class Outcome { Opened, ShownInFileManager, Declined, Refused, NotOpened };

// Who wrote the text that shows the link: the user, or another person (a task someone sent, a
// notice of the service or another person, another person's comment), whose links are asked
// about first.
enum class Source { User, SentTask, Notice, Comment };

// Where the text that shows the link came from.
struct Origin
{
    Source source = Source::User;
    // The addresses of the local attachments of the task the text belongs to.
    QStringList attachments;

    bool fromOtherPerson() const { return source != Source::User; }
};

// Where a web address opens: handed to the desktop (its browser), or shown in the program's
// web-page window (linked notes), which takes http and https addresses only.
enum class Viewer { Desktop, WebWindow };

// Where the texts of a task (its title, notes and subtasks) came from: from the sender when someone
// sent it; its local attachments.
Origin originOfTask(const Task &task);

// What a click on the link does.
Outcome open(const QUrl &url, const Origin &origin = {}, Viewer viewer = Viewer::Desktop);
// The same through the given desktop (the editors keep one of their own).
Outcome open(const QUrl &url, const Origin &origin, QVNoteLinkDesktop &desktop, Viewer viewer = Viewer::Desktop);

// The question asked before a link of another person's text opens: where it came from, then the
// address as it will be opened.
QString question(const QUrl &opened, Source source);

// The mail address with only the fields a mail link may fill in (to, cc, subject, body).
QUrl mailAddressWithSafeFields(const QUrl &url);

// Whether the local file would run as a program when opened: a regular file marked executable,
// or a desktop launcher.
bool isExecutableFile(const QString &path);

// The desktop the links go to (shared, process-wide); nullptr puts the real desktop back. Tests
// install one that records.
void installDesktop(std::shared_ptr<QVNoteLinkDesktop> desktop);
QVNoteLinkDesktop &desktop();

} // namespace QVLinkOpener
