// quorva-sync-killtest [--kill-points N] [--seed S]
//
// Runs the local sync service in-process and a client as a child process of its own (this program
// with --client), round after round. Each round the client edits the same few tasks again and
// again through the task rules (retitles them, completes and reopens them, now and then makes a
// new one), a few edits before its sync pass and more while the pass runs; the parent kills it
// with SIGKILL, either after a random delay or right after the service took one of its task
// uploads and before the answer is written (the client then never learns that the service holds
// it). After the last kill point the client runs once more to the end, and the parent checks that
// the log is empty, that client and service agree ("diverged" otherwise), and that the service
// holds for every task the state of its last acknowledged edit or of an edit after it ("lost"
// otherwise). Exit status 0 when it does.
//
// The client prints each edit before it asks the rules for it and again when the rules answered
// that it is stored, so an edit counts as acknowledged only once the rules answered; a kill
// between the commit and that line leaves a stored edit that was never acknowledged, which the
// service may or may not hold.

#include "SyncService.h"

#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVHttpClient.h"
#include "QVHttpSettings.h"
#include "QVKeychainMemory.h"
#include "QVKeys.h"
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
#include <QTemporaryFile>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

const QString kEmail = QStringLiteral("killtest@example.org");

// ---------------------------------------------------------------- the client

// One edit through the rules: a new task (`create`), or of one of `tasks` a new title, a
// completion or a reopening. Printed before ("edit", with the title and completion it gives the
// task) and after the rules answered ("acknowledged"). False when the rules refused it.
bool editOnce(int round, int number, bool create, const QStringList &tasks, QRandomGenerator &random)
{
    if (!create && tasks.isEmpty())
        return true;
    TaskPtr task;
    if (create) {
        task = std::make_shared<Task>();
        task->setUuid(QStringLiteral("t%1-%2").arg(round).arg(number));
        task->setTitle(QStringLiteral("task %1-%2").arg(round).arg(number));
    } else {
        task = QVDatabase::current()->dbTask().findById(tasks.at(int(random.bounded(quint32(tasks.size())))), QString());
        if (!task)
            return false;
    }
    enum class Kind { Save, Complete, Reopen };
    Kind kind = Kind::Save;
    if (!create && random.bounded(2) == 0)
        kind = task->completed().isValid() ? Kind::Reopen : Kind::Complete;
    else if (!create)
        task->setTitle(QStringLiteral("%1 r%2.%3").arg(task->title().section(QLatin1Char(' '), 0, 1)).arg(round).arg(number));
    const bool completed = kind == Kind::Complete || (kind == Kind::Save && task->completed().isValid());
    std::printf("edit\t%s\t%s\t%d\n", qPrintable(task->uuid()), qPrintable(task->title()), completed ? 1 : 0);
    std::fflush(stdout);
    bool stored = false;
    switch (kind) {
    case Kind::Save: stored = QVBizTask::sharedInstance().save(task); break;
    case Kind::Complete: stored = QVBizTaskState::sharedInstance().complete(task); break;
    case Kind::Reopen: stored = QVBizTaskState::sharedInstance().uncomplete(task); break;
    }
    if (!stored)
        return false;
    std::printf("acknowledged\t%s\n", qPrintable(task->uuid()));
    std::fflush(stdout);
    return true;
}

int runClient(const QCommandLineParser &parser, const QCommandLineOption &client, const QCommandLineOption &host,
              const QCommandLineOption &ca, const QCommandLineOption &round, const QCommandLineOption &edits,
              const QCommandLineOption &creates, const QCommandLineOption &tasks, const QCommandLineOption &seed)
{
    QVInstallServices();
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(parser.value(host), QVKeyAPIHostInternational);
    defaults.setObject(parser.value(ca), QVKeyServerCAFile);
    if (!QDir::setCurrent(parser.value(client)) || !InitDB())
        return 4;
    QVUserAccount::currentAccount().setEmail(kEmail);
    const int roundNumber = parser.value(round).toInt();
    const int editCount = parser.value(edits).toInt();
    const int createCount = parser.value(creates).toInt();
    QRandomGenerator random(parser.value(seed).toUInt());
    QStringList edited;   // the tasks named that are stored here
    for (const QString &uuid : parser.value(tasks).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (QVDatabase::current()->dbTask().isExisted(uuid, QString()))
            edited.append(uuid);
    }
    int number = 0;
    // New tasks first, then half of the edits; the others while the pass runs.
    for (; number < createCount + (editCount + 1) / 2; ++number) {
        if (!editOnce(roundNumber, number, number < createCount, edited, random))
            return 5;
    }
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
    QTimer editor;
    editor.setInterval(2);
    QObject::connect(&editor, &QTimer::timeout, [&] {
        if (number >= createCount + editCount) {
            editor.stop();
        } else if (!editOnce(roundNumber, number++, false, edited, random)) {
            editor.stop();
            QCoreApplication::exit(5);
        }
    });
    QTimer::singleShot(0, &engine, [&engine, &editor] {
        engine.startSyncOperations();
        editor.start();
    });
    const int status = QCoreApplication::exec();
    QVDatabase::replaceCurrent(nullptr);
    return status;
}

// ---------------------------------------------------------------- the parent

// The edits of one task in the order the client asked for them ("title\tcompleted"), and the last
// one the rules acknowledged (-1: none).
struct TaskEdits {
    QStringList states;
    qsizetype acknowledged = -1;
};

// What the parent shares with the service's thread: the running client and the number of task
// uploads the service still takes before it kills that client (0: it does not).
struct KillSwitch {
    std::atomic<qint64> pid{0};
    std::atomic<int> uploadsLeft{0};
    std::atomic<bool> fired{false};

    void onAnswer(const QByteArray &method, const QString &path, int status)
    {
        if (method == "GET" || status != 200 || !path.startsWith(QLatin1String("/api/4/tasks")))
            return;
        int left = uploadsLeft.load();
        while (left > 0 && !uploadsLeft.compare_exchange_weak(left, left - 1)) {
        }
        const qint64 running = pid.load();
        if (left == 1 && running > 0) {
            ::kill(pid_t(running), SIGKILL);
            fired = true;
        }
    }
};

// Runs the client; with `killAfterMs` >= 0 it is killed then, with `killAtUpload` > 0 right after
// the service took that many of its task uploads. True when it was killed or ended with 0.
// The client is started with fork and exec, not QProcess: Qt starts children with a vfork-like
// clone whose child shares the calling thread's ThreadSanitizer state and leaves that thread's
// locks unseen by it, so that every hand-over with the service's thread would be taken for a race.
bool runChild(const QStringList &arguments, int killAfterMs, int killAtUpload, KillSwitch &killSwitch,
              const QString &home, bool *killed, QHash<QString, TaskEdits> &edits)
{
    *killed = false;
    // What the child prints goes to a file, read once it ended.
    QTemporaryFile output(home + QStringLiteral("/client-output-XXXXXX"));
    if (!output.open())
        return false;
    // All the child needs is made before the fork: the child only redirects and executes.
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    QList<QByteArray> argumentBytes = {program};
    for (const QString &argument : arguments)
        argumentBytes.append(argument.toLocal8Bit());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    QList<QByteArray> environmentBytes;
    for (const QString &entry : environment.toStringList())
        environmentBytes.append(entry.toLocal8Bit());
    const auto pointers = [](QList<QByteArray> &list) {
        std::vector<char *> result;
        for (QByteArray &bytes : list)
            result.push_back(bytes.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char *> argv = pointers(argumentBytes);
    std::vector<char *> envp = pointers(environmentBytes);
    killSwitch.fired = false;
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (::dup2(output.handle(), STDOUT_FILENO) >= 0)
            ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    killSwitch.pid = pid;
    killSwitch.uploadsLeft = killAtUpload;
    // Wait for its end, or kill it when its time is up.
    const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd ended = {pidFd, POLLIN, 0};
        int polled;
        while ((polled = ::poll(&ended, 1, killAfterMs)) < 0 && errno == EINTR) {
        }
        if (polled == 0) {
            ::kill(pid, SIGKILL);
            *killed = true;
        }
        ::close(pidFd);
    }
    // The child is not reaped yet, so its pid is not taken by another before this.
    killSwitch.uploadsLeft = 0;
    killSwitch.pid = 0;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *killed = *killed || killSwitch.fired;
    output.seek(0);
    for (const QByteArray &line : output.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 4 && fields.at(0) == "edit") {
            edits[QString::fromUtf8(fields.at(1))].states.append(QString::fromUtf8(fields.at(2) + '\t' + fields.at(3)));
        } else if (fields.size() == 2 && fields.at(0) == "acknowledged") {
            TaskEdits &task = edits[QString::fromUtf8(fields.at(1))];
            task.acknowledged = task.states.size() - 1;
        }
    }
    if (*killed)
        return true;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "client ended with status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    return true;
}

// The tasks the next round edits: the last few made.
QString recentTasks(const QStringList &made)
{
    return made.mid(std::max<qsizetype>(0, made.size() - 6)).join(QLatin1Char(','));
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
    // Made before the service, whose answer observer uses it, so that it outlives the service.
    KillSwitch killSwitch;
    SyncServiceThread service;
    if (!makeServiceCertificate(certificate, key, {QStringLiteral("localhost")}, &error)
        || !service.start(dir.filePath(QStringLiteral("service.sqlite")), certificate, key, 0, 0, &error)
        || !service.store().createAccount(kEmail, password, QString::fromLatin1(SyncService::international), &error)) {
        std::fprintf(stderr, "service: %s\n", qPrintable(error));
        return 11;
    }
    service.setAnswerObserver([&killSwitch](const QByteArray &method, const QString &path, int status) {
        killSwitch.onAnswer(method, path, status);
    });
    const QString clientFolder = dir.filePath(QStringLiteral("client"));
    QDir().mkpath(clientFolder);
    QFile passwordFile(dir.filePath(QStringLiteral("password")));
    if (!passwordFile.open(QIODevice::WriteOnly) || passwordFile.write(password.toUtf8()) < 0)
        return 12;
    passwordFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    passwordFile.close();
    const QString host = QStringLiteral("localhost:%1").arg(service.service().port(QString::fromLatin1(SyncService::international)));
    QRandomGenerator random(seed);
    QHash<QString, TaskEdits> edits;
    QStringList made;   // uuids of the tasks made, oldest first
    const auto round = [&](int number, int creates, int changes, int killAfterMs, int killAtUpload, bool *killed) {
        for (int n = 0; n < creates; ++n)
            made.append(QStringLiteral("t%1-%2").arg(number).arg(n));
        const QStringList arguments = {QStringLiteral("--client"), clientFolder,
                                       QStringLiteral("--host"), host,
                                       QStringLiteral("--ca"), certificate,
                                       QStringLiteral("--round"), QString::number(number),
                                       QStringLiteral("--creates"), QString::number(creates),
                                       QStringLiteral("--edits"), QString::number(changes),
                                       QStringLiteral("--tasks"), recentTasks(made),
                                       QStringLiteral("--seed"), QString::number(random.generate())};
        return runChild(arguments, killAfterMs, killAtUpload, killSwitch, dir.path(), killed, edits);
    };

    // A first round makes four tasks and runs to its end; it sets the span of the random kill
    // times: from the start of the client to a little after the time a whole round takes.
    QElapsedTimer timer;
    timer.start();
    bool killed = false;
    if (!round(0, 4, 0, -1, 0, &killed))
        return 13;
    const quint32 span = quint32(std::max<qint64>(50, timer.elapsed() * 6 / 5));
    // Every other kill falls right after a task upload the service took, the others at random.
    int kills = 0;
    int killsAtUpload = 0;
    for (int number = 1; number <= killPoints; ++number) {
        const bool atUpload = number % 2 == 0;
        const int creates = random.bounded(3) == 0 ? 1 : 0;
        const int changes = 2 + int(random.bounded(5));
        if (!round(number, creates, changes, atUpload ? -1 : int(random.bounded(span)),
                   atUpload ? 1 + int(random.bounded(3)) : 0, &killed))
            return 14;
        kills += killed ? 1 : 0;
        killsAtUpload += killed && atUpload ? 1 : 0;
    }
    if (!round(killPoints + 1, 0, 0, -1, 0, &killed))
        return 15;

    // The service holds for every task the last acknowledged edit or a later one, client and
    // service agree, and nothing is pending.
    SQLite::Database db(QFile::encodeName(clientFolder + QStringLiteral("/Quorva.sqlite")).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement pending(db, "select count(*) from ZOperationLogs");
    pending.executeStep();
    const int pendingCount = pending.getColumn(0).getInt();
    const QString accountId = service.store().account(kEmail)->uuid;
    const auto serviceState = [&](const QString &uuid) {
        const auto object = service.store().object(accountId, QStringLiteral("tasks"), uuid, QString());
        if (!object)
            return QString();
        const auto title = object->body.find("title");
        const auto completed = object->body.find("completed");
        const bool isCompleted = completed != object->body.end() && completed->is_number() && completed->get<double>() != 0;
        return QStringLiteral("%1\t%2").arg(title != object->body.end() && title->is_string()
                                                ? QString::fromStdString(title->get<std::string>())
                                                : QString(),
                                            isCompleted ? QStringLiteral("1") : QStringLiteral("0"));
    };
    const auto shown = [](QString state) { return state.replace(QLatin1Char('\t'), QStringLiteral(", completed: ")); };
    int acknowledged = 0;
    int lost = 0;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        if (it->acknowledged < 0)
            continue;
        ++acknowledged;
        const QString held = serviceState(it.key());
        if (!it->states.mid(it->acknowledged).contains(held)) {
            ++lost;
            std::fprintf(stderr, "task %s: the service has \"%s\", the last acknowledged edit was \"%s\"\n",
                         qPrintable(it.key()), qPrintable(shown(held)), qPrintable(shown(it->states.at(it->acknowledged))));
        }
    }
    int diverged = 0;
    SQLite::Statement tasks(db, "select zuuid, ztitle, zcompleted is not null from ztask");
    while (tasks.executeStep()) {
        const QString uuid = QString::fromUtf8(tasks.getColumn(0).getText());
        const QString local = QStringLiteral("%1\t%2").arg(QString::fromUtf8(tasks.getColumn(1).getText()),
                                                           QString::number(tasks.getColumn(2).getInt()));
        if (serviceState(uuid) != local) {
            std::fprintf(stderr, "task %s: the client has \"%s\", the service \"%s\"\n", qPrintable(uuid),
                         qPrintable(shown(local)), qPrintable(shown(serviceState(uuid))));
            ++diverged;
        }
    }
    std::printf("kill points: %d, clients killed: %d (%d right after an upload), tasks checked: %d, lost: %d, "
                "diverged: %d, pending: %d\n",
                killPoints, kills, killsAtUpload, acknowledged, lost, diverged, pendingCount);
    return lost == 0 && diverged == 0 && pendingCount == 0 && acknowledged > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption killPoints(QStringLiteral("kill-points"), QStringLiteral("Rounds with a kill."), QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the kill times (of the client's choices with --client)."), QStringLiteral("n"));
    const QCommandLineOption client(QStringLiteral("client"), QStringLiteral("Run as the client in a folder."), QStringLiteral("folder"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Service host:port."), QStringLiteral("host"));
    const QCommandLineOption ca(QStringLiteral("ca"), QStringLiteral("Certificate to trust."), QStringLiteral("file"));
    const QCommandLineOption round(QStringLiteral("round"), QStringLiteral("Round number."), QStringLiteral("n"));
    const QCommandLineOption creates(QStringLiteral("creates"), QStringLiteral("Tasks to make."), QStringLiteral("n"));
    const QCommandLineOption edits(QStringLiteral("edits"), QStringLiteral("Edits of the tasks named."), QStringLiteral("n"));
    const QCommandLineOption tasks(QStringLiteral("tasks"), QStringLiteral("The tasks to edit (uuids)."), QStringLiteral("list"));
    parser.addHelpOption();
    parser.addOptions({killPoints, seed, client, host, ca, round, creates, edits, tasks});
    parser.process(app);
    if (parser.isSet(client))
        return runClient(parser, client, host, ca, round, edits, creates, tasks, seed);
    const quint32 seedValue = parser.isSet(seed) ? parser.value(seed).toUInt() : QRandomGenerator::system()->generate();
    std::printf("seed: %u\n", seedValue);
    return runParent(std::max(1, parser.value(killPoints).toInt()), seedValue);
}
