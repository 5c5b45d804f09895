#pragma once

#include "QVObject.h"

class TaskComment;
using TaskCommentPtr = std::shared_ptr<TaskComment>;

// One remark on a task instance (task uuid plus repeat number; none or empty for the task
// itself), written by the user or by a contact the task is shared with. `author` is the writer's
// user id at the service. Comments have no manual order: they are listed by creation time.
class TaskComment : public QVObject
{
public:
    TaskComment() = default;

    bool initWithDictionay(const nlohmann::json &dict) override;
    nlohmann::json toDictionary() const override;

    QString description() const override;

    // The fields a local save writes when they changed (see QVObject).
    enum Field : quint32 { FieldContent = FirstOwnField, FieldHidden, FieldTaskId, FieldRepeatNo, FieldAuthor, FieldAuthorEmail };
    QString content() const { return m_content; }
    void setContent(const QString &content) { setField(m_content, content, FieldContent); }
    QVDate hidden() const { return m_hidden; }
    void setHidden(const QVDate &hidden) { setField(m_hidden, hidden, FieldHidden); }
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &taskId) { setField(m_taskId, taskId, FieldTaskId); }
    QString repeatNo() const { return m_repeatNo; }
    void setRepeatNo(const QString &repeatNo) { setField(m_repeatNo, repeatNo, FieldRepeatNo); }
    QString author() const { return m_author; }
    void setAuthor(const QString &author) { setField(m_author, author, FieldAuthor); }
    QString authorEmail() const { return m_authorEmail; }
    void setAuthorEmail(const QString &authorEmail) { setField(m_authorEmail, authorEmail, FieldAuthorEmail); }

    bool isTaskComment() const override { return true; }

private:
    QString m_content;
    QVDate m_hidden;
    QString m_taskId;
    QString m_repeatNo;
    QString m_author;
    QString m_authorEmail;
};
