#pragma once

#include "GuideTip.h"

// The rule service of guide tips, the collection triggers of the daily plan and review: stores and
// deletes them, each row with its operation in one transaction. A deleted tip keeps its row,
// marked deleted. One process-wide instance; main thread only.
class QVBizGuideTip
{
public:
    static QVBizGuideTip &sharedInstance();

    // A tip with a blank uuid is new (1), any other changed (100). False for an empty content.
    bool saveGuideTip(const GuideTipPtr &guideTip) const;
    // Queues 200; false for a tip without uuid.
    bool deleteGuideTip(const GuideTipPtr &guideTip) const;

private:
    QVBizGuideTip() = default;
};
