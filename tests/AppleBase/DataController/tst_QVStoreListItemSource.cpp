/*
 * Checks which items each kind of owner lists (boxes, projects, contexts, goals and searches) and
 * how QVTableData stores a changed grouping and rebuilds its list. Each test gets a fresh database
 * from init(), fills it through the small save helpers, then asks the shared item source or a
 * model and compares uuids. Times are whole-day steps from one fixed moment, so the expected order
 * follows from the day numbers in the test. The fixed clock and the loaded boxes live outside the
 * database, which is why cleanup() has to undo them separately.
 */
#include "../Biz/RuleTestFixture.h"

#include "QVBizBox.h"
#include "QVBizFilter.h"
#include "QVGlobalData.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVStoreListItemSource.h"
#include "QVTableData.h"

using namespace RuleTest;

namespace {

// Steps are exactly 86400 seconds, independent of the real clock: day(3) is 1715760000 + 259200 =
// 1716019200. A larger number is a later moment.
QVDate day(int n)
{
    return QVDate::fromTimeIntervalSince1970(1715760000.0 + n * 86400.0);
}

// Filled with designated initializers, so a test names just the fields it cares about, in the
// order declared here. The three int fields are day numbers for day(), and 0 leaves that date
// unset, so day(0) itself cannot be asked for.
struct Row
{
    QString uuid;
    QString project = {};
    QString context = {};
    QString goal = {};
    int completed = 0;
    int trashed = 0;
    int archived = 0;
    QString title = QStringLiteral("task");
};

// Saves through the database layer directly, not through the business classes. A failing QVERIFY
// returns from this helper alone; the calling test carries on.
void saveTask(const Row &row)
{
    auto task = std::make_shared<Task>();
    task->setUuid(row.uuid);
    task->setTitle(row.title);
    task->setStoredAttribute(QVTaskAttributeNext);
    task->setCreated(day(1));
    if (!row.project.isEmpty())
        task->setProjectId(row.project);
    task->setContextId(row.context);
    task->setGoalId(row.goal);
    if (row.completed)
        task->setCompleted(day(row.completed));
    if (row.trashed)
        task->setTrashed(day(row.trashed));
    if (row.archived)
        task->setArchived(day(row.archived));
    QVERIFY(QVDatabase::current()->dbTask().save(task, true));
}

// Returns null when the save fails, because QVERIFY needs a void function; callers verify the
// pointer instead. The uuid doubles as the title. Calling it again with the same uuid builds a new
// object and stores it over the former row, which rebuildReadsTheOwnerAgain() uses to trash a
// project.
ProjectPtr saveProject(const QString &uuid, bool active, const QString &goal = QString(), int trashed = 0)
{
    auto project = std::make_shared<Project>();
    project->setUuid(uuid);
    project->setTitle(uuid);
    project->setStatus(active ? QVProjectStatusActive : QVProjectStatusInactive);
    project->setGoalId(goal);
    project->setCreated(day(1));
    if (trashed)
        project->setTrashed(day(trashed));
    return QVDatabase::current()->dbProject().save(project, true) ? project : nullptr;
}

// Keeps the order of the source, for tests where the order is part of the result.
QStringList inOrder(const QList<QVObjectPtr> &items)
{
    QStringList uuids;
    for (const QVObjectPtr &item : items)
        uuids << item->uuid();
    return uuids;
}

// Sorted, so it checks membership and not order. Expected lists must be written in QString order,
// where capitals come before small letters: "GP" before "direct".
QStringList uuidsOf(const QList<QVObjectPtr> &items)
{
    QStringList uuids;
    for (const QVObjectPtr &item : items)
        uuids << item->uuid();
    std::sort(uuids.begin(), uuids.end());
    return uuids;
}

const QVStoreListItemSource &source()
{
    return QVStoreListItemSource::shared();
}

} // namespace

class TestQVStoreListItemSource : public QObject
{
    Q_OBJECT

    enum Owner { OwnerBox, OwnerFilter, OwnerProject, OwnerContext, OwnerProjects };
    // Database file of the running test, set by init(); the operation log is cleared, blocked and
    // queried through this path.
    QString m_path;

    // Reads the grouping from the object in memory, whichever owner type it is. Another type gives
    // an empty string, which matches neither expected grouping and so fails the comparison.
    static QString groupByOf(const QVObjectPtr &record)
    {
        if (const auto box = std::dynamic_pointer_cast<Box>(record))
            return box->groupBy();
        if (const auto filter = std::dynamic_pointer_cast<Filter>(record))
            return filter->groupBy();
        if (const auto project = std::dynamic_pointer_cast<Project>(record))
            return project->groupBy();
        if (const auto context = std::dynamic_pointer_cast<Context>(record))
            return context->groupBy();
        return {};
    }

private Q_SLOTS:
    void init()
    {
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }
    // Both settings would otherwise outlast the test that made them: the clock fixed by the box
    // lists, and the Projects box put into the global data by the "all projects" rows.
    void cleanup()
    {
        QVDate::setFixedNow({});
        QVGlobalData::sharedInstance().setLoadedBoxes(std::nullopt);
    }

    // A new grouping is written into the owner's record and stored with its operation; when the
    // store refuses, the record keeps its former grouping and nothing is answered as stored.
    void changedGroupingIsStored_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("refused");
        // Runs the five owners twice, giving ten rows such as "box" and "box, refused".
        for (const bool refused : {false, true}) {
            const char *suffix = refused ? ", refused" : "";
            QTest::addRow("box%s", suffix) << int(OwnerBox) << refused;
            QTest::addRow("filter%s", suffix) << int(OwnerFilter) << refused;
            QTest::addRow("project%s", suffix) << int(OwnerProject) << refused;
            QTest::addRow("context%s", suffix) << int(OwnerContext) << refused;
            QTest::addRow("all projects%s", suffix) << int(OwnerProjects) << refused;
        }
    }

    // The switch prepares one owner with the stored grouping "context", loads it into the model
    // and leaves two things behind: the record itself and a function that reads its grouping from
    // the database. The steps after the switch are the same for all owners.
    void changedGroupingIsStored()
    {
        QFETCH(int, owner);
        QFETCH(bool, refused);
        QVTableData model;
        QVObjectPtr record;
        // Looks the owner up again by uuid on each call, so it reports what the store holds, while
        // groupByOf() reports what the object in memory holds. The lambdas capture by value
        // because the owner variables end with their case block.
        std::function<QString()> storedGroupBy;
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        switch (owner) {
        case OwnerBox:
        // The list of all projects keeps its grouping in the Projects box, so both owners are
        // boxes and differ in type and in how the model gets them.
        case OwnerProjects: {
            auto box = std::make_shared<Box>();
            box->setType(owner == OwnerBox ? QVBoxTypeSomeday : QVBoxTypeProjects);
            box->setGroupBy(QStringLiteral("context"));
            QVERIFY(QVBizBox::sharedInstance().saveBox(box));
            if (owner == OwnerBox) {
                model.loadTasksInBox(box, QVDate());
            } else {
                // loadProjects() takes no box, so this one is placed among the loaded boxes first;
                // the model must answer with this same object later.
                QVGlobalData::sharedInstance().setLoadedBoxes(QList<QVGlobalData::LoadedBox>{{QVBoxTypeProjects, false, box}});
                model.loadProjects();
            }
            record = box;
            storedGroupBy = [db, box] { return db->dbBox().findById(box->uuid())->groupBy(); };
            break;
        }
        case OwnerFilter: {
            auto filter = std::make_shared<Filter>();
            filter->setTitle(QStringLiteral("Mine"));
            filter->setCondition(std::make_shared<FilterCondition>());
            filter->setGroupBy(QStringLiteral("context"));
            QVERIFY(QVBizFilter::sharedInstance().saveFilter(filter));
            model.loadItemsInFilter(filter);
            record = filter;
            storedGroupBy = [db, filter] { return db->dbFilter().findById(filter->uuid())->groupBy(); };
            break;
        }
        case OwnerProject: {
            const ProjectPtr project = storedProject(QStringLiteral("House"));
            QVERIFY(project);
            project->setGroupBy(QStringLiteral("context"));
            QVERIFY(QVBizProject::sharedInstance().saveProject(project));
            model.loadTasksInProject(project);
            record = project;
            storedGroupBy = [db, project] { return db->dbProject().findById(project->uuid())->groupBy(); };
            break;
        }
        case OwnerContext: {
            const ContextPtr context = storedContext(QStringLiteral("Office"));
            QVERIFY(context);
            context->setGroupBy(QStringLiteral("context"));
            QVERIFY(QVBizContext::sharedInstance().saveContext(context));
            model.loadItemsInContext(context);
            record = context;
            storedGroupBy = [db, context] { return db->dbContext().findById(context->uuid())->groupBy(); };
            break;
        }
        default:
            QFAIL("no such owner");
        }
        // Confirms the starting value in the store; without it, the refused rows could not tell
        // "kept" from "was never written".
        QCOMPARE(storedGroupBy(), QStringLiteral("context"));
        // The setup saves log operations too. They are removed so that the query at the end sees
        // just what the grouping change logged.
        clearOperations(m_path);
        if (refused)
            refuseOperations(m_path);

        // Takes the localized label the user picks, not the stored word: the label for priority
        // becomes QVGroupTypePriority in the model and "priority" in the record.
        const QVObjectPtr stored = model.changeGroupMethodTo(QVLocalizedString(lskey_priority));
        // Holds in the refused rows as well: the model shows the new grouping even though the
        // record goes back to "context".
        QCOMPARE(model.groupType(), qint64(QVGroupTypePriority));
        const QString expected = refused ? QStringLiteral("context") : QStringLiteral("priority");
        QCOMPARE(storedGroupBy(), expected);
        QCOMPARE(groupByOf(record), expected);
        // Compares pointers: on success the answer is the very object that was loaded, not a copy.
        QCOMPARE(stored, refused ? QVObjectPtr() : record);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zoptype, zitemid from ZOperationLogs")),
                 refused ? QStringList() : QStringList{"100|" + record->uuid()});
    }

    // The boxes that show more than tasks: Tomorrow and Scheduled with their inactive projects
    // after the tasks, Completed and Trash with projects and goals mixed, newest first; a task of
    // a listed project shows under its project.
    void boxesListTheirProjectsAndGoals_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tomorrow") << int(QVBoxTypeTomorrow) << QStringList{"t-tomorrow", "P-tomorrow"};
        QTest::newRow("scheduled") << int(QVBoxTypeScheduled) << QStringList{"t-later", "P-later"};
        QTest::newRow("completed") << int(QVBoxTypeCompleted) << QStringList{"P-done", "G-done", "t-done"};
        QTest::newRow("trash") << int(QVBoxTypeTrash) << QStringList{"t-trash", "G-trash", "P-trash"};
    }

    // All rows are saved whichever box is being tested, so each list must also leave out what
    // belongs to the other three.
    void boxesListTheirProjectsAndGoals()
    {
        QFETCH(int, box);
        QFETCH(QStringList, expected);
        // With the clock at day 10, items starting on day 11 are tomorrow's and those starting on
        // day 13 lie further ahead.
        QVDate::setFixedNow(day(10));
        // Saves twice: saveProject() has no start date, so the date is set on the returned object
        // and stored over the first version.
        auto inactive = [](const QString &uuid, int start) {
            const ProjectPtr project = saveProject(uuid, false);
            QVERIFY(project);
            project->setStartAt(day(start));
            QVERIFY(QVDatabase::current()->dbProject().save(project, true));
        };
        auto planned = [](const QString &uuid, int start, const QString &project = QString()) {
            auto task = std::make_shared<Task>();
            task->setUuid(uuid);
            task->setTitle(uuid);
            task->setCreated(day(1));
            task->setStoredAttribute(QVTaskAttributePlan);
            task->setStoredStartAt(day(start));
            task->setProjectId(project);
            QVERIFY(QVDatabase::current()->dbTask().save(task, true));
        };
        auto goal = [](const QString &uuid, int completed, int trashed) {
            auto goal = std::make_shared<Goal>();
            goal->setUuid(uuid);
            goal->setTitle(uuid);
            goal->setCreated(day(1));
            if (completed)
                goal->setCompleted(day(completed));
            if (trashed)
                goal->setTrashed(day(trashed));
            QVERIFY(QVDatabase::current()->dbGoal().save(goal, true));
        };
        inactive(QStringLiteral("P-tomorrow"), 11);
        planned(QStringLiteral("t-tomorrow"), 11);
        // Also starts tomorrow, yet is missing from the expected list because its project
        // P-tomorrow is listed there.
        planned(QStringLiteral("t-in-tomorrow-project"), 11, QStringLiteral("P-tomorrow"));
        inactive(QStringLiteral("P-later"), 13);
        planned(QStringLiteral("t-later"), 13);
        const ProjectPtr done = saveProject(QStringLiteral("P-done"), true);
        QVERIFY(done);
        // Completed on day 4, ahead of G-done on day 3 and t-done on day 2, which gives the
        // expected newest-first order.
        done->setCompleted(day(4));
        QVERIFY(QVDatabase::current()->dbProject().save(done, true));
        goal(QStringLiteral("G-done"), 3, 0);
        saveTask({.uuid = "t-done", .completed = 2});
        // Day 5 would put this task at the top of Completed if it were listed by itself.
        saveTask({.uuid = "t-done-in-project", .project = "P-done", .completed = 5});
        QVERIFY(saveProject(QStringLiteral("P-trash"), true, QString(), 3));
        goal(QStringLiteral("G-trash"), 0, 4);
        saveTask({.uuid = "t-trash", .trashed = 5});
        // The same check for a goal: day 6 is the newest in the Trash, but the task is left out
        // since G-trash is listed. The rest follow as t-trash on day 5, G-trash on day 4 and
        // P-trash on day 3.
        saveTask({.uuid = "t-trash-in-goal", .goal = "G-trash", .trashed = 6});

        QCOMPARE(inOrder(source().itemsInBox(QVBoxType(box), day(12))), expected);
    }

    // An open project's list holds its completed tasks and no trashed one; a trashed project's
    // list holds its trashed tasks and leaves out the completed ones; neither shows archived ones.
    void projectLists()
    {
        const ProjectPtr open = saveProject(QStringLiteral("P"), true);
        const ProjectPtr trashed = saveProject(QStringLiteral("Q"), true, QString(), 3);
        QVERIFY(open && trashed);
        saveTask({.uuid = "p-open", .project = "P"});
        saveTask({.uuid = "p-done", .project = "P", .completed = 2});
        saveTask({.uuid = "p-trash", .project = "P", .trashed = 2});
        // Completed like p-done, which is listed, so its absence can come from the archived date
        // alone.
        saveTask({.uuid = "p-archived", .project = "P", .completed = 2, .archived = 3});
        saveTask({.uuid = "q-trash", .project = "Q", .trashed = 3});
        saveTask({.uuid = "q-done", .project = "Q", .completed = 2});
        QCOMPARE(uuidsOf(source().itemsInProject(*open)), (QStringList{"p-done", "p-open"}));
        QCOMPARE(uuidsOf(source().itemsInProject(*trashed)), QStringList{"q-trash"});
    }

    // A context lists its open tasks outside projects or in active ones.
    void contextList()
    {
        QVERIFY(saveProject(QStringLiteral("Active"), true));
        QVERIFY(saveProject(QStringLiteral("Idle"), false));
        saveTask({.uuid = "loose", .context = "C"});
        saveTask({.uuid = "in-active", .project = "Active", .context = "C"});
        saveTask({.uuid = "in-idle", .project = "Idle", .context = "C"});
        saveTask({.uuid = "elsewhere", .context = "D"});
        // Carries nothing but a uuid and is not saved: the tasks are found by their context id,
        // without a stored context.
        auto context = std::make_shared<Context>();
        context->setUuid(QStringLiteral("C"));
        QCOMPARE(uuidsOf(source().itemsInContext(*context)), (QStringList{"in-active", "loose"}));
    }

    // A goal lists its projects first, then the tasks that are not under a listed project.
    void goalList()
    {
        QVERIFY(saveProject(QStringLiteral("GP"), true, QStringLiteral("G")));
        // Names both the goal and the project GP. It would match by its goal, but GP is already in
        // the list and stands for it.
        saveTask({.uuid = "under-project", .project = "GP", .goal = "G"});
        saveTask({.uuid = "direct", .goal = "G"});
        saveTask({.uuid = "trashed", .goal = "G", .trashed = 2});
        auto goal = std::make_shared<Goal>();
        goal->setUuid(QStringLiteral("G"));
        const QList<QVObjectPtr> items = source().itemsInGoal(*goal);
        QCOMPARE(uuidsOf(items), (QStringList{"GP", "direct"}));
        // The comparison above sorts the uuids and says nothing about order, so the leading
        // project is checked here.
        QVERIFY(items.first()->isProject());
    }

    // A search reads the tasks first, then the projects; an empty text reads nothing.
    void searchReadsTasksThenProjects()
    {
        QVERIFY(saveProject(QStringLiteral("Paint"), true));
        saveTask({.uuid = "t", .title = QStringLiteral("Paint the fence")});
        // The lower-case key has to find "Paint the fence" and the project "Paint", so the match
        // ignores case.
        const QList<QVObjectPtr> items = source().itemsBySearchKey(QStringLiteral("paint"));
        // Comes before the at() calls: a failed comparison returns from the test, so neither index
        // can run past the end.
        QCOMPARE(items.size(), 2);
        QVERIFY(items.at(0)->isTask());
        QVERIFY(items.at(1)->isProject());
        QVERIFY(source().itemsBySearchKey(QString()).isEmpty());
    }

    // Rebuilding a project's list reads the project again: once trashed, the list takes its
    // trashed tasks too, leaves out the completed ones and shows them ungrouped.
    void rebuildReadsTheOwnerAgain()
    {
        // The three tasks tell the two states apart: "open" is in both lists, "done" just before
        // the project is trashed and "gone" just after.
        const ProjectPtr project = saveProject(QStringLiteral("P"), true);
        QVERIFY(project);
        saveTask({.uuid = "open", .project = "P"});
        saveTask({.uuid = "gone", .project = "P", .trashed = 2});
        saveTask({.uuid = "done", .project = "P", .completed = 2});
        QVTableData model;
        model.loadTasksInProject(project);
        QCOMPARE(uuidsOf(model.filteredItems()), (QStringList{"done", "open"}));
        QVERIFY(model.isGrouped());
        // Stores a second object under the same uuid. The one given to the model stays untrashed,
        // so the rebuilt list can change only if the model reads the project from the database
        // again.
        QVERIFY(saveProject(QStringLiteral("P"), true, QString(), 3));
        model.rebuildData();
        QCOMPARE(uuidsOf(model.filteredItems()), (QStringList{"gone", "open"}));
        QVERIFY(!model.isGrouped());
    }
};

QUORVA_TEST_MAIN(TestQVStoreListItemSource)
#include "tst_QVStoreListItemSource.moc"
