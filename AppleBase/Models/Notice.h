#pragma once

#include "QVObject.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class Notice;
using NoticePtr = std::shared_ptr<Notice>;

// The notice types the service sends (the wire value of "notice_type").
inline constexpr QLatin1String QVStrNoticeTypeSystem("SYSTEM");
inline constexpr QLatin1String QVStrNoticeTypeForward("FORWARD");
inline constexpr QLatin1String QVStrNoticeTypeReceiverCompleted("RECEIVER_COMPLETED");
inline constexpr QLatin1String QVStrNoticeTypeAllReceiverCompleted("ALL_RECEIVER_COMPLETED");
inline constexpr QLatin1String QVStrNoticeTypeSenderCompleted("SENDER_COMPLETED");
inline constexpr QLatin1String QVStrNoticeTypeSenderDeleted("SENDER_DELETED");
inline constexpr QLatin1String QVStrNoticeTypeNewComment("NEW_COMMENT");
inline constexpr QLatin1String QVStrNoticeTypeActivateByTask("ACTIVATE_BY_TASK");
inline constexpr QLatin1String QVStrNoticeTypeAutoActivateProject("AUTO_ACTIVATE_PROJECT");
inline constexpr QLatin1String QVStrNoticeTypeReminder("REMINDER");
inline constexpr QLatin1String QVStrNoticeTypeInvite("INVITE");
inline constexpr QLatin1String QVStrNoticeTypeAccept("ACCEPT");
inline constexpr QLatin1String QVStrNoticeTypeReject("REJECT");
inline constexpr QLatin1String QVStrNoticeTypeAd("AD");

// The user's answer to an invitation ("result").
inline constexpr QLatin1String QVStrNoticeResultPass("PASS");
inline constexpr QLatin1String QVStrNoticeResultReject("REJECT");

// A message the sync service delivers to the user: a task sent to the user, a shared task
// completed or deleted, a new comment on a shared task, a contact invitation and its answer, a
// message of the service itself. Built from its wire form, a notice also fills three display
// fields from the local store (the title of the task or project it is about, the comment text and
// a list of task titles); those, and `poppedup`, live only in the notice table.
class Notice : public QVObject
{
public:
    Notice() = default;

    // A notice from its wire form, sender and display fields completed; null for a missing or
    // empty dictionary.
    static NoticePtr fromDictionary(const nlohmann::json &dict) { return QVObject::fromDictionary<Notice>(dict); }

    // Reads the wire keys ("force_popup": a number whose integer value is not 0), then fills a
    // missing sender e-mail and nickname from the stored contact of the sender's user id and
    // derives the display fields. Reads the contact, task, project and comment tables.
    bool initWithDictionay(const nlohmann::json &dict) override;
    // The base keys, then "result", "sender", "sender_email", "read" (0 when unread),
    // "repeat_no", "sender_nickname", "target_id", "comment", "title", "body", "notice_type" and
    // "force_popup" (a boolean). Unset texts are written as null; the display fields and
    // `poppedup` never go on the wire.
    nlohmann::json toDictionary() const override;
    // The JSON text of toDictionary().
    QString description() const override;

    bool isNotice() const override { return true; }
    bool isType(const QString &type) const { return m_type == type; }

    // The name (e-mail) of the stored contact with that user id; null when there is none, the
    // empty text for an empty id.
    static QString senderNickname(const QString &userId);
    static QString senderEmail(const QString &userId);
    // The display title: for notices about a task, the stored task instance's title; for
    // notices about a project, the stored project's name (null when not stored); the empty text
    // for every other type.
    static QString bodyTitleByType(const QString &type, const QString &targetId, const QString &repeatNo);
    // The display text: a "NEW_COMMENT" notice's stored comment content (null when not stored);
    // the empty text for every other type.
    static QString bodySectionByType(const QString &type, const QString &commentId);
    // The display list: for "ACTIVATE_BY_TASK", the titles of the project's open tasks (not
    // archived, completed, trashed, hidden or deleted) that start today, in the task table's
    // order; empty for every other type.
    static QStringList bodyContentByType(const QString &type, const QString &targetId);

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString body() const { return m_body; }
    void setBody(const QString &body) { m_body = body; }
    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    QVDate read() const { return m_read; }
    void setRead(const QVDate &read) { m_read = read; }
    bool forcePopup() const { return m_forcePopup; }
    void setForcePopup(bool forcePopup) { m_forcePopup = forcePopup; }
    QString senderId() const { return m_senderId; }
    void setSenderId(const QString &senderId) { m_senderId = senderId; }
    QString senderMail() const { return m_senderMail; }
    void setSenderMail(const QString &senderMail) { m_senderMail = senderMail; }
    QString senderNickname() const { return m_senderNickname; }
    void setSenderNickname(const QString &senderNickname) { m_senderNickname = senderNickname; }
    QString commentId() const { return m_commentId; }
    void setCommentId(const QString &commentId) { m_commentId = commentId; }
    QString targetId() const { return m_targetId; }
    void setTargetId(const QString &targetId) { m_targetId = targetId; }
    QString taskRepeatno() const { return m_taskRepeatno; }
    void setTaskRepeatno(const QString &taskRepeatno) { m_taskRepeatno = taskRepeatno; }
    QString result() const { return m_result; }
    void setResult(const QString &result) { m_result = result; }
    bool poppedup() const { return m_poppedup; }
    void setPoppedup(bool poppedup) { m_poppedup = poppedup; }
    QString bodyTitle() const { return m_bodyTitle; }
    void setBodyTitle(const QString &bodyTitle) { m_bodyTitle = bodyTitle; }
    QString bodySection() const { return m_bodySection; }
    void setBodySection(const QString &bodySection) { m_bodySection = bodySection; }
    // None when no list was ever derived or stored; an empty list is a list.
    std::optional<QStringList> bodyContents() const { return m_bodyContents; }
    void setBodyContents(const std::optional<QStringList> &bodyContents) { m_bodyContents = bodyContents; }

private:
    QString m_title;
    QString m_body;
    QString m_type;
    QVDate m_read;
    bool m_forcePopup = false;
    QString m_senderId;
    QString m_senderMail;
    QString m_senderNickname;
    QString m_commentId;
    QString m_targetId;
    QString m_taskRepeatno;
    QString m_result;
    bool m_poppedup = false;
    QString m_bodyTitle;
    QString m_bodySection;
    std::optional<QStringList> m_bodyContents;
};
