#pragma once

#include "Contact.h"
#include "QVDBTableAccess.h"
#include "QVSQLValue.h"

#include <QList>
#include <QString>
#include <optional>

#include <nlohmann/json_fwd.hpp>

// The contact table (zcontact): one row per contact, keyed by ZUUID. It keeps no state; every
// operation takes the shared connection anew and binds every outside value. Failures are logged
// ("db != nil", "results != nil", "bRetCode") and, when SQLite reported them, stored as local
// error reports under the category "contact".
class QVDBContact
{
public:
    // Updates the contact's row when one with its uuid exists, inserts it otherwise. ZUSN is
    // written only when the contact comes from the server, so a local save keeps the stored
    // sequence number. Joins a transaction the caller has open; begins none of its own.
    bool save(const ContactPtr &contact, bool fromServer) const;
    // Deletes the contact's row for good. A contact without a uuid (none, empty or "<null>") has
    // nothing to delete and answers true. Without a transaction of the caller's it runs in one of
    // its own, which is committed only when every step succeeded and rolled back otherwise; a
    // failed commit answers false. Inside the caller's transaction a failure answers false and
    // leaves the transaction to the caller.
    bool destroy(const ContactPtr &contact) const;

    // The contacts that are not deleted, by position; none when the query fails.
    std::optional<QList<ContactPtr>> findAll() const;
    // The contacts that are not deleted and have accepted (status "passed"), by position; none
    // when the query fails.
    std::optional<QList<ContactPtr>> findAllPassed() const;
    // The row with that uuid, deleted or not; null for an empty uuid or when there is none.
    ContactPtr findById(const QString &uuid) const;
    // The first contact that is not deleted and has that user id; null for an empty id.
    ContactPtr findByUserId(const QString &userId) const;
    // The first row with that e-mail, deleted rows included; null for an empty e-mail.
    ContactPtr findByEmail(const QString &email) const;

    // Whether a row (deleted ones included) has that e-mail; false, after the "[Assert]" line
    // "Empty email", for an empty one.
    bool isEmailExisted(const QString &email) const;
    // Whether a row has that uuid; false, after the "[Assert]" line "Empty UUID", for an empty one.
    bool isIdExisted(const QString &uuid) const;

    // Column name → value of the contact's row; every column present, a missing value as null.
    nlohmann::json sqlParametersDictionaryOfContact(const Contact &contact, bool fromServer) const;
    // The row reader: one contact per row of the query; none when the query fails.
    std::optional<QList<ContactPtr>> queryContacts(const QString &sql, const QList<QVSQLValue> &args) const;

private:
    ContactPtr queryFirstContact(const QString &sql, const QList<QVSQLValue> &args) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBContact"), QStringLiteral("zcontact"), QStringLiteral("ZUUID"),
                            QStringLiteral("contact")};
};
