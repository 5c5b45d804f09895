#pragma once

#include "QVObject.h"

// The owner of the daily performance page.
class DailyPerformanceBox : public QVObject
{
public:
    bool isDailyPerformanceBox() const override { return true; }
};
