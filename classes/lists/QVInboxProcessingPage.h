#pragma once

// A page that can be in inbox processing mode (the task pane and the project page): while such a
// page is on top of the main window's stack in that mode, the user processes the inbox and edits
// leave the sidebar selection alone (AppDelegate::isProcessingMaterial).
class QVInboxProcessingPage
{
public:
    virtual ~QVInboxProcessingPage() = default;

    virtual bool onPrcessingMode() const = 0;
};
