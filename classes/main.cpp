// Quorva's entry point. Until the application shell stands, the program opens its log, reads its
// settings, reports what it can do so far and exits.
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

    const bool logOpened = InitQuorvaLog();
    QVLogInfo(QStringLiteral("Quorva %1 starting").arg(QStringLiteral(QUORVA_VERSION)));

    QTextStream out(stdout);
    out << "Quorva " << QUORVA_VERSION << "\n"
        << "  data folder: " << QVStandardPaths::quorvaDirectory() << "\n"
        << "  log file:    " << (logOpened ? "open" : "console only") << "\n"
        << "  last user:   "
        << QVUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("QVKeyLastLoginID")) << "\n"
        << "Ready so far: wire dictionaries and timestamps, logging to rotating files.\n";
    out.flush();

    UnInitQuorvaLog();
    return 0;
}
