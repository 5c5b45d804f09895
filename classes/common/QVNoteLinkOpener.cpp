/*
 * Carries out the desktop side of opening links with Qt and D-Bus, and vets the links of notes
 * before handing them on. QVNoteLinkOpener::open() checks the kind of address first, then
 * describes the note as an origin and leaves the remaining decisions to QVLinkOpener, which calls
 * back into the same desktop object.
 */
#include "QVNoteLinkOpener.h"

#include "QVAlertUtils.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVNoteLinks.h"
#include "QVProjectPageParts.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>

bool QVNoteLinkDesktop::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool QVNoteLinkDesktop::showWebPage(const QUrl &url)
{
    return QVProjectPageParts::current().showURLWindow(url);
}

bool QVNoteLinkDesktop::showInFileManager(const QString &path)
{
    // The file manager's own interface selects the file; without one its folder opens.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Waits up to three seconds. An error or a timeout is no ReplyMessage, so the folder is opened
    // instead.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool QVNoteLinkDesktop::confirm(const QString &question)
{
    // No is the default button, so pressing Enter without choosing does not agree.
    return QMessageBox::question(QApplication::activeWindow(), QVLocalizedString("warning"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void QVNoteLinkDesktop::tell(const QString &message)
{
    QVAlertUtils::alertWithMessage(message);
}

QVNoteLinkOpener::QVNoteLinkOpener()
    : QVNoteLinkOpener(std::make_shared<QVNoteLinkDesktop>())
{
}

// A null desktop is replaced here because open() and desktop() dereference m_desktop without a
// check.
QVNoteLinkOpener::QVNoteLinkOpener(std::shared_ptr<QVNoteLinkDesktop> desktop)
    : m_desktop(desktop ? std::move(desktop) : std::make_shared<QVNoteLinkDesktop>())
{
}

QVNoteLinkOpener::Outcome QVNoteLinkOpener::open(const QString &address, bool received) const
{
    // Strict parsing makes a malformed address invalid instead of repairing it into one the user
    // never saw.
    const QUrl url(address, QUrl::StrictMode);
    if (!QVNoteLinks::typeForAddress(address) || !url.isValid()) {
        QVLogWarning(QStringLiteral("Note link not opened: %1").arg(url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery)));
        m_desktop->tell(QVLocalizedString(lskey_note_link_refused_msg));
        return Outcome::Refused;
    }
    // Every link of the notes is one of the task's attachments; those of a task someone sent are
    // that person's.
    QVLinkOpener::Origin origin;
    origin.source = received ? QVLinkOpener::Source::SentTask : QVLinkOpener::Source::User;
    // Listing the address as its own attachment is what lets QVLinkOpener accept message and
    // DEVONthink links, and open the user's own files.
    origin.attachments = {address};
    return QVLinkOpener::open(url, origin, *m_desktop);
}
