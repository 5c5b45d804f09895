// The task-list controller: sections and rows answered from the list model, the table's flat
// model kept in step with the model in every branch of a single-item update or removal (checked by
// Qt's model tester), folding, the selection kept across reloads and given to new rows, the height
// told to the page after every change, the tag filter keeping edited items loaded, live changes
// (a renamed or deleted context, a renamed project or goal among them) leaving the list as a
// fresh load shows it, and a picture of a grouped Today list with a folded section and a selection.

#include "ListPageTestSupport.h"

#include "QVDBBox.h"
#include "QVDBGoal.h"
#include "QVDisplayText.h"
#include "Context.h"
#include "LegacyRepeater.h"
#include "FilterCondition.h"
#include "QVBizContext.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizTaskState.h"
#include "QVBizTask.h"
#include "QVGlobalData.h"
#include "QVListCellDelegate.h"
#include "QVListCellLayouts.h"
#include "QVListItemSource.h"
#include "QVTableData.h"
#include "QVTableFlatModel.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"
#include "QuorvaTableViewDelegate.h"
#include "SearchBox.h"

#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "SQLiteManager.h"

#include <QAbstractItemModelTester>
#include <QHelpEvent>
#include <QToolTip>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>
#include <QIdentityProxyModel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

using ListPageTest::FixedSource;

TaskPtr task(const QString &title, const QString &project = QString(), qint64 position = 0,
             QVTaskAttribute attribute = QVTaskAttributeNext)
{
    auto task = std::make_shared<Task>();
    task->setUuid(QStringLiteral("T-") + title);
    task->setTitle(title);
    task->setStoredAttribute(attribute);
    task->setPosition(position);
    task->setCreated(QVDate::fromTimeIntervalSince1970(1700000000.0 + double(position)));
    if (!project.isEmpty()) {
        task->setProjectId(QStringLiteral("P-") + project);
        task->setProjectTitle(project);
        task->setIsProjectActive(true);
    }
    return task;
}

TaskPtr edited(const TaskPtr &original, const std::function<void(Task &)> &change)
{
    TaskPtr copy = original->copy();
    change(*copy);
    return copy;
}

BoxPtr box(QVBoxType type)
{
    auto box = std::make_shared<Box>();
    box->setType(type);
    return box;
}

// The table's model without its texts, for Qt's model tester: the tester reads the rows around a
// change when the table announces it, and the list model has changed by then (the table hears of
// a change after it), so it checks the table's structure alone; the texts are compared after each
// change (rowTexts against expectedTexts).
class Structure : public QIdentityProxyModel
{
public:
    explicit Structure(QAbstractItemModel *model)
    {
        setSourceModel(model);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant() : QIdentityProxyModel::data(index, role);
    }
};

struct Tester
{
    Structure structure;
    QAbstractItemModelTester tester;
    explicit Tester(QAbstractItemModel *model)
        : structure(model)
        , tester(&structure, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }
};

// The page: what the list tells it.
class Page : public QObject, public QuorvaTableViewDelegate, public QVItemEditDelegate
{
public:
    QStringList calls;
    QList<std::pair<double, double>> heights;

    void quorvaTableDidSelectItem(QuorvaTableViewController *, const QVObjectPtr &item, const QVIndexPath &path) override
    {
        calls << QStringLiteral("select %1 %2,%3").arg(item->uuid()).arg(path.section()).arg(path.row());
    }
    void quorvaTableDidChangeHeight(QuorvaTableViewController *, double from, double to) override
    {
        heights.append({from, to});
    }
    void quorvaTableDidBecomeEmpty(QuorvaTableViewController *) override { calls << "empty"; }
    void quorvaTableFilled(QuorvaTableViewController *) override { calls << "filled"; }
    void actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType type) override
    {
        calls << QStringLiteral("edited %1 %2").arg(task->uuid()).arg(int(type));
    }
    void actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType type) override
    {
        calls << QStringLiteral("edited %1 %2").arg(project->uuid()).arg(int(type));
    }
};

// The flat rows as the table shows them: "[header (count)]" or the item's title.
QStringList rowTexts(const QVTableView &view)
{
    QStringList texts;
    const QAbstractItemModel *model = view.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QString text = index.data().toString();
        if (!index.data(QVTableRoles::IsHeaderRole).toBool()) {
            texts << text;
            continue;
        }
        const bool folded = index.data(QVTableRoles::FoldedRole).toBool();
        texts << "[" + text + (folded ? "+" : "")
                     + (index.data(QVTableRoles::ShowsItemCountRole).toBool()
                            ? QStringLiteral(" %1").arg(index.data(QVTableRoles::ItemCountRole).toLongLong())
                            : QString())
                     + "]";
    }
    return texts;
}

// The rows the list model says the table shows, in the same form.
QStringList expectedTexts(QuorvaTableViewController &c)
{
    QVTableData &model = c.tableData();
    QStringList texts;
    for (qsizetype s = 0; s < model.numberOfGroups(); ++s) {
        const QString key = *model.groupKeyAtIndex(s);
        const qint64 rows = *c.tableViewNumberOfRowsInSection(c.tableView(), s);
        if (model.isGrouped()) {
            const bool folded = !model.isGroupOpen(key);
            const bool count = folded || model.showOnlyOneInGroup(key);
            texts << "[" + key + (folded ? "+" : "")
                         + (count ? QStringLiteral(" %1").arg(model.numberOfItemInGroup(s)) : QString()) + "]";
        }
        for (qint64 r = 0; r < rows; ++r)
            texts << c.tableViewDataForRowAtIndexPath(c.tableView(), QVIndexPath(s, r), Qt::DisplayRole).toString();
    }
    return texts;
}

// The rows as the table shows them, each item row with the names its item copies: a task's
// context, project and goal, a project's context and goal (the row shows the context and project,
// its menu the goal as picked).
QStringList rowsWithNames(QuorvaTableViewController &c)
{
    QStringList texts = rowTexts(*c.tableView());
    const QAbstractItemModel *model = c.tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(QVTableRoles::IsHeaderRole).toBool())
            continue;
        const QVObjectPtr item = c.tableData().itemAtIndexPath(QVIndexPath(
            index.data(QVTableRoles::SectionRole).toLongLong(), index.data(QVTableRoles::RowRole).toLongLong()));
        if (const auto *task = dynamic_cast<const Task *>(item.get()))
            texts[row] += QStringLiteral(" @%1 #%2 ^%3").arg(task->contextTitle(), task->projectTitle(), task->goalTitle());
        else if (const auto *project = dynamic_cast<const Project *>(item.get()))
            texts[row] += QStringLiteral(" @%1 ^%2").arg(project->contextTitle(), project->goalTitle());
    }
    return texts;
}

// The Next box grouped by project: "not set: loose", "Alpha: a1", "Beta: b1 b2".
struct Fixture
{
    FixedSource source;
    Page page;
    QuorvaTableViewController controller;
    Tester tester;
    TaskPtr loose = task("loose"), a1 = task("a1", "Alpha", 1), b1 = task("b1", "Beta", 1), b2 = task("b2", "Beta", 2);

    explicit Fixture(QVBoxType type = QVBoxTypeNext)
        : controller(&source)
        , tester(controller.tableView()->model())
    {
        source.boxes[QVBoxTypeNext] = {b2, loose, a1, b1};
        controller.setDelegate(&page);
        controller.view()->resize(400, 0);
        controller.view()->show();
        controller.loadDataForObject(box(type));
        notSetKey = controller.tableData().groupKeyAtIndex(0).value_or(QString());
    }
    QVTableView &table() { return *controller.tableView(); }
    QString notSetKey;
    QString notSet() const { return notSetKey; }
    bool inStep() { return rowTexts(table()) == expectedTexts(controller); }
    qint64 sectionOf(const QString &key)
    {
        for (qsizetype s = 0; s < controller.tableData().numberOfGroups(); ++s) {
            if (controller.tableData().groupKeyAtIndex(s) == key)
                return s;
        }
        return -1;
    }
    // The view is as tall as the rows, and the page heard the last height.
    bool heightTold()
    {
        const double total = table().totalHeightForAllItems();
        return !page.heights.isEmpty() && page.heights.last().second == total && controller.view()->height() == qRound(total)
               && table().height() == qRound(total);
    }
};

} // namespace

class TestQuorvaTableViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVDate::setFixedNow(QVDate::dateInitWithYear(2024, 5, 15, 10, 0)); }
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    // One grouped section of two tasks: a 47-high header and two 36-high rows, 2 apart: 125.
    void oneSectionOfTwoTasksTotals125()
    {
        FixedSource source;
        Page page;
        QuorvaTableViewController controller(&source);
        source.boxes[QVBoxTypeNext] = {task("b1", "Beta", 1), task("b2", "Beta", 2)};
        controller.setDelegate(&page);
        controller.view()->resize(400, 0);
        controller.loadDataForObject(box(QVBoxTypeNext));
        QCOMPARE(rowTexts(*controller.tableView()), (QStringList{"[Beta]", "b1", "b2"}));
        QCOMPARE(controller.tableView()->totalHeightForAllItems(), 125.0);
        QCOMPARE(page.heights.last().second, 125.0);
    }

    void loadsSectionsAndRows()
    {
        Fixture f;
        QCOMPARE(rowTexts(f.table()), (QStringList{"[" + f.notSet() + "]", "loose", "[Alpha]", "a1", "[Beta]", "b1", "b2"}));
        QVERIFY(f.heightTold());
        QCOMPARE(f.page.heights.last(), (std::pair<double, double>(0, 3 * 49.0 + 4 * 38.0)));
        QCOMPARE(f.page.calls.last(), QStringLiteral("filled"));
        // Every header is 47 high, the first one included.
        for (qint64 section = 0; section < 3; ++section)
            QCOMPARE(f.controller.tableViewHeightForHeaderInSection(&f.table(), section), std::optional(47.0));
        // The painters' roles: a task row with its list's options and corners.
        const QModelIndex b2Row = f.table().model()->index(6, 0);
        QCOMPARE(QVListRowKind(b2Row.data(QVListRoles::ItemKindRole).toInt()), QVListRowKind::Task);
        QCOMPARE(b2Row.data(QVListRoles::RowDataRole).value<QVTaskRowData>().title, QStringLiteral("b2"));
        const QVRowOptions options = b2Row.data(QVListRoles::RowOptionsRole).value<QVRowOptions>();
        QCOMPARE(options.boxType, qint32(QVBoxTypeNext));
        QCOMPARE(options.cornerStyle, qint64(12));
        QVERIFY(options.showDetail);
    }

    // A row's data (the sender's avatar, a project's count of open tasks) is read from the store
    // once per load or change: painting the rows again, as scrolling a long list does, runs no
    // statement; a change reads it again.
    void repaintsRunNoStatements_data()
    {
        QTest::addColumn<int>("boxType");
        QTest::newRow("sent tasks") << int(QVBoxTypeNext);
        QTest::newRow("projects") << int(QVBoxTypeProjects);
    }
    void repaintsRunNoStatements()
    {
        QFETCH(int, boxType);
        QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
        const auto closeStore = qScopeGuard([] {
            QVDatabase::replaceCurrent(nullptr);
            SQLiteManager::sharedInstance().closeDatabase();
        });
        FixedSource source;
        for (int i = 0; i < 20; ++i) {
            const ProjectPtr project = ShellTest::storeProject(QStringLiteral("P%1").arg(i), QVProjectStatusActive);
            QVERIFY(project);
            QVERIFY(ShellTest::storeTask(QStringLiteral("open %1").arg(i), QVTaskAttributeNext,
                                         [&](Task &t) { t.setProject(project); }));
            source.projects << project;
            TaskPtr sent = task(QStringLiteral("sent %1").arg(i), QString(), i);
            sent->setSender(QStringLiteral("bob"));
            sent->setSenderEmail(QStringLiteral("bob@example.org"));
            source.boxes[QVBoxTypeNext] << sent;
        }
        QuorvaTableViewController controller(&source);
        controller.view()->resize(400, 0);
        controller.view()->show();
        controller.loadDataForObject(box(QVBoxType(boxType)));
        QCOMPARE(controller.tableData().countOfFilteredItems(), 20);
        QVTableView &table = *controller.tableView();
        table.grab();   // the first painting reads the rows

        int statements = 0;
        sqlite3 *handle = SQLiteManager::sharedInstance().db()->getHandle();
        const auto count = [](unsigned, void *counter, void *, void *) {
            ++*static_cast<int *>(counter);
            return 0;
        };
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, count, &statements);
        const auto untrace = qScopeGuard([handle] { sqlite3_trace_v2(handle, 0, nullptr, nullptr); });
        for (int i = 0; i < 5; ++i)
            table.grab();
        QCOMPARE(statements, 0);
        // A change forgets what was read: the next painting reads the rows again.
        const QVObjectPtr first = controller.tableData().filteredItems().first();
        controller.updateItem(first);
        table.grab();
        QVERIFY(statements > 0);
    }

    // An edit the list reports without moving a row (a context renamed in place) is drawn from
    // the item as it is now, not from the row data read before.
    void contextEditShowsInItsRow()
    {
        struct Contexts : FixedSource
        {
            QList<QVObjectPtr> contexts;
            QList<QVObjectPtr> allContexts() const override { return contexts; }
        } source;
        auto context = std::make_shared<Context>();
        context->setUuid(QStringLiteral("C-home"));
        context->setTitle(QStringLiteral("home"));
        source.contexts = {context};
        QuorvaTableViewController controller(&source);
        controller.view()->resize(400, 0);
        controller.view()->show();
        controller.loadDataForObject(box(QVBoxTypeContexts));
        const QModelIndex row = controller.tableView()->model()->index(
            int(controller.tableView()->indexPathToRowIndex(QVIndexPath(0, 0))), 0);
        QCOMPARE(row.data(QVListRoles::RowDataRole).value<QVContextRowData>().title, QStringLiteral("home"));
        context->setTitle(QStringLiteral("house"));
        controller.actorDidEditContext(nullptr, context, EditTypeChanged);
        QCOMPARE(row.data(QVListRoles::RowDataRole).value<QVContextRowData>().title, QStringLiteral("house"));
    }

    // The spot under the pointer is painted hovered (the Today button's hover image), the spot
    // held down pressed until the release, and neither once the pointer is elsewhere.
    void spotsFollowThePointer()
    {
        Fixture f;
        f.controller.setShowTodayButton(true);
        QWidget *viewport = f.table().viewport();
        viewport->update();
        const QVCellLayout layout = QVListCellDelegate::layoutOfRow(&f.table(), &f.controller, QVIndexPath(0, 0));
        const QVCellElement *today = layout.find(QVCellElementKind::TodayButton);
        QVERIFY(today);
        const QRect spot = today->frame.toAlignedRect();
        const auto pictureOfSpot = [&] { return viewport->grab(spot).toImage(); };
        const QImage away = pictureOfSpot();

        QTest::mouseMove(viewport, spot.center());
        QCOMPARE(f.table().pointerPosition(), std::optional<QPoint>(spot.center()));
        const QImage hovered = pictureOfSpot();
        QVERIFY(hovered != away);
        QVERIFY(ShellTest::grabToPng(viewport, QStringLiteral("list-row-today-hovered")));
        QTest::mousePress(viewport, Qt::LeftButton, {}, spot.center());
        QCOMPARE(f.table().pressedSpotPosition(), std::optional<QPoint>(spot.center()));
        const QImage pressed = pictureOfSpot();
        QVERIFY(pressed != hovered);
        QVERIFY(ShellTest::grabToPng(viewport, QStringLiteral("list-row-today-pressed")));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, spot.center());
        QVERIFY(!f.table().pressedSpotPosition());
        QCOMPARE(pictureOfSpot(), hovered);
        QTest::mouseMove(viewport, QPoint(spot.left() - 60, spot.center().y()));
        QCOMPARE(pictureOfSpot(), away);
    }

    // The avatar of a sent task shows the sender's contact name as its plain-text tool tip.
    void avatarToolTip()
    {
        QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
        const auto closeStore = qScopeGuard([] {
            QVDatabase::replaceCurrent(nullptr);
            SQLiteManager::sharedInstance().closeDatabase();
            QVGlobalData::sharedInstance().reloadContacts();
        });
        QVERIFY(ShellTest::storeContact(QStringLiteral("Bob")));
        QVGlobalData::sharedInstance().reloadContacts();
        FixedSource source;
        TaskPtr sent = task(QStringLiteral("sent"));
        sent->setSender(QStringLiteral("bob"));
        sent->setSenderEmail(QStringLiteral("bob@example.org"));
        source.boxes[QVBoxTypeNext] = {sent};
        QuorvaTableViewController controller(&source);
        controller.view()->resize(400, 0);
        controller.view()->show();
        controller.loadDataForObject(box(QVBoxTypeNext));
        QVTableView &table = *controller.tableView();
        const QVIndexPath path = *controller.tableData().indexPathOfItem(sent);
        const QVCellLayout layout = QVListCellDelegate::layoutOfRow(&table, &controller, path);
        const QVCellElement *avatar = layout.find(QVCellElementKind::Avatar);
        QVERIFY(avatar);
        const QPoint at = avatar->frame.center().toPoint();
        QHelpEvent help(QEvent::ToolTip, at, table.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(table.viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // The name is the service's text: shown as it stands, never read as markup.
        QCOMPARE(QToolTip::text(), plainTextToolTip(QStringLiteral("Bob")));
        QToolTip::hideText();
    }

    void emptyAndUngroupedLists()
    {
        // Processing mode: ungrouped, one section of every filtered item, rows without detail.
        Fixture grouped;
        FixedSource source;
        source.boxes[QVBoxTypeNext] = {task("x"), task("y", "Alpha")};
        QuorvaTableViewController flat(&source);
        flat.setTableViewStatus(2);
        flat.loadDataForObject(box(QVBoxTypeNext));
        QCOMPARE(flat.tableView()->sections().counts(), QList<qint64>{2});
        QVERIFY(!flat.tableView()->isGrouped());
        QVERIFY(!flat.tableView()->model()->index(0, 0).data(QVListRoles::RowOptionsRole).value<QVRowOptions>().showDetail);

        Page page;
        QuorvaTableViewController empty(&source);
        empty.setDelegate(&page);
        empty.loadDataForObject(box(QVBoxTypeInbox));
        QCOMPARE(empty.tableView()->model()->rowCount(), 0);
        QCOMPARE(page.calls, QStringList{"empty"});
        QCOMPARE(page.heights.last().second, 0.0);

        // An owner of no list kind loads nothing and leaves the list as it was.
        empty.loadDataForObject(task("owner"));
        QCOMPARE(empty.tableView()->model()->rowCount(), 0);
    }

    // Every branch of a single-item update, one after the other on one list under the model
    // tester; after each the table shows exactly what the model holds.
    void updatesKeepTheTableInStep()
    {
        Fixture f;
        // Same place: the row is reloaded, nothing moves.
        const TaskPtr b1x = edited(f.b1, [](Task &t) { t.setTitle("b1x"); });
        QCOMPARE(f.controller.updateItem(b1x), (std::optional<QVIndexPath>(QVIndexPath(2, 0))));
        QVERIFY(f.inStep());
        QCOMPARE(rowTexts(f.table()).at(5), QStringLiteral("b1x"));

        // Into a new group: a whole section (new groups come first).
        const TaskPtr g1 = task("g1", "Gamma");
        QCOMPARE(f.controller.updateItem(g1), (std::optional<QVIndexPath>(QVIndexPath(0, 0))));
        QVERIFY(f.inStep());
        QCOMPARE(rowTexts(f.table()).mid(0, 2), (QStringList{"[Gamma]", "g1"}));

        // The last of a group moves to another: its section goes, a row comes.
        const TaskPtr a1InBeta = edited(f.a1, [](Task &t) {
            t.setProjectId("P-Beta");
            t.setProjectTitle("Beta");
            t.setPosition(3);
        });
        QCOMPARE(f.controller.updateItem(a1InBeta), (std::optional<QVIndexPath>(QVIndexPath(2, 2))));
        QVERIFY(f.inStep());
        QVERIFY(!rowTexts(f.table()).contains("[Alpha]"));

        // A folded group: the model changes, the table keeps the header only, with its count.
        const qint64 beta = f.sectionOf("Beta");
        f.table().toggleSectionFold(beta);
        QVERIFY(f.inStep());
        QVERIFY(f.heightTold());
        const TaskPtr b3 = task("b3", "Beta", 4);
        QCOMPARE(f.controller.updateItem(b3), (std::optional<QVIndexPath>(QVIndexPath(beta, 3))));
        QVERIFY(f.inStep());
        QVERIFY(rowTexts(f.table()).contains("[Beta+ 4]"));
        // Out of a folded group into an open one.
        const TaskPtr b3Loose = edited(b3, [](Task &t) { t.setProjectId(QString()); t.setProjectTitle(QString()); });
        QVERIFY(f.controller.updateItem(b3Loose));
        QVERIFY(f.inStep());
        QVERIFY(rowTexts(f.table()).contains("[Beta+ 3]"));
        f.table().toggleSectionFold(f.sectionOf("Beta"));
        QVERIFY(f.inStep());

        // Leaves the list (completed): its row goes.
        const TaskPtr looseDone = edited(f.loose, [](Task &t) { t.setCompleted(QVDate::now()); });
        QVERIFY(!f.controller.updateItem(looseDone));
        QVERIFY(f.inStep());
        QVERIFY(!rowTexts(f.table()).contains("loose"));
        QVERIFY(f.heightTold());
    }

    // Groups that show only their first item (the Next box set to one per project).
    void updatesOfGroupsShowingOneItem()
    {
        Fixture f;
        f.controller.tableData().setShowOnlyOne(true);
        f.table().reloadData();
        QCOMPARE(rowTexts(f.table()).mid(4), (QStringList{"[Beta 2]", "b1"}));

        // A hidden item changes: the table stays as it is and no row is answered.
        QCOMPARE(f.controller.updateItem(edited(f.b2, [](Task &t) { t.setTitle("b2x"); })), std::nullopt);
        QVERIFY(f.inStep());
        // A new hidden item: only the header's count changes.
        QCOMPARE(f.controller.updateItem(task("b3", "Beta", 3)), std::nullopt);
        QVERIFY(f.inStep());
        QCOMPARE(rowTexts(f.table()).mid(4), (QStringList{"[Beta 3]", "b1"}));
        // A new first item: row 0 shows it.
        QCOMPARE(f.controller.updateItem(task("b0", "Beta", 0)), (std::optional<QVIndexPath>(QVIndexPath(2, 0))));
        QVERIFY(f.inStep());
        QCOMPARE(rowTexts(f.table()).mid(4), (QStringList{"[Beta 4]", "b0"}));
        // The shown item completed: the next one takes row 0.
        QVERIFY(!f.controller.updateItem(edited(task("b0", "Beta", 0), [](Task &t) { t.setCompleted(QVDate::now()); })));
        QVERIFY(f.inStep());
        QCOMPARE(rowTexts(f.table()).mid(4), (QStringList{"[Beta 3]", "b1"}));
        // A hidden one removed: only the count.
        f.controller.removeItem(f.b2);
        QVERIFY(f.inStep());
        QCOMPARE(rowTexts(f.table()).mid(4), (QStringList{"[Beta 2]", "b1"}));
    }

    void removalsKeepTheTableInStep()
    {
        Fixture f;
        f.controller.removeItem(f.b1);   // a row of a group that stays
        QVERIFY(f.inStep());
        f.controller.removeItem(f.a1);   // the last of its group: the section
        QVERIFY(f.inStep());
        QCOMPARE(rowTexts(f.table()), (QStringList{"[" + f.notSet() + "]", "loose", "[Beta]", "b2"}));
        f.controller.removeItem(task("absent"));   // not in the list: nothing
        QVERIFY(f.inStep());
        f.table().toggleSectionFold(1);
        f.controller.removeItem(f.b2);   // the last of a folded group
        QVERIFY(f.inStep());
        f.controller.removeItem(f.loose);
        QCOMPARE(f.table().model()->rowCount(), 0);
        QCOMPARE(f.page.calls.last(), QStringLiteral("empty"));
        // Into the empty list again: the whole table is reloaded.
        QCOMPARE(f.controller.updateItem(task("n1")), (std::optional<QVIndexPath>(QVIndexPath(0, 0))));
        QVERIFY(f.inStep());
        QCOMPARE(f.page.calls.last(), QStringLiteral("filled"));
    }

    // In a box list a project's row and its tasks' rows take each other's place: an idle project
    // enters Someday in place of its tasks, and gives them back when it is active again.
    void projectAndItsTasksSwap()
    {
        FixedSource source;
        auto project = std::make_shared<Project>();
        project->setUuid("P-Plan");
        project->setTitle("Plan");
        project->setStatus(QVProjectStatusActive);
        project->setCreated(QVDate::fromTimeIntervalSince1970(1700000000.0));
        source.projectsById[project->uuid()] = project;
        const TaskPtr s1 = task("s1", "Plan", 1, QVTaskAttributeNoPlan), s2 = task("s2", "Plan", 2, QVTaskAttributeNoPlan);
        const TaskPtr other = task("other", QString(), 3, QVTaskAttributeNoPlan);
        source.projectTasks[project->uuid()] = {s1, s2};
        source.boxes[QVBoxTypeSomeday] = {s1, s2, other};
        QuorvaTableViewController controller(&source);
        Tester tester(controller.tableView()->model());
        controller.loadDataForObject(box(QVBoxTypeSomeday));
        const auto titles = [&controller] {
            QStringList shown;
            for (const QString &text : rowTexts(*controller.tableView()))
                if (!text.startsWith('['))
                    shown << text;
            shown.sort();
            return shown;
        };
        QCOMPARE(titles(), (QStringList{"other", "s1", "s2"}));

        auto idle = std::make_shared<Project>(*project);
        idle->setStatus(QVProjectStatusInactive);
        source.projectsById[project->uuid()] = idle;
        QVERIFY(controller.updateItem(idle));
        QCOMPARE(rowTexts(*controller.tableView()), expectedTexts(controller));
        QCOMPARE(titles(), (QStringList{"Plan", "other"}));

        source.projectsById[project->uuid()] = project;
        QCOMPARE(controller.updateItem(project), std::nullopt);
        QCOMPARE(rowTexts(*controller.tableView()), expectedTexts(controller));
        QCOMPARE(titles(), (QStringList{"other", "s1", "s2"}));
        // Each task given back was selected in turn: the last one stays selected.
        QCOMPARE(controller.tableView()->selectedRowIndexPaths().size(), 1);
    }

    // A change the list hears of leaves it holding what loading its owner again gives. A project
    // whose row comes into or leaves a box list has every stored task tested, whatever its state:
    // reopened by its check box in Completed it leaves its completed tasks there, restored in the
    // Trash its trashed tasks, completed elsewhere it takes its completed tasks' place. A project
    // made inactive takes its tasks out of Today and of a saved filter, made active again brings
    // them back. A new repeating task brings its instance of today into Today. In Completed and
    // the Trash the tasks of a goal listed there show only through the goal's row. A context
    // renamed or deleted, a project or goal renamed, leaves no row with the name as it was.
    void liveChangeLeavesTheListAsLoaded_data()
    {
        // A box; "filter": a saved filter naming the project (the context for a context's change);
        // "project": the project's list; "search": the results for "Call".
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("shown");
        const QStringList home{"Home 0", "Home 1", "Home 2"};
        const QStringList homeAndLoose = home + QStringList{"Loose"};
        QTest::newRow("project reopened in Completed") << "Completed" << "reopen" << QStringList{"Home", "Loose"} << homeAndLoose;
        QTest::newRow("project restored in the Trash") << "Trash" << "restore" << QStringList{"Home", "Loose"} << homeAndLoose;
        QTest::newRow("project completed elsewhere") << "Completed" << "complete" << homeAndLoose << QStringList{"Home", "Loose"};
        QTest::newRow("project made inactive, Today") << "Today" << "deactivate" << homeAndLoose << QStringList{"Loose"};
        QTest::newRow("project made inactive, saved filter") << "filter" << "deactivate" << home << QStringList{};
        QTest::newRow("project made active, Today") << "Today" << "activate" << QStringList{"Loose"} << homeAndLoose;
        QTest::newRow("new repeating task, Today") << "Today" << "repeat" << QStringList{"Loose"} << QStringList{"Daily stretch", "Loose"};
        QTest::newRow("goal completed in Completed") << "Completed" << "complete goal" << QStringList{"Loose", "Run"} << QStringList{"Fit", "Loose"};
        QTest::newRow("goal trashed in the Trash") << "Trash" << "trash goal" << QStringList{"Loose", "Run"} << QStringList{"Fit", "Loose"};
        QTest::newRow("task of a completed goal completed") << "Completed" << "complete in goal" << QStringList{"Fit", "Loose"} << QStringList{"Fit", "Loose"};
        const QStringList call{"Call Bob"};
        const QStringList callAndLoose{"Call Bob", "Loose"};
        QTest::newRow("context renamed, Today") << "Today" << "rename context" << callAndLoose << callAndLoose;
        QTest::newRow("context deleted, Tomorrow") << "Tomorrow" << "delete context" << call << call;
        QTest::newRow("context renamed, project's list") << "project" << "rename context" << call << call;
        QTest::newRow("context renamed, search") << "search" << "rename context" << call << call;
        QTest::newRow("context deleted, Projects") << "Projects" << "delete context" << QStringList{"Home"} << QStringList{"Home"};
        QTest::newRow("context deleted, saved filter") << "filter" << "delete context" << call << QStringList{};
        QTest::newRow("project renamed, Next") << "Next" << "rename project" << call << call;
        QTest::newRow("goal renamed, Today") << "Today" << "rename goal" << callAndLoose << callAndLoose;
    }
    void liveChangeLeavesTheListAsLoaded()
    {
        QFETCH(QString, owner);
        QFETCH(QString, change);
        QFETCH(QStringList, before);
        QFETCH(QStringList, shown);
        QVERIFY(!ShellTest::openFreshDatabase().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeTomorrow, QVBoxTypeNext,
                                       QVBoxTypeProjects, QVBoxTypeCompleted, QVBoxTypeTrash}));
        const bool trash = owner == "Trash";
        const bool closed = trash || owner == "Completed";
        // Closed (completed or trashed) a minute apart this morning; Today's tasks start this morning.
        const auto close = [trash](QVObject &item, int minute) {
            const QVDate at = QVDate::dateInitWithYear(2024, 5, 15, 9, minute);
            trash ? item.setTrashed(at) : item.setCompleted(at);
        };
        const auto plan = [](Task &t, int minute) {
            t.setAttribute(QVTaskAttributePlan);
            t.setStartAt(QVDate::dateInitWithYear(2024, 5, 15, 8, minute));
        };
        const auto place = [&](Task &t, int minute) { closed ? close(t, minute) : plan(t, minute); };
        QVERIFY(ShellTest::storeTask("Loose", QVTaskAttributeNext, [&](Task &t) { place(t, 30); }));

        QVObjectPtr changed;    // what the list hears of, as the change broadcast hands it to the page
        std::function<bool()> makeChange;
        std::function<void(FilterCondition &)> filterOn;   // what the saved filter asks for
        ProjectPtr listedProject;                          // the project whose list is shown
        QStringList taskIds;    // of tasks the change leaves as they were stored
        QuorvaTableViewController controller;
        if (change == "reopen" || change == "restore" || change == "complete" || change == "deactivate"
            || change == "activate") {
            const bool active = change != "activate";
            const ProjectPtr project = ShellTest::storeProject(
                "Home", active ? QVProjectStatusActive : QVProjectStatusInactive, QVDate(), [&](Project &p) {
                    if (closed && change != "complete")
                        close(p, 50);
                });
            QVERIFY(project);
            for (int i = 0; i < 3; ++i) {
                const TaskPtr t = ShellTest::storeTask(QStringLiteral("Home %1").arg(i), QVTaskAttributeNext, [&](Task &t) {
                    t.setProjectId(project->uuid());
                    t.setProjectTitle(project->title());
                    t.setIsProjectActive(active);
                    place(t, 40 + i);
                });
                QVERIFY(t);
                taskIds << t->uuid();
            }
            changed = project;
            filterOn = [project](FilterCondition &condition) { condition.setProjects(QStringList{project->uuid()}); };
            QVBizProject &projects = QVBizProject::sharedInstance();
            if (change == "reopen") {
                makeChange = [&controller, project] {
                    const std::optional<QVIndexPath> path = controller.tableData().indexPathOfItem(project);
                    if (path)
                        controller.toggleCompletion(*path);
                    return path.has_value();
                };
                changed = nullptr;   // the list's own check box updates it
            } else if (change == "restore") {
                makeChange = [&controller, project] { return QVBizProject::sharedInstance().untrashWithCheck(project, &controller); };
                changed = nullptr;   // reported back to the list as its observer
            } else if (change == "complete") {
                makeChange = [&projects, project] { return projects.completeProject(project); };
            } else if (change == "deactivate") {
                makeChange = [&projects, project] { return projects.deactivateProject(project); };
            } else {
                makeChange = [&projects, project] { return projects.activateProject(project); };
            }
        } else if (change == "repeat") {
            auto task = std::make_shared<Task>();
            task->setTitle("Daily stretch");
            plan(*task, 0);
            auto rule = std::make_shared<LegacyRepeater>();
            rule->setMode("daily");
            rule->setCycle(1);
            task->setLegacyRepeater(rule);
            changed = task;
            makeChange = [task] { return QVBizTask::sharedInstance().save(task); };
        } else if (change.startsWith("rename") || change == "delete context") {
            // "Call Bob" and its project Home copy the names of the context "phone", the project
            // and the goal "Fit".
            const ContextPtr context = ShellTest::storeContext("phone");
            const GoalPtr goal = ShellTest::storeGoal("Fit", 1);
            QVERIFY(context && goal);
            const ProjectPtr project = ShellTest::storeProject("Home", QVProjectStatusActive, QVDate(), [&](Project &p) {
                p.setContextId(context->uuid());
                p.setContextTitle(context->title());
                p.setGoalId(goal->uuid());
                p.setGoalTitle(goal->title());
            });
            QVERIFY(project);
            const TaskPtr call = ShellTest::storeTask("Call Bob", QVTaskAttributeNext, [&](Task &t) {
                t.setContextId(context->uuid());
                t.setContextTitle(context->title());
                t.setProjectId(project->uuid());
                t.setProjectTitle(project->title());
                t.setIsProjectActive(true);
                t.setGoalId(goal->uuid());
                t.setGoalTitle(goal->title());
                if (owner == "Tomorrow") {
                    t.setAttribute(QVTaskAttributePlan);
                    t.setStartAt(QVDate::dateInitWithYear(2024, 5, 16, 8, 0));
                } else if (owner != "Next") {
                    place(t, 20);
                }
            });
            QVERIFY(call);
            taskIds << call->uuid();
            listedProject = project;
            filterOn = [context](FilterCondition &condition) { condition.setContexts(QStringList{context->uuid()}); };
            if (change == "rename context") {
                auto renamed = std::make_shared<Context>(*context);
                renamed->setTitle("calls");
                changed = renamed;
                makeChange = [renamed] { return QVBizContext::sharedInstance().saveContext(renamed); };
            } else if (change == "delete context") {
                changed = context;
                makeChange = [context] { return QVBizContext::sharedInstance().deleteContext(context); };
            } else if (change == "rename project") {
                auto renamed = std::make_shared<Project>(*project);
                renamed->setTitle("House");
                changed = renamed;
                makeChange = [renamed] { return QVBizProject::sharedInstance().saveProject(renamed); };
            } else {
                auto renamed = std::make_shared<Goal>(*goal);
                renamed->setTitle("Fitness");
                changed = renamed;
                makeChange = [renamed] { return QVBizGoal::sharedInstance().saveGoal(renamed); };
            }
        } else {
            const GoalPtr goal = ShellTest::storeGoal("Fit", 1);
            QVERIFY(goal);
            if (change == "complete in goal") {
                goal->setCompleted(QVDate::dateInitWithYear(2024, 5, 15, 9, 50));
                QVERIFY(QVDatabase::current()->dbGoal().save(goal, true));
            }
            const TaskPtr run = ShellTest::storeTask("Run", QVTaskAttributeNext, [&](Task &t) {
                t.setGoalId(goal->uuid());
                t.setGoalTitle(goal->title());
                if (change != "complete in goal")
                    close(t, 40);
            });
            QVERIFY(run);
            changed = change == "complete in goal" ? QVObjectPtr(run) : QVObjectPtr(goal);
            if (change == "complete goal")
                makeChange = [goal] { return QVBizGoal::sharedInstance().completeGoal(goal); };
            else if (change == "trash goal")
                makeChange = [goal] { return QVBizGoal::sharedInstance().trashGoal(goal); };
            else
                makeChange = [run] { return QVBizTaskState::sharedInstance().complete(run); };
        }
        QVGlobalData::sharedInstance().reloadData();
        QVObjectPtr list;
        if (owner == "filter") {
            auto condition = std::make_shared<FilterCondition>();
            filterOn(*condition);
            auto filter = std::make_shared<Filter>();
            filter->setUuid(ShellTest::newUuid());
            filter->setTitle("Home's");
            filter->setCondition(condition);
            list = filter;
        } else if (owner == "project") {
            list = listedProject;
        } else if (owner == "search") {
            list = SearchBox::initWithKey("Call");
        } else {
            const QHash<QString, QVBoxType> boxes{{"Today", QVBoxTypeToday}, {"Tomorrow", QVBoxTypeTomorrow},
                                                  {"Next", QVBoxTypeNext}, {"Projects", QVBoxTypeProjects},
                                                  {"Completed", QVBoxTypeCompleted}, {"Trash", QVBoxTypeTrash}};
            list = QVGlobalData::sharedInstance().boxWithType(boxes.value(owner));
        }
        QVERIFY(list);
        const auto titles = [](const QuorvaTableViewController &shownList) {
            QStringList found;
            for (const QString &text : rowTexts(*shownList.tableView()))
                if (!text.startsWith('['))
                    found << text;
            found.sort();
            return found;
        };
        Tester tester(controller.tableView()->model());
        controller.loadDataForObject(list);
        QCOMPARE(titles(controller), before);
        const QStringList namesBefore = rowsWithNames(controller);

        QVERIFY(makeChange());
        if (changed)
            controller.updateItem(changed);
        QCOMPARE(titles(controller), shown);
        QCOMPARE(rowTexts(*controller.tableView()), expectedTexts(controller));
        QuorvaTableViewController loaded;
        loaded.loadDataForObject(list);
        QCOMPARE(rowsWithNames(controller), rowsWithNames(loaded));
        if (change.startsWith("rename") || change == "delete context")
            QVERIFY2(rowsWithNames(loaded) != namesBefore, "the change shows in no row");
        // The project's tasks were not touched.
        for (const QString &id : std::as_const(taskIds)) {
            const TaskPtr stored = QVDatabase::current()->dbTask().findById(id, QString());
            QVERIFY(stored);
            if (closed)
                QVERIFY((trash ? stored->trashed() : stored->completed()).isValid());
            else
                QVERIFY(stored->completed().isNull() && stored->trashed().isNull());
        }
    }

    // A list read again for a renamed context keeps the page's in-list search: its rows are what
    // the search finds among the items read again, with the new name.
    void readAgainKeepsTheInListSearch()
    {
        QVERIFY(!ShellTest::openFreshDatabase().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeToday}));
        QVGlobalData::sharedInstance().reloadData();
        const ContextPtr phone = ShellTest::storeContext("phone");
        QVERIFY(phone);
        for (const QString &title : {QStringLiteral("Call Bob"), QStringLiteral("Call Ann"), QStringLiteral("Walk")}) {
            QVERIFY(ShellTest::storeTask(title, QVTaskAttributePlan, [&](Task &t) {
                t.setStartAt(QVDate::dateInitWithYear(2024, 5, 15, 8, 0));
                if (title != "Call Ann") {
                    t.setContextId(phone->uuid());
                    t.setContextTitle(phone->title());
                }
            }));
        }
        QuorvaTableViewController controller;
        controller.loadDataForObject(QVGlobalData::sharedInstance().boxWithType(QVBoxTypeToday));
        controller.searchItems("Call");
        const auto shown = [&controller] {
            QStringList rows = rowsWithNames(controller).filter(QRegularExpression("^[^\\[]"));
            rows.sort();
            return rows;
        };
        QCOMPARE(shown(), (QStringList{"Call Ann @ # ^", "Call Bob @phone # ^"}));

        auto renamed = std::make_shared<Context>(*phone);
        renamed->setTitle("calls");
        QVERIFY(QVBizContext::sharedInstance().saveContext(renamed));
        controller.updateItem(renamed);
        QCOMPARE(shown(), (QStringList{"Call Ann @ # ^", "Call Bob @calls # ^"}));
        QCOMPARE(rowTexts(*controller.tableView()), expectedTexts(controller));
    }

    // An edited task that still belongs to the list but no longer passes the tag filter leaves
    // the table and the filtered items only: it is still loaded and shows once the filter is off.
    void taskHiddenByTheTagFilterStaysLoaded()
    {
        FixedSource source;
        const TaskPtr w1 = task("w1", QString(), 1, QVTaskAttributeInbox), w2 = task("w2", QString(), 2, QVTaskAttributeInbox);
        w1->setTags({"work"});
        w2->setTags({"work"});
        source.boxes[QVBoxTypeInbox] = {w1, w2};
        QuorvaTableViewController controller(&source);
        Tester tester(controller.tableView()->model());
        controller.loadDataForObject(box(QVBoxTypeInbox));
        controller.filterItems(QStringList{"work"});
        QCOMPARE(controller.tableView()->model()->rowCount(), 2);

        const TaskPtr untagged = edited(w1, [](Task &t) { t.setTags({}); });
        QCOMPARE(controller.updateItem(untagged), std::nullopt);
        QCOMPARE(rowTexts(*controller.tableView()), QStringList{"w2"});
        QCOMPARE(controller.tableData().countOfItems(), 2);
        QCOMPARE(controller.tableData().countOfFilteredItems(), 1);

        controller.filterItems(std::nullopt);
        QCOMPARE(rowTexts(*controller.tableView()), (QStringList{"w2", "w1"}));
        // The edited copy took the place of the loaded one.
        QVERIFY(controller.tableData().itemAtIndexPath(QVIndexPath(0, 1)) == untagged);
        // Edited again while hidden, it is still held once.
        controller.filterItems(QStringList{"work"});
        controller.updateItem(edited(untagged, [](Task &t) { t.setTitle("w1x"); }));
        QCOMPARE(controller.tableData().countOfItems(), 2);
        // Removed while hidden, it leaves the loaded items too.
        controller.removeItem(untagged);
        QCOMPARE(controller.tableData().countOfItems(), 1);
    }

    void tagEntriesAndGroupingTitles()
    {
        Fixture f;
        f.b1->setTags({"gym"});
        QVERIFY(f.controller.tagsOfItems().contains("gym"));
        QVERIFY(f.controller.groupbyOptions().contains(f.controller.currGroupbyOption()));
        // Another grouping: the sections follow.
        const QString other = f.controller.groupbyOptions().constLast();
        f.controller.changeGroupMethodTo(other);
        QCOMPARE(f.controller.currGroupbyOption(), other);
        QCOMPARE(rowTexts(f.table()), expectedTexts(f.controller));
        QVERIFY(f.heightTold());
    }

    // The loaded items filed again change the height whether or not a row is selected.
    void refreshResizesWithoutSelection()
    {
        FixedSource source;
        const TaskPtr w1 = task("w1", QString(), 1, QVTaskAttributeInbox), plain = task("plain", QString(), 2, QVTaskAttributeInbox);
        w1->setTags({"work"});
        source.boxes[QVBoxTypeInbox] = {w1, plain};
        Page page;
        QuorvaTableViewController controller(&source);
        controller.setDelegate(&page);
        controller.loadDataForObject(box(QVBoxTypeInbox));
        QCOMPARE(controller.view()->height(), 2 * 38);
        page.heights.clear();
        // The model narrowed behind the list's back (a page setting the filter), then refreshed.
        controller.tableData().filterTasks(QStringList{"work"});
        QVERIFY(controller.tableView()->selectedRowIndexPaths().isEmpty());
        controller.refresh();
        QCOMPARE(controller.view()->height(), 38);
        QCOMPARE(page.heights, (QList<std::pair<double, double>>{{76.0, 38.0}}));
    }

    void selectionKeptAcrossReloads()
    {
        Fixture f;
        f.table().selectRowAtIndexPath(QVIndexPath(2, 1));   // b2
        QCOMPARE(f.page.calls.last(), QStringLiteral("select T-b2 2,1"));
        // A new item above it: reloaded, the same item is selected at its new row.
        f.source.boxes[QVBoxTypeNext].append(task("b0", "Beta", 0));
        f.controller.reloadData();
        // The new item sorts Beta before Alpha.
        QCOMPARE(f.controller.tableData().indexPathOfItem(f.b2), (std::optional<QVIndexPath>(QVIndexPath(1, 2))));
        QCOMPARE(f.table().selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(1, 2)});
        QVERIFY(f.heightTold());
        // Several selected: only the current one is kept.
        f.table().selectRowsWithIndexPaths({QVIndexPath(0, 0), QVIndexPath(1, 0)});
        f.controller.refresh();
        QCOMPARE(f.table().selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(1, 0)});
        // A selected item that is gone after the reload leaves nothing selected.
        f.source.boxes[QVBoxTypeNext].removeIf([](const QVObjectPtr &item) { return item->uuid() == "T-b0"; });
        f.controller.reloadData();
        QVERIFY(f.table().selectedRowIndexPaths().isEmpty());
    }

    void addAndSelectItems()
    {
        Fixture f;
        f.controller.addItem(task("b3", "Beta", 3));
        QCOMPARE(f.table().selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(2, 2)});
        QVERIFY(f.inStep());
        f.controller.selectItem(f.a1);
        QCOMPARE(f.table().selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(1, 0)});
        // An item in a folded group is not selected.
        f.table().toggleSectionFold(0);
        f.controller.selectItem(f.loose);
        QCOMPARE(f.table().selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(1, 0)});
    }

    // Edit messages update the list and reach the page; a project's own list ignores its
    // project's edits.
    void editMessagesReachThePage()
    {
        Fixture f;
        const TaskPtr b1x = edited(f.b1, [](Task &t) { t.setTitle("b1x"); });
        f.controller.actorDidEditTask(nullptr, b1x, EditTypeChanged);
        QCOMPARE(rowTexts(f.table()).at(5), QStringLiteral("b1x"));
        QCOMPARE(f.page.calls.last(), QStringLiteral("edited T-b1 %1").arg(int(EditTypeChanged)));
    }

    void foldingReportsTheHeight()
    {
        Fixture f;
        f.table().toggleSectionFold(2);
        QCOMPARE(rowTexts(f.table()).mid(4), QStringList{"[Beta+ 2]"});
        QVERIFY(f.heightTold());
        QCOMPARE(f.page.heights.last().second, 3 * 49.0 + 2 * 38.0);
        f.table().toggleSectionFold(2);
        QVERIFY(f.inStep());
        QCOMPARE(f.page.heights.last().second, 3 * 49.0 + 4 * 38.0);
    }

    // The page and the table are held without owning them: once gone, the list tells nobody and
    // touches no table.
    void forgetsADestroyedPageAndTable()
    {
        Fixture f;
        auto *page = new Page;
        f.controller.setDelegate(page);
        delete page;
        QVERIFY(!f.controller.delegate());
        QVERIFY(f.controller.updateItem(task("b3", "Beta", 3)));
        delete f.controller.tableView();
        QVERIFY(!f.controller.tableView());
        f.controller.removeItem(f.b1);
        f.controller.reloadData();
        QCOMPARE(f.controller.tableData().numberOfItems(), 4);
    }

    // Taken out of the Trash, a goal gives back its trashed tasks and projects (a task of one of
    // those projects stays behind its project).
    void goalGivesBackItsTrashedItems()
    {
        QVERIFY(!ShellTest::openFreshDatabase().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTrash}));
        const QVDate gone = QVDate::daySinceToday(-2);
        auto goal = std::make_shared<Goal>();
        goal->setUuid(ShellTest::newUuid());
        goal->setTitle("Fit");
        goal->setTrashed(gone);
        QVERIFY(QVDatabase::current()->dbGoal().save(goal, true));
        const ProjectPtr project = ShellTest::storeProject("Gym", QVProjectStatusActive, QVDate(), [&](Project &p) {
            p.setGoalId(goal->uuid());
            p.setTrashed(gone);
        });
        QVERIFY(project);
        const TaskPtr loose = ShellTest::storeTask("Stretch", QVTaskAttributeNext, [&](Task &t) {
            t.setGoalId(goal->uuid());
            t.setTrashed(gone);
        });
        const TaskPtr inProject = ShellTest::storeTask("Lift", QVTaskAttributeNext, [&](Task &t) {
            t.setGoalId(goal->uuid());
            t.setProjectId(project->uuid());
            t.setTrashed(gone);
        });
        QVERIFY(loose && inProject);
        QVGlobalData::sharedInstance().reloadData();
        QuorvaTableViewController controller;
        controller.loadDataForObject(QVGlobalData::sharedInstance().boxWithType(QVBoxTypeTrash));
        // Start from the goal alone.
        controller.removeItem(loose);
        controller.removeItem(project);
        controller.removeItem(inProject);
        QVERIFY(controller.updateItem(goal));
        QVERIFY(!controller.tableData().indexPathOfItem(loose));

        // Restored, the goal leaves the list.
        goal->setTrashed(QVDate());
        QVERIFY(QVDatabase::current()->dbGoal().save(goal, true));
        QCOMPARE(controller.updateItem(goal), std::nullopt);
        QVERIFY(controller.tableData().indexPathOfItem(loose));
        QVERIFY(controller.tableData().indexPathOfItem(project));
        QVERIFY(!controller.tableData().indexPathOfItem(inProject));
        QVERIFY(!controller.tableData().indexPathOfItem(goal));
        QCOMPARE(rowTexts(*controller.tableView()), expectedTexts(controller));
    }

    // A repeating task that leaves the list gives back its stored open instances.
    void repeatingTaskGivesBackItsInstances()
    {
        QVERIFY(!ShellTest::openFreshDatabase().isEmpty());
        const QVDate tomorrow = QVDate::daySinceToday(1);
        const auto repeating = [&tomorrow](const QString &repeatNo) {
            TaskPtr t = task("Water the plants", QString(), 1, QVTaskAttributePlan);
            t->setUuid("T-water");
            t->setStartAt(tomorrow);
            t->setRepeatNo(repeatNo);
            auto rule = std::make_shared<LegacyRepeater>();
            rule->setMode("daily");
            rule->setCycle(1);
            t->setLegacyRepeater(rule);
            return t;
        };
        const TaskPtr rule = repeating(QString());
        const TaskPtr instance = repeating(QStringLiteral("20240516"));
        QVERIFY(QVDatabase::current()->dbTask().save(instance, true));
        FixedSource source;
        // Whichever box tomorrow's tasks are in with the account's settings.
        const QVBoxType type = QVBizTask::getTaskBoxType(instance);
        source.boxes[type] = {rule};
        QuorvaTableViewController controller(&source);
        controller.loadDataForObject(box(type));
        QVERIFY(controller.tableData().isItemCompatible(instance));
        QVERIFY(controller.tableData().indexPathOfItem(rule));
        controller.removeItem(rule);
        QVERIFY(!controller.tableData().indexPathOfItem(rule));
        QVERIFY(controller.tableData().indexPathOfItem(instance));
        QCOMPARE(rowTexts(*controller.tableView()), expectedTexts(controller));
    }

    // A grouped Today list from the store, with a folded section and a selected row.
    void pictureOfTodayList()
    {
        QVERIFY(!ShellTest::openFreshDatabase().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext}));
        const auto at = [](int hour) { return QVDate::dateInitWithYear(2024, 5, 15, hour, 0); };
        const auto plan = [](const QVDate &start, bool allDay, qint64 priority) {
            return [start, allDay, priority](Task &t) {
                t.setStartAt(start);
                t.setAllday(allDay);
                t.setPriority(priority);
            };
        };
        QVERIFY(ShellTest::storeTask("Call the dentist", QVTaskAttributePlan, plan(at(0), true, 3)));
        QVERIFY(ShellTest::storeTask("Buy milk", QVTaskAttributePlan, plan(at(0), true, 0)));
        QVERIFY(ShellTest::storeTask("Stand-up meeting", QVTaskAttributePlan, plan(at(9), false, 2)));
        QVERIFY(ShellTest::storeTask("Review the budget", QVTaskAttributePlan, plan(at(11), false, 1)));
        QVERIFY(ShellTest::storeTask("Pick up the parcel", QVTaskAttributePlan, plan(at(15), false, 0)));
        QVERIFY(ShellTest::storeTask("Write the report", QVTaskAttributePlan, plan(at(17), false, 0)));
        QVGlobalData::sharedInstance().reloadData();
        const BoxPtr todayBox = QVGlobalData::sharedInstance().boxWithType(QVBoxTypeToday);
        QVERIFY(todayBox);

        QWidget page;
        page.setAutoFillBackground(true);
        QPalette colours = page.palette();
        colours.setColor(QPalette::Window, QColor(0xEE, 0xF0, 0xF2));
        page.setPalette(colours);
        page.resize(520, 420);
        QuorvaTableViewController controller;
        controller.view()->setParent(&page);
        controller.view()->setGeometry(10, 10, 500, 0);
        controller.loadDataForObject(todayBox);
        page.show();
        QVERIFY(controller.tableData().numberOfGroups() >= 3);
        controller.tableView()->toggleSectionFold(controller.tableData().numberOfGroups() - 1);
        controller.tableView()->selectRowAtIndexPath(QVIndexPath(0, 1));
        QCOMPARE(controller.tableView()->selectedRowIndexPaths().size(), 1);
        QVERIFY(ShellTest::grabToPng(&page, QStringLiteral("task-list-today")));
    }
};

QUORVA_TEST_MAIN(TestQuorvaTableViewController)
#include "tst_QuorvaTableViewController_widgets.moc"
