/*
 * Checks how a local attachment is read from a JSON dictionary and written back. Each row gives an
 * input, the type number it must be read as and the dictionary it must be written as; the written
 * form then goes through JSON text and a second read, which must change nothing more. The
 * remaining tests cover type numbers without a text, input that is no dictionary, and the
 * description text.
 */
#include "QuorvaTest.h"

#include "QVEntityListConversion.h"
#include "TaskLocalAttachment.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Decodes as UTF-8, which the non-ASCII titles below need; the marker <null> stands for a null
// string, as opposed to an empty one.
QString t(const char *text)
{
    return qstrcmp(text, "<null>") == 0 ? QString() : QString::fromUtf8(text);
}

} // namespace

class TestTaskLocalAttachment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The "type" text read and written back, with the other fields through the dictionary and
    // its JSON text.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint32>("type");
        QTest::addColumn<QString>("written");
        QTest::newRow("file")
            << t("{\"platform\":\"mac\",\"type\":\"file\",\"title\":\"Plan\",\"url\":\"file:///home/a/plan.odt\"}") << qint32(0)
            << t("{\"platform\":\"mac\",\"type\":\"file\",\"title\":\"Plan\",\"url\":\"file:///home/a/plan.odt\"}");
        QTest::newRow("email")
            << t("{\"platform\":\"mac\",\"type\":\"email\",\"title\":\"Re: offer\",\"url\":\"message:%3C1@x%3E\"}") << qint32(1)
            << t("{\"platform\":\"mac\",\"type\":\"email\",\"title\":\"Re: offer\",\"url\":\"message:%3C1@x%3E\"}");
        QTest::newRow("devonthink")
            << t("{\"platform\":\"mac\",\"type\":\"devonthink\",\"title\":\"Note\",\"url\":\"x-devonthink-item://1A\"}") << qint32(2)
            << t("{\"platform\":\"mac\",\"type\":\"devonthink\",\"title\":\"Note\",\"url\":\"x-devonthink-item://1A\"}");
        // Reading is lossy here: an unknown text becomes type 0, so "folder" goes in and "file"
        // comes out. The same fallback covers a type that is a number or is absent.
        QTest::newRow("unknown type text")
            << t("{\"platform\":\"linux\",\"type\":\"folder\",\"title\":\"T\",\"url\":\"u\"}") << qint32(0)
            << t("{\"platform\":\"linux\",\"type\":\"file\",\"title\":\"T\",\"url\":\"u\"}");
        QTest::newRow("type not text")
            << t("{\"platform\":\"p\",\"type\":1,\"title\":\"T\",\"url\":\"u\"}") << qint32(0)
            << t("{\"platform\":\"p\",\"type\":\"file\",\"title\":\"T\",\"url\":\"u\"}");
        QTest::newRow("missing texts written empty")
            << t("{\"type\":\"email\"}") << qint32(1)
            << t("{\"platform\":\"\",\"type\":\"email\",\"title\":\"\",\"url\":\"\"}");
        QTest::newRow("texts of other types")
            << t("{\"platform\":3,\"title\":null,\"url\":[\"u\"]}") << qint32(0)
            << t("{\"platform\":\"\",\"type\":\"file\",\"title\":\"\",\"url\":\"\"}");
        QTest::newRow("unicode title")
            << t("{\"platform\":\"mac\",\"type\":\"file\",\"title\":\"Über 计划 🚀\",\"url\":\"file:///tmp/%C3%BC\"}") << qint32(0)
            << t("{\"platform\":\"mac\",\"type\":\"file\",\"title\":\"Über 计划 🚀\",\"url\":\"file:///tmp/%C3%BC\"}");
    }

    void roundTrip()
    {
        QFETCH(QString, input);
        QFETCH(qint32, type);
        QFETCH(QString, written);
        const TaskLocalAttachmentPtr attachment = TaskLocalAttachment::fromDictionary(json::parse(input.toStdString()));
        QVERIFY(attachment);
        QCOMPARE(attachment->type(), type);
        const json expected = json::parse(written.toStdString());
        // JSON objects compare by keys and values, so the order in which the keys are written does
        // not matter.
        QCOMPARE(attachment->toDictionary(), expected);
        // Through the JSON text and back gives the same dictionary again.
        const json fromText = json::parse(jsonText(attachment->toDictionary()).toStdString());
        const TaskLocalAttachmentPtr again = TaskLocalAttachment::fromDictionary(fromText);
        QVERIFY(again);
        QCOMPARE(again->toDictionary(), expected);
        QCOMPARE(again->type(), type);
    }

    // The type setter takes numbers outside 0 to 2, and writing must still give a known text: 7
    // and -1 both come out as "file".
    void typeNumbersWithoutText()
    {
        TaskLocalAttachment attachment;
        attachment.setType(7);
        QCOMPARE(attachment.toDictionary().at("type"), json("file"));
        attachment.setType(-1);
        QCOMPARE(attachment.toDictionary().at("type"), json("file"));
    }

    // A JSON null, a string and an array give a null pointer, whereas an empty object is a valid
    // attachment of type 0. Its missing title is read as null, although it would be written as an
    // empty text.
    void nonDictionaryGivesNoAttachment()
    {
        QVERIFY(!TaskLocalAttachment::fromDictionary(json()));
        QVERIFY(!TaskLocalAttachment::fromDictionary(json("file")));
        QVERIFY(!TaskLocalAttachment::fromDictionary(json::array()));
        const TaskLocalAttachmentPtr empty = TaskLocalAttachment::fromDictionary(json::object());
        QVERIFY(empty);
        QCOMPARE(empty->type(), qint32(0));
        QVERIFY(empty->title().isNull());
    }

    // The title holds "%1" to show that text from a field is not taken for a placeholder when the
    // next field is filled in. The type prints as its number, and the unset link as (null).
    void description()
    {
        TaskLocalAttachment attachment;
        attachment.setType(TaskLocalAttachment::Email);
        attachment.setPlatform(QStringLiteral("mac"));
        attachment.setTitle(QStringLiteral("%1 offer"));
        QCOMPARE(attachment.description(), QStringLiteral("{platform:mac, type:1, title:%1 offer, linkURL:(null)}"));
    }
};

QUORVA_TEST_MAIN(TestTaskLocalAttachment)
#include "tst_TaskLocalAttachment.moc"
