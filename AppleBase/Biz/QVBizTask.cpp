#include "QVBizTask.h"

#include "QVGlobalData.h"
#include "QVStringHelpers.h"

ContactPtr QVBizTask::contactOfUserUUID(const QString &userId, const QString &email)
{
    if (isEmptyString(userId) && isEmptyString(email))
        return {};
    const QList<ContactPtr> &contacts = QVGlobalData::sharedInstance().contacts();
    ContactPtr contact = Contact::findContactByUserId(userId, contacts);
    if (!contact)
        contact = Contact::findContactByEmail(email, contacts);
    return contact;
}
