#pragma once

#include "QVLinkOpener.h"

#include <QString>
#include <QUrl>

#include <memory>

// What the opener of note links asks of the desktop; tests put in one that records.
class QVNoteLinkDesktop
{
public:
    virtual ~QVNoteLinkDesktop() = default;
    // Hands the address to the application registered for it; false when none took it.
    virtual bool openUrl(const QUrl &url);
    // Shows the web address in the program's web-page window (the installed project page parts');
    // false when it could not be shown, which the window has said itself.
    virtual bool showWebPage(const QUrl &url);
    // Shows the file selected in the file manager (or opens its folder); false when that failed.
    virtual bool showInFileManager(const QString &path);
    // A yes/no question; true for yes.
    virtual bool confirm(const QString &question);
    // A message with an OK button.
    virtual void tell(const QString &message);
};

// The editors' opener of the links in their notes (the task's attachments: a file, a mail message,
// a DEVONthink item). A link of another kind is refused; the rest goes through the program's one
// opener (QVLinkOpener) with this opener's desktop: the link of a task someone else sent is
// opened only after the user agreed and its file only shown in the file manager, a program or
// launcher file is shown, never run, and a link no application takes is said so.
class QVNoteLinkOpener
{
public:
    using Outcome = QVLinkOpener::Outcome;

    QVNoteLinkOpener();
    explicit QVNoteLinkOpener(std::shared_ptr<QVNoteLinkDesktop> desktop);

    // Acts on a click on the link to `address`; `received` when the notes belong to a task that
    // another user sent.
    Outcome open(const QString &address, bool received) const;

    QVNoteLinkDesktop &desktop() const { return *m_desktop; }

private:
    std::shared_ptr<QVNoteLinkDesktop> m_desktop;
};
