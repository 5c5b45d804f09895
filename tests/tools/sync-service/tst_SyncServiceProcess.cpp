/*
 * Drives the built service program from outside with QProcess and judges it by its printed lines,
 * its exit codes and the files in its data folder. initTestCase writes the password file that
 * start() hands to the service, and the tests that keep data each use a folder of their own inside
 * one temporary folder. start() leaves the process running when it returns, so a test pairs it
 * with stop() before it starts another service on the same folder. Processes that end by
 * themselves (refused starts, --no-serve, cmake, the installed command) are launched directly and
 * waited for.
 */
#include "QuorvaTest.h"

#include "../../AppleBase/DataController/LocalServiceFixture.h"

#include "QVAuthentication.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

// The local sync service as a program: what a start that fails says, the certificate it keeps
// across restarts for the clients that trust it, and the installed commands.
namespace {
const QString accountEmail = QStringLiteral("me@quorva.localhost");

// Takes the build tree's root to be one level above the folder of the test binary. Moving the
// binary deeper breaks both servicePath() and the `cmake --install` run, which need that root.
QString buildRoot()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".."));
}

QString servicePath()
{
    return QDir(buildRoot()).filePath(QStringLiteral("tools/sync-service/quorva-sync-service"));
}

// A running service: its ports and certificate as it printed them.
struct Started {
    // The ports stay text, as printed: an empty one means its line never came, and the tests
    // append them to "localhost:" or pass them back as arguments unchanged.
    QString port;
    QString mainlandPort;
    QString certificate;
    // Every line read so far, errors included, for the message of a check that fails.
    QString output;
};
} // namespace

class TestSyncServiceProcess : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_passwordFile;

    // Starts the service with the data folder and arguments and reads what it prints up to
    // "ready"; the certificate is empty when it did not get there.
    Started start(QProcess &service, const QString &dataDir, const QStringList &more = {})
    {
        // Merged, so that an error the service prints ends up in `output` beside its normal lines.
        service.setProcessChannelMode(QProcess::MergedChannels);
        // A restart on the same folder passes --create-account again, so the service has to accept
        // an account that is already there.
        service.start(servicePath(), QStringList{QStringLiteral("--data-dir"), dataDir, QStringLiteral("--create-account"), accountEmail,
                                                 QStringLiteral("--password-file"), m_passwordFile}
                                         + more);
        Started started;
        // QVERIFY needs a function returning void, so failures here are handed back as a result
        // with empty fields, which the callers check.
        if (!service.waitForStarted(30000))
            return started;
        for (;;) {
            // One wake-up may bring only part of a line, hence the inner loop. The 60 seconds
            // apply to each wait, not to the whole start; the wait also fails when the process
            // ends, and what was collected until then is returned.
            while (!service.canReadLine()) {
                if (!service.waitForReadyRead(60000))
                    return started;
            }
            const QString line = QString::fromUtf8(service.readLine()).trimmed();
            started.output += line + QLatin1Char('\n');
            if (line == QLatin1String("ready"))
                return started;
            // Section 1 to the end keeps later equals signs: "certificate=/a=b/cert.pem" gives
            // "/a=b/cert.pem".
            if (line.startsWith(QLatin1String("international_port=")))
                started.port = line.section(QLatin1Char('='), 1);
            else if (line.startsWith(QLatin1String("mainlandchina_port=")))
                started.mainlandPort = line.section(QLatin1Char('='), 1);
            else if (line.startsWith(QLatin1String("certificate=")))
                started.certificate = line.section(QLatin1Char('='), 1);
        }
    }

    static void stop(QProcess &service)
    {
        // Asks the service to end (SIGTERM on Unix) and waits until it is gone, so that its ports
        // and data folder are free for the next start. A failed check here returns from stop()
        // only, not from the test that called it.
        service.terminate();
        QVERIFY(service.waitForFinished(30000));
    }

    // A file that cannot be opened reads as empty, the same as an empty file, so a caller
    // comparing contents must first check that there are some.
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Checked once up front, so that a service that was not built shows as a missing path
        // rather than as a failed start in each test.
        QVERIFY2(QFile::exists(servicePath()), qPrintable(servicePath()));
        m_passwordFile = m_dir.filePath(QStringLiteral("password"));
        QFile file(m_passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The line end is not part of the password: the client signs in below with "local secret
        // 7" alone. The file is flushed and closed when this function returns, before a service
        // reads it.
        file.write("local secret 7\n");
    }

    // A start that fails says why on stderr and exits with status 1.
    void failedStartSaysWhy_data()
    {
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<bool>("withoutOpenssl");
        QTest::addColumn<QString>("reason");
        // An absolute path, which absoluteFilePath() below returns unchanged; /proc takes no new
        // folders, not even from root.
        QTest::newRow("data folder cannot be made") << QStringLiteral("/proc/quorva-service") << false
                                                    << QStringLiteral("cannot make the data folder");
        // Relative, so it resolves to the password file written by initTestCase: a regular file
        // stands where the folder should go.
        QTest::newRow("data folder is a file") << QStringLiteral("password") << false << QStringLiteral("cannot make the data folder");
        // No other test uses this folder, so no certificate is kept in it and the service has to
        // make one.
        QTest::newRow("openssl missing") << QStringLiteral("fresh") << true << QStringLiteral("cannot run the openssl program");
    }

    void failedStartSaysWhy()
    {
        QFETCH(QString, dataDir);
        QFETCH(bool, withoutOpenssl);
        QFETCH(QString, reason);
        QProcess service;
        if (withoutOpenssl) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            const QString empty = m_dir.filePath(QStringLiteral("empty-bin"));
            QVERIFY(QDir().mkpath(empty));
            // Replaces the search path with one empty folder. The service itself still starts, as
            // it is launched by its full path.
            environment.insert(QStringLiteral("PATH"), empty);
            service.setProcessEnvironment(environment);
        }
        service.start(servicePath(), {QStringLiteral("--data-dir"), QDir(m_dir.path()).absoluteFilePath(dataDir)});
        QVERIFY(service.waitForFinished(60000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(service.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.exitCode(), 1);
        const QString error = QString::fromLocal8Bit(service.readAllStandardError());
        // The message must be the first thing on stderr, which is why the channels are not merged
        // here.
        QVERIFY2(error.startsWith(QStringLiteral("quorva-sync-service: ")) && error.contains(reason), qPrintable(error));
        QVERIFY(!service.readAllStandardOutput().contains("ready"));
    }

    // --add-notice gives the account of --create-account unread notices of the service, and
    // --add-invite invitations from a nickname (each printed as "notice=<uuid>"); without an
    // account it refuses to start.
    void addNoticeGivesTheAccountNotices()
    {
        const QString data = m_dir.filePath(QStringLiteral("notices"));
        QProcess service;
        // --no-serve lets the program end after its work. Two notices and one invitation are asked
        // for, hence the three "notice=" lines expected below.
        service.start(servicePath(), {QStringLiteral("--data-dir"), data, QStringLiteral("--create-account"), accountEmail,
                                      QStringLiteral("--password-file"), m_passwordFile, QStringLiteral("--add-notice"),
                                      QStringLiteral("Welcome"), QStringLiteral("--add-notice"), QStringLiteral("Tips"),
                                      QStringLiteral("--add-invite"), QStringLiteral("Ann"), QStringLiteral("--no-serve")});
        QVERIFY(service.waitForFinished(60000));
        QCOMPARE(service.exitCode(), 0);
        const QString output = QString::fromUtf8(service.readAllStandardOutput());
        QCOMPARE(output.count(QStringLiteral("notice=")), 3);

        // The store is opened only after the service has exited, and shows what was really saved
        // rather than what was printed.
        SyncServiceStore store;
        QVERIFY(store.open(QDir(data).filePath(QStringLiteral("service.sqlite"))));
        QStringList titles;
        for (const nlohmann::json &notice : store.objectsOfKind(store.account(accountEmail)->uuid, QStringLiteral("notices"))) {
            QVERIFY(output.contains(QString::fromStdString(notice["uuid"].get<std::string>())));
            // Unread means that the object has no "read" field at all.
            QVERIFY(!notice.contains("read"));
            const std::string type = notice["notice_type"].get<std::string>();
            // An invitation is told by its sender's nickname instead of a title; the prefix lets
            // both sorts share one list.
            if (type == "INVITE")
                titles << QStringLiteral("invite from ") + QString::fromStdString(notice["sender_nickname"].get<std::string>());
            else
                titles << QString::fromStdString(notice["title"].get<std::string>());
        }
        // Makes the check independent of the store's order. The sort is case-sensitive, so "Tips"
        // and "Welcome" come before "invite from Ann".
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("Tips"), QStringLiteral("Welcome"), QStringLiteral("invite from Ann")}));

        QProcess refused;
        // The folder already holds the account of the first run, yet the start must be refused:
        // the account has to be named on the same command line.
        refused.start(servicePath(), {QStringLiteral("--data-dir"), data, QStringLiteral("--add-notice"), QStringLiteral("x")});
        QVERIFY(refused.waitForFinished(60000));
        QCOMPARE(refused.exitCode(), 1);
        QVERIFY(refused.readAllStandardError().contains("--add-notice needs"));
        refused.start(servicePath(), {QStringLiteral("--data-dir"), data, QStringLiteral("--add-invite"), QStringLiteral("x")});
        QVERIFY(refused.waitForFinished(60000));
        QCOMPARE(refused.exitCode(), 1);
        QVERIFY(refused.readAllStandardError().contains("--add-invite needs"));
    }

    // The service keeps its certificate and key, and its ports, in its data folder: a client
    // whose CA file is that certificate and which knows those ports goes on reaching it after the
    // service is started again the way it was (no ports given).
    void clientTrustsTheServiceAcrossARestart()
    {
        const QString data = m_dir.filePath(QStringLiteral("kept"));
        QProcess first;
        const Started one = start(first, data);
        QVERIFY2(!one.certificate.isEmpty(), qPrintable(one.output));
        // On Unix, Qt also reports what the current user may do, in the User flags. Those are
        // masked out, so that any group or other permission left over makes the comparison fail.
        QCOMPARE(QFile::permissions(QDir(data).filePath(QStringLiteral("tls/key.pem")))
                     & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Read before the restart, since the second run uses the same path and would overwrite the
        // evidence if it made a new certificate.
        const QByteArray certificate = contentOf(one.certificate);
        QVERIFY(!certificate.isEmpty());

        LocalServiceTest::resetClientState();
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.setObject(QStringLiteral("localhost:") + one.port, QVKeyAPIHostInternational);
        defaults.setObject(one.certificate, QVKeyServerCAFile);
        QCOMPARE(QVAuthentication::authenticateUser(accountEmail, QStringLiteral("local secret 7")), 200);

        stop(first);
        QProcess second;
        const Started two = start(second, data);
        QVERIFY2(!two.certificate.isEmpty(), qPrintable(two.output));
        QCOMPARE(two.port, one.port);
        QCOMPARE(two.mainlandPort, one.mainlandPort);
        QCOMPARE(two.certificate, one.certificate);
        QCOMPARE(contentOf(two.certificate), certificate);
        // The client's settings are untouched since the first sign-in, so this succeeds only if
        // the old port and the old CA file still fit.
        QCOMPARE(QVAuthentication::authenticateUser(accountEmail, QStringLiteral("local secret 7")), 200);
        stop(second);
        QVHttpClient::reset();
        QVKeychain::setInstance(nullptr);
    }

    // The ports file is its owner's alone, like the rest of the data folder, also when an
    // earlier run left it readable by others.
    void portsFileIsTheOwnersOnly_data()
    {
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("new data folder") << false;
        QTest::newRow("file of an earlier run") << true;
    }
    void portsFileIsTheOwnersOnly()
    {
        QFETCH(bool, leftOpen);
        // A folder for each row, "ports-0" and "ports-1", so that the second row does not meet the
        // file the first one left.
        const QString data = m_dir.filePath(QStringLiteral("ports-%1").arg(int(leftOpen)));
        const QString ports = QDir(data).filePath(QStringLiteral("ports"));
        if (leftOpen) {
            QVERIFY(QDir().mkpath(data));
            QFile earlier(ports);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            // The file exists before the service starts, so permissions given only at creation
            // would not be enough; the service has to tighten those of a file it finds.
            QVERIFY(earlier.setPermissions(earlier.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        QProcess service;
        const Started started = start(service, data);
        QVERIFY2(!started.port.isEmpty(), qPrintable(started.output));
        QCOMPARE(QFile::permissions(ports) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        stop(service);
    }

    // A kept port another program holds meanwhile is replaced by a free one, kept from then on;
    // ports given on the command line are taken as given.
    void keptPortTakenMeanwhileIsReplaced()
    {
        const QString data = m_dir.filePath(QStringLiteral("moved"));
        QProcess first;
        const Started one = start(first, data);
        QVERIFY2(!one.port.isEmpty(), qPrintable(one.output));
        stop(first);
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, one.port.toUShort()));
        QProcess second;
        const Started two = start(second, data);
        QVERIFY2(!two.port.isEmpty(), qPrintable(two.output));
        QVERIFY(two.port != one.port);
        // Only the port that was taken moves; the other one stays as kept.
        QCOMPARE(two.mainlandPort, one.mainlandPort);
        stop(second);
        // The old port is free again before the third start, so getting the second run's port
        // shows that the replacement was saved.
        holder.close();
        QProcess third;
        const Started three = start(third, data);
        QCOMPARE(three.port, two.port);
        stop(third);
        QProcess given;
        // The kept port is now that of the second run, so the first run's port can only come from
        // the command line.
        const Started four = start(given, data, {QStringLiteral("--international-port"), one.port});
        QCOMPARE(four.port, one.port);
        stop(given);
    }

    // `cmake --install` puts the service and the quorva-local-service command beside the program;
    // the command starts the service it finds beside itself and runs the program signed in to it
    // (here a stand-in that prints its arguments).
    void installedCommandsRunWithoutTheSourceTree()
    {
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        QVERIFY(!cmake.isEmpty());
        const QString prefix = m_dir.filePath(QStringLiteral("prefix"));
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        // Installs from the build tree, limited to one component, into a prefix inside the
        // temporary folder.
        install.start(cmake, {QStringLiteral("--install"), buildRoot(), QStringLiteral("--prefix"), prefix,
                              QStringLiteral("--component"), QStringLiteral("local-service")});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        const QString bin = QDir(prefix).filePath(QStringLiteral("bin"));
        for (const QString &name : {QStringLiteral("quorva-sync-service"), QStringLiteral("quorva-local-service")})
            QVERIFY2(QFileInfo(QDir(bin).filePath(name)).isExecutable(), qPrintable(name));

        const QString standIn = m_dir.filePath(QStringLiteral("Quorva"));
        QFile script(standIn);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The shell's printf repeats its format for each argument, so every argument gets a line
        // of its own: "--sign-in" prints as "program: --sign-in".
        script.write("#!/bin/sh\nprintf 'program: %s\\n' \"$@\"\n");
        // Closed before it is run, so that the whole script is on disk.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString dataHome = m_dir.filePath(QStringLiteral("data-home"));
        // Keeps the command's data out of the tester's home; the data folder expected below is
        // built from this path.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        // The private session's keyring keeps its socket here, inside the test's folder.
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QUORVA_PROGRAM"), standIn);
        // A value inherited from the tester's environment must not decide which service is used;
        // the one installed beside the command is under test.
        environment.remove(QStringLiteral("QUORVA_SYNC_SERVICE"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A session bus is named that does not answer: the command gives the stand-in a private
        // session with a keyring of its own.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        QProcess command;
        command.setProcessEnvironment(environment);
        command.setProcessChannelMode(QProcess::MergedChannels);
        command.start(QDir(bin).filePath(QStringLiteral("quorva-local-service")), {QStringLiteral("--exit-when-signed-in")});
        QVERIFY(command.waitForFinished(120000));
        const QString output = QString::fromUtf8(command.readAll());
        QVERIFY2(command.exitCode() == 0, qPrintable(output));
        const QString data = dataHome + QStringLiteral("/QuorvaMac/local-service");
        QVERIFY2(output.contains(QStringLiteral("Local sync service on 127.0.0.1:")), qPrintable(output));
        // An option and its value are matched as two neighbouring lines, which also checks that
        // the value directly follows its option.
        for (const QString &expected : {QStringLiteral("program: --server-ca\nprogram: ") + data + QStringLiteral("/tls/cert.pem"),
                                        QStringLiteral("program: --password-file\nprogram: ") + data + QStringLiteral("/account-password"),
                                        QStringLiteral("program: --sign-in"), QStringLiteral("program: --exit-when-signed-in")})
            QVERIFY2(output.contains(expected), qPrintable(output));
        // The password may reach the program only as the path of a file, never in the output. If
        // that file were missing, the empty text would count as contained and the check would fail
        // too.
        QVERIFY(!output.contains(QString::fromUtf8(contentOf(data + QStringLiteral("/account-password")).trimmed())));
    }
};

QUORVA_TEST_MAIN(TestSyncServiceProcess)
#include "tst_SyncServiceProcess.moc"
