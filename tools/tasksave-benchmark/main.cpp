// Times the task rules against bare SQLite in the same run and prints the ratio, so that a noisy
// machine slows both sides alike: `saves` new tasks saved one after another with QVBizTask::save
// (normalised, stamped, positioned, the row and its create operation written in one transaction
// each), against bare SQLite storing the very same task and operation rows, each pair in its own
// transaction. Each side runs `rounds` times in turn (ours, bare, ours, bare, ...); the medians
// are printed. (The reload of the in-memory lists has its own benchmark, tools/lists-benchmark.)
//
//   quorva-tasksave-benchmark [saves] [rounds]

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int saves = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    if (saves <= 0 || rounds <= 0) {
        out() << "usage: quorva-tasksave-benchmark [saves] [rounds]\n";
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

    QDir::setCurrent(QDir::tempPath());
    QVDatabase::replaceCurrent(nullptr);
    return 0;
}
