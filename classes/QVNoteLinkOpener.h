#pragma once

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
    // Shows the file selected in the file manager (or opens its folder); false when that failed.
    virtual bool showInFileManager(const QString &path);
    // A yes/no question; true for yes.
    virtual bool confirm(const QString &question);
    // A message with an OK button.
    virtual void tell(const QString &message);
};

// Opens the links of the notes, which may have come from anywhere (another device through the
// sync, another user with a sent task). Only addresses of the three kinds that notes link to are
// opened (a file, a mail message, a DEVONthink item); a program or launcher file is shown in the
// file manager, never run; the link of a task someone else sent is opened only after the user
// agreed; and a link no application takes is said so.
class QVNoteLinkOpener
{
public:
    enum class Outcome { Opened, ShownInFileManager, Declined, Refused, NotOpened };

    // What a link asks for: refused outright (an address of another kind), and otherwise whether
    // the user is asked first and whether the file is shown rather than opened.
    struct Decision
    {
        bool refused = false;
        bool ask = false;
        bool showInFileManager = false;
    };
    static Decision decide(const QString &address, bool received, bool executable);
    // Whether the local file would run as a program when opened: a regular file marked
    // executable, or a desktop launcher.
    static bool isExecutableFile(const QString &path);

    QVNoteLinkOpener();
    explicit QVNoteLinkOpener(std::shared_ptr<QVNoteLinkDesktop> desktop);

    // Acts on a click on the link to `address`; `received` when the notes belong to a task that
    // another user sent.
    Outcome open(const QString &address, bool received) const;

    QVNoteLinkDesktop &desktop() const { return *m_desktop; }

private:
    std::shared_ptr<QVNoteLinkDesktop> m_desktop;
};
