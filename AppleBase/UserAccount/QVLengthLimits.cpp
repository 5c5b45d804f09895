/*
 * Fixed description length limits, each the same for every caller.
 */
#include "QVLengthLimits.h"

qint32 lengthLimitTaskDescription()
{
    return 10000;
}

qint32 lengthLimitProjectDescription()
{
    return 10000;
}

qint32 lengthLimitGoalDescription()
{
    return 10000;
}
