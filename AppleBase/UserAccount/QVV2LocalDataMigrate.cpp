#include "QVV2LocalDataMigrate.h"

#include "QVKeys.h"
#include "QVLog.h"
#include "QVPropertyList.h"
#include "QVStandardPaths.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>

#include <memory>

namespace {

// What the previous version left in the user defaults; only read here.
const QString kPreviousUserId = QStringLiteral("quorva_userinfo_userid");
const QString kPreviousUserEmail = QStringLiteral("quorva_userinfo_username");
const QString kPreviousAutoSync = QStringLiteral("quorva_auto_sync_takes_place");
constexpr qint64 kPreviousAutoSyncWifiOnly = 1;

std::unique_ptr<SQLite::Database> &olderConnection()
{
    static std::unique_ptr<SQLite::Database> connection;
    return connection;
}

} // namespace

bool QVV2LocalDataMigrate::isUpgraded()
{
    return QVUserDefaults::standardUserDefaults().boolForKey(QVKeyUpgradeMarkV40);
}

bool QVV2LocalDataMigrate::setUpgraded()
{
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(true, QVKeyUpgradeMarkV40);
    return defaults.synchronize();
}

QString QVV2LocalDataMigrate::upgradingUserId()
{
    if (isUpgraded())
        return {};
    const QString userId = QVUserDefaults::standardUserDefaults().stringForKey(kPreviousUserId);
    return isBlank(userId) ? QString() : userId;
}

QString QVV2LocalDataMigrate::upgradingUserEmail()
{
    if (isUpgraded() || upgradingUserId().isNull())
        return {};
    const QString email = QVUserDefaults::standardUserDefaults().stringForKey(kPreviousUserEmail);
    return isBlank(email) ? QString() : email;
}

bool QVV2LocalDataMigrate::migrateSettings()
{
    const qint64 autoSync = QVUserDefaults::standardUserDefaults().integerForKey(kPreviousAutoSync);
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (!QVLogProcessError(settings != nullptr))
        return false;
    settings->setObject(autoSync == kPreviousAutoSyncWifiOnly ? QVStrSyncUnderNetworkWifi : QVStrSyncUnderNetworkAny,
                        QVKeyAutoSyncNetWorkCondition);
    QVUserAccount::currentAccount().save();
    return settings->synchronize();
}

QString QVV2LocalDataMigrate::db1_0Path()
{
    return QDir(QVStandardPaths::quorvaDirectory()).filePath(QStringLiteral("Quorva.sqlite"));
}

bool QVV2LocalDataMigrate::isDB1_0Validate()
{
    return QFileInfo::exists(db1_0Path());
}

SQLite::Database *QVV2LocalDataMigrate::db1_0()
{
    std::unique_ptr<SQLite::Database> &connection = olderConnection();
    if (connection)
        return connection.get();
    bool bRetCode = true;
    try {
        connection = std::make_unique<SQLite::Database>(
            QFile::encodeName(db1_0Path()).toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
    } catch (const std::exception &error) {
        QVLogError(QStringLiteral("Cannot open the older database: %1").arg(QString::fromUtf8(error.what())));
        bRetCode = false;
    }
    QVLogProcessError(bRetCode);
    return connection.get();
}

void QVV2LocalDataMigrate::closeDB1_0()
{
    olderConnection().reset();
}
