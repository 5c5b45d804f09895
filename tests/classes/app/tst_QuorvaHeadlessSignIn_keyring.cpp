/*
 * Checks sign-in end to end by driving two child processes: one sync service that lives as long as
 * the test class, and a fresh program run for each test. initTestCase starts the service and reads
 * its ports and certificate from its output; runProgram passes these on as options, so no sign-in
 * can be tried before the service has printed "ready". A test judges a run by its exit status and
 * printed text, then looks into the user folder and the keyring from its own process.
 */
#include "QuorvaTest.h"

#include "QVKeychain.h"
#include "QVKeychainQt.h"
#include "QVStandardPaths.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// The program signs in through its login window's hand-over against the local sync service, as
// the run command starts them (here on the offscreen platform, quitting once signed in): the
// service makes its certificate and account, the program stores the account in its user folder
// and the password in the session's keyring. Runs inside a private D-Bus session with its own
// unlocked keyring.
class TestQuorvaHeadlessSignIn : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: a service still running is killed before
    // its data folder is removed.
    QProcess m_service;
    QString m_passwordFile;
    QString m_certificate;
    QString m_port;
    QString m_otherPort;
    const QString m_email = QStringLiteral("someone@quorva.localhost");

    // Resolves against the folder of the test binary, so the working directory doesn't matter.
    static QString buildPath(const QString &relative)
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(relative);
    }

    // Runs the program with the service's settings and the given sign-in; its output and status.
    QPair<QString, int> runProgram(const QString &email, const QString &passwordFile)
    {
        QProcess program;
        // Standard error joins standard output, so the tests find a message whichever stream it
        // was printed to.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(buildPath(QStringLiteral("../Quorva")),
                      {QStringLiteral("--api-host"), QStringLiteral("localhost:") + m_port, QStringLiteral("--api-host-mainlandchina"),
                       QStringLiteral("localhost:") + m_otherPort, QStringLiteral("--server-ca"), m_certificate,
                       QStringLiteral("--sign-in"), email, QStringLiteral("--password-file"), passwordFile,
                       QStringLiteral("--exit-when-signed-in")});
        // A run that doesn't finish within two minutes gives status -1, which matches neither the
        // 0 nor the 1 the tests expect, along with what it had printed so far.
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished(10000);
            return {QStringLiteral("did not finish: ") + QString::fromUtf8(program.readAll()), -1};
        }
        return {QString::fromUtf8(program.readAll()), program.exitCode()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QVKeychainQt::secretServiceReachable())
            QFAIL("no Secret Service on the session bus: run through tests/run-with-keyring.sh");
        QVERIFY(m_dir.isValid());
        m_passwordFile = m_dir.filePath(QStringLiteral("password"));
        QFile file(m_passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("generated secret 42\n");
        // Closing writes out the buffered text before the service, and later the program, opens
        // the file.
        file.close();

        m_service.start(buildPath(QStringLiteral("../tools/sync-service/quorva-sync-service")),
                        {QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("service")), QStringLiteral("--create-account"),
                         m_email, QStringLiteral("--password-file"), m_passwordFile});
        QVERIFY(m_service.waitForStarted(30000));
        // Its ports and certificate, one line each, then "ready".
        QString line;
        while (line != QLatin1String("ready")) {
            // Waits for a whole line, since readLine would also hand over half of one. The 60
            // seconds start anew with each wait.
            while (!m_service.canReadLine())
                QVERIFY2(m_service.waitForReadyRead(60000), "the service printed nothing");
            line = QString::fromUtf8(m_service.readLine()).trimmed();
            // section from field 1 keeps everything after the first "=":
            // "certificate=/tmp/a=b.pem" gives "/tmp/a=b.pem".
            if (line.startsWith(QLatin1String("international_port=")))
                m_port = line.section(QLatin1Char('='), 1);
            else if (line.startsWith(QLatin1String("mainlandchina_port=")))
                m_otherPort = line.section(QLatin1Char('='), 1);
            else if (line.startsWith(QLatin1String("certificate=")))
                m_certificate = line.section(QLatin1Char('='), 1);
        }
        QVERIFY(!m_port.isEmpty() && !m_certificate.isEmpty());
    }

    void cleanupTestCase()
    {
        m_service.terminate();
        QVERIFY(m_service.waitForFinished(30000));
    }

    void signsInAndStoresAccountAndPassword()
    {
        const auto [output, status] = runProgram(m_email, m_passwordFile);
        QVERIFY2(status == 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Signed in as ") + m_email), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("password stored in the keychain")), qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("generated secret")));   // the password is never shown
        const QStringList users = QDir(QVStandardPaths::quorvaDirectory()).entryList({QStringLiteral("*-*")}, QDir::Dirs);
        QCOMPARE(users.size(), 1);
        QVERIFY(QFile::exists(QDir(QVStandardPaths::quorvaDirectory()).filePath(users.first() + QStringLiteral("/account.xml"))));
        // The line break that ends the password file is not part of the stored password.
        QCOMPARE(QVKeychain::instance().readPassword(QStringLiteral("Quorva"), m_email), QStringLiteral("generated secret 42"));
    }

    void wrongPasswordFailsAndSaysSo()
    {
        const QString wrong = m_dir.filePath(QStringLiteral("wrong"));
        QFile file(wrong);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not it\n");
        file.close();
        // This address differs from the one the first test signed in with, so that test's keyring
        // entry can't affect the check below.
        const auto [output, status] = runProgram(QStringLiteral("other@quorva.localhost"), wrong);
        QCOMPARE(status, 1);
        QVERIFY2(output.contains(QStringLiteral("failed: wrong e-mail or password")), qPrintable(output));
        QVERIFY(QVKeychain::instance().readPassword(QStringLiteral("Quorva"), QStringLiteral("other@quorva.localhost")).isNull());
    }
};

QUORVA_TEST_MAIN(TestQuorvaHeadlessSignIn)
#include "tst_QuorvaHeadlessSignIn_keyring.moc"
