/*
 * Compares two projects by activity, then hands pairs of equal activity to the shared position and
 * creation comparison.
 */
#include "QVProjectsSortDescriptor.h"

#include "Project.h"

const QVProjectsSortDescriptor &QVProjectsSortDescriptor::sortDescriptor()
{
    static const QVProjectsSortDescriptor instance;
    return instance;
}

int QVProjectsSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isProject))
        return guard;
    // The casts rely on the guard above having returned for any pair that is not two projects.
    const bool firstActive = static_cast<const Project &>(*first).isActive();
    const bool secondActive = static_cast<const Project &>(*second).isActive();
    if (firstActive != secondActive)
        return firstActive ? -1 : 1;
    return positionThenCreated(first, second);
}
