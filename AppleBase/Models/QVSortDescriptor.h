#pragma once

#include "QVDate.h"
#include "QVObject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

// The base of the sort rules of the lists. A rule compares two objects and answers -1 when the
// first goes before the second, 0 when the rule holds them equal and +1 when the first goes
// after. Rules read entity fields and the transient sort keys the list model writes on tasks and
// projects just before it sorts (group name, subgroup name, context position); they change
// nothing and keep no state. Each rule class offers one shared instance through its own
// sortDescriptor().
//
// Rules need not be consistent: a list that mixes kinds gets answers such as +1 in both orders
// (two objects outside the rule's kind). sort() is built for that.
//
// The protected helpers are the steps the rules share; a missing object (null) is of no kind and
// reads as an object without any of the values below.
class QVSortDescriptor
{
public:
    virtual ~QVSortDescriptor() = default;

    virtual int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const = 0;

    // Sorts the list in place by the rule: a bounded merge sort, stable (items the rule holds
    // equal keep their order). An inconsistent rule never loses, duplicates or reads past an item;
    // the relative order of the items it answers inconsistently for is then unspecified. The rule
    // is always asked with the earlier item of a merge first. T is QVObject or one of its kinds.
    // While a sort runs, the localized group names and group key lists the rule reads are looked
    // up once (on this thread), not at every comparison.
    template <class T>
    static void sort(QList<std::shared_ptr<T>> &items, const QVSortDescriptor &descriptor)
    {
        static_assert(std::is_base_of_v<QVObject, T>, "only entities are sorted by a rule");
        if (items.size() < 2)
            return;
        const std::vector<QVObjectPtr> objects(items.cbegin(), items.cend());
        const std::vector<qsizetype> order = sortedOrder(objects, descriptor);
        QList<std::shared_ptr<T>> sorted;
        sorted.reserve(items.size());
        for (const qsizetype index : order)
            sorted.append(items.at(index));
        items = std::move(sorted);
    }

protected:
    QVSortDescriptor() = default;
    QVSortDescriptor(const QVSortDescriptor &) = default;
    QVSortDescriptor &operator=(const QVSortDescriptor &) = default;

    // ---- Steps shared by the rules ----
    using KindTest = bool (QVObject::*)() const;
    // Whether the object exists and answers the kind test.
    static bool isKind(const QVObjectPtr &object, KindTest test);
    // +1 when the first is not of the kind, else -1 when the second is not, else 0 (go on). Two
    // objects outside the kind therefore answer +1 in either order.
    static int kindGuard(const QVObjectPtr &first, const QVObjectPtr &second, KindTest test);
    // The same guard for any entity: only a missing object is outside the kind.
    static int entityGuard(const QVObjectPtr &first, const QVObjectPtr &second);

    // -1, 0 or +1 for the smaller, equal or larger first value; descending is the reverse.
    template <class V>
    static int ascending(const V &first, const V &second)
    {
        if (first < second)
            return -1;
        if (second < first)
            return 1;
        return 0;
    }
    template <class V>
    static int descending(const V &first, const V &second)
    {
        return ascending(second, first);
    }
    // Dates chronologically, by their seconds since 1970 (a none date reads as 0).
    static int ascendingDate(const QVDate &first, const QVDate &second);
    static int descendingDate(const QVDate &first, const QVDate &second);

    // Created, oldest first: +1 when either has no creation date, else the dates ascending.
    static int createdOldestFirst(const QVObjectPtr &first, const QVObjectPtr &second);
    // Within a time-of-day group: the all-day items by context position, priority descending,
    // then created, oldest first; the timed ones by start ascending, then the most recently
    // updated first. The do-it-now tasks by manual position, then creation instant.
    static int allDayOrder(const QVObjectPtr &first, const QVObjectPtr &second);
    static int timedOrder(const QVObjectPtr &first, const QVObjectPtr &second);
    static int doItNowOrder(const QVObjectPtr &first, const QVObjectPtr &second);
    // Start ascending, priority descending, due ascending, last update ascending.
    static int startPriorityDueUpdated(const QVObjectPtr &first, const QVObjectPtr &second);
    // Manual position ascending, then created, oldest first.
    static int positionThenCreated(const QVObjectPtr &first, const QVObjectPtr &second);
    // The most recent date first; a missing first date gives +1, else a missing second one -1.
    static int latestFirstUndatedLast(const QVDate &first, const QVDate &second);
    // The creation instants: -1 when the first is strictly earlier, +1 otherwise (equal too).
    static int creationInstant(const QVObjectPtr &first, const QVObjectPtr &second);

    // The position of a group name in the ordered keys of (box type, group type); a missing name
    // or one not among the keys gets the not-found position, after every real one.
    static qsizetype groupIndex(const QString &name, const QStringList &keys);
    static constexpr qsizetype kGroupNotFound = std::numeric_limits<qsizetype>::max();
    // The two names' group indexes in (box type, group type) ascending; equal positions give 0.
    static int groupIndexCompare(const QString &first, const QString &second, qint32 boxType, qint64 groupType);
    // Exact, case-sensitive text equality; a missing name equals no name, not even a missing one.
    static bool isSameName(const QString &first, const QString &second);
    // Whether the name is the localized text of the key.
    static bool isGroup(const QString &name, const char *localizationKey);

    // ---- Values read by the rules ----
    // The date, or the distant future when it is not set, so that ascending order puts items
    // without it last. Tasks and projects give their own start and due dates, every other object
    // (goals included) has neither; every entity has its last update; the sent date is a task's
    // only.
    static QVDate comparableStartAt(const QVObject *object);
    static QVDate comparableEndAt(const QVObject *object);
    static QVDate comparableUpdated(const QVObject *object);
    static QVDate comparableSentAt(const QVObject *object);
    // A task's priority; every other object counts as 0.
    static qint64 priorityOf(const QVObject *object);
    // The transient sort keys of tasks and projects; none (0) for other objects.
    static QString comparableGroupName(const QVObject *object);
    static QString comparableSubgroupName(const QVObject *object);
    static qint64 contextPosition(const QVObject *object);

private:
    // The merge sort behind sort(): the indexes of `objects` in sorted order.
    static std::vector<qsizetype> sortedOrder(const std::vector<QVObjectPtr> &objects,
                                              const QVSortDescriptor &descriptor);
};
