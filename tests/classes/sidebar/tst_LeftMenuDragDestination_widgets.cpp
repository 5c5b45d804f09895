// The sidebar's drop target: which dragged tasks, projects and goals each row takes, what a drop
// stores and reports, a drag of several items, and the day picker of a drop on Scheduled.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Filter.h"
#include "KWPasteboard.h"
#include "KXMoveableWindow.h"
#include "LeftMenuViewController+DragDestination.h"
#include "LegacyRepeater.h"
#include "QVDBGoal.h"
#include "QVDBTask.h"
#include "QVDateTimePickerViewController.h"
#include "QVDropWindowManager.h"
#include "QVLeftMenuDelegate.h"
#include "QVTableDragData.h"

#include <QCalendarWidget>
#include <QUrl>

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;
using QuorvaTest::RecordingObserver;

namespace {

// Counts the reports of finished drops. The tests expect one report per drop however many items it
// had, and none while a day is still awaited or when the drop is refused.
class CountingDelegate final : public QVLeftMenuDelegate
{
public:
    void leftMenuDidAcceptDropItems() override { ++accepted; }
    int accepted = 0;
};

// An unset date becomes "-", so the expected strings can state that a start is missing. The format
// ends at minutes, so seconds play no part in the comparisons.
QString stamp(const QVDate &date)
{
    return date.isValid() ? date.stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
}

// The stored state of a task that a drop may change.
QString describeTask(const TaskPtr &task)
{
    // The lookup found no such row; the word keeps a vanished task apart from one whose fields are
    // merely empty.
    if (!task)
        return QStringLiteral("gone");
    // Attribute and start are always written, the other parts only when set, in a fixed order. An
    // expected string without "end" or "goal" therefore also asserts that the stored task has
    // none.
    QStringList parts{QStringLiteral("attr %1").arg(task->attribute()),
                      QStringLiteral("start %1").arg(stamp(task->startAt()))};
    if (task->allday())
        parts << QStringLiteral("all-day");
    if (task->endAt().isValid())
        parts << QStringLiteral("end %1").arg(stamp(task->endAt()));
    // The id decides whether a project is named, and the title is what gets printed, so the string
    // covers both: an id with a wrong title shows up as a difference.
    if (!task->projectId().isEmpty())
        parts << QStringLiteral("project %1").arg(task->projectTitle());
    if (!task->goalId().isEmpty())
        parts << QStringLiteral("goal %1").arg(task->goalTitle());
    if (!task->contextId().isEmpty())
        parts << QStringLiteral("context %1").arg(task->contextTitle());
    if (task->hasRepeater())
        parts << QStringLiteral("repeats");
    if (task->completed().isValid())
        parts << QStringLiteral("completed");
    if (task->trashed().isValid())
        parts << QStringLiteral("trashed");
    return parts.join(QStringLiteral(", "));
}

// Follows the scheme of describeTask with the status in place of the attribute. The context comes
// before the goal here, the reverse of the order for tasks, which matters when writing an expected
// string.
QString describeProject(const ProjectPtr &project)
{
    if (!project)
        return QStringLiteral("gone");
    QStringList parts{QStringLiteral("status %1").arg(project->status()),
                      QStringLiteral("start %1").arg(stamp(project->startAt()))};
    if (project->endAt().isValid())
        parts << QStringLiteral("end %1").arg(stamp(project->endAt()));
    if (!project->contextId().isEmpty())
        parts << QStringLiteral("context %1").arg(project->contextTitle());
    if (!project->goalId().isEmpty())
        parts << QStringLiteral("goal %1").arg(project->goalTitle());
    if (project->completed().isValid())
        parts << QStringLiteral("completed");
    if (project->trashed().isValid())
        parts << QStringLiteral("trashed");
    return parts.join(QStringLiteral(", "));
}

// A goal is taken by Completed and Trash only, so these two marks are the whole of what a drop can
// change on it.
QString describeGoal(const GoalPtr &goal)
{
    if (!goal)
        return QStringLiteral("gone");
    QStringList parts{QStringLiteral("goal")};
    if (goal->completed().isValid())
        parts << QStringLiteral("completed");
    if (goal->trashed().isValid())
        parts << QStringLiteral("trashed");
    return parts.join(QStringLiteral(", "));
}

using Dragged = LeftMenuDragDestination::DraggedObject;

} // namespace

class TestLeftMenuDragDestination : public QObject
{
    Q_OBJECT

    QString m_path;
    ProjectPtr m_project;   // "P"
    ContextPtr m_context;   // "C"
    GoalPtr m_goal;         // "G"
    // Made in memory by init and not stored; it exists only so that rowNamed can build a filter
    // row.
    FilterPtr m_filter;

    // Builds the task without saving it, so that build can still add an end, a rule or an
    // assignment before the single save. Without a start the task is undated.
    TaskPtr plainTask(const QString &title, qint32 attribute, const QVDate &start = QVDate(), bool allDay = false)
    {
        auto task = std::make_shared<Task>();
        task->setTitle(title);
        task->setAttribute(attribute);
        task->setAllday(allDay);
        task->setStartAt(start);
        task->setStoredAttribute(attribute);
        return task;
    }
    // Returns the object it was given, now stored, or null when the save fails.
    TaskPtr store(const TaskPtr &task) { return QVBizTask::sharedInstance().save(task) ? task : nullptr; }
    ProjectPtr storeProject(const QString &title, qint32 status, const QVDate &start = QVDate())
    {
        auto project = std::make_shared<Project>();
        project->setTitle(title);
        project->setStatus(status);
        project->setStartAt(start);
        return QVBizProject::sharedInstance().saveProject(project) ? project : nullptr;
    }

    // The stored object a fixture name stands for, titled "T", "X" or "Y".
    Dragged build(const QString &fixture, const QString &title = QStringLiteral("T"))
    {
        // The tests run at 14 Dec 2026 10:30, so nine o'clock is already past but still today, and
        // a task at this time belongs to Today and is not overdue.
        const QVDate today9 = localDate(2026, 12, 14, 9);
        if (fixture == "inbox task")
            return store(plainTask(title, QVTaskAttributeInbox));
        if (fixture == "next task")
            return store(plainTask(title, QVTaskAttributeNext));
        if (fixture == "today task")
            return store(plainTask(title, QVTaskAttributePlan, today9));
        if (fixture == "overdue task")
            return store(plainTask(title, QVTaskAttributePlan, localDate(2026, 12, 10, 9)));
        // The odd time of 15:45 makes it visible whether a move keeps the time of day or sets a
        // new one.
        if (fixture == "scheduled task")
            return store(plainTask(title, QVTaskAttributePlan, localDate(2026, 12, 20, 15, 45)));
        if (fixture == "all-day scheduled task")
            return store(plainTask(title, QVTaskAttributePlan, localDate(2026, 12, 18), true));
        if (fixture == "timed task ending 22 Dec") {
            TaskPtr task = plainTask(title, QVTaskAttributePlan, localDate(2026, 12, 20, 15, 45));
            task->setEndAt(localDate(2026, 12, 22, 18));
            return store(task);
        }
        if (fixture == "today task ending today") {
            TaskPtr task = plainTask(title, QVTaskAttributePlan, today9);
            task->setEndAt(localDate(2026, 12, 14, 18));
            return store(task);
        }
        if (fixture == "overdue task ending today") {
            TaskPtr task = plainTask(title, QVTaskAttributePlan, localDate(2026, 12, 10, 9));
            task->setEndAt(localDate(2026, 12, 14, 18));
            return store(task);
        }
        if (fixture == "completed task") {
            // The task is stored first and then completed through the state service, so it reaches
            // the state the way the program itself does it. The trashed and archived tasks are
            // made likewise.
            TaskPtr task = store(plainTask(title, QVTaskAttributeNext));
            QVBizTaskState::sharedInstance().complete(task);
            return task;
        }
        if (fixture == "trashed task") {
            TaskPtr task = store(plainTask(title, QVTaskAttributeNext));
            QVBizTaskState::sharedInstance().trash(task);
            return task;
        }
        if (fixture == "archived task") {
            TaskPtr task = store(plainTask(title, QVTaskAttributeNext));
            QVBizTaskState::sharedInstance().complete(task);
            // The mark is written straight into the table. The statement has no condition and so
            // marks every task stored up to now, which is why this fixture belongs in a test with
            // no other task.
            execPlain(m_path, QStringLiteral("update ztask set zarchived = 800000000"));
            // The object in memory knows nothing of the direct update, so the task is read again
            // before it is handed to the drag.
            return QVDatabase::current()->dbTask().findById(task->uuid(), QString());
        }
        if (fixture == "repeating task") {
            TaskPtr task = plainTask(title, QVTaskAttributePlan, today9);
            auto rule = std::make_shared<LegacyRepeater>();
            // A daily rule with cycle 1 on a task that starts today, so the next instance falls on
            // tomorrow. That instance is the cause of the second operation expected when the task
            // is dropped on a context.
            rule->setMode(QVStrRepeaterModeDaily);
            rule->setCycle(1);
            task->setLegacyRepeater(rule);
            return store(task);
        }
        if (fixture == "assigned task") {
            TaskPtr task = plainTask(title, QVTaskAttributeNext);
            auto item = std::make_shared<AssignmentItem>();
            item->setUserId(QStringLiteral("user-2"));
            item->setEmail(QStringLiteral("two@example.org"));
            auto assignment = std::make_shared<Assignment>();
            assignment->setItems({item});
            task->setAssignment(assignment);
            return store(task);
        }
        if (fixture == "task in P, G and C") {
            TaskPtr task = plainTask(title, QVTaskAttributeNext, QVDate());
            // The project is set as an object, while goal and context are set as an id together
            // with a copy of the title. Leaving out the title would show as an empty name in
            // describeTask.
            task->setProject(m_project);
            task->setGoalId(m_goal->uuid());
            task->setGoalTitle(m_goal->title());
            task->setContextId(m_context->uuid());
            task->setContextTitle(m_context->title());
            return store(task);
        }
        if (fixture == "task in P") {
            TaskPtr task = plainTask(title, QVTaskAttributeNext);
            task->setProject(m_project);
            return store(task);
        }
        if (fixture == "task in G") {
            TaskPtr task = plainTask(title, QVTaskAttributeNext);
            task->setGoalId(m_goal->uuid());
            task->setGoalTitle(m_goal->title());
            return store(task);
        }
        if (fixture == "task in C") {
            TaskPtr task = plainTask(title, QVTaskAttributeNext);
            task->setContextId(m_context->uuid());
            task->setContextTitle(m_context->title());
            return store(task);
        }
        if (fixture == "active project")
            return storeProject(title, QVProjectStatusActive);
        if (fixture == "today project")
            return storeProject(title, QVProjectStatusActive, localDate(2026, 12, 14));
        if (fixture == "inactive project")
            return storeProject(title, QVProjectStatusInactive);
        if (fixture == "scheduled project")
            return storeProject(title, QVProjectStatusInactive, localDate(2026, 12, 30));
        if (fixture == "completed project") {
            ProjectPtr project = storeProject(title, QVProjectStatusActive);
            QVBizProject::sharedInstance().completeProject(project);
            return project;
        }
        if (fixture == "trashed project") {
            ProjectPtr project = storeProject(title, QVProjectStatusActive);
            QVBizProject::sharedInstance().trashProject(project);
            return project;
        }
        if (fixture == "project in C") {
            ProjectPtr project = storeProject(title, QVProjectStatusActive);
            // The project is saved a second time with its context. Both saves are logged as
            // preparation, and the tests that compare operations clear the log after building.
            project->setContextId(m_context->uuid());
            project->setContextTitle(m_context->title());
            QVBizProject::sharedInstance().saveProject(project);
            return project;
        }
        if (fixture == "project in G") {
            ProjectPtr project = storeProject(title, QVProjectStatusActive);
            project->setGoalId(m_goal->uuid());
            project->setGoalTitle(m_goal->title());
            QVBizProject::sharedInstance().saveProject(project);
            return project;
        }
        if (fixture == "goal")
            return storedGoal(title);
        if (fixture == "completed goal") {
            GoalPtr goal = storedGoal(title);
            QVBizGoal::sharedInstance().completeGoal(goal);
            return goal;
        }
        if (fixture == "trashed goal") {
            GoalPtr goal = storedGoal(title);
            QVBizGoal::sharedInstance().trashGoal(goal);
            return goal;
        }
        // A misspelled fixture name ends the whole run here instead of passing an empty object on
        // to a test. Since qFatal does not return, no value is needed after it.
        qFatal("unknown fixture %s", qPrintable(fixture));
    }

    // The drag of one stored object, as the list pages write it.
    static std::unique_ptr<QMimeData> dragOf(const Dragged &object)
    {
        auto data = std::make_unique<QMimeData>();
        // The visitor picks the writeObject call for the kind of object held. It dereferences the
        // pointer, so the object must have been stored successfully.
        std::visit([&](const auto &item) { KWPasteboard::writeObject(*data, *item); }, object);
        return data;
    }

    // The drag of several list rows, as a list page writes it: one item per row in one QMimeData.
    static std::unique_ptr<QVTableDragData> rowsDragOf(const QList<Dragged> &objects)
    {
        auto data = std::make_unique<QVTableDragData>();
        // The items keep the order of the list, which is also the order in which the tests expect
        // the operations. The lambda names its return type because a visitor must return one type
        // for tasks, projects and goals alike.
        for (const Dragged &object : objects)
            data->appendObject(std::visit([](const auto &item) -> QVObjectPtr { return item; }, object));
        return data;
    }

    // The row a name stands for; null for "none".
    QVLeftMenuItemPtr rowNamed(const QString &name) const
    {
        // Fixed rows need nothing but their type, so the table can be shared by all calls. The
        // rows further down are built from the objects of the current test and are valid only
        // after init has run.
        static const QHash<QString, qint32> boxes{
            {"Inbox", QVLeftMenuItemInbox},       {"Today", QVLeftMenuItemToday},
            {"Next", QVLeftMenuItemNext},         {"Waiting", QVLeftMenuItemWaiting},
            {"Completed", QVLeftMenuItemCompleted}, {"Trash", QVLeftMenuItemTrash},
            {"Tomorrow", QVLeftMenuItemTomorrow}, {"Scheduled", QVLeftMenuItemScheduled},
            {"Someday", QVLeftMenuItemSomeday},   {"header", QVLeftMenuItemFocusHeader},
            {"Projects group", QVLeftMenuItemProjects}, {"Goals group", QVLeftMenuItemGoals}};
        if (boxes.contains(name))
            return std::make_shared<QVLeftMenuItem>(boxes.value(name));
        if (name == "project P")
            return std::make_shared<QVLeftMenuItem>(*m_project);
        if (name == "context C")
            return std::make_shared<QVLeftMenuItem>(*m_context);
        if (name == "goal G")
            return std::make_shared<QVLeftMenuItem>(*m_goal);
        if (name == "filter")
            return std::make_shared<QVLeftMenuItem>(*m_filter);
        if (name == "separator")
            return QVLeftMenuItem::separatorItem();
        if (name == "other project") {
            auto other = std::make_shared<Project>();
            // This project is never stored, so the row is well formed but its id leads to nothing
            // in the database, as when the project is removed while the sidebar still shows it.
            other->setUuid(QStringLiteral("GONE-PROJECT"));
            other->setTitle(QStringLiteral("Gone"));
            return std::make_shared<QVLeftMenuItem>(*other);
        }
        // A misspelled name ends up here as well; the validation test therefore accepts null only
        // for the name "none".
        return nullptr;
    }

    // Reads the object again by its id, so the result shows what reached the database and not what
    // the drop changed on an object in memory. A task also needs its repeat number to find the
    // right instance.
    static QString describe(const Dragged &object)
    {
        if (const auto *task = std::get_if<TaskPtr>(&object))
            return describeTask(QVDatabase::current()->dbTask().findById((*task)->uuid(), (*task)->repeatNo()));
        if (const auto *project = std::get_if<ProjectPtr>(&object))
            return describeProject(QVDatabase::current()->dbProject().findById((*project)->uuid()));
        return describeGoal(QVDatabase::current()->dbGoal().findById(std::get<GoalPtr>(object)->uuid()));
    }

    // Splitting an empty string would give a list with one empty entry, which is not equal to the
    // empty list recorded when nothing happened.
    static QStringList splitList(const QString &text)
    {
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("; "));
    }

    QWidget m_host;
    // A child of m_host, which owns and deletes it. It plays the part of the sidebar row under
    // which the picker opens.
    QWidget *m_pickerTarget = nullptr;

private Q_SLOTS:
    // Runs once for the whole class. The window must really be on screen, because the picker tests
    // compare global positions and visibility.
    void initTestCase()
    {
        m_host.resize(300, 400);
        m_pickerTarget = new QWidget(&m_host);
        m_pickerTarget->setGeometry(20, 60, 140, 22);
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
    }

    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
        // The boxes are written to the store first and the global data is read again after that,
        // since the Tomorrow cases depend on the setting checked below. With Tomorrow hidden they
        // would test something else.
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeTomorrow, QVBoxTypeNext,
                                       QVBoxTypeScheduled, QVBoxTypeSomeday, QVBoxTypeWaiting}));
        QVGlobalData::sharedInstance().reloadData();
        QVERIFY(!QVGlobalData::sharedInstance().isTomorrowHidden());
        // Project, context and goal are stored afresh for each data row, so an id kept from an
        // earlier row means nothing in this store.
        m_project = storedProject(QStringLiteral("P"));
        m_context = storedContext(QStringLiteral("C"));
        m_goal = storedGoal(QStringLiteral("G"));
        m_filter = std::make_shared<Filter>();
        m_filter->setUuid(QStringLiteral("FILTER-1"));
        m_filter->setTitle(QStringLiteral("F"));
        QVERIFY(m_project && m_context && m_goal);
    }

    void cleanup()
    {
        // The popup belongs to a manager shared by all tests, and some of them end with the picker
        // still open. It is closed before the store goes away.
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
        closeRuleStore();
    }

    // ---- Validation ----

    void validation_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("valid");
        // Builds the row's name from its two inputs, so a failure reads like "next task on Today".
        const auto row = [](const char *fixture, const char *row, bool valid) {
            QTest::addRow("%s on %s", fixture, row) << QString::fromLatin1(fixture) << QString::fromLatin1(row) << valid;
        };
        // Where the task already is, it cannot go again; Today past its day and Scheduled can.
        row("next task", "Next", false);
        row("next task", "Today", true);
        row("next task", "Inbox", true);
        row("inbox task", "Inbox", false);
        row("today task", "Today", false);
        // Overdue and today's tasks are both planned tasks with a start; only the day differs.
        // From 10 Dec the move to Today changes something, from 14 Dec it would not.
        row("overdue task", "Today", true);
        // The drop on Scheduled asks for a new day, so a task that is already scheduled can be
        // moved there to get another one.
        row("scheduled task", "Scheduled", true);
        row("scheduled task", "Tomorrow", true);
        row("completed task", "Completed", false);
        row("completed task", "Next", true);
        row("trashed task", "Trash", false);
        // Trash is a one-way street for a drag: a completed task may go back to Next, but a
        // trashed one may not. The same holds for the projects below.
        row("trashed task", "Next", false);
        row("archived task", "Next", false);
        // A repeating task keeps its rule: only rows whose move keeps it take it.
        for (const char *box : {"Inbox", "Today", "Next", "Waiting", "Tomorrow", "Someday"})
            row("repeating task", box, false);
        for (const char *box : {"Scheduled", "Completed", "Trash", "project P", "context C", "goal G"})
            row("repeating task", box, true);
        // An assigned task goes only to Completed, Trash, a project or a goal.
        for (const char *box : {"Inbox", "Today", "Next", "Scheduled", "Someday", "context C"})
            row("assigned task", box, false);
        for (const char *box : {"Completed", "Trash", "project P", "goal G"})
            row("assigned task", box, true);
        // Its own project, context or goal is no move.
        row("task in P", "project P", false);
        row("task in C", "context C", false);
        row("task in G", "goal G", false);
        // A project and a goal exclude each other on a task, so moving from one to the other is a
        // real change; the application cases show that the old one is dropped.
        row("task in G", "project P", true);
        row("task in P", "goal G", true);
        row("next task", "context C", true);
        // Projects: never Inbox, Waiting or a project; not where they are, except Scheduled.
        row("active project", "Inbox", false);
        row("active project", "Waiting", false);
        row("active project", "project P", false);
        row("active project", "Next", false);
        for (const char *box : {"Today", "Tomorrow", "Scheduled", "Someday", "Completed", "Trash", "context C", "goal G"})
            row("active project", box, true);
        // An inactive project without a start is already what a drop on Someday produces, status
        // 11 and no day. With a day it counts as scheduled.
        row("inactive project", "Someday", false);
        row("scheduled project", "Scheduled", true);
        row("today project", "Today", false);
        row("completed project", "Completed", false);
        row("completed project", "Next", true);
        row("trashed project", "Trash", false);
        row("trashed project", "Next", false);
        row("project in C", "context C", false);
        row("project in G", "goal G", false);
        // Goals: Completed and Trash only, a completed goal not on Completed.
        row("goal", "Completed", true);
        row("goal", "Trash", true);
        for (const char *box : {"Inbox", "Today", "Next", "Scheduled", "Someday", "goal G", "project P"})
            row("goal", box, false);
        row("completed goal", "Completed", false);
        row("completed goal", "Trash", true);
        row("trashed goal", "Trash", false);
        // Rows that take nothing, and no row at all.
        for (const char *none : {"header", "separator", "Projects group", "Goals group", "filter", "none"}) {
            // Next task and goal are both accepted by some rows, so a refusal here lies with the
            // row and not with the dragged object.
            row("next task", none, false);
            row("goal", none, false);
        }
    }

    // Covers the question asked while the drag is still moving. Null is passed for "none", so
    // validateDrop must cope with a place that has no row.
    void validation()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, row);
        QFETCH(bool, valid);
        const Dragged object = build(fixture);
        const std::unique_ptr<QMimeData> drag = dragOf(object);
        const QVLeftMenuItemPtr item = rowNamed(row);
        QVERIFY(item || row == "none");

        RecordingObserver observer;
        LeftMenuDragDestination destination(&observer);
        QCOMPARE(destination.validateDrop(*drag, item.get()), valid);
    }

    // Plain text and file lists are taken by the view but name nothing stored.
    void otherDataNamesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain text") << "text";
        QTest::newRow("file list") << "files";
        QTest::newRow("text naming no stored task") << "unknown uuid";
        QTest::newRow("empty") << "empty";
    }

    void otherDataNamesNothing()
    {
        QFETCH(QString, kind);
        // Storing the project, context and goal in init has already written operations; without
        // clearing them the empty log expected at the end could not be met.
        clearOperations(m_path);
        QMimeData data;
        if (kind == "text")
            data.setText(QStringLiteral("buy milk"));
        else if (kind == "files")
            data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))});
        else if (kind == "unknown uuid")
            KWPasteboard::writePropertyList(data, KWPasteboardTypes::propertyListWithUUID(QStringLiteral("NOPE")),
                                            KWPasteboardTypes::typesForString());
        // The kind "empty" has no branch above and arrives here as mime data without any format.
        QVERIFY(!LeftMenuDragDestination::draggedObject(data));

        RecordingObserver observer;
        CountingDelegate delegate;
        LeftMenuDragDestination destination(&observer);
        destination.setLeftMenuDelegate(&delegate);
        const QVLeftMenuItem next(QVLeftMenuItemNext);
        QVERIFY(!destination.validateDrop(data, &next));
        // The drop is tried although validation has just refused it: acceptDrop has to come to the
        // same answer by itself. Next is used because it does take ordinary tasks.
        QVERIFY(!destination.acceptDrop(data, next, m_pickerTarget));
        QCOMPARE(delegate.accepted, 0);
        QCOMPARE(operations(m_path), QStringList());
    }

    // ---- Application on every row but Scheduled ----

    void application_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("edits");
        // Each entry of ops is kind, title and a number, in the order written, with "; " between
        // entries; edits has the same form for what the observer was told. An empty string expects
        // none.
        const auto row = [](const char *fixture, const char *row, const char *stored, const char *ops,
                            const char *edits) {
            QTest::addRow("%s on %s", fixture, row) << QString::fromLatin1(fixture) << QString::fromLatin1(row)
                                                  << QString::fromUtf8(stored) << QString::fromLatin1(ops)
                                                  << QString::fromLatin1(edits);
        };
        // Tasks. "Now" is 14 Dec 2026 10:30.
        row("task in P, G and C", "Inbox", "attr 1, start -, context C", "task T 100", "task T 14");
        // A task without a start becomes an all-day task of today at midnight, since there is no
        // time of day to keep.
        row("next task", "Today", "attr 3, start 2026-12-14 00:00, all-day", "task T 100", "task T 14");
        // A timed task does not keep its 15:45 when it moves to Today: at 10:30 it gets 11:00. The
        // end on 22 Dec still lies after the new start and stays.
        row("timed task ending 22 Dec", "Today", "attr 3, start 2026-12-14 11:00, end 2026-12-22 18:00",
            "task T 100", "task T 14");
        row("today task", "Next", "attr 2, start -", "task T 100", "task T 14");
        // Next removes the start, and with it the end on the current day. In the following case
        // the end on 22 Dec lies ahead and is kept.
        row("today task ending today", "Next", "attr 2, start -", "task T 100", "task T 14");
        row("timed task ending 22 Dec", "Next", "attr 2, start -, end 2026-12-22 18:00", "task T 100", "task T 14");
        // Waiting and Someday remove the start like Next does, but they also leave the task marked
        // as all-day.
        row("today task", "Waiting", "attr 5, start -, all-day", "task T 100", "task T 14");
        row("today task", "Someday", "attr 4, start -, all-day", "task T 100", "task T 14");
        // Unlike Today, Tomorrow moves only the day: 20 Dec 15:45 becomes 15 Dec 15:45.
        row("timed task ending 22 Dec", "Tomorrow",
            "attr 3, start 2026-12-15 15:45, end 2026-12-22 18:00", "task T 100", "task T 14");
        // An end before the new start moves: a timed task's to an hour after it.
        row("overdue task ending today", "Tomorrow",
            "attr 3, start 2026-12-15 09:00, end 2026-12-15 10:00", "task T 100", "task T 14");
        // Completing and trashing leave the attribute at 2, so the task still carries the box it
        // came from.
        row("next task", "Completed", "attr 2, start -, completed", "task T 600", "task T 4");
        row("next task", "Trash", "attr 2, start -, trashed", "task T 400", "task T 6");
        // Two operations in this order: the completion is undone first with 700, then the move is
        // saved with 100. The observer hears of a single edit.
        row("completed task", "Next", "attr 2, start -", "task T 700; task T 100", "task T 14");
        // The goal disappears from the stored task when the project is set, and the other way
        // round in the next case. A context is independent of both: in the case after that,
        // project P stays.
        row("task in G", "project P", "attr 2, start -, project P", "task T 100", "task T 2");
        row("task in P", "goal G", "attr 2, start -, goal G", "task T 100", "task T 2");
        row("task in P", "context C", "attr 2, start -, project P, context C", "task T 100", "task T 2");
        // A repeating task keeps its rule; its upkeep makes tomorrow's stored instance again, an
        // update of the row the service holds.
        row("repeating task", "context C", "attr 3, start 2026-12-14 09:00, context C, repeats",
            "task T 100; task T 100", "task T 2");
        // A project row whose project is gone meanwhile takes nothing.
        row("task in G", "other project", "attr 2, start -, goal G", "", "");
        // Projects.
        row("active project", "Today", "status 10, start 2026-12-14 00:00", "project T 100", "project T 14");
        row("today project", "Next", "status 10, start -", "project T 100", "project T 14");
        // Tomorrow and Someday make an active project inactive, from status 10 to 11, the first
        // with a start and the second without. Today and Next keep it at 10.
        row("active project", "Tomorrow", "status 11, start 2026-12-15 00:00", "project T 100", "project T 14");
        row("today project", "Someday", "status 11, start -", "project T 100", "project T 14");
        row("active project", "Completed", "status 10, start -, completed", "project T 600", "project T 4");
        row("active project", "Trash", "status 10, start -, trashed", "project T 400", "project T 6");
        row("active project", "context C", "status 10, start -, context C", "project T 100", "project T 2");
        row("active project", "goal G", "status 10, start -, goal G", "project T 100", "project T 2");
        // Goals.
        row("goal", "Completed", "goal, completed", "goal T 600", "goal T 4");
        row("goal", "Trash", "goal, trashed", "goal T 400", "goal T 6");
    }

    void application()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, row);
        QFETCH(QString, stored);
        QFETCH(QString, ops);
        QFETCH(QString, edits);
        RecordingAlertPresenter alerts;
        const Dragged object = build(fixture);
        const std::unique_ptr<QMimeData> drag = dragOf(object);
        const QVLeftMenuItemPtr item = rowNamed(row);
        // Must come after build, whose saves, completions and trashings are logged too, and before
        // the drop whose operations are compared.
        clearOperations(m_path);

        RecordingObserver observer;
        CountingDelegate delegate;
        LeftMenuDragDestination destination(&observer);
        destination.setLeftMenuDelegate(&delegate);
        // The destination is used without validating first, as the rows are known to be
        // acceptable. True also covers the row of the missing project, where the drop is taken and
        // reported although nothing is stored.
        QVERIFY(destination.acceptDrop(*drag, *item, m_pickerTarget));
        QCOMPARE(describe(object), stored);
        QCOMPARE(operations(m_path), splitList(ops));
        QCOMPARE(observer.edits, splitList(edits));
        QCOMPARE(delegate.accepted, 1);
        // Only Scheduled has to ask for a day; on any other row the drop is finished when
        // acceptDrop returns.
        QVERIFY(!destination.datePicker());
    }

    // ---- Several items in one drag ----

    // Each item is validated on its own and only those that may go there are changed. Every case
    // runs as a list of items and as the one QMimeData a list page writes for several rows.
    void severalItems_data()
    {
        QTest::addColumn<bool>("listRows");
        QTest::addColumn<QStringList>("fixtures");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("ops");
        // Adds each case twice with the same expectations, once for separate items and once for
        // rows in one drag, so the two ways in cannot drift apart unnoticed.
        const auto add = [](const char *name, const QStringList &fixtures, const QString &row,
                            const QStringList &stored, const QString &ops) {
            QTest::addRow("%s, items", name) << false << fixtures << row << stored << ops;
            QTest::addRow("%s, list rows", name) << true << fixtures << row << stored << ops;
        };
        // The move to Next would drop the rule of the repeating task: it stays as it was.
        add("repeating and plain task on Next", {"repeating task", "inbox task"}, "Next",
            {"attr 3, start 2026-12-14 09:00, repeats", "attr 2, start -"}, "task Y 100");
        // Operations carry the titles X, Y and Z in the order of the fixtures, so the log shows
        // both who was saved and in which order.
        add("two tasks on Next", {"inbox task", "today task"}, "Next", {"attr 2, start -", "attr 2, start -"},
            "task X 100; task Y 100");
        // The task already in Today is not saved again; the others are.
        add("task in Today and task from Next on Today", {"today task", "next task"}, "Today",
            {"attr 3, start 2026-12-14 09:00", "attr 3, start 2026-12-14 00:00, all-day"}, "task Y 100");
        add("three tasks on Today", {"next task", "inbox task", "today task"}, "Today",
            {"attr 3, start 2026-12-14 00:00, all-day", "attr 3, start 2026-12-14 00:00, all-day",
             "attr 3, start 2026-12-14 09:00"},
            "task X 100; task Y 100");
        add("two tasks on a project", {"next task", "task in G"}, "project P",
            {"attr 2, start -, project P", "attr 2, start -, project P"}, "task X 100; task Y 100");
        // One drag may mix goals, projects and tasks; each kind is trashed by its own service and
        // logged under its own name.
        add("goal, project and task on Trash", {"goal", "active project", "next task"}, "Trash",
            {"goal, trashed", "status 10, start -, trashed", "attr 2, start -, trashed"},
            "goal X 400; project Y 400; task Z 400");
    }

    void severalItems()
    {
        QFETCH(bool, listRows);
        QFETCH(QStringList, fixtures);
        QFETCH(QString, row);
        QFETCH(QStringList, stored);
        QFETCH(QString, ops);
        RecordingAlertPresenter alerts;
        // One title per item, so a case can have three fixtures at most.
        const QStringList titles{"X", "Y", "Z"};
        QList<Dragged> objects;
        // Owns the mime data while items holds plain pointers to it. Growing the vector moves only
        // the owners, not the data, so the pointers stay valid as long as drags lives.
        std::vector<std::unique_ptr<QMimeData>> drags;
        LeftMenuDragDestination::DraggedItems items;
        for (qsizetype i = 0; i < fixtures.size(); ++i) {
            objects << build(fixtures[i], titles[i]);
            drags.push_back(dragOf(objects.last()));
            items << drags.back().get();
        }
        const std::unique_ptr<QVTableDragData> rows = rowsDragOf(objects);
        QCOMPARE(rows->count(), fixtures.size());
        clearOperations(m_path);

        RecordingObserver observer;
        CountingDelegate delegate;
        LeftMenuDragDestination destination(&observer);
        destination.setLeftMenuDelegate(&delegate);
        const QVLeftMenuItemPtr item = rowNamed(row);
        if (listRows) {
            // One item that may go to the row is enough for the whole drag to be accepted, even if
            // another one may not.
            QVERIFY(destination.validateDrop(*rows, item.get()));
            QVERIFY(destination.acceptDrop(*rows, *item, m_pickerTarget));
        } else {
            QVERIFY(destination.validateDrop(items, item.get()));
            QVERIFY(destination.acceptDrop(items, *item, m_pickerTarget));
        }
        // All objects are read back, including the skipped ones, so a change to an item that
        // should have stayed put is noticed.
        QStringList after;
        for (const Dragged &object : objects)
            after << describe(object);
        QCOMPARE(after, stored);
        QCOMPARE(operations(m_path), splitList(ops));
        QCOMPARE(delegate.accepted, 1);
    }

    // A drag where no item may go to the row is refused as a whole.
    void noValidItemRefusesTheDrop_data()
    {
        QTest::addColumn<bool>("listRows");
        QTest::newRow("items") << false;
        QTest::newRow("list rows") << true;
    }
    void noValidItemRefusesTheDrop()
    {
        QFETCH(bool, listRows);
        // The two items are refused on Today for different reasons: one would lose its rule, the
        // other is already there. Neither may open the way for the other.
        const QList<Dragged> objects{build("repeating task", "X"), build("today task", "Y")};
        const auto first = dragOf(objects[0]);
        const auto second = dragOf(objects[1]);
        const auto rows = rowsDragOf(objects);
        clearOperations(m_path);
        RecordingObserver observer;
        CountingDelegate delegate;
        LeftMenuDragDestination destination(&observer);
        destination.setLeftMenuDelegate(&delegate);
        const QVLeftMenuItem todayRow(QVLeftMenuItemToday);
        if (listRows) {
            QVERIFY(!destination.validateDrop(*rows, &todayRow));
            QVERIFY(!destination.acceptDrop(*rows, todayRow, m_pickerTarget));
        } else {
            QVERIFY(!destination.validateDrop({first.get(), second.get()}, &todayRow));
            // acceptDrop is called despite the refusal, to show that it filters the items itself
            // and reports no finished drop to the delegate.
            QVERIFY(!destination.acceptDrop({first.get(), second.get()}, todayRow, m_pickerTarget));
        }
        QCOMPARE(operations(m_path), QStringList());
        QCOMPARE(delegate.accepted, 0);
    }

    // ---- Scheduled ----

    // On Scheduled every row waits for the day; the drag itself is gone by then.
    void listRowsOnScheduled()
    {
        RecordingAlertPresenter alerts;
        const QList<Dragged> objects{build("next task", "X"), build("inactive project", "Y")};
        auto drag = rowsDragOf(objects);
        clearOperations(m_path);
        RecordingObserver observer;
        CountingDelegate delegate;
        LeftMenuDragDestination destination(&observer);
        destination.setLeftMenuDelegate(&delegate);
        const QVLeftMenuItem scheduled(QVLeftMenuItemScheduled);
        QVERIFY(destination.validateDrop(*drag, &scheduled));
        // False does not mean refused here, it means not finished yet. isWaitingForDate tells the
        // two apart.
        QVERIFY(!destination.acceptDrop(*drag, scheduled, m_pickerTarget));
        // Destroying the drag before the day is picked forces the destination to work from what it
        // copied during acceptDrop.
        drag.reset();
        QVERIFY(destination.isWaitingForDate());
        // Emitting the calendar's own signal stands for a click on the day, without depending on
        // where the day is drawn. The outer datePicker is the view controller, the inner one its
        // calendar widget.
        Q_EMIT destination.datePicker()->datePicker()->clicked(QDate(2027, 1, 5));
        // An undated task gets midnight of the picked day but is not marked as all-day, unlike
        // after a drop on Today.
        QCOMPARE(describe(objects[0]), "attr 3, start 2027-01-05 00:00");
        QCOMPARE(describe(objects[1]), "status 11, start 2027-01-05 00:00");
        QCOMPARE(operations(m_path), (QStringList{"task X 100", "project Y 100"}));
        QCOMPARE(delegate.accepted, 1);
    }

    // One picker for the whole drag; the picked day goes to every item, timed tasks keep their
    // time of day, all-day and undated tasks start at midnight, a project starts that day.
    void scheduledDropOfSeveralItems()
    {
        RecordingAlertPresenter alerts;
        // The goal cannot be scheduled. It is part of the drag to show that it is passed over and
        // neither blocks the other four nor gets a day.
        const QList<Dragged> objects{build("scheduled task", "timed"), build("all-day scheduled task", "all-day"),
                                     build("next task", "undated"), build("active project", "project"),
                                     build("goal", "goal")};
        std::vector<std::unique_ptr<QMimeData>> drags;
        LeftMenuDragDestination::DraggedItems items;
        for (const Dragged &object : objects) {
            drags.push_back(dragOf(object));
            items << drags.back().get();
        }
        clearOperations(m_path);

        RecordingObserver observer;
        CountingDelegate delegate;
        auto destination = std::make_unique<LeftMenuDragDestination>(&observer);
        destination->setLeftMenuDelegate(&delegate);
        const QVLeftMenuItem scheduled(QVLeftMenuItemScheduled);
        QVERIFY(destination->validateDrop(items, &scheduled));
        QVERIFY(!destination->acceptDrop(items, scheduled, m_pickerTarget));
        // The drag's data is gone once the drop returns; the kept copies still name the items.
        drags.clear();

        QVDateTimePickerViewController *picker = destination->datePicker();
        QVERIFY(picker);
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        // The popup is run by the shared manager, so the picker of this drop must be the one it
        // currently shows.
        QCOMPARE(manager.currentViewController(), picker);
        QVERIFY(manager.popupWindow() && manager.popupWindow()->isVisible());
        QCOMPARE(manager.popupWindow()->x(), m_pickerTarget->mapToGlobal(QPoint(0, 0)).x());
        // The day shown is the one the first task would get in Scheduled.
        QCOMPARE(picker->date(), localDate(2026, 12, 20));
        QVERIFY(ShellTest::grabToPng(manager.popupWindow(), QStringLiteral("drop-date-picker")));
        // Until a day is chosen nothing may be written or reported, otherwise closing the picker
        // could not leave things as they were.
        QCOMPARE(operations(m_path), QStringList());
        QCOMPARE(delegate.accepted, 0);

        Q_EMIT picker->datePicker()->clicked(QDate(2027, 1, 5));
        // The results differ by item although the day is the same: 15:45 is kept from the old
        // start, all-day and undated tasks begin at midnight, and the active project turns
        // inactive because its start now lies in the future.
        QCOMPARE(describe(objects[0]), "attr 3, start 2027-01-05 15:45");
        QCOMPARE(describe(objects[1]), "attr 3, start 2027-01-05 00:00, all-day");
        QCOMPARE(describe(objects[2]), "attr 3, start 2027-01-05 00:00");
        QCOMPARE(describe(objects[3]), "status 11, start 2027-01-05 00:00");
        QCOMPARE(describe(objects[4]), "goal");
        QCOMPARE(operations(m_path), (QStringList{"task timed 100", "task all-day 100", "task undated 100",
                                                  "project project 100"}));
        QCOMPARE(observer.edits, (QStringList{"task timed 14", "task all-day 14", "task undated 14",
                                              "project project 14"}));
        QVERIFY(!manager.popupWindow()->isVisible());
        QCOMPARE(delegate.accepted, 1);

        // A second report of the picker finds no drop waiting.
        Q_EMIT picker->datePicker()->activated(QDate(2027, 2, 1));
        // A calendar widget sends activated on a double click or Enter, so it can follow the
        // clicked of the same choice. The waiting items have to be given up with the first report,
        // or all four would be moved to February.
        QCOMPARE(operations(m_path).size(), 4);
        QCOMPARE(delegate.accepted, 1);
    }

    // The picked day keeps the task's time on the clock, also on the day clocks go forward.
    void scheduledTimeOfDayAcrossClockChange()
    {
        // The zone is set before the dates are built from local time. In Berlin the clocks go
        // forward on 28 March 2027, so 15 hours and 45 minutes counted from midnight would end at
        // 16:45; the test expects 15:45.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        const Dragged task = store(plainTask(QStringLiteral("T"), QVTaskAttributePlan, localDate(2027, 3, 20, 15, 45)));
        const auto drag = dragOf(task);
        RecordingObserver observer;
        LeftMenuDragDestination destination(&observer);
        // The row is a temporary that is gone after this statement, so the waiting drop may not
        // hold on to it.
        QVERIFY(!destination.acceptDrop(*drag, QVLeftMenuItem(QVLeftMenuItemScheduled), m_pickerTarget));
        Q_EMIT destination.datePicker()->datePicker()->clicked(QDate(2027, 3, 28));
        QCOMPARE(describe(task), "attr 3, start 2027-03-28 15:45");
    }

    // A project dropped on Scheduled with a day up to today becomes active.
    void scheduledProjectOnPastDay()
    {
        const Dragged project = build("inactive project");
        const auto drag = dragOf(project);
        RecordingObserver observer;
        LeftMenuDragDestination destination(&observer);
        QVERIFY(!destination.acceptDrop(*drag, QVLeftMenuItem(QVLeftMenuItemScheduled), m_pickerTarget));
        // Reports the day straight to the destination, this time with a time of 16:00. The project
        // still starts at midnight, and as 14 Dec is today its status goes from 11 to 10.
        destination.datetimePickerDidPickDate(destination.datePicker(), localDate(2026, 12, 14, 16));
        QCOMPARE(describe(project), "status 10, start 2026-12-14 00:00");
    }

    // A row drawn by a view: the picker hangs under the row's rectangle, left edges level.
    void pickerUnderRowOfView()
    {
        const Dragged task = build("next task");
        const auto drag = dragOf(task);
        RecordingObserver observer;
        LeftMenuDragDestination destination(&observer);
        // A view draws many rows in one widget, so the row is given as a rectangle in the widget's
        // coordinates. Its last pixel line is 120 + 24 - 1 = 143, and the picker must begin at
        // 144, hence the extra point below.
        const QRect rowRect(10, 120, 160, 24);
        QVERIFY(!destination.acceptDrop(*drag, QVLeftMenuItem(QVLeftMenuItemScheduled), &m_host, rowRect));
        QWidget *popup = QVDropWindowManager::sharedInstance().popupWindow();
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->pos(), m_host.mapToGlobal(rowRect.bottomLeft() + QPoint(0, 1)));
        QVERIFY(destination.isWaitingForDate());
    }

    // Closing the picker without a day changes nothing and reports nothing.
    void pickerDismissed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("click outside") << "click outside";
        QTest::newRow("window no longer active") << "resign";
    }

    // Goes through three ways of leaving the picker and expects the same result for each: the
    // popup is hidden, the task is as before, and neither observer nor delegate hears anything.
    void pickerDismissed()
    {
        QFETCH(QString, how);
        const Dragged task = build("next task");
        const auto drag = dragOf(task);
        clearOperations(m_path);
        RecordingObserver observer;
        CountingDelegate delegate;
        LeftMenuDragDestination destination(&observer);
        destination.setLeftMenuDelegate(&delegate);
        QVERIFY(!destination.acceptDrop(*drag, QVLeftMenuItem(QVLeftMenuItemScheduled), m_pickerTarget));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QWidget *popup = manager.popupWindow();
        QVERIFY(popup && popup->isVisible());

        if (how == "escape") {
            // Escape is sent as a release, so the popup has to react when the key comes up.
            // sendEvent delivers at once, which allows an event on the stack and a check right
            // after it.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(popup, &release);
        } else if (how == "click outside") {
            // The point lies inside the 300 by 400 host window and away from the row at its upper
            // left. The press goes to the host and not to the popup, so the popup must notice
            // clicks on other widgets.
            const QPoint local(250, 350);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(m_host.mapToGlobal(local)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&m_host, &press);
        } else {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(popup, &deactivate);
        }
        QVERIFY(!popup->isVisible());
        QCOMPARE(describe(task), "attr 2, start -");
        QCOMPARE(operations(m_path), QStringList());
        QCOMPARE(observer.edits, QStringList());
        QCOMPARE(delegate.accepted, 0);
    }

    // Without a place to show the picker the drop changes nothing and waits for nothing.
    void scheduledWithoutPickerTarget()
    {
        const Dragged task = build("next task");
        const auto drag = dragOf(task);
        RecordingObserver observer;
        LeftMenuDragDestination destination(&observer);
        QVERIFY(!destination.acceptDrop(*drag, QVLeftMenuItem(QVLeftMenuItemScheduled), nullptr));
        QVERIFY(!destination.isWaitingForDate());
        // Even a day reported now must find nothing to apply: the drop was given up when no widget
        // was there to hang the picker on, and its task was not kept for later.
        destination.datetimePickerDidPickDate(destination.datePicker(), localDate(2027, 1, 5));
        QCOMPARE(describe(task), "attr 2, start -");
    }
};

// The generated moc source is included below because the class with Q_OBJECT is defined in this
// file and not in a header; it has to come after the class.
QUORVA_TEST_MAIN(TestLeftMenuDragDestination)
#include "tst_LeftMenuDragDestination_widgets.moc"
