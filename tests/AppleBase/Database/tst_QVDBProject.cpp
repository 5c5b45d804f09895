/*
 * Tests the table of projects against a real SQLite database that is opened anew for each test
 * run. Projects are built in memory, written through the table's own save, then read back either
 * through its finders or as raw column text by plain SQL on the database path, so an error in
 * reading cannot hide one in writing. Rows that save would not produce, and the tasks that carry
 * copies of a project's name and state, go in by plain SQL. Further tests use triggers and
 * transactions to check that a failed step leaves nothing half done, and the log text shows which
 * calls were refused.
 */
#include "DatabaseTestFixture.h"

#include "Media.h"
#include "Project.h"
#include "QVDBProject.h"
#include "QVTypeChecked.h"

#include <limits>

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using nlohmann::json;

namespace {

// The round trips use kMax - 1 and kMin + 1, one step inside each end of the 64-bit range, where a
// detour through double or 32 bits would change the value.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Asks for the current database on each call instead of keeping a reference, because init opens a
// new database before each run.
const QVDBProject &table()
{
    return QVDatabase::current()->dbProject();
}

// Takes a double, so a test can give fractions of a second such as 1715760000.5.
QVDate at(double seconds)
{
    return QVDate::fromTimeIntervalSince1970(seconds);
}

// Both times are constants, so two projects built alike compare alike, and a changed ZUPDATED
// stands out against 1715760000 in bulkChanges.
ProjectPtr makeProject(const QString &uuid, const QString &title)
{
    auto project = std::make_shared<Project>();
    project->setUuid(uuid);
    project->setTitle(title);
    project->setCreated(at(1715760000));
    project->setUpdated(at(1715760000));
    return project;
}

// Everything a row holds, as one comparable text: the wire form plus the fields it leaves out.
QString rowForm(const ProjectPtr &project)
{
    // The json type keeps object keys sorted, so equal content dumps to equal text whatever the
    // order in which the fields were added.
    json form = project->toDictionary();
    form["usn"] = project->serialNo();
    form["context_name"] = toStdString(project->contextTitle());
    form["goal_name"] = toStdString(project->goalTitle());
    // Seconds as a double keep the fraction, so a creation time of 1715760000.123456 that came
    // back as 1715760000 would fail the comparison.
    form["created_exact"] = project->created().timeIntervalSince1970();
    form["start_exact"] = project->startAt().timeIntervalSince1970();
    return fromStdString(form.dump());
}

// Keeps the order of the finder's result, so a caller can check the order as well as the content.
QStringList uuidsOf(const QList<ProjectPtr> &projects)
{
    QStringList uuids;
    for (const ProjectPtr &project : projects)
        uuids << project->uuid();
    return uuids;
}

// For results whose order is not under test. The list is taken by value, so the caller's copy
// stays as it was.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// A slot named with the ending _data supplies the rows for the slot of the same stem. QtTest runs
// init and cleanup around each of those rows, so no row sees what another one stored.
class TestQVDBProject : public QObject
{
    Q_OBJECT

    QString m_path;

    // Adds a task by plain SQL, with 'Old' and 1 as the copied project name and active flag, so a
    // test can tell whether the project table rewrote them. The texts are pasted in without
    // escaping: the ids must hold no single quote, and repeatNo must bring its own quotes, as in
    // '20240515'.
    void insertTask(const QString &uuid, const QString &projectId, const QString &state,
                    const QString &repeatNo = QString())
    {
        // The state is the column name without its Z: "archived" adds ZARCHIVED to the column list
        // and 1715760000 to the values. An empty state adds neither, which keeps both lists the
        // same length.
        const QString stateColumn = state.isEmpty() ? QString() : QStringLiteral(", Z") + state.toUpper();
        execPlain(m_path, QStringLiteral("insert into ztask (ZUUID, ZREPEATNO, ZTITLE, ZPROJECT_ID, ZPROJECT_NAME, "
                                         "ZPROJECT_ACTIVE%1) values ('%2', %3, 't', '%4', 'Old', 1%5)")
                              .arg(stateColumn, uuid, repeatNo.isNull() ? QStringLiteral("NULL") : repeatNo,
                                   projectId, state.isEmpty() ? QString() : QStringLiteral(", 1715760000")));
    }

    // Gives one text for each task, columns joined by a bar and NULL shown as <null>, for example
    // t7|Other|Old|1. Sorting by id and repeat number makes the list comparable as a whole.
    QStringList taskProjectColumns()
    {
        return queryPlain(m_path, QStringLiteral("select ZUUID, ZPROJECT_ID, ZPROJECT_NAME, ZPROJECT_ACTIVE "
                                                 "from ztask order by ZUUID, ZREPEATNO"));
    }

private Q_SLOTS:
    // QtTest calls this before each test run and skips that run if a check in here fails, so the
    // tests can rely on an open database.
    void init()
    {
        // Several tests count log lines exactly, such as two for "Empty UUID". Lines left from an
        // earlier run would spoil those counts.
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        // Each test stores many small transactions; durability on disk is not under test here.
        QVERIFY(SQLiteManager::executeUpdate(*SQLiteManager::sharedInstance().db(),
                                             QStringLiteral("PRAGMA synchronous = OFF")));
    }

    // The clock is reset here and not at the end of the tests that pin it, because a failed check
    // returns from the test at once while cleanup still runs.
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
    }

    // Each row picks a position, a sequence number, the kind of save and whether the optional
    // fields are filled. The extreme numbers are there because SQLite integers are signed 64-bit
    // values, while usn is unsigned.
    void rowRoundTrip_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<quint64>("usn");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("full");

        QTest::newRow("bare local project") << qint64(0) << quint64(0) << false << false;
        QTest::newRow("every field, local") << qint64(1) << quint64(0) << false << true;
        // The sum binds tighter than the stream operator, so usn is 2^63 + 77 =
        // 9223372036854775885. That is above the largest signed value and survives only if its
        // bits are kept through storing and reading.
        QTest::newRow("position near +2^63, usn above 2^63")
            << kMax - 1 << (quint64(1) << 63) + 77 << true << true;
        QTest::newRow("position near -2^63") << kMin + 1 << quint64(kMax) << true << true;
        // The brackets keep this a shift; without them 1 and 40 would be streamed as two columns.
        // The lower 32 bits of 2^40 are all zero, so a cut to 32 bits would show up as position 0.
        QTest::newRow("positions beyond 32 bits") << (qint64(1) << 40) << quint64(1) << true << false;
        QTest::newRow("negative beyond 32 bits") << -(qint64(1) << 40) << quint64(2) << true << false;
    }

    void rowRoundTrip()
    {
        QFETCH(qint64, position);
        QFETCH(quint64, usn);
        QFETCH(bool, fromServer);
        QFETCH(bool, full);
        ProjectPtr project = makeProject(QStringLiteral("P-1"), QStringLiteral("Move house"));
        project->setPosition(position);
        project->setSerialNo(usn);
        if (full) {
            // Times with and without fractions are mixed, and each date differs from the others,
            // so two swapped columns would be noticed.
            project->setCreated(at(1715760000.123456));
            project->setCompleted(at(1715761000.5));
            project->setArchived(at(1715762000));
            project->setTrashed(at(1715763000));
            project->setDeleted(at(1715764000));
            project->setStartAt(at(1716000000.25));
            project->setEndAt(at(1717000000));
            // Both kinds of quote, a semicolon and non-Latin letters would break or change a
            // statement that pasted the text in instead of binding it.
            project->setNotes(QStringLiteral("it's \"quoted\"; 日本"));
            project->setStatus(QVProjectStatusInactive);
            project->setFromTask(QStringLiteral("T-1"));
            project->setRepeatNo(QStringLiteral("20240515"));
            project->setGroupBy(QStringLiteral("priority"));
            project->setContextId(QStringLiteral("C1"));
            project->setContextTitle(QStringLiteral("Office"));
            project->setGoalId(QStringLiteral("G1"));
            project->setGoalTitle(QStringLiteral("Health"));
            project->setActiveNotice(false);
            auto media = std::make_shared<Media>(QVMediaTypeEvernote);
            media->setUuid(QStringLiteral("n1"));
            project->setMedias({media});
            // A save from the server leaves the stored attachments alone, as storedColumns checks,
            // so one is added for the local save alone. Otherwise the project and the row read
            // back would differ.
            if (!fromServer) {
                auto attachment = std::make_shared<TaskLocalAttachment>();
                attachment->setTitle(QStringLiteral("a.pdf"));
                project->setLocalAttachments({attachment});
            }
        }
        QVERIFY(table().save(project, fromServer));
        ProjectPtr back = table().findById(QStringLiteral("P-1"));
        QVERIFY(back);
        if (!fromServer)
            project->setSerialNo(0);   // a local insert leaves ZUSN NULL
        QCOMPARE(rowForm(back), rowForm(project));
        QCOMPARE(table().positionForProject(QStringLiteral("P-1")), position);
        // With a single row, the maximum is that row's position even when it is negative: kMin + 1
        // has to come back, not the 0 that an empty table gives.
        QCOMPARE(table().maxPosition(), position);
    }

    // Looks at the raw column text first, then at which columns each kind of save may overwrite.
    void storedColumns()
    {
        ProjectPtr project = makeProject(QStringLiteral("P-1"), QStringLiteral("Move"));
        QVERIFY(table().save(project, true));
        // A project straight from makeProject is stored with NULL for no attachments, an empty
        // JSON array for no medias, its status as a word and the notice flag as 1.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZLOCAL_ATTACHMENTS, zmedias, ZSTATUS, ZACTIVE_NOTICE "
                                                   "from zproject")),
                 QStringList{QStringLiteral("<null>|[]|active|1")});

        // A local save keeps the server's sequence number; a save from the server keeps the
        // local attachments.
        execPlain(m_path, QStringLiteral("update zproject set ZUSN = 1234"));
        auto attachment = std::make_shared<TaskLocalAttachment>();
        attachment->setTitle(QStringLiteral("a.pdf"));
        project->setLocalAttachments({attachment});
        // The object now says 0 while the row says 1234. Reading back 1234 shows that the local
        // save did not write the object's number.
        project->setSerialNo(0);
        QVERIFY(table().save(project, false));
        QCOMPARE(table().findById(QStringLiteral("P-1"))->serialNo(), quint64(1234));
        // The reverse case: the object has no attachments and number 99. After a save from the
        // server the row holds 99 and still has its one attachment.
        project->setLocalAttachments({});
        project->setSerialNo(99);
        QVERIFY(table().save(project, true));
        ProjectPtr back = table().findById(QStringLiteral("P-1"));
        QCOMPARE(back->serialNo(), quint64(99));
        QCOMPARE(back->localAttachments().size(), 1);
        // Three saves under the same uuid must update one row, not add more.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from zproject")), QStringList{QStringLiteral("1")});
    }

    // Rows with NULL, empty or malformed columns go in by plain SQL. A row without a usable name
    // is dropped from the list, while other odd values fall back to a default and keep the row.
    void oddRows()
    {
        execPlain(m_path, QStringLiteral(
                              "insert into zproject (ZUUID, ZNAME, ZSTATUS, ZACTIVE_NOTICE, zmedias) values "
                              "('A', 'Named', NULL, NULL, NULL), ('B', '', 'active', 1, '[]'), "
                              "('C', NULL, 'active', 1, NULL), ('D', 'Bad json', 'inactive', 0, 'not json');"));
        const QList<ProjectPtr> all = table().findAll();
        QCOMPARE(sorted(uuidsOf(all)), (QStringList{QStringLiteral("A"), QStringLiteral("D")}));
        // One line each for B, whose name is empty, and C, whose name is NULL.
        QCOMPARE(logLines(QStringLiteral("Found a project with empty name in local database")).size(), 2);
        ProjectPtr a = table().findById(QStringLiteral("A"));
        // A NULL status reads as active and a NULL notice as off.
        QVERIFY(a->isActive());
        QVERIFY(!a->activeNotice());
        QVERIFY(a->medias().isEmpty());
        // Medias that are not valid JSON read as an empty list, and the project itself is still
        // found.
        QCOMPARE(table().findById(QStringLiteral("D"))->medias().size(), 0);
        QVERIFY(uuidsOf(table().findInactiveWithNotice()).isEmpty());   // D has notice 0
        // The query tells NULL from 0. A has a NULL notice, which activeNotice reads as false, yet
        // A is found once it is inactive, while D with a stored 0 is not.
        execPlain(m_path, QStringLiteral("update zproject set ZSTATUS = 'inactive' where ZUUID = 'A'"));
        QCOMPARE(uuidsOf(table().findInactiveWithNotice()), QStringList{QStringLiteral("A")});
    }

    // The keys are chosen for their meaning in SQL. As LIKE wildcards, "100%" would also match
    // "1000 done" and "a_c" would also match "abc"; as an escape sign, the backslash in "C:\t"
    // would vanish and match "C:temp". Each expected list therefore leaves the lookalike row out.
    void findProjectByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("percent") << "100%" << QStringList{QStringLiteral("pct")};
        QTest::newRow("underscore") << "a_c" << QStringList{QStringLiteral("under")};
        QTest::newRow("plain letters, any case") << "ABC" << QStringList{QStringLiteral("abc")};
        QTest::newRow("single quote") << "it's" << QStringList{QStringLiteral("quote")};
        QTest::newRow("double quote") << "\"x\"" << QStringList{QStringLiteral("quote")};
        QTest::newRow("statement end and comment") << ";--" << QStringList{QStringLiteral("sql")};
        QTest::newRow("injection attempt")
            << "' or 1=1 --" << QStringList();
        QTest::newRow("backslash") << "C:\\t" << QStringList{QStringLiteral("slash")};
        QTest::newRow("unicode") << "日本" << QStringList{QStringLiteral("uni")};
        QTest::newRow("accented") << "Ünï" << QStringList{QStringLiteral("uni")};
        // The name of this row is just "abc", so the match has to come from its notes, and without
        // regard to case, since they say "Bring keys".
        QTest::newRow("in notes") << "bring keys" << QStringList{QStringLiteral("abc")};
        QTest::newRow("lone percent") << "%" << QStringList{QStringLiteral("pct")};
        QTest::newRow("lone underscore") << "_" << QStringList{QStringLiteral("under")};
        QTest::newRow("deleted row never") << "gone" << QStringList();
    }

    void findProjectByKey()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        const QList<std::pair<QString, QString>> rows{
            {QStringLiteral("pct"), QStringLiteral("100% done")},
            {QStringLiteral("pct-lookalike"), QStringLiteral("1000 done")},
            {QStringLiteral("under"), QStringLiteral("a_c")},
            {QStringLiteral("abc"), QStringLiteral("abc")},
            {QStringLiteral("quote"), QStringLiteral("it's \"x\"")},
            {QStringLiteral("sql"), QStringLiteral("drop;-- table")},
            {QStringLiteral("slash"), QStringLiteral("C:\\temp")},
            {QStringLiteral("slash-lookalike"), QStringLiteral("C:temp")},
            {QStringLiteral("uni"), QStringLiteral("Ünïcødé 日本")},
        };
        // The rows are stored again for each key, since each run starts with an empty database.
        for (const auto &[uuid, name] : rows) {
            ProjectPtr project = makeProject(uuid, name);
            if (uuid == QLatin1String("abc"))
                project->setNotes(QStringLiteral("Bring keys"));
            QVERIFY(table().save(project, false));
        }
        // Its name equals the key "gone", so nothing but the deletion date keeps it out of the
        // result.
        ProjectPtr gone = makeProject(QStringLiteral("gone"), QStringLiteral("gone"));
        gone->setDeleted(at(1715760000));
        QVERIFY(table().save(gone, false));

        QCOMPARE(sorted(uuidsOf(table().findProjectByKey(key))), sorted(expected));
    }

    // A null QString and an empty one are different values in Qt, so the key search is tried with
    // both. The isNull checks ask for a null answer, not just an empty text.
    void emptyArgumentsRunNoQuery()
    {
        QVERIFY(table().findProjectByKey(QString()).isEmpty());
        QVERIFY(table().findProjectByKey(QStringLiteral("")).isEmpty());
        QVERIFY(!table().findById(QString()));
        QVERIFY(table().findIdByName(QString()).isNull());
        QVERIFY(table().findNameById(QString()).isNull());
        QVERIFY(table().findByName(QString()).isEmpty());
        QCOMPARE(table().countOfUnCompletedProjectsInGoal(QString()), qint64(0));
    }

    // Position 0 is the answer both for an unknown project and for a missing uuid; the log is what
    // tells the two apart.
    void positionForProject()
    {
        QCOMPARE(table().maxPosition(), qint64(0));
        QCOMPARE(table().positionForProject(QStringLiteral("missing")), qint64(0));
        // Asking for an unknown uuid is an ordinary case and must not be logged, so this check
        // stands before the calls that do log.
        QVERIFY(logLines(QStringLiteral("trying init position for null uuid")).isEmpty());

        QCOMPARE(table().positionForProject(QString()), qint64(0));
        QCOMPARE(table().positionForProject(QStringLiteral("")), qint64(0));
        // One line for the null uuid and one for the empty one.
        const QStringList lines = logLines(QStringLiteral("trying init position for null uuid"));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().contains(QStringLiteral("[Assert]")));

        ProjectPtr project = makeProject(QStringLiteral("P"), QStringLiteral("P"));
        project->setPosition(kMin + 1);
        QVERIFY(table().save(project, false));
        // This object is given nothing but the uuid, so kMin + 1 can have come from the stored row
        // alone.
        Project reloaded;
        reloaded.setUuid(QStringLiteral("P"));
        reloaded.reloadPosition();
        QCOMPARE(reloaded.position(), kMin + 1);
    }

    // Tasks hold copies of the project's name and active flag, and saving the project has to
    // refresh them. There is one task for each state, one repeat instance and one task of another
    // project.
    void renameAndDeactivateRewriteEveryTask()
    {
        ProjectPtr project = makeProject(QStringLiteral("P"), QStringLiteral("Old"));
        QVERIFY(table().save(project, false));
        insertTask(QStringLiteral("t1"), QStringLiteral("P"), QString());
        insertTask(QStringLiteral("t2"), QStringLiteral("P"), QStringLiteral("archived"));
        insertTask(QStringLiteral("t3"), QStringLiteral("P"), QStringLiteral("trashed"));
        insertTask(QStringLiteral("t4"), QStringLiteral("P"), QStringLiteral("deleted"));
        insertTask(QStringLiteral("t5"), QStringLiteral("P"), QStringLiteral("completed"));
        insertTask(QStringLiteral("t6"), QStringLiteral("P"), QString(), QStringLiteral("'20240515'"));
        insertTask(QStringLiteral("t7"), QStringLiteral("Other"), QString());

        // The quote in the new name would end the SQL text early if it were pasted into the update
        // of the tasks.
        project->setTitle(QStringLiteral("New's name"));
        project->setStatus(QVProjectStatusInactive);
        QVERIFY(table().save(project, false));
        // All six tasks of P change, whether archived, trashed, deleted or completed, and t7 shows
        // that the update stays within the project.
        QCOMPARE(taskProjectColumns(),
                 (QStringList{QStringLiteral("t1|P|New's name|0"), QStringLiteral("t2|P|New's name|0"),
                              QStringLiteral("t3|P|New's name|0"), QStringLiteral("t4|P|New's name|0"),
                              QStringLiteral("t5|P|New's name|0"), QStringLiteral("t6|P|New's name|0"),
                              QStringLiteral("t7|Other|Old|1")}));

        project->setStatus(QVProjectStatusActive);
        QVERIFY(table().save(project, true));
        // A single distinct value of 1 means that all six tasks were switched back, this time by a
        // save from the server.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select distinct ZPROJECT_ACTIVE from ztask where ZPROJECT_ID='P'")),
                 QStringList{QStringLiteral("1")});
    }

    void reKeyedProjectKeepsItsTasksReachable()
    {
        ProjectPtr project = makeProject(QStringLiteral("local-id"), QStringLiteral("Old"));
        QVERIFY(table().save(project, false));
        // The row keeps its content under the new key: the old key finds nothing, the title is
        // still there, and the count at the end stays at one.
        QVERIFY(table().updateId(QStringLiteral("local-id"), QStringLiteral("server-id")));
        QVERIFY(!table().findById(QStringLiteral("local-id")));
        ProjectPtr moved = table().findById(QStringLiteral("server-id"));
        QVERIFY(moved);
        QCOMPARE(moved->title(), QStringLiteral("Old"));

        // The task table re-points its rows; a later rename then reaches them under the new key.
        insertTask(QStringLiteral("t1"), QStringLiteral("server-id"), QString());
        moved->setTitle(QStringLiteral("Renamed"));
        QVERIFY(table().save(moved, false));
        QCOMPARE(taskProjectColumns(), QStringList{QStringLiteral("t1|server-id|Renamed|1")});
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from zproject")), QStringList{QStringLiteral("1")});
    }

    // The place in the list becomes the uuid: P0 is open, P1 archived, P2 deleted and P3
    // completed.
    void reKeyedContextAndGoalSkipArchivedAndDeleted()
    {
        const QStringList states{QString(), QStringLiteral("archived"), QStringLiteral("deleted"),
                                 QStringLiteral("completed")};
        for (int i = 0; i < states.size(); ++i) {
            ProjectPtr project = makeProject(QStringLiteral("P%1").arg(i), QStringLiteral("p"));
            project->setContextId(QStringLiteral("C-old"));
            project->setGoalId(QStringLiteral("G-old"));
            if (states[i] == QLatin1String("archived"))
                project->setArchived(at(1));
            if (states[i] == QLatin1String("deleted"))
                project->setDeleted(at(1));
            if (states[i] == QLatin1String("completed"))
                project->setCompleted(at(1));
            QVERIFY(table().save(project, false));
        }
        // The open and the completed project, P0 and P3, take the new ids. P1 and P2 keep the old
        // ones, though the call still answers true.
        QVERIFY(table().updateContextId(QStringLiteral("C-old"), QStringLiteral("C-new")));
        QVERIFY(table().updateGoalId(QStringLiteral("G-old"), QStringLiteral("G-new")));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUUID, ZCONTEXT_ID, ZGOAL_ID from zproject order by ZUUID")),
                 (QStringList{QStringLiteral("P0|C-new|G-new"), QStringLiteral("P1|C-old|G-old"),
                              QStringLiteral("P2|C-old|G-old"), QStringLiteral("P3|C-new|G-new")}));
    }

    // Destroying a project clears the id and name in its open, trashed and completed tasks (t1,
    // t3, t5). Archived and deleted tasks keep both, and the active flag stays at 1 throughout.
    void destroyDetachesLiveTasks()
    {
        ProjectPtr project = makeProject(QStringLiteral("P"), QStringLiteral("Old"));
        QVERIFY(table().save(project, false));
        insertTask(QStringLiteral("t1"), QStringLiteral("P"), QString());
        insertTask(QStringLiteral("t2"), QStringLiteral("P"), QStringLiteral("archived"));
        insertTask(QStringLiteral("t3"), QStringLiteral("P"), QStringLiteral("trashed"));
        insertTask(QStringLiteral("t4"), QStringLiteral("P"), QStringLiteral("deleted"));
        insertTask(QStringLiteral("t5"), QStringLiteral("P"), QStringLiteral("completed"));
        insertTask(QStringLiteral("t6"), QStringLiteral("Other"), QString());

        QVERIFY(table().destroy(project));
        QVERIFY(!table().findById(QStringLiteral("P")));
        QCOMPARE(taskProjectColumns(),
                 (QStringList{QStringLiteral("t1|<null>|<null>|1"), QStringLiteral("t2|P|Old|1"),
                              QStringLiteral("t3|<null>|<null>|1"), QStringLiteral("t4|P|Old|1"),
                              QStringLiteral("t5|<null>|<null>|1"), QStringLiteral("t6|Other|Old|1")}));
    }

    // A failing step, made by a trigger, leaves the database exactly as it was.
    void failingStepRollsBackEverything_data()
    {
        // Each trigger blocks one step of the operation. raise(abort) undoes just the statement
        // that hit it and leaves the transaction open, so the steps before it are undone only if
        // the operation itself rolls back.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("operation");

        QTest::newRow("save: task copy fails after the row update")
            << "create trigger t before update of ZPROJECT_NAME on ztask begin select raise(abort, 'blocked'); end;"
            << "save";
        QTest::newRow("save: row update fails")
            << "create trigger t before update on zproject begin select raise(abort, 'blocked'); end;" << "save";
        // Tasks are detached before the project is deleted, so at the moment of failure t1 has
        // already lost its project and must get it back.
        QTest::newRow("destroy: delete fails after the tasks were detached")
            << "create trigger t before delete on zproject begin select raise(abort, 'blocked'); end;" << "destroy";
        QTest::newRow("destroy: detaching fails")
            << "create trigger t before update of ZPROJECT_ID on ztask begin select raise(abort, 'blocked'); end;"
            << "destroy";
    }

    void failingStepRollsBackEverything()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, operation);
        ProjectPtr project = makeProject(QStringLiteral("P"), QStringLiteral("Old"));
        QVERIFY(table().save(project, false));
        insertTask(QStringLiteral("t1"), QStringLiteral("P"), QString());
        execPlain(m_path, trigger);
        // Both pictures are taken after the setup and just before the failing call. The one of the
        // projects covers all columns, so a changed date would be noticed too.
        const QString tasksBefore = taskProjectColumns().join(QLatin1Char(';'));
        const QString projectsBefore = queryPlain(m_path, QStringLiteral("select * from zproject")).join(QLatin1Char(';'));

        project->setTitle(QStringLiteral("New"));
        const bool ok = operation == QLatin1String("save") ? table().save(project, false) : table().destroy(project);
        QVERIFY(!ok);
        QCOMPARE(taskProjectColumns().join(QLatin1Char(';')), tasksBefore);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select * from zproject")).join(QLatin1Char(';')), projectsBefore);
        // A transaction left open would swallow whatever the program stores next.
        QVERIFY(!SQLiteManager::isInTransaction(*SQLiteManager::sharedInstance().db()));
        // The failure report has to be in the table although the change it tells of was rolled
        // back. The columns are joined by a bar, hence the filter on "project|" followed by the
        // start of the text.
        const QStringList reports = queryPlain(m_path, QStringLiteral("select ZRESTYPE, ZEXCEPTION from zexception"));
        QVERIFY(!reports.filter(QStringLiteral("project|-[QVDBProject ")).isEmpty());
        QVERIFY(!logLines(QStringLiteral("bRetCode")).isEmpty());
    }

    // Here each statement of the save succeeds and only the closing COMMIT fails, which must still
    // count as a failed save.
    void failedCommitAnswersNo()
    {
        // A deferred foreign key breaks only at COMMIT.
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        QVERIFY(db);
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("PRAGMA foreign_keys = ON")));
        // The trigger adds a child that points to parent 7 while the parent table is empty.
        // Because the key is deferred, the insert passes and the missing parent is not noticed
        // until COMMIT.
        execPlain(m_path, QStringLiteral(
                              "create table parent (id integer primary key);"
                              "create table child (pid integer references parent(id) deferrable initially deferred);"
                              "create trigger t after insert on zproject begin insert into child values (7); end;"));
        QVERIFY(!table().save(makeProject(QStringLiteral("P"), QStringLiteral("P")), false));
        // After such a failed COMMIT, SQLite keeps the transaction open, so this holds only if
        // save rolls back explicitly.
        QVERIFY(!SQLiteManager::isInTransaction(*db));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from zproject")), QStringList{QStringLiteral("0")});
        // The setting belongs to the connection and not to the database file.
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("PRAGMA foreign_keys = OFF")));
    }

    void saveInsideCallersTransactionLeavesItOpen()
    {
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // SQLite refuses a BEGIN inside an open transaction, so save has to notice the caller's
        // and work within it.
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("begin exclusive transaction")));
        QVERIFY(table().save(makeProject(QStringLiteral("P"), QStringLiteral("P")), true));
        QVERIFY(SQLiteManager::isInTransaction(*db));
        QVERIFY(table().findById(QStringLiteral("P")));
        // If save had committed on its own, the project would survive this rollback.
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("rollback transaction")));
        QVERIFY(!table().findById(QStringLiteral("P")));
    }

    void projectWithoutUuidIsRefused()
    {
        QVERIFY(!table().save(makeProject(QString(), QStringLiteral("P")), false));
        QVERIFY(!table().destroy(makeProject(QString(), QStringLiteral("P"))));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from zproject")), QStringList{QStringLiteral("0")});
        // One line from the refused save and one from the refused destroy.
        QCOMPARE(logLines(QStringLiteral("Empty UUID")).size(), 2);
    }

    void sequenceNumberWriteBack()
    {
        QVERIFY(table().save(makeProject(QStringLiteral("P"), QStringLiteral("P")), false));
        // 2^63 + 5 does not fit a signed integer, so this checks the unsigned number on the path
        // through updateUSN as well as through save.
        const quint64 usn = (quint64(1) << 63) + 5;
        QVERIFY(QVDatabase::current()->updateUSN(usn, 40, QStringLiteral("P"), QString()));
        QCOMPARE(table().findById(QStringLiteral("P"))->serialNo(), usn);
    }

    // One set of nine projects serves all the finders, and each check states which of them belong
    // in the result.
    void finders()
    {
        // The clock is pinned so that day offsets and start times mean the same whenever the test
        // runs, even close to midnight.
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2024, 5, 15, 10)));
        const QVDate now = QVDate::now();
        // A startDays of 99 means no start date; other values are days from today. The positions
        // differ from the order of the rows, so a result in insertion order would be noticed.
        struct Row { const char *uuid; const char *name; qint32 status; int startDays; const char *state; qint64 pos; const char *goal; const char *context; };
        const Row rows[] = {
            {"open-active", "A", 10, 99, "", 5, "G", "C"},
            {"open-inactive", "B", 11, 99, "", 1, "G", ""},
            {"tomorrow", "C", 11, 1, "", 3, "", ""},
            {"later", "D", 11, 5, "", 4, "", "C"},
            {"arrived", "E", 11, -2, "", 2, "", ""},
            {"trashed", "F", 11, 99, "trashed", 6, "G", ""},
            {"completed", "A", 10, 99, "completed", 7, "G", ""},
            {"archived", "H", 10, 99, "completed+archived", 8, "G", ""},
            {"deleted", "I", 10, 99, "deleted", 9, "G", ""},
        };
        for (const Row &row : rows) {
            ProjectPtr project = makeProject(QString::fromUtf8(row.uuid), QString::fromUtf8(row.name));
            project->setStatus(row.status);
            if (row.startDays != 99)
                project->setStartAt(QVDate::daySinceToday(row.startDays).dateAtHour(9, 0, 0));
            // The state is searched for words, so "completed+archived" sets both dates.
            const QString state = QString::fromUtf8(row.state);
            if (state.contains(QLatin1String("trashed")))
                project->setTrashed(now);
            if (state.contains(QLatin1String("completed")))
                project->setCompleted(now);
            if (state.contains(QLatin1String("archived")))
                project->setArchived(now);
            if (state.contains(QLatin1String("deleted")))
                project->setDeleted(now);
            project->setPosition(row.pos);
            project->setGoalId(QString::fromUtf8(row.goal));
            project->setContextId(QString::fromUtf8(row.context));
            QVERIFY(table().save(project, false));
        }
        auto ids = [](const QList<ProjectPtr> &list) { return uuidsOf(list).join(QLatin1Char(',')); };
        auto sortedIds = [](const QList<ProjectPtr> &list) { return sorted(uuidsOf(list)).join(QLatin1Char(',')); };

        // Active projects come first and then the position decides: open-active leads with
        // position 5, followed by 1, 2, 3 and 4. Trashed, completed, archived and deleted projects
        // are left out.
        QCOMPARE(ids(table().findAll()), QStringLiteral("open-active,open-inactive,arrived,tomorrow,later"));
        QCOMPARE(table().findAllName().join(QLatin1Char(',')), QStringLiteral("A,B,E,C,D"));
        QCOMPARE(table().findAllNameIncludeCompletedAndTrash().join(QLatin1Char(',')), QStringLiteral("B,E,C,D,A,F,H"));
        // Inactive projects with a start date are not listed here; they belong to the finders for
        // tomorrow, the schedule and arrived starts below.
        QCOMPARE(sortedIds(table().findInactiveProjects()), QStringLiteral("open-inactive"));
        QCOMPARE(sortedIds(table().findInTomorrow()), QStringLiteral("tomorrow"));
        QCOMPARE(sortedIds(table().findInSchedule(QVDate::tomorrow())), QStringLiteral("later,tomorrow"));
        QCOMPARE(sortedIds(table().findInactiveWithStartTimeArrived()), QStringLiteral("arrived"));
        QCOMPARE(ids(table().findInTrashed()), QStringLiteral("trashed"));
        // The archived project has a completion date too, but archiving takes it out of this list.
        QCOMPARE(ids(table().findInCompleted()), QStringLiteral("completed"));
        QCOMPARE(sortedIds(table().findInContextById(QStringLiteral("C"))), QStringLiteral("later,open-active"));
        // The two flags work separately: the first adds the completed project, the second the
        // archived one. With the second alone, the archived project appears although it is also
        // completed.
        QCOMPARE(sortedIds(table().findInGoalById(QStringLiteral("G"), false, false)),
                 QStringLiteral("open-active,open-inactive"));
        QCOMPARE(sortedIds(table().findInGoalById(QStringLiteral("G"), true, false)),
                 QStringLiteral("completed,open-active,open-inactive"));
        QCOMPARE(sortedIds(table().findInGoalById(QStringLiteral("G"), false, true)),
                 QStringLiteral("archived,open-active,open-inactive"));
        QCOMPARE(sortedIds(table().findCompletedInGoalById(QStringLiteral("G"))), QStringLiteral("completed"));
        QCOMPARE(sortedIds(table().findTrashedInGoalById(QStringLiteral("G"))), QStringLiteral("trashed"));
        QCOMPARE(table().countOfUnCompletedProjectsInGoal(QStringLiteral("G")), qint64(2));
        // Two projects are named A; the open one is chosen over the completed one.
        QCOMPARE(table().findIdByName(QStringLiteral("A")), QStringLiteral("open-active"));
        // The name of a completed project is not given, while that of a trashed one is.
        QVERIFY(table().findNameById(QStringLiteral("completed")).isNull());
        QCOMPARE(table().findNameById(QStringLiteral("trashed")), QStringLiteral("F"));
        QCOMPARE(sortedIds(table().findByName(QStringLiteral("A"))), QStringLiteral("completed,open-active"));
        // Position 9 belongs to the deleted project, so deleted rows count towards the maximum.
        QCOMPARE(table().maxPosition(), qint64(9));
        // Both ends are included: positions 2, 3, 4 and 5, in that order.
        QCOMPARE(ids(table().findProjectsWithPositionBetweenMin(2, 5)), QStringLiteral("arrived,tomorrow,later,open-active"));

        // The twin is never saved; it serves only as the project to compare with.
        ProjectPtr twin = makeProject(QStringLiteral("twin"), QStringLiteral("A"));
        QCOMPARE(table().findDuplicated(twin)->uuid(), QStringLiteral("open-active"));
        // The second argument names the project to leave out, so the other A, the completed one,
        // is found.
        QCOMPARE(table().findDuplicatedByName(QStringLiteral("A"), QStringLiteral("open-active"))->uuid(),
                 QStringLiteral("completed"));
        QVERIFY(!table().findDuplicatedByName(QStringLiteral("F"), QStringLiteral("other")));   // trashed
    }

    // The pinned time ends in .5 and thus differs from the stored 1715760000, which shows exactly
    // which rows were touched.
    void bulkChanges()
    {
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(1715760000.5));
        ProjectPtr completed = makeProject(QStringLiteral("c"), QStringLiteral("c"));
        completed->setCompleted(at(1));
        ProjectPtr trashed = makeProject(QStringLiteral("t"), QStringLiteral("t"));
        trashed->setTrashed(at(1));
        ProjectPtr open = makeProject(QStringLiteral("o"), QStringLiteral("o"));
        for (const ProjectPtr &p : {completed, trashed, open})
            QVERIFY(table().save(p, false));
        QVERIFY(table().archiveInCompleted());
        QVERIFY(table().clearInTrashed());
        // Clearing the trash sets a deletion date and keeps the row. Both changes also renew
        // ZUPDATED, while the open project keeps its old time.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUUID, ZARCHIVED, ZDELETED, ZUPDATED from zproject order by ZUUID")),
                 (QStringList{QStringLiteral("c|1715760000.5|<null>|1715760000.5"),
                              QStringLiteral("o|<null>|<null>|1715760000.0"),
                              QStringLiteral("t|<null>|1715760000.5|1715760000.5")}));
    }

    // The kind names the one condition that the test sets in the query. An empty expected text
    // means that no project may match.
    void filterQuery_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty condition: inactive open projects") << "empty" << "done,noctx,x";
        QTest::newRow("a priority matches no project") << "priority" << "";
        QTest::newRow("blank and null tags test nothing") << "blankTags" << "done,noctx,x";
        QTest::newRow("a real tag matches no project") << "tag" << "";
        QTest::newRow("completed status") << "completed" << "done";
        QTest::newRow("other status") << "open" << "noctx,x";
        QTest::newRow("contexts blank or X") << "contexts" << "noctx,x";
        QTest::newRow("one context X") << "contextX" << "x";
        QTest::newRow("start range") << "start" << "x";
    }

    void filterQuery()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // A null context and a start of 0 mean that the project has none.
        auto add = [&](const char *uuid, qint32 status, const char *context, bool completed, double start) {
            ProjectPtr project = makeProject(QString::fromUtf8(uuid), QStringLiteral("p"));
            project->setStatus(status);
            project->setContextId(context ? QString::fromUtf8(context) : QString());
            if (completed)
                project->setCompleted(at(1));
            if (start > 0)
                project->setStartAt(at(start));
            QVERIFY(table().save(project, false));
        };
        add("x", 11, "X", false, 1000);
        add("noctx", 11, nullptr, false, 0);
        add("done", 11, "Y", true, 0);
        // Shares context and start time with x, so its status alone must keep it out of each
        // result.
        add("active", 10, "X", false, 1000);

        QVDBProject::FilterQuery query;
        if (kind == QLatin1String("priority"))
            query.hasPriorities = true;
        // Null, empty and the text "<null>" all count as blank tags, so the result equals that of
        // a query without conditions.
        if (kind == QLatin1String("blankTags"))
            query.tags = {QString(), QStringLiteral(""), QStringLiteral("<null>")};
        if (kind == QLatin1String("tag"))
            query.tags = {QStringLiteral("home")};
        if (kind == QLatin1String("completed"))
            query.status = QStringLiteral("completed");
        if (kind == QLatin1String("open"))
            query.status = QStringLiteral("uncompleted");
        // Among contexts, "<null>" asks for projects without one: it finds noctx, X finds x, and
        // done stays out with its context Y.
        if (kind == QLatin1String("contexts"))
            query.contexts = {QStringLiteral("<null>"), QStringLiteral("X")};
        if (kind == QLatin1String("contextX"))
            query.contexts = {QStringLiteral("X")};
        // The start of x is exactly 1000, so the lower end of the range is included.
        if (kind == QLatin1String("start"))
            query.startAtRange = std::make_pair(at(1000), at(1001));
        QCOMPARE(sorted(uuidsOf(table().findInFilterQuery(query))).join(QLatin1Char(',')), expected);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below,
// after the class it describes.
QUORVA_TEST_MAIN(TestQVDBProject)
#include "tst_QVDBProject.moc"
