#pragma once

#include <memory>

class KWViewController;
class QVObject;

// What the task pane asks of the window whose page stack holds it (the main window or the plan
// and review window): the delegate of that stack implements it. Main thread only.
class QVTaskPaneHost
{
public:
    virtual ~QVTaskPaneHost() = default;

    // Asks `page` again what the bars show and redraws the window's bars.
    virtual void refreshToobarButtonsForViewController(KWViewController *page) = 0;
    // Opens the window's editor for the item (the task editor for a task).
    virtual void showEditorForItem(const std::shared_ptr<QVObject> &item) = 0;
};
