/*
 * Orders objects by a list of named keys. For each key in turn, both objects are turned into a
 * value that is missing, a number or a text, and the two values are compared in ascending sense.
 * The first key that tells them apart decides, with the sign turned for a descending key. The key
 * list is fixed at construction, so the shared orders can be reused freely.
 */
#include "QVKeySortDescriptor.h"

#include "Context.h"
#include "Goal.h"
#include "Project.h"
#include "Task.h"

namespace {

// Keeps an unset date apart from the number 0, which is a real moment at the start of 1970.
std::variant<std::monostate, double, QString> dateValue(const QVDate &date)
{
    if (date.isNull())
        return std::monostate();
    return date.timeIntervalSince1970();
}

// The cast is chosen by the kind tests, so each class must answer only to its own kind. Kinds
// without a title here give a null text, which valueForKey turns into a missing value.
QString titleOf(const QVObject &object)
{
    if (object.isTask())
        return static_cast<const Task &>(object).title();
    if (object.isProject())
        return static_cast<const Project &>(object).title();
    if (object.isContext())
        return static_cast<const Context &>(object).title();
    if (object.isGoal())
        return static_cast<const Goal &>(object).title();
    if (object.isFilter())
        return static_cast<const Filter &>(object).title();
    return QString();
}

} // namespace

QVKeySortDescriptor::Value QVKeySortDescriptor::valueForKey(const QVObject *object, const QString &key)
{
    if (!object)
        return std::monostate();
    // A non-task gets a missing value, not 0, so under the descending priority key it goes after
    // every task.
    if (key == QLatin1String("priority"))
        return object->isTask() ? Value(double(static_cast<const Task *>(object)->priority())) : Value();
    if (key == QLatin1String("position"))
        return double(object->position());
    if (key == QLatin1String("created"))
        return dateValue(object->created());
    if (key == QLatin1String("updated"))
        return dateValue(object->updated());
    if (key == QLatin1String("completed"))
        return dateValue(object->completed());
    if (key == QLatin1String("trashed"))
        return dateValue(object->trashed());
    if (key == QLatin1String("comparableStartAt"))
        return dateValue(comparableStartAt(object));
    if (key == QLatin1String("comparableEndAt"))
        return dateValue(comparableEndAt(object));
    if (key == QLatin1String("comparableUpdated"))
        return dateValue(comparableUpdated(object));
    if (key == QLatin1String("comparableSentAt"))
        return dateValue(comparableSentAt(object));
    if (key == QLatin1String("title") || key == QLatin1String("name")) {
        const QString title = titleOf(*object);
        // Only a null title counts as missing; an empty but non-null one is compared as a text.
        return title.isNull() ? Value() : Value(title);
    }
    return std::monostate();
}

// Answers exactly -1, 0 or 1 in ascending sense, with a missing value below any other.
int QVKeySortDescriptor::compareValues(const Value &first, const Value &second)
{
    const bool firstMissing = std::holds_alternative<std::monostate>(first);
    const bool secondMissing = std::holds_alternative<std::monostate>(second);
    // Two missing values are equal, so that the next key gets to decide.
    if (firstMissing || secondMissing)
        return firstMissing == secondMissing ? 0 : (firstMissing ? -1 : 1);
    // Values of different types are ordered by their place in the variant, numbers before texts.
    // This also ensures that the std::get calls below find the type they ask for.
    if (first.index() != second.index())
        return first.index() < second.index() ? -1 : 1;
    if (const double *a = std::get_if<double>(&first)) {
        const double b = std::get<double>(second);
        return *a < b ? -1 : (b < *a ? 1 : 0);
    }
    const int order = std::get<QString>(first).localeAwareCompare(std::get<QString>(second));
    // The locale comparison promises only a sign, so it is reduced to one step, which
    // compareObject can negate without overflow.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

const QVKeySortDescriptor &QVKeySortDescriptor::defaultTaskListSortDescriptor()
{
    static const QVKeySortDescriptor instance({{QStringLiteral("priority"), false},
                                               {QStringLiteral("comparableEndAt"), true},
                                               {QStringLiteral("comparableStartAt"), true},
                                               {QStringLiteral("updated"), true}});
    return instance;
}

const QVKeySortDescriptor &QVKeySortDescriptor::newestFirstSortDescriptor()
{
    static const QVKeySortDescriptor instance({{QStringLiteral("created"), false}});
    return instance;
}

int QVKeySortDescriptor::compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const
{
    for (const Filter::SortDescriptor &key : m_keys) {
        const int order = compareValues(valueForKey(first.get(), key.key), valueForKey(second.get(), key.key));
        // Negating also moves missing values to the end. With priorities 2 and 0 under a
        // descending key, compareValues gives 1 and the answer is -1, so 2 comes first.
        if (order != 0)
            return key.ascending ? order : -order;
    }
    return 0;
}
