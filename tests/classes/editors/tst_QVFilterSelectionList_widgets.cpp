// The filter sheet's check list: ticks kept in the order they are made, choices ticked before it
// opened, equal values ticked together, what its delegate hears, and its rows in the size the
// host gives it.

#include "KWViewController.h"
#include "QVFilterSelectionList.h"

#include "ShellTestFixture.h"

#include "QuorvaTest.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// Keeps each report as one string of comma-joined values, so a test can compare the whole history,
// its order and the number of calls in one QStringList.
class Recorder : public QVFilterSelectionListDelegate
{
public:
    void filterSelectionDidChange(QVFilterSelectionList *, const QVFilterChoices &selected) override
    {
        QStringList values;
        for (const QVFilterChoice &choice : selected)
            values.append(choice.value);
        // An emptied selection still adds an entry, the empty string, so unticking the last value
        // counts as a report too.
        reports.append(values.join(QLatin1Char(',')));
    }
    QStringList reports;
};

// Titles are the upper-case values: "a" gives the title "A" and the value "a", so a test can tell
// which of the two ended up in a box or a report.
QVFilterChoices choices(const QStringList &values)
{
    QVFilterChoices result;
    for (const QString &value : values)
        result.append({value.toUpper(), value});
    return result;
}

// Searches the view again on each call, since a reload replaces the rows and boxes fetched earlier
// may be gone. The tests read the order found as row order.
QList<QCheckBox *> boxes(QVFilterSelectionList &list)
{
    return list.viewController()->view()->findChildren<QCheckBox *>();
}

// Reads the boxes themselves, not the list's selectedItems(), so it checks what the user sees.
QList<bool> ticks(QVFilterSelectionList &list)
{
    QList<bool> result;
    for (QCheckBox *box : boxes(list))
        result.append(box->isChecked());
    return result;
}

} // namespace

class TestFilterSelectionList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noChoicesNoRows()
    {
        auto list = QVFilterSelectionList::make();
        list->reload();
        QVERIFY(boxes(*list).isEmpty());
        // Row 0 does not exist here: toggling it must leave the selection empty.
        list->toggleRow(0);
        QVERIFY(list->selectedItems().isEmpty());
    }

    void boxesTitledWithTheChoices()
    {
        auto list = QVFilterSelectionList::make();
        list->setItems(choices({"a", "b", "c"}));
        list->reload();
        QStringList titles;
        for (QCheckBox *box : boxes(*list))
            titles.append(box->text());
        QCOMPARE(titles, QStringList({"A", "B", "C"}));
        // A second reload replaces the rows.
        list->setItems(choices({"d"}));
        // Had the first three rows stayed, four boxes would be found instead of one.
        list->reload();
        QCOMPARE(boxes(*list).size(), 1);
    }

    // Clicks (row numbers) on a list of a, b, c, d with some ticked before it opened: the
    // delegate hears the selection after each click, in the order of ticking.
    void tickingOrder_data()
    {
        QTest::addColumn<QStringList>("preTicked");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QList<bool>>("finalTicks");
        // Clicks on rows 2, 0 and 3 report "c", then "c,a", then "c,a,d": a new tick goes to the
        // end whatever its row.
        QTest::newRow("order of ticking, not of rows") << QStringList() << QList<int>{2, 0, 3}
                                                       << QStringList{"c", "c,a", "c,a,d"} << QList<bool>{true, false, true, true};
        QTest::newRow("untick the first of two") << QStringList() << QList<int>{0, 1, 0}
                                                 << QStringList{"a", "a,b", "b"} << QList<bool>{false, true, false, false};
        QTest::newRow("pre-ticked shows and unticks") << QStringList{"d", "b"} << QList<int>{3}
                                                      << QStringList{"b"} << QList<bool>{false, true, false, false};
        QTest::newRow("tick after the pre-ticked") << QStringList{"d"} << QList<int>{0}
                                                   << QStringList{"d,a"} << QList<bool>{true, false, false, true};
        // "zz" belongs to no row, so no box shows it, yet it stays first in the selection: the
        // first click on row 1 adds b behind it, the second takes only b away.
        QTest::newRow("unknown pre-ticked value kept") << QStringList{"zz"} << QList<int>{1, 1}
                                                       << QStringList{"zz,b", "zz"} << QList<bool>{false, false, false, false};
    }
    void tickingOrder()
    {
        QFETCH(QStringList, preTicked);
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, reports);
        QFETCH(QList<bool>, finalTicks);
        auto list = QVFilterSelectionList::make();
        Recorder recorder;
        // The delegate is in place before the selection is set and the rows are built. As the
        // reports are compared whole, one sent by either step would fail the test: only the clicks
        // may report.
        list->setDelegate(&recorder);
        list->setItems(choices({"a", "b", "c", "d"}));
        list->setSelectedItems(choices(preTicked));
        list->reload();
        // Expected ticks by row, whatever the order of ticking: "d", "b" gives false, true, false,
        // true, and "zz" gives four times false.
        QList<bool> opened;
        for (const QString &value : {"a", "b", "c", "d"})
            opened.append(preTicked.contains(value));
        QCOMPARE(ticks(*list), opened);
        for (int row : clicks)
            list->toggleRow(row);
        QCOMPARE(recorder.reports, reports);
        QCOMPARE(ticks(*list), finalTicks);
    }

    void aMouseClickOnABoxTicksIt()
    {
        auto list = QVFilterSelectionList::make();
        Recorder recorder;
        list->setDelegate(&recorder);
        list->setItems(choices({"a", "b"}));
        list->reload();
        QWidget *view = list->viewController()->view();
        view->resize(209, 2 * 28 + 5);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCheckBox *second = boxes(*list).at(1);
        // The click lands near the left edge, because a check box reacts only over its indicator
        // and text, and the middle of a wide row with a one-letter title may lie outside both.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, second->height() / 2));
        QCOMPARE(recorder.reports, QStringList({"b"}));
        QVERIFY(second->isChecked());
    }

    void equalValuesTickTogether()
    {
        auto list = QVFilterSelectionList::make();
        Recorder recorder;
        list->setDelegate(&recorder);
        // Rows 0 and 2 share a title and a value. Ticking row 0 ticks both but reports "ctx" once,
        // and clicking row 2 then unticks both, leaving an empty selection.
        list->setItems({{"Home", "ctx"}, {"Office", "other"}, {"Home", "ctx"}});
        list->reload();
        list->toggleRow(0);
        QCOMPARE(ticks(*list), QList<bool>({true, false, true}));
        list->toggleRow(2);
        QCOMPARE(ticks(*list), QList<bool>({false, false, false}));
        QCOMPARE(recorder.reports, QStringList({"ctx", ""}));
    }

    // The host gives 28 pixels a row plus 5, at most 250: every row stands inside the view, and
    // past the limit the list scrolls to its last row.
    void rowsFitTheHostsSize_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        // Two rows make 61 pixels and eight make 229, both under the limit; twelve would need 341
        // and get 250, so only that row expects a scroll bar.
        QTest::newRow("two, narrow") << 2 << 209;
        QTest::newRow("eight, contacts") << 8 << 318;
        QTest::newRow("twelve, scrolls") << 12 << 209;
    }
    void rowsFitTheHostsSize()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QStringList values;
        for (int i = 0; i < count; ++i)
            values.append(QStringLiteral("choice%1").arg(i));
        auto list = QVFilterSelectionList::make();
        list->setItems(choices(values));
        list->reload();
        QWidget *view = list->viewController()->view();
        const int height = std::min(count * 28 + 5, 250);
        view->resize(width, height);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        auto *scroll = view->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QCOMPARE(scroll->geometry(), QRect(0, 0, width, height));
        const bool scrolls = count * 28 + 5 > 250;
        QCOMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
        const QList<QCheckBox *> rows = boxes(*list);
        for (QCheckBox *box : rows) {
            QCOMPARE(box->height(), 28);
            // right() is the last column inside the box, hence the strict comparison. The viewport
            // is measured, not the view, because a visible scroll bar takes some of the width.
            QVERIFY(box->geometry().right() < scroll->viewport()->width());
        }
        QCheckBox *last = rows.last();
        scroll->ensureWidgetVisible(last, 0, 0);
        // mapTo() includes the scroll offset, so this is where the last row stands after
        // scrolling. A list that fits has nothing to scroll and must pass as it is.
        const QRect lastInView(last->mapTo(view, QPoint(0, 0)), last->size());
        QVERIFY2(view->rect().contains(lastInView), qPrintable(QStringLiteral("last row at %1").arg(lastInView.y())));
        // One picture is enough, taken of the shortest list with its second row ticked.
        if (count == 2) {
            list->toggleRow(1);
            QVERIFY(ShellTest::grabToPng(view, QStringLiteral("filter-selection-list")));
        }
    }
};

QUORVA_TEST_MAIN(TestFilterSelectionList)
#include "tst_QVFilterSelectionList_widgets.moc"
