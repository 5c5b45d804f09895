// Times a box list page on a large list against baselines in the same run; the two sides take
// turns over the rounds after one untimed round of each, and the medians and ratios are printed.
//
// Opening: the Next box's page over `tasks` stored tasks made by the program's factory (the list
// loaded and laid out in the page), shown and painted once, against the list model's own load of the same list (QVTableData, no view).
// Scrolling: that list scrolled to its end one screen at a time, each screen painted, against the
// same screens of a 100-task list (the Waiting box), both per screen.
// Peak memory: the process's peak resident size after the runs.
//
//   quorva-taskpage-benchmark [tasks] [rounds]
// Without a display it runs offscreen.

#include "Box.h"
#include "KWScrollView.h"
#include "QVContentViewController.h"
#include "QVDBTransaction.h"
#include "QVDesktopContentFactory.h"
#include "QVGlobalData.h"
#include "QVServices.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"

#include "../BenchmarkFigures.h"
#include "../BenchmarkTasks.h"

#include <QApplication>
#include <QScrollBar>

#include <sys/resource.h>

#include <memory>
#include <vector>

using namespace Benchmark;

namespace {

constexpr int kSmallList = 100;

// `count` tasks in Next and kSmallList in Waiting, with the fixed boxes.
void fillDatabase(int count)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    const QVDate today = QVDate::today();
    QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
    bool stored = transaction.isActive();
    for (int i = 0; i < count + kSmallList && stored; ++i) {
        const TaskPtr task = makeTask(i, today);
        task->setAttribute(i < count ? QVTaskAttributeNext : QVTaskAttributeWaiting);
        task->setStoredStartAt(QVDate());
        stored = db->dbTask().save(task, true);
    }
    stored = stored && storeFixedBoxes(*db);
    if (!stored || !transaction.commit())
        fail(QStringLiteral("the rows could not be stored"));
}

// A box's list page as the main window shows it, made by the program's factory in a window of
// the main window's content size: the page scrolls its document, which holds the list.
class ListWindow
{
public:
    explicit ListWindow(const BoxPtr &box)
    {
        QVDesktopContentFactory factory;
        m_page = factory.makeListPage(box, QRect(0, 0, 820, 624), false, nullptr);
        m_content = dynamic_cast<QVContentViewController *>(m_page.get());
        if (!m_content)
            fail(QStringLiteral("the factory made no list page"));
        m_area = m_content->scrollView();
        m_area->show();
        QCoreApplication::processEvents();
        m_area->viewport()->repaint();
    }
    ~ListWindow() { m_area->hide(); }
    qint64 items() const { return m_content->tableViewCtrl()->tableData().numberOfItems(); }
    // One screen down (back to the top after the end).
    void nextScreen()
    {
        QScrollBar *bar = m_area->verticalScrollBar();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + m_area->viewport()->height());
        m_area->viewport()->repaint();
    }
    int screensToEnd() const
    {
        const QScrollBar *bar = m_area->verticalScrollBar();
        return (bar->maximum() + m_area->viewport()->height() - 1) / m_area->viewport()->height();
    }

private:
    KWViewControllerPtr m_page;
    QVContentViewController *m_content = nullptr;
    KWScrollView *m_area = nullptr;
};

BoxPtr box(QVBoxType type)
{
    const BoxPtr found = QVGlobalData::sharedInstance().boxWithType(type);
    if (!found)
        fail(QStringLiteral("no box of type %1").arg(int(type)));
    return found;
}

// Milliseconds a screen, over `screens` screens from the top.
double screenTime(ListWindow &window, int screens)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < screens; ++i)
        window.nextScreen();
    return milliseconds(timer) / screens;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StoreRun run;
    if (!run.begin(argc, argv, 50000, 5, "quorva-taskpage-benchmark [tasks] [rounds]"))
        return 2;
    const int count = run.count;
    const int rounds = run.rounds;
    fillDatabase(count);
    QVGlobalData::sharedInstance().reloadData();
    const BoxPtr next = box(QVBoxTypeNext);
    const BoxPtr waiting = box(QVBoxTypeWaiting);

    // Untimed first round of each side.
    QVTableData model;
    model.loadTasksInBox(next, QVDate());
    if (model.numberOfItems() != count)
        fail(QStringLiteral("the list model holds %1 of %2 tasks").arg(model.numberOfItems()).arg(count));
    { ListWindow warm(next); }

    std::vector<double> opens, loads, screens, smallScreens;
    int screenCount = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        model.loadTasksInBox(next, QVDate());
        loads.push_back(milliseconds(timer));

        timer.restart();
        auto window = std::make_unique<ListWindow>(next);
        opens.push_back(milliseconds(timer));
        if (window->items() != count)
            fail(QStringLiteral("the page lists %1 of %2 tasks").arg(window->items()).arg(count));
        screenCount = window->screensToEnd();
        screens.push_back(screenTime(*window, screenCount));
        window.reset();

        ListWindow small(waiting);
        if (small.items() != kSmallList)
            fail(QStringLiteral("the small list holds %1 tasks").arg(small.items()));
        smallScreens.push_back(screenTime(small, screenCount));
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const RatioFigures open = ratioFigures(opens, loads);
    const RatioFigures screen = ratioFigures(screens, smallScreens);
    out() << QStringLiteral("%1 tasks in Next, %2 rounds, %3 screens to the end\n")
                 .arg(count).arg(rounds).arg(screenCount);
    out() << QStringLiteral("open the list: %1 ms against the list model's load %2 ms, ratio %3 (%4-%5)\n")
                 .arg(median(opens), 0, 'f', 1).arg(median(loads), 0, 'f', 1)
                 .arg(open.median, 0, 'f', 2).arg(open.min, 0, 'f', 2).arg(open.max, 0, 'f', 2);
    out() << QStringLiteral("a screen: %1 ms against %2 ms on %3 tasks, ratio %4 (%5-%6)\n")
                 .arg(median(screens), 0, 'f', 3).arg(median(smallScreens), 0, 'f', 3).arg(kSmallList)
                 .arg(screen.median, 0, 'f', 2).arg(screen.min, 0, 'f', 2).arg(screen.max, 0, 'f', 2);
    out() << QStringLiteral("peak resident memory: %1 MB\n").arg(double(usage.ru_maxrss) / 1024.0, 0, 'f', 0);
    return 0;
}
