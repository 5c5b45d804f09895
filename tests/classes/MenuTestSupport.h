#pragma once

// Choosing entries of the list and sidebar menus in tests.

#include <QAction>
#include <QCoreApplication>
#include <QEvent>

namespace QuorvaTest {

// Chooses a menu entry as a user does: its command runs from the event loop once the menu's own
// handling has ended (the object action and sidebar menus); that turn of the loop is run here.
inline void chooseMenuEntry(QAction *action)
{
    action->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace QuorvaTest
