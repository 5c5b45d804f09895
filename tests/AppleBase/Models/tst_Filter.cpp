/*
 * Checks Filter and the FilterCondition inside it: how both are read from and written to JSON, how
 * a filter decides whether a task matches, and which sort keys its order text yields. The matching
 * rows give a condition as JSON and a task; the test builds a filter from the condition, asks it
 * about the task, and repeats the question with a condition that has been through its dictionary
 * form. Dates are read in Berlin time and "now" is fixed before each test, since tokens such as
 * "this_week" depend on both. The zone must be set before any date is built, which initTestCase
 * sees to by running first.
 */
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Filter.h"
#include "FilterCondition.h"
#include "Project.h"
#include "QVLog.h"
#include "QVTypeChecked.h"
#include "Task.h"

#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

// Both types are used as table columns, which QtTest keeps in QVariant. The pointer is spelled out
// in full here, in the column and in QFETCH, so that all three name the same type.
Q_DECLARE_METATYPE(std::shared_ptr<Task>)
Q_DECLARE_METATYPE(QVDate)

namespace {

// Takes local wall-clock time, so the result depends on the zone set in initTestCase. Do not use
// it for a global constant, which would be computed before that.
QVDate at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

json parse(const char *text)
{
    return json::parse(text);
}

// A condition is always attached, even for an empty dictionary. That differs from a filter on
// which no condition was ever set, a case onlyTasksMatch covers separately.
FilterPtr filterWithCondition(const json &condition)
{
    auto filter = std::make_shared<Filter>();
    filter->setUuid(QStringLiteral("F-1"));
    filter->setCondition(FilterCondition::fromDictionary(condition));
    return filter;
}

// A live task with a uuid and nothing more: no dates, project, context, sender, assignees or tags.
// Rows use it to show how a test treats a missing value.
TaskPtr plainTask()
{
    auto task = std::make_shared<Task>();
    task->setUuid(QStringLiteral("T-1"));
    return task;
}

// Applies the row's own change to a fresh plain task, so each row shows just the fields that
// matter to it and cannot affect the task of another row.
TaskPtr taskWith(const std::function<void(Task &)> &edit)
{
    TaskPtr task = plainTask();
    edit(*task);
    return task;
}

// The user id is the e-mail with "u-" in front, so the two never coincide. A match in the assignee
// rows must therefore come from the e-mail.
AssignmentPtr assignedTo(const QStringList &emails)
{
    auto assignment = std::make_shared<Assignment>();
    QList<AssignmentItemPtr> items;
    for (const QString &email : emails)
        items << std::make_shared<AssignmentItem>(QStringLiteral("u-") + email, email);
    assignment->setItems(items);
    return assignment;
}

} // namespace

class TestFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The zone comes first because everything that calls at() relies on it, including the
        // _data slots, which run after this one.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QuorvaTest::restartLog();
    }

    // Wednesday 26 March 2025, 10:30 in Berlin; the clocks move on Sunday the 30th.
    void init() { QVDate::setFixedNow(at(2025, 3, 26, 10, 30)); }
    // Undoes init after each row, whether it passed or failed. The _data slots run outside this
    // pair, so their rows use full dates and should not ask for the current time.
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    // ---- Dictionary forms ----

    void wireFormRoundTrip()
    {
        // Sets every key the condition knows, with mixed content on purpose: null entries in three
        // lists, priorities as a number and as a text, and one people entry for each action. All
        // of it must come back unchanged.
        const json wire = parse(R"({
            "uuid": "F-1", "usn": 12, "created": 1700000000000, "updated": 1700000100000,
            "type": "user", "name": "Work 'soon' 工作", "group_by": "context",
            "order_by": [["priority", "desc"]],
            "start_at": "this_week", "end_at": "-7:-1", "status": "uncompleted",
            "tags": ["home", null], "projects": ["P-1", null], "contexts": [null, "C-1"],
            "priority": [1, "3"],
            "senders": {"action": "nin", "email": ["a@x.com", "b@x.com"]},
            "assign_to": {"action": "in", "email": ["c@x.com"]}
        })");
        const FilterPtr filter = Filter::fromDictionary(wire);
        QVERIFY(filter);
        QCOMPARE(filter->title(), QStringLiteral("Work 'soon' 工作"));
        // The nested list [["priority", "desc"]] is held as one text joined by a comma and is
        // split up again for writing.
        QCOMPARE(filter->orderBy(), QStringLiteral("priority,desc"));
        QCOMPARE(filter->groupBy(), QStringLiteral("context"));
        const FilterConditionPtr condition = filter->condition();
        QVERIFY(condition);
        QCOMPARE(condition->senders(), QStringList({"a@x.com", "b@x.com"}));
        // "nin" means that the listed people are excluded, so the include flag is false. For
        // assign_to the action is "in" and the flag true.
        QVERIFY(!condition->includeSenders());
        QVERIFY(condition->includeAssignees());
        // A null entry is kept as a blank text and not dropped, so the list still has two entries
        // and can be written back with its null in the same place.
        QCOMPARE(condition->contexts()->first(), QString());

        json expected = wire;
        QCOMPARE(filter->toDictionary(), expected);
        // The description is the JSON text of the wire form.
        QCOMPARE(json::parse(filter->description().toStdString()), expected);
        // Read back again, the same filter.
        QCOMPARE(Filter::fromDictionary(filter->toDictionary())->toDictionary(), expected);
    }

    void missingOrEmptyDictionaryMakesNoFilter()
    {
        QVERIFY(!Filter::fromDictionary(json::object()));
        QVERIFY(!Filter::fromDictionary(json()));
        // Not empty, but not a dictionary either, so there is no filter to build.
        QVERIFY(!Filter::fromDictionary(json::array({1})));
    }

    void blankOrderIsLeftOutAndLogged()
    {
        // Has to be created before the dictionary is written: newText gives what was logged since
        // the mark.
        QuorvaTest::LogMark mark;
        Filter filter;
        filter.setUuid(QStringLiteral("F-2"));
        const json dict = filter.toDictionary();
        // A blank order removes the key instead of writing null, which is how a missing name is
        // written two lines down.
        QVERIFY(!dict.contains("order_by"));
        // The type is "user" although nothing was set on the filter, so it comes from the default.
        QCOMPARE(dict["type"], json("user"));
        QVERIFY(dict["name"].is_null());
        QVERIFY(!dict.contains("pos"));
        QVERIFY(!dict.contains("status"));   // no condition, no condition keys
        QVERIFY(mark.newText().contains(QStringLiteral("Filter Box's orderby can not be empty")));
    }

    void orderByReading_data()
    {
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one list") << R"([["end_at", "asc"]])" << "end_at,asc";
        // Only the first inner list is used; any further sort key in the wire form is ignored.
        QTest::newRow("first of two") << R"([["priority", "desc"], ["x", "asc"]])" << "priority,desc";
        QTest::newRow("empty list") << "[]" << "<unset>";
        QTest::newRow("first not a list") << R"(["priority,desc"])" << "<unset>";
        // Both parts must be texts. A number in the pair discards the whole order rather than
        // leaving "priority" without a direction.
        QTest::newRow("first holds a number") << R"([["priority", 1]])" << "<unset>";
        QTest::newRow("not a list") << R"("priority,desc")" << "<unset>";
    }

    void orderByReading()
    {
        QFETCH(QString, orderBy);
        QFETCH(QString, expected);
        json dict = parse(R"({"uuid": "F-3"})");
        dict["order_by"] = json::parse(orderBy.toStdString());
        const FilterPtr filter = Filter::fromDictionary(dict);
        QVERIFY(filter);
        // The marker "<unset>" stands for a null order, so a rejected value that came back as an
        // empty text would fail here instead of passing as the same thing.
        QCOMPARE(filter->orderBy().isNull() ? QStringLiteral("<unset>") : filter->orderBy(), expected);
    }

    // How the condition's dictionary form keeps lists apart: which empty lists survive, which
    // entries become null, and what a value of the wrong type reads as.
    void conditionDictionaryForm_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");

        // The condition writes all nine keys even when nothing is set. Most later rows repeat this
        // shape with one or two keys filled in.
        const char *allNull = R"({"start_at": null, "end_at": null, "status": null, "tags": null, "projects": null,
            "contexts": null, "priority": null, "senders": null, "assign_to": null})";
        QTest::newRow("nothing set") << "{}" << allNull;
        // Each value has a type its key does not accept, such as a single text where a list is
        // expected. None is converted: a tag list is not made from "home", nor a priority list
        // from "3".
        QTest::newRow("values of the wrong type read as unset")
            << R"({"start_at": 1, "status": ["x"], "tags": "home", "projects": {}, "priority": "3",
                   "senders": ["a@x.com"], "assign_to": "in"})"
            << allNull;
        // Tags differ from the other lists. An empty tag list is kept as [], while empty projects,
        // contexts and priorities are written as null, the same as never set.
        QTest::newRow("empty tags stay an empty list; empty projects and contexts vanish")
            << R"({"tags": [], "projects": [], "contexts": [], "priority": []})"
            << R"({"start_at": null, "end_at": null, "status": null, "tags": [], "projects": null,
                   "contexts": null, "priority": null, "senders": null, "assign_to": null})";
        // In these lists the text "<null>" is a marker and is written as a JSON null. An empty
        // text is something else and stays "", as the contexts show.
        QTest::newRow("<null> entries of tags, projects and contexts are written as null")
            << R"({"tags": ["<null>", "a"], "projects": ["<null>"], "contexts": ["", "<null>"]})"
            << R"({"start_at": null, "end_at": null, "status": null, "tags": [null, "a"], "projects": [null],
                   "contexts": ["", null], "priority": null, "senders": null, "assign_to": null})";
        // The entries keep the type and value they came with: 2.5 is not rounded and "1" does not
        // become a number. Conversion waits until a task is compared.
        QTest::newRow("priorities unchanged, numbers and texts")
            << R"({"priority": [3, "1", 2.5]})"
            << R"({"start_at": null, "end_at": null, "status": null, "tags": null, "projects": null,
                   "contexts": null, "priority": [3, "1", 2.5], "senders": null, "assign_to": null})";
        // Without addresses the action has no effect, so the whole entry is dropped, whether the
        // e-mail list is missing or empty.
        QTest::newRow("people without e-mails are written as null")
            << R"({"senders": {"action": "in"}, "assign_to": {"action": "nin", "email": []}})" << allNull;
        // The action is compared with its case: "IN" is not "in", so it excludes and is written
        // back as "nin". The text "<null>" in an e-mail list stays a text here, unlike in tags,
        // projects and contexts.
        QTest::newRow("any action other than in excludes")
            << R"({"senders": {"action": "IN", "email": ["<null>"]}})"
            << R"({"start_at": null, "end_at": null, "status": null, "tags": null, "projects": null,
                   "contexts": null, "priority": null, "senders": {"action": "nin", "email": ["<null>"]},
                   "assign_to": null})";
    }

    void conditionDictionaryForm()
    {
        QFETCH(QString, input);
        QFETCH(QString, written);
        const FilterConditionPtr condition = FilterCondition::fromDictionary(json::parse(input.toStdString()));
        QVERIFY(condition);
        const json dict = condition->toDictionary();
        QCOMPARE(dict, json::parse(written.toStdString()));
        // Once written, the form must be stable: reading it and writing it again changes nothing
        // further.
        QCOMPARE(FilterCondition::fromDictionary(dict)->toDictionary(), dict);
    }

    void emptyListsReadBack()
    {
        FilterCondition condition;
        condition.setTags(QStringList());
        condition.setProjects(QStringList());
        const FilterConditionPtr back = FilterCondition::fromDictionary(condition.toDictionary());
        // The optional separates a list that is set but empty from one that was never set. Tags
        // keep that difference through the dictionary; the empty project list does not and reads
        // back as unset.
        QVERIFY(back->tags().has_value());
        QVERIFY(back->tags()->isEmpty());
        QVERIFY(!back->projects().has_value());
    }

    void legacyColumns()
    {
        // Lists arrive here as comma-separated text, apart from the tags, and a null text means
        // the list is unset. Many parameters share a type, so the order is easy to confuse; the
        // two flags at the end are senders first, then assignees.
        const FilterConditionPtr condition = FilterCondition::initWithStatus(
            "completed", "a@x.com,b@x.com", QString(), "today", "0:3", "1,3", "C-1,<null>", QString(),
            QStringList({"home"}), true, false);
        QCOMPARE(condition->status(), QStringLiteral("completed"));
        QCOMPARE(condition->senders(), QStringList({"a@x.com", "b@x.com"}));
        QVERIFY(!condition->assignees().has_value());
        QCOMPARE(condition->startAt(), QStringLiteral("today"));
        QCOMPARE(condition->endAt(), QStringLiteral("0:3"));
        // "1,3" is split but not converted, so the priorities are the texts "1" and "3" and not
        // numbers.
        QCOMPARE(condition->priorities(), QVariantList({"1", "3"}));
        // In memory the marker stays as the text "<null>". It turns into a JSON null only when the
        // dictionary is written.
        QCOMPARE(condition->contexts(), QStringList({"C-1", "<null>"}));
        QVERIFY(!condition->projects().has_value());
        QCOMPARE(condition->tags(), QStringList({"home"}));
        QVERIFY(condition->includeSenders());
        QVERIFY(!condition->includeAssignees());
        const QString text = condition->description();
        // The description is labelled text and not JSON, so only the presence of each label is
        // checked. QVERIFY2 prints the label that is missing.
        for (const char *name : {"status", "senders", "assignTo", "startAt", "endAt", "priority", "contexts",
                                 "projects", "tags", "includeAssignees", "includeSenders"})
            QVERIFY2(text.contains(QLatin1String(name) + QLatin1Char(':')), name);
    }

    void priorityValues_data()
    {
        QTest::addColumn<QVariant>("entry");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QVariant(qint64(3)) << qint64(3);
        // The fraction is cut off toward zero, so -2.7 gives -2; rounding or taking the floor
        // would give -3.
        QTest::newRow("fraction toward zero") << QVariant(-2.7) << qint64(-2);
        QTest::newRow("numeric text") << QVariant(QStringLiteral(" 2 ")) << qint64(2);
        // Text that holds no number counts as priority 0, the same as an entry without a value.
        QTest::newRow("text without number") << QVariant(QStringLiteral("high")) << qint64(0);
        QTest::newRow("none") << QVariant() << qint64(0);
        // 1e300 is far beyond 64 bits, and converting it with a plain cast would be undefined
        // behaviour in C++. The result has to stop at the largest qint64.
        QTest::newRow("huge double saturates") << QVariant(1e300) << std::numeric_limits<qint64>::max();
    }

    void priorityValues()
    {
        QFETCH(QVariant, entry);
        QFETCH(qint64, value);
        QCOMPARE(FilterCondition::priorityValue(entry), value);
    }

    // ---- Matching in memory ----

    void dateTokens_data()
    {
        QTest::addColumn<QVDate>("date");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("matches");
        // Today runs from 26 March 00:00 up to, but not including, 27 March 00:00. These three
        // rows stand on either side of both edges.
        QTest::newRow("today 23:59") << at(2025, 3, 26, 23, 59) << "today" << true;
        QTest::newRow("tomorrow 00:00 is not today") << at(2025, 3, 27) << "today" << false;
        QTest::newRow("today 00:00") << at(2025, 3, 26) << "today" << true;
        QTest::newRow("no date") << QVDate() << "today" << false;
        // Two numbers count days from today, and both ends are included, so 0:0 covers exactly
        // today.
        QTest::newRow("0:0 as today") << at(2025, 3, 26, 12) << "0:0" << true;
        // With today the 26th, -7:-1 runs from 26 - 7 = 19 March to 26 - 1 = 25 March. The three
        // rows test its last day, the first moment after it, and its first moment.
        QTest::newRow("-7:-1 yesterday") << at(2025, 3, 25, 12) << "-7:-1" << true;
        QTest::newRow("-7:-1 not today") << at(2025, 3, 26, 0) << "-7:-1" << false;
        QTest::newRow("-7:-1 seven days ago") << at(2025, 3, 19, 0) << "-7:-1" << true;
        // This week is Monday 24 to Sunday 30 March. The clocks go forward that Sunday, so the
        // week is one hour short of 168.
        QTest::newRow("this_week Monday") << at(2025, 3, 24) << "this_week" << true;
        QTest::newRow("this_week last minute of Sunday") << at(2025, 3, 30, 23, 59) << "this_week" << true;
        // Next Monday 00:30 lies before "Monday + 168 hours", but not in this week.
        QTest::newRow("this_week ends at next Monday's midnight") << at(2025, 3, 31, 0, 30) << "this_week" << false;
        QTest::newRow("next_week Monday 00:30") << at(2025, 3, 31, 0, 30) << "next_week" << true;
        // Workdays are Monday to Friday: 24 to 28 March this week, 31 March to 4 April next week.
        // The Saturday is part of this_week but not of this_workday.
        QTest::newRow("this_workday Friday") << at(2025, 3, 28, 18) << "this_workday" << true;
        QTest::newRow("this_workday Saturday") << at(2025, 3, 29, 9) << "this_workday" << false;
        QTest::newRow("next_workday Friday") << at(2025, 4, 4, 9) << "next_workday" << true;
        // 31 March belongs to this month and, as a Monday, to next week as well. The tokens are
        // judged independently of each other.
        QTest::newRow("this_month last day") << at(2025, 3, 31, 23) << "this_month" << true;
        QTest::newRow("next_month first day") << at(2025, 4, 1) << "next_month" << true;
        // A token that is not understood matches no date at all, instead of letting every date
        // through.
        QTest::newRow("unknown token") << at(2025, 3, 26, 12) << "whenever" << false;
    }

    void dateTokens()
    {
        QFETCH(QVDate, date);
        QFETCH(QString, token);
        QFETCH(bool, matches);
        QCOMPARE(Filter::isDate(date, token), matches);
    }

    void weeksStartOnMondayInMemory()
    {
        // On a Sunday, this week runs from the Monday six days earlier; next week starts tomorrow.
        QVDate::setFixedNow(at(2025, 3, 30, 15));
        // Sunday 30 March closes the week that began on the 24th. If weeks began on Sunday, the
        // 24th would fall outside this week, and the 31st would belong to it rather than to the
        // next.
        QVERIFY(Filter::isDate(at(2025, 3, 24), QStringLiteral("this_week")));
        QVERIFY(!Filter::isDate(at(2025, 3, 23, 12), QStringLiteral("this_week")));
        QVERIFY(Filter::isDate(at(2025, 3, 31), QStringLiteral("next_week")));
    }

    void matching_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<std::shared_ptr<Task>>("task");
        QTest::addColumn<bool>("matches");

        const TaskPtr plain = plainTask();
        // This one task is shared by many rows below, so nothing may change it while the table is
        // built or run.
        QTest::newRow("empty condition, live task") << "{}" << plain << true;
        // Completed tasks pass when the condition does not mention status. The end states in the
        // rows below are different: deleted, archived, trashed and hidden tasks are refused even
        // by an empty condition.
        QTest::newRow("empty condition, completed task")
            << "{}" << taskWith([](Task &t) { t.setCompleted(at(2025, 3, 1)); }) << true;
        QTest::newRow("deleted") << "{}" << taskWith([](Task &t) { t.setDeleted(at(2025, 3, 1)); }) << false;
        QTest::newRow("archived") << "{}" << taskWith([](Task &t) { t.setArchived(at(2025, 3, 1)); }) << false;
        QTest::newRow("trashed") << "{}" << taskWith([](Task &t) { t.setTrashed(at(2025, 3, 1)); }) << false;
        QTest::newRow("hidden") << "{}" << taskWith([](Task &t) { t.setHidden(at(2025, 3, 1)); }) << false;

        const TaskPtr completed = taskWith([](Task &t) { t.setCompleted(at(2025, 3, 1)); });
        QTest::newRow("completed wanted") << R"({"status": "completed"})" << completed << true;
        QTest::newRow("completed wanted, open task") << R"({"status": "completed"})" << plain << false;
        QTest::newRow("uncompleted") << R"({"status": "uncompleted"})" << completed << false;
        // Any status text other than "completed" and the "<null>" marker asks for open tasks, so
        // "open" works the same as "uncompleted".
        QTest::newRow("other status text means uncompleted") << R"({"status": "open"})" << plain << true;
        QTest::newRow("<null> status tests nothing") << R"({"status": "<null>"})" << completed << true;

        const TaskPtr startsToday = taskWith([](Task &t) { t.setStartAt(at(2025, 3, 26, 23, 59)); });
        QTest::newRow("start today") << R"({"start_at": "today"})" << startsToday << true;
        // A task without the date fails the test; a missing date is not read as "any day".
        QTest::newRow("no start never passes") << R"({"start_at": "today"})" << plain << false;
        QTest::newRow("due tomorrow")
            << R"({"end_at": "tomorrow"})" << taskWith([](Task &t) { t.setEndAt(at(2025, 3, 27, 8)); }) << true;
        // The task starts today but has no due date, so a due token must refuse it. Falling back
        // to the start would wrongly give a match.
        QTest::newRow("due token checks the due date, not the start")
            << R"({"end_at": "today"})" << startsToday << false;

        const TaskPtr high = taskWith([](Task &t) { t.setPriority(3); });
        QTest::newRow("priority 3") << R"({"priority": [3]})" << high << true;
        // Priorities are compared as numbers, so the text "3" matches a task of priority 3.
        QTest::newRow("priorities 1 and 3 as texts") << R"({"priority": ["1", "3"]})" << high << true;
        QTest::newRow("priority 1 only") << R"({"priority": [1]})" << high << false;

        const TaskPtr inContext = taskWith([](Task &t) { t.setContextId(QStringLiteral("C-1")); });
        const TaskPtr otherContext = taskWith([](Task &t) { t.setContextId(QStringLiteral("C-2")); });
        // The "<null>" entry lets in tasks without a context, next to those in C-1. A task in C-2
        // matches neither entry, and without the marker a task with no context is refused.
        const char *contexts = R"({"contexts": ["<null>", "C-1"]})";
        QTest::newRow("contexts: named one") << contexts << inContext << true;
        QTest::newRow("contexts: none") << contexts << plain << true;
        QTest::newRow("contexts: another") << contexts << otherContext << false;
        QTest::newRow("contexts: only named") << R"({"contexts": ["C-1"]})" << plain << false;

        const TaskPtr inProject = taskWith([](Task &t) { t.setProjectId(QStringLiteral("P-1")); });
        // A null entry asks for tasks without a project, so a task that has one does not match.
        QTest::newRow("projects: blank entry, task in a project") << R"({"projects": [null]})" << inProject << false;
        QTest::newRow("projects: named") << R"({"projects": ["P-1"]})" << inProject << true;

        const TaskPtr fromA = taskWith([](Task &t) { t.setSenderEmail(QStringLiteral("a@x.com")); });
        const TaskPtr fromC = taskWith([](Task &t) { t.setSenderEmail(QStringLiteral("c@x.com")); });
        // The same two addresses with opposite actions. For each task below the two answers must
        // be opposite, also for the task without a sender, which "in" refuses and "nin" accepts.
        const char *inSenders = R"({"senders": {"action": "in", "email": ["a@x.com", "b@x.com"]}})";
        const char *ninSenders = R"({"senders": {"action": "nin", "email": ["a@x.com", "b@x.com"]}})";
        QTest::newRow("senders in: listed") << inSenders << fromA << true;
        QTest::newRow("senders in: not listed") << inSenders << fromC << false;
        QTest::newRow("senders in: no sender") << inSenders << plain << false;
        QTest::newRow("senders nin: listed") << ninSenders << fromA << false;
        QTest::newRow("senders nin: not listed") << ninSenders << fromC << true;
        QTest::newRow("senders nin: no sender") << ninSenders << plain << true;
        // A blank entry, written as "<null>" or as an empty text, stands for having no sender. It
        // reverses the two results above: "in" now accepts the plain task and "nin" refuses it.
        QTest::newRow("senders in: blank entry, no sender")
            << R"({"senders": {"action": "in", "email": ["<null>"]}})" << plain << true;
        QTest::newRow("senders nin: blank entry, no sender")
            << R"({"senders": {"action": "nin", "email": [""]}})" << plain << false;

        // The task has two assignees and the rows list one of them. One shared address is enough,
        // both to match with "in" and to be shut out by "nin".
        const TaskPtr assigned = taskWith([](Task &t) { t.setAssignment(assignedTo({"c@x.com", "d@x.com"})); });
        QTest::newRow("assignees in") << R"({"assign_to": {"action": "in", "email": ["d@x.com"]}})" << assigned << true;
        QTest::newRow("assignees nin") << R"({"assign_to": {"action": "nin", "email": ["d@x.com"]}})" << assigned
                                       << false;
        // Nobody is assigned, so nobody on the list can be found, and an excluding test lets the
        // task pass.
        QTest::newRow("assignees nin keeps unassigned")
            << R"({"assign_to": {"action": "nin", "email": ["d@x.com"]}})" << plain << true;

        const TaskPtr tagged = taskWith([](Task &t) { t.setTags({"home", "desk"}); });
        // One common tag is enough: the task has "desk" but not "x" and still matches.
        QTest::newRow("tags: one of them") << R"({"tags": ["desk", "x"]})" << tagged << true;
        QTest::newRow("tags: none of them") << R"({"tags": ["x"]})" << tagged << false;
        QTest::newRow("tags: <null> matches untagged") << R"({"tags": ["<null>"]})" << plain << true;
        QTest::newRow("tags: <null> written as null still matches untagged")
            << R"({"tags": [null]})" << plain << true;
        // An empty tag list survives storage but does not restrict anything. It is not a request
        // for untagged tasks; that is what the "<null>" entry is for.
        QTest::newRow("tags: empty list tests nothing") << R"({"tags": []})" << tagged << true;

        // The separate tests are joined by "and", while entries within one list are alternatives.
        // The start on Monday 24 March lies in this week, and each other field of the task
        // satisfies its key.
        QTest::newRow("all tests together")
            << R"({"status": "uncompleted", "start_at": "this_week", "priority": [3], "contexts": ["C-1"],
                   "senders": {"action": "in", "email": ["a@x.com"]}, "tags": ["home"]})"
            << taskWith([](Task &t) {
                   t.setStartAt(at(2025, 3, 24, 9));
                   t.setPriority(3);
                   t.setContextId(QStringLiteral("C-1"));
                   t.setSenderEmail(QStringLiteral("a@x.com"));
                   t.setTags({"home"});
               })
            << true;
    }

    void matching()
    {
        QFETCH(QString, condition);
        QFETCH(std::shared_ptr<Task>, task);
        QFETCH(bool, matches);
        const FilterPtr filter = filterWithCondition(json::parse(condition.toStdString()));
        // The first answer comes from the condition as read from the row, including entries that
        // change their spelling when written.
        QCOMPARE(filter->isItemCompatibleWithFilter(task.get()), matches);
        // The condition survives its dictionary form with the same meaning.
        const FilterPtr again = filterWithCondition(filter->condition()->toDictionary());
        // A "<null>" tag is written as null and then read back as a blank entry, so this fails if
        // the two spellings ever stop meaning the same.
        QCOMPARE(again->isItemCompatibleWithFilter(task.get()), matches);
        // The task's owner test asks the filter.
        QCOMPARE(task->isBelongTo(filter.get()), matches);
    }

    void onlyTasksMatch()
    {
        // The condition is empty and would accept any live task, so the project below can be
        // refused only because of its kind.
        const FilterPtr filter = filterWithCondition(json::object());
        Project project;
        project.setUuid(QStringLiteral("P-1"));
        QVERIFY(!filter->isItemCompatibleWithFilter(&project));
        QVERIFY(!filter->isItemCompatibleWithFilter(nullptr));
        // Here there is no condition object at all, so matching has to cope with a missing one and
        // must not treat it as "nothing matches".
        Filter bare;   // no condition at all: every live task
        QVERIFY(bare.isItemCompatibleWithFilter(plainTask().get()));
    }

    void equality()
    {
        Filter a;
        a.setUuid(QStringLiteral("F-1"));
        Filter b;
        b.setUuid(QStringLiteral("F-1"));
        // Without uuids two filters are not equal, although they hold the same values. A blank
        // filter equals only itself.
        Filter blank;
        Filter otherBlank;
        Task task;
        // Has the same uuid as the filter, so the check below shows that the kind of object counts
        // as well.
        task.setUuid(QStringLiteral("F-1"));
        QVERIFY(a.isEqual(&b));
        QVERIFY(blank.isEqual(&blank));
        QVERIFY(!blank.isEqual(&otherBlank));
        QVERIFY(!a.isEqual(&task));
        QVERIFY(!a.isEqual(nullptr));
    }

    // ---- Sort order ----

    void sortDescriptors_data()
    {
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QString>("keys");
        // After the chosen key come four fixed tie-breakers. A plus stands for ascending and a
        // minus for descending, so tasks that tie are ordered by highest priority first and by
        // earliest update last.
        const QString tail = QStringLiteral(" priority- comparableEndAt+ comparableStartAt+ updated+");
        // A blank order gives no descriptors at all. The tie-breakers are added only when there is
        // a key for them to follow, and "<null>" counts as blank.
        QTest::newRow("blank") << QString() << QString();
        QTest::newRow("<null>") << "<null>" << QString();
        QTest::newRow("end_at,asc") << "end_at,asc" << QStringLiteral("comparableEndAt+") + tail;
        QTest::newRow("start_at,desc") << "start_at,desc" << QStringLiteral("comparableStartAt-") + tail;
        // The priority key now appears twice, once as chosen and once in the tail. The duplicate
        // is kept and has no effect on the order, since a second comparison on the same key can
        // only tie again.
        QTest::newRow("priority,desc") << "priority,desc" << QStringLiteral("priority-") + tail;
        // The key names end_at and start_at are translated to their comparable forms, whereas one
        // without a translation passes through as it is. A missing direction means ascending.
        QTest::newRow("other key, no direction") << "title" << QStringLiteral("title+") + tail;
    }

    void sortDescriptors()
    {
        QFETCH(QString, orderBy);
        QFETCH(QString, keys);
        Filter filter;
        filter.setOrderBy(orderBy);
        QStringList shown;
        // Turns each descriptor into its key plus a sign, so the whole list can be compared as one
        // text and a failure shows the order at a glance.
        for (const Filter::SortDescriptor &descriptor : filter.getSortDesctripters())
            shown << descriptor.key + (descriptor.ascending ? QLatin1Char('+') : QLatin1Char('-'));
        QCOMPARE(shown.join(QLatin1Char(' ')), keys);
    }
};

QUORVA_TEST_MAIN(TestFilter)
#include "tst_Filter.moc"
