// Times the task store against bare SQLite on the same schema and the same rows, in one run, and
// prints the ratios, so that a noisy machine slows both sides alike:
//   - 50,000 saves with save(task, fromServer: true) in one transaction, against one prepared
//     INSERT of the same rows in one transaction;
//   - the first Today read after those saves, on the connection that made them, against the first
//     read of the very same statement on the bare connection right after its insert;
//   - the Today and Next box reads (10,000 matching rows each), against stepping the very same
//     statement and reading every column;
//   - the memory 50,000 loaded tasks hold, and the peak of the process.
// The first reads' page faults are printed by round: memory a read is the first to use costs a
// fault a page, and what a fault costs depends on the rest of the machine far more than the read.
// Each side runs `rounds` times in turn (ours, bare, ours, bare, ...); the medians are printed.
//
//   quorva-taskstore-benchmark [task count] [rounds]

#include "QVDBTransaction.h"
#include "QVDatabase.h"
#include "QVDate.h"
#include "QVEnums.h"
#include "QVServices.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"
#include "Task.h"

#include "../BenchmarkTasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace Benchmark;

double saveAll(const QList<TaskPtr> &input)
{
    const QVDBTask &tasks = QVDatabase::current()->dbTask();
    QElapsedTimer timer;
    timer.start();
    QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
    if (!transaction.isActive())
        fail(QStringLiteral("begin"));
    for (const TaskPtr &task : input) {
        if (!tasks.save(task, true))
            fail(QStringLiteral("save"));
    }
    if (!transaction.commit())
        fail(QStringLiteral("commit"));
    return milliseconds(timer);
}

// The page faults of the process so far that needed no disk.
long minorFaults()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

QString faultsByRound(const std::vector<long> &faults)
{
    QStringList figures;
    for (const long count : faults)
        figures << QString::number(count);
    return figures.join(QStringLiteral(", "));
}

// The bytes the heap has handed out and not taken back.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

QString peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return QStringLiteral("?");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    if (count <= 0 || rounds <= 0) {
        out() << "usage: quorva-taskstore-benchmark [task count] [rounds]\n";
        return 2;
    }
    QVInstallServices();   // the store behaves as it does in the program
    QTemporaryDir root;
    if (!root.isValid())
        fail(QStringLiteral("make a temporary folder"));
    const QVDate today = QVDate::today();

    // Saves.
    std::vector<double> ourSaves;
    std::vector<double> bareSaves;
    std::vector<double> ourFirstReads;
    std::vector<double> bareFirstReads;
    std::vector<long> ourFirstFaults;
    std::vector<long> bareFirstFaults;
    qsizetype firstFound = 0;
    StoredRows rows;
    QString storePath;
    {
        QList<TaskPtr> input;
        input.reserve(count);
        for (int i = 0; i < count; ++i)
            input << makeTask(i, today);
        for (int round = 0; round < rounds; ++round) {
            storePath = openStore(root, QStringLiteral("store-%1").arg(round));
            ourSaves.push_back(saveAll(input));
            // The bare side's copy of the rows (the same in every round) is made before the first
            // read: made after it, it would take the memory that read gives back, and the next
            // round's read would take fresh pages again where the later rounds are meant to show
            // a read in memory the process has used before.
            if (round == 0)
                readStoredRows(storePath, "ztask", rows);
            // The first Today read after the saves, on the connection that made them.
            traceStore(true);
            traced().clear();
            // The tasks read are freed after the timer, as in the box reads below (the bare read
            // keeps nothing to free), and before the bare side runs.
            qsizetype found = 0;
            {
                const long faults = minorFaults();
                QElapsedTimer timer;
                timer.start();
                const QList<TaskPtr> firstRead = QVDatabase::current()->dbTask().findInToday();
                ourFirstReads.push_back(milliseconds(timer));
                ourFirstFaults.push_back(minorFaults() - faults);
                found = firstRead.size();
            }
            traceStore(false);
            if (traced().size() != 1)
                fail(QStringLiteral("the Today read ran %1 statements").arg(traced().size()));
            const BareConnection bare(freshTemplateCopy(root, QStringLiteral("bare-%1").arg(round)));
            bareSaves.push_back(bareInsert(bare, rows));
            int bareRows = 0;
            const long faults = minorFaults();
            bareFirstReads.push_back(bareRead(bare, traced().first(), bareRows));
            bareFirstFaults.push_back(minorFaults() - faults);
            if (bareRows != found)
                fail(QStringLiteral("the first Today read found %1 tasks, the bare read %2 rows")
                         .arg(QString::number(found), QString::number(bareRows)));
            firstFound = found;
        }
    }
    out() << QStringLiteral("%1 tasks, %2 rounds\n").arg(QString::number(count), QString::number(rounds));
    printRatio(QStringLiteral("saves in one transaction"), ourSaves, bareSaves);
    printRatio(QStringLiteral("first Today read after the saves (%1 tasks)").arg(firstFound), ourFirstReads,
               bareFirstReads);
    out() << QStringLiteral("first Today read's page faults by round: store %1; bare SQLite %2\n")
                 .arg(faultsByRound(ourFirstFaults), faultsByRound(bareFirstFaults));

    // Box reads on the last store.
    const QVDBTask &tasks = QVDatabase::current()->dbTask();
    traceStore(true);
    const BareConnection bare(storePath);
    const std::pair<QString, std::function<QList<TaskPtr>()>> boxes[] = {
        {QStringLiteral("Today"), [&] { return tasks.findInToday(); }},
        {QStringLiteral("Next"), [&] { return tasks.findInNext(); }},
    };
    for (const auto &[name, find] : boxes) {
        traced().clear();
        const qsizetype found = find().size();   // warms the cache and shows the statement
        if (traced().size() != 1)
            fail(QStringLiteral("the %1 read ran %2 statements").arg(name, QString::number(traced().size())));
        const QByteArray sql = traced().first();
        int bareRows = 0;
        bareRead(bare, sql, bareRows);
        std::vector<double> ours;
        std::vector<double> plain;
        for (int round = 0; round < rounds * 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            const QList<TaskPtr> read = find();
            ours.push_back(milliseconds(timer));
            plain.push_back(bareRead(bare, sql, bareRows));
        }
        if (bareRows != found)
            fail(QStringLiteral("the %1 read found %2 tasks, the bare read %3 rows")
                     .arg(name, QString::number(found), QString::number(bareRows)));
        printRatio(QStringLiteral("%1 read (%2 of %3 tasks)").arg(name, QString::number(found), QString::number(count)),
                   ours, plain);
    }
    traceStore(false);

    // Memory of every task loaded.
    const qint64 before = heapInUse();
    const QList<TaskPtr> all = tasks.queryTasks(QStringLiteral("select * from ztask"));
    const qint64 after = heapInUse();
    out() << QStringLiteral("%1 tasks loaded: %2 MB of heap (%3 bytes a task); peak of the whole process %4\n")
               .arg(QString::number(all.size()), QString::number(double(after - before) / 1e6, 'f', 1),
                    QString::number(all.isEmpty() ? 0 : (after - before) / all.size()), peakResident());

    QDir::setCurrent(QDir::tempPath());
    QVDatabase::replaceCurrent(nullptr);
    return 0;
}
