// The context menu of list rows: which entries a selection gets in each list mode, their check
// marks and enabled flags, and the QMenu made from them (its entries, what a chosen entry reports,
// and a picture of the open menu).

#include "ShellTestFixture.h"

#include "Context.h"
#include "Goal.h"
#include "LegacyRepeater.h"
#include "Project.h"
#include "QVDefines.h"
#include "QVLocalizedString.h"
#include "QVObjectActionMenu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>

using namespace ShellTest;

namespace {

// Gives the stable token by which the expected strings name an action, so the data rows do not
// depend on localized titles. An action without a case here would come out as an empty string, so
// a new enumerator needs its own token before a data row can name it.
QString shortName(QVObjectAction action)
{
    switch (action) {
    case QVObjectAction::None: return QStringLiteral("none");
    case QVObjectAction::Edit: return QStringLiteral("edit");
    case QVObjectAction::Untrash: return QStringLiteral("untrash");
    case QVObjectAction::Convert: return QStringLiteral("convert");
    case QVObjectAction::Delete: return QStringLiteral("delete");
    case QVObjectAction::Activate: return QStringLiteral("activate");
    case QVObjectAction::Deactivate: return QStringLiteral("deactivate");
    case QVObjectAction::SetNow: return QStringLiteral("now");
    case QVObjectAction::UnsetNow: return QStringLiteral("notnow");
    case QVObjectAction::PickProject: return QStringLiteral("project");
    case QVObjectAction::PickContext: return QStringLiteral("context");
    case QVObjectAction::PickGoal: return QStringLiteral("goal");
    case QVObjectAction::PickTag: return QStringLiteral("tag");
    case QVObjectAction::PickPriority: return QStringLiteral("priority");
    case QVObjectAction::CopyTitle: return QStringLiteral("copy");
    case QVObjectAction::CopyComments: return QStringLiteral("copycomments");
    case QVObjectAction::EmailComments: return QStringLiteral("mail");
    case QVObjectAction::Dump: return QStringLiteral("dump");
    case QVObjectAction::Share: return QStringLiteral("share");
    }
    // Reached when the value matches no case; describe() then writes an empty name between its
    // commas.
    return {};
}

// "edit, -, goal[G1*,G2]": actions by short name, a sub-menu by the action of its entries with
// each entry's title (priorities by number), "*" for a check mark, "~" for a disabled entry.
QString describe(const QList<QVObjectActionEntry> &entries)
{
    // Builds one token per entry in menu order and joins them with ", ", so a comparison also
    // checks the order of the entries and where the separators fall.
    QStringList parts;
    for (const QVObjectActionEntry &entry : entries) {
        // The mark is used for plain commands and, worked out again below, for the entries of a
        // sub-menu. The enabled flag of a sub-menu's parent does not show in the text.
        const QString mark = entry.enabled ? QString() : QStringLiteral("~");
        if (entry.kind == QVObjectActionEntry::Kind::Separator) {
            parts << QStringLiteral("-");
        } else if (entry.kind == QVObjectActionEntry::Kind::Submenu) {
            QStringList items;
            // Priorities go by number because their titles are looked up, not fixed. The check
            // mark comes before the disabled mark, so a checked entry that is also disabled reads
            // "P1*~".
            for (const QVObjectActionEntry &child : entry.children)
                items << (child.action == QVObjectAction::PickPriority ? QString::number(child.priority) : child.title)
                             + (child.checked ? QStringLiteral("*") : QString())
                             + (child.enabled ? QString() : QStringLiteral("~"));
            // A sub-menu has no action of its own to name it, so the first child's is used. The
            // empty case must be tested before first(), which may not be called on an empty list.
            // The comments sub-menu mixes copying and mailing, so it gets a name of its own
            // instead of "copycomments".
            const QString name = entry.children.isEmpty() ? QStringLiteral("?") : entry.children.first().action == QVObjectAction::CopyComments
                                                                                     ? QStringLiteral("comments")
                                                                                     : shortName(entry.children.first().action);
            parts << name + QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
        } else {
            parts << shortName(entry.action) + mark;
        }
    }
    return parts.join(QStringLiteral(", "));
}

// Start times are built on the current date, so tasks made with it start today whenever the test
// runs.
QVDate today(int hour)
{
    const QDate date = QDate::currentDate();
    return localDate(date.year(), date.month(), date.day(), hour);
}

} // namespace

class TestQVObjectActionMenu : public QObject
{
    Q_OBJECT

    QHash<QString, QVObjectPtr> m_objects;

    // Supplies what the menu needs besides the objects: the names offered in the pick sub-menus
    // and two questions about a task. Without names the four lists stay empty, and the "no names"
    // row expects their sub-menus to be gone while priority, which has no list here, stays.
    QVObjectActionMenuSource source(bool withNames = true) const
    {
        QVObjectActionMenuSource source;
        if (withNames) {
            source.goalNames = {"G1", "G2"};
            source.projectNames = {"P1", "P2"};
            source.contextNames = {"C1"};
            source.tagNames = {"A", "B"};
        }
        // The box is asked of the task itself, so the attribute, start and flag given to it in
        // initTestCase() decide it.
        source.boxOf = [](const TaskPtr &task) { return task->getBoxType(false); };
        // Comments are faked by title: a task counts as having some when it is called "commented".
        // No comment objects are made, and the title, not the key in m_objects, has to match.
        source.hasComments = [](const TaskPtr &task) { return task->title() == QLatin1String("commented"); };
        return source;
    }

    // The title matters for check marks: a task's project is expected to be ticked where its title
    // equals one of the names in source(), as "P1" does for t.
    static ProjectPtr project(const QString &title, qint32 status)
    {
        auto project = std::make_shared<Project>();
        project->setUuid(newUuid());
        project->setTitle(title);
        project->setStatus(status);
        return project;
    }
    // The start is left unset unless given. The stored attribute is set to the same value as the
    // attribute, so the two agree from the beginning.
    static TaskPtr task(const QString &title, qint32 attribute, const QVDate &start = QVDate())
    {
        auto task = std::make_shared<Task>();
        task->setUuid(newUuid());
        task->setTitle(title);
        task->setAttribute(attribute);
        task->setStartAt(start);
        task->setStoredAttribute(attribute);
        return task;
    }

    // Keeps the order of the names, which counts because the first object shapes the menu. An
    // unknown name yields a null pointer, used on purpose by the "missing goal" row. Skipping
    // empty parts makes "" an empty selection instead of a list holding one null.
    QList<QVObjectPtr> selection(const QString &names) const
    {
        QList<QVObjectPtr> objects;
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            objects << m_objects.value(name);
        return objects;
    }

private Q_SLOTS:
    // Qt Test calls this once before the other test methods. The data rows use the keys given
    // here, which can differ from the titles: "trashedTask" is titled "trashed".
    void initTestCase()
    {
        // These two are not selectable by key. They serve as the projects of t and tA, and their
        // titles repeat the project names in source().
        const ProjectPtr p1 = project("P1", QVProjectStatusActive);
        const ProjectPtr p2 = project("P2", QVProjectStatusActive);

        // t: a Next task in P1 and C1 with tags A and B, priority 2.
        TaskPtr t = task("t", QVTaskAttributeNext);
        t->setProject(p1);
        t->setStoredAttribute(QVTaskAttributeNext);
        // The context is given by id and title alone, with no Context object behind it. The title
        // "C1" is the one name in the source's context list.
        t->setContextId("c1");
        t->setContextTitle("C1");
        t->setTags({"A", "B"});
        t->setPriority(2);
        m_objects["t"] = t;

        // Differs from t in each pick: another project, no context, tag A without B and no
        // priority set. Selecting both shows which check marks survive when the objects disagree.
        TaskPtr tA = task("tA", QVTaskAttributeNext);
        tA->setProject(p2);
        tA->setStoredAttribute(QVTaskAttributeNext);
        tA->setTags({"A"});
        m_objects["tA"] = tA;

        // The unflagged partner of now1: both are Plan tasks starting today, so a selection of the
        // two differs in the flag and not in the kind of task.
        m_objects["today"] = task("today", QVTaskAttributePlan, today(9));
        TaskPtr now1 = task("now1", QVTaskAttributePlan, today(10));
        now1->setNow(true);
        m_objects["now1"] = now1;
        // Flagged like now1 but with the Next attribute and no start, so "all flagged" covers two
        // different kinds of task.
        TaskPtr now2 = task("now2", QVTaskAttributeNext);
        now2->setNow(true);
        m_objects["now2"] = now2;
        m_objects["inbox"] = task("inbox", QVTaskAttributeInbox);
        m_objects["commented"] = task("commented", QVTaskAttributeInbox);

        TaskPtr trashed = task("trashed", QVTaskAttributeNext);
        trashed->setTrashed(QVDate::now());
        m_objects["trashedTask"] = trashed;
        TaskPtr archived = task("archived", QVTaskAttributeNext);
        archived->setCompleted(QVDate::now());
        archived->setArchived(QVDate::now());
        m_objects["archivedTask"] = archived;

        // Starts at the same hour as "today" and has the same attribute, so the daily rule is what
        // sets the two apart.
        TaskPtr repeating = task("repeating", QVTaskAttributePlan, today(9));
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QVStrRepeaterModeDaily);
        rule->setCycle(1);
        repeating->setLegacyRepeater(rule);
        m_objects["repeating"] = repeating;

        // p: an active project in G1 and C1.
        ProjectPtr p = project("p", QVProjectStatusActive);
        p->setGoalId("g1");
        p->setGoalTitle("G1");
        p->setContextId("c1");
        p->setContextTitle("C1");
        m_objects["p"] = p;
        m_objects["inactive"] = project("inactive", QVProjectStatusInactive);
        // Still has the active status although it is completed. Its row expects neither activate
        // nor deactivate, so completion outweighs the status.
        ProjectPtr completed = project("completed", QVProjectStatusActive);
        completed->setCompleted(QVDate::now());
        m_objects["completedProject"] = completed;
        ProjectPtr trashedProject = project("trashedProject", QVProjectStatusActive);
        trashedProject->setTrashed(QVDate::now());
        m_objects["trashedProject"] = trashedProject;
        ProjectPtr archivedProject = project("archivedProject", QVProjectStatusActive);
        archivedProject->setArchived(QVDate::now());
        m_objects["archivedProject"] = archivedProject;

        // Contexts and goals get a title and no more, since their rows expect no pick sub-menus.
        // The title repeats a name in source() without any effect on those menus.
        auto context = std::make_shared<Context>();
        context->setTitle("C1");
        m_objects["context"] = context;
        auto goal = std::make_shared<Goal>();
        goal->setTitle("G1");
        m_objects["goal"] = goal;
        auto trashedGoal = std::make_shared<Goal>();
        trashedGoal->setTitle("G2");
        trashedGoal->setTrashed(QVDate::now());
        m_objects["trashedGoal"] = trashedGoal;
    }

    // One row per selection, written as keys for selection(), with the mode, whether the source
    // has names, and the expected menu in the notation of describe(). No target is passed in
    // entries(), so no row has a disabled mark.
    void entries_data()
    {
        QTest::addColumn<QString>("objects");
        QTest::addColumn<bool>("processing");
        QTest::addColumn<bool>("withNames");
        QTest::addColumn<QString>("expected");

        // The picks of t with its own values ticked: P1, C1, both tags and priority 2. The goals
        // carry no tick, as t is given no goal.
        const QString tPicks = "goal[G1,G2], project[P1*,P2], context[C1*], tag[A*,B*], priority[0,1,2*,3]";
        QTest::newRow("nothing") << "" << false << true << "";
        // The null object is dropped before the menu is chosen: the result equals the "goal" row,
        // a menu for one object, and not the shorter form for several.
        QTest::newRow("a missing object is left out") << "missing goal" << false << true << "edit, copy, -, delete";
        QTest::newRow("open task") << "t" << false << true
                                   << "edit, now, convert, copy, -, " + tPicks + ", -, delete";
        // Processing mode drops convert, copy and the pick sub-menus from a single task's menu and
        // leaves edit, the now item and delete.
        QTest::newRow("open task, processing") << "t" << true << true << "edit, now, -, delete";
        QTest::newRow("inbox task: no now item") << "inbox" << true << true << "edit, -, delete";
        QTest::newRow("task with the flag") << "now1" << true << true << "edit, notnow, -, delete";
        QTest::newRow("trashed task") << "trashedTask" << false << true << "untrash";
        QTest::newRow("archived task") << "archivedTask" << false << true << "";
        // The now item is missing too, although the task starts today just as "today" does, which
        // gets one in the last row.
        QTest::newRow("repeating task: no convert")
            << "repeating" << false << true
            << "edit, copy, -, goal[G1,G2], project[P1,P2], context[C1], tag[A,B], priority[0*,1,2,3], -, delete";
        // The comment entries form a group of their own before delete. Their titles are written
        // out by describe(), so this row expects the English texts. As an Inbox task it has no now
        // item but can still be converted.
        QTest::newRow("task with comments")
            << "commented" << false << true
            << "edit, convert, copy, -, goal[G1,G2], project[P1,P2], context[C1], tag[A,B], priority[0*,1,2,3], -, "
               "comments[Copy All Comments,Email Comments], -, delete";
        QTest::newRow("no names: priority stays")
            << "t" << false << false << "edit, now, convert, copy, -, priority[0,1,2*,3], -, delete";
        // A project has activate or deactivate where a task has its now item, and it lacks
        // project, tag and priority sub-menus.
        QTest::newRow("active project") << "p" << false << true
                                        << "edit, deactivate, copy, -, goal[G1*,G2], context[C1*], -, delete";
        // The same text as in normal mode: unlike a task's menu, a project's is not shortened
        // while processing.
        QTest::newRow("active project, processing")
            << "p" << true << true << "edit, deactivate, copy, -, goal[G1*,G2], context[C1*], -, delete";
        QTest::newRow("inactive project") << "inactive" << false << true
                                          << "edit, activate, copy, -, goal[G1,G2], context[C1], -, delete";
        QTest::newRow("completed project") << "completedProject" << false << true
                                           << "edit, copy, -, goal[G1,G2], context[C1], -, delete";
        QTest::newRow("trashed project") << "trashedProject" << false << true << "untrash";
        QTest::newRow("archived project") << "archivedProject" << false << true << "";
        // No copy entry here, unlike the goal in the next row.
        QTest::newRow("context") << "context" << false << true << "edit, -, delete";
        QTest::newRow("goal") << "goal" << false << true << "edit, copy, -, delete";
        QTest::newRow("trashed goal") << "trashedGoal" << false << true << "untrash";

        // Several objects get another layout: edit, convert and copy are gone, and delete moves up
        // before the separator. C1 stays ticked because both objects are in it. G1 is not ticked,
        // since p has that goal and t has none.
        QTest::newRow("task then project")
            << "t p" << false << true
            << "now, delete, -, goal[G1,G2], project[P1*,P2], context[C1*], tag[A*,B*], priority[0,1,2*,3]";
        // The same two objects in the other order. With the project first, tags and priority
        // disappear, while the project sub-menu remains for the task and ticks P1.
        QTest::newRow("project then task: no tags or priority")
            << "p t" << false << true << "now, delete, -, goal[G1,G2], project[P1*,P2], context[C1*]";
        // C1 is ticked from the task alone; the Context object, though titled "C1" itself, does
        // not clear the mark.
        QTest::newRow("context then task: no project")
            << "context t" << false << true << "now, delete, -, goal[G1,G2], context[C1*]";
        QTest::newRow("goal then task: no project")
            << "goal t" << false << true << "now, delete, -, goal[G1,G2], context[C1*]";
        // The first object decides: t is open, yet untrash is all that is offered.
        QTest::newRow("first trashed: only untrash") << "trashedTask t" << false << true << "untrash";
        QTest::newRow("first trashed project: only untrash") << "trashedProject t" << false << true << "untrash";
        // An archived task alone gets an empty menu, but at the head of a selection it does not
        // suppress the others. P1, C1 and the tags of t are unticked because the archived task
        // lacks them.
        QTest::newRow("first archived: a full menu")
            << "archivedTask t" << false << true
            << "delete, -, goal[G1,G2], project[P1,P2], context[C1], tag[A,B], priority[0*,1,2,3]";
        // One task has the flag and the other does not, so neither setting nor clearing it is
        // offered.
        QTest::newRow("mixed flags: no now item")
            << "now1 today" << false << true
            << "delete, -, goal[G1,G2], project[P1,P2], context[C1], tag[A,B], priority[0*,1,2,3]";
        QTest::newRow("all flagged")
            << "now1 now2" << true << true << "notnow, delete";
        // now1 alone would offer notnow; the Inbox task beside it removes the item altogether.
        QTest::newRow("one in Inbox hides the now item") << "now1 inbox" << true << true << "delete";
        // A tick needs agreement for project, context and tags: P1 against P2 gives none, and A is
        // on both tasks while B is on t alone. Priority differs: 2 stays ticked although tA has
        // none set, so the first task's value shows.
        QTest::newRow("different projects, shared tag")
            << "t tA" << false << true
            << "now, delete, -, goal[G1,G2], project[P1,P2], context[C1], tag[A*,B], priority[0,1,2*,3]";
        // With no pick sub-menus to follow, the separator goes as well.
        QTest::newRow("several, processing") << "t today" << true << true << "now, delete";
    }

    void entries()
    {
        // Two functions named describe meet here: the menu's makes the entries and the one above
        // turns them into text. For "t" in processing mode the result is "edit, now, -, delete".
        QFETCH(QString, objects);
        QFETCH(bool, processing);
        QFETCH(bool, withNames);
        QFETCH(QString, expected);
        const auto mode = processing ? QVObjectActionMenu::Mode::Processing : QVObjectActionMenu::Mode::Normal;
        QCOMPARE(describe(QVObjectActionMenu::describe(selection(objects), mode, source(withNames))), expected);
    }

    // Each entry carries the objects it acts on: picks the collected objects of their kinds, the
    // single-object entries the first object, the comment entries the task.
    void representedObjects()
    {
        // The project stands between the two tasks, so the picks meant for tasks must filter it
        // out and still keep the order t, tA.
        const QList<QVObjectPtr> objects = selection("t p tA");
        const auto entries = QVObjectActionMenu::describe(objects, QVObjectActionMenu::Mode::Normal, source());
        QHash<QVObjectAction, QList<QVObjectPtr>> byAction;
        // Flattens the menu: a sub-menu contributes its children, a plain entry a list of itself.
        // Children of one sub-menu share an action, so the map ends up with the objects of the
        // last one.
        for (const QVObjectActionEntry &entry : entries)
            for (const QVObjectActionEntry &item : entry.kind == QVObjectActionEntry::Kind::Submenu ? entry.children : QList{entry})
                byAction[item.action] = item.objects;
        // A missing action makes operator[] insert an empty list, so the comparison fails with a
        // message instead of crashing.
        QCOMPARE(byAction[QVObjectAction::PickGoal], objects);
        QCOMPARE(byAction[QVObjectAction::PickContext], objects);
        QCOMPARE(byAction[QVObjectAction::PickProject], selection("t tA"));
        QCOMPARE(byAction[QVObjectAction::PickTag], selection("t tA"));
        QCOMPARE(byAction[QVObjectAction::PickPriority], selection("t tA"));
        QCOMPARE(byAction[QVObjectAction::Delete], objects);

        const auto single = QVObjectActionMenu::describe(selection("commented"), QVObjectActionMenu::Mode::Normal, source());
        for (const QVObjectActionEntry &entry : single) {
            if (entry.kind == QVObjectActionEntry::Kind::Submenu && entry.menuTitle == "Comments") {
                QCOMPARE(entry.children.size(), 2);
                // The second child is Email Comments, the order the "task with comments" row
                // expects.
                QCOMPARE(entry.children.at(1).objects, selection("commented"));
            }
            if (entry.action == QVObjectAction::Edit || entry.action == QVObjectAction::CopyTitle)
                QCOMPARE(entry.objects, selection("commented"));
        }
    }

    // Copy as JSON and the Share sub-menu (one entry per service, on the single object) follow
    // Copy title only for a target that takes them; the lists' menu (no target) has neither.
    void dumpAndShareOnlyForATargetThatTakesThem_data()
    {
        QTest::addColumn<QString>("objects");
        QTest::addColumn<bool>("takes");
        QTest::addColumn<QString>("copyAndAfter");   // the entries from copy on, up to the separator
        QTest::newRow("task, lists' menu") << "t" << false << "copy";
        QTest::newRow("task, taken") << "t" << true << "copy, dump, share[Facebook,Twitter,Weibo]";
        QTest::newRow("project, taken") << "p" << true << "copy, dump, share[Facebook,Twitter,Weibo]";
        // A menu for several objects has no copy entry, so the part to compare is empty even with
        // a target that takes everything.
        QTest::newRow("two tasks, taken") << "t tA" << true << "";
    }
    void dumpAndShareOnlyForATargetThatTakesThem()
    {
        QFETCH(QString, objects);
        QFETCH(bool, takes);
        QFETCH(QString, copyAndAfter);
        // Stands for a target that accepts whatever it is asked about. A default-made Handles,
        // used below for the other case, means that there is no target.
        const QVObjectActionMenu::Handles all = [](QVObjectAction) { return true; };
        const QList<QVObjectPtr> selected = selection(objects);
        const auto entries = QVObjectActionMenu::describe(selected, QVObjectActionMenu::Mode::Normal, source(),
                                                          takes ? all : QVObjectActionMenu::Handles());
        const QString described = describe(entries);
        const qsizetype from = described.indexOf(QStringLiteral("copy"));
        // Cuts out the text from copy up to the next separator. For t without a target, "edit,
        // now, convert, copy, -, ..." has copy at 20 and the next ", -" at 24, which leaves the
        // four letters "copy".
        const QString part = from < 0 ? QString() : described.mid(from, described.indexOf(QStringLiteral(", -"), from) - from);
        QCOMPARE(part, copyAndAfter);
        for (const QVObjectActionEntry &entry : entries) {
            if (entry.action == QVObjectAction::Dump)
                QCOMPARE(entry.objects, QList<QVObjectPtr>{selected.first()});
            for (const QVObjectActionEntry &child : entry.children)
                if (child.action == QVObjectAction::Share) {
                    QCOMPARE(child.objects, QList<QVObjectPtr>{selected.first()});
                    // Each share entry has to say which service it stands for when chosen; a
                    // negative number would mean that none was set.
                    QVERIFY(child.choice().service >= 0);
                }
        }
    }

    // An entry whose action the target does not take shows disabled; sub-menu parents stay on.
    void enabledFollowsTheTarget()
    {
        // The now item and the goal, project and context picks are missing from this set, so those
        // are the entries expected with the disabled mark.
        const QSet<QVObjectAction> taken{QVObjectAction::Edit, QVObjectAction::Delete, QVObjectAction::PickTag};
        const auto entries = QVObjectActionMenu::describe(selection("p t"), QVObjectActionMenu::Mode::Normal, source(),
                                                          [&](QVObjectAction action) { return taken.contains(action); });
        // The project comes first, so there is no tag sub-menu although the target takes that
        // pick. Disabled entries keep their check marks.
        QCOMPARE(describe(entries), "now~, delete, -, goal[G1~,G2~], project[P1*~,P2~], context[C1*~]");
        const auto single = QVObjectActionMenu::describe(selection("t"), QVObjectActionMenu::Mode::Processing, source(),
                                                         [&](QVObjectAction action) { return taken.contains(action); });
        QCOMPARE(describe(single), "edit, now~, -, delete");
    }

    // The built menu shows the entries with their localized titles, checks and separators, and
    // a chosen entry reports its action, title, check and objects.
    void builtMenu()
    {
        const auto entries = QVObjectActionMenu::describe(selection("t"), QVObjectActionMenu::Mode::Normal, source(),
                                                          [](QVObjectAction action) {
                                                              // Refused actions are treated in two ways: convert
                                                              // stays in the menu but disabled, while dump and
                                                              // share are left out. The positions used below rely
                                                              // on that.
                                                              return action != QVObjectAction::Convert && action != QVObjectAction::Dump
                                                                     && action != QVObjectAction::Share;
                                                          });
        QList<QVObjectActionChoice> chosen;
        // The menu is declared after the list its callback writes to, so it is destroyed first and
        // cannot report into a list that is gone.
        std::unique_ptr<QMenu> menu(QVObjectActionMenu::build(entries, [&](const QVObjectActionChoice &choice) { chosen << choice; }));
        QCOMPARE(menu->title(), QString());

        QStringList texts;
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? "" : "~"));
        // Fixes the positions the rest of the test uses: edit 0, convert 2, the first separator 4,
        // project 6, tags 8, priority 9 and delete 11.
        QCOMPARE(texts, QStringList({QVLocalizedString("edit"), QVLocalizedString("quorva_now"),
                                     QVLocalizedString("convert_to_project") + "~", QVLocalizedString("copy_title"), "-",
                                     QVLocalizedString("goal"), QVLocalizedString("project"), QVLocalizedString("context"),
                                     QVLocalizedString("tags"), QVLocalizedString("priority"), "-", QVLocalizedString("delete")}));

        QMenu *projects = menu->actions().at(6)->menu();
        QVERIFY(projects);
        // The object name identifies the sub-menu whatever language its title is in.
        QCOMPARE(projects->objectName(), "ProjectMenu");
        QCOMPARE(projects->actions().size(), 2);
        QVERIFY(projects->actions().at(0)->isChecked());
        QVERIFY(!projects->actions().at(1)->isChecked());
        projects->actions().at(1)->trigger();
        // The choice is reported after trigger() has returned, so the test must let the event loop
        // run before it looks.
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.last().action, QVObjectAction::PickProject);
        QCOMPARE(chosen.last().title, "P2");
        // The report carries the mark the entry had in the menu, not the state after the click: P2
        // was unticked. Tag A below was ticked and reports true.
        QVERIFY(!chosen.last().checked);
        QCOMPARE(chosen.last().objects, selection("t"));

        QMenu *priorities = menu->actions().at(9)->menu();
        QCOMPARE(priorities->actions().size(), 4);
        // Position and priority are the same number here, 0 to 3, so the fourth entry is priority
        // 3 and the ticked one at 2 is the priority of t.
        QCOMPARE(priorities->actions().at(3)->text(), QVDefines::priorityTitle(3));
        QVERIFY(priorities->actions().at(2)->isChecked());
        priorities->actions().at(3)->trigger();
        QTRY_COMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last().action, QVObjectAction::PickPriority);
        QCOMPARE(chosen.last().priority, 3);

        QMenu *tags = menu->actions().at(8)->menu();
        tags->actions().at(0)->trigger();
        QTRY_COMPARE(chosen.size(), 3);
        QCOMPARE(chosen.last().action, QVObjectAction::PickTag);
        QCOMPARE(chosen.last().title, "A");
        QVERIFY(chosen.last().checked);

        menu->actions().at(0)->trigger();
        QTRY_COMPARE(chosen.size(), 4);
        QCOMPARE(chosen.last().action, QVObjectAction::Edit);
    }

    // A command chosen in the shown menu runs once the menu's own handling of the key has ended:
    // it may take the menu away with its list (a task turned into a project opens the project's
    // page in place of the list's) or ask a question, whose event loop deletes the hidden menu.
    void chosenCommandRunsAfterTheMenusOwnHandling()
    {
        const auto entries = QVObjectActionMenu::describe(selection("t"), QVObjectActionMenu::Mode::Normal, source());
        bool inKeyPress = false;
        bool ranInKeyPress = false;
        int runs = 0;
        // Becomes null when the menu is deleted, which the last check relies on. No unique_ptr
        // here, because the callback deletes the menu itself and a second owner would delete it
        // again.
        QPointer<QMenu> menu;
        menu = QVObjectActionMenu::build(entries, [&](const QVObjectActionChoice &choice) {
            // A failed comparison returns from the callback, not from the test. The run is then
            // not counted, and the check on runs below fails as well.
            QCOMPARE(choice.action, QVObjectAction::Edit);
            ranInKeyPress = inKeyPress;
            ++runs;
            delete menu.data();
        });
        // popup() returns at once, unlike exec(), so the test can go on and send the keys itself.
        menu->popup(QPoint(20, 20));
        // Sent straight to the menu: nothing else runs meanwhile (QTest's key clicks may run the
        // event loop after the press).
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // No entry is current in a freshly opened menu; Down moves to the first one, Edit, which
        // Return then chooses.
        QApplication::sendEvent(menu, &down);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // True just while the key press is being delivered. A command run directly from the menu's
        // key handling would see it set and record that in ranInKeyPress.
        inKeyPress = true;
        QApplication::sendEvent(menu, &enter);
        inKeyPress = false;
        // The event loop runs here for the first time since the key press and lets the postponed
        // command through, once.
        QTRY_COMPARE(runs, 1);
        QVERIFY2(!ranInKeyPress, "the command ran inside the menu's key press");
        QVERIFY(menu.isNull());
    }

    // A picture of the open menu and of a tag sub-menu with one tag checked, for a look by eye.
    void picture()
    {
        const auto entries = QVObjectActionMenu::describe(selection("commented"), QVObjectActionMenu::Mode::Normal, source());
        // No callback is needed, as nothing gets chosen in the pictures.
        std::unique_ptr<QMenu> menu(QVObjectActionMenu::build(entries, nullptr));
        menu->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        // This menu has ten entries besides its three separators and must come out taller than 180
        // pixels, so a menu that opened collapsed fails before its picture is taken.
        QVERIFY(menu->height() > 10 * 18);
        QVERIFY(grabToPng(menu.get(), QStringLiteral("object-action-menu")));
        const auto tagged = QVObjectActionMenu::describe(selection("t tA"), QVObjectActionMenu::Mode::Normal, source());
        std::unique_ptr<QMenu> other(QVObjectActionMenu::build(tagged, nullptr));
        // With two tasks the order is now, delete, separator, goal, project, context, tags, which
        // puts tags at 6 instead of 8 as for a single task. A is ticked and B is not.
        QMenu *tags = other->actions().at(6)->menu();
        QCOMPARE(tags->objectName(), "TagMenu");
        // The sub-menu is opened by itself while its parent stays hidden. The parent must still
        // live until the picture is taken, since it holds the action the sub-menu hangs on.
        tags->popup(QPoint(220, 120));
        QVERIFY(QTest::qWaitForWindowExposed(tags));
        QVERIFY(grabToPng(tags, QStringLiteral("object-action-menu-tags")));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that the code behind Q_OBJECT would be missing at link time.
QUORVA_TEST_MAIN(TestQVObjectActionMenu)
#include "tst_QVObjectActionMenu_widgets.moc"
