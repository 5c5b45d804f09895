/*
 * Pins the order that the sort descriptors of the various lists give, by comparing two items per
 * row in both directions, and checks the pinyin form of Chinese text by itself. A row names a
 * rule, which ruleNamed() turns into the shared descriptor, and builds its items from a few values
 * through the helpers below. Many rows set a later criterion against the one they test, so that
 * they pass only if the criteria are applied in the right order. A result of -1 puts the first
 * argument before the second, 1 puts it after, and 0 ranks them equal.
 */
#include "QuorvaSortFixtures.h"
#include "QuorvaTest.h"

#include "Contact.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVCompletedSortDescriptor.h"
#include "QVContactsSortDescriptor.h"
#include "QVContextsSortDescriptor.h"
#include "QVDailPlanSortDescriptor.h"
#include "QVFiltersSortDescriptor.h"
#include "QVGlobalData.h"
#include "QVGoalsSortDescriptor.h"
#include "QVInboxSortDescriptor.h"
#include "QVKeySortDescriptor.h"
#include "QVLocalizedString.h"
#include "QVPinyin.h"
#include "QVProjectsSortDescriptor.h"
#include "QVSingleContextSortDescriptor.h"
#include "QVSingleGoalSortDescriptor.h"
#include "QVTaskListDefaultSortDescriptor.h"
#include "QVTodaySortDescriptor.h"
#include "QVTomorrowSortDescriptor.h"
#include "QVTrashedSortDescriptor.h"
#include "Task.h"

// Lets QtTest store the pointer type in a data column, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(QVObjectPtr)

namespace {

using QuorvaTest::day;
using QuorvaTest::dayOrNone;
using QuorvaTest::groupText;

// Group names are localization keys (their texts are the sort keys), "=" gives a name as it
// stands, empty leaves it missing. Dates are day numbers, 0 for none.
struct Fields
{
    // The rows fill this struct with designated initializers, which C++ accepts only in
    // declaration order, such as .group before .start or .completed before .trashed. Moving a
    // field breaks the rows that name it together with its neighbours.
    QString group = {};
    QString subgroup = {};
    qint64 position = 0;
    qint64 contextPosition = 0;
    qint64 priority = 0;
    int created = 0;
    int start = 0;
    int due = 0;
    int updated = 0;
    int completed = 0;
    int trashed = 0;
    bool inactive = false;
};

// Sets only the fields that the entity kinds here share. Groups, context position, priority,
// start, due and the inactive flag in f are dropped unless the caller sets them itself, as task()
// and project() do.
template <class T>
std::shared_ptr<T> withBase(const Fields &f)
{
    auto item = std::make_shared<T>();
    item->setPosition(f.position);
    item->setCreated(dayOrNone(f.created));
    item->setUpdated(dayOrNone(f.updated));
    item->setCompleted(dayOrNone(f.completed));
    item->setTrashed(dayOrNone(f.trashed));
    return item;
}

QVObjectPtr task(const Fields &f)
{
    auto task = withBase<Task>(f);
    task->setComparableGroupName(groupText(f.group));
    task->setComparableSubgroupName(groupText(f.subgroup));
    task->setContextPosition(f.contextPosition);
    task->setPriority(f.priority);
    task->setStoredStartAt(dayOrNone(f.start));
    task->setEndAt(dayOrNone(f.due));
    return task;
}

// A priority in f has no effect here. The rules that look at priority rank a project below a task
// that has one.
QVObjectPtr project(const Fields &f)
{
    auto project = withBase<Project>(f);
    project->setComparableGroupName(groupText(f.group));
    project->setComparableSubgroupName(groupText(f.subgroup));
    project->setContextPosition(f.contextPosition);
    project->setStartAt(dayOrNone(f.start));
    project->setEndAt(dayOrNone(f.due));
    project->setStatus(f.inactive ? QVProjectStatusInactive : QVProjectStatusActive);
    return project;
}

QVObjectPtr contact(const QString &name, const QString &email)
{
    auto contact = std::make_shared<Contact>();
    contact->setName(name);
    contact->setEmail(email);
    return contact;
}

QVObjectPtr filter(const QString &title)
{
    auto filter = std::make_shared<Filter>();
    filter->setTitle(title);
    return filter;
}

// Returns the base pointer type, because the data columns hold QVObjectPtr and QtTest would not
// accept a shared_ptr to the derived class.
template <class T>
QVObjectPtr plain(const Fields &f)
{
    return withBase<T>(f);
}

// Builds the table on the first call and keeps it. It holds pointers to the descriptors that the
// accessors return by reference, so the rows test those very objects. The name must be one of
// these keys: value() gives a null pointer for another name, and the return dereferences it. A new
// rule needs its entry here before a row can use it.
const QVSortDescriptor &ruleNamed(const QString &name)
{
    static const QHash<QString, const QVSortDescriptor *> rules{
        {"inbox", &QVInboxSortDescriptor::sortDescriptor()},
        {"completed", &QVCompletedSortDescriptor::sortDescriptor()},
        {"trash", &QVTrashedSortDescriptor::sortDescriptor()},
        {"default", &QVTaskListDefaultSortDescriptor::sortDescriptor()},
        {"today by time", &QVTodaySortDescriptor::groupbyStartTimeSortDescriptor()},
        {"today", &QVTodaySortDescriptor::groupbyOthersSortDescriptor()},
        {"tomorrow by time", &QVTomorrowSortDescriptor::groupbyStartTimeSortDescriptor()},
        {"tomorrow", &QVTomorrowSortDescriptor::groupbyOthersSortDescriptor()},
        {"context", &QVSingleContextSortDescriptor::sortDescriptor()},
        {"goal", &QVSingleGoalSortDescriptor::sortDescriptor()},
        {"projects", &QVProjectsSortDescriptor::sortDescriptor()},
        {"contexts", &QVContextsSortDescriptor::sortDescriptor()},
        {"goals", &QVGoalsSortDescriptor::sortDescriptor()},
        {"plan today", &QVDailPlanSortDescriptor::todaySortDescriptor()},
        {"plan next", &QVDailPlanSortDescriptor::nextSortDescriptor()},
        {"contacts", &QVContactsSortDescriptor::sortDescriptor()},
        {"filters", &QVFiltersSortDescriptor::sortDescriptor()},
        {"search", &QVKeySortDescriptor::defaultTaskListSortDescriptor()},
    };
    return *rules.value(name);
}

} // namespace

class TestQVListSortRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each row and replaces the box list in the shared QVGlobalData, so a result
    // cannot depend on boxes that an earlier row left there.
    void init()
    {
        QVGlobalData::sharedInstance().setLoadedBoxes(
            QList<QVGlobalData::LoadedBox>{{QVBoxTypeTomorrow, false, nullptr}});
    }

    // One comparison per row, in both orders.
    void rules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QVObjectPtr>("first");
        QTest::addColumn<QVObjectPtr>("second");
        QTest::addColumn<int>("expected");
        // Has a column of its own because it is not simply the negated expected value: for some
        // ties and mixed kinds a rule gives the same sign in both orders.
        QTest::addColumn<int>("reversed");

        QTest::newRow("inbox: undated first") << "inbox" << task({}) << task({.created = 1}) << -1 << 1;
        QTest::newRow("inbox: newest first") << "inbox" << task({.created = 5}) << task({.created = 2}) << -1 << 1;
        QTest::newRow("inbox: same creation") << "inbox" << task({.created = 5}) << task({.created = 5}) << 0 << 0;
        QTest::newRow("inbox: task before project") << "inbox" << task({}) << project({}) << -1 << 1;

        QTest::newRow("completed: latest first") << "completed" << task({.completed = 9}) << project({.completed = 3}) << -1 << 1;
        QTest::newRow("completed: undated last") << "completed" << plain<Goal>({.completed = 1}) << task({}) << -1 << 1;
        QTest::newRow("completed: both undated") << "completed" << task({}) << task({}) << 1 << 1;
        // By completion date the second task would go first, 9 against 1. The trash dates, 9
        // against 2, decide for the first.
        QTest::newRow("trash: by trash date, not completion")
            << "trash" << task({.completed = 1, .trashed = 9}) << task({.completed = 9, .trashed = 2}) << -1 << 1;
        // A null pointer is a valid argument for this rule and sorts after a real item.
        QTest::newRow("trash: an entity before nothing") << "trash" << task({}) << QVObjectPtr() << -1 << 1;

        // The second task has priority 3 but no start, and even a start as late as day 40 goes
        // before it.
        QTest::newRow("default: start first, undated last")
            << "default" << task({.start = 40}) << task({.priority = 3}) << -1 << 1;
        // This row and the next set the following criterion against the tested one: priority 2
        // beats 1 although due day 9 is later than day 1.
        QTest::newRow("default: then priority") << "default" << task({.priority = 2, .due = 9}) << task({.priority = 1, .due = 1}) << -1 << 1;
        QTest::newRow("default: then due") << "default" << task({.due = 1, .updated = 9}) << task({.due = 2, .updated = 1}) << -1 << 1;
        QTest::newRow("default: then update") << "default" << task({.updated = 1}) << task({.updated = 2}) << -1 << 1;

        // Today by start time: group names as plain texts keep groups together.
        QTest::newRow("today by time: group texts decide")
            << "today by time" << task({.group = "=A", .start = 9}) << task({.group = "=B", .start = 1}) << -1 << 1;
        // Context position is looked at before priority in this group: 1 against 2 decides,
        // although the second task has the higher priority.
        QTest::newRow("today by time: all day by context position")
            << "today by time" << task({.group = "groupby_all_day", .contextPosition = 1, .priority = 0})
            << task({.group = "groupby_all_day", .contextPosition = 2, .priority = 3}) << -1 << 1;
        QTest::newRow("today by time: all day then priority")
            << "today by time" << task({.group = "groupby_all_day", .priority = 3, .created = 9})
            << task({.group = "groupby_all_day", .priority = 1, .created = 1}) << -1 << 1;
        QTest::newRow("today by time: now by position")
            << "today by time" << task({.group = "quorva_now", .position = 1, .created = 9})
            << task({.group = "quorva_now", .position = 2, .created = 1}) << -1 << 1;
        // The two tasks are equal in all fields, yet the rule returns 1 and not 0, whichever of
        // them is passed first.
        QTest::newRow("today by time: now ties answer after both ways")
            << "today by time" << task({.group = "quorva_now", .created = 3}) << task({.group = "quorva_now", .created = 3}) << 1 << 1;
        QTest::newRow("today by time: morning by start, undated last")
            << "today by time" << task({.group = "groupby_morning", .start = 5}) << task({.group = "groupby_morning"}) << -1 << 1;
        QTest::newRow("today by time: same start, latest update first")
            << "today by time" << task({.group = "groupby_morning", .start = 5, .updated = 9})
            << task({.group = "groupby_morning", .start = 5, .updated = 2}) << -1 << 1;

        // The group outranks dates and priority: the first task has neither, the second has both.
        QTest::newRow("today: now before any dated task")
            << "today" << task({.group = "quorva_now"}) << task({.priority = 3, .start = 1, .due = 1}) << -1 << 1;
        QTest::newRow("today: two now tasks alike answer after both ways")
            << "today" << task({.group = "quorva_now", .created = 2}) << task({.group = "quorva_now", .created = 2}) << 1 << 1;
        QTest::newRow("today: then start, priority")
            << "today" << task({.priority = 3, .start = 2}) << task({.priority = 2, .start = 2}) << -1 << 1;
        // The kind outranks the dates in this rule: the project starts on day 1 and still follows
        // a task without a start.
        QTest::newRow("today: a project after a task") << "today" << project({.start = 1}) << task({}) << 1 << -1;

        QTest::newRow("tomorrow by time: same group and start, latest update first")
            << "tomorrow by time" << task({.group = "groupby_morning", .start = 3, .updated = 8})
            << task({.group = "groupby_morning", .start = 3, .updated = 4}) << -1 << 1;
        QTest::newRow("tomorrow by time: a project counts as no priority")
            << "tomorrow by time" << task({.group = "groupby_all_day", .priority = 1})
            << project({.group = "groupby_all_day"}) << -1 << 1;
        // Unlike in the "today" rule, the kind plays no part: start day 1 goes before day 2,
        // although the first item is a project and the second a task with priority 3.
        QTest::newRow("tomorrow: the Scheduled order, projects included")
            << "tomorrow" << project({.start = 1}) << task({.priority = 3, .start = 2}) << -1 << 1;

        // One context: box groups, then each group's own order.
        QTest::newRow("context: box group order")
            << "context" << task({.group = "quorva_now"}) << task({.group = "inbox"}) << -1 << 1;
        // The "=" keeps the name from being looked up as a localization key, so it matches none of
        // the box groups that the rule knows.
        QTest::newRow("context: unknown group last")
            << "context" << task({.group = "=Elsewhere"}) << task({.group = "repeat"}) << 1 << -1;
        // The creation days differ, yet the result is 0: after an equal position this group has no
        // further criterion.
        QTest::newRow("context: now group by position only")
            << "context" << task({.group = "quorva_now", .position = 3, .created = 1})
            << task({.group = "quorva_now", .position = 3, .created = 2}) << 0 << 0;
        QTest::newRow("context: inbox group newest first")
            << "context" << task({.group = "inbox", .created = 5}) << task({.group = "inbox", .created = 2}) << -1 << 1;
        // The group is the same for both, so the subgroup decides, and a project and a task are
        // compared by it alike.
        QTest::newRow("context: today group by subgroup")
            << "context" << project({.group = "today", .subgroup = "groupby_all_day"})
            << task({.group = "today", .subgroup = "groupby_morning"}) << -1 << 1;
        // Priority 2 against 1 decides. By completion date, latest first as in the "completed"
        // rule, day 9 would go before day 1 and the result would be 1.
        QTest::newRow("context: completed group by the Waiting rule")
            << "context" << task({.group = "completed", .priority = 2, .completed = 1})
            << task({.group = "completed", .priority = 1, .completed = 9}) << -1 << 1;
        // Both projects keep the active status, since .inactive is not set; the group name alone
        // selects the rule, and position 1 goes before 2.
        QTest::newRow("context: inactive projects by the projects rule")
            << "context" << project({.group = "inactive_projects", .position = 1})
            << project({.group = "inactive_projects", .position = 2}) << -1 << 1;
        QTest::newRow("context: a goal goes after") << "context" << plain<Goal>({}) << task({}) << 1 << -1;

        // For a task and a project this rule returns -1 in either order, so the answer follows the
        // order of the arguments and not the groups.
        QTest::newRow("goal: a task and a project answer before both ways")
            << "goal" << task({.group = "someday"}) << project({.group = "inbox"}) << -1 << -1;
        // The group is compared before the position, which would reverse the result with 9 against
        // 1.
        QTest::newRow("goal: projects by group")
            << "goal" << project({.group = "active_projects", .position = 9})
            << project({.group = "inactive_projects", .position = 1}) << -1 << 1;
        QTest::newRow("goal: projects in a group by the projects rule")
            << "goal" << project({.group = "=X", .position = 1}) << project({.group = "=X", .position = 2}) << -1 << 1;
        QTest::newRow("goal: tasks by group")
            << "goal" << task({.group = "next"}) << task({.group = "someday"}) << -1 << 1;
        QTest::newRow("goal: the inactive projects group is no task group")
            << "goal" << task({.group = "inactive_projects", .position = 1})
            << task({.group = "inactive_projects", .position = 2}) << 1 << 1;
        // The context rule orders this group by position; here the positions 1 and 2 have no
        // effect on the result.
        QTest::newRow("goal: now group is no task group")
            << "goal" << task({.group = "quorva_now", .position = 1}) << task({.group = "quorva_now", .position = 2}) << 1 << 1;

        QTest::newRow("projects: active before inactive")
            << "projects" << project({.position = 9}) << project({.position = 1, .inactive = true}) << -1 << 1;
        QTest::newRow("projects: then position") << "projects" << project({.position = 1}) << project({.position = 2}) << -1 << 1;
        // Oldest first, the opposite of the inbox rule.
        QTest::newRow("projects: then oldest") << "projects" << project({.created = 1}) << project({.created = 2}) << -1 << 1;
        QTest::newRow("contexts: by position") << "contexts" << plain<Context>({.position = -1}) << plain<Context>({.position = 1}) << -1 << 1;
        QTest::newRow("contexts: a goal after") << "contexts" << plain<Goal>({}) << plain<Context>({}) << 1 << -1;
        QTest::newRow("goals: oldest first") << "goals" << plain<Goal>({.created = 1}) << plain<Goal>({.created = 2}) << -1 << 1;

        QTest::newRow("plan today: by time-of-day subgroup")
            << "plan today" << task({.group = "today", .subgroup = "groupby_time_before_today"})
            << task({.group = "today", .subgroup = "groupby_all_day"}) << -1 << 1;
        QTest::newRow("plan next: by position") << "plan next" << task({.position = 1}) << task({.position = 2}) << -1 << 1;

        QTest::newRow("contacts: by name") << "contacts" << contact("Anna", "z@x") << contact("Bert", "a@x") << -1 << 1;
        // An empty name is replaced by the e-mail address as the sort key, so "ann@x" is compared
        // with "Bert" in one common sequence.
        QTest::newRow("contacts: e-mail when no name") << "contacts" << contact("", "ann@x") << contact("Bert", "") << -1 << 1;
        // Full-width letters are folded to their ordinary forms and case is ignored, so both names
        // give the same key.
        QTest::newRow("contacts: case and width do not count")
            << "contacts" << contact("ANNA", "") << contact(QString::fromUtf8("ａｎｎａ"), "") << 0 << 0;
        // The name reads "lisi" and so goes before "Ma". By code point a Chinese character follows
        // the Latin letters, so this row fails if the pinyin step is lost.
        QTest::newRow("contacts: Chinese by pinyin among Latin names")
            << "contacts" << contact(QString::fromUtf8("李四"), "") << contact("Ma", "") << -1 << 1;
        QTest::newRow("contacts: Chinese after Latin by pinyin")
            << "contacts" << contact("Lu", "") << contact(QString::fromUtf8("张三"), "") << -1 << 1;
        // The kind outranks the text: by title and name alone, "A" would go before "Z".
        QTest::newRow("contacts: a filter goes after") << "contacts" << filter("A") << contact("Z", "") << 1 << -1;
        QTest::newRow("filters: by title, pinyin") << "filters" << filter("Work") << filter(QString::fromUtf8("中文")) << -1 << 1;

        // Search results: priority descending, due, start, update ascending; projects have no priority.
        QTest::newRow("search: higher priority first") << "search" << task({.priority = 1}) << task({}) << -1 << 1;
        // The project's earlier due day does not help it: having no priority ranks below a task's
        // priority 0, and that is compared first.
        QTest::newRow("search: a project after a task of no priority") << "search" << task({.due = 9}) << project({.due = 1}) << -1 << 1;
        // A set due date goes before a missing one, so the start days 9 and 1 are not reached.
        QTest::newRow("search: due then start, unset last")
            << "search" << task({.start = 9, .due = 2}) << task({.start = 1}) << -1 << 1;
        QTest::newRow("search: update last, earliest first")
            << "search" << task({.updated = 1}) << task({.updated = 2}) << -1 << 1;
    }

    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QVObjectPtr, first);
        QFETCH(QVObjectPtr, second);
        QFETCH(int, expected);
        QFETCH(int, reversed);
        // QCOMPARE leaves the function on a mismatch, so the reversed order is compared only after
        // the first one has matched.
        QCOMPARE(ruleNamed(rule).compareObject(first, second), expected);
        QCOMPARE(ruleNamed(rule).compareObject(second, first), reversed);
    }

    void pinyinForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Latin stays") << "Anna Lee" << "Anna Lee";
        QTest::newRow("readings joined, toneless, lower case") << QString::fromUtf8("张三") << "zhangsan";
        // Only the Chinese characters are replaced: the capital L, the space and the exclamation
        // mark stay as they are.
        QTest::newRow("mixed text") << QString::fromUtf8("Li 中国!") << "Li zhongguo!";
        // Pinyin input commonly writes ü as "v", which keeps the result within plain Latin
        // letters.
        QTest::newRow("u with umlaut as v") << QString::fromUtf8("女") << "nv";
        QTest::newRow("empty") << "" << "";
    }

    void pinyinForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QVPinyinString(text), expected);
    }
};

QUORVA_TEST_MAIN(TestQVListSortRules)
#include "tst_QVListSortRules.moc"
