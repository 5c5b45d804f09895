// The arithmetic of a sectioned table's flat rows: flat row <-> index path, grouped and not, the
// drop row of a drag, the corners of a row's card and the total height.

#include "QuorvaTest.h"

#include "QVTableSections.h"

namespace {

using Counts = QList<qint64>;

// Gives a path as "section,row" so expected values can be written as short strings in the data
// tables and a failed comparison prints both paths readably. A header has row -1, so the header of
// section 2 reads "2,-1".
QString text(const QVIndexPath &path)
{
    return QStringLiteral("%1,%2").arg(path.section()).arg(path.row());
}

} // namespace

// The data-driven tests build their own QVTableSections from the row's counts and grouped flag, or
// call a static function, so no state passes from one data row to the next and they can run in any
// order.
class TestQVTableSections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowToIndexPath_data()
    {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<bool>("grouped");
        // Values for this column are wrapped in qint64(...) below because QTest requires the
        // streamed type to match the column type; a bare int literal would stop the test.
        QTest::addColumn<qint64>("flat");
        QTest::addColumn<QString>("path");
        // Grouped, each section takes one flat row for its header plus its items: section 0 has
        // rows 0 to 2, the empty section 1 only row 3, section 2 rows 4 to 7.
        const Counts mixed{2, 0, 3};
        QTest::newRow("grouped header") << mixed << true << qint64(0) << "0,-1";
        QTest::newRow("grouped item") << mixed << true << qint64(2) << "0,1";
        QTest::newRow("grouped empty section's header") << mixed << true << qint64(3) << "1,-1";
        QTest::newRow("grouped header after an empty section") << mixed << true << qint64(4) << "2,-1";
        QTest::newRow("grouped last row") << mixed << true << qint64(7) << "2,2";
        // The first row past the end already falls back to row 0 of the last section, not to a
        // path behind the last item.
        QTest::newRow("grouped past the end") << mixed << true << qint64(8) << "2,0";
        QTest::newRow("grouped far past the end") << mixed << true << qint64(100) << "2,0";
        QTest::newRow("ungrouped first") << Counts{5} << false << qint64(0) << "0,0";
        // Ungrouped, the place just behind the last item keeps its own path, 0,5 for five items;
        // anything further falls back to 0,0.
        QTest::newRow("ungrouped one past the end") << Counts{5} << false << qint64(5) << "0,5";
        QTest::newRow("ungrouped past the end") << Counts{5} << false << qint64(9) << "0,0";
        QTest::newRow("no sections") << Counts{} << true << qint64(3) << "0,0";
        QTest::newRow("no sections, ungrouped") << Counts{} << false << qint64(0) << "0,0";
    }

    void rowToIndexPath()
    {
        QFETCH(Counts, counts);
        QFETCH(bool, grouped);
        QFETCH(qint64, flat);
        QFETCH(QString, path);
        QCOMPARE(text(QVTableSections(counts, grouped).rowIndexToIndexPath(flat)), path);
    }

    void indexPathToRow_data()
    {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<qint64>("section");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("flat");
        const Counts mixed{2, 0, 3};
        // Sections 0 and 1 take 2 + 1 and 0 + 1 flat rows, so the header of section 2 is at 4 and
        // its row 2 at 4 + 1 + 2 = 7.
        QTest::newRow("grouped header") << mixed << true << qint64(2) << qint64(-1) << qint64(4);
        QTest::newRow("grouped last row") << mixed << true << qint64(2) << qint64(2) << qint64(7);
        QTest::newRow("grouped empty section") << mixed << true << qint64(1) << qint64(-1) << qint64(3);
        QTest::newRow("ungrouped end of the list") << Counts{5} << false << qint64(0) << qint64(5) << qint64(5);
        // There is no header row to point at here, so row -1 gives 0 and not -1.
        QTest::newRow("ungrouped header path is the first row") << Counts{5} << false << qint64(0) << qint64(-1) << qint64(0);
        // A section behind the last one maps to the row count, 3 + 1 + 4 = 8.
        QTest::newRow("section past the counts") << mixed << true << qint64(3) << qint64(-1) << qint64(8);
    }

    void indexPathToRow()
    {
        QFETCH(Counts, counts);
        QFETCH(bool, grouped);
        QFETCH(qint64, section);
        QFETCH(qint64, row);
        QFETCH(qint64, flat);
        QCOMPARE(QVTableSections(counts, grouped).indexPathToRowIndex(QVIndexPath(section, row)), flat);
    }

    // Every existing row goes to its path and back, also in an ungrouped list of several sections.
    void existingRowsRoundTrip_data()
    {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<qint64>("rows");
        QTest::newRow("grouped") << Counts{2, 0, 3} << true << qint64(8);
        QTest::newRow("ungrouped") << Counts{5} << false << qint64(5);
        // Without headers the sections simply follow each other: 2 + 1 = 3 rows.
        QTest::newRow("ungrouped, several sections") << Counts{2, 1} << false << qint64(3);
        QTest::newRow("empty") << Counts{} << true << qint64(0);
        QTest::newRow("one empty section") << Counts{0} << false << qint64(0);
    }

    void existingRowsRoundTrip()
    {
        QFETCH(Counts, counts);
        QFETCH(bool, grouped);
        QFETCH(qint64, rows);
        const QVTableSections sections(counts, grouped);
        QCOMPARE(sections.rowCount(), rows);
        for (qint64 flat = 0; flat < rows; ++flat) {
            const std::optional<QVIndexPath> path = sections.pathOfRow(flat);
            // pathOfRow reports a missing row with an empty optional, where rowIndexToIndexPath
            // falls back to some path. The check must come before the dereference; QVERIFY leaves
            // the test when it fails.
            QVERIFY(path);
            QCOMPARE(sections.indexPathToRowIndex(*path), flat);
        }
        // With no rows the loop above never runs, and this asks for row 0 of an empty table.
        QVERIFY(!sections.pathOfRow(rows));
        QVERIFY(!sections.pathOfRow(-1));
    }

    // A place below the highest dragged row moves up by one, 5 becoming 4 with row 3 dragged; a
    // place at or above that row stays as proposed.
    void dropRow_data()
    {
        QTest::addColumn<qint64>("proposed");
        QTest::addColumn<qint64>("highestDragged");   // -1: a drag from elsewhere
        QTest::addColumn<qint64>("row");
        QTest::newRow("own rows above") << qint64(5) << qint64(3) << qint64(4);
        QTest::newRow("own row just above") << qint64(4) << qint64(3) << qint64(3);
        QTest::newRow("own row at the place") << qint64(3) << qint64(3) << qint64(3);
        QTest::newRow("own rows below") << qint64(1) << qint64(3) << qint64(1);
        // Row 0 is a real dragged row and must shift the place, so 0 can't stand for "no drag".
        QTest::newRow("own row 0 dragged down") << qint64(2) << qint64(0) << qint64(1);
        QTest::newRow("from elsewhere") << qint64(5) << qint64(-1) << qint64(5);
        QTest::newRow("from elsewhere to the top") << qint64(0) << qint64(-1) << qint64(0);
    }

    void dropRow()
    {
        QFETCH(qint64, proposed);
        QFETCH(qint64, highestDragged);
        QFETCH(qint64, row);
        // The table's -1 becomes an empty optional here, which is how dropRow is told that no row
        // of its own is dragged.
        QCOMPARE(QVTableSections::dropRow(proposed, highestDragged < 0 ? std::nullopt : std::optional(highestDragged)), row);
    }

    void cornerStyle_data()
    {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<qint64>("section");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("style");
        // The style is a bit set: 3 for the first row of a section, 12 for the last, 0 for rows
        // between them and for headers. A single row is both first and last, 3 | 12 = 15.
        QTest::newRow("first of three") << Counts{3} << qint64(0) << qint64(0) << qint64(3);
        QTest::newRow("middle") << Counts{3} << qint64(0) << qint64(1) << qint64(0);
        QTest::newRow("last") << Counts{3} << qint64(0) << qint64(2) << qint64(12);
        QTest::newRow("single") << Counts{2, 1} << qint64(1) << qint64(0) << qint64(15);
        QTest::newRow("header") << Counts{2} << qint64(0) << qint64(-1) << qint64(0);
        QTest::newRow("past the section") << Counts{2} << qint64(0) << qint64(2) << qint64(0);
    }

    void cornerStyle()
    {
        QFETCH(Counts, counts);
        QFETCH(qint64, section);
        QFETCH(qint64, row);
        QFETCH(qint64, style);
        QCOMPARE(QVTableSections(counts, true).cornerStyle(QVIndexPath(section, row)), style);
    }

    void totalHeight_data()
    {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<double>("height");
        // Headers 47, the first row of a section 47 too, others 36; plus 2 per row.
        QTest::newRow("one grouped section of two") << Counts{2} << true << 125.0 + 11;
        // The section of two gives 49 + 49 + 38 = 136, and the empty one adds its header alone, 47
        // + 2 = 49.
        QTest::newRow("folded section keeps its header") << Counts{2, 0} << true << 136.0 + 49;
        QTest::newRow("ungrouped") << Counts{2} << false << 47.0 + 36 + 4;
        QTest::newRow("empty") << Counts{} << true << 0.0;
        QTest::newRow("empty section, ungrouped") << Counts{0} << false << 0.0;
    }

    void totalHeight()
    {
        QFETCH(Counts, counts);
        QFETCH(bool, grouped);
        QFETCH(double, height);
        // Row -1 is the header and row 0 the first item, so <= 0 gives both 47.
        const auto heights = [](const QVIndexPath &path) { return path.row() <= 0 ? 47.0 : 36.0; };
        QCOMPARE(QVTableSections(counts, grouped).totalHeight(heights), height);
    }

    // The design's own example: one grouped section of two tasks, rows 47 and 36, header 36.
    void totalHeightExample()
    {
        // Unlike the heights in totalHeight(), the header's row -1 falls to 36 here: 36 + 47 + 36
        // = 119, plus 2 for each of the three rows makes 125.
        const auto heights = [](const QVIndexPath &path) { return path.row() == 0 ? 47.0 : 36.0; };
        QCOMPARE(QVTableSections({2}, true).totalHeight(heights), 125.0);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included below, after
// the class definition it refers to.
QUORVA_TEST_MAIN(TestQVTableSections)
#include "tst_QVTableSections.moc"
