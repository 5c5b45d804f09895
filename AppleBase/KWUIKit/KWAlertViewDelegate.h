#pragma once

#include <QtGlobal>

class KWAlertView;

// Hears which button of an alert shown with KWAlertView::show() was clicked. Optional: the
// default drops the answer.
class KWAlertViewDelegate
{
public:
    virtual ~KWAlertViewDelegate() = default;

    virtual void alertViewClickedButtonAtIndex(KWAlertView *alertView, qint64 buttonIndex)
    {
        Q_UNUSED(alertView);
        Q_UNUSED(buttonIndex);
    }
};
