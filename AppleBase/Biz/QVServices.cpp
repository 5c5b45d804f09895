/*
 * Connects the hooks of the lower layers to the account, the settings store, the report database
 * and the rule services. QVInstallServices() makes one long-lived object for each interface and
 * registers it, together with two plain functions. From then on control comes in through those
 * hooks: display settings are forwarded to the account or the property list, an opened database
 * sets up the box list loader, and re-spaced items go to the rule service of their kind.
 */
#include "QVServices.h"

#include "Context.h"
#include "Goal.h"
#include "Project.h"
#include "QVBizManualSort.h"
#include "QVBizRuleServices.h"
#include "QVBizTask.h"
#include "QVBoxListLoader.h"
#include "QVDatabase.h"
#include "QVPropertyList.h"
#include "QVReportLog.h"
#include "QVReportLogDatabase.h"
#include "QVRuleServices.h"
#include "QVSettings.h"
#include "QVUserAccount.h"
#include "SubTask.h"
#include "Task.h"

namespace {

// The display settings as the signed-in account and the settings store of this computer hold them.
class AccountSettingsSource final : public QVSettingsSource
{
public:
    // The current account is asked on each call and nothing is cached here, so a change of account
    // needs no notice to this object.
    QString dateFormat() const override { return QVUserAccount::currentAccount().dateFormat(); }
    void setDateFormat(const QString &format) override
    {
        // Setting and saving go together: the setter alone would leave storing the new format to
        // some later save of the account.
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
        // Tells a missing key from a stored 0, which integerSetting() cannot do: it answers 0 when
        // there is no store.
        return store && store->objectForKey(key).isValid();
    }
    qint64 integerSetting(const QString &key) const override
    {
        const std::shared_ptr<QVPropertyList> store = settingsStore();
        return store ? store->integerForKey(key) : 0;
    }
    void setIntegerSetting(qint64 value, const QString &key) override
    {
        // Without a store the value is not kept; with one it is synchronized after each change.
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

// Manual positions store what they re-space through the rule service of each kind: tasks through
// the task rules, the others through the installed rule services.
bool storeRespacedItem(QVBizManualSort::Kind kind, const QVObjectPtr &item)
{
    using Kind = QVBizManualSort::Kind;
    // Looked up per call, not remembered, so services installed after this function was registered
    // are the ones used.
    QVRuleServices &services = QVRuleServices::installed();
    switch (kind) {
    case Kind::Task:
        // The static casts check nothing at run time: `kind` must match the real class of `item`,
        // or the rule service works on an object of the wrong type.
        return QVBizTask::sharedInstance().save(std::static_pointer_cast<Task>(item));
    case Kind::Project:
        return services.saveProject(std::static_pointer_cast<Project>(item));
    case Kind::Context:
        return services.saveContext(std::static_pointer_cast<Context>(item));
    case Kind::Goal:
        return services.saveGoal(std::static_pointer_cast<Goal>(item));
    case Kind::SubTask:
        return services.saveSubTask(std::static_pointer_cast<SubTask>(item));
    case Kind::None:
        break;
    }
    // Reached for None: nothing is stored, and the caller is told so by false.
    return false;
}

} // namespace

void QVInstallServices()
{
    // Made once and never destroyed, so that nothing run late at exit meets a destroyed service.
    static AccountSettingsSource *const settingsSource = new AccountSettingsSource;
    static EngineDatabaseDelegate *const databaseDelegate = new EngineDatabaseDelegate;
    QVReportLogSetStore(&QVReportLogStoreInDatabase);
    QVSettings::setSource(settingsSource);
    QVDatabase::setDelegate(databaseDelegate);
    QVBizManualSort::setItemStore(&storeRespacedItem);
    // Not owned by the registry, hence the static pointer. It may come after setItemStore()
    // because storeRespacedItem() asks for the installed services only when an item is stored.
    static QVBizRuleServices *const ruleServices = new QVBizRuleServices;
    QVRuleServices::install(ruleServices);
}
