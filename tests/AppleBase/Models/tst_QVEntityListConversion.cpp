/*
 * Checks the conversions between entity lists and JSON, both as values inside a dictionary and as
 * the text of a database column. Reading is lenient: a wrong shape gives an empty list and bad
 * entries are skipped, while text that cannot be parsed also leaves a warning. The tag column has
 * its own writer and reader, so its tests hold both against the JSON library's result for the same
 * input. The log is opened before the first test because the malformed-text test reads it back.
 */
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVStandardPaths.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The lines written to the log file since the capture was made.
class LogCapture : public QuorvaTest::LogMark
{
public:
    // Create the capture before the calls to be watched; lines written earlier are not part of the
    // text.
    QString text() const { return newText(); }
};

// Throws on invalid JSON, so it suits the fixed literals of the tests and not the malformed texts,
// which go to the column readers as strings.
json j(const char *text)
{
    return json::parse(text);
}

// Lets a data row ask for a null QString, which a plain literal cannot express. Just the exact
// text "<null>" counts: "<null>x" stays ordinary text and serves as a row that is not JSON.
QString t(const char *text)
{
    return qstrcmp(text, "<null>") == 0 ? QString() : QString::fromUtf8(text);
}

// A stand-in for the per-task review snapshot: built from a dictionary with a "uuid".
struct Snapshot
{
    QString uuid;
    // An empty pointer means "no snapshot here", and the list reader leaves such entries out. The
    // uuid has to be a string, since get<std::string>() throws on other types.
    static std::shared_ptr<Snapshot> make(const json &dict)
    {
        if (!dict.contains("uuid"))
            return {};
        return std::make_shared<Snapshot>(Snapshot{QString::fromStdString(dict.at("uuid").get<std::string>())});
    }
};

} // namespace

class TestQVEntityListConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The zone is fixed so that results do not depend on the machine, and the log must be open
    // before malformedColumnText counts its lines.
    void initTestCase()
    {
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QVERIFY(InitQuorvaLog());
    }

    void cleanupTestCase() { UnInitQuorvaLog(); }

    // Readers of each kind: a missing holder or key, or a key without an array, gives nothing;
    // entries of the wrong type are skipped and the rest kept in order.
    void readers_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QStringList>("reminders");     // uuids
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("attachments");   // titles
        QTest::newRow("none") << t("null") << QStringList() << QStringList() << QStringList();
        // The array holds an entry that would be valid inside "reminders", but without the outer
        // dictionary there is no key to find it by.
        QTest::newRow("not a dictionary") << t("[{\"uuid\":\"a\"}]") << QStringList() << QStringList() << QStringList();
        QTest::newRow("keys missing") << t("{\"other\":[1]}") << QStringList() << QStringList() << QStringList();
        QTest::newRow("keys null") << t("{\"reminders\":null,\"tags\":null,\"local_attachments\":null}")
                                   << QStringList() << QStringList() << QStringList();
        // A single object in place of an array is not taken as a list of one, and the text "a,b"
        // is not split.
        QTest::newRow("keys not arrays") << t("{\"reminders\":{\"uuid\":\"a\"},\"tags\":\"a,b\",\"local_attachments\":{\"title\":\"x\"}}")
                                         << QStringList() << QStringList() << QStringList();
        QTest::newRow("entries in order")
            << t("{\"reminders\":[{\"uuid\":\"r1\"},{\"uuid\":\"r2\"}],\"tags\":[\"b\",\"a\"],\"local_attachments\":[{\"title\":\"x\"},{\"title\":\"y\"}]}")
            << QStringList{QStringLiteral("r1"), QStringLiteral("r2")} << QStringList{QStringLiteral("b"), QStringLiteral("a")}
            << QStringList{QStringLiteral("x"), QStringLiteral("y")};
        // Of the six reminder entries just the last is kept; the empty object is dropped as well.
        // Tags are judged by type alone, so the empty text stays and three tags remain.
        QTest::newRow("wrong-typed entries skipped")
            << t("{\"reminders\":[1,\"r\",null,[],{},{\"uuid\":\"r1\"}],\"tags\":[\"a\",1,null,{\"t\":\"x\"},\"\",\"b\"],\"local_attachments\":[2,\"x\",null,{\"title\":\"x\"}]}")
            << QStringList{QStringLiteral("r1")} << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")}
            << QStringList{QStringLiteral("x")};
    }

    void readers()
    {
        QFETCH(QString, holder);
        QFETCH(QStringList, reminders);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, attachments);
        // The word null in a row is JSON text here and becomes a null json value, which stands for
        // a missing holder.
        const json dict = json::parse(holder.toStdString());
        QStringList uuids;
        for (const ReminderPtr &reminder : arrayWithRemindersDict(dict))
            uuids << reminder->uuid();
        // Comparing whole lists checks the order along with the content.
        QCOMPARE(uuids, reminders);
        QCOMPARE(arrayWithTagsDictDict(dict), tags);
        QStringList titles;
        for (const TaskLocalAttachmentPtr &attachment : arrayWithLocalAttachmentDict(dict))
            titles << attachment->title();
        QCOMPARE(titles, attachments);
    }

    // Empty lists are written as null, except medias, which are written as []. A list with nothing
    // but a null reminder counts as empty too.
    void emptyListsAndNullsWritten()
    {
        QVERIFY(toRemindersDictValue({}).is_null());
        QVERIFY(toTagsDictValue({}).is_null());
        QVERIFY(toLocalAttachmentDictValue({}).is_null());
        QCOMPARE(toMediasDictValue({}), json::array());
        QVERIFY(toRemindersDictValue({ReminderPtr()}).is_null());
        QCOMPARE(toTagsDictValue({QStringLiteral("a"), QStringLiteral("b")}), j("[\"a\",\"b\"]"));
    }

    void dailyReviewList()
    {
        // An empty review list is written as an array holding one null, not as [] or null. Nulls
        // are dropped when there is a real entry: null and "a" give just "a", while two nulls
        // shrink to one.
        QCOMPARE(toTasksDailyReviewDictValue({}), j("[null]"));
        QCOMPARE(toTasksDailyReviewDictValue({json(), json()}), j("[null]"));
        QCOMPARE(toTasksDailyReviewDictValue({json(), j("{\"uuid\":\"a\"}")}), j("[{\"uuid\":\"a\"}]"));

        const json holder = j("{\"task_review_info\":[null,\"text\",{\"uuid\":\"a\"},{\"other\":1},{\"uuid\":\"b\"}]}");
        // Hands every usable entry to the given function. Of the five, the null and the text are
        // no dictionaries and {"other":1} makes no snapshot, so "a" and "b" are left.
        const QList<std::shared_ptr<Snapshot>> snapshots =
            initWithTasksDailyReviewDict<Snapshot>(holder, &Snapshot::make);
        QCOMPARE(snapshots.size(), 2);
        QCOMPARE(snapshots.at(0)->uuid, QStringLiteral("a"));
        QCOMPARE(snapshots.at(1)->uuid, QStringLiteral("b"));
        QVERIFY(initWithTasksDailyReviewDict<Snapshot>(j("{\"task_review_info\":null}"), &Snapshot::make).isEmpty());
        QVERIFY(initWithTasksDailyReviewDict<Snapshot>(json(), &Snapshot::make).isEmpty());
    }

    // The JSON column texts, written and read back.
    void columns()
    {
        auto reminder = Reminder::initWithDefault();
        reminder->setUuid(QStringLiteral("r1"));
        reminder->setRelativeReminder();
        reminder->setTime(QVDate::fromTimeIntervalSince1970(1782907200.0));
        const QString remindersText = remindersJsonString({reminder});
        const json reminders = json::parse(remindersText.toStdString());
        // The column wraps the array in an object under its own name. The nested braces build that
        // object, because the library reads a list of name and value pairs as one.
        QCOMPARE(reminders, json({{"reminders", json::array({reminder->toDictionary()})}}));
        const QList<ReminderPtr> remindersBack = remindersFromJsonString(remindersText);
        QCOMPARE(remindersBack.size(), 1);
        QCOMPARE(remindersBack.first()->toDictionary(), reminder->toDictionary());
        // No reminders means a null string, not an empty array as text; tags and attachments below
        // do the same.
        QVERIFY(remindersJsonString({}).isNull());

        const QStringList tags{QStringLiteral("home"), QStringLiteral("Über \"quoted\"")};
        const QString tagsText = tagsJsonString(tags);
        QCOMPARE(json::parse(tagsText.toStdString()), json({{"tags", {"home", "Über \"quoted\""}}}));
        QCOMPARE(tagsFromJsonString(tagsText), tags);
        QVERIFY(tagsJsonString({}).isNull());

        auto attachment = std::make_shared<TaskLocalAttachment>();
        attachment->setType(TaskLocalAttachment::DevonThink);
        attachment->setPlatform(QStringLiteral("mac"));
        attachment->setTitle(QStringLiteral("Doc"));
        attachment->setLinkURL(QStringLiteral("x-devonthink-item://1"));
        const QString attachmentsText = localAttachmentsJsonString({attachment});
        QCOMPARE(json::parse(attachmentsText.toStdString()),
                 j("{\"local_attachments\":[{\"platform\":\"mac\",\"type\":\"devonthink\",\"title\":\"Doc\",\"url\":\"x-devonthink-item://1\"}]}"));
        const QList<TaskLocalAttachmentPtr> attachmentsBack = localAttachmentsFromJsonString(attachmentsText);
        QCOMPARE(attachmentsBack.size(), 1);
        QCOMPARE(attachmentsBack.first()->toDictionary(), attachment->toDictionary());
        QVERIFY(localAttachmentsJsonString({}).isNull());

        // Medias differ from the other columns twice: the text is a bare array without a wrapping
        // key, and an empty list is "[]" instead of null.
        QCOMPARE(mediasJsonString({}), QStringLiteral("[]"));
        // The entry with an empty type and the number 7 are skipped, so "n2" moves from the fourth
        // place to index 1.
        const QList<MediaPtr> medias = mediasFromJsonString(
            QStringLiteral("[{\"type\":\"evernote\",\"uuid\":\"n1\"},{\"type\":\"\"},7,{\"type\":\"evernote\",\"uuid\":\"n2\"}]"));
        QCOMPARE(medias.size(), 2);
        QCOMPARE(medias.at(1)->uuid(), QStringLiteral("n2"));
    }

    // The tag column's own writer and reader give what the JSON library gives, for every text.
    void tagColumnAsTheLibraryWritesIt_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("one") << QStringList{QStringLiteral("home")};
        // Null strings are written as "" and keep their place, so the number of tags does not
        // change.
        QTest::newRow("empty and spaced") << QStringList{QString(), QStringLiteral(" two words "), QString()};
        // These characters need care when scanning: a backslash before the closing quote, and an
        // escaped quote right after an escaped backslash.
        QTest::newRow("quotes and backslashes")
            << QStringList{QStringLiteral("say \"hi\""), QStringLiteral("C:\\dir\\"), QStringLiteral("\\\""), QStringLiteral("/")};
        QTest::newRow("beyond ASCII") << QStringList{QStringLiteral("Über"), QStringLiteral("日本語"), QStringLiteral("del\x7f")};
        QTest::newRow("surrogate pair") << QStringList{QStringLiteral("a"), QString::fromUtf8("party 😀")};
        QTest::newRow("lone surrogate") << QStringList{QString(QChar(0xd800)) + QStringLiteral("x")};
        // JSON does not allow raw characters below 0x20 inside a string, so the writer has to
        // escape each of these; 0x1f is the last of that range.
        QTest::newRow("control characters")
            << QStringList{QStringLiteral("line\nbreak"), QStringLiteral("tab\t"), QString(QChar(0x01)), QString(QChar(0x1f))};
    }

    void tagColumnAsTheLibraryWritesIt()
    {
        QFETCH(QStringList, tags);
        const QString text = tagsJsonString(tags);
        // The text must match the library's character by character, so the choice of escapes
        // counts and not just the meaning.
        QCOMPARE(text, jsonText(json({{"tags", toTagsDictValue(tags)}})));
        QCOMPARE(tagsFromJsonString(text), arrayWithTagsDictDict(parseJsonText(text, "tags")));
        // A lone surrogate is no character: UTF-8 cannot carry it.
        const bool loneSurrogate = QString::fromUtf8(tags.join(QString()).toUtf8()) != tags.join(QString());
        // With a lone surrogate the conversion to UTF-8 puts a replacement in its place, so the
        // original tag cannot come back. The comparison with the library above still covers that
        // row.
        if (!loneSurrogate)
            QCOMPARE(tagsFromJsonString(text), tags);
    }

    // Texts of the tag column that other writers may have left.
    void tagColumnAsTheLibraryReadsIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("no tags") << t("{\"tags\":[]}") << QStringList();
        QTest::newRow("one empty") << t("{\"tags\":[\"\"]}") << QStringList{QString()};
        QTest::newRow("spaced") << t("{ \"tags\" : [\"a\", \"b\"] }") << QStringList{"a", "b"};
        QTest::newRow("escaped letter") << t("{\"tags\":[\"a\\u0041\\/\"]}") << QStringList{"aA/"};
        // Four backslashes in the source are two in the JSON text and one in the tag. The quote
        // after them ends the string, so a reader may not treat each quote behind a backslash as
        // escaped.
        QTest::newRow("escaped backslash last") << t("{\"tags\":[\"a\\\\\"]}") << QStringList{"a\\"};
        QTest::newRow("not all texts") << t("{\"tags\":[\"a\",1,null,\"b\"]}") << QStringList{"a", "b"};
        // The expected value is taken from the library at run time, so the test asks for the same
        // choice between the two keys without stating which one wins.
        QTest::newRow("key twice") << t("{\"tags\":[\"a\"],\"tags\":[\"b\"]}")
                                   << arrayWithTagsDictDict(json::parse("{\"tags\":[\"a\"],\"tags\":[\"b\"]}"));
        QTest::newRow("trailing comma") << t("{\"tags\":[\"a\",]}") << QStringList();
        QTest::newRow("no comma") << t("{\"tags\":[\"a\"\"b\"]}") << QStringList();
        // The backslash escapes the quote, so the string has no end and the whole text is
        // rejected, including the tag begun before it.
        QTest::newRow("quote left open") << t("{\"tags\":[\"a\\\"]}") << QStringList();
        QTest::newRow("raw tab") << t("{\"tags\":[\"a\tb\"]}") << QStringList();
    }

    void tagColumnAsTheLibraryReadsIt()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        // Checked against the written expectation and against the library, so the tag reader and
        // the library cannot drift apart unnoticed.
        QCOMPARE(tagsFromJsonString(text), tags);
        QCOMPARE(tagsFromJsonString(text), arrayWithTagsDictDict(parseJsonText(text, "tags")));
    }

    void malformedColumnText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("logged");
        // No text at all is a normal state of a column and is not logged. Neither is valid JSON of
        // another shape, as in the last row; the warning is kept for text that does not parse.
        QTest::newRow("none") << t("<null>") << false;
        QTest::newRow("empty") << t("") << false;
        QTest::newRow("cut short") << t("{\"reminders\":[{\"uuid\":\"r1\"}") << true;
        QTest::newRow("not JSON") << t("<null>x") << true;
        QTest::newRow("trailing garbage") << t("{\"tags\":[\"a\"]} x") << true;
        QTest::newRow("valid but other shape") << t("[\"a\",\"b\"]") << false;
    }

    void malformedColumnText()
    {
        QFETCH(QString, text);
        QFETCH(bool, logged);
        // Made before the four readers run, so that their warnings fall inside the capture.
        LogCapture log;
        QVERIFY(remindersFromJsonString(text).isEmpty());
        QVERIFY(tagsFromJsonString(text).isEmpty());
        QVERIFY(localAttachmentsFromJsonString(text).isEmpty());
        QVERIFY(mediasFromJsonString(text).size() == 0);
        const QString lines = log.text();
        QCOMPARE(lines.contains(QStringLiteral("[WARNING]")), logged);
        if (logged) {
            // One warning from each of the four readers, which all get the same text.
            QCOMPARE(lines.count(QStringLiteral("Unparsable JSON text")), 4);
            QVERIFY(!lines.contains(text));   // the text itself is never logged
        }
    }
};

// Supplies the main function; the .moc below has to follow the class because Q_OBJECT is used in a
// .cpp.
QUORVA_TEST_MAIN(TestQVEntityListConversion)
#include "tst_QVEntityListConversion.moc"
