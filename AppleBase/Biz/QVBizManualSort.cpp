/*
 * Computes and stores the sort positions behind manual ordering. New items get a random step above
 * their table's maximum; a moved item gets a random step from its neighbours. When a gap is used
 * up, the open stored items in a window around the spot are spread out, widening the window until
 * they fit, and the list's objects then reload their positions before the move is worked out.
 * Storing goes through an installed callback, which must be set before anything is moved or
 * re-spaced.
 */
#include "QVBizManualSort.h"

#include "Context.h"
#include "Goal.h"
#include "Project.h"
#include "QVDBContext.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBSubtask.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVGlobalData.h"
#include "QVLog.h"
#include "SubTask.h"
#include "Task.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// Differences, rooms and sums of positions: 128 bits hold every one of them without overflow.
using Wide = __int128;

using Kind = QVBizManualSort::Kind;

constexpr Wide Lowest = QVBizManualSort::LowestUsablePosition;
constexpr Wide Highest = QVBizManualSort::MaxUsablePosition;

// A failed check logged with the condition's text as the rest of the log names it.
#define QV_LOG_FAILED_CHECK(ok, text)                                                                \
    QVLogCheck((ok), QVLogCheckForm::ProcessError, text, __FILE__, __LINE__, Q_FUNC_INFO)

// A function-local static is built at first use, so installing a source works at any point of
// start-up, whatever order other globals are built in.
QVBizManualSort::RandomSource &randomSource()
{
    static QVBizManualSort::RandomSource source;
    return source;
}

QVBizManualSort::ItemStore &itemStore()
{
    static QVBizManualSort::ItemStore store;
    return store;
}

// trunc(max(1, factor × gap)), the product taken in single precision.
Wide stepOf(float factor, Wide gap)
{
    // With a gap of 1024 the factors 0.2 and 0.8 give steps of 204 and 819. A zero or negative gap
    // gives 1, so callers must check for themselves whether a step of 1 still fits.
    const float product = factor * float(gap);
    return product < 1.0f ? Wide(1) : Wide(product);
}

// The nearest usable position.
qint64 clampToUsable(Wide position)
{
    return qint64(std::clamp(position, Lowest, Highest));
}

// The result shares ownership of the same objects, so a setPosition() made through it changes the
// objects the query returned.
template <class T>
QList<QVObjectPtr> asObjects(const QList<std::shared_ptr<T>> &items)
{
    return QList<QVObjectPtr>(items.cbegin(), items.cend());
}

// The open stored items of the kind with low <= position <= high, in the table's order.
QList<QVObjectPtr> itemsInRange(Kind kind, qint64 low, qint64 high)
{
    // Without a database the list is empty, which resetPositionsOfItems() takes as nothing to move
    // and answers with true.
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    switch (kind) {
    case Kind::Task:
        return asObjects(database->dbTask().findTasksWithPositionBetweenMin(low, high));
    case Kind::Project:
        return asObjects(database->dbProject().findProjectsWithPositionBetweenMin(low, high));
    case Kind::Context:
        return asObjects(database->dbContext().findContextsWithPositionBetweenMin(low, high));
    case Kind::Goal:
        return asObjects(database->dbGoal().findGoalsWithPositionBetweenMin(low, high));
    case Kind::SubTask:
        return asObjects(database->dbSubTask().findSubtasksWithPositionBetweenMin(low, high));
    case Kind::None:
        break;
    }
    return {};
}

// The highest position of any row of the kind's table; 0 for an empty table or none.
qint64 maxPositionOf(Kind kind)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return 0;
    switch (kind) {
    case Kind::Task:
        return database->dbTask().maxPosition();
    case Kind::Project:
        return database->dbProject().maxPosition();
    case Kind::Context:
        return database->dbContext().maxPosition();
    case Kind::Goal:
        return database->dbGoal().maxPosition();
    // Subtasks answer 0 here without a query; none of the newPositionFor methods asks for them.
    case Kind::SubTask:
    case Kind::None:
        break;
    }
    return 0;
}

// Tries the plain append first and re-spaces only when that finds no room. Nothing is reserved:
// until the caller stores the new position, another call starts from the same maximum.
qint64 newPositionOf(Kind kind)
{
    const qint64 position = QVBizManualSort::nextPositionFrom(maxPositionOf(kind));
    if (position != QVBizManualSort::NoRoomPosition)
        return position;
    if (!QVBizManualSort::resetPositionsOfItemType(kind, QVBizManualSort::MaxUsablePosition))
        return QVBizManualSort::MaxUsablePosition;
    // The maximum is read again because the spread may have lowered it. It covers rows in any
    // state while only open items move, so a closed row at the very top can still leave no room
    // after a successful spread.
    const qint64 afterRespacing = QVBizManualSort::nextPositionFrom(maxPositionOf(kind));
    return afterRespacing == QVBizManualSort::NoRoomPosition ? QVBizManualSort::MaxUsablePosition : afterRespacing;
}

// Calls `visit` with the item as its own class, for the kinds with manual positions.
template <class Visit>
void visitPositionedItem(QVObject &item, Visit visit)
{
    // The static casts rely on kindOf(): a kind test may hold only for objects of that class. The
    // visitor has to compile for all five classes.
    switch (QVBizManualSort::kindOf(&item)) {
    case Kind::Task:
        visit(static_cast<Task &>(item));
        break;
    case Kind::Project:
        visit(static_cast<Project &>(item));
        break;
    case Kind::Context:
        visit(static_cast<Context &>(item));
        break;
    case Kind::Goal:
        visit(static_cast<Goal &>(item));
        break;
    case Kind::SubTask:
        visit(static_cast<SubTask &>(item));
        break;
    case Kind::None:
        break;
    }
}

// Whether the two entries stand for the same item: the same object, or equal by their kind's
// rule (tasks by uuid and repeat number).
bool isSameItem(const QVObjectPtr &a, const QVObjectPtr &b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    bool same = false;
    // The class of the first item picks the equality rule; an item of no positioned kind leaves
    // the answer false, so it matches only by identity.
    visitPositionedItem(*a, [&](const auto &entity) { same = entity.isEqual(b.get()); });
    return same;
}

void reloadPositionOf(const QVObjectPtr &item)
{
    if (item)
        visitPositionedItem(*item, [](auto &entity) { entity.reloadPosition(); });
}

} // namespace

QVBizManualSort::Kind QVBizManualSort::kindOf(const QVObject *item)
{
    if (!item)
        return Kind::None;
    if (item->isTask())
        return Kind::Task;
    if (item->isProject())
        return Kind::Project;
    if (item->isContext())
        return Kind::Context;
    if (item->isGoal())
        return Kind::Goal;
    if (item->isSubTask())
        return Kind::SubTask;
    return Kind::None;
}

void QVBizManualSort::setRandomSource(RandomSource source)
{
    randomSource() = std::move(source);
}

void QVBizManualSort::setItemStore(ItemStore store)
{
    itemStore() = std::move(store);
}

float QVBizManualSort::randPositionFactor()
{
    const RandomSource &source = randomSource();
    const quint32 drawn = source ? source() : QRandomGenerator::global()->bounded(quint32(1) << 31);
    // Masking to 31 bits keeps an installed source within the divisor's range: 0 gives 0.2 and
    // 2147483647 gives 0.8.
    const quint32 r = drawn & 0x7fffffffu;
    return float(0.2 + 0.6 * double(r) / 2147483647.0);
}

qint64 QVBizManualSort::nextPositionFrom(qint64 base)
{
    Wide cap = AppendCap;
    const Wide room = Highest - base;
    // The cap shrinks only close to the top: with 10 left, the step is 2 to 8. For a base of 0 or
    // less the room is far above the cap.
    if (base > 0 && room <= cap)
        cap = room;
    const Wide step = stepOf(randPositionFactor(), cap);
    // Compared as highest minus step in 128 bits. One below the highest position a step of 1 still
    // fits; at the highest position it does not, and the answer is NoRoomPosition.
    if (Wide(base) > Highest - step)
        return NoRoomPosition;
    return qint64(base + step);
}

qint64 QVBizManualSort::newPositionForTask()
{
    return newPositionOf(Kind::Task);
}

qint64 QVBizManualSort::newPositionForProject()
{
    return newPositionOf(Kind::Project);
}

qint64 QVBizManualSort::newPositionForContext()
{
    return newPositionOf(Kind::Context);
}

qint64 QVBizManualSort::newPositionForGoal()
{
    return newPositionOf(Kind::Goal);
}

void QVBizManualSort::resetPositionOfItem(const QVObjectPtr &item, const QList<QVObjectPtr> &itemList,
                                          bool *resetItemsInDB)
{
    bool respaced = false;
    if (resetItemsInDB)
        *resetItemsInDB = false;
    // Handled before the search, so an item found further down has at least one neighbour and the
    // accesses to at(1) and at(index - 1) stay in bounds.
    if (itemList.size() == 1) {
        if (itemList.first())
            itemList.first()->setPosition(0);
        return;
    }
    qsizetype index = -1;
    // A null item skips the loop, so it cannot match a null entry and ends at the failed check, as
    // does an empty list.
    for (qsizetype i = 0; i < itemList.size() && item; ++i) {
        if (isSameItem(item, itemList.at(i))) {
            index = i;
            break;
        }
    }
    if (!QV_LOG_FAILED_CHECK(index >= 0, "index != NSNotFound"))
        return;

    Wide gap = MoveGap;
    Wide position = 0;
    if (index == 0) {
        // To the top: below the next item, by at most the move gap.
        const QVObjectPtr &next = itemList.at(1);
        // With the next item at 5000 the full move gap of 1048576 applies, so the step is 209715
        // to 838860 and the new position is negative, which is allowed.
        gap = std::min(gap, Wide(next->position()) - Lowest);
        Wide step = stepOf(randPositionFactor(), gap);
        if (Wide(next->position()) - step < Lowest)
            step = Wide(next->position()) - Lowest;
        // stepOf() never answers less than 1, so only the cut just above can bring the step to 0,
        // when the next item already sits at the lowest position. The re-spacing reloads that same
        // object, so its position is read afresh below; the gap keeps its old value, which makes
        // the new step 1.
        if (step <= 0) {
            respaced = resetPositionsNearby(next->position(), itemList);
            step = stepOf(randPositionFactor(), gap);
        }
        position = Wide(next->position()) - step;
    } else if (index == itemList.size() - 1) {
        // To the bottom: above the previous item, by at most the move gap.
        const QVObjectPtr &previous = itemList.at(index - 1);
        gap = std::min(gap, Highest - previous->position());
        Wide step = stepOf(randPositionFactor(), gap);
        if (Wide(previous->position()) + step > Highest)
            step = Highest - previous->position();
        // Mirrors the move to the top: the step is 0 when the previous item already holds the
        // highest usable position.
        if (step <= 0) {
            respaced = resetPositionsNearby(previous->position(), itemList);
            step = stepOf(randPositionFactor(), gap);
        }
        position = Wide(previous->position()) + step;
    } else {
        // Between two neighbours: 20% to 80% of their distance above the previous one.
        const QVObjectPtr &previous = itemList.at(index - 1);
        const QVObjectPtr &next = itemList.at(index + 1);
        Wide distance = Wide(next->position()) - previous->position();
        // A distance of 1 has no whole number in between, and 0 or less means equal or reversed
        // neighbours. Both are re-read after the spread, since either may have moved.
        if (distance <= 1) {
            respaced = resetPositionsNearby(previous->position(), itemList);
            distance = Wide(next->position()) - previous->position();
        }
        Wide step = stepOf(randPositionFactor(), distance);
        // Keeps the result strictly below the next item. Neighbours at 100 and 110 give 102 to
        // 108; at 100 and 102 the only result is 101. Below a distance of 2 this bound would be 0
        // or less, so it is not applied.
        if (distance >= 2)
            step = std::min(step, distance - 1);
        position = Wide(previous->position()) + step;
    }
    // Only when the neighbours sit outside the usable range (or re-spacing found no room) can the
    // position fall outside it; it then keeps to the nearest usable position.
    item->setPosition(clampToUsable(position));
    if (resetItemsInDB)
        *resetItemsInDB = respaced;
    // Stored last, after any re-spacing, because the spread may have stored this item too, at a
    // position that the move now replaces.
    saveItem(item);
}

bool QVBizManualSort::resetPositionsNearby(qint64 position, const QList<QVObjectPtr> &itemList)
{
    const QVObjectPtr objectInItemList = itemList.isEmpty() ? nullptr : itemList.last();
    if (!QV_LOG_FAILED_CHECK(objectInItemList != nullptr, "objectInItemList != nil"))
        return false;
    // False means that every window was too crowded and none was spread, so no stored position
    // changed and the list needs no reload.
    const bool bRetCode = resetPositionsOfItemType(kindOf(objectInItemList.get()), position);
    if (!QVLogProcessError(bRetCode))
        return false;
    // The spread works on objects fetched from the database, which need not be those in the list.
    // Without this reload the caller would compute the moved item's position from outdated
    // neighbours.
    for (const QVObjectPtr &item : itemList)
        reloadPositionOf(item);
    return true;
}

bool QVBizManualSort::resetPositionsOfItemType(Kind kind, qint64 position)
{
    for (int shift = FirstWindowShift; shift <= LastWindowShift; ++shift) {
        // The first window is 2^21 wide and each retry doubles it. An empty window counts as
        // success and ends the search at once.
        const Wide halfWidth = Wide(1) << shift;
        Wide low = Wide(position) - halfWidth;
        Wide high = Wide(position) + halfWidth;
        // Near either end the window is shifted rather than cut, so it keeps its full width:
        // around the highest position it covers the 2^21 positions just below. This also keeps
        // both bounds within 64 bits for the casts.
        if (Wide(position) < Lowest + halfWidth) {
            low = Lowest;
            high = Lowest + 2 * halfWidth;
        } else if (Wide(position) > Highest - halfWidth) {
            low = Highest - 2 * halfWidth;
            high = Highest;
        }
        if (resetPositionsOfItems(itemsInRange(kind, qint64(low), qint64(high)), qint64(low), qint64(high)))
            return true;
    }
    return false;
}

bool QVBizManualSort::resetPositionsOfItems(const QList<QVObjectPtr> &items, qint64 low, qint64 high)
{
    QList<QVObjectPtr> present = items;
    // Null entries go first, so they neither take a slot nor narrow the step.
    present.removeAll(QVObjectPtr());
    if (present.isEmpty())
        return true;
    // Three items in 0 to 100 give a step of 20: the first lands at 20 and each later one 4 to 16
    // further on, so the third is at 52 at most. The division reaches 0 when the count plus 2
    // exceeds the width, and this is checked before any item is touched.
    const Wide step = (Wide(high) - low) / (present.size() + 2);
    if (step <= 0)
        return false;
    Wide position = Wide(low) + step;
    for (qsizetype i = 0; i < present.size(); ++i) {
        // Each addition is at least 1 and at most the full step, so the positions strictly rise in
        // the order of the list and stay below the upper bound.
        if (i > 0)
            position += stepOf(randPositionFactor(), step);
        const QVObjectPtr &item = present.at(i);
        item->setPosition(qint64(position));
        if (kindOf(item.get()) != Kind::None)
            saveItem(item);   // the rule service logs a failed store; the spread goes on
    }
    return true;
}

bool QVBizManualSort::saveItem(const QVObjectPtr &item)
{
    // A null item has kind None, so it is turned away here and the callback never receives it.
    const Kind kind = kindOf(item.get());
    if (kind == Kind::None)
        return false;
    const ItemStore &store = itemStore();
    if (!QV_LOG_FAILED_CHECK(static_cast<bool>(store), "itemStore != nil"))
        return false;
    return store(kind, item);
}

qint64 QVBizManualSort::positionOfContext(const QString &contextId)
{
    // Answered before the search, so a cached context with an empty uuid cannot match a task
    // without a context.
    if (contextId.isEmpty())
        return MaxUsablePosition;
    for (const ContextPtr &context : QVGlobalData::sharedInstance().contexts()) {
        if (context && context->uuid() == contextId)
            return context->position();
    }
    return MaxUsablePosition;
}
