// The tray popup's Today list: its rows mapped to groups and tasks (grouped, folded, ungrouped,
// past the end, empty) and agreeing with what the table shows, the corner bits of the task cards,
// the height up to its cap with the scrolling beyond it, completions by the check box on a real
// store (the lone task's header going with it, the last task leaving the empty tip, the popup
// shrinking with its edge toward the tray kept), the empty tip's two links (recorded), the
// program's factory making it, and the program's answers to a completion and a link.

#include "StatusListTestSupport.h"
#include "QVStatusItemPopup.h"

#include "KWScrollView.h"
#include "QVAlertPresenter.h"
#include "QVChangeBroadcast.h"
#include "QVItemUpdateDelegate.h"
#include "QVDesktopContentFactory.h"
#include "QVListCellDelegate.h"
#include "QVStatusListActions.h"
#include "QVTableData.h"
#include "QVTableFlatModel.h"
#include "QVTableView.h"
#include "StatusTaskListViewController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;

namespace {

using namespace StatusListTest;

// A window controller that records the items it hears changed.
class WindowRecorder : public QObject, public QVItemUpdateDelegate
{
public:
    QStringList updated;
    void didUpdateItem(const QVObjectPtr &item) override { updated << (item ? item->uuid() : QStringLiteral("none")); }
};

// A place as text: "0,-1 Morning" for a header, "1,0 A1" for a task, "none".
QString describe(StatusTaskListViewController &list, const std::optional<QVIndexPath> &path)
{
    if (!path)
        return QStringLiteral("none");
    const QString at = QStringLiteral("%1,%2 ").arg(path->section()).arg(path->row());
    if (path->isSection())
        return at + list.tableData().groupKeyAtIndex(path->section()).value_or(QStringLiteral("?"));
    const QVObjectPtr item = list.itemAtIndexPath(*path);
    return at + (item && item->isTask() ? static_cast<const Task &>(*item).title() : QStringLiteral("?"));
}

// The same rows read through the list's own mapping.
QStringList mappedRows(StatusTaskListViewController &list)
{
    QStringList rows;
    for (qint64 row = 0; row < list.numberOfRows(); ++row) {
        const std::optional<QVIndexPath> path = list.rowIndexToIndexPath(row);
        if (!path)
            rows << "none";
        else if (path->isSection())
            rows << "[" + list.tableData().groupKeyAtIndex(path->section()).value_or(QString()) + "]";
        else
            rows << static_cast<const Task &>(*list.itemAtIndexPath(*path)).title();
    }
    return rows;
}

} // namespace

class TestStatusTaskListViewController : public QObject
{
    Q_OBJECT

    RecordingAlertPresenter *m_alerts = nullptr;

private Q_SLOTS:
    void init()
    {
        QVERIFY(!openRuleStore().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeScheduled,
                                       QVBoxTypeTrash, QVBoxTypeCompleted}));
        QVGlobalData::sharedInstance().reloadData();
        m_alerts = new RecordingAlertPresenter;
        QVAlertPresenter::install(m_alerts);
    }
    void cleanup()
    {
        QVAlertPresenter::install(nullptr);
        delete m_alerts;
        m_alerts = nullptr;
        closeRuleStore();
    }

    // Every row from the first to two past the last, read through the list's mapping; every place
    // found maps back to its row, and the table shows the rows the mapping names.
    void rowMapping_data()
    {
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<QString>("folded");   // a group key, or none
        QTest::addColumn<bool>("ungrouped");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("grouped") << QStringList{"A1", "M1", "M2", "E1"} << QString() << false
                                 << QStringList{"0,-1 Earlier", "0,0 E1", "1,-1 Morning", "1,0 M1", "1,1 M2",
                                                "2,-1 Afternoon", "2,0 A1", "none", "none"};
        QTest::newRow("one group") << QStringList{"M1"} << QString() << false
                                   << QStringList{"0,-1 Morning", "0,0 M1", "none", "none"};
        QTest::newRow("folded") << QStringList{"A1", "M1", "M2", "E1"} << QStringLiteral("Morning") << false
                                << QStringList{"0,-1 Earlier", "0,0 E1", "1,-1 Morning", "2,-1 Afternoon", "2,0 A1",
                                               "none", "none"};
        QTest::newRow("ungrouped") << QStringList{"M1", "A1"} << QString() << true
                                   << QStringList{"0,0 M1", "0,1 A1", "none", "none"};
        QTest::newRow("no groups") << QStringList{} << QString() << false << QStringList{"none", "none"};
    }
    void rowMapping()
    {
        QFETCH(QStringList, tasks);
        QFETCH(QString, folded);
        QFETCH(bool, ungrouped);
        QFETCH(QStringList, rows);
        TodaySource source;
        for (const QString &name : tasks)
            source.tasks << todayTask(name);
        StatusTaskListViewController list(&source);
        // A title that names no grouping files the tasks ungrouped.
        if (ungrouped)
            list.tableData().changeGroupMethodTo(QStringLiteral("(ungrouped)"));
        if (!folded.isEmpty())
            list.tableData().sectionInfoForGroup(folded)->setOpen(false);
        list.tableView()->reloadData();

        QStringList found;
        for (qint64 row = 0; row < list.numberOfRows() + 2; ++row) {
            const std::optional<QVIndexPath> path = list.rowIndexToIndexPath(row);
            found << describe(list, path);
            if (path) {
                QCOMPARE(list.indexPathToRowIndex(*path), row);
                QCOMPARE(list.isHeader(row), path->isSection());
            }
        }
        QCOMPARE(found, rows);
        // Past the end there is no task, never the list's first one.
        QVERIFY(!list.itemAtRowIndex(list.numberOfRows()));
        QVERIFY(!list.itemAtRowIndex(-1));
        QCOMPARE(tableRows(*list.tableView()), mappedRows(list));
    }

    // A header's place has no task row: its row is the header's, and the mix-up is logged.
    void headerPlaceMapsToHeaderRow()
    {
        TodaySource source;
        source.tasks = {todayTask("M1"), todayTask("A1")};
        StatusTaskListViewController list(&source);
        restartLog();
        QCOMPARE(list.indexPathToRowIndex(QVIndexPath(1, QVIndexPath::SectionRow)), qint64(2));
        QVERIFY(logLines().join('\n').contains("indexPathToRowIndex:: NSIndexPath's row == -1 means it is section"));
    }

    // The cards of a group: one task all four corners, else the first the top and the last the
    // bottom ones, those between none.
    void cornerBits()
    {
        TodaySource source;
        source.tasks = {todayTask("E1"), todayTask("M1"), todayTask("M2"), todayTask("M3")};
        StatusTaskListViewController list(&source);
        QCOMPARE(list.cornerStyle(QVIndexPath(0, 0)), qint64(15));
        QCOMPARE(list.cornerStyle(QVIndexPath(1, 0)), qint64(3));
        QCOMPARE(list.cornerStyle(QVIndexPath(1, 1)), qint64(0));
        QCOMPARE(list.cornerStyle(QVIndexPath(1, 2)), qint64(12));
        const auto options = list.tableViewDataForRowAtIndexPath(list.tableView(), QVIndexPath(1, 2),
                                                                 QVListRoles::RowOptionsRole).value<QVRowOptions>();
        QCOMPARE(options.cornerStyle, qint64(12));
        QCOMPARE(options.boxType, StatusTaskListViewController::listOwner);
        QVERIFY(!options.showDetail);
    }

    // 38 a task, 22 a header, 10 around them, at most 500; 80 for the empty tip. A list past the
    // cap scrolls inside it.
    void heights_data()
    {
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("scrolls");   // the scroll range beyond the view

        QStringList thirteen;
        for (int i = 1; i <= 13; ++i)
            thirteen << QStringLiteral("M%1").arg(i);
        QTest::newRow("empty") << QStringList{} << 80 << 0;
        QTest::newRow("one group of three") << QStringList{"M1", "M2", "M3"} << 146 << 0;
        QTest::newRow("two groups") << QStringList{"M1", "A1"} << 130 << 0;
        QTest::newRow("twelve") << thirteen.mid(0, 12) << 488 << 0;
        QTest::newRow("thirteen, capped") << thirteen << 500 << 26;
    }
    void heights()
    {
        QFETCH(QStringList, tasks);
        QFETCH(int, height);
        QFETCH(int, scrolls);
        TodaySource source;
        for (const QString &name : tasks)
            source.tasks << todayTask(name);
        StatusTaskListViewController list(&source);
        QCOMPARE(list.taskHeight(), double(height));
        QCOMPARE(list.view()->height(), height);
        QCOMPARE(list.view()->width(), StatusTaskListViewController::viewWidth);
        QCOMPARE(list.emptyView() && list.emptyView()->isVisibleTo(list.view()), tasks.isEmpty());
        if (tasks.isEmpty())
            return;
        QCOMPARE(list.scrollView()->height(), height);
        list.view()->show();
        QCOMPARE(list.scrollView()->verticalScrollBar()->maximum(), scrolls);
        // The table is as tall as its rows and the rows as the mapping says.
        QCOMPARE(list.tableView()->height(), height + scrolls - 10);
    }

    // A tick completes the task in the store; the morning's lone task takes its header with it,
    // the other windows hear of it, and the popup shrinks by 60 keeping its edge toward the tray:
    // the top under a top panel, the bottom over a bottom panel.
    void completionShrinksPopupKeepingEdge_data()
    {
        QTest::addColumn<bool>("bottomPanel");
        QTest::newRow("top panel") << false;
        QTest::newRow("bottom panel") << true;
    }
    void completionShrinksPopupKeepingEdge()
    {
        QFETCH(bool, bottomPanel);
        const TaskPtr morning = storedTodayTask("M1");
        QVERIFY(morning && storedTodayTask("A1") && storedTodayTask("A2"));
        Popup popup;
        QCOMPARE(tableRows(popup.table()), (QStringList{"[Morning]", "M1", "[Afternoon]", "A1", "A2"}));
        QCOMPARE(popup.list.view()->height(), 2 * 22 + 3 * 38 + 10);
        const QRect screen = popup.owner.screen()->availableGeometry();
        popup.show(bottomPanel ? screen.bottom() + 1 - 200 - popup.owner.height() : screen.top() + 30);
        const QRect before = popup.owner.geometry();

        popup.click(popup.checkBox(1));
        QVERIFY(reread(morning)->completed().isValid());
        QCOMPARE(popup.actions.calls, QStringList{"completed M1"});
        QCOMPARE(tableRows(popup.table()), (QStringList{"[Afternoon]", "A1", "A2"}));
        QCOMPARE(mappedRows(popup.list), tableRows(popup.table()));
        QCOMPARE(popup.list.view()->height(), 22 + 2 * 38 + 10);
        const QRect after = popup.owner.geometry();
        QCOMPARE(after.height(), before.height() - 60);
        QCOMPARE(after.left(), before.left());
        if (bottomPanel)
            QCOMPARE(after.bottom(), before.bottom());
        else
            QCOMPARE(after.top(), before.top());
    }

    // In the tray's popup, which follows its content's size, a completion shrinks the popup once,
    // by the row that went: the rest of the list stays in view.
    void completionInTrayPopupShrinksOnce()
    {
        QVERIFY(storedTodayTask("A1") && storedTodayTask("A2"));
        StatusTaskListViewController list;
        RecordingActions actions;
        list.setActions(&actions);
        QVStatusItemPopup owner(list.view(), QRect(600, 0, 22, 22));
        list.setOwnerWindow(&owner);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const int before = owner.height();
        const QVCellLayout layout = QVListCellDelegate::layoutOfRow(list.tableView(), &list, *list.rowIndexToIndexPath(1));
        const QVCellElement *box = layout.find(QVCellElementKind::CheckBox);
        QVERIFY(box);
        QTest::mouseClick(list.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, box->frame.center().toPoint());
        QCOMPARE(tableRows(*list.tableView()), (QStringList{"[Afternoon]", "A2"}));
        QCOMPARE(list.view()->height(), 22 + 38 + 10);
        QCOMPARE(owner.height(), before - 38);
    }

    // The group's first task completed leaves the rest of the group under its header; the last
    // task of the list leaves the empty tip at 80.
    void completionToEmptyTip()
    {
        const TaskPtr first = storedTodayTask("A1");
        const TaskPtr second = storedTodayTask("A2");
        QVERIFY(first && second);
        Popup popup;
        popup.show(40);
        popup.click(popup.checkBox(1));
        QCOMPARE(tableRows(popup.table()), (QStringList{"[Afternoon]", "A2"}));
        QCOMPARE(popup.list.cornerStyle(QVIndexPath(0, 0)), qint64(15));
        QCOMPARE(popup.list.view()->height(), 22 + 38 + 10);
        popup.click(popup.checkBox(1));
        QVERIFY(reread(second)->completed().isValid());
        QCOMPARE(tableRows(popup.table()), QStringList());
        QCOMPARE(popup.list.view()->height(), 80);
        QCOMPARE(popup.owner.height(), 80);
        QVERIFY(popup.list.emptyView() && popup.list.emptyView()->isVisible());
        QVERIFY(!popup.list.scrollView()->isVisible());
        QCOMPARE(popup.actions.calls, (QStringList{"completed A1", "completed A2"}));
    }

    // Thirteen tasks want 526 and get 500; one completion brings the list and its popup to 488.
    void completionBelowCap()
    {
        for (int i = 1; i <= 13; ++i)
            QVERIFY(storedTodayTask(QStringLiteral("M%1").arg(i)));
        Popup popup;
        popup.show(40);
        QCOMPARE(popup.owner.height(), 500);
        popup.click(popup.checkBox(1));
        QCOMPARE(popup.list.view()->height(), 488);
        QCOMPARE(popup.owner.height(), 488);
        QCOMPARE(popup.owner.y(), 40);
    }

    // A double click on a check box ticks one task: the second press does not tick the task that
    // has moved up under the pointer.
    void doubleClickTicksOnce()
    {
        const TaskPtr first = storedTodayTask("A1");
        const TaskPtr second = storedTodayTask("A2");
        QVERIFY(first && second);
        Popup popup;
        popup.show(40);
        const QPoint box = popup.checkBox(1);
        popup.click(box);
        QCOMPARE(popup.checkBox(1), box);
        QTest::mouseDClick(popup.table().viewport(), Qt::LeftButton, Qt::NoModifier, box);
        QTest::mouseRelease(popup.table().viewport(), Qt::LeftButton, Qt::NoModifier, box);
        QVERIFY(reread(first)->completed().isValid());
        QVERIFY(reread(second)->completed().isNull());
        QCOMPARE(tableRows(popup.table()), (QStringList{"[Afternoon]", "A2"}));
    }

    // A click beside the check box selects nothing and completes nothing.
    void clickOnTitleDoesNothing()
    {
        const TaskPtr task = storedTodayTask("M1");
        QVERIFY(task);
        Popup popup;
        popup.show(40);
        const QRect row = popup.table().rectOfRowAtIndexPath(QVIndexPath(0, 0));
        popup.click(row.center());
        QVERIFY(reread(task)->completed().isNull());
        QVERIFY(popup.table().selectionModel()->selectedIndexes().isEmpty());
        QVERIFY(popup.actions.calls.isEmpty());
        QCOMPARE(tableRows(popup.table()), (QStringList{"[Morning]", "M1"}));
    }

    // The empty tip: its text above a line of five pieces that reads as one centred sentence; the
    // first link asks for the Next box, the second for quick add, and either closes the popup.
    void emptyTipLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("call");
        QTest::newRow("pick some from Next") << QStringLiteral("StatusListNextLink") << QStringLiteral("next");
        QTest::newRow("add tasks") << QStringLiteral("StatusListSmartAddLink") << QStringLiteral("quick add");
    }
    void emptyTipLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, call);
        Popup popup;
        popup.show(40);
        QCOMPARE(popup.owner.height(), 80);
        QWidget *tip = popup.list.emptyView();
        QVERIFY(tip && tip->isVisible());
        QList<QWidget *> pieces;
        for (QWidget *piece : tip->findChildren<QWidget *>()) {
            if (piece->geometry().top() == 80 - 17 - 16)
                pieces << piece;
        }
        std::sort(pieces.begin(), pieces.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        QStringList texts;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // A little gap between the pieces, as between words.
            if (i > 0) {
                const int gap = pieces[i]->x() - pieces[i - 1]->geometry().right() - 1;
                QVERIFY2(gap >= 1 && gap <= 6, qPrintable(QString::number(gap)));
            }
            texts << (qobject_cast<QLabel *>(pieces[i]) ? qobject_cast<QLabel *>(pieces[i])->text()
                                                        : qobject_cast<QAbstractButton *>(pieces[i])->text());
        }
        // Centred: as much room on the left as on the right.
        QVERIFY(!pieces.isEmpty());
        QVERIFY(qAbs(pieces.first()->x() - (360 - 1 - pieces.last()->geometry().right())) <= 3);
        QCOMPARE(texts, (QStringList{"Go", "pick some from Next", "or", "add tasks", "now"}));
        const auto labels = tip->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
            return label->text() == "No tasks for today." && label->geometry() == QRect(0, 80 - 45 - 16, 360, 16);
        }));

        auto *button = tip->findChild<QAbstractButton *>(link);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(popup.actions.calls, QStringList{call});
        QVERIFY(!popup.owner.isVisible());
    }

    // Where the popup goes when the list changes its height by `change`: the edge nearer the
    // screen's middle moves, the window stays inside the screen's free area.
    void ownerFrame_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("change");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("result");

        const QRect belowTopPanel(0, 28, 1920, 1052);
        const QRect aboveBottomPanel(0, 0, 1920, 1040);
        QTest::newRow("top panel, shrink") << QRect(1500, 30, 360, 300) << -60 << belowTopPanel
                                           << QRect(1500, 30, 360, 240);
        QTest::newRow("top panel, grow") << QRect(1500, 30, 360, 300) << 100 << belowTopPanel
                                         << QRect(1500, 30, 360, 400);
        QTest::newRow("bottom panel, shrink") << QRect(1500, 738, 360, 300) << -60 << aboveBottomPanel
                                              << QRect(1500, 798, 360, 240);
        QTest::newRow("bottom panel, grow") << QRect(1500, 738, 360, 300) << 100 << aboveBottomPanel
                                            << QRect(1500, 638, 360, 400);
        QTest::newRow("grown past the screen's bottom") << QRect(1500, 400, 360, 300) << 500 << belowTopPanel
                                                        << QRect(1500, 280, 360, 800);
        QTest::newRow("taller than the screen") << QRect(1500, 700, 360, 300) << 900 << aboveBottomPanel
                                                << QRect(1500, 0, 360, 1200);
        QTest::newRow("past the right edge") << QRect(1700, 30, 360, 300) << -60 << belowTopPanel
                                             << QRect(1560, 30, 360, 240);
        QTest::newRow("no screen") << QRect(10, 900, 360, 300) << -60 << QRect() << QRect(10, 900, 360, 240);
    }
    void ownerFrame()
    {
        QFETCH(QRect, frame);
        QFETCH(int, change);
        QFETCH(QRect, available);
        QFETCH(QRect, result);
        QCOMPARE(StatusTaskListViewController::resizedOwnerFrame(frame, change, available), result);
    }

    // With the program's answers, a completion reaches the main window's slot of the change
    // broadcast as a change made outside any window; the links without a running program only
    // close the popup.
    void programActions()
    {
        const TaskPtr task = storedTodayTask("M1");
        QVERIFY(task);
        WindowRecorder window;
        QVChangeBroadcast::shared().setWindowController(QVChangeBroadcast::MainWindow, &window);
        Popup popup;
        popup.list.setActions(nullptr);
        popup.show(40);
        popup.click(popup.checkBox(1));
        QCOMPARE(window.updated, QStringList{task->uuid()});
        QVERIFY(popup.list.nextLink() && popup.list.nextLink()->isVisible());
        QTest::mouseClick(popup.list.nextLink(), Qt::LeftButton);
        QVERIFY(!popup.owner.isVisible());
        QVChangeBroadcast::shared().setWindowController(QVChangeBroadcast::MainWindow, nullptr);
    }

    // The popup may go before its list (the view goes with it) or after it.
    void popupGoesFirst()
    {
        QVERIFY(storedTodayTask("M1"));
        auto owner = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        auto list = std::make_unique<StatusTaskListViewController>();
        list->view()->setParent(owner.get());
        list->setOwnerWindow(owner.get());
        owner->show();
        owner.reset();
        QVERIFY(!list->view() && !list->tableView() && !list->ownerWindow());
        list.reset();
    }

    // The program's factory makes the list, which the tray finds through its interface.
    void madeByProgramFactory()
    {
        QVERIFY(storedTodayTask("M1"));
        QVDesktopContentFactory factory;
        const KWViewControllerPtr made = factory.makeStatusTaskList();
        QVERIFY(dynamic_cast<QVStatusTaskList *>(made.get()));
        auto *list = dynamic_cast<StatusTaskListViewController *>(made.get());
        QVERIFY(list);
        QCOMPARE(mappedRows(*list), (QStringList{"[Morning]", "M1"}));
    }
};

QUORVA_TEST_MAIN(TestStatusTaskListViewController)

#include "tst_StatusTaskListViewController_widgets.moc"
