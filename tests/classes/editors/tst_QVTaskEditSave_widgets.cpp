// Save of the task edit window over a real temporary store: what the fields make of the working
// copy, which message is shown, what is made, stored and sent (the operation log), what the
// opener hears, and whether the window may close. Failures are injected with SQLite triggers.

#include "../AppleBase/Biz/RuleTestFixture.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Contact.h"
#include "QVAlertUtils.h"
#include "QVBizTag.h"
#include "QVDBContact.h"
#include "QVDBContext.h"
#include "QVDBProject.h"
#include "QVDBTag.h"
#include "QVDBTask.h"
#include "QVGlobalData.h"
#include "QVItemEditorWindowDelegate.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVPropertyList.h"
#include "QVStringFormat.h"
#include "QVTaskEditSave.h"
#include "Reminder.h"

#include <QUuid>
#include <QWidget>

using namespace RuleTest;

namespace {

// A reference to the recorder's own list, not a copy: clearing it in init() empties the recorder,
// and a test reads each message as soon as the save under test has shown it.
QStringList &s_alerts = QuorvaTest::RecordingAlertView::messages();

// The opener of the window: "<kind> <title> <edit type>" per report, and the editor named.
class RecordingOpener : public QVItemEditorWindowDelegate
{
public:
    // Both lists grow by one entry per report, so the same index in each belongs to the same call.
    QStringList reports;
    QList<QWidget *> editors;
    // An item that is neither project, context nor goal, a null one included, is reported as
    // "object", so an unexpected report shows up as a readable mismatch. The edit type is written
    // as its number: a new project Garden gives "project Garden 1".
    void editorDidEditItem(QWidget *editor, const QVObjectPtr &item, EditType editType) override
    {
        QString name = QStringLiteral("object");
        if (const auto project = std::dynamic_pointer_cast<Project>(item))
            name = QStringLiteral("project ") + project->title();
        else if (const auto context = std::dynamic_pointer_cast<Context>(item))
            name = QStringLiteral("context ") + context->title();
        else if (const auto goal = std::dynamic_pointer_cast<Goal>(item))
            name = QStringLiteral("goal ") + goal->title();
        reports << QStringLiteral("%1 %2").arg(name).arg(int(editType));
        editors << editor;
    }
};

// Builds the expected message from the same localized key and limit, so the comparison holds in
// whatever language the strings are loaded.
QString limitMessage(const char *key, int limit)
{
    return QVStringWithFormat(QVLocalizedString(key), {limit});
}

// A project row as the service would send it, without an operation.
ProjectPtr storeProjectRow(const QString &title, const std::function<void(Project &)> &adjust)
{
    auto project = std::make_shared<Project>();
    project->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    project->setTitle(title);
    project->setStatus(QVProjectStatusActive);
    // Runs after the defaults are set, so a caller can override them as well as add dates.
    adjust(*project);
    return QVDatabase::current()->dbProject().save(project, true) ? project : nullptr;
}

// QVERIFY returns only from this helper. A failure marks the test as failed, but init() carries on
// with its next line.
void storeContact(const QString &email, const QString &userId, const QString &name)
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    contact->setEmail(email);
    contact->setUserId(userId);
    contact->setName(name);
    contact->setStatus(QVStrContactStatusPassed);
    QVERIFY(QVDatabase::current()->dbContact().save(contact, true));
}

// The stored task in short: "attribute | project | context | goal | tags | notes".
QString describe(const TaskPtr &task)
{
    // A missing row becomes a text of its own, so the comparison fails with a readable message
    // instead of dereferencing null.
    if (!task)
        return QStringLiteral("<not stored>");
    return QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
        .arg(task->attribute())
        .arg(task->projectTitle(), task->contextTitle(), task->goalTitle(), task->tags().join(QLatin1Char(',')),
             task->notes().isNull() ? QStringLiteral("<none>") : task->notes());
}

// Reads the row again by uuid and repeat number, so checks see what reached the store and not what
// the working copy claims.
TaskPtr reread(const Task &task)
{
    return QVDatabase::current()->dbTask().findById(task.uuid(), task.repeatNo());
}

// The pending operations in order, each "<kind> <name> <operation>".
QStringList pendingOperations(const QString &path)
{
    // Each pass wraps the expression so far in another coalesce, starting from the bare item id.
    // After the first pass it reads coalesce((select 'task ' || ztitle from ztask ...),
    // o.zitemid); the tag lookup, added last, ends up outermost and is tried first. An id found in
    // none of the four tables is shown as it is.
    static const char *const kinds[][3] = {
        {"task", "ztask", "ztitle"}, {"project", "zproject", "zname"}, {"context", "zcontext", "zname"}, {"tag", "ztag", "zname"}};
    QString name = QStringLiteral("o.zitemid");
    for (const auto &kind : kinds)
        name = QStringLiteral("coalesce((select '%1 ' || %3 from %2 where zuuid = o.zitemid limit 1), %4)")
                   .arg(QLatin1String(kind[0]), QLatin1String(kind[1]), QLatin1String(kind[2]), name);
    // Names are looked up when the query runs, not when the operation was logged. A task renamed
    // after its operation shows its present title, which is why rows below can expect "task Paint
    // the gate 100". Ordering by the primary key gives the order in which operations were added,
    // and the tests compare that order too.
    QStringList named;
    for (const QString &row : queryPlain(path, QStringLiteral("select %1 || ' ' || o.zoptype from ZOperationLogs o "
                                                              "order by o.z_pk").arg(name)))
        named << row;
    return named;
}

// Sorted so that two snapshots taken before and after a save can be compared whatever order the
// store returns.
QStringList liveTagNames()
{
    QStringList names = QVDatabase::current()->dbTag().findAllNames();
    names.sort();
    return names;
}

// One comma-separated string of e-mail addresses, the most recently used first.
QString frequentContacts()
{
    return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)->stringForKey(QVKeyFrequentContacts);
}

// Everything but the title keeps its default, so projects, contexts, tags and assignees count as
// emptied fields. On a stored task this takes those references away; a test that wants to keep
// them must fill in the tokens.
QVTaskEditFields titled(const QString &title)
{
    QVTaskEditFields fields;
    fields.title = title;
    return fields;
}

} // namespace

// QtTest runs each slot between init() and cleanup, once per row where a matching _data slot
// exists. Every test therefore starts from the same small store, calls the two-argument save() and
// then checks the same outlets: return value, s_alerts, m_opener, the operation log and the row
// read back. QFETCH finds columns by name and type, so a renamed column must be changed in both
// places.
class TestQVTaskEditSave : public QObject
{
    Q_OBJECT

    QString m_path;
    // Made anew by every init(), since its uuid belongs to the store of the running test.
    GoalPtr m_goal;
    // Stands for the window; the checks only compare its address with what the opener was given.
    QWidget m_editor;
    RecordingOpener m_opener;

    // Kept out of the slots section so that QtTest does not take it for a test. It shares its name
    // with the slot save(), and the arguments decide which one is called.
    bool save(Task &task, const QVTaskEditFields &fields)
    {
        return QVTaskEditSave::save(task, fields, &m_editor, &m_opener);
    }

private Q_SLOTS:
    // Registered once for the whole run; from here on messages are recorded in s_alerts, which
    // init() empties for every test and every data row.
    void initTestCase() { QVAlertUtils::setAlertViewClass<QuorvaTest::RecordingAlertView>(); }
    void cleanupTestCase()
    {
        // Takes the recording view out again before the store is closed.
        QVAlertUtils::setAlertViewClass(nullptr);
        QVPropertyList::sharedInstanceReset();
        closeRuleStore();
    }

    // A fresh store: projects Open (active), Old (completed), Shelved (completed and archived)
    // and Binned (trashed), context Home, tag known, goal Fit and the contacts Ann and Bob.
    void init()
    {
        // The recorder is static and the opener belongs to the one test object that serves all
        // tests, so without this a row would see the messages and reports of the row before it.
        s_alerts.clear();
        m_opener.reports.clear();
        m_opener.editors.clear();
        m_path = openRuleStore();
        // An empty path means the store did not open. A failed check in init() keeps QtTest from
        // running the test function itself.
        QVERIFY(!m_path.isEmpty());
        // Tests that check the frequent contacts, such as failedSendIsToldAndRetried, count on
        // starting without any.
        QVPropertyList::sharedInstanceReset();
        const QVDate past = localDate(2026, 12, 1);
        QVERIFY(storeProjectRow(QStringLiteral("Open"), [](Project &) {}));
        QVERIFY(storeProjectRow(QStringLiteral("Old"), [&](Project &p) { p.setCompleted(past); }));
        // Differs from Old only by the archive date, so the rows using Old and Shelved show that
        // archiving alone decides between reopening a project and making a new one.
        QVERIFY(storeProjectRow(QStringLiteral("Shelved"), [&](Project &p) {
            p.setCompleted(past);
            p.setArchived(past);
        }));
        QVERIFY(storeProjectRow(QStringLiteral("Binned"), [&](Project &p) { p.setTrashed(past); }));
        QVERIFY(storedContext(QStringLiteral("Home")));
        auto known = std::make_shared<Tag>();
        known->setTitle(QStringLiteral("known"));
        QVERIFY(QVBizTag::sharedInstance().saveTag(known));
        m_goal = storedGoal(QStringLiteral("Fit"));
        QVERIFY(m_goal);
        storeContact(QStringLiteral("ann@example.com"), QStringLiteral("u-ann"), QStringLiteral("Ann"));
        storeContact(QStringLiteral("bob@example.com"), QStringLiteral("u-bob"), QStringLiteral("Bob"));
        // Called once the rows are in, since a reload before that could not pick them up.
        QVGlobalData::sharedInstance().reloadData();
        // Drops whatever operations the setup itself logged, so pendingOperations() shows only
        // what the test does.
        clearOperations(m_path);
    }

    // A new inbox task (in goal Fit where asked) saved with the fields: the message, what is
    // made and stored, what the opener hears, whether the window closes, and the stored task.
    void save_data()
    {
        // Each row streams its values in exactly this order and with these types. String literals
        // go into QString columns because QtTest turns const char * into QString.
        QTest::addColumn<bool>("inGoal");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<QStringList>("contexts");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("stored");

        const QStringList none;
        const QString x255(255, QLatin1Char('x'));
        // These four hold the expected messages, not field values. They share names with columns,
        // so "<< title" in a row below stands in the alert column.
        const QString title = limitMessage(lskey_limits_title_max_length_formatter, 255);
        const QString notes = limitMessage(lskey_limits_desc_max_length_formatter, 10000);
        const QString project = limitMessage(lskey_limits_project_name_max_length_formatter, 255);
        const QString context = limitMessage(lskey_limits_context_name_max_length_formatter, 30);

        // The leading 1 in the stored text is the attribute of an inbox task; the trailing 1 in
        // the operation is what a newly made item logs, where a task stored again logs 100.
        QTest::newRow("line break in the title becomes a space")
            << false << "Buy\nmilk" << "" << none << none << none << true << "" << none
            << QStringList{"task Buy milk 1"} << "1 |  |  |  |  | <none>";
        QTest::newRow("title and notes trimmed, blank notes none")
            << false << "  Call\n" << " \n " << none << none << none << true << "" << none
            << QStringList{"task Call 1"} << "1 |  |  |  |  | <none>";
        // Only the ends are trimmed: the blank inside "ring twice" stays.
        QTest::newRow("notes kept trimmed")
            << false << "Call" << "\n ring twice \n" << none << none << none << true << "" << none
            << QStringList{"task Call 1"} << "1 |  |  |  |  | ring twice";
        // The longest title allowed; the next row adds one character and is refused with the
        // message for 255.
        QTest::newRow("title of 255") << false << x255 << "" << none << none << none << true << "" << none
                                      << QStringList{"task " + x255 + " 1"} << "1 |  |  |  |  | <none>";
        QTest::newRow("title of 256") << false << x255 + "y" << "" << none << none << none << false << title
                                      << none << none << "";
        // Both fields are over their limits and exactly one message is expected, the one for the
        // notes. This fixes the order of the two checks.
        QTest::newRow("notes of 10001 win over a title of 300")
            << false << QString(300, QLatin1Char('t')) << QString(10001, QLatin1Char('n')) << none << none << none
            << false << notes << none << none << "";
        // Notes of exactly the limit are stored whole, so the refusal starts at 10001.
        QTest::newRow("notes of 10000") << false << "Read" << QString(10000, QLatin1Char('n')) << none << none
                                        << none << true << "" << none << QStringList{"task Read 1"}
                                        << "1 |  |  |  |  | " + QString(10000, QLatin1Char('n'));
        // The refusal comes before anything is written: no project, no task, no report.
        QTest::newRow("project name of 256")
            << false << "Plant" << "" << QStringList{QString(256, QLatin1Char('p'))} << none << none << false
            << project << none << none << "";
        // The context is checked before the new project is made: nothing is left behind.
        QTest::newRow("context of 31 after a new project")
            << false << "Plant" << "" << QStringList{"Garden"} << QStringList{QString(31, QLatin1Char('c'))}
            << none << false << context << none << none << "";
        // The token is 32 characters long with its blanks, over the limit of 30, and passes
        // because it is measured after trimming. A new context is logged before the task that uses
        // it and is also reported to the opener.
        QTest::newRow("context of 30 trimmed")
            << false << "Plant" << "" << none << QStringList{" " + QString(30, QLatin1Char('c')) + " "} << none
            << true << "" << QStringList{"context " + QString(30, QLatin1Char('c')) + " 1"}
            << QStringList{"context " + QString(30, QLatin1Char('c')) + " 1", "task Plant 1"}
            << "1 |  | " + QString(30, QLatin1Char('c')) + " |  |  | <none>";
        // The task starts in goal Fit, but the goal part of the stored text is empty and the
        // attribute is 2 instead of 1: a project takes the task out of both the goal and the
        // inbox. " Garden " is trimmed before the project is made.
        QTest::newRow("new project: made and told, next, out of the goal")
            << true << "Plant" << "" << QStringList{" Garden "} << none << none << true << ""
            << QStringList{"project Garden 1"} << QStringList{"project Garden 1", "task Plant 1"}
            << "2 | Garden |  |  |  | <none>";
        // Garden is neither made nor reported. Open exists and is active, so it is used without an
        // operation of its own.
        QTest::newRow("only the first project token counts")
            << false << "Plant" << "" << QStringList{"Open", "Garden"} << none << none << true << "" << none
            << QStringList{"task Plant 1"} << "2 | Open |  |  |  | <none>";
        // Old is used again rather than doubled. Reopening logs two project operations before the
        // task's, and the opener hears 5 where a new project gives 1.
        QTest::newRow("completed namesake reopened")
            << false << "Plant" << "" << QStringList{"Old"} << none << none << true << ""
            << QStringList{"project Old 5"} << QStringList{"project Old 700", "project Old 100", "task Plant 1"}
            << "2 | Old |  |  |  | <none>";
        // Shelved is completed like Old but also archived, so it is left alone and a second
        // project of the same name is made. The log looks names up by uuid, so equal names do not
        // blur the result.
        QTest::newRow("only archived or trashed namesakes: a new project")
            << false << "Plant" << "" << QStringList{"Shelved"} << none << none << true << ""
            << QStringList{"project Shelved 1"} << QStringList{"project Shelved 1", "task Plant 1"}
            << "2 | Shelved |  |  |  | <none>";
        QTest::newRow("trashed namesake: a new project")
            << false << "Plant" << "" << QStringList{"Binned"} << none << none << true << ""
            << QStringList{"project Binned 1"} << QStringList{"project Binned 1", "task Plant 1"}
            << "2 | Binned |  |  |  | <none>";
        // An existing project clears the goal just as a new one does, while the context stays
        // beside the project. Neither name is made or reported, as both are already stored.
        QTest::newRow("existing context and project")
            << true << "Plant" << "" << QStringList{"Open"} << QStringList{"Home"} << none << true << "" << none
            << QStringList{"task Plant 1"} << "2 | Open | Home |  |  | <none>";
        // The name of 31 characters is dropped without a message and does not use up a place. Of
        // the six left, the first five are kept, so t6 still gets in and t7 does not.
        QTest::newRow("seven tags, the second of 31")
            << false << "Tag" << "" << none << none
            << QStringList{"t1", QString(31, QLatin1Char('l')), "t3", "t4", "t5", "t6", "t7"} << true << "" << none
            << QStringList{"tag t1 1", "tag t3 1", "tag t4 1", "tag t5 1", "tag t6 1", "task Tag 1"} << "1 |  |  |  | t1,t3,t4,t5,t6 | <none>";
        // Names that differ only in surrounding blanks are one tag, and count once.
        QTest::newRow("tags equal once trimmed")
            << false << "Tag" << "" << none << none
            << QStringList{" known", "known ", "a", " a", "b", "c", "d", "e"} << true << "" << none
            << QStringList{"tag a 1", "tag b 1", "tag c 1", "tag d 1", "task Tag 1"} << "1 |  |  |  | known,a,b,c,d | <none>";
        QTest::newRow("blank tag dropped")
            << false << "Tag" << "" << none << none << QStringList{"  ", "x"} << true << "" << none
            << QStringList{"tag x 1", "task Tag 1"} << "1 |  |  |  | x | <none>";
    }

    void save()
    {
        QFETCH(bool, inGoal);
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QStringList, projects);
        QFETCH(QStringList, contexts);
        QFETCH(QStringList, tags);
        QFETCH(bool, closes);
        QFETCH(QString, alert);
        QFETCH(QStringList, reports);
        QFETCH(QStringList, operations);
        QFETCH(QString, stored);

        // Without a uuid the task counts as new, which is why the closing rows expect operation 1
        // and why the refused rows can check that it still has none.
        Task task;
        if (inGoal) {
            // The title is set along with the id because describe() prints the title; a goal that
            // wrongly survived would then be visible.
            task.setGoalId(m_goal->uuid());
            task.setGoalTitle(m_goal->title());
        }
        QVTaskEditFields fields = titled(title);
        // Captures the notes by value, so the callback does not depend on the fetched variable.
        fields.notesFromView = [notes](Task &) { return notes; };
        fields.projectTokens = projects;
        fields.contextTokens = contexts;
        fields.tagTokens = tags;
        // Taken before the save, because a refused save must not have made any tags either.
        const QStringList tagsBefore = liveTagNames();

        QCOMPARE(save(task, fields), closes);
        // Compares the whole list: a second message fails a row just as a missing one does.
        QCOMPARE(s_alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
        QCOMPARE(m_opener.reports, reports);
        for (QWidget *editor : m_opener.editors)
            QCOMPARE(editor, &m_editor);
        QCOMPARE(pendingOperations(m_path), operations);
        // Refused rows end here, as there is no stored task to read. An empty uuid shows that the
        // working copy was never given an identity.
        if (!closes) {
            QCOMPARE(liveTagNames(), tagsBefore);
            QVERIFY(task.uuid().isEmpty());
            return;
        }
        QCOMPARE(describe(reread(task)), stored);
        // Every tag of the task is a stored tag.
        for (const QString &tag : task.tags())
            QVERIFY2(QVDatabase::current()->dbTag().isNameExisted(tag), qPrintable(tag));
    }

    // A refused save leaves the title and notes on the working copy, as the window shows them.
    void refusedSaveKeepsTitleAndNotesOnTheCopy()
    {
        Task task;
        QVTaskEditFields fields = titled(QStringLiteral(" Plant\n"));
        fields.notesFromView = [](Task &) { return QStringLiteral(" soil "); };
        // A project name one character over the limit forces the refusal after title and notes
        // have already been taken over, both trimmed.
        fields.projectTokens = {QString(256, QLatin1Char('p'))};
        QVERIFY(!save(task, fields));
        QCOMPARE(task.title(), QStringLiteral("Plant"));
        QCOMPARE(task.notes(), QStringLiteral("soil"));
    }

    // An empty title does nothing at all.
    void blankTitleDoesNothing()
    {
        Task task;
        // A title set beforehand shows that the copy is left untouched. This differs from a
        // refusal over a limit, which does write the trimmed title to the copy and shows a
        // message.
        task.setTitle(QStringLiteral("Before"));
        QVERIFY(!save(task, titled(QStringLiteral(" \n "))));
        QCOMPARE(task.title(), QStringLiteral("Before"));
        QVERIFY(s_alerts.isEmpty());
        QCOMPARE(pendingOperations(m_path), QStringList());
    }

    // A stored task saved again without changes is stored again.
    void unchangedSaveStoresAgain()
    {
        const TaskPtr stored = storedTask(QStringLiteral("Same"));
        QVERIFY(stored);
        clearOperations(m_path);
        // A separate Task object, as the window works on a copy and not on the object that was
        // stored.
        Task task = *stored;
        QVERIFY(save(task, titled(QStringLiteral("Same"))));
        // Operation 100 and not 1: the existing row was written again and no second task was made.
        QCOMPARE(pendingOperations(m_path), QStringList{QStringLiteral("task Same 100")});
        QVERIFY(s_alerts.isEmpty());
        QVERIFY(m_opener.reports.isEmpty());
    }

    // Emptied fields take the task out of its project and context and store no tags.
    void emptiedFieldsClearReferences()
    {
        const ProjectPtr open = QVDatabase::current()->dbProject().findById(
            QVDatabase::current()->dbProject().findIdByName(QStringLiteral("Open")));
        QVERIFY(open);
        const TaskPtr stored = storedTask(QStringLiteral("Tidy"), open);
        // Id and title are stored side by side on the task, so the setup sets both.
        stored->setContextId(QVDatabase::current()->dbContext().findIdByName(QStringLiteral("Home")));
        stored->setContextTitle(QStringLiteral("Home"));
        stored->setTags({QStringLiteral("known"), QStringLiteral("other")});
        QVERIFY(QVBizTask::sharedInstance().save(stored));
        Task task = *stored;
        // titled() leaves the project, context and tag tokens empty, which is what clears them
        // here. fields.opened is not set, so there is no earlier state to compare with.
        QVERIFY(save(task, titled(QStringLiteral("Tidy"))));
        const TaskPtr again = reread(task);
        QVERIFY(again->projectId().isEmpty());
        QVERIFY(again->contextId().isEmpty());
        QCOMPARE(again->tags(), QStringList());
    }

    // A task already in a completed project keeps it without reopening it.
    void ownCompletedProjectIsNotReopened()
    {
        // init() stores exactly one project of this name, so the first match is the completed one.
        const QString oldId = QVDatabase::current()->dbProject().findByName(QStringLiteral("Old")).first()->uuid();
        const TaskPtr stored = storedTask(QStringLiteral("Done"));
        stored->setProjectId(oldId);
        QVERIFY(QVBizTask::sharedInstance().save(stored));
        clearOperations(m_path);
        Task task = *stored;
        QVTaskEditFields fields = titled(QStringLiteral("Done"));
        // The same token reopens Old for a task outside it, as a row of save_data shows. Here the
        // task is already in that project, so a reopening would add project operations to the log
        // and fail the next check.
        fields.projectTokens = {QStringLiteral("Old")};
        QVERIFY(save(task, fields));
        QCOMPARE(pendingOperations(m_path), QStringList{QStringLiteral("task Done 100")});
        QVERIFY(m_opener.reports.isEmpty());
        QCOMPARE(reread(task)->projectId(), oldId);
    }

    // What another computer did (brought in by a sync) while the window was open on a task of
    // project Home and context Errands, titled "Paint the door" with notes "blue", and what the
    // user changed: only the user's changes land, on the task as stored now, and a name the
    // window showed from the start makes nothing.
    void saveOntoTheTaskAsStoredNow_data()
    {
        // The text in "meanwhile" picks the branch in the test body, so a misspelt value would
        // quietly mean no change at all. "stored" is put together there as title, project,
        // context, trashed, completed and notes, which is not the layout of describe().
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<QStringList>("contexts");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("stored");

        const QStringList home{QStringLiteral("Home")};
        const QStringList errands{QStringLiteral("Errands")};
        // The user's title lands on a task that stays in the trash, and the project field still
        // naming Home neither restores that project nor makes a new one.
        QTest::newRow("project and task trashed, title edited")
            << "project trashed" << "Paint the door red" << "blue" << home << errands
            << QStringList{"task Paint the door red 100"} << "Paint the door red | Home trashed | Errands | trashed |  | blue";
        // The working copy was opened before the tick, so storing it whole would lose the
        // completion. Only the notes are carried over.
        QTest::newRow("task ticked, notes edited")
            << "task completed" << "Paint the door" << "blue and white" << home << errands
            << QStringList{"task Paint the door 100"} << "Paint the door | Home | Errands |  | completed | blue and white";
        // The title field still holds what the window opened with, so it is no edit and the other
        // computer's title stays. The operation shows that title because it is looked up
        // afterwards.
        QTest::newRow("title edited there, notes here")
            << "title changed" << "Paint the door" << "green" << home << errands
            << QStringList{"task Paint the gate 100"} << "Paint the gate | Home | Errands |  |  | green";
        // The window opened with "Paint the door " while the field gives "Paint the door".
        // Comparing the two as they are would take the lost blank for an edit and overwrite "Paint
        // the gate".
        QTest::newRow("title stored padded and changed there, notes here")
            << "padded title changed" << "Paint the door" << "green" << home << errands
            << QStringList{"task Paint the gate 100"} << "Paint the gate | Home | Errands |  |  | green";
        // The field still says Home although no project has that name any more. Looking the name
        // up would make a new Home; instead the task stays in the project, now House.
        QTest::newRow("project renamed, nothing edited")
            << "project renamed" << "Paint the door" << "blue" << home << errands
            << QStringList{"task Paint the door 100"} << "Paint the door | House | Errands |  |  | blue";
        // The task keeps the id of a context that no longer exists, printed as "gone". Errands is
        // not made again, because the user did not touch that field.
        QTest::newRow("context deleted, title edited")
            << "context deleted" << "Paint it" << "blue" << home << errands
            << QStringList{"task Paint it 100"} << "Paint it | Home | gone |  |  | blue";
        // A typed project is the user's own change, so Garden is made and takes the task, while
        // the trashed state from the other computer remains.
        QTest::newRow("project trashed, another project typed")
            << "project trashed" << "Paint the door" << "blue" << QStringList{"Garden"} << errands
            << QStringList{"project Garden 1", "task Paint the door 100"} << "Paint the door | Garden | Errands | trashed |  | blue";
        // Emptying a field counts as an edit as well: both references go, and the task still stays
        // in the trash.
        QTest::newRow("project trashed, project field emptied")
            << "project trashed" << "Paint the door" << "blue" << QStringList() << QStringList()
            << QStringList{"task Paint the door 100"} << "Paint the door |  |  | trashed |  | blue";
    }

    void saveOntoTheTaskAsStoredNow()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QStringList, projects);
        QFETCH(QStringList, contexts);
        QFETCH(QStringList, operations);
        QFETCH(QString, stored);

        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        const ProjectPtr home = storedProject(QStringLiteral("Home"));
        const ContextPtr errands = storedContext(QStringLiteral("Errands"));
        const TaskPtr task = storedTask(QStringLiteral("Paint the door"), home);
        QVERIFY(home && errands && task);
        task->setContextId(errands->uuid());
        task->setContextTitle(errands->title());
        task->setNotes(QStringLiteral("blue"));
        QVERIFY(QVBizTask::sharedInstance().save(task));
        if (meanwhile == QLatin1String("padded title changed")) {
            // As another computer stored it: the window shows it, and Save would trim it.
            task->setTitle(QStringLiteral("Paint the door "));
            // Saved directly to the database layer, so the trailing blank is part of what the
            // window opens with.
            QVERIFY(db->dbTask().save(task, true));
        }
        // A snapshot apart from "task", because "task" is changed below to play the other
        // computer. The window's own working copy is a second one, so three states exist: as
        // opened, as edited and as stored now.
        const auto opened = std::shared_ptr<const Task>(task->copy());
        Task copy = *task->copy();

        // The other computer's change, written as a sync writes it (no operation of its own).
        const QVDate then = localDate(2026, 12, 14, 10);
        if (meanwhile == QLatin1String("project trashed")) {
            home->setTrashed(then);
            task->setTrashed(then);
        } else if (meanwhile == QLatin1String("task completed")) {
            task->setCompleted(then);
        } else if (meanwhile == QLatin1String("title changed") || meanwhile == QLatin1String("padded title changed")) {
            task->setTitle(QStringLiteral("Paint the gate"));
        } else if (meanwhile == QLatin1String("project renamed")) {
            home->setTitle(QStringLiteral("House"));
        } else if (meanwhile == QLatin1String("context deleted")) {
            QVERIFY(db->dbContext().destroy(errands));
        }
        // Written in every case, also when only the task or the context was changed. The
        // operations are cleared afterwards, so the log that is checked starts with the save.
        QVERIFY(db->dbProject().save(home, true));
        QVERIFY(db->dbTask().save(task, true));
        clearOperations(m_path);

        QVTaskEditFields fields = titled(title);
        fields.notesFromView = [notes](Task &) { return notes; };
        fields.projectTokens = projects;
        fields.contextTokens = contexts;
        // The state at opening is what lets the save tell the user's edits from changes that
        // arrived meanwhile.
        fields.opened = opened;
        QVERIFY(save(copy, fields));
        QCOMPARE(pendingOperations(m_path), operations);
        QVERIFY(s_alerts.isEmpty());

        const TaskPtr now = reread(*task);
        QVERIFY(now);
        const auto named = [](const QString &name, const QVDate &trashed) {
            return trashed.isNull() ? name : name + QStringLiteral(" trashed");
        };
        // The project and context are looked up by id instead of using the titles kept on the
        // task, so a rename, a trashing or a deletion shows. A context id without a row reads
        // "gone", and no id at all reads as empty.
        const ProjectPtr project = now->projectId().isEmpty() ? nullptr : db->dbProject().findById(now->projectId());
        const ContextPtr context = now->contextId().isEmpty() ? nullptr : db->dbContext().findById(now->contextId());
        QCOMPARE(QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                     .arg(now->title(), project ? named(project->title(), project->trashed()) : QString(),
                          context ? context->title() : now->contextId().isEmpty() ? QString() : QStringLiteral("gone"),
                          now->trashed().isNull() ? QString() : QStringLiteral("trashed"),
                          now->completed().isNull() ? QString() : QStringLiteral("completed"), now->notes()),
                 stored);
        // The window's copy is the task as stored.
        QCOMPARE(copy.title(), now->title());
        // Dates the window never showed must reach its copy too, or the copy would differ from the
        // row just stored.
        QCOMPARE(copy.trashed(), now->trashed());
        QCOMPARE(copy.completed(), now->completed());
    }

    // Another computer added a reminder "1 hour before" while the window was open; the window
    // moves the start a day on: every relative reminder of the task as stored moves with it.
    void startMovedOntoTheRemindersAsStoredNow_data()
    {
        QTest::addColumn<bool>("ownReminder");   // the task had "2 hours before" when opened
        QTest::addColumn<QStringList>("stored");
        // The start moves from the 20th at 09:00 to the 21st at 09:00, so one hour before it is
        // "21 08:00". A reminder left behind would read "20 08:00".
        QTest::newRow("no reminder when opened") << false << QStringList{"21 08:00"};
        QTest::newRow("a reminder when opened") << true << QStringList{"21 07:00", "21 08:00"};
    }
    void startMovedOntoTheRemindersAsStoredNow()
    {
        QFETCH(bool, ownReminder);
        QFETCH(QStringList, stored);
        // Gives a relative reminder whose time is already worked out from the task's present
        // start: two hours before the 20th at 09:00 is the 20th at 07:00. The time has to be
        // correct for the old start, since the save is expected to move it along.
        const auto before = [](const Task &task, int hours) {
            ReminderPtr reminder = Reminder::initWithDefault();
            reminder->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
            reminder->setRelativeReminder();
            reminder->setTime(task.startAt().addingSeconds(-3600 * hours));
            return reminder;
        };
        const TaskPtr task = storedTask(QStringLiteral("Water the plants"));
        QVERIFY(task);
        task->setAllday(false);
        task->setStartAt(localDate(2026, 12, 20, 9));
        if (ownReminder)
            task->setReminders({before(*task, 2)});
        QVERIFY(QVBizTask::sharedInstance().save(task));
        const auto opened = std::shared_ptr<const Task>(task->copy());
        Task copy = *task->copy();

        // Read from the store as an object of its own, so that neither the snapshot nor the
        // working copy knows of the added reminder.
        const TaskPtr theirs = reread(*task);
        QList<ReminderPtr> reminders = theirs->reminders();
        reminders << before(*theirs, 1);
        theirs->setReminders(reminders);
        QVERIFY(QVDatabase::current()->dbTask().save(theirs, true));

        // The test moves only the start; bringing the reminders along is left to the save.
        copy.setStartAt(localDate(2026, 12, 21, 9));
        QVTaskEditFields fields = titled(QStringLiteral("Water the plants"));
        fields.opened = opened;
        QVERIFY(save(copy, fields));
        const TaskPtr now = reread(*task);
        QCOMPARE(now->startAt(), localDate(2026, 12, 21, 9));
        QStringList times;
        // The day is part of the text, so a right hour on the wrong day fails. The list is
        // compared in the order in which the task gives its reminders.
        for (const ReminderPtr &reminder : now->reminders())
            times << reminder->time().toDateTime().toString(QStringLiteral("dd HH:mm"));
        QCOMPARE(times, stored);
    }

    // A task whose tags were stored as an older version or another computer left them, opened
    // and saved with the tag field untouched while another computer may store other tags
    // meanwhile: the window's rule (trimmed, 1 to 30 characters, the first five) cleans the
    // tags it opened with, a list it leaves as it was stays as stored, and nothing is cut by
    // another rule on the way.
    void untouchedTagsOntoTheTaskAsStoredNow_data()
    {
        // An empty "meanwhile" means that the other computer changed nothing, so these rows cannot
        // express that it removed all tags.
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("meanwhile");
        QTest::addColumn<QStringList>("stored");

        const QStringList none;
        const QString y33(33, QLatin1Char('y'));
        const QString g31(31, QLatin1Char('g'));
        const QStringList seven{"home", y33, "work", "a", "b", "c", "d"};
        // Breaks the window's rule twice, with six names and one of 31 characters, so any cleaning
        // of the list on its way to the store would be noticed.
        const QStringList sixThere{"home", g31, "a", "b", "c", "d"};
        // The name of 33 characters is dropped first, then the first five of the remaining six are
        // kept: d falls out, not c.
        QTest::newRow("seven, the second of 33")
            << seven << none << QStringList{"home", "work", "a", "b", "c"};
        QTest::newRow("names padded") << QStringList{" home", "work\n"} << none << QStringList{"home", "work"};
        // The rule would leave home and work as they are, so the field holds no change and the
        // list stored meanwhile stays whole, long name included.
        QTest::newRow("within the rule, six stored there, one of 31")
            << QStringList{"home", "work"} << sixThere << sixThere;
        // The rule would cut the opened list down to home, work, a, b, c, yet that is not the
        // user's edit and does not replace the tags the other computer stored.
        QTest::newRow("seven, six stored there, one of 31") << seven << sixThere << sixThere;
    }

    void untouchedTagsOntoTheTaskAsStoredNow()
    {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, meanwhile);
        QFETCH(QStringList, stored);

        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        const TaskPtr task = storedTask(QStringLiteral("Water the plants"));
        QVERIFY(task);
        task->setTags(opened);
        // Goes straight to the database layer, as the lists here break the rule on purpose and
        // must be stored exactly as given.
        QVERIFY(db->dbTask().save(task, true));
        const auto openedTask = std::shared_ptr<const Task>(task->copy());
        Task copy = *task->copy();
        if (!meanwhile.isEmpty()) {
            task->setTags(meanwhile);
            QVERIFY(db->dbTask().save(task, true));
        }
        clearOperations(m_path);
        const QStringList tagsBefore = liveTagNames();

        QVTaskEditFields fields = titled(QStringLiteral("Water the plants"));
        // The same list the task was opened with, which is how an untouched tag field looks to the
        // save.
        fields.tagTokens = opened;
        fields.opened = openedTask;
        QVERIFY(save(copy, fields));
        QCOMPARE(reread(*task)->tags(), stored);
        // The window's copy must carry the same tags as the row, also where these came from the
        // other computer.
        QCOMPARE(copy.tags(), stored);
        QCOMPARE(pendingOperations(m_path), QStringList{QStringLiteral("task Water the plants 100")});
        // Names the field showed from the start make no tag.
        QCOMPARE(liveTagNames(), tagsBefore);
    }

    // The notes of a received task are not read from the view.
    void receivedTaskKeepsItsNotes()
    {
        Task task;
        // The sender is what makes this a received task.
        task.setSender(QStringLiteral("u-bob"));
        task.setNotes(QStringLiteral(" from Bob "));
        QVTaskEditFields fields = titled(QStringLiteral("Gift"));
        fields.notesFromView = [](Task &) -> QString {
            // qFail only records the failure and does not leave the lambda, so a value still has
            // to be returned.
            QTest::qFail("notes read from the view", __FILE__, __LINE__);
            return QString();
        };
        QVERIFY(save(task, fields));
        // The notes come from the task itself, yet they are trimmed like those typed in the
        // window.
        QCOMPARE(reread(task)->notes(), QStringLiteral("from Bob"));
    }

    // An assignee: the task is stored, then sent with the auto-complete choice, and the contact
    // goes first among the frequent contacts. The e-mail is the token's own; a token without one
    // gives the address in its text.
    void assigneeSends_data()
    {
        // "text" is what the token shows, "email" the address it carries. All rows must lead to
        // Ann, because the checks below expect her address and user id.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("autoComplete");
        QTest::newRow("e-mail carried with the token")
            << "Ann (Sales)" << "ann@example.com" << true;
        // Both addresses belong to stored contacts, so choosing the wrong one would send to Bob
        // without any error; only the address check would notice.
        QTest::newRow("carried e-mail wins over the text")
            << "Ann (bob@example.com)" << "ann@example.com" << false;
        QTest::newRow("token without e-mail: the text's address")
            << "Ann (ann@example.com)" << "" << false;
    }

    void assigneeSends()
    {
        QFETCH(QString, text);
        QFETCH(QString, email);
        QFETCH(bool, autoComplete);
        // Ann stands last so that her move to the front is visible: "bob,cy,ann" must become
        // "ann,bob,cy", with her old entry gone and the others in their order.
        QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)
            ->setObject(QStringLiteral("bob@example.com,cy@example.com,ann@example.com"), QVKeyFrequentContacts);
        Task task;
        // The context field is empty, so this id must be gone from the task that is sent.
        task.setContextId(QStringLiteral("stale"));
        QVTaskEditFields fields = titled(QStringLiteral("Report"));
        fields.assignees = {{text, email}};
        fields.autoComplete = autoComplete;

        QVERIFY(save(task, fields));
        QVERIFY(s_alerts.isEmpty());
        // Storing and sending are two writes: 1 for the new task, then 100 when the assignment is
        // added to the stored row.
        QCOMPARE(pendingOperations(m_path),
                 (QStringList{QStringLiteral("task Report 1"), QStringLiteral("task Report 100")}));
        const TaskPtr sent = reread(task);
        QVERIFY(sent->hasAssignment());
        QCOMPARE(sent->assignment()->items().size(), 1);
        QCOMPARE(sent->assignment()->items().first()->email(), QStringLiteral("ann@example.com"));
        // The token holds no user id; it comes from the stored contact with that address.
        QCOMPARE(sent->assignment()->items().first()->userId(), QStringLiteral("u-ann"));
        QCOMPARE(sent->assignment()->isAutoComplete(), autoComplete);
        QCOMPARE(sent->attribute(), qint32(QVTaskAttributeWaiting));
        QVERIFY(sent->contextId().isEmpty());
        // The window's copy is the task as sent.
        QVERIFY(task.hasAssignment());
        QCOMPARE(task.attribute(), qint32(QVTaskAttributeWaiting));
        QCOMPARE(frequentContacts(), QStringLiteral("ann@example.com,bob@example.com,cy@example.com"));
    }

    // An assignee that cannot be sent to is said so before anything is made or stored, and the
    // window stays open.
    void invalidAssignee_data()
    {
        // The three rows fail for different reasons: a well-formed address that is no contact, a
        // carried address without a domain, and no address in either place.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("email");
        QTest::newRow("not a contact") << "Zed (zed@example.com)" << "zed@example.com";
        QTest::newRow("malformed carried address") << "Ann" << "ann@";
        QTest::newRow("text without address") << "Ann (Sales)" << "";
    }

    void invalidAssignee()
    {
        QFETCH(QString, text);
        QFETCH(QString, email);
        Task task;
        QVTaskEditFields fields = titled(QStringLiteral("Report"));
        // Garden does not exist and would be made by a save that got that far. The empty operation
        // log therefore shows that the assignee is checked before the project.
        fields.projectTokens = {QStringLiteral("Garden")};
        fields.assignees = {{text, email}};
        QVERIFY(!save(task, fields));
        QCOMPARE(s_alerts, QStringList{QVLocalizedString(lskey_alert_msg_send_invalid_assignee)});
        QCOMPARE(pendingOperations(m_path), QStringList());
        QVERIFY(m_opener.reports.isEmpty());
        QVERIFY(task.uuid().isEmpty());
        QVERIFY(!logLines().filter(QStringLiteral("Invalid email address as assignee")).isEmpty());
    }

    // A send that fails after the store is said, the window stays open with the task as stored,
    // and the next Save sends it.
    void failedSendIsToldAndRetried()
    {
        // Refuses only updates that leave an assignment on the row. The first store is an insert
        // and gets through, so exactly the send fails.
        execPlain(m_path, QStringLiteral("create trigger refuse_send before update on ztask when new.zassignment is not null "
                                         "begin select raise(abort, 'refused by test'); end"));
        Task task;
        QVTaskEditFields fields = titled(QStringLiteral("Report"));
        fields.assignees = {{QStringLiteral("Ann"), QStringLiteral("ann@example.com")}};
        QVERIFY(!save(task, fields));
        QCOMPARE(s_alerts, QStringList{QVLocalizedString(lskey_alert_msg_send_task_failed)});
        QCOMPARE(pendingOperations(m_path), QStringList{QStringLiteral("task Report 1")});
        // The copy has the uuid of the stored row but no assignment, which is the state the next
        // save starts from.
        QVERIFY(!task.uuid().isEmpty());
        QVERIFY(!task.hasAssignment());
        QVERIFY(!reread(task)->hasAssignment());
        QVERIFY(frequentContacts().isEmpty());

        execPlain(m_path, QStringLiteral("drop trigger refuse_send"));
        s_alerts.clear();
        // The same task and fields again: since the copy already has its uuid, the send continues
        // on that row, and the count below shows that no second task was made.
        QVERIFY(save(task, fields));
        QVERIFY(s_alerts.isEmpty());
        QVERIFY(reread(task)->hasAssignment());
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ztask")), 1);
        QCOMPARE(frequentContacts(), QStringLiteral("ann@example.com"));
    }

    // A store that fails leaves the window open and goes no further: nothing is sent and no
    // contact moves. What was made before stays made.
    void failedStoreGoesNoFurther()
    {
        // Blocks inserts into the task table only, so the project and the tag, which are stored
        // earlier, still succeed.
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on ztask "
                                         "begin select raise(abort, 'refused by test'); end"));
        Task task;
        QVTaskEditFields fields = titled(QStringLiteral("Report"));
        fields.projectTokens = {QStringLiteral("Garden")};
        fields.tagTokens = {QStringLiteral("fresh")};
        fields.assignees = {{QStringLiteral("Ann"), QStringLiteral("ann@example.com")}};
        QVERIFY(!save(task, fields));
        // In contrast to a failed send, no message is expected here; the false return value alone
        // keeps the window open.
        QVERIFY(s_alerts.isEmpty());
        QCOMPARE(m_opener.reports, QStringList{QStringLiteral("project Garden 1")});
        QCOMPARE(pendingOperations(m_path), (QStringList{QStringLiteral("project Garden 1"), QStringLiteral("tag fresh 1")}));
        QVERIFY(task.uuid().isEmpty());
        QVERIFY(!task.hasAssignment());
        // The copy already names the project that was made, although the task itself has no row
        // and no uuid.
        QCOMPARE(task.projectTitle(), QStringLiteral("Garden"));
        QVERIFY(frequentContacts().isEmpty());
    }
};

// The .moc include after this line is needed because the class with Q_OBJECT is defined in a .cpp,
// so the code that moc generates for it has to be compiled here, where the class is visible.
QUORVA_TEST_MAIN(TestQVTaskEditSave)
#include "tst_QVTaskEditSave_widgets.moc"
