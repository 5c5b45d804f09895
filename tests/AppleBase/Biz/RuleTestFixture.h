#pragma once

// Helpers shared by the rule service tests: items stored through the plain rule services, and
// plain reads of what the operation log and the tables hold, by item name.

#include "../Database/DatabaseTestFixture.h"
#include "QuorvaTestAlerts.h"

#include "Context.h"
#include "Goal.h"
#include "LegacyRepeater.h"
#include "Project.h"
#include "QVBizContext.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVOperation.h"
#include "Reminder.h"
#include "Task.h"

namespace RuleTest {

using namespace DatabaseTest;

inline QVDate localDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

// What every rule test runs in: the log restarted, UTC, the clock fixed at 14 Dec 2026 10:30 and
// a fresh store as the current database. Answers the store's path (empty when it could not open).
inline QString openRuleStore()
{
    restartLog();
    QuorvaTest::setLocalTimeZone("UTC");
    QVDate::setFixedNow(localDate(2026, 12, 14, 10, 30));
    return openFreshDatabase();
}

inline void closeRuleStore()
{
    QVDate::setFixedNow(QVDate());
    UnInitQuorvaLog();
}

inline GoalPtr storedGoal(const QString &title)
{
    auto goal = std::make_shared<Goal>();
    goal->setTitle(title);
    return QVBizGoal::sharedInstance().saveGoal(goal) ? goal : nullptr;
}

inline ProjectPtr storedProject(const QString &title, const GoalPtr &goal = nullptr)
{
    auto project = std::make_shared<Project>();
    project->setTitle(title);
    project->setStatus(QVProjectStatusActive);
    if (goal) {
        project->setGoalId(goal->uuid());
        project->setGoalTitle(goal->title());
    }
    return QVBizProject::sharedInstance().saveProject(project) ? project : nullptr;
}

inline TaskPtr storedTask(const QString &title, const ProjectPtr &project = nullptr, const GoalPtr &goal = nullptr)
{
    auto task = std::make_shared<Task>();
    task->setTitle(title);
    task->setAttribute(project || goal ? QVTaskAttributeNext : QVTaskAttributeInbox);
    if (project)
        task->setProject(project);
    if (goal) {
        task->setGoalId(goal->uuid());
        task->setGoalTitle(goal->title());
    }
    return QVBizTask::sharedInstance().save(task) ? task : nullptr;
}

// A task planned for 14 Dec 2026 9:00 that repeats daily, with a popup reminder ten minutes
// before, stored through the task rules.
inline TaskPtr storedRepeatingTaskWithReminder(const QString &title)
{
    auto task = std::make_shared<Task>();
    task->setTitle(title);
    task->setAttribute(QVTaskAttributePlan);
    task->setStartAt(localDate(2026, 12, 14, 9));
    auto rule = std::make_shared<LegacyRepeater>();
    rule->setMode(QVStrRepeaterModeDaily);
    rule->setCycle(1);
    task->setLegacyRepeater(rule);
    auto reminder = std::make_shared<Reminder>();
    reminder->setMode(QString(Reminder::ModePopup));
    reminder->setTime(localDate(2026, 12, 14, 8, 50));
    reminder->setRelativeReminder();
    task->setReminders({reminder});
    return QVBizTask::sharedInstance().save(task) ? task : nullptr;
}

inline ContextPtr storedContext(const QString &title)
{
    auto context = std::make_shared<Context>();
    context->setTitle(title);
    return QVBizContext::sharedInstance().saveContext(context) ? context : nullptr;
}

// The pending operations in the order recorded, each "<kind> <item name> <operation>".
inline QStringList operations(const QString &path)
{
    const QStringList rows = queryPlain(
        path, QStringLiteral(
                  "select o.zitemtype, o.zoptype, coalesce("
                  "(select ztitle from ztask where zuuid = o.zitemid limit 1),"
                  "(select zname from zproject where zuuid = o.zitemid),"
                  "(select ztitle from zgoal where zuuid = o.zitemid),"
                  "(select zname from zcontext where zuuid = o.zitemid),"
                  "(select ztitle from zsubtask where zuuid = o.zitemid), o.zitemid) "
                  "from ZOperationLogs o order by o.z_pk"));
    static const QHash<QString, QString> kinds{{"50", "task"},    {"40", "project"}, {"25", "goal"},
                                                {"20", "context"}, {"27", "subtask"}, {"70", "comment"},
                                                {"210", "audio"}};
    QStringList named;
    for (const QString &row : rows) {
        const QStringList columns = row.split(QLatin1Char('|'));
        named << QStringLiteral("%1 %2 %3").arg(kinds.value(columns[0], columns[0]), columns[2], columns[1]);
    }
    return named;
}

inline void clearOperations(const QString &path)
{
    execPlain(path, QStringLiteral("delete from ZOperationLogs"));
}

// Every later append of an operation fails.
inline void refuseOperations(const QString &path)
{
    execPlain(path, QStringLiteral("create trigger refuse before insert on ZOperationLogs "
                                   "begin select raise(abort, 'refused by test'); end"));
}

} // namespace RuleTest
