/*
 * Lets kindGuard settle what it can, then picks one sort text per contact and compares the two
 * with QVComparePinyin.
 */
#include "QVContactsSortDescriptor.h"

#include "Contact.h"
#include "QVPinyin.h"
#include "QVStringHelpers.h"

const QVContactsSortDescriptor &QVContactsSortDescriptor::sortDescriptor()
{
    static const QVContactsSortDescriptor instance;
    return instance;
}

int QVContactsSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isContact))
        return guard;
    const auto sortText = [](const QVObject &object) {
        // The unchecked cast relies on kindGuard having already settled each pair that is not two
        // contacts.
        const auto &contact = static_cast<const Contact &>(object);
        return isEmptyString(contact.name()) ? contact.email() : contact.name();
    };
    return QVComparePinyin(sortText(*first), sortText(*second));
}
