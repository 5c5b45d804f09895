/*
 * Reads and writes contacts as rows of zcontact. save leaves the choice between insert and update
 * to m_table, while destroy wraps its delete in a QVDBTransaction. The finders go through
 * queryContacts, those for a single contact by way of queryFirstContact; the existence tests ask
 * m_table directly and build no contacts. The finders differ in whether rows with a deletion date
 * count, so replacing one by another can bring deleted contacts back into a result.
 */
#include "QVDBContact.h"

#include "QVDBTransaction.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Has to cover the same columns as sqlParametersDictionaryOfContact. If a column were written
// there but not read here, a loaded contact would lack its value, and the next save of that
// contact would overwrite the stored one.
ContactPtr contactFromRow(const QVResultSet &row)
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(row.stringForColumn("ZUUID"));
    contact->setName(row.stringForColumn("ZNAME"));
    contact->setEmail(row.stringForColumn("ZEMAIL"));
    contact->setGroups(row.stringForColumn("ZGROUPS"));
    contact->setNotes(row.stringForColumn("ZNOTES"));
    contact->setPhone(row.stringForColumn("ZPHONE"));
    contact->setStatus(row.stringForColumn("ZSTATUS"));
    contact->setGroupBy(row.stringForColumn("ZGROUPBY"));
    contact->setUserId(row.stringForColumn("ZUSER_ID"));
    contact->setAvatarId(row.stringForColumn("zavatar_id"));
    contact->setCreated(row.dateForColumn("ZCREATED"));
    contact->setUpdated(row.dateForColumn("ZUPDATED"));
    contact->setDeleted(row.dateForColumn("ZDELETED"));
    contact->setBirthday(row.dateForColumn("ZBIRTHDAY"));
    contact->setPosition(row.longLongIntForColumn("ZPOS"));
    contact->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    return contact;
}

} // namespace

json QVDBContact::sqlParametersDictionaryOfContact(const Contact &contact, bool fromServer) const
{
    json dict = json::object();
    if (fromServer)
        setSQLValue(dict, "ZUSN", contact.serialNo());
    setSQLValue(dict, "ZUUID", contact.uuid());
    setSQLValue(dict, "ZPOS", contact.position());
    setSQLValue(dict, "ZCREATED", contact.created());
    setSQLValue(dict, "ZUPDATED", contact.updated());
    setSQLValue(dict, "ZDELETED", contact.deleted());
    setSQLValue(dict, "ZEMAIL", contact.email());
    setSQLValue(dict, "ZNAME", contact.name());
    setSQLValue(dict, "ZBIRTHDAY", contact.birthday());
    setSQLValue(dict, "ZGROUPS", contact.groups());
    setSQLValue(dict, "ZNOTES", contact.notes());
    setSQLValue(dict, "ZPHONE", contact.phone());
    setSQLValue(dict, "ZSTATUS", contact.status());
    setSQLValue(dict, "ZUSER_ID", contact.userId());
    setSQLValue(dict, "zavatar_id", contact.avatarId());
    setSQLValue(dict, "ZGROUPBY", contact.groupBy());
    return dict;
}

bool QVDBContact::save(const ContactPtr &contact, bool fromServer) const
{
    if (!QVLogProcessError(contact != nil))
        return false;
    return m_table.save(contact->uuid(), sqlParametersDictionaryOfContact(*contact, fromServer),
                        QStringLiteral("-[QVDBContact save:fromServer:]"), QString());
}

bool QVDBContact::destroy(const ContactPtr &contact) const
{
    if (!contact || isJsonStringBlank(contact->uuid()))
        return true;
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;

    // Has to be open before the delete runs, otherwise the rollback below would have nothing to
    // undo.
    QVDBTransaction transaction(*db);
    bool bRetCode = transaction.isActive();
    if (!QVLogProcessError(bRetCode))
        return false;
    bRetCode = m_table.destroy(contact->uuid(), QStringLiteral("-[QVDBContact destroy:]"), QString());
    if (!bRetCode) {
        // Nothing of a failed delete may stay: undo whatever part of it ran (a trigger's writes,
        // rows already removed) when the transaction is ours; the caller's is left to the caller.
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}

std::optional<QList<ContactPtr>> QVDBContact::queryContacts(const QString &sql, const QList<QVSQLValue> &args) const
{
    // Filled by the row callback during the query. If the query fails part way, the contacts
    // gathered so far are dropped and the caller gets no list, so an empty list means that no row
    // matched.
    QList<ContactPtr> contacts;
    const QVDBReport report = QVDBReport::ofOperation(QStringLiteral("contact"),
                                                      QStringLiteral("-[QVDBContact queryContacts:args:]"), QString());
    if (!m_table.query(sql, args, "results != nil", report,
                       [&](const QVResultSet &row) { contacts << contactFromRow(row); }))
        return std::nullopt;
    return contacts;
}

ContactPtr QVDBContact::queryFirstContact(const QString &sql, const QList<QVSQLValue> &args) const
{
    const std::optional<QList<ContactPtr>> contacts = queryContacts(sql, args);
    // A failed query and a query without a match both end as null here; only the list finders keep
    // them apart.
    if (!contacts || contacts->isEmpty())
        return {};
    return contacts->first();
}

std::optional<QList<ContactPtr>> QVDBContact::findAll() const
{
    return queryContacts(QStringLiteral("select * from zcontact where zdeleted is null order by zpos asc"), {});
}

std::optional<QList<ContactPtr>> QVDBContact::findAllPassed() const
{
    // The status is bound like an outside value; the conversion to QString makes it a text
    // argument.
    return queryContacts(
        QStringLiteral("select * from zcontact where zdeleted is null and zstatus = ? order by zpos asc"),
        {QString(QVStrContactStatusPassed)});
}

ContactPtr QVDBContact::findById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return {};
    // There is no test on zdeleted, so a caller that needs a live contact has to look at its
    // deletion date.
    return queryFirstContact(QStringLiteral("select * from zcontact where zuuid = ? limit 1"), {uuid});
}

ContactPtr QVDBContact::findByUserId(const QString &userId) const
{
    if (isEmptyString(userId))
        return {};
    // Without an order, SQLite decides which row is returned when several live contacts share the
    // user id.
    return queryFirstContact(QStringLiteral("select * from zcontact where zuser_id = ? and zdeleted is null limit 1"),
                             {userId});
}

ContactPtr QVDBContact::findByEmail(const QString &email) const
{
    if (isEmptyString(email))
        return {};
    // A live and a deleted row may hold the same address, and either can be the one returned.
    return queryFirstContact(QStringLiteral("select * from ZCONTACT where zemail = ? limit 1"), {email});
}

bool QVDBContact::isEmailExisted(const QString &email) const
{
    // An empty address would match rows stored with an empty text, so it is turned away before
    // counting.
    if (isEmptyString(email)) {
        QVLogAssert(QStringLiteral("Empty email"));
        return false;
    }
    // The count covers duplicates: three rows with the address give 3, which is above 0 and
    // answers true.
    return m_table.queryLonglongValue(QStringLiteral("select count(*) from zcontact where zemail = ?"), {email}) > 0;
}

bool QVDBContact::isIdExisted(const QString &uuid) const
{
    return m_table.exists(uuid);
}
