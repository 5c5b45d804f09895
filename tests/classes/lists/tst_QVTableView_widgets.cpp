// The sectioned table view over a list model: its flat model kept in step with the list's updates
// (checked by Qt's model tester), folding by the fold button, the click area and the fold key,
// the header's count, the keys it takes itself, drops at the proposed row, painting only the rows
// in view, and a picture of a grouped list with a folded section and a selection.

#include "ListPageTestSupport.h"

#include "QVGlobalData.h"
#include "QVListItemSource.h"
#include "QVTableData.h"
#include "QVTableFlatModel.h"
#include "QVTableView.h"
#include "QVTableViewDelegate.h"

#include <QAbstractItemModelTester>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Every box holds the same tasks; the rest of the owners have nothing.
class BoxSource : public ListPageTest::FixedSource
{
public:
    QList<QVObjectPtr> next;

    QList<QVObjectPtr> itemsInBox(QVBoxType, const QVDate &) const override { return next; }
};

TaskPtr nextTask(const QString &title, const QString &project = QString(), qint64 position = 0)
{
    auto task = std::make_shared<Task>();
    task->setUuid(QStringLiteral("T-") + title);
    task->setTitle(title);
    task->setStoredAttribute(QVTaskAttributeNext);
    task->setPosition(position);
    task->setCreated(QVDate::fromTimeIntervalSince1970(1700000000.0));
    if (!project.isEmpty()) {
        task->setProjectId(QStringLiteral("P-") + project);
        task->setProjectTitle(project);
        task->setIsProjectActive(true);
    }
    return task;
}

// A small list controller: the view delegate answers from the list model, folds through the
// model's section records and records what the table tells it.
class ListController : public QVTableViewDelegate
{
public:
    QVTableData &model;
    QStringList calls;
    bool foldKeyTaken = false;
    // The first section's header may be another height than the later ones'.
    double firstHeaderHeight = 47;
    // The rows' texts. Qt's model tester reads the rows around a change when the table announces
    // it, and the list model has changed by then (the table hears of a change after it): without
    // texts it checks the table's structure alone.
    bool answersText = true;

    explicit ListController(QVTableData &m) : model(m) {}

    QString key(qint64 section) const { return model.groupKeyAtIndex(section).value_or(QString()); }
    QString path(const QVIndexPath &p) const { return QStringLiteral("%1,%2").arg(p.section()).arg(p.row()); }

    std::optional<qint64> numberOfSectionsInTableView(QVTableView *) override { return model.numberOfGroups(); }
    std::optional<bool> isGroupedTableView(QVTableView *) override { return model.isGrouped(); }
    std::optional<qint64> tableViewNumberOfRowsInSection(QVTableView *, qint64 section) override
    {
        if (!model.isGrouped())
            return model.countOfFilteredItems();
        return model.isGroupOpen(key(section)) ? model.numberOfItemInGroup(section) : 0;
    }
    std::optional<double> tableViewHeightForHeaderInSection(QVTableView *, qint64 section) override
    {
        return section == 0 ? firstHeaderHeight : 47;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(QVTableView *, const QVIndexPath &) override { return 36; }
    bool tableViewShouldSelectRowAtIndexPath(QVTableView *, const QVIndexPath &) override { return true; }
    QVariant tableViewDataForRowAtIndexPath(QVTableView *, const QVIndexPath &p, int role) override
    {
        if (role != Qt::DisplayRole || !answersText)
            return {};
        if (p.isSection())
            return key(p.section());
        const QVObjectPtr item = model.itemAtIndexPath(p);
        return item && item->isTask() ? static_cast<const Task &>(*item).title() : QString();
    }
    bool tableViewIsSectionFolded(QVTableView *, qint64 section) override { return !model.isGroupOpen(key(section)); }
    bool tableViewSetSectionFolded(QVTableView *, qint64 section, bool folded) override
    {
        model.sectionInfoForGroup(key(section))->setOpen(!folded);
        return true;
    }
    void tableViewDidFoldSection(QVTableView *, qint64 section, bool folded) override
    {
        calls << QStringLiteral("%1 %2").arg(folded ? "folded" : "unfolded").arg(section);
    }
    std::optional<qint64> tableViewCountOfItemsInSection(QVTableView *, qint64 section) override
    {
        return model.numberOfItemInGroup(section);
    }
    void tableViewDidSelectRowAtIndexPath(QVTableView *, const QVIndexPath &p) override { calls << "select " + path(p); }
    bool tableViewFoldSectionTriggered(QVTableView *) override
    {
        calls << "fold key";
        return foldKeyTaken;
    }
    void tableViewDeleteKeyPressed(QVTableView *) override { calls << "delete"; }
    void tableViewLeftArrowKeyPressed(QVTableView *) override { calls << "left"; }
    void tableViewPKeyPressed(QVTableView *) override { calls << "P"; }
    void tableViewEditItemOnRowAtIndexPath(QVTableView *, const QVIndexPath &p) override { calls << "edit " + path(p); }
    void tableViewClickSectionAtIndex(QVTableView *, qint64 section) override { calls << QStringLiteral("header %1").arg(section); }
    void tableViewEnterKeyPressedOnRowAtIndexPath(QVTableView *, const QVIndexPath &p) override { calls << "enter " + path(p); }
    void tableViewBlankKeyPressedOnRowAtIndexPath(QVTableView *, const QVIndexPath &p) override { calls << "space " + path(p); }
    QMenu *tableViewMenuForRows(QVTableView *, const QList<QVIndexPath> &paths) override
    {
        QStringList texts;
        for (const QVIndexPath &p : paths)
            texts << path(p);
        calls << "menu " + texts.join(' ');
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("Edit"));
        return menu;
    }
    Qt::DropAction tableViewValidateDrop(QVTableView *, const QMimeData *, const QVIndexPath &p, bool onRow) override
    {
        calls << QStringLiteral("validate %1%2").arg(path(p), onRow ? " on" : "");
        return Qt::MoveAction;
    }

    // The list's update of one item, as the later controller applies it: into the model, then the
    // same rows or section into the table.
    void insert(QVTableView &view, const TaskPtr &task)
    {
        model.insertItem(task);
        const QVIndexPath at = *model.indexPathOfItem(task);
        if (model.isGrouped() && model.numberOfItemInGroup(at.section()) == 1)
            view.insertSections(at.section(), at.section());
        else
            view.insertRowsAtIndexPaths({at});
    }
    void remove(QVTableView &view, const QVObjectPtr &item)
    {
        const QVIndexPath at = *model.indexPathOfItem(item);
        const bool alone = model.isGrouped() && model.numberOfItemInGroup(at.section()) == 1;
        model.removeItem(item);
        if (alone)
            view.deleteSections(at.section(), at.section());
        else
            view.deleteRowsAtIndexPaths({at});
    }
};

// The table's counts equal the model's groups (a folded group 0).
QList<qint64> expectedCounts(ListController &controller)
{
    QList<qint64> counts;
    for (qsizetype s = 0; s < controller.model.numberOfGroups(); ++s)
        counts << *controller.tableViewNumberOfRowsInSection(nullptr, s);
    return counts;
}

QStringList rowTexts(const QVTableView &view)
{
    auto *controller = static_cast<ListController *>(view.viewDelegate());
    const bool answered = std::exchange(controller->answersText, true);
    QStringList texts;
    const QAbstractItemModel *model = view.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QString text = index.data().toString();
        texts << (index.data(QVTableRoles::IsHeaderRole).toBool() ? "[" + text + "]" : text);
    }
    controller->answersText = answered;
    return texts;
}

// Counts the cells painted, by row.
class CountingCells : public QAbstractItemDelegate
{
public:
    QList<int> painted;
    QList<QRect> rects;
    void paint(QPainter *, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const_cast<CountingCells *>(this)->painted << index.row();
        const_cast<CountingCells *>(this)->rects << option.rect;
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {}; }
    // Presses and releases inside the cell, by row, with the cell's rectangle.
    QStringList events;
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            events << QStringLiteral("release %1 %2").arg(index.row()).arg(option.rect.height());
        return false;
    }
};

// A page that records the F keys its children leave to it.
class KeyPage : public QWidget
{
public:
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F)
            keys << event->keyCombination();
    }
};

// The Next box grouped by project: "not set: loose", "Alpha: a1", "Beta: b1 b2", shown in a
// table as tall as its rows.
struct ListFixture
{
    BoxSource source;
    QVTableData model;
    ListController controller;
    KeyPage page;
    QVTableView *view;

    ListFixture()
        : model(source)
        , controller(model)
        , view(new QVTableView(&page))
    {
        source.next = {nextTask("b2", "Beta", 2), nextTask("loose"), nextTask("a1", "Alpha", 1), nextTask("b1", "Beta", 1)};
        auto box = std::make_shared<Box>();
        box->setType(QVBoxTypeNext);
        model.loadTasksInBox(box, QVDate());
        view->setViewDelegate(&controller);
        view->reloadData();
        page.resize(320, 400);
        view->setGeometry(0, 0, 320, 400);
        page.show();
    }
    ~ListFixture() { view->setViewDelegate(nullptr); }

    QRect headerRect(qint64 section) const { return view->rectOfRowAtIndexPath(QVIndexPath(section, -1)); }
    void click(const QPoint &at) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at); }
};

} // namespace

class TestQVTableView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVDate::setFixedNow(QVDate::dateInitWithYear(2024, 5, 15, 10, 0)); }
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    void flatRowsOfAGroupedList()
    {
        ListFixture f;
        QCOMPARE(rowTexts(*f.view), (QStringList{"[" + f.controller.key(0) + "]", "loose", "[Alpha]", "a1", "[Beta]", "b1", "b2"}));
        QCOMPARE(f.view->sections().counts(), (QList<qint64>{1, 1, 2}));
        const QAbstractItemModel *model = f.view->model();
        // Headers: enabled, never selectable, dragged or dropped on.
        QCOMPARE(model->flags(model->index(2, 0)), Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
        QVERIFY(model->flags(model->index(3, 0)) & Qt::ItemIsSelectable);
        QCOMPARE(model->index(5, 0).data(QVTableRoles::CornerStyleRole).toLongLong(), 3);
        QCOMPARE(model->index(6, 0).data(QVTableRoles::CornerStyleRole).toLongLong(), 12);
        QCOMPARE(model->index(3, 0).data(QVTableRoles::CornerStyleRole).toLongLong(), 15);
        QCOMPARE(f.view->totalHeightForAllItems(), 3 * 49.0 + 4 * 38.0);
    }

    void emptyListHasNoRows()
    {
        BoxSource source;
        QVTableData model(source);
        ListController controller(model);
        QVTableView view;
        view.setViewDelegate(&controller);
        view.reloadData();
        QCOMPARE(view.model()->rowCount(), 0);
        QCOMPARE(view.totalHeightForAllItems(), 0.0);
        // A client that answers nothing: no sections, headers assumed.
        view.setViewDelegate(nullptr);
        view.reloadData();
        QVERIFY(view.isGrouped());
        QCOMPARE(view.model()->rowCount(), 0);
    }

    // The list's single-item updates, one after the other, under Qt's model tester; after each
    // the table's counts are the model's.
    void updatesKeepTheFlatModelInStep()
    {
        ListFixture f;
        f.controller.answersText = false;
        QAbstractItemModelTester tester(f.view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(f.view->model(), &QAbstractItemModel::dataChanged);
        const auto inStep = [&f] { return f.view->sections().counts() == expectedCounts(f.controller); };

        // A row at the end of a section: the former last row's corners change.
        f.controller.insert(*f.view, nextTask("b3", "Beta", 3));
        QVERIFY(inStep());
        QCOMPARE(f.view->model()->index(6, 0).data(QVTableRoles::CornerStyleRole).toLongLong(), 0);
        QVERIFY(std::any_of(changed.begin(), changed.end(), [](const QList<QVariant> &args) {
            const QModelIndex top = args[0].toModelIndex(), bottom = args[1].toModelIndex();
            return top.row() <= 6 && bottom.row() >= 6;
        }));
        // A row at the top of a section.
        f.controller.insert(*f.view, nextTask("b0", "Beta", 0));
        QVERIFY(inStep());
        QCOMPARE(rowTexts(*f.view).mid(4), (QStringList{"[Beta]", "b0", "b1", "b2", "b3"}));
        QCOMPARE(f.view->model()->index(5, 0).data(QVTableRoles::CornerStyleRole).toLongLong(), 3);
        QCOMPARE(f.view->model()->index(6, 0).data(QVTableRoles::CornerStyleRole).toLongLong(), 0);
        // A new group: a whole section.
        f.controller.insert(*f.view, nextTask("g1", "Gamma"));
        QVERIFY(inStep());
        QVERIFY(rowTexts(*f.view).contains("[Gamma]"));
        QCOMPARE(rowTexts(*f.view).mid(0, 2), (QStringList{"[Gamma]", "g1"}));   // new groups come first
        // The first row of a section goes: the next one becomes the first (flat rows: [Gamma] g1
        // [not set] loose [Alpha] a1 [Beta] b0 b1 b2 b3).
        f.controller.remove(*f.view, f.model.itemAtIndexPath(QVIndexPath(3, 0)));
        QVERIFY(inStep());
        QCOMPARE(rowTexts(*f.view).value(7), QStringLiteral("b1"));
        QCOMPARE(f.view->model()->index(7, 0).data(QVTableRoles::CornerStyleRole).toLongLong(), 3);
        // The last row of a section goes.
        f.controller.remove(*f.view, f.model.itemAtIndexPath(QVIndexPath(3, 2)));
        QVERIFY(inStep());
        QCOMPARE(rowTexts(*f.view).mid(6), (QStringList{"[Beta]", "b1", "b2"}));
        QCOMPARE(f.view->model()->index(8, 0).data(QVTableRoles::CornerStyleRole).toLongLong(), 12);
        // The only row of a section goes with its section.
        f.controller.remove(*f.view, f.model.itemAtIndexPath(QVIndexPath(2, 0)));
        QVERIFY(inStep());
        QCOMPARE(rowTexts(*f.view).mid(4), (QStringList{"[Beta]", "b1", "b2"}));
        // A row moved within its section; reloads of rows and sections.
        const qint64 beta = 2;
        QCOMPARE(f.controller.key(beta), QStringLiteral("Beta"));
        f.view->moveRowAtIndexPath(QVIndexPath(beta, 0), QVIndexPath(beta, 1));
        QVERIFY(inStep());
        f.view->moveRowAtIndexPath(QVIndexPath(beta, 1), QVIndexPath(beta, 0));
        f.view->reloadRowsAtIndexPaths({QVIndexPath(beta, 0), QVIndexPath(beta, -1)});
        f.view->reloadSections(0, f.view->sections().sectionCount() - 1);
        QVERIFY(inStep());
        // Folding and unfolding.
        f.view->toggleSectionFold(beta);
        QVERIFY(inStep());
        QCOMPARE(f.view->sections().count(beta), 0);
        f.view->toggleSectionFold(beta);
        QVERIFY(inStep());
        QCOMPARE(f.view->sections().count(beta), 2);
        // A full reload after the model regrouped.
        f.model.reformData();
        f.view->reloadData();
        QVERIFY(inStep());
    }

    // Out-of-range updates are refused with an assert line and change nothing, rows past a
    // section's end too (Qt's models would otherwise break).
    void outOfRangeUpdatesChangeNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("insert into a missing section") << "insert 3,0";
        QTest::newRow("insert past a section's end") << "insert 0,5";
        QTest::newRow("delete in a missing section") << "delete 3,0";
        QTest::newRow("delete past a section's end") << "delete 0,1";
        QTest::newRow("delete sections past the end") << "sections 2,3";
        QTest::newRow("move between sections") << "move";
    }

    void outOfRangeUpdatesChangeNothing()
    {
        QFETCH(QString, operation);
        ListFixture f;
        QAbstractItemModelTester tester(f.view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<qint64> before = f.view->sections().counts();
        const QStringList parts = operation.split(' ');
        const auto path = [&parts] {
            const QStringList numbers = parts.value(1).split(',');
            return QVIndexPath(numbers.value(0).toLongLong(), numbers.value(1).toLongLong());
        };
        if (parts[0] == "insert")
            f.view->insertRowsAtIndexPaths({path()});
        else if (parts[0] == "delete")
            f.view->deleteRowsAtIndexPaths({path()});
        else if (parts[0] == "sections")
            f.view->deleteSections(path().section(), path().row());
        else
            f.view->moveRowAtIndexPath(QVIndexPath(0, 0), QVIndexPath(2, 1));
        QCOMPARE(f.view->sections().counts(), before);
        QCOMPARE(f.view->model()->rowCount(), 7);
    }

    void ungroupedList()
    {
        BoxSource source;
        source.next = {nextTask("one"), nextTask("two", "Alpha")};
        QVTableData model(source);
        auto box = std::make_shared<Box>();
        box->setType(QVBoxTypeInbox);
        model.loadTasksInBox(box, QVDate());
        ListController controller(model);
        controller.answersText = false;
        QVTableView view;
        QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.setViewDelegate(&controller);
        view.reloadData();
        QVERIFY(!view.isGrouped());
        QCOMPARE(view.model()->rowCount(), 2);
        QCOMPARE(view.model()->index(0, 0).data(QVTableRoles::CornerStyleRole).toLongLong(), 3);
        controller.insert(view, nextTask("three"));
        QCOMPARE(view.sections().counts(), QList<qint64>{3});
        QCOMPARE(view.totalHeightForAllItems(), 3 * 38.0);
        view.setViewDelegate(nullptr);
    }

    // The fold button, the click area right of it and the fold key fold and unfold; elsewhere on
    // the header nothing folds; the selection is never the header's.
    void folding_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("folds");
        QTest::newRow("fold button") << "button" << true;
        QTest::newRow("click area") << "area" << true;
        QTest::newRow("above the band") << "gap" << false;
        QTest::newRow("fold key") << "key" << true;
        QTest::newRow("fold key taken by the client") << "taken key" << false;
        QTest::newRow("Ctrl+F is the window's") << "ctrl+f" << false;
    }

    void folding()
    {
        QFETCH(QString, how);
        QFETCH(bool, folds);
        ListFixture f;
        const qint64 beta = 2;
        QCOMPARE(f.controller.key(beta), QStringLiteral("Beta"));
        f.view->selectRowAtIndexPath(QVIndexPath(beta, 1));
        f.view->setFocus();
        f.controller.calls.clear();
        const QRect header = f.headerRect(beta);
        for (int round = 0; round < 2; ++round) {
            if (how == "button")
                f.click(QVTableView::foldButtonRect(header).center());
            else if (how == "area")
                f.click(QVTableView::foldClickArea(header).center() + QPoint(60, 0));
            else if (how == "gap")
                f.click(header.topLeft() + QPoint(40, 4));
            else if (how.endsWith("key")) {
                f.controller.foldKeyTaken = how.startsWith("taken");
                // Unfolding by key needs a selected row in the section: the folded one has none.
                if (round == 1 && !f.controller.foldKeyTaken)
                    break;
                QTest::keyClick(f.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
            } else
                QTest::keyClick(f.view, Qt::Key_F, Qt::ControlModifier);
            const bool folded = round == 0 && folds;
            QCOMPARE(f.model.isGroupOpen("Beta"), !folded);
            QCOMPARE(f.view->sections().count(beta), folded ? 0 : 2);
            QCOMPARE(f.view->model()->index(4, 0).data(QVTableRoles::ShowsItemCountRole).toBool(), folded);
            if (!folds || how == "key")
                continue;
            QCOMPARE(f.controller.calls.last(), QStringLiteral("%1 2").arg(round == 0 ? "folded" : "unfolded"));
        }
        if (how == "key")
            QVERIFY(f.controller.calls.contains("folded 2"));
        if (how == "button" || how == "area" || how == "gap")
            QCOMPARE(f.controller.calls.first(), QStringLiteral("header 2"));
        // A press on a header leaves the selection alone.
        if (how == "gap")
            QCOMPARE(f.view->selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(beta, 1)});
        QVERIFY(f.view->selectedRowIndexPaths().size() <= 1);
    }

    void foldedHeaderShowsItsCount()
    {
        ListFixture f;
        const QModelIndex beta = f.view->model()->index(4, 0);
        QCOMPARE(beta.data(QVTableRoles::ShowsItemCountRole).toBool(), false);
        f.view->toggleSectionFold(2);
        QCOMPARE(beta.data(QVTableRoles::ShowsItemCountRole).toBool(), true);
        QCOMPARE(beta.data(QVTableRoles::ItemCountRole).toLongLong(), 2);
        QCOMPARE(QVTableView::headerTitle("Beta", true, 2), QStringLiteral("Beta (2)"));
        QCOMPARE(QVTableView::headerTitle("Beta", false, 2), QStringLiteral("Beta"));
        // The height follows: the folded rows are gone, the header stays.
        QCOMPARE(f.view->totalHeightForAllItems(), 3 * 49.0 + 2 * 38.0);
    }

    // Keys reach the client in sections and rows; Return, Space and typed letters do nothing of
    // Qt's own (activation, selection, keyboard search).
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("calls");
        const int none = 0, ctrl = int(Qt::ControlModifier);
        QTest::newRow("Return") << int(Qt::Key_Return) << none << true << QStringList{"enter 2,1"};
        QTest::newRow("Return without a selection") << int(Qt::Key_Return) << none << false << QStringList{};
        QTest::newRow("Space") << int(Qt::Key_Space) << none << true << QStringList{"space 2,1"};
        QTest::newRow("Space without a selection") << int(Qt::Key_Space) << none << false << QStringList{};
        QTest::newRow("Ctrl+E") << int(Qt::Key_E) << ctrl << true << QStringList{"edit 2,1"};
        QTest::newRow("Ctrl+E without a selection") << int(Qt::Key_E) << ctrl << false << QStringList{};
        QTest::newRow("P") << int(Qt::Key_P) << none << true << QStringList{"P"};
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << true << QStringList{"delete"};
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << true << QStringList{"delete"};
        QTest::newRow("Left") << int(Qt::Key_Left) << none << true << QStringList{"left"};
        QTest::newRow("a letter searches nothing") << int(Qt::Key_B) << none << true << QStringList{};
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, selected);
        QFETCH(QStringList, calls);
        ListFixture f;
        QSignalSpy activated(f.view, &QAbstractItemView::activated);
        f.view->setCurrentIndex(f.view->model()->index(5, 0));
        if (selected)
            f.view->selectRowAtIndexPath(QVIndexPath(2, 1));
        else
            f.view->clearSelection();
        f.controller.calls.clear();
        QTest::keyClick(f.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.controller.calls, calls);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(f.view->selectedRowIndexPaths(), selected ? QList<QVIndexPath>{QVIndexPath(2, 1)} : QList<QVIndexPath>{});
        QCOMPARE(f.view->currentIndex().row(), selected ? 6 : 5);
    }

    void selectionSkipsHeaders()
    {
        ListFixture f;
        f.view->selectRowsWithIndexPaths({QVIndexPath(0, -1), QVIndexPath(0, 0), QVIndexPath(2, 1), QVIndexPath(5, 0)});
        QCOMPARE(f.view->selectedRowIndexPaths(), (QList<QVIndexPath>{QVIndexPath(0, 0), QVIndexPath(2, 1)}));
        QVERIFY(f.view->isSelectedRowAtIndexPath(QVIndexPath(2, 1)));
        f.view->deselectRowAtIndexPath(QVIndexPath(2, 1));
        QCOMPARE(f.view->selectedRowIndex(), std::optional(QVIndexPath(0, 0)));
        // Ctrl+A selects every item row, never a header.
        QTest::keyClick(f.view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.view->selectedRowIndexPaths().size(), 4);
        // A click on an item row selects it and tells the client.
        f.controller.calls.clear();
        f.click(f.view->rectOfRowAtIndexPath(QVIndexPath(1, 0)).center());
        QCOMPARE(f.view->selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(1, 0)});
        QCOMPARE(f.controller.calls, QStringList{"select 1,0"});
    }

    // Drops go to the proposed row, found by the pointer: a quarter row at the top or bottom of a
    // row is above it, else onto it. A drag from elsewhere is not shifted (only this table's own
    // drag from rows above the place is); header rows never reach the client.
    void dropRows()
    {
        ListFixture f;
        QCOMPARE(f.view->dropIndexPath(6, false), QVIndexPath(2, 1));
        QCOMPARE(f.view->dropIndexPath(6, true), QVIndexPath(2, 1));   // no drag of its own yet
        // Proposals by the pointer: a quarter row at the top or bottom is above, else onto.
        const QRect b1 = f.view->rectOfRowAtIndexPath(QVIndexPath(2, 0));
        QCOMPARE(f.view->proposedDropAt(b1.topLeft() + QPoint(5, 2)).flatRow, 5);
        QVERIFY(!f.view->proposedDropAt(b1.topLeft() + QPoint(5, 2)).onRow);
        QVERIFY(f.view->proposedDropAt(b1.center()).onRow);
        QCOMPARE(f.view->proposedDropAt(b1.bottomLeft() + QPoint(5, -1)).flatRow, 6);
        QCOMPARE(f.view->proposedDropAt(QPoint(5, 390)).flatRow, 7);
        // A drag from elsewhere over the gap above b2 reaches the client at (2, 1); the header
        // row never reaches it.
        QMimeData data;
        data.setText("x");
        const QRect b2 = f.view->rectOfRowAtIndexPath(QVIndexPath(2, 1));
        f.controller.calls.clear();
        QDragEnterEvent over(b2.topLeft() + QPoint(5, 2), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(f.view->viewport(), &over);
        QCOMPARE(f.controller.calls, QStringList{"validate 2,1"});
        QVERIFY(over.isAccepted());
        const QRect beta = f.headerRect(2);
        QDragEnterEvent onHeader(beta.topLeft() + QPoint(5, 2), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(f.view->viewport(), &onHeader);
        QCOMPARE(f.controller.calls.size(), 1);
        QVERIFY(!onHeader.isAccepted());
    }

    // A click on an item row reaches the cell delegate with the cell's rectangle (its hits: check
    // box, buttons); a click on a header does not.
    void cellDelegateHearsClicks()
    {
        ListFixture f;
        CountingCells cells;
        f.view->setCellDelegate(&cells);
        f.click(f.view->rectOfRowAtIndexPath(QVIndexPath(2, 1)).center());
        QCOMPARE(cells.events, QStringList{"release 6 36"});
        f.click(QVTableView::foldButtonRect(f.headerRect(2)).center());
        QCOMPARE(cells.events.size(), 1);
        f.view->setCellDelegate(nullptr);
    }

    // A drag carries a picture of its rows: each cell on the drag colour with its content as the
    // cell delegate paints it (here a red bar), placed as in the table (the row between them left
    // clear); the pointer holds it above its top, clear of the drop line.
    void dragPicture()
    {
        ListFixture f;
        struct Bar : QAbstractItemDelegate
        {
            void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const override
            {
                painter->fillRect(option.rect.adjusted(10, 10, -200, -10), Qt::red);
            }
            QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {}; }
        } bar;
        f.view->setCellDelegate(&bar);
        const qint64 b1 = f.view->indexPathToRowIndex(QVIndexPath(2, 0));
        const qint64 loose = f.view->indexPathToRowIndex(QVIndexPath(0, 0));
        QRect bounds;
        const QImage picture = f.view->dragPicture({loose, b1}, &bounds).toImage();
        const QRect first = QVTableView::cellRect(f.view->rectOfRowAtIndexPath(QVIndexPath(0, 0)));
        const QRect last = QVTableView::cellRect(f.view->rectOfRowAtIndexPath(QVIndexPath(2, 0)));
        QCOMPARE(bounds, first.united(last));
        QCOMPARE(picture.size(), bounds.size());
        for (const QRect &cell : {first, last}) {
            const QRect at = cell.translated(-bounds.topLeft());
            QCOMPARE(picture.pixelColor(at.topLeft() + QPoint(2, 2)), QColor(0xFA, 0xFA, 0xF9));
            QCOMPARE(picture.pixelColor(at.topLeft() + QPoint(15, 15)), QColor(Qt::red));
        }
        // Between them (the Alpha section) nothing is drawn.
        const QRect alpha = QVTableView::cellRect(f.view->rectOfRowAtIndexPath(QVIndexPath(1, 0))).translated(-bounds.topLeft());
        QCOMPARE(picture.pixelColor(alpha.topLeft() + QPoint(15, 15)).alpha(), 0);
        QVERIFY(f.view->dragPicture({}).isNull());
        QCOMPARE(QVTableView::dragPictureHotSpot(30, 36), QPoint(30, -22));
        f.view->setCellDelegate(nullptr);
    }

    // Ctrl+F goes on to the window (its search field); Ctrl+Shift+F folds.
    void ctrlFIsLeftToTheWindow()
    {
        ListFixture f;
        f.view->selectRowAtIndexPath(QVIndexPath(2, 0));
        QTest::keyClick(f.view, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(f.page.keys, QList<QKeyCombination>{QKeyCombination(Qt::ControlModifier, Qt::Key_F)});
        QVERIFY(f.model.isGroupOpen("Beta"));
        QTest::keyClick(f.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.page.keys.size(), 1);
        QVERIFY(!f.model.isGroupOpen("Beta"));
    }

    // A right click on an item row makes it the selection unless it is selected already, and the
    // client's menu gets the selected item rows; a header row gets no menu.
    void contextMenu()
    {
        ListFixture f;
        f.view->selectRowsWithIndexPaths({QVIndexPath(2, 0), QVIndexPath(2, 1)});
        f.controller.calls.clear();
        const auto rightClick = [&f](const QVIndexPath &path) {
            const QPoint at = f.view->rectOfRowAtIndexPath(path).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(f.view->viewport(), &event);
        };
        rightClick(QVIndexPath(2, 1));
        QCOMPARE(f.controller.calls, QStringList{"menu 2,0 2,1"});
        rightClick(QVIndexPath(1, 0));
        QCOMPARE(f.controller.calls.last(), QStringLiteral("menu 1,0"));
        QCOMPARE(f.view->selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(1, 0)});
        const qsizetype asked = f.controller.calls.size();
        rightClick(QVIndexPath(1, -1));
        QCOMPARE(f.controller.calls.size(), asked);
        QCOMPARE(f.view->selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(1, 0)});
        for (QMenu *menu : f.view->findChildren<QMenu *>())
            menu->close();
    }

    // The height asked after every change keeps the selection and the rows when the counts are
    // the table's; counts the client changed without telling the table reload it.
    void totalHeightKeepsTheSelection()
    {
        ListFixture f;
        QSignalSpy reset(f.view->model(), &QAbstractItemModel::modelReset);
        f.view->selectRowAtIndexPath(QVIndexPath(2, 1));
        QCOMPARE(f.view->totalHeightForAllItems(), 3 * 49.0 + 4 * 38.0);
        QCOMPARE(f.view->selectedRowIndexPaths(), QList<QVIndexPath>{QVIndexPath(2, 1)});
        QCOMPARE(reset.count(), 0);
        f.model.insertItem(nextTask("b3", "Beta", 3));
        QCOMPARE(f.view->totalHeightForAllItems(), 3 * 49.0 + 5 * 38.0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(f.view->sections().counts(), (QList<qint64>{1, 1, 3}));
    }

    // Rows that come or go give the later rows other places, and each row is as high as its new
    // place asks (here a first section's header shorter than the others): no row keeps the height
    // of the path it had, so no band is left above a section and the rows fill the list's height.
    void rowHeightsFollowTheirPlace_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("project");
        QTest::newRow("the first section goes") << false << "loose" << QString();
        QTest::newRow("a section comes first") << true << "g1" << "Gamma";
        QTest::newRow("a later section goes") << false << "a1" << QString();
        QTest::newRow("a row comes into the first section") << true << "loose2" << QString();
        QTest::newRow("a row goes from a later section") << false << "b1" << QString();
    }

    void rowHeightsFollowTheirPlace()
    {
        QFETCH(bool, insert);
        QFETCH(QString, title);
        QFETCH(QString, project);
        ListFixture f;
        f.controller.firstHeaderHeight = 24;
        f.view->reloadData();
        if (insert) {
            f.controller.insert(*f.view, nextTask(title, project, 9));
        } else {
            const auto found = std::find_if(f.source.next.cbegin(), f.source.next.cend(), [&title](const QVObjectPtr &item) {
                return static_cast<const Task &>(*item).title() == title;
            });
            QVERIFY(found != f.source.next.cend());
            f.controller.remove(*f.view, *found);
        }
        const QVTableSections &sections = f.view->sections();
        QCOMPARE(sections.counts(), expectedCounts(f.controller));
        int drawn = 0;
        for (qint64 row = 0; row < sections.rowCount(); ++row) {
            const QVIndexPath path = *sections.pathOfRow(row);
            QCOMPARE(f.view->rowHeight(int(row)), f.view->rowHeightOfIndexPath(path) + 2);
            QCOMPARE(f.view->rectOfRowAtIndexPath(path).top(), drawn);
            drawn += f.view->rowHeight(int(row));
        }
        QCOMPARE(double(drawn), f.view->totalHeightForAllItems());
        QCOMPARE(f.view->rowHeight(0), 26);
    }

    // Only the rows in the page's view are painted; each cell gets its row less the spacing.
    void paintsOnlyVisibleRows()
    {
        BoxSource source;
        for (int i = 0; i < 200; ++i)
            source.next << nextTask(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')), QString(), i);
        QVTableData model(source);
        auto box = std::make_shared<Box>();
        box->setType(QVBoxTypeNext);
        model.loadTasksInBox(box, QVDate());
        ListController controller(model);
        QScrollArea area;
        area.resize(300, 120);
        auto *view = new QVTableView;
        view->setViewDelegate(&controller);
        CountingCells cells;
        view->setCellDelegate(&cells);
        const int height = int(view->totalHeightForAllItems());
        QCOMPARE(height, 49 + 200 * 38);
        view->resize(280, height);
        area.setWidget(view);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        cells.painted.clear();
        view->scrollRowToVisibleAtIndexPath(QVIndexPath(0, 100));
        area.grab();
        QVERIFY(!cells.painted.isEmpty());
        for (int row : cells.painted)
            QVERIFY2(row >= 95 && row <= 106, qPrintable(QString::number(row)));
        QVERIFY(cells.rects.first().height() == 36);
        view->setViewDelegate(nullptr);
    }

    // A grouped list with its middle section folded and a row selected, painted with the plain
    // header and cell painters.
    void picture()
    {
        ListFixture f;
        f.controller.insert(*f.view, nextTask("a2", "Alpha", 2));
        f.view->toggleSectionFold(1);
        f.view->selectRowAtIndexPath(QVIndexPath(2, 0));
        f.page.setAutoFillBackground(true);
        QPalette colours = f.page.palette();
        colours.setColor(QPalette::Window, QColor(0xEDEDED));
        f.page.setPalette(colours);
        const int height = int(f.view->totalHeightForAllItems());
        f.view->setGeometry(10, 10, 300, height);
        f.page.resize(320, height + 20);
        QVERIFY(ShellTest::grabToPng(&f.page, QStringLiteral("QVTableView-grouped-folded-selected")));
        const QImage image = f.page.grab().toImage();
        // The selected row is tinted, the other rows are not; the folded section shows no rows.
        const QRect selected = f.view->rectOfRowAtIndexPath(QVIndexPath(2, 0)).translated(10, 10);
        const QRect other = f.view->rectOfRowAtIndexPath(QVIndexPath(2, 1)).translated(10, 10);
        const QColor tinted = image.pixelColor(selected.right() - 20, selected.center().y());
        QVERIFY2(tinted.blue() > tinted.red() + 8, qPrintable(tinted.name()));
        QCOMPARE(image.pixelColor(other.right() - 20, other.center().y()).rgb(), QColor(0xFAFAF9).rgb());
        QCOMPARE(f.view->sections().count(1), 0);
    }
};

QUORVA_TEST_MAIN(TestQVTableView)
#include "tst_QVTableView_widgets.moc"
