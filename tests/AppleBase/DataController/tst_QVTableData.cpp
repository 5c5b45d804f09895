/*
 * Checks how QVTableData turns a fetched list into sorted, grouped sections and how it keeps them
 * right when items are edited, inserted, filtered or moved by hand. An in-memory source answers
 * the model's reads, small builders make tasks, projects and boxes from a few fields, and a text
 * rendering of the sections lets a test compare a whole list at once. A typical test fills the
 * source, builds a model on it, calls one loader and compares the rendering. The source must be
 * filled before the loader runs, because the loader is what reads it. The clock is fixed for each
 * test, so day and time groups come out the same on whatever day the tests run.
 */
#include "QuorvaTest.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "LegacyRepeater.h"
#include "QVBizManualSort.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVListItemSource.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVPropertyList.h"
#include "QVTableData.h"

namespace {

// The lists a model reads, held in memory.
class FakeSource : public QVListItemSource
{
public:
    // Keyed by box type. A type that a test leaves out reads as an empty list, because
    // QHash::value returns a default value for a missing key.
    QHash<qint32, QList<QVObjectPtr>> boxes;
    QList<QVObjectPtr> listed;   // the one list every other owner reads
    // Searched by projectById; the box membership test fills it so that a task's project can be
    // looked up by uuid.
    QList<ProjectPtr> storedProjects;

    // The date is ignored, so a test controls a box's content through the type alone.
    QList<QVObjectPtr> itemsInBox(QVBoxType type, const QVDate &) const override { return boxes.value(type); }
    QList<QVObjectPtr> itemsInFilter(const Filter &) const override { return listed; }
    QList<QVObjectPtr> itemsInProject(const Project &) const override { return listed; }
    QList<QVObjectPtr> tasksOfProject(const Project &) const override { return listed; }
    QList<QVObjectPtr> itemsInContext(const Context &) const override { return listed; }
    QList<QVObjectPtr> itemsInGoal(const Goal &) const override { return listed; }
    QList<QVObjectPtr> allProjects() const override { return listed; }
    QList<QVObjectPtr> allContexts() const override { return listed; }
    QList<QVObjectPtr> allGoals() const override { return listed; }
    // Shares Today's list, so filling that box also fills this read.
    QList<QVObjectPtr> tasksForStatusItem() const override { return boxes.value(QVBoxTypeToday); }
    QList<QVObjectPtr> itemsBySearchKey(const QString &) const override { return listed; }
    ProjectPtr projectById(const QString &uuid) const override
    {
        // A linear search by uuid, where the first match wins. Ids come from the builders, so
        // project "Idle" is found under "P-Idle".
        for (const ProjectPtr &project : storedProjects) {
            if (project->uuid() == uuid)
                return project;
        }
        return nullptr;
    }
    // Contexts, goals and tasks are not found by id here, so a test must hand the object itself to
    // the model's loader.
    ContextPtr contextById(const QString &) const override { return nullptr; }
    GoalPtr goalById(const QString &) const override { return nullptr; }
    TaskPtr taskById(const QString &, const QString &) const override { return nullptr; }
};

// Wednesday 15 May 2024 in the test's zone (UTC); day offsets count from it.
QVDate at(int dayOffset, int hour = 0)
{
    // The offset is added to the day number without regard to the month's length: offset 16 gives
    // 31 May, while offsets 30 and 40 pass days 45 and 55. The tests that use those two rely on
    // the date rolling over into June.
    return QVDate::dateInitWithYear(2024, 5, 15 + dayOffset, hour, 0);
}

// The fields of a test task, each with a default, so that a test names just the ones that matter
// to it. Designated initializers must follow the order of declaration, so moving a field here
// breaks the calls that name it together with a neighbour.
struct T
{
    QString title;
    // A task made without an attribute belongs to Next, which several tests rely on by leaving it
    // out.
    QVTaskAttribute attribute = QVTaskAttributeNext;
    std::optional<QVDate> start = {};
    // Decides between a timed and an all-day task. An hour in start does not make a task timed by
    // itself.
    bool timed = false;
    bool now = false;
    qint64 priority = 0;
    qint64 position = 0;
    // Seconds after a fixed moment, so only the differences between tasks matter: 2 is one second
    // newer than 1.
    int created = 0;
    QString project = {};   // uuid "P-<title>" and title
    QString context = {};
    QStringList tags = {};
    std::optional<QVDate> completed = {};
    QString repeat = {};
    QString notes = {};
};

// Builds a task from the given fields. The uuid derives from the title, so two tasks made with the
// same title count as the same item to code that compares uuids; the repeat instance test uses
// this on purpose.
TaskPtr task(const T &t)
{
    auto task = std::make_shared<Task>();
    task->setUuid(QStringLiteral("T-") + t.title);
    task->setTitle(t.title);
    task->setNotes(t.notes);
    // A task without a project name gets no project id at all, which is what puts it under "not
    // set" when grouping by project.
    if (!t.project.isEmpty()) {
        task->setProjectId(QStringLiteral("P-") + t.project);
        task->setProjectTitle(t.project);
        // Set for every task with a project, whatever the status of a project object built
        // separately under the same title.
        task->setIsProjectActive(true);
    }
    task->setStoredAttribute(t.attribute);
    // With no start given the setter is not called, so the task keeps the state of a fresh Task
    // instead of receiving an empty date.
    if (t.start)
        task->setStoredStartAt(*t.start);
    // The flag is inverted here: a task is all-day unless the test asks for a timed one, so at(0,
    // 14) without timed still makes an all-day task.
    task->setAllday(!t.timed);
    task->setNow(t.now);
    task->setPriority(t.priority);
    task->setPosition(t.position);
    task->setCreated(QVDate::fromTimeIntervalSince1970(1700000000.0 + t.created));
    if (!t.context.isEmpty()) {
        task->setContextId(QStringLiteral("C-") + t.context);
        task->setContextTitle(t.context);
    }
    task->setTags(t.tags);
    if (t.completed)
        task->setCompleted(*t.completed);
    // The repeat text becomes the rule's mode with a cycle of 1; an empty text leaves the task
    // without a rule.
    if (!t.repeat.isEmpty()) {
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(t.repeat);
        rule->setCycle(1);
        task->setLegacyRepeater(rule);
    }
    return task;
}

// Builds a project whose uuid follows the same "P-" scheme as the project id in task(), so a task
// made with .project = "Idle" refers to project("Idle") without any further linking.
ProjectPtr project(const QString &title, bool active = true, qint64 position = 0)
{
    auto project = std::make_shared<Project>();
    project->setUuid(QStringLiteral("P-") + title);
    project->setTitle(title);
    project->setStatus(active ? QVProjectStatusActive : QVProjectStatusInactive);
    project->setPosition(position);
    // The same moment for all projects, so creation time cannot decide their order in a test.
    project->setCreated(QVDate::fromTimeIntervalSince1970(1700000000.0));
    return project;
}

// Without a grouping the box carries a null text, and the model falls back to the default grouping
// of that box type.
BoxPtr box(QVBoxType type, const QString &groupBy = QString())
{
    auto box = std::make_shared<Box>();
    box->setType(type);
    box->setGroupBy(groupBy);
    return box;
}

// Gives the title by checking the item's kind before the cast. A null item or another kind, such
// as a goal, becomes "?", so it still shows up in a comparison instead of crashing the test.
QString titleOf(const QVObjectPtr &item)
{
    if (item && item->isTask())
        return static_cast<const Task &>(*item).title();
    if (item && item->isProject())
        return static_cast<const Project &>(*item).title();
    if (item && item->isContext())
        return static_cast<const Context &>(*item).title();
    return QStringLiteral("?");
}

// Each section as "key: title title …"; keys that are localization keys are written as "#key".
QStringList layout(const QVTableData &model)
{
    // Maps displayed headings back to their keys, so expectations do not depend on the language.
    // If two keys share one text, the earlier entry names the section. A heading that matches
    // none, such as a project title, is written as it stands.
    static const QList<const char *> known{
        lskey_quorva_now, lskey_groupby_time_before_today, lskey_groupby_all_day, lskey_groupby_morning,
        lskey_groupby_afternoon, lskey_repeat, lskey_not_set, lskey_projects, lskey_priority_high,
        lskey_priority_medium, lskey_priority_low, lskey_inbox, lskey_today, lskey_next, lskey_tomorrow,
        lskey_scheduled, lskey_someday, lskey_waiting, lskey_completed, lskey_archived, lskey_active_projects,
        lskey_inactive_projects, lskey_groupby_time_today, lskey_groupby_waiting_mine,
        lskey_groupby_waiting_sent_to_others, lskey_unknown_contact, lskey_groupby_overdue, lskey_groupby_due_today,
        lskey_groupby_no_deadline};
    QStringList sections;
    for (qsizetype section = 0; section < model.numberOfGroups(); ++section) {
        // The optional is dereferenced without a check because the loop stays below
        // numberOfGroups(). Indexes count the sections shown, not all the keys the model holds.
        QString key = *model.groupKeyAtIndex(section);
        for (const char *localizationKey : known) {
            if (key == QVLocalizedString(localizationKey)) {
                key = QLatin1Char('#') + QLatin1String(localizationKey);
                break;
            }
        }
        QStringList titles;
        for (qsizetype row = 0; row < model.numberOfItemInGroup(section); ++row)
            titles << titleOf(model.itemAtIndexPath(QVIndexPath{section, row}));
        sections << key + QStringLiteral(": ") + titles.join(QLatin1Char(' '));
    }
    return sections;
}

// Lets one brace list mix tasks, projects and contexts: the parameter type makes each pointer
// convert to QVObjectPtr.
QList<QVObjectPtr> list(std::initializer_list<QVObjectPtr> items)
{
    return QList<QVObjectPtr>(items);
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one and
// each data row. A slot ending in _data is not a test but supplies the rows for the slot of the
// same name.
class TestQVTableData : public QObject
{
    Q_OBJECT

    FakeSource m_source;

private Q_SLOTS:
    void init()
    {
        // Ten in the morning on the reference day. A start at 9:00 is therefore already past, yet
        // still belongs to today, and a deadline at 18:00 today is not overdue yet.
        QVDate::setFixedNow(at(0, 10));
        // This object is shared by the whole process, so its boxes are set again before each test
        // instead of carrying over from the last one.
        QVGlobalData::sharedInstance().setLoadedBoxes(
            QList<QVGlobalData::LoadedBox>{{QVBoxTypeTomorrow, false, nullptr}});
        // Starts from empty lists, so nothing filled in by an earlier test is read by the next.
        m_source = FakeSource();
    }

    // Hands over a default-constructed date to undo the fixed clock. Qt Test calls this after a
    // failed test too, so the setting does not leak.
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    // ---- One fixture per list kind ----

    void todayByStartTime()
    {
        // One task for each group, fetched out of order. "now" starts today at 14:00 but its now
        // flag wins over its start; "old" began three days ago; the two all-day tasks differ in
        // priority alone, so 3 comes before 1.
        m_source.boxes[QVBoxTypeToday] = list({
            task({.title = "late", .attribute = QVTaskAttributePlan, .start = at(0, 15), .timed = true}),
            task({.title = "rep", .attribute = QVTaskAttributePlan, .start = at(0), .repeat = "daily"}),
            task({.title = "early", .attribute = QVTaskAttributePlan, .start = at(0, 9), .timed = true}),
            task({.title = "old", .attribute = QVTaskAttributePlan, .start = at(-3)}),
            task({.title = "allday2", .attribute = QVTaskAttributePlan, .start = at(0), .priority = 1}),
            task({.title = "allday1", .attribute = QVTaskAttributePlan, .start = at(0), .priority = 3}),
            task({.title = "now", .attribute = QVTaskAttributePlan, .start = at(0, 14), .now = true}),
        });
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeToday), QVDate());

        QCOMPARE(model.groupType(), qint64(QVGroupTypeStartAt));   // the default
        QVERIFY(model.isGrouped());
        // The repeating task's group is not among Today's keys: appended at the end.
        QCOMPARE(layout(model), (QStringList{"#quorva_now: now", "#groupby_time_before_today: old",
                                             "#groupby_all_day: allday1 allday2", "#groupby_morning: early",
                                             "#groupby_afternoon: late", "#repeat: rep"}));
        // Counts the rows of all sections together, which shows that no task was dropped or listed
        // twice.
        QCOMPARE(model.numberOfItems(), 7);
    }

    void todayOnlyAfternoonHasOneSection()
    {
        m_source.boxes[QVBoxTypeToday] = list({
            task({.title = "b", .attribute = QVTaskAttributePlan, .start = at(0, 16), .timed = true}),
            task({.title = "a", .attribute = QVTaskAttributePlan, .start = at(0, 13), .timed = true}),
        });
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeToday), QVDate());
        // Both tasks fall in the afternoon and sort by start, so the one at 13:00 comes before the
        // one at 16:00 although it was fetched second.
        QCOMPARE(layout(model), QStringList{"#groupby_afternoon: a b"});
        QVERIFY(model.groupKeys().size() > 1);   // empty groups keep their keys
        // Index 1 would be valid among the keys, but section lookups skip empty groups, so there
        // is no second section.
        QVERIFY(!model.groupKeyAtIndex(1));
    }

    void inboxIsUngroupedWhateverIsStored()
    {
        m_source.boxes[QVBoxTypeInbox] = list({task({.title = "older", .attribute = QVTaskAttributeInbox, .created = 1}),
                                               task({.title = "newer", .attribute = QVTaskAttributeInbox, .created = 2})});
        QVTableData model(m_source);
        // The box asks for grouping by project, and the Inbox must ignore it.
        model.loadTasksInBox(box(QVBoxTypeInbox, QStringLiteral("project")), QVDate());
        QCOMPARE(model.groupType(), qint64(QVGroupTypeNone));
        QVERIFY(!model.isGrouped());
        // With equal priority and position the newest comes first: created 2 before created 1. An
        // ungrouped list still has one section, under the fixed key "__NO_GROUP__".
        QCOMPARE(layout(model), QStringList{"__NO_GROUP__: newer older"});
    }

    void nextByProjectShowsOnlyOne()
    {
        // Sorted by position this gives loose (0), a1 (1), b1 (1), b2 (2), so the groups are met
        // in the order "not set", Alpha, Beta.
        m_source.boxes[QVBoxTypeNext] = list({
            task({.title = "b2", .position = 2, .project = "Beta"}),
            task({.title = "loose", .position = 0}),
            task({.title = "a1", .position = 1, .project = "Alpha"}),
            task({.title = "b1", .position = 1, .project = "Beta"}),
        });
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeNext), QVDate());
        // Names not among the stored projects' keys are appended in the order the sorted rows meet
        // them (a1 and b1 tie, and keep their fetch order).
        QCOMPARE(layout(model), (QStringList{"#not_set: loose", "Alpha: a1", "Beta: b1 b2"}));
        QVERIFY(!model.showOnlyOneInGroup(QStringLiteral("Beta")));
        // The toolbar's choice is stored in the settings and read at every grouping.
        const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        QVERIFY(settings);
        // The order matters: the choice is in place while reformData() regroups and is cleared
        // before the check, so the check sees what the groups took over, not the current setting.
        // Clearing it also keeps this shared setting from reaching other tests.
        settings->setString(QStringLiteral("one"), QVKeyShowOneOrAllItems);
        model.reformData();
        settings->setString(QString(), QVKeyShowOneOrAllItems);
        QVERIFY(model.showOnlyOneInGroup(QStringLiteral("Beta")));
        // Changes the groups that exist at this moment, without a regrouping.
        model.setShowOnlyOne(false);
        QVERIFY(!model.showOnlyOneInGroup(QStringLiteral("Beta")));
        model.setShowOnlyOne(true);
        QVERIFY(model.showOnlyOneInGroup(QStringLiteral("Beta")));
        // A group made later by an insertion shows all its rows.
        model.insertItem(task({.title = "g1", .project = "Gamma"}));
        QVERIFY(!model.showOnlyOneInGroup(QStringLiteral("Gamma")));
    }

    void somedayByPriority()
    {
        m_source.boxes[QVBoxTypeSomeday] = list({
            task({.title = "low", .attribute = QVTaskAttributeNoPlan, .priority = 1}),
            task({.title = "none", .attribute = QVTaskAttributeNoPlan}),
            task({.title = "high", .attribute = QVTaskAttributeNoPlan, .priority = 3}),
        });
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeSomeday), QVDate());
        // Priorities 3, 1 and 0 become high, low and "not set". No task has the medium priority,
        // so that group yields no section.
        QCOMPARE(layout(model), (QStringList{"#priority_high: high", "#priority_low: low", "#not_set: none"}));
    }

    void waitingByContacts()
    {
        // The four tasks cover the four outcomes: one contact gives a section named after that
        // contact, two contacts fall under "sent to others", no assignment means the task is one's
        // own, and a task that is not waiting at all ends under the unknown contact.
        auto sentToOne = task({.title = "one", .attribute = QVTaskAttributeWaiting, .priority = 1});
        auto assignment = std::make_shared<Assignment>();
        // The name is left empty and just the address is given, so the address has to appear in
        // the section heading.
        assignment->setItems({std::make_shared<AssignmentItem>(QString(), QStringLiteral("ann@x.org"))});
        sentToOne->setAssignment(assignment);
        auto sentToTwo = task({.title = "two", .attribute = QVTaskAttributeWaiting});
        auto both = std::make_shared<Assignment>();
        both->setItems({std::make_shared<AssignmentItem>(QString(), QStringLiteral("a@x.org")),
                        std::make_shared<AssignmentItem>(QString(), QStringLiteral("b@x.org"))});
        sentToTwo->setAssignment(both);
        m_source.boxes[QVBoxTypeWaiting] = list({task({.title = "mine", .attribute = QVTaskAttributeWaiting}),
                                                 sentToTwo, sentToOne,
                                                 task({.title = "other", .attribute = QVTaskAttributeNext})});
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeWaiting), QVDate());
        QCOMPARE(model.groupType(), qint64(QVGroupTypeContacts));
        // The value() call gives an empty text if there are no sections, so the next check fails
        // with a message instead of reading out of range.
        const QString sentToAnn = layout(model).value(0);
        // Only the address and the row are compared, which leaves the rest of the heading's
        // wording free.
        QVERIFY2(sentToAnn.contains(QLatin1String("ann@x.org")) && sentToAnn.endsWith(QLatin1String(": one")),
                 qPrintable(sentToAnn));
        QCOMPARE(layout(model).mid(1), (QStringList{"#groupby_waiting_sent_to_others: two",
                                                    "#groupby_waiting_mine: mine", "#unknown_contact: other"}));
    }

    void completedByDayOfCompletion()
    {
        // The titles follow the calendar: with today on Wednesday, two days back is Monday and
        // three days back is Sunday. The sections must run from the newest day to the oldest.
        m_source.boxes[QVBoxTypeCompleted] = list({
            task({.title = "monday", .completed = at(-2, 9)}),
            task({.title = "today", .completed = at(0, 8)}),
            task({.title = "sunday", .completed = at(-3, 9)}),
        });
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeCompleted), QVDate());
        const QStringList sections = layout(model);
        // Checked before the sections are read by index, since QCOMPARE leaves the test on failure
        // and at() must not be given an index past the end.
        QCOMPARE(sections.size(), 3);
        // Only today's heading has a fixed text to compare with; the older days are checked by
        // their rows.
        QCOMPARE(*model.groupKeyAtIndex(0), QVLocalizedString(lskey_groupby_time_today));
        QVERIFY(sections.at(0).endsWith(QLatin1String(": today")));
        QVERIFY(sections.at(1).endsWith(QLatin1String(": monday")));
        QVERIFY(sections.at(2).endsWith(QLatin1String(": sunday")));
    }

    void projectListByBox()
    {
        // Two rows show which rule wins. "t-overdue" was planned for yesterday and is still listed
        // under Today, ahead of this morning's task, while "daily" started ten days ago but goes
        // to the repeat group because it has a rule. Completed tasks run from the latest
        // completion back, so -1 comes before -5.
        m_source.listed = list({
            task({.title = "done-old", .project = "P", .completed = at(-5)}),
            task({.title = "n2", .position = 2, .project = "P"}),
            task({.title = "done-new", .project = "P", .completed = at(-1)}),
            task({.title = "daily", .attribute = QVTaskAttributePlan, .start = at(-10), .project = "P", .repeat = "daily"}),
            task({.title = "t-morning", .attribute = QVTaskAttributePlan, .start = at(0, 8), .timed = true, .project = "P"}),
            task({.title = "t-overdue", .attribute = QVTaskAttributePlan, .start = at(-1), .project = "P"}),
            task({.title = "n1", .position = 1, .project = "P"}),
        });
        QVTableData model(m_source);
        model.loadTasksInProject(project(QStringLiteral("P")));
        QCOMPARE(layout(model), (QStringList{"#today: t-overdue t-morning", "#next: n1 n2", "#repeat: daily",
                                             "#completed: done-new done-old"}));
        // The completed section starts folded; unfolded, it stays open across a reload.
        const QString completed = QVLocalizedString(lskey_completed);
        QVERIFY(!model.isGroupOpen(completed));
        model.sectionInfoForGroup(completed)->setOpen(true);
        // Fetches and groups again, so the open state has to be carried over from the old section
        // to the new one.
        model.rebuildData();
        QVERIFY(model.isGroupOpen(completed));
    }

    void trashedProjectListIsUngrouped()
    {
        m_source.listed = list({task({.title = "a", .project = "P"})});
        auto trashed = project(QStringLiteral("P"));
        // The trashed date alone turns grouping off; the same project without it is listed by box.
        trashed->setTrashed(at(-1));
        QVTableData model(m_source);
        model.loadTasksInProject(trashed);
        QCOMPARE(model.groupType(), qint64(QVGroupTypeNone));
        QCOMPARE(layout(model), QStringList{"__NO_GROUP__: a"});
    }

    void contextListByBox()
    {
        // "now" is also a task planned for today, but its flag puts it in the do-it-now group, so
        // no Today section appears.
        m_source.listed = list({
            task({.title = "next", .context = "Home"}),
            task({.title = "now", .attribute = QVTaskAttributePlan, .start = at(0), .now = true, .context = "Home"}),
            task({.title = "inbox", .attribute = QVTaskAttributeInbox, .context = "Home"}),
        });
        QVTableData model(m_source);
        auto home = std::make_shared<Context>();
        home->setUuid(QStringLiteral("C-Home"));
        model.loadItemsInContext(home);
        QCOMPARE(layout(model), (QStringList{"#quorva_now: now", "#inbox: inbox", "#next: next"}));
    }

    void goalListByBox()
    {
        // The project is built as active and then completed. Completion wins over the status, so
        // it is listed under "completed" and not beside "Run".
        auto done = project(QStringLiteral("Done"));
        done->setCompleted(at(-1));
        m_source.listed = list({project(QStringLiteral("Idle"), false), task({.title = "t"}),
                                project(QStringLiteral("Run"), true), done});
        QVTableData model(m_source);
        auto goal = std::make_shared<Goal>();
        goal->setUuid(QStringLiteral("G"));
        model.loadItemsInGoal(goal);
        QCOMPARE(layout(model), (QStringList{"#next: t", "#active_projects: Run", "#inactive_projects: Idle",
                                             "#completed: Done"}));
        // Inside a goal the inactive projects start open, unlike in the list of all projects,
        // where they start folded.
        QVERIFY(model.isGroupOpen(QVLocalizedString(lskey_inactive_projects)));
        QVERIFY(!model.isGroupOpen(QVLocalizedString(lskey_completed)));
    }

    void missingGoalChangesNothing()
    {
        m_source.listed = list({task({.title = "kept"})});
        QVTableData model(m_source);
        // Loading the projects first gives the model a known owner, so the check can tell that the
        // null goal left it in place.
        model.loadProjects();
        model.loadItemsInGoal(nullptr);
        QCOMPARE(model.ownerType(), qint32(QVTableData::OwnerProjects));
    }

    void allProjectsByStatus()
    {
        // Position orders the projects within a status: A at 1 before B at 2. Z has the lowest
        // position but stays in the later section, because status decides first.
        m_source.listed = list({project(QStringLiteral("B"), true, 2), project(QStringLiteral("Z"), false, 0),
                                project(QStringLiteral("A"), true, 1)});
        QVTableData model(m_source);
        model.loadProjects();
        QCOMPARE(layout(model), (QStringList{"#active_projects: A B", "#inactive_projects: Z"}));
        QVERIFY(!model.isGroupOpen(QVLocalizedString(lskey_inactive_projects)));
    }

    void allContextsByPosition()
    {
        // Builds contexts with one shared creation time, so that position alone decides their
        // order.
        auto context = [](const QString &title, qint64 position) {
            auto context = std::make_shared<Context>();
            context->setTitle(title);
            context->setPosition(position);
            context->setCreated(at(0));
            return context;
        };
        m_source.listed = list({context(QStringLiteral("Work"), 2), context(QStringLiteral("Home"), 1)});
        QVTableData model(m_source);
        model.loadContexts();
        QCOMPARE(layout(model), QStringList{"__NO_GROUP__: Home Work"});
    }

    void searchResultsByBoxThenPriority()
    {
        // The priority of 3 lifts "urgent" above "plain", which was fetched first. The project
        // gets a section of its own after the tasks.
        m_source.listed = list({task({.title = "plain", .attribute = QVTaskAttributeInbox}),
                                task({.title = "urgent", .attribute = QVTaskAttributeInbox, .priority = 3}),
                                project(QStringLiteral("Proj"))});
        QVTableData model(m_source);
        model.loadItemsBySearchKey(QStringLiteral("x"));
        QCOMPARE(layout(model), (QStringList{"#inbox: urgent plain", "#projects: Proj"}));
        model.rebuildData();   // a search list is not fetched again
        QCOMPARE(layout(model), (QStringList{"#inbox: urgent plain", "#projects: Proj"}));
        QVTableData empty(m_source);
        // The source still holds three items, so an empty result shows that an empty key finds
        // nothing instead of everything.
        empty.loadItemsBySearchKey(QString());
        QCOMPARE(empty.numberOfGroups(), 0);
    }

    void filterStoredAsContactIsUngrouped()
    {
        m_source.listed = list({task({.title = "a"})});
        auto filter = std::make_shared<Filter>();
        // A stored grouping that a filter list does not offer is treated as no grouping.
        filter->setGroupBy(QStringLiteral("contact"));
        QVTableData model(m_source);
        model.loadItemsInFilter(filter);
        QVERIFY(!model.isGrouped());
        QCOMPARE(layout(model), QStringList{"__NO_GROUP__: a"});
    }

    void dailyPlanLists()
    {
        m_source.boxes[QVBoxTypeToday] = list({task({.title = "pm", .attribute = QVTaskAttributePlan, .start = at(0, 15), .timed = true}),
                                               task({.title = "day", .attribute = QVTaskAttributePlan, .start = at(0)})});
        m_source.boxes[QVBoxTypeNext] = list({task({.title = "n", .project = "P"})});
        QVTableData today(m_source);
        today.loadTodayTasksForPlan();
        // Although "pm" was fetched first, the all-day task comes before the timed one, so the
        // list is sorted by start even without groups.
        QCOMPARE(layout(today), QStringList{"__NO_GROUP__: day pm"});
        QVTableData next(m_source);
        next.loadNextTasksForPlan();
        // Unlike today's planning list, this one is grouped, here by project.
        QCOMPARE(layout(next), QStringList{"P: n"});
    }

    // ---- Group of an item ----

    void groupNames_data()
    {
        // Plain integers that groupNames() casts to QVBoxType. The same task can get another group
        // name in another box, so the type is part of each row.
        QTest::addColumn<int>("boxType");
        QTest::addColumn<QString>("grouping");
        QTest::addColumn<int>("start");   // day offset from today; 99 for none
        QTest::addColumn<int>("due");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("expected");
        // Must stay equal to the 99 that groupNames() tests for, and no row may use it as a real
        // offset.
        const int none = 99;
        // Weeks start on Sunday: this week is 12 to 18 May, next week 19 to 25 May.
        QTest::newRow("start: none") << 6 << "start" << none << none << "" << lskey_not_set;
        QTest::newRow("start: before today") << 6 << "start" << -5 << none << "" << lskey_groupby_time_before_today;
        QTest::newRow("start: today") << 6 << "start" << 0 << none << "" << lskey_groupby_time_today;
        QTest::newRow("start: tomorrow") << 6 << "start" << 1 << none << "" << lskey_groupby_time_tomorrow;
        // Offset 2 is Friday 17 May, past tomorrow but inside the week that ends on the 18th.
        QTest::newRow("start: this week") << 6 << "start" << 2 << none << "" << lskey_groupby_time_thisweek;
        QTest::newRow("start: next week") << 6 << "start" << 5 << none << "" << lskey_groupby_time_nextweek;
        // Offset 13 is 28 May: later than next week, which ends on the 25th, but still in May.
        QTest::newRow("start: this month") << 6 << "start" << 13 << none << "" << lskey_groupby_time_thismonth;
        // Offset 30 falls on 14 June, the first case that leaves the current month.
        QTest::newRow("start: a later month") << 6 << "start" << 30 << none << "" << lskey_groupby_time_nextmonth;
        // For this box type the group follows the rule's mode, although the task also starts
        // today.
        QTest::newRow("Scheduled: daily") << 6 << "start" << 0 << none << "daily" << lskey_groupby_time_daily;
        QTest::newRow("Scheduled: weekly") << 6 << "start" << 0 << none << "weekly" << lskey_groupby_time_weekly;
        QTest::newRow("Scheduled: monthly") << 6 << "start" << 0 << none << "monthly" << lskey_groupby_time_monthly;
        QTest::newRow("Scheduled: yearly") << 6 << "start" << 0 << none << "yearly" << lskey_groupby_time_yearly;
        // The same monthly rule in another box type gives the single repeat group, without telling
        // the modes apart.
        QTest::newRow("elsewhere: a repeating task") << 5 << "start" << 0 << none << "monthly" << lskey_repeat;
        // The start is tomorrow at 9:00, and this box type groups it by time of day instead of by
        // "tomorrow".
        QTest::newRow("Tomorrow: morning") << 4 << "start" << 1 << none << "" << lskey_groupby_morning;
        QTest::newRow("due: none") << 7 << "due" << none << none << "" << lskey_groupby_no_deadline;
        QTest::newRow("due: overdue") << 7 << "due" << none << -1 << "" << lskey_groupby_overdue;
        QTest::newRow("due: today") << 7 << "due" << none << 0 << "" << lskey_groupby_due_today;
        QTest::newRow("due: tomorrow") << 7 << "due" << none << 1 << "" << lskey_groupby_due_tomorrow;
        // Offset 3 is Saturday 18 May, the last day of this week, so the row tests the edge of the
        // range.
        QTest::newRow("due: this week") << 7 << "due" << none << 3 << "" << lskey_groupby_due_this_week;
        // Offset 10 is Saturday 25 May, the last day of next week.
        QTest::newRow("due: next week") << 7 << "due" << none << 10 << "" << lskey_groupby_due_next_week;
        // Offset 16 is 31 May, the last day of the month; the next case, at 40, lands in June.
        QTest::newRow("due: this month") << 7 << "due" << none << 16 << "" << lskey_groupby_due_this_month;
        QTest::newRow("due: later") << 7 << "due" << none << 40 << "" << lskey_groupby_due_next_month_and_later;
        // The deadline is tomorrow, but the repeat rule wins over it.
        QTest::newRow("due: a repeating task") << 7 << "due" << 0 << 1 << "daily" << lskey_repeat;
    }

    void groupNames()
    {
        QFETCH(int, boxType);
        QFETCH(QString, grouping);
        QFETCH(int, start);
        QFETCH(int, due);
        QFETCH(QString, repeat);
        QFETCH(QString, expected);
        QVTableData model(m_source);
        // The source is empty here. Loading just tells the model which box it shows, which the
        // naming methods take into account.
        model.loadTasksInBox(box(QVBoxType(boxType)), QVDate());
        // The task is timed at 9:00, so a start of today or tomorrow lies in the morning. An
        // offset of 99 becomes an empty optional, and the task gets no start.
        const TaskPtr item = task({.title = "t", .attribute = QVTaskAttributePlan,
                                   .start = start == 99 ? std::nullopt : std::optional<QVDate>(at(start, 9)),
                                   .timed = true, .repeat = repeat});
        if (due != 99)
            item->setEndAt(at(due, 18));
        // The naming methods are called directly, so the task does not have to be in the list to
        // be given a group name.
        const QString name = grouping == QLatin1String("start") ? model.groupNameForItemGroupByStartAt(item)
                                                                : model.groupNameForItemGroupByEndAt(item);
        QCOMPARE(name, QVLocalizedString(expected.toLatin1().constData()));
    }

    // A box name that is not among a context list's keys files the task under "not set", added at
    // the end; a project named like that text shares the group with the tasks without a project.
    void fallbackGroups()
    {
        // A completed task in a context list: "completed" is not one of the keys there, so the
        // task goes to the fallback group and is not lost.
        auto completed = task({.title = "done", .context = "Home", .completed = at(-1)});
        m_source.listed = list({task({.title = "next", .context = "Home"}), completed});
        QVTableData model(m_source);
        auto home = std::make_shared<Context>();
        home->setUuid(QStringLiteral("C-Home"));
        model.loadItemsInContext(home);
        QCOMPARE(layout(model), (QStringList{"#next: next", "#not_set: done"}));
        // Looks at the full key list, empty groups included, to show that the fallback key was
        // added at the very end.
        QCOMPARE(model.groupKeys().last(), QVLocalizedString(lskey_not_set));

        const QString notSet = QVLocalizedString(lskey_not_set);
        // One task has no project and the other has a project titled like the "not set" text.
        // Groups are matched by text, so both land in one section, ordered by position: 1 before
        // 2.
        m_source.boxes[QVBoxTypeNext] = list({task({.title = "named", .position = 2, .project = notSet}),
                                              task({.title = "loose", .position = 1})});
        QVTableData next(m_source);
        next.loadTasksInBox(box(QVBoxTypeNext), QVDate());
        QCOMPARE(layout(next), QStringList{"#not_set: loose named"});
    }

    void countOfUncompleted()
    {
        auto hidden = task({.title = "h"});
        hidden->setHidden(at(-1));
        auto done = project(QStringLiteral("Done"));
        done->setCompleted(at(-1));
        // Of the six items two count: the open task and project "P". The completed task, the
        // hidden task, the completed project and the goal are left out.
        m_source.listed = list({task({.title = "open"}), task({.title = "c", .completed = at(-1)}), hidden,
                                project(QStringLiteral("P")), done, std::make_shared<Goal>()});
        QVTableData model(m_source);
        model.loadItemsInFilter(std::make_shared<Filter>());
        QCOMPARE(model.countOfUncompletedFilterItems(), 2);
    }

    // ---- Reads by index path ----

    void prevAndNextSkipFoldedSections()
    {
        m_source.boxes[QVBoxTypeSomeday] = list({
            task({.title = "h", .attribute = QVTaskAttributeNoPlan, .priority = 3}),
            task({.title = "m", .attribute = QVTaskAttributeNoPlan, .priority = 2}),
            task({.title = "l", .attribute = QVTaskAttributeNoPlan, .priority = 1}),
        });
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeSomeday), QVDate());
        // The sections are high (0), medium (1) and low (2). Folding the middle one means a step
        // from section 2 must land in section 0, and the other way round.
        model.sectionInfoForGroup(QVLocalizedString(lskey_priority_medium))->setOpen(false);
        QCOMPARE(model.prevItem(QVIndexPath{2, 0}), (std::optional<QVIndexPath>(QVIndexPath{0, 0})));
        QCOMPARE(model.nextItem(QVIndexPath{0, 0}), (std::optional<QVIndexPath>(QVIndexPath{2, 0})));
        // At either end of the list the result is empty; the search does not wrap around.
        QVERIFY(!model.nextItem(QVIndexPath{2, 0}));
        QVERIFY(!model.prevItem(QVIndexPath{0, 0}));
        // A row past the end and an absent index path both give null, so callers must check the
        // result.
        QVERIFY(!model.itemAtIndexPath(QVIndexPath{0, 1}));
        QVERIFY(!model.itemAtIndexPath(std::nullopt));
    }

    void indexPathOfRepeatInstance()
    {
        // The titles below are the same, and so are the uuids, which leaves the repeat number as
        // the only thing that tells the instances apart.
        auto instance = task({.title = "r"});
        instance->setRepeatNo(QStringLiteral("20240515"));
        m_source.boxes[QVBoxTypeNext] = list({instance});
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeNext), QVDate());
        auto sameDay = task({.title = "r"});
        sameDay->setRepeatNo(QStringLiteral("20240515"));
        auto otherDay = task({.title = "r"});
        otherDay->setRepeatNo(QStringLiteral("20240516"));
        QVERIFY(model.indexPathOfItem(sameDay));
        QVERIFY(!model.indexPathOfItem(otherDay));
        // Here the uuid differs, so the lookup fails before the repeat number could matter.
        QVERIFY(!model.indexPathOfItem(task({.title = "absent"})));
    }

    // ---- Updates in place ----

    // An item edited elsewhere, as the list pages apply it: it leaves, or moves to its new group.
    void editedItemMovesOrLeaves()
    {
        const TaskPtr morning = task({.title = "m", .attribute = QVTaskAttributePlan, .start = at(0, 9), .timed = true});
        const TaskPtr allDay = task({.title = "d", .attribute = QVTaskAttributePlan, .start = at(0)});
        const TaskPtr late = task({.title = "l", .attribute = QVTaskAttributePlan, .start = at(0, 16), .timed = true});
        m_source.boxes[QVBoxTypeToday] = list({morning, allDay, late});
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeToday), QVDate());
        QCOMPARE(layout(model), (QStringList{"#groupby_all_day: d", "#groupby_morning: m", "#groupby_afternoon: l"}));

        const auto apply = [&model](const TaskPtr &edited) { model.updateItem(edited); };

        // Moved to the afternoon: the morning section drops out, the later one takes its index.
        const TaskPtr movedLater = morning->copy();
        movedLater->setStoredStartAt(at(0, 13));
        apply(movedLater);
        QCOMPARE(layout(model), (QStringList{"#groupby_all_day: d", "#groupby_afternoon: m l"}));
        // "l" moves from section 2 to section 1 because the morning section is gone, and to row 1
        // because 13:00 sorts before its 16:00. Index paths taken before an update are therefore
        // no longer valid after it.
        QCOMPARE(model.indexPathOfItem(late), (std::optional<QVIndexPath>(QVIndexPath{1, 1})));

        // Moved to Next: it leaves Today.
        const TaskPtr toNext = allDay->copy();
        toNext->setStoredAttribute(QVTaskAttributeNext);
        apply(toNext);
        QCOMPARE(layout(model), QStringList{"#groupby_afternoon: m l"});
        QCOMPARE(model.numberOfGroups(), 1);
        // The edited copies took the places of the loaded items: regrouping shows each once.
        QCOMPARE(model.countOfItems(), 2);
        model.reformData();
        QCOMPARE(layout(model), QStringList{"#groupby_afternoon: m l"});
    }

    void insertedGroupComesFirstBelowNow()
    {
        m_source.boxes[QVBoxTypeToday] = list({
            task({.title = "now", .attribute = QVTaskAttributePlan, .start = at(0), .now = true}),
            task({.title = "pm", .attribute = QVTaskAttributePlan, .start = at(0, 15), .timed = true}),
        });
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeToday), QVDate());
        // An existing group keeps its place.
        QCOMPARE(model.insertItem(task({.title = "pm2", .attribute = QVTaskAttributePlan, .start = at(0, 17), .timed = true})),
                 QVLocalizedString(lskey_groupby_afternoon));
        // A repeating task's group is new: first, below the do-it-now group.
        model.insertItem(task({.title = "rep", .attribute = QVTaskAttributePlan, .start = at(0), .repeat = "daily"}));
        QCOMPARE(layout(model), (QStringList{"#quorva_now: now", "#repeat: rep", "#groupby_afternoon: pm pm2"}));
    }

    void membershipOfBoxes_data()
    {
        // Qt Test checks that each value has exactly the type of its column, which is why the rows
        // below convert the enum to int and the pointers to QVObjectPtr.
        QTest::addColumn<int>("boxType");
        QTest::addColumn<QVObjectPtr>("item");
        QTest::addColumn<bool>("belongs");

        // The project names tie these tasks to the projects that membershipOfBoxes() stores:
        // "Idle" is inactive and "Active" is active.
        auto idleSomedayTask = task({.title = "a", .attribute = QVTaskAttributeNoPlan, .project = "Idle"});
        auto elsewhereTask = task({.title = "b", .attribute = QVTaskAttributeNoPlan, .project = "Active"});
        auto hiddenTask = task({.title = "h"});
        hiddenTask->setHidden(at(-1));
        auto tomorrowProject = project(QStringLiteral("Soon"), false);
        tomorrowProject->setStartAt(at(1));
        auto activeProject = project(QStringLiteral("Active"));
        auto trashedGoal = std::make_shared<Goal>();
        trashedGoal->setTrashed(at(-1));

        QTest::newRow("task in its box") << int(QVBoxTypeNext) << QVObjectPtr(task({.title = "n"})) << true;
        QTest::newRow("task edited into another box") << int(QVBoxTypeInbox) << QVObjectPtr(task({.title = "n"})) << false;
        QTest::newRow("hidden task") << int(QVBoxTypeNext) << QVObjectPtr(hiddenTask) << false;
        // In Someday an inactive project stands in the list itself, so its someday tasks are not
        // listed beside it. The next row shows the same kind of task accepted because its project
        // is active.
        QTest::newRow("someday task of a someday project")
            << int(QVBoxTypeSomeday) << QVObjectPtr(idleSomedayTask) << false;
        QTest::newRow("someday task of a project elsewhere")
            << int(QVBoxTypeSomeday) << QVObjectPtr(elsewhereTask) << true;
        QTest::newRow("inactive project in Someday")
            << int(QVBoxTypeSomeday) << QVObjectPtr(project(QStringLiteral("Idle"), false)) << true;
        QTest::newRow("inactive project in Tomorrow") << int(QVBoxTypeTomorrow) << QVObjectPtr(tomorrowProject) << true;
        QTest::newRow("active project never in a box") << int(QVBoxTypeNext) << QVObjectPtr(activeProject) << false;
        QTest::newRow("trashed goal in Trash") << int(QVBoxTypeTrash) << QVObjectPtr(trashedGoal) << true;
        QTest::newRow("trashed goal elsewhere") << int(QVBoxTypeCompleted) << QVObjectPtr(trashedGoal) << false;
    }

    void membershipOfBoxes()
    {
        QFETCH(int, boxType);
        QFETCH(QVObjectPtr, item);
        QFETCH(bool, belongs);
        // Filled before the question is asked, because the answer for a someday task depends on
        // the status of the project it belongs to.
        m_source.storedProjects = {project(QStringLiteral("Idle"), false), project(QStringLiteral("Active"))};
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxType(boxType)), QVDate());
        QCOMPARE(model.isItemCompatible(item), belongs);
    }

    void activatedTomorrowProjectLeaves()
    {
        auto soon = project(QStringLiteral("Soon"), false);
        soon->setStartAt(at(1));
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeTomorrow), QVDate());
        QVERIFY(model.isItemCompatible(soon));
        // Changes the very object the model was asked about. The start is still tomorrow, so the
        // status alone turns the answer from yes to no.
        soon->setStatus(QVProjectStatusActive);
        QVERIFY(!model.isItemCompatible(soon));
    }

    void trashedProjectListTakesOnlyTrashedTasks()
    {
        auto trashedProject = project(QStringLiteral("P"));
        trashedProject->setTrashed(at(-1));
        QVTableData model(m_source);
        model.loadTasksInProject(trashedProject);
        // Both tasks belong to the trashed project; the trashed date on the second is what lets it
        // into the list.
        auto open = task({.title = "open", .project = "P"});
        auto trashed = task({.title = "gone", .project = "P"});
        trashed->setTrashed(at(-1));
        QVERIFY(!model.isItemCompatible(open));
        QVERIFY(model.isItemCompatible(trashed));
    }

    void searchKeyIsLiteral_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("matches");
        QTest::newRow("full stop stands for itself") << "a.b plan" << "" << "A.B" << true;
        // If the key were read as a regular expression, its full stop would match the "x" and this
        // row would fail.
        QTest::newRow("full stop is no wildcard") << "axb plan" << "" << "a.b" << false;
        // An unclosed parenthesis is an invalid regular expression, so the row passes only if the
        // key is taken as plain text.
        QTest::newRow("lone parenthesis") << "call (mum" << "" << "(mu" << true;
        QTest::newRow("notes' first line") << "title" << "see key here\nmore" << "KEY" << true;
        QTest::newRow("notes' second line only") << "title" << "first\nkey" << "key" << false;
        QTest::newRow("title's second line only") << "first\nkey" << "" << "key" << false;
        // The notes contain the key, yet an item without a title is not a match.
        QTest::newRow("empty title never") << "" << "key" << "key" << false;
    }

    void searchKeyIsLiteral()
    {
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QString, key);
        QFETCH(bool, matches);
        // The check is static and needs no loaded list, so it can be asked about a single task.
        QCOMPARE(QVTableData::isItemCompatibleWithSearchKey(task({.title = title, .notes = notes}), key), matches);
        // Searching inside a list treats the text the same way (substring, any case).
        m_source.listed = list({task({.title = title, .notes = notes})});
        QVTableData model(m_source);
        // The source returns the same list to every owner but the boxes, so this simply loads the
        // one task into an ungrouped list.
        model.loadContexts();
        model.searchTasks(key);
        // The two searches are compared for single-line texts with a title; for the other rows the
        // result of the search inside the list is not asserted.
        if (!title.contains(QLatin1Char('\n')) && !notes.contains(QLatin1Char('\n')) && !title.isEmpty())
            QCOMPARE(model.countOfFilteredItems(), matches ? 1 : 0);
    }

    // An edited task that no longer passes the tag filter leaves the groups and the filtered items
    // but stays loaded (its edited copy in place of the old one): it shows once the filter is off.
    void editedTaskHiddenByTheTagFilterStaysLoaded()
    {
        const TaskPtr a = task({.title = "a", .tags = {"a"}}), b = task({.title = "b", .tags = {"a"}});
        m_source.boxes[QVBoxTypeNext] = list({a, b});
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeNext), QVDate());
        // Filtering sets the filtered items, and groupTasks() then rebuilds the sections from
        // them, so both calls are needed before the sections are read.
        model.filterTasks(QStringList{"a"});
        model.groupTasks();
        TaskPtr untagged = a->copy();
        untagged->setTags({});
        // An empty result tells the caller that the task is now in no group.
        QCOMPARE(model.updateItem(untagged), std::nullopt);
        QCOMPARE(model.countOfFilteredItems(), 1);
        QCOMPARE(model.countOfItems(), 2);
        // Pointers are compared here, so the two checks prove that the edited copy itself took the
        // place of the old object.
        QVERIFY(model.items().contains(untagged));
        QVERIFY(!model.items().contains(a));
        model.filterTasks(std::nullopt);
        model.groupTasks();
        QCOMPARE(model.numberOfItems(), 2);
    }

    // Processing lists are never grouped, whatever the box's grouping.
    void forcedNoGroupingInEveryLoader()
    {
        m_source.boxes[QVBoxTypeNext] = list({task({.title = "x", .project = "P"}), task({.title = "y"})});
        m_source.listed = m_source.boxes[QVBoxTypeNext];
        QVTableData model(m_source);
        // Set once before the first load and still in force for the second one, where the filter
        // asks for grouping by project.
        model.setForceGroupByNone(true);
        model.loadTasksInBox(box(QVBoxTypeNext), QVDate());
        QVERIFY(!model.isGrouped());
        QCOMPARE(model.numberOfGroups(), 1);
        auto filter = std::make_shared<Filter>();
        filter->setGroupBy(QStringLiteral("project"));
        model.loadItemsInFilter(filter);
        QVERIFY(!model.isGrouped());
    }

    void tagFilter_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("expected");
        // A task must carry all the given tags: "ab" has both, while "a" lacks one of them.
        QTest::newRow("both tags, projects leave") << QStringList{"a", "b"} << QStringList{"ab"};
        QTest::newRow("one tag") << QStringList{"a"} << QStringList{"a", "ab"};
        // A null text inside the list is not the same as an empty list: it asks for items without
        // tags, while an empty list asks for no filtering.
        QTest::newRow("null entry is untagged, keeps projects") << QStringList{QString()} << QStringList{"none", "Proj"};
        QTest::newRow("empty list clears the filter")
            << QStringList{} << QStringList{"a", "ab", "none", "Proj", "untagged-named", "nothing-named"};
        // Tags named like the menu's fixed entries are tags.
        QTest::newRow("tag named like the untagged entry")
            << QStringList{QVLocalizedString(lskey_filter_untagged)} << QStringList{"untagged-named"};
        QTest::newRow("tag named like the nothing entry")
            << QStringList{QVLocalizedString(lskey_filter_nothing)} << QStringList{"nothing-named"};
    }

    void tagFilter()
    {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, expected);
        // Each title describes its tags. The last two tasks carry tags spelled like the menu's own
        // entries, so they must not be taken for untagged items.
        m_source.listed = list({task({.title = "a", .tags = {"a"}}), task({.title = "ab", .tags = {"a", "b"}}),
                                task({.title = "none"}), project(QStringLiteral("Proj")),
                                task({.title = "untagged-named", .tags = {QVLocalizedString(lskey_filter_untagged)}}),
                                task({.title = "nothing-named", .tags = {QVLocalizedString(lskey_filter_nothing)}})});
        QVTableData model(m_source);
        model.loadItemsInFilter(std::make_shared<Filter>());
        model.filterTasks(filters);
        QStringList titles;
        // Read straight after filterTasks(), without a regrouping: the filtered items are up to
        // date before the sections are.
        for (const QVObjectPtr &item : model.filteredItems())
            titles << titleOf(item);
        QCOMPARE(titles, expected);
        // The filter survives a reload, unless it was cleared.
        model.rebuildData();
        QCOMPARE(model.countOfFilteredItems(), expected.size());
    }

    void manualReordering()
    {
        // Two tasks in the do-it-now group, ordered by position, and two in the afternoon group,
        // which is ordered by start and therefore cannot be arranged by hand.
        const TaskPtr first = task({.title = "1", .attribute = QVTaskAttributePlan, .start = at(0), .now = true, .position = 1});
        const TaskPtr second = task({.title = "2", .attribute = QVTaskAttributePlan, .start = at(0), .now = true, .position = 2});
        const TaskPtr other = task({.title = "o", .attribute = QVTaskAttributePlan, .start = at(0, 15), .timed = true});
        const TaskPtr other2 = task({.title = "p", .attribute = QVTaskAttributePlan, .start = at(0, 16), .timed = true});
        m_source.boxes[QVBoxTypeToday] = list({first, second, other, other2});
        QVTableData today(m_source);
        today.loadTasksInBox(box(QVBoxTypeToday), QVDate());
        QVERIFY(today.canMoveItem(second, 0));
        QVERIFY(!today.canMoveItem(other, 1));   // outside the do-it-now group
        // The group has two rows, so the valid targets are 0 and 1. The target is the row after
        // the move, not a gap between rows, and 2 is refused.
        QVERIFY(!today.canMoveItem(second, 2));  // past the group's end
        QVERIFY(!today.moveItem(second, 2));
        QVERIFY(today.moveItem(second, 1));      // onto its own place
        QVERIFY(today.moveItem(second, 0));
        QCOMPARE(layout(today).first(), QStringLiteral("#quorva_now: 2 1"));
        // A task that is not in the list is refused even though the target row exists.
        QVERIFY(!today.moveItem(task({.title = "absent"}), 0));

        m_source.boxes[QVBoxTypeNext] = list({task({.title = "x", .project = "A"}), task({.title = "y", .project = "B"})});
        QVTableData next(m_source);
        next.loadTasksInBox(box(QVBoxTypeNext), QVDate());
        // "y" is the single row of section 1. The target row counts within the item's own section,
        // so row 0 is valid there.
        QVERIFY(next.canMoveItem(next.itemAtIndexPath(QVIndexPath{1, 0}), 0));
    }

    // A drop gives the moved item a position between its new neighbours and stores it; a row
    // dropped onto its own place stores nothing.
    void moveStoresThePosition()
    {
        QList<QVObjectPtr> stored;
        // Replaces the real storing with a list that records each call, so the test can see which
        // items are written and when. Returning true reports success to the model.
        QVBizManualSort::setItemStore([&stored](QVBizManualSort::Kind, const QVObjectPtr &item) {
            stored << item;
            return true;
        });
        // The positions leave wide gaps, so there is room for a new value between two neighbours
        // without changing either of them.
        const TaskPtr a = task({.title = "a", .position = 1024});
        const TaskPtr b = task({.title = "b", .position = 2048});
        const TaskPtr c = task({.title = "c", .position = 3072});
        m_source.boxes[QVBoxTypeNext] = list({c, a, b});
        QVTableData model(m_source);
        model.loadTasksInBox(box(QVBoxTypeNext), QVDate());
        QCOMPARE(layout(model), QStringList{"#not_set: a b c"});

        // After sorting, "c" already stands at row 2. The move succeeds, but there is nothing to
        // write.
        QVERIFY(model.moveItem(c, 2));
        QVERIFY(stored.isEmpty());
        QVERIFY(model.moveItem(c, 1));
        QCOMPARE(layout(model), QStringList{"#not_set: a c b"});
        // Just the moved task is stored; "a" and "b" keep their positions.
        QCOMPARE(stored, QList<QVObjectPtr>{c});
        // Strictly between 1024 and 2048. A value equal to either neighbour would leave the order
        // to other sort rules after a reload.
        QVERIFY(c->position() > a->position() && c->position() < b->position());
        // The next regrouping keeps the order, read from the positions.
        model.reformData();
        QCOMPARE(layout(model), QStringList{"#not_set: a c b"});
        // An empty function takes the place of the lambda, which refers to the local list and must
        // not be called once that list is gone.
        QVBizManualSort::setItemStore({});
    }

    void groupingMenu()
    {
        m_source.boxes[QVBoxTypeSomeday] = list({task({.title = "a", .attribute = QVTaskAttributeNoPlan, .project = "P"})});
        QVTableData model(m_source);
        const BoxPtr someday = box(QVBoxTypeSomeday);
        model.loadTasksInBox(someday, QVDate());
        // The options are compared in order, since the menu shows them in that order. They are
        // localized titles, and changeGroupMethodTo() takes such a title back.
        QCOMPARE(model.groupbyOptions(), (QStringList{QVLocalizedString(lskey_groupby_end_at), QVLocalizedString(lskey_context),
                                                      QVLocalizedString(lskey_project), QVLocalizedString(lskey_priority)}));
        // Without a store the box keeps its former grouping; the list regroups all the same.
        QVERIFY(!model.changeGroupMethodTo(QVLocalizedString(lskey_project)));
        // The stored grouping stays empty, so the section below comes from the model's own state
        // and not from the box.
        QCOMPARE(someday->groupBy(), QString());
        QCOMPARE(layout(model), QStringList{"P: a"});
        // The "none" title stands for the list's default.
        model.changeGroupMethodTo(QVLocalizedString(lskey_groupby_none));
        QCOMPARE(model.groupType(), qint64(QVGroupTypePriority));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it; without that include the test does not link.
QUORVA_TEST_MAIN(TestQVTableData)
#include "tst_QVTableData.moc"
