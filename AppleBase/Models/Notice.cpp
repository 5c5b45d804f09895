/*
 * Reads a notice from JSON, fills in missing sender details from the contacts, and works out the
 * texts to display from the notice type. The display texts are looked up through the current
 * QVEntityLookups while the notice is being read, so they reflect what is stored at that time.
 * Writing the dictionary leaves them out, but sender details filled in from a contact are written
 * like received ones.
 */
#include "Notice.h"

#include "Contact.h"
#include "Project.h"
#include "QVEntityListConversion.h"
#include "QVEntityLookups.h"
#include "QVTypeChecked.h"
#include "Task.h"
#include "TaskComment.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The types whose display title is the title of the task they are about.
bool isAboutTask(const QString &type)
{
    return type == QVStrNoticeTypeForward || type == QVStrNoticeTypeAllReceiverCompleted
           || type == QVStrNoticeTypeReceiverCompleted || type == QVStrNoticeTypeSenderCompleted
           || type == QVStrNoticeTypeSenderDeleted || type == QVStrNoticeTypeNewComment;
}

bool isAboutProject(const QString &type)
{
    // Both types take their title from a project, but only the first also gets a list of task
    // titles in bodyContentByType.
    return type == QVStrNoticeTypeActivateByTask || type == QVStrNoticeTypeAutoActivateProject;
}

ContactPtr contactOfUserId(const QString &userId)
{
    // The local shared pointer keeps the lookups alive for the length of the call.
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    return lookups ? lookups->findContactByUserId(userId) : nullptr;
}

} // namespace

bool Notice::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_result = stringForKey(dict, "result");
    m_senderId = stringForKey(dict, "sender");
    m_senderMail = stringForKey(dict, "sender_email");
    m_read = dateForKeyInMilliSeconds(dict, "read");
    m_taskRepeatno = stringForKey(dict, "repeat_no");
    m_senderNickname = stringForKey(dict, "sender_nickname");
    m_targetId = stringForKey(dict, "target_id");
    m_commentId = stringForKey(dict, "comment");
    m_title = stringForKey(dict, "title");
    m_body = stringForKey(dict, "body");
    m_type = stringForKey(dict, "notice_type");
    m_forcePopup = longLongForKey(dict, "force_popup").value_or(0) != 0;

    // A received address wins; the contact is consulted only when the address is empty and a
    // sender id exists. This has to come after both keys are read, and the result may still be
    // empty when no contact is found.
    if (m_senderMail.isEmpty() && !m_senderId.isEmpty())
        m_senderMail = senderEmail(m_senderId);
    if (m_senderNickname.isEmpty() && !m_senderId.isEmpty())
        m_senderNickname = senderNickname(m_senderId);
    // A system notice brings its own title and body. For other types both are derived from the
    // target, repeat number and comment ids, which must be read by now.
    if (isType(QVStrNoticeTypeSystem)) {
        m_bodyTitle = m_title;
        m_bodySection = m_body;
    } else {
        m_bodyTitle = bodyTitleByType(m_type, m_targetId, m_taskRepeatno);
        m_bodySection = bodySectionByType(m_type, m_commentId);
    }
    // Runs for system notices too; the list stays empty for every type but
    // QVStrNoticeTypeActivateByTask.
    m_bodyContents = bodyContentByType(m_type, m_targetId);
    return true;
}

json Notice::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "result", m_result);
    setUnCheckedObject(dict, "sender", m_senderId);
    setUnCheckedObject(dict, "sender_email", m_senderMail);
    setDateInMilliSeconds(dict, "read", m_read);
    setUnCheckedObject(dict, "repeat_no", m_taskRepeatno);
    setUnCheckedObject(dict, "sender_nickname", m_senderNickname);
    setUnCheckedObject(dict, "target_id", m_targetId);
    setUnCheckedObject(dict, "comment", m_commentId);
    setUnCheckedObject(dict, "title", m_title);
    setUnCheckedObject(dict, "body", m_body);
    setUnCheckedObject(dict, "notice_type", m_type);
    setUnCheckedObject(dict, "force_popup", json(m_forcePopup));
    return dict;
}

QString Notice::description() const
{
    return jsonText(toDictionary());
}

QString Notice::senderNickname(const QString &userId)
{
    if (userId.isEmpty())
        return QStringLiteral("");
    const ContactPtr contact = contactOfUserId(userId);
    // An id without a matching contact gives a null text, whereas an empty id gives an empty,
    // non-null one. senderEmail follows the same rule.
    return contact ? contact->name() : QString();
}

QString Notice::senderEmail(const QString &userId)
{
    if (userId.isEmpty())
        return QStringLiteral("");
    const ContactPtr contact = contactOfUserId(userId);
    return contact ? contact->email() : QString();
}

QString Notice::bodyTitleByType(const QString &type, const QString &targetId, const QString &repeatNo)
{
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    if (isAboutTask(type)) {
        // A task is looked up by id and repeat number together, a project below by id alone.
        // Either gives a null title when it is not found or no lookups are available.
        const TaskPtr task = lookups ? lookups->findTaskById(targetId, repeatNo) : nullptr;
        return task ? task->title() : QString();
    }
    if (isAboutProject(type)) {
        const ProjectPtr project = lookups ? lookups->findProjectById(targetId) : nullptr;
        return project ? project->title() : QString();
    }
    // Types outside both groups get an empty, non-null title.
    return QStringLiteral("");
}

QString Notice::bodySectionByType(const QString &type, const QString &commentId)
{
    // Only a new-comment notice has a section here; its text is the content of the comment, or
    // null when that comment cannot be found.
    if (type != QVStrNoticeTypeNewComment)
        return QStringLiteral("");
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    const TaskCommentPtr comment = lookups ? lookups->findCommentById(commentId) : nullptr;
    return comment ? comment->content() : QString();
}

QStringList Notice::bodyContentByType(const QString &type, const QString &targetId)
{
    QStringList titles;
    if (type != QVStrNoticeTypeActivateByTask)
        return titles;
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    if (!lookups)
        return titles;
    const QList<TaskPtr> tasks = lookups->findTasksInProjectById(targetId, false, false, false);
    for (const TaskPtr &task : tasks) {
        // Of three tasks starting yesterday, today and tomorrow, only the second is listed. The
        // test uses the day on which the notice is read, so reading the same notice on another day
        // can give a different list.
        if (task && task->startAt().isToday())
            titles << task->title();
    }
    return titles;
}
