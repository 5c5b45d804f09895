// The outline view: visible row numbers, the row under the pointer, the context menu of a
// right-pressed row, the right arrow key and drags validated and dropped row by row through its
// delegate.

#include "QuorvaTest.h"

#include "QVOutlineView.h"
#include "QVTableDragData.h"

#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPointer>
#include <QStandardItemModel>

namespace {

// Answers as the test sets it up and records what it was asked.
class FakeOutlineDelegate : public QVOutlineViewDelegate
{
public:
    // One inner list per request, so a test can check both how often the view asked and for which
    // rows.
    QList<QList<int>> menuRequests;
    // Starts at -2 because -1 is what the view reports for no clicked row; a delegate that was not
    // asked can thus be told from one asked without a row.
    int clickedRowWhenAsked = -2;
    bool answerMenu = false;
    // Matters only together with answerMenu: the menu is then created but gets no actions.
    bool answerEmptyMenu = false;
    // Does not own the menu. It turns null once the menu is deleted, which is how the tests see
    // that the view has disposed of it.
    QPointer<QMenu> menu;

    int rightArrowCount = 0;
    bool rightArrowAnswer = false;

    QStringList droppableTitles;   // rows that validate; "" for between rows
    // Titles in the order the view asked, with "" for an invalid index, the proposal for a spot
    // between or below rows.
    QStringList validated;
    QStringList accepted;
    // The tests compare this by address and do not read through it, as the data may be gone by the
    // time they look.
    const QMimeData *lastData = nullptr;

    QMenu *outlineViewMenuForRows(QVOutlineView *view, const QList<int> &rows) override
    {
        menuRequests.append(rows);
        // Read during the request, which shows that the view has set its clicked row before it
        // asks.
        clickedRowWhenAsked = view->clickedRow();
        if (!answerMenu)
            return nullptr;
        // Created without a parent, so it stays until the view deletes it.
        menu = new QMenu;
        if (!answerEmptyMenu)
            menu->addAction(QStringLiteral("Edit"));
        return menu;
    }
    bool outlineViewRightArrowKeyPressed(QVOutlineView *) override
    {
        ++rightArrowCount;
        return rightArrowAnswer;
    }
    bool outlineViewValidateDrop(QVOutlineView *, const QMimeData *data, const QModelIndex &proposed) override
    {
        lastData = data;
        validated << proposed.data().toString();
        // An invalid index gives an empty title, so a drop between rows is refused unless a test
        // puts "" in the list.
        return droppableTitles.contains(proposed.data().toString());
    }
    bool outlineViewAcceptDrop(QVOutlineView *, const QMimeData *data, const QModelIndex &item) override
    {
        lastData = data;
        accepted << item.data().toString();
        return true;
    }
};

// Counts the paint events of a widget and the region they covered.
class PaintRecorder : public QObject
{
public:
    // The union over the recorded events, so it does not matter whether two rows are repainted in
    // one event or in two.
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        // The event is not consumed; the widget still paints as usual.
        return false;
    }
};

} // namespace

// Every test method, and each of its data rows, gets a fresh model, view and delegate from init()
// and loses them in cleanup(). The tests send events to the view or its viewport and then compare
// the view's row numbers with what the fake delegate recorded.
class tst_QVOutlineView : public QObject
{
    Q_OBJECT

private:
    QStandardItemModel *m_model = nullptr;
    QVOutlineView *m_view = nullptr;
    FakeOutlineDelegate *m_delegate = nullptr;

    QModelIndex byTitle(const QString &title) const
    {
        // Searches the model and not the view, so children of collapsed groups are found too. The
        // exact match keeps "Beta" from hitting "Beta 1". An unknown title gives an invalid index.
        const QModelIndexList found =
            m_model->match(m_model->index(0, 0), Qt::DisplayRole, title, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    QPoint centreOfRow(int row) const
    {
        // In viewport coordinates, as the mouse and drag events need them. The row must be visible
        // at the time of the call, since expanding a group shifts the rows below it.
        return m_view->visualRect(m_view->indexForRow(row)).center();
    }
    void moveTo(const QPoint &position)
    {
        // Delivers a move without pressed buttons straight to the viewport. The real cursor stays
        // where it is.
        QMouseEvent move(QEvent::MouseMove, position, m_view->viewport()->mapToGlobal(position), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &move);
    }

private Q_SLOTS:
    // Rows: Alpha, Beta (children Beta 1, Beta 2), Gamma (child Gamma 1), Delta; 20 px each.
    void init()
    {
        m_model = new QStandardItemModel;
        for (const QString &title : {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                                     QStringLiteral("Delta")}) {
            auto *item = new QStandardItem(title);
            // A fixed height keeps the geometry predictable: four collapsed rows take up 80
            // pixels, so the fifth row starts there.
            item->setSizeHint(QSize(100, 20));
            m_model->appendRow(item);
        }
        for (const QString &title : {QStringLiteral("Beta 1"), QStringLiteral("Beta 2")}) {
            auto *child = new QStandardItem(title);
            child->setSizeHint(QSize(100, 20));
            m_model->item(1)->appendRow(child);
        }
        auto *gammaChild = new QStandardItem(QStringLiteral("Gamma 1"));
        gammaChild->setSizeHint(QSize(100, 20));
        m_model->item(2)->appendRow(gammaChild);

        m_view = new QVOutlineView;
        m_view->setHeaderHidden(true);
        m_view->setModel(m_model);
        m_delegate = new FakeOutlineDelegate;
        m_view->setOutlineDelegate(m_delegate);
        // Even with both groups open, seven rows need 140 pixels, which leaves an empty area below
        // them for the tests that point near the bottom edge.
        m_view->resize(200, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }
    void cleanup()
    {
        // The view goes first because it refers to the model and the delegate, which must outlive
        // it.
        delete m_view;
        delete m_model;
        delete m_delegate;
        m_view = nullptr;
        m_model = nullptr;
        m_delegate = nullptr;
    }

    void visibleRows_data()
    {
        QTest::addColumn<bool>("betaExpanded");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("collapsed") << false << QStringList{"Alpha", "Beta", "Gamma", "Delta"};
        // The two children take rows 2 and 3 and push Gamma from 2 to 4.
        QTest::newRow("Beta expanded") << true << QStringList{"Alpha", "Beta", "Beta 1", "Beta 2", "Gamma", "Delta"};
    }
    void visibleRows()
    {
        QFETCH(bool, betaExpanded);
        QFETCH(QStringList, rows);
        m_view->setExpanded(byTitle(QStringLiteral("Beta")), betaExpanded);

        QCOMPARE(m_view->numberOfRows(), rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            // Checks both directions, number to index and index to number, so the two cannot drift
            // apart.
            QCOMPARE(m_view->indexForRow(row).data().toString(), rows.at(row));
            QCOMPARE(m_view->rowForIndex(byTitle(rows.at(row))), row);
        }
        // One past the end and -1 are both outside the range and give an invalid index rather than
        // the nearest row.
        QVERIFY(!m_view->indexForRow(rows.size()).isValid());
        QVERIFY(!m_view->indexForRow(-1).isValid());
        // A child of a collapsed group is no visible row.
        QCOMPARE(m_view->rowForIndex(byTitle(QStringLiteral("Gamma 1"))), -1);
        QCOMPARE(m_view->rowForIndex(byTitle(QStringLiteral("Beta 1"))), betaExpanded ? 2 : -1);
        QCOMPARE(m_view->rowForIndex(QModelIndex()), -1);
        // An index of another model must not be matched by position or title: this one is row 0
        // and is called "Alpha", like the view's own first row.
        QStandardItemModel other;
        other.appendRow(new QStandardItem(QStringLiteral("Alpha")));
        QCOMPARE(m_view->rowForIndex(other.index(0, 0)), -1);
    }

    void hoveredRowFollowsThePointer()
    {
        QSignalSpy changes(m_view, &QVOutlineView::hoveredRowChanged);
        moveTo(centreOfRow(1));
        QCOMPARE(m_view->hoveredRow(), 1);
        // Three pixels down is still inside the 20 pixel row, so this move must not emit the
        // signal again.
        moveTo(centreOfRow(1) + QPoint(10, 3));
        QCOMPARE(m_view->hoveredRow(), 1);
        // Across the whole width of the row.
        moveTo(QPoint(m_view->viewport()->width() - 2, centreOfRow(3).y()));
        QCOMPARE(m_view->hoveredRow(), 3);
        // Near the bottom of the viewport, well below the last row.
        moveTo(QPoint(10, m_view->viewport()->height() - 5));
        QCOMPARE(m_view->hoveredRow(), -1);
        moveTo(centreOfRow(2));
        QCOMPARE(m_view->hoveredRow(), 2);
        QEvent leave(QEvent::Leave);
        // A leave event may go to the view or to its viewport, and either must clear the row. The
        // pointer is put back over row 0 in between, so the second event has something to clear.
        QCoreApplication::sendEvent(m_view, &leave);
        QCOMPARE(m_view->hoveredRow(), -1);
        moveTo(centreOfRow(0));
        QEvent viewportLeave(QEvent::Leave);
        QCoreApplication::sendEvent(m_view->viewport(), &viewportLeave);
        QCOMPARE(m_view->hoveredRow(), -1);
        // The reported rows are 1, 3, -1, 2, -1, 0, -1. The move within row 1 adds nothing, and
        // the sixth report, at index 5, is row 0.
        QCOMPARE(changes.size(), 7);
        QCOMPARE(changes.at(0).at(0).toInt(), 1);
        QCOMPARE(changes.at(5).at(0).toInt(), 0);
    }

    // Rows that move under a pointer standing still change the row under it.
    void hoveredRowFollowsRowsThatMove()
    {
        // Gamma is now row 4, between 80 and 100 pixels. Collapsing Beta leaves four rows ending
        // at 80, so the same point lies below them and the hovered row becomes -1.
        m_view->setExpanded(byTitle(QStringLiteral("Beta")), true);
        const QPoint overGamma = centreOfRow(4);
        // No mouse event arrives when rows move under a resting pointer. The real cursor and the
        // under-mouse flag are therefore set to agree with the move sent next.
        QCursor::setPos(m_view->viewport()->mapToGlobal(overGamma));
        m_view->viewport()->setAttribute(Qt::WA_UnderMouse);
        moveTo(overGamma);
        QCOMPARE(m_view->hoveredRow(), 4);
        m_view->setExpanded(byTitle(QStringLiteral("Beta")), false);
        // The new row may be worked out after the layout change, so the check waits for it.
        QTRY_COMPARE(m_view->hoveredRow(), -1);
        m_view->setExpanded(byTitle(QStringLiteral("Beta")), true);
        QTRY_COMPARE(m_view->hoveredRow(), 4);
    }

    void hoverRepaintsTheOldAndTheNewRow()
    {
        moveTo(centreOfRow(1));
        // Lets the repaint for row 1 happen before recording starts; otherwise it would count as
        // part of the second move.
        QCoreApplication::processEvents();
        PaintRecorder recorder;
        // Item views paint on their viewport, so the filter goes there and not on the view.
        m_view->viewport()->installEventFilter(&recorder);
        moveTo(centreOfRow(3));
        QTRY_VERIFY(recorder.paints > 0);
        const auto rowRect = [this](int row) {
            // visualRect() leaves out the indentation of a tree item, so the rectangle is widened
            // to the full viewport.
            const QRect cell = m_view->visualRect(m_view->indexForRow(row));
            return QRect(0, cell.y(), m_view->viewport()->width(), cell.height());
        };
        QVERIFY(recorder.painted.contains(rowRect(1)));
        QVERIFY(recorder.painted.contains(rowRect(3)));
        // A repaint of the whole viewport would pass the two checks above; this one and the next,
        // for the strip below the last row, rule it out.
        QVERIFY(!recorder.painted.intersects(rowRect(0)));
        QVERIFY(!recorder.painted.intersects(QRect(0, rowRect(3).bottom() + 1, 200, 50)));
    }

    void rightPressAsksForTheMenuOfThatRow()
    {
        // With Beta open, row 3 is "Beta 2", so the request shows that visible rows are counted
        // and not top-level items. Alpha is made current to show that a right press leaves the
        // selection alone.
        m_view->setExpanded(byTitle(QStringLiteral("Beta")), true);
        m_view->setCurrentIndex(byTitle(QStringLiteral("Alpha")));
        m_delegate->answerMenu = true;

        QTest::mousePress(m_view->viewport(), Qt::RightButton, {}, centreOfRow(3));
        QCOMPARE(m_delegate->menuRequests, QList<QList<int>>{{3}});
        QCOMPARE(m_delegate->clickedRowWhenAsked, 3);
        QVERIFY(m_delegate->menu);
        // The menu may open after the press has been handled, so its visibility is waited for.
        QTRY_VERIFY(m_delegate->menu->isVisible());
        QCOMPARE(m_delegate->menu->pos(), m_view->viewport()->mapToGlobal(centreOfRow(3)));
        QCOMPARE(m_view->clickedRow(), 3);
        // The selection stays where it was.
        QCOMPARE(m_view->selectionModel()->selectedIndexes(), QModelIndexList{byTitle(QStringLiteral("Alpha"))});

        // Once closed, the menu goes and the clicked row is forgotten.
        m_delegate->menu->close();
        // Closing only hides a menu; its deletion and the reset of the clicked row may follow from
        // the event loop.
        QTRY_VERIFY(m_delegate->menu.isNull());
        QTRY_COMPARE(m_view->clickedRow(), -1);
    }

    // The menu's actions still know the row they were chosen for.
    void menuActionsRunForTheClickedRow()
    {
        m_delegate->answerMenu = true;
        QTest::mousePress(m_view->viewport(), Qt::RightButton, {}, centreOfRow(2));
        QVERIFY(m_delegate->menu);
        QTRY_VERIFY(m_delegate->menu->isVisible());
        // Neither a row nor the -1 for no row, so an action that did not run is noticed.
        int rowOfAction = -2;
        QAction *edit = m_delegate->menu->actions().first();
        connect(edit, &QAction::triggered, this, [&] { rowOfAction = m_view->clickedRow(); });
        const QRect item = m_delegate->menu->actionGeometry(edit);
        QTest::mouseClick(m_delegate->menu, Qt::LeftButton, {}, item.center());
        // Checked without waiting: the action runs during the click, while the clicked row is
        // still 2. It goes back to -1 later.
        QCOMPARE(rowOfAction, 2);
        QTRY_VERIFY(m_delegate->menu.isNull());
        QTRY_COMPARE(m_view->clickedRow(), -1);
    }

    void rightPressWithoutAMenu_data()
    {
        QTest::addColumn<bool>("answerMenu");
        QTest::newRow("delegate answers none") << false;
        QTest::newRow("empty menu") << true;
    }
    void rightPressWithoutAMenu()
    {
        QFETCH(bool, answerMenu);
        m_delegate->answerMenu = answerMenu;
        // Has no effect in the first data row, where the delegate returns no menu at all.
        m_delegate->answerEmptyMenu = true;
        m_view->setCurrentIndex(byTitle(QStringLiteral("Alpha")));

        QTest::mousePress(m_view->viewport(), Qt::RightButton, {}, centreOfRow(2));
        QCOMPARE(m_delegate->menuRequests, QList<QList<int>>{{2}});
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // In the empty case a menu was made and must already be deleted when the press returns,
        // since the test does not wait for it.
        QVERIFY(m_delegate->menu.isNull());
        QCOMPARE(m_view->clickedRow(), -1);
        QCOMPARE(m_view->selectionModel()->selectedIndexes(), QModelIndexList{byTitle(QStringLiteral("Alpha"))});
    }

    void onlyARightPressOverARowAsksForAMenu()
    {
        // A menu would be given if asked for, so the empty request list shows that the view did
        // not ask.
        m_delegate->answerMenu = true;
        QTest::mousePress(m_view->viewport(), Qt::RightButton, {}, QPoint(10, m_view->viewport()->height() - 5));
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, centreOfRow(1));
        QVERIFY(m_delegate->menuRequests.isEmpty());
        // A left press keeps the tree's own handling: it selects.
        QCOMPARE(m_view->currentIndex(), byTitle(QStringLiteral("Beta")));
    }

    void rightArrowAsksTheDelegateFirst_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("delegate handles it") << true;
        QTest::newRow("tree handles it") << false;
    }
    void rightArrowAsksTheDelegateFirst()
    {
        QFETCH(bool, answered);
        m_delegate->rightArrowAnswer = answered;
        const QModelIndex beta = byTitle(QStringLiteral("Beta"));
        m_view->setCurrentIndex(beta);
        m_view->setFocus();

        QTest::keyClick(m_view, Qt::Key_Right);
        QCOMPARE(m_delegate->rightArrowCount, 1);
        // The tree's own handling expands the current row.
        QCOMPARE(m_view->isExpanded(beta), !answered);

        // Other keys are the tree's own.
        QTest::keyClick(m_view, Qt::Key_Down);
        QCOMPARE(m_delegate->rightArrowCount, 1);
        // Shows the outcome once more: from a collapsed Beta the next row is Gamma, from an
        // expanded one its first child.
        QCOMPARE(m_view->currentIndex().data().toString(),
                 answered ? QStringLiteral("Gamma") : QStringLiteral("Beta 1"));
    }

    void dragsAreValidatedRowByRow_data()
    {
        // Holds a row title or one of the special positions, which the test turns into a point.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("dropTargetRow");
        QTest::newRow("droppable row") << "Gamma" << "Gamma" << true << 2;
        QTest::newRow("refused row") << "Alpha" << "Alpha" << false << -1;
        // Gamma takes drops, but near its edge the position means between rows; the view then
        // proposes an invalid index, recorded as "".
        QTest::newRow("top edge of a droppable row") << "Gamma top" << "" << false << -1;
        QTest::newRow("bottom edge of a droppable row") << "Gamma bottom" << "" << false << -1;
        QTest::newRow("below the rows") << "below" << "" << false << -1;
    }
    void dragsAreValidatedRowByRow()
    {
        QFETCH(QString, where);
        QFETCH(QString, proposed);
        QFETCH(bool, accepted);
        QFETCH(int, dropTargetRow);
        m_delegate->droppableTitles = {QStringLiteral("Gamma"), QStringLiteral("Delta")};
        const QRect gamma = m_view->visualRect(byTitle(QStringLiteral("Gamma")));
        // One pixel inside Gamma's rectangle at the top or bottom, a point near the viewport's
        // bottom for "below", and otherwise the centre of the named row.
        const QPoint position = where == QLatin1String("Gamma top")      ? QPoint(20, gamma.top() + 1)
                                : where == QLatin1String("Gamma bottom") ? QPoint(20, gamma.bottom() - 1)
                                : where == QLatin1String("below")        ? QPoint(20, m_view->viewport()->height() - 5)
                                                                         : m_view->visualRect(byTitle(where)).center();
        QMimeData data;
        // An arbitrary format, so acceptance can rest on the delegate's answer alone.
        data.setData(QStringLiteral("application/x-anything"), "payload");

        // The drag comes in over Delta, which takes it, then moves on.
        QDragEnterEvent enter(m_view->visualRect(byTitle(QStringLiteral("Delta"))).center(),
                              Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        // Delta is now the drop target, so a refused move has to reset it: the expected -1 would
        // read 3 if the old target were kept.
        QCOMPARE(m_view->dropTargetRow(), 3);

        QDragMoveEvent move(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &move);
        QCOMPARE(m_delegate->validated.last(), proposed);
        QCOMPARE(m_delegate->lastData, &data);
        QCOMPARE(move.isAccepted(), accepted);
        if (accepted)
            QCOMPARE(move.dropAction(), move.proposedAction());
        QCOMPARE(m_view->dropTargetRow(), dropTargetRow);

        // Sent after a refused move as well, to show that the delegate is not asked to accept a
        // drop there.
        QDropEvent drop(QPointF(position), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &drop);
        QCOMPARE(m_delegate->accepted, accepted ? QStringList{proposed} : QStringList());
        QCOMPARE(drop.isAccepted(), accepted);
        QCOMPARE(m_view->dropTargetRow(), -1);
    }

    // Data from elsewhere reaches the delegate as a copy read once; rows dragged from one of our
    // lists reach it as they are, since their items are not among the formats.
    void droppedDataAsTheDelegateSeesIt_data()
    {
        QTest::addColumn<bool>("listRows");
        QTest::newRow("other data") << false;
        QTest::newRow("list rows") << true;
    }
    void droppedDataAsTheDelegateSeesIt()
    {
        QFETCH(bool, listRows);
        m_delegate->droppableTitles = {QStringLiteral("Gamma")};
        // The list rows carry no text or other format set here; their type alone tells the view
        // where they come from.
        const std::unique_ptr<QMimeData> data(listRows ? new QVTableDragData : new QMimeData);
        if (!listRows)
            data->setText(QStringLiteral("a line"));
        const QPoint gamma = m_view->visualRect(byTitle(QStringLiteral("Gamma"))).center();
        QDragEnterEvent enter(gamma, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // The enter event comes first, as in a real drag, so that the view knows its target before
        // the drop.
        QCoreApplication::sendEvent(m_view->viewport(), &enter);
        QDropEvent drop(QPointF(gamma), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &drop);
        QCOMPARE(m_delegate->accepted, QStringList{QStringLiteral("Gamma")});
        // The delegate gets the same object for list rows and another one, at a different address,
        // for the rest.
        QCOMPARE(m_delegate->lastData == data.get(), listRows);
    }

    void leavingDragForgetsTheDropTarget()
    {
        m_delegate->droppableTitles = {QStringLiteral("Gamma")};
        QMimeData data;
        data.setText(QStringLiteral("a line"));
        // Row 2 is Gamma while Beta is collapsed, the one title the delegate takes here.
        QDragEnterEvent enter(centreOfRow(2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &enter);
        QCOMPARE(m_view->dropTargetRow(), 2);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_view->viewport(), &leave);
        QCOMPARE(m_view->dropTargetRow(), -1);
        QVERIFY(m_delegate->accepted.isEmpty());
    }
};

QUORVA_TEST_MAIN(tst_QVOutlineView)
#include "tst_QVOutlineView_widgets.moc"
