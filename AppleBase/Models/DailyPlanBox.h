#pragma once

#include "QVObject.h"

// The owner of the daily plan list.
class DailyPlanBox : public QVObject
{
public:
    bool isDailyPlanBox() const override { return true; }
};
