// The figures of the day's statistics picture: ring segments and their labels, the hour scale
// and its grid labels, the bar values, heights and labels.

#include "QuorvaTest.h"

#include "DailyReview.h"
#include "QVDailyStatistics.h"
#include "TaskReviewInfo.h"

#include <QTest>

#include <cmath>

using namespace QVDailyStatistics;

// QList<RingPiece> travels through QVariant between addColumn and QFETCH, so Qt's meta-type system
// has to know the element type.
Q_DECLARE_METATYPE(QVDailyStatistics::RingPiece)

namespace {

// One task snapshot of a test row. The rows fill it by position as {completed, trashed, estimated,
// spent}, so swapping two fields of the same type would still compile and silently change what the
// rows mean.
struct Snap
{
    bool completed;
    bool trashed;
    // Both times are whole minutes, while the figures checked against them are hours: 90 here is
    // expected as 1.5.
    qint64 estimated;
    qint64 spent;
};

// Builds a record in memory, with one snapshot for each entry and in the same order. The order
// matters to the row where two tasks tie for the largest spent time.
std::shared_ptr<DailyReview> reviewOf(const QList<Snap> &snaps)
{
    auto review = std::make_shared<DailyReview>();
    QList<TaskReviewInfoPtr> list;
    for (const Snap &snap : snaps) {
        auto info = std::make_shared<TaskReviewInfo>();
        // The flags become dates: a snapshot counts as completed or trashed by having the date
        // set, and without the flag the setter is not called at all. No test here compares the
        // moments themselves.
        if (snap.completed)
            info->setCompleted(QVDate::fromTimeIntervalSince1970(1700000000));
        if (snap.trashed)
            info->setTrashed(QVDate::fromTimeIntervalSince1970(1700000100));
        info->setEstimatedTime(snap.estimated);
        info->setSpentTime(snap.spent);
        list.append(info);
    }
    review->setTasksReviewInfo(list);
    return review;
}

} // namespace

// The macro specialises a Qt template and must stand at global scope, so it comes after the
// unnamed namespace has closed.
Q_DECLARE_METATYPE(Snap)

class tst_QVDailyStatistics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ring_data();
    void ring();
    void labelsNeverSumPast100_data();
    void labelsNeverSumPast100();
    void labelPlaces_data();
    void labelPlaces();
    void hourScale_data();
    void hourScale();
    void scaleFromRecord();
    void timeFigures_data();
    void timeFigures();
    void bars_data();
    void bars();
};

// Counts are given as completed, uncompleted, deferred. Angles are degrees from -90 to 270, and a
// segment's sweep is its share of 360: one of three tasks sweeps 120, from -90 to 30.
void tst_QVDailyStatistics::ring_data()
{
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QList<RingPiece>>("pieces");
    using S = Share;
    // A third is 33.33 percent and is written 33.4. Two thirds would round to 66.7 and bring the
    // sum to 100.1, so the second label is held to the remaining 66.6.
    QTest::newRow("1 2 0: the second is capped") << QList<qint64>{1, 2, 0}
        << QList<RingPiece>{{S::Completed, false, -90, 30, "33.4"}, {S::Uncompleted, false, 30, 270, "66.6"}};
    // Two labels of 33.4 use up 66.8, which leaves 33.2 for the last one although all three
    // segments are equally large.
    QTest::newRow("1 1 1: the last is capped") << QList<qint64>{1, 1, 1}
        << QList<RingPiece>{{S::Completed, false, -90, 30, "33.4"}, {S::Uncompleted, false, 30, 150, "33.4"},
                            {S::Deferred, false, 150, 270, "33.2"}};
    // A count of zero yields no piece at all, so the list is shorter than the counts and begins
    // with the uncompleted share at -90.
    QTest::newRow("0 1 1: halves without decimals") << QList<qint64>{0, 1, 1}
        << QList<RingPiece>{{S::Uncompleted, false, -90, 90, "50"}, {S::Deferred, false, 90, 270, "50"}};
    QTest::newRow("3 0 1") << QList<qint64>{3, 0, 1}
        << QList<RingPiece>{{S::Completed, false, -90, 180, "75"}, {S::Deferred, false, 180, 270, "25"}};
    // With a total of zero there is no share to divide by; the expected result is the same single
    // full ring as for a day with everything completed.
    QTest::newRow("empty day: full completed ring") << QList<qint64>{0, 0, 0}
        << QList<RingPiece>{{S::Completed, true, -90, 270, "100"}};
    QTest::newRow("all completed") << QList<qint64>{4, 0, 0}
        << QList<RingPiece>{{S::Completed, true, -90, 270, "100"}};
    QTest::newRow("all uncompleted") << QList<qint64>{0, 2, 0}
        << QList<RingPiece>{{S::Uncompleted, true, -90, 270, "100"}};
    QTest::newRow("all deferred") << QList<qint64>{0, 0, 5}
        << QList<RingPiece>{{S::Deferred, true, -90, 270, "100"}};
}

void tst_QVDailyStatistics::ring()
{
    QFETCH(QList<qint64>, counts);
    QFETCH(QList<RingPiece>, pieces);
    const QList<RingPiece> actual = ringPieces(counts[0], counts[1], counts[2]);
    // A failed QCOMPARE leaves the function, so comparing the sizes first keeps the loop from
    // indexing past the shorter list.
    QCOMPARE(actual.size(), pieces.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].share, pieces[i].share);
        QCOMPARE(actual[i].fullRing, pieces[i].fullRing);
        QCOMPARE(actual[i].startAngle, pieces[i].startAngle);
        QCOMPARE(actual[i].endAngle, pieces[i].endAngle);
        QCOMPARE(actual[i].label, pieces[i].label);
    }
}

// Counts whose rounded percentages tend to overshoot. For 2 2 3 the shares are 28.57, 28.57 and
// 42.86, and 28.6 + 28.6 + 42.9 would make 100.1. The rows in thousandths add very thin shares of
// 0.1 percent.
void tst_QVDailyStatistics::labelsNeverSumPast100_data()
{
    QTest::addColumn<QList<qint64>>("counts");
    QTest::newRow("2 2 3") << QList<qint64>{2, 2, 3};
    QTest::newRow("1 5 1") << QList<qint64>{1, 5, 1};
    QTest::newRow("7 11 13") << QList<qint64>{7, 11, 13};
    QTest::newRow("1 998 1") << QList<qint64>{1, 998, 1};
    QTest::newRow("999 1 0") << QList<qint64>{999, 1, 0};
}

void tst_QVDailyStatistics::labelsNeverSumPast100()
{
    QFETCH(QList<qint64>, counts);
    const QList<RingPiece> pieces = ringPieces(counts[0], counts[1], counts[2]);
    float sum = 0;
    float end = -90;
    for (const RingPiece &piece : pieces) {
        QCOMPARE(piece.startAngle, end);   // each segment starts where the previous one ended
        end = piece.endAngle;
        sum += piece.label.toFloat();
        // toFloat() reads only a decimal point and returns 0 for text with a comma. Such a label
        // would lower the sum and let the limit below pass, so commas are ruled out separately.
        QVERIFY2(!piece.label.contains(','), qPrintable(piece.label));
    }
    // The angles are floats built up from divisions, so closing the circle at 270 is checked with
    // a small tolerance.
    QVERIFY(qAbs(end - 270) < 0.01f);
    QVERIFY2(sum <= 100.0f, qPrintable(QString::number(sum)));
}

// The texts as the view writes them (bold 16: about 9 wide a character, 19 high), on a ring of
// radii 150 and 70: a text stays on its segment only where it fits between the segment's white
// edges; one outside stands clear of the ring and of the other texts outside.
void tst_QVDailyStatistics::labelPlaces_data()
{
    // The second column has one entry for each piece, not for each count: 1 80 0 gives two pieces
    // and so two flags.
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QList<bool>>("inside");
    // One of 81 tasks sweeps 4.4 degrees, about 12 along the outer edge of radius 150, which is
    // less than the text's height of 19.
    QTest::newRow("1 80 0: the thin share outside") << QList<qint64>{1, 80, 0} << QList<bool>{false, true};
    QTest::newRow("1 1 1: all on the ring") << QList<qint64>{1, 1, 1} << QList<bool>{true, true, true};
    QTest::newRow("empty day: the full ring") << QList<qint64>{0, 0, 0} << QList<bool>{true};
    // Both thin shares sweep 3.6 degrees and meet at the top, so their outside texts want nearly
    // the same spot and have to be moved apart.
    QTest::newRow("1 98 1: two thin shares either side of the top") << QList<qint64>{1, 98, 1}
                                                                   << QList<bool>{false, true, false};
    // The thin share ends at 270 and so lies just left of the top. It sweeps 17.1 degrees, about
    // 33 at the middle radius of 110, for a text 27 wide plus the white edges.
    QTest::newRow("20 1 0: thin share left of the top") << QList<qint64>{20, 1, 0} << QList<bool>{true, false};
}

void tst_QVDailyStatistics::labelPlaces()
{
    QFETCH(QList<qint64>, counts);
    QFETCH(QList<bool>, inside);
    const QPointF centre(300, 320);
    const QList<RingPiece> pieces = ringPieces(counts[0], counts[1], counts[2]);
    QList<QSizeF> sizes;
    for (const RingPiece &piece : pieces) {
        sizes.append(QSizeF(9.0 * piece.label.size(), 19));
    }
    // Pieces, sizes and places run in parallel: entry i of each belongs to the same segment.
    const QList<RingLabelPlace> places = ringLabelPlaces(pieces, centre, 150, 70, sizes);
    QCOMPARE(places.size(), pieces.size());
    for (qsizetype i = 0; i < places.size(); ++i) {
        QCOMPARE(places[i].inside, inside[i]);
        QCOMPARE(places[i].rect.size(), sizes[i]);
        // Every corner of an outside text lies beyond the ring; an inside one within its band.
        const QRectF r = places[i].rect;
        for (const QPointF &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            // The distance is taken from the ring's centre, so it compares directly with the radii
            // 70 and 150 passed above.
            const double distance = std::hypot(corner.x() - centre.x(), corner.y() - centre.y());
            if (inside[i])
                QVERIFY2(distance > 70 && distance < 150, qPrintable(QString::number(distance)));
            else
                QVERIFY2(distance > 150, qPrintable(QString::number(distance)));
        }
        // Starting j below i visits each pair once. Pairs with a text on the ring are skipped,
        // since only outside texts can be pushed towards each other.
        for (qsizetype j = 0; j < i; ++j)
            if (!places[i].inside && !places[j].inside)
                QVERIFY(!places[i].rect.intersects(places[j].rect));
    }
}

// The scale grows in steps of 12 hours and is never below 12. The upper end belongs to the step:
// 720 minutes still fit 12 hours, 721 need 24.
void tst_QVDailyStatistics::hourScale_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<float>("scale");
    QTest::newRow("nothing") << qint64(0) << 12.0f;
    QTest::newRow("one minute") << qint64(1) << 12.0f;
    QTest::newRow("12 hours") << qint64(720) << 12.0f;
    QTest::newRow("12 hours 1 minute") << qint64(721) << 24.0f;
    QTest::newRow("24 hours") << qint64(1440) << 24.0f;
    QTest::newRow("25 hours") << qint64(1500) << 36.0f;
}

void tst_QVDailyStatistics::hourScale()
{
    QFETCH(qint64, minutes);
    QFETCH(float, scale);
    QCOMPARE(hourScaleForMinutes(minutes), scale);
}

void tst_QVDailyStatistics::scaleFromRecord()
{
    // Estimates 750 minutes against 500 spent, trashed and open snapshots counted too.
    const auto review = reviewOf({{true, false, 400, 200}, {false, true, 200, 100}, {false, false, 150, 200}});
    // 750 minutes exceed 720, hence 24. Without the trashed snapshot the estimates would be 550,
    // without the open one 600, and either would give 12, so the result shows that both count. The
    // name is qualified because the test method hourScale hides the function.
    QCOMPARE(QVDailyStatistics::hourScale(review.get()), 24.0f);
    QStringList labels;
    // Seven labels enclose six equal intervals, so a scale of 24 advances by 4 hours.
    for (int i = 0; i <= 6; ++i)
        labels << scaleLabel(24, i);
    QCOMPARE(labels, (QStringList{"0", "4", "8", "12", "16", "20", "24"}));
    // A day without a record gets the smallest scale.
    QCOMPARE(QVDailyStatistics::hourScale(nullptr), 12.0f);
}

void tst_QVDailyStatistics::timeFigures_data()
{
    QTest::addColumn<QList<Snap>>("snaps");
    QTest::addColumn<QList<float>>("figures");   // total, max, average: estimated then spent
    QTest::newRow("no record") << QList<Snap>{} << QList<float>{0, 0, 0, 0, 0, 0};
    QTest::newRow("one counted task") << QList<Snap>{{true, false, 90, 45}}
                                      << QList<float>{1.5f, 0.75f, 1.5f, 0.75f, 1.5f, 0.75f};
    // Only the last snapshot counts. The completed one with no times must stay out of the divisor
    // too, or the averages would be 0.5 and 1 instead of 1 and 2.
    QTest::newRow("open, trashed and empty snapshots left out")
        << QList<Snap>{{false, false, 600, 600}, {true, true, 600, 600}, {true, false, 0, 0}, {true, false, 60, 120}}
        << QList<float>{1, 2, 1, 2, 1, 2};
    // The maximum is one task's pair, chosen by spent time: the first with 60 spent gives 0.5 and
    // 1, although other tasks have larger estimates. The third task spent nothing but still counts
    // in the averages, 4 / 3 and 2 / 3.
    QTest::newRow("first of equal spent times is the maximum")
        << QList<Snap>{{true, false, 30, 60}, {true, false, 90, 60}, {true, false, 120, 0}}
        << QList<float>{4, 2, 0.5f, 1, 4.0f / 3, 2.0f / 3};
    // With no spent time no task is chosen, so the maximum estimate is 0 as well, while total and
    // average still use the estimates.
    QTest::newRow("nobody spent anything: no maximum")
        << QList<Snap>{{true, false, 60, 0}, {true, false, 120, 0}} << QList<float>{3, 0, 0, 0, 1.5f, 0};
}

void tst_QVDailyStatistics::timeFigures()
{
    QFETCH(QList<Snap>, snaps);
    QFETCH(QList<float>, figures);
    // An empty row stands for a day without a record and passes a null pointer, not an empty
    // record.
    const auto review = snaps.isEmpty() ? nullptr : reviewOf(snaps);
    const TimeFigures actual = QVDailyStatistics::timeFigures(review.get());
    QCOMPARE(actual.totalEstimated, figures[0]);
    QCOMPARE(actual.totalSpent, figures[1]);
    QCOMPARE(actual.maxEstimated, figures[2]);
    QCOMPARE(actual.maxSpent, figures[3]);
    QCOMPARE(actual.averageEstimated, figures[4]);
    QCOMPARE(actual.averageSpent, figures[5]);
}

// A full scale is 360 high, so 1.5 of 12 hours gives 1.5 / 12 * 360 = 45.
void tst_QVDailyStatistics::bars_data()
{
    QTest::addColumn<float>("hours");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("height");
    QTest::addColumn<QString>("label");
    QTest::newRow("nothing is one point high") << 0.0f << 12.0f << 1.0f << "0";
    QTest::newRow("one and a half") << 1.5f << 12.0f << 45.0f << "1.5";
    QTest::newRow("three quarters rounds up") << 0.75f << 12.0f << 22.5f << "0.8";
    // The label drops a fraction of about a tenth, while 2.125 in the next row keeps its decimal
    // as 2.1. The height still uses the unrounded value.
    QTest::newRow("a tenth shows no decimal") << 2.1f << 24.0f << 31.5f << "2";
    QTest::newRow("just past a tenth") << 2.125f << 24.0f << 31.875f << "2.1";
    QTest::newRow("whole scale") << 12.0f << 12.0f << 360.0f << "12";
    // A minute would be 0.5 high and is raised to the minimum of 1, the same as for no time at
    // all.
    QTest::newRow("a minute") << 1.0f / 60 << 12.0f << 1.0f << "0";
}

void tst_QVDailyStatistics::bars()
{
    QFETCH(float, hours);
    QFETCH(float, scale);
    QFETCH(float, height);
    QFETCH(QString, label);
    QCOMPARE(barHeight(hours, scale), height);
    QCOMPARE(barLabel(hours), label);
}

QUORVA_TEST_MAIN(tst_QVDailyStatistics)
#include "tst_QVDailyStatistics.moc"
