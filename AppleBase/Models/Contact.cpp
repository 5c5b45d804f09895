#include "Contact.h"

#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVPinyin.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"

#include <algorithm>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The first contact whose field equals the text; null for an empty text.
ContactPtr findFirst(const QList<ContactPtr> &contacts, QString (Contact::*field)() const, const QString &text)
{
    if (isEmptyString(text))
        return {};
    for (const ContactPtr &contact : contacts) {
        if (contact && ((*contact).*field)() == text)
            return contact;
    }
    return {};
}

QString displayName(const Contact &contact)
{
    return isEmptyString(contact.name()) ? contact.email() : contact.name();
}

} // namespace

bool Contact::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_name = stringForKey(dict, "name");
    m_email = stringForKey(dict, "email");
    m_notes = stringForKey(dict, "notes");
    m_phone = stringForKey(dict, "phone");
    m_status = stringForKey(dict, "status");
    m_userId = stringForKey(dict, "user_id");
    m_avatarId = stringForKey(dict, "avatar_id");
    m_groupBy = stringForKey(dict, "group_by");
    m_birthday = dateForKeyInMilliSeconds(dict, "birthday");
    return true;
}

json Contact::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "name", m_name);
    setUnCheckedObject(dict, "email", m_email);
    setUnCheckedObject(dict, "notes", m_notes);
    setUnCheckedObject(dict, "phone", m_phone);
    setUnCheckedObject(dict, "status", m_status);
    setUnCheckedObject(dict, "user_id", m_userId);
    setUnCheckedObject(dict, "avatar_id", m_avatarId);
    setUnCheckedObject(dict, "group_by", m_groupBy);
    setDateInMilliSeconds(dict, "birthday", m_birthday);
    return dict;
}

QString Contact::description() const
{
    return jsonText(toDictionary());
}

bool Contact::isApproved() const
{
    return m_status == QVStrContactStatusPassed;
}

QString Contact::representedName() const
{
    if (isEmptyString(m_email)) {
        QVLogAssert(QStringLiteral("Contact should has email"));
        return QString();
    }
    if (isEmptyString(m_name))
        return m_email;
    return QStringLiteral("%1 (%2)").arg(m_name, m_email);
}

ContactPtr Contact::findContactByEmail(const QString &email, const QList<ContactPtr> &contacts)
{
    return findFirst(contacts, &Contact::email, email);
}

ContactPtr Contact::findContactByUserId(const QString &userId, const QList<ContactPtr> &contacts)
{
    return findFirst(contacts, &Contact::userId, userId);
}

int Contact::compareAsPinyin(const QString &a, const QString &b)
{
    return QVComparePinyin(a, b);
}

int Contact::compareByDisplayName(const Contact &a, const Contact &b)
{
    return compareAsPinyin(displayName(a), displayName(b));
}

QByteArray Contact::pinyinSortKey(const QString &text)
{
    // The sort text's UTF-16 code units big-endian: their byte order is the code-unit order in
    // which QVComparePinyin compares.
    const QString sortText = QVPinyinSortText(text);
    QByteArray key;
    key.reserve(sortText.size() * 2);
    for (const QChar unit : sortText)
        key.append(char(unit.unicode() >> 8)).append(char(unit.unicode() & 0xff));
    return key;
}

QList<ContactPtr> Contact::sortedByDisplayName(QList<ContactPtr> contacts)
{
    return sortedAsPinyin(std::move(contacts), [](const Contact &contact) { return displayName(contact); });
}
