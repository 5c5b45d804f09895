/*
 * Checks how KWAgentInfo turns its fields into a user-agent string and a client identifier, and
 * how it parses an OS version and a device model. The layout tests start from one hand-filled
 * record and compare whole strings. The parsing tests feed rows to static functions, with device
 * models passing through a real file in a temporary folder. The last test takes the shared
 * instance, whose values depend on the machine, so it mostly checks shape instead of fixed text.
 */
#include "QuorvaTest.h"

#include "KWAgentInfo.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Sets each field the two strings are built from, so a test can blank just the ones it examines.
// The time zone holds a slash, spaces and parentheses, which must reach the agent string
// unchanged.
KWAgentInfo fullRecord()
{
    KWAgentInfo info;
    info.setAppName(QStringLiteral("Quorva"));
    info.setAppVersion(QStringLiteral("4.0.0"));
    info.setAppBuildVersion(QStringLiteral("412"));
    info.setOsName(QStringLiteral("MacOS"));
    info.setOsVersion(QStringLiteral("6.1.0"));
    info.setDeviceModel(QStringLiteral("ThinkPad X1 Carbon"));
    info.setLanguage(QStringLiteral("en_US"));
    info.setTimezone(QStringLiteral("Europe/Berlin (CET) offset 3600"));
    return info;
}

} // namespace

class TestKWAgentInfo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // WriteOnly truncates, so a row that reuses a name replaces the content of the row before. The
    // QFile closes as it goes out of scope, so the bytes are written out before the caller opens
    // the path.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

private Q_SLOTS:
    void userAgentLayout()
    {
        const KWAgentInfo info = fullRecord();
        QCOMPARE(info.makeHttpAgentRepresentation(),
                 QStringLiteral("Quorva/(4.0.0) (Build 412) (MacOS; 6.1.0; ThinkPad X1 Carbon; en_US; "
                                "Europe/Berlin (CET) offset 3600;)"));
        QCOMPARE(info.clientIdentifier(), QStringLiteral("ThinkPad X1 Carbon;4.0.0"));
    }

    void absentFieldsReadNull()
    {
        KWAgentInfo info = fullRecord();
        // A null field is printed as "(null)" instead of being skipped, so the later fields keep
        // their positions between the semicolons.
        info.setOsVersion(QString());
        info.setDeviceModel(QString());
        QCOMPARE(info.makeHttpAgentRepresentation(),
                 QStringLiteral("Quorva/(4.0.0) (Build 412) (MacOS; (null); (null); en_US; "
                                "Europe/Berlin (CET) offset 3600;)"));
        QCOMPARE(info.clientIdentifier(), QStringLiteral("(null);4.0.0"));
    }

    void osVersionFromRelease_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Debian kernel") << "6.1.0-18-amd64" << "6.1.0";
        QTest::newRow("plain") << "5.15.133" << "5.15.133";
        // The parts are read as numbers and written again: 4, 09 and 007 become 4.9.7. Fewer than
        // three numbers give a null string, as the next row shows.
        QTest::newRow("leading zeros") << "4.09.007" << "4.9.7";
        QTest::newRow("two numbers") << "5.10" << QString();
        QTest::newRow("text") << "unknown" << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void osVersionFromRelease()
    {
        QFETCH(QString, release);
        QFETCH(QString, expected);
        QCOMPARE(KWAgentInfo::osVersionFromRelease(release), expected);
        // A null QString compares equal to an empty one, so the line above cannot tell them apart.
        // Absence has to be null here.
        QCOMPARE(KWAgentInfo::osVersionFromRelease(release).isNull(), expected.isNull());
    }

    void deviceModelFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("firmware line") << QByteArray("20XW0055GE\n") << "20XW0055GE";
        // Once the blanks are trimmed nothing is left, and that counts as absent, not as an empty
        // model.
        QTest::newRow("blanks only") << QByteArray("   \n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        // Whatever the firmware says can never add a line to a request header.
        QTest::newRow("line breaks and controls dropped") << QByteArray("Box\r\nX-Evil: 1\x01") << "BoxX-Evil: 1";
        QTest::newRow("non-ASCII dropped") << QByteArray("Ma\xe7hine") << "Mahine";
    }

    void deviceModelFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString model = KWAgentInfo::deviceModelFromFile(writeFile(QStringLiteral("product_name"), content));
        QCOMPARE(model, expected);
        QCOMPARE(model.isNull(), expected.isNull());
    }

    void unreadableModelIsAbsent()
    {
        // Neither a path that does not exist nor one that cannot be read as a file may yield an
        // empty, non-null model.
        QVERIFY(KWAgentInfo::deviceModelFromFile(m_dir.filePath(QStringLiteral("missing"))).isNull());
        QVERIFY(KWAgentInfo::deviceModelFromFile(m_dir.path()).isNull());   // a folder
    }

    void sharedRecordFromTheRunningSystem()
    {
        const KWAgentInfo &info = KWAgentInfo::sharedInstance();
        QCOMPARE(&KWAgentInfo::sharedInstance(), &info);
        QCOMPARE(info.osName(), QStringLiteral("MacOS"));
        QCOMPARE(info.appName(), QCoreApplication::applicationName());
        QCOMPARE(info.appVersion(), QStringLiteral(QUORVA_VERSION));
        QVERIFY(!info.appBuildVersion().isEmpty());
        QCOMPARE(info.language(), QStringLiteral("en_US"));
        QVERIFY2(info.timezone().startsWith(QStringLiteral("UTC (")), qPrintable(info.timezone()));
        // The version is either absent or made of three numbers, hence exactly two dots.
        QVERIFY(info.osVersion().isNull() || info.osVersion().count(QLatin1Char('.')) == 2);

        const QString agent = info.httpAgentRepresentation();
        QCOMPARE(agent, info.makeHttpAgentRepresentation());
        QVERIFY(agent.startsWith(info.appName() + QStringLiteral("/(") + info.appVersion() + QStringLiteral(") (Build ")));
        QVERIFY(agent.endsWith(QStringLiteral(";)")));
        // Only printable ASCII, 0x20 to 0x7e, may appear, which also rules out line breaks inside
        // a header value.
        for (const QChar c : agent)
            QVERIFY(c.unicode() >= 0x20 && c.unicode() < 0x7f);
        // The model may hold semicolons of its own, so the count is relative to it: a model with
        // none gives one separator, a model with two gives three.
        QCOMPARE(info.clientIdentifier().count(QLatin1Char(';')), info.deviceModel().count(QLatin1Char(';')) + 1);
    }
};

QUORVA_TEST_MAIN(TestKWAgentInfo)
#include "tst_KWAgentInfo.moc"
