#pragma once

#include "LegacyRepeater.h"
#include "MediaProtocol.h"
#include "QVEnums.h"
#include "QVObject.h"
#include "Reminder.h"
#include "RepeaterV4.h"
#include "TaskLocalAttachment.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QStringList>
#include <array>
#include <memory>
#include <type_traits>

class Task;
class TaskReviewInfo;
class Project;
class Assignment;
using TaskPtr = std::shared_ptr<Task>;
using ProjectPtr = std::shared_ptr<Project>;
using AssignmentPtr = std::shared_ptr<Assignment>;

// One thing the user has to do. A task row is identified by its uuid together with its repeat
// number: an empty repeat number (none or "") is the task itself (a plain task, or the template
// of a repeating task when it has a rule); a non-empty one, the occurrence date as "yyyymmdd",
// is one dated instance of a repeating task and carries no rule.
//
// The setters of the start, the all-day flag, the project, the repeat rule and the reminders keep
// the dependent fields consistent (see each one). Those rules are for edits: readers of a stored
// form (the dictionary form here, the database row) restore what was stored with the
// setStored… setters, so a task reads back exactly as it was saved.
//
// A task's box is never stored: getBoxType computes it from the state, the attribute, the start
// and the rule. Five nested parts (rule, tags, reminders, assignment, local attachments) are also
// kept as JSON texts for the task's database row (update…Json, updateJsonString).
//
// A task reads the database in a few places (project, context and goal names, subtask and audio
// counts, its stored position); it writes nothing.
class Task : public QVObject
{
public:
    Task();
    ~Task() override = default;

    // An independent task, as editors work on: every field (base fields, JSON columns, name
    // copies, list group names and flags included) as this task holds it, dates to the fraction
    // of a second. The records held by pointer (the rule in both forms, reminders, assignment and
    // its items, local attachments, linked notes) are copied too, so editing the copy never
    // changes this task. Reads no database.
    TaskPtr copy() const;
    TaskPtr getCopyForEdit() const { return copy(); }
    // The stored task of the review snapshot's uuid and repeat number, with the snapshot's
    // completion, trash, archive and deletion times and its durations in place of its own; null
    // when no such task is stored (or no database is open).
    static TaskPtr taskInitWithReviewInfo(const TaskReviewInfo &info);

    // ---- Dictionary form and JSON columns ----
    bool initWithDictionay(const nlohmann::json &dict) override;
    nlohmann::json toDictionary() const override;
    // The keys of the dictionary form that hold one value each (text, number, flag or date), in
    // the order of WireValues::values; the nested parts (rule, reminders, tags, assignment, local
    // attachments, linked notes) are read from WireValues::rest by their keys.
    enum WireKey {
        WireUuid, WireUsn, WireCreated, WireUpdated, WireCompleted, WireArchived, WireTrashed, WireDeleted,
        WireRepeatNo, WireTitle, WireNotes, WireAttribute, WireProject, WireContext, WireSender, WireSenderEmail,
        WireGoal, WirePriority, WireAllDay, WireNow, WireStartAt, WireEndAt, WireSentAt, WireHidden, WireSentOrigin,
        WireSource, WireFromSubtask, WirePos, WireEstimatedTime, WireSpentTime, WireKeyCount
    };
    static const char *wireKeyName(WireKey key);
    // A dictionary form found by a reader of its own: each single value (none when absent) and a
    // dictionary holding at least the nested parts' keys.
    struct WireValues {
        std::array<QVWireValue, WireKeyCount> values{};
        const nlohmann::json *rest = nullptr;
    };
    // Reads the values as initWithDictionay reads the same dictionary (which it does through this).
    void initWithWireValues(const WireValues &wire);
    // The JSON text of the dictionary form.
    QString description() const override;

    void updateRepeaterJson();
    void updateTagsJson();
    // Also sets maxReminderTime to the latest reminder time while there are reminders; with none
    // it keeps its previous value.
    void updateRemindersJson();
    void updateAssignmentJson();
    void updateLocalAttachmentsJson();
    // The five above, in the order rule, tags, reminders, assignment, local attachments. The task
    // table runs it before writing a row.
    void updateJsonString();
    // Fills the rule and the reminders from their JSON texts when detailDataUnloaded is set.
    void loadDetail();

    // ---- Identity ----
    // Same uuid (set on both) and both repeat numbers empty, or equal repeat numbers.
    bool isEqual(const QVObject *other) const;
    bool isMatchObj(const QVObject *other) const { return isEqual(other); }
    size_t hash() const;   // of "uuid" or "uuid repeatNo"
    // The uuid, or "uuid_repeatNo" for an instance: names the row in reminder schedules.
    QString representedId() const;
    // The repeat number of the day of `date`: "yyyymmdd" in the local calendar.
    static QString getRepeatNo(const QVDate &date);

    // ---- State tests ----
    bool isTask() const override { return true; }

    // ---- Pasteboard form (KWPasteboard) ----
    // Offered under the types of a plain string; the list names the stored task (and repeat instance).
    QStringList writableTypesForPasteboard() const;
    // "QVKeyObjectUUID", "repeatNo" while set, the group and subgroup names while set and the context position. The type does not change it.
    QVariantMap pasteboardPropertyListForType(const QString &type) const;
    // UTF-8 plain text.
    static QStringList readableTypesForPasteboard();
    // Always KWPasteboardTypes::ReadingAsPropertyList.
    static qint32 readingOptionsForType(const QString &type);
    // The stored row of the uuid and repeat number (the task itself when the list has none), with the group, subgroup and context position of the list; null when no such row is stored.
    static TaskPtr fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &type);
    bool isRepeatInstance() const;
    // A start and a rule; logs a warning when an instance also holds a rule.
    bool hasRepeater() const;
    bool hasReminders() const;
    bool hasAssignment() const;
    bool hasSender() const;
    bool hasSubtask() const;
    bool hasAudio() const;
    // Not trashed, deleted, hidden or archived (a completed task stays editable).
    bool isEditable() const override;
    bool canConvertToProject() const;
    bool isInProject() const;
    bool isInGoal() const;
    // Some wanted name matches: a blank entry (none, empty, "<null>") matches a task without
    // tags, any other entry one of the task's tags.
    bool haveTag(const QStringList &tagNames) const;
    bool haveAssignment(const QStringList &emails) const;

    // ---- Sort keys: the time, or the most distant future for none, so undated tasks go last ----
    QVDate comparableStartAt() const;
    QVDate comparableEndAt() const;
    QVDate comparableUpdated() const;
    QVDate comparableSentAt() const;

    // ---- Do it now ----
    // A task without start starts today at 00:00 as a plan task; then it is marked.
    void addToQuorvaNow();
    void removeFromQuorvaNow() { setField(m_now, false, FieldNow); }

    // ---- Box logic ----
    // The box the task is in; Tomorrow counts as Scheduled when `tomorrowHidden`.
    QVBoxType getBoxType(bool tomorrowHidden) const;
    // Sets the attribute, and for Today, Tomorrow and Scheduled the start, that put the task into
    // the box. `tomorrowHidden` decides the start of Scheduled: tomorrow when the Tomorrow box is
    // hidden, otherwise the day after tomorrow (calendar days, 00:00). Both count as changed
    // (marked) even when the task held them already.
    void setAttributeAndStartWithBoxType(QVBoxType type, bool tomorrowHidden);
    // The same with the user's Tomorrow setting (QVCachedLists::installedTomorrowHidden).
    void setAttributeAndStartWithBoxType(QVBoxType type);
    // Whether the task belongs in the list owned by `owner` (the daily plan, a box, a filter, a
    // context, a goal or a project). The daily plan and boxes read the Tomorrow setting; a box is
    // known by its entry in the loaded box list (QVGlobalData); a saved filter by its condition.
    bool isBelongTo(const QVObject *owner) const override;
    // The owner tests for a box of the given type and for the daily plan.
    bool isBelongToBoxType(QVBoxType type, bool tomorrowHidden) const;
    bool isBelongToDailyPlan(bool tomorrowHidden) const;

    // ---- Setters with effects ----
    // A new start (none clears it). When the task had no start and gets one, it becomes a plan
    // task unless it is plan or waiting; an end before the new start moves (all-day: to the start;
    // timed: an hour after it); relative reminders keep their offset from the start, and are
    // removed when the start is cleared.
    void setStartAt(const QVDate &startAt);
    void setAllday(bool allday);
    // A new project id. An inbox task that gets its first project becomes next. The project is
    // looked up for its title and active flag; the id stays even when no project is found.
    void setProjectId(const QString &projectId);
    // Takes id, title and active flag of a project; any other object or none clears id and title
    // and makes the project count as active.
    void setProject(const std::shared_ptr<QVObject> &object);
    // Either form of the rule sets both; a rule drops the absolute reminders.
    void setRepeater(const RepeaterV4Ptr &repeater);
    void setLegacyRepeater(const LegacyRepeaterPtr &legacyRepeater);
    // On a task with a rule, absolute reminders are dropped.
    void setReminders(const QList<ReminderPtr> &reminders);
    void setTags(const QStringList &tags);
    void setAssignment(const AssignmentPtr &assignment);
    // Stores the list alone; localAttachmentsJson follows at the next updateJsonString.
    void setLocalAttachments(const QList<TaskLocalAttachmentPtr> &list)
    {
        setRare(&RareFields::localAttachments, list, FieldLocalAttachments);
    }

    // Readers of a stored task restore these as stored, without the edit rules above: the start
    // without touching the attribute, the end or the reminders, and the attribute after the
    // project and the start are in place (setProjectId files an inbox task under Next).
    void setStoredAttribute(qint32 attribute) { setField(m_attribute, attribute, FieldAttribute); }
    void setStoredStartAt(const QVDate &startAt) { setField(m_startAt, startAt, FieldStartAt); }

    // ---- Upkeep after a change ----
    void updateRemindersAfterStart(const QVDate &oldStart, const QVDate &newStart);
    void removeRelativeReminders();
    void clearAbsReminders();
    void updateTimeAfterAlldaySwitched();
    void adjustAfterMove();
    // Turns a copy of a repeating task into its instance of the date `checkDate`.
    void convertToRepeateInstanceWithRepeatNo(const QString &repeatNo, const QVDate &checkDate);
    // One-time repair of monthly rules imported from the older database: a day of month of 29 to
    // 31 is rewritten to count from the end of the start's month.
    void fixMonthlyRepeaterDateValue();
    void reloadPosition();
    // While observing, a task that gets a rule (none → rule) loses its absolute reminders.
    void addSelfObservers() { m_hasKVObserver = true; }
    void removeSelfObservers() { m_hasKVObserver = false; }

    // ---- Linked notes ----
    QList<MediaPtr> mediasWithType(qint32 type) const;
    void removeMedia(const MediaPtr &media);

    // ---- Plain fields ----
    // The fields a local save writes when they changed (see QVObject). A save writes the columns
    // of a field together: a project, context or goal is its uuid with the copies of its name (and
    // the project's activity), which change with the uuid only (the owner's own save rewrites
    // them). The box (attribute), start, end, all-day flag, reminders and repeat rule are a mark
    // each; what moves with them is worked out on the row as stored (takeScheduleEdits).
    enum Field : quint32 {
        FieldPriority = FirstOwnField, FieldAttribute, FieldStartAt, FieldEndAt, FieldAllday, FieldReminders,
        FieldRepeater, FieldNow, FieldTitle, FieldNotes, FieldHidden, FieldSender, FieldSource, FieldFromSubtask,
        FieldProject, FieldContext, FieldGoal, FieldAssignment, FieldTags, FieldEstimatedTime, FieldSpentTime,
        FieldLocalAttachments, FieldMedias, FieldRepeatNo
    };
    static_assert(FieldRepeatNo < kFieldMarkCount, "a task's marks fit the mask");
    static constexpr quint32 kScheduleFields = (1u << FieldAttribute) | (1u << FieldStartAt) | (1u << FieldEndAt)
                                               | (1u << FieldAllday) | (1u << FieldReminders) | (1u << FieldRepeater);
    // Lays the schedule fields `edited` changed since it was read (its marks) onto this task as
    // stored, with what moves along worked out on this task's values: a new start moves this
    // task's relative reminders by the stored start (unless `edited` set the reminders), an end
    // before it, and makes a task that had no start a plan task (unless `edited` set the box); a
    // rule drops the absolute reminders. This task's marks then name what changed on its row.
    void takeScheduleEdits(const Task &edited);
    bool allday() const { return m_allday; }
    bool now() const { return m_now; }
    void setNow(bool now) { setField(m_now, now, FieldNow); }
    bool isProjectActive() const { return m_isProjectActive; }
    void setIsProjectActive(bool active) { m_isProjectActive = active; }
    bool hasKVObserver() const { return m_hasKVObserver; }
    bool detailDataUnloaded() const { return m_detailDataUnloaded; }
    void setDetailDataUnloaded(bool unloaded) { m_detailDataUnloaded = unloaded; }
    qint32 attribute() const { return m_attribute; }
    void setAttribute(qint32 attribute) { setField(m_attribute, attribute, FieldAttribute); }
    QString repeatNo() const { return m_repeatNo; }
    void setRepeatNo(const QString &repeatNo) { setField(m_repeatNo, repeatNo, FieldRepeatNo); }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { setField(m_title, title, FieldTitle); }
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { setField(m_notes, notes, FieldNotes); }
    QString fromSubtask() const { return rare(&RareFields::fromSubtask); }
    void setFromSubtask(const QString &id) { setRare(&RareFields::fromSubtask, id, FieldFromSubtask); }
    QString source() const { return rare(&RareFields::source); }
    void setSource(const QString &source) { setRare(&RareFields::source, source, FieldSource); }
    qint64 priority() const { return m_priority; }
    void setPriority(qint64 priority) { setField(m_priority, priority, FieldPriority); }
    QVDate startAt() const { return m_startAt; }
    QVDate endAt() const { return m_endAt; }
    void setEndAt(const QVDate &endAt) { setField(m_endAt, endAt, FieldEndAt); }
    QVDate hidden() const { return rare(&RareFields::hidden); }
    void setHidden(const QVDate &hidden) { setRare(&RareFields::hidden, hidden, FieldHidden); }
    QString sender() const { return rare(&RareFields::sender); }
    void setSender(const QString &sender) { setRare(&RareFields::sender, sender, FieldSender); }
    QString senderEmail() const { return rare(&RareFields::senderEmail); }
    void setSenderEmail(const QString &email) { setRare(&RareFields::senderEmail, email, FieldSender); }
    QVDate sentAt() const { return rare(&RareFields::sentAt); }
    void setSentAt(const QVDate &sentAt) { setRare(&RareFields::sentAt, sentAt, FieldSender); }
    QString sentOrigin() const { return rare(&RareFields::sentOrigin); }
    void setSentOrigin(const QString &origin) { setRare(&RareFields::sentOrigin, origin, FieldSender); }
    AssignmentPtr assignment() const { return rare(&RareFields::assignment); }
    QString assignmentJson() const { return rare(&RareFields::assignmentJson); }
    void setAssignmentJson(const QString &json) { setRare(&RareFields::assignmentJson, json, FieldAssignment); }
    QList<ReminderPtr> reminders() const { return m_reminders; }
    QString remindersJson() const { return m_remindersJson; }
    void setRemindersJson(const QString &json) { setField(m_remindersJson, json, FieldReminders); }
    QVDate maxReminderTime() const { return m_maxReminderTime; }
    void setMaxReminderTime(const QVDate &time) { m_maxReminderTime = time; }
    LegacyRepeaterPtr legacyRepeater() const { return rare(&RareFields::legacyRepeater); }
    RepeaterV4Ptr repeater() const { return m_repeater; }
    QString repeaterJson() const { return m_repeaterJson; }
    void setRepeaterJson(const QString &json) { setField(m_repeaterJson, json, FieldRepeater); }
    QStringList tags() const { return m_tags; }
    QString tagsJson() const { return m_tagsJson; }
    void setTagsJson(const QString &json) { setField(m_tagsJson, json, FieldTags); }
    QList<TaskLocalAttachmentPtr> localAttachments() const { return rare(&RareFields::localAttachments); }
    QString localAttachmentsJson() const { return rare(&RareFields::localAttachmentsJson); }
    void setLocalAttachmentsJson(const QString &json)
    {
        setRare(&RareFields::localAttachmentsJson, json, FieldLocalAttachments);
    }
    QString contextId() const { return m_contextId; }
    void setContextId(const QString &id) { setField(m_contextId, id, FieldContext); }
    QString contextTitle() const { return m_contextTitle; }
    void setContextTitle(const QString &title) { m_contextTitle = title; }
    qint64 contextPosition() const { return m_contextPosition; }
    void setContextPosition(qint64 position) { m_contextPosition = position; }
    QString projectId() const { return m_projectId; }
    QString goalId() const { return rare(&RareFields::goalId); }
    void setGoalId(const QString &id) { setRare(&RareFields::goalId, id, FieldGoal); }
    QString goalTitle() const { return rare(&RareFields::goalTitle); }
    void setGoalTitle(const QString &title) { setRare(&RareFields::goalTitle, title); }
    quint64 estimatedTime() const { return m_estimatedTime; }
    void setEstimatedTime(quint64 minutes) { setField(m_estimatedTime, minutes, FieldEstimatedTime); }
    // The stored value for a completed task, 0 otherwise; every writer goes through it.
    quint64 spentTime() const;
    void setSpentTime(quint64 minutes) { setField(m_spentTime, minutes, FieldSpentTime); }
    QString comparableGroupName() const { return rare(&RareFields::comparableGroupName); }
    void setComparableGroupName(const QString &name) { setRare(&RareFields::comparableGroupName, name); }
    QString comparableSubgroupName() const { return rare(&RareFields::comparableSubgroupName); }
    void setComparableSubgroupName(const QString &name) { setRare(&RareFields::comparableSubgroupName, name); }
    QList<MediaPtr> medias() const { return rare(&RareFields::medias); }
    void setMedias(const QList<MediaPtr> &medias) { setRare(&RareFields::medias, medias, FieldMedias); }
    // None without a project id; otherwise the stored title, looked up (and kept) when empty.
    QString projectTitle() const;
    void setProjectTitle(const QString &title) { m_projectTitle = title; }

private:
    // Whether the task holds a current-form rule object.
    bool holdsRepeater() const { return m_repeater != nullptr; }
    // Sets the text of a list's column, marking it changed (as `field`) when the list changed.
    void setListText(QString &member, const QString &text, quint32 field);
    void storeRule(const RepeaterV4Ptr &repeater, const LegacyRepeaterPtr &legacy);

    // The fields most tasks leave empty: where a task came from, the sender of a sent task, the
    // assignment, the rule's older form, local attachments, the goal, linked notes and the list
    // group names. They live in one block, made by the first setter that stores anything but the
    // empty value (a null text or date, a null pointer, an empty list), so that a task without
    // them carries a null pointer in their place; the getters answer the empty value then. A copied
    // or assigned task gets a block of its own with every field.
    struct RareFields
    {
        QString fromSubtask;
        QString source;
        QVDate hidden;
        QString sender;
        QString senderEmail;
        QVDate sentAt;
        QString sentOrigin;
        AssignmentPtr assignment;
        QString assignmentJson;
        LegacyRepeaterPtr legacyRepeater;
        QList<TaskLocalAttachmentPtr> localAttachments;
        QString localAttachmentsJson;
        QString goalId;
        QString goalTitle;
        QString comparableGroupName;
        QString comparableSubgroupName;
        QList<MediaPtr> medias;
    };
    class RareBlock
    {
    public:
        RareBlock() = default;
        RareBlock(const RareBlock &other) : m_fields(copied(other)) {}
        RareBlock &operator=(const RareBlock &other)
        {
            if (this != &other)
                m_fields = copied(other);
            return *this;
        }
        const RareFields *get() const { return m_fields.get(); }
        RareFields *get() { return m_fields.get(); }
        RareFields &make()
        {
            if (!m_fields)
                m_fields = std::make_unique<RareFields>();
            return *m_fields;
        }

    private:
        static std::unique_ptr<RareFields> copied(const RareBlock &other)
        {
            return other.m_fields ? std::make_unique<RareFields>(*other.m_fields) : nullptr;
        }
        std::unique_ptr<RareFields> m_fields;
    };
    template <class Field>
    Field rare(Field RareFields::*field) const
    {
        const RareFields *fields = m_rare.get();
        return fields ? fields->*field : Field();
    }
    static constexpr quint32 kNoMark = kFieldMarkCount;   // a field no save writes (sort keys)
    // Sets a rarely used field, marking it changed (as `mark`) when the value differs; the block
    // is made only for a value.
    template <class Value>
    void setRare(Value RareFields::*field, const std::type_identity_t<Value> &value, quint32 mark = kNoMark)
    {
        if (mark != kNoMark && !isSameRareValue(rare(field), value))
            markFieldChanged(mark);
        if (m_rare.get() || !isEmptyValue(value))
            m_rare.make().*field = value;
    }
    template <class Value>
    static bool isSameRareValue(const Value &a, const Value &b)
    {
        return isSameFieldValue(a, b);
    }
    static bool isSameRareValue(const QList<MediaPtr> &a, const QList<MediaPtr> &b) { return isSameMediaList(a, b); }
    static bool isEmptyValue(const QString &text) { return text.isNull(); }
    static bool isEmptyValue(const QVDate &date) { return date.isNull(); }
    template <class Record>
    static bool isEmptyValue(const std::shared_ptr<Record> &record) { return !record; }
    template <class Item>
    static bool isEmptyValue(const QList<Item> &list) { return list.isEmpty(); }

    // copy() takes every member below by value (the rare block included) and then copies each
    // shared record: a new member held by pointer needs its line there.
    bool m_allday = true;
    bool m_now = false;
    bool m_isProjectActive = false;
    bool m_hasKVObserver = false;
    bool m_detailDataUnloaded = false;
    qint32 m_attribute = QVTaskAttributeInbox;
    QString m_repeatNo;
    QString m_title;
    QString m_notes;
    qint64 m_priority = 0;
    QVDate m_startAt;
    QVDate m_endAt;
    QList<ReminderPtr> m_reminders;
    QString m_remindersJson;
    QVDate m_maxReminderTime;
    RepeaterV4Ptr m_repeater;
    QString m_repeaterJson;
    QStringList m_tags;
    QString m_tagsJson;
    QString m_contextId;
    QString m_contextTitle;
    qint64 m_contextPosition = 0;
    QString m_projectId;
    quint64 m_estimatedTime = 0;
    quint64 m_spentTime = 0;
    mutable QString m_projectTitle;
    RareBlock m_rare;
};
