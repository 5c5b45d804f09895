// Quorva's entry point. Until the application shell stands, the program opens its log, reads its
// settings, prints its version, data folder, log state and last signed-in user, and exits.
#include "QVAlertUtilsPresenter.h"
#include "QVKeys.h"
#include "QVLog.h"
#include "QVServices.h"
#include "QVStandardPaths.h"
#include "QVUserDefaults.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorva"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVA_VERSION));
    QVInstallServices();
    static QVAlertUtilsPresenter alertPresenter;
    QVAlertPresenter::install(&alertPresenter);

    const bool logOpened = InitQuorvaLog();
    QVLogInfo(QStringLiteral("Quorva %1 starting").arg(QStringLiteral(QUORVA_VERSION)));

    const QString lastUser = QVUserDefaults::standardUserDefaults().stringForKey(QVKeyLastLoginID);
    QTextStream out(stdout);
    out << "Quorva " << QUORVA_VERSION << "\n"
        << "  data folder: " << QVStandardPaths::quorvaDirectory() << "\n"
        << "  log file:    " << (logOpened ? "open" : "console only") << "\n"
        << "  last user:   " << (lastUser.isEmpty() ? QStringLiteral("none") : lastUser) << "\n";
    out.flush();

    UnInitQuorvaLog();
    return 0;
}
