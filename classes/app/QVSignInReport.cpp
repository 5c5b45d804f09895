/*
 * Writes the result of a finished sign-in attempt to a text stream, then tells its listeners. The
 * login window's attemptFinished drives it: a success is described from the shared current
 * account, a failure from the attempt's own e-mail and status code, put into words by a lookup.
 */
#include "QVSignInReport.h"

#include "LoginWindowController.h"

#include "QVAuthentication.h"
#include "QVServerRegion.h"
#include "QVUserAccount.h"

#include <QDir>
#include <QTextStream>

namespace {
// Codes without a case of their own are shown as the service's status: 503, if none of the named
// ones, reads "the service answered with status 503".
QString reasonText(int code)
{
    switch (code) {
    case QVAuthentication::SignedIn: return QStringLiteral("signed in, but the account could not be set up");
    case QVAuthentication::Refused: return QStringLiteral("the service refused the e-mail or password");
    case QVAuthentication::RefusedE1001: return QStringLiteral("wrong e-mail or password");
    case QVAuthentication::NoReply: return QStringLiteral("no usable reply from the service");
    case QVAuthentication::KeychainRefused:
        return QStringLiteral("the desktop's keyring did not keep the password (it is locked or has no default "
                              "collection); unlock the keyring, or log in to the desktop, and sign in again");
    case QVAuthentication::NoKeychain:
        return QStringLiteral("no keyring (Secret Service) runs on this session's D-Bus to keep the password; "
                              "log in to a desktop session that runs one and sign in again");
    case QVAuthentication::StoreUnusable:
        return QStringLiteral("the account's data file is damaged or another program's database and was left as it "
                              "is (the log names it); move it away and sign in again");
    default: return QStringLiteral("the service answered with status %1").arg(code);
    }
}
} // namespace

QVSignInReport::QVSignInReport(LoginWindowController *login, QTextStream &out, QObject *parent)
    : QObject(parent), m_out(out)
{
    connect(login, &LoginWindowController::attemptFinished, this, &QVSignInReport::report);
}

QString QVSignInReport::failureText(const QString &email, int statusCode)
{
    // Both values go in with one arg() call, so a "%2" typed inside the e-mail stays as typed;
    // chained calls would put the reason there too.
    return QStringLiteral("Sign-in as %1 failed: %2.").arg(email, reasonText(statusCode));
}

void QVSignInReport::report(bool signedIn, int statusCode, const QString &email)
{
    if (signedIn) {
        // The account must be filled in before attemptFinished is emitted, as the e-mail and user
        // id are read from it and not from the arguments.
        QVUserAccount &account = QVUserAccount::currentAccount();
        m_out << "Signed in as " << account.email() << " (user id " << account.userId() << ", "
              << QVServerRegion::serverName() << ").\n"
              << "  account saved in " << QDir::current().filePath(QStringLiteral("account.xml")) << "\n"
              << "  password "
              << (QVUserAccount::hasLoggedIn() ? "stored in the keychain" : "NOT stored: no keychain could keep it")
              << "\n";
    } else {
        m_out << failureText(email, statusCode) << "\n";
    }
    // The stream buffers its text; flushing first means the report is out even if a receiver of
    // reported() ends the program.
    m_out.flush();
    Q_EMIT reported(signedIn);
}
