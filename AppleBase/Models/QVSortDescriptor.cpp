/*
 * Provides the merge sort and the comparison steps from which the concrete rules are built.
 * sortedOrder installs per-thread lookups, then asks the rule about pairs of objects and
 * rearranges indexes, leaving the objects untouched. The rules call back into the helpers here,
 * which read sort keys through the value readers at the end and resolve group names through the
 * lookups. Outside a sort the same helpers work without a cache.
 */
#include "QVSortDescriptor.h"

#include "Project.h"
#include "QVLocalizedString.h"
#include "QVTableGroups.h"
#include "Task.h"

#include <QHash>
#include <QPair>
#include <algorithm>
#include <numeric>

namespace {

// The localized group names and key lists the rules read, looked up once per sort: a sort asks
// for them in every comparison, and neither changes while it runs.
struct SortLookups
{
    // Keyed by the address of the key string, not its characters, so the string must outlive the
    // sort; equal text at another address merely takes a second entry.
    QHash<const char *, QString> texts;
    QHash<QPair<qint32, qint64>, QStringList> keyLists;
};

// Null outside a sort. It never owns what it points to, which is a member of the outermost scope
// on this thread's stack.
thread_local SortLookups *t_sortLookups = nullptr;

// Installs the lookups of one sort on this thread, unless an outer sort did.
class SortLookupsScope
{
public:
    SortLookupsScope()
    {
        if (!t_sortLookups)
            t_sortLookups = &m_lookups;
    }
    ~SortLookupsScope()
    {
        // Only the scope that installed its own lookups clears the pointer; a nested one leaves
        // the outer sort's cache in place.
        if (t_sortLookups == &m_lookups)
            t_sortLookups = nullptr;
    }
    // The thread's pointer refers to a member of this very object, so a copy would hold lookups
    // that nothing points to.
    SortLookupsScope(const SortLookupsScope &) = delete;
    SortLookupsScope &operator=(const SortLookupsScope &) = delete;

private:
    SortLookups m_lookups;
};

QString localizedText(const char *key)
{
    // A rule's compareObject can also be called directly, with no sort running; the text is then
    // looked up each time.
    if (!t_sortLookups)
        return QVLocalizedString(key);
    auto found = t_sortLookups->texts.constFind(key);
    if (found == t_sortLookups->texts.cend())
        found = t_sortLookups->texts.insert(key, QVLocalizedString(key));
    return *found;
}

QStringList groupKeys(qint32 boxType, qint64 groupType)
{
    if (!t_sortLookups)
        return QVTableGroups::groupKeysForBox(boxType, groupType);
    const QPair<qint32, qint64> pair(boxType, groupType);
    auto found = t_sortLookups->keyLists.constFind(pair);
    // The test is for presence, so an empty key list is remembered too.
    if (found == t_sortLookups->keyLists.cend())
        found = t_sortLookups->keyLists.insert(pair, QVTableGroups::groupKeysForBox(boxType, groupType));
    return *found;
}

} // namespace

std::vector<qsizetype> QVSortDescriptor::sortedOrder(const std::vector<QVObjectPtr> &objects,
                                                     const QVSortDescriptor &descriptor)
{
    // Must live until the return, since its destructor takes the lookups away from the
    // comparisons.
    const SortLookupsScope lookups;
    // Bottom-up merge sort over indexes. Every index is read only inside its run's bounds and
    // written exactly once per pass, whatever the rule answers, so no item can be lost, doubled
    // or read out of range. The earlier item is taken unless the rule puts it strictly after the
    // later one, which keeps equal items in their order.
    const qsizetype count = static_cast<qsizetype>(objects.size());
    std::vector<qsizetype> order(objects.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::vector<qsizetype> merged(objects.size());
    // Each pass merges neighbouring runs of this width and doubles it: five items take three
    // passes, with widths 1, 2 and 4. With fewer than two items no pass runs and the identity
    // order is returned.
    for (qsizetype width = 1; width < count; width *= 2) {
        for (qsizetype low = 0; low < count; low += 2 * width) {
            // Clamping handles a short tail. With count 5, width 2 and low 4, middle and high are
            // both 5, so the right run is empty and the last index is just copied.
            const qsizetype middle = std::min(low + width, count);
            const qsizetype high = std::min(middle + width, count);
            qsizetype left = low;
            qsizetype right = middle;
            qsizetype out = low;
            while (left < middle && right < high) {
                // A rule that answers +1 in both orders thus makes the right item go first.
                if (descriptor.compareObject(objects[order[left]], objects[order[right]]) > 0)
                    merged[out++] = order[right++];
                else
                    merged[out++] = order[left++];
            }
            // At most one of these two loops has anything left, and its remainder is already in
            // order.
            while (left < middle)
                merged[out++] = order[left++];
            while (right < high)
                merged[out++] = order[right++];
        }
        // The merged pass becomes the input of the next one; the old buffer can be reused as it is
        // because a pass writes every slot.
        order.swap(merged);
    }
    return order;
}

bool QVSortDescriptor::isKind(const QVObjectPtr &object, KindTest test)
{
    // The null test comes first because the member pointer is called on the raw object.
    return object && (object.get()->*test)();
}

int QVSortDescriptor::kindGuard(const QVObjectPtr &first, const QVObjectPtr &second, KindTest test)
{
    if (!isKind(first, test))
        return 1;
    if (!isKind(second, test))
        return -1;
    return 0;
}

int QVSortDescriptor::entityGuard(const QVObjectPtr &first, const QVObjectPtr &second)
{
    if (!first)
        return 1;
    if (!second)
        return -1;
    return 0;
}

int QVSortDescriptor::ascendingDate(const QVDate &first, const QVDate &second)
{
    return ascending(first.timeIntervalSince1970(), second.timeIntervalSince1970());
}

int QVSortDescriptor::descendingDate(const QVDate &first, const QVDate &second)
{
    return ascendingDate(second, first);
}

int QVSortDescriptor::createdOldestFirst(const QVObjectPtr &first, const QVObjectPtr &second)
{
    // Two undated objects answer +1 in either order, so callers that end with this step do not get
    // 0 for them.
    if (!first || !second || first->created().isNull() || second->created().isNull())
        return 1;
    return ascendingDate(first->created(), second->created());
}

int QVSortDescriptor::allDayOrder(const QVObjectPtr &first, const QVObjectPtr &second)
{
    const QVObject *a = first.get();
    const QVObject *b = second.get();
    // Position 2 goes before 5 whatever the priorities; objects without a context position read as
    // 0 and precede positive ones.
    if (const int byContext = ascending(contextPosition(a), contextPosition(b)))
        return byContext;
    if (const int byPriority = descending(priorityOf(a), priorityOf(b)))
        return byPriority;
    return createdOldestFirst(first, second);
}

int QVSortDescriptor::timedOrder(const QVObjectPtr &first, const QVObjectPtr &second)
{
    const QVObject *a = first.get();
    const QVObject *b = second.get();
    if (const int byStart = ascendingDate(comparableStartAt(a), comparableStartAt(b)))
        return byStart;
    // The order is descending here, so an object whose update reads as the distant future goes
    // first, not last.
    return descendingDate(comparableUpdated(a), comparableUpdated(b));
}

int QVSortDescriptor::doItNowOrder(const QVObjectPtr &first, const QVObjectPtr &second)
{
    // A null object reads as position 0, the same as an item really placed there.
    if (const int byPosition = ascending(first ? first->position() : 0, second ? second->position() : 0))
        return byPosition;
    return creationInstant(first, second);
}

int QVSortDescriptor::startPriorityDueUpdated(const QVObjectPtr &first, const QVObjectPtr &second)
{
    const QVObject *a = first.get();
    const QVObject *b = second.get();
    // Each later key is read only on a tie: with equal starts, priorities 1 and 2 answer +1 and
    // the due dates are never compared.
    if (const int byStart = ascendingDate(comparableStartAt(a), comparableStartAt(b)))
        return byStart;
    if (const int byPriority = descending(priorityOf(a), priorityOf(b)))
        return byPriority;
    if (const int byDue = ascendingDate(comparableEndAt(a), comparableEndAt(b)))
        return byDue;
    return ascendingDate(comparableUpdated(a), comparableUpdated(b));
}

int QVSortDescriptor::positionThenCreated(const QVObjectPtr &first, const QVObjectPtr &second)
{
    if (const int byPosition = ascending(first ? first->position() : 0, second ? second->position() : 0))
        return byPosition;
    return createdOldestFirst(first, second);
}

int QVSortDescriptor::latestFirstUndatedLast(const QVDate &first, const QVDate &second)
{
    // Checked before the second date, so two missing dates answer +1.
    if (first.isNull())
        return 1;
    if (second.isNull())
        return -1;
    return descendingDate(first, second);
}

int QVSortDescriptor::creationInstant(const QVObjectPtr &first, const QVObjectPtr &second)
{
    const double firstSeconds = first ? first->created().timeIntervalSince1970() : 0.0;
    const double secondSeconds = second ? second->created().timeIntervalSince1970() : 0.0;
    // Never answers 0, so a rule ending here cannot report a tie.
    return firstSeconds < secondSeconds ? -1 : 1;
}

qsizetype QVSortDescriptor::groupIndex(const QString &name, const QStringList &keys)
{
    // Qt treats a null string as equal to an empty one, so without this test a missing name could
    // match an empty key.
    if (name.isNull())
        return kGroupNotFound;
    const qsizetype index = keys.indexOf(name);
    // indexOf gives -1 for an unknown name, which would sort before every group; the maximum puts
    // it after them. With keys A and B, name B gets 1 and goes before an unknown C.
    return index < 0 ? kGroupNotFound : index;
}

int QVSortDescriptor::groupIndexCompare(const QString &first, const QString &second, qint32 boxType,
                                        qint64 groupType)
{
    const QStringList keys = groupKeys(boxType, groupType);
    return ascending(groupIndex(first, keys), groupIndex(second, keys));
}

bool QVSortDescriptor::isSameName(const QString &first, const QString &second)
{
    // QString holds a null text equal to an empty one; a missing group name is no name at all.
    return !first.isNull() && !second.isNull() && first == second;
}

bool QVSortDescriptor::isGroup(const QString &name, const char *localizationKey)
{
    // The null test keeps a missing name from matching a key whose localized text is empty.
    return !name.isNull() && name == localizedText(localizationKey);
}

namespace {

const Task *asTask(const QVObject *object)
{
    // Both the kind flag and the real class must agree; otherwise the readers below use their
    // fallback for other objects.
    return object && object->isTask() ? dynamic_cast<const Task *>(object) : nullptr;
}

const Project *asProject(const QVObject *object)
{
    return object && object->isProject() ? dynamic_cast<const Project *>(object) : nullptr;
}

QVDate orDistantFuture(const QVDate &date)
{
    return date.isValid() ? date : QVDate::distantFuture();
}

} // namespace

QVDate QVSortDescriptor::comparableStartAt(const QVObject *object)
{
    if (const Task *task = asTask(object))
        return task->comparableStartAt();
    if (const Project *project = asProject(object))
        return project->comparableStartAt();
    return QVDate::distantFuture();
}

QVDate QVSortDescriptor::comparableEndAt(const QVObject *object)
{
    if (const Task *task = asTask(object))
        return task->comparableEndAt();
    if (const Project *project = asProject(object))
        return project->comparableEndAt();
    return QVDate::distantFuture();
}

QVDate QVSortDescriptor::comparableUpdated(const QVObject *object)
{
    if (const Task *task = asTask(object))
        return task->comparableUpdated();
    if (const Project *project = asProject(object))
        return project->comparableUpdated();
    // Objects of other kinds supply their own update date, so only a null object or an unset date
    // falls back to the distant future.
    return object ? orDistantFuture(object->updated()) : QVDate::distantFuture();
}

QVDate QVSortDescriptor::comparableSentAt(const QVObject *object)
{
    if (const Task *task = asTask(object))
        return task->comparableSentAt();
    return QVDate::distantFuture();
}

qint64 QVSortDescriptor::priorityOf(const QVObject *object)
{
    const Task *task = asTask(object);
    // Projects count as 0, so in descending order a task with a positive priority goes ahead of
    // them.
    return task ? task->priority() : 0;
}

QString QVSortDescriptor::comparableGroupName(const QVObject *object)
{
    if (const Task *task = asTask(object))
        return task->comparableGroupName();
    if (const Project *project = asProject(object))
        return project->comparableGroupName();
    // A null string, not an empty one, so that the name helpers treat it as missing: it matches no
    // group and gets the not-found index.
    return QString();
}

QString QVSortDescriptor::comparableSubgroupName(const QVObject *object)
{
    if (const Task *task = asTask(object))
        return task->comparableSubgroupName();
    if (const Project *project = asProject(object))
        return project->comparableSubgroupName();
    return QString();
}

qint64 QVSortDescriptor::contextPosition(const QVObject *object)
{
    if (const Task *task = asTask(object))
        return task->contextPosition();
    if (const Project *project = asProject(object))
        return project->contextPosition();
    return 0;
}
