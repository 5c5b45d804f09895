/*
 * Checks how filters are stored in zfilter and how a filter selects projects. Filters are built by
 * makeFilter(), saved through the table class and compared after loading, with plain SQL used to
 * look at columns or to damage them. Further tests cover ordering, lookups and which of them write
 * to the log, and the reports left by failing statements. The last test depends on three shared
 * settings, the local time zone, the fixed clock and the account's week start, because together
 * they decide which days a week token covers.
 */
#include "DatabaseTestFixture.h"

#include "Filter.h"
#include "FilterCondition.h"
#include "Project.h"
#include "QVDBFilter.h"
#include "QVKeys.h"
#include "QVTypeChecked.h"
#include "QVUserAccount.h"

#include <QRegularExpression>
#include <limits>

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using nlohmann::json;

// Needed so that a filter can be a column of the QTest data table. It is spelled as the full
// shared pointer type, the same way addColumn and QFETCH name it below.
Q_DECLARE_METATYPE(std::shared_ptr<Filter>)

namespace {

QVDate at(double seconds)
{
    return QVDate::fromTimeIntervalSince1970(seconds);
}

// The result depends on the process time zone, which initTestCase() sets before any test runs.
QVDate localAt(int year, int month, int day, int hour = 0)
{
    return at(QuorvaTest::localSeconds(year, month, day, hour));
}

// The filter gets an empty condition, not a null one, so callers may change filter->condition()
// directly. Created and updated are the same moment; pass different creation times where the order
// of rows matters.
FilterPtr makeFilter(const QString &uuid, const QString &name, qint64 position = 0, double created = 1700000000)
{
    auto filter = std::make_shared<Filter>();
    filter->setUuid(uuid);
    filter->setTitle(name);
    filter->setPosition(position);
    filter->setCreated(at(created));
    filter->setUpdated(at(created));
    filter->setOrderBy(QStringLiteral("start_at,asc"));
    filter->setCondition(std::make_shared<FilterCondition>());
    return filter;
}

// Everything a row holds as one comparable text.
QString rowForm(const FilterPtr &filter)
{
    // Serial number, position and the order text are written in separately, so the comparison
    // covers them whatever form the dictionary gives them.
    json form = filter->toDictionary();
    form["usn"] = filter->serialNo();
    form["pos"] = filter->position();
    form["order_by_text"] = toStdString(filter->orderBy());
    return QString::fromStdString(form.dump());
}

// Keeps the order of the list, which the ordering test relies on.
QStringList uuidsOf(const QList<FilterPtr> &filters)
{
    QStringList uuids;
    for (const FilterPtr &filter : filters)
        uuids << filter->uuid();
    return uuids;
}

// The uuid doubles as the title, so a project can be recognised by either one.
ProjectPtr inactiveProject(const QString &uuid, const QVDate &start)
{
    auto project = std::make_shared<Project>();
    project->setUuid(uuid);
    project->setTitle(uuid);
    project->setStatus(QVProjectStatusInactive);
    project->setStartAt(start);
    return project;
}

} // namespace

class TestQVDBFilter : public QObject
{
    Q_OBJECT

    QString m_path;

    const QVDBFilter &table() { return QVDatabase::current()->dbFilter(); }

    QStringList reports()
    {
        return queryPlain(m_path, QStringLiteral("select zrestype, zexception from zexception order by Z_PK"));
    }

private Q_SLOTS:
    // Runs once for the whole class. Berlin moves its clocks on 30 March 2025, inside the weeks
    // that the project test looks at.
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }

    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup()
    {
        // The fixed time is global, so it is cleared after each test; otherwise the moment set by
        // the project test would carry over into later ones.
        QVDate::setFixedNow(QVDate());
        UnInitQuorvaLog();
    }

    void rowRoundTrip_data()
    {
        QTest::addColumn<std::shared_ptr<Filter>>("filter");

        // The position, 1099511627776, needs more than 32 bits, so a narrower conversion anywhere
        // on the way would change it.
        FilterPtr full = makeFilter("F-FULL", "Due soon", qint64(1) << 40, 1700000000.125);
        full->setSerialNo(std::numeric_limits<quint64>::max());
        full->setGroupBy(QStringLiteral("context"));
        full->setOrderBy(QStringLiteral("priority,desc"));
        // The lists mix nulls with values and numbers with strings, and the two address rules use
        // different actions, so the condition text is tested on uneven input and not only on tidy
        // lists.
        full->setCondition(FilterCondition::fromDictionary(json::parse(R"({
            "start_at": "this_week", "end_at": "-3:3", "status": "uncompleted", "tags": ["home", null],
            "projects": ["P-1"], "contexts": [null, "C-'1'"], "priority": [1, "3"],
            "senders": {"action": "nin", "email": ["a@x.com"]}, "assign_to": {"action": "in", "email": ["b@x.com"]}
        })")));
        QTest::newRow("every field, 2^40 position") << full;

        FilterPtr hostile = makeFilter("F-'; drop table zfilter;--", "O'Brien \"filter\" 工作 🚀", -7);
        // The text looks like SQL parameter marks. It must be stored as it stands and not be taken
        // for a placeholder of the statement.
        hostile->setGroupBy(QStringLiteral(":ZNAME ?"));
        QTest::newRow("quotes, marks and unicode") << hostile;

        // The position is -9223372036854775807, one above the smallest 64-bit value.
        FilterPtr deleted = makeFilter("F-DEL", "gone", std::numeric_limits<qint64>::min() + 1);
        deleted->setDeleted(at(1700000500));
        QTest::newRow("deleted, lowest position") << deleted;

        // No title and no condition: the condition column is expected to match a null JSON text,
        // and the name lookup below has nothing to find.
        auto bare = std::make_shared<Filter>();
        bare->setUuid(QStringLiteral("F-BARE"));
        QTest::newRow("only a uuid, no condition") << bare;
    }

    // A filter reads back field by field, with the condition text that the save stored.
    void rowRoundTrip()
    {
        QFETCH(std::shared_ptr<Filter>, filter);
        QVERIFY(table().save(filter, true));
        const QStringList stored = queryPlain(m_path, QStringLiteral("select ZCondition from zfilter"));
        QCOMPARE(stored.size(), 1);
        // queryPlain() shows NULL as <null>, so a null condition text is turned into the same word
        // before comparing.
        QCOMPARE(filter->conditionJsonString().isNull() ? QStringLiteral("<null>") : filter->conditionJsonString(),
                 stored.first());

        const FilterPtr back = table().findById(filter->uuid());
        QVERIFY(back);
        QVERIFY(back->condition());   // never missing after a load
        QCOMPARE(back->conditionJsonString(), filter->conditionJsonString());
        // Skipped for the filter without a condition, because loading gives it an empty one and
        // the two forms need not agree.
        if (filter->condition())
            QCOMPARE(rowForm(back), rowForm(filter));
        QCOMPARE(back->position(), filter->position());
        QCOMPARE(back->serialNo(), filter->serialNo());
        QCOMPARE(back->deleted(), filter->deleted());
        // A filter without a title is looked up under "x", a name no row has, so the expected
        // answer flips to not found.
        QCOMPARE(table().findByName(filter->title().isNull() ? QStringLiteral("x") : filter->title()) != nullptr,
                 !filter->title().isNull());

        // Saved again, it updates its one row.
        filter->setTitle(QStringLiteral("renamed"));
        QVERIFY(table().save(filter, false));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*), ZNAME from zfilter")),
                 QStringList{QStringLiteral("1|renamed")});
    }

    void unreadableConditionGivesAnEmptyCondition_data()
    {
        // The text is pasted into an update statement as it is, so NULL stands bare while the
        // other values carry their own SQL quotes.
        QTest::addColumn<QString>("column");
        QTest::newRow("NULL") << "NULL";
        QTest::newRow("not JSON") << "'{\"tags\": [\"home\"'";
        // This row and the next are valid JSON but not objects, so a successful parse alone is not
        // enough to accept the text.
        QTest::newRow("a JSON list") << "'[\"tags\"]'";
        QTest::newRow("a JSON text") << "'\"today\"'";
    }

    void unreadableConditionGivesAnEmptyCondition()
    {
        QFETCH(QString, column);
        QVERIFY(table().save(makeFilter("F1", "one"), false));
        // Written past the table class, since save() stores the text of a condition object and
        // would not produce these values.
        execPlain(m_path, QStringLiteral("update zfilter set ZCondition = %1").arg(column));
        const FilterPtr filter = table().findById("F1");
        QVERIFY(filter);
        QVERIFY(filter->condition());
        QCOMPARE(filter->condition()->toDictionary(), FilterCondition().toDictionary());
        QVERIFY(!filter->condition()->tags().has_value());
    }

    void findAllOrdersByPositionThenOldestFirst()
    {
        QVERIFY(table().save(makeFilter("B", "b", 1, 2000), false));
        QVERIFY(table().save(makeFilter("A", "a", 1, 1000), false));
        QVERIFY(table().save(makeFilter("C", "c", 0, 3000), false));
        // Position -1 would put this filter first, so its absence shows that deleted rows are left
        // out. C leads with position 0, then A comes before B, as both have position 1 and A was
        // created at 1000, B at 2000, although B was saved first.
        FilterPtr deleted = makeFilter("D", "d", -1, 500);
        deleted->setDeleted(at(600));
        QVERIFY(table().save(deleted, false));
        QCOMPARE(uuidsOf(table().findAll()), (QStringList{"C", "A", "B"}));
    }

    void lookups()
    {
        FilterPtr deleted = makeFilter("D", "Gone 'old'");
        deleted->setDeleted(at(600));
        QVERIFY(table().save(deleted, false));
        QVERIFY(table().save(makeFilter("L", "工作 \"live\""), false));

        QCOMPARE(table().findByName("Gone 'old'")->uuid(), QStringLiteral("D"));   // deleted rows too
        QCOMPARE(table().findByName(QStringLiteral("工作 \"live\""))->uuid(), QStringLiteral("L"));
        // Only the case of the first letter differs, so names are compared case-sensitively.
        QVERIFY(!table().findByName("gone 'old'"));
        QVERIFY(!table().findByName("' or '1'='1"));
        // The row is marked deleted but still counts as existing.
        QVERIFY(table().isIdExisted("D"));
        QVERIFY(!table().isIdExisted("' or 1=1 --"));

        // Marks the current end of the log. The three findIfStored() calls, for a missing, a
        // stored and a null id, must add nothing after it.
        const QuorvaTest::LogMark quiet;
        QVERIFY(!table().findIfStored("missing"));
        QCOMPARE(table().findIfStored("D")->uuid(), QStringLiteral("D"));
        QVERIFY(!table().findIfStored(QString()));
        QCOMPARE(quiet.newText(), QString());
        // A new mark, because findById() is the lookup that does log a miss: it expects exactly
        // one row.
        const QuorvaTest::LogMark mark;
        QVERIFY(!table().findById("missing"));
        QVERIFY(mark.newText().contains(QStringLiteral("[filters count] == 1")));
        QVERIFY(!table().findById(QString()));
        QVERIFY(!table().isIdExisted(QString()));
        QVERIFY(mark.newText().contains(QStringLiteral("Empty UUID")));
    }

    void aFilterWithoutUuidIsNotStored()
    {
        // An empty uuid and a null pointer are both refused, and the row count of 0 shows that
        // nothing was written first.
        QVERIFY(!table().save(makeFilter("", "x"), false));
        QVERIFY(!table().save(nullptr, false));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from zfilter")), QStringList{"0"});
    }

    // A failing statement answers failure and is stored as a report under "filter".
    void failuresAreReported()
    {
        QVERIFY(table().save(makeFilter("F1", "one"), false));
        // Both triggers are created after the row, so the insert goes through and only the later
        // update and delete are aborted.
        execPlain(m_path, QStringLiteral("create trigger t before update on zfilter begin select raise(abort, 'blocked'); end;"
                                         "create trigger d before delete on zfilter begin select raise(abort, 'blocked'); end;"));
        QVERIFY(!table().save(makeFilter("F1", "changed"), false));
        QVERIFY(!table().destroy(makeFilter("F1", "one")));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zname from zfilter")), QStringList{"one"});
        const QStringList stored = reports();
        // The pattern covers the whole report: type, method, a number and the trigger's message.
        // Anchoring it at both ends and expecting one match each shows that a failure is stored
        // once, with nothing added.
        const QRegularExpression saveReport(QStringLiteral("^filter\\|-\\[QVDBFilter save:fromServer:\\], \\d+, blocked$"));
        const QRegularExpression destroyReport(QStringLiteral("^filter\\|-\\[QVDBFilter destroy:\\], \\d+, blocked$"));
        QCOMPARE(stored.filter(saveReport).size(), 1);
        QCOMPARE(stored.filter(destroyReport).size(), 1);
        QVERIFY(!logLines(QStringLiteral("QVLogProcessError(bRetCode)")).isEmpty());

        // Renaming leaves no table called zfilter, so the select fails. findAll() then answers an
        // empty list, and only the report and the log tell this apart from a table without rows.
        execPlain(m_path, QStringLiteral("drop trigger t; drop trigger d; alter table zfilter rename to zgone"));
        QVERIFY(table().findAll().isEmpty());
        QVERIFY(!reports()
                     .filter(QStringLiteral("filter|QVDBFilter::queryFilters(select * from zfilter where zdeleted is "
                                            "null order by zpos asc, zcreated asc), Err 1: no such table: zfilter"))
                     .isEmpty());
        // A failed query logs its result set, while the failed updates above log a return code.
        QVERIFY(!logLines(QStringLiteral("QVLogProcessError(resultSet)")).isEmpty());
    }

    // The project table lists the inactive projects of a filter, its week ranges following the
    // account's week start (in memory, weeks always begin on Monday).
    void projectsOfAFilterFollowTheAccountsWeekStart_data()
    {
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<QString>("token");
        // Expected uuids are in alphabetical order, not by date, because the test sorts what it
        // finds before comparing.
        QTest::addColumn<QStringList>("expected");
        // Wednesday 26 March 2025. Projects start on Saturday 22, Sunday 23, Monday 24 and Sunday
        // 30 (the clocks move that night) and on Monday 31 at 00:30.
        QTest::newRow("Monday weeks") << QVStrWeekStartMonday << "this_week" << QStringList{"MON24", "SUN30"};
        // With weeks from Sunday, the 26th falls into 23 to 29 March, so Sunday 23 comes in and
        // Sunday 30 drops out.
        QTest::newRow("Sunday weeks") << QVStrWeekStartSunday << "this_week" << QStringList{"MON24", "SUN23"};
        // With weeks from Saturday, the range is 22 to 28 March, which takes in the 22nd, 23rd and
        // 24th.
        QTest::newRow("Saturday weeks") << QVStrWeekStartSaturday << "this_week"
                                        << QStringList{"MON24", "SAT22", "SUN23"};
        // The week after 23 to 29 March runs from 30 March to 5 April, so Sunday 30 and Monday 31
        // both belong to it.
        QTest::newRow("Sunday weeks, next week") << QVStrWeekStartSunday << "next_week"
                                                 << QStringList{"MON31", "SUN30"};
        // Sunday 23 lies in this week but is not a work day, so only Monday 24 is left.
        QTest::newRow("Sunday weeks, work days") << QVStrWeekStartSunday << "this_workday" << QStringList{"MON24"};
        // An unknown token must select no project; it is not the same as having no start
        // condition.
        QTest::newRow("unknown token lists nothing") << QVStrWeekStartMonday << "later" << QStringList{};
    }

    void projectsOfAFilterFollowTheAccountsWeekStart()
    {
        QFETCH(QString, weekStart);
        QFETCH(QString, token);
        QFETCH(QStringList, expected);
        QVDate::setFixedNow(localAt(2025, 3, 26, 10));
        // The account is shared by the whole process, so each data row sets the week start itself
        // and does not rely on what the row before left behind.
        QVUserAccount::currentAccount().setWeekStart(weekStart);
        const QVDBProject &projects = QVDatabase::current()->dbProject();
        QVERIFY(projects.save(inactiveProject("SAT22", localAt(2025, 3, 22, 9)), false));
        QVERIFY(projects.save(inactiveProject("SUN23", localAt(2025, 3, 23, 9)), false));
        // Starts exactly at midnight, so it also checks that the first moment of a Monday week
        // belongs to it.
        QVERIFY(projects.save(inactiveProject("MON24", localAt(2025, 3, 24)), false));
        // An hour before the end of Sunday, so the last day of a Monday week must count in full.
        QVERIFY(projects.save(inactiveProject("SUN30", localAt(2025, 3, 30, 23)), false));
        // Half past midnight catches a week measured in fixed seconds. Seven times 86400 seconds
        // after Monday 24 at 00:00 is Monday 31 at 01:00, since the clocks went forward, and this
        // project would wrongly fall into the earlier week.
        QVERIFY(projects.save(inactiveProject("MON31", at(QuorvaTest::localSeconds(2025, 3, 31, 0, 30))), false));

        FilterPtr filter = makeFilter("F1", "week");
        // The filter is never saved; findInFilter() works from the object, and the start token is
        // the only condition set on it.
        filter->condition()->setStartAt(token);
        QStringList found;
        for (const ProjectPtr &project : projects.findInFilter(*filter))
            found << project->uuid();
        found.sort();
        QCOMPARE(found, expected);
    }
};

// As the test class is defined here and not in a header, its moc output is included right after
// this line.
QUORVA_TEST_MAIN(TestQVDBFilter)
#include "tst_QVDBFilter.moc"
