/*
 * Drives the task table through saves, lookups, searches, bulk updates and deletions on a real
 * SQLite file, then checks the outcome both through the table's own methods and through plain SQL
 * on the same file. Qt Test runs init before a test function or data row and cleanup after it, so
 * a case starts from a fresh database, one stored project and a fixed current time. The report
 * list, the store hook, the log and the current database are shared by the whole process, which is
 * why those two slots reset them. Failure cases swap in a report store that records what it is
 * given before passing it on.
 */
#include "DatabaseTestFixture.h"
#include "QuorvaTaskTexts.h"

#include "Assignment.h"
#include "Media.h"
#include "Project.h"
#include "QVDBTask.h"
#include "QVEntityListConversion.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"
#include "Reminder.h"
#include "RepeaterV4.h"
#include "Task.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>
#include <limits>

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using nlohmann::json;

namespace {

// The data rows use these ends moved one step inwards: kMax - 1 is 9223372036854775806 and kMin +
// 1 is -9223372036854775807. Neither survives a detour through a double, so a rounded position
// would show up as a mismatch.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Reports in the order they were stored, as "type|exception". Tests filter it by type before
// comparing, so a report of another type does not disturb them. init empties it.
QStringList s_reports;
// Runs after a report is recorded and before it is written to the database. lockedDatabase uses it
// to release its lock at exactly that point; while it is empty the step is skipped.
std::function<void()> s_beforeStore;

// Has the signature the report log expects of a store and is installed by plain function pointer,
// so it can capture nothing; that is why its state lives in the two variables above. It passes the
// report on and returns the real store's answer, so the report still reaches the zexception table.
bool recordingStore(const QString &resid, const QString &resType, const QString &exception, const QString &notes)
{
    s_reports << resType + QLatin1Char('|') + exception;
    if (s_beforeStore)
        s_beforeStore();
    return QVReportLogStoreInDatabase(resid, resType, exception, notes);
}

// Asks for the current database on every call instead of keeping a reference, so that after
// notADatabase replaces the current database the same helper reaches the new one.
const QVDBTask &table()
{
    return QVDatabase::current()->dbTask();
}

// Reads the numbers as wall-clock time in the zone that initTestCase sets. In Berlin, 24 October
// 2026 12:00 is 10:00 UTC, while 26 October 12:00 is 11:00 UTC, because summer time ends on the
// 25th.
QVDate local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d, h, mi));
}

// Created and updated are both 1 October 08:00, well before the fixed present of 24 October. A
// test can therefore tell a row that was never touched from one stamped with the current time.
TaskPtr makeTask(const QString &uuid, const QString &title = QStringLiteral("Task"))
{
    auto task = std::make_shared<Task>();
    task->setUuid(uuid);
    task->setTitle(title);
    task->setCreated(local(2026, 10, 1, 8));
    task->setUpdated(local(2026, 10, 1, 8));
    return task;
}

// Gives the reminder a new uuid on each call, so two reminders of one task stay distinct, and sets
// its kind before its time.
ReminderPtr reminder(const QVDate &time, bool relative)
{
    ReminderPtr reminder = Reminder::initWithDefault();
    reminder->setUuid(createUUID());
    if (relative)
        reminder->setRelativeReminder();
    else
        reminder->setAbsoluteReminder();
    reminder->setTime(time);
    return reminder;
}

// A task with every field a row holds. A repeating task keeps only relative reminders; an
// instance carries no rule of its own, so it gets an absolute reminder instead.
TaskPtr fullTask(const QString &repeatNo)
{
    TaskPtr task = makeTask(QStringLiteral("7D3F2A10-1B2C-4D5E-8F90-0A1B2C3D4E5F"), QStringLiteral("Call the plumber ✓"));
    task->setRepeatNo(repeatNo);
    // The fraction .123456 is there to show that dates keep their part below one second; rowForm
    // compares them as exact numbers. The start time below carries .5 for the same purpose.
    task->setCreated(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 3, 1, 8, 15) + 0.123456));
    task->setUpdated(local(2026, 10, 20, 18, 0));
    task->setCompleted(local(2026, 10, 21, 9, 0));
    task->setArchived(local(2026, 10, 22, 9, 0));
    task->setTrashed(local(2026, 10, 22, 10, 0));
    task->setDeleted(local(2026, 10, 23, 9, 0));
    task->setHidden(local(2026, 10, 23, 10, 0));
    // A line break, double quotes, an apostrophe and an SQL comment mark in one text, all of which
    // must come back unchanged.
    task->setNotes(QStringLiteral("Line one\n\"quoted\" line two; it's -- fine"));
    task->setAllday(false);
    task->setNow(true);
    task->setPriority(3);
    task->setContextId(QStringLiteral("C-1"));
    task->setContextTitle(QStringLiteral("Office"));
    task->setGoalId(QStringLiteral("G-1"));
    task->setGoalTitle(QStringLiteral("Health"));
    task->setSentOrigin(QStringLiteral("ORIGIN-1"));
    task->setSender(QStringLiteral("user-42"));
    task->setSenderEmail(QStringLiteral("ann@example.com"));
    task->setSource(QStringLiteral("mac-client"));
    task->setFromSubtask(QStringLiteral("S-1"));
    task->setStartAt(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 10, 20, 9, 30) + 0.5));
    task->setEndAt(local(2026, 11, 2, 17, 0));
    task->setSentAt(local(2026, 10, 19, 7, 0));
    task->setEstimatedTime(90);
    task->setSpentTime(45);
    task->setProjectId(QStringLiteral("P-1"));
    // Comes after the start and the project are set, so the attribute stored with the task is this
    // one, whatever the edit rules of those setters made of it before.
    task->setStoredAttribute(QVTaskAttributeNoPlan);   // a Someday task with a start
    if (repeatNo.isEmpty()) {
        // The later reminder stands first here: 20 October 09:15, then 19 October 09:30. List
        // order and time order differ, so the two cannot be mistaken for each other when the row
        // is read back.
        task->setReminders({reminder(local(2026, 10, 20, 9, 15), true), reminder(local(2026, 10, 19, 9, 30), true)});
        task->setRepeater(RepeaterV4::fromJsonString(
            QStringLiteral(R"({"mode": "monthly", "monthly": {"cycle": 2, "date": {"day_of_month": -1}}})")));
    } else {
        task->setReminders({reminder(local(2026, 10, 20, 9, 15), true), reminder(local(2026, 10, 25, 8, 0), false)});
    }
    task->setTags({QStringLiteral("home"), QStringLiteral("phone ☎")});
    // Whether this attachment reaches the row depends on who saves: a local save writes it, a save
    // from the server leaves the column alone. rowRoundTrip expects one or none accordingly.
    auto file = std::make_shared<TaskLocalAttachment>();
    file->setType(TaskLocalAttachment::File);
    file->setPlatform(QStringLiteral("mac"));
    file->setTitle(QStringLiteral("Invoice.pdf"));
    file->setLinkURL(QStringLiteral("file:///home/ann/Invoice.pdf"));
    task->setLocalAttachments({file});
    auto media = std::make_shared<Media>(QVMediaTypeEvernote);
    media->setUuid(QStringLiteral("N-1"));
    media->setTitle(QStringLiteral("Plumbing notes"));
    media->setURL(QUrl(QStringLiteral("https://example.com/shard/s1/nl/1/n-1")));
    task->setMedias({media});
    task->setAssignment(Assignment::fromDictionary(
        json{{"autocomplete", true}, {"items", json::array({json{{"email", "bob@example.com"}, {"user_id", "u-7"}}})}}));
    return task;
}

// Everything a row holds, as one comparable text: the wire form plus what it leaves out or
// rounds (exact dates, names, the JSON columns, the derived reminder time).
QString rowForm(const TaskPtr &task)
{
    // nlohmann's json object keeps its keys sorted, so two tasks with equal fields give the same
    // text no matter in which order the fields were added.
    json form = task->toDictionary();
    // The exact sequence number goes in as a 64-bit integer, so values above 2^63 are compared
    // digit by digit.
    form["usn_exact"] = task->serialNo();
    form["attribute_number"] = task->attribute();
    form["context_name"] = toStdString(task->contextTitle());
    form["goal_name"] = toStdString(task->goalTitle());
    form["project_name"] = toStdString(task->projectTitle());
    form["project_active"] = task->isProjectActive();
    json dates = json::array();
    // A null date becomes JSON null, which keeps a missing date apart from the moment 0 of 1970.
    // Set dates are written as doubles with enough digits to read back to the same value, so a
    // lost fraction of a second makes the texts differ.
    for (const QVDate &date : {task->created(), task->updated(), task->completed(), task->archived(), task->trashed(),
                               task->deleted(), task->hidden(), task->startAt(), task->endAt(), task->sentAt(),
                               task->maxReminderTime()})
        dates.push_back(date.isNull() ? json() : json(date.timeIntervalSince1970()));
    form["dates_exact"] = dates;
    form["repeater_json"] = toStdString(task->repeaterJson());
    form["reminders_json"] = toStdString(task->remindersJson());
    form["tags_json"] = toStdString(task->tagsJson());
    form["assignment_json"] = toStdString(task->assignmentJson());
    return fromStdString(form.dump(2));
}

// Keeps the order of the list, so comparing the result also checks the sorting of a query. A task
// gives its plain uuid and an instance gives uuid, underscore and repeat number, as in
// "R_20261101".
QStringList idsOf(const QList<TaskPtr> &tasks)
{
    QStringList ids;
    for (const TaskPtr &task : tasks)
        ids << task->representedId();
    return ids;
}

// The condition is pasted into the statement, so it must be SQL written in the test itself. The
// default "1" holds for every row. If the query yields nothing, value(0) gives an empty string,
// which equals neither "0" nor any other count, so a failed query cannot pass for an empty table.
QString count(const QString &path, const QString &condition = QStringLiteral("1"))
{
    return queryPlain(path, QStringLiteral("select count(*) from ztask where %1").arg(condition)).value(0);
}

} // namespace

// A slot ending in _data fills the table of cases for the slot of the same name without the
// suffix, which then runs once per row and picks its values up with QFETCH. As init and cleanup
// surround every such run, no case sees rows left behind by another.
class TestQVDBTask : public QObject
{
    Q_OBJECT

    QString m_path;

private Q_SLOTS:
    // Runs once, before the first init.
    void initTestCase()
    {
        // Day limits such as the start of tomorrow depend on the time zone. Fixing it gives the
        // same results on any machine.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
    }

    // A failed check in here makes Qt Test skip the test function, so no test works on a database
    // that did not open. The log and the reports are reset first, then the clock is fixed, and
    // only then is the database opened.
    void init()
    {
        restartLog();
        s_reports.clear();
        s_beforeStore = nullptr;
        // Every "now", "today" and "tomorrow" in the tests follows from this moment, and stamps
        // written by the table can be compared for exact equality.
        QVDate::setFixedNow(local(2026, 10, 24, 12, 0));
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        // Tasks that name P-1 need this project row: storedBoxSurvivesReload sets only the id on
        // its task and expects the title "House" after reading it back.
        auto project = std::make_shared<Project>();
        project->setUuid(QStringLiteral("P-1"));
        project->setTitle(QStringLiteral("House"));
        QVERIFY(QVDatabase::current()->dbProject().save(project, true));
    }

    // Runs even when a check has failed and left the test function early, so the restoring is done
    // here and not at the end of the tests. The hook must go as well, because the one from
    // lockedDatabase refers to a local variable of a function that has ended.
    void cleanup()
    {
        QVReportLogSetStore(&QVReportLogStoreInDatabase);
        s_beforeStore = nullptr;
        QVDate::setFixedNow(QVDate());
    }

    // Positions and sequence numbers lie where a narrower or rounding type would change them.
    // SQLite integers are signed 64-bit values, so sequence numbers from 2^63 upwards check that
    // the unsigned value is recovered on reading.
    void rowRoundTrip_data()
    {
        QTest::addColumn<QString>("repeatNo");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<quint64>("usn");
        QTest::addColumn<bool>("fromServer");

        // 2^62 + 7 is 4611686018427387911; as a double it would come back as 4611686018427387904.
        // The sequence number is 0 because a local insert does not store one, and the row must
        // then read back as 0.
        QTest::newRow("every field, local save") << QString() << (qint64(1) << 62) + 7 << quint64(0) << false;
        QTest::newRow("from the server, position near +2^63, usn above 2^63")
            << QString() << kMax - 1 << (quint64(1) << 63) + 12345 << true;
        QTest::newRow("position near -2^63") << QString() << kMin + 1 << std::numeric_limits<quint64>::max() << true;
        // Cut to 32 bits, 5000000000 would become 705032704.
        QTest::newRow("position above 32 bits") << QString() << qint64(5000000000) << quint64(7) << true;
        QTest::newRow("repeat instance, local") << QStringLiteral("20261020") << qint64(-5) << quint64(0) << false;
        QTest::newRow("repeat instance, from the server")
            << QStringLiteral("20261020") << kMax - 1 << (quint64(1) << 63) + 1 << true;
    }

    // Saves a filled task, loads it, and compares the two as rowForm texts. Then it saves the
    // loaded copy over the same row and compares again, which covers the insert and the update
    // statement with the same values.
    void rowRoundTrip()
    {
        QFETCH(QString, repeatNo);
        QFETCH(qint64, position);
        QFETCH(quint64, usn);
        QFETCH(bool, fromServer);
        TaskPtr task = fullTask(repeatNo);
        task->setPosition(position);
        task->setSerialNo(usn);
        // Checks the fixture itself. If the repeat rule or the assignment failed to parse, both
        // sides of the later comparison would lack it and still be equal.
        QCOMPARE(task->repeater() != nullptr, repeatNo.isEmpty());
        QCOMPARE(task->hasAssignment(), true);

        QVERIFY(table().save(task, fromServer));
        const TaskPtr back = table().findById(task->uuid(), repeatNo);
        QVERIFY(back);
        if (fromServer)
            task->setLocalAttachments({});   // a download never writes the local attachments
        QCOMPARE(rowForm(back), rowForm(task));
        QCOMPARE(back->medias().at(0)->URL(), task->medias().at(0)->URL());
        QCOMPARE(back->localAttachments().size(), fromServer ? 0 : 1);
        // The position is read by queries of their own here, apart from loading the task, so they
        // have to carry the full 64 bits too.
        QCOMPARE(table().positionForTask(task->uuid(), repeatNo), position);
        // With a single row the greatest position is that row's, even when it is negative: for -5
        // the answer is -5 and not 0.
        QCOMPARE(table().maxPosition(), position);

        // A second save of the same row updates it in place.
        QVERIFY(table().save(back, fromServer));
        QCOMPARE(count(m_path), QStringLiteral("1"));
        // The row was last written from the loaded copy, so anything lost between row and object
        // would now be missing from the row as well and show up against the original task.
        QCOMPARE(rowForm(table().findById(task->uuid(), repeatNo)), rowForm(task));
    }

    // The row a save writes holds exactly the task's parameter dictionary, column by column, for
    // an insert and for an update, of the task itself and of an instance, from either side.
    void storedRowIsTheParameterDictionary_data()
    {
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QString>("repeatNo");
        QTest::newRow("local task") << false << QString();
        QTest::newRow("server task") << true << QString();
        QTest::newRow("local instance") << false << QStringLiteral("20261020");
        QTest::newRow("server instance") << true << QStringLiteral("20261020");
    }

    // Takes the dictionary from the same task and the same side as the save, then looks up each of
    // its keys as a column in the stored row. Columns that are not in the dictionary are not
    // compared.
    void storedRowIsTheParameterDictionary()
    {
        QFETCH(bool, fromServer);
        QFETCH(QString, repeatNo);
        TaskPtr task = fullTask(repeatNo);
        task->setSerialNo(41);
        // The first pass finds an empty table and inserts; the second finds the row of the first
        // and updates it.
        for (const char *pass : {"insert", "update"}) {
            QVERIFY(table().save(task, fromServer));
            const json parameters = table().sqlParametersDictionaryOfTask(task, fromServer);
            // The row is read through the manager's own connection, since the comparison needs
            // typed values and not printed text. ifnull lets the NULL repeat number of a plain
            // task match ''; the argument is turned from null to '' likewise, because in SQL a
            // comparison with NULL is never true.
            std::unique_ptr<QVResultSet> row = SQLiteManager::executeQuery(
                *SQLiteManager::sharedInstance().db(),
                QStringLiteral("select * from ztask where zuuid = ? and ifnull(zrepeatno, '') = ?"),
                {task->uuid(), repeatNo.isNull() ? QStringLiteral("") : repeatNo});
            QVERIFY(row && row->next());
            for (auto it = parameters.begin(); it != parameters.end(); ++it) {
                // Both sides are compared as QVSQLValue, the dictionary's value being converted
                // first. The failure message names the pass and the column.
                const QVSQLValue stored = row->objectForColumn(it.key().c_str());
                QVERIFY2(stored == QVSQLValue::fromJson(it.value()), (std::string(pass) + " " + it.key()).c_str());
            }
            // A second matching row would mean that the update pass had inserted instead.
            QVERIFY(!row->next());
            // Prepares the update pass: one text changes, the notes become null, the tags become
            // empty and the sequence number goes from 41 to 42. The update has to clear columns as
            // well as fill them.
            task->setTitle(QStringLiteral("Call the plumber again"));
            task->setNotes(QString());
            task->setSerialNo(42);
            task->setTags({});
        }
        QCOMPARE(count(m_path), QStringLiteral("1"));
    }

    // Follows one row through a series of saves and looks at single columns: the values of a bare
    // insert first, then which columns a save from either side leaves alone, and last the clearing
    // of a text.
    void storedColumns()
    {
        TaskPtr task = makeTask(QStringLiteral("T"));
        task->setAttribute(QVTaskAttributeNone);
        QVERIFY(table().save(task, false));
        // No media links store "[]"; an attribute outside the known ones stores NULL; a local
        // insert leaves ZUSN NULL.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zmedias, ZATTRIBUTE, ZUSN, ZREPEATNO from ztask")),
                 QStringList{QStringLiteral("[]|<null>|<null>|<null>")});
        // The stored "[]" reads back as an empty list.
        QVERIFY(table().findById(QStringLiteral("T"), QString())->medias().isEmpty());

        // A local save keeps the server's sequence number; a save from the server keeps the
        // local attachments.
        execPlain(m_path, QStringLiteral("update ztask set ZUSN = 1234"));
        auto attachment = std::make_shared<TaskLocalAttachment>();
        attachment->setTitle(QStringLiteral("a.pdf"));
        task->setLocalAttachments({attachment});
        // The row holds 1234 at this point and the task holds 5. The local save must not write the
        // 5, so the next line finds 1234 again.
        task->setSerialNo(5);
        QVERIFY(table().save(task, false));
        QCOMPARE(table().findById(QStringLiteral("T"), QString())->serialNo(), quint64(1234));
        task->setLocalAttachments({});
        // The other direction: the save from the server writes 99, yet it ignores the task's empty
        // attachment list, so the one attachment saved locally is still there.
        task->setSerialNo(99);
        QVERIFY(table().save(task, true));
        const TaskPtr back = table().findById(QStringLiteral("T"), QString());
        QCOMPARE(back->serialNo(), quint64(99));
        QCOMPARE(back->localAttachments().size(), 1);

        // A field cleared on the task is cleared in the row.
        task->setNotes(QStringLiteral("note"));
        QVERIFY(table().save(task, false));
        // The note was stored first, so the NULL found afterwards comes from the update clearing
        // the column and not from a column that was never filled.
        task->setNotes(QString());
        QVERIFY(table().save(task, false));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZNOTES from ztask")), QStringList{QStringLiteral("<null>")});
    }

    // A row that has not received the service's links (marked, or zmedias NULL: stored before the
    // opening added the column) keeps the mark through local saves, whatever links they write; a
    // save from the server clears it. Taking in the service's links of the version it holds gives
    // such a row the service's links followed by those it had, once each, and clears the mark;
    // a row that has received its links is left as it is.
    void mediasColumnMeetsAWrite_data()
    {
        QTest::addColumn<QString>("stored");     // the row's zmedias before: "null", "[]" or "old" (a link)
        QTest::addColumn<bool>("marked");        // the row awaits the service's links
        QTest::addColumn<QString>("write");      // "local", "server" or "take in"
        QTest::addColumn<QStringList>("links");  // the task saved, or the service's links taken in
        QTest::addColumn<QString>("repeatNo");
        QTest::addColumn<QStringList>("expected");   // the row's links after
        QTest::addColumn<bool>("markedAfter");
        const QStringList none;
        const QStringList fresh{QStringLiteral("new")};
        const QStringList old{QStringLiteral("old")};
        // After this save the column holds an empty list instead of NULL. From then on only the
        // mark tells that the row still awaits the service's links, so a local save must not drop
        // it.
        QTest::newRow("awaiting, local update without links") << "null" << true << "local" << none << "" << none << true;
        QTest::newRow("awaiting, local update with links") << "null" << true << "local" << fresh << "" << fresh << true;
        QTest::newRow("awaiting, server copy") << "old" << true << "server" << fresh << "" << fresh << false;
        QTest::newRow("links removed locally") << "old" << false << "local" << none << "" << none << false;
        QTest::newRow("awaiting, taken in") << "null" << true << "take in" << fresh << "" << fresh << false;
        // The repeat number has to reach the take-in too, or the instance's row would not be the
        // one found.
        QTest::newRow("awaiting instance, taken in") << "null" << true << "take in" << fresh << "20261020" << fresh << false;
        QTest::newRow("awaiting with a link added, taken in")
            << "old" << true << "take in" << fresh << "" << QStringList{QStringLiteral("new"), QStringLiteral("old")} << false;
        // The service sends the link the row already has. The merged list names it once, and the
        // mark goes although the links are unchanged.
        QTest::newRow("awaiting, taken in the link it holds") << "old" << true << "take in" << old << "" << old << false;
        // NULL without a mark counts as awaiting, so the links are taken in. The "[]" row below is
        // unmarked as well but counts as having received none, and stays empty.
        QTest::newRow("NULL, taken in") << "null" << false << "take in" << fresh << "" << fresh << false;
        QTest::newRow("none received, left") << "[]" << false << "take in" << fresh << "" << none << false;
        QTest::newRow("links received, left") << "old" << false << "take in" << fresh << "" << old << false;
    }

    // Stores a row, sets its link column and mark by direct SQL to the state the case starts from,
    // applies one write, and compares mark and links with the expected ones.
    void mediasColumnMeetsAWrite()
    {
        QFETCH(QString, stored);
        QFETCH(bool, marked);
        QFETCH(QString, write);
        QFETCH(QStringList, links);
        QFETCH(QString, repeatNo);
        QFETCH(QStringList, expected);
        QFETCH(bool, markedAfter);
        // Title and URL are derived from the uuid, so the same uuid gives the same link wherever
        // it is built. That allows the stored JSON to be compared as text with the JSON of the
        // expected list.
        const auto linksOf = [](const QStringList &uuids) {
            QList<MediaPtr> medias;
            for (const QString &uuid : uuids) {
                auto media = std::make_shared<Media>(QVMediaTypeEvernote);
                media->setUuid(uuid);
                media->setTitle(QStringLiteral("Notes ") + uuid);
                media->setURL(QUrl(QStringLiteral("https://notes.example.org/") + uuid));
                medias << media;
            }
            return medias;
        };
        TaskPtr task = makeTask(QStringLiteral("T"));
        task->setRepeatNo(repeatNo);
        QVERIFY(table().save(task, true));
        {
            // The block closes this second connection and its statement before the table writes
            // again, so they cannot hold a lock on the file.
            SQLite::Database db(QFile::encodeName(m_path).toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement update(db, "update ztask set zmedias = ?, zmedias_unreceived = ?");
            // bind with an index and no value binds NULL. The mark below is set to NULL in the
            // same way when the row is not awaiting anything.
            if (stored == QLatin1String("null"))
                update.bind(1);
            else
                update.bind(1, stored == QLatin1String("[]") ? std::string("[]")
                                                             : mediasJsonString(linksOf({stored})).toStdString());
            if (marked)
                update.bind(2, 1);
            else
                update.bind(2);
            update.exec();
        }

        // Changed for both kinds of write. A save must store the new title, while the take-in gets
        // only the row's key and the links, so the row must still say "Task".
        task->setTitle(QStringLiteral("Edited"));
        if (write == QLatin1String("take in")) {
            // The answer is true even for the rows it leaves as they are; having nothing to take
            // in is not a failure.
            QVERIFY(table().takeInServiceMedias(task->uuid(), task->repeatNo(), linksOf(links)));
        } else {
            task->setMedias(linksOf(links));
            QVERIFY(table().save(task, write == QLatin1String("server")));
        }
        // ifnull prints an unset mark as 0, so a cleared mark passes whether it is stored as NULL
        // or as 0.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ifnull(zmedias_unreceived, 0), zmedias from ztask")),
                 QStringList{QStringLiteral("%1|%2").arg(markedAfter ? 1 : 0).arg(mediasJsonString(linksOf(expected)))});
        // Taking the links in changes nothing else of the row.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZTITLE from ztask")),
                 QStringList{write == QLatin1String("take in") ? QStringLiteral("Task") : QStringLiteral("Edited")});
    }

    // The texts most tasks leave unset are stored and read back as they were set: a null text
    // as NULL and back null, an empty one as '' and back empty, a text as itself.
    void seldomTextsReadBackAsStored_data()
    {
        // The case carries an index into the shared list of texts instead of the entry itself, and
        // the test looks the entry up again by that index.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        for (int i = 0; i < QuorvaTest::seldomTaskTexts().size(); ++i) {
            // Entries without a column name have nothing in this table to compare with and get no
            // cases.
            const char *name = QuorvaTest::seldomTaskTexts().at(i).column;
            if (!name)
                continue;
            QTest::addRow("%s null", name) << i << QString();
            QTest::addRow("%s empty", name) << i << QStringLiteral("");
            QTest::addRow("%s set", name) << i << QStringLiteral("value ✓");
        }
    }

    // Sets and reads the text through the member function pointers of the list entry, so one body
    // serves all the listed fields. The column is also read by plain SQL, which keeps a wrong
    // write from being hidden by a matching wrong read.
    void seldomTextsReadBackAsStored()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        const QuorvaTest::SeldomTaskText &text = QuorvaTest::seldomTaskTexts().at(field);
        TaskPtr task = makeTask(QStringLiteral("T"));
        (task.get()->*text.set)(value);
        QVERIFY(table().save(task, false));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select %1 from ztask").arg(QLatin1String(text.column))),
                 QStringList{value.isNull() ? QStringLiteral("<null>") : value});
        const TaskPtr back = table().findById(QStringLiteral("T"), QString());
        QVERIFY(back);
        const QString answer = (back.get()->*text.get)();
        QCOMPARE(answer, value);
        // QString treats a null and an empty string as equal, so the comparison above cannot tell
        // them apart. This line does.
        QCOMPARE(answer.isNull(), value.isNull());
    }

    // Inserts rows by plain SQL with contents a normal save would hardly write, and checks how
    // loading deals with them. A missing title drops the row; NULL columns, broken JSON and an
    // unknown attribute do not.
    void oddRows()
    {
        execPlain(m_path,
                  QStringLiteral("insert into ztask (ZUUID, ZTITLE, zmedias, ZTAGS, ZREMINDER, ZATTRIBUTE) values "
                                 "('A', 'Named', NULL, NULL, NULL, 'someday'), ('B', '', '[]', NULL, NULL, 'next'), "
                                 "('C', NULL, NULL, NULL, NULL, 'next'), "
                                 "('D', 'Bad json', 'not json', '{\"tags\": 5}', '[1', 'bogus')"));
        // Clears what the setup logged, so the two messages counted below belong to this query
        // alone.
        restartLog();
        const QList<TaskPtr> all = table().queryTasks(QStringLiteral("select * from ztask order by ZUUID"));
        // B has an empty title and C a NULL one. Both are left out, with one log line each.
        QCOMPARE(idsOf(all), (QStringList{QStringLiteral("A"), QStringLiteral("D")}));
        QCOMPARE(logLines(QStringLiteral("Found a task with empty title in local database")).size(), 2);
        QCOMPARE(all.at(0)->attribute(), qint32(QVTaskAttributeNoPlan));
        // The unknown word 'bogus' gives no attribute. In the same row the links are not JSON, the
        // tags are a number where a list belongs and the reminder list is cut short; each comes
        // back empty and the task is still returned.
        QCOMPARE(all.at(1)->attribute(), qint32(QVTaskAttributeNone));
        QVERIFY(all.at(1)->medias().isEmpty());
        QVERIFY(all.at(1)->tags().isEmpty());
        QVERIFY(all.at(1)->reminders().isEmpty());
        // A lookup by id leaves out an untitled row just as the list query does.
        QVERIFY(!table().findById(QStringLiteral("B"), QString()));
    }

    // Reading a row restores the stored attribute and start as they were: the edit rules of the
    // start and project setters must not move a task to another box on the way.
    void storedBoxSurvivesReload_data()
    {
        // Most cases pair an attribute with a start or a project that could suggest another box.
        // The expected box follows the stored attribute.
        QTest::addColumn<int>("attribute");
        QTest::addColumn<bool>("withStart");
        QTest::addColumn<bool>("inProject");
        QTest::addColumn<int>("box");

        QTest::newRow("next with a start") << int(QVTaskAttributeNext) << true << false << int(QVBoxTypeNext);
        QTest::newRow("someday with a start") << int(QVTaskAttributeNoPlan) << true << false << int(QVBoxTypeSomeday);
        QTest::newRow("inbox with a start") << int(QVTaskAttributeInbox) << true << false << int(QVBoxTypeInbox);
        QTest::newRow("inbox in a project") << int(QVTaskAttributeInbox) << false << true << int(QVBoxTypeInbox);
        QTest::newRow("inbox with a start in a project") << int(QVTaskAttributeInbox) << true << true << int(QVBoxTypeInbox);
        QTest::newRow("waiting with a start") << int(QVTaskAttributeWaiting) << true << false << int(QVBoxTypeWaiting);
        // The start is 27 October and the fixed present 24 October, hence three days.
        QTest::newRow("planned in three days") << int(QVTaskAttributePlan) << true << true << int(QVBoxTypeScheduled);
        QTest::newRow("next without start") << int(QVTaskAttributeNext) << false << false << int(QVBoxTypeNext);
    }

    // Builds a task with the setters for stored values, checks its box, then saves and loads it
    // and expects attribute, start, end and box to be the same.
    void storedBoxSurvivesReload()
    {
        QFETCH(int, attribute);
        QFETCH(bool, withStart);
        QFETCH(bool, inProject);
        QFETCH(int, box);
        auto task = std::make_shared<Task>();
        task->setUuid(QStringLiteral("T"));
        task->setTitle(QStringLiteral("Task"));
        task->setAllday(true);
        if (withStart) {
            task->setStoredStartAt(local(2026, 10, 27));
            task->setEndAt(local(2026, 10, 26));   // a stored end before the start stays as stored
        }
        if (inProject)
            task->setProjectId(QStringLiteral("P-1"));
        // Set last, since setting the project could move the task to another box.
        task->setStoredAttribute(attribute);
        // The box is checked before saving, so a mismatch after loading can only come from the way
        // through the row.
        QCOMPARE(int(task->getBoxType(false)), box);

        QVERIFY(table().save(task, false));
        const TaskPtr back = table().findById(QStringLiteral("T"), QString());
        QVERIFY(back);
        QCOMPARE(back->attribute(), qint32(attribute));
        QCOMPARE(back->startAt(), task->startAt());
        QCOMPARE(back->endAt(), task->endAt());
        QCOMPARE(int(back->getBoxType(false)), box);
        // The task was given only the project's id; the title comes from the project that init
        // stored.
        QCOMPARE(back->projectTitle(), inProject ? QStringLiteral("House") : QString());
    }

    // A row is identified by uuid and repeat number together, so a repeating task and its
    // instances share a uuid and still are separate rows. Lookup, update, sequence numbers and
    // deletion are each checked to hit only the row they name.
    void masterAndInstanceRows()
    {
        const QString uuid = QStringLiteral("R");
        TaskPtr master = makeTask(uuid, QStringLiteral("Master"));
        master->setPosition(1);
        TaskPtr instance = makeTask(uuid, QStringLiteral("Instance"));
        instance->setRepeatNo(QStringLiteral("20261025"));
        instance->setPosition(2);

        // Only the instance is stored: the task itself is not found in its place.
        QVERIFY(table().save(instance, false));
        QVERIFY(!table().findById(uuid, QString()));
        // A null and an empty repeat number both mean the task itself, in the lookup as in the
        // column.
        QVERIFY(!table().findById(uuid, QStringLiteral("")));
        QVERIFY(!table().isExisted(uuid, QString()));
        // 0 is the answer when there is no such row; the position 2 of the instance must not be
        // given in its place.
        QCOMPARE(table().positionForTask(uuid, QString()), qint64(0));

        QVERIFY(table().save(master, false));
        QCOMPARE(count(m_path), QStringLiteral("2"));
        QVERIFY(table().isExisted(uuid, QString()));
        QVERIFY(table().isExisted(uuid, QStringLiteral("20261025")));
        QVERIFY(!table().isExisted(uuid, QStringLiteral("20261026")));

        // A row stored with '' instead of NULL is the task itself, too.
        execPlain(m_path, QStringLiteral("update ztask set ZREPEATNO = '' where ZTITLE = 'Master'"));
        QCOMPARE(table().findById(uuid, QString())->title(), QStringLiteral("Master"));

        // Saving either again updates only its own row.
        master->setTitle(QStringLiteral("Master 2"));
        // Both titles change before either save, so an update that reached the wrong row would
        // leave a wrong title behind.
        instance->setTitle(QStringLiteral("Instance 2"));
        QVERIFY(table().save(master, false));
        QVERIFY(table().save(instance, false));
        // The empty part in "Master 2||1" shows that the row kept its '' as repeat number: the
        // save found it as the task itself and did not insert a second one with NULL.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZTITLE, ZREPEATNO, ZPOS from ztask order by ZPOS")),
                 (QStringList{QStringLiteral("Master 2||1"), QStringLiteral("Instance 2|20261025|2")}));
        QVERIFY(table().findById(uuid, QString())->isEqual(master.get()));
        QVERIFY(table().findById(uuid, QStringLiteral("20261025"))->isEqual(instance.get()));
        QCOMPARE(table().positionForTask(uuid, QStringLiteral("20261025")), qint64(2));
        QCOMPARE(table().positionForTask(uuid, QString()), qint64(1));

        // Sequence numbers go to the row the upload named, through the database's write-back too.
        QVERIFY(table().updateUSNColumn(40, uuid, QString()));
        QVERIFY(QVDatabase::current()->updateUSN((quint64(1) << 63) + 3, 50, uuid, QStringLiteral("20261025")));
        QVERIFY(QVDatabase::current()->updateUSN(8, 50, QStringLiteral("nobody"), QString()));   // no row: still true
        QCOMPARE(table().findById(uuid, QString())->serialNo(), quint64(40));
        // The value is 9223372036854775811, beyond the signed range, so this write-back has to
        // keep unsigned numbers as a save does.
        QCOMPARE(table().findById(uuid, QStringLiteral("20261025"))->serialNo(), (quint64(1) << 63) + 3);

        // Deleting the task itself leaves its instance, and the reverse.
        QVERIFY(table().destroy(master));
        QCOMPARE(idsOf(table().queryTasks(QStringLiteral("select * from ztask"))),
                 QStringList{QStringLiteral("R_20261025")});
        // Stores the task again, so that the instance can be deleted next to it.
        QVERIFY(table().save(master, false));
        QVERIFY(table().destroy(instance));
        QCOMPARE(idsOf(table().queryTasks(QStringLiteral("select * from ztask"))), QStringList{uuid});
    }

    // An empty uuid names no row. The operations refuse it in two ways: the first group logs a
    // warning or an assertion, the second group answers quietly and must leave the log empty.
    void emptyUuids()
    {
        TaskPtr task = makeTask(QString());
        restartLog();
        QVERIFY(!table().save(task, false));
        QCOMPARE(logLines(QStringLiteral("[WARNING]")).filter(QStringLiteral("savint task without uuid")).size(), 1);
        QCOMPARE(count(m_path), QStringLiteral("0"));

        QVERIFY(!table().findById(QString(), QString()));
        QVERIFY(!table().isExisted(QString(), QString()));
        QCOMPARE(table().positionForTask(QString(), QString()), qint64(0));
        QVERIFY(table().findRepeatInstancesById(QString(), QVDate::today()).isEmpty());
        // One assertion for each of the four lookups above.
        QCOMPARE(logLines(QStringLiteral("[Assert]")).filter(QStringLiteral("Empty UUID")).size(), 4);

        restartLog();
        QVERIFY(!table().findByIdWithoutFilter(QString(), QString()));
        QVERIFY(table().findBySubTaskUUID(QString()).isEmpty());
        // The answer is an empty optional, which means refused or failed. A call that merely finds
        // nothing to remove answers with an empty list instead.
        QVERIFY(!table().destroyVirtualTask(QString()));
        QVERIFY(table().findNonRepeatTasksWithRemindersAfterTime(QVDate()).isEmpty());
        QVERIFY(logLines().isEmpty());
    }

    // Sets up one repeating task with instances on both sides of tomorrow's first moment and in
    // several states, removes the later ones twice, first sparing one of them, and then checks
    // which rows remain. Instances the service does not know are deleted outright; one with a
    // sequence number stays as a row marked deleted.
    void destroyVirtualTaskRemovesLaterInstances()
    {
        // Now is 24 October 12:00; tomorrow begins on the 25th at 00:00.
        const QString uuid = QStringLiteral("R");
        TaskPtr master = makeTask(uuid);
        master->setStartAt(local(2026, 10, 20, 9));
        QVERIFY(table().save(master, false));
        // Sets the start as a stored value, so that no edit rule changes it. A failed check inside
        // a lambda leaves only the lambda: the test is marked as failed, but the rest of it still
        // runs.
        const auto instance = [&](const QString &repeatNo, const QVDate &start) {
            TaskPtr task = makeTask(uuid);
            task->setRepeatNo(repeatNo);
            task->setStoredStartAt(start);
            QVERIFY(table().save(task, false));
        };
        // One minute before tomorrow, so it stays.
        instance(QStringLiteral("20261024"), local(2026, 10, 24, 23, 59));
        // Starts exactly at the first moment of tomorrow and is removed, so the limit itself is
        // included.
        instance(QStringLiteral("20261025"), local(2026, 10, 25));
        instance(QStringLiteral("20261101"), local(2026, 11, 1, 9));
        // Has no start to compare with the limit and stays, in spite of its later repeat number.
        instance(QStringLiteral("20261102"), QVDate());
        // Marked deleted before the removal, so it neither goes nor appears among the affected
        // instances.
        instance(QStringLiteral("20261103"), local(2026, 11, 3, 9));
        QVERIFY(table().markDeleted({table().findById(uuid, QStringLiteral("20261103"))}, local(2026, 10, 24, 12)));
        // Ticked early: the user's row stays. Held by the service: marked deleted, still as made.
        instance(QStringLiteral("20261104"), local(2026, 11, 4, 9));
        const TaskPtr ticked = table().findById(uuid, QStringLiteral("20261104"));
        ticked->setCompleted(local(2026, 10, 24, 11));
        QVERIFY(table().save(ticked, false));
        instance(QStringLiteral("20261105"), local(2026, 11, 5, 9));
        // A sequence number other than 0 stands for a row the service holds. Such a row is marked
        // instead of removed, so that the deletion can still be passed on.
        QVERIFY(table().updateUSNColumn(9, uuid, QStringLiteral("20261105")));
        QVERIFY(table().save(makeTask(QStringLiteral("other")), false));
        // One occurrence: the row of its number first, then one starting at its moment.
        QCOMPARE(idsOf(table().findInstancesOfOccurrence(uuid, QStringLiteral("20261025"), local(2026, 11, 1, 9))),
                 (QStringList{QStringLiteral("R_20261025"), QStringLiteral("R_20261101")}));

        // Five minutes after the fixed present, so the stamps checked below can only come from
        // this argument and not from the clock.
        const QVDate now = local(2026, 10, 24, 12, 5);
        const std::optional<QList<TaskPtr>> kept = table().destroyVirtualTask(uuid, QStringLiteral("20261101"), now);
        QVERIFY(kept);
        // The answer lists both the instance removed outright (20261025) and the one only marked
        // (20261105). The spared 20261101 is missing, as are the ticked, the deleted and the
        // undated ones.
        QCOMPARE(idsOf(*kept), (QStringList{QStringLiteral("R_20261025"), QStringLiteral("R_20261105")}));
        // Without an exception the spared instance goes too. 20261105 is not listed a second time,
        // since it is already marked deleted.
        const std::optional<QList<TaskPtr>> removed = table().destroyVirtualTask(uuid);
        QVERIFY(removed);
        QCOMPARE(idsOf(*removed), QStringList{QStringLiteral("R_20261101")});
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUUID || '/' || ifnull(ZREPEATNO, '') from ztask order by "
                                                   "Z_PK")),
                 (QStringList{QStringLiteral("R/"), QStringLiteral("R/20261024"), QStringLiteral("R/20261102"),
                              QStringLiteral("R/20261103"), QStringLiteral("R/20261104"), QStringLiteral("R/20261105"),
                              QStringLiteral("other/")}));
        // Whole seconds without decimals, the same form the printf in the query below gives.
        const QString stamp = QString::number(now.timeIntervalSince1970(), 'f', 0);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select printf('%.0f|%.0f|%.0f', zcreated, zupdated, zdeleted) from ztask "
                                                   "where zrepeatno = '20261105'")),
                 QStringList{stamp + '|' + stamp + '|' + stamp});
        // The removal must have closed its transaction, or later writes on this connection would
        // become part of it.
        QVERIFY(!SQLiteManager::isInTransaction(*SQLiteManager::sharedInstance().db()));
        // Nothing is left to remove, which is success with an empty list. The optional must hold a
        // value here for the arrow to be valid.
        QCOMPARE(table().destroyVirtualTask(uuid)->size(), 0);
    }

    // Stores one task for each combination of states, runs the two bulk operations, and compares
    // all rows at once, so a row changed by mistake shows as well as one that was missed. The
    // re-pointing of ids is then tried on the resulting states.
    void bulkUpdates()
    {
        // All tasks start with the same old ids; the change passed in adds only the state the case
        // is about.
        const auto store = [&](const QString &uuid, const std::function<void(Task &)> &change) {
            TaskPtr task = makeTask(uuid);
            task->setContextId(QStringLiteral("C-old"));
            task->setContextTitle(QStringLiteral("Old"));
            task->setGoalId(QStringLiteral("G-old"));
            task->setProjectId(QStringLiteral("P-old"));
            change(*task);
            QVERIFY(table().save(task, false));
        };
        // 2 October differs both from the creation day, the 1st, and from the fixed present, the
        // 24th, so the three can be told apart in the stamps.
        const QVDate earlier = local(2026, 10, 2);
        store(QStringLiteral("completed"), [&](Task &t) { t.setCompleted(earlier); });
        store(QStringLiteral("completed-trashed"), [&](Task &t) { t.setCompleted(earlier); t.setTrashed(earlier); });
        store(QStringLiteral("completed-hidden"), [&](Task &t) { t.setCompleted(earlier); t.setHidden(earlier); });
        store(QStringLiteral("completed-archived"), [&](Task &t) { t.setCompleted(earlier); t.setArchived(earlier); });
        store(QStringLiteral("trashed"), [&](Task &t) { t.setTrashed(earlier); });
        store(QStringLiteral("open"), [](Task &) {});

        QVERIFY(table().archiveCompleted());
        // Runs after the archiving. The completed and trashed task shows no archive date in the
        // end, so archiving must pass over trashed tasks.
        QVERIFY(table().clearTrashed());
        const double now = QVDate::now().timeIntervalSince1970();
        const double before = earlier.timeIntervalSince1970();
        // Exact comparison of doubles works because the clock is fixed. "?" stands for any other
        // time; for an untouched row that is the update time of 1 October from makeTask.
        const auto stamp = [&](const QVDate &date) {
            return date.isNull() ? QStringLiteral("-")
                                 : date.timeIntervalSince1970() == now ? QStringLiteral("now")
                                 : date.timeIntervalSince1970() == before ? QStringLiteral("earlier")
                                                                          : QStringLiteral("?");
        };
        QStringList states;
        // Ordered by the row's key, which follows the order of insertion and so the order of the
        // store calls above.
        for (const TaskPtr &task : table().queryTasks(QStringLiteral("select * from ztask order by Z_PK")))
            states << QStringLiteral("%1 archived:%2 deleted:%3 updated:%4")
                          .arg(task->uuid(), stamp(task->archived()), stamp(task->deleted()), stamp(task->updated()));
        QCOMPARE(states, (QStringList{
                             QStringLiteral("completed archived:now deleted:- updated:now"),
                             QStringLiteral("completed-trashed archived:- deleted:now updated:now"),
                             QStringLiteral("completed-hidden archived:- deleted:- updated:?"),
                             QStringLiteral("completed-archived archived:earlier deleted:- updated:?"),
                             QStringLiteral("trashed archived:- deleted:now updated:now"),
                             QStringLiteral("open archived:- deleted:- updated:?"),
                         }));

        // Re-pointing touches live rows only and leaves the name copies.
        QVERIFY(table().updateContextId(QStringLiteral("C-old"), QStringLiteral("C-new")));
        QVERIFY(table().updateProjectId(QStringLiteral("P-old"), QStringLiteral("P-new")));
        QVERIFY(table().updateGoalId(QStringLiteral("G-old"), QStringLiteral("G-new")));
        // Only "open" gets the new ids; completed, trashed, hidden and archived rows keep the old
        // ones. Its context name still reads "Old", because only the id column is written.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUUID, ZCONTEXT_ID, ZCONTEXT_NAME, ZPROJECT_ID, ZGOAL_ID from "
                                                   "ztask order by Z_PK")),
                 (QStringList{QStringLiteral("completed|C-old|Old|P-old|G-old"),
                              QStringLiteral("completed-trashed|C-old|Old|P-old|G-old"),
                              QStringLiteral("completed-hidden|C-old|Old|P-old|G-old"),
                              QStringLiteral("completed-archived|C-old|Old|P-old|G-old"),
                              QStringLiteral("trashed|C-old|Old|P-old|G-old"),
                              QStringLiteral("open|C-new|Old|P-new|G-new")}));
    }

    // Outside texts reach SQLite only as bound values: they are stored and found exactly.
    void outsideTextsAreStoredExactly_data()
    {
        // Quotes, statement ends, comment marks and parameter signs would change the meaning of a
        // statement if they were pasted into it. The percent sign and the underscore matter for
        // the search, where they are wildcards of LIKE.
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << QStringLiteral("it's \"quoted\"");
        QTest::newRow("statement end and comment") << QStringLiteral("x'); delete from ztask;--");
        QTest::newRow("comment only") << QStringLiteral(";--");
        QTest::newRow("unicode") << QStringLiteral("Ünïcödé 日本語 🙂");
        QTest::newRow("pattern characters") << QStringLiteral("100% a_b \\ c");
        QTest::newRow("named parameter look-alike") << QStringLiteral(":ZUUID ?1 ?");
    }

    // Uses the text as uuid, title, notes and repeat number at once, so it passes through the
    // insert, the update, the lookup, the search, the sequence number update and the deletion.
    void outsideTextsAreStoredExactly()
    {
        QFETCH(QString, text);
        QVERIFY(table().save(makeTask(QStringLiteral("decoy"), QStringLiteral("100 percent aXb \\ c x")), false));
        TaskPtr task = makeTask(text, text);
        task->setNotes(text);
        task->setRepeatNo(text);
        QVERIFY(table().save(task, false));
        QVERIFY(table().save(task, false));   // the update statement, too
        QCOMPARE(count(m_path), QStringLiteral("2"));

        const TaskPtr back = table().findById(text, text);
        QVERIFY(back);
        QCOMPARE(back->uuid(), text);
        QCOMPARE(back->title(), text);
        QCOMPARE(back->repeatNo(), text);
        // Only the task itself is found, although title and notes both contain the text: one entry
        // per row, and the decoy is left out.
        QCOMPARE(idsOf(table().findTaskByKey(text)), QStringList{back->representedId()});
        QVERIFY(table().updateUSNColumn(11, text, text));
        QCOMPARE(table().findById(text, text)->serialNo(), quint64(11));
        QVERIFY(table().destroy(task));
        // The decoy is the row that remains, so the deletion did not reach beyond its own key.
        QCOMPARE(count(m_path), QStringLiteral("1"));
    }

    // The key "mIlK" has to match "MILK" in a title and "milk" in the notes. A completed task is
    // still found; a deleted one is not.
    void searchIgnoresAsciiCase()
    {
        QVERIFY(table().save(makeTask(QStringLiteral("a"), QStringLiteral("Buy MILK")), false));
        TaskPtr noted = makeTask(QStringLiteral("b"), QStringLiteral("Other"));
        noted->setNotes(QStringLiteral("remember the milk"));
        noted->setCompleted(local(2026, 10, 2));
        QVERIFY(table().save(noted, false));
        TaskPtr deleted = makeTask(QStringLiteral("c"), QStringLiteral("milk"));
        deleted->setDeleted(local(2026, 10, 2));
        QVERIFY(table().save(deleted, false));
        QStringList found = idsOf(table().findTaskByKey(QStringLiteral("mIlK")));
        // The order of search results is not part of what is checked here, so they are sorted
        // first.
        found.sort();
        QCOMPARE(found, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    // A write that fails, in its statement or at its commit, answers NO and leaves the table as
    // it was, with no transaction left open.
    void failedWritesLeaveTheRowAlone_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("report");
        // 19 is SQLite's code for a violated constraint, which raise(abort) produces, followed by
        // the trigger's own message.
        const QString blocked = QStringLiteral("task|-[QVDBTask save:fromServer:], 19, blocked");
        QTest::newRow("insert fails")
            << "create trigger t before insert on ztask begin select raise(abort, 'blocked'); end;" << false << blocked;
        QTest::newRow("update fails")
            << "create trigger t before update on ztask begin select raise(abort, 'blocked'); end;" << true << blocked;
        // The trigger adds a child row pointing to parent 7, which does not exist. As the foreign
        // key is deferred, the insert succeeds and the violation only comes up at the commit. The
        // null report means that the stored report is not compared in this case.
        QTest::newRow("commit fails")
            << "create table parent (id integer primary key);"
               "create table child (pid integer references parent(id) deferrable initially deferred);"
               "create trigger t after insert on ztask begin insert into child values (7); end;"
            << false << QString();
    }

    // Prepares the row if the case needs one, puts the obstacle in place, takes a picture of the
    // table, and expects a failing save to leave exactly that picture.
    void failedWritesLeaveTheRowAlone()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, existing);
        QFETCH(QString, report);
        TaskPtr task = makeTask(QStringLiteral("T"), QStringLiteral("Before"));
        if (existing)
            QVERIFY(table().save(task, false));
        execPlain(m_path, obstacle);
        // SQLite checks foreign keys only where a connection has asked for it, so the setting has
        // to be made on the very connection that save uses. It has no effect inside a transaction,
        // hence its place before the save.
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("PRAGMA foreign_keys = ON")));
        const QStringList before = queryPlain(m_path, QStringLiteral("select * from ztask"));
        QVReportLogSetStore(&recordingStore);
        restartLog();

        task->setTitle(QStringLiteral("After"));
        QVERIFY(!table().save(task, false));
        // SQLite keeps the transaction open when a commit fails on a deferred foreign key, so save
        // must roll it back itself for this to hold.
        QVERIFY(!SQLiteManager::isInTransaction(*db));
        // Compares all columns of all rows. In the two insert cases both sides are empty.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select * from ztask")), before);
        QVERIFY(!logLines(QStringLiteral("QVLogProcessError(bRetCode)")).isEmpty());
        if (!report.isNull())
            QCOMPARE(s_reports.filter(QStringLiteral("task|")), QStringList{report});
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("PRAGMA foreign_keys = OFF")));
    }

    // A file that is not a database (damaged after the opening looked at it): every operation
    // answers its failure value, logs a process error and stores a report under its category.
    void notADatabase()
    {
        // Works in a folder of its own, apart from the database that init opened.
        const QString folder = newFolderPath();
        QDir().mkpath(folder);
        {
            QFile file(folder + QStringLiteral("/Quorva.sqlite"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 8192 bytes of 'x' do not begin with the header of an SQLite file, so reading it
            // gives error 26, "file is not a database".
            file.write(QByteArray(8192, 'x'));
        }
        // create is given no path, so the folder has to be the current one before it is called.
        QDir::setCurrent(folder);
        QVDatabase::replaceCurrent(QVDatabase::create());
        // Creating the database object succeeds in spite of the damaged file; the errors come with
        // the operations below.
        QVERIFY(QVDatabase::current());
        QVReportLogSetStore(&recordingStore);
        restartLog();

        // These seven calls give the seven reports listed below, in the same order. Adding,
        // removing or moving a call means changing that list too.
        QVERIFY(!table().save(makeTask(QStringLiteral("T")), false));
        QVERIFY(table().findInToday().isEmpty());
        QCOMPARE(table().countOfTasksInInbox(), qint64(0));
        QCOMPARE(table().maxPosition(), qint64(0));
        QVERIFY(!table().findById(QStringLiteral("T"), QString()));
        QVERIFY(!table().updateUSNColumn(1, QStringLiteral("T"), QString()));
        // An empty optional, so a failure cannot be taken for "nothing to remove".
        QVERIFY(!table().destroyVirtualTask(QStringLiteral("T")));

        const QString failure = QStringLiteral("26: file is not a database");
        // The anchored pattern keeps only reports of the types "task" and "database"; reports of
        // other types are outside this comparison.
        const QStringList reports = s_reports.filter(QRegularExpression(QStringLiteral("^(task|database)\\|")));
        QCOMPARE(reports, (QStringList{
                              QStringLiteral("task|-[QVDBTask save:fromServer:], 26, file is not a database"),
                              QStringLiteral("database|QVDB::queryTasks, Err ") + failure,
                              QStringLiteral("database|QVDBTask::QueryIntegerValue:Err ") + failure,
                              QStringLiteral("database|QVDBTask::queryIntegerValue, Err ") + failure,
                              QStringLiteral("database|QVDB::queryTasks, Err ") + failure,
                              QStringLiteral("task|QVDBTask::updateUSNColumn:withUUID:,Err ") + failure,
                              QStringLiteral("task|-[QVDBTask destroyVirtualTask:], Err ") + failure,
                          }));
        // Each of the three conditions looked for below must have been logged at least once; how
        // often is left open.
        const QStringList checks = logLines(QStringLiteral("QVLogProcessError("));
        QVERIFY(!checks.filter(QStringLiteral("QVLogProcessError(bRetCode)")).isEmpty());
        QVERIFY(!checks.filter(QStringLiteral("QVLogProcessError(results != nil)")).isEmpty());
        QVERIFY(!checks.filter(QStringLiteral("QVLogProcessError(resultSet != nil)")).isEmpty());
    }

    // Another connection holds the file past the 2-second busy wait: the save gives up after
    // one wait, answers NO, and its report is stored once the file is free again.
    void lockedDatabase()
    {
        // Held by pointer so that the hook can destroy it. Closing the connection rolls back its
        // transaction and releases the lock.
        std::unique_ptr<SQLite::Database> lockHolder =
            std::make_unique<SQLite::Database>(m_path.toStdString(), SQLite::OPEN_READWRITE);
        // An exclusive transaction takes its lock at once, without waiting for a first write, so
        // the save is blocked from its start.
        lockHolder->exec("begin exclusive transaction");
        // The save has already given up when the report is stored. Releasing the lock at that
        // moment lets the report itself be written to the same file.
        s_beforeStore = [&lockHolder] { lockHolder.reset(); };
        QVReportLogSetStore(&recordingStore);
        restartLog();

        QElapsedTimer timer;
        timer.start();
        QVERIFY(!table().save(makeTask(QStringLiteral("T")), false));
        const qint64 elapsed = timer.elapsed();
        // One wait takes about 2000 ms. The lower limit shows that the save did wait, and the
        // upper one lies below the 4000 ms that a second wait would bring it to.
        QVERIFY2(elapsed >= 1900 && elapsed < 3900, qPrintable(QString::number(elapsed)));
        QVERIFY(!logLines(QStringLiteral("QVLogProcessError(bRetCode)")).isEmpty());
        QVERIFY(!SQLiteManager::isInTransaction(*SQLiteManager::sharedInstance().db()));
        // This plain query can read the file because the hook has released the lock by now.
        QCOMPARE(count(m_path), QStringLiteral("0"));
        // Read from the table and not from the recorded list, which shows that the report was
        // stored, and only once. 5 is SQLite's code for a busy database.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zrestype, zexception from zexception where zrestype = 'task'")),
                 QStringList{QStringLiteral("task|-[QVDBTask save:fromServer:], 5, database is locked")});
    }
};

// The .moc file included after this is needed because a class with Q_OBJECT is declared in a
// source file and not in a header; without it the class's meta-object code would be missing at
// link time.
QUORVA_TEST_MAIN(TestQVDBTask)
#include "tst_QVDBTask.moc"
