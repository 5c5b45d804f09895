/*
 * Decides which API host the sync client uses, from a region name kept in one process-wide field.
 * serverName fills the field on first need and then answers from it; the current host, the switch
 * and the save all go through it. Switching changes the field and resets the client at once, while
 * the store is written only in saveSeverOption.
 */
#include "QVServerRegion.h"

#include "QVHttpClient.h"
#include "QVHttpSettings.h"
#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

namespace {
QString &selectedField()
{
    // Empty means not decided yet, which makes serverName look at the store again.
    static QString field;
    return field;
}

bool isRegionName(const QString &name)
{
    return name == QVStrServerNameInternational || name == QVStrServerNameMainlandChina;
}
} // namespace

QString QVServerRegion::serverName()
{
    QString &field = selectedField();
    if (!field.isEmpty())
        return field;
    if (QVUserAccount::hasLoggedIn()) {
        if (const auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo)) {
            // A missing or unknown stored name is passed over, so the field only ever takes one of
            // the two region names.
            const QString stored = store->stringForKey(QVKeyServerSelected);
            if (isRegionName(stored))
                field = stored;
        }
    }
    // The default is kept in the field too, so a choice stored later is not looked up until forget
    // empties it.
    if (field.isEmpty())
        field = QVStrServerNameInternational;
    return field;
}

void QVServerRegion::setServerName(const QString &name)
{
    if (isRegionName(name))
        selectedField() = name;
    QVHttpClient::reset();
}

QString QVServerRegion::hostOfRegion(const QString &name)
{
    const QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    if (name == QVStrServerNameMainlandChina) {
        const QString host = defaults.stringForKey(QVKeyAPIHostMainlandChina);
        return host.isEmpty() ? QVDefaultAPIHostMainlandChina : host;
    }
    const QString host = defaults.stringForKey(QVKeyAPIHostInternational);
    return host.isEmpty() ? QVDefaultAPIHostInternational : host;
}

QString QVServerRegion::serverAddress()
{
    return hostOfRegion(serverName());
}

void QVServerRegion::saveSeverOption()
{
    const auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
    if (!store)
        return;
    store->removeObjectForKey(QVKeyServerSelected);
    store->setString(serverName(), QVKeyServerSelected);
    store->synchronize();
}

void QVServerRegion::switchServer()
{
    // serverName answers one of the two names, so one branch is taken, and setServerName also
    // resets the client.
    const QString name = serverName();
    if (name == QVStrServerNameMainlandChina)
        setServerName(QVStrServerNameInternational);
    else if (name == QVStrServerNameInternational)
        setServerName(QVStrServerNameMainlandChina);
}

bool QVServerRegion::isCurrentServerMainlandChina()
{
    return serverName() == QVStrServerNameMainlandChina;
}

void QVServerRegion::forget()
{
    selectedField().clear();
}
