#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class Contact;
class Context;
class Goal;
class Project;
class SubTask;
class Tag;
class Task;
class TaskComment;

// What entities read from the signed-in user's database: names, stored positions, counts and the
// stored form of the items they refer to. The database floor serves it: putting a database in place
// (InitDB) installs the provider, which answers the current database's look-ups, and none while no
// database is open. Each operation answers as the table of the same name does.
class QVEntityLookups
{
public:
    virtual ~QVEntityLookups() = default;

    // The look-ups of the open database; null while none is open or no provider is installed.
    static std::shared_ptr<const QVEntityLookups> current();
    using Provider = std::shared_ptr<const QVEntityLookups> (*)();
    static void setProvider(Provider provider);

    // Names.
    virtual QString contextNameById(const QString &uuid) const = 0;
    virtual QString goalNameById(const QString &uuid) const = 0;
    virtual QStringList projectNamesIncludeCompletedAndTrash() const = 0;

    // Stored positions and counts.
    virtual qint64 positionForTask(const QString &uuid, const QString &repeatNo) const = 0;
    virtual qint64 positionForProject(const QString &uuid) const = 0;
    virtual qint64 positionForContext(const QString &uuid) const = 0;
    virtual qint64 positionForGoal(const QString &uuid) const = 0;
    virtual qint64 positionForSubtask(const QString &uuid) const = 0;
    virtual qint64 countOfSubTasksInTask(const QString &taskId, const QString &repeatNo) const = 0;
    virtual qint64 countOfAudioInTask(const QString &taskId, const QString &repeatNo) const = 0;

    // Stored items.
    virtual std::shared_ptr<Task> findTaskById(const QString &uuid, const QString &repeatNo) const = 0;
    virtual std::shared_ptr<Task> findTaskByIdWithoutFilter(const QString &uuid, const QString &repeatNo) const = 0;
    virtual QList<std::shared_ptr<Task>> findTasksInProjectById(const QString &projectId, bool withArchived,
                                                                bool withCompleted, bool withTrashed) const = 0;
    virtual std::shared_ptr<Project> findProjectById(const QString &uuid) const = 0;
    virtual std::shared_ptr<Context> findContextById(const QString &uuid) const = 0;
    virtual std::shared_ptr<Goal> findGoalById(const QString &uuid) const = 0;
    virtual std::shared_ptr<SubTask> findSubTaskById(const QString &uuid) const = 0;
    virtual std::shared_ptr<TaskComment> findCommentById(const QString &uuid) const = 0;
    virtual std::shared_ptr<Contact> findContactByUserId(const QString &userId) const = 0;
    virtual std::shared_ptr<Contact> findContactByEmail(const QString &email) const = 0;
    virtual std::shared_ptr<Tag> findTagByName(const QString &name) const = 0;
};
