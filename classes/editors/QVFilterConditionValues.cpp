/*
 * Translates between the parts of a stored filter condition and the text/value entries that its
 * rows show. QVFilterChoiceSource::fromStore() collects the user's lists, choicesForType() turns
 * them into what a row offers, and entriesFromCondition() looks the stored values up among those
 * choices. writeEntries() goes the other way and stores the values alone, so the shown texts can
 * change with the language without touching a filter. Dates bypass the entries: they are read and
 * written as one string through storedDate() and setStoredDate().
 */
#include "QVFilterConditionValues.h"

#include "Contact.h"
#include "Context.h"
#include "QVDatabase.h"
#include "QVGlobalData.h"
#include "QVLocalizedString.h"
#include "QVStringHelpers.h"

namespace {
// Stands for "none" in context, project and tag lists. A blank stored entry is read as this value,
// so it is written back as "<null>".
const QString nullEntry = QStringLiteral("<null>");

QString text(const char *key)
{
    return QVLocalizedString(key);
}

// Indexed by QVFilterConditionType, so the order must follow the enum: index 3,
// QVFilterConditionEndAt, gives "deadline".
const char *const typeKeys[QVFilterConditionTypeCount] = {"status",  "priority", "start_time",
                                                          "deadline", "context",  "project",
                                                          "tags",    "filter_condition_from", "filter_condition_to"};
// Indexed by the stored priority number: 2 gives "priority_medium". The loop in choicesForType()
// counts to 4 by hand, so a new priority needs a change there too.
const char *const priorityKeys[] = {"not_set", "priority_low", "priority_medium", "priority_high"};

struct DateToken
{
    const char *token;
    const char *titleKey;
};
// The order here is the order of the date popup. The token is what gets stored and must stay
// stable, while the title key may differ from it, as with "this_workday".
const DateToken dateTokenTable[] = {
    {"today", "today"},
    {"tomorrow", "tomorrow"},
    {"this_week", "filter_condition_this_week"},
    {"next_week", "filter_condition_next_week"},
    {"this_workday", "filter_condition_this_workweek"},
    {"next_workday", "filter_condition_next_workweek"},
    {"this_month", "filter_condition_this_month"},
    {"next_month", "filter_condition_next_month"},
    {"days_from_now", "days_from_now"},
};

const char *noneKey(qint32 type)
{
    switch (type) {
    case QVFilterConditionContext:
        return "filter_condition_no_context";
    case QVFilterConditionProject:
        return "filter_condition_no_project";
    default:
        return "filter_condition_no_tag";
    }
}

// Hands out a reference, so the empty result for other types is a static that outlives the call.
const std::optional<QStringList> &stringList(const FilterCondition &condition, qint32 type)
{
    static const std::optional<QStringList> none;
    switch (type) {
    case QVFilterConditionContext:
        return condition.contexts();
    case QVFilterConditionProject:
        return condition.projects();
    case QVFilterConditionTag:
        return condition.tags();
    case QVFilterConditionFrom:
        return condition.senders();
    case QVFilterConditionTo:
        return condition.assignees();
    default:
        return none;
    }
}

// The result points into the given list and holds only as long as that list lives unchanged. The
// first match wins; null means that the value is not known.
const QVFilterChoice *findByValue(const QVFilterChoices &choices, const QString &value, Qt::CaseSensitivity cs)
{
    for (const QVFilterChoice &choice : choices) {
        if (QString::compare(choice.value, value, cs) == 0)
            return &choice;
    }
    return nullptr;
}
} // namespace

QVFilterChoiceSource QVFilterChoiceSource::fromStore()
{
    QVFilterChoiceSource source;
    const QVGlobalData &data = QVGlobalData::sharedInstance();
    for (const ContextPtr &context : data.contexts()) {
        if (context)
            source.contexts.append({context->title(), context->uuid()});
    }
    // The cached project list holds names while a filter stores uuids, so each name is looked up.
    // Without a database, or when the lookup finds nothing, the project is not offered.
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    for (const QString &name : data.projectsName()) {
        const QString uuid = database ? database->dbProject().findIdByName(name) : QString();
        if (!uuid.isEmpty())
            source.projects.append({name, uuid});
    }
    source.tags = data.tagsName();
    // The e-mail is the stored value, so a contact without one could not be told apart and is left
    // out.
    for (const ContactPtr &contact : data.contacts()) {
        if (contact && !contact->email().isEmpty())
            source.contacts.append({QStringLiteral("%1(%2)").arg(contact->name(), contact->email()), contact->email()});
    }
    return source;
}

namespace QVFilterConditionValues {

bool isDateType(qint32 type)
{
    return type == QVFilterConditionStartAt || type == QVFilterConditionEndAt;
}

bool isContactType(qint32 type)
{
    return type == QVFilterConditionFrom || type == QVFilterConditionTo;
}

QString typeTitle(qint32 type)
{
    // The range check comes before the array access: -1 or 9 gives an empty title.
    return type >= 0 && type < QVFilterConditionTypeCount ? text(typeKeys[type]) : QString();
}

// Date types, like unknown ones, get an empty list here; their choices come from dateTokens().
QVFilterChoices choicesForType(qint32 type, const QVFilterChoiceSource &source)
{
    QVFilterChoices choices;
    switch (type) {
    case QVFilterConditionStatus:
        choices = {{text("filter_condition_uncompleted"), QStringLiteral("uncompleted")},
                   {text("filter_condition_completed"), QStringLiteral("completed")}};
        break;
    case QVFilterConditionPriority:
        for (int i = 0; i < 4; ++i)
            choices.append({text(priorityKeys[i]), QString::number(i)});
        break;
    case QVFilterConditionContext:
        choices = QVFilterChoices{{text(noneKey(type)), nullEntry}} + source.contexts;
        break;
    case QVFilterConditionProject:
        choices = QVFilterChoices{{text(noneKey(type)), nullEntry}} + source.projects;
        break;
    case QVFilterConditionTag:
        // A tag has no uuid, so its name serves as both text and value.
        choices.append({text(noneKey(type)), nullEntry});
        for (const QString &tag : source.tags)
            choices.append({tag, tag});
        break;
    // Both contact rows share one list, and it has no "none" entry.
    case QVFilterConditionFrom:
    case QVFilterConditionTo:
        choices = source.contacts;
        break;
    default:
        break;
    }
    return choices;
}

QString unknownText(qint32 type, const QString &value)
{
    // A lost contact or priority still shows its stored value, so that several unknown entries in
    // one row can be told apart; the other types show just the general word.
    if (isContactType(type))
        return QStringLiteral("%1(%2)").arg(text("unknown_contact"), value);
    if (type == QVFilterConditionPriority)
        return QStringLiteral("%1 (%2)").arg(text("filter_condition_unknown"), value);
    return text("filter_condition_unknown");
}

bool hasPart(const FilterCondition &condition, qint32 type)
{
    switch (type) {
    case QVFilterConditionStatus:
        return !condition.status().isEmpty();
    case QVFilterConditionPriority:
        return condition.priorities().has_value();
    case QVFilterConditionStartAt:
        return !condition.startAt().isEmpty();
    case QVFilterConditionEndAt:
        return !condition.endAt().isEmpty();
    // An empty project list counts as no part, whereas contexts, tags, senders and assignees count
    // as soon as their list is set, even when it is empty.
    case QVFilterConditionProject:
        return condition.projects().has_value() && !condition.projects()->isEmpty();
    default:
        return stringList(condition, type).has_value();
    }
}

// Each stored value becomes the matching choice, or an unknown entry that carries the value
// unchanged, so saving an untouched row does not lose it. Date types return nothing here.
QVFilterChoices entriesFromCondition(qint32 type, const FilterCondition &condition, const QVFilterChoiceSource &source)
{
    const QVFilterChoices choices = choicesForType(type, source);
    QVFilterChoices entries;
    auto add = [&](const QString &value, Qt::CaseSensitivity cs) {
        const QVFilterChoice *known = findByValue(choices, value, cs);
        entries.append(known ? *known : QVFilterChoice{unknownText(type, value), value});
    };
    switch (type) {
    case QVFilterConditionStatus:
        // Whatever is set and is not "uncompleted" is read as completed.
        if (!condition.status().isEmpty())
            add(condition.status() == QLatin1String("uncompleted") ? QStringLiteral("uncompleted") : QStringLiteral("completed"),
                Qt::CaseSensitive);
        break;
    case QVFilterConditionPriority:
        // The number becomes text because choice values are texts: 2 matches "2", while a 7 would
        // match none of "0" to "3" and stay as an unknown entry with value "7".
        for (const QVariant &entry : condition.priorities().value_or(QVariantList()))
            add(QString::number(FilterCondition::priorityValue(entry)), Qt::CaseSensitive);
        break;
    case QVFilterConditionContext:
    case QVFilterConditionProject:
    case QVFilterConditionTag:
        for (const QString &entry : stringList(condition, type).value_or(QStringList())) {
            if (isJsonStringBlank(entry))
                add(nullEntry, Qt::CaseSensitive);
            else if (type == QVFilterConditionTag)
                entries.append({entry, entry});
            else
                add(entry, Qt::CaseSensitive);
        }
        break;
    case QVFilterConditionFrom:
    case QVFilterConditionTo:
        // Addresses match regardless of case, and the entry found brings the contact's own
        // spelling, which is what a later save writes. Blank ones are dropped, as there is no
        // "none" to map them to.
        for (const QString &email : stringList(condition, type).value_or(QStringList())) {
            if (!isJsonStringBlank(email))
                add(email, Qt::CaseInsensitive);
        }
        break;
    default:
        break;
    }
    return entries;
}

void writeEntries(qint32 type, const QVFilterChoices &entries, bool include, FilterCondition &condition)
{
    QStringList values;
    for (const QVFilterChoice &entry : entries)
        values.append(entry.value);
    // An emptied row must unset the part; a set but empty list would make hasPart() report a
    // context, tag or contact row again.
    const std::optional<QStringList> list = values.isEmpty() ? std::nullopt : std::optional<QStringList>(values);
    switch (type) {
    case QVFilterConditionStatus:
        // Both or neither: every task, so no status.
        condition.setStatus(values.size() == 1 ? values.last() : QString());
        break;
    case QVFilterConditionPriority: {
        QVariantList priorities;
        // Entry values are texts but priorities are stored as numbers. Values that do not parse
        // are skipped, and if none is left the part is unset.
        for (const QString &value : values) {
            bool ok = false;
            const qint64 number = value.toLongLong(&ok);
            if (ok)
                priorities.append(number);
        }
        condition.setPriorities(priorities.isEmpty() ? std::nullopt : std::optional<QVariantList>(priorities));
        break;
    }
    case QVFilterConditionContext:
        condition.setContexts(list);
        break;
    case QVFilterConditionProject:
        condition.setProjects(list);
        break;
    case QVFilterConditionTag:
        condition.setTags(list);
        break;
    case QVFilterConditionFrom:
        condition.setSenders(list);
        // The flag is written even when the list is empty.
        condition.setIncludeSenders(include);
        break;
    case QVFilterConditionTo:
        condition.setAssignees(list);
        condition.setIncludeAssignees(include);
        break;
    default:
        break;
    }
}

QStringList dateTokens()
{
    QStringList tokens;
    for (const DateToken &token : dateTokenTable)
        tokens.append(QString::fromLatin1(token.token));
    return tokens;
}

QString dateTokenTitle(const QString &token)
{
    for (const DateToken &entry : dateTokenTable) {
        if (token == QLatin1String(entry.token))
            return text(entry.titleKey);
    }
    return QString();
}

bool isDayRange(const QString &value)
{
    // No date token contains a colon, so its presence is enough to tell "-3:5" from "this_week".
    return value.contains(QLatin1Char(':'));
}

// " -3 " and "5" give "-3:5". One empty or non-numeric field makes the whole range none, so half a
// range is not stored.
std::optional<QString> dayRange(const QString &first, const QString &last)
{
    const QString a = first.trimmed();
    const QString b = last.trimmed();
    if (a.isEmpty() || b.isEmpty() || !isIntegerNumber(a) || !isIntegerNumber(b))
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(a, b);
}

// Types other than the start read the end date, so callers pass date types; setStoredDate()
// ignores the others.
QString storedDate(const FilterCondition &condition, qint32 type)
{
    return type == QVFilterConditionStartAt ? condition.startAt() : condition.endAt();
}

void setStoredDate(FilterCondition &condition, qint32 type, const QString &value)
{
    if (type == QVFilterConditionStartAt)
        condition.setStartAt(value);
    else if (type == QVFilterConditionEndAt)
        condition.setEndAt(value);
}

QStringList groupKeys()
{
    return {QStringLiteral("start_at"), QStringLiteral("end_at"), QStringLiteral("priority"), QStringLiteral("project"),
            QStringLiteral("context")};
}

QStringList sortKeys()
{
    return {QStringLiteral("start_at"), QStringLiteral("end_at"), QStringLiteral("priority")};
}

QString orderText(const QString &sortKey, bool ascending)
{
    return sortKey + QLatin1Char(',') + (ascending ? QStringLiteral("asc") : QStringLiteral("desc"));
}

// Reverses orderText(): "end_at,desc" gives end_at and false, and "priority" alone gives true. A
// direction other than "asc" reads as descending, and an empty order yields an empty key with
// ascending true.
std::pair<QString, bool> parseOrder(const QString &order)
{
    const QStringList parts = order.split(QLatin1Char(','));
    const QString key = parts.value(0).trimmed();
    const bool ascending = parts.size() < 2 || parts.at(1).trimmed() == QLatin1String("asc");
    return {key, ascending};
}

} // namespace QVFilterConditionValues
