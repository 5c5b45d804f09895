/*
 * Sends values from JSON to QVariant and back, and from QVariant to property list nodes and back,
 * and compares what returns with what went in. The JSON direction is table-driven, with the
 * expected QVariant type beside each text. The node tests also look at values that have no
 * property list form, for which the conversion gives a null node. A node that is not null belongs
 * to the caller, so the tests release it with plist_free. The tests share no state.
 */
#include "QuorvaTest.h"

#include "QVPropertyListConversion.h"

#include <QDateTime>
#include <QTimeZone>

#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

class TestQVPropertyListConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // JSON → QVariant → JSON keeps every value and the integer kinds apart.
    void jsonRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("variantType");

        QTest::newRow("text") << QStringLiteral(R"("ä<&>")") << int(QMetaType::QString);
        QTest::newRow("true") << QStringLiteral("true") << int(QMetaType::Bool);
        QTest::newRow("negative") << QStringLiteral("-9223372036854775808") << int(QMetaType::LongLong);
        // nlohmann parses 5 as unsigned, yet LongLong is expected: ULongLong is kept for numbers
        // that do not fit a qint64, as in the next row.
        QTest::newRow("small unsigned") << QStringLiteral("5") << int(QMetaType::LongLong);
        QTest::newRow("unsigned above 2^63") << QStringLiteral("18446744073709551615") << int(QMetaType::ULongLong);
        QTest::newRow("real") << QStringLiteral("0.1") << int(QMetaType::Double);
        QTest::newRow("array with null") << QStringLiteral(R"([1,null,"x"])") << int(QMetaType::QVariantList);
        QTest::newRow("object") << QStringLiteral(R"({"a":{"b":[true,2.5]},"n":-1})") << int(QMetaType::QVariantMap);
    }

    void jsonRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(int, variantType);
        const json original = json::parse(text.toStdString());
        const QVariant variant = QVVariantFromJson(original);
        QCOMPARE(variant.typeId(), variantType);
        const json back = QVJsonFromVariant(variant);
        QCOMPARE(QString::fromStdString(back.dump()), QString::fromStdString(original.dump()));
        // The dumped text shows a number's value but not its kind. Only above 9223372036854775807
        // must the unsigned kind come back; 5 may return as signed.
        if (original.is_number_unsigned() && original.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            QVERIFY(back.is_number_unsigned());
    }

    void jsonNullMembersAreLeftOutOfMaps()
    {
        const QVariantMap map = QVVariantMapFromJson(json::parse(R"({"a":null,"b":1})"));
        // A null member leaves no key behind, unlike a null in an array, which keeps its place. A
        // top-level array has no keys to offer and gives an empty map.
        QCOMPARE(map.keys(), QStringList{QStringLiteral("b")});
        QVERIFY(QVVariantMapFromJson(json::parse("[1]")).isEmpty());
    }

    void datesAndDataBecomeText()
    {
        // The 10 milliseconds must be padded to three digits, so the expected text ends in 09.010Z
        // and not 09.10Z.
        const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9, 10), QTimeZone::utc());
        QCOMPARE(QString::fromStdString(QVJsonFromVariant(when).get<std::string>()),
                 QStringLiteral("2024-05-06T07:08:09.010Z"));
        QCOMPARE(QString::fromStdString(QVJsonFromVariant(QByteArray("hi")).get<std::string>()), QStringLiteral("aGk="));
        QVERIFY(QVJsonFromVariant(QVariant()).is_null());
    }

    // A property list has no "none": such elements are left out, with the rest kept.
    void valuesWithoutPlistFormAreLeftOut()
    {
        QVERIFY(!QVPlistFromVariant(QVariant()));
        const std::optional<QByteArray> xml = QVPlistXMLFromMap(
            QVariantMap{{QStringLiteral("none"), QVariant()},
                        {QStringLiteral("list"), QVariantList{QVariant(), qint64(1)}},
                        {QStringLiteral("kept"), QStringLiteral("v")}});
        QVERIFY(xml);
        const std::optional<QVariantMap> back = QVPlistMapFromData(*xml);
        QVERIFY(back);
        QCOMPARE(back->value(QStringLiteral("kept")), QVariant(QStringLiteral("v")));
        // The list went in with two elements and comes back with one, so positions in a list can
        // shift.
        QCOMPARE(back->value(QStringLiteral("list")), QVariant(QVariantList{qint64(1)}));
        QVERIFY(!back->contains(QStringLiteral("none")));
    }

    void datesOutsideThePlistRangeHaveNoNode()
    {
        QVERIFY(!QVPlistFromVariant(QDateTime(QDate(1800, 1, 1), QTime(0, 0), QTimeZone::utc())));
        QVERIFY(!QVPlistFromVariant(QDateTime()));
        // The quarter second shows that a date's fraction survives the node.
        plist_t node = QVPlistFromVariant(QDateTime(QDate(2060, 1, 1), QTime(0, 0, 0, 250), QTimeZone::utc()));
        QVERIFY(node);
        QCOMPARE(QVVariantFromPlist(node).toDateTime(), QDateTime(QDate(2060, 1, 1), QTime(0, 0, 0, 250), QTimeZone::utc()));
        plist_free(node);
    }

    void unsignedAndNegativeIntegersStayApartInNodes()
    {
        // -1 and the largest quint64 have the same 64 bits, so the node's integer kind has to tell
        // them apart.
        for (const QVariant &v : {QVariant(qint64(-1)), QVariant(quint64(std::numeric_limits<quint64>::max())),
                                  QVariant(std::numeric_limits<qint64>::min()), QVariant(qint64(0))}) {
            plist_t node = QVPlistFromVariant(v);
            QVERIFY(node);
            QCOMPARE(QVVariantFromPlist(node), v);
            plist_free(node);
        }
    }
};

QUORVA_TEST_MAIN(TestQVPropertyListConversion)
#include "tst_QVPropertyListConversion.moc"
