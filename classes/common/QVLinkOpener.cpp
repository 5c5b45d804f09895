/*
 * Decides what a click on a link may do, asks the user where needed, and only then acts through a
 * QVNoteLinkDesktop. The main open() works in three stages: it checks the address by its scheme
 * and picks an act, puts the question for texts of another person, and carries out the act.
 * Refusals leave in the first stage, so nobody is asked about a link that would be refused anyway.
 * The shorter open() does the same with the shared desktop kept here.
 */
#include "QVLinkOpener.h"

#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVNoteLinkOpener.h"
#include "Task.h"
#include "TaskLocalAttachment.h"

#include <QFileInfo>
#include <QUrlQuery>

namespace QVLinkOpener {

namespace {

// Empty until the first desktop() or installDesktop() call; being local to the function, it does
// not depend on the order in which other statics are set up.
std::shared_ptr<QVNoteLinkDesktop> &installed()
{
    static std::shared_ptr<QVNoteLinkDesktop> desktop;
    return desktop;
}

Outcome refuse(QVNoteLinkDesktop &desktop, const QUrl &url, const char *message)
{
    // The query stays out of the log, as it can hold private text such as the subject and body of
    // a mail link.
    QVLogWarning(QStringLiteral("Link not opened: %1").arg(url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery)));
    desktop.tell(QVLocalizedString(message));
    return Outcome::Refused;
}

bool isAttachment(const QUrl &url, const QStringList &attachments)
{
    // Both sides are compared as parsed URLs, not as text, so a scheme written in another letter
    // case still matches.
    for (const QString &address : attachments)
        if (QUrl(address) == url)
            return true;
    return false;
}

} // namespace

void installDesktop(std::shared_ptr<QVNoteLinkDesktop> desktop)
{
    installed() = std::move(desktop);
}

QVNoteLinkDesktop &desktop()
{
    // Also fills in after installDesktop(nullptr), so the dereference below has an object. A later
    // installDesktop() replaces it, so callers should not keep the reference.
    if (!installed())
        installed() = std::make_shared<QVNoteLinkDesktop>();
    return *installed();
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // A launcher counts by its suffix alone, in any letter case, even when the file is not marked
    // executable.
    return info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

QUrl mailAddressWithSafeFields(const QUrl &url)
{
    QUrl safe = url;
    if (!url.hasQuery())
        return safe;
    QUrlQuery kept;
    const QUrlQuery given(url);
    for (const auto &[name, value] : given.queryItems(QUrl::FullyEncoded)) {
        // The name is decoded and lower-cased only for the comparison, so "%42cc" reads as "bcc"
        // and is dropped. Kept fields go on in their encoded form: "?subject=Hi&bcc=x" becomes
        // "?subject=Hi".
        const QString field = QUrl::fromPercentEncoding(name.toUtf8()).toLower();
        if (field == QLatin1String("to") || field == QLatin1String("cc") || field == QLatin1String("subject")
            || field == QLatin1String("body"))
            kept.addQueryItem(name, value);
    }
    const QString query = kept.toString(QUrl::FullyEncoded);
    // A null string removes the query with its question mark, while an empty one would leave a
    // bare "?" at the end.
    safe.setQuery(query.isEmpty() ? QString() : query, QUrl::StrictMode);
    return safe;
}

Origin originOfTask(const Task &task)
{
    Origin origin;
    origin.source = task.hasSender() ? Source::SentTask : Source::User;
    // Empty addresses are left out, since an empty entry would equal an empty URL in
    // isAttachment().
    for (const TaskLocalAttachmentPtr &attachment : task.localAttachments())
        if (attachment && !attachment->linkURL().isEmpty())
            origin.attachments.append(attachment->linkURL());
    return origin;
}

QString question(const QUrl &opened, Source source)
{
    // The wording for a sent task is the default. Source::User would get it too, but open() does
    // not ask for that source.
    const char *where = lskey_note_link_received_question;
    if (source == Source::Notice)
        where = lskey_notice_link_question;
    else if (source == Source::Comment)
        where = lskey_comment_link_question;
    return QVLocalizedString(where) + QStringLiteral("\n\n") + opened.toString(QUrl::FullyEncoded);
}

Outcome open(const QUrl &url, const Origin &origin, Viewer viewer)
{
    return open(url, origin, desktop(), viewer);
}

Outcome open(const QUrl &url, const Origin &origin, QVNoteLinkDesktop &desktop, Viewer viewer)
{
    // The act is only chosen during the checks and carried out after the question, so no branch
    // below may open anything itself.
    enum class Act { Hand, ShowPage, Show, OpenFile };
    const QString scheme = url.scheme().toLower();
    QUrl handed = url;
    QString path;
    Act act = Act::Hand;
    if (!url.isValid()) {
        return refuse(desktop, url, lskey_text_link_refused_msg);
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return refuse(desktop, url, lskey_text_link_refused_msg);
        if (viewer == Viewer::WebWindow)
            act = Act::ShowPage;
    } else if (viewer == Viewer::WebWindow) {
        // Placed after the web schemes and before all others, so the web window never gets a mail,
        // file or attachment address.
        return refuse(desktop, url, lskey_text_link_refused_msg);
    } else if (scheme == QLatin1String("mailto")) {
        if (url.path().isEmpty())
            return refuse(desktop, url, lskey_text_link_refused_msg);
        handed = mailAddressWithSafeFields(url);
    } else if (scheme == QLatin1String("file")) {
        // A file URL may name no host or localhost; any other host means a file elsewhere and is
        // refused.
        if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return refuse(desktop, url, lskey_text_link_refused_msg);
        path = url.path(QUrl::FullyDecoded);
        // isFile() is false for a folder as well as for a missing path, so both end with the
        // missing-file message.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return refuse(desktop, url, lskey_text_link_missing_file_msg);
        // Only a file the user attached to the task opens in its application; any other file (one
        // named in a text, one another person attached) is only shown, as opening it could run it.
        const bool own = !origin.fromOtherPerson() && isAttachment(url, origin.attachments);
        // A PDF the user attached opens; a script they attached with the executable mark is only
        // shown, and so is the same PDF in a task someone sent.
        act = own && !isExecutableFile(path) ? Act::OpenFile : Act::Show;
    } else if (scheme == QLatin1String("message") || scheme == QLatin1String("x-devonthink-item")) {
        // These schemes pass only as a listed attachment, whoever wrote the text; one merely typed
        // into a note is refused.
        if (!isAttachment(url, origin.attachments))
            return refuse(desktop, url, lskey_text_link_refused_msg);
    } else {
        return refuse(desktop, url, lskey_text_link_refused_msg);
    }

    // Asked before anything leaves the machine, with the address that will be opened (a mail
    // address without the fields left out, a file as the one shown).
    const QUrl opened = act == Act::Hand || act == Act::ShowPage ? handed : QUrl::fromLocalFile(path);
    if (origin.fromOtherPerson() && !desktop.confirm(question(opened, origin.source)))
        return Outcome::Declined;

    switch (act) {
    case Act::ShowPage:
        // The web-page window says itself why it could not show the page.
        return desktop.showWebPage(handed) ? Outcome::Opened : Outcome::NotOpened;
    case Act::Show:
        if (desktop.showInFileManager(path))
            return Outcome::ShownInFileManager;
        break;
    case Act::OpenFile:
        if (desktop.openUrl(QUrl::fromLocalFile(path)))
            return Outcome::Opened;
        break;
    case Act::Hand:
        if (desktop.openUrl(handed))
            return Outcome::Opened;
        break;
    }
    // Only the acts that failed and left the switch by break get here; the web window returned
    // earlier, so the user does not hear of its failure twice.
    desktop.tell(QVLocalizedString(lskey_note_link_no_application_msg));
    return Outcome::NotOpened;
}

} // namespace QVLinkOpener
