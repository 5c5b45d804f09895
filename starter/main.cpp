// QuorvaStarter: started at login by the autostart entry, it asks the desktop to open Quorva's
// "quorva" URL scheme, which starts the program or brings the running one forward, and quits.
// It needs no display and no GUI library, reads no settings and takes no arguments; what opening
// the link comes to is not its concern.
#include <QProcess>
#include <QString>
#include <QStringList>

int main()
{
    const QString url = QStringLiteral("quorva") + QStringLiteral("://launch");
    QProcess::startDetached(QStringLiteral("xdg-open"), {url});
    return 0;
}
