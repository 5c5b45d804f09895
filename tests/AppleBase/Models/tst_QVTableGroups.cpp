/*
 * Checks which group headings QVTableGroups::groupKeysForBox returns for a box number and a group
 * type. initTestCase fills a fresh database with projects, contexts and contacts once, and the
 * rows of keyLists_data are judged against that shared content, so changing a saved name or
 * position changes the expected lists. Expected headings come mostly from localization keys
 * through texts(), while names of projects, contexts and contacts are spelled out.
 * keysAreLocalizedTexts compares with literal words instead.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Contact.h"
#include "Context.h"
#include "Project.h"
#include "QVDBContact.h"
#include "QVDBContext.h"
#include "QVDBProject.h"
#include "QVGlobalData.h"
#include "QVLocalizedString.h"
#include "QVTableGroups.h"

namespace {

// The texts of localization keys.
QStringList texts(std::initializer_list<const char *> keys)
{
    QStringList list;
    for (const char *key : keys)
        list << QVLocalizedString(key);
    return list;
}

// The position decides the place in the project headings, not the order of saving: Home is saved
// first with 2, Work second with 1, and Work is expected first. A failing QVERIFY returns only
// from this helper; the caller goes on, but QTest still records the failure.
void saveProject(const QString &name, qint64 position, bool completed = false, bool trashed = false)
{
    auto project = std::make_shared<Project>();
    project->setUuid(QStringLiteral("P-") + name);
    project->setTitle(name);
    project->setPosition(position);
    project->setCreated(QVDate::fromTimeIntervalSince1970(1700000000));
    if (completed)
        project->setCompleted(QVDate::fromTimeIntervalSince1970(1700000100));
    if (trashed)
        project->setTrashed(QVDate::fromTimeIntervalSince1970(1700000200));
    QVERIFY(QVDatabase::current()->dbProject().save(project, true));
}

// Same rule as for projects: Phone with position 1 is expected before Office with position 2,
// although Office is saved first.
void saveContext(const QString &name, qint64 position)
{
    auto context = std::make_shared<Context>();
    context->setUuid(QStringLiteral("C-") + name);
    context->setTitle(name);
    context->setPosition(position);
    QVERIFY(QVDatabase::current()->dbContext().save(context, true));
}

// Contacts get no position. They are saved as Ann, bob, 50% off, yet their headings are expected
// as 50% off, Ann, bob, so the order of saving does not carry over.
void saveContact(const QString &uuid, const QString &name, const QString &email)
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(uuid);
    contact->setName(name);
    contact->setEmail(email);
    contact->setStatus(QVStrContactStatusPassed);
    QVERIFY(QVDatabase::current()->dbContact().save(contact, true));
}

// Shared by three start time rows that differ in what follows: Scheduled adds four headings for
// daily to yearly repeats, the others add a single repeat heading.
QStringList startBands()
{
    return texts({"groupby_time_before_today", "groupby_time_today", "groupby_time_tomorrow",
                  "groupby_time_thisweek", "groupby_time_nextweek", "groupby_time_thismonth",
                  "groupby_time_nextmonth"});
}

// Already ends with the repeat heading, unlike startBands, so the rows below must not append it
// again.
QStringList dueBands()
{
    return texts({"groupby_overdue", "groupby_due_today", "groupby_due_tomorrow",
                  "groupby_due_this_week", "groupby_due_next_week", "groupby_due_this_month",
                  "groupby_due_next_month_and_later", "groupby_no_deadline", "repeat"});
}

} // namespace

class TestQVTableGroups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Must come first, because the save helpers write through QVDatabase::current(). If it
        // yields an empty text, QVERIFY leaves this method and QTest does not run the tests.
        QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
        // Completed and trashed projects keep their groups.
        saveProject(QStringLiteral("Home"), 2);
        saveProject(QStringLiteral("Work"), 1);
        saveProject(QStringLiteral("Done"), 3, true);
        saveProject(QStringLiteral("Bin"), 4, false, true);
        saveContext(QStringLiteral("Office"), 2);
        saveContext(QStringLiteral("Phone"), 1);
        saveContact(QStringLiteral("K1"), QStringLiteral("Ann"), QStringLiteral("ann@example.com"));
        saveContact(QStringLiteral("K2"), QString(), QStringLiteral("bob@example.com"));
        // Placeholder-like text in a name stays text.
        saveContact(QStringLiteral("K3"), QStringLiteral("50% off %d %@"), QStringLiteral("carol@example.com"));
        // Has to follow the saves: a reload done earlier could not include the contexts and
        // contacts written above.
        QVGlobalData::sharedInstance().reloadContexts();
        QVGlobalData::sharedInstance().reloadContacts();
    }

    // Box and group type are given as plain numbers, with the box named in most row titles.
    // tomorrowHidden does not go to groupKeysForBox as an argument; keyLists puts it into the
    // global data.
    void keyLists_data()
    {
        QTest::addColumn<qint32>("boxType");
        QTest::addColumn<qint64>("groupType");
        QTest::addColumn<bool>("tomorrowHidden");
        QTest::addColumn<QStringList>("expected");

        // A list without grouping is expected to have exactly one marker entry, not an empty list.
        const QStringList noGroup{QStringLiteral("__NO_GROUP__")};
        // In the rows below the Now heading stands first for boxes 3 and 16 and appears for no
        // other box.
        const QStringList now = texts({"quorva_now"});
        // Positions 1 to 4 give this order. The completed and the trashed project stay in their
        // places instead of being dropped.
        const QStringList projects{"Work", "Home", "Done", "Bin"};
        const QStringList contexts{"Phone", "Office"};
        const QStringList boxes = texts({"inbox", "today", "next", "tomorrow", "scheduled", "someday", "waiting"});
        const QStringList boxesWithoutTomorrow = texts({"inbox", "today", "next", "scheduled", "someday", "waiting"});

        // Group types 0, 1, 10 and the unknown 99 all lead to the same marker, so an unexpected
        // number is answered like no grouping at all.
        QTest::newRow("ungrouped") << 5 << qint64(0) << false << noGroup;
        QTest::newRow("group type 1") << 2 << qint64(1) << false << noGroup;
        QTest::newRow("old contact grouping") << 13 << qint64(10) << false << noGroup;
        QTest::newRow("unknown group type") << 5 << qint64(99) << false << noGroup;

        // Two fixed headings close the project list, the one for entries without a project and the
        // one for projects themselves.
        QTest::newRow("project, Today") << 3 << qint64(2) << false << now + projects + texts({"not_set", "projects"});
        QTest::newRow("project, Next") << 5 << qint64(2) << false << projects + texts({"not_set", "projects"});
        QTest::newRow("context, one context") << 16 << qint64(3) << false << now + contexts + texts({"not_set"});
        QTest::newRow("context, Someday") << 7 << qint64(3) << false << contexts + texts({"not_set"});
        QTest::newRow("priority, Today") << 3 << qint64(4) << false
                                         << now + texts({"priority_high", "priority_medium", "priority_low", "not_set"});
        QTest::newRow("priority, Waiting") << 8 << qint64(4) << false
                                           << texts({"priority_high", "priority_medium", "priority_low", "not_set"});

        // Today and Tomorrow are split by time of day, the other boxes by date bands. Tomorrow
        // lacks both Now and the band for earlier starts.
        QTest::newRow("start time, Today") << 3 << qint64(5) << false
            << texts({"quorva_now", "groupby_time_before_today", "groupby_all_day", "groupby_morning", "groupby_afternoon"});
        QTest::newRow("start time, Tomorrow") << 4 << qint64(5) << false
            << texts({"groupby_all_day", "groupby_morning", "groupby_afternoon"});
        QTest::newRow("start time, Scheduled") << 6 << qint64(5) << false
            << startBands() + texts({"groupby_time_daily", "groupby_time_weekly", "groupby_time_monthly", "groupby_time_yearly"});
        QTest::newRow("start time, one context") << 16 << qint64(5) << false << now + startBands() + texts({"repeat"});
        QTest::newRow("start time, Next") << 5 << qint64(5) << false << startBands() + texts({"repeat"});

        QTest::newRow("due date, Today") << 3 << qint64(6) << false << now + dueBands();
        QTest::newRow("due date, Waiting") << 8 << qint64(6) << false << dueBands();
        QTest::newRow("completion day") << 9 << qint64(7) << false << texts({"groupby_time_today"});
        QTest::newRow("project status") << 12 << qint64(8) << false << texts({"active_projects", "inactive_projects"});

        // Hiding Tomorrow removes its heading for boxes 11 and 16, while search, box 22, keeps it
        // in both rows.
        QTest::newRow("box, one project, Tomorrow shown") << 11 << qint64(9) << false
                                                          << boxes + texts({"repeat", "completed"});
        QTest::newRow("box, one project, Tomorrow hidden") << 11 << qint64(9) << true
                                                           << boxesWithoutTomorrow + texts({"repeat", "completed"});
        QTest::newRow("box, one goal") << 14 << qint64(9) << false
            << boxes + texts({"repeat", "active_projects", "inactive_projects", "completed"});
        QTest::newRow("box, one context, Tomorrow hidden") << 16 << qint64(9) << true
                                                           << now + boxesWithoutTomorrow + texts({"repeat"});
        QTest::newRow("box, search, Tomorrow hidden") << 22 << qint64(9) << true
            << boxes + texts({"projects", "completed", "archived", "trash"});
        QTest::newRow("box, search, Tomorrow shown") << 22 << qint64(9) << false
            << boxes + texts({"projects", "completed", "archived", "trash"});
        // Box 13 gets the plain box headings for group type 9, although group type 10 on the same
        // box gives only the marker.
        QTest::newRow("box, another list") << 13 << qint64(9) << false << boxes;

        // The name "50% off %d %@" has to come through unchanged, which would fail if it were ever
        // used as a format string. Two fixed headings, Others and Mine, follow the contacts.
        QTest::newRow("contacts") << 8 << qint64(11) << false
            << QStringList{"Sent to 50% off %d %@ (carol@example.com)", "Sent to Ann (ann@example.com)",
                           "Sent to bob@example.com", "Sent to Others", "Mine"};
    }

    void keyLists()
    {
        QFETCH(qint32, boxType);
        QFETCH(qint64, groupType);
        QFETCH(bool, tomorrowHidden);
        QFETCH(QStringList, expected);
        // Set for each row, also where the result does not depend on it, so that no row runs with
        // the flag left behind by the row before.
        QVGlobalData::sharedInstance().setLoadedBoxes(
            QList<QVGlobalData::LoadedBox>{{QVBoxTypeTomorrow, tomorrowHidden, nullptr}});

        QCOMPARE(QVTableGroups::groupKeysForBox(boxType, groupType), expected);
    }

    // The keys are the texts of the table, not the localization keys.
    void keysAreLocalizedTexts()
    {
        // Literal words are used because texts() takes the same lookup as the code under test: a
        // lookup that handed back the key itself would match on both sides in keyLists. The words
        // are English, so the test needs the English texts to be in use.
        QCOMPARE(QVTableGroups::groupKeysForBox(QVBoxTypeToday, QVGroupTypeStartAt),
                 (QStringList{"Now", "Earlier", "All Day", "Morning", "Afternoon"}));
    }
};

QUORVA_TEST_MAIN(TestQVTableGroups)
#include "tst_QVTableGroups.moc"
