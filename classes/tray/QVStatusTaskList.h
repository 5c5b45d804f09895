#pragma once

class QWidget;

// What the tray item's popup asks of the Today list it hosts (made by
// QVWindowContentFactory::makeStatusTaskList): the popup window that the list closes when the user
// leaves for the main window, and resizes when its rows change. The list's controller derives from
// this interface as well as from KWViewController; the popup finds it with dynamic_cast.
class QVStatusTaskList
{
public:
    virtual ~QVStatusTaskList() = default;
    // Not owned; the list keeps a guarded pointer. nullptr detaches it.
    virtual void setOwnerWindow(QWidget *window) = 0;
};
