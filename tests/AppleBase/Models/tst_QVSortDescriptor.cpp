/*
 * Tests the shared list sort apart from the rules it is given, then four box rules pair by pair.
 * ScriptedRule hands each comparison to a function, so the sort can be driven by rules that
 * contradict themselves as well as by consistent ones. The real rules are looked up by name and
 * called directly on prepared pairs, in both argument orders. The two halves belong together: some
 * real rules answer "after" both ways for a pair, so the sort cannot count on a consistent
 * ordering.
 */
#include "QuorvaSortFixtures.h"
#include "QuorvaTest.h"

#include "Context.h"
#include "Goal.h"
#include "Project.h"
#include "QVNextSortDescriptor.h"
#include "QVScheduleSortDescriptor.h"
#include "QVSomedaySortDescriptor.h"
#include "QVSortDescriptor.h"
#include "QVWaitingSortDescriptor.h"
#include "Task.h"

#include <QRandomGenerator>
#include <algorithm>
#include <functional>

// Needed for the QVObjectPtr columns. Qt Test wants the streamed type to match the column type
// exactly, which is why the rows wrap each task or project in QVObjectPtr.
Q_DECLARE_METATYPE(QVObjectPtr)

namespace {

using Answer = std::function<int(const QVObjectPtr &, const QVObjectPtr &)>;

// A rule that answers whatever it is told, to drive the sort with consistent and inconsistent
// comparisons alike.
class ScriptedRule : public QVSortDescriptor
{
public:
    // The function is stored by value, but anything it captures by reference has to outlive the
    // rule, as the random generator in the test below does.
    explicit ScriptedRule(Answer answer) : m_answer(std::move(answer)) {}
    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override
    {
        return m_answer(first, second);
    }

private:
    Answer m_answer;
};

using QuorvaTest::dayOrNone;

// Dates are given as day numbers; 0 leaves the date unset.
struct Fields
{
    // Zero is also the default priority and position, so a row that omits them compares as equal
    // on both.
    qint64 position = 0;
    qint64 priority = 0;
    int created = 0;
    int start = 0;
    int due = 0;
    int sent = 0;
    int updated = 0;
};

TaskPtr task(const Fields &f)
{
    auto task = std::make_shared<Task>();
    task->setPosition(f.position);
    task->setPriority(f.priority);
    task->setCreated(dayOrNone(f.created));
    task->setStoredStartAt(dayOrNone(f.start));
    task->setEndAt(dayOrNone(f.due));
    task->setSentAt(dayOrNone(f.sent));
    task->setUpdated(dayOrNone(f.updated));
    return task;
}

// Priority and sent are not passed on to a project, so giving them in a row would change nothing.
ProjectPtr project(const Fields &f)
{
    auto project = std::make_shared<Project>();
    project->setPosition(f.position);
    project->setCreated(dayOrNone(f.created));
    project->setStartAt(dayOrNone(f.start));
    project->setEndAt(dayOrNone(f.due));
    project->setUpdated(dayOrNone(f.updated));
    return project;
}

// Names other than the first three fall through to the waiting rule, so a new rule needs its own
// branch before its rows can be used.
const QVSortDescriptor &ruleNamed(const QString &name)
{
    if (name == QLatin1String("next"))
        return QVNextSortDescriptor::sortDescriptor();
    if (name == QLatin1String("scheduled"))
        return QVScheduleSortDescriptor::sortDescriptor();
    if (name == QLatin1String("someday"))
        return QVSomedaySortDescriptor::sortDescriptor();
    return QVWaitingSortDescriptor::sortDescriptor();
}

// Sorting the addresses makes two lists comparable whatever their order: a lost, doubled or
// foreign item shows up as a difference. Null entries are kept, so their number is checked too.
QList<QVObject *> sortedPointers(const QList<QVObjectPtr> &items)
{
    QList<QVObject *> pointers;
    for (const QVObjectPtr &item : items)
        pointers << item.get();
    std::sort(pointers.begin(), pointers.end());
    return pointers;
}

} // namespace

class TestQVSortDescriptor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Whatever the rule answers, the sort keeps every item exactly once and never reads outside
    // the list (the sanitizers watch the reads).
    void inconsistentRuleKeepsEveryItem_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("count");
        // Six sizes with four ways of answering make 24 rows, from the empty list and the single
        // item, which leave nothing to order, up to 300 items.
        for (const int count : {0, 1, 2, 3, 17, 300}) {
            for (const char *answers : {"always after", "always before", "random", "cyclic"})
                QTest::addRow("%s, %d items", answers, count) << QString::fromLatin1(answers) << count;
        }
    }

    void inconsistentRuleKeepsEveryItem()
    {
        QFETCH(QString, answers);
        QFETCH(int, count);
        QList<QVObjectPtr> items;
        // With 17 items this gives nulls at 3 and 10 and contexts at 1, 6, 11 and 16. Where both
        // tests match, as at 31, the null wins.
        for (int i = 0; i < count; ++i) {
            // A few nulls and foreign kinds among the tasks.
            if (i % 7 == 3)
                items << QVObjectPtr();
            else if (i % 5 == 1)
                items << std::make_shared<Context>();
            else
                items << task({.position = i});
        }
        // The copy holds the same pointers, not new objects, so addresses can be compared after
        // the sort.
        const QList<QVObjectPtr> original = items;

        // The fixed seed repeats the same answers on each run, so a failure can be reproduced.
        QRandomGenerator random(20240515);
        Answer answer;
        if (answers == QLatin1String("always after"))
            answer = [](const QVObjectPtr &, const QVObjectPtr &) { return 1; };
        else if (answers == QLatin1String("always before"))
            answer = [](const QVObjectPtr &, const QVObjectPtr &) { return -1; };
        else if (answers == QLatin1String("random"))
            answer = [&random](const QVObjectPtr &, const QVObjectPtr &) { return int(random.bounded(3)) - 1; };
        else   // rock, paper, scissors by position modulo 3; equal keys answer "before" both ways
            answer = [](const QVObjectPtr &a, const QVObjectPtr &b) {
                // Position 1 goes after 0, 2 after 1, and 0 after 2, which closes the circle. The
                // remainder keeps the sign of the difference in C++: 0 against 2 gives -2, not 1,
                // so both values are tested. A null counts as position 0.
                const qint64 difference = ((a ? a->position() : 0) - (b ? b->position() : 0)) % 3;
                return difference == 1 || difference == -2 ? 1 : -1;
            };

        QVSortDescriptor::sort(items, ScriptedRule(answer));

        QCOMPARE(items.size(), original.size());
        // Only the contents are compared, since no order is right for answers that contradict each
        // other.
        QCOMPARE(sortedPointers(items), sortedPointers(original));
    }

    // A consistent rule with many ties: sorted by key, equal keys in their first order. Also the
    // form for a list of tasks.
    void stableForEqualItems()
    {
        // The position runs through 0, 2, 4, 1, 3 again and again, giving ten tasks for each of
        // five keys. The creation day i + 1 records the place in the input.
        QList<TaskPtr> tasks;
        for (int i = 0; i < 50; ++i)
            tasks << task({.position = (i * 7) % 5, .created = i + 1});
        const ScriptedRule byPosition([](const QVObjectPtr &a, const QVObjectPtr &b) {
            return a->position() < b->position() ? -1 : (a->position() > b->position() ? 1 : 0);
        });

        QVSortDescriptor::sort(tasks, byPosition);

        QCOMPARE(tasks.size(), 50);
        // Looking at neighbours is enough: positions that never fall prove the order, and creation
        // days that rise within one position prove that ties kept their input order.
        for (qsizetype i = 1; i < tasks.size(); ++i) {
            const TaskPtr &before = tasks.at(i - 1);
            const TaskPtr &after = tasks.at(i);
            QVERIFY(before->position() <= after->position());
            if (before->position() == after->position())
                QVERIFY(before->created().timeIntervalSince1970() < after->created().timeIntervalSince1970());
        }
    }

    // A real rule over a list of mixed kinds: the tasks lead in the rule's order, the other
    // objects (answering "after" both ways among themselves) all follow, each kept once.
    void mixedKindsUnderTaskRule()
    {
        const TaskPtr second = task({.position = 2});
        const TaskPtr first = task({.position = 1});
        const TaskPtr third = task({.position = 3});
        const QList<QVObjectPtr> others{project({}), QVObjectPtr(), std::make_shared<Goal>(), project({})};
        // The tasks stand in the order 2, 1, 3 with other objects between them, so they have to be
        // moved past objects that have no order among themselves.
        QList<QVObjectPtr> items{others[0], second, others[1], others[2], first, others[3], third};
        const QList<QVObjectPtr> original = items;

        QVSortDescriptor::sort(items, QVNextSortDescriptor::sortDescriptor());

        QCOMPARE(sortedPointers(items), sortedPointers(original));
        QCOMPARE(items.mid(0, 3), (QList<QVObjectPtr>{first, second, third}));
        // The tail is compared without regard to order, because the rule's answers for two such
        // objects do not settle which comes first.
        QCOMPARE(sortedPointers(items.mid(3)), sortedPointers(others));
    }

    // One comparison per row, in both orders.
    void rules_data()
    {
        // The name in the first column is resolved by ruleNamed(). The remaining columns hold the
        // pair and its answer for each argument order.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QVObjectPtr>("first");
        QTest::addColumn<QVObjectPtr>("second");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("reversed");

        // Next: position, then created, oldest first.
        QTest::newRow("next: lower position first")
            << "next" << QVObjectPtr(task({.position = -5, .created = 9})) << QVObjectPtr(task({.position = 4, .created = 1})) << -1 << 1;
        QTest::newRow("next: same position, older first")
            << "next" << QVObjectPtr(task({.created = 1})) << QVObjectPtr(task({.created = 2})) << -1 << 1;
        QTest::newRow("next: same position and creation are equal")
            << "next" << QVObjectPtr(task({.created = 3})) << QVObjectPtr(task({.created = 3})) << 0 << 0;
        // The undated task is not sent last, as it would be for a missing start in the scheduled
        // rule. The pair simply gets 1 from either side.
        QTest::newRow("next: a missing creation date answers after both ways")
            << "next" << QVObjectPtr(task({})) << QVObjectPtr(task({.created = 3})) << 1 << 1;
        QTest::newRow("next: a task before a project")
            << "next" << QVObjectPtr(task({.position = 9})) << QVObjectPtr(project({.position = 1})) << -1 << 1;
        // Positions 1 and 2 are never looked at, because this rule orders only tasks by their
        // fields.
        QTest::newRow("next: two projects answer after both ways")
            << "next" << QVObjectPtr(project({.position = 1})) << QVObjectPtr(project({.position = 2})) << 1 << 1;
        // Null is treated like an object of another kind: it goes after the task, so the rule has
        // to accept it on either side.
        QTest::newRow("next: a task before nothing")
            << "next" << QVObjectPtr(task({})) << QVObjectPtr() << -1 << 1;

        // Scheduled: start, priority, due, update; any kind.
        QTest::newRow("scheduled: earlier start first")
            << "scheduled" << QVObjectPtr(task({.priority = 0, .start = 1})) << QVObjectPtr(task({.priority = 3, .start = 2})) << -1 << 1;
        QTest::newRow("scheduled: no start goes last")
            << "scheduled" << QVObjectPtr(task({.start = 400})) << QVObjectPtr(task({.priority = 3})) << -1 << 1;
        QTest::newRow("scheduled: same start, higher priority first")
            << "scheduled" << QVObjectPtr(task({.priority = 3, .start = 1, .due = 9})) << QVObjectPtr(task({.priority = 1, .start = 1, .due = 2})) << -1 << 1;
        // Starts are equal, so priority 1 against none decides, and the project's earlier due
        // date, day 2 against 9, is not reached.
        QTest::newRow("scheduled: a project counts as no priority")
            << "scheduled" << QVObjectPtr(task({.priority = 1, .start = 1, .due = 9})) << QVObjectPtr(project({.start = 1, .due = 2})) << -1 << 1;
        // The task with a due date wins although its update is later, day 9 against 1, so due is
        // compared before update.
        QTest::newRow("scheduled: then earlier due, none last")
            << "scheduled" << QVObjectPtr(task({.start = 1, .due = 5, .updated = 9})) << QVObjectPtr(task({.start = 1, .updated = 1})) << -1 << 1;
        QTest::newRow("scheduled: then earlier update")
            << "scheduled" << QVObjectPtr(task({.start = 1, .due = 5, .updated = 1})) << QVObjectPtr(task({.start = 1, .due = 5, .updated = 2})) << -1 << 1;
        // With no dates and no priority each step ties and the result is 0, where the next rule
        // answers 1 for two objects that are not tasks.
        QTest::newRow("scheduled: no kind guard, two contexts are equal")
            << "scheduled" << QVObjectPtr(std::make_shared<Context>()) << QVObjectPtr(std::make_shared<Context>()) << 0 << 0;
        // The start is compared first for any kind, so neither being a task nor having priority 3
        // helps the undated one.
        QTest::newRow("scheduled: a dated project before an undated task")
            << "scheduled" << QVObjectPtr(project({.start = 3})) << QVObjectPtr(task({.priority = 3})) << -1 << 1;

        // Someday: priority, due, update; the start does not count.
        QTest::newRow("someday: higher priority first, whatever the start")
            << "someday" << QVObjectPtr(task({.priority = 2, .start = 9, .due = 9})) << QVObjectPtr(task({.priority = 1, .start = 1, .due = 1})) << -1 << 1;
        QTest::newRow("someday: then earlier due, none last")
            << "someday" << QVObjectPtr(task({.due = 30, .updated = 5})) << QVObjectPtr(task({.updated = 1})) << -1 << 1;
        // If the start counted, day 1 against day 9 would put the second task first. Priority and
        // due tie, so having an update date decides.
        QTest::newRow("someday: then earlier update, none last")
            << "someday" << QVObjectPtr(task({.start = 9, .updated = 1})) << QVObjectPtr(task({.start = 1})) << -1 << 1;
        QTest::newRow("someday: equal")
            << "someday" << QVObjectPtr(task({.priority = 1, .due = 2, .updated = 3})) << QVObjectPtr(task({.priority = 1, .due = 2, .updated = 3})) << 0 << 0;
        // All compared fields are unset on both sides, so the answer comes from the kind alone.
        QTest::newRow("someday: a project after a task")
            << "someday" << QVObjectPtr(project({})) << QVObjectPtr(task({})) << 1 << -1;

        // Waiting: priority, due, sent, update.
        QTest::newRow("waiting: higher priority first")
            << "waiting" << QVObjectPtr(task({.priority = 3, .due = 9})) << QVObjectPtr(task({.priority = 0, .due = 1})) << -1 << 1;
        QTest::newRow("waiting: then earlier due")
            << "waiting" << QVObjectPtr(task({.due = 1, .sent = 9})) << QVObjectPtr(task({.due = 2, .sent = 1})) << -1 << 1;
        // The due dates tie at day 2, then a sent date beats none, although the updates, day 9
        // against 1, point the other way.
        QTest::newRow("waiting: then earlier sent, none last")
            << "waiting" << QVObjectPtr(task({.due = 2, .sent = 8, .updated = 9})) << QVObjectPtr(task({.due = 2, .updated = 1})) << -1 << 1;
        QTest::newRow("waiting: then earlier update")
            << "waiting" << QVObjectPtr(task({.sent = 2, .updated = 3})) << QVObjectPtr(task({.sent = 2, .updated = 4})) << -1 << 1;
        QTest::newRow("waiting: two goals answer after both ways")
            << "waiting" << QVObjectPtr(std::make_shared<Goal>()) << QVObjectPtr(std::make_shared<Goal>()) << 1 << 1;
    }

    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QVObjectPtr, first);
        QFETCH(QVObjectPtr, second);
        QFETCH(int, expected);
        QFETCH(int, reversed);
        // Both calls use the same two objects. The reversed answer has its own column because it
        // is not always the first with its sign changed, as the rows with 1 both ways show.
        QCOMPARE(ruleNamed(rule).compareObject(first, second), expected);
        QCOMPARE(ruleNamed(rule).compareObject(second, first), reversed);
    }
};

QUORVA_TEST_MAIN(TestQVSortDescriptor)
#include "tst_QVSortDescriptor.moc"
