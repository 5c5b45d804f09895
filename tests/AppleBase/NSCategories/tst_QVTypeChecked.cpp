/*
 * Checks the typed getters and setters that stand between JSON dictionaries and the program's own
 * values, including the timestamp format used on the wire. Getters are fed values of the wrong
 * kind and must answer with none, a null string or false instead of converting or throwing.
 * Setters are checked by reading their result back through the matching getter. The timestamp
 * tests also depend on the process-wide local time zone, which each of them may change and cleanup
 * puts back.
 */
#include "QuorvaTest.h"

#include "QVDate.h"
#include "QVTypeChecked.h"

#include <QTimeZone>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;

class TestTypeChecked : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed check, so
    // a row that switched to Berlin or New York cannot shift the timestamps of the next one.
    void cleanup() { QuorvaTest::setLocalTimeZone("UTC"); }

    void gettersRefuseWrongKinds()
    {
        const json dict = json::parse(R"({"uuid": 5, "title": "x", "nothing": null, "list": [1],
                                           "dict": {"a": 1}, "flag": true, "text12": "12"})");
        // No conversion takes place in either direction: the number 5 is not turned into text
        // here, and the text "12" below is not parsed into a number.
        QVERIFY(stringForKey(dict, "uuid").isNull());
        QVERIFY(numberForKey(dict, "uuid"));
        QCOMPARE(longLongForKey(dict, "uuid").value(), 5);
        QCOMPARE(stringForKey(dict, "title"), QStringLiteral("x"));
        QVERIFY(!numberForKey(dict, "text12"));
        QVERIFY(numberForKey(dict, "flag"));   // booleans are numbers
        QVERIFY(arrayForKey(dict, "list") && !arrayForKey(dict, "dict"));
        QVERIFY(dictionaryForKey(dict, "dict") && !dictionaryForKey(dict, "list"));
        QVERIFY(!unsignedLongLongForKey(dict, "missing"));
        // The null marker reads as none everywhere.
        QVERIFY(!objectForKey(dict, "nothing"));
        QVERIFY(stringForKey(dict, "nothing").isNull());
        QVERIFY(!numberForKey(dict, "nothing") && !arrayForKey(dict, "nothing") && !dictionaryForKey(dict, "nothing"));
        QVERIFY(!BOOLForKey(dict, "nothing"));
        // A value that is not a dictionary reads as an empty one.
        QVERIFY(stringForKey(json::array({"uuid"}), "uuid").isNull());
        // The argument is a bare JSON string, on which a keyed lookup has nothing to search; the
        // getter must answer none and not throw.
        QVERIFY(!numberForKey(json("text"), "x"));
    }

    void boolForKey_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        // Truth follows the number cut to a 32-bit integer, not a plain comparison with zero: 0.5
        // becomes 0 and is false, -1 stays nonzero and is true, and 4294967296 is 2^32, whose low
        // 32 bits are all 0, so it is false. Values that are neither numbers nor booleans are
        // false, even the text "1".
        QTest::newRow("two") << "2" << true;
        QTest::newRow("half") << "0.5" << false;
        QTest::newRow("minus one") << "-1" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("text one") << "\"1\"" << false;
        QTest::newRow("2^32 keeps only the low 32 bits") << "4294967296" << false;
        QTest::newRow("array") << "[1]" << false;
        QTest::newRow("null") << "null" << false;
    }

    void boolForKey()
    {
        QFETCH(QString, value);
        QFETCH(bool, expected);
        // The row's value is pasted in as raw JSON, which is why the text row carries its own
        // quotation marks.
        const json dict = json::parse("{\"v\": " + value.toStdString() + "}");
        QCOMPARE(BOOLForKey(dict, "v"), expected);
        QCOMPARE(BOOLForKey(dict, "absent"), false);
    }

    void writersKeepTheKeyPresent()
    {
        json dict = json::object();
        setUnCheckedObject(dict, "title", QString());
        // A null string is written as an explicit JSON null; the key is not left out, so the
        // dumped text still names it.
        QVERIFY(dict.contains("title") && dict["title"].is_null());
        QCOMPARE(QString::fromStdString(dict.dump()), QStringLiteral("{\"title\":null}"));
        setUnCheckedObject(dict, "title", QStringLiteral("Zürich \"quoted\""));
        QCOMPARE(stringForKey(dict, "title"), QStringLiteral("Zürich \"quoted\""));
        // An unset date is written as the integer 0, not as null, and 0 reads back as an unset
        // date. The instant 1970-01-01 00:00:00 UTC therefore cannot be told apart from "not set".
        setDateInMilliSeconds(dict, "due", QVDate());
        QVERIFY(dict["due"].is_number_integer());
        QCOMPARE(dict["due"].get<qint64>(), 0);
        QVERIFY(dateForKeyInMilliSeconds(dict, "due").isNull());
    }

    void sixtyFourBitValuesSurviveJsonText()
    {
        // A double holds only 53 significant bits, so numbers one step inside the 64-bit limits
        // would be rounded if writing, parsing or reading went through floating point.
        const qint64 lowest = std::numeric_limits<qint64>::min() + 1;
        const qint64 highest = std::numeric_limits<qint64>::max() - 1;
        // 2^63 + 12345 is above the largest qint64, so it survives only if it is kept unsigned all
        // the way.
        const quint64 sequence = (quint64(1) << 63) + 12345;
        json dict = json::object();
        dict["low"] = lowest;
        dict["high"] = highest;
        dict["usn"] = sequence;
        const json back = json::parse(dict.dump());
        QCOMPARE(longLongForKey(back, "low").value(), lowest);
        QCOMPARE(longLongForKey(back, "high").value(), highest);
        QCOMPARE(unsignedLongLongForKey(back, "usn").value(), sequence);
        QCOMPARE(unsignedLongLongForKey(json::parse("{\"usn\": 18446744073709551615}"), "usn").value(),
                 std::numeric_limits<quint64>::max());
    }

    void timestamps_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("utcMilliseconds");
        QTest::addColumn<qint64>("wire");
        // 2026-07-01 12:00:00.250 UTC and 2026-01-15 12:00:00.250 UTC.
        const qint64 summer = 1782907200250;
        const qint64 winter = 1768478400250;
        // The wire value is the UTC instant plus the daylight saving offset alone, not the zone's
        // whole offset. Berlin in July is two hours ahead of UTC, yet only 3600000 is added; New
        // York, behind UTC, gets the same hour. In winter nothing is added in either zone.
        QTest::newRow("UTC summer") << QByteArray("UTC") << summer << summer;
        QTest::newRow("Berlin summer") << QByteArray("Europe/Berlin") << summer << summer + 3600000;
        QTest::newRow("Berlin winter") << QByteArray("Europe/Berlin") << winter << winter;
        QTest::newRow("New York summer") << QByteArray("America/New_York") << summer << summer + 3600000;
        QTest::newRow("New York winter") << QByteArray("America/New_York") << winter << winter;
        QTest::newRow("before 1970") << QByteArray("UTC") << qint64(-86400500) << qint64(-86400500);
    }

    void timestamps()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, utcMilliseconds);
        QFETCH(qint64, wire);
        // The zone must be set before the date is written, since the setter works out the shift
        // from it.
        QuorvaTest::setLocalTimeZone(zone);
        const QVDate date = QVDate::fromTimeIntervalSince1970(double(utcMilliseconds) / 1000.0);
        json dict = json::object();
        setDateInMilliSeconds(dict, "start_at", date);
        QCOMPARE(dict["start_at"].get<qint64>(), wire);
        QCOMPARE(dateForKeyInMilliSeconds(dict, "start_at"), date);
    }

    // The local zone is kept between reads; a zone switched afterwards is seen by the very next
    // read, and so is a return to the system's own setting.
    void zoneSwitchAfterAKeptZoneIsSeen()
    {
        const qint64 summer = 1782907200250;   // 2026-07-01 12:00:00.250 UTC
        json dict = json::object();
        // One wire number is read under both zones: UTC takes it as it stands, while Berlin
        // subtracts the summer hour and arrives at noon UTC.
        dict["t"] = summer + 3600000;
        const QVDate asIs = QVDate::dateWithMilliSecondsTimeIntervalSince1970(summer + 3600000);
        const QVDate shifted = QVDate::dateWithMilliSecondsTimeIntervalSince1970(summer);
        QuorvaTest::setLocalTimeZone("UTC");
        QCOMPARE(dateForKeyInMilliSeconds(dict, "t"), asIs);
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QCOMPARE(dateForKeyInMilliSeconds(dict, "t"), shifted);
        QCOMPARE(QVDate::localZone().id(), QByteArray("Europe/Berlin"));
        QuorvaTest::setLocalTimeZone("UTC");
        QCOMPARE(dateForKeyInMilliSeconds(dict, "t"), asIs);
        // Removing the variable directly, without the helper, shows that the kept zone is also
        // dropped when TZ disappears and not only when it gets another value.
        qunsetenv("TZ");
        QCOMPARE(QVDate::localZone().id(), QTimeZone::systemTimeZone().id());
    }

    void timestampEdges()
    {
        // Sub-millisecond after 1970 truncates to 0, which means "not set".
        json dict = json::object();
        setDateInMilliSeconds(dict, "t", QVDate::fromTimeIntervalSince1970(0.0005));
        QCOMPARE(dict["t"].get<qint64>(), 0);
        QVERIFY(dateForKeyInMilliSeconds(dict, "t").isNull());

        // Floating wire values drop their fraction; text is not a timestamp.
        QCOMPARE(dateForKeyInMilliSeconds(json::parse(R"({"t": 1.9})"), "t"), QVDate::fromTimeIntervalSince1970(0.001));
        // 0.4 truncates to 0 and so reads as not set, whereas 1.9 above truncates to 1 millisecond
        // and is a date.
        QVERIFY(dateForKeyInMilliSeconds(json::parse(R"({"t": 0.4})"), "t").isNull());
        QVERIFY(dateForKeyInMilliSeconds(json::parse(R"({"t": "1782907200250"})"), "t").isNull());
        QVERIFY(dateForKeyInMilliSeconds(json::parse(R"({"t": null})"), "t").isNull());

        // In the last hour of summer time the shifted instant already lies in winter time, so
        // the date comes back one hour later: that is the wire format both sides use.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        const qint64 lastSummerHour = 1792888200000;   // 2026-10-25 00:30:00 UTC, 02:30 CEST
        setDateInMilliSeconds(dict, "t", QVDate::dateWithMilliSecondsTimeIntervalSince1970(lastSummerHour));
        // The written value is 01:30 UTC, half an hour after Berlin's clocks went back at 01:00
        // UTC. Reading looks up the offset at that shifted instant, finds winter time and
        // subtracts nothing, so the hour added here stays in.
        QCOMPARE(dict["t"].get<qint64>(), lastSummerHour + 3600000);
        QCOMPARE(dateForKeyInMilliSeconds(dict, "t"), QVDate::dateWithMilliSecondsTimeIntervalSince1970(lastSummerHour + 3600000));
    }
};

QUORVA_TEST_MAIN(TestTypeChecked)
#include "tst_QVTypeChecked.moc"
