// Times the daily plan step's upkeep on large lists against a full reload of them in the same run;
// the two sides take turns over the rounds after one untimed round of each, and the medians and
// ratios are printed.
//
// The step is built over a store of `today` tasks planned for today (all day, their priorities and
// estimates mixed) and `next` Next tasks in 100 projects, with the Next list shown.
// Re-placing: one changed task put back in place, in turn an estimate changed (same row), a
// priority raised (the row moves to the top), a Today task sent to Next and the same task planned
// for today again; per change, the mean of 40 changes a round.
// Full reload: both list models read again from the store and both tables reloaded and measured
// (the estimate fields are kept, so the baseline is the cheaper side of a real reload).
//
//   quorva-planwindow-benchmark [today] [rounds] [next]
// Without a display it runs offscreen.

#include "QVDBTransaction.h"
#include "QVDailyPlanViewController.h"
#include "QVGlobalData.h"
#include "QVTableData.h"
#include "QVTableView.h"

#include "../BenchmarkFigures.h"
#include "../BenchmarkTasks.h"

#include <QApplication>

#include <memory>
#include <vector>

using namespace Benchmark;

namespace {

constexpr int kProjects = 100;
constexpr int kChanges = 40;

void fillDatabase(int today, int next)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    const QVDate now = QVDate::today();
    QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
    bool stored = transaction.isActive();
    for (int i = 0; i < today + next && stored; ++i) {
        const TaskPtr task = makeTask(i, now);
        task->setEndAt(QVDate());
        task->setAllday(true);
        if (i < today) {
            task->setAttribute(QVTaskAttributePlan);
            task->setStoredStartAt(now);
            task->setPriority(i % 4);
            task->setEstimatedTime(quint64(i % 9) * 20);
        } else {
            task->setAttribute(QVTaskAttributeNext);
            task->setStoredStartAt(QVDate());
            const int project = i % kProjects;
            task->setProjectId(QStringLiteral("project-%1").arg(project));
            task->setProjectTitle(QStringLiteral("Project %1").arg(project, 3, 10, QLatin1Char('0')));
            task->setIsProjectActive(true);
        }
        stored = db->dbTask().save(task, true);
    }
    stored = stored && storeFixedBoxes(*db);
    if (!stored || !transaction.commit())
        fail(QStringLiteral("the rows could not be stored"));
}

class PlanStep
{
public:
    PlanStep()
        : m_step(std::make_shared<QVDailyPlanViewController>(nullptr, QRect(0, 0, 900, 700)))
    {
        m_step->loadView();
        m_step->showNextTasks();
        m_step->view()->show();
        QCoreApplication::processEvents();
    }
    ~PlanStep() { m_step->view()->hide(); }

    void check(int today, int next) const
    {
        if (m_step->todayTableData()->countOfFilteredItems() != today || m_step->estimatedTimeViews().size() != today
            || m_step->nextTableData()->countOfFilteredItems() != next)
            fail(QStringLiteral("the plan shows %1 Today tasks with %2 estimate fields and %3 Next tasks, not %4 and %5")
                     .arg(m_step->todayTableData()->countOfFilteredItems())
                     .arg(m_step->estimatedTimeViews().size())
                     .arg(m_step->nextTableData()->countOfFilteredItems())
                     .arg(today)
                     .arg(next));
    }

    // Milliseconds a change, over kChanges changes.
    double replace(int round)
    {
        QVTableData *today = m_step->todayTableData();
        const qsizetype count = today->countOfFilteredItems();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kChanges / 4; ++i) {
            const auto row = [&](int salt) {
                const qsizetype at = (qsizetype(round) * 131 + i * 37 + salt) % count;
                return std::static_pointer_cast<Task>(today->itemAtIndexPath(QVIndexPath(0, at)));
            };
            TaskPtr task = row(0);
            task->setEstimatedTime((task->estimatedTime() + 15) % 540);
            m_step->updateTask(task);

            task = row(11);
            task->setPriority(3);
            m_step->updateTask(task);

            task = row(23);
            task->setAttribute(QVTaskAttributeNext);
            task->setStartAt(QVDate());
            m_step->updateTask(task);
            task->setAttribute(QVTaskAttributePlan);
            task->setStartAt(QVDate::today());
            m_step->updateTask(task);
        }
        return milliseconds(timer) / kChanges;
    }

    double reload()
    {
        QElapsedTimer timer;
        timer.start();
        m_step->todayTableData()->loadTodayTasksForPlan();
        m_step->nextTableData()->loadNextTasksForPlan();
        for (QVTableView *table : {m_step->todayTableView(), m_step->nextTableView()}) {
            table->reloadData();
            table->resize(table->width(), int(table->totalHeightForAllItems()));
        }
        return milliseconds(timer);
    }

private:
    std::shared_ptr<QVDailyPlanViewController> m_step;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char *usage = "quorva-planwindow-benchmark [today] [rounds] [next]";
    const std::optional<std::vector<int>> arguments = positiveArguments(argc, argv, {1000, 5, 10000});
    StoreRun run;
    if (!arguments) {
        out() << "usage: " << usage << "\n";
        return 2;
    }
    if (!run.begin(argc, argv, 1000, 5, usage))
        return 2;
    const int today = run.count;
    const int nextCount = (*arguments)[2];
    fillDatabase(today, nextCount);
    QVGlobalData::sharedInstance().reloadData();

    PlanStep step;
    step.check(today, nextCount);
    // Untimed first round of each side.
    step.replace(0);
    step.reload();
    step.check(today, nextCount);

    std::vector<double> replaces, reloads;
    for (int round = 1; round <= run.rounds; ++round) {
        replaces.push_back(step.replace(round));
        step.check(today, nextCount);
        reloads.push_back(step.reload());
        step.check(today, nextCount);
    }

    const RatioFigures ratio = ratioFigures(replaces, reloads);
    out() << QStringLiteral("%1 Today and %2 Next tasks, %3 rounds of %4 changes\n")
                 .arg(today).arg(nextCount).arg(run.rounds).arg(kChanges);
    out() << QStringLiteral("re-placing one changed task: %1 ms against a full reload of both lists %2 ms, "
                            "ratio %3 (%4-%5), the reload %6 times as long\n")
                 .arg(median(replaces), 0, 'f', 3).arg(median(reloads), 0, 'f', 1)
                 .arg(ratio.median, 0, 'f', 4).arg(ratio.min, 0, 'f', 4).arg(ratio.max, 0, 'f', 4)
                 .arg(1.0 / ratio.median, 0, 'f', 0);
    return 0;
}
