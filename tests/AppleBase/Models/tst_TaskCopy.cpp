/*
 * Checks that Task::copy() gives a full and independent copy. fullTask() fills a task, and
 * fields() lists one reader per field that turns its value into text, so that a single comparison
 * serves dates, numbers and nested records alike. The tests compare these texts between original
 * and copy, compare record pointers, edit the copy and look at the original again. Later tests
 * cover null and empty texts through each way of copying, and a task whose details are still in
 * their JSON columns. A new task field needs both a value in fullTask() and an entry in fields()
 * to be covered.
 */
#include "QuorvaTest.h"
#include "QuorvaTaskTexts.h"

#include "Assignment.h"
#include "LegacyRepeater.h"
#include "Media.h"
#include "QVEntityListConversion.h"
#include "QVRepeatWeeklyPolicy.h"
#include "Reminder.h"
#include "RepeaterV4.h"
#include "Task.h"
#include "TaskLocalAttachment.h"

#include <functional>

#include <nlohmann/json.hpp>

// No database is opened in this program: a copy that looked anything up would lose the name
// copies and the project state.

namespace {

// Seconds since 1970 with a fraction below the millisecond, so that any trip through wire
// milliseconds shows.
QVDate at(double seconds)
{
    // The added 123 microseconds are lost if a date is rounded to milliseconds: 1780000000.000123
    // would come back as 1780000000.000, and exact() would print another number.
    return QVDate::fromTimeIntervalSince1970(seconds + 0.000123);
}

QString exact(const QVDate &date)
{
    // Seventeen significant digits are enough to tell any two different doubles apart, so equal
    // texts mean equal times. A null date gets its own word and cannot be mistaken for a time.
    return date.isNull() ? QStringLiteral("none") : QString::number(date.timeIntervalSince1970(), 'g', 17);
}

QString flag(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// The base fields, the plain editable flag included (Task and others override isEditable).
QString baseFields(const QVObject &object)
{
    // Naming the class in the isEditable call switches off virtual dispatch, so the stored flag is
    // read even where a subclass computes its own answer.
    return QStringList{QString::number(object.specVersion()), object.uuid(), QString::number(object.serialNo()),
                       exact(object.created()), exact(object.updated()), exact(object.completed()),
                       exact(object.archived()), exact(object.trashed()), exact(object.deleted()),
                       QString::number(object.position()), flag(object.KWObject::isEditable())}
        .join(QLatin1Char('|'));
}

// The dates lie one second apart, so two fields swapped by a copy give a different text. Callers
// pass start values at least 100 seconds apart within one task, which keeps the records distinct
// from each other as well.
void setBaseFields(QVObject &object, const QString &uuid, double seconds)
{
    object.setSpecVersion(4);
    object.setUuid(uuid);
    // This lies above the range of qint64, and a double could not hold the final 77, so a detour
    // through either type would show.
    object.setSerialNo((quint64(1) << 63) + 77);
    object.setCreated(at(seconds));
    object.setUpdated(at(seconds + 1));
    object.setCompleted(at(seconds + 2));
    object.setArchived(at(seconds + 3));
    object.setTrashed(at(seconds + 4));
    object.setDeleted(at(seconds + 5));
    // A negative value of this size does not fit in 32 bits, which catches both a narrowed type
    // and a lost sign.
    object.setPosition(-(qint64(1) << 40));
    object.setEditable(true);
}

ReminderPtr reminder(const QString &uuid, const QString &mode, double seconds)
{
    ReminderPtr reminder = Reminder::initWithDefault();
    setBaseFields(*reminder, uuid, seconds);
    reminder->setMode(mode);
    reminder->setRelativeReminder();
    reminder->setSent(true);
    reminder->setTime(at(seconds + 10));
    // The id joins the uuid and the repeat number that fullTask() gives its task, with an
    // underscore between them.
    reminder->setRepresentedTaskId(QStringLiteral("T-1_20260601"));
    return reminder;
}

// A task with every field away from its default, nested records included.
Task fullTask()
{
    Task task;
    setBaseFields(task, QStringLiteral("T-1"), 1780000000);
    task.setRepeatNo(QStringLiteral("20260601"));
    task.setTitle(QStringLiteral("Call the plumber"));
    task.setNotes(QStringLiteral("Line one\nline two"));
    task.setFromSubtask(QStringLiteral("S-1"));
    task.setSource(QStringLiteral("mac-client"));
    task.setPriority(3);
    task.setAllday(false);
    task.setNow(true);
    task.setStartAt(at(1780100000));
    task.setEndAt(at(1780200000));
    task.setHidden(at(1780300000));
    task.setSender(QStringLiteral("user-42"));
    task.setSenderEmail(QStringLiteral("ann@example.com"));
    task.setSentAt(at(1780400000));
    task.setSentOrigin(QStringLiteral("ORIGIN-1"));
    task.setProjectId(QStringLiteral("P-1"));
    // The title and the active flag are set after the project id because setProjectId takes both
    // from the database when it is called. In the other order it could replace the values chosen
    // here.
    task.setProjectTitle(QStringLiteral("Garden"));
    task.setIsProjectActive(true);
    task.setContextId(QStringLiteral("C-1"));
    task.setContextTitle(QStringLiteral("Phone"));
    task.setContextPosition(-12345);
    task.setGoalId(QStringLiteral("G-1"));
    task.setGoalTitle(QStringLiteral("Health"));
    task.setEstimatedTime(90);
    task.setSpentTime(45);
    task.setComparableGroupName(QStringLiteral("Today"));
    task.setComparableSubgroupName(QStringLiteral("Morning"));
    // The attribute comes after the project and the dates, since an edit can refile a task:
    // setProjectId, for one, turns an inbox task into a next one.
    task.setStoredAttribute(QVTaskAttributeWaiting);

    task.setReminders({reminder(QStringLiteral("R-1"), Reminder::ModePopup, 1780000100),
                       reminder(QStringLiteral("R-2"), Reminder::ModeEmail, 1780000200)});
    auto rule = std::make_shared<RepeaterV4>();
    setBaseFields(*rule, QStringLiteral("RULE-1"), 1780000300);
    rule->setMode(QVRepeatModeWeekly);
    rule->setEndsOn(at(1790000000));
    auto weekly = std::make_shared<QVRepeatWeeklyPolicy>();
    weekly->setCycle(2);
    weekly->setWeekdays({1, 3});
    // The policy is attached before the rule is handed to the task, so that whatever setRepeater
    // derives from the rule sees it complete.
    rule->setPolicy(weekly);
    task.setRepeater(rule);
    // The fixture creates no legacy rule itself but uses the one the task has after setRepeater,
    // so this line must stay below that call. Its own uuid and times reveal a copy that derives
    // the legacy rule from RULE-1 again instead of copying it.
    setBaseFields(*task.legacyRepeater(), QStringLiteral("RULE-2"), 1780000400);
    task.setTags({QStringLiteral("home"), QStringLiteral("phone")});

    auto assignment = std::make_shared<Assignment>();
    assignment->setAutocomplete(true);
    assignment->setItems({std::make_shared<AssignmentItem>(QStringLiteral("user-7"), QStringLiteral("bob@example.com"))});
    task.setAssignment(assignment);
    auto attachment = std::make_shared<TaskLocalAttachment>();
    attachment->setType(TaskLocalAttachment::Email);
    attachment->setPlatform(QStringLiteral("mac"));
    attachment->setTitle(QStringLiteral("Re: pipes"));
    attachment->setLinkURL(QStringLiteral("message://%3Cabc@example.com%3E"));
    task.setLocalAttachments({attachment});
    auto media = std::make_shared<Media>(QVMediaTypeEvernote);
    media->setUuid(QStringLiteral("N-1"));
    media->setTitle(QStringLiteral("Plumbing notes"));
    media->setURL(QUrl(QStringLiteral("https://example.com/shard/s1/nl/1/n-1")));
    task.setMedias({media});

    // The JSON columns and the latest reminder time as a stored row may hold them, apart from
    // what the setters above derived: a copy takes them as they are and rebuilds nothing.
    task.setRepeaterJson(QStringLiteral("stored rule"));
    // None of these texts is valid JSON, so a copy that wrote the columns again from the records
    // could not produce them. They have to be set after the records, whose setters fill some of
    // the same columns.
    task.setTagsJson(QStringLiteral("stored tags"));
    task.setRemindersJson(QStringLiteral("stored reminders"));
    task.setAssignmentJson(QStringLiteral("stored assignment"));
    task.setLocalAttachmentsJson(QStringLiteral("stored attachments"));
    // The latest reminder above is at 1780000210, that is 1780000200 plus the 10 seconds added in
    // reminder(). A copy that worked the latest time out again would get that value and not
    // 1780500000.
    task.setMaxReminderTime(at(1780500000));
    // The flag is set although the records are in memory, because the copy has to carry it over
    // like a plain field.
    task.setDetailDataUnloaded(true);
    // Without this call hasKVObserver would answer the same as on a new task, and the check
    // against the default in copyHoldsEveryField would fail.
    task.addSelfObservers();
    return task;
}

// The name is both the test row name and the key by which editingTheCopyLeavesTheOriginal finds an
// entry. The value is text for each type, but comparing it treats null and empty strings as equal;
// seldomTextsKeepNullEmptyAndValue looks at that difference.
struct Field
{
    const char *name;
    std::function<QString(const Task &)> value;
};

// Fields are joined by a bar and reminders by a semicolon, in list order, so a copy that reorders
// the reminders is noticed too.
QString remindersText(const Task &task)
{
    QStringList texts;
    for (const ReminderPtr &reminder : task.reminders()) {
        texts << QStringList{baseFields(*reminder), flag(reminder->sent()), reminder->mode(), reminder->view(),
                             exact(reminder->time()), reminder->representedTaskId()}
                     .join(QLatin1Char('|'));
    }
    return texts.join(QLatin1Char(';'));
}

QString repeaterText(const Task &task)
{
    const RepeaterV4Ptr rule = task.repeater();
    if (!rule)
        return QStringLiteral("none");
    // A missing policy gets its own words, so a copy that drops it differs from one whose policy
    // has an empty description.
    return QStringList{baseFields(*rule), QString::number(rule->mode()), exact(rule->endsOn()),
                       rule->policy() ? rule->policy()->description() : QStringLiteral("no policy")}
        .join(QLatin1Char('|'));
}

QString legacyRepeaterText(const Task &task)
{
    const LegacyRepeaterPtr rule = task.legacyRepeater();
    if (!rule)
        return QStringLiteral("none");
    return QStringList{baseFields(*rule), rule->description(), exact(rule->endsOn())}.join(QLatin1Char('|'));
}

QString assignmentText(const Task &task)
{
    return task.assignment() ? task.assignment()->description() : QStringLiteral("none");
}

// Attachments are compared through description(), so only what that text contains takes part in
// the comparison.
QString attachmentsText(const Task &task)
{
    QStringList texts;
    for (const TaskLocalAttachmentPtr &attachment : task.localAttachments())
        texts << attachment->description();
    return texts.join(QLatin1Char(';'));
}

// Media records are compared by their dictionary form, so the comparison reaches as far as what
// toDictionary writes.
QString mediasText(const Task &task)
{
    QStringList texts;
    for (const MediaPtr &media : task.medias())
        texts << jsonText(media->toDictionary());
    return texts.join(QLatin1Char(';'));
}

// The list is built on the first call and then kept. Test rows and snapshots refer to its entries
// by position, so the order must not change during a run.
const QList<Field> &fields()
{
    static const QList<Field> list = {
        {"base fields", [](const Task &t) { return baseFields(t); }},
        {"repeatNo", [](const Task &t) { return t.repeatNo(); }},
        {"title", [](const Task &t) { return t.title(); }},
        {"notes", [](const Task &t) { return t.notes(); }},
        {"fromSubtask", [](const Task &t) { return t.fromSubtask(); }},
        {"source", [](const Task &t) { return t.source(); }},
        {"priority", [](const Task &t) { return QString::number(t.priority()); }},
        {"allday", [](const Task &t) { return flag(t.allday()); }},
        {"now", [](const Task &t) { return flag(t.now()); }},
        {"attribute", [](const Task &t) { return QString::number(t.attribute()); }},
        {"startAt", [](const Task &t) { return exact(t.startAt()); }},
        {"endAt", [](const Task &t) { return exact(t.endAt()); }},
        {"hidden", [](const Task &t) { return exact(t.hidden()); }},
        {"sender", [](const Task &t) { return t.sender(); }},
        {"senderEmail", [](const Task &t) { return t.senderEmail(); }},
        {"sentAt", [](const Task &t) { return exact(t.sentAt()); }},
        {"sentOrigin", [](const Task &t) { return t.sentOrigin(); }},
        {"projectId", [](const Task &t) { return t.projectId(); }},
        {"projectTitle", [](const Task &t) { return t.projectTitle(); }},
        {"isProjectActive", [](const Task &t) { return flag(t.isProjectActive()); }},
        {"contextId", [](const Task &t) { return t.contextId(); }},
        {"contextTitle", [](const Task &t) { return t.contextTitle(); }},
        {"contextPosition", [](const Task &t) { return QString::number(t.contextPosition()); }},
        {"goalId", [](const Task &t) { return t.goalId(); }},
        {"goalTitle", [](const Task &t) { return t.goalTitle(); }},
        {"estimatedTime", [](const Task &t) { return QString::number(t.estimatedTime()); }},
        {"spentTime", [](const Task &t) { return QString::number(t.spentTime()); }},
        {"comparableGroupName", [](const Task &t) { return t.comparableGroupName(); }},
        {"comparableSubgroupName", [](const Task &t) { return t.comparableSubgroupName(); }},
        {"reminders", remindersText},
        {"remindersJson", [](const Task &t) { return t.remindersJson(); }},
        {"maxReminderTime", [](const Task &t) { return exact(t.maxReminderTime()); }},
        {"repeater", repeaterText},
        {"legacyRepeater", legacyRepeaterText},
        {"repeaterJson", [](const Task &t) { return t.repeaterJson(); }},
        {"tags", [](const Task &t) { return t.tags().join(QLatin1Char(';')); }},
        {"tagsJson", [](const Task &t) { return t.tagsJson(); }},
        {"assignment", assignmentText},
        {"assignmentJson", [](const Task &t) { return t.assignmentJson(); }},
        {"localAttachments", attachmentsText},
        {"localAttachmentsJson", [](const Task &t) { return t.localAttachmentsJson(); }},
        {"medias", mediasText},
        {"detailDataUnloaded", [](const Task &t) { return flag(t.detailDataUnloaded()); }},
        {"hasKVObserver", [](const Task &t) { return flag(t.hasKVObserver()); }},
    };
    return list;
}

// The values stand in the order of fields(), so the same index in two snapshots means the same
// field.
QStringList snapshot(const Task &task)
{
    QStringList values;
    for (const Field &field : fields())
        values << field.value(task);
    return values;
}

} // namespace

class TestTaskCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }

    void copyHoldsEveryField_data()
    {
        QTest::addColumn<int>("field");
        // The row carries just the index, and the test fetches the entry from fields() again. The
        // reader functions therefore need not pass through Qt's metatype system.
        for (int i = 0; i < fields().size(); ++i)
            QTest::newRow(fields().at(i).name) << i;
    }

    void copyHoldsEveryField()
    {
        QFETCH(int, field);
        const Field &checked = fields().at(field);
        const Task original = fullTask();
        // The fixture really sets the field, so an equal copy cannot come from a default.
        QVERIFY(checked.value(original) != checked.value(Task()));
        const TaskPtr copy = original.copy();
        QCOMPARE(checked.value(*copy), checked.value(original));
    }

    // The copy is equal in value, but its records must live at other addresses. The check goes one
    // level deeper for the assignment items and the repeat policy, because copying only the outer
    // record would leave those shared.
    void copySharesNoRecord()
    {
        const Task original = fullTask();
        const TaskPtr copy = original.copy();
        QVERIFY(copy->isEqual(&original));
        QVERIFY(copy->assignment() != original.assignment());
        QVERIFY(copy->assignment()->items().at(0) != original.assignment()->items().at(0));
        QVERIFY(copy->repeater() != original.repeater());
        QVERIFY(copy->repeater()->policy() != original.repeater()->policy());
        QVERIFY(copy->legacyRepeater() != original.legacyRepeater());
        QVERIFY(copy->reminders().at(1) != original.reminders().at(1));
        QVERIFY(copy->localAttachments().at(0) != original.localAttachments().at(0));
        QVERIFY(copy->medias().at(0) != original.medias().at(0));
    }

    void editingTheCopyLeavesTheOriginal()
    {
        const Task original = fullTask();
        // The texts are taken before the edits, as they hold values and not pointers. A record
        // shared with the copy would change under the original and make the later snapshot differ.
        const QStringList before = snapshot(original);
        const TaskPtr copy = original.copy();

        copy->reminders().at(0)->setTime(at(1800000000));
        copy->reminders().at(1)->setMode(Reminder::ModePopup);
        copy->repeater()->setEndsOn(QVDate());
        // The cast is not checked at run time. It relies on copy() keeping the weekly type that
        // fullTask() put into the rule.
        std::static_pointer_cast<QVRepeatWeeklyPolicy>(copy->repeater()->policy())->setWeekdays({5, 0});
        copy->repeater()->policy()->setCycle(9);
        copy->legacyRepeater()->setDay(QStringLiteral("6"));
        copy->assignment()->setAutocomplete(false);
        copy->assignment()->items().at(0)->setEmail(QStringLiteral("eve@example.com"));
        copy->localAttachments().at(0)->setTitle(QStringLiteral("Other"));
        copy->medias().at(0)->setTitle(QStringLiteral("Other notes"));
        copy->setTags({QStringLiteral("work")});
        copy->setStartAt(at(1781000000));

        QCOMPARE(snapshot(original), before);
        // If the edits had no effect, the check above would pass for the wrong reason. This one,
        // and the loop below for each nested record, prove that they reached the copy.
        QVERIFY(snapshot(*copy) != before);
        const QStringList edited = snapshot(*copy);
        for (const char *name : {"reminders", "repeater", "legacyRepeater", "assignment", "localAttachments", "medias"}) {
            const auto row = std::find_if(fields().begin(), fields().end(),
                                          [name](const Field &field) { return qstrcmp(field.name, name) == 0; });
            // The distance from the start of fields() is also the position in both snapshots. The
            // names in the loop must match entries of the list, or the index would be past the
            // end.
            const qsizetype index = row - fields().begin();
            QVERIFY2(edited.at(index) != before.at(index), name);
        }
    }

    void seldomTextsKeepNullEmptyAndValue_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("setBefore");
        // Each text gets five rows: null, empty and a value on a fresh field, then null and empty
        // after an earlier value. The last two show that clearing a text really removes the old
        // one.
        for (int i = 0; i < QuorvaTest::seldomTaskTexts().size(); ++i) {
            const char *name = QuorvaTest::seldomTaskTexts().at(i).name;
            QTest::addRow("%s null", name) << i << QString() << false;
            QTest::addRow("%s empty", name) << i << QStringLiteral("") << false;
            QTest::addRow("%s set", name) << i << QStringLiteral("value ✓") << false;
            QTest::addRow("%s set, then null", name) << i << QString() << true;
            QTest::addRow("%s set, then empty", name) << i << QStringLiteral("") << true;
        }
    }

    // Alone on a task or beside every other field: the task itself, its copy(), a task made from
    // it and a task with every field assigned from it all answer the value, null-ness included.
    void seldomTextsKeepNullEmptyAndValue()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(bool, setBefore);
        const QuorvaTest::SeldomTaskText &text = QuorvaTest::seldomTaskTexts().at(field);
        // A task with nothing else set and a full one are both tried, so the result cannot depend
        // on the other fields being there.
        for (const bool alone : {true, false}) {
            Task task = alone ? Task() : fullTask();
            if (setBefore)
                (task.*text.set)(QStringLiteral("earlier"));
            (task.*text.set)(value);
            Task made(task);
            // The target starts out full, so an assignment that skips a null or empty text would
            // leave other content standing.
            Task assigned = fullTask();
            assigned = task;
            // The getters are called through member pointers. A shared pointer has no operator for
            // that, so the raw pointer of the copy is used; the temporary copy lives until its
            // getter has returned.
            const QList<std::pair<const char *, QString>> answers = {
                {"task", (task.*text.get)()},
                {"copy()", (task.copy().get()->*text.get)()},
                {"made", (made.*text.get)()},
                {"assigned", (assigned.*text.get)()},
            };
            for (const auto &[way, answer] : answers) {
                const QByteArray where = QByteArray(way) + (alone ? " alone" : " beside every field");
                QVERIFY2(answer == value, where.constData());
                // The comparison above accepts null for empty, so only this line tells the two
                // apart.
                QVERIFY2(answer.isNull() == value.isNull(), where.constData());
            }
            // Setting the copy leaves the original alone.
            (made.*text.set)(QStringLiteral("other"));
            QCOMPARE((task.*text.get)(), value);
        }
    }

    // A task whose rule and reminders are still only in their JSON columns copies as it is, and
    // its copy loads them as the original would.
    void unloadedDetailCopiesAndLoads()
    {
        // This task exists to produce the JSON columns through the normal setters. The next one
        // receives only those texts and the start, much like a row read from storage.
        Task stored;
        stored.setUuid(QStringLiteral("T-2"));
        stored.setStartAt(at(1780100000));
        stored.setRepeater(RepeaterV4::fromJsonString(QStringLiteral(R"({"mode": "daily", "daily": {"cycle": 3}})")));
        stored.setReminders({reminder(QStringLiteral("R-3"), Reminder::ModePopup, 1780000500)});
        Task unloaded;
        unloaded.setUuid(stored.uuid());
        unloaded.setStoredStartAt(stored.startAt());
        unloaded.setRepeaterJson(stored.repeaterJson());
        unloaded.setRemindersJson(stored.remindersJson());
        unloaded.setDetailDataUnloaded(true);

        // The copy is taken before either task loads its details. After loadDetail() the records
        // would exist already, and the test would no longer show that the columns are enough.
        const TaskPtr copy = unloaded.copy();
        copy->loadDetail();
        unloaded.loadDetail();
        QCOMPARE(snapshot(*copy), snapshot(unloaded));
        // Two tasks that both failed to load would also have equal snapshots, so the rule and the
        // reminder are checked to be there.
        QVERIFY(copy->hasRepeater());
        QCOMPARE(copy->reminders().size(), 1);
    }
};

QUORVA_TEST_MAIN(TestTaskCopy)
#include "tst_TaskCopy.moc"
