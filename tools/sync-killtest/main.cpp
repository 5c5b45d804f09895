// quorva-sync-killtest [--kill-points N] [--seed S]
//
// Runs the local sync service in-process and a client as a child process of its own (this program
// with --client). Each round the client records a few changes (new tasks, edits of earlier ones,
// each stored with its pending operation) and uploads its operation log; the parent kills it with
// SIGKILL after a random delay, anywhere in that work. After the last kill point the client runs
// once more to the end, and the parent checks that the log is empty and that the service holds
// every task of the client's store with the client's title. Exit status 0 when it does.
//
// The client runs the upload half of a pass. Where an upload asks for a pull first (the service
// holds a newer number, which here only happens when a kill fell between the service's answer and
// the client's write-back), it raises its cursor to the service's maximum and goes on.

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
#include "QVSyncUploader.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"
#include "Task.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

class ClientPass : public QVHttpClientDelegate
{
public:
    explicit ClientPass(std::shared_ptr<QVHttpClient> client) : m_client(std::move(client))
    {
        m_client->setDelegate(this);
    }

    // Takes the next operation; quits the loop with 0 when the log is empty.
    void next()
    {
        while (const std::optional<QVOperation> top = QVOperation::getTopOperation()) {
            if (m_uploader.send(*m_client, *top, false))
                return;
            QVOperation::removeOpLog(*top);
        }
        QCoreApplication::exit(0);
    }

    void httpRequestDidFinish(const QVHttpRequestOperationPtr &request) override { handle(request); }
    void httpRequestDidFail(const QVHttpRequestOperationPtr &request) override { handle(request); }

private:
    void handle(const QVHttpRequestOperationPtr &request)
    {
        if (request->operation().value<QVOperation>().itemType() == ItemTypePull) {
            const nlohmann::json page = nlohmann::json::parse(request->responseData().toStdString(), nullptr, false);
            const auto max = page.is_object() ? page.find("max_usn") : page.end();
            if (!page.is_object() || max == page.end() || !max->is_number_unsigned()) {
                QCoreApplication::exit(3);
                return;
            }
            const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
            syncInfo->setUnsignedInteger(max->get<quint64>(), QVKeyLocalMaxUSN);
            syncInfo->synchronize();
            next();
            return;
        }
        const QVSyncReplyOutcome outcome = m_uploader.handleReply(request);
        switch (outcome.action) {
        case QVSyncReplyOutcome::Action::EndPass:
            std::fprintf(stderr, "pass ended with status %lld\n", static_cast<long long>(outcome.statusCode));
            QCoreApplication::exit(2);
            return;
        case QVSyncReplyOutcome::Action::PullFirst:
            m_client->startRequestQVOperation(QVariant::fromValue(QVOperation::operationOfPull()), HttpGET,
                                              QStringLiteral("/api/4/pull?usn=0&length=1"), nullptr, false);
            return;
        case QVSyncReplyOutcome::Action::Next:
            next();
            return;
        }
    }

    std::shared_ptr<QVHttpClient> m_client;
    QVSyncUploader m_uploader;
};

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
    const std::shared_ptr<QVHttpClient> http = QVHttpClient::sharedInstance();
    http->udpateAuthorizationInfo();
    ClientPass pass(http);
    QTimer::singleShot(0, [&pass] { pass.next(); });
    const int status = QCoreApplication::exec();
    QVDatabase::replaceCurrent(nullptr);
    return status;
}

// ---------------------------------------------------------------- the parent

// Runs the client; with `killAfterMs` >= 0 it is killed then. True when it was killed or ended with 0.
bool runChild(const QStringList &arguments, int killAfterMs, const QString &home, bool *killed)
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
    QRandomGenerator random(seed);
    QElapsedTimer timer;
    timer.start();
    bool calibrated = false;
    if (!runChild(common + QStringList{QStringLiteral("--round"), QStringLiteral("0"), QStringLiteral("--changes"),
                                      QStringLiteral("3")},
                  -1, dir.path(), &calibrated))
        return 13;
    const quint32 span = quint32(std::max<qint64>(50, timer.elapsed() * 6 / 5));
    int kills = 0;
    for (int round = 1; round <= killPoints; ++round) {
        bool killed = false;
        const int delay = int(random.bounded(span));
        if (!runChild(common + QStringList{QStringLiteral("--round"), QString::number(round), QStringLiteral("--changes"),
                                          QString::number(1 + random.bounded(4))},
                      delay, dir.path(), &killed))
            return 14;
        kills += killed ? 1 : 0;
    }
    bool killed = false;
    if (!runChild(common + QStringList{QStringLiteral("--round"), QString::number(killPoints + 1), QStringLiteral("--changes"),
                                      QStringLiteral("0")},
                  -1, dir.path(), &killed))
        return 15;

    // Every local task is on the service with its local title, and nothing is pending.
    SQLite::Database db(QFile::encodeName(clientFolder + QStringLiteral("/Quorva.sqlite")).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement pending(db, "select count(*) from ZOperationLogs");
    pending.executeStep();
    const int pendingCount = pending.getColumn(0).getInt();
    const QString accountId = service.store().account(kEmail)->uuid;
    SQLite::Statement tasks(db, "select zuuid, ztitle from ztask");
    int checked = 0;
    int missing = 0;
    while (tasks.executeStep()) {
        ++checked;
        const QString uuid = QString::fromUtf8(tasks.getColumn(0).getText());
        const std::string title = tasks.getColumn(1).getText();
        const auto object = service.store().object(accountId, QStringLiteral("tasks"), uuid, QString());
        const auto it = object ? object->body.find("title") : nlohmann::json::const_iterator();
        if (!object || it == object->body.end() || !it->is_string() || it->get<std::string>() != title) {
            std::fprintf(stderr, "task %s is not on the service as stored locally\n", qPrintable(uuid));
            ++missing;
        }
    }
    std::printf("kill points: %d, clients killed: %d, tasks checked: %d, missing: %d, pending: %d\n", killPoints, kills,
                checked, missing, pendingCount);
    return missing == 0 && pendingCount == 0 && checked > 0 ? 0 : 1;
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
