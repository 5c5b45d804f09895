/*
 * Runs the sync service as a child process and keeps the stored API hosts in step with the ports
 * it reports. start() takes the ports from the settings and passes them to startOnPorts(), which
 * reads the child's output until "ready" and only then writes the hosts and certificate path back.
 * m_internationalPort ties the parts together: it is 0 while a start or a stop is under way, which
 * tells the signal handlers to leave the output to the start loop and to log no ending. The
 * destructor stops the service, so the child does not outlive the object.
 */
#include "QVLocalSyncService.h"

#include "QVHttpSettings.h"
#include "QVLog.h"
#include "QVStandardPaths.h"
#include "QVUserDefaults.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {
const QRegularExpression &serviceHostPattern()
{
    // Group 1 is the name and group 2 the port; portOf() and withPort() read them by number. The
    // port is required, so "localhost" alone does not match.
    static const QRegularExpression pattern(QStringLiteral("^(localhost|127\\.0\\.0\\.1):([0-9]{1,5})$"));
    return pattern;
}

// The port of a service host; 0 for any other host.
quint16 portOf(const QString &host)
{
    const QRegularExpressionMatch match = serviceHostPattern().match(host);
    if (!match.hasMatch())
        return 0;
    // Five digits can reach 99999, so the range is checked before narrowing: 70000 would wrap to
    // 4464, but gives 0 here, like a host that does not match.
    const uint port = match.captured(2).toUInt();
    return port <= 65535 ? quint16(port) : 0;
}

// The host with another port, its name kept.
QString withPort(const QString &host, quint16 port)
{
    // Call it only for a host that matches, as the name would otherwise come out empty.
    // "localhost:5000" with port 5001 gives "localhost:5001".
    return serviceHostPattern().match(host).captured(1) + QLatin1Char(':') + QString::number(port);
}
} // namespace

QVLocalSyncService::QVLocalSyncService(QObject *parent)
    : QObject(parent)
{
    // Error output joins standard output, so the start loop also collects the reasons the service
    // prints there when it fails.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // What the running service says later goes to the log, line by line.
    connect(&m_process, &QProcess::readyRead, this, [this] {
        // During a start the port is still 0 and the lines stay buffered for the loop in
        // startOnPorts(); reading them here would take the ports or "ready" away from it.
        if (m_internationalPort == 0)
            return;
        while (m_process.canReadLine())
            QVLogWarning(QStringLiteral("sync service: ") + QString::fromUtf8(m_process.readLine()).trimmed());
    });
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // stop() clears the port before it ends the process, so only an end that was not
        // requested, after a completed start, is logged.
        if (m_internationalPort != 0)
            QVLogWarning(QStringLiteral("The local sync service ended (%1 %2)")
                             .arg(status == QProcess::NormalExit ? QStringLiteral("status") : QStringLiteral("signal"))
                             .arg(code));
        m_internationalPort = 0;
    });
}

QVLocalSyncService::~QVLocalSyncService()
{
    stop();
}

bool QVLocalSyncService::isServiceHost(const QString &host)
{
    return portOf(host) != 0;
}

bool QVLocalSyncService::accountIsLocal()
{
    const QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    return isServiceHost(defaults.stringForKey(QVKeyAPIHostInternational))
        || isServiceHost(defaults.stringForKey(QVKeyAPIHostMainlandChina));
}

QString QVLocalSyncService::servicePath(const QString &programFolder)
{
    // The order decides: a program beside the caller wins over one in the build folder.
    for (const QString &candidate : {QStringLiteral("/quorva-sync-service"), QStringLiteral("/tools/sync-service/quorva-sync-service")}) {
        const QFileInfo file(programFolder + candidate);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return QString();
}

QString QVLocalSyncService::dataFolder()
{
    return QVStandardPaths::quorvaDirectory() + QStringLiteral("/local-service");
}

QString QVLocalSyncService::localAccountEmail()
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    // A user without an entry gives 0 with `found` left null, so both are checked. The name points
    // into `buffer`, which must live until it is copied below.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString();
    return QString::fromLocal8Bit(found->pw_name) + QStringLiteral("@quorva.localhost");
}

bool QVLocalSyncService::start(const QString &program, int timeoutMilliseconds)
{
    if (isRunning())
        return true;
    if (program.isEmpty()) {
        QVLogError(QStringLiteral("The local sync service cannot be started: its program is not beside Quorva"));
        return false;
    }
    const QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    const quint16 international = portOf(defaults.stringForKey(QVKeyAPIHostInternational));
    const quint16 mainland = portOf(defaults.stringForKey(QVKeyAPIHostMainlandChina));
    // A second try makes sense only when a port was named: with both at 0 the first try has
    // already asked for free ones.
    if (startOnPorts(program, international, mainland, timeoutMilliseconds))
        return true;
    // The ports of the last run may be taken meanwhile: any free ones then.
    return (international != 0 || mainland != 0) && startOnPorts(program, 0, 0, timeoutMilliseconds);
}

bool QVLocalSyncService::startOnPorts(const QString &program, quint16 international, quint16 mainland, int timeoutMilliseconds)
{
    const QString data = dataFolder();
    QStringList arguments{QStringLiteral("--data-dir"), data, QStringLiteral("--international-port"), QString::number(international),
                          QStringLiteral("--mainlandchina-port"), QString::number(mainland)};
    // The local account is created or kept with its password file, as quorva-local-service does;
    // the file is only named here, and stays its owner's alone.
    const QString passwordFile = data + QStringLiteral("/account-password");
    const QString email = localAccountEmail();
    // Without a non-empty password file or a login name, the service is started with no account
    // options at all.
    if (QFileInfo(passwordFile).isFile() && QFileInfo(passwordFile).size() > 0 && !email.isEmpty()) {
        if (!QFile::setPermissions(passwordFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            QVLogWarning(QStringLiteral("Cannot restrict the local account's password file to its owner"));
        arguments << QStringLiteral("--create-account") << email << QStringLiteral("--password-file") << passwordFile;
    }
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    // The service ends with the program, also when the program is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_internationalPort = 0;
    // Set before the start, so that launching and waiting for output share one limit: if launching
    // takes 200 ms of 60000, 59800 remain for "ready".
    const QDeadlineTimer deadline(timeoutMilliseconds);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMilliseconds)) {
        QVLogError(QStringLiteral("The local sync service cannot be started: ") + m_process.errorString());
        return false;
    }
    // It prints its ports and certificate, then "ready"; a start that fails says why.
    quint16 internationalPort = 0;
    quint16 mainlandPort = 0;
    QString certificate;
    QStringList said;
    bool ready = false;
    while (!ready) {
        // Buffered lines are read before the process state is tested, so what a service said just
        // before it ended still reaches the error log.
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line == QLatin1String("ready")) {
                ready = true;
                break;
            }
            // Everything after the first "=" is kept, so a certificate path may itself contain
            // one.
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("international_port=")))
                internationalPort = value.toUShort();
            else if (line.startsWith(QLatin1String("mainlandchina_port=")))
                mainlandPort = value.toUShort();
            else if (line.startsWith(QLatin1String("certificate=")))
                certificate = value;
            else if (!line.startsWith(QLatin1String("account=")) && !line.startsWith(QLatin1String("notice=")))
                said << line;
        }
        if (ready || m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            break;
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    // "ready" alone is not enough. toUShort() gives 0 for text that is no number or is above
    // 65535, so a bad port line also fails the start. stop() leaves the process object free for
    // the next try.
    if (!ready || internationalPort == 0 || mainlandPort == 0 || certificate.isEmpty()) {
        QVLogError(QStringLiteral("The local sync service did not start: ") + said.join(QStringLiteral("; ")));
        stop();
        return false;
    }
    for (const QString &line : std::as_const(said))
        QVLogWarning(QStringLiteral("sync service: ") + line);
    // From here on the signal handlers log the service's output and its end.
    m_internationalPort = internationalPort;

    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    const QString internationalHost = defaults.stringForKey(QVKeyAPIHostInternational);
    const QString mainlandHost = defaults.stringForKey(QVKeyAPIHostMainlandChina);
    // Only a host that already names the local service gets the new port; a region set to another
    // server keeps its address.
    if (isServiceHost(internationalHost))
        defaults.setObject(withPort(internationalHost, internationalPort), QVKeyAPIHostInternational);
    if (isServiceHost(mainlandHost))
        defaults.setObject(withPort(mainlandHost, mainlandPort), QVKeyAPIHostMainlandChina);
    defaults.setObject(QFileInfo(certificate).absoluteFilePath(), QVKeyServerCAFile);
    defaults.synchronize();
    QVLogInfo(QStringLiteral("Local sync service on 127.0.0.1:%1 (mainland China region: %2)").arg(internationalPort).arg(mainlandPort));
    return true;
}

void QVLocalSyncService::stop()
{
    m_internationalPort = 0;
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks with SIGTERM first and kills after 5 seconds. The call blocks meanwhile, for up to 10
    // seconds in all.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
