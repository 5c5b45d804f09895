/*
 * Checks that picking a server region changes three things together: the region name, the base URL
 * of the shared HTTP client, and the choice written to the sync property list. Region, client and
 * defaults are process-wide state, so init() puts two test hosts into the user defaults and then
 * drops the remembered region and client. A data row applies its selections in order and
 * afterwards compares the final region and URL. The storage test works in a temporary folder,
 * because the property list is found through the working directory.
 */
#include "QuorvaTest.h"

#include "QVHttpClient.h"
#include "QVHttpSettings.h"
#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVServerRegion.h"
#include "QVUserDefaults.h"

class TestQVServerRegion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row as well, so a region picked by one row does not reach
    // the next; the "default" row, which selects nothing, depends on that.
    void init()
    {
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.setObject(QStringLiteral("intl.test:1443"), QVKeyAPIHostInternational);
        defaults.setObject(QStringLiteral("cn.test:2443"), QVKeyAPIHostMainlandChina);
        defaults.setObject(true, QVKeyHasIPSetDefault);
        QVServerRegion::forget();
        QVHttpClient::reset();
    }

    void cleanup()
    {
        QVHttpClient::reset();
    }

    void selectionAndHosts_data()
    {
        QTest::addColumn<QStringList>("selections");   // "switch" switches
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("baseURL");
        QTest::newRow("default") << QStringList() << QVStrServerNameInternational << QStringLiteral("https://intl.test:1443");
        QTest::newRow("mainland") << QStringList{QVStrServerNameMainlandChina} << QVStrServerNameMainlandChina
                                  << QStringLiteral("https://cn.test:2443");
        // Mainland is picked first so that keeping the current region gives a different result
        // from falling back to the international default.
        QTest::newRow("unknown keeps") << QStringList{QVStrServerNameMainlandChina, QStringLiteral("moon")}
                                       << QVStrServerNameMainlandChina << QStringLiteral("https://cn.test:2443");
        QTest::newRow("empty keeps") << QStringList{QString()} << QVStrServerNameInternational << QStringLiteral("https://intl.test:1443");
        QTest::newRow("switch") << QStringList{QStringLiteral("switch")} << QVStrServerNameMainlandChina << QStringLiteral("https://cn.test:2443");
        QTest::newRow("switch twice") << QStringList{QStringLiteral("switch"), QStringLiteral("switch")}
                                      << QVStrServerNameInternational << QStringLiteral("https://intl.test:1443");
    }

    void selectionAndHosts()
    {
        QFETCH(QStringList, selections);
        QFETCH(QString, region);
        QFETCH(QString, baseURL);
        for (const QString &selection : selections) {
            // Holding the old client keeps its address in use, so a rebuilt client cannot land on
            // the same address and look unchanged.
            const std::shared_ptr<QVHttpClient> before = QVHttpClient::sharedInstance();
            if (selection == QLatin1String("switch"))
                QVServerRegion::switchServer();
            else
                QVServerRegion::setServerName(selection);
            QVERIFY(QVHttpClient::sharedInstance() != before);   // every selection rebuilds the client
        }
        QCOMPARE(QVServerRegion::serverName(), region);
        QCOMPARE(QVServerRegion::isCurrentServerMainlandChina(), region == QVStrServerNameMainlandChina);
        QCOMPARE(QVHttpClient::sharedInstance()->baseURL().toString(), baseURL);
    }

    void choiceIsStoredPerUser()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        // Drops lists already opened from the former folder; the save below then goes to the
        // temporary one.
        QVPropertyList::sharedInstanceReset();
        QVServerRegion::setServerName(QVStrServerNameMainlandChina);
        QVServerRegion::saveSeverOption();
        // The second reset makes the next access read from disk, so the comparison proves that the
        // choice was written and not just held in memory.
        QVPropertyList::sharedInstanceReset();
        const auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        QCOMPARE(store->stringForKey(QVKeyServerSelected), QVStrServerNameMainlandChina);
        QVPropertyList::sharedInstanceReset();
        // Must happen before return, when the QTemporaryDir removes the folder that is still the
        // working directory.
        QDir::setCurrent(previous);
    }
};

QUORVA_TEST_MAIN(TestQVServerRegion)
#include "tst_QVServerRegion.moc"
