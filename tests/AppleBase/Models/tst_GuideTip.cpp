/*
 * Checks that a guide tip survives the trip to its JSON dictionary and back, that content of a
 * wrong JSON type is dropped, and that a tip claims to be none of the other model kinds. The round
 * trip builds a tip through its setters, inspects which keys the dictionary holds, then reads a
 * second tip from that dictionary and compares the two. The distinction between null and empty
 * content runs through both data-driven tests.
 */
#include "QuorvaTest.h"

#include "GuideTip.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

// Test columns travel as QVariant, which needs these types declared; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(nlohmann::json)
Q_DECLARE_METATYPE(QVDate)

namespace {

// A whole number of seconds, so the comparison after the round trip doesn't hinge on how fractions
// are kept.
const QVDate kCreated = QVDate::fromTimeIntervalSince1970(1782907200.0);

} // namespace

class TestGuideTip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wireRoundTrip_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QVDate>("created");
        QTest::newRow("every field") << QStringLiteral("G-1") << QStringLiteral("Bills to pay") << kCreated;
        QTest::newRow("no content") << QStringLiteral("G-2") << QString() << QVDate();
        // Empty content is still content: the key has to be written and must come back as a
        // non-null text.
        QTest::newRow("empty content") << QStringLiteral("G-3") << QStringLiteral("") << kCreated;
        // Quotes need escaping in JSON, and the emoji takes two UTF-16 units in a QString but four
        // bytes in UTF-8.
        QTest::newRow("quotes, ;-- and Unicode") << QStringLiteral("G-'4'")
                                                << QStringLiteral("Don't \"forget\";-- Ünïcödé 😀") << kCreated;
        QTest::newRow("nothing set") << QString() << QString() << QVDate();
    }

    void wireRoundTrip()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, content);
        QFETCH(QVDate, created);
        GuideTip tip;
        tip.setUuid(uuid);
        tip.setContent(content);
        tip.setCreated(created);
        tip.setSerialNo(5);

        const json dict = tip.toDictionary();
        // Content is left out only when null, whereas an empty uuid is left out too; the two keys
        // follow different rules.
        QCOMPARE(dict.contains("content"), !content.isNull());
        QVERIFY(dict.contains("usn"));
        QCOMPARE(dict.contains("uuid"), !uuid.isEmpty());
        QCOMPARE(dict.contains("created"), created.isValid());
        // Keys a goal does carry must not leak into a tip's dictionary.
        QVERIFY(!dict.contains("completed") && !dict.contains("trashed") && !dict.contains("pos"));
        // Compared as parsed values, so key order and spacing in the text don't matter.
        QCOMPARE(json::parse(tip.description().toStdString()), dict);

        const std::shared_ptr<GuideTip> back = QVObject::fromDictionary<GuideTip>(dict);
        QVERIFY(back);
        QCOMPARE(back->uuid(), uuid.isEmpty() ? QString() : uuid);
        QCOMPARE(back->content(), content);
        // The comparison above passes for null against empty, so this line is what separates the
        // "no content" and "empty content" rows.
        QCOMPARE(back->content().isNull(), content.isNull());
        QCOMPARE(back->created(), created);
        QCOMPARE(back->serialNo(), quint64(5));
    }

    // "content" is read only as text; any other value is no content.
    void readingContent_data()
    {
        QTest::addColumn<json>("value");
        QTest::newRow("number") << json(7);
        QTest::newRow("boolean") << json(false);
        QTest::newRow("array") << json::array({"a"});
        QTest::newRow("object") << json{{"text", "a"}};
        // JSON text has no binary type; such a value exists only in a dictionary held in memory.
        QTest::newRow("binary") << json::binary({0x41});
        QTest::newRow("null") << json();
    }

    void readingContent()
    {
        QFETCH(json, value);
        // The tip must still be created: one unusable field doesn't reject the whole dictionary.
        const std::shared_ptr<GuideTip> tip = QVObject::fromDictionary<GuideTip>(json{{"uuid", "G-1"}, {"content", value}});
        QVERIFY(tip);
        QVERIFY(tip->content().isNull());
        // The dropped value stays dropped when the tip is written again.
        QVERIFY(!tip->toDictionary().contains("content"));
    }

    // Code that branches on these tests must not take a tip for any of the listed kinds, so a
    // plain default tip has to answer false throughout.
    void answersNoToEveryKindTest()
    {
        const GuideTip tip;
        QVERIFY(!tip.isTask() && !tip.isProject() && !tip.isContext() && !tip.isBox() && !tip.isFilter());
        QVERIFY(!tip.isContact() && !tip.isGoal() && !tip.isNotice() && !tip.isTag() && !tip.isTaskComment());
        QVERIFY(!tip.isSubTask() && !tip.isAudio() && !tip.isReminder() && !tip.isRepeater());
    }
};

QUORVA_TEST_MAIN(TestGuideTip)
#include "tst_GuideTip.moc"
