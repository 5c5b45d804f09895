#pragma once

#include "Project.h"
#include "QVSmartTaskData.h"
#include "SubTask.h"
#include "Task.h"

#include <QString>
#include <QStringList>

class QVItemEditDelegate;

// The task rules beyond saving one task: sending a task to a contact, turning a subtask into a task
// of a project and a task into a project, giving a task its tags, building a task from a typed
// line, and the display names of a task's sender and assignee. Every task is stored through
// QVBizTask (with its operation), every other item through its own rule service. One
// process-wide instance; main thread only.
class QVBizTaskConvert
{
public:
    static QVBizTaskConvert &sharedInstance();

    // Sends the task to the contact stored with that e-mail address. A task not yet assigned is
    // itself sent: it becomes a waiting task without start, context or repeat rule, assigned to
    // the contact. An assigned task is left alone and a copy is sent (with copies of its undeleted
    // subtasks, its comments and its audio notes), pointing back to it by sentOrigin. The task
    // sent, or null for a malformed or unknown address or a failed save.
    TaskPtr sendTask(const TaskPtr &task, const QString &assigneeEmail, bool autoComplete);
    // A new stored Next task of the project made from the subtask (title cut to 254 units when
    // longer than 255; completed when the subtask is). Null when it could not be stored.
    TaskPtr convertFromSubTask(const SubTaskPtr &subtask, const ProjectPtr &project);
    // Stores a tag for every name that is not among the cached tag names, each name once.
    void saveNewTag(const QStringList &names);
    // Gives the task the first five distinct names, trimmed and cut to 29 units when longer than
    // 30, and stores the new ones as tags. The task is not stored. Always true.
    bool saveTags(const QStringList &names, const TaskPtr &task);
    // A new task, not stored, from the quick-add data, its names trimmed first
    // (QVSmartTaskData::withNamesTrimmed): the named project found (an only completed one reopened
    // through `delegate`) or made, the named context found or made, the tags given. Null for an
    // empty title.
    TaskPtr makeTaskFromTaskData(const QVSmartTaskData &typed, QVItemEditDelegate *delegate);
    // 0 when the task may become a project; 2, after telling the user, when a project of its title
    // exists that is neither archived nor trashed.
    qint64 preCheckOfConvertToProject(const TaskPtr &task);
    // Makes a project of the task: the project is stored first, then the task is hidden (701);
    // when hiding fails the project is not kept. Only then are its comments hidden and its
    // subtasks turned into tasks of the project. `observer` (may be null) receives edit types 12
    // for the task and 13 for the project. Null when nothing was converted (the task unchanged).
    ProjectPtr convertToProject(const TaskPtr &task, QVItemEditDelegate *observer = nullptr);

    // The name (else the e-mail) of the cached contact of that user id or e-mail, else the e-mail,
    // else the localized "unknown_contact"; null when both are empty.
    static QString contactIdentifierWthUserUUID(const QString &userId, const QString &email);
    static QString senderNameOfTask(const TaskPtr &task);     // null for a task not received
    static QString assigneeNameOfTask(const TaskPtr &task);   // null for a task not assigned

    static constexpr qsizetype MaxBuiltTitleLength = 254;
    static constexpr qsizetype MaxTagLength = 29;
    static constexpr qsizetype MaxTags = 5;
    static constexpr qsizetype MaxProjectNotesLength = 10000;

private:
    QVBizTaskConvert() = default;
    // Copies the children of the task `uuid`/`repeatNo` to the task `copy`.
    void copyChildren(const QString &uuid, const QString &repeatNo, const TaskPtr &copy);
};
