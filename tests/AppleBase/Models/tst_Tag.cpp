/*
 * Checks how a Tag is read from its wire dictionary, written back and described, and that it
 * belongs to no box. Each table row holds JSON text for the input and the expected output, plus
 * the rank and title expected in between. Both sides of a JSON comparison go through the same
 * dump, so spacing and key order in the rows do not matter.
 */
#include "QuorvaTest.h"

#include "Box.h"
#include "Tag.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The default json type keeps object keys sorted, so equal objects dump to equal text, and a
// mismatch prints both strings.
QString canonical(const json &value)
{
    return QString::fromStdString(value.dump());
}

} // namespace

class TestTag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dictionaryRoundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint64>("rank");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("output");

        // The rank is 2^40, which would become 0 if cut down to 32 bits.
        QTest::newRow("rank above 32 bits") << R"({"uuid":"T1","usn":3,"rank":1099511627776,"name":"@home"})"
                                            << (qint64(1) << 40) << "@home"
                                            << R"({"usn":3,"uuid":"T1","rank":1099511627776,"name":"@home"})";
        // "<null>" is a marker for a null title, since the table compares text; the test turns it
        // back into a null check.
        QTest::newRow("missing rank and name") << R"({"uuid":"T2"})" << qint64(0) << "<null>"
                                               << R"({"usn":0,"uuid":"T2","rank":0,"name":null})";
        QTest::newRow("rank as text") << R"({"uuid":"T3","rank":"5","name":"x"})" << qint64(0) << "x"
                                      << R"({"usn":0,"uuid":"T3","rank":0,"name":"x"})";
        // Tags carry no position and no "completed"/"trashed".
        QTest::newRow("pos ignored") << R"({"uuid":"T4","rank":-2,"name":"y","pos":9,"completed":1700000000000})"
                                     << qint64(-2) << "y" << R"({"usn":0,"uuid":"T4","rank":-2,"name":"y"})";
    }

    void dictionaryRoundTrip()
    {
        QFETCH(QString, input);
        QFETCH(qint64, rank);
        QFETCH(QString, title);
        QFETCH(QString, output);

        const TagPtr tag = QVObject::fromDictionary<Tag>(json::parse(input.toStdString()));
        QVERIFY(tag);
        QCOMPARE(tag->rank(), rank);
        QCOMPARE(tag->title().isNull(), title == "<null>");
        if (!tag->title().isNull())
            QCOMPARE(tag->title(), title);
        // Holds even for the row whose input has "pos":9.
        QCOMPARE(tag->position(), 0);
        QCOMPARE(canonical(tag->toDictionary()), canonical(json::parse(output.toStdString())));
        // The description is itself JSON and must parse to the same content as the dictionary.
        QCOMPARE(canonical(json::parse(tag->description().toStdString())), canonical(tag->toDictionary()));
    }

    void noMembershipOrEqualityOfItsOwn()
    {
        Tag tag;
        Box box;
        // The same box is switched through three types, and the answer must stay false for each.
        for (QVBoxType type : {QVBoxTypeInbox, QVBoxTypeNext, QVBoxTypeUser}) {
            box.setType(type);
            QVERIFY(!tag.isBelongTo(&box));
        }
        QVERIFY(tag.isTag() && !tag.isContext());
    }
};

QUORVA_TEST_MAIN(TestTag)
#include "tst_Tag.moc"
