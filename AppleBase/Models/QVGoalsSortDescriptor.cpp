/*
 * Orders goals through positionThenCreated once kindGuard, given the isGoal test, returns 0; any
 * other guard result is final.
 */
#include "QVGoalsSortDescriptor.h"

const QVGoalsSortDescriptor &QVGoalsSortDescriptor::sortDescriptor()
{
    static const QVGoalsSortDescriptor instance;
    return instance;
}

int QVGoalsSortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    if (const int guard = kindGuard(first, second, &QVObject::isGoal))
        return guard;
    return positionThenCreated(first, second);
}
