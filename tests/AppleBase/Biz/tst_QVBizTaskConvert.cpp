/*
 * Checks the service that turns one kind of item into another: a task sent to a contact, a subtask
 * or parsed quick-add data made a task, and a task made a project. init() opens a fresh database
 * with the contact Ann and loads the cached data; a test that changes states by plain SQL reloads
 * the cache itself where the service depends on it. Results are read back from the tables and the
 * operation log, and recording doubles collect edits and alerts. Time is fixed at 14 December
 * 2026, 10:00, and the dates are chosen around it.
 */
#include "RuleTestFixture.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Audio.h"
#include "LegacyRepeater.h"
#include "QVBizAudio.h"
#include "QVBizComment.h"
#include "QVBizSubTask.h"
#include "QVBizTaskConvert.h"
#include "QVDBContact.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVGlobalData.h"
#include "QVQuickAddLimit.h"
#include "QVRepeatMode.h"
#include "QVSmartParser.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "SubTask.h"
#include "TaskComment.h"

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;
using QuorvaTest::RecordingObserver;

namespace {

// Saves through the rule service, so this also queues a create; gives null if the save is refused.
// The repeat number goes along with the task id, since the two together identify the task.
SubTaskPtr storedSubTask(const TaskPtr &task, const QString &title)
{
    auto subtask = std::make_shared<SubTask>();
    subtask->setTitle(title);
    subtask->setTaskId(task->uuid());
    subtask->setRepeatNo(task->repeatNo());
    return QVBizSubTask::sharedInstance().saveSubTask(subtask) ? subtask : nullptr;
}

// The author is the user id that initTestCase() gives to the current account, so the comment is
// one of the user's own.
TaskCommentPtr storedComment(const TaskPtr &task, const QString &content)
{
    auto comment = std::make_shared<TaskComment>();
    comment->setContent(content);
    comment->setTaskId(task->uuid());
    comment->setRepeatNo(task->repeatNo());
    comment->setAuthor("me-id");
    return QVBizComment::sharedInstance().saveTaskComment(comment) ? comment : nullptr;
}

// Looks the task up in the database by uuid and repeat number, so a test can tell what was stored
// from what was merely set on the object in memory.
TaskPtr reread(const TaskPtr &task)
{
    return QVDatabase::current()->dbTask().findById(task->uuid(), task->repeatNo());
}

} // namespace

class TestQVBizTaskConvert : public QObject
{
    Q_OBJECT

    QString m_path;

    void storeContact(const QString &email, const QString &userId, const QString &name)
    {
        auto contact = std::make_shared<Contact>();
        contact->setUuid(createUUID());
        contact->setEmail(email);
        contact->setUserId(userId);
        contact->setName(name);
        contact->setStatus(QVStrContactStatusPassed);
        QVERIFY(QVDatabase::current()->dbContact().save(contact, true));
    }

    // Changes the state of items without the service and without queueing anything. Names are put
    // in unescaped and match every row of that name.
    void set(const QString &table, const QString &title, const QString &assignments)
    {
        const QString nameColumn = table == "zproject" ? "zname" : "ztitle";
        execPlain(m_path, QStringLiteral("update %1 set %2 where %3 = '%4'").arg(table, assignments, nameColumn, title));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The rows with dates count from this moment: "yesterday" is 13 December and "next week"
        // 21 December.
        QVDate::setFixedNow(localDate(2026, 12, 14, 10, 0));
        QVUserAccount::currentAccount().setUserId("me-id");
    }

    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        storeContact("ann@example.com", "u-ann", "Ann");
        // After the contact is stored, so that Ann is among the cached contacts that names are
        // looked up in.
        QVGlobalData::sharedInstance().reloadData();
    }

    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    // ---- Sending ----

    void sendRefused_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("line");
        QTest::newRow("no contact of that address") << "bob@example.com" << "Contact with email:bob@example.com not found";
        QTest::newRow("malformed") << "ann@" << "Invalid email address:ann@";
        QTest::newRow("empty") << "" << "Invalid email address:";
    }

    void sendRefused()
    {
        QFETCH(QString, email);
        QFETCH(QString, line);
        const TaskPtr task = storedTask("Report");
        clearOperations(m_path);
        QVERIFY(!QVBizTaskConvert::sharedInstance().sendTask(task, email, false));
        QVERIFY(!logLines().filter(line).isEmpty());
        QCOMPARE(operations(m_path), QStringList());
        QVERIFY(!reread(task)->hasAssignment());
    }

    void firstSendMakesTheTaskWaiting()
    {
        // The start, the context and the daily repeat are set because sending has to take all
        // three away.
        auto task = std::make_shared<Task>();
        task->setTitle("Report");
        task->setStartAt(localDate(2026, 12, 15, 9, 0));
        task->setContextId("CTX");
        task->setContextTitle("office");
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QVStrRepeaterModeDaily);
        rule->setCycle(1);
        task->setLegacyRepeater(rule);
        QVERIFY(QVBizTask::sharedInstance().save(task));
        clearOperations(m_path);

        const TaskPtr sent = QVBizTaskConvert::sharedInstance().sendTask(task, "ann@example.com", true);
        // The first send changes the task itself and hands the same object back; a copy is made
        // when it is sent again, as secondSendSendsACopy() shows.
        QCOMPARE(sent, task);
        const TaskPtr stored = reread(task);
        QCOMPARE(stored->attribute(), qint32(QVTaskAttributeWaiting));
        QVERIFY(stored->startAt().isNull());
        QVERIFY(stored->contextId().isEmpty());
        QVERIFY(!stored->hasRepeater());
        QCOMPARE(stored->sentAt(), QVDate::now());
        QVERIFY(stored->assignment());
        // The third argument of sendTask(), true here, arrives as the autocomplete flag of the
        // assignment.
        QVERIFY(stored->assignment()->autocomplete());
        QCOMPARE(stored->assignment()->items().size(), 1);
        QCOMPARE(stored->assignment()->items()[0]->email(), QStringLiteral("ann@example.com"));
        QCOMPARE(stored->assignment()->items()[0]->userId(), QStringLiteral("u-ann"));
        // Sending adds one update (100), however many fields it clears.
        QCOMPARE(operations(m_path), QStringList{"task Report 100"});
        QCOMPARE(QVBizTaskConvert::assigneeNameOfTask(stored), QStringLiteral("Ann"));
    }

    void secondSendSendsACopy()
    {
        const TaskPtr task = storedTask("Report");
        QVERIFY(QVBizTaskConvert::sharedInstance().sendTask(task, "ann@example.com", false));
        // Stored after the cache was loaded and without a reload, yet the second send has to find
        // this address.
        storeContact("cy@example.com", "u-cy", "Cy");
        storedSubTask(task, "open step");
        const SubTaskPtr gone = storedSubTask(task, "deleted step");
        // Marked deleted in the table, so the copy must leave it behind: of the two subtasks, one
        // goes along.
        execPlain(m_path, "update zsubtask set zdeleted = 1 where ztitle = 'deleted step'");
        storedComment(task, "a comment");
        auto audio = std::make_shared<Audio>();
        audio->setTaskId(task->uuid());
        audio->setDuration(2.5f);
        QVERIFY(QVBizAudio::sharedInstance().saveAudio(audio));
        clearOperations(m_path);
        // The whole row as the first send left it; the second send must not change a column of it.
        const QStringList firstBefore = queryPlain(m_path, "select * from ztask");

        const TaskPtr copy = QVBizTaskConvert::sharedInstance().sendTask(task, "cy@example.com", false);
        QVERIFY(copy);
        QVERIFY(copy->uuid() != task->uuid());
        QVERIFY(copy->repeatNo().isEmpty());
        // The link back to the original, made from its represented id, since the copy has a uuid
        // of its own.
        QCOMPARE(copy->sentOrigin(), task->representedId());
        QCOMPARE(copy->assignment()->items()[0]->email(), QStringLiteral("cy@example.com"));
        QCOMPARE(queryPlain(m_path, "select * from ztask where zuuid = '" + task->uuid() + "'"), firstBefore);

        const QString id = copy->uuid();
        QCOMPARE(queryPlain(m_path, "select ztitle from zsubtask where ztask_id = '" + id + "'"),
                 QStringList{"open step"});
        QCOMPARE(queryPlain(m_path, "select zcontent from ztaskcomment where ztask_id = '" + id + "'"),
                 QStringList{"a comment"});
        QCOMPARE(queryPlain(m_path, "select count(*) from zaudio where ztask_id = '" + id + "'"), QStringList{"1"});
        const QStringList ops = operations(m_path);
        // The copy's create comes before those of its children, and its update closes the
        // sequence. With one subtask, one comment and one audio note that makes 1 + 3 + 1 = 5.
        QCOMPARE(ops.first(), QStringLiteral("task Report 1"));
        QCOMPARE(ops.last(), QStringLiteral("task Report 100"));
        QCOMPARE(ops.size(), 5);   // the copy's create and update, a create for each child
        Q_UNUSED(gone);
    }

    // ---- Subtasks and tags ----

    void convertFromSubTask_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("completed");
        QTest::newRow("255 whole") << 255 << 255 << false;
        // One unit over the limit costs two: 255 fits, but 256 is cut to 254 and not to 255,
        // unlike the title cut in saveSubTask().
        QTest::newRow("256 cut to 254") << 256 << 254 << false;
        QTest::newRow("completed subtask") << 10 << 10 << true;
    }

    void convertFromSubTask()
    {
        QFETCH(int, length);
        QFETCH(int, stored);
        QFETCH(bool, completed);
        const ProjectPtr project = storedProject("P");
        // Built by hand and not stored; with the project's create cleared below, the single
        // operation expected is the create of the new task.
        auto subtask = std::make_shared<SubTask>();
        subtask->setUuid("SUB-1");
        subtask->setTitle(QString(length, QLatin1Char('s')));
        if (completed)
            subtask->setCompleted(localDate(2026, 12, 13));
        clearOperations(m_path);
        const TaskPtr task = QVBizTaskConvert::sharedInstance().convertFromSubTask(subtask, project);
        QVERIFY(task);
        const TaskPtr row = reread(task);
        QCOMPARE(row->title().size(), stored);
        QCOMPARE(row->fromSubtask(), QStringLiteral("SUB-1"));
        QCOMPARE(row->projectId(), project->uuid());
        // A task made inside a project gets the attribute Next, whether or not it is completed.
        QCOMPARE(row->attribute(), qint32(QVTaskAttributeNext));
        QCOMPARE(row->completed().isValid(), completed);
        QCOMPARE(operations(m_path).size(), 1);
        // The space matters: " 1" matches a create, while a code that merely ends in 1, such as
        // 701, does not.
        QVERIFY(operations(m_path).first().endsWith(" 1"));
    }

    void saveTags_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("tags");
        const QString thirty(30, QLatin1Char('t'));
        QTest::newRow("seven keep five") << QStringList{"a", "b", "c", "d", "e", "f", "g"}
                                         << QStringList{"a", "b", "c", "d", "e"};
        // Names of 30 units fit; one of 31 loses two and keeps 29, the same kind of cut as 256 to
        // 254 for titles.
        QTest::newRow("30 whole, 31 to 29") << QStringList{thirty, thirty + "u"}
                                            << QStringList{thirty, QString(29, QLatin1Char('t'))};
        QTest::newRow("equal names count once") << QStringList{"a", "a", "b"} << QStringList{"a", "b"};
        // Equal names are dropped before the blanks are trimmed: "a" and " a " differ at that
        // point, so the task lists "a" twice while the table has it once.
        QTest::newRow("names differing by spaces both stay") << QStringList{"a", " a "} << QStringList{"a", "a"};
        // Duplicates go before the limit of five applies. Taking the first five of the list
        // instead would give a, a, b, c, d and lose e.
        QTest::newRow("duplicates before the fifth") << QStringList{"a", "a", "b", "c", "d", "e", "f"}
                                                     << QStringList{"a", "b", "c", "d", "e"};
    }

    void saveTags()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, tags);
        auto task = std::make_shared<Task>();
        QVERIFY(QVBizTaskConvert::sharedInstance().saveTags(names, task));
        QCOMPARE(task->tags(), tags);
        QStringList stored = queryPlain(m_path, "select zname from ztag");
        QStringList distinct = tags;
        distinct.removeDuplicates();
        stored.sort();
        distinct.sort();
        QCOMPARE(stored, distinct);
    }

    // ---- Quick add ----

    void makeTask_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("project");
        QTest::addColumn<double>("start");   // seconds; 0 for none
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<int>("titleLength");
        const double yesterday = localDate(2026, 12, 13, 17, 0).timeIntervalSince1970();
        const double nextWeek = localDate(2026, 12, 21, 17, 0).timeIntervalSince1970();
        QTest::newRow("255 whole") << QString(255, 'x') << "" << 0.0 << 0.0 << int(QVTaskAttributeInbox) << 255;
        QTest::newRow("256 cut to 254") << QString(256, 'x') << "" << 0.0 << 0.0 << int(QVTaskAttributeInbox) << 254;
        // The longest permitted line also exceeds what a title holds, so the cut and the copy to
        // the notes apply to it as well.
        QTest::newRow("the longest quick-add line cut to 254")
            << QString(QVQuickAddMaximumLength, 'x') << "" << 0.0 << 0.0 << int(QVTaskAttributeInbox) << 254;
        // With a deadline that has passed and no start, the deadline serves as the start, which
        // makes the task a planned one. A deadline still ahead leaves it in the inbox.
        QTest::newRow("deadline yesterday, no start: plan from the deadline")
            << "Pay" << "" << 0.0 << yesterday << int(QVTaskAttributePlan) << 3;
        QTest::newRow("deadline next week, no start: inbox")
            << "Pay" << "" << 0.0 << nextWeek << int(QVTaskAttributeInbox) << 3;
        QTest::newRow("a start: plan") << "Pay" << "" << nextWeek << 0.0 << int(QVTaskAttributePlan) << 3;
        // The project decides when there are no dates: Next instead of Inbox.
        QTest::newRow("a project without dates: next") << "Pay" << "Home" << 0.0 << 0.0 << int(QVTaskAttributeNext) << 3;
    }

    void makeTask()
    {
        QFETCH(QString, title);
        QFETCH(QString, project);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, attribute);
        QFETCH(int, titleLength);
        QVSmartTaskData data;
        data.title = title;
        data.projectName = project;
        data.priority = 2;
        if (start > 0)
            data.startAt = QVDate::fromTimeIntervalSince1970(start);
        if (end > 0)
            data.endAt = QVDate::fromTimeIntervalSince1970(end);
        const TaskPtr task = QVBizTaskConvert::sharedInstance().makeTaskFromTaskData(data, nullptr);
        QVERIFY(task);
        QCOMPARE(task->attribute(), qint32(attribute));
        QCOMPARE(task->title().size(), titleLength);
        // Nothing of the title is lost: a cut one is whole in the notes.
        QCOMPARE(task->notes(), task->title() == title ? QString() : title);
        QCOMPARE(task->priority(), qint64(2));
        if (start == 0 && attribute == QVTaskAttributePlan)
            QCOMPARE(task->startAt(), data.endAt);
        QVERIFY(task->uuid().isEmpty());   // not stored
        QCOMPARE(queryPlain(m_path, "select count(*) from ztask"), QStringList{"0"});
    }

    void makeTaskProject_data()
    {
        QTest::addColumn<QString>("existing");   // the state of the only project named "Home"
        QTest::addColumn<int>("rows");           // rows named "Home" afterwards
        QTest::newRow("open: filed under it") << "open" << 1;
        QTest::newRow("completed: reopened and filed under it") << "completed" << 1;
        // A trashed project is not brought back, so a second row of the same name appears.
        QTest::newRow("trashed: a new one made") << "trashed" << 2;
        QTest::newRow("none: one made") << "" << 1;
    }

    void makeTaskProject()
    {
        QFETCH(QString, existing);
        QFETCH(int, rows);
        ProjectPtr old;
        if (!existing.isEmpty())
            old = storedProject("Home");
        if (existing == "completed")
            set("zproject", "Home", "zcompleted = 1");
        if (existing == "trashed")
            set("zproject", "Home", "ztrashed = 1");
        // The states were set by plain SQL, behind the cache; without the reload the service could
        // go by an earlier list of projects.
        QVGlobalData::sharedInstance().reloadProjects();

        QVSmartTaskData data;
        data.title = "Call";
        // The blanks around the names must be dropped, or "Home" would not match and a second
        // project would be made.
        data.projectName = "  Home ";
        data.contextName = " phone ";
        data.tags = {"x"};
        RecordingObserver observer;
        const TaskPtr task = QVBizTaskConvert::sharedInstance().makeTaskFromTaskData(data, &observer);
        QVERIFY(task);
        QCOMPARE(task->attribute(), qint32(QVTaskAttributeNext));
        if (existing == "open" || existing == "completed")
            QCOMPARE(task->projectId(), old->uuid());
        QCOMPARE(queryPlain(m_path, "select count(*) from zproject where zname = 'Home'"),
                 QStringList{QString::number(rows)});
        // There has to be exactly one open project of that name, and it is the one the task is
        // filed under; for the completed row this proves the reopening.
        QCOMPARE(queryPlain(m_path, "select zuuid from zproject where zname = 'Home' and ztrashed is null "
                                    "and zcompleted is null"),
                 QStringList{task->projectId()});
        QCOMPARE(task->contextTitle(), QStringLiteral("phone"));
        QVERIFY(!task->contextId().isEmpty());
        QCOMPARE(task->tags(), QStringList{"x"});
        // Reopening a completed project is reported to the observer; using an open one or making a
        // new one is not.
        QCOMPARE(observer.edits.size(), existing == "completed" ? 1 : 0);
    }

    // Typed lines whose names the parser hands over with a blank at an end (the pre-pass puts one
    // before the closing "#"; a new tag's word runs on to the next space): the stored project and
    // context take the task, and nothing is made twice.
    void makeTaskFromTypedLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("#two words# with a context and a start")
            << "Call plumber @phone #Kitchen Renovation# today 3pm !!" << "Kitchen Renovation" << "phone" << QStringList();
        QTest::newRow("#two words# at the end") << "Send figures #Quarterly Report#" << "Quarterly Report" << ""
                                                << QStringList();
        QTest::newRow("blanks inside both markers") << "Send figures # Quarterly Report #" << "Quarterly Report" << ""
                                                    << QStringList();
        // The tab ends up next to the tag's name, and the same tag comes again without it: both
        // have to become one "errand".
        QTest::newRow("a new tag ending in a tab, then again")
            << "Buy paint &errand\t!! &errand" << "" << "" << QStringList{"errand"};
    }

    void makeTaskFromTypedLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, project);
        QFETCH(QString, context);
        QFETCH(QStringList, tags);
        // Both projects and the context exist before the line is parsed, so a name that fails to
        // match would show up as an extra row in the lists compared below.
        const ProjectPtr kitchen = storedProject("Kitchen Renovation");
        const ProjectPtr report = storedProject("Quarterly Report");
        const ContextPtr phone = storedContext("phone");
        QVERIFY(kitchen && report && phone);
        QVGlobalData::sharedInstance().reloadData();

        const TaskPtr task = QVBizTaskConvert::sharedInstance().makeTaskFromTaskData(QVSmartParser::parse(line), nullptr);
        QVERIFY(task);
        QCOMPARE(task->projectId(), project.isEmpty() ? QString() : (project == kitchen->title() ? kitchen : report)->uuid());
        QCOMPARE(task->contextId(), context.isEmpty() ? QString() : phone->uuid());
        QCOMPARE(task->contextTitle(), context);
        QCOMPARE(task->tags(), tags);
        QCOMPARE(queryPlain(m_path, "select zname from zproject order by zname"),
                 (QStringList{"Kitchen Renovation", "Quarterly Report"}));
        QCOMPARE(queryPlain(m_path, "select zname from zcontext"), QStringList{"phone"});
        QCOMPARE(queryPlain(m_path, "select zname from ztag"), tags);
    }

    void makeTaskWithBlankNames()
    {
        QVSmartTaskData data;
        data.title = "Call";
        data.projectName = "   ";
        data.contextName = " ";
        // A tag of nothing but a tab is dropped, and "x " is trimmed to "x".
        data.tags = {"\t", "x "};
        const TaskPtr task = QVBizTaskConvert::sharedInstance().makeTaskFromTaskData(data, nullptr);
        QVERIFY(task);
        QVERIFY(task->projectId().isEmpty());
        QVERIFY(task->contextId().isEmpty());
        QCOMPARE(task->tags(), QStringList{"x"});
        QCOMPARE(queryPlain(m_path, "select zname from ztag"), QStringList{"x"});
        // A blank project name counts as no project, so the task stays in the inbox instead of
        // becoming Next.
        QCOMPARE(task->attribute(), qint32(QVTaskAttributeInbox));
        // Data with nothing in it, not even a title, gives null.
        QVERIFY(!QVBizTaskConvert::sharedInstance().makeTaskFromTaskData(QVSmartTaskData(), nullptr));
    }

    // ---- Converting into a project ----

    void convertToProject()
    {
        const TaskPtr task = storedTask("Move house");
        task->setNotes("Boxes first");
        task->setAttribute(QVTaskAttributeNext);
        QVERIFY(QVBizTask::sharedInstance().save(task));
        storedComment(task, "Ask Ann");
        storedSubTask(task, "Pack books");
        storedSubTask(task, "Call movers");
        clearOperations(m_path);
        RecordingObserver observer;

        const ProjectPtr project = QVBizTaskConvert::sharedInstance().convertToProject(task, &observer);
        QVERIFY(project);
        const ProjectPtr stored = QVDatabase::current()->dbProject().findById(project->uuid());
        QCOMPARE(stored->fromTask(), task->uuid());
        // The notes begin with those of the task, then a blank line, then the comment. What
        // follows the comment is left open here.
        QVERIFY(stored->notes().startsWith("Boxes first\n\nAsk Ann\n"));
        QCOMPARE(stored->status(), qint32(QVProjectStatusActive));
        QCOMPARE(reread(task)->hidden(), QVDate::now());
        QCOMPARE(queryPlain(m_path, "select zhidden is not null from ztaskcomment"), QStringList{"1"});
        QCOMPARE(queryPlain(m_path, "select zhidden is not null from zsubtask"), QStringList({"1", "1"}));
        // The subtasks live on as tasks of the new project, one for each.
        QStringList made = queryPlain(m_path, "select ztitle from ztask where zproject_id = '" + project->uuid() + "'");
        made.sort();
        QCOMPARE(made, QStringList({"Call movers", "Pack books"}));
        const QStringList ops = operations(m_path);
        // The project is queued before the hiding of the task (701); the operations for the
        // children come after these two and are not checked here.
        QCOMPARE(ops.mid(0, 2), QStringList({"project Move house 1", "task Move house 701"}));
        // The observer hears of the task first and the project second, the reverse of the order in
        // the log.
        QCOMPARE(observer.edits, QStringList({"task Move house 12", "project Move house 13"}));
    }

    void convertToProjectStatus_data()
    {
        QTest::addColumn<int>("attribute");
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("hasStart");
        QTest::addColumn<int>("status");
        const double nextWeek = localDate(2026, 12, 21, 9, 0).timeIntervalSince1970();
        const double today = localDate(2026, 12, 14, 9, 0).timeIntervalSince1970();
        QTest::newRow("inbox: no start") << int(QVTaskAttributeInbox) << 0.0 << false << int(QVProjectStatusActive);
        QTest::newRow("someday: inactive") << int(QVTaskAttributeNoPlan) << 0.0 << false << int(QVProjectStatusInactive);
        QTest::newRow("starts next week: inactive")
            << int(QVTaskAttributePlan) << nextWeek << true << int(QVProjectStatusInactive);
        // Today at 9:00 lies before the fixed time of 10:00, so the start has been reached and the
        // project is active; a start a week ahead makes it inactive.
        QTest::newRow("starts today: active") << int(QVTaskAttributePlan) << today << true << int(QVProjectStatusActive);
    }

    void convertToProjectStatus()
    {
        QFETCH(int, attribute);
        QFETCH(double, start);
        QFETCH(bool, hasStart);
        QFETCH(int, status);
        auto task = std::make_shared<Task>();
        task->setTitle("Garden");
        if (start > 0)
            task->setStartAt(QVDate::fromTimeIntervalSince1970(start));
        task->setAttribute(attribute);
        QVERIFY(QVBizTask::sharedInstance().save(task));
        const ProjectPtr project = QVBizTaskConvert::sharedInstance().convertToProject(task);
        QVERIFY(project);
        QCOMPARE(project->status(), qint32(status));
        QCOMPARE(project->startAt().isValid(), hasStart);
        // The project keeps the day of the start: ymd() is applied to the task's date before
        // comparing.
        if (hasStart)
            QCOMPARE(project->startAt(), QVDate::fromTimeIntervalSince1970(start).ymd());
        // Without notes or comments on the task there is nothing to put into the project's notes;
        // null and empty are both accepted.
        QVERIFY(project->notes().isNull() || project->notes().isEmpty());
    }

    // Nothing is converted when a namesake blocks it, or when the project or the hidden task
    // cannot be stored: the task keeps its subtasks and comments and no project is left.
    void convertToProjectFails_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("an open namesake") << "namesake" << QStringList{"tell alert_msg_project_same_name_exists"};
        QTest::newRow("the project cannot be stored")
            << "create trigger refuse before insert on zproject begin select raise(abort, 'x'); end" << QStringList();
        // Here the project can be stored and the hiding fails, so a project already written must
        // not remain.
        QTest::newRow("the task cannot be hidden")
            << "create trigger refuse before update of zhidden on ztask begin select raise(abort, 'x'); end"
            << QStringList();
    }

    void convertToProjectFails()
    {
        QFETCH(QString, failure);
        QFETCH(QStringList, shown);
        const TaskPtr task = storedTask("Move house");
        storedComment(task, "Ask Ann");
        storedSubTask(task, "Pack books");
        if (failure == "namesake") {
            storedProject("Move house");
        } else {
            execPlain(m_path, failure);
        }
        clearOperations(m_path);
        // Whole rows of all three tables, so a change in any column counts as a conversion that
        // went too far.
        const auto rows = [this] {
            return queryPlain(m_path, "select * from ztask") + queryPlain(m_path, "select * from zsubtask")
                   + queryPlain(m_path, "select * from ztaskcomment");
        };
        const QStringList before = rows();
        // In the namesake case this holds the blocking project, hence a comparison with the
        // earlier rows and not with an empty list.
        const QStringList projectsBefore = queryPlain(m_path, "select * from zproject");
        RecordingAlertPresenter alerts;
        RecordingObserver observer;
        QVERIFY(!QVBizTaskConvert::sharedInstance().convertToProject(task, &observer));
        // The object in memory must not be left hidden either, or its holder would see a state
        // that its row does not have.
        QVERIFY(task->hidden().isNull());
        QCOMPARE(rows(), before);
        QCOMPARE(queryPlain(m_path, "select * from zproject"), projectsBefore);
        QCOMPARE(operations(m_path), QStringList());
        QCOMPARE(observer.edits, QStringList());
        QCOMPARE(alerts.shown().size(), shown.size());
    }

    void archivedOrTrashedNamesakeDoesNotBlock()
    {
        storedProject("Move house");
        set("zproject", "Move house", "zarchived = 1");
        const TaskPtr task = storedTask("Move house");
        RecordingAlertPresenter alerts;
        // 0 means nothing stands in the way. The archived project has the same name, and the check
        // passes without an alert.
        QCOMPARE(QVBizTaskConvert::sharedInstance().preCheckOfConvertToProject(task), qint64(0));
        QVERIFY(alerts.shown().isEmpty());
    }

    // ---- Names ----

    void names_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::newRow("a cached contact") << "u-ann" << "" << "Ann";
        // With no cached contact for the id, the address stands in for the name, then a fixed
        // text; with neither id nor address the result is null.
        QTest::newRow("unknown id, an e-mail") << "u-zz" << "zz@example.com" << "zz@example.com";
        QTest::newRow("unknown id, no e-mail") << "u-zz" << "" << "Unknown Contact";
        QTest::newRow("neither") << "" << "" << QString();
    }

    void names()
    {
        QFETCH(QString, userId);
        QFETCH(QString, email);
        QFETCH(QString, name);
        auto task = std::make_shared<Task>();
        auto item = std::make_shared<AssignmentItem>();
        item->setUserId(userId);
        item->setEmail(email);
        auto assignment = std::make_shared<Assignment>();
        assignment->setItems({item});
        task->setAssignment(assignment);
        QCOMPARE(QVBizTaskConvert::contactIdentifierWthUserUUID(userId, email), name);
        if (!name.isNull())
            QCOMPARE(QVBizTaskConvert::assigneeNameOfTask(task), name);
        // A task that holds no sender has no sender's name: null, not an empty text.
        QVERIFY(QVBizTaskConvert::senderNameOfTask(std::make_shared<Task>()).isNull());
    }
};

QUORVA_TEST_MAIN(TestQVBizTaskConvert)
#include "tst_QVBizTaskConvert.moc"
