// Times a whole rebuild of the reminder schedule (QVRemindersManager::updateReminders: the
// generator's reads of the tasks with reminders, the week's instances of repeating tasks, sorting
// and planning) against a baseline in the same run: the very statements the rebuild ran, stepped
// on a bare SQLite connection with every column read. The two sides take turns over the rounds;
// medians and the ratio are printed.
//
// The store: `tasks` tasks (50,000), `reminders` of them (5,000) with a pop-up reminder in the
// coming week, one in fifty of those repeating daily.
//
//   quorva-reminders-benchmark [task count] [tasks with reminders] [rounds]

#include "LegacyRepeater.h"
#include "QVDBTransaction.h"
#include "QVDesktopNotifications.h"
#include "QVRemindersManager.h"
#include "QVRepeatMode.h"
#include "QVServices.h"
#include "Reminder.h"

#include "../BenchmarkTasks.h"

#include <QCoreApplication>

using namespace Benchmark;

namespace {

void storeTasks(int count, int withReminders, const QVDate &now)
{
    const QVDBTask &tasks = QVDatabase::current()->dbTask();
    QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
    if (!transaction.isActive())
        fail(QStringLiteral("begin"));
    const int every = withReminders > 0 ? std::max(1, count / withReminders) : count + 1;
    int planned = 0;
    for (int i = 0; i < count; ++i) {
        TaskPtr task = makeTask(i, now);
        if (i % every == 0 && planned < withReminders) {
            ++planned;
            const QVDate fire = now.addingSeconds(600 + (planned % (7 * 24)) * 3600.0);
            task->setStoredStartAt(fire.addingSeconds(900));
            task->setAllday(false);
            auto reminder = Reminder::initWithDefault();
            reminder->setUuid(createUUID());
            reminder->setMode(Reminder::ModePopup);
            reminder->setTime(fire);
            if (planned % 50 == 0) {
                auto rule = std::make_shared<LegacyRepeater>();
                rule->setMode(QVStrRepeaterModeDaily);
                rule->setCycle(1);
                task->setLegacyRepeater(rule);
                reminder->setView(Reminder::ViewRelative);
            }
            task->setReminders({reminder});
        }
        if (!tasks.save(task, true))
            fail(QStringLiteral("save"));
    }
    if (!transaction.commit())
        fail(QStringLiteral("commit"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto arguments = positiveArguments(argc, argv, {50000, 5000, 5});
    if (!arguments) {
        out() << "usage: quorva-reminders-benchmark [task count] [tasks with reminders] [rounds]\n";
        return 2;
    }
    const int taskCount = (*arguments)[0], withReminders = (*arguments)[1], rounds = (*arguments)[2];
    QVInstallServices();
    QTemporaryDir root;
    if (!root.isValid())
        fail(QStringLiteral("temporary folder"));
    const QString path = openStore(root, QStringLiteral("user"));
    const QVDate now = QVDate::now();
    storeTasks(taskCount, withReminders, now);

    QVNullDesktopNotifications notifications;   // no service: the 64-plan cap does not bind at 48
    QVRemindersManager manager;
    manager.setNotifications(&notifications);

    // The statements one rebuild runs.
    traced().clear();
    traceStore(true);
    manager.updateReminders();
    traceStore(false);
    const QList<QByteArray> statements = traced();
    const qsizetype plans = manager.scheduledNotifications().size();

    BareConnection bare(path);
    std::vector<double> ours, baseline;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        manager.updateReminders();
        ours.push_back(milliseconds(timer));
        if (manager.scheduledNotifications().size() != plans)
            fail(QStringLiteral("the rebuild planned a different schedule"));
        timer.restart();
        const qint64 values = readBare(bare, statements);
        baseline.push_back(milliseconds(timer));
        if (values == 0)
            fail(QStringLiteral("the bare read found nothing"));
    }
    out() << QStringLiteral("%1 tasks, %2 with reminders; %3 plans; %4 statements per rebuild; %5 rounds\n")
                 .arg(taskCount).arg(withReminders).arg(plans).arg(statements.size()).arg(rounds);
    printRatio(QStringLiteral("Whole reminder rebuild"), ours, baseline);
    return 0;
}
