/*
 * Runs a first download against a local service whose new account already holds the fixed boxes,
 * then checks the result twice: in the database through plain SQL, and in the shared global data
 * after a reload. The order matters: the client's state, database and property list are renewed
 * before the account is created and stored, and the synchronizer runs last.
 */
#include "../Database/DatabaseTestFixture.h"
#include "LocalServiceFixture.h"

#include "QVDefines.h"
#include "QVGlobalData.h"
#include "QVPropertyList.h"
#include "QVSynchronizer.h"

using namespace DatabaseTest;
using namespace LocalServiceTest;

// A new account of the local service holds the fixed boxes, so that the first download fills the
// client's box table and every fixed list can be shown.
class TestQVFixedBoxesDownload : public QObject
{
    Q_OBJECT

    LocalService m_service;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    void firstDownloadStoresTheFixedBoxes()
    {
        restartLog();
        resetClientState();
        const QString path = openFreshDatabase();
        QVERIFY(!path.isEmpty());
        QVPropertyList::sharedInstanceReset();
        const QString account = QStringLiteral("boxes@example.org");
        m_service.store().setFixedBoxes(true);
        QVERIFY(m_service.store().createAccount(account, password, QString::fromLatin1(SyncService::international)));
        storeAccount(account, password);

        QVSynchronizer sync;
        QVERIFY(sync.downloadInitialData());
        QCOMPARE(queryPlain(path, QStringLiteral("select ztype from ZBOX where zhidden = 0 order by zusn")),
                 QVDefines::getQuorvaBoxTypes());
        // Counts distinct identifiers, so two boxes sharing one zuuid would make the count fall
        // short of the number of types.
        QCOMPARE(queryPlain(path, QStringLiteral("select count(distinct zuuid) from ZBOX")),
                 QStringList{QString::number(QVDefines::getQuorvaBoxTypes().size())});
        QVGlobalData &data = QVGlobalData::sharedInstance();
        data.reloadBoxes();
        QVERIFY(data.boxWithType(QVBoxTypeToday));
        QVERIFY(!data.isTomorrowHidden());
        UnInitQuorvaLog();
    }
};

QUORVA_TEST_MAIN(TestQVFixedBoxesDownload)
#include "tst_QVFixedBoxesDownload.moc"
