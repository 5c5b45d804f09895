// Quorva's entry point. Until the desktop interface stands, the program opens its log, reads its
// settings and prints its version, data folder, log state and last signed-in user. Asked to, it
// points itself at a sync service (--api-host, --api-host-mainlandchina, --server-ca, kept as
// settings) and signs in headless (--sign-in with --password-file): it stores the account in the
// user's folder and the password in the keychain, and says so.
#include "QVAlertUtilsPresenter.h"
#include "QVAuthentication.h"
#include "QVHttpClient.h"
#include "QVHttpSettings.h"
#include "QVKeys.h"
#include "QVLog.h"
#include "QVPropertyList.h"
#include "QVServerRegion.h"
#include "QVServices.h"
#include "QVStandardPaths.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
// Each named code of QVAuthentication has its own wording; any other value takes the default
// branch and is printed as a number. A 301 that comes back even after the region switch therefore
// reads "the service answered with status 301".
QString resultText(int code)
{
    switch (code) {
    case QVAuthentication::SignedIn: return QStringLiteral("signed in");
    case QVAuthentication::Refused: return QStringLiteral("the service refused the e-mail or password");
    case QVAuthentication::RefusedE1001: return QStringLiteral("wrong e-mail or password");
    case QVAuthentication::NoReply: return QStringLiteral("no usable reply from the service");
    default: return QStringLiteral("the service answered with status %1").arg(code);
    }
}

// Signs in as the shell does: a region switch on 301 (and once on a refusal), then the user's
// folder made current, the account saved and remembered as the last signed-in user.
int signIn(const QString &email, const QString &password, QTextStream &out)
{
    int code = QVAuthentication::authenticateUser(email, password);
    // Only these two codes earn a second try, and only one: the second answer replaces the first
    // and is judged as it is, so two regions that both refuse cannot make a loop.
    if (code == 301 || code == QVAuthentication::RefusedE1001) {
        QVServerRegion::switchServer();
        code = QVAuthentication::authenticateUser(email, password);
    }
    if (code != QVAuthentication::SignedIn) {
        out << "Sign-in as " << email << " failed: " << resultText(code) << ".\n";
        return 1;
    }
    QVUserAccount &account = QVUserAccount::currentAccount();
    const QString folder = QDir(QVStandardPaths::quorvaDirectory()).filePath(account.userId());
    // The order of the three tests matters, since || stops at the first failure: no folder is made
    // for an id that isSafeUserId turns down, and the working directory changes only to a folder
    // that mkpath has vouched for.
    if (!QVUserAccount::isSafeUserId(account.userId()) || !QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        QVUserAccount::cleanAccountData();
        out << "Signed in, but the user's folder could not be made.\n";
        return 1;
    }
    QVPropertyList::sharedInstanceReset();
    // The last user is recorded only once the account is saved, so the settings do not come to
    // name a user whose account file failed here.
    if (!account.save() || !QVUserAccount::updateLastLoginUser()) {
        QVUserAccount::cleanAccountData();
        out << "Signed in, but the account could not be saved in " << folder << ".\n";
        return 1;
    }
    // The region is saved only now, after the sign-in and both saves worked; the failure returns
    // above leave before this line.
    QVServerRegion::saveSeverOption();
    out << "Signed in as " << account.email() << " (user id " << account.userId() << ", " << QVServerRegion::serverName()
        << ").\n"
        << "  account saved in " << QDir(folder).filePath(QStringLiteral("account.xml")) << "\n"
        << "  password " << (QVUserAccount::hasLoggedIn() ? "stored in the keychain" : "NOT stored: no keychain could keep it")
        << "\n";
    // A keychain that kept nothing does not undo the sign-in: the account stays saved, but the
    // result is 1, so a calling script can tell.
    return QVUserAccount::hasLoggedIn() ? 0 : 1;
}
} // namespace

// Exit codes are 0 for a plain start or a complete sign-in, 1 for a sign-in that failed or whose
// password was not stored, and 2 for --sign-in without a readable password file.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorva"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVA_VERSION));
    QVInstallServices();
    // Static, so that the address handed to install stays valid for as long as the program runs.
    static QVAlertUtilsPresenter alertPresenter;
    QVAlertPresenter::install(&alertPresenter);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption apiHost(QStringLiteral("api-host"), QStringLiteral("API host[:port] of the international region."),
                                     QStringLiteral("host"));
    const QCommandLineOption apiHostMainland(QStringLiteral("api-host-mainlandchina"),
                                             QStringLiteral("API host[:port] of the mainland China region."), QStringLiteral("host"));
    const QCommandLineOption serverCA(QStringLiteral("server-ca"),
                                      QStringLiteral("PEM file of certificates trusted for the service besides the system's."),
                                      QStringLiteral("file"));
    const QCommandLineOption signInOption(QStringLiteral("sign-in"), QStringLiteral("Signs in headless with this e-mail."),
                                          QStringLiteral("e-mail"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("File whose first line is the password for --sign-in."), QStringLiteral("file"));
    parser.addOptions({apiHost, apiHostMainland, serverCA, signInOption, passwordFile});
    // Answers --help and --version and rejects unknown options by ending the program here, before
    // a setting is written or the log opened.
    parser.process(app);

    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    if (parser.isSet(apiHost))
        defaults.setObject(parser.value(apiHost), QVKeyAPIHostInternational);
    if (parser.isSet(apiHostMainland))
        defaults.setObject(parser.value(apiHostMainland), QVKeyAPIHostMainlandChina);
    // Made absolute because signIn changes the working directory and the setting outlives this
    // run: "ca.pem" would later be looked for in the user's folder, or wherever the next start
    // happens.
    if (parser.isSet(serverCA))
        defaults.setObject(QFileInfo(parser.value(serverCA)).absoluteFilePath(), QVKeyServerCAFile);
    defaults.synchronize();

    // A log that cannot be opened does not stop the program; the flag only changes the line
    // printed below.
    const bool logOpened = InitQuorvaLog();
    QVLogInfo(QStringLiteral("Quorva %1 starting").arg(QStringLiteral(QUORVA_VERSION)));

    // Read before the sign-in, so the summary names the user of an earlier run even when this run
    // signs in somebody else.
    const QString lastUser = defaults.stringForKey(QVKeyLastLoginID);
    QTextStream out(stdout);
    out << "Quorva " << QUORVA_VERSION << "\n"
        << "  data folder: " << QVStandardPaths::quorvaDirectory() << "\n"
        << "  log file:    " << (logOpened ? "open" : "console only") << "\n"
        << "  last user:   " << (lastUser.isEmpty() ? QStringLiteral("none") : lastUser) << "\n";
    out.flush();

    int result = 0;
    // Failures below set result instead of returning, so that the log is closed on every path
    // through here.
    if (parser.isSet(signInOption)) {
        QFile file(parser.value(passwordFile));
        if (!parser.isSet(passwordFile) || !file.open(QIODevice::ReadOnly)) {
            out << "--sign-in needs a readable --password-file.\n";
            result = 2;
        } else {
            // Only the line ending is taken off, in either form: "abc\r\n" gives "abc", while
            // spaces at the end stay part of the password.
            QByteArray line = file.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            out << "Signing in to https://" << QVServerRegion::serverAddress() << " ...\n";
            // The stream buffers its text; without this the line would appear only after the wait
            // for the service.
            out.flush();
            result = signIn(parser.value(signInOption), QString::fromUtf8(line), out);
        }
        out.flush();
        QVHttpClient::reset();
    }

    UnInitQuorvaLog();
    return result;
}
