/*
 * Checks how a goal is read from and written to its JSON dictionary, which boxes take it in, when
 * it can be edited, how it compares with other objects and where it sorts. Qt Test runs each
 * `_data` function first and then the test of the same name once per row, so the columns added and
 * the values fetched have to agree in name and type. JSON is compared through `canonical`, and a
 * null text is written as "<null>" in the tables and turned back by `orNull`.
 */
#include "QuorvaTest.h"

#include "Box.h"
#include "Context.h"
#include "Goal.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// nlohmann's default object keeps its keys sorted, so two dumps are the same text when the values
// are equal, whatever order or spacing the source had.
QString canonical(const json &value)
{
    return QString::fromStdString(value.dump());
}

// Parsing first brings a hand-written literal with line breaks into the same form as a dictionary
// dumped directly. Malformed text throws here.
QString canonical(const QString &jsonText)
{
    return canonical(json::parse(jsonText.toStdString()));
}

QString orNull(const QString &text)
{
    return text == QLatin1String("<null>") ? QString() : text;
}

// The membership rows depend only on which states are set, so one instant serves all four setters.
const QVDate kWhen = QVDate::fromTimeIntervalSince1970(1700000000.0);

} // namespace

class TestGoal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dictionaryRoundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("groupby");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("output");

        // The position is -2^32, whose low 32 bits are all zero: a cut to 32 bits would show up as
        // 0.
        QTest::newRow("full") << R"({"uuid":"G1","usn":7,"created":1700000000000,"updated":1700000001000,
                                    "completed":1700000002000,"archived":1700000003000,"name":"Ziel ✓ 'x'",
                                    "notes":"a\nb","group_by":"context","pos":-4294967296})"
                              << "Ziel ✓ 'x'" << "a\nb" << "context" << qint64(-4294967296)
                              << R"({"usn":7,"uuid":"G1","created":1700000000000,"updated":1700000001000,
                                     "archived":1700000003000,"completed":1700000002000,"trashed":0,
                                     "name":"Ziel ✓ 'x'","notes":"a\nb","group_by":"context","pos":-4294967296})";
        // A goal always carries "completed" and "trashed", 0 when not set.
        QTest::newRow("bare") << R"({"uuid":"G2"})" << "<null>" << "<null>" << "<null>" << qint64(0)
                              << R"({"usn":0,"uuid":"G2","completed":0,"trashed":0,"name":null,"notes":null,
                                     "group_by":null,"pos":0})";
        // The largest qint64, 9223372036854775807, is read as one less, and the lowered value is
        // also the one written back.
        QTest::newRow("extremes pulled in") << R"({"uuid":"G3","pos":9223372036854775807})" << "<null>" << "<null>"
                                            << "<null>" << qint64(9223372036854775806)
                                            << R"({"usn":0,"uuid":"G3","completed":0,"trashed":0,"name":null,
                                                   "notes":null,"group_by":null,"pos":9223372036854775806})";
    }

    void dictionaryRoundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QString, groupby);
        QFETCH(qint64, position);
        QFETCH(QString, output);

        const GoalPtr goal = QVObject::fromDictionary<Goal>(json::parse(input.toStdString()));
        QVERIFY(goal);
        QCOMPARE(goal->title(), orNull(title));
        // QString's == treats null and empty as equal, so the line before can't tell them apart
        // and nullness needs its own check.
        QCOMPARE(goal->title().isNull(), title == "<null>");
        QCOMPARE(goal->notes(), orNull(notes));
        QCOMPARE(goal->groupby(), orNull(groupby));
        QCOMPARE(goal->position(), position);
        // No row supplies a priority, so the default is what shows.
        QCOMPARE(goal->priority(), 0);
        QCOMPARE(canonical(goal->toDictionary()), canonical(output));
        // description() is JSON text and has to carry the same content as the dictionary.
        QCOMPARE(canonical(goal->description()), canonical(output));
    }

    // The first rule that applies decides: Goals (15) the open goals, Trash (10) the trashed and
    // not deleted ones, Completed (9) the completed ones in no other end state.
    void membershipAndEditing_data()
    {
        QTest::addColumn<QString>("states");   // letters: c completed, t trashed, a archived, d deleted
        QTest::addColumn<bool>("inGoals");
        QTest::addColumn<bool>("inTrash");
        QTest::addColumn<bool>("inCompleted");
        QTest::addColumn<bool>("editable");
        QTest::newRow("open") << "" << true << false << false << true;
        QTest::newRow("completed") << "c" << false << false << true << true;
        // Archiving is an end state of its own: it takes the goal out of Completed and also ends
        // editing, which completion alone does not.
        QTest::newRow("completed and archived") << "ca" << false << false << false << false;
        // Trash comes before Completed in the order of rules, so a goal in both states shows up
        // only in Trash.
        QTest::newRow("trashed and completed") << "tc" << false << true << false << false;
        QTest::newRow("trashed and deleted") << "td" << false << false << false << false;
        QTest::newRow("archived") << "a" << false << false << false << false;
    }

    void membershipAndEditing()
    {
        QFETCH(QString, states);
        QFETCH(bool, inGoals);
        QFETCH(bool, inTrash);
        QFETCH(bool, inCompleted);
        QFETCH(bool, editable);

        Goal goal;
        // Setters run in the fixed order completed, trashed, archived, deleted, whatever the order
        // of letters, so "tc" and "ct" would build the same goal.
        if (states.contains('c'))
            goal.setCompleted(kWhen);
        if (states.contains('t'))
            goal.setTrashed(kWhen);
        if (states.contains('a'))
            goal.setArchived(kWhen);
        if (states.contains('d'))
            goal.setDeleted(kWhen);

        // Each question gets a fresh box that differs only in its type; it lives just for the one
        // call.
        const auto belongsTo = [&goal](QVBoxType type) {
            Box box;
            box.setType(type);
            return goal.isBelongTo(&box);
        };
        QCOMPARE(belongsTo(QVBoxTypeGoals), inGoals);
        QCOMPARE(belongsTo(QVBoxTypeTrash), inTrash);
        QCOMPARE(belongsTo(QVBoxTypeCompleted), inCompleted);
        QVERIFY(!belongsTo(QVBoxTypeContexts));
        // An object that isn't a box can't hold a goal, even though isBelongTo accepts a pointer
        // to it.
        Context notABox;
        QVERIFY(!goal.isBelongTo(&notABox));
        QCOMPARE(goal.isEditable(), editable);
    }

    void equalityAndSortKeys()
    {
        Goal a, b;
        a.setUuid(QStringLiteral("G"));
        b.setUuid(QStringLiteral("G"));
        // Two separate objects with one uuid count as the same goal.
        QVERIFY(a.isEqual(&b) && a.isMatchObj(&b));
        Context context;
        context.setUuid(QStringLiteral("G"));
        // A shared uuid isn't enough across classes.
        QVERIFY(!a.isEqual(&context));
        // Without a uuid a goal equals only itself; two blank goals must not pass for one another.
        Goal x, y;
        QVERIFY(x.isEqual(&x) && !x.isEqual(&y));

        // Goals have no dates: they sort after every dated item.
        QCOMPARE(a.comparableStartAt(), QVDate::distantFuture());
        QCOMPARE(a.comparableEndAt(), QVDate::distantFuture());
        QVERIFY(QVDate::isAfter(QVDate::distantFuture(), QVDate::dateInitWithYear(3000, 1, 1)));
    }
};

QUORVA_TEST_MAIN(TestGoal)
#include "tst_Goal.moc"
