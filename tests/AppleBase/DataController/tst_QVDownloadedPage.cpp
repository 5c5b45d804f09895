/*
 * Feeds page texts to two readers and checks that they agree: nlohmann's whole-document parser,
 * whose result goes to catchMixedObjects, and QVDownloadedPage::read, whose result goes to
 * catchPage. Accepted texts are applied to two databases prepared alike, and what was stored,
 * answered and flagged is gathered into a Stored for each and compared. Refused texts need no
 * database, as both readers must turn them down. The expected values are not written in the data
 * rows; the document parser supplies them, so a new case needs just a text.
 */
#include "../Database/DatabaseTestFixture.h"

#include "QVDataCatcher.h"
#include "QVDownloadedPage.h"
#include "Project.h"
#include "QVOperation.h"
#include "QVSyncResult.h"
#include "Task.h"

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using nlohmann::json;

// A page read from its text (tasks straight into their values) must store what the same text
// parsed as a whole document stores: each page below is applied both ways, each into a fresh
// database holding the same local rows, and every stored column is compared.
class TestQVDownloadedPage : public QObject
{
    Q_OBJECT

    struct Stored {
        // The answer is the return value of the catch call; the flags below are copied from its
        // Outcome and QVSyncResult, so a difference in reporting fails the test even when the rows
        // match.
        bool answer = false;
        bool storageFailed = false;
        bool tasksUpdated = false;
        bool projectsUpdated = false;
        QStringList tasks;
        QStringList operations;
        QStringList projects;
    };

    // A database with a local task that has a pending edit (changed after the copies below that
    // carry an older change time, before those that carry a later one) and a local project.
    static bool prepare(QString &path)
    {
        // Hands the path back to the caller, which needs it later to query this database; an empty
        // path means it could not be opened.
        path = openFreshDatabase();
        if (path.isEmpty())
            return false;
        auto task = std::make_shared<Task>();
        // Page rows that use the uuid "pending" meet this task; the other tasks are new to the
        // database.
        task->setUuid(QStringLiteral("pending"));
        task->setTitle(QStringLiteral("local edit"));
        task->setSerialNo(3);
        // The pivot for the pending cases: 1764999999000 in a page is one second older than this
        // edit, 1765000999000 is 999 seconds later.
        task->setUpdated(QVDate::dateWithMilliSecondsTimeIntervalSince1970(1765000000000));
        // The logged operation is what marks the edit as pending, so saving the task alone would
        // not set up the conflict. If the save fails, no operation is appended.
        if (!QVDatabase::current()->dbTask().save(task, true) || !QVOperation::appendOpOfTask(*task, OpTypeUpdate))
            return false;
        auto project = std::make_shared<Project>();
        project->setUuid(QStringLiteral("p-local"));
        project->setTitle(QStringLiteral("Local project"));
        return QVDatabase::current()->dbProject().save(project, true);
    }

    // Reads the tables back by path after the page was applied, so the comparison covers what
    // reached the database and not objects held in memory.
    static Stored storedOf(const QString &path, bool answer, const QVDataCatcher::Outcome &outcome,
                           const QVSyncResult &result)
    {
        Stored stored;
        stored.answer = answer;
        stored.storageFailed = outcome.storageFailed;
        stored.tasksUpdated = result.tasksUpdated;
        stored.projectsUpdated = result.projectsUpdated;
        // Sorted by key, so the order in which the rows were written does not count. The repeat
        // number is part of the order because instances can share a uuid with their task.
        stored.tasks = queryPlain(path, QStringLiteral("select * from ztask order by zuuid, zrepeatno"));
        // Operations keep their logged order, which is compared too. The '~' stands in for null,
        // so that a null extra id and an empty one stay different in the text.
        stored.operations = queryPlain(path, QStringLiteral("select zitemtype, zitemid, ifnull(zextraid, '~'), zoptype "
                                                            "from ZOperationLogs order by z_pk"));
        stored.projects = queryPlain(path, QStringLiteral("select * from zproject order by zuuid"));
        return stored;
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, so each row starts with a restarted
    // log.
    void init() { restartLog(); }
    void cleanup() { UnInitQuorvaLog(); }

    void storesWhatTheDocumentStores_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray goals = "\"goals\":[],";
        // Wraps a task list into a page whose other members stay the same. Rows that vary the page
        // itself spell out the whole text instead.
        const auto page = [&goals](const QByteArray &tasks) { return "{" + goals + "\"usn\":9,\"tasks\":" + tasks + "}"; };
        QTest::newRow("every single field") << page(
            "[{\"uuid\":\"a\",\"usn\":12,\"created\":1765000000000,\"updated\":1765000100000,\"completed\":1765000200000,"
            "\"archived\":0,\"trashed\":null,\"deleted\":0,\"repeat_no\":\"\",\"title\":\"Pay rent\",\"notes\":\"by the 3rd\","
            "\"attribute\":\"plan\",\"project\":\"p-local\",\"context\":\"c1\",\"sender\":\"Ann\",\"sender_email\":\"ann@example.org\","
            "\"goal\":\"g1\",\"priority\":2,\"all_day\":true,\"now\":1,\"start_at\":1765100000000,\"end_at\":1765200000000,"
            "\"sent_at\":1765000000500,\"hidden\":0,\"sent_origin\":\"mail\",\"source\":\"web\",\"from_subtask\":\"s1\","
            "\"pos\":4096,\"estimated_time\":3600,\"spent_time\":60}]");
        // Lists mix usable elements with odd ones, such as 5 and null among the tags and 7 among
        // the reminders.
        QTest::newRow("nested parts") << page(
            "[{\"uuid\":\"b\",\"title\":\"Water plants\",\"tags\":[\"home\",\"garden\",5,null],"
            "\"reminders\":[{\"mode\":\"popup\",\"view\":\"absolute\",\"time\":1765100000000},7],"
            "\"repeater\":{\"mode\":\"daily\",\"daily\":{\"interval\":2},\"ends_on\":0},"
            "\"assignment\":{\"autocomplete\":1,\"items\":[]},\"local_attachments\":[{\"uuid\":\"la\"}],\"medias\":[]}]");
        QTest::newRow("unicode and escapes") << page(
            "[{\"uuid\":\"c\",\"title\":\"\\u4e70\\u725b\\u5976 \\ud83d\\ude00 caf\\u00e9\",\"notes\":\"line\\none \\\"quoted\\\" \\\\ tab\\t\","
            "\"source\":\"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x8e\x89\"}]");
        QTest::newRow("nulls everywhere") << page(
            "[{\"uuid\":\"d\",\"usn\":null,\"created\":null,\"title\":null,\"notes\":null,\"project\":null,\"priority\":null,"
            "\"all_day\":null,\"start_at\":null,\"pos\":null,\"tags\":null,\"reminders\":null,\"repeater\":null,"
            "\"assignment\":null,\"medias\":null,\"local_attachments\":null,\"repeat_no\":null}]");
        QTest::newRow("only a uuid, and extra keys") << page(
            "[{\"uuid\":\"e\",\"colour\":\"red\",\"extra\":{\"deep\":[1,{\"x\":null}]},\"user_id\":42}]");
        QTest::newRow("values of the wrong kind") << page(
            "[{\"uuid\":\"f\",\"usn\":\"7\",\"title\":5,\"notes\":[\"a\"],\"project\":{\"uuid\":\"p\"},\"priority\":\"high\","
            "\"all_day\":\"yes\",\"now\":2.5,\"created\":\"yesterday\",\"start_at\":true,\"pos\":1.9,\"tags\":\"home\","
            "\"reminders\":{\"mode\":\"popup\"},\"repeater\":[1],\"estimated_time\":-1,\"repeat_no\":7}]");
        // Values at the edges of 64 bits: 18446744073709551615 is the largest unsigned integer,
        // and one more, in estimated_time, makes the document parser fall back to a double. 1e308
        // is still finite; a number too large for a double would be refused by the parser.
        QTest::newRow("big numbers") << page(
            "[{\"uuid\":\"g\",\"usn\":18446744073709551615,\"pos\":1e300,\"priority\":-9223372036854775808,"
            "\"estimated_time\":18446744073709551616,\"spent_time\":-1.5,\"created\":9223372036854775807,"
            "\"updated\":-1,\"start_at\":1.7651e12,\"end_at\":1e308}]");
        // 1E3 and 1.0e3 equal 1000 but are parsed as floating point, unlike a plain 1000. The long
        // integers have 18, 19 and 20 digits; the last exceeds the signed 64-bit range but fits
        // the unsigned one.
        QTest::newRow("numbers of every form") << page(
            "[{\"uuid\":\"q\",\"usn\":0,\"pos\":-0,\"priority\":-12,\"created\":1E3,\"updated\":1.0e3,"
            "\"completed\":-1765000000000,\"start_at\":999999999999999999,\"end_at\":1234567890123456789,"
            "\"estimated_time\":12345678901234567890,\"spent_time\":0.0,\"all_day\":0,\"now\":-0.0}]");
        // 4294967296 is 2^32, so its low 32 bits are zero: a flag narrowed to 32 bits before the
        // test for zero would read as false.
        QTest::newRow("flags and texts of every form") << page(
            "[{\"uuid\":\"t\",\"all_day\":4294967296,\"now\":-1,\"title\":\"\",\"notes\":\" spaced \","
            "\"attribute\":\"next\",\"priority\":false,\"pos\":true,\"spent_time\":-5,\"repeat_no\":\"\"}]");
        // A later null has to replace the tags and reminders already read, while the repeater goes
        // the other way, from null to a value.
        QTest::newRow("a nested part given, then null") << page(
            "[{\"uuid\":\"u\",\"tags\":[\"a\"],\"reminders\":[{\"mode\":\"popup\",\"time\":1765100000000}],"
            "\"tags\":null,\"reminders\" : null ,\"repeater\":null,\"repeater\":{\"mode\":\"daily\"}}]");
        QTest::newRow("escaped keys") << QByteArray(
            "{\"goals\":[],\"t\\u0061sks\":[{\"u\\u0075id\":\"r\",\"ti\\u0074le\":\"escaped key\",\"us\\n\":1}]}");
        QTest::newRow("escaped key inside a task") << page("[{\"uuid\":\"s\",\"ti\\u0074le\":\"inner\",\"\\\"odd\\\"\":2}]");
        // The document parser keeps the last value of a repeated key, so the task is "h" with
        // title "third", a null usn and the single tag "b". The object given as a title in between
        // must leave nothing behind.
        QTest::newRow("repeated keys keep the last") << page(
            "[{\"uuid\":\"x\",\"uuid\":\"h\",\"title\":\"first\",\"title\":\"second\",\"usn\":1,\"usn\":null,"
            "\"tags\":[\"a\"],\"tags\":[\"b\"],\"title\":{\"nested\":1},\"title\":\"third\"}]");
        // A proper task follows the odd elements, so a reader that gave up at the first of them
        // would lose "i" and differ.
        QTest::newRow("elements that are no task") << page("[5,null,\"x\",[1,[2]],{},{\"title\":\"no uuid\"},{\"uuid\":\"\"},"
                                                          "{\"uuid\":\"i\",\"title\":\"kept\"},true]");
        QTest::newRow("a deleted task and an instance") << page(
            "[{\"uuid\":\"pending\",\"usn\":2,\"title\":\"server copy\",\"updated\":1765000200000,\"deleted\":1765000200000},"
            "{\"uuid\":\"j\",\"repeat_no\":\"20261215\",\"title\":\"instance\",\"start_at\":1765756800000}]");
        QTest::newRow("pending row, older copy keeps the edit") << page(
            "[{\"uuid\":\"pending\",\"usn\":4,\"title\":\"lost answer\",\"updated\":1764999999000}]");
        QTest::newRow("pending row, later copy wins") << page(
            "[{\"uuid\":\"pending\",\"usn\":4,\"title\":\"other computer\",\"updated\":1765000999000}]");
        // The task comes before the project it names, and "p-new" is not among the prepared rows,
        // so the reference can be met only from later in the same text.
        QTest::newRow("project of the same page") << QByteArray(
            "{\"tasks\":[{\"uuid\":\"k\",\"project\":\"p-new\",\"title\":\"filed\"}],\"goals\":[],"
            "\"projects\":[{\"uuid\":\"p-new\",\"title\":\"New project\",\"usn\":5}]}");
        QTest::newRow("tasks twice, the array last") << QByteArray(
            "{\"tasks\":5,\"goals\":[],\"tasks\":[{\"uuid\":\"l\",\"title\":\"last list\"}]}");
        // The last value wins here as well: the list that was already read has to be dropped, and
        // the page ends up with the number 5 as its tasks.
        QTest::newRow("tasks twice, a number last") << QByteArray(
            "{\"tasks\":[{\"uuid\":\"m\",\"title\":\"dropped\"}],\"goals\":[],\"tasks\":5}");
        QTest::newRow("tasks not a list") << QByteArray("{\"tasks\":{\"uuid\":\"n\",\"title\":\"alone\"},\"goals\":[]}");
        QTest::newRow("no tasks, no goals") << QByteArray("{\"usn\":3,\"projects\":[{\"uuid\":\"p2\",\"title\":\"P2\"}]}");
        QTest::newRow("empty list") << QByteArray("{\"tasks\":[],\"goals\":[]}");
        QTest::newRow("whitespace around") << QByteArray(" \n\t{ \"goals\" : [ ] , \"tasks\" : [ { \"uuid\" : \"o\" } ] } \n");
    }
    void storesWhatTheDocumentStores()
    {
        QFETCH(QByteArray, text);
        // With exceptions switched off, a failed parse gives a discarded value, for which
        // is_object is false.
        const json parsed = json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
        // Guards the data row itself: a mistyped text fails here, with the text printed, and not
        // as a difference between the readers.
        QVERIFY2(parsed.is_object(), text.constData());
        const std::optional<QVDownloadedPage> page = QVDownloadedPage::read(text);
        QVERIFY(page);

        QString documentPath;
        QVERIFY(prepare(documentPath));
        QVSyncResult documentResult;
        QVDataCatcher::Outcome documentOutcome;
        // The third argument is false in both catch calls, so the two runs differ just in how the
        // page was read.
        const bool documentAnswer =
            QVDataCatcher::sharedInstance().catchMixedObjects(&parsed, documentResult, false, &documentOutcome);
        // Collected before the next prepare opens another database.
        const Stored byDocument = storedOf(documentPath, documentAnswer, documentOutcome, documentResult);

        QString pagePath;
        QVERIFY(prepare(pagePath));
        QVSyncResult pageResult;
        QVDataCatcher::Outcome pageOutcome;
        const bool pageAnswer = QVDataCatcher::sharedInstance().catchPage(*page, pageResult, false, &pageOutcome);
        const Stored byPage = storedOf(pagePath, pageAnswer, pageOutcome, pageResult);

        QCOMPARE(byPage.answer, byDocument.answer);
        QCOMPARE(byPage.storageFailed, byDocument.storageFailed);
        QCOMPARE(byPage.tasksUpdated, byDocument.tasksUpdated);
        QCOMPARE(byPage.projectsUpdated, byDocument.projectsUpdated);
        // The sizes are compared first because QCOMPARE leaves the function on failure, which
        // keeps the index in the loop below valid for both lists. Going row by row then prints the
        // two rows that differ.
        QCOMPARE(byPage.tasks.size(), byDocument.tasks.size());
        for (qsizetype i = 0; i < byPage.tasks.size(); ++i)
            QCOMPARE(byPage.tasks.at(i), byDocument.tasks.at(i));
        QCOMPARE(byPage.operations, byDocument.operations);
        QCOMPARE(byPage.projects, byDocument.projects);
        // Every member but the task list is the document's own.
        json members = parsed;
        // Tasks that are no list, such as 5 or a single object, stay among the page's members and
        // so must stay here too. Erasing a missing key does nothing.
        if (page->hasTaskList())
            members.erase("tasks");
        // nlohmann's json keeps object keys sorted, so the dumps match whatever order the members
        // had in the text.
        QCOMPARE(QString::fromStdString(page->members().dump()), QString::fromStdString(members.dump()));
    }

    // What is no single JSON object is refused, as the document parser refuses it.
    void refusesWhatIsNoObject_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"title\":\"cut");
        QTest::newRow("text after the page") << QByteArray("{\"tasks\":[]} {}");
        // This row and the two after it are valid JSON; they are refused because the top value is
        // not an object.
        QTest::newRow("a list") << QByteArray("[{\"uuid\":\"a\"}]");
        QTest::newRow("a number") << QByteArray("5");
        QTest::newRow("a string") << QByteArray("\"page\"");
        // The byte c3 opens a two-byte sequence, but 28 is an ordinary "(" and cannot continue it.
        QTest::newRow("invalid UTF-8 in a title") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"title\":\"\xc3\x28\"}]}");
        QTest::newRow("lone surrogate escape") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"title\":\"\\ud83d\"}]}");
        // nlohmann's parser accepts comments only when asked to, and the call in the test does not
        // ask.
        QTest::newRow("a comment") << QByteArray("{\"tasks\":[] /* no */}");
        QTest::newRow("trailing comma") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",}]}");
        // The literal is split because a hex escape takes in all following hex digits: "\x01b"
        // would be the single byte 1b.
        QTest::newRow("control character in a title") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"title\":\"a\x01" "b\"}]}");
        // A raw tab byte, not allowed inside a JSON string; the accepted row with escapes writes
        // it as a backslash and a "t".
        QTest::newRow("tab in a title") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"title\":\"a\tb\"}]}");
        QTest::newRow("lone low surrogate") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"title\":\"\\udc00\"}]}");
        QTest::newRow("lone surrogate in a key") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"\\ud83d\":1}]}");
        QTest::newRow("leading zero") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"usn\":01}]}");
        QTest::newRow("a minus alone") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"usn\":-}]}");
        QTest::newRow("a point without digits") << QByteArray("{\"usn\":1.,\"tasks\":[]}");
        QTest::newRow("misspelt literal") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"now\":nul}]}");
        QTest::newRow("two values for a key") << QByteArray("{\"tasks\":[{\"uuid\":\"a\" \"b\"}]}");
        // Here and in the next row the fault lies inside a nested part, so finding the end of the
        // part is not enough: its content has to be checked as well.
        QTest::newRow("bad number in a nested part") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"repeater\":{\"n\":01}}]}");
        QTest::newRow("brackets crossed in a nested part") << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"tags\":[\"x\"}]}]}");
        // The faulty element is a list and no task, yet being passed over does not excuse it from
        // being valid JSON.
        QTest::newRow("bad element of the task list") << QByteArray("{\"tasks\":[{\"uuid\":\"a\"},[01]]}");
        QTest::newRow("bad member of the page") << QByteArray("{\"tasks\":[],\"projects\":[{\"uuid\":tru}]}");
        QTest::newRow("a missing colon") << QByteArray("{\"tasks\" [],\"usn\":1}");
        QTest::newRow("the page not closed") << QByteArray("{\"tasks\":[{\"uuid\":\"a\"}]");
        QTest::newRow("the task list not closed") << QByteArray("{\"tasks\":[");
        QTest::newRow("members in the task list") << QByteArray("{\"tasks\":[\"uuid\":\"a\",\"title\":\"b\"]}");
        QTest::newRow("a task closed early") << QByteArray("{\"tasks\":[{\"uuid\":\"a\"},\"title\":\"b\"}]}");
        // "mode" is already a complete value for the repeater, so the colon after it is the first
        // error.
        QTest::newRow("a nested part without its brace")
            << QByteArray("{\"tasks\":[{\"uuid\":\"a\",\"repeater\":\"mode\":\"daily\"},\"now\":1}]}");
    }
    void refusesWhatIsNoObject()
    {
        QFETCH(QByteArray, text);
        const json parsed = json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
        // Confirms that the document parser refuses the row too, whether as broken text or as a
        // value that is no object.
        QVERIFY(!parsed.is_object());
        QVERIFY(!QVDownloadedPage::read(text));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
QUORVA_TEST_MAIN(TestQVDownloadedPage)
#include "tst_QVDownloadedPage.moc"
