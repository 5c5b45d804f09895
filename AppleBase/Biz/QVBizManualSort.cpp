#include "QVBizManualSort.h"

#include "QVGlobalData.h"

qint64 QVBizManualSort::positionOfContext(const QString &contextId)
{
    if (contextId.isEmpty())
        return MaxUsablePosition;
    for (const ContextPtr &context : QVGlobalData::sharedInstance().contexts()) {
        if (context && context->uuid() == contextId)
            return context->position();
    }
    return MaxUsablePosition;
}
