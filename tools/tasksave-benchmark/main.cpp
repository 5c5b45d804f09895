// Times the task rules against bare SQLite in the same run and prints the ratio, so that a noisy
// machine slows both sides alike: `saves` new tasks saved one after another with QVBizTask::save
// (normalised, stamped, positioned, the row and its create operation written in one transaction
// each), against bare SQLite storing the very same task and operation rows, each pair in its own
// transaction. Each side runs `rounds` times in turn (ours, bare, ours, bare, ...); the medians
// are printed. (The reload of the in-memory lists has its own benchmark, tools/lists-benchmark.)
//
// Then the day's upkeep of repeating tasks: `series` daily tasks stored two days ago (their rows
// of those days removed), and two days later QVBizTask::makeMissingOccurrences makes each one's
// rows of today and tomorrow, each with its create operation, against bare SQLite storing the
// same rows and operations, each pair in its own transaction; a second pass of the same day
// (nothing left to make) is timed against the same baseline.
//
//   quorva-tasksave-benchmark [saves] [rounds] [series]

#include "LegacyRepeater.h"
#include "QVBizTask.h"
#include "QVServices.h"
#include "QVStringHelpers.h"
#include "Task.h"

#include "../BenchmarkSQLite.h"

#include <QCoreApplication>

namespace {

using namespace Benchmark;

// Inbox, Next and Someday tasks in turn, some with notes, tags and a deadline; no uuid yet.
TaskPtr newTask(int index, const QVDate &today)
{
    auto task = std::make_shared<Task>();
    task->setTitle(QStringLiteral("Task number %1").arg(index));
    if (index % 2)
        task->setNotes(QStringLiteral("Notes of task %1").arg(index));
    static const QVTaskAttribute kinds[] = {QVTaskAttributeInbox, QVTaskAttributeNext, QVTaskAttributeNoPlan};
    task->setAttribute(kinds[index % 3]);
    if (index % 4 == 0)
        task->setEndAt(today.addingSeconds(86400.0 * (index % 10)));
    if (index % 7 == 0)
        task->setTags({QStringLiteral("home"), QStringLiteral("errand")});
    return task;
}

double saveOneByOne(const QList<TaskPtr> &input)
{
    QVBizTask &rules = QVBizTask::sharedInstance();
    QElapsedTimer timer;
    timer.start();
    for (const TaskPtr &task : input) {
        if (!rules.save(task))
            fail(QStringLiteral("save"));
    }
    return milliseconds(timer);
}

// The same task and operation rows, each pair in its own transaction.
double bareSaves(const QString &path, const StoredRows &taskRows, const StoredRows &operationRows)
{
    if (taskRows.rowCount() != operationRows.rowCount())
        fail(QStringLiteral("%1 task rows but %2 operations")
                 .arg(QString::number(taskRows.rowCount()), QString::number(operationRows.rowCount())));
    BareConnection connection(path);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *insertTask = connection.prepare(taskRows.insertSql);
    sqlite3_stmt *insertOperation = connection.prepare(operationRows.insertSql);
    for (size_t row = 0; row < taskRows.rowCount(); ++row) {
        connection.exec("begin exclusive transaction");
        taskRows.bind(insertTask, row);
        connection.stepOnce(insertTask);
        operationRows.bind(insertOperation, row);
        connection.stepOnce(insertOperation);
        connection.exec("commit transaction");
    }
    sqlite3_finalize(insertTask);
    sqlite3_finalize(insertOperation);
    return milliseconds(timer);
}

// `series` daily tasks at 09:00 stored through the rules while `made` is now, their instances of
// those days removed with every queued operation.
void storeSeries(const QString &storePath, int series, const QVDate &made)
{
    QVDate::setFixedNow(made);
    QVBizTask &rules = QVBizTask::sharedInstance();
    for (int i = 0; i < series; ++i) {
        auto repeater = std::make_shared<LegacyRepeater>();
        repeater->setMode(QStringLiteral("daily"));
        repeater->setCycle(1 + i % 3);
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Series number %1").arg(i));
        task->setAttribute(QVTaskAttributePlan);
        task->setStoredStartAt(QVDate::todayWithHour(9, 0));
        task->setLegacyRepeater(repeater);
        if (!rules.save(task))
            fail(QStringLiteral("save a series"));
    }
    BareConnection connection(storePath);
    connection.exec("delete from ztask where length(zrepeatno) > 0");
    connection.exec("delete from ZOperationLogs");
}

double makeOccurrences(int expected)
{
    QElapsedTimer timer;
    timer.start();
    const qsizetype made = QVBizTask::sharedInstance().makeMissingOccurrences().size();
    const double ms = milliseconds(timer);
    if (made != expected)
        fail(QStringLiteral("%1 occurrences made, %2 expected").arg(QString::number(made), QString::number(expected)));
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int saves = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    const int series = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1000;
    if (saves <= 0 || rounds <= 0 || series <= 0) {
        out() << "usage: quorva-tasksave-benchmark [saves] [rounds] [series]\n";
        return 2;
    }
    QVInstallServices();   // the rules behave as they do in the program
    QTemporaryDir root;
    if (!root.isValid())
        fail(QStringLiteral("make a temporary folder"));
    const QVDate today = QVDate::today();

    // Saves through the task rules.
    std::vector<double> ours;
    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round) {
        QList<TaskPtr> input;
        input.reserve(saves);
        for (int i = 0; i < saves; ++i)
            input << newTask(i, today);
        const QString storePath = openStore(root, QStringLiteral("saves-%1").arg(round));
        ours.push_back(saveOneByOne(input));
        StoredRows taskRows;
        StoredRows operationRows;
        readStoredRows(storePath, "ztask", taskRows);
        readStoredRows(storePath, "ZOperationLogs", operationRows);
        bare.push_back(bareSaves(freshTemplateCopy(root, QStringLiteral("bare-saves-%1").arg(round)), taskRows,
                                 operationRows));
    }
    out() << QStringLiteral("%1 task saves one after another, %2 rounds\n")
                 .arg(QString::number(saves), QString::number(rounds));
    printRatio(QStringLiteral("saves, each with its operation"), ours, bare);

    // The day's upkeep. Cycles of 1, 2 and 3 days from two days ago: every series has an
    // occurrence on one or both of today and tomorrow.
    const QVDate made = QVDate::daySinceToday(-2).addingSeconds(10.5 * 3600);
    const QVDate later = QVDate::daySinceToday(0).addingSeconds(10.5 * 3600);
    int expected = 0;
    for (int i = 0; i < series; ++i)
        expected += i % 3 == 0 ? 2 : 1;
    std::vector<double> upkeep;
    std::vector<double> idle;
    std::vector<double> bareUpkeep;
    for (int round = 0; round < rounds; ++round) {
        const QString storePath = openStore(root, QStringLiteral("upkeep-%1").arg(round));
        storeSeries(storePath, series, made);
        QVDate::setFixedNow(later);
        upkeep.push_back(makeOccurrences(expected));
        idle.push_back(makeOccurrences(0));
        QVDate::setFixedNow(QVDate());
        StoredRows taskRows;
        StoredRows operationRows;
        readStoredRows(storePath, "ztask", taskRows, "length(zrepeatno) > 0");
        readStoredRows(storePath, "ZOperationLogs", operationRows);
        bareUpkeep.push_back(bareSaves(freshTemplateCopy(root, QStringLiteral("bare-upkeep-%1").arg(round)), taskRows,
                                       operationRows));
    }
    out() << QStringLiteral("the day's upkeep of %1 repeating tasks (%2 occurrences to make), %3 rounds\n")
                 .arg(QString::number(series), QString::number(expected), QString::number(rounds));
    printRatio(QStringLiteral("a new day: occurrences made, each with its operation"), upkeep, bareUpkeep);
    printRatio(QStringLiteral("the same day again: nothing to make"), idle, bareUpkeep);

    QDir::setCurrent(QDir::tempPath());
    QVDatabase::replaceCurrent(nullptr);
    return 0;
}
