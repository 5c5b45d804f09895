/*
 * Checks that an index path built from a row and a section returns both unchanged, counts as a
 * section for row -1 but not for -2, and sorts by section before row.
 */
#include "QuorvaTest.h"

#include "QVIndexPath.h"

class TestQVIndexPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionRows_data()
    {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<bool>("isSection");
        QTest::newRow("header row") << qint64(-1) << true;
        QTest::newRow("first row") << qint64(0) << false;
        // All 64 bits set, read as a signed qint64, is -1, so this row must behave just like the
        // header row.
        QTest::newRow("all bits set read unsigned") << qint64(quint64(~0ULL)) << true;
        QTest::newRow("another negative row") << qint64(-2) << false;
    }

    void sectionRows()
    {
        QFETCH(qint64, row);
        QFETCH(bool, isSection);
        const QVIndexPath path = QVIndexPath::indexPathForRow(row, 3);
        QCOMPARE(path.isSection(), isSection);
        QCOMPARE(path.section(), qint64(3));
        QCOMPARE(path.row(), row);
        // Section first, row second.
        QVERIFY(QVIndexPath::indexPathForRow(9, 0) < QVIndexPath::indexPathForRow(0, 1));
    }
};

QUORVA_TEST_MAIN(TestQVIndexPath)
#include "tst_QVIndexPath.moc"
