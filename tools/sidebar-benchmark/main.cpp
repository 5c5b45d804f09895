// Times the sidebar against baselines in the same run, the two sides taking turns over the rounds
// after one untimed round of each; medians and ratios are printed.
//
// Rebuild: LeftMenuViewController::refresh() with every group expanded and a project selected
// (the tree read again, the groups expanded again, the project found and selected again).
// Count refresh: refreshTasksCount() (the five counts read, the count rows announced, the Inbox
// state kept in the settings).
// The rebuild once more without its count queries (the counts answered from memory), as the five
// counts over the task table outweigh the reads of the tree's rows.
// Baselines: the very statements each one ran (traced on the store's connection, values written
// in), stepped on a bare connection kept open, reading every column they select.
//
//   quorva-sidebar-benchmark [tasks] [rounds]
// Without a display it runs offscreen.

#include "Box.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "LeftMenuViewController.h"
#include "Project.h"
#include "QVDBBox.h"
#include "QVDBContext.h"
#include "QVDBFilter.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTransaction.h"
#include "QVGlobalData.h"
#include "QVLeftMenuModel.h"
#include "QVServices.h"

#include "../BenchmarkTasks.h"

#include <QApplication>

#include <vector>

using namespace Benchmark;

namespace {

// Every tenth project inactive (no row), the rest active.
void fillDatabase(int tasks, const QVDate &now)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
    bool stored = transaction.isActive();
    const QVDate today = QVDate::today();
    for (int i = 0; i < tasks && stored; ++i)
        stored = db->dbTask().save(makeTask(i, today), true);
    for (int i = 0; i < 2000 && stored; ++i) {
        const ProjectPtr project = named<Project>(QStringLiteral("Project %1").arg(i), i, now);
        project->setStatus(i % 10 ? QVProjectStatusActive : QVProjectStatusInactive);
        stored = db->dbProject().save(project, true);
    }
    for (int i = 0; i < 200 && stored; ++i)
        stored = db->dbGoal().save(named<Goal>(QStringLiteral("Goal %1").arg(i), i, now), true);
    for (int i = 0; i < 500 && stored; ++i)
        stored = db->dbContext().save(named<Context>(QStringLiteral("context %1").arg(i), i, now), true);
    for (int i = 0; i < 100 && stored; ++i) {
        const FilterPtr filter = named<Filter>(QStringLiteral("Filter %1").arg(i), i, now);
        filter->setOrderBy(QStringLiteral("position"));
        stored = db->dbFilter().save(filter, true);
    }
    stored = stored && storeFixedBoxes(*db);
    if (!stored || !transaction.commit())
        fail(QStringLiteral("the rows could not be stored"));
}

QList<QByteArray> tracedRun(const std::function<void()> &run)
{
    traced().clear();
    traceStore(true);
    run();
    traceStore(false);
    const QList<QByteArray> statements = traced();
    if (statements.isEmpty())
        fail(QStringLiteral("a traced run ran no statement"));
    return statements;
}

void printLine(const QString &what, const std::vector<double> &ours, const std::vector<double> &bare,
               qsizetype statements)
{
    const RatioFigures ratios = ratioFigures(ours, bare);
    out() << QStringLiteral("%1: %2 ms; bare run of its %3 statements: %4 ms; ratio %5 (min %6, max %7)\n")
                 .arg(what, QString::number(median(ours), 'f', 2), QString::number(statements),
                      QString::number(median(bare), 'f', 2), QString::number(ratios.median, 'f', 2),
                      QString::number(ratios.min, 'f', 2), QString::number(ratios.max, 'f', 2));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tasks = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    if (tasks < 0 || rounds <= 0) {
        out() << "usage: quorva-sidebar-benchmark [tasks] [rounds]\n";
        return 2;
    }
    QVInstallServices();
    QTemporaryDir root;
    if (!root.isValid())
        fail(QStringLiteral("make a temporary folder"));
    const QString path = openStore(root, QStringLiteral("store"));
    fillDatabase(tasks, QVDate::now());
    QVGlobalData::sharedInstance().reloadData();

    qint64 checksum = 0;
    {
        LeftMenuViewController sidebar;
        sidebar.setDockBadgeRefresher([] {});
        sidebar.view()->resize(180, 800);
        sidebar.refresh();
        for (const qint32 group : {QVLeftMenuItemProjects, QVLeftMenuItemGoals, QVLeftMenuItemContexts,
                                   QVLeftMenuItemFilters})
            sidebar.insertIntoExpandedItems(group);
        sidebar.refreshExpandings();
        const QVLeftMenuItemPtr lastProject = sidebar.projListItem()->children().last();
        sidebar.selectItemById(lastProject->uuid(), QVLeftMenuItemProject);
        if (sidebar.selectedRow() < 0)
            fail(QStringLiteral("select the last project"));

        // The untimed round of each, traced: its statements are the baseline's.
        const QList<QByteArray> rebuildStatements = tracedRun([&] { sidebar.refresh(); });
        const QList<QByteArray> countStatements = tracedRun([&] { sidebar.refreshTasksCount(); });
        const QVLeftMenuModel::Counts keptCounts = sidebar.model()->counts();
        sidebar.model()->setCountsReader([keptCounts] { return keptCounts; });
        const QList<QByteArray> treeStatements = tracedRun([&] { sidebar.refresh(); });
        sidebar.model()->setCountsReader(nullptr);
        const BareConnection connection(path);
        checksum += readBare(connection, rebuildStatements) + readBare(connection, countStatements) +
                    readBare(connection, treeStatements);

        std::vector<double> rebuild, bareRebuild, counts, bareCounts, tree, bareTree;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            sidebar.refresh();
            rebuild.push_back(milliseconds(timer));
            checksum += sidebar.numberOfRows() + sidebar.selectedRow();

            timer.restart();
            checksum += readBare(connection, rebuildStatements);
            bareRebuild.push_back(milliseconds(timer));

            timer.restart();
            sidebar.refreshTasksCount();
            counts.push_back(milliseconds(timer));
            checksum += sidebar.model()->counts().inbox + sidebar.model()->counts().today;

            timer.restart();
            checksum += readBare(connection, countStatements);
            bareCounts.push_back(milliseconds(timer));

            sidebar.model()->setCountsReader([keptCounts] { return keptCounts; });
            timer.restart();
            sidebar.refresh();
            tree.push_back(milliseconds(timer));
            sidebar.model()->setCountsReader(nullptr);
            checksum += sidebar.numberOfRows();

            timer.restart();
            checksum += readBare(connection, treeStatements);
            bareTree.push_back(milliseconds(timer));
        }
        out() << QStringLiteral("%1 tasks, 2000 projects (1800 shown), 200 goals, 500 contexts, 100 filters; "
                                "%2 rounds; %3 rows shown\n")
                     .arg(QString::number(tasks), QString::number(rounds), QString::number(sidebar.numberOfRows()));
        printLine(QStringLiteral("sidebar rebuild, every group open, a project kept selected"), rebuild, bareRebuild,
                  rebuildStatements.size());
        printLine(QStringLiteral("count refresh"), counts, bareCounts, countStatements.size());
        printLine(QStringLiteral("the same rebuild without its count queries"), tree, bareTree, treeStatements.size());
    }
    out() << QStringLiteral("(checksum %1)\n").arg(checksum);
    QDir::setCurrent(QDir::tempPath());
    QVDatabase::replaceCurrent(nullptr);
    return 0;
}
