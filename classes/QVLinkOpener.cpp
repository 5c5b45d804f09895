/*
 * Checks a link according to its scheme and hands it to the shared desktop object. Failed checks
 * leave through refuse(), which logs the link and tells the user; a link that passes but that
 * nothing takes reaches the common end of open() and gives NotOpened.
 */
#include "QVLinkOpener.h"

#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVNoteLinkOpener.h"

#include <QFileInfo>

namespace QVLinkOpener {

namespace {

std::shared_ptr<QVNoteLinkDesktop> &installed()
{
    static std::shared_ptr<QVNoteLinkDesktop> desktop;
    return desktop;
}

Outcome refuse(const QUrl &url, const char *message)
{
    QVLogWarning(QStringLiteral("Link not opened: %1").arg(url.toString(QUrl::FullyEncoded)));
    desktop().tell(QVLocalizedString(message));
    return Outcome::Refused;
}

} // namespace

void installDesktop(std::shared_ptr<QVNoteLinkDesktop> desktop)
{
    installed() = std::move(desktop);
}

QVNoteLinkDesktop &desktop()
{
    // Made on first use, and again after installDesktop(nullptr). The returned reference should
    // not be kept, since installing another desktop can destroy the object behind it.
    if (!installed())
        installed() = std::make_shared<QVNoteLinkDesktop>();
    return *installed();
}

Outcome open(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    bool handed = false;
    if (!url.isValid()) {
        return refuse(url, lskey_text_link_refused_msg);
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return refuse(url, lskey_text_link_refused_msg);
        handed = desktop().openUrl(url);
    } else if (scheme == QLatin1String("mailto")) {
        if (url.path().isEmpty())
            return refuse(url, lskey_text_link_refused_msg);
        handed = desktop().openUrl(url);
    } else if (scheme == QLatin1String("file")) {
        if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return refuse(url, lskey_text_link_refused_msg);
        // Decoded, so that "%20" in the link is looked up on disk as a space.
        const QString path = url.path(QUrl::FullyDecoded);
        // A folder is not a file either and gets the same message; the outcome is Refused, as for
        // other rejected links.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return refuse(url, lskey_text_link_missing_file_msg);
        if (QVNoteLinkOpener::isExecutableFile(path)) {
            // If the file manager does not take it, handed stays false and the user is told below;
            // the program itself is not opened.
            if (desktop().showInFileManager(path))
                return Outcome::ShownInFileManager;
        } else {
            // Rebuilt from the path alone, which drops any query or fragment of the link.
            handed = desktop().openUrl(QUrl::fromLocalFile(path));
        }
    } else {
        return refuse(url, lskey_text_link_refused_msg);
    }
    if (handed)
        return Outcome::Opened;
    desktop().tell(QVLocalizedString(lskey_note_link_no_application_msg));
    return Outcome::NotOpened;
}

} // namespace QVLinkOpener
