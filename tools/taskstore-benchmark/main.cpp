// Stores tasks in a fresh database in a temporary folder and times the box queries the sidebar
// runs most: one transaction of 50,000 saves as a download does (save with fromServer), then the
// Today and Next finders.
//
//   quorva-taskstore-benchmark [task count]

#include "QVDBTransaction.h"
#include "QVDatabase.h"
#include "QVDate.h"
#include "QVEnums.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"
#include "Task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <SQLiteCpp/Database.h>

namespace {

// Five kinds of tasks in turn: planned for today, Next, Inbox, Someday and Waiting; every third
// one with a deadline, every seventh one with tags.
TaskPtr makeTask(int index, const QVDate &today)
{
    auto task = std::make_shared<Task>();
    task->setUuid(createUUID());
    task->setTitle(QStringLiteral("Task number %1").arg(index));
    task->setNotes(QStringLiteral("Notes of task %1").arg(index));
    task->setCreated(today.addingSeconds(-index));
    task->setUpdated(today);
    task->setPosition(qint64(index) * 1024);
    task->setSerialNo(quint64(index) + 1);
    static const QVTaskAttribute kinds[] = {QVTaskAttributePlan, QVTaskAttributeNext, QVTaskAttributeInbox,
                                            QVTaskAttributeNoPlan, QVTaskAttributeWaiting};
    const QVTaskAttribute kind = kinds[index % 5];
    task->setAttribute(kind);
    if (kind == QVTaskAttributePlan)
        task->setStoredStartAt(today.addingSeconds(-86400.0 * (index % 3)));
    if (index % 3 == 0)
        task->setEndAt(today.addingSeconds(86400.0 * (index % 10)));
    if (index % 7 == 0)
        task->setTags({QStringLiteral("home"), QStringLiteral("errand")});
    return task;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    if (count <= 0) {
        out << "usage: quorva-taskstore-benchmark [task count]\n";
        return 2;
    }

    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()) || !InitDB()) {
        out << "cannot make a database in a temporary folder\n";
        return 1;
    }
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!db) {
        out << "cannot open the database\n";
        return 1;
    }
    const QVDBTask &tasks = QVDatabase::current()->dbTask();
    const QVDate today = QVDate::today();

    QList<TaskPtr> input;
    input.reserve(count);
    for (int i = 0; i < count; ++i)
        input << makeTask(i, today);

    QElapsedTimer timer;
    timer.start();
    {
        QVDBTransaction transaction(*db);
        if (!transaction.isActive()) {
            out << "cannot begin the transaction\n";
            return 1;
        }
        for (const TaskPtr &task : std::as_const(input)) {
            if (!tasks.save(task, true)) {
                out << "a save failed\n";
                return 1;
            }
        }
        if (!transaction.commit()) {
            out << "the commit failed\n";
            return 1;
        }
    }
    const double saveMs = milliseconds(timer);

    timer.restart();
    const QList<TaskPtr> todayTasks = tasks.findInToday();
    const double todayMs = milliseconds(timer);
    timer.restart();
    const QList<TaskPtr> nextTasks = tasks.findInNext();
    const double nextMs = milliseconds(timer);
    timer.restart();
    const qint64 todayCount = tasks.countOfTasksInToday();
    const double countMs = milliseconds(timer);

    out << QStringLiteral("saved %1 tasks in one transaction: %2 ms (%3 us per task)\n")
               .arg(QString::number(count), QString::number(saveMs, 'f', 1), QString::number(saveMs * 1000 / count, 'f', 1));
    out << QStringLiteral("findInToday: %1 tasks in %2 ms\n").arg(QString::number(todayTasks.size()), QString::number(todayMs, 'f', 1));
    out << QStringLiteral("findInNext: %1 tasks in %2 ms\n").arg(QString::number(nextTasks.size()), QString::number(nextMs, 'f', 1));
    out << QStringLiteral("countOfTasksInToday: %1 in %2 ms\n").arg(QString::number(todayCount), QString::number(countMs, 'f', 1));
    QDir::setCurrent(QDir::tempPath());
    QVDatabase::replaceCurrent(nullptr);
    return 0;
}
