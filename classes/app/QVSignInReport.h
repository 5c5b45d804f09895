#pragma once

#include <QObject>
#include <QString>

class LoginWindowController;
class QTextStream;

// What the terminal says after each sign-in attempt of a login window (the --sign-in start): the
// account that signed in, or the e-mail of the attempt that failed (the one typed last, not the
// one the window was opened with) and why. Main thread only.
class QVSignInReport : public QObject
{
    Q_OBJECT
public:
    // Reports the attempts of `login` on `out`, which must outlive this object.
    QVSignInReport(LoginWindowController *login, QTextStream &out, QObject *parent = nullptr);

    // "Sign-in as <email> failed: <reason>."
    static QString failureText(const QString &email, int statusCode);

Q_SIGNALS:
    // An attempt was reported.
    void reported(bool signedIn);

private:
    void report(bool signedIn, int statusCode, const QString &email);

    QTextStream &m_out;
};
