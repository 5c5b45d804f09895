#pragma once

#include "KWBackgroundWindow.h"

// A panel (tool window) that, unlike other panels, can become the main window.
class KXCanBecomeMainPanel : public KWBackgroundWindow
{
    Q_OBJECT
public:
    explicit KXCanBecomeMainPanel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Tool)
        : KWBackgroundWindow(parent, flags)
    {
    }

    bool canBecomeMainWindow() const override { return true; }
};
