/*
 * Checks a Project from several sides: its defaults, its reading and writing as a JSON dictionary,
 * the box it falls into, the owners that claim it, and how its end date follows its start.
 * initTestCase fills a database with contexts and goals whose names the dictionary reader looks
 * up, so the dictionary tests depend on it. Tests that count days from today pin the clock to
 * fixedNow() before they build a date, and cleanup() releases it. Table-driven tests take their
 * rows from the slot of the same name ending in _data, where statuses and boxes appear as plain
 * numbers.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Box.h"
#include "Media.h"
#include "Project.h"
#include "QVEntityListConversion.h"
#include "QVTypeChecked.h"

#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Bare owners that answer yes to one kind question each. isBelongTo() and isEqual() take a plain
// QVObject, so these let a test vary the kind and the uuid without building a full task, goal,
// context or filter.
struct TaskLike : QVObject { bool isTask() const override { return true; } };
struct GoalLike : QVObject { bool isGoal() const override { return true; } };
struct ContextLike : QVObject { bool isContext() const override { return true; } };
struct FilterLike : QVObject { bool isFilter() const override { return true; } };

constexpr qint64 kMin = std::numeric_limits<qint64>::min();
// The reader pulls this extreme in by one, so kMax - 1 is the highest position that survives a
// round trip unchanged; fullRoundTrip uses exactly that.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// The parts are wall-clock time in the local zone, so the same arguments give another instant once
// the zone is changed.
QVDate localDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

// "now" of the box and date tests: Wednesday 15 May 2024, 10:00.
QVDate fixedNow()
{
    return localDate(2024, 5, 15, 10);
}

json parsed(const char *text)
{
    return json::parse(text);
}

// Each call builds a new object, so two notes with the same uuid are equal in content but not the
// same pointer. linkedNotes relies on this to show that adding and removing compare notes by
// content.
MediaPtr note(const QString &uuid)
{
    auto media = std::make_shared<Media>(QVMediaTypeEvernote);
    media->setUuid(uuid);
    media->setTitle(QStringLiteral("note ") + uuid);
    return media;
}

} // namespace

class TestProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests and skips them all if it fails. C1 and G1 give
    // the names that the dictionary tests expect; C9 is left out on purpose of the rows below, so
    // that it can serve as an unknown context.
    void initTestCase()
    {
        // The dictionary reader looks up context and goal names in the user's database.
        const QString path = DatabaseTest::openFreshDatabase();
        // QVERIFY returns from the function on failure, so the inserts below do not run without a
        // database path.
        QVERIFY(!path.isEmpty());
        // Opened first: opening a store folds copies of a row, and G2's two rows are the point here.
        QVERIFY(SQLiteManager::sharedInstance().db());
        DatabaseTest::execPlain(path, QStringLiteral("insert into zcontext (ZUUID, ZNAME) values ('C1', 'Office');"
                                                     "insert into zgoal (ZUUID, ZTITLE) values ('G1', 'Health');"
                                                     "insert into zgoal (ZUUID, ZTITLE) values ('G2', 'Twice');"
                                                     "insert into zgoal (ZUUID, ZTITLE) values ('G2', 'Again');"));
    }

    // Runs after each test function and each data row, also when a check failed and returned
    // early. A null date ends the pinning, so a fixed clock does not leak into the next test.
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    // The strings are checked with isNull(), not isEmpty(), because the two differ once written: a
    // null goal becomes JSON null, an empty one becomes "". The notice starts as true here, while
    // a dictionary without active_notice reads as false.
    void newProjectDefaults()
    {
        Project project;
        QCOMPARE(project.status(), qint32(QVProjectStatusActive));
        QVERIFY(project.activeNotice());
        QVERIFY(project.isProject());
        QVERIFY(project.isActive());
        QCOMPARE(project.priority(), qint64(0));
        QVERIFY(project.title().isNull());
        QVERIFY(project.localAttachmentsJsonString().isNull());
    }

    // Sets nearly every field to a value that is easy to lose: a serial number above the signed
    // range, a position at the edge, fractions of a second, quotes, a line break and non-ASCII
    // text. The project is written, sent through JSON text, read back and compared.
    void fullRoundTrip()
    {
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        Project project;
        project.setUuid(QStringLiteral("P-1"));
        // 2^63 + 12345 is 9223372036854788153, too large for a signed 64-bit number. Written as
        // signed it would turn into -9223372036854763463.
        project.setSerialNo((quint64(1) << 63) + 12345);
        project.setPosition(kMax - 1);
        // The fractions .125 and .5 have exact binary forms, so a difference after the round trip
        // cannot be blamed on rounding of the input.
        project.setCreated(QVDate::fromTimeIntervalSince1970(1715760000.125));
        project.setUpdated(QVDate::fromTimeIntervalSince1970(1704067200.5));
        project.setCompleted(QVDate::fromTimeIntervalSince1970(1715761000));
        project.setTitle(QStringLiteral("Plan \"the\" move; 日本"));
        project.setNotes(QStringLiteral("line 1\nline 2"));
        project.setStatus(QVProjectStatusInactive);
        project.setFromTask(QStringLiteral("T-9"));
        project.setRepeatNo(QStringLiteral("20240515"));
        project.setGroupBy(QStringLiteral("context"));
        project.setStartAt(QVDate::fromTimeIntervalSince1970(1716000000));
        project.setEndAt(QVDate::fromTimeIntervalSince1970(1717000000));
        project.setContextId(QStringLiteral("C1"));
        project.setGoalId(QStringLiteral("G1"));
        // The opposite of the default, so that a reader which ignored the key and kept a new
        // project's value would be noticed.
        project.setActiveNotice(false);
        auto attachment = std::make_shared<TaskLocalAttachment>();
        attachment->setType(TaskLocalAttachment::Email);
        attachment->setTitle(QStringLiteral("Mail"));
        attachment->setLinkURL(QStringLiteral("message://x"));
        attachment->setPlatform(QStringLiteral("mac"));
        project.setLocalAttachments({attachment});
        project.setMedias({note(QStringLiteral("n1")), note(QStringLiteral("n2"))});

        // Dumping to text and parsing again lets the check see the number types that the text
        // carries, not those held in memory.
        const json wire = json::parse(project.toDictionary().dump());
        // The parser marks whole numbers without a minus sign as unsigned, so a serial number that
        // had wrapped to a negative value fails here.
        QVERIFY(wire["usn"].is_number_unsigned());
        QCOMPARE(wire["pos"].get<qint64>(), kMax - 1);
        QCOMPARE(wire["status"].get<std::string>(), std::string("inactive"));

        ProjectPtr back = QVObject::fromDictionary<Project>(wire);
        QVERIFY(back);
        // Comparing the two dictionaries covers all written fields at once. The lines after it
        // check what this could miss, such as a value lost in the same way on both sides.
        QCOMPARE(back->toDictionary(), project.toDictionary());
        QCOMPARE(back->serialNo(), project.serialNo());
        // The titles were not set on the project; the reader found them in the database by the ids
        // C1 and G1.
        QCOMPARE(back->contextTitle(), QStringLiteral("Office"));
        QCOMPARE(back->goalTitle(), QStringLiteral("Health"));
        QCOMPARE(back->localAttachments().size(), 1);
        QCOMPARE(back->medias().size(), 2);
        // Back to UTC, so that the tests after this one do not run in Berlin time.
        QuorvaTest::setLocalTimeZone("UTC");
    }

    // Reading a dictionary, then writing it again: the keys listed in `expected` must read as given.
    void dictionaryReading_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // A missing notice reads as false although a new Project starts with true, so the reader
        // has to set the field even when the key is absent.
        QTest::newRow("no status reads active, no notice reads NO")
            << R"({"uuid":"P"})" << R"({"status":"active","active_notice":false,"pos":0})";
        QTest::newRow("unknown status reads active")
            << R"({"uuid":"P","status":"paused"})" << R"({"status":"active"})";
        QTest::newRow("status not text reads active")
            << R"({"uuid":"P","status":11})" << R"({"status":"active"})";
        QTest::newRow("active_notice as number")
            << R"({"uuid":"P","active_notice":1})" << R"({"active_notice":true})";
        // The two extremes of the 64-bit range move one step inward: ...807 becomes ...806, and
        // -...808 becomes -...807. The two "kept" rows start at those results and stay as they
        // are, which shows that nothing but the extreme values is moved.
        QTest::newRow("highest position pulled in")
            << R"({"uuid":"P","pos":9223372036854775807})" << R"({"pos":9223372036854775806})";
        QTest::newRow("lowest position pulled in")
            << R"({"uuid":"P","pos":-9223372036854775808})" << R"({"pos":-9223372036854775807})";
        QTest::newRow("position near the top kept")
            << R"({"uuid":"P","pos":9223372036854775806})" << R"({"pos":9223372036854775806})";
        QTest::newRow("position near the bottom kept")
            << R"({"uuid":"P","pos":-9223372036854775807})" << R"({"pos":-9223372036854775807})";
        QTest::newRow("sequence number above 2^63")
            << R"({"uuid":"P","usn":18446744073709551000})" << R"({"usn":18446744073709551000})";
        // Context and goal differ here: an empty context id is turned into none and written as
        // null, while an empty goal id is kept and written as "". Sharing one reading path for
        // both would break one of these two rows.
        QTest::newRow("empty context is no context")
            << R"({"uuid":"P","context":""})" << R"({"context":null})";
        QTest::newRow("empty goal stays empty")
            << R"({"uuid":"P","goal":""})" << R"({"goal":""})";
        // A value of the wrong type is dropped, not converted: the number 5 does not become the
        // text "5".
        QTest::newRow("name of wrong type is none")
            << R"({"uuid":"P","name":5,"notes":["x"]})" << R"({"name":null,"notes":null})";
        // The two empty lists are written differently, null for attachments and [] for medias.
        QTest::newRow("no attachments or medias")
            << R"({"uuid":"P"})" << R"({"local_attachments":null,"medias":[]})";
        QTest::newRow("attachments not an array")
            << R"({"uuid":"P","local_attachments":"x"})" << R"({"local_attachments":null})";
        // One bad entry does not spoil the list: the number 1 is left out and the object after it
        // is kept with all four of its keys.
        QTest::newRow("attachment entries that are not objects skipped")
            << R"({"uuid":"P","local_attachments":[1,{"type":"file","title":"a","url":"u","platform":"p"}]})"
            << R"({"local_attachments":[{"type":"file","title":"a","url":"u","platform":"p"}]})";
        QTest::newRow("unknown media skipped")
            << R"({"uuid":"P","medias":[{"type":"other","uuid":"x"},{"type":"evernote","uuid":"n"}]})"
            << R"({"medias":[{"type":"evernote","uuid":"n"}]})";
        // No date is written as 0, and 0 reads as no date, so the pair is stable. Text such as
        // "soon" also counts as no date.
        QTest::newRow("zero dates are none")
            << R"({"uuid":"P","start_at":0,"end_at":"soon"})" << R"({"start_at":0,"end_at":0})";
        QTest::newRow("completed and trashed always written")
            << R"({"uuid":"P"})" << R"({"completed":0,"trashed":0})";
    }

    void dictionaryReading()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        ProjectPtr project = QVObject::fromDictionary<Project>(json::parse(input.toStdString()));
        QVERIFY(project);
        const json written = json::parse(project->toDictionary().dump());
        const json want = json::parse(expected.toStdString());
        // The loop runs over the expected keys alone, so a row names just the keys it is about,
        // and other keys in the written dictionary do not matter.
        for (auto it = want.begin(); it != want.end(); ++it) {
            // Must come before the lookup below: operator[] on a const json object has no defined
            // result for a key that is absent.
            QVERIFY2(written.contains(it.key()), it.key().c_str());
            // Comparing dumped text is stricter than comparing json values, which treat 0 and 0.0
            // as equal while their texts differ. It also puts both values in the failure message.
            QCOMPARE(QString::fromStdString(written[it.key()].dump()), QString::fromStdString(it.value().dump()));
        }
    }

    // An empty object and a JSON null both give a null pointer instead of a project with defaults,
    // so callers have to test the result before using it.
    void dictionaryNamesAndMissingDictionary()
    {
        QVERIFY(!QVObject::fromDictionary<Project>(json::object()));
        QVERIFY(!QVObject::fromDictionary<Project>(json()));

        ProjectPtr withNames = QVObject::fromDictionary<Project>(parsed(R"({"uuid":"P","context":"C1","goal":"G1"})"));
        QCOMPARE(withNames->contextTitle(), QStringLiteral("Office"));
        QCOMPARE(withNames->goalTitle(), QStringLiteral("Health"));

        // A goal uuid held by two rows names no goal; an unknown context keeps its id, no name.
        ProjectPtr unknown = QVObject::fromDictionary<Project>(parsed(R"({"uuid":"P","context":"C9","goal":"G2"})"));
        QCOMPARE(unknown->contextId(), QStringLiteral("C9"));
        QVERIFY(unknown->contextTitle().isNull());
        QVERIFY(unknown->goalTitle().isNull());

        ProjectPtr emptyGoal = QVObject::fromDictionary<Project>(parsed(R"({"uuid":"P","goal":""})"));
        // QCOMPARE takes a null QString and an empty one as equal, so this line alone does not
        // tell them apart; the row "empty goal stays empty" above does, through null against "".
        QCOMPARE(emptyGoal->goalId(), QStringLiteral(""));
        QVERIFY(emptyGoal->goalTitle().isNull());

        // Reading an empty media list gives none, and the attachments an empty list.
        ProjectPtr bare = QVObject::fromDictionary<Project>(parsed(R"({"uuid":"P","medias":[]})"));
        QVERIFY(bare->medias().isEmpty());
        QVERIFY(bare->localAttachments().isEmpty());
    }

    // The column text is an object with the single key local_attachments around the array, not the
    // bare array. Without attachments it is a null string, and localAttachmentsFromJsonString()
    // undoes the wrapping.
    void attachmentColumnText()
    {
        Project project;
        QVERIFY(project.localAttachmentsJsonString().isNull());
        auto attachment = std::make_shared<TaskLocalAttachment>();
        attachment->setTitle(QStringLiteral("file"));
        project.setLocalAttachments({attachment});
        const json column = json::parse(project.localAttachmentsJsonString().toStdString());
        QVERIFY(column.is_object());
        QCOMPARE(column.size(), size_t(1));
        QCOMPARE(column["local_attachments"].size(), size_t(1));
        QCOMPARE(localAttachmentsFromJsonString(project.localAttachmentsJsonString()).size(), 1);
    }

    // status, start (days from today; 99 none), completed, trashed, hidden Tomorrow box → box.
    void boxOfProject_data()
    {
        // An active project goes to box 5 without a start and to box 3 with one, whatever the day.
        // An inactive one goes to 7 without a start, to 4 if it starts tomorrow, and otherwise to
        // 6. Trashed (10) is decided before completed (9), and both before status and start.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("startDays");
        QTest::addColumn<bool>("isCompleted");
        QTest::addColumn<bool>("isTrashed");
        QTest::addColumn<bool>("tomorrowHidden");
        QTest::addColumn<int>("box");

        // Stands for "no start date" and must match the 99 tested in boxOfProject(), so no row can
        // use 99 as a real day offset.
        const int none = 99;
        QTest::newRow("trashed wins over completed") << 10 << none << true << true << false << 10;
        QTest::newRow("completed") << 10 << 0 << true << false << false << 9;
        QTest::newRow("active without start") << 10 << none << false << false << false << 5;
        QTest::newRow("active starting next month") << 10 << 31 << false << false << false << 3;
        QTest::newRow("active started yesterday") << 10 << -1 << false << false << false << 3;
        QTest::newRow("inactive without start") << 11 << none << false << false << false << 7;
        // This row and the next differ just in the hidden flag: with the Tomorrow box hidden, the
        // project falls back to box 6, as if it started on a later day.
        QTest::newRow("inactive tomorrow, box shown") << 11 << 1 << false << false << false << 4;
        QTest::newRow("inactive tomorrow, box hidden") << 11 << 1 << false << false << true << 6;
        QTest::newRow("inactive after tomorrow") << 11 << 2 << false << false << false << 6;
        QTest::newRow("inactive start passed") << 11 << -3 << false << false << false << 6;
        QTest::newRow("inactive start today") << 11 << 0 << false << false << false << 6;
        // Status 0 is neither of the two known values, yet it is handled as active and lands in
        // box 5.
        QTest::newRow("never initialised status reads active") << 0 << none << false << false << false << 5;
    }

    void boxOfProject()
    {
        QFETCH(int, status);
        QFETCH(int, startDays);
        QFETCH(bool, isCompleted);
        QFETCH(bool, isTrashed);
        QFETCH(bool, tomorrowHidden);
        QFETCH(int, box);
        // Pinned before the project gets its dates, because daySinceToday() counts from this day.
        QVDate::setFixedNow(fixedNow());
        Project project;
        project.setStatus(status);
        // The late hour makes sure that calendar days count, not hours. With 1 the start is 16 May
        // 23:30, 37.5 hours after the fixed now and still tomorrow; with 0 it is 15 May 23:30,
        // later than now but still today.
        if (startDays != 99)
            project.setStartAt(QVDate::daySinceToday(startDays).dateAtHour(23, 30, 0));
        if (isCompleted)
            project.setCompleted(fixedNow());
        if (isTrashed)
            project.setTrashed(fixedNow());
        QCOMPARE(int(project.getBoxType(tomorrowHidden)), box);
    }

    // Membership of a box list: the projects box takes every live project.
    void belongsToBox_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasStart");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("boxType");
        QTest::addColumn<bool>("belongs");

        // Box 12 ignores status and start, and each of the four closing states on its own keeps a
        // project out. The other boxes follow the same rules as boxOfProject.
        QTest::newRow("projects box, active") << 10 << false << "" << 12 << true;
        QTest::newRow("projects box, inactive") << 11 << true << "" << 12 << true;
        QTest::newRow("projects box, trashed") << 10 << false << "trashed" << 12 << false;
        QTest::newRow("projects box, completed") << 10 << false << "completed" << 12 << false;
        QTest::newRow("projects box, archived") << 10 << false << "archived" << 12 << false;
        QTest::newRow("projects box, deleted") << 10 << false << "deleted" << 12 << false;
        QTest::newRow("next box, active without start") << 10 << false << "" << 5 << true;
        QTest::newRow("next box, active with start") << 10 << true << "" << 5 << false;
        QTest::newRow("next box, inactive") << 11 << false << "" << 5 << false;
        // The start lies ten days ahead, and the project still belongs to box 3: for an active
        // project it matters that a start is set, not when it is.
        QTest::newRow("today box, active with start") << 10 << true << "" << 3 << true;
        QTest::newRow("someday box, inactive") << 11 << false << "" << 7 << true;
        QTest::newRow("trash box, trashed") << 10 << false << "trashed" << 10 << true;
        // Being archived keeps a project out of box 12, but not out of the completed box.
        QTest::newRow("completed box, archived completed") << 10 << false << "archived+completed" << 9 << true;
        QTest::newRow("inbox never") << 10 << false << "" << 2 << false;
    }

    void belongsToBox()
    {
        QFETCH(int, status);
        QFETCH(bool, hasStart);
        QFETCH(QString, state);
        QFETCH(int, boxType);
        QFETCH(bool, belongs);
        QVDate::setFixedNow(fixedNow());
        Project project;
        project.setStatus(status);
        if (hasStart)
            project.setStartAt(QVDate::daySinceToday(10));
        // The tests look for parts of the text, so one row can set several states at once:
        // "archived+completed" sets two dates.
        if (state.contains(QLatin1String("trashed")))
            project.setTrashed(fixedNow());
        if (state.contains(QLatin1String("completed")))
            project.setCompleted(fixedNow());
        if (state.contains(QLatin1String("archived")))
            project.setArchived(fixedNow());
        if (state.contains(QLatin1String("deleted")))
            project.setDeleted(fixedNow());
        QCOMPARE(project.isBelongToBoxType(boxType, false), belongs);
        // A box owner claims by its own type (Tomorrow shown before any box list is loaded).
        Box box;
        // The owner route has to agree with the direct question above, so both are held against
        // the same expected value.
        box.setType(QVBoxType(boxType));
        QCOMPARE(project.isBelongTo(&box), belongs);
    }

    void belongsToOtherOwners_data()
    {
        QTest::addColumn<QString>("ownerKind");
        QTest::addColumn<QString>("ownerUuid");
        QTest::addColumn<QString>("contextId");
        QTest::addColumn<QString>("goalId");
        QTest::addColumn<bool>("belongs");

        // A null string, as opposed to the "" in other rows. QString compares the two as equal, so
        // in the row "goal, project without goal" a plain comparison of ids would match;
        // isBelongTo() must refuse empty ids first.
        const QString none;
        QTest::newRow("goal, same id") << "goal" << "G1" << none << "G1" << true;
        QTest::newRow("goal, other id") << "goal" << "G1" << none << "G2" << false;
        QTest::newRow("goal, project without goal") << "goal" << "" << none << none << false;
        QTest::newRow("goal, both empty") << "goal" << "" << none << "" << false;
        QTest::newRow("context, same id") << "context" << "C1" << "C1" << none << true;
        QTest::newRow("context, goal id does not count") << "context" << "C1" << none << "C1" << false;
        QTest::newRow("context, both empty") << "context" << "" << "" << none << false;
        // The project has both a context and a goal here and still is not claimed: a filter owner
        // gets no for an answer whatever the ids are.
        QTest::newRow("filter never in memory") << "filter" << "F1" << "C1" << "G1" << false;
        // All three ids are the same, so a yes could come just from ignoring the owner's kind.
        QTest::newRow("task owner") << "task" << "C1" << "C1" << "C1" << false;
        QTest::newRow("plain object") << "object" << "G1" << none << "G1" << false;
    }

    void belongsToOtherOwners()
    {
        QFETCH(QString, ownerKind);
        QFETCH(QString, ownerUuid);
        QFETCH(QString, contextId);
        QFETCH(QString, goalId);
        QFETCH(bool, belongs);
        std::shared_ptr<QVObject> owner;
        if (ownerKind == QLatin1String("goal"))
            owner = std::make_shared<GoalLike>();
        else if (ownerKind == QLatin1String("context"))
            owner = std::make_shared<ContextLike>();
        else if (ownerKind == QLatin1String("filter"))
            owner = std::make_shared<FilterLike>();
        else if (ownerKind == QLatin1String("task"))
            owner = std::make_shared<TaskLike>();
        else
            owner = std::make_shared<QVObject>();
        // Set through the base class, since the kinds differ in nothing but their overridden
        // answer.
        owner->setUuid(ownerUuid);
        Project project;
        project.setContextId(contextId);
        project.setGoalId(goalId);
        QCOMPARE(project.isBelongTo(owner.get()), belongs);
        // Repeated for each row, so a null owner is refused whatever ids the project holds.
        QVERIFY(!project.isBelongTo(nullptr));
    }

    // Equality needs the same kind and the same uuid. Two projects without uuids are not equal, or
    // all unsaved projects would count as one.
    void equality()
    {
        Project a;
        Project b;
        TaskLike task;
        QVERIFY(a.isEqual(&a));
        QVERIFY(!a.isEqual(&b));   // no uuids: only the same object
        QVERIFY(!a.isEqual(nullptr));
        a.setUuid(QStringLiteral("U"));
        b.setUuid(QStringLiteral("U"));
        task.setUuid(QStringLiteral("U"));
        QVERIFY(a.isEqual(&b));
        QVERIFY(a.isMatchObj(&b));
        // Same uuid but another kind. The kind has to be compared too, or a project could be
        // mistaken for a task.
        QVERIFY(!a.isEqual(&task));
        b.setUuid(QStringLiteral("V"));
        QVERIFY(!a.isEqual(&b));
    }

    // canDeactivate() needs an active project that is not archived. The status is set back to
    // active before archiving, so that the archived date alone explains the second refusal.
    void activity()
    {
        Project project;
        QVERIFY(project.canDeactivate());
        project.setStatus(QVProjectStatusInactive);
        QVERIFY(!project.isActive());
        QVERIFY(!project.canDeactivate());
        project.setStatus(QVProjectStatusActive);
        project.setArchived(fixedNow());
        QVERIFY(!project.canDeactivate());
        QVERIFY(!project.isEditable());

        // Restarted here so that the count of 1 below covers just the calls on the unset project.
        // The assertion is a log line and does not stop the program, and isActive() still answers
        // true.
        DatabaseTest::restartLog();
        Project unset;
        unset.setStatus(0);
        QVERIFY(unset.isActive());
        QCOMPARE(DatabaseTest::logLines(QStringLiteral("project status should be initialized")).size(), 1);
        QVERIFY(DatabaseTest::logLines(QStringLiteral("project status should be initialized")).first().contains(
            QStringLiteral("[Assert]")));
    }

    // start / end as day offsets from today at an hour (99: none) → the end after adjustAfterMove.
    void adjustAfterMove_data()
    {
        QTest::addColumn<int>("startDay");
        QTest::addColumn<int>("endDay");
        QTest::addColumn<int>("expectedEndDay");   // 99: none, 100: equal to the start

        // Day 8 lies before day 10, so the end takes over the start exactly, including its hour of
        // 15:00.
        QTest::newRow("end before start becomes start") << 10 << 8 << 100;
        // The start is at 15:00 and the end at 9:00 of the same day. The end is earlier by six
        // hours and still kept, so the two are compared by day.
        QTest::newRow("same day keeps end") << 3 << 3 << 3;
        // Without a start, an end today or earlier is dropped and one from tomorrow on is kept.
        // With a start, as in the last row, a past end stays as long as it is not on a day before
        // the start.
        QTest::newRow("no start, end yesterday removed") << 99 << -1 << 99;
        QTest::newRow("no start, end today removed") << 99 << 0 << 99;
        QTest::newRow("no start, end tomorrow kept") << 99 << 1 << 1;
        QTest::newRow("start, end yesterday kept") << -5 << -1 << -1;
    }

    void adjustAfterMove()
    {
        QFETCH(int, startDay);
        QFETCH(int, endDay);
        QFETCH(int, expectedEndDay);
        QVDate::setFixedNow(fixedNow());
        Project project;
        // The null date is passed on to setStartAt() as well, so rows with 99 run on a project
        // that has no start.
        const QVDate start = startDay == 99 ? QVDate() : QVDate::daySinceToday(startDay).dateAtHour(15, 0, 0);
        project.setStartAt(start);
        project.setEndAt(QVDate::daySinceToday(endDay).dateAtHour(9, 0, 0));
        project.adjustAfterMove();
        if (expectedEndDay == 99)
            QVERIFY(project.endAt().isNull());
        else if (expectedEndDay == 100)
            QCOMPARE(project.endAt(), start);
        else
            QCOMPARE(project.endAt(), QVDate::daySinceToday(expectedEndDay).dateAtHour(9, 0, 0));
    }

    // Setting the start moves the end just while the project watches itself, between
    // addSelfObservers() and removeSelfObservers(). Then a start that is not earlier than the end
    // pulls the end along to the same instant.
    void watchingTheStart()
    {
        const QVDate end = localDate(2024, 6, 1, 12);
        Project project;
        project.setEndAt(end);

        project.setStartAt(localDate(2024, 6, 2));   // not watching: nothing happens
        QCOMPARE(project.endAt(), end);

        // Adding the observers does not correct what is already there: the start is 2 June, after
        // the end of 1 June, and the end is still unchanged afterwards. It takes a new start to
        // trigger the rule.
        project.addSelfObservers();
        QVERIFY(project.hasKVObserver());
        project.setStartAt(QVDate());   // none: nothing happens
        QCOMPARE(project.endAt(), end);
        project.setStartAt(localDate(2024, 5, 20));   // before the end: kept
        QCOMPARE(project.endAt(), end);
        project.setStartAt(end);   // equal: not strictly earlier, end follows
        QCOMPARE(project.endAt(), end);
        // 3 June 8:00 is later than the end of 1 June 12:00, so the end becomes 3 June 8:00.
        project.setStartAt(localDate(2024, 6, 3, 8));
        QCOMPARE(project.endAt(), localDate(2024, 6, 3, 8));

        project.removeSelfObservers();
        QVERIFY(!project.hasKVObserver());
        // A start in July is far behind the end, yet nothing moves once the watching has stopped.
        project.setStartAt(localDate(2024, 7, 1));
        QCOMPARE(project.endAt(), localDate(2024, 6, 3, 8));
    }

    void linkedNotes()
    {
        Project project;
        project.addMedia(note(QStringLiteral("a")));
        project.addMedia(note(QStringLiteral("b")));
        project.addMedia(note(QStringLiteral("a")));   // equal: not added
        // A null note is ignored and does not take up a place in the list.
        project.addMedia(nullptr);
        QCOMPARE(project.medias().size(), 2);
        QCOMPARE(project.mediasWithType(QVMediaTypeEvernote).size(), 2);
        QVERIFY(project.mediasWithType(QVMediaTypeNone).isEmpty());

        // Counted from 0, so index 1 is "b" and "a" remains.
        project.removeMediaAtIndex(1, QVMediaTypeEvernote);
        QCOMPARE(project.medias().size(), 1);
        QCOMPARE(project.medias().first()->uuid(), QStringLiteral("a"));
        project.removeMediaAtIndex(5, QVMediaTypeEvernote);   // no such item: nothing removed
        QCOMPARE(project.medias().size(), 1);
        // A newly built note removes the stored one, because they are equal though not the same
        // object.
        project.removeMedia(note(QStringLiteral("a")));
        QVERIFY(project.medias().isEmpty());
    }

    void sortKeys()
    {
        Project project;
        // A missing date sorts as the distant future, which puts projects without dates last in
        // ascending order. The check with the year 3000 shows that ordinary dates stay before it.
        QCOMPARE(project.comparableStartAt(), QVDate::distantFuture());
        QCOMPARE(project.comparableEndAt(), QVDate::distantFuture());
        QCOMPARE(project.comparableUpdated(), QVDate::distantFuture());
        QVERIFY(QVDate::isBefore(localDate(3000, 1, 1), QVDate::distantFuture()));
        project.setStartAt(localDate(2024, 1, 1));
        QCOMPARE(project.comparableStartAt(), localDate(2024, 1, 1));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated .moc has to be included after it;
// otherwise the meta-object code is missing at link time.
QUORVA_TEST_MAIN(TestProject)
#include "tst_Project.moc"
