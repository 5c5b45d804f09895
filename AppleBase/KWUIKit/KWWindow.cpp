#include "KWWindow.h"

#include <QApplication>
#include <QVariant>

namespace {
constexpr const char *kCollectionBehavior = "KWCollectionBehavior";
}

KWWindow::KWWindow(QWidget *parent, Qt::WindowFlags flags)
    : KWBackgroundWindow(parent, flags)
{
}

void KWWindow::presentWindow(QWidget *window)
{
    if (!window)
        return;
    window = window->window();
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void KWWindow::presentWindowToActiveSpace(QWidget *window)
{
    if (!window)
        return;
    window = window->window();
    // On X11 a window that is shown again comes to the desktop the user is on; keeping the bit
    // lets the owner read back what it asked for.
    setCollectionBehavior(window, collectionBehavior(window) | CollectionBehaviorMoveToActiveSpace);
    presentWindow(window);
}

void KWWindow::setCollectionBehavior(QWidget *window, int behavior)
{
    if (window)
        window->setProperty(kCollectionBehavior, behavior);
}

int KWWindow::collectionBehavior(const QWidget *window)
{
    return window ? window->property(kCollectionBehavior).toInt() : 0;
}
