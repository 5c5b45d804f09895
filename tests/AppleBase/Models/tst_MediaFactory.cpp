#include "QuorvaTest.h"

#include "Media.h"
#include "MediaFactory.h"
#include "QVEntityListConversion.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

QString t(const char *text)
{
    return qstrcmp(text, "<null>") == 0 ? QString() : QString::fromUtf8(text);
}

std::shared_ptr<Media> media(qint32 type, const QString &uuid)
{
    auto link = std::make_shared<Media>(type);
    link->setUuid(uuid);
    return link;
}

} // namespace

class TestMediaFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mediaByType_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("made");
        QTest::newRow("evernote") << t("{\"type\":\"evernote\",\"uuid\":\"n1\"}") << true;
        QTest::newRow("empty type") << t("{\"type\":\"\",\"uuid\":\"n1\"}") << false;
        QTest::newRow("no type") << t("{\"uuid\":\"n1\"}") << false;
        QTest::newRow("type null") << t("{\"type\":null}") << false;
        QTest::newRow("type as number") << t("{\"type\":1,\"uuid\":\"n1\"}") << false;
        QTest::newRow("case matters") << t("{\"type\":\"Evernote\"}") << false;
        QTest::newRow("unknown type") << t("{\"type\":\"onenote\"}") << false;
        QTest::newRow("not a dictionary") << t("[\"evernote\"]") << false;
    }

    void mediaByType()
    {
        QFETCH(QString, input);
        QFETCH(bool, made);
        const MediaPtr link = MediaFactory::mediaWithDictionary(json::parse(input.toStdString()));
        QCOMPARE(bool(link), made);
        if (made) {
            QVERIFY(dynamic_cast<Media *>(link.get()));
            QCOMPARE(link->type(), qint32(QVMediaTypeEvernote));
        }
    }

    void typeTexts()
    {
        QCOMPARE(MediaFactory::mediaTypeOfStr(QStringLiteral("evernote")), qint32(1));
        QCOMPARE(MediaFactory::mediaTypeOfStr(QString()), qint32(0));
        QCOMPARE(MediaFactory::mediaTypeOfStr(QStringLiteral("")), qint32(0));
        QCOMPARE(MediaFactory::mediaTypeOfStr(json(true)), qint32(0));
        QCOMPARE(MediaFactory::mediaTypeStrOfType(0), QStringLiteral(""));
        QVERIFY(!MediaFactory::mediaTypeStrOfType(0).isNull());
        QCOMPARE(MediaFactory::mediaTypeStrOfType(1), QStringLiteral("evernote"));
        QCOMPARE(MediaFactory::mediaTypeStrOfType(2), QStringLiteral(""));
        QCOMPARE(MediaFactory::mediaTypeStrOfType(-1), QStringLiteral(""));
    }

    // Dictionary → link → dictionary, and the same through the JSON text.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::newRow("every key")
            << t("{\"uuid\":\"9f1c\",\"title\":\"Meeting notes\",\"type\":\"evernote\",\"url\":\"https://www.evernote.com/shard/s1/sh/9f1c/ab%20cd?x=1\"}")
            << t("{\"uuid\":\"9f1c\",\"title\":\"Meeting notes\",\"type\":\"evernote\",\"url\":\"https://www.evernote.com/shard/s1/sh/9f1c/ab%20cd?x=1\"}");
        QTest::newRow("no url, no title")
            << t("{\"uuid\":\"9f1c\",\"type\":\"evernote\"}")
            << t("{\"uuid\":\"9f1c\",\"type\":\"evernote\"}");
        QTest::newRow("only type")
            << t("{\"type\":\"evernote\"}")
            << t("{\"type\":\"evernote\"}");
        QTest::newRow("url not text")
            << t("{\"type\":\"evernote\",\"url\":5}")
            << t("{\"type\":\"evernote\"}");
        QTest::newRow("url not a valid address")
            << t("{\"type\":\"evernote\",\"url\":\"http://exa mple.com/\"}")
            << t("{\"type\":\"evernote\"}");
        QTest::newRow("unicode title")
            << t("{\"type\":\"evernote\",\"title\":\"Notiz für 会议\"}")
            << t("{\"type\":\"evernote\",\"title\":\"Notiz für 会议\"}");
    }

    void roundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, written);
        const MediaPtr link = MediaFactory::mediaWithDictionary(json::parse(input.toStdString()));
        QVERIFY(link);
        const json expected = json::parse(written.toStdString());
        QCOMPARE(link->toDictionary(), expected);
        const QString text = mediasJsonString({link});
        const QList<MediaPtr> back = mediasFromJsonString(text);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first()->toDictionary(), expected);
        QVERIFY(back.first()->isEqual(link.get()));
    }

    void writingKeys()
    {
        Media none;
        QCOMPARE(none.toDictionary(), json::parse("{\"type\":\"\"}"));
        Media link(QVMediaTypeEvernote);
        link.setTitle(QStringLiteral(""));
        link.setURL(QUrl(QStringLiteral("https://example.com/n/1")));
        QCOMPARE(link.toDictionary(), json::parse("{\"title\":\"\",\"type\":\"evernote\",\"url\":\"https://example.com/n/1\"}"));
    }

    void equality_data()
    {
        QTest::addColumn<qint32>("typeA");
        QTest::addColumn<QString>("uuidA");
        QTest::addColumn<qint32>("typeB");
        QTest::addColumn<QString>("uuidB");
        QTest::addColumn<bool>("equal");
        QTest::newRow("both without uuid") << qint32(1) << t("<null>") << qint32(1) << t("<null>") << true;
        QTest::newRow("same uuid") << qint32(1) << t("a") << qint32(1) << t("a") << true;
        QTest::newRow("different uuids") << qint32(1) << t("a") << qint32(1) << t("b") << false;
        QTest::newRow("different types") << qint32(1) << t("a") << qint32(0) << t("a") << false;
        QTest::newRow("one without uuid") << qint32(1) << t("<null>") << qint32(1) << t("a") << false;
        QTest::newRow("uuid against none") << qint32(1) << t("a") << qint32(1) << t("<null>") << false;
    }

    void equality()
    {
        QFETCH(qint32, typeA);
        QFETCH(QString, uuidA);
        QFETCH(qint32, typeB);
        QFETCH(QString, uuidB);
        QFETCH(bool, equal);
        const auto a = media(typeA, uuidA);
        const auto b = media(typeB, uuidB);
        QCOMPARE(a->isEqual(b.get()), equal);
        QVERIFY(a->isEqual(a.get()));
        QVERIFY(!a->isEqual(nullptr));
        if (equal)
            QCOMPARE(a->hash(), b->hash());
    }
};

QUORVA_TEST_MAIN(TestMediaFactory)
#include "tst_MediaFactory.moc"
