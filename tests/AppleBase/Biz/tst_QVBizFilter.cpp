/*
 * Checks saving, changing and deleting filters, and which items a filter returns in which order. A
 * change has to reach three places together: the zfilter row, the operation queue and the filter
 * list cached in QVGlobalData. The tests compare these after successful, refused and failed calls.
 * The item tests store tasks and projects and pass itemsInFilter a filter that is itself never
 * saved. The clock is frozen for the whole run, so that times can be compared exactly.
 */
#include "RuleTestFixture.h"

#include "QVBizFilter.h"
#include "QVDBFilter.h"
#include "QVDBProject.h"
#include "QVGlobalData.h"

using namespace RuleTest;

class TestQVBizFilter : public QObject
{
    Q_OBJECT

    QString m_path;

    // The condition is left at its defaults, which lets all three items stored in
    // itemsProjectsFirst through. The filter has no uuid until it is saved.
    static FilterPtr filter(const QString &title)
    {
        auto saved = std::make_shared<Filter>();
        saved->setTitle(title);
        saved->setCondition(std::make_shared<FilterCondition>());
        return saved;
    }

private Q_SLOTS:
    void initTestCase() { QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(1790000000)); }

    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        // The cache is shared between tests, so it is reloaded once the new database is open;
        // otherwise the counts of cached filters could include those of an earlier test.
        QVGlobalData::sharedInstance().reloadFilters();
    }

    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    // Takes one object through its whole life. The first save gives it the uuid by which the
    // second save and the delete recognise it, hence the operations 1, 100 and 200 for the same
    // id.
    void saveThenChangeThenDelete()
    {
        const FilterPtr saved = filter("Urgent");
        QVERIFY(QVBizFilter::sharedInstance().saveFilter(saved));
        QVERIFY(!saved->uuid().isEmpty());
        QCOMPARE(saved->created(), QVDate::now());
        QCOMPARE(QVGlobalData::sharedInstance().filters().size(), 1);

        saved->setTitle("Very urgent");
        QVERIFY(QVBizFilter::sharedInstance().saveFilter(saved));
        QCOMPARE(QVGlobalData::sharedInstance().filters().value(0)->title(), QStringLiteral("Very urgent"));

        QVERIFY(QVBizFilter::sharedInstance().deleteFilter(saved));
        QCOMPARE(saved->deleted(), QVDate::now());
        QVERIFY(QVGlobalData::sharedInstance().filters().isEmpty());
        // The row stays in the table with zdeleted set, while the cache above drops the filter at
        // once.
        QCOMPARE(queryPlain(m_path, "select zdeleted is not null from zfilter"), QStringList{"1"});
        const QString id = saved->uuid();
        QCOMPARE(operations(m_path), QStringList({"2 " + id + " 1", "2 " + id + " 100", "2 " + id + " 200"}));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("what");
        // The text of the check as it appears in the log, which tells the reasons for a refusal
        // apart.
        QTest::addColumn<QString>("failedCheck");
        QTest::newRow("save none") << "save none" << "filter";
        QTest::newRow("save an empty title") << "save empty" << "[filter.title length] > 0";
        QTest::newRow("delete none") << "delete none" << "filter";
        // This filter has a title but no uuid, so it passes the check for null and stops at the
        // one for the uuid.
        QTest::newRow("delete a filter never stored") << "delete new" << "filter.uuid != nil";
    }

    void refused()
    {
        QFETCH(QString, what);
        QFETCH(QString, failedCheck);
        QVBizFilter &filters = QVBizFilter::sharedInstance();
        bool done = true;
        if (what == "save none")
            done = filters.saveFilter({});
        else if (what == "save empty")
            done = filters.saveFilter(filter(""));
        else if (what == "delete none")
            done = filters.deleteFilter({});
        else
            done = filters.deleteFilter(filter("never stored"));
        QVERIFY(!done);
        // A false result alone could come from another check. filter() with a string looks for
        // literal text, so the brackets in the expression need no escaping.
        QVERIFY(!logLines().filter("QVLogProcessError(" + failedCheck + ")").isEmpty());
        QCOMPARE(operations(m_path), QStringList());
    }

    void failedAppendKeepsStoreAndCache()
    {
        const FilterPtr saved = filter("Urgent");
        QVERIFY(QVBizFilter::sharedInstance().saveFilter(saved));
        // Placed after the first save, so that there is a stored filter which the failed delete
        // must leave alone.
        refuseOperations(m_path);
        QVERIFY(!QVBizFilter::sharedInstance().deleteFilter(saved));
        QVERIFY(!QVBizFilter::sharedInstance().saveFilter(filter("Other")));
        QCOMPARE(queryPlain(m_path, "select zname, zdeleted from zfilter"), QStringList{"Urgent|<null>"});
        // Still one: the failed delete did not remove Urgent from the cache and the failed save
        // did not add Other.
        QCOMPARE(QVGlobalData::sharedInstance().filters().size(), 1);
    }

    // Without an order the projects come before the tasks.
    void itemsProjectsFirst()
    {
        // One task is stored before the project and one after it, so plain creation order would
        // not put the project first.
        storedTask("A task");
        const ProjectPtr inactive = storedProject("Inactive project");
        inactive->setStatus(QVProjectStatusInactive);
        QVERIFY(QVDatabase::current()->dbProject().save(inactive, false));
        storedTask("Another task");

        const QList<QVObjectPtr> items = QVBizFilter::sharedInstance().itemsInFilter(filter("All"));
        QCOMPARE(items.size(), 3);
        QVERIFY(items[0]->isProject());
        QCOMPARE(items[0]->uuid(), inactive->uuid());
        QVERIFY(items[1]->isTask() && items[2]->isTask());
    }

    // With an order, projects and tasks are sorted together by the filter's keys; a value the
    // item lacks (a project's priority) goes first ascending and last descending.
    void itemsSortedByTheFilterOrder_data()
    {
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("title") << "title" << QStringList{"B task", "M project", "Z task"};
        // The direction follows the key after a comma; the row above shows that a key without one
        // sorts ascending.
        QTest::newRow("title descending") << "title,desc" << QStringList{"Z task", "M project", "B task"};
        QTest::newRow("priority descending") << "priority,desc" << QStringList{"Z task", "B task", "M project"};
        QTest::newRow("priority ascending") << "priority,asc" << QStringList{"M project", "B task", "Z task"};
    }

    void itemsSortedByTheFilterOrder()
    {
        QFETCH(QString, orderBy);
        QFETCH(QStringList, expected);
        const TaskPtr high = storedTask("Z task");
        const ProjectPtr inactive = storedProject("M project");
        const TaskPtr low = storedTask("B task");
        QVERIFY(high && inactive && low);
        inactive->setStatus(QVProjectStatusInactive);
        QVERIFY(QVDatabase::current()->dbProject().save(inactive, false));
        // With priorities 3 for Z and 1 for B and none for the project, descending gives Z, B, M
        // and ascending gives M, B, Z.
        high->setPriority(3);
        low->setPriority(1);
        QVERIFY(QVDatabase::current()->dbTask().save(high, false));
        QVERIFY(QVDatabase::current()->dbTask().save(low, false));

        const FilterPtr ordered = filter("Ordered");
        ordered->setOrderBy(orderBy);
        QStringList titles;
        for (const QVObjectPtr &item : QVBizFilter::sharedInstance().itemsInFilter(ordered)) {
            // static_pointer_cast does not check the type, so isTask has to be asked before the
            // cast is chosen.
            titles << (item->isTask() ? std::static_pointer_cast<Task>(item)->title()
                                      : std::static_pointer_cast<Project>(item)->title());
        }
        // The titles are compared unsorted, because their order is the result under test.
        QCOMPARE(titles, expected);
    }
};

QUORVA_TEST_MAIN(TestQVBizFilter)
#include "tst_QVBizFilter.moc"
