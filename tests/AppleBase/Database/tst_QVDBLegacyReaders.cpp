/*
 * Checks how tasks, projects, filters and pending changes are read out of an older database file.
 * Tests fill or damage that file through run() and then hand older() to a reader, in most cases
 * with a flag that the reader raises on failure. The returned object, the flag, the log and the
 * reports stored in the user database are judged together, because a reader can return an object
 * and still have failed. The connection to the older file must be closed before the file is
 * removed, which init and cleanup see to.
 */
#include "OlderDatabaseFixture.h"

#include "Assignment.h"
#include "Filter.h"
#include "FilterCondition.h"
#include "QVDBFilter.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVOperationLegacyUpgrade.h"

#include <QtTest>

using DatabaseTest::logLines;
using DatabaseTest::queryPlain;
using OlderDatabase::run;

namespace {

// The older tables hold dates as seconds since 1970, so an expected date can be written with the
// same number as the inserted row.
QVDate at(double seconds)
{
    return QVDate::fromTimeIntervalSince1970(seconds);
}

// The items keep their order, so a comparison also checks the order in which the assignees were
// read.
QStringList emailsOf(const AssignmentPtr &assignment)
{
    QStringList emails;
    for (const AssignmentItemPtr &item : assignment->items())
        emails << item->email();
    return emails;
}

} // namespace

// The readers of the previous version's database, each on a fresh older file beside a fresh user
// database (which receives the local error reports).
class tst_QVDBLegacyReaders : public QObject
{
    Q_OBJECT

    QString m_userPath;
    QString m_olderPath;
    // Held by pointer so that the connection can be closed at a chosen moment, before its file is
    // replaced or removed.
    std::unique_ptr<SQLite::Database> m_older;

    SQLite::Database &older() { return *m_older; }
    // The local error reports of these categories (the failed checks are reported under their own).
    QStringList reports(const QStringList &categories = {"task", "project", "database", "filter"}) const
    {
        QStringList found;
        for (const QString &row :
             queryPlain(m_userPath, QStringLiteral("select zrestype, zexception from zexception order by Z_PK"))) {
            // Each row arrives with its columns joined by a bar, so the part before the first bar
            // is the category: "task|QVDBTask::findTasksFromPk:..." gives "task". Rows of other
            // categories are passed over.
            if (categories.contains(row.section(QLatin1Char('|'), 0, 0)))
                found << row;
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_userPath = DatabaseTest::openFreshDatabase();
        QVERIFY(!m_userPath.isEmpty());
        m_olderPath = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("older.sqlite"));
        m_older.reset();
        OlderDatabase::create(m_olderPath);
        // The file has to exist by now: this mode opens a database for writing but does not create
        // one.
        m_older = std::make_unique<SQLite::Database>(QFile::encodeName(m_olderPath).toStdString(),
                                                     SQLite::OPEN_READWRITE);
        // Restarted last, so that messages from setting up the two databases are not counted by a
        // test that looks for log lines.
        DatabaseTest::restartLog();
    }
    void cleanup()
    {
        // Closed first, since some platforms refuse to remove a file that is still open.
        m_older.reset();
        QFile::remove(m_olderPath);
    }

    void taskRowWithEverything()
    {
        // The task is looked up by its ZREMOTEID, but its parts hang on row keys: reminders name
        // the task's key 7, while ZREPEATER 4 and ZASSIGNMENT 9 name the rows inserted next.
        run(older(), "INSERT INTO ZTASK (Z_PK, ZTITLE, ZALLDAY, ZNOTES, ZFORWARDEDBY, ZATTRIBUTE, ZDELETED, ZENDAT,"
                     " ZCREATED, ZHIDDEN, ZARCHIVED, ZCOMPLETED, ZTRASHED, ZSTARTAT, ZUPDATED, ZPRIORITY, ZREPEATER,"
                     " ZASSIGNMENT, ZNOW, ZREMOTEID, ZPROJECT_ID, ZCONTEXT_ID, ZCONTEXT, ZGOAL_ID, ZGOAL, ZTAGS,"
                     " ZLOCAL_ATTACHMENTS, zmedias) VALUES (7, 'Pay rent', 1, 'before the 5th', 'ann@example.com',"
                     " 'next', NULL, 1700090000, 1699000000.25, NULL, NULL, NULL, NULL, 1700000000, 1699500000, 3,"
                     " 4, 9, 1, 'T-1', 'P-1', 'C-1', 'Home', 'G-1', 'Move out', ?, ?, ?)",
            {OlderDatabase::archive({QStringLiteral("bills"), std::nullopt, QStringLiteral(""),
                                     QStringLiteral("mutable:urgent")}),
             QStringLiteral("{\"local_attachments\":[{\"type\":\"file\",\"platform\":\"mac\",\"title\":"
                            "\"lease.pdf\",\"url\":\"file:///lease.pdf\"}]}"),
             QStringLiteral("[{\"type\":\"evernote\",\"uuid\":\"N-1\",\"title\":\"Landlord\"}]")});
        run(older(), "INSERT INTO ZREPEATER VALUES (4, 'monthly', 1, NULL, NULL, NULL, '31', 1800000000)");
        run(older(), "INSERT INTO ZASSIGNMENT VALUES (9, 'ACAAC')");
        // The middle row belongs to assignment 8 and must not turn up among this task's assignees.
        run(older(), "INSERT INTO ZASSIGNMENTITEM (ZASSIGNMENT, ZCONTACT) VALUES (9, 'bob@example.com'),"
                     " (8, 'eve@example.com'), (9, 'cy@example.com')");
        // The reminder of task 6 stands between the two of task 7, so a reader that ignored the
        // task key would return three.
        run(older(), "INSERT INTO ZREMINDER (ZTASK, ZID, ZMODE, ZTIME, ZVIEW, ZSENT) VALUES"
                     " (7, 'R-1', 'email', 1699990000, 'relative', 1), (6, 'R-X', 'popup', 1, 'relative', 0),"
                     " (7, 'R-2', 'popup', 1699999000, 'relative', 0)");

        // A null task alone is ambiguous: it can mean that no row matched or that the table could
        // not be read. The flag tells the two apart and stays false when nothing matched.
        bool failed = false;
        const TaskPtr task = QVDBTask::findTask(QStringLiteral("T-1"), QString(), older(), &failed);
        QVERIFY(task);
        QVERIFY(!failed);
        QCOMPARE(task->uuid(), QStringLiteral("T-1"));
        QCOMPARE(task->title(), QStringLiteral("Pay rent"));
        QVERIFY(task->allday());
        QCOMPARE(task->notes(), QStringLiteral("before the 5th"));
        QCOMPARE(task->senderEmail(), QStringLiteral("ann@example.com"));
        // Stored as read: a start does not turn a next task into a planned one.
        QCOMPARE(task->attribute(), qint32(QVTaskAttributeNext));
        QCOMPARE(task->startAt(), at(1700000000));
        QCOMPARE(task->endAt(), at(1700090000));
        // The quarter second shows that fractions of stored dates are kept.
        QCOMPARE(task->created(), at(1699000000.25));
        QCOMPARE(task->updated(), at(1699500000));
        QVERIFY(task->deleted().isNull() && task->completed().isNull() && task->hidden().isNull());
        QCOMPARE(task->priority(), 3);
        QVERIFY(task->now());
        QCOMPARE(task->projectId(), QStringLiteral("P-1"));
        QCOMPARE(task->contextId(), QStringLiteral("C-1"));
        QCOMPARE(task->contextTitle(), QStringLiteral("Home"));
        QCOMPARE(task->goalId(), QStringLiteral("G-1"));
        QCOMPARE(task->goalTitle(), QStringLiteral("Move out"));
        // Four entries were archived. The null and the empty one are dropped, and the one given as
        // mutable:urgent comes back as plain urgent.
        QCOMPARE(task->tags(), (QStringList{"bills", "urgent"}));

        // The single ZREPEATER row yields two objects: the legacy rule, which keeps mode and date
        // as the stored text, and the repeater checked last.
        QVERIFY(task->legacyRepeater());
        QCOMPARE(task->legacyRepeater()->mode(), QStringLiteral("monthly"));
        QCOMPARE(task->legacyRepeater()->date(), QStringLiteral("31"));
        QCOMPARE(task->legacyRepeater()->endsOn(), at(1800000000));
        QVERIFY(task->repeater());

        QVERIFY(task->assignment());
        QVERIFY(task->assignment()->autocomplete());
        QCOMPARE(emailsOf(task->assignment()), (QStringList{"bob@example.com", "cy@example.com"}));

        QCOMPARE(task->reminders().size(), 2);
        QCOMPARE(task->reminders().at(0)->uuid(), QStringLiteral("R-1"));
        QCOMPARE(task->reminders().at(0)->mode(), QStringLiteral("email"));
        QCOMPARE(task->reminders().at(0)->time(), at(1699990000));
        QVERIFY(task->reminders().at(0)->sent());
        QCOMPARE(task->reminders().at(1)->uuid(), QStringLiteral("R-2"));

        // The two columns hold different JSON: attachments sit in an object under
        // "local_attachments", while medias are a bare array.
        QCOMPARE(task->localAttachments().size(), 1);
        QCOMPARE(task->localAttachments().at(0)->title(), QStringLiteral("lease.pdf"));
        QCOMPARE(task->medias().size(), 1);
        QCOMPARE(task->medias().at(0)->uuid(), QStringLiteral("N-1"));
        QVERIFY(reports().isEmpty());
    }

    // A blank repeat number, null or empty, asks for the row that has none, whether that is stored
    // as NULL or as empty text. Any other number must match exactly, so "20240106" finds nothing
    // although T-rep has a row for "20240105".
    void taskRowByRepeatNumber_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("repeatNo");
        QTest::addColumn<QString>("title");   // null: none found
        QTest::newRow("blank finds a NULL repeat number") << "T-null" << QString() << "null itself";
        QTest::newRow("empty text finds a NULL repeat number") << "T-null" << "" << "null itself";
        QTest::newRow("blank finds an empty repeat number") << "T-empty" << QString() << "empty itself";
        QTest::newRow("blank never finds an instance") << "T-rep" << QString() << "template";
        QTest::newRow("a number finds its instance") << "T-rep" << "20240105" << "on the 5th";
        QTest::newRow("another number finds nothing") << "T-rep" << "20240106" << QString();
        QTest::newRow("an unknown uuid finds nothing") << "T-none" << QString() << QString();
    }
    void taskRowByRepeatNumber()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, repeatNo);
        QFETCH(QString, title);
        // T-rep has two rows under one uuid, an instance and its template, so only the repeat
        // number can decide between them.
        run(older(), "INSERT INTO ZTASK (ZREMOTEID, ZREPEATNO, ZTITLE) VALUES ('T-null', NULL, 'null itself'),"
                     " ('T-empty', '', 'empty itself'), ('T-rep', '20240105', 'on the 5th'),"
                     " ('T-rep', NULL, 'template')");
        bool failed = false;
        const TaskPtr task = QVDBTask::findTask(uuid, repeatNo, older(), &failed);
        QVERIFY(!failed);
        // A null title in the data stands for no task. Each inserted row has a title, so a found
        // task cannot be mistaken for a missing one.
        QCOMPARE(task ? task->title() : QString(), title);
        // A blank request accepts either stored form, NULL or empty text; a given number must come
        // back unchanged.
        if (task)
            QCOMPARE(task->repeatNo(), repeatNo.isEmpty() ? task->repeatNo() : repeatNo);
    }

    void taskRowWithoutItsParts_data()
    {
        QTest::addColumn<int>("repeater");
        QTest::addColumn<int>("assignment");
        QTest::newRow("zero references") << 0 << 0;
        QTest::newRow("negative references") << -1 << -3;
        QTest::newRow("references to rows that are gone") << 41 << 42;
    }
    // Parts that are absent without any damage: whether a reference is zero, negative or points to
    // a row that is gone, the task comes back without that part and the flag stays false.
    void taskRowWithoutItsParts()
    {
        QFETCH(int, repeater);
        QFETCH(int, assignment);
        run(older(), "INSERT INTO ZTASK (ZREMOTEID, ZTITLE, ZREPEATER, ZASSIGNMENT, ZCONTEXT, ZCONTEXT_ID, ZTAGS)"
                     " VALUES ('T-1', 'Plain', ?, ?, 'Office', '', ?)",
            {repeater, assignment, OlderDatabase::archive({QStringLiteral(""), std::nullopt})});
        bool failed = false;
        const TaskPtr task = QVDBTask::findTask(QStringLiteral("T-1"), QString(), older(), &failed);
        QVERIFY(task);
        QVERIFY(!failed);
        QVERIFY(!task->legacyRepeater() && !task->repeater());
        QVERIFY(!task->assignment());
        QVERIFY(task->contextTitle().isNull());   // a name without a context id is dropped
        QVERIFY(task->tags().isEmpty());           // only blank names
        QVERIFY(task->reminders().isEmpty() && task->localAttachments().isEmpty() && task->medias().isEmpty());
    }

    void taskRowsWithoutTitle()
    {
        // The untitled T-1 row comes after the titled one, so a reader that simply took the last
        // match would lose the task.
        run(older(), "INSERT INTO ZTASK (ZREMOTEID, ZTITLE) VALUES ('T-1', 'Kept'), ('T-1', ''), ('T-2', NULL)");
        QCOMPARE(QVDBTask::findTask(QStringLiteral("T-1"), QString(), older())->title(), QStringLiteral("Kept"));
        QVERIFY(!QVDBTask::findTask(QStringLiteral("T-2"), QString(), older()));
        // Each lookup logs the untitled row of its own uuid: one for the empty T-1 title and one
        // for the NULL title of T-2. The titled row adds none.
        QCOMPARE(logLines(QStringLiteral("Found a task with empty title in local database")).size(), 2);
    }

    void taskColumnsThatCannotBeRead()
    {
        // Unreadable JSON and an archive that is no list give empty lists; the file is not damaged.
        run(older(), "ALTER TABLE ZTASK DROP COLUMN zmedias");
        // The JSON breaks off after its first brace, and the tag bytes begin like a binary
        // property list without being one, so both columns get as far as their parsers and fail
        // there. The medias column is gone altogether and has to read as an empty list too.
        run(older(), "INSERT INTO ZTASK (ZREMOTEID, ZTITLE, ZLOCAL_ATTACHMENTS, ZTAGS) VALUES ('T-1', 'A', '{oops', ?)",
            {QByteArray("bplist00 but not really")});
        bool failed = false;
        const TaskPtr task = QVDBTask::findTask(QStringLiteral("T-1"), QString(), older(), &failed);
        QVERIFY(task);
        QVERIFY(!failed);
        QVERIFY(task->localAttachments().isEmpty() && task->tags().isEmpty() && task->medias().isEmpty());
        // The unreadable tags leave a trace in the log, although the caller sees only an empty
        // list and no failure.
        QVERIFY(!logLines(QStringLiteral("Unreadable archived list")).isEmpty());
    }

    // Losing the task table costs the task and stores a report. Losing a table of parts raises the
    // flag and is logged, but the task is still returned and no report of these categories is
    // stored.
    void damagedTaskTablesAreReported_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("report");   // the category of the stored report, or none
        QTest::newRow("no task table") << "DROP TABLE ZTASK" << "task";
        QTest::newRow("no reminder table") << "DROP TABLE ZREMINDER" << QString();
        QTest::newRow("no repeat-rule table") << "DROP TABLE ZREPEATER" << QString();
        QTest::newRow("no assignee table") << "DROP TABLE ZASSIGNMENTITEM" << QString();
    }
    void damagedTaskTablesAreReported()
    {
        QFETCH(QString, statement);
        QFETCH(QString, report);
        // Both references lead to real rows, which gives the reader a reason to turn to the tables
        // that the cases drop.
        run(older(), "INSERT INTO ZTASK (ZREMOTEID, ZTITLE, ZREPEATER, ZASSIGNMENT) VALUES ('T-1', 'A', 1, 1)");
        run(older(), "INSERT INTO ZREPEATER (Z_PK, ZMODE, ZCYCLE) VALUES (1, 'daily', 1)");
        run(older(), "INSERT INTO ZASSIGNMENT VALUES (1, NULL)");
        run(older(), statement.toUtf8().constData());
        bool failed = false;
        const TaskPtr task = QVDBTask::findTask(QStringLiteral("T-1"), QString(), older(), &failed);
        QVERIFY(failed);
        // A null report in the data means that the task is still expected. For "task" the right
        // side is true, so the task must be null; for QString() it is false, so there must be one.
        QCOMPARE(task == nullptr, !report.isNull());
        QVERIFY(!logLines(QStringLiteral("QVLogProcessError(results != nil)")).isEmpty());
        if (report.isNull()) {
            QVERIFY(reports().isEmpty());
        } else {
            QCOMPARE(reports().size(), 1);
            // SQLite matches table names without regard to case and repeats the name as the query
            // spelled it, so the dropped ZTASK is reported as ztask.
            QCOMPARE(reports().constFirst(),
                     QStringLiteral("task|QVDBTask::findTasksFromPk:, Err 1: no such table: ztask"));
        }
    }

    void projectRow()
    {
        // Two rows share the uuid P-1 and differ in name, notes, position and dates, so a value
        // taken from the wrong row shows up in the checks.
        run(older(), "INSERT INTO ZPROJECT (ZREMOTEID, ZNAME, ZNOTES, ZPOS, ZSTATUS, ZFROM_TASK, ZREPEATNO, ZGROUP_BY,"
                     " ZCREATED, ZUPDATED, ZSTARTAT, ZENDAT, ZACTIVE_NOTICE, ZCONTEXT_ID, ZGOAL_ID, ZGOAL,"
                     " ZLOCAL_ATTACHMENTS, zmedias) VALUES ('P-1', 'Old name', NULL, 1, NULL, NULL, NULL, NULL,"
                     " 1, 2, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL),"
                     " ('P-1', 'House', 'all rooms', 1200, 'inactive', 'T-9', '20240101', 'context', 1699000000,"
                     " 1699000500, 1700000000, 1700500000, 1, 'C-1', 'G-1', 'Move out',"
                     " '{\"local_attachments\":[{\"type\":\"file\",\"title\":\"plan.pdf\"}]}',"
                     " '[{\"type\":\"evernote\",\"uuid\":\"N-2\"}]')");
        // Contexts go the other way from projects: of two rows with the same uuid the first gives
        // the name, so "Home" is expected and not "Second home".
        run(older(), "INSERT INTO ZCONTEXT (ZREMOTEID, ZNAME) VALUES ('C-1', 'Home'), ('C-1', 'Second home')");
        bool failed = false;
        const ProjectPtr project = QVDBProject::findProject(QStringLiteral("P-1"), older(), &failed);
        QVERIFY(project);
        QVERIFY(!failed);
        QCOMPARE(project->title(), QStringLiteral("House"));   // the last row
        QCOMPARE(project->notes(), QStringLiteral("all rooms"));
        QCOMPARE(project->position(), 1200);
        // The status is stored as text and comes back as a number of the enumeration.
        QCOMPARE(project->status(), qint32(QVProjectStatusInactive));
        QCOMPARE(project->fromTask(), QStringLiteral("T-9"));
        QCOMPARE(project->repeatNo(), QStringLiteral("20240101"));
        QCOMPARE(project->groupBy(), QStringLiteral("context"));
        QCOMPARE(project->created(), at(1699000000));
        QCOMPARE(project->startAt(), at(1700000000));
        QCOMPARE(project->endAt(), at(1700500000));
        QVERIFY(project->activeNotice());
        QCOMPARE(project->contextId(), QStringLiteral("C-1"));
        QCOMPARE(project->contextTitle(), QStringLiteral("Home"));
        QCOMPARE(project->goalTitle(), QStringLiteral("Move out"));
        QCOMPARE(project->localAttachments().size(), 1);
        QCOMPARE(project->medias().size(), 1);
    }

    void projectWithoutContextOrStatus()
    {
        run(older(), "ALTER TABLE ZPROJECT DROP COLUMN zmedias");
        run(older(), "INSERT INTO ZPROJECT (ZREMOTEID, ZNAME) VALUES ('P-1', 'House')");
        run(older(), "DROP TABLE ZCONTEXT");   // never read without a context id
        bool failed = false;
        const ProjectPtr project = QVDBProject::findProject(QStringLiteral("P-1"), older(), &failed);
        QVERIFY(project);
        QVERIFY(!failed);
        // A project stored without a status reads as active.
        QCOMPARE(project->status(), qint32(QVProjectStatusActive));
        QVERIFY(project->contextTitle().isNull());
        QVERIFY(project->medias().isEmpty() && project->localAttachments().isEmpty());
        // An unknown uuid gives no project, but it is not a failure, so the flag is still false
        // after this second call.
        QVERIFY(!QVDBProject::findProject(QStringLiteral("P-2"), older(), &failed));
        QVERIFY(!failed);
    }

    // Without the project table there is no project; without the context table only the context's
    // name is lost and the project is still returned. Either way the flag is raised and one report
    // is stored, the second under "database" and not "project".
    void damagedProjectTablesAreReported_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("report");
        QTest::newRow("no project table") << "DROP TABLE ZPROJECT" << false
                                          << "project|+[QVDBProject findProject:inDB1_0:], 1, no such table: zproject";
        QTest::newRow("no context table") << "DROP TABLE ZCONTEXT" << true
                                          << "database|+[QVDBProject findContextNameById:db1_0:], 1, no such table: "
                                             "zcontext";
    }
    void damagedProjectTablesAreReported()
    {
        QFETCH(QString, statement);
        QFETCH(bool, found);
        QFETCH(QString, report);
        // The context id matters here: without one the context table is not read, and dropping it
        // would go unnoticed.
        run(older(), "INSERT INTO ZPROJECT (ZREMOTEID, ZNAME, ZCONTEXT_ID) VALUES ('P-1', 'House', 'C-1')");
        run(older(), statement.toUtf8().constData());
        bool failed = false;
        QCOMPARE(QVDBProject::findProject(QStringLiteral("P-1"), older(), &failed) != nullptr, found);
        QVERIFY(failed);
        // Comparing the whole list also rules out a second report for the same failure.
        QCOMPARE(reports(), QStringList{report});
    }

    // A filter is found only when the uuid matches and the box is of type "user". Project text
    // that is NULL or empty gives no list at all, not a list with one empty name.
    void filterRow_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("projects");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("expectedProjects");   // joined by "|"; null for no list
        QTest::newRow("user box with projects") << "F-1" << "user" << "P-1,P-2" << true << "P-1|P-2";
        QTest::newRow("empty project text") << "F-1" << "user" << "" << true << QString();
        QTest::newRow("no project text") << "F-1" << "user" << QString() << true << QString();
        QTest::newRow("another kind of box") << "F-1" << "inbox" << "P-1" << false << QString();
        QTest::newRow("another uuid") << "F-2" << "user" << "P-1" << false << QString();
    }
    void filterRow()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, type);
        QFETCH(QString, projects);
        QFETCH(bool, found);
        QFETCH(QString, expectedProjects);
        // The invalid QVariant stands for SQL NULL, which keeps the case without project text
        // apart from the one with empty text.
        run(older(), "INSERT INTO ZBOXCONDITION (Z_PK, ZSTATUS, ZFORWARDBY, ZASSIGNTO, ZSTARTAT, ZENDAT, ZPRIORITY,"
                     " ZCONTEXTS, ZPROJECTS, ZTAGS, ZFORWARDEDIN, ZASSIGNIN) VALUES (3, 'uncompleted',"
                     " 'ann@example.com,bob@example.com', NULL, 'today', 'next_week', '3,2', 'C-1,', ?, ?, 1, 0)",
            {projects.isNull() ? QVariant() : QVariant(projects),
             OlderDatabase::archive({QStringLiteral("work"), std::nullopt, QStringLiteral("NSNull")})});
        // The box has key 5 and names its condition by key 3, so the reader has to follow that
        // reference and cannot rely on equal keys.
        run(older(), "INSERT INTO ZBOX (Z_PK, ZREMOTEID, ZTYPE, ZNAME, ZGROUPBY, ZORDERBY, ZPOS, zboxcondition,"
                     " ZDELETED) VALUES (5, 'F-1', ?, 'Work today', 'project', 'priority', 17, 3, NULL)",
            {type});
        bool failed = false;
        const FilterPtr filter = QVDBFilter::findFilter(uuid, older(), &failed);
        QVERIFY(!failed);
        QCOMPARE(filter != nullptr, found);
        // The cases that expect no filter end here; what follows reads the object.
        if (!filter)
            return;
        QCOMPARE(filter->uuid(), QStringLiteral("F-1"));
        QCOMPARE(filter->title(), QStringLiteral("Work today"));
        QCOMPARE(filter->groupBy(), QStringLiteral("project"));
        QCOMPARE(filter->orderBy(), QStringLiteral("priority"));
        QCOMPARE(filter->position(), 17);
        const FilterConditionPtr condition = filter->condition();
        QVERIFY(condition);
        QCOMPARE(condition->status(), QStringLiteral("uncompleted"));
        QCOMPARE(condition->senders().value(), (QStringList{"ann@example.com", "bob@example.com"}));
        // A NULL column gives no list, which differs from a list without names.
        QVERIFY(!condition->assignees());
        QCOMPARE(condition->startAt(), QStringLiteral("today"));
        QCOMPARE(condition->endAt(), QStringLiteral("next_week"));
        // Text is split at each comma and empty parts are kept, so "C-1," gives "C-1" and an empty
        // name.
        QCOMPARE(condition->contexts().value(), (QStringList{"C-1", ""}));
        // Unlike a task's tags, these keep their places: the null entry and the one given as
        // NSNull both turn into "<null>", so three archived entries stay three.
        QCOMPARE(condition->tags().value(), (QStringList{"work", "<null>", "<null>"}));
        QVERIFY(condition->includeSenders());
        QVERIFY(!condition->includeAssignees());
        // A missing list is turned into a null string here, to match the null in the data.
        QCOMPARE(condition->projects() ? condition->projects()->join(QLatin1Char('|')) : QString(), expectedProjects);
    }

    // No box is inserted, yet the lookup fails: the condition table is needed even when no filter
    // would match, so its absence cannot pass for an unknown uuid.
    void damagedFilterTablesAreReported()
    {
        run(older(), "DROP TABLE ZBOXCONDITION");
        bool failed = false;
        QVERIFY(!QVDBFilter::findFilter(QStringLiteral("F-1"), older(), &failed));
        QVERIFY(failed);
        QVERIFY(!logLines(QStringLiteral("QVLogProcessError(results)")).isEmpty());
        QCOMPARE(reports().size(), 1);
        QVERIFY(reports().constFirst().startsWith(
            QStringLiteral("filter|+[QVDBFilter findFilter:inDB1_0:], 1, no such table: zboxcondition")));
    }

    void pendingChangesArePagedInRowOrder()
    {
        // One transaction spans all 120 inserts, which spares SQLite a commit for each row;
        // leaving early would roll them back.
        SQLite::Transaction fill(older());
        // Each row carries its number in its values: row 2 gets the uuid T-2 and the time
        // 1700000002. It alone has an extra id, so its neighbour can show that a NULL reads as a
        // null string.
        for (int i = 1; i <= 120; ++i)
            run(older(), "INSERT INTO ZOperationLogs (ZOpType, ZItemType, ZItemId, ZExtraId, ZCreated)"
                         " VALUES (100, 50, ?, ?, ?)",
                {QStringLiteral("T-%1").arg(i), i == 2 ? QVariant(QStringLiteral("20240105")) : QVariant(),
                 1700000000.0 + i});
        fill.commit();

        QList<qint64> starts;
        QList<qsizetype> sizes;
        qint64 next = 1;
        // The walk ends at the first empty page, so the reader must answer a start beyond the last
        // row with an empty page and not with none.
        for (;;) {
            const auto page = QVOperationLegacyUpgrade::findOperationsFromPk(next, 50, older());
            QVERIFY(page);
            starts << next;
            sizes << page->size();
            if (page->isEmpty())
                break;
            if (next == 1) {
                const QVOperationLegacyUpgrade::Operation &second = page->at(1);
                QCOMPARE(second.localId, 2);
                QCOMPARE(second.opType, 100);
                QCOMPARE(second.itemType, 50);
                QCOMPARE(second.uuid, QStringLiteral("T-2"));
                QCOMPARE(second.extraId, QStringLiteral("20240105"));
                QCOMPARE(second.created, at(1700000002));
                QVERIFY(second.relatedData.isNull() && page->at(0).extraId.isNull());
            }
            // The start key is itself part of a page, so the next page begins one past the last
            // key; reusing that key would return its row twice.
            next = page->last().localId + 1;
        }
        // The 120 rows come as keys 1 to 50, 51 to 100 and 101 to 120. The last page is short, and
        // only the call from 121 finds nothing and ends the loop.
        QCOMPARE(starts, (QList<qint64>{1, 51, 101, 121}));
        QCOMPARE(sizes, (QList<qsizetype>{50, 50, 20, 0}));
    }

    void unreadablePendingChangesGiveNoPage()
    {
        run(older(), "DROP TABLE ZOperationLogs");
        // An unreadable table gives no page, whereas the end of the rows gives an empty one, so a
        // caller can tell a failure from having finished.
        QVERIFY(!QVOperationLegacyUpgrade::findOperationsFromPk(1, 50, older()));
        QCOMPARE(reports().size(), 1);
        // Only the start of the report is compared, which leaves the wording of the database's own
        // message open.
        QVERIFY(reports().constFirst().startsWith(QStringLiteral("database|findOperationsFromPk, Err 1: ")));
    }
};

QUORVA_TEST_MAIN(tst_QVDBLegacyReaders)
#include "tst_QVDBLegacyReaders.moc"
