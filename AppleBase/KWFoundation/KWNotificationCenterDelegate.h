#pragma once

#include "KWNotification.h"

class KWNotificationCenter;

// Receives the due records of a KWNotificationCenter, on the main thread. Optional: the default
// drops the record.
class KWNotificationCenterDelegate
{
public:
    virtual ~KWNotificationCenterDelegate() = default;

    virtual void notificationCenterDeliverNotification(KWNotificationCenter *center,
                                                       const KWNotificationPtr &notification)
    {
        Q_UNUSED(center);
        Q_UNUSED(notification);
    }
};
