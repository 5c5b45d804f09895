#pragma once

#include <QString>
#include <QtGlobal>

// The launcher badge: how many tasks need attention, by the categories the user chose.
// Mask bits: 2 Inbox, 4 Today, 8 overdue, 16 due soon (others ignored). The due-soon window by
// index: 24 h × (index + 1) for 0 to 4, 168 h for 5, 0 h beyond.
class QVDockBadge
{
public:
    static constexpr qint64 MaskInbox = 2;
    static constexpr qint64 MaskToday = 4;
    static constexpr qint64 MaskOverdue = 8;
    static constexpr qint64 MaskDueSoon = 16;

    static qint64 dueSoonHours(qint64 index);
    // The count over the current database; 0 without one. A task in two categories counts once.
    static qint64 count(qint64 mask, qint64 dueSoonIndex);
    // "n" for n > 0, otherwise empty.
    static QString label(qint64 count);

    // The count for the signed-in user's settings, published to the launcher.
    static QString refresh();
    // Publishes a label (empty clears the badge) as the launcher entry's Update signal on the
    // session bus, for the desktop file "quorva.desktop". Without a session bus nothing happens.
    static void publish(const QString &label);
    // The last label published by this process.
    static QString lastLabel();
};
