/*
 * Returns kindGuard's answer when it is not 0 and otherwise leaves the whole comparison to
 * positionThenCreated, through one shared instance.
 */
#include "QVContextsSortDescriptor.h"

const QVContextsSortDescriptor &QVContextsSortDescriptor::sortDescriptor()
{
    static const QVContextsSortDescriptor instance;
    return instance;
}

int QVContextsSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isContext))
        return guard;
    return positionThenCreated(first, second);
}
