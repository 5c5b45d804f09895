/*
 * Gives a task its behaviour: it reads and writes the dictionary form, works out the box the task
 * belongs in, and moves deadline, reminders, attribute and project along when one of them changes.
 * The rule, reminders, tags and assignment exist both as records and as JSON text, and their
 * setters rebuild the text right after storing the record. A task may hold its rule and reminders
 * as text only until loadDetail turns them into records. Seldom used fields sit in an optional
 * RareFields block, while names, counts and stored positions come from lookups outside the task.
 */
#include "Task.h"

#include "Assignment.h"
#include "Box.h"
#include "Filter.h"
#include "KWPasteboardTypes.h"
#include "Project.h"
#include "QVCachedLists.h"
#include "QVDateCalendar.h"
#include "QVEntityListConversion.h"
#include "QVEntityLookups.h"
#include "TaskReviewInfo.h"

#include <algorithm>
#include "QVLog.h"
#include "QVRepeatMode.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"
#include "QVProposedDates.h"
#include "TaskLookups.h"

#include <QHash>
#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The stored project with that uuid, or null (also while no database is open).
ProjectPtr projectWithId(const QString &uuid)
{
    if (isEmptyString(uuid))
        return {};
    // The lookups are taken once into a local shared pointer, which keeps them alive through the
    // call below even if the installed ones are replaced.
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    if (!lookups)
        return {};
    return lookups->findProjectById(uuid);
}

// Positions at the two ends of the signed range are kept free for manual ordering.
qint64 clampedPosition(qint64 position)
{
    if (position == std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min() + 1;
    if (position == std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max() - 1;
    return position;
}

// Copies that share nothing with the original, every field as it is (the records' own copy()
// leaves out identity fields where a new record is wanted).
template <class Record>
std::shared_ptr<Record> independentCopy(const std::shared_ptr<Record> &record)
{
    return record ? std::make_shared<Record>(*record) : nullptr;
}

RepeaterV4Ptr independentCopy(const RepeaterV4Ptr &rule)
{
    if (!rule)
        return {};
    // The member copy still points at the original's policy; without the next line, editing the
    // copy's weekdays or dates would change the original rule.
    auto copy = std::make_shared<RepeaterV4>(*rule);
    copy->setPolicy(rule->policy() ? rule->policy()->copy() : nullptr);
    return copy;
}

MediaPtr independentCopy(const MediaPtr &media)
{
    return media ? media->copy() : nullptr;
}

// Must stay below the MediaPtr overload: one declared later in this unnamed namespace would not be
// found here, and media would go through the generic version. Null entries stay in the list as
// null, so indexes match the source.
template <class Record>
QList<std::shared_ptr<Record>> independentCopies(const QList<std::shared_ptr<Record>> &records)
{
    QList<std::shared_ptr<Record>> copies;
    copies.reserve(records.size());
    for (const std::shared_ptr<Record> &record : records)
        copies << independentCopy(record);
    return copies;
}

AssignmentPtr independentCopy(const AssignmentPtr &assignment)
{
    if (!assignment)
        return {};
    // The copied assignment shares its item records with the source until the list is replaced by
    // copies of them.
    auto copy = std::make_shared<Assignment>(*assignment);
    copy->setItems(independentCopies(assignment->items()));
    return copy;
}

} // namespace

Task::Task()
{
    setAllday(true);
}

TaskPtr Task::copy() const
{
    // Every member by value first; then each record held by pointer gets one of its own.
    auto task = std::make_shared<Task>(*this);
    // The pointers are replaced directly, not through the setters, which would drop reminders,
    // convert the rule again and rebuild the JSON texts. A copy has to keep those exactly as they
    // were.
    task->m_reminders = independentCopies(m_reminders);
    task->m_repeater = independentCopy(m_repeater);
    // Relies on the member copy having given the new task a RareFields block of its own; replacing
    // pointers in a shared block would change the original as well.
    if (RareFields *rare = task->m_rare.get()) {
        rare->assignment = independentCopy(rare->assignment);
        rare->legacyRepeater = independentCopy(rare->legacyRepeater);
        rare->localAttachments = independentCopies(rare->localAttachments);
        rare->medias = independentCopies(rare->medias);
    }
    return task;
}

// ---- Dictionary form and JSON columns ------------------------------------------------------------

const char *Task::wireKeyName(WireKey key)
{
    // Indexed by the WireKey value, so the order must follow that enum exactly. A name too few
    // still compiles and leaves a null pointer at the end of the array.
    static constexpr std::array<const char *, WireKeyCount> names = {
        "uuid",    "usn",        "created",  "updated", "completed", "archived",     "trashed",   "deleted",
        "repeat_no", "title",    "notes",    "attribute", "project", "context",      "sender",    "sender_email",
        "goal",    "priority",   "all_day",  "now",     "start_at",  "end_at",       "sent_at",   "hidden",
        "sent_origin", "source", "from_subtask", "pos", "estimated_time", "spent_time"};
    return key >= 0 && key < WireKeyCount ? names[size_t(key)] : "";
}

bool Task::initWithDictionay(const json &dict)
{
    // Refused before any member is written, so a failed call leaves the task as it was.
    if (!dict.is_object() || dict.empty())
        return false;
    WireValues wire;
    for (int key = 0; key < WireKeyCount; ++key)
        wire.values[size_t(key)] = QVWireValue::of(objectForKey(dict, wireKeyName(WireKey(key))));
    // Only a pointer to the caller's dictionary, from which the nested records are read; it has to
    // outlive the call below.
    wire.rest = &dict;
    initWithWireValues(wire);
    return true;
}

void Task::initWithWireValues(const WireValues &wire)
{
    const auto value = [&wire](WireKey key) -> const QVWireValue & { return wire.values[size_t(key)]; };
    // The base values are passed by place, not by name, so this order has to match the one the
    // base class declares.
    initWithBaseValues({value(WireUuid), value(WireUsn), value(WireCreated), value(WireUpdated),
                        value(WireCompleted), value(WireArchived), value(WireTrashed), value(WireDeleted)});
    // Without a rest dictionary the nested keys are looked up in an empty object and simply come
    // out as missing, which spares each of them a null test.
    static const json noRest = json::object();
    const json &dict = wire.rest ? *wire.rest : noRest;

    m_repeatNo = stringOfValue(value(WireRepeatNo));
    m_title = stringOfValue(value(WireTitle));
    m_notes = stringOfValue(value(WireNotes));
    // The stored attribute, start and project are taken as they are: the edit rules of
    // setStartAt and setProjectId (a dated or filed task leaving Inbox, Next or Someday) would
    // change the box of a task that merely went out and came back.
    m_attribute = taskAttrStrToEnum(stringOfValue(value(WireAttribute)));
    m_projectId = stringOfValue(value(WireProject));
    m_contextId = stringOfValue(value(WireContext));
    setSender(stringOfValue(value(WireSender)));
    setSenderEmail(stringOfValue(value(WireSenderEmail)));
    setGoalId(stringOfValue(value(WireGoal)));
    m_priority = longLongOfValue(value(WirePriority)).value_or(0);
    setAllday(BOOLOfValue(value(WireAllDay)));
    m_now = BOOLOfValue(value(WireNow));
    setStoredStartAt(dateInMilliSecondsOfValue(value(WireStartAt)));
    m_endAt = dateInMilliSecondsOfValue(value(WireEndAt));
    setSentAt(dateInMilliSecondsOfValue(value(WireSentAt)));
    setHidden(dateInMilliSecondsOfValue(value(WireHidden)));
    setSentOrigin(stringOfValue(value(WireSentOrigin)));
    setSource(stringOfValue(value(WireSource)));
    setFromSubtask(stringOfValue(value(WireFromSubtask)));
    setPosition(clampedPosition(longLongOfValue(value(WirePos)).value_or(0)));
    m_estimatedTime = unsignedLongLongOfValue(value(WireEstimatedTime)).value_or(0);
    m_spentTime = unsignedLongLongOfValue(value(WireSpentTime)).value_or(0);

    if (!isEmptyString(m_projectId)) {
        if (const ProjectPtr project = projectWithId(m_projectId)) {
            m_projectTitle = project->title();
            m_isProjectActive = project->isActive();
        } else {
            // The project may not be stored yet. Its id is kept, the task counts as being in an
            // active project, and the title is left for projectTitle() to fetch later.
            m_isProjectActive = true;
        }
    } else {
        // An empty id and no id mean the same, so only null is held; context and repeat number are
        // treated alike below.
        m_projectId = QString();
    }
    if (!isEmptyString(m_contextId))
        m_contextTitle = taskContextNameById(m_contextId);
    else
        m_contextId = QString();
    if (const QString goal = goalId(); !isEmptyString(goal))
        setGoalTitle(taskGoalNameById(goal));
    else
        setGoalTitle(QString());
    if (isEmptyString(m_repeatNo))
        m_repeatNo = QString();

    if (const json *assignment = dictionaryForKey(dict, "assignment"))
        setAssignment(Assignment::fromDictionary(*assignment));
    setReminders(arrayWithRemindersDict(dict));
    // The reminders are already in place here, and setRepeater passes them through setReminders
    // once more. A dictionary with both a valid rule and an absolute reminder therefore ends up
    // without that reminder.
    if (const json *repeater = dictionaryForKey(dict, "repeater"))
        setRepeater(QVObject::fromDictionary<RepeaterV4>(*repeater));
    if (arrayForKey(dict, "tags"))
        setTags(arrayWithTagsDictDict(dict));
    else
        setTags({});
    setLocalAttachments(arrayWithLocalAttachmentDict(dict));
    // Cleared first, so a "medias" key that is missing or not an array leaves the task with none.
    setMedias({});
    if (const json *medias = arrayForKey(dict, "medias"))
        setMedias(mediasWithDictValue(*medias));
}


json Task::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "repeat_no", m_repeatNo);
    setUnCheckedObject(dict, "attribute", taskAttrEnumToStr(QVTaskAttribute(m_attribute)));
    setUnCheckedObject(dict, "title", m_title);
    setUnCheckedObject(dict, "notes", m_notes);
    dict["all_day"] = m_allday;
    dict["now"] = m_now;
    dict["priority"] = m_priority;
    setUnCheckedObject(dict, "project", m_projectId);
    setUnCheckedObject(dict, "context", m_contextId);
    setUnCheckedObject(dict, "sent_origin", sentOrigin());
    setUnCheckedObject(dict, "sender", sender());
    setUnCheckedObject(dict, "sender_email", senderEmail());
    setUnCheckedObject(dict, "source", source());
    setUnCheckedObject(dict, "from_subtask", fromSubtask());
    setUnCheckedObject(dict, "goal", goalId());
    setDateInMilliSeconds(dict, "start_at", m_startAt);
    setDateInMilliSeconds(dict, "end_at", m_endAt);
    setDateInMilliSeconds(dict, "sent_at", sentAt());
    setDateInMilliSeconds(dict, "hidden", hidden());
    dict["pos"] = position();
    dict["estimated_time"] = m_estimatedTime;
    // Goes through spentTime(), so an open task writes 0 even when m_spentTime holds minutes.
    dict["spent_time"] = spentTime();
    const AssignmentPtr assignment = this->assignment();
    // The nested values are written from the records, not from the JSON texts. A task still
    // holding its rule or reminders as text needs loadDetail() first; otherwise its rule goes out
    // as null.
    dict["assignment"] = hasAssignment() && assignment ? assignment->toDictionary() : json();
    // hasRepeater() also asks for a start date, so a rule on an undated task is written as null.
    dict["repeater"] = hasRepeater() && m_repeater ? m_repeater->toDictionary() : json();
    dict["reminders"] = hasReminders() ? toRemindersDictValue(m_reminders) : json();
    dict["tags"] = toTagsDictValue(m_tags);
    dict["local_attachments"] = toLocalAttachmentDictValue(localAttachments());
    dict["medias"] = toMediasDictValue(medias());
    return dict;
}

QString Task::description() const
{
    return jsonText(toDictionary());
}

void Task::setListText(QString &member, const QString &text, quint32 field)
{
    // Some rows hold "[]" for an empty list, which the text made now leaves empty: no change.
    if (text.isEmpty() && member == QLatin1String("[]"))
        member = text;
    else
        setField(member, text, field);
}

void Task::updateRepeaterJson()
{
    // Record and text share the FieldRepeater mark, so a change in either one leads to the same
    // column being saved.
    setField(m_repeaterJson, m_repeater ? m_repeater->toJsonString() : QString(), FieldRepeater);
}

void Task::updateTagsJson()
{
    setListText(m_tagsJson, tagsJsonString(m_tags), FieldTags);
}

void Task::updateRemindersJson()
{
    setListText(m_remindersJson, remindersJsonString(m_reminders), FieldReminders);
    if (m_remindersJson.isNull())
        return;
    // Keeps the latest time met so far: reminders at 09:00, 18:00 and 12:00 give 18:00. While the
    // value is still null, whatever comes next is taken.
    QVDate latest;
    for (const ReminderPtr &reminder : std::as_const(m_reminders)) {
        if (reminder && (latest.isNull() || QVDate::isAfter(reminder->time(), latest)))
            latest = reminder->time();
    }
    m_maxReminderTime = latest;
}

void Task::updateAssignmentJson()
{
    const AssignmentPtr assignment = this->assignment();
    setAssignmentJson(assignment ? jsonText(assignment->toDictionary()) : QString());
}

void Task::updateLocalAttachmentsJson()
{
    setLocalAttachmentsJson(localAttachmentsJsonString(localAttachments()));
}

void Task::updateJsonString()
{
    // Each text is rebuilt from its record, so the records must be loaded before this runs. With a
    // rule present only as text, m_repeater is null and the repeat text would be emptied.
    updateRepeaterJson();
    updateTagsJson();
    updateRemindersJson();
    updateAssignmentJson();
    updateLocalAttachmentsJson();
}

void Task::loadDetail()
{
    // Makes repeated calls harmless: records already loaded, and perhaps edited since, are not
    // overwritten from the texts.
    if (!m_detailDataUnloaded)
        return;
    // Both texts are taken first: storing the rule rebuilds the reminder column.
    const QString repeaterJson = m_repeaterJson;
    const QString remindersJson = m_remindersJson;
    // The rule goes first. setRepeater runs setReminders over the list held so far, and the call
    // below then fills it from the saved text, leaving out absolute reminders when there is a
    // rule.
    if (!isBlank(repeaterJson))
        setRepeater(RepeaterV4::fromJsonString(repeaterJson));
    if (!isBlank(remindersJson))
        setReminders(remindersFromJsonString(remindersJson));
    m_detailDataUnloaded = false;
}

// ---- Identity ----------------------------------------------------------------------------------

bool Task::isEqual(const QVObject *other) const
{
    if (!other || !other->isTask())
        return false;
    if (other == this)
        return true;
    const auto *task = static_cast<const Task *>(other);
    // A task without a uuid equals only itself, which the pointer test above has settled; two new
    // unsaved tasks must not pass for the same one.
    if (isEmptyString(uuid()) || isEmptyString(task->uuid()) || uuid() != task->uuid())
        return false;
    if (isEmptyString(m_repeatNo) && isEmptyString(task->m_repeatNo))
        return true;
    // Instances of one repeating task share its uuid, so the repeat number tells them apart:
    // "20240305" equals neither "20240306" nor an empty one.
    return !isEmptyString(m_repeatNo) && m_repeatNo == task->m_repeatNo;
}

size_t Task::hash() const
{
    QString key = uuid();
    // Must agree with isEqual: a null and an empty repeat number compare equal there, so neither
    // adds anything to the key here.
    if (!isEmptyString(m_repeatNo))
        key += QLatin1Char(' ') + m_repeatNo;
    return qHash(key);
}

QString Task::representedId() const
{
    if (isEmptyString(m_repeatNo))
        return uuid();
    // The two-argument arg() fills both places in one pass, so a percent sign inside either text
    // is not taken for another marker. A uuid "abc" with repeat number "20240305" gives
    // "abc_20240305".
    return QStringLiteral("%1_%2").arg(uuid(), m_repeatNo);
}

QString Task::getRepeatNo(const QVDate &date)
{
    // Month and day are padded to two digits, so 5 March 2024 gives "20240305". Without the
    // padding, 11 January and 1 November would both read "2024111".
    const QVDateComponents c = date.components();
    return QStringLiteral("%1%2%3")
        .arg(QString::number(c.year), QString::number(c.month).rightJustified(2, QLatin1Char('0')),
             QString::number(c.day).rightJustified(2, QLatin1Char('0')));
}

// ---- State tests -------------------------------------------------------------------------------

bool Task::isRepeatInstance() const
{
    return !isBlank(m_repeatNo);
}

bool Task::hasRepeater() const
{
    // A rule needs a start to count from, so an undated task does not count as repeating even if a
    // rule text is left on it.
    if (m_startAt.isNull())
        return false;
    const RareFields *rare = m_rare.get();
    // Looks at the text as well as the legacy record, so the answer is right before loadDetail()
    // has run.
    const bool hasRule =
        !isBlank(m_repeaterJson) || (rare && rare->legacyRepeater && !isBlank(rare->legacyRepeater->mode()));
    // An instance should have shed its rule in convertToRepeateInstanceWithRepeatNo. Having both
    // is logged, yet the rule still counts.
    if (hasRule && isRepeatInstance())
        QVLogWarning(QStringLiteral("repeater and repeatNo both exist"));
    return hasRule;
}

bool Task::hasReminders() const
{
    // Either form is enough: a task not yet loaded has only the text.
    return !isBlank(m_remindersJson) || !m_reminders.isEmpty();
}

bool Task::hasAssignment() const
{
    const RareFields *rare = m_rare.get();
    return rare && (!isBlank(rare->assignmentJson) || (rare->assignment && !rare->assignment->items().isEmpty()));
}

bool Task::hasSender() const
{
    const QString email = senderEmail();
    // A name alone is enough, whereas an address without a name has to pass the e-mail check.
    return !isEmptyString(sender()) || (!email.isNull() && isVaildEmail(email));
}

bool Task::hasSubtask() const
{
    // Counted per instance: the same uuid with another repeat number has its own subtasks.
    return taskSubtaskCount(uuid(), m_repeatNo) > 0;
}

bool Task::hasAudio() const
{
    return taskAudioCount(uuid(), m_repeatNo) > 0;
}

bool Task::isEditable() const
{
    // Completion is not among the conditions, so a ticked task can still be edited.
    return trashed().isNull() && deleted().isNull() && hidden().isNull() && archived().isNull();
}

bool Task::canConvertToProject() const
{
    return !hasRepeater() && !hasAssignment() && completed().isNull() && archived().isNull() && trashed().isNull();
}

bool Task::isInProject() const
{
    // projectTitle() may look the project up, so a task whose project id leads to no stored
    // project is not counted as filed.
    return !isEmptyString(m_projectId) && !isEmptyString(projectTitle());
}

bool Task::isInGoal() const
{
    const QString goal = goalId();
    const QString goalName = goalTitle();
    const bool hasId = !isEmptyString(goal);
    const bool hasName = !isEmptyString(goalName);
    // Id and name belong together. One without the other is reported, and the task then counts as
    // outside any goal.
    if (hasId && !hasName)
        QVLogAssert(QStringLiteral("Task '%1' with uuid:'%2', in goal with uuid:'%3' but empty goal name")
                        .arg(m_title, uuid(), goal));
    else if (!hasId && hasName)
        QVLogAssert(QStringLiteral("Task '%1' with uuid:%2, in goal '%3' but non goal uuid").arg(m_title, uuid(), goalName));
    return hasId && hasName;
}

bool Task::haveTag(const QStringList &tagNames) const
{
    for (const QString &name : tagNames) {
        // A blank entry stands for "no tags": the list {"", "home"} matches an untagged task as
        // well as one tagged "home".
        if (isJsonStringBlank(name) ? m_tags.isEmpty() : m_tags.contains(name))
            return true;
    }
    return false;
}

bool Task::haveAssignment(const QStringList &emails) const
{
    const AssignmentPtr assignment = this->assignment();
    if (!assignment)
        return false;
    for (const auto &item : assignment->items()) {
        // The null test matters because QString treats null and empty as equal: an item without an
        // address would otherwise match an empty entry in the list.
        if (item && !item->email().isNull() && emails.contains(item->email()))
            return true;
    }
    return false;
}

// ---- Sort keys -----------------------------------------------------------------------------------

QVDate Task::comparableStartAt() const { return m_startAt.isValid() ? m_startAt : QVDate::distantFuture(); }
// In these sort keys a date that is not set becomes the distant future, which puts such tasks
// after all dated ones in ascending order.
QVDate Task::comparableEndAt() const { return m_endAt.isValid() ? m_endAt : QVDate::distantFuture(); }
QVDate Task::comparableUpdated() const { return updated().isValid() ? updated() : QVDate::distantFuture(); }
QVDate Task::comparableSentAt() const
{
    const QVDate sent = sentAt();
    return sent.isValid() ? sent : QVDate::distantFuture();
}

// ---- Do it now -----------------------------------------------------------------------------------

void Task::addToQuorvaNow()
{
    // Only an undated task is given today's date. One with a start keeps it, even a future one,
    // and just gets the flag.
    if (m_startAt.isNull()) {
        setStartAt(QVDate::today());
        // setStartAt plans an undated task by itself but leaves a waiting one alone; this line
        // moves that one into the plan too.
        setField(m_attribute, QVTaskAttributePlan, FieldAttribute);
    }
    setField(m_now, true, FieldNow);
}

// ---- Box logic -----------------------------------------------------------------------------------

QVBoxType Task::getBoxType(bool tomorrowHidden) const
{
    // The order decides: a trashed task is in the trash even if completed, and a completed one has
    // left its attribute's box.
    if (trashed().isValid())
        return QVBoxTypeTrash;
    if (completed().isValid())
        return QVBoxTypeCompleted;
    switch (m_attribute) {
    case QVTaskAttributeInbox:
        return QVBoxTypeInbox;
    case QVTaskAttributeNext:
        return QVBoxTypeNext;
    case QVTaskAttributeNoPlan:
        return QVBoxTypeSomeday;
    case QVTaskAttributeWaiting:
        return QVBoxTypeWaiting;
    case QVTaskAttributePlan:
        // Tested before the dates, so a repeating task stays in Scheduled even when its start is
        // today or past.
        if (hasRepeater())
            return QVBoxTypeScheduled;
        // Compared by calendar day, so the hour plays no part. Overdue tasks and planned ones
        // without a start gather in Today.
        if (m_startAt.isNull() || m_startAt.compareYMD(QVDate::today()) <= 0)
            return QVBoxTypeToday;
        if (tomorrowHidden)
            return QVBoxTypeScheduled;
        // If today is the 10th, afterTomorrow() is the 12th: a start on the 11th falls through to
        // Tomorrow, and one on the 12th or later is Scheduled. With Tomorrow hidden, the 11th has
        // already gone to Scheduled above.
        if (m_startAt.compareYMD(QVDate::afterTomorrow()) >= 0)
            return QVBoxTypeScheduled;
        return QVBoxTypeTomorrow;
    default:
        return QVBoxTypeNone;
    }
}

void Task::setAttributeAndStartWithBoxType(QVBoxType type, bool tomorrowHidden)
{
    switch (type) {
    case QVBoxTypeInbox:
    case QVBoxTypeCompleted:
    case QVBoxTypeTrash:
        // Completed and Trash are decided by their timestamps, which are not set here; the caller
        // has to set them for getBoxType to answer with those boxes.
        setField(m_attribute, QVTaskAttributeInbox, FieldAttribute);
        break;
    case QVBoxTypeToday:
        setField(m_attribute, QVTaskAttributePlan, FieldAttribute);
        setStartAt(QVDate::today());
        break;
    case QVBoxTypeTomorrow:
        setField(m_attribute, QVTaskAttributePlan, FieldAttribute);
        setStartAt(QVDate::tomorrow());
        break;
    case QVBoxTypeNext:
        // Next, Someday and Waiting leave the start date as it is, since getBoxType does not look
        // at it for these attributes.
        setField(m_attribute, QVTaskAttributeNext, FieldAttribute);
        break;
    case QVBoxTypeScheduled:
        setField(m_attribute, QVTaskAttributePlan, FieldAttribute);
        // Calendar days: on the day before the clocks go back, tomorrow 00:00 + 24 h is still
        // tomorrow.
        setStartAt(tomorrowHidden ? QVDate::tomorrow() : QVDate::afterTomorrow());
        break;
    case QVBoxTypeSomeday:
        setField(m_attribute, QVTaskAttributeNoPlan, FieldAttribute);
        break;
    case QVBoxTypeWaiting:
        setField(m_attribute, QVTaskAttributeWaiting, FieldAttribute);
        break;
    default:
        // Returns before the marks below, so an unknown box type changes nothing and causes
        // nothing to be saved.
        return;
    }
    // The move set the box, and the start of a dated box, even where this copy held them already:
    // a save puts them on the task as stored, which a sync may have moved meanwhile.
    markFieldChanged(FieldAttribute);
    if (type == QVBoxTypeToday || type == QVBoxTypeTomorrow || type == QVBoxTypeScheduled)
        markFieldChanged(FieldStartAt);
}

void Task::setAttributeAndStartWithBoxType(QVBoxType type)
{
    setAttributeAndStartWithBoxType(type, QVCachedLists::installedTomorrowHidden());
}

bool Task::isBelongToBoxType(QVBoxType type, bool tomorrowHidden) const
{
    const QVBoxType box = getBoxType(tomorrowHidden);
    // A task with no recognisable box belongs nowhere, so even a question for QVBoxTypeNone is
    // answered with false.
    return box != QVBoxTypeNone && box == type;
}

bool Task::isBelongToDailyPlan(bool tomorrowHidden) const
{
    const QVBoxType box = getBoxType(tomorrowHidden);
    return box == QVBoxTypeNext || box == QVBoxTypeToday;
}

bool Task::isBelongTo(const QVObject *owner) const
{
    if (!owner)
        return false;
    // Asked before isBox(): an owner that answers to both has to get the daily plan's union of
    // Next and Today, not the test for a single box type.
    if (owner->isDailyPlanBox())
        return isBelongToDailyPlan(QVCachedLists::installedTomorrowHidden());
    if (owner->isBox()) {
        const auto *box = dynamic_cast<const Box *>(owner);
        return box && isBelongToBoxType(box->type(), QVCachedLists::installedTomorrowHidden());
    }
    if (owner->isFilter()) {
        const auto *filter = dynamic_cast<const Filter *>(owner);
        return filter && filter->isItemCompatibleWithFilter(this);
    }
    // The empty test keeps a task without a context from matching an owner that has no uuid; goal
    // and project are guarded the same way.
    if (owner->isContext())
        return !isEmptyString(m_contextId) && m_contextId == owner->uuid();
    if (owner->isGoal())
        return !isEmptyString(goalId()) && goalId() == owner->uuid();
    if (owner->isProject())
        return !isEmptyString(m_projectId) && m_projectId == owner->uuid();
    return false;
}

// ---- Setters with effects ------------------------------------------------------------------------

void Task::setStartAt(const QVDate &startAt)
{
    // Setting the same valid start again has no effects. A null start is let through even when
    // there was none, so clearing still reaches the reminder upkeep below.
    if (m_startAt.isValid() && startAt == m_startAt)
        return;
    // Kept before it is overwritten, because the offsets of the relative reminders are measured
    // from the old start.
    const QVDate oldStart = m_startAt;
    setField(m_startAt, startAt, FieldStartAt);

    // Only the first date moves a task into the plan; changing one date for another leaves the
    // attribute alone. A waiting task stays waiting although it now has a start.
    if (oldStart.isNull() && startAt.isValid() && m_attribute != QVTaskAttributePlan
        && m_attribute != QVTaskAttributeWaiting)
        setField(m_attribute, QVTaskAttributePlan, FieldAttribute);

    // A deadline may not precede the start. With a start moved to 15:00 and a deadline at 14:00, a
    // timed task gets 16:00, while an all-day task gets the start itself.
    if (m_startAt.isValid() && m_endAt.isValid() && QVDate::isBefore(m_endAt, m_startAt))
        setField(m_endAt, m_allday ? m_startAt : m_startAt.addingSeconds(3600), FieldEndAt);

    updateRemindersAfterStart(oldStart, m_startAt);
}

void Task::setAllday(bool allday)
{
    // Changes the flag alone; the stored times are adapted by updateTimeAfterAlldaySwitched(), to
    // be called after it.
    setField(m_allday, allday, FieldAllday);
}

void Task::setProjectId(const QString &projectId)
{
    if (projectId == m_projectId || (isEmptyString(projectId) && isEmptyString(m_projectId)))
        return;
    // Has to run before setProject, which overwrites m_projectId. Filing an Inbox task for the
    // first time takes it to Next; a move between projects does not touch the attribute.
    if (isEmptyString(m_projectId) && !isEmptyString(projectId) && m_attribute == QVTaskAttributeInbox)
        setField(m_attribute, QVTaskAttributeNext, FieldAttribute);
    setProject(projectWithId(projectId));
    // When the project is not found, setProject has just cleared the id. This puts the requested
    // one back, and projectTitle() can look the name up later.
    setField(m_projectId, projectId, FieldProject);
}

void Task::setProject(const std::shared_ptr<QVObject> &object)
{
    // Anything that is not a project, null included, takes the task out of its project. Unlike
    // setProjectId, this never changes the attribute.
    if (object && object->isProject()) {
        const auto *project = static_cast<const Project *>(object.get());
        setField(m_projectId, project->uuid(), FieldProject);
        m_projectTitle = project->title();
        m_isProjectActive = project->isActive();
        return;
    }
    setField(m_projectId, QString(), FieldProject);
    m_projectTitle = QString();
    m_isProjectActive = true;
}

void Task::storeRule(const RepeaterV4Ptr &repeater, const LegacyRepeaterPtr &legacy)
{
    // Has to be worked out before the legacy rule is replaced below. Replacing one rule with
    // another is not a start of repeating.
    const bool becameRepeating = !legacyRepeater() && legacy;
    setField(m_repeater, repeater, FieldRepeater);
    // Both forms are replaced together so that they describe the same rule; changing one alone
    // would let hasRepeater() and the saved text disagree.
    setRare(&RareFields::legacyRepeater, legacy, FieldRepeater);
    updateRepeaterJson();
    if (becameRepeating && m_hasKVObserver)
        clearAbsReminders();
}

void Task::setRepeater(const RepeaterV4Ptr &repeater)
{
    storeRule(repeater, repeater ? repeater->toLegacyRepater() : LegacyRepeaterPtr());
    // Stores the same list again for the sake of setReminders' filter, which drops absolute
    // reminders now that a rule is held.
    if (repeater)
        setReminders(m_reminders);
}

void Task::setLegacyRepeater(const LegacyRepeaterPtr &legacyRepeater)
{
    // The reverse of setRepeater: here the stored form is derived from the legacy one. The
    // reminders are touched only by storeRule, when an observed task starts repeating.
    storeRule(legacyRepeater ? legacyRepeater->toNewRepeater() : RepeaterV4Ptr(), legacyRepeater);
}

void Task::setReminders(const QList<ReminderPtr> &reminders)
{
    // Collected in a list of its own, because callers pass m_reminders itself and it must not
    // change while being read.
    QList<ReminderPtr> kept;
    for (const ReminderPtr &reminder : reminders) {
        // An absolute reminder names one fixed moment, which does not fit a task with many
        // occurrences. Null entries go too, so other methods can use the list unchecked.
        if (reminder && !(holdsRepeater() && reminder->isAbsolute()))
            kept.append(reminder);
    }
    setField(m_reminders, kept, FieldReminders);
    updateRemindersJson();
}

void Task::takeScheduleEdits(const Task &editedTask)
{
    // The rule and the reminders are taken from their records: a task holding them only as text
    // has them read first, its marks as they were.
    TaskPtr loaded;
    if (editedTask.detailDataUnloaded()) {
        // The edited task is const and may still be in use by its editor, so a copy is loaded
        // instead. Loading runs the setters, and the marks are copied back afterwards so that only
        // real edits are taken over.
        loaded = editedTask.copy();
        loaded->loadDetail();
        loaded->copyFieldMarks(editedTask);
    }
    const Task &edited = loaded ? *loaded : editedTask;
    loadDetail();
    // In the editors' order: the all-day flag, the rule (which drops absolute reminders), the
    // start with what it moves, then the fields the edit set itself over what the start moved.
    if (edited.isFieldChanged(FieldAllday))
        setAllday(edited.allday());
    if (edited.isFieldChanged(FieldRepeater)) {
        // The first branch also covers an edit that removed the rule: with neither form held, a
        // null rule is stored and this task stops repeating. Only a rule held solely in its legacy
        // form takes the second branch.
        if (edited.holdsRepeater() || !edited.legacyRepeater())
            setRepeater(independentCopy(edited.m_repeater));
        else
            setLegacyRepeater(independentCopy(edited.legacyRepeater()));
    }
    if (edited.isFieldChanged(FieldStartAt))
        setStartAt(edited.startAt());
    if (edited.isFieldChanged(FieldAttribute))
        setField(m_attribute, edited.attribute(), FieldAttribute);
    if (edited.isFieldChanged(FieldEndAt))
        setField(m_endAt, edited.endAt(), FieldEndAt);
    // Comes last because the edited reminders already carry their final times; set before the
    // start, they would be shifted by it a second time. Copies are stored, since later shifts
    // change the records in place.
    if (edited.isFieldChanged(FieldReminders))
        setReminders(independentCopies(edited.m_reminders));
}

void Task::setTags(const QStringList &tags)
{
    setField(m_tags, tags, FieldTags);
    updateTagsJson();
}

void Task::setAssignment(const AssignmentPtr &assignment)
{
    setRare(&RareFields::assignment, assignment, FieldAssignment);
    updateAssignmentJson();
}

// ---- Upkeep --------------------------------------------------------------------------------------

void Task::updateRemindersAfterStart(const QVDate &oldStart, const QVDate &newStart)
{
    // A relative reminder means nothing without a start and is dropped; absolute ones stay.
    if (newStart.isNull()) {
        if (hasReminders())
            removeRelativeReminders();
        return;
    }
    // Relative reminders of a task that had no start have no offset to keep: they stay put.
    if (m_reminders.isEmpty() || oldStart.isNull())
        return;
    // The offset is read as a person reads it: "1 day before" 09:00 stays 09:00 the day before.
    for (const ReminderPtr &reminder : std::as_const(m_reminders)) {
        // With the start moved from Monday 09:00 to Wednesday 14:00, a reminder at Monday 08:30
        // lies 1800 seconds before the old start and so lands on Wednesday 13:30.
        if (reminder->isRelative() && reminder->time().isValid())
            reminder->setTime(QVDateAddingCalendarSeconds(newStart, QVDateCalendarSecondsBetween(oldStart, reminder->time())));
    }
    // The times were changed inside the records, so the list still holds the same pointers.
    // Storing it again rebuilds the JSON text and the latest reminder time.
    setReminders(m_reminders);
}

void Task::removeRelativeReminders()
{
    QList<ReminderPtr> kept;
    for (const ReminderPtr &reminder : std::as_const(m_reminders)) {
        if (reminder->isAbsolute())
            kept.append(reminder);
    }
    setReminders(kept);
}

void Task::clearAbsReminders()
{
    if (!hasReminders())
        return;
    QList<ReminderPtr> kept;
    for (const ReminderPtr &reminder : std::as_const(m_reminders)) {
        // The counterpart of removeRelativeReminders: whatever is not absolute stays.
        if (!reminder->isAbsolute())
            kept.append(reminder);
    }
    setReminders(kept);
}

void Task::updateTimeAfterAlldaySwitched()
{
    // Expects the flag to have its new value already. Becoming all-day cuts start and deadline
    // down to their day.
    if (m_allday) {
        if (m_startAt.isValid())
            setStartAt(m_startAt.ymd());
        if (m_endAt.isValid())
            setField(m_endAt, m_endAt.ymd(), FieldEndAt);
        return;
    }
    const qint64 h = QVDate::now().hour();
    if (m_startAt.isValid()) {
        const QVDateComponents c = m_startAt.components();
        // The hour is the next full one by the clock and the minute is the stored one: an all-day
        // start kept at midnight and switched at 14:20 becomes 15:00. At 23 o'clock the next hour
        // would fall on another day, so 23:59 is used.
        setStartAt(h == 23 ? QVDate::dateInitWithYear(c.year, c.month, c.day, 23, 59)
                           : QVDate::dateInitWithYear(c.year, c.month, c.day, h + 1, c.minute));
    }
    if (m_endAt.isValid()) {
        const QVDateComponents c = m_endAt.components();
        // Two hours ahead of the clock's hour, one more than the start; below 22 the sum is at
        // most 23 and so still a valid hour.
        setField(m_endAt, h < 22 ? QVDate::dateInitWithYear(c.year, c.month, c.day, h + 2, c.minute)
                         : QVDate::dateInitWithYear(c.year, c.month, c.day, 23, 59), FieldEndAt);
    }
}

void Task::adjustAfterMove()
{
    if (m_attribute == QVTaskAttributeInbox) {
        // An Inbox task has no project. The empty id cannot trigger setProjectId's move from Inbox
        // to Next, which needs a project to go to.
        setProjectId(QString());
        m_projectTitle = QString();
    }
    // An undated task loses a deadline that is today or already past; a future one stays.
    if (m_startAt.isNull() && m_endAt.isValid() && m_endAt.isTodayOrBefore())
        setField(m_endAt, QVDate(), FieldEndAt);
    if (m_startAt.isNull() || m_endAt.isNull())
        return;
    if (m_allday) {
        // All-day tasks are compared by day, so times left over in start and deadline do not
        // matter. Timed ones are compared to the moment below and get a proposed deadline.
        if (m_startAt.compareYMD(m_endAt) > 0)
            setField(m_endAt, m_startAt, FieldEndAt);
    } else if (QVDate::isAfter(m_startAt, m_endAt)) {
        setField(m_endAt, QVProposedDates::computeDeadline(*this), FieldEndAt);
    }
}

void Task::convertToRepeateInstanceWithRepeatNo(const QString &repeatNo, const QVDate &checkDate)
{
    // Only a task with a rule can yield an instance. The rule is removed below, so a second call
    // does nothing.
    if (!legacyRepeater())
        return;
    setField(m_repeatNo, repeatNo, FieldRepeatNo);
    // Removed before the reminders are stored again: with a rule still held, setReminders would
    // drop the absolute ones, which a single instance may keep.
    setLegacyRepeater({});
    setUpdated(QVDate());

    // The instance is the template moved by whole calendar days to the occurrence's day: its
    // start, deadline and reminders each keep their wall-clock time, so a daylight-saving change
    // in between moves none of them by an hour (a reminder "a day before" at 09:00 stays at 09:00,
    // a deadline on Monday stays on Monday). The reminders get identities of their own.
    const QVDate oldStart = m_startAt;
    QList<ReminderPtr> reminders;
    for (const ReminderPtr &reminder : std::as_const(m_reminders)) {
        // Copies are needed because setTime below changes the records in place, and the template's
        // own reminders must keep their times.
        ReminderPtr instanceReminder = reminder->copy();
        instanceReminder->setUuid(createUUID());
        reminders.append(instanceReminder);
    }
    // Put in place before the start moves, since setStartAt shifts the records found in
    // m_reminders. The text is rebuilt by the setReminders call that ends either path.
    setField(m_reminders, reminders, FieldReminders);
    if (oldStart.isNull() || checkDate.isNull()) {
        setReminders(reminders);
        return;
    }

    // A template starting on 1 March 09:00 with a deadline on 2 March and a check date of 8 March
    // moves by 7 days: the start goes to 8 March 09:00, the deadline to 9 March.
    const qint64 days = oldStart.differenceInDaysTo(checkDate);
    // Deadline and reminder times are taken before the start moves, because setStartAt may pull
    // the deadline along and rewrites relative reminders in these same records.
    const QVDate oldEnd = m_endAt;
    QList<QVDate> times;
    for (const ReminderPtr &reminder : std::as_const(reminders))
        times.append(QVDateAddingCalendarDays(reminder->time(), days));
    setStartAt(QVDateAddingCalendarDays(oldStart, days));   // moves relative reminders on its own way
    setField(m_endAt, QVDateAddingCalendarDays(oldEnd, days), FieldEndAt);
    // Overwrites what setStartAt did to the relative reminders and moves the absolute ones as
    // well; the list and m_reminders share these records.
    for (qsizetype i = 0; i < reminders.size(); ++i)
        reminders[i]->setTime(times[i]);
    setReminders(reminders);
}

void Task::fixMonthlyRepeaterDateValue()
{
    const LegacyRepeaterPtr legacy = legacyRepeater();
    // hasRepeater() also ensures a start date, whose month gives the length used below.
    if (!hasRepeater() || !legacy || !legacy->isMonthly())
        return;
    if (isBlank(legacy->date())) {
        if (isBlank(legacy->reptWeek()))
            QVLogAssert(QStringLiteral("A monthly repeater should has a reptWeek while date not present"));
        return;
    }
    const qint64 day = repeatTextIntegerValue(legacy->date());
    // Days 1 to 28 occur in every month and stay as they are. Values already counted from the end
    // are negative and pass by too, so running this twice changes nothing more.
    if (day < 29 || day > 31)
        return;
    // Counted from the end of the month: -1 is the last day. A day the start's month does not
    // reach (31 in April, 30 in February) becomes the last day.
    const qint64 daysInMonth = QVDate::getMaxDayOf1BasedMonth(m_startAt);
    // With a start in January (31 days), 31 gives -1, 30 gives 30 - 31 - 1 = -2 and 29 gives -3.
    // In April (30 days), 29 gives -2.
    const qint64 fromEnd = day >= daysInMonth ? -1 : day - daysInMonth - 1;
    // The change is made on a copy and stored through the setter, so that the new-form rule and
    // its JSON text are rebuilt with it.
    LegacyRepeaterPtr fixed = legacy->copy();
    fixed->setDate(QString::number(fromEnd));
    setLegacyRepeater(fixed);
}

void Task::reloadPosition()
{
    setPosition(taskStoredPosition(uuid(), m_repeatNo));
}

// ---- Linked notes and computed fields ------------------------------------------------------------

QList<MediaPtr> Task::mediasWithType(qint32 type) const
{
    QList<MediaPtr> found;
    const QList<MediaPtr> all = medias();
    for (const MediaPtr &media : all) {
        if (media && media->type() == type)
            found.append(media);
    }
    return found;
}

void Task::removeMedia(const MediaPtr &media)
{
    QList<MediaPtr> kept;
    const QList<MediaPtr> all = medias();
    for (const MediaPtr &entry : all) {
        // Removes whatever isEqual accepts, not just the very same object. A null argument removes
        // nothing, and null entries are kept.
        if (!(entry && media && entry->isEqual(media.get())))
            kept.append(entry);
    }
    setMedias(kept);
}

quint64 Task::spentTime() const
{
    // The recorded value stays in m_spentTime but shows only while the task is completed; ticking
    // the task again brings it back.
    return completed().isValid() ? m_spentTime : 0;
}

QString Task::projectTitle() const
{
    if (isEmptyString(m_projectId))
        return {};
    // Fetched on first use and then remembered. An empty result is not remembered as such, so a
    // project stored later is found by the next call.
    if (isEmptyString(m_projectTitle)) {
        const ProjectPtr project = projectWithId(m_projectId);
        m_projectTitle = project ? project->title() : QString();
    }
    return m_projectTitle;
}

// ---- Pasteboard form ----

QStringList Task::writableTypesForPasteboard() const
{
    return KWPasteboardTypes::typesForString();
}

QVariantMap Task::pasteboardPropertyListForType(const QString &) const
{
    // The five values are given by place, so their order must match the placement type's fields.
    // The repeat number goes along because the uuid alone would name the template, not the
    // instance.
    return KWPasteboardTypes::propertyListWithPlacement(
        {uuid(), repeatNo(), comparableGroupName(), comparableSubgroupName(), contextPosition()});
}

QStringList Task::readableTypesForPasteboard()
{
    return {KWPasteboardTypes::TypeUTF8PlainText};
}

qint32 Task::readingOptionsForType(const QString &)
{
    return KWPasteboardTypes::ReadingAsPropertyList;
}

TaskPtr Task::fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &)
{
    const KWPasteboardTypes::Item item = KWPasteboardTypes::itemFromPropertyList(propertyList);
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    if (item.uuid.isEmpty() || !lookups)
        return {};
    TaskPtr found = lookups->findTaskByIdWithoutFilter(item.uuid, item.repeatNo);
    if (found) {
        // Group names and context position are taken from the property list, as
        // pasteboardPropertyListForType put them there, and set on the task that was found.
        found->setComparableGroupName(item.groupName);
        found->setComparableSubgroupName(item.subgroupName);
        found->setContextPosition(item.contextPosition);
    }
    return found;
}

TaskPtr Task::taskInitWithReviewInfo(const TaskReviewInfo &info)
{
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    if (!lookups || info.uuid().isEmpty())
        return nullptr;
    // The stored task supplies everything except the state and durations, which are then
    // overwritten from the snapshot.
    const TaskPtr task = lookups->findTaskById(info.uuid(), info.repeatNo());
    if (!task)
        return nullptr;
    task->setCompleted(info.completed());
    task->setTrashed(info.trashed());
    task->setArchived(info.archived());
    task->setDeleted(info.deleted());
    // A snapshot's durations are minutes; a negative one (never written by this program) reads as 0.
    task->setSpentTime(quint64(std::max<qint64>(info.spentTime(), 0)));
    // Clamped before the cast to unsigned, where -1 would otherwise turn into 2^64 - 1 minutes.
    task->setEstimatedTime(quint64(std::max<qint64>(info.estimatedTime(), 0)));
    return task;
}
