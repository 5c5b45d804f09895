#pragma once

// A list page of the main window (a box, project, context, goal or filter list), as the main
// window sees it when the sidebar hands the keyboard on to the list.
class QVListPage
{
public:
    virtual ~QVListPage() = default;

    // Selects the first item row of the list and gives the list the keyboard focus; an empty
    // list is left alone.
    virtual void tableViewSelectFirstItemRow() = 0;
};
