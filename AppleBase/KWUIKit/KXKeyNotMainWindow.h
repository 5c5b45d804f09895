#pragma once

#include "KWBackgroundWindow.h"

// A window that can take the keyboard focus but never becomes the main window.
class KXKeyNotMainWindow : public KWBackgroundWindow
{
    Q_OBJECT
public:
    explicit KXKeyNotMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window)
        : KWBackgroundWindow(parent, flags)
    {
    }

    bool canBecomeMainWindow() const override { return false; }
};
