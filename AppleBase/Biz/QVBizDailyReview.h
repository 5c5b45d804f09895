#pragma once

#include "DailyReview.h"

// The rule service of daily reviews: stores the review of one day (keyed by its date text) with its
// operation, 1 for the day's first review and 100 afterwards. The row and the operation are
// stored together or not at all. One process-wide instance; main thread only.
class QVBizDailyReview
{
public:
    static QVBizDailyReview &sharedInstance();

    bool save(const DailyReviewPtr &review) const;

private:
    QVBizDailyReview() = default;
};
