#pragma once

#include "QVFilterConditionValues.h"

#include <functional>
#include <memory>

class KWViewController;
class QVFilterSelectionList;

// Hears the check list of a filter condition row.
class QVFilterSelectionListDelegate
{
public:
    virtual ~QVFilterSelectionListDelegate() = default;
    // After every tick or untick: every ticked entry, in the order they were ticked.
    virtual void filterSelectionDidChange(QVFilterSelectionList *list, const QVFilterChoices &selected) = 0;
};

// The check list that pops up under a condition row's value field: one check box per choice,
// ticked when the row holds it (entries are matched by value). The row fills it, sizes its view
// and shows it through QVDropWindowManager. Made through make(), so that another list can be
// put in its place (install); the plain stand-in is a list of check boxes.
class QVFilterSelectionList
{
public:
    virtual ~QVFilterSelectionList() = default;

    virtual void setItems(const QVFilterChoices &items) = 0;
    virtual void setSelectedItems(const QVFilterChoices &selected) = 0;
    virtual QVFilterChoices selectedItems() const = 0;
    // Shows the choices and ticks anew.
    virtual void reload() = 0;
    // The controller whose view the popup shows.
    virtual KWViewController *viewController() = 0;
    // Not owned.
    virtual void setDelegate(QVFilterSelectionListDelegate *delegate) = 0;
    // Ticks or unticks the choice at `row` as a click on its box does.
    virtual void toggleRow(int row) = 0;

    using Maker = std::function<std::unique_ptr<QVFilterSelectionList>()>;
    // Null puts the stand-in back.
    static void install(Maker maker);
    static std::unique_ptr<QVFilterSelectionList> make();
};
