#pragma once

#include <Qt>

// The data the sidebar's model gives each row, for its painting delegate and its view. The
// display role holds the row's title; the size hint role its height.
enum QVLeftMenuRole {
    QVLeftMenuTypeRole = Qt::UserRole + 1,      // int: the menu item type
    QVLeftMenuImageNameRole,                    // QString: icon when not selected
    QVLeftMenuHighlightedImageNameRole,         // QString: icon when selected
    QVLeftMenuPaddingTopRole,                   // bool: drawn one point lower
    QVLeftMenuOverdueCountRole,                 // int: overdue count (Today, Waiting)
    QVLeftMenuAllCountRole,                     // int: all tasks (Inbox, Today, Waiting)
};
