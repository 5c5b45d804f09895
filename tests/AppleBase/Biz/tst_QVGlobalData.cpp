/*
 * Tests the process-wide data cache by filling a fresh database, or by handing over a list of
 * boxes, then calling a reload and comparing the cached lists. The shared instance lives as long
 * as the process, so what one test loads is still there when the next begins, and the slots depend
 * on their order. Reloads read from whichever database is current. Tests of the state without a
 * database swap the current one for null and put it back at the end.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Contact.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVDBBox.h"
#include "QVDBContact.h"
#include "QVDBFilter.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTag.h"
#include "QVGlobalData.h"
#include "Tag.h"

using namespace DatabaseTest;

namespace {

using LoadedBox = QVGlobalData::LoadedBox;

// Writes to the current database, so openFreshDatabase() has to run before the first call. The
// contact reaches the cache only through a later reloadContacts().
ContactPtr storedContact(const QString &uuid, const QString &name, const QString &email, const QString &status,
                         qint64 position, bool deleted = false)
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(uuid);
    contact->setName(name);
    contact->setEmail(email);
    contact->setStatus(status);
    contact->setPosition(position);
    // Deletion is recorded as a date rather than a flag; a contact that never gets one counts as
    // live.
    if (deleted)
        contact->setDeleted(QVDate::fromTimeIntervalSince1970(1700000000));
    QVDatabase::current()->dbContact().save(contact, true);
    return contact;
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as which
// items are present.
template <class T>
QStringList uuidsOf(const QList<std::shared_ptr<T>> &items)
{
    QStringList uuids;
    for (const std::shared_ptr<T> &item : items)
        uuids << item->uuid();
    return uuids;
}

// One stored box row: uuid, type, hidden flag and position.
struct BoxRow
{
    QString uuid;
    QVBoxType type;
    bool hidden;
    qint64 position;
};

// "type=uuid" for every entry of the box dictionary, sorted; in-memory boxes have an empty uuid.
QStringList boxEntries(const QHash<QString, BoxPtr> &boxes)
{
    QStringList entries;
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        // A box filed under the wrong key adds an extra entry, so the comparison fails and names
        // the key instead of passing on the key alone.
        if (boxTypeEnumToStr(it.value()->type()) != it.key())
            entries << QStringLiteral("box of another type under ") + it.key();
        entries << it.key() + QLatin1Char('=') + it.value()->uuid();
    }
    // QHash iterates in no fixed order, so the entries are sorted before they are compared with a
    // literal list.
    entries.sort();
    return entries;
}

// Adds the three boxes that exist without a stored row and sorts again, since boxEntries() returns
// a sorted list. Nothing follows the equals sign because these boxes have an empty uuid. The
// argument is a copy, so the caller's list stays as it was.
QStringList withInMemoryBoxes(QStringList entries)
{
    entries << QStringLiteral("contexts=") << QStringLiteral("filters=") << QStringLiteral("goals=");
    entries.sort();
    return entries;
}

// With the hour left out this is midnight, which is how the expected first scheduled days are
// written.
QVDate utc(int year, int month, int day, int hour = 0)
{
    return QVDate::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC));
}

} // namespace

// QTest columns and QFETCH carry their values through QVariant, which needs these types declared.
// The macro specializes a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QList<QVGlobalData::LoadedBox>>)
Q_DECLARE_METATYPE(QList<BoxRow>)

class TestQVGlobalData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row. The loader set in tomorrowHidden() captures
    // local variables by reference, so it must be gone before another test reloads the boxes.
    void cleanup() { QVGlobalData::sharedInstance().setBoxesLoader(nullptr); }

    // Runs first: nothing has been loaded into the shared instance yet.
    void beforeAnyReload()
    {
        QVGlobalData &data = QVGlobalData::sharedInstance();
        QCOMPARE(&data, &QVGlobalData::sharedInstance());
        QVERIFY(data.contacts().isEmpty());
        QVERIFY(data.loadedBoxes().isEmpty());
        QVERIFY(data.boxes().isEmpty() && data.dynamicBoxes().isEmpty());
        QVERIFY(!data.boxWithType(QVBoxTypeContexts));
        QVERIFY(data.filters().isEmpty() && data.goalsName().isEmpty() && data.projectsName().isEmpty());
        // Before any load Tomorrow counts as shown. It turns hidden only when a load finds no
        // Tomorrow box, so an empty list means something different here than after a reload.
        QVERIFY(!data.isTomorrowHidden());
        QVDate::setFixedNow(utc(2026, 3, 10, 15));
        // With Tomorrow shown, today and tomorrow have boxes of their own and Scheduled begins the
        // day after: from 10 March 15:00 that is 12 March at midnight.
        QCOMPARE(data.startOfScheduled(), utc(2026, 3, 12));
        // An invalid date releases the fixed clock. This has to happen here because cleanup()
        // resets the loader and not the clock.
        QVDate::setFixedNow(QVDate());
    }

    // The box dictionary and the sidebar's boxes as read from the box table.
    void boxesFromTheBoxTable_data()
    {
        // The entries column holds the whole dictionary in sorted form, while the dynamic column
        // holds the sidebar's uuids in the order they must appear.
        QTest::addColumn<QList<BoxRow>>("rows");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("dynamic");
        QTest::addColumn<bool>("tomorrowHidden");

        QTest::newRow("empty table") << QList<BoxRow>{} << withInMemoryBoxes({}) << QStringList{} << true;
        // Ten rows are stored but six reach the sidebar: Inbox, Trash, Completed and Projects are
        // found in the dictionary alone. Waiting is saved first with the lowest position and still
        // comes last, so neither the order of saving nor rising position would give the expected
        // list.
        QTest::newRow("every box shown, sidebar in the fixed order")
            << QList<BoxRow>{{"W", QVBoxTypeWaiting, false, 1},  {"I", QVBoxTypeInbox, false, 2},
                             {"M", QVBoxTypeSomeday, false, 3},  {"S", QVBoxTypeScheduled, false, 4},
                             {"X", QVBoxTypeTrash, false, 5},    {"W2", QVBoxTypeTomorrow, false, 6},
                             {"N", QVBoxTypeNext, false, 7},     {"T", QVBoxTypeToday, false, 8},
                             {"C", QVBoxTypeCompleted, false, 9}, {"P", QVBoxTypeProjects, false, 10}}
            << withInMemoryBoxes({"completed=C", "inbox=I", "next=N", "projects=P", "scheduled=S", "someday=M",
                                  "today=T", "tomorrow=W2", "trash=X", "waiting=W"})
            << QStringList{"T", "N", "W2", "S", "M", "W"} << false;
        // Here W is the Tomorrow box. Hidden rows are missing from the dictionary too, not just
        // from the sidebar, and the hidden Tomorrow row makes the flag true.
        QTest::newRow("hidden rows are absent")
            << QList<BoxRow>{{"T", QVBoxTypeToday, true, 1}, {"W", QVBoxTypeTomorrow, true, 2},
                             {"N", QVBoxTypeNext, false, 3}}
            << withInMemoryBoxes({"next=N"}) << QStringList{"N"} << true;
        // The row with the higher position is saved first, so a rule of taking the last saved row
        // would pick N-low and fail.
        QTest::newRow("of two rows of a type the higher position wins")
            << QList<BoxRow>{{"N-high", QVBoxTypeNext, false, 9}, {"N-low", QVBoxTypeNext, false, 1}}
            << withInMemoryBoxes({"next=N-high"}) << QStringList{"N-high"} << true;
        // The stored Contexts and Goals rows do not displace the in-memory boxes: the dictionary
        // still has an empty uuid under those keys, not CTX or GL. User and None rows get no entry
        // at all.
        QTest::newRow("stored rows of other types are passed over")
            << QList<BoxRow>{{"CTX", QVBoxTypeContexts, false, 1}, {"USR", QVBoxTypeUser, false, 2},
                             {"GL", QVBoxTypeGoals, false, 3}, {"NONE", QVBoxTypeNone, false, 4},
                             {"T", QVBoxTypeToday, false, 5}}
            << withInMemoryBoxes({"today=T"}) << QStringList{"T"} << true;
    }

    void boxesFromTheBoxTable()
    {
        QFETCH(QList<BoxRow>, rows);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, dynamic);
        QFETCH(bool, tomorrowHidden);
        // A new database for each data row keeps the boxes of the previous row out of the table.
        QVERIFY(!openFreshDatabase().isEmpty());
        for (const BoxRow &row : rows) {
            auto box = std::make_shared<Box>();
            box->setUuid(row.uuid);
            box->setType(row.type);
            box->setHidden(row.hidden);
            box->setPosition(row.position);
            QVERIFY(QVDatabase::current()->dbBox().save(box, true));
        }

        QVGlobalData &data = QVGlobalData::sharedInstance();
        // The full reload is used here, which shows that it covers the boxes; failedBoxRead()
        // calls reloadBoxes() by itself.
        data.reloadData();
        QCOMPARE(boxEntries(data.boxes()), entries);
        QCOMPARE(uuidsOf(data.dynamicBoxes()), dynamic);
        QCOMPARE(data.isTomorrowHidden(), tomorrowHidden);
        QVDate::setFixedNow(utc(2026, 3, 10, 15));
        // The first scheduled day follows the flag just checked: with Tomorrow hidden, 10 March
        // leads to 11 March, and with Tomorrow shown it leads to 12 March.
        QCOMPARE(data.startOfScheduled(), tomorrowHidden ? utc(2026, 3, 11) : utc(2026, 3, 12));
        QVDate::setFixedNow(QVDate());

        // The box of a type is the dictionary's; the in-memory ones are always there.
        for (const QVBoxType type : {QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeInbox}) {
            // Both sides are null when the type has no stored row, as in the empty table, so a
            // missing box has to be missing from both lookups.
            const BoxPtr box = data.boxWithType(type);
            QCOMPARE(box, data.boxes().value(boxTypeEnumToStr(type)));
            if (box)
                QCOMPARE(int(box->type()), int(type));
        }
        for (const QVBoxType type : {QVBoxTypeContexts, QVBoxTypeGoals, QVBoxTypeFilters}) {
            QVERIFY(data.boxWithType(type));
            QCOMPARE(int(data.boxWithType(type)->type()), int(type));
            // The empty uuid shows that this is the in-memory box even in the data row that stores
            // Contexts and Goals boxes of its own.
            QVERIFY(data.boxWithType(type)->uuid().isEmpty());
        }
        // These two types have no box in any data row, not even in the one that stores a row of
        // each.
        QVERIFY(!data.boxWithType(QVBoxTypeNone));
        QVERIFY(!data.boxWithType(QVBoxTypeUser));
    }

    // A box read that fails leaves only the in-memory boxes and counts Tomorrow as hidden.
    void failedBoxRead()
    {
        restartLog();
        const QString path = openFreshDatabase();
        QVERIFY(!path.isEmpty());
        auto box = std::make_shared<Box>();
        box->setUuid(QStringLiteral("W"));
        box->setType(QVBoxTypeTomorrow);
        QVERIFY(QVDatabase::current()->dbBox().save(box, true));
        QVGlobalData &data = QVGlobalData::sharedInstance();
        // A first good read shows Tomorrow as visible, so the change checked further down can come
        // only from the failing read.
        data.reloadBoxes();
        QVERIFY(!data.isTomorrowHidden());

        // Renaming the table makes the next query fail while the database itself stays open, which
        // sets this case apart from having no database.
        execPlain(path, QStringLiteral("alter table zbox rename to zbox_gone"));
        data.reloadBoxes();
        // The Tomorrow box from the earlier read must be gone: a failed read does not keep the old
        // dictionary.
        QCOMPARE(boxEntries(data.boxes()), withInMemoryBoxes({}));
        QVERIFY(data.dynamicBoxes().isEmpty());
        QVERIFY(data.isTomorrowHidden());
        UnInitQuorvaLog();
    }

    // Saved filters that are not deleted, by title read as pinyin; the titles of open goals by
    // position.
    void reloadFiltersAndGoals()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        const QVDate past = QVDate::fromTimeIntervalSince1970(1700000000);
        // QVERIFY inside a lambda returns from the lambda alone. A failed save still marks the
        // test as failed, but the lines after the call go on running.
        const auto filter = [&](const QString &uuid, const QString &title, qint64 position, bool deleted) {
            auto item = std::make_shared<Filter>();
            item->setUuid(uuid);
            item->setTitle(title);
            item->setPosition(position);
            if (deleted)
                item->setDeleted(past);
            QVERIFY(db->dbFilter().save(item, true));
        };
        // Positions are chosen to disagree with the titles. By position the live filters would
        // come as ZHANG, late, Early, li; read as pinyin the two Chinese titles are zhang and li,
        // which gives Early, late, li, ZHANG.
        filter("ZHANG", QStringLiteral("张"), 1, false);
        filter("late", "late", 2, false);
        filter("gone", "Alpha", 3, true);
        filter("Early", "Early", 4, false);
        filter("li", QStringLiteral("李"), 5, false);
        // The last argument is a pointer to the setter that closes the goal in one particular way,
        // by giving it a date; null leaves the goal open. The title doubles as the uuid, so titles
        // must differ.
        const auto goal = [&](const QString &title, qint64 position, void (QVObject::*state)(const QVDate &)) {
            auto item = std::make_shared<Goal>();
            item->setUuid(title);
            item->setTitle(title);
            item->setPosition(position);
            if (state)
                (item.get()->*state)(past);
            QVERIFY(db->dbGoal().save(item, true));
        };
        // The closed goals take positions 0 to 2, before and between the open ones, so one let
        // through by mistake would show up in the list. The open goal saved first has the higher
        // position and must come last.
        goal("third", 3, nullptr);
        goal("done", 0, &QVObject::setCompleted);
        goal("binned", 1, &QVObject::setTrashed);
        goal("first", 1, nullptr);
        goal("gone", 2, &QVObject::setDeleted);
        goal("archived", 2, &QVObject::setArchived);

        QVGlobalData &data = QVGlobalData::sharedInstance();
        data.reloadData();
        QCOMPARE(uuidsOf(data.filters()), (QStringList{"Early", "late", "li", "ZHANG"}));
        QCOMPARE(data.goalsName(), (QStringList{"first", "third"}));

        // Both lists are filled at this point, so finding them empty after the reloads shows that
        // a missing database clears them instead of leaving the old values.
        const std::shared_ptr<QVDatabase> database = QVDatabase::replaceCurrent(nullptr);
        data.reloadFilters();
        data.reloadGoalsName();
        QVERIFY(data.filters().isEmpty() && data.goalsName().isEmpty());
        // Puts the database back as the current one for the tests that follow.
        QVDatabase::replaceCurrent(database);
    }

    // After a box reload, the Tomorrow box's hidden flag decides; no Tomorrow box, or no list
    // at all, counts as hidden.
    void tomorrowHidden_data()
    {
        // The optional keeps a failed read, which has no value, apart from a read that found
        // nothing, which has an empty list. Both must end with Tomorrow hidden.
        QTest::addColumn<std::optional<QList<LoadedBox>>>("boxes");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("no boxes loaded") << std::optional<QList<LoadedBox>>(QList<LoadedBox>()) << true;
        QTest::newRow("failed read") << std::optional<QList<LoadedBox>>() << true;
        QTest::newRow("no tomorrow box")
            << std::optional(QList<LoadedBox>{{QVBoxTypeToday, false, nullptr}, {QVBoxTypeNext, false, nullptr}}) << true;
        QTest::newRow("tomorrow shown")
            << std::optional(QList<LoadedBox>{{QVBoxTypeToday, false, nullptr}, {QVBoxTypeTomorrow, false, nullptr}})
            << false;
        QTest::newRow("tomorrow hidden") << std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, true, nullptr}}) << true;
        // Together with the next row this shows that the last Tomorrow entry decides in both
        // directions; a rule such as hidden if any entry is hidden would fail the second one.
        QTest::newRow("a later tomorrow row replaces an earlier one")
            << std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, false, nullptr}, {QVBoxTypeTomorrow, true, nullptr}})
            << true;
        QTest::newRow("a later shown row wins too")
            << std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, true, nullptr}, {QVBoxTypeTomorrow, false, nullptr}})
            << false;
    }

    void tomorrowHidden()
    {
        QFETCH(std::optional<QList<LoadedBox>>, boxes);
        QFETCH(bool, hidden);
        QVGlobalData &data = QVGlobalData::sharedInstance();

        int reads = 0;
        // The loader takes the place of the box table, so the boxes reach the cache exactly as
        // listed. The counter proves that one reload asks it once.
        data.setBoxesLoader([&]() {
            ++reads;
            return boxes;
        });
        data.reloadBoxes();
        QCOMPARE(reads, 1);
        QCOMPARE(data.isTomorrowHidden(), hidden);
        // A failed read leaves an empty list, so callers of loadedBoxes() do not see the
        // difference between the two cases.
        QCOMPARE(data.loadedBoxes().size(), boxes ? boxes->size() : 0);

        // The list taken over directly gives the same answer.
        data.setLoadedBoxes(std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, !hidden, nullptr}}));
        // The opposite answer is set first, so the next call has to change the flag and cannot
        // pass on the value left by the reload.
        QCOMPARE(data.isTomorrowHidden(), !hidden);
        data.setLoadedBoxes(boxes);
        QCOMPARE(data.isTomorrowHidden(), hidden);
    }

    // When the slots run in order, cleanup() has removed the loader and the current database is
    // the one from reloadFiltersAndGoals(), which holds no boxes. The list set by hand must be
    // replaced by that empty result, and Tomorrow then counts as hidden.
    void reloadWithoutLoaderLoadsNoBoxes()
    {
        QVGlobalData &data = QVGlobalData::sharedInstance();
        data.setLoadedBoxes(std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, false, nullptr}}));
        QVERIFY(!data.isTomorrowHidden());
        data.reloadBoxes();
        QVERIFY(data.loadedBoxes().isEmpty());
        QVERIFY(data.isTomorrowHidden());
    }

    // The cached contacts are the accepted, undeleted ones, by name (e-mail when the name is
    // empty) read as pinyin.
    void reloadContacts()
    {
        restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        storedContact("ZHANG", QStringLiteral("张三"), "zhang@x.com", QVStrContactStatusPassed, 1);
        storedContact("WAIT", "Aaron", "aaron@x.com", QVStrContactStatusWaiting, 2);
        storedContact("GONE", "Abe", "abe@x.com", QVStrContactStatusPassed, 3, true);
        storedContact("MAIL", "", "lee@x.com", QVStrContactStatusPassed, 4);
        storedContact("BOB", "bob", "bob@x.com", QVStrContactStatusPassed, 5);
        storedContact("LI", QStringLiteral("李四"), "li@x.com", QVStrContactStatusPassed, 6);
        storedContact("BOB2", "Bob", "bob2@x.com", QVStrContactStatusPassed, 0);

        QVGlobalData &data = QVGlobalData::sharedInstance();
        data.reloadContacts();
        QCOMPARE(uuidsOf(data.contacts()), (QStringList{"BOB2", "BOB", "MAIL", "LI", "ZHANG"}));

        // A reload replaces the list whole; a kept copy stays as it was.
        const QList<ContactPtr> kept = data.contacts();
        storedContact("ANN", "Ann", "ann@x.com", QVStrContactStatusPassed, 7);
        data.reloadContacts();
        QCOMPARE(uuidsOf(data.contacts()).first(), QStringLiteral("ANN"));
        // The cache now holds six contacts, while the copy taken before the reload still has five,
        // so code that walks a copy is not disturbed by a reload.
        QCOMPARE(kept.size(), 5);

        // A failed read leaves no list.
        execPlain(QDir::current().filePath(QStringLiteral("Quorva.sqlite")),
                  QStringLiteral("alter table zcontact rename to zcontact_gone"));
        // The renamed table makes the query fail. The six contacts from the last good read must
        // not survive it.
        data.reloadContacts();
        QVERIFY(data.contacts().isEmpty());
        UnInitQuorvaLog();
    }

    // The quick-add names: open projects only, live tags by rank descending.
    void reloadProjectAndTagNames()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        const QVDate past = QVDate::fromTimeIntervalSince1970(1700000000);
        const auto project = [&](const QString &title, qint64 position, bool completed) {
            auto item = std::make_shared<Project>();
            item->setUuid(title);
            item->setTitle(title);
            item->setPosition(position);
            if (completed)
                item->setCompleted(past);
            QVERIFY(db->dbProject().save(item, true));
        };
        // The completed project has position 0 and would head the list if it were let through. The
        // open ones are saved in reverse, so the expected order can come only from their
        // positions.
        project(QStringLiteral("Second"), 2, false);
        project(QStringLiteral("Done"), 0, true);
        project(QStringLiteral("First"), 1, false);
        const auto tag = [&](const QString &title, qint64 rank, bool deleted) {
            auto item = std::make_shared<Tag>();
            item->setUuid(title);
            item->setTitle(title);
            item->setRank(rank);
            if (deleted)
                item->setDeleted(past);
            QVERIFY(db->dbTag().save(item, true));
        };
        // The deleted tag has the highest rank and would come first if it were counted; of the
        // live ones rank 3 goes before rank 1.
        tag(QStringLiteral("low"), 1, false);
        tag(QStringLiteral("gone"), 5, true);
        tag(QStringLiteral("high"), 3, false);

        QVGlobalData &data = QVGlobalData::sharedInstance();
        data.reloadProjects();
        data.reloadTagsName();
        QCOMPARE(data.projectsName(), (QStringList{"First", "Second"}));
        QCOMPARE(data.tagsName(), (QStringList{"high", "low"}));

        // As with filters and goals, names already loaded must be cleared when no database is
        // current.
        const std::shared_ptr<QVDatabase> database = QVDatabase::replaceCurrent(nullptr);
        data.reloadProjects();
        data.reloadTagsName();
        QVERIFY(data.projectsName().isEmpty() && data.tagsName().isEmpty());
        QVDatabase::replaceCurrent(database);
    }

    // Having no current database is a normal state for the cache: the reload ends with an empty
    // list and does not fail.
    void noContactsWithoutADatabase()
    {
        const std::shared_ptr<QVDatabase> database = QVDatabase::replaceCurrent(nullptr);
        QVGlobalData::sharedInstance().reloadContacts();
        QVERIFY(QVGlobalData::sharedInstance().contacts().isEmpty());
        QVDatabase::replaceCurrent(database);
    }
};

// The class is declared in a .cpp file, so the code moc generates for it is included below, where
// the full class is visible.
QUORVA_TEST_MAIN(TestQVGlobalData)
#include "tst_QVGlobalData.moc"
