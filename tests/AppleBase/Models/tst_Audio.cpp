/*
 * Checks which fields of an Audio travel in its dictionary and how strictly they are read back.
 * Writing and reading are not mirror images: the address is read but never written, and the
 * duration is neither. Most results are checked for null as well as for value, since Qt treats
 * null and empty as equal when comparing.
 */
#include "QuorvaTest.h"

#include "Audio.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

// Lets Qt Test keep these types in data columns and fetch them again with QFETCH.
Q_DECLARE_METATYPE(AudioPtr)
Q_DECLARE_METATYPE(nlohmann::json)

namespace {

const QVDate kCreated = QVDate::fromTimeIntervalSince1970(1782907200.0);

// Passing {} for a text gives a null QString, which is how the rows below express "no task" and
// "no repeat number".
AudioPtr audio(const QString &uuid, const QString &taskId, const QString &repeatNo)
{
    auto a = std::make_shared<Audio>();
    a->setUuid(uuid);
    a->setTaskId(taskId);
    a->setTaskRepeatNO(repeatNo);
    return a;
}

json binary(const QByteArray &bytes)
{
    return json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace

class TestAudio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Berlin is one or two hours ahead of UTC, so a date written in one zone and read in the other
    // would not compare equal.
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }

    // The wire form carries the identity, dates and task instance; the address, the sound and the
    // duration stay behind.
    void wireRoundTrip_data()
    {
        QTest::addColumn<AudioPtr>("audio");
        AudioPtr full = audio(QStringLiteral("A-1"), QStringLiteral("T-1"), QStringLiteral("20260701"));
        full->setSerialNo(12);
        full->setCreated(kCreated);
        full->setDeleted(kCreated);
        QTest::newRow("task instance") << full;
        QTest::newRow("task itself") << audio(QStringLiteral("A-2"), QStringLiteral("T-1"), {});
        QTest::newRow("no task") << audio(QStringLiteral("A-3"), {}, {});
        QTest::newRow("quotes and Unicode") << audio(QStringLiteral("A-'4'"), QStringLiteral("T-\";--Ω"), {});
    }

    void wireRoundTrip()
    {
        QFETCH(AudioPtr, audio);
        // Address, sound and duration are filled in for every row, so their absence from the
        // dictionary is not just the absence of a value.
        audio->setDownloadURL(QStringLiteral("https://files.example.org/a.m4a"));
        // The length is given because the first byte is zero; without it the array would end there
        // and be empty.
        audio->setAudioData(QByteArray("\x00\x01\xff", 3));
        audio->setDuration(3.5f);

        const json dict = audio->toDictionary();
        // The two task keys differ when unset: "task_id" is always there, with null for no task,
        // while "repeat_no" is left out altogether.
        QVERIFY(dict.contains("task_id"));
        QCOMPARE(dict.at("task_id").is_null(), audio->taskId().isEmpty());
        QCOMPARE(dict.contains("repeat_no"), !audio->taskRepeatNO().isNull());
        for (const char *key : {"url", "audio_data", "duration", "completed", "trashed"})
            QVERIFY2(!dict.contains(key), key);

        const AudioPtr back = QVObject::fromDictionary<Audio>(dict);
        QVERIFY(back);
        QCOMPARE(back->uuid(), audio->uuid());
        QCOMPARE(back->serialNo(), audio->serialNo());
        QCOMPARE(back->created(), audio->created());
        QCOMPARE(back->deleted(), audio->deleted());
        QCOMPARE(back->taskId(), audio->taskId());
        QCOMPARE(back->taskRepeatNO(), audio->taskRepeatNO());
        QVERIFY(back->downloadURL().isNull());
        QVERIFY(back->audioData().isNull());
        QCOMPARE(back->duration(), 0.0f);
    }

    // "audio_data" gives bytes only from binary data or Base64 text; anything else is no sound.
    void readingAudioData_data()
    {
        QTest::addColumn<json>("value");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("present");
        const QByteArray sound("RIFF\x00\xff\x7f sound", 14);
        QTest::newRow("binary") << binary(sound) << sound << true;
        QTest::newRow("Base64 text") << json(sound.toBase64().toStdString()) << sound << true;
        // By default Qt's Base64 decoder skips characters it does not know and would return some
        // bytes here. Null is expected, so decoding has to be strict.
        QTest::newRow("text that is not Base64") << json("not base64 at all!") << QByteArray() << false;
        QTest::newRow("number") << json(42) << QByteArray() << false;
        QTest::newRow("boolean") << json(true) << QByteArray() << false;
        QTest::newRow("array of bytes") << json::array({1, 2, 3}) << QByteArray() << false;
        QTest::newRow("object") << json{{"bytes", "AAEC"}} << QByteArray() << false;
        QTest::newRow("null") << json() << QByteArray() << false;
    }

    void readingAudioData()
    {
        QFETCH(json, value);
        QFETCH(QByteArray, data);
        QFETCH(bool, present);
        const AudioPtr a = QVObject::fromDictionary<Audio>(json{{"uuid", "A-1"}, {"audio_data", value}});
        QVERIFY(a);
        // Null means no sound. The comparison below cannot tell null from empty, so this is
        // checked on its own.
        QCOMPARE(!a->audioData().isNull(), present);
        QCOMPARE(a->audioData(), data);
    }

    void readingAddressAndWrongKinds()
    {
        // A number or a list in place of a text is not converted: the field stays null and the
        // rest of the object is still read. An empty dictionary, in contrast, gives no object at
        // all.
        const json dict = {{"uuid", "A-1"}, {"url", "https://x.example/1"}, {"duration", 12.5},
                           {"task_id", 5}, {"repeat_no", json::array()}};
        const AudioPtr a = QVObject::fromDictionary<Audio>(dict);
        QVERIFY(a);
        QCOMPARE(a->downloadURL(), QStringLiteral("https://x.example/1"));
        QCOMPARE(a->duration(), 0.0f);
        QVERIFY(a->taskId().isNull());
        QVERIFY(a->taskRepeatNO().isNull());
        QVERIFY(!QVObject::fromDictionary<Audio>(json::object()));
    }

    void kindAndDescription()
    {
        AudioPtr a = audio(QStringLiteral("A-1"), QStringLiteral("T-1"), {});
        // 2.25 has an exact binary form, so the six printed decimals are certain to be 2.250000.
        a->setDuration(2.25f);
        QVERIFY(a->isAudio());
        QVERIFY(!a->isTask() && !a->isSubTask() && !a->isTaskComment() && !a->isReminder() && !a->isNotice());
        QCOMPARE(a->description(), QStringLiteral("uuid:A-1, created:(null), deleted:(null), taskId:T-1, "
                                                  "taskRepeatNO:(null), downloadURL:(null) duration:2.250000"));
    }
};

QUORVA_TEST_MAIN(TestAudio)
#include "tst_Audio.moc"
