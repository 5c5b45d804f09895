/*
 * Checks small helpers that box numbers as JSON, turn integers into text, read the current
 * language and name the content type of a path extension. Each data-driven test pairs a `_data`
 * method, which fills a table, with a method that runs once per row and fetches the columns by
 * name. The language tests share state that lives outside the test object, the preferred-language
 * override, so it has to be cleared between runs.
 */
#include "QuorvaTest.h"

#include "KWUtilities.h"

#include <limits>

#include <nlohmann/json.hpp>

class KWUtilitiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void numbersKeepTheirKind();
    void i2S_data();
    void i2S();

    void languageMapping_data();
    void languageMapping();
    void systemLanguageWithoutOverride();

    void notificationsGenerationIsAlwaysThere();
    void contentTypeForPathExtension_data();
    void contentTypeForPathExtension();
};

void KWUtilitiesTest::cleanup()
{
    // QtTest calls this after each test function and each data row, so an override set by one
    // language row cannot reach the next test, even when a failed comparison returned early.
    setPreferredLanguagesOverride({});
}

void KWUtilitiesTest::numbersKeepTheirKind()
{
    const nlohmann::json small = i2N(-3);
    QVERIFY(small.is_number_integer());
    QCOMPARE(small.get<qint64>(), qint64(-3));

    const nlohmann::json lowest = longlong2N(std::numeric_limits<qint64>::min());
    // is_number_integer() is true for unsigned values as well, so the second check is what proves
    // the value was boxed as signed.
    QVERIFY(lowest.is_number_integer() && !lowest.is_number_unsigned());
    QCOMPARE(lowest.get<qint64>(), std::numeric_limits<qint64>::min());

    // Sequence numbers above 2^63 stay unsigned through a round trip of the wire text.
    const quint64 usn = std::numeric_limits<quint64>::max() - 1;
    // 18446744073709551614 does not fit a signed 64-bit integer; boxed as signed or as a double it
    // would not come back from the text unchanged.
    const nlohmann::json boxed = ulonglong2N(usn);
    QVERIFY(boxed.is_number_unsigned());
    QCOMPARE(nlohmann::json::parse(boxed.dump()).get<quint64>(), usn);

    QVERIFY(b2N(true).is_boolean());
    QCOMPARE(b2N(true).dump(), std::string("true"));
    QCOMPARE(b2N(false).dump(), std::string("false"));
}

void KWUtilitiesTest::i2S_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("positive") << qint64(42) << QStringLiteral("42");
    QTest::newRow("negative") << qint64(-3) << QStringLiteral("-3");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0");
    QTest::newRow("no grouping") << qint64(1234567) << QStringLiteral("1234567");
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << QStringLiteral("-9223372036854775808");
}

void KWUtilitiesTest::i2S()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    // The global qualifier is needed: inside the class the plain name finds this test method,
    // which takes no arguments and hides the helper.
    QCOMPARE(::i2S(value), text);
}

void KWUtilitiesTest::languageMapping_data()
{
    QTest::addColumn<QStringList>("preferred");   // as QLocale::uiLanguages() gives them
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<bool>("zhHans");
    // True in these rows whenever the language is neither ja nor zh-Hans, so French, German and
    // zh-Hant expect it as well.
    QTest::addColumn<bool>("english");

    QTest::newRow("en-US") << QStringList{"en-US", "en-Latn-US", "en"} << "en" << false << false << true;
    QTest::newRow("ja-JP") << QStringList{"ja-JP", "ja-Jpan-JP", "ja"} << "ja" << true << false << false;
    QTest::newRow("ja") << QStringList{"ja", "ja-Jpan-JP", "ja-JP"} << "ja" << true << false << false;
    QTest::newRow("zh-CN") << QStringList{"zh-CN", "zh-Hans-CN", "zh"} << "zh-Hans" << false << true << false;
    QTest::newRow("zh-SG") << QStringList{"zh-SG"} << "zh-Hans" << false << true << false;
    QTest::newRow("zh-Hans") << QStringList{"zh-Hans"} << "zh-Hans" << false << true << false;
    // A name that carries its script and a region is not the plain "zh-Hans".
    QTest::newRow("zh-Hans-CN") << QStringList{"zh-Hans-CN", "zh-CN"} << "zh-Hans-CN" << false << false << true;
    // Where the name carries no script, the region picks it: TW and HK expect zh-Hant, CN and SG
    // zh-Hans.
    QTest::newRow("zh-TW") << QStringList{"zh-TW", "zh-Hant-TW"} << "zh-Hant" << false << false << true;
    QTest::newRow("zh-HK") << QStringList{"zh-HK"} << "zh-Hant" << false << false << true;
    QTest::newRow("POSIX underscore") << QStringList{"ja_JP"} << "ja" << true << false << false;
    QTest::newRow("C locale") << QStringList{"C"} << "en" << false << false << true;
    QTest::newRow("French") << QStringList{"fr-FR", "fr"} << "fr" << false << false << true;
    QTest::newRow("only the first counts") << QStringList{"de-DE", "ja-JP"} << "de" << false << false << true;
}

void KWUtilitiesTest::languageMapping()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, language);
    QFETCH(bool, japanese);
    QFETCH(bool, zhHans);
    QFETCH(bool, english);

    setPreferredLanguagesOverride(preferred);
    QCOMPARE(getCurrentLanguage(), language);
    QCOMPARE(isLanguageJapanese(), japanese);
    QCOMPARE(isLanguageZhHans(), zhHans);
    QCOMPARE(isLanguageEnglish(), english);
}

void KWUtilitiesTest::systemLanguageWithoutOverride()
{
    // Setting an override first shows that the empty list really switches back to the system's
    // language instead of leaving ja in place.
    setPreferredLanguagesOverride({QStringLiteral("ja-JP")});
    setPreferredLanguagesOverride({});
    // The test process runs with LANGUAGE=en_US.
    QCOMPARE(getCurrentLanguage(), QStringLiteral("en"));
    QVERIFY(isLanguageEnglish());
}

void KWUtilitiesTest::notificationsGenerationIsAlwaysThere()
{
    QVERIFY(isMountainLionOrLater());
}

void KWUtilitiesTest::contentTypeForPathExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("type");

    QTest::newRow("png") << "png" << "image/png";
    QTest::newRow("jpg") << "jpg" << "image/jpeg";
    QTest::newRow("jpeg") << "jpeg" << "image/jpeg";
    QTest::newRow("upper case") << "PNG" << "image/png";
    QTest::newRow("gif") << "gif" << "image/gif";
    QTest::newRow("unknown") << "qvnosuchtype" << "application/octet-stream";
    QTest::newRow("empty") << "" << "application/octet-stream";
    // The extension is matched as a whole: png in front of a slash does not make it image/png.
    QTest::newRow("with a folder") << "png/x" << "application/octet-stream";
}

void KWUtilitiesTest::contentTypeForPathExtension()
{
    QFETCH(QString, extension);
    QFETCH(QString, type);
    QCOMPARE(KWContentTypeForPathExtension(extension), type);
}

QUORVA_TEST_MAIN(KWUtilitiesTest)
#include "tst_KWUtilities.moc"
