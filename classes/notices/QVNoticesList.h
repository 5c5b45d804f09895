#pragma once

#include "QVObject.h"

#include <QtGlobal>

// What the notices list hears back from the list shown in the title bar's notices popover.
class QVNoticesListDelegate
{
public:
    virtual ~QVNoticesListDelegate() = default;
    // The last listed notice was deleted.
    virtual void noticesListDidDeleteAllNotice() {}
    // The title of a notice about a task was clicked: the stored task, or null when it is not stored.
    virtual void noticesListRequestViewItem(const QVObjectPtr &item) { Q_UNUSED(item); }
};

// What the title bar asks of the notices list it hosts in its popover (made by
// QVWindowContentFactory::makeNoticesList). The list's controller derives from this interface as
// well as from KWViewController; the popover finds it with dynamic_cast.
class QVNoticesList
{
public:
    virtual ~QVNoticesList() = default;
    // Not owned; nullptr detaches it.
    virtual void setNoticesListDelegate(QVNoticesListDelegate *delegate) = 0;
    // Loads the newest notices again and shows them (or its empty look).
    virtual void reloadData() = 0;
    // How many notices it loaded.
    virtual qsizetype itemCount() const = 0;
    // The number of unread notices, for its own display.
    virtual void setUnreadCount(qint64 count) = 0;
};
