// The sidebar: its rows (item conversions and predicates, tree order, kinds and heights), the
// selection by id and type against the rows the view shows, the selection kept across rebuilds
// and folding, the counts, the context menu and its commands with both answers of their
// confirmations.

#include "MenuTestSupport.h"
#include "ShellTestFixture.h"

#include "Filter.h"
#include "Goal.h"
#include "KWAlertView.h"
#include "LeftMenuViewController.h"
#include "QVAlertUtils.h"
#include "QVAlertUtilsPresenter.h"
#include "QVDBFilter.h"
#include "QVDBGoal.h"
#include "QVDBTask.h"
#include "QVDBTransaction.h"
#include "QVKeys.h"
#include "QVLeftMenuModel.h"
#include "QVLeftMenuRoles.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVPropertyList.h"
#include "QVTableDragData.h"
#include "QuorvaTestAlerts.h"
#include "Task.h"

#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTreeView>
#include <QDropEvent>

using namespace ShellTest;

namespace {

// ---- Store content ----

struct Content
{
    // The defaults give 3 project rows, 2 goals, 2 contexts and 2 filters. The row arithmetic in
    // selectById relies on those numbers, so changing a default means changing that arithmetic and
    // the expected rows in treeOrder_data.
    int projects = 3;           // active projects P0, P1, …
    // Inactive projects are stored but get no row in the sidebar, so this number never enters the
    // row counts.
    int inactiveProjects = 1;   // inactive projects I0, …
    int goals = 2;              // G0, G1, …
    int contexts = 2;           // C0, C1, …
    int filters = 2;            // F0, F1, … (titled so that they sort in that order)
    // Only types listed in kStoredBoxes have an effect here, because makeStore sets the hidden
    // flag while it walks that list.
    QList<QVBoxType> hidden;    // shown boxes to hide
};

// The Goals, Contexts and Filters boxes are not stored here, although the tests ask boxOf for the
// last two of them.
const QList<QVBoxType> kStoredBoxes = {QVBoxTypeInbox,    QVBoxTypeToday,   QVBoxTypeTomorrow, QVBoxTypeNext,
                                       QVBoxTypeScheduled, QVBoxTypeSomeday, QVBoxTypeWaiting,  QVBoxTypeCompleted,
                                       QVBoxTypeTrash,     QVBoxTypeProjects};

// Starts from a fresh database for each call and stops at the first save that fails. Callers wrap
// it in QVERIFY, so a half-filled store ends the test before a Sidebar is built on it.
bool makeStore(const Content &content)
{
    if (openFreshDatabase().isEmpty())
        return false;
    for (QVBoxType type : kStoredBoxes) {
        auto box = std::make_shared<Box>();
        box->setUuid(newUuid());
        box->setType(type);
        box->setHidden(content.hidden.contains(type));
        if (!QVDatabase::current()->dbBox().save(box, true))
            return false;
    }
    // Positions step by 1024, so P0, P1 and P2 sit at 0, 1024 and 2048. A later project with a
    // larger position, such as the P3 at 9000 in selectionKeptAcrossRefresh, lands below them.
    for (int i = 0; i < content.projects; ++i) {
        if (!storeProject(QStringLiteral("P%1").arg(i), QVProjectStatusActive, QVDate(),
                          [i](Project &p) { p.setPosition(qint64(i) * 1024); }))
            return false;
    }
    for (int i = 0; i < content.inactiveProjects; ++i) {
        if (!storeProject(QStringLiteral("I%1").arg(i), QVProjectStatusInactive))
            return false;
    }
    for (int i = 0; i < content.goals; ++i) {
        if (!storeGoal(QStringLiteral("G%1").arg(i), i))
            return false;
    }
    // Contexts are saved directly, with a new id for each, and their position equals their number,
    // which keeps C0 above C1.
    for (int i = 0; i < content.contexts; ++i) {
        auto context = std::make_shared<Context>();
        context->setUuid(newUuid());
        context->setTitle(QStringLiteral("C%1").arg(i));
        context->setPosition(i);
        if (!QVDatabase::current()->dbContext().save(context, true))
            return false;
    }
    for (int i = 0; i < content.filters; ++i) {
        if (!storeFilter(QStringLiteral("F%1").arg(i)))
            return false;
    }
    // boxOf and filterNamed read from the shared global data and not from the database, so the
    // reload has to come after the last save. Without it they would work on whatever was loaded
    // before this store was filled.
    QVGlobalData::sharedInstance().reloadData();
    return true;
}

// Looks through findAll first and then falls back to findByName. activateAndDeactivate uses it to
// fetch the inactive I0 as well as active projects.
QVObjectPtr projectNamed(const QString &title)
{
    for (const ProjectPtr &project : QVDatabase::current()->dbProject().findAll()) {
        if (project->title() == title)
            return project;
    }
    // The loop returns on its first pass, so it yields the first match, and an empty result falls
    // through to the null return.
    for (const ProjectPtr &project : QVDatabase::current()->dbProject().findByName(title))
        return project;
    return nullptr;
}

// Returns null when no goal has the title. deleteCommands depends on that, since it tries the
// kinds one after another until one of them answers.
QVObjectPtr goalNamed(const QString &title)
{
    for (const GoalPtr &goal : QVDatabase::current()->dbGoal().findAll()) {
        if (goal->title() == title)
            return goal;
    }
    return nullptr;
}

QVObjectPtr contextNamed(const QString &title)
{
    for (const ContextPtr &context : QVDatabase::current()->dbContext().findAll()) {
        if (context->title() == title)
            return context;
    }
    return nullptr;
}

// Reads the filters of the global data, so a filter saved after makeStore would not be found here
// until the next reloadData.
QVObjectPtr filterNamed(const QString &title)
{
    for (const FilterPtr &filter : QVGlobalData::sharedInstance().filters()) {
        if (filter->title() == title)
            return filter;
    }
    return nullptr;
}

// Gives the object held by the global data, not a new copy. clicksOnRowsThatCannotBeSelected
// compares the sidebar's selected item with it directly.
QVObjectPtr boxOf(QVBoxType type)
{
    return QVGlobalData::sharedInstance().boxWithType(type);
}

// Turns an object into the short text that the data tables and the recorded events share, such as
// "goal G1". The kind is checked before each static cast, so the cast matches the object.
QString describe(const QVObjectPtr &object)
{
    if (!object)
        return QStringLiteral("nothing");
    // Boxes are named by their box type number and not by a title, so the text does not depend on
    // the language: Completed is "box 9". These are box types, not the menu item types the rows
    // carry.
    if (object->isBox())
        return QStringLiteral("box %1").arg(qint32(static_cast<const Box &>(*object).type()));
    if (object->isProject())
        return QStringLiteral("project ") + static_cast<const Project &>(*object).title();
    if (object->isGoal())
        return QStringLiteral("goal ") + static_cast<const Goal &>(*object).title();
    if (object->isContext())
        return QStringLiteral("context ") + static_cast<const Context &>(*object).title();
    if (object->isFilter())
        return QStringLiteral("filter ") + static_cast<const Filter &>(*object).title();
    return QStringLiteral("other");
}

// ---- The main window's side ----

class RecordingDelegate : public QObject, public QVLeftMenuDelegate, public QVItemEditDelegate
{
public:
    // Every callback appends one line, so a test compares both which calls came and in what order.
    // Tests clear the list after their setup so that setup selections do not count.
    QStringList events;
    void leftMenuDidSelectItem(const QVObjectPtr &item) override { events << QStringLiteral("select ") + describe(item); }
    void leftMenuDidDeleteItem(const QVObjectPtr &item) override { events << QStringLiteral("delete ") + describe(item); }
    void leftMenuDidArchiveCompletedItems() override { events << QStringLiteral("archived"); }
    void leftMenuDidClearTrashedItems() override { events << QStringLiteral("emptied"); }
    void leftMenuDidAcceptDropItems() override { events << QStringLiteral("dropped"); }
    void leftMenuRightArrowKeyPressed() override { events << QStringLiteral("right"); }
    void actorDidEditProject(void *, const std::shared_ptr<Project> &p, EditType type) override
    {
        // The edit type is appended as a number, so editing P1 with type 6 is recorded as "edit
        // project P1 6".
        events << QStringLiteral("edit project %1 %2").arg(p->title()).arg(type);
    }
    void actorDidEditContext(void *, const std::shared_ptr<Context> &c, EditType type) override
    {
        events << QStringLiteral("edit context %1 %2").arg(c->title()).arg(type);
    }
    void actorDidEditGoal(void *, const std::shared_ptr<Goal> &g, EditType type) override
    {
        events << QStringLiteral("edit goal %1 %2").arg(g->title()).arg(type);
    }
};

// Answers the alerts with the button titled s_click, recording their tags and the messages of the
// modal ones.
QString s_click;
QList<qint64> s_alertTags;
QStringList s_alertMessages;
class ClickingAlert : public KWAlertView
{
protected:
    // Answers a modal alert at once, without an event loop. The position in the list of titles is
    // added to firstButtonIndex, so the second button gives firstButtonIndex + 1, and a title that
    // no button has gives -1.
    qint64 runModal() override
    {
        s_alertTags << tag();
        s_alertMessages << message();
        const qsizetype position = buttonTitles().indexOf(s_click);
        return position < 0 ? -1 : firstButtonIndex + position;
    }

    // The non-modal form reports its answer through didEndSheet before present() returns. Only the
    // tag is recorded here. If no button has the title, the alert closes without an answer, which
    // is how a test plays a dismissed alert.
    void present() override
    {
        s_alertTags << tag();
        const qsizetype position = buttonTitles().indexOf(s_click);
        if (position < 0)
            closeWithoutAnswer();
        else
            didEndSheet(firstButtonIndex + position);
    }
};

// ---- Rows as the view shows them ----

// The view's own walk over its visible rows: index by index downwards.
QModelIndexList viewRows(const QTreeView *view)
{
    // Children of a folded group are skipped by indexBelow, so a position in this list is the row
    // number as the user sees it. That makes it an independent check on the controller's own row
    // numbers. An empty model gives an empty list.
    QModelIndexList rows;
    for (QModelIndex index = view->model()->index(0, 0); index.isValid(); index = view->indexBelow(index))
        rows << index;
    return rows;
}

// Joins the menu item type and the title, as in "13 P0". A separator has no title and comes out as
// its bare type, "21".
QString rowText(const QModelIndex &index)
{
    const int type = index.data(QVLeftMenuTypeRole).toInt();
    const QString title = index.data().toString();
    return title.isEmpty() ? QString::number(type) : QStringLiteral("%1 %2").arg(type).arg(title);
}

// A sidebar wired up as the main window would do it, with a recording delegate and a counter in
// place of the dock badge. The store must be filled before one is constructed, since the
// constructor already builds the rows.
struct Sidebar
{
    LeftMenuViewController controller;
    RecordingDelegate delegate;
    int badgeRefreshes = 0;

    // The delegate and the badge refresher are set before the first refresh, so nothing that the
    // rebuild might report is lost. The counts tests show that refresh() alone does not ask for
    // the badge.
    Sidebar()
    {
        controller.setLeftMenuDelegate(&delegate);
        controller.setDockBadgeRefresher([this] { ++badgeRefreshes; });
        // The longest tree of these tests has 30 rows of at most 27 pixels, 810 in all, so at this
        // height each row lies inside the viewport. Clicks and drops aimed at a row's visualRect
        // therefore hit it without scrolling.
        controller.view()->resize(180, 1400);
        controller.view()->show();
        controller.refresh();
    }
    // Returns the tree itself, while controller.view() is the whole widget that is resized, shown
    // and grabbed.
    QTreeView *view() const { return controller.outlineView(); }
    // Finds the first visible row with the title, or -1. A child of a folded group counts as not
    // found, so a test must open the group, or select the child, before it asks for the child's
    // row.
    int rowOf(const QString &text) const
    {
        const QModelIndexList rows = viewRows(view());
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).data().toString() == text)
                return i;
        }
        return -1;
    }
    // Goes through the controller's row number and back to an index, so it also checks that
    // selectedRow() and indexForRow() agree. Without a selection it gives "none".
    QString selectedTitle() const
    {
        const int row = controller.selectedRow();
        return row < 0 ? QStringLiteral("none") : controller.indexForRow(row).data().toString();
    }
    // Opens the group in the view, as a user would, and leaves it to the controller to follow. The
    // group must be in the model: Filters has no row when no filter is stored, and treeOrder
    // checks for that first.
    void expand(qint32 groupType)
    {
        view()->expand(controller.model()->topLevelIndex(controller.model()->topLevelRowOfType(groupType)));
    }
    void collapse(qint32 groupType)
    {
        view()->collapse(controller.model()->topLevelIndex(controller.model()->topLevelRowOfType(groupType)));
    }
};

// Separators become "-", so the expected lists can show where they stand. A null menu gives a text
// of its own and so differs from a menu that exists but is empty.
QStringList menuEntries(QMenu *menu)
{
    QStringList entries;
    if (!menu)
        return {QStringLiteral("no menu")};
    for (QAction *action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// Compares with the translated text of the key, so it works in whatever language the test runs. It
// returns null when the menu has no such entry, and callers that need to tell check for it.
QAction *menuAction(QMenu *menu, const char *key)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == QVLocalizedString(key))
            return action;
    }
    return nullptr;
}

} // namespace

// Nearly every test fills its own store and then builds its own Sidebar, so rows do not leak from
// one to the next. Slots ending in _data feed the slot of the same name, which Qt Test runs once
// per data row.
class TestLeftMenuViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Many tests assert on log lines, so the log must be running before the first of them
        // takes a LogMark.
        QuorvaTest::restartLog();
        // From here on, alerts made through QVAlertUtils are ClickingAlert objects. Without this a
        // modal alert would wait for a user.
        QVAlertUtils::setAlertViewClass<ClickingAlert>();
    }

    void cleanupTestCase()
    {
        UnInitQuorvaLog();
        // Takes the test's alert class out again, so nothing created later refers to it.
        QVAlertUtils::setAlertViewClass(nullptr);
    }

    // Qt Test calls this after each data row, also after a failed one, so a fixed clock or a
    // chosen button cannot reach the next row.
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        s_alertTags.clear();
        s_alertMessages.clear();
        s_click.clear();
    }

    // ---- The item ----

    void menuItemType2BoxType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("boxType");
        QTest::addColumn<bool>("logged");
        // The pairs read {menu type, box type}. The two headers, the Filters group and the
        // separator stand for no box here and give 0 without a log line, while unknown types are
        // logged.
        const QList<std::pair<int, int>> known = {{1, 0},  {2, 0},   {3, 2},   {4, 3},   {5, 5},   {6, 8},
                                                  {7, 9},  {8, 10},  {9, 4},   {10, 6},  {11, 7},  {12, 12},
                                                  {14, 17}, {16, 15}, {18, 0}, {21, 0}};
        for (const auto &[type, box] : known)
            QTest::addRow("type %d", type) << type << box << false;
        // A type with no box falls back to box type 3, Today, and is logged. The child row types
        // 13, 15, 17 and 19 belong here too, since their box type comes from the entity and not
        // from this conversion.
        for (int type : {13, 15, 17, 19, 20, 0, -1, 22})
            QTest::addRow("unknown %d", type) << type << 3 << true;
    }

    void menuItemType2BoxType()
    {
        QFETCH(int, type);
        QFETCH(int, boxType);
        QFETCH(bool, logged);
        // The mark is taken before the call, so only lines written by this conversion are looked
        // at. Comparing contains() with the flag also catches a log line for a known type.
        const QuorvaTest::LogMark mark;
        QCOMPARE(QVLeftMenuItem::menuItemType2BoxType(type), boxType);
        const QString line = QStringLiteral("unknown menuItem type:%1, redirect to Today").arg(type);
        QCOMPARE(mark.newText().contains(line), logged);
    }

    void boxType2MenuItemType_data()
    {
        QTest::addColumn<int>("boxType");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("logged");
        // The pairs read {box type, menu type} and are the exact reverse of the earlier table
        // without its four entries that map to 0. Both tables have to change together when a box
        // gets a row.
        const QList<std::pair<int, int>> known = {{2, 3}, {3, 4},  {4, 9},   {5, 5},   {6, 10},  {7, 11},
                                                  {8, 6}, {9, 7},  {10, 8},  {12, 12}, {15, 16}, {17, 14}};
        for (const auto &[box, type] : known)
            QTest::addRow("box %d", box) << box << type << false;
        // An unknown box gives 0, which is no row type, unlike the other direction with its
        // fallback to Today. The list includes 11, 14, 16 and 18, the box types that project,
        // goal, context and filter rows carry.
        for (int box : {11, 13, 14, 16, 19, 1, 0, 18, -3})
            QTest::addRow("unknown %d", box) << box << 0 << true;
    }

    void boxType2MenuItemType()
    {
        QFETCH(int, boxType);
        QFETCH(int, type);
        QFETCH(bool, logged);
        const QuorvaTest::LogMark mark;
        QCOMPARE(QVLeftMenuItem::boxType2MenuItemType(boxType), type);
        // The same line for type 19 is what selectNothingFound looks for when it tries to select
        // the Filters box.
        QCOMPARE(mark.newText().contains(QStringLiteral("unknown box type:%1").arg(boxType)), logged);
    }

    void predicates_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("expandable");
        QTest::addColumn<bool>("child");
        QTest::addColumn<bool>("acceptsDrops");
        QTest::addColumn<int>("boxType");     // of the item made with that type
        QTest::addColumn<bool>("titled");
        QTest::newRow("collect header") << 1 << false << false << false << 0 << true;
        QTest::newRow("focus header") << 2 << false << false << false << 0 << true;
        // The expected box type comes from the conversion tested above, so these rows check that
        // the constructor agrees with it.
        for (int type : {3, 4, 5, 6, 7, 8, 9, 10, 11})
            QTest::addRow("box row %d", type) << type << false << false << true
                                              << QVLeftMenuItem::menuItemType2BoxType(type) << true;
        QTest::newRow("Projects") << 12 << true << false << false << 12 << true;
        QTest::newRow("Contexts") << 14 << true << false << false << 17 << true;
        QTest::newRow("Goals") << 16 << true << false << false << 15 << true;
        // An item made with type 18 carries box type 19, although menuItemType2BoxType gives 0 for
        // 18. The constructor sets this box type apart from the conversion.
        QTest::newRow("Filters") << 18 << true << false << false << 19 << true;
        // Child types made by type alone: no title, no box type; projects, contexts and goals take
        // drops, filters do not.
        QTest::newRow("project") << 13 << false << true << true << 0 << false;
        QTest::newRow("context") << 15 << false << true << true << 0 << false;
        QTest::newRow("goal") << 17 << false << true << true << 0 << false;
        QTest::newRow("filter") << 19 << false << true << false << 0 << false;
        QTest::newRow("separator") << 21 << false << false << false << 0 << false;
        // No row of the tree uses type 20. It pins what acceptMoveItemIn answers for a type
        // outside the known kinds, which is true.
        QTest::newRow("unused 20") << 20 << false << false << true << 0 << false;
    }

    void predicates()
    {
        QFETCH(int, type);
        QFETCH(bool, expandable);
        QFETCH(bool, child);
        QFETCH(bool, acceptsDrops);
        QFETCH(int, boxType);
        QFETCH(bool, titled);
        // Made from the type number alone, so there is no entity behind it. That is why the id has
        // to be null for each row of the table.
        const QVLeftMenuItem item(type);
        QCOMPARE(item.type(), type);
        QCOMPARE(item.expandable(), expandable);
        QCOMPARE(item.isChildItem(), child);
        QCOMPARE(item.acceptMoveItemIn(), acceptsDrops);
        QCOMPARE(item.boxType(), boxType);
        QCOMPARE(!item.title().isEmpty(), titled);
        QVERIFY(item.uuid().isNull());
        // The shared separator factory must give the same kind as the constructor with type 21: no
        // box, no title and no icon.
        const QVLeftMenuItemPtr separator = QVLeftMenuItem::separatorItem();
        QCOMPARE(separator->type(), 21);
        QCOMPARE(separator->boxType(), 0);
        QVERIFY(separator->title().isEmpty() && separator->imageName().isNull());
    }

    // An item built from an entity takes its id and title from it and a box type of its own: 11
    // for a project, 14 for a goal, 16 for a context and 18 for a filter. This is what sets it
    // apart from an item made with the same type number.
    void entityRows()
    {
        Project project;
        project.setUuid(QStringLiteral("p-1"));
        project.setTitle(QStringLiteral("Garden"));
        const QVLeftMenuItem row(project);
        QCOMPARE(row.type(), 13);
        QCOMPARE(row.boxType(), 11);
        QCOMPARE(row.uuid(), QStringLiteral("p-1"));
        QCOMPARE(row.title(), QStringLiteral("Garden"));
        QCOMPARE(row.imageName(), QStringLiteral("icon-leftbox-project-ori"));
        QCOMPARE(row.highlightedImageName(), QStringLiteral("icon-leftbox-project-sel"));
        Filter filter;
        filter.setUuid(QStringLiteral("f-1"));
        filter.setTitle(QStringLiteral("Calls"));
        const QVLeftMenuItem filterRow(filter);
        QCOMPARE(filterRow.type(), 19);
        QCOMPARE(filterRow.boxType(), 18);
        QVERIFY(!filterRow.acceptMoveItemIn());
        QCOMPARE(QVLeftMenuItem(Goal()).boxType(), 14);
        QCOMPARE(QVLeftMenuItem(Context()).boxType(), 16);
    }

    void tomorrowIcon_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // The day of the month expected in the icon name, which is that of the day after the fixed
        // date.
        QTest::addColumn<int>("shown");
        // The day has to wrap at the end of a month: 31 January must give 1, not 32.
        QTest::newRow("31 January") << 1 << 31 << 1;
        QTest::newRow("30 April") << 4 << 30 << 1;
        QTest::newRow("1 May") << 5 << 1 << 2;
        // The test fixes the year 2027, which is no leap year, so the day after 28 February is 1
        // March.
        QTest::newRow("28 February 2027") << 2 << 28 << 1;
    }

    void tomorrowIcon()
    {
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, shown);
        // The clock stands half an hour before local midnight, so the icon has to follow the local
        // calendar day. It is set before the item is built, because the item's image name depends
        // on the current date.
        QVDate::setFixedNow(localDate(2027, month, day, 23, 30));
        const QVLeftMenuItem item(QVLeftMenuItemTomorrow);
        QCOMPARE(item.imageName(), QStringLiteral("icon-leftbox-tomorrow%1-ori").arg(shown));
        QCOMPARE(item.highlightedImageName(), QStringLiteral("icon-leftbox-tomorrow%1-sel").arg(shown));
        QCOMPARE(item.boxType(), 4);
    }

    // ---- Tree order, kinds and heights ----

    void treeOrder_data()
    {
        QTest::addColumn<QList<QVBoxType>>("hidden");
        // The number of filters to store. With 0 the tree has no Filters group and also lacks the
        // separator that would follow it.
        QTest::addColumn<int>("filters");
        QTest::addColumn<QStringList>("rows");   // every group expanded
        // Each text is the type number and the title as rowText builds them. These four rows open
        // the tree whatever is hidden or stored.
        const QStringList head = {"1 " + QVLocalizedString(lskey_collect_uppercase), "3 " + QVLocalizedString(lskey_inbox),
                                  "21", "2 " + QVLocalizedString(lskey_focus_uppercase)};
        const QString projects = "12 " + QVLocalizedString(lskey_projects_uppercase);
        const QString goals = "16 " + QVLocalizedString(lskey_goals_uppercase);
        const QString contexts = "14 " + QVLocalizedString(lskey_contexts_uppercase);
        const QString filters = "18 " + QVLocalizedString(lskey_filters_uppercase);
        // Three projects, two goals and two contexts come from the defaults of Content. The stored
        // inactive project I0 is absent on purpose. Each group is followed by its own separator.
        const QStringList groups = {projects, "13 P0", "13 P1", "13 P2", "21", goals, "17 G0", "17 G1", "21",
                                    contexts, "15 C0", "15 C1", "21"};
        const QStringList tail = {"7 " + QVLocalizedString(lskey_completed), "8 " + QVLocalizedString(lskey_trash)};
        // This is the order of the rows, which does not follow the menu type numbers: Tomorrow is
        // type 9 but stands before Waiting, type 6.
        const QStringList allBoxes = {"4 " + QVLocalizedString(lskey_today),     "5 " + QVLocalizedString(lskey_next),
                                      "9 " + QVLocalizedString(lskey_tomorrow),  "10 " + QVLocalizedString(lskey_scheduled),
                                      "11 " + QVLocalizedString(lskey_someday), "6 " + QVLocalizedString(lskey_waiting)};
        // Counts up to 30 rows: 4 at the head, 6 boxes, a separator, 13 for the groups, 4 for the
        // filters with their separator, and 2 at the end.
        QTest::newRow("every box, filters")
            << QList<QVBoxType>() << 2
            << head + allBoxes + QStringList{"21"} + groups + QStringList{filters, "19 F0", "19 F1", "21"} + tail;
        QTest::newRow("every box, no filters") << QList<QVBoxType>() << 0
                                               << head + allBoxes + QStringList{"21"} + groups + tail;
        // Today and Someday are entries 0 and 4 of allBoxes, so entries 1, 2, 3 and 5 remain in
        // their old order.
        QTest::newRow("Today and Someday hidden")
            << QList<QVBoxType>{QVBoxTypeToday, QVBoxTypeSomeday} << 1
            << head + QStringList{allBoxes[1], allBoxes[2], allBoxes[3], allBoxes[5], "21"} + groups
                   + QStringList{filters, "19 F0", "21"} + tail;
        // With all six boxes hidden the Focus header and the separator after the boxes both stay,
        // so the header is directly followed by the separator.
        QTest::newRow("every shown box hidden")
            << QList<QVBoxType>{QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeScheduled,
                                QVBoxTypeSomeday, QVBoxTypeWaiting}
            << 0 << head + QStringList{"21"} + groups + tail;
    }

    void treeOrder()
    {
        QFETCH(QList<QVBoxType>, hidden);
        QFETCH(int, filters);
        QFETCH(QStringList, rows);
        Content content;
        content.hidden = hidden;
        content.filters = filters;
        QVERIFY(makeStore(content));
        Sidebar sidebar;
        // Collapsed at first: no group shows a child.
        for (const QModelIndex &index : viewRows(sidebar.view()))
            QVERIFY(!index.parent().isValid());
        // The Filters group has no row when no filter is stored; topLevelRowOfType then gives a
        // negative number, and expanding is skipped.
        for (qint32 group : {QVLeftMenuItemProjects, QVLeftMenuItemGoals, QVLeftMenuItemContexts, QVLeftMenuItemFilters}) {
            if (sidebar.controller.model()->topLevelRowOfType(group) >= 0)
                sidebar.expand(group);
        }
        // Lets the view finish pending work after the expansions, before row rectangles are read.
        QCoreApplication::processEvents();
        const QModelIndexList shown = viewRows(sidebar.view());
        QStringList texts;
        for (const QModelIndex &index : shown)
            texts << rowText(index);
        QCOMPARE(texts, rows);
        // Our row numbers are the view's; heights, padding and selectability by kind.
        QCOMPARE(sidebar.controller.numberOfRows(), int(shown.size()));
        for (int row = 0; row < shown.size(); ++row) {
            const QModelIndex index = shown.at(row);
            QCOMPARE(sidebar.controller.rowForIndex(index), row);
            QCOMPARE(sidebar.controller.indexForRow(row), index);
            const int type = index.data(QVLeftMenuTypeRole).toInt();
            const bool firstChild = index.parent().isValid() && index.row() == 0;
            // Plain rows are 26 high and separators 6. Inbox, Today and the first child of each
            // group get one pixel more for their top padding. The rule goes by type and not by
            // place, so with Today hidden the Next row that moves to the top stays at 26.
            int height = 26;
            if (type == 21)
                height = 6;
            else if (type == 3 || type == 4 || firstChild)
                height = 27;
            // The model's size hint and the height the view gives the row are checked apart, since
            // a view could ignore the hint.
            QCOMPARE(index.data(Qt::SizeHintRole).toSize().height(), height);
            QCOMPARE(sidebar.view()->visualRect(index).height(), height);
            QCOMPARE(index.data(QVLeftMenuPaddingTopRole).toBool(), type == 3 || type == 4 || firstChild);
            // Of the four groups only Filters cannot be selected. Projects, Goals and Contexts
            // can, as each of them stands for a box of its own.
            const bool selectable = type != 1 && type != 2 && type != 21 && type != 18;
            QCOMPARE(bool(index.flags() & Qt::ItemIsSelectable), selectable);
        }
        // The group fields name this rebuild's groups.
        QCOMPARE(sidebar.controller.projListItem()->children().size(), 3);
        QCOMPARE(sidebar.controller.goalListItem()->type(), 16);
        QCOMPARE(sidebar.controller.ctxListItem()->type(), 14);
        // The field is null here because this model never had a Filters group. After a rebuild
        // that loses the last filter it is kept, as lastFilterDeleted shows, so a set field does
        // not prove that the group has a row.
        QCOMPARE(bool(sidebar.controller.filterListItem()), filters > 0);
    }

    void emptyGroupCannotOpen()
    {
        Content content;
        content.goals = 0;
        QVERIFY(makeStore(content));
        Sidebar sidebar;
        const QModelIndex goals =
            sidebar.controller.model()->topLevelIndex(sidebar.controller.model()->topLevelRowOfType(QVLeftMenuItemGoals));
        QVERIFY(!sidebar.controller.model()->hasChildren(goals));
        // Marks Goals as open in the controller's own list without going through the view, then
        // asks for that state to be applied. A group without children must stay closed in the view
        // all the same.
        sidebar.controller.insertIntoExpandedItems(QVLeftMenuItemGoals);
        sidebar.controller.refreshExpandings();
        QVERIFY(!sidebar.view()->isExpanded(goals));
        // If the controller counted the empty group as open, its number of rows could drift from
        // the view's.
        QCOMPARE(sidebar.controller.numberOfRows(), int(viewRows(sidebar.view()).size()));
    }

    // ---- Selection by id and type ----

    void selectById_data()
    {
        QTest::addColumn<QList<QVBoxType>>("hidden");
        // These are menu item types, 12 Projects, 16 Goals, 14 Contexts and 18 Filters, while the
        // number in a "box" target is a box type.
        QTest::addColumn<QList<qint32>>("opened");   // groups expanded first
        QTest::addColumn<bool>("filters");
        QTest::addColumn<QString>("target");        // kind and title
        QTest::addColumn<QString>("told");
        // The names count what stays visible, not what is hidden: hiding these three of the six
        // boxes leaves three shown, and hiding those of the next list leaves none.
        const QList<QVBoxType> three = {QVBoxTypeTomorrow, QVBoxTypeScheduled, QVBoxTypeSomeday};
        const QList<QVBoxType> none = {QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeScheduled,
                                       QVBoxTypeSomeday, QVBoxTypeWaiting};
        QTest::newRow("6 boxes, projects open, goal G1")
            << QList<QVBoxType>() << QList<qint32>{12} << true << "goal G1" << "select goal G1";
        QTest::newRow("3 boxes, all closed, goal G0")
            << three << QList<qint32>() << true << "goal G0" << "select goal G0";
        QTest::newRow("no boxes, contexts open, Completed")
            << none << QList<qint32>{14} << true << "box 9" << "select box 9";
        QTest::newRow("6 boxes, projects and goals open, filter F1")
            << QList<QVBoxType>() << QList<qint32>{12, 16} << true << "filter F1" << "select filter F1";
        // With 3 boxes shown and each group open, Trash lies at 13 + 3 + 3 + 2 + 2 + 2 + 1 = 26,
        // the largest offset of the table.
        QTest::newRow("every group open, Trash")
            << three << QList<qint32>{12, 16, 14, 18} << true << "box 10" << "select box 10";
        QTest::newRow("no filters, goals open, Trash")
            << QList<QVBoxType>() << QList<qint32>{16} << false << "box 10" << "select box 10";
        // Box type 8 is Waiting, whose row has menu type 6. It is the last of the shown boxes, so
        // its row tests the number of visible boxes.
        QTest::newRow("3 boxes, Waiting") << three << QList<qint32>{12} << true << "box 8" << "select box 8";
        QTest::newRow("Inbox") << QList<QVBoxType>() << QList<qint32>{12} << true << "box 2" << "select box 2";
        QTest::newRow("project P2") << three << QList<qint32>() << false << "project P2" << "select project P2";
        QTest::newRow("context C1, projects open")
            << QList<QVBoxType>() << QList<qint32>{12} << true << "context C1" << "select context C1";
        // Selecting a group's row selects the box it stands for, so Contexts is told as box 17 and
        // its row offset is 0.
        QTest::newRow("Contexts group") << QList<QVBoxType>() << QList<qint32>{16} << true << "box 17"
                                        << "select box 17";
        QTest::newRow("Projects group") << none << QList<qint32>() << true << "box 12" << "select box 12";
    }

    void selectById()
    {
        QFETCH(QList<QVBoxType>, hidden);
        QFETCH(QList<qint32>, opened);
        QFETCH(bool, filters);
        QFETCH(QString, target);
        QFETCH(QString, told);
        Content content;
        content.hidden = hidden;
        content.filters = filters ? 2 : 0;
        QVERIFY(makeStore(content));
        Sidebar sidebar;
        for (qint32 group : opened)
            sidebar.expand(group);

        // Splits at the first space: "goal G1" gives the kind "goal" and the name "G1". For a box
        // the name is its type number.
        const QString kind = target.section(QLatin1Char(' '), 0, 0);
        const QString name = target.section(QLatin1Char(' '), 1);
        QVObjectPtr object;
        if (kind == QLatin1String("goal"))
            object = goalNamed(name);
        else if (kind == QLatin1String("project"))
            object = projectNamed(name);
        else if (kind == QLatin1String("context"))
            object = contextNamed(name);
        else if (kind == QLatin1String("filter"))
            object = filterNamed(name);
        else
            object = boxOf(QVBoxType(name.toInt()));
        QVERIFY(object);

        // The row by the layout's rule: n shown boxes, p, g, c, f children of the open groups.
        const int n = 6 - int(hidden.size());
        // A group counts as open if the row opened it or if the target is its child, because
        // selecting a child opens its group. The numbers 3, 2, 2 and 2 are the defaults of
        // Content.
        auto open = [&](qint32 group, bool own) { return opened.contains(group) || own; };
        const int p = open(12, object->isProject()) ? 3 : 0;
        const int g = open(16, object->isGoal()) ? 2 : 0;
        const int c = open(14, object->isContext()) ? 2 : 0;
        const int f = filters && open(18, object->isFilter()) ? 2 : 0;
        int expected = -1;
        // Worked for G1 with 6 boxes and Projects open: 8 + 6 + 3 + 1 = 18. Counted in the tree
        // that is 4 head rows, 6 boxes, a separator, Projects with 3 children, a separator, Goals
        // at 16, then G0 at 17 and G1 at 18.
        if (object->isGoal())
            expected = 8 + n + p + name.mid(1).toInt();
        else if (object->isProject())
            expected = 6 + n + name.mid(1).toInt();
        else if (object->isContext())
            expected = 10 + n + p + g + name.mid(1).toInt();
        else if (object->isFilter())
            expected = 12 + n + p + g + c + name.mid(1).toInt();
        else {
            // Boxes past the groups move with each open group above them. Without filters the
            // constant drops from 13 to 11, as the Filters group and its separator are gone. With
            // no boxes shown and Contexts open, Completed is at 13 + 0 + 2 = 15.
            switch (static_cast<const Box &>(*object).type()) {
            case QVBoxTypeInbox: expected = 1; break;
            case QVBoxTypeProjects: expected = 5 + n; break;
            case QVBoxTypeContexts: expected = 9 + n + p + g; break;
            case QVBoxTypeCompleted: expected = filters ? 13 + n + p + g + c + f : 11 + n + p + g + c; break;
            case QVBoxTypeTrash: expected = (filters ? 13 + n + p + g + c + f : 11 + n + p + g + c) + 1; break;
            case QVBoxTypeWaiting: expected = 4 + n - 1; break;
            // A new box in the table without a rule here fails with a clear message instead of
            // comparing against the starting value -1.
            default: QFAIL("no rule for this box");
            }
        }

        sidebar.controller.selectMenuForItem(object);
        // Exactly one event, although selecting a child may also open its group on the way.
        // Opening the group must not tell the delegate.
        QCOMPARE(sidebar.delegate.events, QStringList{told});
        QCOMPARE(sidebar.controller.selectedRow(), expected);
        // The view shows that item at that row, selected.
        const QModelIndexList rows = viewRows(sidebar.view());
        // Checked before the at() calls below, which need a valid position.
        QVERIFY(expected < rows.size());
        QVERIFY(sidebar.view()->selectionModel()->isSelected(rows.at(expected)));
        if (!object->isBox())
            QCOMPARE(rows.at(expected).data().toString(), name);
        // told.mid(7) drops the leading "select ", so what the controller holds as selected is
        // compared with the same description the delegate was given.
        QCOMPARE(sidebar.controller.currentSelectedItem() ? describe(sidebar.controller.currentSelectedItem())
                                                          : QString(),
                 told.mid(7));
        // The kept selection names the row: the group's row plus the child's place.
        const LeftMenuSelectionInfo &info = sidebar.controller.selectionInfo();
        // For a child, rowIndex is the row of its group and childRowOffset its place counted from
        // 1: G1 in row 18 is kept as 16 + 2. For a box or a group row the offset is 0 and rowIndex
        // is the row itself.
        QCOMPARE(info.rowIndex + info.childRowOffset, expected);
        QCOMPARE(info.childRowOffset > 0, !object->isBox());

        // Selecting it again changes nothing and tells nobody; a highlight of it leaves the flag off.
        sidebar.controller.selectMenuForItem(object);
        // Highlighting the row that is already selected gives no change of selection that could
        // reset the flag, so the controller has to leave it off by itself. A flag left on would
        // mute a later selection.
        sidebar.controller.highlightMenuForItem(object);
        QVERIFY(!sidebar.controller.onlyHighlightSelectedRow());
        QCOMPARE(sidebar.delegate.events.size(), 1);
    }

    void selectNothingFound()
    {
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        // Today is selected first so that the failed attempts below have something they could
        // wrongly clear.
        sidebar.controller.selectMenuForItem(boxOf(QVBoxTypeToday));
        sidebar.delegate.events.clear();
        // A task looks for a shown box with its id: none; the filters box logs and selects nothing.
        auto task = storeTask(QStringLiteral("t"), QVTaskAttributeInbox);
        sidebar.controller.highlightMenuForItem(task);
        QVERIFY(!sidebar.controller.onlyHighlightSelectedRow());
        // Taken after the task attempt, so the log line looked for can only come from the
        // selection of the Filters box or of null.
        const QuorvaTest::LogMark mark;
        sidebar.controller.selectMenuForItem(boxOf(QVBoxTypeFilters));
        QVERIFY(mark.newText().contains(QStringLiteral("unknown box type:19")));
        sidebar.controller.selectMenuForItem(nullptr);
        QCOMPARE(sidebar.selectedTitle(), QVLocalizedString(lskey_today));
        QVERIFY(sidebar.delegate.events.isEmpty());
        // A highlight that finds its row tells nobody, and the next click tells again.
        sidebar.controller.highlightMenuForItem(goalNamed(QStringLiteral("G1")));
        QCOMPARE(sidebar.selectedTitle(), QStringLiteral("G1"));
        QVERIFY(sidebar.delegate.events.isEmpty());
        // Row 1 is the Inbox. This real selection has to be told, which proves that the silent
        // highlight before it left nothing switched off.
        sidebar.controller.selectRow(1);
        QCOMPARE(sidebar.delegate.events, QStringList{QStringLiteral("select box 2")});
    }

    void clicksOnRowsThatCannotBeSelected()
    {
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        // The Filters group is opened first so that its header is clicked while its children are
        // visible.
        sidebar.expand(QVLeftMenuItemFilters);
        sidebar.controller.selectMenuForItem(boxOf(QVBoxTypeNext));
        sidebar.delegate.events.clear();
        QCoreApplication::processEvents();
        // Clicks go through the viewport at the centre of the row, so the item flags are tested as
        // the user meets them and not by calling the controller.
        for (const QString &title : {QVLocalizedString(lskey_collect_uppercase), QVLocalizedString(lskey_filters_uppercase)}) {
            const QModelIndex index = viewRows(sidebar.view()).at(sidebar.rowOf(title));
            QTest::mouseClick(sidebar.view()->viewport(), Qt::LeftButton, {}, sidebar.view()->visualRect(index).center());
        }
        // Row 2 is the separator between the Inbox and the Focus header, which have rows 1 and 3
        // in each tree.
        const QModelIndex separator = viewRows(sidebar.view()).at(2);
        QTest::mouseClick(sidebar.view()->viewport(), Qt::LeftButton, {}, sidebar.view()->visualRect(separator).center());
        QVERIFY(sidebar.delegate.events.isEmpty());
        // Compares object with object and not by title: the selected item must still be the very
        // box the global data holds.
        QCOMPARE(sidebar.controller.currentSelectedItem(), boxOf(QVBoxTypeNext));
        // A click on the Projects group selects it and gives the Projects box.
        const QModelIndex projects = viewRows(sidebar.view()).at(sidebar.rowOf(QVLocalizedString(lskey_projects_uppercase)));
        QTest::mouseClick(sidebar.view()->viewport(), Qt::LeftButton, {}, sidebar.view()->visualRect(projects).center());
        QCOMPARE(sidebar.delegate.events, QStringList{QStringLiteral("select box 12")});
    }

    // ---- The kept selection ----

    void selectionKeptAcrossRefresh()
    {
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        sidebar.expand(QVLeftMenuItemProjects);
        // Selecting G1 also opens the Goals group, which is why the open groups after the refresh
        // are expected as 12 and 16, in the order they were opened.
        sidebar.controller.selectMenuForItem(goalNamed(QStringLiteral("G1")));
        sidebar.delegate.events.clear();
        // With 6 boxes and Projects open this is row 18, the same case as the first row of
        // selectById_data. After P3 is added the goal has to be in row 19.
        const int row = sidebar.controller.selectedRow();
        // A new project above it: the goal moves one row down and stays selected, untold.
        QVERIFY(storeProject(QStringLiteral("P3"), QVProjectStatusActive, QVDate(), [](Project &p) { p.setPosition(9000); }));
        sidebar.controller.refresh();
        QCOMPARE(sidebar.controller.expandedItemsType(), (QList<qint32>{12, 16}));
        QCOMPARE(sidebar.selectedTitle(), QStringLiteral("G1"));
        QCOMPARE(sidebar.controller.selectedRow(), row + 1);
        // The kept selection must follow the move too and not only the view's selected row, since
        // later folding and refreshing start from it.
        QCOMPARE(sidebar.controller.selectionInfo().rowIndex + sidebar.controller.selectionInfo().childRowOffset, row + 1);
        QVERIFY(sidebar.delegate.events.isEmpty());
        // The refresh restores the selection without telling the delegate, and it has to switch
        // that silence off again when it is done.
        QVERIFY(!sidebar.controller.onlyHighlightSelectedRow());
        // A box stays selected as well.
        sidebar.controller.selectMenuForItem(boxOf(QVBoxTypeWaiting));
        sidebar.delegate.events.clear();
        sidebar.controller.refresh();
        QCOMPARE(sidebar.selectedTitle(), QVLocalizedString(lskey_waiting));
        QVERIFY(sidebar.delegate.events.isEmpty());
    }

    void foldingAboveAndOwnGroup()
    {
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        sidebar.expand(QVLeftMenuItemProjects);
        sidebar.controller.selectMenuForItem(goalNamed(QStringLiteral("G1")));
        sidebar.delegate.events.clear();
        // Copied by value on purpose: the folds below change the controller's own record, and a
        // reference would change with it. Here it holds group row 16 and offset 2.
        const LeftMenuSelectionInfo before = sidebar.controller.selectionInfo();

        // The Projects group above it folds and opens: the kept row moves by its 3 children.
        sidebar.collapse(QVLeftMenuItemProjects);
        // The group row goes from 16 to 13 while the place inside the group stays 2, so G1 is then
        // shown in row 15.
        QCOMPARE(sidebar.controller.selectionInfo().rowIndex, before.rowIndex - 3);
        QCOMPARE(sidebar.controller.selectionInfo().childRowOffset, before.childRowOffset);
        QCOMPARE(sidebar.selectedTitle(), QStringLiteral("G1"));
        // Finds the goal by its title in the view, so the adjusted record is checked against the
        // rows really shown.
        QCOMPARE(sidebar.controller.selectedRow(), sidebar.rowOf(QStringLiteral("G1")));
        sidebar.expand(QVLeftMenuItemProjects);
        QCOMPARE(sidebar.controller.selectionInfo().rowIndex, before.rowIndex);
        QCOMPARE(sidebar.selectedTitle(), QStringLiteral("G1"));

        // Its own group folds: nothing is selected, the kept selection still names the goal.
        sidebar.collapse(QVLeftMenuItemGoals);
        // The view has no row for a child of a folded group, so nothing can be selected there. The
        // kept record is what lets the group select its child again once it opens.
        QCOMPARE(sidebar.controller.selectedRow(), -1);
        QCOMPARE(sidebar.controller.selectionInfo().selectItemTitle, QStringLiteral("G1"));
        QCOMPARE(describe(sidebar.controller.currentSelectedItem()), QStringLiteral("goal G1"));
        QVERIFY(!sidebar.controller.isTypeExpanded(QVLeftMenuItemGoals));
        // Opening it selects the goal again without telling the delegate.
        sidebar.expand(QVLeftMenuItemGoals);
        QCOMPARE(sidebar.selectedTitle(), QStringLiteral("G1"));
        QVERIFY(sidebar.controller.isTypeExpanded(QVLeftMenuItemGoals));
        // One check covers all four folds and openings: none of them reached the delegate.
        QVERIFY(sidebar.delegate.events.isEmpty());
        QVERIFY(!sidebar.controller.onlyHighlightSelectedRow());
    }

    void emptyAndVanishedSelection()
    {
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        // Nothing selected yet: nothing kept, a refresh selects nothing.
        QVERIFY(!sidebar.controller.currentSelectedItem());
        sidebar.controller.refresh();
        QCOMPARE(sidebar.controller.selectedRow(), -1);
        QVERIFY(sidebar.delegate.events.isEmpty());

        // The selected context is deleted elsewhere: the refresh finds no row for it.
        const auto context = std::static_pointer_cast<Context>(contextNamed(QStringLiteral("C0")));
        sidebar.controller.selectMenuForItem(context);
        sidebar.delegate.events.clear();
        // The change goes straight to the database and the sidebar is not told, so it learns of it
        // at the next refresh.
        context->setDeleted(QVDate::now());
        QVERIFY(QVDatabase::current()->dbContext().save(context, true));
        sidebar.controller.refresh();
        QCOMPARE(sidebar.controller.selectedRow(), -1);
        QCOMPARE(sidebar.rowOf(QStringLiteral("C0")), -1);
        QVERIFY(sidebar.delegate.events.isEmpty());
        QVERIFY(!sidebar.controller.onlyHighlightSelectedRow());
        // A hidden box vanishes from the rows as well.
        sidebar.controller.selectMenuForItem(boxOf(QVBoxTypeSomeday));
        sidebar.delegate.events.clear();
        // This is the box held by the global data, and it is saved and reloaded before the
        // refresh. The sidebar has to find it hidden and drop both the row and the selection.
        auto someday = std::static_pointer_cast<Box>(boxOf(QVBoxTypeSomeday));
        someday->setHidden(true);
        QVERIFY(QVDatabase::current()->dbBox().save(someday, true));
        QVGlobalData::sharedInstance().reloadData();
        sidebar.controller.refresh();
        QCOMPARE(sidebar.controller.selectedRow(), -1);
        QVERIFY(sidebar.delegate.events.isEmpty());
    }

    // ---- Counts ----

    void counts_data()
    {
        QTest::addColumn<int>("inbox");
        QTest::addColumn<int>("todayDue");
        QTest::addColumn<int>("todayLater");
        QTest::addColumn<int>("waitingDue");
        QTest::addColumn<int>("waitingLater");
        // Columns are Inbox, Today overdue, Today due later, Waiting overdue, Waiting due later.
        // The overdue and later numbers are added up for the total of their row.
        QTest::newRow("nothing") << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("one each") << 1 << 1 << 0 << 0 << 1;
        QTest::newRow("two and due") << 2 << 1 << 1 << 2 << 0;
        // The model has to report all 150 Inbox tasks. Any shortening of a large number belongs to
        // the drawing and not to the count roles.
        QTest::newRow("above the cap") << 150 << 3 << 9 << 0 << 0;
    }

    void counts()
    {
        QFETCH(int, inbox);
        QFETCH(int, todayDue);
        QFETCH(int, todayLater);
        QFETCH(int, waitingDue);
        QFETCH(int, waitingLater);
        QVERIFY(makeStore(Content()));
        // Yesterday as the end date makes a task overdue, and next week makes it count only in the
        // total. Today's tasks also start yesterday, so they have already begun.
        const QVDate yesterday = QVDate::today().addingSeconds(-86400);
        const QVDate nextWeek = QVDate::today().addingSeconds(7 * 86400);
        {
            // The block puts up to 162 saves into one transaction. It is committed before the
            // Sidebar below reads its counts.
            QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
            for (int i = 0; i < inbox; ++i)
                QVERIFY(storeTask(QStringLiteral("in %1").arg(i), QVTaskAttributeInbox));
            for (int i = 0; i < todayDue + todayLater; ++i) {
                QVERIFY(storeTask(QStringLiteral("today %1").arg(i), QVTaskAttributePlan, [&](Task &t) {
                    t.setStoredStartAt(yesterday);
                    // The first todayDue tasks are overdue and the rest are not: with 3 and 9,
                    // tasks 0 to 2 end yesterday and tasks 3 to 11 next week, for a count of 3 of
                    // 12.
                    t.setEndAt(i < todayDue ? yesterday : nextWeek);
                }));
            }
            for (int i = 0; i < waitingDue + waitingLater; ++i) {
                QVERIFY(storeTask(QStringLiteral("wait %1").arg(i), QVTaskAttributeWaiting,
                                  [&](Task &t) { t.setEndAt(i < waitingDue ? yesterday : nextWeek); }));
            }
            // Rows that never count: Next and Someday hold tasks too.
            QVERIFY(storeTask(QStringLiteral("next"), QVTaskAttributeNext));
            QVERIFY(transaction.commit());
        }
        Sidebar sidebar;
        // Maps the menu type to {overdue, all}. Inbox tasks have no end date here, so their
        // overdue count is 0. Rows missing from the map are expected to show 0 and 0.
        QHash<int, std::pair<int, int>> expected = {{3, {0, inbox}},
                                                    {4, {todayDue, todayDue + todayLater}},
                                                    {6, {waitingDue, waitingDue + waitingLater}}};
        // Opens a group so that child rows are checked for zero counts as well.
        sidebar.expand(QVLeftMenuItemProjects);
        for (const QModelIndex &index : viewRows(sidebar.view())) {
            const int type = index.data(QVLeftMenuTypeRole).toInt();
            const auto want = expected.value(type, {0, 0});
            QCOMPARE(index.data(QVLeftMenuOverdueCountRole).toInt(), want.first);
            QCOMPARE(index.data(QVLeftMenuAllCountRole).toInt(), want.second);
        }
        // The Inbox's emptiness goes to the settings and the badge is asked for.
        sidebar.controller.refreshTasksCount();
        const auto settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        QVERIFY(settings);
        // The settings key is present exactly while the Inbox is empty. refreshTasksCount() sets
        // it or takes it away according to the count it has just read.
        QCOMPARE(settings->objectForKey(QVKeyClearTimeStampInbox).isValid(), inbox == 0);
        // One request comes from the explicit count refresh and none from the refresh in the
        // Sidebar constructor.
        QCOMPARE(sidebar.badgeRefreshes, 1);
    }

    void countsReadOnRebuildAndRefreshOnly()
    {
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        int reads = 0;
        QVLeftMenuModel::Counts counts;
        counts.inbox = 4;
        // The reader is replaced after the constructor's own refresh, so that one is not counted.
        // It captures counts by reference, so each later change to the variable is seen at the
        // next read and not before.
        sidebar.controller.model()->setCountsReader([&] {
            ++reads;
            return counts;
        });
        sidebar.controller.refresh();
        QCOMPARE(reads, 1);
        // Painting reads no count.
        sidebar.view()->viewport()->repaint();
        for (const QModelIndex &index : viewRows(sidebar.view()))
            index.data(QVLeftMenuAllCountRole);
        QCOMPARE(reads, 1);
        QCOMPARE(viewRows(sidebar.view()).at(1).data(QVLeftMenuAllCountRole).toInt(), 4);

        // A count refresh reads once and announces the Inbox, Today and Waiting rows only.
        QSignalSpy changed(sidebar.controller.model(), &QAbstractItemModel::dataChanged);
        counts.inbox = 0;
        counts.waiting = 7;
        sidebar.controller.refreshTasksCount();
        QCOMPARE(reads, 2);
        QStringList announced;
        for (const QList<QVariant> &signal : changed) {
            const auto index = signal.at(0).value<QModelIndex>();
            // Each signal covers a single row. Today is announced although its count stays 0, so
            // the refresh does not compare old and new values first.
            QCOMPARE(signal.at(1).value<QModelIndex>(), index);
            announced << index.data().toString();
        }
        QCOMPARE(announced, (QStringList{QVLocalizedString(lskey_inbox), QVLocalizedString(lskey_today),
                                         QVLocalizedString(lskey_waiting)}));
        QCOMPARE(viewRows(sidebar.view()).at(1).data(QVLeftMenuAllCountRole).toInt(), 0);
        QCOMPARE(viewRows(sidebar.view()).at(sidebar.rowOf(QVLocalizedString(lskey_waiting))).data(QVLeftMenuAllCountRole).toInt(), 7);
        const auto settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        QVERIFY(settings->objectForKey(QVKeyClearTimeStampInbox).isValid());
        // Goes back from empty to not empty: the key set a moment ago has to disappear again.
        counts.inbox = 1;
        sidebar.controller.refreshTasksCount();
        QVERIFY(!settings->objectForKey(QVKeyClearTimeStampInbox).isValid());
        // Two count refreshes, two requests. The rebuild through refresh() earlier in this test
        // did not add one.
        QCOMPARE(sidebar.badgeRefreshes, 2);
    }

    // ---- Context menu and commands ----

    void contextMenu_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("entries");
        const QString edit = QVLocalizedString(lskey_edit);
        const QString del = QVLocalizedString(lskey_delete);
        QTest::newRow("Completed") << QVLocalizedString(lskey_completed) << QStringList{QVLocalizedString(lskey_archive)};
        QTest::newRow("Trash") << QVLocalizedString(lskey_trash) << QStringList{QVLocalizedString(lskey_empty)};
        // An active project offers Deactivate. The same place in the menu holds Activate for a
        // project that is not active any more, as for P1 in the next row.
        QTest::newRow("active project") << "P0" << QStringList{edit, QVLocalizedString(lskey_deactivate), "-", del};
        QTest::newRow("completed project") << "P1" << QStringList{edit, QVLocalizedString(lskey_activate), "-", del};
        QTest::newRow("goal") << "G0" << QStringList{edit, "-", del};
        QTest::newRow("context") << "C1" << QStringList{edit, "-", del};
        QTest::newRow("filter") << "F0" << QStringList{edit, "-", del};
        // Boxes other than Completed and Trash, headers and groups still get a menu object, just
        // without entries. The test therefore expects a non-null menu in each of these cases.
        QTest::newRow("Inbox") << QVLocalizedString(lskey_inbox) << QStringList();
        QTest::newRow("Today") << QVLocalizedString(lskey_today) << QStringList();
        QTest::newRow("header") << QVLocalizedString(lskey_focus_uppercase) << QStringList();
        QTest::newRow("group") << QVLocalizedString(lskey_projects_uppercase) << QStringList();
    }

    void contextMenu()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, entries);
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        // Opens all groups so that rowOf can find the child rows by title.
        for (qint32 group : {QVLeftMenuItemProjects, QVLeftMenuItemGoals, QVLeftMenuItemContexts, QVLeftMenuItemFilters})
            sidebar.expand(group);
        // A project completed behind the sidebar's back: its row stays until the next rebuild,
        // and it can no longer be deactivated.
        auto p1 = std::static_pointer_cast<Project>(projectNamed(QStringLiteral("P1")));
        // Saved without a refresh of the sidebar. The menu must go by the project as it is stored
        // now, because the row was built while P1 was still active.
        p1->setCompleted(QVDate::now());
        QVERIFY(QVDatabase::current()->dbProject().save(p1, true));
        const int at = sidebar.rowOf(row);
        QVERIFY(at >= 0);
        // The menu belongs to the caller, hence the unique_ptr here and in the other tests.
        std::unique_ptr<QMenu> menu(sidebar.controller.outlineViewMenuForRows(sidebar.controller.outlineView(), {at}));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("listMenu"));
        QCOMPARE(menuEntries(menu.get()), entries);
        // No row and a row past the end both give no menu at all, unlike a row that has nothing to
        // offer.
        QVERIFY(!sidebar.controller.outlineViewMenuForRows(sidebar.controller.outlineView(), {}));
        QVERIFY(!sidebar.controller.menuForRow(999));
    }

    void archiveAndEmpty_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("click");
        // The alert's tag tells the two commands apart: 6 for archiving the completed items and 2
        // for emptying the Trash.
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<bool>("changed");
        const QString ok = QVLocalizedString(QStringLiteral("OK"));
        const QString cancel = QVLocalizedString(QStringLiteral("cancel"));
        QTest::newRow("archive, OK") << QVLocalizedString(lskey_completed) << ok << qint64(6)
                                     << QStringList{QStringLiteral("archived")} << true;
        QTest::newRow("archive, cancel") << QVLocalizedString(lskey_completed) << cancel << qint64(6) << QStringList()
                                         << false;
        QTest::newRow("archive, closed") << QVLocalizedString(lskey_completed) << QString() << qint64(6)
                                         << QStringList() << false;
        QTest::newRow("empty trash, OK") << QVLocalizedString(lskey_trash) << ok << qint64(2)
                                         << QStringList{QStringLiteral("emptied")} << true;
        QTest::newRow("empty trash, cancel") << QVLocalizedString(lskey_trash) << cancel << qint64(2) << QStringList()
                                             << false;
    }

    void archiveAndEmpty()
    {
        QFETCH(QString, row);
        QFETCH(QString, click);
        QFETCH(qint64, tag);
        QFETCH(QStringList, told);
        QFETCH(bool, changed);
        QVERIFY(makeStore(Content()));
        // One completed and one trashed task are stored in either case, so each command has
        // something to work on.
        const TaskPtr done = storeTask(QStringLiteral("done"), QVTaskAttributeNext, [](Task &t) { t.setCompleted(QVDate::now()); });
        const TaskPtr gone = storeTask(QStringLiteral("gone"), QVTaskAttributeNext, [](Task &t) { t.setTrashed(QVDate::now()); });
        QVERIFY(done && gone);
        Sidebar sidebar;
        // Must be set before the entry is chosen, because the alert answers by itself as soon as
        // it is shown.
        s_click = click;
        std::unique_ptr<QMenu> menu(sidebar.controller.menuForRow(sidebar.rowOf(row)));
        QCOMPARE(menu->actions().size(), 1);
        QuorvaTest::chooseMenuEntry(menu->actions().first());
        // Also proves that the command asked exactly once, even when the answer was to cancel.
        QCOMPARE(s_alertTags, QList<qint64>{tag});
        QCOMPARE(sidebar.delegate.events, told);
        // Looked up without the usual filter, so a task that is trashed, archived or marked as
        // deleted is still returned and its dates can be read. A task that is gone altogether
        // counts as changed as well.
        const TaskPtr stored = QVDatabase::current()->dbTask().findByIdWithoutFilter(tag == 6 ? done->uuid() : gone->uuid(), QString());
        const bool archivedOrDeleted = !stored || stored->archived().isValid() || stored->deleted().isValid();
        QCOMPARE(archivedOrDeleted, changed);
        // Another answer of the alert does nothing.
        sidebar.delegate.events.clear();
        // The first call has the right tag but the second button, the second has the first button
        // but a tag that neither command uses. Both tag and button must match before anything is
        // done.
        KWAlertView other;
        other.setTag(tag);
        sidebar.controller.alertViewClickedButtonAtIndex(&other, KWAlertView::firstButtonIndex + 1);
        other.setTag(5);
        sidebar.controller.alertViewClickedButtonAtIndex(&other, KWAlertView::firstButtonIndex);
        QVERIFY(sidebar.delegate.events.isEmpty());
    }

    // For rows with inUse false the answer is Cancel although no question is expected: a question
    // asked by mistake would then stop the deletion and fail the row. The edit event comes before
    // the delete event, and a filter has no edit event.
    void deleteCommands_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("inUse");         // open tasks use it: the rule service asks
        QTest::addColumn<qint64>("answer");      // the answer to its question
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<bool>("removed");
        QTest::newRow("project") << "P1" << false << qint64(QVAlertAnswerCancel)
                                 << QStringList{"edit project P1 6", "delete project P1"} << true;
        QTest::newRow("project with tasks, trash all") << "P1" << true << qint64(QVAlertAnswerTrashAll)
                                                       << QStringList{"edit project P1 6", "delete project P1"} << true;
        QTest::newRow("project with tasks, cancel") << "P1" << true << qint64(QVAlertAnswerCancel) << QStringList() << false;
        QTest::newRow("context") << "C1" << false << qint64(QVAlertAnswerCancel)
                                 << QStringList{"edit context C1 15", "delete context C1"} << true;
        QTest::newRow("context in use, OK") << "C1" << true << qint64(QVAlertAnswerOK)
                                            << QStringList{"edit context C1 15", "delete context C1"} << true;
        QTest::newRow("context in use, cancel") << "C1" << true << qint64(QVAlertAnswerCancel) << QStringList() << false;
        QTest::newRow("goal") << "G1" << false << qint64(QVAlertAnswerCancel)
                              << QStringList{"edit goal G1 6", "delete goal G1"} << true;
        QTest::newRow("goal with tasks, trash all") << "G1" << true << qint64(QVAlertAnswerTrashAll)
                                                    << QStringList{"edit goal G1 6", "delete goal G1"} << true;
        QTest::newRow("goal with tasks, cancel") << "G1" << true << qint64(QVAlertAnswerCancel) << QStringList() << false;
        QTest::newRow("filter") << "F1" << false << qint64(QVAlertAnswerCancel) << QStringList{"delete filter F1"} << true;
    }

    // The selected item is deleted from its menu: the delegate hears of it only when it is gone;
    // a cancelled question leaves the item, the rows and the selection as they were, and logs
    // nothing as a failure.
    void deleteCommands()
    {
        QFETCH(QString, row);
        QFETCH(bool, inUse);
        QFETCH(qint64, answer);
        QFETCH(QStringList, told);
        QFETCH(bool, removed);
        QVERIFY(makeStore(Content()));
        // Looked up by title among projects, goals, contexts and filters in turn. The titles start
        // with different letters, so at most one kind answers.
        QVObjectPtr object = projectNamed(row);
        if (!object)
            object = goalNamed(row);
        if (!object)
            object = contextNamed(row);
        if (!object)
            object = filterNamed(row);
        QVERIFY(object);
        if (inUse) {
            // A single open task that refers to the item is enough to make the rule service ask.
            // Filters never have inUse set in the table, so the last branch can take contexts.
            QVERIFY(storeTask(QStringLiteral("open"), QVTaskAttributeNext, [&](Task &t) {
                if (object->isProject())
                    t.setProjectId(object->uuid());
                else if (object->isGoal())
                    t.setGoalId(object->uuid());
                else
                    t.setContextId(object->uuid());
            }));
        }
        // Stands in for the question and gives the listed answer, while recording what was asked.
        QuorvaTest::RecordingAlertPresenter alerts({answer});
        Sidebar sidebar;
        // Selecting the item also opens its group, so rowOf can find its row for the menu.
        sidebar.controller.selectMenuForItem(object);
        sidebar.delegate.events.clear();
        const int selectedBefore = sidebar.controller.selectedRow();
        std::unique_ptr<QMenu> menu(sidebar.controller.menuForRow(sidebar.rowOf(row)));
        QAction *action = menuAction(menu.get(), lskey_delete);
        QVERIFY(action);
        const QuorvaTest::LogMark mark;
        QuorvaTest::chooseMenuEntry(action);
        QCOMPARE(alerts.shown().size(), inUse ? 1 : 0);
        QCOMPARE(sidebar.delegate.events, told);
        // A cancelled question is no failure: no failed check is logged.
        QVERIFY2(!mark.newText().contains(QStringLiteral("bRetCode")), qPrintable(mark.newText()));
        // The rows are compared after a rebuild, so they show what the store holds and not only
        // what the command did to the view.
        sidebar.controller.refresh();
        QCOMPARE(sidebar.rowOf(row) < 0, removed);
        if (!removed) {
            // After a cancel the selection has to survive both the command and the rebuild, at the
            // same row and with the same title.
            QCOMPARE(sidebar.controller.selectedRow(), selectedBefore);
            QCOMPARE(sidebar.selectedTitle(), row);
        }
    }

    // Delete on a goal or project with unfinished items asks the application's question, which
    // says what its OK does; OK then moves the unfinished items to the Trash with it (they leave
    // Next) and keeps the completed ones.
    void removalQuestionSaysWhatOKDoes_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("question");
        // The expected texts are plain English and not looked up by key, so the wording itself is
        // under test and this needs the English strings.
        QTest::newRow("goal") << "G1"
                              << "The unfinished projects and tasks of this goal will be moved to the Trash with it; "
                                 "completed ones are kept. Do you want to continue?";
        QTest::newRow("project") << "P1"
                                 << "The unfinished tasks of this project will be moved to the Trash with it; "
                                    "completed ones are kept. Do you want to continue?";
    }

    void removalQuestionSaysWhatOKDoes()
    {
        QFETCH(QString, row);
        QFETCH(QString, question);
        QVERIFY(makeStore(Content()));
        QVObjectPtr object = projectNamed(row);
        if (!object)
            object = goalNamed(row);
        QVERIFY(object);
        // Puts a task under the item being deleted, by the id field that fits its kind. It
        // captures the object by reference, so the object must be found first.
        const auto belongs = [&object](Task &t) {
            if (object->isGoal())
                t.setGoalId(object->uuid());
            else
                t.setProjectId(object->uuid());
        };
        const TaskPtr open = storeTask(QStringLiteral("open"), QVTaskAttributeNext, belongs);
        // A completed task under the same item. It has to come through the deletion with its
        // completion date and without a trash date.
        const TaskPtr done = storeTask(QStringLiteral("done"), QVTaskAttributeNext, [&](Task &t) {
            belongs(t);
            t.setCompleted(QVDate::now());
        });
        // A goal's open project goes with it, its open task too.
        ProjectPtr inner;
        TaskPtr innerTask;
        if (object->isGoal()) {
            inner = storeProject(QStringLiteral("GP"), QVProjectStatusActive, QVDate(),
                                 [&object](Project &p) { p.setGoalId(object->uuid()); });
            QVERIFY(inner);
            innerTask = storeTask(QStringLiteral("inner"), QVTaskAttributeNext,
                                  [&inner](Task &t) { t.setProjectId(inner->uuid()); });
            QVERIFY(innerTask);
        }
        QVERIFY(open && done);
        // Asks the Next list itself and not the task's fields, since the point is what the user
        // would still see there.
        const auto inNext = [](const TaskPtr &task) {
            for (const TaskPtr &listed : QVDatabase::current()->dbTask().findInNext())
                if (listed->uuid() == task->uuid())
                    return true;
            return false;
        };
        // Proves that the open task is listed before the deletion. Without this the later check
        // that it has left Next could pass for the wrong reason.
        QVERIFY(inNext(open));

        // The application's own presenter is used here in place of the recording one, so the
        // question goes through QVAlertUtils to ClickingAlert, which keeps the message for
        // comparison.
        QVAlertUtilsPresenter presenter;
        QVAlertPresenter::install(&presenter);
        // Runs on each way out, including the early return of a failed QVERIFY. It is declared
        // after the presenter and so runs before the presenter is destroyed, which keeps the
        // installed pointer from outliving it.
        const auto uninstall = qScopeGuard([] { QVAlertPresenter::install(nullptr); });
        s_click = QVLocalizedString(lskey_OK);
        Sidebar sidebar;
        sidebar.controller.selectMenuForItem(object);
        std::unique_ptr<QMenu> menu(sidebar.controller.menuForRow(sidebar.rowOf(row)));
        QVERIFY(menu);
        QAction *action = menuAction(menu.get(), lskey_delete);
        QVERIFY(action);
        QuorvaTest::chooseMenuEntry(action);
        // Exactly one message: the nested project of a goal must not raise a question of its own.
        QCOMPARE(s_alertMessages, QStringList{question});

        const QVDBTask &tasks = QVDatabase::current()->dbTask();
        // Trashed tasks are fetched without the filter, as their trash date is what has to be
        // read.
        const TaskPtr openNow = tasks.findByIdWithoutFilter(open->uuid(), QString());
        QVERIFY(openNow && openNow->trashed().isValid());
        QVERIFY(!inNext(open));
        const TaskPtr doneNow = tasks.findByIdWithoutFilter(done->uuid(), QString());
        QVERIFY(doneNow && doneNow->completed().isValid() && doneNow->trashed().isNull());
        if (inner) {
            const ProjectPtr innerNow = QVDatabase::current()->dbProject().findById(inner->uuid());
            QVERIFY(innerNow && innerNow->trashed().isValid());
            const TaskPtr innerTaskNow = tasks.findByIdWithoutFilter(innerTask->uuid(), QString());
            // The task two levels down, under the goal's project, must be trashed as well and not
            // merely lose its project.
            QVERIFY(innerTaskNow && innerTaskNow->trashed().isValid());
            QVERIFY(!inNext(innerTask));
        }
        sidebar.controller.refresh();
        QCOMPARE(sidebar.rowOf(row), -1);
    }

    void lastFilterDeleted()
    {
        Content content;
        content.filters = 1;
        QVERIFY(makeStore(content));
        Sidebar sidebar;
        // Selecting the filter opens the Filters group, so the selected row is the filter's own
        // row.
        sidebar.controller.selectMenuForItem(filterNamed(QStringLiteral("F0")));
        std::unique_ptr<QMenu> menu(sidebar.controller.menuForRow(sidebar.controller.selectedRow()));
        // The command runs from the event loop, never inside the menu's own handling of the key
        // or click that chose it: it may ask a question, whose event loop would delete the
        // hidden menu under that handling.
        const QStringList before = sidebar.delegate.events;
        // Triggers the action directly, without the helper the other tests use, so that the next
        // line can see that nothing has run yet. Only the QTRY_COMPARE after it lets the event
        // loop carry out the command.
        menuAction(menu.get(), lskey_delete)->trigger();
        QCOMPARE(sidebar.delegate.events, before);
        QTRY_COMPARE(sidebar.delegate.events.last(), QStringLiteral("delete filter F0"));
        sidebar.controller.refresh();
        QCOMPARE(sidebar.rowOf(QVLocalizedString(lskey_filters_uppercase)), -1);
        // The Filters group of the last rebuild that had one is kept; Completed follows the
        // separator after Contexts (6 boxes, the other groups closed).
        QVERIFY(sidebar.controller.filterListItem());
        sidebar.controller.selectMenuForItem(boxOf(QVBoxTypeCompleted));
        // The formula from selectById with the groups closed and no filters: 11 + 6 = 17. A kept
        // but unused Filters group must not add its two rows.
        QCOMPARE(sidebar.controller.selectedRow(), 11 + 6);
        QCOMPARE(sidebar.selectedTitle(), QVLocalizedString(lskey_completed));
    }

    // A deletion the rule call answers as done while the item is still stored (as when a
    // question was cancelled and the answer said yes all the same) is not reported.
    void deletionReportedOnlyWhenStoredAsRemoved_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("context") << "C0";
        QTest::newRow("goal") << "G0";
        QTest::newRow("project") << "P0";
        QTest::newRow("filter") << "F0";
    }

    // Checks that the controller looks at the stored state after the removal and does not trust
    // the returned true.
    void deletionReportedOnlyWhenStoredAsRemoved()
    {
        QFETCH(QString, row);
        QVERIFY(makeStore(Content()));
        QuorvaTest::RecordingAlertPresenter alerts({QVAlertAnswerCancel});
        Sidebar sidebar;
        int calls = 0;
        // Plays a removal whose question is cancelled but which still reports success, leaving the
        // item in the store. The call count proves that the removal was really tried.
        sidebar.controller.setItemRemover([&](const QVObjectPtr &, QVItemEditDelegate *) {
            ++calls;
            QVAlertPresenter::installed().ask(QVAlertTagDeleteContextWithTasks, 0);
            return true;
        });
        for (qint32 group : {QVLeftMenuItemProjects, QVLeftMenuItemGoals, QVLeftMenuItemContexts, QVLeftMenuItemFilters})
            sidebar.expand(group);
        // The row is found and selected after all groups are open, so its number does not move
        // before the delete calls.
        sidebar.controller.selectRow(sidebar.rowOf(row));
        sidebar.delegate.events.clear();
        const int selected = sidebar.controller.selectedRow();
        sidebar.controller.deleteItem(sidebar.controller.itemAtRow(selected));
        QCOMPARE(calls, 1);
        QVERIFY(sidebar.delegate.events.isEmpty());
        QCOMPARE(sidebar.controller.selectedRow(), selected);
        // The rule services' own answer: the real deletion is reported.
        sidebar.controller.setItemRemover(nullptr);
        sidebar.controller.deleteItem(sidebar.controller.itemAtRow(selected));
        // Only the delete lines are counted, because projects, goals and contexts also record an
        // edit event.
        QCOMPARE(sidebar.delegate.events.filter(QStringLiteral("delete ")).size(), 1);
    }

    void deleteChecks()
    {
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        // A row whose id or title is empty: the failed check is logged, nothing is called.
        int calls = 0;
        // Counts calls and always reports success, so an item that slipped past the checks would
        // show in the count.
        sidebar.controller.setItemRemover([&](const QVObjectPtr &, QVItemEditDelegate *) { return ++calls > 0; });
        // Has the id of a stored project but no title. The id alone would be enough to find P0, so
        // it must be the check for an empty title that stops the deletion.
        Project untitled;
        untitled.setUuid(projectNamed(QStringLiteral("P0"))->uuid());
        const QuorvaTest::LogMark mark;
        sidebar.controller.deleteItem(std::make_shared<QVLeftMenuItem>(untitled));
        QVERIFY(mark.newText().contains(QStringLiteral("valid")));
        // Boxes, groups and missing rows: nothing.
        sidebar.controller.deleteItem(sidebar.controller.itemAtRow(1));
        sidebar.controller.deleteItem(nullptr);
        QCOMPARE(calls, 0);
        QVERIFY(sidebar.delegate.events.isEmpty());
    }

    void activateAndDeactivate()
    {
        QVERIFY(makeStore(Content()));
        // The OK answers the one question that deactivating a project asks.
        QuorvaTest::RecordingAlertPresenter alerts({QVAlertAnswerOK});
        Sidebar sidebar;
        sidebar.expand(QVLeftMenuItemProjects);
        QCOMPARE(sidebar.rowOf(QStringLiteral("I0")), -1);
        // Deactivating P0 (after its question) takes its row away at the next rebuild.
        std::unique_ptr<QMenu> menu(sidebar.controller.menuForRow(sidebar.rowOf(QStringLiteral("P0"))));
        QuorvaTest::chooseMenuEntry(menuAction(menu.get(), lskey_deactivate));
        // Names the question by its tag, so another question asked in its place would fail the
        // test.
        QCOMPARE(alerts.shown(), QStringList{QStringLiteral("ask %1").arg(QVAlertTagDeactivateProject)});
        // Edit type 10 is what the delegate is given for the deactivation. The project's title is
        // still there, so the main window can tell which one changed.
        QCOMPARE(sidebar.delegate.events, QStringList{QStringLiteral("edit project P0 10")});
        sidebar.controller.refresh();
        QCOMPARE(sidebar.rowOf(QStringLiteral("P0")), -1);
        // An inactive project activated through the command gets its row.
        auto inactive = std::make_shared<QVLeftMenuItem>(*std::static_pointer_cast<Project>(projectNamed(QStringLiteral("I0"))));
        sidebar.controller.activeProject(inactive);
        sidebar.controller.refresh();
        QVERIFY(sidebar.rowOf(QStringLiteral("I0")) > 0);
        // Only project rows.
        const QuorvaTest::LogMark mark;
        // Row 1 is the Inbox. Both commands must refuse it by its type and log a line that names
        // the command.
        sidebar.controller.activeProject(sidebar.controller.itemAtRow(1));
        sidebar.controller.deactivateProject(sidebar.controller.itemAtRow(1));
        QVERIFY(mark.newText().contains(QStringLiteral("item.type must be QVLeftMenuItemProject in activeProject:")));
        QVERIFY(mark.newText().contains(QStringLiteral("item.type must be QVLeftMenuItemProject in deactivateProject:")));
    }

    void editOpensEditorAndKeysAndDrops()
    {
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        QStringList opened;
        // Replaces the real editor with a recorder, so choosing Edit opens no window during the
        // test.
        sidebar.controller.setEditorOpener([&](const QVObjectPtr &item) { opened << describe(item); });
        for (qint32 group : {QVLeftMenuItemGoals, QVLeftMenuItemFilters})
            sidebar.expand(group);
        for (const QString &row : {QStringLiteral("G1"), QStringLiteral("F0")}) {
            std::unique_ptr<QMenu> menu(sidebar.controller.menuForRow(sidebar.rowOf(row)));
            QuorvaTest::chooseMenuEntry(menuAction(menu.get(), lskey_edit));
        }
        // The Inbox cannot be edited. The list below still has just two entries, which shows that
        // the call was ignored.
        sidebar.controller.editItem(sidebar.controller.itemAtRow(1));
        QCOMPARE(opened, (QStringList{QStringLiteral("goal G1"), QStringLiteral("filter F0")}));

        // The right arrow goes to the delegate and nowhere else.
        const QModelIndex goals = sidebar.controller.indexForRow(sidebar.rowOf(QVLocalizedString(lskey_goals_uppercase)));
        // The true result means the key was handled here, so the tree does not also use it to open
        // a group.
        QVERIFY(sidebar.controller.outlineViewRightArrowKeyPressed(sidebar.controller.outlineView()));
        QCOMPARE(sidebar.delegate.events, QStringList{QStringLiteral("right")});

        // Drops go to the drop handlers with the row's item; without them nothing is taken.
        QMimeData data;
        data.setText(QStringLiteral("x"));
        // Tried before the handlers are set, so the refusal comes from the controller itself.
        QVERIFY(!sidebar.controller.outlineViewValidateDrop(sidebar.controller.outlineView(), &data, goals));
        QStringList asked;
        // The first handler decides whether a drop may land and gets a null row for a place
        // between rows. The second carries it out. Both record their calls, so the order and the
        // row passed on can be checked.
        sidebar.controller.setDropHandlers(
            [&](const QMimeData &, const QVLeftMenuItem *row) {
                asked << (row ? row->title() : QStringLiteral("between"));
                return row && row->acceptMoveItemIn();
            },
            [&](const QMimeData &, const QVLeftMenuItem &row, QWidget *target) {
                asked << QStringLiteral("accept ") + row.title();
                return target != nullptr;
            });
        const QModelIndex g0 = sidebar.controller.indexForRow(sidebar.rowOf(QStringLiteral("G0")));
        QVERIFY(!sidebar.controller.outlineViewValidateDrop(sidebar.controller.outlineView(), &data, goals));
        // An invalid index stands for a place between rows. It reaches the first handler as a null
        // row and is refused there.
        QVERIFY(!sidebar.controller.outlineViewValidateDrop(sidebar.controller.outlineView(), &data, QModelIndex()));
        QVERIFY(sidebar.controller.outlineViewValidateDrop(sidebar.controller.outlineView(), &data, g0));
        QVERIFY(sidebar.controller.outlineViewAcceptDrop(sidebar.controller.outlineView(), &data, g0));
        // Accepting needs a row. With an invalid index the second handler is not called at all,
        // and so the list below ends with G0.
        QVERIFY(!sidebar.controller.outlineViewAcceptDrop(sidebar.controller.outlineView(), &data, QModelIndex()));
        QCOMPARE(asked, (QStringList{QVLocalizedString(lskey_goals_uppercase), QStringLiteral("between"),
                                     QStringLiteral("G0"), QStringLiteral("accept G0")}));
    }

    // Rows dragged together from a list and dropped on a sidebar row: the view hands the drag to
    // the sidebar's drop target, which moves every row.
    void listRowsDroppedOnARow()
    {
        QVERIFY(makeStore(Content()));
        // No answers are supplied, because moving Inbox tasks to Next is not expected to ask
        // anything.
        QuorvaTest::RecordingAlertPresenter alerts;
        const QList<TaskPtr> tasks{storeTask(QStringLiteral("one"), QVTaskAttributeInbox),
                                   storeTask(QStringLiteral("two"), QVTaskAttributeInbox),
                                   storeTask(QStringLiteral("three"), QVTaskAttributeInbox)};
        // All three tasks travel in one drag object, which is then handed to the events as their
        // mime data.
        QVTableDragData rows;
        for (const TaskPtr &task : tasks)
            QVERIFY(task && rows.appendObject(task));
        Sidebar sidebar;
        const QModelIndex next = viewRows(sidebar.view()).at(sidebar.rowOf(QVLocalizedString(lskey_next)));
        const QPoint at = sidebar.view()->visualRect(next).center();
        // The enter event has to be sent and accepted before the drop, the order in which Qt
        // delivers a real drag. Both go to the viewport, which is the widget that receives drags
        // in an item view.
        QDragEnterEvent enter(at, Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sidebar.view()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sidebar.view()->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        for (const TaskPtr &task : tasks) {
            // Read back from the database for each task, so moving only the first of the dragged
            // rows would be noticed. The repeat number is part of the lookup.
            const TaskPtr stored = QVDatabase::current()->dbTask().findById(task->uuid(), task->repeatNo());
            QVERIFY(stored);
            QCOMPARE(stored->attribute(), qint32(QVTaskAttributeNext));
        }
        QVERIFY(sidebar.delegate.events.contains(QStringLiteral("dropped")));
    }

    // Saves an image of the sidebar with Projects open and P1 selected for a person to look at.
    // The test itself checks only that the image could be written.
    void picture()
    {
        QVERIFY(makeStore(Content()));
        Sidebar sidebar;
        sidebar.expand(QVLeftMenuItemProjects);
        sidebar.controller.selectMenuForItem(projectNamed(QStringLiteral("P1")));
        QVERIFY(grabToPng(sidebar.controller.view(), QStringLiteral("sidebar")));
    }
};

// The test class with its Q_OBJECT macro is declared in a .cpp file, so the moc output has to be
// included at the end, after the class is complete.
QUORVA_TEST_MAIN(TestLeftMenuViewController)
#include "tst_LeftMenuViewController_widgets.moc"
