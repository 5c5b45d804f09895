// quorva-sync-killtest [--kill-points N] [--seed S]
//
// Runs the local sync service in-process and a client as a child process of its own (this program
// with --client). Each round the client records a few changes (new tasks, edits of earlier ones,
// each stored with its pending operation) and uploads its operation log; the parent kills it with
// SIGKILL after a random delay, anywhere in that work. After the last kill point the client runs
// once more to the end, and the parent checks that the log is empty and that the service holds
// every task with the title of its last stored change ("lost" counts those it does not hold) and
// that client and service agree. Exit status 0 when it does.
//
// The client runs whole passes of the sync engine (pull, then upload). Each change it has stored
// (with its pending operation) is printed on its output at once, so the parent knows the title
// each task must end with on the service, whatever moment the kill fell on.

#include "SyncService.h"

#include "QVDatabase.h"
#include "QVDBTask.h"
#include "QVHttpClient.h"
#include "QVHttpSettings.h"
#include "QVKeychainMemory.h"
#include "QVKeys.h"
#include "QVOperation.h"
#include "QVOperationTransaction.h"
#include "QVPropertyList.h"
#include "QVServices.h"
#include "QVSyncOperationUploader.h"
#include "QVSynchronizer.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"
#include "Task.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <csignal>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace {

const QString kEmail = QStringLiteral("killtest@example.org");

// ---------------------------------------------------------------- the client

void reportStored(const Task &task)
{
    std::printf("stored\t%s\t%s\n", qPrintable(task.uuid()), qPrintable(task.title()));
    std::fflush(stdout);
}

// New tasks "<round>-<n>" and an edit of a task of the previous round, each with its operation.
bool recordChanges(int round, int count)
{
    const auto db = QVDatabase::current();
    for (int n = 0; n < count; ++n) {
        auto task = std::make_shared<Task>();
        task->setUuid(QStringLiteral("%1-%2").arg(round).arg(n));
        task->setTitle(QStringLiteral("task %1 %2").arg(round).arg(n));
        task->setCreated(QVDate::now());
        task->setUpdated(QVDate::now());
        QVOperationTransaction transaction;
        bool bRetCode = transaction.isActive() && db->dbTask().save(task, false)
                        && QVOperation::appendOpOfTask(*task, OpTypeCreate);
        if (!(bRetCode ? transaction.commit() : (transaction.rollback(), false)))
            return false;
        reportStored(*task);
        if (round == 0)
            continue;
        const TaskPtr earlier = db->dbTask().findById(QStringLiteral("%1-%2").arg(round - 1).arg(n), QString());
        if (!earlier)
            continue;
        earlier->setTitle(QStringLiteral("task %1 %2 edited in %3").arg(round - 1).arg(n).arg(round));
        earlier->setUpdated(QVDate::now());
        QVOperationTransaction edit;
        bRetCode = edit.isActive() && db->dbTask().save(earlier, false) && QVOperation::appendOpOfTask(*earlier, OpTypeUpdate);
        if (!(bRetCode ? edit.commit() : (edit.rollback(), false)))
            return false;
        reportStored(*earlier);
    }
    return true;
}

int runClient(const QCommandLineParser &parser, const QCommandLineOption &client, const QCommandLineOption &host,
              const QCommandLineOption &ca, const QCommandLineOption &round, const QCommandLineOption &changes)
{
    QVInstallServices();
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(parser.value(host), QVKeyAPIHostInternational);
    defaults.setObject(parser.value(ca), QVKeyServerCAFile);
    if (!QDir::setCurrent(parser.value(client)) || !InitDB())
        return 4;
    QVUserAccount::currentAccount().setEmail(kEmail);
    if (!recordChanges(parser.value(round).toInt(), parser.value(changes).toInt()))
        return 5;
    QFile passwordFile(QStringLiteral("../password"));
    if (!passwordFile.open(QIODevice::ReadOnly))
        return 6;
    QVKeychain::setInstance(std::make_unique<QVKeychainMemory>());
    QVUserAccount::keychainSaveAccount(kEmail, QString::fromUtf8(passwordFile.readAll()));
    QVHttpClient::sharedInstance()->udpateAuthorizationInfo();
    QVSynchronizer engine;
    engine.setLogSyncException(true);
    engine.setUploader(std::make_shared<QVSyncOperationUploader>());
    QObject::connect(&engine, &QVSynchronizer::syncDone, [](qint64 statusCode) {
        if (statusCode != 200)
            std::fprintf(stderr, "pass ended with status %lld\n", static_cast<long long>(statusCode));
        QCoreApplication::exit(statusCode == 200 ? 0 : 2);
    });
    QTimer::singleShot(0, &engine, [&engine] { engine.startSyncOperations(); });
    const int status = QCoreApplication::exec();
    QVDatabase::replaceCurrent(nullptr);
    return status;
}

// ---------------------------------------------------------------- the parent

// Runs the client; with `killAfterMs` >= 0 it is killed then. True when it was killed or ended with 0.
bool runChild(const QStringList &arguments, int killAfterMs, const QString &home, bool *killed,
              QHash<QString, QString> &expected)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer killer;
    killer.setSingleShot(true);
    *killed = false;
    QObject::connect(&killer, &QTimer::timeout, &child, [&] {
        if (child.state() == QProcess::Running) {
            ::kill(pid_t(child.processId()), SIGKILL);
            *killed = true;
        }
    });
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted())
        return false;
    if (killAfterMs >= 0)
        killer.start(killAfterMs);
    if (child.state() == QProcess::Running)
        loop.exec();
    child.waitForFinished();
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3 && fields.at(0) == "stored")
            expected.insert(QString::fromUtf8(fields.at(1)), QString::fromUtf8(fields.at(2)));
    }
    if (*killed)
        return true;
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "client ended with status %d\n", child.exitCode());
        return false;
    }
    return true;
}

int runParent(int killPoints, quint32 seed)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 10;
    const QString certificate = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString password = QStringLiteral("kill-test %1").arg(seed);
    QString error;
    SyncServiceThread service;
    if (!makeServiceCertificate(certificate, key, {QStringLiteral("localhost")}, &error)
        || !service.start(dir.filePath(QStringLiteral("service.sqlite")), certificate, key, 0, 0, &error)
        || !service.store().createAccount(kEmail, password, QString::fromLatin1(SyncService::international), &error)) {
        std::fprintf(stderr, "service: %s\n", qPrintable(error));
        return 11;
    }
    const QString clientFolder = dir.filePath(QStringLiteral("client"));
    QDir().mkpath(clientFolder);
    QFile passwordFile(dir.filePath(QStringLiteral("password")));
    if (!passwordFile.open(QIODevice::WriteOnly) || passwordFile.write(password.toUtf8()) < 0)
        return 12;
    passwordFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    passwordFile.close();
    const QString host = QStringLiteral("localhost:%1").arg(service.service().port(QString::fromLatin1(SyncService::international)));
    const QStringList common = {QStringLiteral("--client"), clientFolder, QStringLiteral("--host"), host,
                                QStringLiteral("--ca"), certificate};

    // A first round runs to its end and sets the span of the kill times: from the start of the
    // client to a little after the time a whole round takes.
    QHash<QString, QString> expected;   // uuid: the title of its last stored change
    QRandomGenerator random(seed);
    QElapsedTimer timer;
    timer.start();
    bool calibrated = false;
    if (!runChild(common + QStringList{QStringLiteral("--round"), QStringLiteral("0"), QStringLiteral("--changes"),
                                      QStringLiteral("3")},
                  -1, dir.path(), &calibrated, expected))
        return 13;
    const quint32 span = quint32(std::max<qint64>(50, timer.elapsed() * 6 / 5));
    int kills = 0;
    for (int round = 1; round <= killPoints; ++round) {
        bool killed = false;
        const int delay = int(random.bounded(span));
        if (!runChild(common + QStringList{QStringLiteral("--round"), QString::number(round), QStringLiteral("--changes"),
                                          QString::number(1 + random.bounded(4))},
                      delay, dir.path(), &killed, expected))
            return 14;
        kills += killed ? 1 : 0;
    }
    bool killed = false;
    if (!runChild(common + QStringList{QStringLiteral("--round"), QString::number(killPoints + 1), QStringLiteral("--changes"),
                                      QStringLiteral("0")},
                  -1, dir.path(), &killed, expected))
        return 15;

    // Every stored change is on the service, every local task too, and nothing is pending.
    SQLite::Database db(QFile::encodeName(clientFolder + QStringLiteral("/Quorva.sqlite")).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement pending(db, "select count(*) from ZOperationLogs");
    pending.executeStep();
    const int pendingCount = pending.getColumn(0).getInt();
    const QString accountId = service.store().account(kEmail)->uuid;
    const auto serviceTitle = [&](const QString &uuid) {
        const auto object = service.store().object(accountId, QStringLiteral("tasks"), uuid, QString());
        const auto it = object ? object->body.find("title") : nlohmann::json::const_iterator();
        return object && it != object->body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                      : QString();
    };
    int checked = 0;
    int missing = 0;
    int lost = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        ++checked;
        if (serviceTitle(it.key()) != it.value()) {
            ++lost;
            std::fprintf(stderr, "task %s: the service has \"%s\", the last change was \"%s\"\n", qPrintable(it.key()),
                         qPrintable(serviceTitle(it.key())), qPrintable(it.value()));
        }
    }
    SQLite::Statement tasks(db, "select zuuid, ztitle from ztask");
    while (tasks.executeStep()) {
        const QString uuid = QString::fromUtf8(tasks.getColumn(0).getText());
        if (serviceTitle(uuid) != QString::fromUtf8(tasks.getColumn(1).getText())) {
            std::fprintf(stderr, "task %s differs between the client and the service\n", qPrintable(uuid));
            ++missing;
        }
    }
    std::printf("kill points: %d, clients killed: %d, changes checked: %d, lost: %d, diverged: %d, pending: %d\n",
                killPoints, kills, checked, lost, missing, pendingCount);
    return lost == 0 && missing == 0 && pendingCount == 0 && checked > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption killPoints(QStringLiteral("kill-points"), QStringLiteral("Rounds with a kill."), QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the kill times."), QStringLiteral("n"));
    const QCommandLineOption client(QStringLiteral("client"), QStringLiteral("Run as the client in a folder."), QStringLiteral("folder"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Service host:port."), QStringLiteral("host"));
    const QCommandLineOption ca(QStringLiteral("ca"), QStringLiteral("Certificate to trust."), QStringLiteral("file"));
    const QCommandLineOption round(QStringLiteral("round"), QStringLiteral("Round number."), QStringLiteral("n"));
    const QCommandLineOption changes(QStringLiteral("changes"), QStringLiteral("Changes to record."), QStringLiteral("n"));
    parser.addHelpOption();
    parser.addOptions({killPoints, seed, client, host, ca, round, changes});
    parser.process(app);
    if (parser.isSet(client))
        return runClient(parser, client, host, ca, round, changes);
    const quint32 seedValue = parser.isSet(seed) ? parser.value(seed).toUInt() : QRandomGenerator::system()->generate();
    std::printf("seed: %u\n", seedValue);
    return runParent(std::max(1, parser.value(killPoints).toInt()), seedValue);
}
