/*
 * Pins down the order of a single project's task list when it is grouped by box: the box group
 * decides first, then the rule belonging to that group. Tasks are built from short field lists by
 * task(), and the pair tables state the answer for both argument orders, since some pairs answer
 * the same both ways. The whole-list tests run QVSortDescriptor::sort and read the order back from
 * the titles. Whether the Tomorrow box is hidden is state shared through QVGlobalData, so it is
 * reset before each test.
 */
#include "QuorvaSortFixtures.h"
#include "QuorvaTest.h"

#include "LegacyRepeater.h"
#include "Project.h"
#include "QVGlobalData.h"
#include "QVLocalizedString.h"
#include "QVSingleProjectSortDescriptor.h"
#include "Task.h"

// Lets addColumn and QFETCH carry a TaskPtr inside a QVariant. The macro has to stand outside any
// namespace and before the first use.
Q_DECLARE_METATYPE(TaskPtr)

namespace {

using QuorvaTest::day;
using QuorvaTest::dayOrNone;
using QuorvaTest::groupText;

// The group and subgroup are localization keys (their texts become the sort keys) unless they
// start with "=", which gives the name as it stands; empty leaves the name missing. Dates are day
// numbers, 0 for none.
struct Fields
{
    // The rows use designated initializers, which C++ accepts only in declaration order. Moving a
    // member here breaks each row that names it together with one it has moved past.
    QString group = {};
    QString subgroup = {};
    qint64 position = 0;
    qint64 contextPosition = 0;
    qint64 priority = 0;
    int created = 0;
    int start = 0;
    int due = 0;
    int sent = 0;
    int updated = 0;
    int completed = 0;
    QString repeatMode = {};   // legacy rule mode; "weekdays" is weekly on working days
};

// Fields that a row leaves out stay at zero or without a date, so the row shows just what its
// comparison depends on. The group names are set directly and need not agree with the dates or the
// repeat rule.
TaskPtr task(const Fields &f)
{
    auto task = std::make_shared<Task>();
    task->setComparableGroupName(groupText(f.group));
    task->setComparableSubgroupName(groupText(f.subgroup));
    task->setPosition(f.position);
    task->setContextPosition(f.contextPosition);
    task->setPriority(f.priority);
    task->setCreated(dayOrNone(f.created));
    task->setStoredStartAt(dayOrNone(f.start));
    task->setEndAt(dayOrNone(f.due));
    task->setSentAt(dayOrNone(f.sent));
    task->setUpdated(dayOrNone(f.updated));
    task->setCompleted(dayOrNone(f.completed));
    // An empty mode attaches no rule object at all, which is a different input from a rule with an
    // unknown mode.
    if (!f.repeatMode.isEmpty()) {
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setCycle(1);
        if (f.repeatMode == QLatin1String("weekdays")) {
            rule->setMode(QStringLiteral("weekly"));
            // All five working days are listed here, against two days for the ordinary weekly rule
            // below. The mode is "weekly" in both, so the tests can show that the two share a
            // place.
            rule->setDay(QStringLiteral("1,2,3,4,5"));
        } else {
            // Other texts are passed on unchecked, so "hourly" can serve as an unknown mode. Day,
            // date and month are filled in for all of them, whichever the mode uses.
            rule->setMode(f.repeatMode);
            rule->setDay(QStringLiteral("1,3"));       // weekly: Monday and Wednesday
            rule->setDate(QStringLiteral("15"));       // monthly and yearly: on the 15th
            rule->setReptMonth(QStringLiteral("4"));   // yearly: in May
        }
        task->setLegacyRepeater(rule);
    }
    return task;
}

// Replaces the loaded boxes with a list that holds just the Tomorrow box. The shared instance
// outlives a single test, so the setting lasts until the next call.
void setTomorrowHidden(bool hidden)
{
    QVGlobalData::sharedInstance().setLoadedBoxes(
        QList<QVGlobalData::LoadedBox>{{QVBoxTypeTomorrow, hidden, nullptr}});
}

const QVSingleProjectSortDescriptor &rule()
{
    return QVSingleProjectSortDescriptor::sortDescriptor();
}

// Comparing titles makes a failed order readable. The list tests store the group or the repeat
// mode there before sorting.
QStringList titlesOf(const QList<TaskPtr> &tasks)
{
    QStringList titles;
    for (const TaskPtr &task : tasks)
        titles << task->title();
    return titles;
}

} // namespace

class TestQVSingleProjectSortDescriptor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so a row that hid Tomorrow
    // does not affect the next one.
    void init() { setTomorrowHidden(false); }

    // A project's list sorted by box group: the box order, then every name that is not one of the
    // list's groups (ties among them keep their order). "tomorrow" is such a name while the
    // Tomorrow box is hidden.
    void groupOrder_data()
    {
        QTest::addColumn<bool>("tomorrowHidden");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Tomorrow shown") << false
            << QStringList{"inbox", "today", "next", "tomorrow", "scheduled", "someday", "waiting", "repeat",
                           "completed", "=Elsewhere", "archived", "(none)"};
        // The tail follows the input order, because these names tie: in the shuffled list
        // "=Elsewhere" is second, "tomorrow" sixth, "archived" eighth and "(none)" tenth.
        QTest::newRow("Tomorrow hidden") << true
            << QStringList{"inbox", "today", "next", "scheduled", "someday", "waiting", "repeat", "completed",
                           "=Elsewhere", "tomorrow", "archived", "(none)"};
    }

    void groupOrder()
    {
        QFETCH(bool, tomorrowHidden);
        QFETCH(QStringList, expected);
        // This has to come before the sort, as init() has just set Tomorrow back to shown.
        setTomorrowHidden(tomorrowHidden);
        const QStringList shuffled{"completed", "=Elsewhere", "waiting", "repeat", "inbox", "tomorrow", "someday",
                                   "archived", "today", "(none)", "scheduled", "next"};
        QList<TaskPtr> tasks;
        for (const QString &group : shuffled) {
            // "(none)" is only a label for the title. The group itself is passed as empty, which
            // leaves the name missing.
            const TaskPtr item = task({.group = group == QLatin1String("(none)") ? QString() : group});
            item->setTitle(group);
            tasks << item;
        }

        QVSortDescriptor::sort(tasks, rule());

        QCOMPARE(titlesOf(tasks), expected);
    }

    // Answers of -1 and 1 mean a definite order, 0 and 0 a tie, and 1 and 1 that each task is
    // placed after the other, so no order follows from the pair.
    void compareObject_data()
    {
        QTest::addColumn<TaskPtr>("first");
        QTest::addColumn<TaskPtr>("second");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("reversed");

        // Position 1 against 9 would put the first task ahead, so the expected 1 has to come from
        // the groups.
        QTest::newRow("groups by box order, not by their texts")
            << task({.group = "next", .position = 1}) << task({.group = "today", .position = 9}) << 1 << -1;
        QTest::newRow("an unknown group after a known one")
            << task({.group = "=Elsewhere"}) << task({.group = "completed"}) << 1 << -1;
        QTest::newRow("a missing group after a known one")
            << task({}) << task({.group = "waiting"}) << 1 << -1;
        // Positions 1 and 2 differ and the answer is still 0: once two different unknown names
        // tie, no later field is looked at.
        QTest::newRow("two unknown groups tie")
            << task({.group = "=Elsewhere", .position = 1}) << task({.group = "=Other", .position = 2}) << 0 << 0;
        QTest::newRow("two missing groups tie")
            << task({.position = 1}) << task({.position = 2}) << 0 << 0;
        // The same unknown name on both sides is not the tie above. The tasks then share a group,
        // but no order exists for it, and the answer is 1 whichever comes first.
        QTest::newRow("within one unknown group: after both ways")
            << task({.group = "=Elsewhere", .position = 1}) << task({.group = "=Elsewhere", .position = 2}) << 1 << 1;
        QTest::newRow("the inbox group has no order of its own")
            << task({.group = "inbox", .created = 1}) << task({.group = "inbox", .created = 2}) << 1 << 1;
        QTest::newRow("next: by position")
            << task({.group = "next", .position = 1, .created = 9}) << task({.group = "next", .position = 2, .created = 1}) << -1 << 1;
        // The undated task has the higher priority, 3 against 0, and still goes last, because the
        // start is compared before the priority.
        QTest::newRow("scheduled: by start, none last")
            << task({.group = "scheduled", .start = 40}) << task({.group = "scheduled", .priority = 3}) << -1 << 1;
        QTest::newRow("someday: by priority")
            << task({.group = "someday", .priority = 2, .due = 9}) << task({.group = "someday", .priority = 1, .due = 1}) << -1 << 1;
        QTest::newRow("waiting: by sent date, none last")
            << task({.group = "waiting", .sent = 5}) << task({.group = "waiting", .updated = 1}) << -1 << 1;
        QTest::newRow("completed: the waiting order, not the completion time")
            << task({.group = "completed", .priority = 3, .completed = 1})
            << task({.group = "completed", .priority = 0, .completed = 9}) << -1 << 1;
        // The completion days 1 and 9 are those of the row above, yet the answer flips: priorities
        // are equal here, so due day 2 against 1 decides.
        QTest::newRow("completed: then the due date")
            << task({.group = "completed", .due = 2, .completed = 1}) << task({.group = "completed", .due = 1, .completed = 9})
            << 1 << -1;
        // Daily has place 1 and monthly place 3, so the starts, which point the other way, are
        // never reached.
        QTest::newRow("repeat: by the rule's place")
            << task({.group = "repeat", .start = 9, .repeatMode = "daily"}) << task({.group = "repeat", .start = 1, .repeatMode = "monthly"})
            << -1 << 1;
        // Both rules have place 2, so start day 2 against 1 decides. Separate places for the two
        // would hide the start.
        QTest::newRow("repeat: weekdays and weekly tie, then the start")
            << task({.group = "repeat", .start = 2, .repeatMode = "weekdays"}) << task({.group = "repeat", .start = 1, .repeatMode = "weekly"})
            << 1 << -1;
        QTest::newRow("repeat: same place and start, older first")
            << task({.group = "repeat", .created = 1, .start = 1, .repeatMode = "yearly"})
            << task({.group = "repeat", .created = 2, .start = 1, .repeatMode = "yearly"}) << -1 << 1;
        // The subgroup outranks the start here: all day precedes morning although its start is day
        // 9 against day 1.
        QTest::newRow("today: by subgroup")
            << task({.group = "today", .subgroup = "groupby_all_day", .start = 9}) << task({.group = "today", .subgroup = "groupby_morning", .start = 1})
            << -1 << 1;
        QTest::newRow("tomorrow: by subgroup")
            << task({.group = "tomorrow", .subgroup = "groupby_afternoon", .start = 1}) << task({.group = "tomorrow", .subgroup = "groupby_morning", .start = 9})
            << 1 << -1;
    }

    void compareObject()
    {
        QFETCH(TaskPtr, first);
        QFETCH(TaskPtr, second);
        QFETCH(int, expected);
        QFETCH(int, reversed);
        QCOMPARE(rule().compareObject(first, second), expected);
        QCOMPARE(rule().compareObject(second, first), reversed);
    }

    // A task in an unknown group still precedes a project. With no task on either side the answer
    // is 1, also when the first object is null, so the kind check must cope with null before any
    // field is read.
    void otherKindsGoAfterTasks()
    {
        const QVObjectPtr item = task({.group = "=Elsewhere"});
        const QVObjectPtr project = std::make_shared<Project>();
        QCOMPARE(rule().compareObject(item, project), -1);
        QCOMPARE(rule().compareObject(project, item), 1);
        QCOMPARE(rule().compareObject(project, std::make_shared<Project>()), 1);
        QCOMPARE(rule().compareObject(QVObjectPtr(), project), 1);
    }

    // The start-time subgroups of Today and Tomorrow; "which" picks the comparison.
    void startTimeGroups_data()
    {
        // The two comparisons are called directly, without compareObject, so the tasks need no
        // group and the subgroup alone gives their place.
        QTest::addColumn<QString>("which");
        QTest::addColumn<TaskPtr>("first");
        QTest::addColumn<TaskPtr>("second");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("reversed");

        QTest::newRow("today: now before earlier")
            << "today" << task({.subgroup = "quorva_now", .start = 9}) << task({.subgroup = "groupby_time_before_today", .start = 1}) << -1 << 1;
        QTest::newRow("today: earlier before all day")
            << "today" << task({.subgroup = "groupby_time_before_today"}) << task({.subgroup = "groupby_all_day"}) << -1 << 1;
        QTest::newRow("today: morning before afternoon")
            << "today" << task({.subgroup = "groupby_morning", .start = 9}) << task({.subgroup = "groupby_afternoon", .start = 1}) << -1 << 1;
        // "repeat" names a box group but is no start-time subgroup, so it ranks as unknown and its
        // earlier start does not help.
        QTest::newRow("today: an unknown subgroup after afternoon")
            << "today" << task({.subgroup = "repeat", .start = 1}) << task({.subgroup = "groupby_afternoon", .start = 9}) << 1 << -1;
        // The subgroup that leads Today ranks as unknown under Tomorrow, so it falls behind
        // afternoon in spite of its earlier start.
        QTest::newRow("tomorrow: now is no subgroup of Tomorrow")
            << "tomorrow" << task({.subgroup = "quorva_now", .start = 1}) << task({.subgroup = "groupby_afternoon", .start = 9}) << 1 << -1;
        QTest::newRow("tomorrow: all day before morning")
            << "tomorrow" << task({.subgroup = "groupby_all_day", .start = 9}) << task({.subgroup = "groupby_morning", .start = 1}) << -1 << 1;
        // Unknown box groups tie at once, but unknown subgroups only share a last place. The
        // comparison goes on, and start day 2 against 1 gives 1.
        QTest::newRow("unknown subgroups go on to the start")
            << "today" << task({.subgroup = "=X", .start = 2}) << task({.subgroup = "=Y", .start = 1}) << 1 << -1;

        // Both days follow the same rules inside a subgroup, so the rows are generated for each.
        // The prefix keeps the row names distinct.
        for (const char *which : {"today", "tomorrow"}) {
            const QString prefix = QString::fromLatin1(which) + QLatin1String(", all day: ");
            // Context position -3 against 2 wins although the other task has priority 3 and the
            // earlier start.
            QTest::newRow(qPrintable(prefix + "lower context position first, whatever the start"))
                << which << task({.subgroup = "groupby_all_day", .contextPosition = -3, .start = 9})
                << task({.subgroup = "groupby_all_day", .contextPosition = 2, .priority = 3, .start = 1}) << -1 << 1;
            QTest::newRow(qPrintable(prefix + "then higher priority"))
                << which << task({.subgroup = "groupby_all_day", .priority = 1, .created = 9})
                << task({.subgroup = "groupby_all_day", .priority = 2, .created = 1}) << 1 << -1;
            QTest::newRow(qPrintable(prefix + "then older first"))
                << which << task({.subgroup = "groupby_all_day", .created = 1}) << task({.subgroup = "groupby_all_day", .created = 2})
                << -1 << 1;
            // One missing creation date is enough for 1 in both directions, so a caller may not
            // assume that swapping the arguments flips the sign.
            QTest::newRow(qPrintable(prefix + "no creation date answers after both ways"))
                << which << task({.subgroup = "groupby_all_day"}) << task({.subgroup = "groupby_all_day", .created = 2}) << 1 << 1;
            const QString timed = QString::fromLatin1(which) + QLatin1String(", morning: ");
            QTest::newRow(qPrintable(timed + "earlier start first"))
                << which << task({.subgroup = "groupby_morning", .start = 1, .updated = 1})
                << task({.subgroup = "groupby_morning", .start = 2, .updated = 9}) << -1 << 1;
            // A start as late as day 300 still precedes no start, and the newer update of the
            // undated task has no say.
            QTest::newRow(qPrintable(timed + "no start last"))
                << which << task({.subgroup = "groupby_morning", .updated = 9}) << task({.subgroup = "groupby_morning", .start = 300})
                << 1 << -1;
            // Updates run the opposite way to starts: day 9 goes before day 2.
            QTest::newRow(qPrintable(timed + "same start, latest update first"))
                << which << task({.subgroup = "groupby_morning", .start = 1, .updated = 9})
                << task({.subgroup = "groupby_morning", .start = 1, .updated = 2}) << -1 << 1;
            QTest::newRow(qPrintable(timed + "same start and update are equal"))
                << which << task({.subgroup = "groupby_morning", .start = 1, .updated = 2})
                << task({.subgroup = "groupby_morning", .start = 1, .updated = 2}) << 0 << 0;
        }
    }

    void startTimeGroups()
    {
        QFETCH(QString, which);
        QFETCH(TaskPtr, first);
        QFETCH(TaskPtr, second);
        QFETCH(int, expected);
        QFETCH(int, reversed);
        // Any value other than "today" selects the Tomorrow comparison, so the table must use just
        // these two names.
        const bool today = which == QLatin1String("today");
        QCOMPARE(today ? rule().todayCompareTask(first, second) : rule().tomorrowCompareTask(first, second), expected);
        QCOMPARE(today ? rule().todayCompareTask(second, first) : rule().tomorrowCompareTask(second, first), reversed);
    }

    void positionInRepeatGroup_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("expected");
        QTest::newRow("no rule") << QString() << 0;
        QTest::newRow("daily") << "daily" << 1;
        QTest::newRow("weekdays") << "weekdays" << 2;
        QTest::newRow("weekly") << "weekly" << 2;
        QTest::newRow("monthly") << "monthly" << 3;
        QTest::newRow("yearly") << "yearly" << 4;
        // An unknown mode shares place 0 with having no rule, which is ahead of daily.
        QTest::newRow("unknown mode") << "hourly" << 0;
    }

    void positionInRepeatGroup()
    {
        QFETCH(QString, mode);
        QFETCH(int, expected);
        QCOMPARE(rule().positionForTaskInRepeatGroup(task({.repeatMode = mode})), expected);
        // A null task has to give place 0 as well. The check does not depend on the row and is
        // repeated with each.
        QCOMPARE(rule().positionForTaskInRepeatGroup(TaskPtr()), 0);
    }

    // A project's repeat group in full: no rule first, then daily, weekdays and weekly (by start),
    // monthly, yearly.
    void repeatGroupOrder()
    {
        // Weekly and weekdays share a place, so their starts 2 and 3 put weekly first. Elsewhere
        // the place decides alone: the task without a rule leads with start 9, and yearly comes
        // last with start 1.
        const QList<std::pair<QString, int>> rules{{"yearly", 1},  {"weekly", 2}, {"daily", 5},
                                                   {"", 9},        {"monthly", 1}, {"weekdays", 3}};
        QList<TaskPtr> tasks;
        for (const auto &[mode, start] : rules) {
            const TaskPtr item = task({.group = "repeat", .created = 1, .start = start, .repeatMode = mode});
            item->setTitle(mode.isEmpty() ? QStringLiteral("none") : mode);
            tasks << item;
        }

        QVSortDescriptor::sort(tasks, rule());

        QCOMPARE(titlesOf(tasks), (QStringList{"none", "daily", "weekly", "weekdays", "monthly", "yearly"}));
    }
};

QUORVA_TEST_MAIN(TestQVSingleProjectSortDescriptor)
#include "tst_QVSingleProjectSortDescriptor.moc"
