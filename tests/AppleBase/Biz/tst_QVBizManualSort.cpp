/*
 * Exercises the 64-bit positions that QVBizManualSort gives to new, moved and re-spaced items.
 * Fixture rows go straight to the tables, while saves made by the code under test pass through the
 * route installed in init, which notes each uuid in m_stored before writing. Most data rows run
 * with the random factor held at its lowest, at its highest and from a seeded generator, so the
 * limits of a range are reached and not just respected. Results are read back through a separate
 * SQLite connection. The route and the random source are static settings, so cleanup takes them
 * back after each test.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Context.h"
#include "Goal.h"
#include "Project.h"
#include "QVBizManualSort.h"
#include "QVDBContext.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBSubtask.h"
#include "QVDBTask.h"
#include "QVGlobalData.h"
#include "SubTask.h"
#include "Task.h"

#include <limits>
#include <random>

using namespace DatabaseTest;
using Kind = QVBizManualSort::Kind;

namespace {

constexpr qint64 L = QVBizManualSort::LowestUsablePosition;
constexpr qint64 H = QVBizManualSort::MaxUsablePosition;
// Serves two ends in the tests: nextPositionFrom returns it when nothing is free above, and rows
// use the same value, -2^63, as a stored position below the usable range.
constexpr qint64 NoRoom = QVBizManualSort::NoRoomPosition;
constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 Mi = qint64(1) << 20;   // the move gap and the first window's half-width

// How the random factor is drawn in a row: always its lowest value, always its highest, or from
// a seeded generator.
enum class Draw { Lowest, Highest, Seeded };
// A fixed seed gives the same sequence in each run, so a failing row can be repeated.
constexpr std::uint32_t Seed = 20261214;

QVBizManualSort::RandomSource randomSourceFor(Draw draw)
{
    switch (draw) {
    case Draw::Lowest:
        return [] { return 0u; };
    case Draw::Highest:
        // All 31 drawn bits set, which gives the factor 0.8; zero gives 0.2.
        return [] { return 0x7fffffffu; };
    case Draw::Seeded:
        break;
    }
    // Held by a shared pointer, so copies of the returned lambda continue one sequence instead of
    // each starting again at the seed.
    auto generator = std::make_shared<std::mt19937>(Seed);
    return [generator] { return quint32((*generator)()); };
}

// Turns one case into three rows, such as "zero, lowest factor". The draw is streamed first, so a
// data function that uses this must declare its "draw" column before the others, and fill must add
// the rest in column order.
void addDrawRows(const char *name, const std::function<void(QTestData &)> &fill)
{
    for (const auto &[draw, suffix] : {std::pair{Draw::Lowest, "lowest factor"}, std::pair{Draw::Highest, "highest factor"},
                                       std::pair{Draw::Seeded, "seeded"}}) {
        QTestData &row = QTest::addRow("%s, %s", name, suffix);
        row << int(draw);
        fill(row);
    }
}

// Builds an item in memory only. The uuid doubles as the title, and Kind::None gives a null
// pointer, which callers must not store.
QVObjectPtr makeItem(Kind kind, const QString &uuid, qint64 position)
{
    QVObjectPtr item;
    switch (kind) {
    case Kind::Task: {
        auto task = std::make_shared<Task>();
        task->setTitle(uuid);
        item = task;
        break;
    }
    case Kind::Project: {
        auto project = std::make_shared<Project>();
        project->setTitle(uuid);
        item = project;
        break;
    }
    case Kind::Context: {
        auto context = std::make_shared<Context>();
        context->setTitle(uuid);
        item = context;
        break;
    }
    case Kind::Goal: {
        auto goal = std::make_shared<Goal>();
        goal->setTitle(uuid);
        item = goal;
        break;
    }
    case Kind::SubTask: {
        auto subtask = std::make_shared<SubTask>();
        subtask->setTitle(uuid);
        // No test stores a task with this uuid; the subtask just has a parent id filled in.
        subtask->setTaskId(QStringLiteral("parent"));
        item = subtask;
        break;
    }
    case Kind::None:
        return nullptr;
    }
    item->setUuid(uuid);
    item->setPosition(position);
    item->setCreated(QVDate::fromTimeIntervalSince1970(1700000000));
    return item;
}

// Writes the row as it is, through the kind's table.
bool storeRow(Kind kind, const QVObjectPtr &item)
{
    // Fetched on each call, because init opens another database for each test.
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    switch (kind) {
    case Kind::Task:
        // The casts are unchecked: the item must really be of the class that belongs to the kind,
        // as makeItem builds it.
        return db->dbTask().save(std::static_pointer_cast<Task>(item), false);
    case Kind::Project:
        return db->dbProject().save(std::static_pointer_cast<Project>(item), false);
    case Kind::Context:
        return db->dbContext().save(std::static_pointer_cast<Context>(item), false);
    case Kind::Goal:
        return db->dbGoal().save(std::static_pointer_cast<Goal>(item), false);
    case Kind::SubTask:
        return db->dbSubTask().save(std::static_pointer_cast<SubTask>(item), false);
    case Kind::None:
        break;
    }
    return false;
}

// Stores a fixture row without the installed route, so it leaves no trace in m_stored. It stops
// the program on failure because QVERIFY returns without a value and cannot be used in a function
// that returns one.
QVObjectPtr storedItem(Kind kind, const QString &uuid, qint64 position)
{
    const QVObjectPtr item = makeItem(kind, uuid, position);
    if (!storeRow(kind, item))
        qFatal("the fixture row %s was not stored", qPrintable(uuid));
    return item;
}

// The ZPOS column of the row of that uuid, read past the code under test.
qint64 storedPosition(Kind kind, const QString &uuid)
{
    static const QHash<Kind, QString> tables{{Kind::Task, "ztask"},       {Kind::Project, "zproject"},
                                             {Kind::Context, "zcontext"}, {Kind::Goal, "zgoal"},
                                             {Kind::SubTask, "zsubtask"}};
    // Relies on the current directory being the one that holds the open test database.
    SQLite::Database db(QDir::current().filePath(QStringLiteral("Quorva.sqlite")).toStdString());
    // A table name cannot be bound as a parameter, so it is put into the text, while the uuid is
    // bound.
    SQLite::Statement query(db, QStringLiteral("select zpos from %1 where zuuid = ?").arg(tables.value(kind)).toStdString());
    query.bind(1, uuid.toStdString());
    if (!query.executeStep())
        qFatal("no row %s", qPrintable(uuid));
    // Positions reach the ends of the 64-bit range, so a 32-bit read would cut them.
    return query.getColumn(0).getInt64();
}

} // namespace

// Lets Kind be a column type in the data tables. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Kind)

class TestQVBizManualSort : public QObject
{
    Q_OBJECT

    // The uuids of the items stored through the installed route, in order.
    QStringList m_stored;

    // Each call starts a new generator at the seed, so a seeded row does not depend on the rows
    // before it.
    void setDraw(int draw) { QVBizManualSort::setRandomSource(randomSourceFor(Draw(draw))); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        // One test object serves all rows, so uuids from the previous one would otherwise be
        // counted again.
        m_stored.clear();
        // The uuid is noted before the write, so the list shows the attempts in their order,
        // including one that fails.
        QVBizManualSort::setItemStore([this](Kind kind, const QVObjectPtr &item) {
            m_stored << item->uuid();
            return storeRow(kind, item);
        });
    }

    void cleanup()
    {
        QVBizManualSort::setItemStore(nullptr);
        QVBizManualSort::setRandomSource(nullptr);
    }

    // The lowest and highest draws must map exactly onto 0.2 and 0.8.
    void randomFactorStaysInItsRange()
    {
        QVBizManualSort::setRandomSource(randomSourceFor(Draw::Lowest));
        QCOMPARE(QVBizManualSort::randPositionFactor(), 0.2f);
        QVBizManualSort::setRandomSource(randomSourceFor(Draw::Highest));
        QCOMPARE(QVBizManualSort::randPositionFactor(), 0.8f);
        // Bits above the 31 drawn ones are ignored.
        QVBizManualSort::setRandomSource([] { return 0xffffffffu; });
        QCOMPARE(QVBizManualSort::randPositionFactor(), 0.8f);
        QVBizManualSort::setRandomSource(nullptr);
        // With no source set the class draws by itself; the values cannot be foreseen, so only the
        // range is checked.
        for (int i = 0; i < 1000; ++i) {
            const float factor = QVBizManualSort::randPositionFactor();
            QVERIFY2(factor >= 0.2f && factor <= 0.8f, qPrintable(QString::number(factor)));
        }
    }

    void nextPositionFrom_data()
    {
        QTest::addColumn<int>("draw");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        const auto row = [](const char *name, qint64 base, qint64 low, qint64 high) {
            addDrawRows(name, [=](QTestData &data) { data << base << low << high; });
        };
        // The step is the factor times 1024, cut to a whole number: 0.2 * 1024 = 204.8 gives 204,
        // and 0.8 * 1024 = 819.2 gives 819.
        row("zero", 0, 204, 819);
        row("positive", 5000, 5204, 5819);
        row("lowest usable", L, L + 204, L + 819);
        row("-2^63", NoRoom, NoRoom + 204, NoRoom + 819);
        row("room of 1024 keeps the cap", H - 1024, H - 820, H - 205);
        // With less than 1024 left below the top, the factor applies to what is left: 0.2 * 500 =
        // 100 leads to H - 400, and 0.8 * 500 = 400 to H - 100.
        row("room of 500 caps the step", H - 500, H - 400, H - 100);
        // Here 0.2 and 0.8 of 1 are both cut to 0, yet the result must move on, so the step is at
        // least 1.
        row("room of 1", H - 1, H, H);
        row("highest usable", H, NoRoom, NoRoom);
        row("2^63 - 1", Int64Max, NoRoom, NoRoom);
    }

    void nextPositionFrom()
    {
        QFETCH(int, draw);
        QFETCH(qint64, base);
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        setDraw(draw);
        // A fixed draw gives the same result each time, so one pass is enough; only the seeded
        // source is worth repeating.
        for (int i = 0; i < (Draw(draw) == Draw::Seeded ? 200 : 1); ++i) {
            const qint64 next = QVBizManualSort::nextPositionFrom(base);
            QVERIFY2(next >= low && next <= high, qPrintable(QString::number(next)));
            // For the fixed draws the limits are the exact results, not just bounds.
            if (Draw(draw) == Draw::Lowest)
                QCOMPARE(next, low);
            if (Draw(draw) == Draw::Highest)
                QCOMPARE(next, high);
        }
    }

    // A new item's position comes after the highest of its table; at the top of the range the
    // open items there are re-spaced first.
    void newPosition_data()
    {
        QTest::addColumn<int>("draw");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<qint64>>("open");
        QTest::addColumn<qint64>("closed");   // a closed item's position, or 0 for none
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        // How many open items the call must store again while making room.
        QTest::addColumn<int>("respaced");
        const std::pair<Kind, const char *> kinds[] = {
            {Kind::Task, "task"}, {Kind::Project, "project"}, {Kind::Context, "context"}, {Kind::Goal, "goal"}};
        for (const auto &[kind, kindName] : kinds) {
            // The bindings are captured under new names because C++17 does not allow a lambda to
            // capture a structured binding directly.
            const auto row = [&, kind = kind, kindName = kindName](const char *name, QList<qint64> open, qint64 closed,
                                                                 qint64 low, qint64 high, int respaced) {
                addDrawRows(qPrintable(QStringLiteral("%1: %2").arg(kindName, name)), [=](QTestData &data) {
                    data << kind << open << closed << low << high << respaced;
                });
            };
            // With no rows the count starts from 0, which gives the same limits as the "zero" row
            // of nextPositionFrom.
            row("empty table", {}, 0, 204, 819, 0);
            row("after the highest", {100, 5000, -7}, 0, 5204, 5819, 0);
            // Closed items count towards the highest position although they are not re-spaced.
            row("after a closed highest", {100}, 9000, 9204, 9819, 0);
            row("after -2^63", {NoRoom}, 0, NoRoom + 204, NoRoom + 819, 0);
            // Nothing is free above H, so the open items in the top window of 2 * Mi are spread
            // out: H - 1 and H move, 0 lies far below and stays.
            row("the top of the range is re-spaced", {0, H - 1, H}, 0, H - 2 * Mi, H, 2);
            // The closed item stays at H and 10 is outside the window, so nothing is stored and
            // the new position is H itself, not NoRoomPosition.
            row("a closed item at the top leaves no room", {10}, H, H, H, 0);
        }
    }

    void newPosition()
    {
        QFETCH(int, draw);
        QFETCH(Kind, kind);
        QFETCH(QList<qint64>, open);
        QFETCH(qint64, closed);
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        QFETCH(int, respaced);
        setDraw(draw);
        for (qsizetype i = 0; i < open.size(); ++i)
            storedItem(kind, QStringLiteral("open-%1").arg(i), open.at(i));
        if (closed != 0) {
            const QVObjectPtr item = makeItem(kind, QStringLiteral("closed"), closed);
            // A context is closed by its deletion date, the other kinds by their completion date.
            if (kind == Kind::Context)
                item->setDeleted(QVDate::fromTimeIntervalSince1970(1700000000));
            else
                item->setCompleted(QVDate::fromTimeIntervalSince1970(1700000000));
            QVERIFY(storeRow(kind, item));
        }

        qint64 position = 0;
        switch (kind) {
        case Kind::Task:
            position = QVBizManualSort::newPositionForTask();
            break;
        case Kind::Project:
            position = QVBizManualSort::newPositionForProject();
            break;
        case Kind::Context:
            position = QVBizManualSort::newPositionForContext();
            break;
        // The data table has just four kinds, so what remains here is Kind::Goal.
        default:
            position = QVBizManualSort::newPositionForGoal();
            break;
        }
        QVERIFY2(position >= low && position <= high, qPrintable(QString::number(position)));
        QCOMPARE(m_stored.size(), respaced);
        qint64 highestOpen = std::numeric_limits<qint64>::min();
        // Items the route has seen must now lie strictly inside the top window; the others must
        // still have the position they were given.
        for (qsizetype i = 0; i < open.size(); ++i) {
            const qint64 stored = storedPosition(kind, QStringLiteral("open-%1").arg(i));
            if (m_stored.contains(QStringLiteral("open-%1").arg(i)))
                QVERIFY(stored > H - 2 * Mi && stored < H);
            else
                QCOMPARE(stored, open.at(i));
            highestOpen = std::max(highestOpen, stored);
        }
        if (!open.isEmpty() && closed == 0)
            QVERIFY(position > highestOpen);
        // The re-spaced items keep their order.
        if (respaced == 2)
            QVERIFY(storedPosition(kind, "open-1") < storedPosition(kind, "open-2"));
    }

    // A moved item lands between its new neighbours, whatever their positions in the 64-bit
    // range; neighbours without room are re-spaced first.
    void moveItem_data()
    {
        QTest::addColumn<int>("draw");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<qint64>>("neighbours");
        QTest::addColumn<int>("index");   // where the moved item stands among them
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        QTest::addColumn<bool>("respaced");
        QTest::addColumn<bool>("ordered");   // whether it lands strictly between its neighbours
        const auto row = [](const char *name, Kind kind, QList<qint64> neighbours, int index, qint64 low, qint64 high,
                            bool respaced, bool ordered = true) {
            addDrawRows(name, [=](QTestData &data) {
                data << kind << neighbours << index << low << high << respaced << ordered;
            });
        };
        // Fractions of a distance too large for 64 bits, with a margin for single precision.
        const auto between = [](qint64 previous, qint64 next, long double fraction) {
            return qint64((long double)previous + fraction * ((long double)next - (long double)previous));
        };

        // Past the end of a list the gap is Mi = 1048576: 0.8 of it is cut to 838860 and 0.2 of it
        // to 209715, so the item lands that far above or below 5000.
        row("top", Kind::Task, {5000}, 0, 5000 - 838860, 5000 - 209715, false);
        row("bottom", Kind::Task, {5000}, 1, 5000 + 209715, 5000 + 838860, false);
        row("top of a longer list", Kind::Project, {5000, 6000, 7000}, 0, 5000 - 838860, 5000 - 209715, false);
        row("bottom of a longer list", Kind::Goal, {-5000, 6000, 7000}, 3, 7000 + 209715, 7000 + 838860, false);
        // The distance is 2, and its fractions are cut to 0 and 1; since the item must lie between
        // the two, 101 is the one possible result.
        row("between 100 and 102", Kind::Task, {100, 102}, 1, 101, 101, false);
        row("between two contexts", Kind::Context, {0, 1000}, 1, 200, 800, false);
        row("between the usable extremes", Kind::Project, {L, H}, 1, between(L, H, 0.1999L), between(L, H, 0.8001L),
            false);
        row("between -5 and the highest", Kind::Goal, {-5, H}, 1, between(-5, H, 0.1999L), between(-5, H, 0.8001L),
            false);
        row("between -2^63 and 2^63 - 1", Kind::Task, {NoRoom, Int64Max}, 1, between(NoRoom, Int64Max, 0.1999L),
            between(NoRoom, Int64Max, 0.8001L), false);
        // Only 10 positions are left below the neighbour, so the gap shrinks to 10: a step of 8
        // gives L + 2 and a step of 2 gives L + 8.
        row("top, 10 above the lowest", Kind::Task, {L + 10}, 0, L + 2, L + 8, false);
        row("bottom, 10 below the highest", Kind::SubTask, {H - 10}, 1, H - 8, H - 2, false);
        // After re-spacing, the place depends on the new spread, so the limits are wide open and
        // the order check does the work.
        row("top, next at the lowest", Kind::Task, {L}, 0, L, H, true);
        row("bottom, previous at the highest", Kind::Context, {H}, 1, L, H, true);
        // Neighbours 1 apart have no whole number between them, so they must be moved apart first.
        row("between 100 and 101", Kind::Task, {100, 101}, 1, L, H, true);
        row("between 100 and 101 of subtasks", Kind::SubTask, {100, 101}, 1, L, H, true);
        row("between equal neighbours", Kind::Goal, {7, 7}, 1, L, H, true);
        // Neighbours outside the usable range: the item keeps to the nearest usable position.
        row("top, next at -2^63", Kind::Task, {NoRoom}, 0, L, L, true, false);
        row("bottom, previous at 2^63 - 1", Kind::Project, {Int64Max}, 1, H, H, true, false);
    }

    void moveItem()
    {
        QFETCH(int, draw);
        QFETCH(Kind, kind);
        QFETCH(QList<qint64>, neighbours);
        QFETCH(int, index);
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        QFETCH(bool, respaced);
        QFETCH(bool, ordered);
        setDraw(draw);
        QList<QVObjectPtr> list;
        for (qsizetype i = 0; i < neighbours.size(); ++i)
            list << storedItem(kind, QStringLiteral("n-%1").arg(i), neighbours.at(i));
        // The moved item is stored far from its new neighbours.
        const QVObjectPtr moved = storedItem(kind, QStringLiteral("moved"), 1000000000000);
        // The list is passed in the wanted order, with the moved item already at its new index;
        // its old position plays no part in finding the neighbours.
        list.insert(index, moved);

        // Starts at the opposite of the expected value, so a call that leaves the flag alone
        // fails.
        bool flag = !respaced;
        QVBizManualSort::resetPositionOfItem(moved, list, &flag);
        QCOMPARE(flag, respaced);
        const qint64 position = moved->position();
        QVERIFY2(position >= low && position <= high, qPrintable(QString::number(position)));
        QCOMPARE(storedPosition(kind, QStringLiteral("moved")), position);
        // The neighbours are stored before the moved item, whose position depends on where they
        // end up.
        QCOMPARE(m_stored.last(), QStringLiteral("moved"));
        // With enough room, a move costs a single write and the neighbours are not touched.
        if (!respaced)
            QCOMPARE(m_stored.size(), 1);
        // Every listed item holds its stored position.
        for (qsizetype i = 0; i < neighbours.size(); ++i) {
            const QString uuid = QStringLiteral("n-%1").arg(i);
            // The inserted item shifts those behind it by one: with index 1, n-0 is at 0 and n-1
            // at 2. Re-spacing must update the caller's objects as well as the rows, or the list
            // would hold outdated positions.
            QCOMPARE(list.at(i < index ? i : i + 1)->position(), storedPosition(kind, uuid));
        }
        if (ordered) {
            if (index > 0)
                QVERIFY(list.at(index - 1)->position() < position);
            if (index + 1 < list.size())
                QVERIFY(position < list.at(index + 1)->position());
        }
    }

    // Neighbours at 100 and 101 within a crowded run: the run is spread over the window around
    // 100 in its order, each item stored once; items outside the window stay.
    void crowdedRangeIsRespaced()
    {
        QVBizManualSort::setRandomSource(randomSourceFor(Draw::Seeded));
        QList<QVObjectPtr> list;
        for (int i = 0; i < 50; ++i)
            list << storedItem(Kind::Task, QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
        // One past the upper bound 100 + Mi, which itself still belongs to the window.
        storedItem(Kind::Task, QStringLiteral("outside"), 100 + Mi + 1);
        const QVObjectPtr moved = storedItem(Kind::Task, QStringLiteral("moved"), 1000000000000);
        list.insert(1, moved);

        bool flag = false;
        QVBizManualSort::resetPositionOfItem(moved, list, &flag);
        QVERIFY(flag);
        // The 50 items of the run and the moved one, each written once.
        QCOMPARE(m_stored.size(), 51);
        QCOMPARE(storedPosition(Kind::Task, QStringLiteral("outside")), 100 + Mi + 1);
        // The 50 items in the window plus 2 make 52 parts: 2097152 / 52 is cut to 40329, so the
        // first item goes to 100 - 1048576 + 40329 = -1008147. The moved item is still far away at
        // this point and is not counted.
        const qint64 step = (2 * Mi) / 52;
        QCOMPARE(list.first()->position(), 100 - Mi + step);
        for (qsizetype i = 1; i < list.size(); ++i) {
            QVERIFY(list.at(i - 1)->position() < list.at(i)->position());
            QVERIFY(list.at(i)->position() < 100 + Mi);
        }
    }

    // Items spread over a range land strictly inside it, in order, each stored; a range too
    // narrow for them changes nothing.
    void spreadOverRange_data()
    {
        QTest::addColumn<int>("draw");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        QTest::addColumn<bool>("spread");
        const auto row = [](const char *name, int count, qint64 low, qint64 high, bool spread) {
            addDrawRows(name, [=](QTestData &data) { data << count << low << high << spread; });
        };
        // Having nothing to place counts as success.
        row("no items", 0, 0, 100, true);
        // The step is the width divided by the count plus 2: 100 / 50 = 2 for 48 items. For 99
        // items 100 / 101 is cut to 0, so they cannot be placed.
        row("48 items over [0, 100]", 48, 0, 100, true);
        row("99 items over [0, 100]", 99, 0, 100, false);
        // The narrowest range that works for one item: 3 / 3 = 1 puts it at L + 1, strictly
        // inside.
        row("one item at the lowest", 1, L, L + 3, true);
        row("over the whole usable range", 5, L, H, true);
        row("at the top of the range", 20, H - 2 * Mi, H, true);
    }

    void spreadOverRange()
    {
        QFETCH(int, draw);
        QFETCH(int, count);
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        QFETCH(bool, spread);
        setDraw(draw);
        QList<QVObjectPtr> items;
        // The items have no rows yet, and -1 lies outside the narrow range, so an untouched
        // position can be recognised.
        for (int i = 0; i < count; ++i)
            items << makeItem(Kind::Task, QStringLiteral("t%1").arg(i), -1);
        QCOMPARE(QVBizManualSort::resetPositionsOfItems(items, low, high), spread);
        if (!spread) {
            // A refusal must come before the first change, so neither the rows nor the objects may
            // show a partly finished spread.
            QVERIFY(m_stored.isEmpty());
            for (const QVObjectPtr &item : items)
                QCOMPARE(item->position(), -1);
            return;
        }
        QCOMPARE(m_stored.size(), count);
        // The width from L to H does not fit in 64 bits, so the subtraction is done in 128.
        const __int128 step = (__int128(high) - low) / (count + 2);
        qint64 previous = low;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const qint64 position = items.at(i)->position();
            // The first item lands exactly one step above the lower bound for each draw; for the
            // later ones only order and range are checked.
            if (i == 0)
                QCOMPARE(__int128(position), low + step);
            QVERIFY(position > previous && position < high);
            QCOMPARE(storedPosition(Kind::Task, items.at(i)->uuid()), position);
            previous = position;
        }
    }

    // The window re-spaced around a position: its bounds are included, and it keeps inside the
    // usable range.
    void respacingWindow_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        QTest::newRow("middle") << qint64(0) << -Mi << Mi;
        // Near an end the window is shifted, not cut: 5 above L it still has its full width of 2 *
        // Mi and starts at L.
        QTest::newRow("near the lowest") << L + 5 << L << L + 2 * Mi;
        QTest::newRow("-2^63") << NoRoom << L << L + 2 * Mi;
        QTest::newRow("near the highest") << H - 5 << H - 2 * Mi << H;
        QTest::newRow("2^63 - 1") << Int64Max << H - 2 * Mi << H;
    }

    void respacingWindow()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        QVBizManualSort::setRandomSource(randomSourceFor(Draw::Seeded));
        // Two items stand exactly on the bounds and two just outside, so a window that is off by
        // one in either direction changes the list of stored uuids.
        storedItem(Kind::Task, QStringLiteral("at-low"), low);
        storedItem(Kind::Task, QStringLiteral("at-high"), high);
        storedItem(Kind::Task, QStringLiteral("below"), low - 1);
        storedItem(Kind::Task, QStringLiteral("above"), high == H ? Int64Max : high + 1);
        QVERIFY(QVBizManualSort::resetPositionsOfItemType(Kind::Task, position));
        // The items are stored in order of position, and those outside the window do not reach the
        // route.
        QCOMPARE(m_stored, (QStringList{"at-low", "at-high"}));
        const qint64 first = storedPosition(Kind::Task, QStringLiteral("at-low"));
        const qint64 second = storedPosition(Kind::Task, QStringLiteral("at-high"));
        // Both leave the bounds they stood on, because a spread places items strictly inside its
        // range.
        QVERIFY(low < first && first < second && second < high);
        QCOMPARE(storedPosition(Kind::Task, QStringLiteral("below")), low - 1);
        QCOMPARE(storedPosition(Kind::Task, QStringLiteral("above")), high == H ? Int64Max : high + 1);
    }

    // A list with nothing to sort against sets the object's position to 0 but writes nothing, so
    // the row keeps 77 until somebody saves the item.
    void oneItemListGetsZero()
    {
        const QVObjectPtr only = storedItem(Kind::Task, QStringLiteral("only"), 77);
        // Starts as true to show that the call itself sets it to false.
        bool flag = true;
        QVBizManualSort::resetPositionOfItem(only, {only}, &flag);
        QVERIFY(!flag);
        QCOMPARE(only->position(), 0);
        QVERIFY(m_stored.isEmpty());
        QCOMPARE(storedPosition(Kind::Task, QStringLiteral("only")), 77);
    }

    void failedChecksAreLogged()
    {
        restartLog();
        const QVObjectPtr a = storedItem(Kind::Task, QStringLiteral("a"), 1);
        const QVObjectPtr b = storedItem(Kind::Task, QStringLiteral("b"), 2);
        const QVObjectPtr stranger = storedItem(Kind::Task, QStringLiteral("stranger"), 3);
        bool flag = true;
        // The item is not in the list, so it has no neighbours: the call logs the failed check,
        // clears the flag and leaves the position at 3.
        QVBizManualSort::resetPositionOfItem(stranger, {a, b}, &flag);
        QVERIFY(!flag);
        QCOMPARE(stranger->position(), 3);
        QVERIFY(m_stored.isEmpty());
        QCOMPARE(logLines(QStringLiteral("index != NSNotFound")).size(), 1);

        QVERIFY(!QVBizManualSort::resetPositionsNearby(0, {}));
        QCOMPARE(logLines(QStringLiteral("objectInItemList != nil")).size(), 1);

        // Without a route to the rule services nothing is stored.
        QVBizManualSort::setItemStore(nullptr);
        QVERIFY(!QVBizManualSort::saveItem(a));
        QCOMPARE(logLines(QStringLiteral("itemStore != nil")).size(), 1);
        // The log count stays at 1, which shows that an object of this class is turned down before
        // the route is looked at.
        QVERIFY(!QVBizManualSort::saveItem(std::make_shared<Box>()));
        QCOMPARE(logLines(QStringLiteral("itemStore != nil")).size(), 1);
        UnInitQuorvaLog();
    }

    void positionOfContext_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<qint64>("position");
        // An item without a known context gets the highest usable position, which puts it behind
        // those of known contexts.
        QTest::newRow("none") << QString() << H;
        QTest::newRow("empty") << QString("") << H;
        QTest::newRow("unknown") << QString("nowhere") << H;
        QTest::newRow("known") << QString("home") << qint64(-40);
        // The lowest usable position is a valid answer and must not be taken for a missing
        // context.
        QTest::newRow("at the lowest") << QString("low") << L;
    }

    void positionOfContext()
    {
        QFETCH(QString, uuid);
        QFETCH(qint64, position);
        storedItem(Kind::Context, QStringLiteral("home"), -40);
        storedItem(Kind::Context, QStringLiteral("low"), L);
        // The rows were written straight to the table, so the shared context list has to be loaded
        // again before the lookup can find them.
        QVGlobalData::sharedInstance().reloadContexts();
        QCOMPARE(QVBizManualSort::positionOfContext(uuid), position);
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it.
QUORVA_TEST_MAIN(TestQVBizManualSort)
#include "tst_QVBizManualSort.moc"
