#pragma once

#include "QVReminderScheduleDelegate.h"

#include <QtGlobal>

class QVSyncResult;

// What the application delegate offers the engine: the reminder requests of the rule services
// and the end of a sync. The application delegate implements it and registers itself once at
// launch with QVEditMessagePost::setAppDelegate.
class QVAppDelegateInterface : public QVReminderScheduleDelegate
{
public:
    // Acts on the outcome of a sync. Always called on the main thread (QVEditMessagePost::
    // postSyncDone takes care of it). The default does nothing.
    virtual void onSyncDone(const QVSyncResult &result) { Q_UNUSED(result); }
};
