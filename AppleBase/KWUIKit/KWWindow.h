#pragma once

#include "KWBackgroundWindow.h"

// A window with a rounded coloured background whose radius is kept: a later change of colour
// keeps the corners. Also the operations that bring any window to the front.
class KWWindow : public KWBackgroundWindow
{
    Q_OBJECT
public:
    explicit KWWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    // The rounded background with its kept radius (0 until one is set: a plain rectangle).
    using KWBackgroundWindow::cornerRadius;
    using KWBackgroundWindow::setBackgroundColor;
    using KWBackgroundWindow::setCornerRadius;

    // Shows the window, raises it over the application's other windows and gives it the
    // keyboard focus (X11 has no "ignore other applications": the window manager, when there is
    // one, decides whether another application's window may be covered).
    static void presentWindow(QWidget *window);
    // Marks the window to come to the desktop that is active (the "move to active space" bit,
    // kept with the others in the window's collection behaviour), then presents it.
    static void presentWindowToActiveSpace(QWidget *window);
    // The window's collection behaviour bits (0 until set).
    static int collectionBehavior(const QWidget *window);
    static void setCollectionBehavior(QWidget *window, int behavior);
    static constexpr int CollectionBehaviorMoveToActiveSpace = 2;
};
