#pragma once

#include "MediaProtocol.h"
#include "QVEnums.h"
#include "QVObject.h"
#include "TaskLocalAttachment.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class Project;
using ProjectPtr = std::shared_ptr<Project>;

// A project: a named outcome that groups tasks. It is active (its tasks show in the working
// boxes) or inactive (it waits in Someday or, with a start, in Scheduled until the rules activate
// it). It may sit in a context and serve a goal, carry local attachments and linked notes, and
// remember the task it was made from. Its box is computed from its state, never stored.
//
// The attachment list and the media list have no separate "none": an empty list is what a project
// without attachments or linked notes holds, and both forms write it the same way (attachments as
// null, medias as an empty array).
class Project : public QVObject
{
public:
    // Active, with the activation notice on; nothing else set.
    Project();
    // Stops watching the start.
    ~Project() override;

    // The base keys, then the project's own keys ("name", "notes", "status", "from_task",
    // "repeat_no", "group_by", "context", "goal", "start_at", "end_at", "active_notice", "pos",
    // "local_attachments", "medias"); the context and goal names are then looked up in their
    // tables. False, nothing read, for a missing or empty dictionary.
    bool initWithDictionay(const nlohmann::json &dict) override;
    nlohmann::json toDictionary() const override;
    // The JSON text of toDictionary().
    QString description() const override;

    bool isProject() const override { return true; }

    // ---- Pasteboard form (KWPasteboard) ----
    // Offered under the types of a plain string; the list names the stored project.
    QStringList writableTypesForPasteboard() const;
    // "QVKeyObjectUUID", the group and subgroup names while set and the context position. The type does not change it.
    QVariantMap pasteboardPropertyListForType(const QString &type) const;
    // Plain text (UTF-8 plain text among it).
    static QStringList readableTypesForPasteboard();
    // Always KWPasteboardTypes::ReadingAsPropertyList.
    static qint32 readingOptionsForType(const QString &type);
    // The stored project of the uuid with the group, subgroup and context position of the list; null when none is stored.
    static ProjectPtr fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &type);
    // Neither archived, trashed nor deleted.
    bool isEditable() const override;

    // Another project with the same uuid (both set), or this very object. A task never equals a
    // project, whatever its uuid.
    bool isEqual(const QVObject *other) const;
    bool isMatchObj(const QVObject *other) const { return isEqual(other); }

    // Boxes by the project's box (the projects box takes every live project), goals and contexts
    // by the project's references. A saved filter never lists a project in memory: its in-memory
    // test takes tasks only, and the filter query of the project table finds the projects.
    bool isBelongTo(const QVObject *owner) const override;
    // The box rule alone, for a box of the given type.
    bool isBelongToBoxType(qint32 boxType, bool tomorrowHidden) const;

    // NO only for the inactive status; a status never set logs an "[Assert]" line and reads active.
    bool isActive() const;
    // Open (not completed, trashed or archived) and active.
    bool canDeactivate() const;
    // Trash, Completed, Next / Today for active projects (without / with a start), Someday /
    // Tomorrow / Scheduled for inactive ones.
    QVBoxType getBoxType(bool tomorrowHidden) const;

    // Takes the stored position of this project's row (0 when it has none).
    void reloadPosition();

    // The attachments as the text of the attachment column ({"local_attachments": [...]}), or a
    // null text without attachments; rebuilt, and kept, on every call.
    QString localAttachmentsJsonString() const;
    void updatelocalAttachmentsJsonString() const;
    void setLocalAttachmentsJsonString(const QString &text) { m_localAttachmentsJsonString = text; }

    // After the user picked a box or a date: an end on an earlier day than the start becomes the
    // start; then, without a start, an end today or earlier is dropped.
    void adjustAfterMove();
    // An end not strictly after the start becomes the start.
    void updateEndAfterStart();
    // Called on every change of the start while the project watches it.
    void startAtUpdated(const QVDate &old, const QVDate &current);
    // Watching the project's own start: while on, every setStartAt runs startAtUpdated.
    void addSelfObservers();
    void removeSelfObservers();

    // Linked notes.
    QList<MediaPtr> mediasWithType(qint32 type) const;
    void addMedia(const MediaPtr &media);              // unless an equal one is already there
    void removeMedia(const MediaPtr &media);           // every equal one
    void removeMediaAtIndex(quint64 index, qint32 type);

    // Sort keys of the list model: the date, or the distant future when it is not set.
    QVDate comparableStartAt() const;
    QVDate comparableEndAt() const;
    QVDate comparableUpdated() const;

    // The fields a local save writes when they changed (see QVObject).
    enum Field : quint32 { FieldTitle = FirstOwnField, FieldNotes, FieldStatus, FieldFromTask, FieldRepeatNo, FieldGroupBy, FieldStartAt, FieldEndAt, FieldContext, FieldGoal, FieldActiveNotice, FieldLocalAttachments, FieldMedias };
    QString title() const { return m_title; }
    void setTitle(const QString &title) { setField(m_title, title, FieldTitle); }
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { setField(m_notes, notes, FieldNotes); }
    qint32 status() const { return m_status; }
    void setStatus(qint32 status) { setField(m_status, status, FieldStatus); }
    QString fromTask() const { return m_fromTask; }
    void setFromTask(const QString &uuid) { setField(m_fromTask, uuid, FieldFromTask); }
    QString repeatNo() const { return m_repeatNo; }
    void setRepeatNo(const QString &repeatNo) { setField(m_repeatNo, repeatNo, FieldRepeatNo); }
    QString groupBy() const { return m_groupBy; }
    void setGroupBy(const QString &groupBy) { setField(m_groupBy, groupBy, FieldGroupBy); }
    QVDate startAt() const { return m_startAt; }
    void setStartAt(const QVDate &startAt);
    QVDate endAt() const { return m_endAt; }
    void setEndAt(const QVDate &endAt) { setField(m_endAt, endAt, FieldEndAt); }
    QString contextId() const { return m_contextId; }
    void setContextId(const QString &uuid) { setField(m_contextId, uuid, FieldContext); }
    QString contextTitle() const { return m_contextTitle; }
    void setContextTitle(const QString &title) { m_contextTitle = title; }
    QString goalId() const { return m_goalId; }
    void setGoalId(const QString &uuid) { setField(m_goalId, uuid, FieldGoal); }
    QString goalTitle() const { return m_goalTitle; }
    void setGoalTitle(const QString &title) { m_goalTitle = title; }
    bool activeNotice() const { return m_activeNotice; }
    void setActiveNotice(bool on) { setField(m_activeNotice, on, FieldActiveNotice); }
    qint64 priority() const { return 0; }
    QString comparableGroupName() const { return m_comparableGroupName; }
    void setComparableGroupName(const QString &name) { m_comparableGroupName = name; }
    QString comparableSubgroupName() const { return m_comparableSubgroupName; }
    void setComparableSubgroupName(const QString &name) { m_comparableSubgroupName = name; }
    qint64 contextPosition() const { return m_contextPosition; }
    void setContextPosition(qint64 position) { m_contextPosition = position; }
    bool hasKVObserver() const { return m_hasKVObserver; }
    QList<TaskLocalAttachmentPtr> localAttachments() const { return m_localAttachments; }
    void setLocalAttachments(const QList<TaskLocalAttachmentPtr> &list) { setField(m_localAttachments, list, FieldLocalAttachments); }
    QList<MediaPtr> medias() const { return m_medias; }
    void setMedias(const QList<MediaPtr> &medias);

private:
    QString m_title;
    QString m_notes;
    qint32 m_status = QVProjectStatusActive;
    QString m_fromTask;
    QString m_repeatNo;
    QString m_groupBy;
    QVDate m_startAt;
    QVDate m_endAt;
    QString m_contextId;
    QString m_contextTitle;
    QString m_goalId;
    QString m_goalTitle;
    bool m_activeNotice = true;
    QString m_comparableGroupName;
    QString m_comparableSubgroupName;
    qint64 m_contextPosition = 0;
    bool m_hasKVObserver = false;
    QList<TaskLocalAttachmentPtr> m_localAttachments;
    mutable QString m_localAttachmentsJsonString;
    QList<MediaPtr> m_medias;
};
