/*
 * Checks how a Box is read from the service's dictionary, what it writes back, how it describes
 * itself and when two boxes are equal. What is written is deliberately less than what is read, so
 * each row lists input and output separately. In the tables "<null>" stands for a null QString.
 */
#include "QuorvaTest.h"

#include "Box.h"
#include "Context.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The dump lists keys in sorted order, so the expected texts may name them in any order.
QString canonical(const json &value)
{
    return QString::fromStdString(value.dump());
}

} // namespace

class TestBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Type and hidden flag come from the service only: the box writes nothing but the base keys
    // and "group_by".
    void dictionaryRoundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<QString>("output");

        QTest::newRow("goals, hidden") << R"({"uuid":"B1","usn":4,"type":"goals","hidden":1,"group_by":"none"})"
                                       << int(QVBoxTypeGoals) << true << "none"
                                       << R"({"usn":4,"uuid":"B1","group_by":"none"})";
        QTest::newRow("tomorrow, shown") << R"({"uuid":"B2","type":"tomorrow","hidden":0})"
                                         << int(QVBoxTypeTomorrow) << false << "<null>"
                                         << R"({"usn":0,"uuid":"B2","group_by":null})";
        // A type text that is not known, or a type that is no text as in the next row, gives
        // QVBoxTypeNone; the box itself is still made.
        QTest::newRow("unknown type") << R"({"uuid":"B3","type":"calendar","hidden":true})" << int(QVBoxTypeNone)
                                      << true << "<null>" << R"({"usn":0,"uuid":"B3","group_by":null})";
        QTest::newRow("type not a text") << R"({"uuid":"B4","type":3,"hidden":"1"})" << int(QVBoxTypeNone) << false
                                         << "<null>" << R"({"usn":0,"uuid":"B4","group_by":null})";
        // 0.5 is cut to the integer 0, so the box counts as shown. The "1" in the row above is a
        // text and is not read as a number.
        QTest::newRow("fractional hidden is 0") << R"({"uuid":"B5","type":"inbox","hidden":0.5,"pos":3})"
                                                << int(QVBoxTypeInbox) << false << "<null>"
                                                << R"({"usn":0,"uuid":"B5","group_by":null})";
    }

    void dictionaryRoundTrip()
    {
        QFETCH(QString, input);
        QFETCH(int, type);
        QFETCH(bool, hidden);
        QFETCH(QString, groupBy);
        QFETCH(QString, output);

        const BoxPtr box = QVObject::fromDictionary<Box>(json::parse(input.toStdString()));
        QVERIFY(box);
        QCOMPARE(int(box->type()), type);
        QVERIFY(box->isBoxType(QVBoxType(type)));
        QCOMPARE(box->hidden(), hidden);
        // Null is checked apart from the value, because a null and an empty QString compare as
        // equal.
        QCOMPARE(box->groupBy().isNull(), groupBy == "<null>");
        if (!box->groupBy().isNull())
            QCOMPARE(box->groupBy(), groupBy);
        QCOMPARE(canonical(box->toDictionary()), canonical(json::parse(output.toStdString())));
    }

    void description()
    {
        Box box;
        box.setUuid(QStringLiteral("B"));
        box.setType(QVBoxTypeNext);
        box.setHidden(true);
        // The text for a missing date is taken from QVDate itself, so the test does not depend on
        // its wording.
        QCOMPARE(box.description(), QStringLiteral("{uuid:B, groupby:(null), type:next, deleted:%1, hidden:1}")
                                        .arg(QVDate().description()));
        box.setType(QVBoxTypeDailyPlan);   // a list kind without a wire string
        QVERIFY(box.description().contains(QStringLiteral("type:(null)")));
    }

    // Boxes without a uuid, or with an empty one, are equal only to themselves.
    void equality_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same uuid") << "X" << "X" << true;
        QTest::newRow("other uuid") << "X" << "Y" << false;
        QTest::newRow("both none") << "<null>" << "<null>" << false;
        QTest::newRow("both empty") << "" << "" << false;
    }

    // A box is always equal to itself, even in the rows without a usable uuid. The Context is
    // given the same uuid as the first box, "X" in the first row, so there only the kind of object
    // can make them unequal.
    void equality()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, equal);
        Box a, b;
        a.setUuid(first == "<null>" ? QString() : first);
        b.setUuid(second == "<null>" ? QString() : second);
        QCOMPARE(a.isEqual(&b), equal);
        QVERIFY(a.isEqual(&a));
        Context context;
        context.setUuid(first);
        QVERIFY(!a.isEqual(&context));
    }
};

QUORVA_TEST_MAIN(TestBox)
#include "tst_Box.moc"
