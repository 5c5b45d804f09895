/*
 * Saves contacts and maintains the comma-separated list of recent e-mail addresses. The two paths
 * are independent: saveContact goes through the database and refreshes the cached contacts, while
 * saveToFrequentContact touches only the settings store.
 */
#include "QVBizContact.h"

#include "QVDBContact.h"
#include "QVDatabase.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVOperation.h"
#include "QVPropertyList.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"

QVBizContact &QVBizContact::sharedInstance()
{
    static QVBizContact instance;
    return instance;
}

bool QVBizContact::saveContact(const ContactPtr &contact) const
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(contact && db, "contact"))
        return false;
    if (!QVRuleCheck(contact->email().size() > 0, "[contact.email length] > 0"))
        return false;
    const QVNewItemStamps stamps(*contact);
    qint32 opType = OpTypeUpdate;
    if (isBlank(contact->uuid())) {
        contact->setUuid(createUUID());
        contact->setCreated(now);
        if (isEmptyString(contact->name()))
            contact->setName(contact->email());
        opType = OpTypeCreate;
    }
    // Runs after the default name is set, so a long address used as name is cut too: 34 units
    // become at most 30, while the e-mail field keeps its full length.
    if (contact->name().size() > MaxNameLength)
        contact->setName(stringByCuttingToLength(contact->name(), MaxNameLength));
    contact->setUpdated(now);
    const bool bRetCode = QVStoreWithOperation([&] { return db->dbContact().save(contact, false); },
                                               [&] { return QVOperation::appendOpOfContact(*contact, opType); });
    if (!bRetCode)
        stamps.restore();
    // Reloaded either way: a failed store leaves the table as it was, and the list with it.
    QVGlobalData::sharedInstance().reloadContacts();
    return QVLogProcessError(bRetCode);
}

bool QVBizContact::saveToFrequentContact(const ContactPtr &contact) const
{
    if (!contact || isEmptyString(contact->email()))
        return false;
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (!QVLogProcessError(settings != nullptr))
        return false;
    const QString stored = settings->stringForKey(QVKeyFrequentContacts);
    // An empty string is handled apart because split() would turn it into a list with one empty
    // entry, which would take up a place.
    QStringList emails = isEmptyString(stored) ? QStringList() : stored.split(QLatin1Char(','));
    // Removed before the size test, so a known address only moves to the front. From "a,b,c",
    // adding b gives "b,a,c"; adding d drops c and gives "d,a,b".
    emails.removeOne(contact->email());
    if (emails.size() >= MaxFrequent)
        emails.removeAt(MaxFrequent - 1);
    emails.prepend(contact->email());
    settings->setObject(emails.join(QLatin1Char(',')), QVKeyFrequentContacts);
    return QVLogProcessError(settings->synchronize());
}
