#pragma once

#include "QVObject.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <limits>

// Manual positions: the signed 64-bit sort keys of the items the user orders by hand (tasks,
// projects, contexts, goals and subtasks), stored in each table's ZPOS column.
//
// The usable positions run from LowestUsablePosition to MaxUsablePosition; NoRoomPosition
// (-2^63) is never a position and means that there is no room. New items go after the highest
// position of their table; a moved item goes between its new neighbours; when neighbours leave no
// room, the stored items of that kind in a window around the spot are spread out and stored
// again, each through its kind's rule service. Differences and rooms are computed in 128 bits, so
// positions anywhere in the 64-bit range never overflow.
//
// Class operations only, no state of its own beyond the two installable services below. Main
// thread only.
class QVBizManualSort
{
public:
    QVBizManualSort() = delete;

    // The highest usable position, 2^63 - 2.
    static constexpr qint64 MaxUsablePosition = std::numeric_limits<qint64>::max() - 1;
    // The lowest usable position, -(2^63 - 1).
    static constexpr qint64 LowestUsablePosition = -std::numeric_limits<qint64>::max();
    // Not a position: the answer when there is no room.
    static constexpr qint64 NoRoomPosition = std::numeric_limits<qint64>::min();
    // The largest step after a table's highest position.
    static constexpr qint64 AppendCap = qint64(1) << 10;
    // The largest gap used when an item moves to the top or the bottom of a list.
    static constexpr qint64 MoveGap = qint64(1) << 20;
    // The half-widths of the narrowest and the widest re-spacing window.
    static constexpr int FirstWindowShift = 20;
    static constexpr int LastWindowShift = 31;

    // The kinds of items that have manual positions.
    enum class Kind { None, Task, Project, Context, Goal, SubTask };
    // The kind of an entity by its kind tests, in the order task, project, context, goal,
    // subtask; None for a null pointer and every other entity.
    static Kind kindOf(const QVObject *item);

    // Draws a uniform integer from 0 to 2^31 - 1 (higher bits are ignored).
    using RandomSource = std::function<quint32()>;
    // Replaces the source of the random factor; an empty function returns to the process-wide
    // generator. Tests install a seeded one.
    static void setRandomSource(RandomSource source);

    // Stores one re-positioned item of the given kind through the kind's rule service (the
    // change's raw form: `updated` stamped, the row written, one operation appended) and answers
    // whether that succeeded.
    using ItemStore = std::function<bool(Kind kind, const QVObjectPtr &item)>;
    // Installs the route to the rule services; an empty function removes it. Without a route no
    // item can be stored: saveItem() logs the failed check and answers false.
    static void setItemStore(ItemStore store);

    // The position after `base`: a step of 20% to 80% of 1024, or of the room left below
    // MaxUsablePosition when that is smaller; NoRoomPosition when even a step of 1 does not fit.
    static qint64 nextPositionFrom(qint64 base);

    // A position after the highest stored position of the kind's table (rows in any state). When
    // there is no room, the open items of the kind near MaxUsablePosition are re-spaced first;
    // MaxUsablePosition when there is still none.
    static qint64 newPositionForTask();
    static qint64 newPositionForProject();
    static qint64 newPositionForContext();
    static qint64 newPositionForGoal();

    // Gives `item`, held by `itemList` at its new place (the list in its new order), a position
    // between its new neighbours and stores it. `resetItemsInDB` tells whether stored items were
    // re-spaced to make room; every item of the list then holds its stored position again. A list
    // of one item only sets its position to 0 and stores nothing; an item missing from the list
    // changes nothing and logs the failed check.
    static void resetPositionOfItem(const QVObjectPtr &item, const QList<QVObjectPtr> &itemList,
                                    bool *resetItemsInDB);

    // Re-spaces the stored items of the kind of the list's last item around `position`, then
    // makes every item of the list re-read its stored position. False (logged) for an empty list
    // or when no window could be re-spaced.
    static bool resetPositionsNearby(qint64 position, const QList<QVObjectPtr> &itemList);

    // Spreads the open stored items of `kind` found in the narrowest window around `position`
    // that holds them (half-widths 2^20 up to 2^31, the window kept inside the usable range) and
    // stores them. False when every window is too crowded; true when there was nothing to move.
    static bool resetPositionsOfItemType(Kind kind, qint64 position);

    // Gives the items, in their order, positions strictly inside [low, high], a step of
    // (high - low) / (count + 2) apart at most, and stores each item of a known kind right after
    // it moved (a failed store does not stop the spread). False, with nothing changed, when the
    // range is too narrow for the items; true for no items.
    static bool resetPositionsOfItems(const QList<QVObjectPtr> &items, qint64 low, qint64 high);

    // A uniform factor from 0.2 to 0.8 in single precision, from the random source.
    static float randPositionFactor();

    // Stores the item through its kind's rule service; false for a kind without manual
    // positions and while no route is installed.
    static bool saveItem(const QVObjectPtr &item);

    // The sort key of a task's context: the position of the first cached context
    // (QVGlobalData::contexts()) with that uuid; the highest usable position when the text is
    // empty or names no cached context, so tasks without a known context sort after every context.
    static qint64 positionOfContext(const QString &contextId);
};
