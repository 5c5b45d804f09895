// The plan lists' upkeep against a table that records what it is asked: which rows and sections
// come and go when one task changes, in Today (one section) and in Next (a section per project,
// folded or showing only its first task), and what the step is told to follow up.
#include "QuorvaTest.h"

#include "QVDailyPlanUpkeep.h"
#include "QVListItemSource.h"
#include "QVTableData.h"
#include "Task.h"

namespace {

// Feeds the list under test from memory. Only itemsInBox gives tasks, looked up by box type with
// the date ignored; the other queries answer empty or null, so the loaded rows come from what a
// test puts in boxes.
class Source : public QVListItemSource
{
public:
    QHash<int, QList<QVObjectPtr>> boxes;
    QList<QVObjectPtr> itemsInBox(QVBoxType type, const QVDate &) const override { return boxes.value(type); }
    QList<QVObjectPtr> itemsInFilter(const Filter &) const override { return {}; }
    QList<QVObjectPtr> itemsInProject(const Project &) const override { return {}; }
    QList<QVObjectPtr> tasksOfProject(const Project &) const override { return {}; }
    QList<QVObjectPtr> itemsInContext(const Context &) const override { return {}; }
    QList<QVObjectPtr> itemsInGoal(const Goal &) const override { return {}; }
    QList<QVObjectPtr> allProjects() const override { return {}; }
    QList<QVObjectPtr> allContexts() const override { return {}; }
    QList<QVObjectPtr> allGoals() const override { return {}; }
    QList<QVObjectPtr> tasksForStatusItem() const override { return {}; }
    QList<QVObjectPtr> itemsBySearchKey(const QString &) const override { return {}; }
    ProjectPtr projectById(const QString &) const override { return nullptr; }
    ContextPtr contextById(const QString &) const override { return nullptr; }
    GoalPtr goalById(const QString &) const override { return nullptr; }
    TaskPtr taskById(const QString &, const QString &) const override { return nullptr; }
};

// Stands in for the visible table and writes each request down as text, in the order received. It
// keeps no rows and checks no index, so a wrong path shows up only when calls is compared with the
// expected list.
class RecordingTable : public QVPlanListTable
{
public:
    QStringList calls;
    // Section first, then row, both counted from 0: the second row of the first section reads
    // "0.1". The expected strings in both data tables use this form.
    static QString at(const QVIndexPath &path) { return QStringLiteral("%1.%2").arg(path.section()).arg(path.row()); }
    void reloadData() override { calls << QStringLiteral("reload"); }
    void insertSection(qint64 section) override { calls << QStringLiteral("insert section %1").arg(section); }
    void deleteSection(qint64 section) override { calls << QStringLiteral("delete section %1").arg(section); }
    void insertRow(const QVIndexPath &path) override { calls << QStringLiteral("insert row ") + at(path); }
    void deleteRow(const QVIndexPath &path) override { calls << QStringLiteral("delete row ") + at(path); }
    void reloadRow(const QVIndexPath &path) override { calls << QStringLiteral("reload row ") + at(path); }
};

// Counts the tasks made in the whole run and is not reset between cases. Only the order of the
// resulting dates and positions matters to a case, not their values.
int g_created = 0;

// "t1" a Today task; "Alpha/a1" a Next task of project Alpha; "/n1" a Next task of none. Later
// tasks are younger and, in Next, further down their group.
TaskPtr makeTask(const QString &spec)
{
    auto task = std::make_shared<Task>();
    // The first slash decides the kind of task. Without one the whole spec is the title; with one,
    // the part before it is the project and may be empty, so "/n1" gives the title n1 and no
    // project.
    const qsizetype slash = spec.indexOf(QLatin1Char('/'));
    const QString title = slash < 0 ? spec : spec.mid(slash + 1);
    // The id comes from the title alone, so two tasks made from specs with the same title share an
    // id, whatever their project.
    task->setUuid(QStringLiteral("T-") + title);
    task->setTitle(title);
    // Raised before use, so the first task gets position 1024 and the next 2048, with creation
    // dates one second apart. No made task has position 0, which leaves that value free for the
    // "first" change.
    ++g_created;
    task->setCreated(QVDate::fromTimeIntervalSince1970(1700000000.0 + g_created));
    task->setPosition(g_created * 1024);
    task->setAllday(true);
    if (slash < 0) {
        task->setAttribute(QVTaskAttributePlan);
        task->setStartAt(QVDate::today());
    } else {
        task->setAttribute(QVTaskAttributeNext);
        const QString project = spec.left(slash);
        if (!project.isEmpty()) {
            task->setProjectId(QStringLiteral("P-") + project);
            task->setProjectTitle(project);
            task->setIsProjectActive(true);
        }
    }
    return task;
}

// Turns the reported change into one comparable string, such as "moved 0.2 to 0.0". Each kind
// reads only the path it needs, and a path that is not set prints as "-" instead of being
// dereferenced.
QString changeText(const QVPlanListChange &change)
{
    const auto at = [](const std::optional<QVIndexPath> &path) { return path ? RecordingTable::at(*path) : QStringLiteral("-"); };
    switch (change.kind) {
    case QVPlanListChange::Kind::Added:
        return QStringLiteral("added ") + at(change.to);
    case QVPlanListChange::Kind::Moved:
        return QStringLiteral("moved %1 to %2").arg(at(change.from), at(change.to));
    case QVPlanListChange::Kind::Removed:
        return QStringLiteral("removed ") + at(change.from);
    case QVPlanListChange::Kind::None:
        break;
    }
    return QStringLiteral("none");
}

// The rows of a list as "group: titles", groups in section order.
QStringList layout(const QVTableData &data)
{
    // Reads the list's data, not the table, so rows hidden by a folded group or by the only-first
    // setting are included. That lets a case show that a task was stored although no table call
    // was made.
    QStringList lines;
    for (qsizetype section = 0; section < data.numberOfGroups(); ++section) {
        QStringList titles;
        for (qsizetype row = 0; row < data.numberOfItemInGroup(section); ++row)
            titles << std::static_pointer_cast<Task>(data.itemAtIndexPath(QVIndexPath(section, row)))->title();
        // An ungrouped list, as Today is here, gives bare titles such as "t1 t3"; a grouped one
        // puts the group's key in front, as in "Beta: b1".
        lines << (data.isGrouped() ? *data.groupKeyAtIndex(section) + QStringLiteral(": ") : QString()) + titles.join(' ');
    }
    return lines;
}

} // namespace

// Both tests load a list from Source, apply one upkeep step with a RecordingTable, and compare
// three things: the calls made, the change reported and the list's data afterwards.
class TestQVDailyPlanUpkeep : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One change against a list: the table calls, the follow-up and where the task shows.
    void oneChange_data()
    {
        QTest::addColumn<QStringList>("tasks");      // the list's tasks at load
        QTest::addColumn<QString>("change");         // what happens to the task named first
        QTest::addColumn<QString>("target");         // the task changed (a new one when not loaded)
        QTest::addColumn<QStringList>("folded");     // Next groups folded
        QTest::addColumn<QStringList>("onlyOne");    // Next groups showing only their first task
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("followUp");
        QTest::addColumn<QString>("placed");
        QTest::addColumn<QStringList>("after");

        // Specs without a slash make Today tasks and those with one make Next tasks. The order
        // written here is also the order of rising position, so a1, a2 and a3 load as rows 0, 1
        // and 2 of Alpha.
        const QStringList today{"t1", "t2", "t3"};
        const QStringList next{"Alpha/a1", "Alpha/a2", "Alpha/a3", "Beta/b1"};
        const QStringList none;

        // Today.
        QTest::newRow("Today task moved to tomorrow leaves, rows below move up")
            << today << "tomorrow" << "t2" << none << none << QStringList{"delete row 0.1"} << "removed 0.1" << "-"
            << QStringList{"t1 t3"};
        // Once t1 is gone the section would be empty, so one section delete is expected in place
        // of a row delete. The follow-up still names the row the task had, 0.0.
        QTest::newRow("Today's last task leaves with its section")
            << QStringList{"t1"} << "complete" << "t1" << none << none << QStringList{"delete section 0"}
            << "removed 0.0" << "-" << QStringList{};
        QTest::newRow("Today task becomes a next task and leaves Today")
            << today << "next" << "t3" << none << none << QStringList{"delete row 0.2"} << "removed 0.2" << "-"
            << QStringList{"t1 t2"};
        QTest::newRow("estimate typed: same place, row reloaded")
            << today << "estimate" << "t2" << none << none << QStringList{"reload row 0.1"} << "moved 0.1 to 0.1"
            << "0.1" << QStringList{"t1 t2 t3"};
        // A move is a delete followed by an insert, and the calls are compared in that order. t3
        // leaves row 2 and goes in at row 0, ahead of t1 and t2.
        QTest::newRow("raised priority: to the top")
            << today << "priority" << "t3" << none << none << QStringList{"delete row 0.2", "insert row 0.0"}
            << "moved 0.2 to 0.0" << "0.0" << QStringList{"t3 t1 t2"};
        // With no section to insert into, a full reload is expected here, not a section or row
        // insert. The follow-up is the same as for any added task.
        QTest::newRow("quick input into an empty Today reloads the table")
            << QStringList{} << "new" << "t9" << none << none << QStringList{"reload"} << "added 0.0" << "0.0"
            << QStringList{"t9"};
        QTest::newRow("a new task among others: one row in")
            << today << "new" << "t9" << none << none << QStringList{"insert row 0.3"} << "added 0.3" << "0.3"
            << QStringList{"t1 t2 t3 t9"};
        QTest::newRow("a task the list never held and does not take: nothing")
            << today << "next" << "t9" << none << none << QStringList{} << "none" << "-" << QStringList{"t1 t2 t3"};

        // Next.
        QTest::newRow("Next task into its project's open group")
            << next << "new" << "Beta/b2" << none << none << QStringList{"insert row 1.1"} << "added 1.1" << "1.1"
            << QStringList{"Alpha: a1 a2 a3", "Beta: b1 b2"};
        // Gamma has no section yet, so the section insert alone brings in g1 and no row insert
        // follows. It lands at index 0, which pushes Alpha to 1 and Beta to 2.
        QTest::newRow("Next task opening a new group")
            << next << "new" << "Gamma/g1" << none << none << QStringList{"insert section 0"} << "added 0.0" << "0.0"
            << QStringList{"Gamma: g1", "Alpha: a1 a2 a3", "Beta: b1"};
        // The follow-up and the placement differ on purpose: the data gained a9 at 0.3, so the
        // change is "added", but the folded group shows no row, so there is no place to report.
        QTest::newRow("Next task entering a folded group: not shown, stays folded")
            << next << "new" << "Alpha/a9" << QStringList{"Alpha"} << none << QStringList{} << "added 0.3" << "-"
            << QStringList{"Alpha: a1 a2 a3 a9", "Beta: b1"};
        // The group shows one row before and after, so its count does not change and an insert
        // would be one row too many. Reloading row 0.0 swaps a1 for a0.
        QTest::newRow("only its first shown, placed at row 0: that row reloads")
            << next << "first" << "Alpha/a0" << none << QStringList{"Alpha"} << QStringList{"reload row 0.0"}
            << "added 0.0" << "0.0" << QStringList{"Alpha: a0 a1 a2 a3", "Beta: b1"};
        // Unlike the folded group above, a task stored behind the visible first row is reported as
        // "none", although the data does hold a9 at the end of Alpha.
        QTest::newRow("only its first shown, placed further down: not shown")
            << next << "new" << "Alpha/a9" << none << QStringList{"Alpha"} << QStringList{} << "none" << "-"
            << QStringList{"Alpha: a1 a2 a3 a9", "Beta: b1"};
        // a2 keeps its position, which is lower than that of b1 because it was made earlier, so it
        // enters Beta at row 0.
        QTest::newRow("moved to another project's group")
            << next << "project Beta" << "Alpha/a2" << none << none << QStringList{"delete row 0.1", "insert row 1.0"}
            << "moved 0.1 to 1.0" << "1.0" << QStringList{"Alpha: a1 a3", "Beta: a2 b1"};
        // Beta empties, so its whole section is deleted before the row goes into Alpha. b1 was
        // made last and has the highest position, hence row 3 after a1, a2 and a3.
        QTest::newRow("a group's only task moves out: its section goes")
            << next << "project Alpha" << "Beta/b1" << none << none << QStringList{"delete section 1", "insert row 0.3"}
            << "moved 1.0 to 0.3" << "0.3" << QStringList{"Alpha: a1 a2 a3 b1"};
        QTest::newRow("changed in a folded group: the table is not touched")
            << next << "estimate" << "Alpha/a2" << QStringList{"Alpha"} << none << QStringList{}
            << "moved 0.1 to 0.1" << "-" << QStringList{"Alpha: a1 a2 a3", "Beta: b1"};
        QTest::newRow("leaves a folded group")
            << next << "complete" << "Alpha/a2" << QStringList{"Alpha"} << none << QStringList{} << "removed 0.1" << "-"
            << QStringList{"Alpha: a1 a3", "Beta: b1"};
        QTest::newRow("Next task planned for today leaves Next")
            << next << "today" << "Alpha/a3" << none << none << QStringList{"delete row 0.2"} << "removed 0.2" << "-"
            << QStringList{"Alpha: a1 a2", "Beta: b1"};
        // Row 0.0 stays in the table and changes its content from a1 to a2, so a reload is
        // expected where an open group would lose a row.
        QTest::newRow("first of a group showing only its first leaves: the next one shows")
            << next << "complete" << "Alpha/a1" << none << QStringList{"Alpha"} << QStringList{"reload row 0.0"}
            << "removed 0.0" << "-" << QStringList{"Alpha: a2 a3", "Beta: b1"};
        // Its row was never in the table: there is nothing to delete or reload.
        QTest::newRow("a hidden task of a group showing only its first leaves")
            << next << "complete" << "Alpha/a2" << none << QStringList{"Alpha"} << QStringList{} << "removed 0.1" << "-"
            << QStringList{"Alpha: a1 a3", "Beta: b1"};
        // Only half of a move reaches the table: a3 was never visible in Alpha, so nothing is
        // deleted there, while open Beta gains a row. The follow-up still gives both ends, 0.2 and
        // 1.0, since it speaks of the data.
        QTest::newRow("a hidden task of a group showing only its first moves to another group")
            << next << "project Beta" << "Alpha/a3" << none << QStringList{"Alpha"} << QStringList{"insert row 1.0"}
            << "moved 0.2 to 1.0" << "1.0" << QStringList{"Alpha: a1 a2", "Beta: a3 b1"};
    }
    void oneChange()
    {
        QFETCH(QStringList, tasks);
        QFETCH(QString, change);
        QFETCH(QString, target);
        QFETCH(QStringList, folded);
        QFETCH(QStringList, onlyOne);
        QFETCH(QStringList, calls);
        QFETCH(QString, followUp);
        QFETCH(QString, placed);
        QFETCH(QStringList, after);

        // The target's form picks the list for the whole case, so the loaded specs and the target
        // must be of the same kind. An empty task list, as in the quick input case, gives no other
        // hint.
        const bool isToday = !target.contains(QLatin1Char('/'));
        Source source;
        QHash<QString, TaskPtr> byName;
        for (const QString &spec : std::as_const(tasks)) {
            const TaskPtr task = makeTask(spec);
            byName.insert(spec, task);
            source.boxes[isToday ? QVBoxTypeToday : QVBoxTypeNext].append(task);
        }
        QVTableData data(source);
        if (isToday)
            data.loadTodayTasksForPlan();
        else
            data.loadNextTasksForPlan();
        // Folding and the only-first setting are applied after the load. The section info is used
        // without a null check, so a name in folded must be a group that the loaded tasks
        // produced.
        for (const QString &group : std::as_const(folded))
            data.sectionInfoForGroup(group)->setOpen(false);
        for (const QString &group : std::as_const(onlyOne))
            data.setOnlyOneFlag(true, group);

        // The list holds its own copy; the change arrives as a task of its own, as from the store.
        TaskPtr task = byName.contains(target) ? std::make_shared<Task>(*byName.value(target)) : makeTask(target);
        // The change "new" matches no branch, so the task goes in just as makeTask built it. With
        // "first", position 0 sorts it ahead of the others in its group, though it was created
        // last.
        if (change == QLatin1String("first"))
            task->setPosition(0);
        else if (change == QLatin1String("tomorrow"))
            task->setStartAt(QVDate::daySinceToday(1));
        else if (change == QLatin1String("complete"))
            task->setCompleted(QVDate::now());
        else if (change == QLatin1String("next")) {
            // The start date is cleared along with the attribute, so the task keeps no trace of
            // today when it is offered to the Today list.
            task->setAttribute(QVTaskAttributeNext);
            task->setStartAt(QVDate());
        } else if (change == QLatin1String("today")) {
            task->setAttribute(QVTaskAttributePlan);
            task->setStartAt(QVDate::today());
        } else if (change == QLatin1String("estimate"))
            task->setEstimatedTime(45);
        else if (change == QLatin1String("priority"))
            task->setPriority(3);
        else if (change.startsWith(QLatin1String("project "))) {
            // Skips the 8 characters of "project " so that "project Beta" gives "Beta". The id is
            // built the same way as in makeTask, which makes the task join the existing group
            // instead of opening a second one with that title.
            const QString project = change.mid(8);
            task->setProjectId(QStringLiteral("P-") + project);
            task->setProjectTitle(project);
        }

        RecordingTable table;
        const QVPlanListChange result = QVDailyPlanUpkeep::replaceTask(task, data, table);
        // Compares the exact sequence, so an extra, missing or reordered call fails. An empty
        // expected list proves that the table was left alone.
        QCOMPARE(table.calls, calls);
        QCOMPARE(changeText(result), followUp);
        QCOMPARE(result.placed ? RecordingTable::at(*result.placed) : QStringLiteral("-"), placed);
        QCOMPARE(layout(data), after);
        // The list holds the changed task, never its older copy beside it.
        QCOMPARE(data.countOfFilteredItems(), data.countOfItems());
        // An item passes if it is the very object handed in, or is not equal to it. An older copy
        // left beside the new one would be equal but a different object; after a removal, no equal
        // item may remain at all.
        for (const QVObjectPtr &item : data.filteredItems())
            QVERIFY(item.get() == task.get() || !task->isEqual(item.get()));
        // Folded groups stay folded.
        for (const QString &group : std::as_const(folded))
            QVERIFY(!data.isGroupOpen(group));
    }

    // Taking a task out of a list directly: only what the table shows changes.
    void removeTask_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("onlyOne");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("followUp");
        QTest::newRow("open group") << "Alpha/a2" << QStringList{} << QStringList{"delete row 0.1"} << "removed 0.1";
        QTest::newRow("group's only task") << "Beta/b1" << QStringList{} << QStringList{"delete section 1"} << "removed 1.0";
        QTest::newRow("first of one-shown") << "Alpha/a1" << QStringList{"Alpha"} << QStringList{"reload row 0.0"}
                                            << "removed 0.0";
        QTest::newRow("hidden behind the first") << "Alpha/a3" << QStringList{"Alpha"} << QStringList{} << "removed 0.2";
        QTest::newRow("not in the list") << "Gamma/g1" << QStringList{} << QStringList{} << "none";
    }
    void removeTask()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, onlyOne);
        QFETCH(QStringList, calls);
        QFETCH(QString, followUp);
        // The fixed load puts a1, a2 and a3 in section 0 and b1 alone in section 1. Beta is
        // therefore the case where removing a row empties its section.
        Source source;
        QHash<QString, TaskPtr> byName;
        for (const QString spec : {"Alpha/a1", "Alpha/a2", "Alpha/a3", "Beta/b1"}) {
            byName.insert(spec, makeTask(spec));
            source.boxes[QVBoxTypeNext].append(byName.value(spec));
        }
        QVTableData data(source);
        data.loadNextTasksForPlan();
        for (const QString &group : std::as_const(onlyOne))
            data.setOnlyOneFlag(true, group);
        // The fallback is built even when the target was loaded, which only moves the counter on.
        // For "Gamma/g1" it is the task used, one the list has never held.
        const TaskPtr task = byName.value(target, makeTask(target));
        RecordingTable table;
        // The removal runs inside this comparison, so the recorded calls can be checked only after
        // it.
        QCOMPARE(changeText(QVDailyPlanUpkeep::removeTask(task, data, table)), followUp);
        QCOMPARE(table.calls, calls);
        // Holds for the task that was never in the list as well: either way, the data must not
        // give a path for it afterwards.
        QVERIFY(!data.indexPathOfItem(task));
    }
};

QUORVA_TEST_MAIN(TestQVDailyPlanUpkeep)
#include "tst_QVDailyPlanUpkeep.moc"
