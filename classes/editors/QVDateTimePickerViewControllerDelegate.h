#pragma once

#include "QVDate.h"

class KWViewController;

// Hears the date a date picker's user picked. The picker calls it once per pick; closing the
// picker without a pick tells nothing.
class QVDateTimePickerViewControllerDelegate
{
public:
    virtual ~QVDateTimePickerViewControllerDelegate() = default;
    virtual void datetimePickerDidPickDate(KWViewController *picker, const QVDate &date) = 0;
};
