#pragma once

#include <QString>
#include <QtGlobal>

#include <limits>

// Manual positions: the signed 64-bit sort keys of the items the user orders by hand.
class QVBizManualSort
{
public:
    QVBizManualSort() = delete;

    // The highest usable position, 2^63 - 2.
    static constexpr qint64 MaxUsablePosition = std::numeric_limits<qint64>::max() - 1;

    // The sort key of a task's context: the position of the first cached context
    // (QVGlobalData::contexts()) with that uuid; the highest usable position when the text is
    // empty or names no cached context, so tasks without a known context sort after every context.
    static qint64 positionOfContext(const QString &contextId);
};
