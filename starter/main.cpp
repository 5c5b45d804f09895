// QuorvaStarter: started at login, it asks the desktop to open Quorva's "quorva" URL scheme,
// which only launches the application, and quits.
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    return QDesktopServices::openUrl(QUrl(QStringLiteral("quorva://launch"))) ? 0 : 1;
}
