/*
 * Checks the dictionary form of a task: what is written, what the reader makes of stored or odd
 * values, and how the JSON columns follow the records. Most tests read a task from JSON text or
 * send one through throughJsonText(), then look at its getters or at the dictionary written again.
 * The difference between reading and editing runs through them: the reader keeps what is stored,
 * while setters may refile a task or fill in derived values. The clock and time zone are fixed, so
 * dates given in local time are the same on every machine. Only the last test opens a database, to
 * check the names looked up there.
 */
#include "QuorvaTest.h"

#include "Assignment.h"
#include "Media.h"
#include "QVDatabase.h"
#include "QVEntityListConversion.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"
#include "Reminder.h"
#include "RepeaterV4.h"
#include "SQLiteManager.h"
#include "Task.h"

#include <QDir>
#include <QUuid>
#include <SQLiteCpp/Database.h>
#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The result depends on the time zone set in initTestCase, so calls belong in code that runs after
// it and not in global constants.
QVDate local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d, h, mi));
}

// The task as the service would hand it back: written, sent as JSON text, parsed and read.
TaskPtr throughJsonText(const Task &task)
{
    // Going through text and not handing over the json value directly also tests the escaping of
    // quotes and line breaks, Unicode and the printing of large integers.
    const json parsed = json::parse(toStdString(jsonText(task.toDictionary())));
    return QVObject::fromDictionary<Task>(parsed);
}

TaskPtr read(const char *jsonText)
{
    return QVObject::fromDictionary<Task>(json::parse(jsonText));
}

ReminderPtr relativeReminder(const QVDate &time)
{
    ReminderPtr reminder = Reminder::initWithDefault();
    // The reminder gets a fresh uuid each time, so a test has to compare with the object it made
    // and not with a fixed text.
    reminder->setUuid(createUUID());
    reminder->setRelativeReminder();
    reminder->setTime(time);
    return reminder;
}

// Differs from relativeReminder only in its kind. The difference matters beside a repeat rule,
// where the reader drops absolute reminders.
ReminderPtr absoluteReminder(const QVDate &time)
{
    ReminderPtr reminder = Reminder::initWithDefault();
    reminder->setUuid(createUUID());
    reminder->setAbsoluteReminder();
    reminder->setTime(time);
    return reminder;
}

TaskLocalAttachmentPtr attachment(qint32 type, const QString &title, const QString &url)
{
    auto item = std::make_shared<TaskLocalAttachment>();
    item->setType(type);
    item->setPlatform(QStringLiteral("mac"));
    item->setTitle(title);
    item->setLinkURL(url);
    return item;
}

AssignmentPtr assignmentOf(const QString &email, const QString &userId)
{
    // The assignment is built by the same reader that handles wire data. The array is spelled out
    // so that the single item stays wrapped in a list.
    return Assignment::fromDictionary(json{{"autocomplete", true},
                                           {"items", json::array({json{{"email", toStdString(email)},
                                                                       {"user_id", toStdString(userId)}}})}});
}

// A task with every field of the dictionary form set. Its start lies in summer time, its
// end in winter time, so the wire timestamps cross the daylight-saving shift.
Task fullTask()
{
    Task task;
    task.setUuid(QStringLiteral("7D3F2A10-1B2C-4D5E-8F90-0A1B2C3D4E5F"));
    // The number is above the largest qint64, so it survives only if JSON writes and reads it as
    // an unsigned integer.
    task.setSerialNo((quint64(1) << 63) + 12345);
    task.setCreated(local(2026, 3, 1, 8, 15));
    task.setUpdated(local(2026, 10, 20, 18, 0));
    // The completion date also decides about the spent time: for an open task toDictionary writes
    // 0, as presenceRules shows, and the 45 set below would be lost.
    task.setCompleted(local(2026, 10, 21, 9, 0));
    task.setArchived(local(2026, 10, 22, 9, 0));
    task.setDeleted(local(2026, 10, 23, 9, 0));
    task.setTitle(QStringLiteral("Call the plumber ✓"));
    task.setNotes(QStringLiteral("Line one\n\"quoted\" line two"));
    task.setAllday(false);
    task.setNow(true);
    task.setPriority(3);
    task.setContextId(QStringLiteral("C-1"));
    task.setGoalId(QStringLiteral("G-1"));
    task.setSentOrigin(QStringLiteral("ORIGIN-1"));
    task.setSender(QStringLiteral("user-42"));
    task.setSenderEmail(QStringLiteral("ann@example.com"));
    task.setSource(QStringLiteral("mac-client"));
    task.setFromSubtask(QStringLiteral("S-1"));
    task.setStartAt(local(2026, 10, 20, 9, 30));
    task.setEndAt(local(2026, 11, 2, 17, 0));
    task.setSentAt(local(2026, 10, 19, 7, 0));
    task.setHidden(local(2026, 10, 23, 10, 0));
    // At this size neighbouring doubles are far more than 7 apart, so a position that passed
    // through a double would lose its last digits.
    task.setPosition((qint64(1) << 62) + 7);
    task.setEstimatedTime(90);
    task.setSpentTime(45);
    task.setStoredAttribute(QVTaskAttributeNoPlan);   // a Someday task with a start
    task.setProjectId(QStringLiteral("P-1"));
    // The later reminder comes first on purpose. The order must survive the wire, and the latest
    // time has to be found by comparing, not by taking the last entry.
    task.setReminders({relativeReminder(local(2026, 10, 20, 9, 15)), relativeReminder(local(2026, 10, 19, 9, 30))});
    task.setRepeater(RepeaterV4::fromJsonString(
        QStringLiteral(R"({"mode": "monthly", "monthly": {"cycle": 2, "date": {"day_of_month": -1}}})")));
    task.setTags({QStringLiteral("home"), QStringLiteral("phone")});
    // The two attachments differ in type, and the second link has percent escapes that must come
    // back unchanged, neither decoded nor escaped again.
    task.setLocalAttachments({attachment(TaskLocalAttachment::File, QStringLiteral("Invoice.pdf"),
                                         QStringLiteral("file:///home/ann/Invoice.pdf")),
                              attachment(TaskLocalAttachment::Email, QStringLiteral("Re: pipes"),
                                         QStringLiteral("message://%3Cabc@example.com%3E"))});
    auto media = std::make_shared<Media>(QVMediaTypeEvernote);
    media->setUuid(QStringLiteral("N-1"));
    media->setTitle(QStringLiteral("Plumbing notes"));
    media->setURL(QUrl(QStringLiteral("https://example.com/shard/s1/nl/1/n-1")));
    task.setMedias({media});
    task.setAssignment(assignmentOf(QStringLiteral("bob@example.com"), QStringLiteral("user-7")));
    // The attribute is set once more at the end because setters in between can refile the task, as
    // setProjectId does with one in the inbox. The wire test expects NoPlan.
    task.setStoredAttribute(QVTaskAttributeNoPlan);
    return task;
}

} // namespace

class TestTaskDictionary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }
    // Qt calls this before each test function and each data row, and after initTestCase, so the
    // local time here is already that of the chosen zone. The matching cleanup hands in a null
    // date so that the fixed time does not outlast the test.
    void init() { QVDate::setFixedNow(local(2026, 10, 24, 12, 0)); }
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    void fullTaskSurvivesTheWire()
    {
        const Task task = fullTask();
        // If the rule text could not be read, both sides would lack a rule and the comparisons
        // would still agree, so its presence is checked first.
        QVERIFY(task.repeater());
        const TaskPtr back = throughJsonText(task);
        QVERIFY(back);

        // Comparing the two texts covers the whole dictionary at once. It cannot notice a field
        // that the writer leaves out both times, which is why the single values are checked after
        // it.
        QCOMPARE(jsonText(back->toDictionary()), jsonText(task.toDictionary()));
        QCOMPARE(back->serialNo(), (quint64(1) << 63) + 12345);
        QCOMPARE(back->position(), (qint64(1) << 62) + 7);
        QCOMPARE(back->attribute(), qint32(QVTaskAttributeNoPlan));
        QCOMPARE(back->startAt(), task.startAt());
        QCOMPARE(back->endAt(), task.endAt());
        QCOMPARE(back->completed(), task.completed());
        QCOMPARE(back->hidden(), task.hidden());
        QCOMPARE(back->title(), task.title());
        QCOMPARE(back->notes(), task.notes());
        QVERIFY(!back->allday());
        QVERIFY(back->now());
        QCOMPARE(back->spentTime(), quint64(45));
        QCOMPARE(back->estimatedTime(), quint64(90));
        QCOMPARE(back->projectId(), QStringLiteral("P-1"));
        QCOMPARE(back->contextId(), QStringLiteral("C-1"));
        QCOMPARE(back->goalId(), QStringLiteral("G-1"));
        QCOMPARE(back->senderEmail(), QStringLiteral("ann@example.com"));

        QCOMPARE(back->repeaterJson(), task.repeaterJson());
        // The legacy rule is not compared with the original but asked for its kind, which shows
        // that reading the monthly rule also provided one.
        QVERIFY(back->legacyRepeater()->isMonthly());
        QCOMPARE(back->reminders().size(), 2);
        QCOMPARE(back->reminders().at(1)->time(), local(2026, 10, 19, 9, 30));
        QCOMPARE(back->reminders().at(0)->uuid(), task.reminders().at(0)->uuid());
        QCOMPARE(back->remindersJson(), task.remindersJson());
        // The first reminder, at 9:15 on the 20th, is later than the second, at 9:30 on the 19th,
        // so the latest time is that of the first.
        QCOMPARE(back->maxReminderTime(), local(2026, 10, 20, 9, 15));
        QCOMPARE(back->tags(), task.tags());
        QCOMPARE(back->tagsJson(), task.tagsJson());
        QCOMPARE(back->localAttachments().size(), 2);
        QCOMPARE(back->localAttachments().at(1)->type(), qint32(TaskLocalAttachment::Email));
        QCOMPARE(back->localAttachments().at(1)->linkURL(), QStringLiteral("message://%3Cabc@example.com%3E"));
        QCOMPARE(back->medias().size(), 1);
        // The pointers necessarily differ after reading, so the media are compared by isEqual and
        // by URL.
        QVERIFY(back->medias().at(0)->isEqual(task.medias().at(0).get()));
        QCOMPARE(back->medias().at(0)->URL(), task.medias().at(0)->URL());
        QVERIFY(back->hasAssignment());
        QCOMPARE(back->assignmentJson(), task.assignmentJson());
        QVERIFY(back->haveAssignment({QStringLiteral("bob@example.com")}));

        // The same holds for the editor's copy.
        QCOMPARE(jsonText(task.copy()->toDictionary()), jsonText(task.toDictionary()));
    }

    // A repeat instance shares its uuid with the master task and is told apart by the repeat
    // number. The represented id joins both with an underscore.
    void repeatInstanceSurvivesTheWire()
    {
        Task instance;
        instance.setUuid(QStringLiteral("T1"));
        instance.setRepeatNo(QStringLiteral("20261027"));
        instance.setStartAt(local(2026, 10, 27, 9, 0));
        const TaskPtr back = throughJsonText(instance);
        QCOMPARE(back->repeatNo(), QStringLiteral("20261027"));
        QVERIFY(back->isEqual(&instance));
        QCOMPARE(back->representedId(), QStringLiteral("T1_20261027"));

        // An empty repeat number is read as null, so this is the master. It must not equal the
        // instance even though both have the uuid T1.
        const TaskPtr master = read(R"({"uuid": "T1", "repeat_no": ""})");
        QVERIFY(master->repeatNo().isNull());
        QVERIFY(!master->isEqual(&instance));
    }

    // What the reader finds stored is what the task holds: a task leaves its box only by an edit.
    void readerKeepsTheStoredAttribute_data()
    {
        QTest::addColumn<QByteArray>("dictionary");
        QTest::addColumn<qint32>("attribute");
        QTest::addColumn<quint32>("box");
        QTest::newRow("someday with a start") << QByteArray(R"({"uuid": "A", "attribute": "noplan", "start_at": 1793000000000})")
                                              << qint32(QVTaskAttributeNoPlan) << quint32(QVBoxTypeSomeday);
        // The reader accepts this second spelling and maps it to the same attribute as noplan.
        QTest::newRow("someday spelt someday") << QByteArray(R"({"uuid": "A", "attribute": "someday"})")
                                               << qint32(QVTaskAttributeNoPlan) << quint32(QVBoxTypeSomeday);
        QTest::newRow("next with a start") << QByteArray(R"({"uuid": "A", "attribute": "next", "start_at": 1793000000000})")
                                           << qint32(QVTaskAttributeNext) << quint32(QVBoxTypeNext);
        QTest::newRow("inbox with a start") << QByteArray(R"({"uuid": "A", "attribute": "inbox", "start_at": 1793000000000})")
                                            << qint32(QVTaskAttributeInbox) << quint32(QVBoxTypeInbox);
        // Here reading differs from editing: the stored inbox task stays in the inbox, whereas
        // setProjectId on an inbox task makes it a next one, as nameCopiesAreLookedUp checks.
        QTest::newRow("inbox with a project") << QByteArray(R"({"uuid": "A", "attribute": "inbox", "project": "P"})")
                                              << qint32(QVTaskAttributeInbox) << quint32(QVBoxTypeInbox);
        QTest::newRow("waiting with a start") << QByteArray(R"({"uuid": "A", "attribute": "waiting", "start_at": 1793000000000})")
                                              << qint32(QVTaskAttributeWaiting) << quint32(QVBoxTypeWaiting);
        // A missing attribute gives None and no box. The start date alone does not make the reader
        // choose one.
        QTest::newRow("no attribute") << QByteArray(R"({"uuid": "A", "start_at": 1793000000000})")
                                      << qint32(QVTaskAttributeNone) << quint32(QVBoxTypeNone);
    }
    void readerKeepsTheStoredAttribute()
    {
        QFETCH(QByteArray, dictionary);
        QFETCH(qint32, attribute);
        QFETCH(quint32, box);
        const TaskPtr task = read(dictionary.constData());
        QCOMPARE(task->attribute(), attribute);
        QCOMPARE(quint32(task->getBoxType(false)), box);
        // Saved and read again, it stays in its box.
        const TaskPtr again = throughJsonText(*task);
        QCOMPARE(again->attribute(), attribute);
        QCOMPARE(quint32(again->getBoxType(false)), box);
    }

    // The end is 3600000 milliseconds, one hour, before the start. The reader neither swaps nor
    // corrects the two, and writing the task again keeps the end as well.
    void readerKeepsAStoredEndBeforeTheStart()
    {
        const TaskPtr task = read(R"({"uuid": "A", "attribute": "plan", "all_day": 0,
            "start_at": 1793000000000, "end_at": 1792996400000})");
        QCOMPARE(task->endAt(), QVDate::fromTimeIntervalSince1970(1792996400.0));
        QCOMPARE(throughJsonText(*task)->endAt(), task->endAt());
    }

    void positionIsClamped_data()
    {
        QTest::addColumn<QByteArray>("dictionary");
        QTest::addColumn<qint64>("position");
        // The two extreme values of qint64 are pulled in by one: the lowest becomes
        // -9223372036854775807 and the highest 9223372036854775806.
        QTest::newRow("lowest") << QByteArray(R"({"uuid": "A", "pos": -9223372036854775808})")
                                << std::numeric_limits<qint64>::min() + 1;
        QTest::newRow("highest") << QByteArray(R"({"uuid": "A", "pos": 9223372036854775807})")
                                 << std::numeric_limits<qint64>::max() - 1;
        // Five billion is above 4294967296, so a position cut to 32 bits would come out as another
        // number.
        QTest::newRow("above 2^32") << QByteArray(R"({"uuid": "A", "pos": 5000000000})") << qint64(5000000000);
        QTest::newRow("missing") << QByteArray(R"({"uuid": "A"})") << qint64(0);
        // Text is not converted, even if it looks like a number, and counts as missing.
        QTest::newRow("text") << QByteArray(R"({"uuid": "A", "pos": "12"})") << qint64(0);
    }
    void positionIsClamped()
    {
        QFETCH(QByteArray, dictionary);
        QFETCH(qint64, position);
        QCOMPARE(read(dictionary.constData())->position(), position);
    }

    void presenceRules()
    {
        // A rule without a start is kept but not sent.
        const TaskPtr undated = read(R"({"uuid": "A", "attribute": "next", "repeater": {"mode": "daily", "daily": {"cycle": 1}}})");
        QVERIFY(undated->repeater());
        // Absent values have different forms on the wire: null for the rule, reminders,
        // assignment, tags and attachments, an empty array for media, 0 for dates and false for
        // the all-day flag.
        const json written = undated->toDictionary();
        QVERIFY(written.at("repeater").is_null());
        QVERIFY(written.at("reminders").is_null());
        QVERIFY(written.at("assignment").is_null());
        QVERIFY(written.at("tags").is_null());
        QVERIFY(written.at("local_attachments").is_null());
        QCOMPARE(written.at("medias"), json::array());
        QCOMPARE(written.at("attribute"), json("next"));
        QVERIFY(written.at("repeat_no").is_null());
        QCOMPARE(written.at("completed"), json(0));
        QCOMPARE(written.at("trashed"), json(0));
        QCOMPARE(written.at("start_at"), json(0));
        QCOMPARE(written.at("all_day"), json(false));

        // Absolute reminders do not survive next to a rule.
        const TaskPtr repeating = read(R"({"uuid": "A", "attribute": "plan", "start_at": 1793000000000,
            "repeater": {"mode": "daily", "daily": {"cycle": 1}},
            "reminders": [{"view": "absolute", "mode": "popup", "time": 1792990000000},
                          {"view": "relative", "mode": "popup", "time": 1792999000000}]})");
        // Of the two reminders only the relative one is kept, because the task has a rule. In
        // jsonColumns, where there is no rule, an absolute reminder stays beside relative ones.
        QCOMPARE(repeating->reminders().size(), 1);
        QVERIFY(repeating->reminders().at(0)->isRelative());

        // Empty tags, unknown media types, spent time of an open task.
        const TaskPtr odd = read(R"({"uuid": "A", "attribute": "inbox", "tags": [], "spent_time": 30,
            "medias": [{"type": "", "uuid": "X"}, {"type": "paper", "uuid": "Y"}, {"type": "evernote", "uuid": "Z"}]})");
        // An empty tag list leaves the column null instead of storing an empty list, and the
        // writer then sends null for it.
        QVERIFY(odd->tags().isEmpty());
        QVERIFY(odd->tagsJson().isNull());
        // The entries with an empty or unknown type are dropped one by one. The valid one after
        // them is still read, so a bad entry does not end the list.
        QCOMPARE(odd->medias().size(), 1);
        QCOMPARE(odd->medias().at(0)->uuid(), QStringLiteral("Z"));
        const json oddWritten = odd->toDictionary();
        QVERIFY(oddWritten.at("tags").is_null());
        // The 30 was read, but the task has no completion date, so 0 is written.
        QCOMPARE(oddWritten.at("spent_time"), json(0));
    }

    void jsonColumns()
    {
        Task task;
        task.setStartAt(local(2026, 10, 26, 9, 0));
        task.setReminders({relativeReminder(local(2026, 10, 26, 8, 0)), relativeReminder(local(2026, 10, 26, 8, 30)),
                           absoluteReminder(local(2026, 10, 25, 20, 0))});
        // The latest time is 8:30 on the 26th. The absolute reminder stands last in the list but
        // is from the evening before, so taking the last one would give the wrong answer.
        QCOMPARE(task.maxReminderTime(), local(2026, 10, 26, 8, 30));
        const json reminders = parseJsonText(task.remindersJson(), "test");
        // The column holds an object with the list under a key named after it, not a bare array.
        // The tag and attachment columns have the same shape.
        QCOMPARE(reminders.at("reminders").size(), size_t(3));

        task.setTags({QStringLiteral("a")});
        QCOMPARE(parseJsonText(task.tagsJson(), "test"), json::parse(R"({"tags": ["a"]})"));

        // Attachments reach their column only with updateJsonString.
        task.setLocalAttachments({attachment(TaskLocalAttachment::File, QStringLiteral("x"), QStringLiteral("file:///x"))});
        // Unlike reminders and tags, attachments do not write their column when they are set. Code
        // that stores the column has to call updateJsonString first.
        QVERIFY(task.localAttachmentsJson().isNull());
        task.updateJsonString();
        QCOMPARE(parseJsonText(task.localAttachmentsJson(), "test").at("local_attachments").size(), size_t(1));
        task.setLocalAttachments({});
        // Removing the attachments follows the same rule: the old text stays in the column until
        // updateJsonString clears it.
        QVERIFY(!task.localAttachmentsJson().isNull());
        task.updateJsonString();
        QVERIFY(task.localAttachmentsJson().isNull());

        task.setAssignment(assignmentOf(QStringLiteral("bob@example.com"), QStringLiteral("u7")));
        // The assignment column follows its setter at once, both when one is set and when it is
        // removed.
        QVERIFY(!task.assignmentJson().isNull());
        task.setAssignment({});
        QVERIFY(task.assignmentJson().isNull());

        // No reminders: no column, and the latest time stays as it was.
        task.setReminders({});
        QVERIFY(task.remindersJson().isNull());
        // Clearing the reminders does not reset the latest time, so a task without reminders can
        // still answer one. Callers cannot use it to tell whether there are any.
        QCOMPARE(task.maxReminderTime(), local(2026, 10, 26, 8, 30));
    }

    void loadDetailBuildsRuleAndRemindersFromTheirColumns()
    {
        Task task;
        // The stored setters and the column texts put the task into the state of a row just read.
        // The rule and reminders do not exist as objects until loadDetail builds them and clears
        // the unloaded flag.
        task.setStoredStartAt(local(2026, 10, 26));
        task.setRepeaterJson(QStringLiteral(R"({"mode": "weekly", "weekly": {"cycle": 1, "days": [1, 3]}})"));
        task.setRemindersJson(remindersJsonString({relativeReminder(local(2026, 10, 25, 20, 0))}));
        task.setDetailDataUnloaded(true);
        task.loadDetail();
        QVERIFY(!task.detailDataUnloaded());
        QVERIFY(task.repeater());
        QCOMPARE(task.repeater()->mode(), qint32(QVRepeatModeWeekly));
        QCOMPARE(task.reminders().size(), 1);
    }

    // Names of the project, context and goal come from the user's database.
    void nameCopiesAreLookedUp()
    {
        // A new folder with a random name keeps the database of this run apart from any earlier
        // one. It is made the current folder before InitDB, which takes no path.
        const QString folder = QDir(QuorvaTest::homeDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QDir().mkpath(folder);
        QDir::setCurrent(folder);
        QVERIFY(InitDB());
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        QVERIFY(db);
        db->exec("insert into zcontext (zuuid, zname) values ('C-1', 'Phone')");
        db->exec("insert into zgoal (zuuid, ztitle) values ('G-1', 'Health')");
        // Two goals share one uuid here, so the lookup has no single answer. The task read with
        // G-2 below gets no title instead of one of the two.
        db->exec("insert into zgoal (zuuid, ztitle) values ('G-2', 'Twice'), ('G-2', 'Twice again')");

        const TaskPtr task = read(R"({"uuid": "A", "attribute": "next", "context": "C-1", "goal": "G-1", "project": ""})");
        QCOMPARE(task->contextTitle(), QStringLiteral("Phone"));
        QCOMPARE(task->goalTitle(), QStringLiteral("Health"));
        QVERIFY(task->isInGoal());
        // An empty project id is read as null, so the task counts as having no project and not one
        // with an empty id.
        QVERIFY(task->projectId().isNull());

        const TaskPtr other = read(R"({"uuid": "B", "attribute": "next", "context": "", "goal": "G-2"})");
        QVERIFY(other->contextId().isNull());
        QVERIFY(other->goalTitle().isNull());

        const TaskPtr unknown = read(R"({"uuid": "C", "attribute": "next", "context": "C-9", "project": "P-9"})");
        QVERIFY(unknown->contextTitle().isNull());
        // An id that the database does not know is kept, so nothing is lost on the next write. The
        // title stays null and the project counts as active.
        QCOMPARE(unknown->projectId(), QStringLiteral("P-9"));
        QVERIFY(unknown->projectTitle().isNull());
        QVERIFY(unknown->isProjectActive());

        // The projects are added only now, so the lookup of the unknown project above ran against
        // an empty table.
        db->exec("insert into zproject (zuuid, zname, zstatus) values ('P-1', 'Garden', 'active'), "
                 "('P-2', 'Later', 'inactive')");
        const TaskPtr inInactive = read(R"({"uuid": "D", "attribute": "inbox", "project": "P-2"})");
        // The name and state are taken from the project row, but the attribute stays inbox, since
        // reading does not refile a task.
        QCOMPARE(inInactive->projectTitle(), QStringLiteral("Later"));
        QVERIFY(!inInactive->isProjectActive());
        QCOMPARE(inInactive->attribute(), qint32(QVTaskAttributeInbox));
        QVERIFY(inInactive->isInProject());

        // An edit files an inbox task with its project and takes the project's name and state.
        Task edited;
        // On a new task this one call files it under next and fetches the name and state, which is
        // the behaviour of an edit.
        edited.setProjectId(QStringLiteral("P-1"));
        QCOMPARE(edited.attribute(), qint32(QVTaskAttributeNext));
        QCOMPARE(edited.projectTitle(), QStringLiteral("Garden"));
        QVERIFY(edited.isProjectActive());
        // A missing name copy is looked up when asked for.
        edited.setProjectTitle(QString());
        // The title was just set to null, so this answer can only come from a new lookup by the
        // project id.
        QCOMPARE(edited.projectTitle(), QStringLiteral("Garden"));
    }
};

QUORVA_TEST_MAIN(TestTaskDictionary)
#include "tst_TaskDictionary.moc"
