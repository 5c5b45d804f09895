/*
 * Feeds synthetic key presses, clicks and context-menu events to a small table and checks which
 * callbacks reach its delegate, in what order, and what becomes of the current row, the selection
 * and the menu. The table tests build a new TableFixture on each run, so no state carries over
 * between data rows. Its Recorder logs the calls as short strings and gives back preset answers,
 * which decide whether the table goes on with its own handling. The last test places a menu beside
 * a plain widget and needs no table.
 */
#include "QuorvaTest.h"

#include "KWMenuPopUp.h"
#include "KWTableView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QStandardItemModel>

namespace {

// Joins the rows with commas in the order given, so 1, 2, 3 becomes "1,2,3". An empty list gives
// an empty string, which leaves a logged call such as "enter " ending in its space.
QString rowsText(const QList<int> &rows)
{
    QStringList parts;
    for (int row : rows)
        parts << QString::number(row);
    return parts.join(',');
}

// Group-row queries are answered but not logged, so the table may ask as often as it likes without
// upsetting the expected call lists.
struct Recorder : KWTableViewDelegate
{
    // Result of the callbacks that return note(): true means the delegate took the event, false
    // lets the table carry on where it has handling of its own.
    bool answers = true;
    QSet<int> groupRows;
    QMenu *menu = nullptr;
    bool makesMenus = true;
    QStringList calls;
    // Selection as it stood inside the last left-click callback, copied because it has changed by
    // the time the test can look.
    QList<int> selectedAtClick;
    KWTableView *table = nullptr;

    bool note(const QString &call)
    {
        calls << call;
        return answers;
    }
    bool tableViewIsGroupRow(KWTableView *, int row) override { return groupRows.contains(row); }
    bool tableViewFoldSectionTriggered() override { return note("fold"); }
    bool tableViewDeleteKeyPressed() override { return note("delete"); }
    bool tableViewLeftArrowKeyPressed() override { return note("left"); }
    bool tableViewDownArrowKeyPressed() override { return note("down"); }
    bool tableViewUpArrowKeyPressed() override { return note("up"); }
    bool tableViewPKeyPressed() override { return note("P"); }
    bool tableViewEditItemOnRow(KWTableView *, const QList<int> &rows) override { return note("edit " + rowsText(rows)); }
    void tableViewClickGroupRow(KWTableView *t, const QList<int> &rows) override
    {
        selectedAtClick = t->selectedRowIndexes();
        note("group " + rowsText(rows));
    }
    void tableViewClickNomalRow(KWTableView *t, const QList<int> &rows) override
    {
        selectedAtClick = t->selectedRowIndexes();
        note("normal " + rowsText(rows));
    }
    void tableViewRightClickRows(KWTableView *, const QList<int> &rows) override { note("right " + rowsText(rows)); }
    bool tableViewEnterKeyPressedOnRow(KWTableView *, const QList<int> &rows) override { return note("enter " + rowsText(rows)); }
    bool tableViewBlankKeyPressedOnRow(KWTableView *, const QList<int> &rows) override { return note("space " + rowsText(rows)); }
    std::optional<QMenu *> tableViewMenuForRows(KWTableView *, const QList<int> &rows) override
    {
        note("menu " + rowsText(rows));
        // The call is logged before this check, so "menu 3" is expected even when no menu is made.
        if (!makesMenus)
            return std::nullopt;
        return menu;
    }
};

// A table of four rows ("Pay", "Buy", "Fix", "Call") with row 1 current and selected.
struct TableFixture
{
    QStandardItemModel model;
    KWTableView table;
    Recorder recorder;

    TableFixture()
    {
        // Each title starts with a different letter, so a typed P, F or C leads to exactly one
        // row: 0, 2 or 3.
        for (const char *title : {"Pay", "Buy", "Fix", "Call"})
            model.appendRow(new QStandardItem(QString::fromLatin1(title)));
        table.setModel(&model);
        // Without this a typed letter or a double click could open an editor and disturb the key
        // and click tests.
        table.setEditTriggers(QAbstractItemView::NoEditTriggers);
        table.setDelegate(&recorder);
        table.resize(300, 200);
        table.show();
        table.setCurrentIndex(model.index(1, 0));
    }
    QPoint rowCentre(int row) const { return table.visualRect(model.index(row, 0)).center(); }
};

} // namespace

class TestKWTableView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Which keys the delegate gets, and whether the table's own handling ran (it moves the current
    // row from 1: Down to 2, Up to 0, P to "Pay", F to "Fix").
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("ignoreUseless");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("currentRow");
        const int none = 0, ctrl = int(Qt::ControlModifier);
        QTest::newRow("P taken") << int(Qt::Key_P) << none << true << false << QStringList{"P"} << 1;
        QTest::newRow("P falls back") << int(Qt::Key_P) << none << false << false << QStringList{"P"} << 0;
        QTest::newRow("Ctrl+P counts as P") << int(Qt::Key_P) << ctrl << true << false << QStringList{"P"} << 1;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << true << false << QStringList{"enter 1"} << 1;
        QTest::newRow("Return not taken stays") << int(Qt::Key_Return) << none << false << false << QStringList{"enter 1"} << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << false << false << QStringList{"space 1"} << 1;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << false << false << QStringList{"left"} << 1;
        QTest::newRow("Down taken") << int(Qt::Key_Down) << none << true << false << QStringList{"down"} << 1;
        QTest::newRow("Down falls back") << int(Qt::Key_Down) << none << false << false << QStringList{"down"} << 2;
        QTest::newRow("Up falls back") << int(Qt::Key_Up) << none << false << false << QStringList{"up"} << 0;
        // The answer is false and the row still stays at 1, so a refused Ctrl+F does not turn into
        // a letter search for "Fix".
        QTest::newRow("Ctrl+F folds") << int(Qt::Key_F) << ctrl << false << false << QStringList{"fold"} << 1;
        // The delegate is not asked about a bare F, so its answer of true plays no part and the
        // search moves to row 2.
        QTest::newRow("F alone is the table's") << int(Qt::Key_F) << none << true << false << QStringList{} << 2;
        QTest::newRow("F alone dropped") << int(Qt::Key_F) << none << true << true << QStringList{} << 1;
        QTest::newRow("Backspace deletes") << int(Qt::Key_Backspace) << none << false << false << QStringList{"delete"} << 1;
        QTest::newRow("Delete deletes") << int(Qt::Key_Delete) << none << false << false << QStringList{"delete"} << 1;
        QTest::newRow("Ctrl+E edits") << int(Qt::Key_E) << ctrl << false << false << QStringList{"edit 1"} << 1;
        QTest::newRow("another letter dropped") << int(Qt::Key_C) << none << true << true << QStringList{} << 1;
        QTest::newRow("another letter is the table's") << int(Qt::Key_C) << none << true << false << QStringList{} << 3;
        // The drop setting does not cover a key the delegate was offered: Down is refused, then
        // moves from 1 to 2 as before.
        QTest::newRow("Down still falls back when dropping") << int(Qt::Key_Down) << none << false << true
                                                            << QStringList{"down"} << 2;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, answers);
        QFETCH(bool, ignoreUseless);
        QFETCH(QStringList, calls);
        QFETCH(int, currentRow);
        TableFixture f;
        f.recorder.answers = answers;
        f.table.setIgnoreUselessKeyDownEvent(ignoreUseless);
        QTest::keyClick(&f.table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.recorder.calls, calls);
        QCOMPARE(f.table.currentIndex().row(), currentRow);
    }

    // Clearing the selection leaves the current index on row 1, yet the call carries no rows: they
    // are taken from the selection, not from the current row.
    void returnWithNothingSelected()
    {
        TableFixture f;
        f.table.clearSelection();
        QTest::keyClick(&f.table, Qt::Key_Return);
        QCOMPARE(f.recorder.calls, QStringList{"enter "});
    }

    void leftPresses_data()
    {
        // A row of -1 stands for a point below the last row, and a selectedAfter of -1 for an
        // empty selection.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("group row") << 0 << QStringList{"group 0"} << 0;
        QTest::newRow("normal row") << 2 << QStringList{"normal 2"} << 2;
        QTest::newRow("below the last row: the table clears its selection") << -1 << QStringList{} << -1;
    }

    void leftPresses()
    {
        QFETCH(int, row);
        QFETCH(QStringList, calls);
        QFETCH(int, selectedAfter);
        TableFixture f;
        f.recorder.groupRows = {0};
        // Two pixels above the viewport's bottom edge; the fixture's height has to leave blank
        // space there, under the four rows.
        const QPoint point = row >= 0 ? f.rowCentre(row) : QPoint(10, f.table.viewport()->height() - 2);
        QTest::mouseClick(f.table.viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(f.recorder.calls, calls);
        // A click on blank space makes no callback, so there is no recorded selection to check.
        if (!calls.isEmpty())
            QCOMPARE(f.recorder.selectedAtClick, QList<int>{1});   // told before the selection moved
        QCOMPARE(f.table.selectedRowIndexes(), selectedAfter >= 0 ? QList<int>{selectedAfter} : QList<int>{});
    }

    // The second press lands on a row that the first has already selected and is still reported,
    // and no separate double-click call appears.
    void doubleClickTellsEachPress()
    {
        TableFixture f;
        QTest::mouseDClick(f.table.viewport(), Qt::LeftButton, {}, f.rowCentre(2));
        QCOMPARE(f.recorder.calls, (QStringList{"normal 2", "normal 2"}));
    }

    void contextMenus_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("makesMenus");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::addColumn<bool>("menu");
        QTest::newRow("outside the selection: that row alone")
            << QList<int>{1} << 2 << true << QStringList{"right 2", "menu 2"} << QList<int>{2} << true;
        QTest::newRow("inside a multi-row selection: all of it")
            << QList<int>{1, 2, 3} << 2 << true << QStringList{"right 1,2,3", "menu 1,2,3"} << QList<int>{1, 2, 3} << true;
        QTest::newRow("group row: the table's own menu only")
            << QList<int>{1} << 0 << true << QStringList{} << QList<int>{1} << false;
        // The selection still moves to row 3 and both callbacks still run; the empty optional only
        // keeps the menu from showing.
        QTest::newRow("delegate without menus") << QList<int>{1} << 3 << false << QStringList{"right 3", "menu 3"}
                                                << QList<int>{3} << false;
        QTest::newRow("below the rows") << QList<int>{1} << -1 << true << QStringList{} << QList<int>{1} << false;
    }

    void contextMenus()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, row);
        QFETCH(bool, makesMenus);
        QFETCH(QStringList, calls);
        QFETCH(QList<int>, selectedAfter);
        QFETCH(bool, menu);
        TableFixture f;
        QMenu rowMenu;
        rowMenu.addAction(QStringLiteral("Complete"));
        f.recorder.menu = &rowMenu;
        f.recorder.makesMenus = makesMenus;
        f.recorder.groupRows = {0};
        f.table.setSelectionMode(QAbstractItemView::ExtendedSelection);
        f.table.clearSelection();
        for (int r : selected)
            f.table.selectionModel()->select(f.model.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QPoint point = row >= 0 ? f.rowCentre(row) : QPoint(10, f.table.viewport()->height() - 2);
        // A right press changes nothing by itself; the context-menu request that follows does.
        QTest::mousePress(f.table.viewport(), Qt::RightButton, {}, point);
        QCOMPARE(f.table.selectedRowIndexes(), selected);
        // The simulated press brings no menu request with it, so one is built here with the same
        // point in viewport and global coordinates.
        QContextMenuEvent request(QContextMenuEvent::Mouse, point, f.table.viewport()->mapToGlobal(point));
        QApplication::sendEvent(f.table.viewport(), &request);
        QCOMPARE(f.recorder.calls, calls);
        QCOMPARE(f.table.selectedRowIndexes(), selectedAfter);
        // Reached while the menu is still open, so the table has to pop it up without blocking; a
        // menu run in its own loop would hold up sendEvent.
        QCOMPARE(rowMenu.isVisible(), menu);
        rowMenu.hide();
    }

    // In the first example the menu's right edge lands at 230 + 200 = 430, 30 past the view's left
    // edge, and its bottom edge at 200 + 100 = 300, level with the view's top.
    void menuBesideAView()
    {
        // A menu 200 wide and 100 high for a view whose top left corner is at (400, 300).
        QCOMPARE(KWMenuPopUp::originBeside(QPoint(400, 300), QSize(200, 100)), QPoint(230, 200));
        QWidget window;
        window.setGeometry(50, 60, 600, 400);
        auto *target = new QWidget(&window);
        target->setGeometry(400, 300, 40, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenu menu;
        menu.addAction(QStringLiteral("Group by project"));
        KWMenuPopUp::popUpContextMenu(&menu, target);
        QVERIFY(menu.isVisible());
        // The target is a direct child of the window, so its (400, 300) is in window coordinates
        // and the result needs mapping to the screen.
        const QPoint expected = window.mapToGlobal(KWMenuPopUp::originBeside(QPoint(400, 300), menu.sizeHint()));
        QCOMPARE(menu.pos(), expected);
        menu.hide();
    }
};

QUORVA_TEST_MAIN(TestKWTableView)
#include "tst_KWTableView_widgets.moc"
