// quorva-sync-service: the local sync service. Listens on 127.0.0.1, one port per region, with
// the certificate kept in its data folder (made at the first start, and again when it no longer
// serves); prints the ports and the certificate's path, one "key=value" line each, then "ready".
// The ports are kept in the data folder too: started again without ports, the service takes
// those it had, where its running programs look for it (a free one when another program holds
// one). A start that fails says why on stderr and exits with status 1.
#include "SyncService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>

namespace {
// Prints the message to stderr behind the program's name and gives the exit status 1, so that main
// can leave with "return fail(...)" from any step. Stdout stays free for the "key=value" lines
// that a calling program reads.
int fail(const QString &message)
{
    std::fprintf(stderr, "quorva-sync-service: %s\n", qPrintable(message));
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorva-sync-service"));

    // An option with a default in its last argument yields that default from value() while isSet()
    // stays false. The port handling below relies on this: it can parse "0" without a check and
    // still tell whether a port was really given.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local sync service of Quorva (127.0.0.1 only)."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder of the service's store and certificate."),
                                     QStringLiteral("folder"));
    const QCommandLineOption internationalPort(QStringLiteral("international-port"),
                                               QStringLiteral("Port of the international region (0: any free one)."),
                                               QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption mainlandPort(QStringLiteral("mainlandchina-port"),
                                          QStringLiteral("Port of the mainland China region (0: any free one)."),
                                          QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption hostName(QStringLiteral("host-name"),
                                      QStringLiteral("A name the certificate is made for (repeatable; default localhost and 127.0.0.1)."),
                                      QStringLiteral("name"));
    const QCommandLineOption createAccount(QStringLiteral("create-account"),
                                           QStringLiteral("Creates the account of this e-mail, or keeps it when it exists with the same password."),
                                           QStringLiteral("e-mail"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("File holding the new account's password (first line)."),
                                          QStringLiteral("file"));
    const QCommandLineOption region(QStringLiteral("region"),
                                    QStringLiteral("Region of the new account: international_server or mainlandchina_server."),
                                    QStringLiteral("region"), QString::fromLatin1(SyncService::international));
    const QCommandLineOption noServe(QStringLiteral("no-serve"), QStringLiteral("Exit after creating the account."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Answers every request of a path with a status and code, e.g. "
                                                  "/api/4/pull=500:E500; a status of 0 never answers (repeatable)."),
                                   QStringLiteral("path=status[:code]"));
    const QCommandLineOption addNotice(QStringLiteral("add-notice"),
                                       QStringLiteral("Gives the account of --create-account an unread notice of the service "
                                                      "with this title (repeatable)."),
                                       QStringLiteral("title"));
    const QCommandLineOption addInvite(QStringLiteral("add-invite"),
                                       QStringLiteral("Gives the account of --create-account a contact invitation from "
                                                      "this nickname (repeatable)."),
                                       QStringLiteral("nickname"));
    parser.addOptions({dataDir, internationalPort, mainlandPort, hostName, createAccount, passwordFile, region, noServe, force,
                       addNotice, addInvite});
    // Ends the process itself for --help and for unknown options, so nothing has been created on
    // disk in those cases.
    parser.process(app);

    // Notices and invitations are only added inside the --create-account branch below, so without
    // these two checks the options would be ignored silently. They come before the folder is made,
    // so a refused command line leaves nothing behind.
    if (parser.isSet(addNotice) && !parser.isSet(createAccount))
        return fail(QStringLiteral("--add-notice needs the account's --create-account"));
    if (parser.isSet(addInvite) && !parser.isSet(createAccount))
        return fail(QStringLiteral("--add-invite needs the account's --create-account"));
    QString folder = parser.value(dataDir);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/QuorvaMac/local-service");
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return fail(QStringLiteral("cannot make the data folder %1").arg(folder));
    // Runs at every start, so an existing folder named with --data-dir is narrowed to its owner
    // too. The execute bit is needed to reach the files inside the folder.
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return fail(QStringLiteral("cannot restrict the data folder %1 to its owner").arg(folder));

    // Declared after app, so it is destroyed before it on every return from main. The store
    // reference below comes from this object and must not outlive it.
    SyncServiceThread service;
    SyncServiceStore &store = service.store();
    QString error;
    const QString storePath = QDir(folder).filePath(QStringLiteral("service.sqlite"));

    // The account is prepared before the certificate and the ports are touched, so a run with
    // --no-serve needs neither.
    if (parser.isSet(createAccount)) {
        if (!store.open(storePath, &error))
            return fail(QStringLiteral("cannot open the store %1: %2").arg(storePath, error));
        QFile file(parser.value(passwordFile));
        if (!parser.isSet(passwordFile) || !file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("--create-account needs a readable --password-file"));
        // Only the first line counts, and trimmed() takes off the line ending together with spaces
        // at both ends: a line " secret " gives the password "secret".
        const QString password = QString::fromUtf8(file.readLine()).trimmed();
        const QString email = parser.value(createAccount);
        const QString regionName = parser.value(region);
        if (regionName != QLatin1String(SyncService::international) && regionName != QLatin1String(SyncService::mainlandChina))
            return fail(QStringLiteral("unknown region %1").arg(regionName));
        // An existing account is accepted when the password matches, so the same command line can
        // be used at every start. Its region is then left as it is: --region must still be a known
        // name, but is only used for a new account.
        if (store.account(email)) {
            if (!store.verify(email, password))
                return fail(QStringLiteral("the account %1 exists with another password").arg(email));
        } else if (!store.createAccount(email, password, regionName, &error)) {
            return fail(error);
        }
        std::printf("account=%s\n", qPrintable(email));
        // Runs for an existing account as well, so each start with the same options adds the
        // notices again. The printed value is the new notice's uuid.
        for (const QString &title : parser.values(addNotice))
            std::printf("notice=%s\n", qPrintable(store.addNotice(store.account(email)->uuid, title)));
        // An invitation is a notice with an empty title and body whose content is the sender's
        // nickname, which is why it is printed under the same "notice" key.
        for (const QString &nickname : parser.values(addInvite))
            std::printf("notice=%s\n", qPrintable(store.addNotice(store.account(email)->uuid, QString(), QString(),
                                                                   QStringLiteral("INVITE"), nickname)));
        // Stdout is usually buffered in full when it goes to a pipe; the flush lets a waiting
        // program read the account lines before the service starts.
        std::fflush(stdout);
        if (parser.isSet(noServe))
            return 0;
    }

    // The certificate and key stay in the data folder, so that a client that trusts the
    // certificate file keeps connecting after a restart.
    const QString tls = QDir(folder).filePath(QStringLiteral("tls"));
    // The folder is restricted before the key is put into it, so the key never lies in a folder
    // open to others.
    if (!QDir().mkpath(tls) || !QFile::setPermissions(tls, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return fail(QStringLiteral("cannot make the certificate folder %1").arg(tls));
    const QString certificate = QDir(tls).filePath(QStringLiteral("cert.pem"));
    const QString key = QDir(tls).filePath(QStringLiteral("key.pem"));
    QStringList names = parser.values(hostName);
    // The defaults apply only when no name is given. One --host-name replaces both, so localhost
    // has to be repeated to stay among the names.
    if (names.isEmpty())
        names = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
    if (!serviceCertificate(certificate, key, names, &error))
        return fail(error);
    bool portOk = false;
    quint16 firstPort = parser.value(internationalPort).toUShort(&portOk);
    bool otherPortOk = false;
    quint16 secondPort = parser.value(mainlandPort).toUShort(&otherPortOk);
    // toUShort reports failure for text, negative numbers and anything above 65535, so 65536 is
    // refused while 0 passes and asks for any free port.
    if (!portOk || !otherPortOk)
        return fail(QStringLiteral("a port is a number from 0 to 65535"));
    const QString portsPath = QDir(folder).filePath(QStringLiteral("ports"));
    // Giving either port option is enough to ignore the kept file: with only --international-port
    // set, the other region keeps its default 0 and gets a free port.
    const bool keptPorts = !parser.isSet(internationalPort) && !parser.isSet(mainlandPort);
    if (keptPorts) {
        QFile kept(portsPath);
        // At a first start there is no such file, and both ports stay 0.
        if (kept.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : kept.readAll().split('\n')) {
                // For "international_port=50123" the '=' is at index 18, so the number is read
                // from index 19. A value that is no port gives 0, which means a free one, and the
                // empty piece after the last newline matches neither key.
                const quint16 port = line.mid(line.indexOf('=') + 1).trimmed().toUShort();
                if (line.startsWith("international_port="))
                    firstPort = port;
                else if (line.startsWith("mainlandchina_port="))
                    secondPort = port;
            }
        }
    }
    if (!service.start(storePath, certificate, key, firstPort, secondPort, &error, keptPorts))
        return fail(error);
    // Asked from the started service, since a requested 0 does not name the port in use. The two
    // keys must match those parsed above, or the next start will not find its ports.
    const QByteArray ports = "international_port="
        + QByteArray::number(service.service().port(QString::fromLatin1(SyncService::international)))
        + "\nmainlandchina_port=" + QByteArray::number(service.service().port(QString::fromLatin1(SyncService::mainlandChina)))
        + '\n';
    // Its owner's alone, like the rest of the folder (also when an earlier run left it readable).
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile portsFile(portsPath);
    // The permissions passed to open() count only when the file is created, so setPermissions()
    // handles an existing one, before anything is written. A failure here is only a warning: the
    // service runs on, but a later start may not get the same ports.
    if (!portsFile.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !portsFile.setPermissions(ownerOnly)
        || portsFile.write(ports) != ports.size())
        std::fprintf(stderr, "quorva-sync-service: cannot keep the ports in %s\n", qPrintable(portsPath));
    // Writes out the buffered data now; otherwise that would wait until main returns, after the
    // event loop.
    portsFile.close();

    // The rules are in place before "ready" is printed, so a client that waits for that line meets
    // them from its first request. For "/api/4/pull=500:E500" the path is the part before the
    // first '=', the status 500 and the code "E500".
    for (const QString &rule : parser.values(force)) {
        const QString path = rule.section(QLatin1Char('='), 0, 0);
        const QString answer = rule.section(QLatin1Char('='), 1);
        bool ok = false;
        const int status = answer.section(QLatin1Char(':'), 0, 0).toInt(&ok);
        // A rule without '=' leaves the answer empty, so the number fails to parse and the rule is
        // refused here. Without ":code" the code is passed on as an empty string.
        if (!path.startsWith(QLatin1Char('/')) || !ok || (status != 0 && (status < 100 || status > 599)))
            return fail(QStringLiteral("--force needs path=status[:code], not %1").arg(rule));
        if (status == 0)
            service.service().hang(path);
        else
            service.service().force(path, status, answer.section(QLatin1Char(':'), 1));
    }

    std::printf("international_port=%u\nmainlandchina_port=%u\ncertificate=%s\nready\n",
                unsigned(service.service().port(QString::fromLatin1(SyncService::international))),
                unsigned(service.service().port(QString::fromLatin1(SyncService::mainlandChina))), qPrintable(certificate));
    // Needed because exec() blocks until the application quits, and a program waiting for "ready"
    // on a pipe would otherwise see nothing.
    std::fflush(stdout);
    return app.exec();
}
