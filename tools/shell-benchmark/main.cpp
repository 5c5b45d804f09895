// Times the shell against baselines in the same run, the two sides taking turns over the rounds;
// medians and ratios are printed.
//
// Cold start: the store of 50,000 tasks opened, the in-memory lists loaded and the main window
// made, shown and drawn; against a bare SQLite opening of the same file that counts the tasks and
// a plain window of the same size drawn.
// Quick add: one typed line naming one of 2,000 projects, parsed, its project found and the task
// stored; against storing the same plain task through the task rules alone.
//
//   quorva-shell-benchmark [task count] [project count] [rounds]
// Without a display it draws offscreen.

#include "MainWindowController.h"
#include "Project.h"
#include "QVBizTask.h"
#include "QVDBTransaction.h"
#include "QVGlobalData.h"
#include "QVMainWindow.h"
#include "QVServices.h"
#include "SmartAddWindowController.h"

#include "../BenchmarkTasks.h"

#include <QApplication>
#include <QImage>

#include <vector>

using namespace Benchmark;

namespace {

void storeRows(int tasks, int projects)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QVDate today = QVDate::today();
    QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
    if (!transaction.isActive())
        fail(QStringLiteral("begin"));
    for (int i = 0; i < tasks; ++i) {
        if (!database->dbTask().save(makeTask(i, today), true))
            fail(QStringLiteral("save a task"));
    }
    for (int i = 0; i < projects; ++i) {
        auto project = std::make_shared<Project>();
        project->setUuid(createUUID());
        project->setTitle(QStringLiteral("Project %1").arg(i));
        project->setStatus(QVProjectStatusActive);
        project->setPosition(qint64(i) * 1024);
        if (!database->dbProject().save(project, true))
            fail(QStringLiteral("save a project"));
    }
    if (!transaction.commit())
        fail(QStringLiteral("commit"));
}

qint64 drawn(QWidget *window)
{
    window->show();
    QCoreApplication::processEvents();
    return window->grab().toImage().sizeInBytes();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int taskCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int projectCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    const int rounds = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5;
    if (taskCount < 0 || projectCount <= 0 || rounds <= 0) {
        out() << "usage: quorva-shell-benchmark [task count] [project count] [rounds]\n";
        return 2;
    }
    QVInstallServices();
    QTemporaryDir root;
    if (!root.isValid())
        fail(QStringLiteral("make a temporary folder"));
    const QString path = openStore(root, QStringLiteral("store"));
    storeRows(taskCount, projectCount);
    out() << QStringLiteral("%1 tasks, %2 projects, %3 rounds\n")
                 .arg(QString::number(taskCount), QString::number(projectCount), QString::number(rounds));

    std::vector<double> start, bareStart, quickAdd, bareSave;
    qint64 checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        // Cold start: nothing of the store is open or loaded.
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        QElapsedTimer timer;
        timer.start();
        if (!InitDB())
            fail(QStringLiteral("open the store"));
        QVGlobalData::sharedInstance().reloadData();
        QVMainWindow *window = MainWindowController::makeMainWindow();
        checksum += drawn(window);
        start.push_back(milliseconds(timer));
        const QSize size = window->size();
        delete window;

        timer.restart();
        {
            BareConnection connection(path);
            sqlite3_stmt *count = connection.prepare("select count(*) from ZTASK");
            if (sqlite3_step(count) == SQLITE_ROW)
                checksum += sqlite3_column_int64(count, 0);
            sqlite3_finalize(count);
            QWidget plain;
            plain.resize(size);
            checksum += drawn(&plain);
        }
        bareStart.push_back(milliseconds(timer));

        SmartAddWindowController controller(false);
        controller.setSessionCheck([] { return true; });
        const QString line = QStringLiteral("Call Bob about round %1 #Project %2# ^tomorrow")
                                 .arg(round)
                                 .arg(projectCount - 1 - round % projectCount);
        timer.restart();
        if (!controller.addNewTaskWithString(line))
            fail(QStringLiteral("quick add"));
        quickAdd.push_back(milliseconds(timer));

        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Call Bob about round %1").arg(round));
        task->setAttribute(QVTaskAttributePlan);
        task->setStartAt(QVDate::tomorrow());
        timer.restart();
        if (!QVBizTask::sharedInstance().save(task))
            fail(QStringLiteral("plain save"));
        bareSave.push_back(milliseconds(timer));
    }
    const RatioFigures startRatio = ratioFigures(start, bareStart);
    const RatioFigures addRatio = ratioFigures(quickAdd, bareSave);
    out() << QStringLiteral("cold start to the drawn main window: %1 ms; bare open and count, plain window: %2 ms; "
                            "ratio %3 (min %4, max %5)\n")
                 .arg(QString::number(median(start), 'f', 1), QString::number(median(bareStart), 'f', 1),
                      QString::number(startRatio.median, 'f', 2), QString::number(startRatio.min, 'f', 2),
                      QString::number(startRatio.max, 'f', 2));
    out() << QStringLiteral("one quick add: %1 ms; the plain task save alone: %2 ms; ratio %3 (min %4, max %5)\n")
                 .arg(QString::number(median(quickAdd), 'f', 2), QString::number(median(bareSave), 'f', 2),
                      QString::number(addRatio.median, 'f', 2), QString::number(addRatio.min, 'f', 2),
                      QString::number(addRatio.max, 'f', 2));
    out() << QStringLiteral("(checksum %1)\n").arg(checksum);
    QDir::setCurrent(QDir::tempPath());
    QVDatabase::replaceCurrent(nullptr);
    return 0;
}
