// The provider sign-in's start address and how the service's answer is read: only a success
// address on the web host over https gives credentials, read by name and decoded.

#include "QuorvaTest.h"

#include "QVProviderSignInAddress.h"

#include <QTest>
#include <QTimeZone>

using namespace QVProviderSignInAddress;

// Checks how the sign-in's start address is built and how ready-made answer addresses are read,
// with no network involved. Each slot with a _data partner runs once per row, and QFETCH takes the
// columns by the names and types that addColumn gave them. An answer address goes through the
// reader of credentials or the check for failure, both of which are handed the expected web host
// as well. The slots share no state, so each can run alone.
class tst_QVProviderSignInAddress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startAddress_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected");
        // The text ends in "lang=", so a row adds just the language code and the offset. The whole
        // address is compared, so the order of the query items counts too.
        const QString base = QStringLiteral("https://web.example:8443/auth/google?type=client&lang=");
        QTest::newRow("traditional Chinese") << QStringList{"zh-Hant", "en"} << QByteArray("Asia/Shanghai") << base + "zh&offset=8.00";
        QTest::newRow("English in Taiwan") << QStringList{"en-TW"} << QByteArray("Asia/Taipei") << base + "tw&offset=8.00";
        // Berlin is two hours ahead of UTC on the July date used below, yet 1.00 is expected.
        QTest::newRow("German, only the first counts") << QStringList{"de", "zh"} << QByteArray("Europe/Berlin") << base + "en&offset=1.00";
        // Summer in New York: the standard offset, daylight saving left out.
        QTest::newRow("west, summer") << QStringList{"en-US"} << QByteArray("America/New_York") << base + "en&offset=-5.00";
        // The offset is in decimal hours: 5 hours 30 minutes is 5.50, not 5.30.
        QTest::newRow("half hour") << QStringList{"en-IN"} << QByteArray("Asia/Kolkata") << base + "en&offset=5.50";
        // The sign covers hours and minutes together: 3 hours 30 minutes behind is -3.50. Rounding
        // down to -4 before adding the minutes would give another number.
        QTest::newRow("half hour west") << QStringList{"en-CA"} << QByteArray("America/St_Johns") << base + "en&offset=-3.50";
        // An empty list falls back to en, so the first entry can't be taken without a check.
        QTest::newRow("no language") << QStringList{} << QByteArray("UTC") << base + "en&offset=0.00";
    }
    void startAddress()
    {
        QFETCH(QStringList, languages);
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
        // The qualified name is needed: inside the class, this slot hides the function of the same
        // name that the using directive brings in.
        const QUrl url = QVProviderSignInAddress::startAddress(QStringLiteral("web.example:8443"), QStringLiteral("google"),
                                                               languages, QTimeZone(zone), summer);
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    }

    void success_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("token");
        const QString ok = QStringLiteral("https://web.example:8443/auth/client/success?");
        QTest::newRow("plain") << ok + "token=T0k&user=ann" << true << "ann" << "T0k";
        QTest::newRow("by name, any order, more values") << ok + "user=ann&x=1&token=T0k&y=2" << true << "ann" << "T0k";
        // Values must be decoded after the query is split. Decoded first, the token "a+b=&c" would
        // be cut at its own "&" and end as "a+b=".
        QTest::newRow("encoded values") << ok + "token=a%2Bb%3D%26c&user=ann%40mail.example" << true << "ann@mail.example" << "a+b=&c";
        // Host names don't depend on case, and QUrl lower-cases the host when it parses.
        QTest::newRow("host in capitals") << "https://WEB.example:8443/auth/client/success?token=t&user=u" << true << "u" << "t";
        QTest::newRow("missing token") << ok + "user=ann" << false << "" << "";
        QTest::newRow("empty token") << ok + "token=&user=ann" << false << "" << "";
        QTest::newRow("missing user") << ok + "token=T0k" << false << "" << "";
        // The value decodes to a single space, so a plain test for an empty string would let it
        // through.
        QTest::newRow("blank user") << ok + "token=T0k&user=%20" << false << "" << "";
        QTest::newRow("plain http") << "http://web.example:8443/auth/client/success?token=t&user=u" << false << "" << "";
        QTest::newRow("other host") << "https://evil.example:8443/auth/client/success?token=t&user=u" << false << "" << "";
        // Begins with the right host name, so comparing just the start of the host would accept
        // it.
        QTest::newRow("host as prefix") << "https://web.example.evil.example:8443/auth/client/success?token=t&user=u" << false << "" << "";
        QTest::newRow("other port") << "https://web.example:9443/auth/client/success?token=t&user=u" << false << "" << "";
        // Host and port both match here; it is the name before the "@" that rules the address out.
        QTest::newRow("user info") << "https://me@web.example:8443/auth/client/success?token=t&user=u" << false << "" << "";
        QTest::newRow("other path") << "https://web.example:8443/auth/client/success/x?token=t&user=u" << false << "" << "";
        QTest::newRow("failure path") << "https://web.example:8443/auth/client/failure?token=t&user=u" << false << "" << "";
    }
    void success()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QFETCH(QString, user);
        QFETCH(QString, token);
        const auto credentials = successCredentials(QUrl(address), QStringLiteral("web.example:8443"));
        // This comes before the values are read: a refused row has no credentials, and its empty
        // user and token columns go unused.
        QCOMPARE(credentials.has_value(), accepted);
        if (credentials) {
            QCOMPARE(credentials->user, user);
            QCOMPARE(credentials->token, token);
        }
    }

    // A host given without a port stands for 443, the default of https, whether or not the address
    // spells it out. 8443 is then another port.
    void defaultPort()
    {
        QVERIFY(successCredentials(QUrl("https://web.example/auth/client/success?token=t&user=u"), "web.example"));
        QVERIFY(successCredentials(QUrl("https://web.example:443/auth/client/success?token=t&user=u"), "web.example"));
        QVERIFY(!successCredentials(QUrl("https://web.example:8443/auth/client/success?token=t&user=u"), "web.example"));
    }

    // The query plays no part in the match. False doesn't mean success: the http address is
    // neither a failure nor, by the rows above, a success.
    void failure()
    {
        QVERIFY(isFailureAddress(QUrl("https://web.example/auth/client/failure?why=x"), "web.example"));
        QVERIFY(!isFailureAddress(QUrl("http://web.example/auth/client/failure"), "web.example"));
        QVERIFY(!isFailureAddress(QUrl("https://web.example/auth/client/success"), "web.example"));
    }

    // User name, password and fragment must go as well as the query, since each can carry a secret
    // into a log.
    void loggableDropsTheQuery()
    {
        const QString line = loggable(QUrl("https://me:pw@web.example/auth/client/success?token=SECRET&user=u#SECRET2"));
        QCOMPARE(line, QStringLiteral("https://web.example/auth/client/success"));
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in this source file
// and not in a header.
QUORVA_TEST_MAIN(tst_QVProviderSignInAddress)
#include "tst_QVProviderSignInAddress.moc"
