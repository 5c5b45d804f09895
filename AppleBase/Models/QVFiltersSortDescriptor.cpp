/*
 * Compares two titles with QVComparePinyin once kindGuard returns 0; the unchecked casts to Filter
 * depend on that guard, so it has to run first.
 */
#include "QVFiltersSortDescriptor.h"

#include "Filter.h"
#include "QVPinyin.h"

const QVFiltersSortDescriptor &QVFiltersSortDescriptor::sortDescriptor()
{
    static const QVFiltersSortDescriptor instance;
    return instance;
}

int QVFiltersSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isFilter))
        return guard;
    return QVComparePinyin(static_cast<const Filter &>(*first).title(), static_cast<const Filter &>(*second).title());
}
