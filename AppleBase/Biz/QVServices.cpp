#include "QVServices.h"

#include "QVBoxListLoader.h"
#include "QVDatabase.h"
#include "QVPropertyList.h"
#include "QVReportLog.h"
#include "QVReportLogDatabase.h"
#include "QVSettings.h"
#include "QVUserAccount.h"

namespace {

// The display settings as the signed-in account and the settings store of this computer hold them.
class AccountSettingsSource final : public QVSettingsSource
{
public:
    QString dateFormat() const override { return QVUserAccount::currentAccount().dateFormat(); }
    void setDateFormat(const QString &format) override
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setDateFormat(format);
        account.save();
    }
    qint64 timeFormat() const override { return QVUserAccount::currentAccount().timeFormat(); }
    void setTimeFormat(qint64 format) override
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setTimeFormat(format);
        account.save();
    }
    QString weekStart() const override { return QVUserAccount::currentAccount().weekStart(); }

    bool hasSetting(const QString &key) const override
    {
        const std::shared_ptr<QVPropertyList> store = settingsStore();
        return store && store->objectForKey(key).isValid();
    }
    qint64 integerSetting(const QString &key) const override
    {
        const std::shared_ptr<QVPropertyList> store = settingsStore();
        return store ? store->integerForKey(key) : 0;
    }
    void setIntegerSetting(qint64 value, const QString &key) override
    {
        if (const std::shared_ptr<QVPropertyList> store = settingsStore()) {
            store->setInteger(value, key);
            store->synchronize();
        }
    }

private:
    static std::shared_ptr<QVPropertyList> settingsStore()
    {
        return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    }
};

class EngineDatabaseDelegate final : public QVDatabaseDelegate
{
public:
    // The in-memory box list now reads this database's box table.
    void databaseDidOpen() override { installBoxListLoader(); }
    bool updateAccountUSN(quint64 usn) override { return QVUserAccount::updateUserUSN(usn); }
};

} // namespace

void QVInstallServices()
{
    // Made once and never destroyed, so that nothing run late at exit meets a destroyed service.
    static AccountSettingsSource *const settingsSource = new AccountSettingsSource;
    static EngineDatabaseDelegate *const databaseDelegate = new EngineDatabaseDelegate;
    QVReportLogSetStore(&QVReportLogStoreInDatabase);
    QVSettings::setSource(settingsSource);
    QVDatabase::setDelegate(databaseDelegate);
}
