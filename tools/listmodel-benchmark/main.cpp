// Times the list model on the Today and Next lists against the store's own box read, in one run:
// a list load is the box read plus the model's work (sort keys, sort, grouping), so the load's
// time less the read's is what grouping and sorting add. 50,000 stored tasks, 10,000 in each box;
// Today grouped by start time, Next by project. The two sides take turns; medians are printed.
//
//   quorva-listmodel-benchmark [task count] [rounds]

#include "Box.h"
#include "QVDBTransaction.h"
#include "QVServices.h"
#include "QVTableData.h"

#include "../BenchmarkTasks.h"

#include <QCoreApplication>

#include <vector>

using namespace Benchmark;

namespace {

void storeTasks(int count)
{
    const QVDBTask &tasks = QVDatabase::current()->dbTask();
    const QVDate today = QVDate::today();
    QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
    if (!transaction.isActive())
        fail(QStringLiteral("begin"));
    for (int i = 0; i < count; ++i) {
        if (!tasks.save(makeTask(i, today), true))
            fail(QStringLiteral("save"));
    }
    if (!transaction.commit())
        fail(QStringLiteral("commit"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StoreRun run;
    if (!run.begin(argc, argv, 50000, 5, "quorva-listmodel-benchmark [task count] [rounds]"))
        return 2;
    const int count = run.count;
    const int rounds = run.rounds;
    storeTasks(count);
    out() << QStringLiteral("%1 tasks, %2 rounds\n").arg(QString::number(count), QString::number(rounds));

    const QVDBTask &tasks = QVDatabase::current()->dbTask();
    struct List
    {
        QString name;
        QVBoxType type;
        std::function<QList<TaskPtr>()> read;
    };
    const List lists[] = {
        {QStringLiteral("Today"), QVBoxTypeToday, [&] { return tasks.findInToday(); }},
        {QStringLiteral("Next"), QVBoxTypeNext, [&] { return tasks.findInNext(); }},
    };
    for (const List &list : lists) {
        auto box = std::make_shared<Box>();
        box->setType(list.type);
        QVTableData model;
        model.loadTasksInBox(box, QVDate());   // warms the statement cache
        if (model.numberOfItems() != list.read().size())
            fail(QStringLiteral("the %1 list shows %2 of %3 tasks")
                     .arg(list.name, QString::number(model.numberOfItems()), QString::number(list.read().size())));
        std::vector<double> reads;
        std::vector<double> loads;
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            const qsizetype found = list.read().size();
            reads.push_back(milliseconds(timer));
            timer.restart();
            model.loadTasksInBox(box, QVDate());
            loads.push_back(milliseconds(timer));
            if (model.numberOfItems() != found)
                fail(QStringLiteral("the %1 list changed").arg(list.name));
            ratios.push_back((loads.back() - reads.back()) / reads.back());
        }
        out() << QStringLiteral("%1 (%2 tasks, %3 groups): box read %4, list load %5, "
                                         "grouping and sorting add %6 (%7 of the read)\n")
                              .arg(list.name, QString::number(model.numberOfItems()),
                                   QString::number(model.numberOfGroups()), figure(median(reads)),
                                   figure(median(loads)), figure(median(loads) - median(reads)),
                                   QString::number(median(ratios), 'f', 2));
    }
    return 0;
}
