#include "QuorvaTest.h"
#include "QuorvaTestLog.h"
#include "UserFolderTestHelpers.h"

#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVStandardPaths.h"
#include "QVUserDefaults.h"
#include "QVV2LocalDataMigrate.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QString kPreviousUserId = QStringLiteral("quorva_userinfo_userid");
const QString kPreviousUserEmail = QStringLiteral("quorva_userinfo_username");
const QString kPreviousAutoSync = QStringLiteral("quorva_auto_sync_takes_place");

QVUserDefaults &defaults()
{
    return QVUserDefaults::standardUserDefaults();
}

// Sets the key to the value, or removes it for an invalid value.
void setDefault(const QString &key, const QVariant &value)
{
    defaults().setObject(value, key);
}

} // namespace

class tst_QVV2LocalDataMigrate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        for (const QString &key : {QVKeyUpgradeMarkV40, kPreviousUserId, kPreviousUserEmail, kPreviousAutoSync})
            defaults().removeObjectForKey(key);
        QVV2LocalDataMigrate::closeDB1_0();
        QuorvaTest::restartLog();
    }

    void previousUser_data()
    {
        QTest::addColumn<QVariant>("mark");
        QTest::addColumn<QVariant>("userId");
        QTest::addColumn<QVariant>("email");
        QTest::addColumn<QString>("expectedId");      // null: none
        QTest::addColumn<QString>("expectedEmail");   // null: none
        const QVariant none;
        QTest::newRow("not yet migrated") << none << QVariant("42") << QVariant("ann@example.com") << "42"
                                          << "ann@example.com";
        QTest::newRow("mark false") << QVariant(false) << QVariant("42") << QVariant("ann@example.com") << "42"
                                    << "ann@example.com";
        QTest::newRow("an e-mail without id") << none << none << QVariant("ann@example.com") << QString() << QString();
        QTest::newRow("an empty id") << none << QVariant("") << QVariant("ann@example.com") << QString() << QString();
        QTest::newRow("an id without e-mail") << none << QVariant("42") << QVariant("") << "42" << QString();
        QTest::newRow("migrated already") << QVariant(true) << QVariant("42") << QVariant("ann@example.com")
                                          << QString() << QString();
    }
    void previousUser()
    {
        QFETCH(QVariant, mark);
        QFETCH(QVariant, userId);
        QFETCH(QVariant, email);
        QFETCH(QString, expectedId);
        QFETCH(QString, expectedEmail);
        setDefault(QVKeyUpgradeMarkV40, mark);
        setDefault(kPreviousUserId, userId);
        setDefault(kPreviousUserEmail, email);
        QCOMPARE(QVV2LocalDataMigrate::upgradingUserId(), expectedId);
        QCOMPARE(QVV2LocalDataMigrate::upgradingUserEmail(), expectedEmail);
        QCOMPARE(QVV2LocalDataMigrate::isUpgraded(), mark.toBool());
    }

    void markIsStored()
    {
        QVERIFY(!QVV2LocalDataMigrate::isUpgraded());
        QVERIFY(QVV2LocalDataMigrate::setUpgraded());
        QVERIFY(QVV2LocalDataMigrate::isUpgraded());
        QSettings stored(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Quorva/Quorva.conf")),
                         QSettings::IniFormat);
        QVERIFY(stored.value(QVKeyUpgradeMarkV40).toBool());
    }

    void autoSyncChoiceMoves_data()
    {
        QTest::addColumn<QVariant>("previous");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QVariant() << "any";
        QTest::newRow("0") << QVariant(0) << "any";
        QTest::newRow("1, Wi-Fi only") << QVariant(1) << "wifi";
        QTest::newRow("2") << QVariant(2) << "any";
    }
    void autoSyncChoiceMoves()
    {
        QFETCH(QVariant, previous);
        QFETCH(QString, expected);
        UserFolderTest::UserFolder folder;
        QVERIFY(folder.isValid());
        setDefault(kPreviousAutoSync, previous);
        QVERIFY(QVV2LocalDataMigrate::migrateSettings());
        QVPropertyList::sharedInstanceReset();   // read back from the file
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)
                     ->stringForKey(QVKeyAutoSyncNetWorkCondition),
                 expected);
    }

    void olderDatabaseFile()
    {
        const QString path = QVV2LocalDataMigrate::db1_0Path();
        QCOMPARE(path, QDir(QVStandardPaths::quorvaDirectory()).filePath(QStringLiteral("Quorva.sqlite")));
        QVERIFY(!QVV2LocalDataMigrate::isDB1_0Validate());

        // A folder where the file should be cannot be opened; nothing is kept.
        QVERIFY(QDir().mkpath(path));
        QVERIFY(!QVV2LocalDataMigrate::db1_0());
        QVERIFY(!QuorvaTest::logLines(QStringLiteral("QVLogProcessError(bRetCode)")).isEmpty());
        QVERIFY(QDir(path).removeRecursively());

        SQLite::Database *db = QVV2LocalDataMigrate::db1_0();
        QVERIFY(db);
        QCOMPARE(QVV2LocalDataMigrate::db1_0(), db);   // one connection
        QVERIFY(QVV2LocalDataMigrate::isDB1_0Validate());
        QVV2LocalDataMigrate::closeDB1_0();
        QVERIFY(QFile::remove(path));
    }
};

QUORVA_TEST_MAIN(tst_QVV2LocalDataMigrate)
#include "tst_QVV2LocalDataMigrate.moc"
