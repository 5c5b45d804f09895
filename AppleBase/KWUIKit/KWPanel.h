#pragma once

#include "KWBackgroundWindow.h"

// The panel twin of KWWindow's background: a tool window with a rounded coloured background
// whose radius is kept. A panel does not become the main window.
class KWPanel : public KWBackgroundWindow
{
    Q_OBJECT
public:
    explicit KWPanel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Tool)
        : KWBackgroundWindow(parent, flags)
    {
    }

    using KWBackgroundWindow::cornerRadius;
    using KWBackgroundWindow::setBackgroundColor;
    using KWBackgroundWindow::setCornerRadius;

    bool canBecomeMainWindow() const override { return false; }
};
