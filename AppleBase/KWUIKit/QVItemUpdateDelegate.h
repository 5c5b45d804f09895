#pragma once

#include "QVObject.h"

// Served by window controllers and pages: told that an item changed elsewhere (another window),
// or asked to reload. Every operation is optional; the defaults do nothing.
class QVItemUpdateDelegate
{
public:
    virtual ~QVItemUpdateDelegate() = default;

    // An item was changed elsewhere; update whatever shows it.
    virtual void didUpdateItem(const QVObjectPtr &item) { Q_UNUSED(item); }
    // Reload the whole content.
    virtual void refresh() {}
    // Reload after a sync (the shell asks the plan, review and performance windows).
    virtual void refreshAfterSync() {}
};
