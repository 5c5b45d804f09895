#pragma once

#include "QVObject.h"

// The owner of the daily review list.
class DailyReviewBox : public QVObject
{
public:
    bool isDailyReviewBox() const override { return true; }
};
