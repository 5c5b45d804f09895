/*
 * Takes a click on a note's link through fixed steps: sort the address, refuse it or ask the user,
 * then hand it to the desktop. The rules sit in decide, which touches neither disk nor desktop;
 * open gathers the facts for it and acts on the answer. Questions, messages and launches go
 * through the QVNoteLinkDesktop object, so another can take its place.
 */
#include "QVNoteLinkOpener.h"

#include "QVAlertUtils.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVNoteLinks.h"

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

bool QVNoteLinkDesktop::showInFileManager(const QString &path)
{
    // The file manager's own interface selects the file; without one its folder opens.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Blocks the caller for at most 3000 ms. An error, a timeout or a missing service gives a
    // reply of another type, and the folder is opened instead.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool QVNoteLinkDesktop::confirm(const QString &question)
{
    // No is the default button, so a hasty Return does not open the link.
    return QMessageBox::question(QApplication::activeWindow(), QVLocalizedString("warning"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void QVNoteLinkDesktop::tell(const QString &message)
{
    QVAlertUtils::alertWithMessage(message);
}

QVNoteLinkOpener::Decision QVNoteLinkOpener::decide(const QString &address, bool received, bool executable)
{
    Decision decision;
    const std::optional<qint32> type = QVNoteLinks::typeForAddress(address);
    if (!type) {
        decision.refused = true;
        return decision;
    }
    decision.ask = received;
    // The executable flag counts only for a File address; the other kinds ignore it.
    decision.showInFileManager = *type == TaskLocalAttachment::File && executable;
    return decision;
}

bool QVNoteLinkOpener::isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    // Keeps folders out, as their executable bit only means that they may be entered.
    if (!info.isFile())
        return false;
    return info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

QVNoteLinkOpener::QVNoteLinkOpener()
    : QVNoteLinkOpener(std::make_shared<QVNoteLinkDesktop>())
{
}

// A null pointer is replaced by the real desktop, so the other methods use m_desktop without a
// check.
QVNoteLinkOpener::QVNoteLinkOpener(std::shared_ptr<QVNoteLinkDesktop> desktop)
    : m_desktop(desktop ? std::move(desktop) : std::make_shared<QVNoteLinkDesktop>())
{
}

QVNoteLinkOpener::Outcome QVNoteLinkOpener::open(const QString &address, bool received) const
{
    const QUrl url(address, QUrl::StrictMode);
    // An address of no known kind gives an empty optional, which is unequal to File.
    const bool file = QVNoteLinks::typeForAddress(address) == TaskLocalAttachment::File;
    const QString path = file && url.isValid() ? url.toLocalFile() : QString();
    const Decision decision = decide(address, received, !path.isEmpty() && isExecutableFile(path));
    if (decision.refused || !url.isValid() || (file && path.isEmpty())) {
        QVLogWarning(QStringLiteral("Note link not opened: %1").arg(address));
        m_desktop->tell(QVLocalizedString(lskey_note_link_refused_msg));
        return Outcome::Refused;
    }
    if (decision.ask && !m_desktop->confirm(QVLocalizedString(lskey_note_link_received_question) + QStringLiteral("\n\n") + address))
        return Outcome::Declined;
    if (decision.showInFileManager) {
        if (m_desktop->showInFileManager(path))
            return Outcome::ShownInFileManager;
    } else if (m_desktop->openUrl(url)) {
        return Outcome::Opened;
    }
    // Reached when the file manager or the registered application reported failure.
    m_desktop->tell(QVLocalizedString(lskey_note_link_no_application_msg));
    return Outcome::NotOpened;
}
