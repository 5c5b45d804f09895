// Times the task detail view on a task with many subtasks against baselines in the same run; the
// sides take turns over the rounds after one untimed round of each, and the medians and ratios
// are printed.
//
// Showing: the view reset with a task of `subtasks` stored subtasks (every row measured and
// made), against the same reset with a task of 10 subtasks.
// Retitling: one subtask of the large task retitled through its row's editor and Return (stored
// through the rules, its one row measured again), against the same retitle under the small task.
// The ratio of the retitles stays near 1 when a retitle measures one row, not all.
// Comments: the comments view reset with `subtasks` / 2 comments, against the same reset with 5.
//
//   quorva-taskdetail-benchmark [subtasks] [rounds]
// Without a display it runs offscreen.

#include "QVBizSubTask.h"
#include "QVBizTask.h"
#include "QVServices.h"
#include "QVSubtaskCellView.h"
#include "QVTaskCommentView.h"
#include "QVTaskDetailView.h"
#include "QVUserAccount.h"
#include "TaskComment.h"

#include "../BenchmarkFigures.h"
#include "../BenchmarkTasks.h"

#include <QApplication>

#include <memory>
#include <vector>

using namespace Benchmark;

namespace {

constexpr int kSmallTask = 10;
constexpr int kFewComments = 5;

TaskPtr taskWithSubtasks(const QString &title, int count)
{
    auto task = std::make_shared<Task>();
    task->setTitle(title);
    task->setAttribute(QVTaskAttributeNext);
    if (!QVBizTask::sharedInstance().save(task))
        fail(QStringLiteral("the task could not be stored"));
    for (int i = 0; i < count; ++i) {
        auto subtask = std::make_shared<SubTask>();
        subtask->setTitle(QStringLiteral("Step %1 of the list, long enough to wrap now and then").arg(i));
        subtask->setTaskId(task->uuid());
        if (!QVBizSubTask::sharedInstance().saveSubTask(subtask))
            fail(QStringLiteral("a subtask could not be stored"));
    }
    return task;
}

double showTime(QVTaskDetailView &view, const TaskPtr &task)
{
    QElapsedTimer timer;
    timer.start();
    view.resetTask(task);
    QCoreApplication::processEvents();
    return milliseconds(timer);
}

QList<TaskCommentPtr> commentsOn(const TaskPtr &task, int count)
{
    QList<TaskCommentPtr> comments;
    for (int i = 0; i < count; ++i) {
        auto comment = std::make_shared<TaskComment>();
        comment->setTaskId(task->uuid());
        // Written by the signed-in user (set up in main), so each shows its author.
        comment->setAuthor(QStringLiteral("benchmark-user"));
        comment->setAuthorEmail(QStringLiteral("me@example.org"));
        comment->setContent(QStringLiteral("Comment %1: see https://example.org/%1 before we start, and write back").arg(i));
        comments << comment;
    }
    return comments;
}

double commentsTime(QVTaskCommentView &view, const QList<TaskCommentPtr> &comments, const TaskPtr &task)
{
    QElapsedTimer timer;
    timer.start();
    view.resetComments(comments, task);
    QCoreApplication::processEvents();
    return milliseconds(timer);
}

// Retitles the middle subtask, alternating between two titles.
double retitleTime(QVTaskDetailView &view, int round)
{
    QVSubtaskCellView *cell = view.cellAt(int(view.subtasks().size() / 2) - 1);
    QElapsedTimer timer;
    timer.start();
    cell->beginEditing();
    cell->editor()->setPlainText(round % 2 ? QStringLiteral("Retitled") : QStringLiteral("Retitled again, longer"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(cell->editor(), &press);
    const double elapsed = milliseconds(timer);
    if (cell->isEditing())
        fail(QStringLiteral("the edit did not end"));
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StoreRun run;
    if (!run.begin(argc, argv, 1000, 5, "quorva-taskdetail-benchmark [subtasks] [rounds]"))
        return 2;
    const int count = run.count;
    const int rounds = run.rounds;
    const TaskPtr large = taskWithSubtasks(QStringLiteral("Large"), count);
    const TaskPtr small = taskWithSubtasks(QStringLiteral("Small"), kSmallTask);
    // The comments view lays comments out for a signed-in user only.
    QVUserAccount::currentAccount().setUserId(QStringLiteral("benchmark-user"));
    QVUserAccount::currentAccount().setEmail(QStringLiteral("me@example.org"));
    const QList<TaskCommentPtr> manyComments = commentsOn(large, count / 2);
    const QList<TaskCommentPtr> fewComments = commentsOn(small, kFewComments);

    QWidget window;
    window.resize(640, 800);
    auto *largeView = new QVTaskDetailView(QRect(10, 10, 600, 0), &window);
    auto *smallView = new QVTaskDetailView(QRect(10, 10, 600, 0), &window);
    auto *manyView = new QVTaskCommentView(QRect(10, 10, 600, 0), &window);
    auto *fewView = new QVTaskCommentView(QRect(10, 10, 600, 0), &window);
    window.show();
    // Untimed first round of each side.
    showTime(*largeView, large);
    showTime(*smallView, small);
    retitleTime(*largeView, 0);
    retitleTime(*smallView, 0);
    commentsTime(*manyView, manyComments, large);
    commentsTime(*fewView, fewComments, small);

    std::vector<double> shows, smallShows, retitles, smallRetitles, manyShows, fewShows;
    for (int round = 1; round <= rounds; ++round) {
        shows.push_back(showTime(*largeView, large));
        smallShows.push_back(showTime(*smallView, small));
        retitles.push_back(retitleTime(*largeView, round));
        smallRetitles.push_back(retitleTime(*smallView, round));
        manyShows.push_back(commentsTime(*manyView, manyComments, large));
        fewShows.push_back(commentsTime(*fewView, fewComments, small));
    }
    if (manyView->height() <= fewView->height())
        fail(QStringLiteral("the comments were not laid out"));
    if (largeView->subtasks().size() != count + 1)
        fail(QStringLiteral("the view shows %1 of %2 subtasks").arg(largeView->subtasks().size() - 1).arg(count));

    const RatioFigures show = ratioFigures(shows, smallShows);
    const RatioFigures retitle = ratioFigures(retitles, smallRetitles);
    out() << QStringLiteral("%1 subtasks against %2, %3 rounds\n").arg(count).arg(kSmallTask).arg(rounds);
    out() << QStringLiteral("show the task: %1 ms against %2 ms, ratio %3 (%4-%5)\n")
                 .arg(median(shows), 0, 'f', 1).arg(median(smallShows), 0, 'f', 1)
                 .arg(show.median, 0, 'f', 2).arg(show.min, 0, 'f', 2).arg(show.max, 0, 'f', 2);
    out() << QStringLiteral("retitle one subtask: %1 ms against %2 ms, ratio %3 (%4-%5)\n")
                 .arg(median(retitles), 0, 'f', 2).arg(median(smallRetitles), 0, 'f', 2)
                 .arg(retitle.median, 0, 'f', 2).arg(retitle.min, 0, 'f', 2).arg(retitle.max, 0, 'f', 2);
    const RatioFigures comments = ratioFigures(manyShows, fewShows);
    out() << QStringLiteral("show %1 comments against %2: %3 ms against %4 ms, ratio %5 (%6-%7)\n")
                 .arg(manyComments.size()).arg(kFewComments)
                 .arg(median(manyShows), 0, 'f', 1).arg(median(fewShows), 0, 'f', 1)
                 .arg(comments.median, 0, 'f', 2).arg(comments.min, 0, 'f', 2).arg(comments.max, 0, 'f', 2);
    return 0;
}
