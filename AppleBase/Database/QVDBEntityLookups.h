#pragma once

#include "QVEntityLookups.h"

class QVDatabase;

// The entities' look-ups (QVEntityLookups) answered by the tables of one database. Each database
// object holds one; install() makes QVEntityLookups::current() answer with the current database's,
// as QVDatabase::replaceCurrent (and so InitDB) does.
class QVDBEntityLookups final : public QVEntityLookups
{
public:
    explicit QVDBEntityLookups(const QVDatabase &database) : m_database(database) {}
    QVDBEntityLookups(const QVDBEntityLookups &) = delete;
    QVDBEntityLookups &operator=(const QVDBEntityLookups &) = delete;

    // Installs the provider of QVEntityLookups::current(): the look-ups of QVDatabase::current(),
    // kept alive with it while a caller holds them.
    static void install();

    QString contextNameById(const QString &uuid) const override;
    QString goalNameById(const QString &uuid) const override;
    QStringList projectNamesIncludeCompletedAndTrash() const override;

    qint64 positionForTask(const QString &uuid, const QString &repeatNo) const override;
    qint64 positionForProject(const QString &uuid) const override;
    qint64 positionForContext(const QString &uuid) const override;
    qint64 positionForGoal(const QString &uuid) const override;
    qint64 positionForSubtask(const QString &uuid) const override;
    qint64 countOfSubTasksInTask(const QString &taskId, const QString &repeatNo) const override;
    qint64 countOfAudioInTask(const QString &taskId, const QString &repeatNo) const override;

    std::shared_ptr<Task> findTaskById(const QString &uuid, const QString &repeatNo) const override;
    std::shared_ptr<Task> findTaskByIdWithoutFilter(const QString &uuid, const QString &repeatNo) const override;
    QList<std::shared_ptr<Task>> findTasksInProjectById(const QString &projectId, bool withArchived,
                                                        bool withCompleted, bool withTrashed) const override;
    std::shared_ptr<Project> findProjectById(const QString &uuid) const override;
    std::shared_ptr<Context> findContextById(const QString &uuid) const override;
    std::shared_ptr<Goal> findGoalById(const QString &uuid) const override;
    std::shared_ptr<SubTask> findSubTaskById(const QString &uuid) const override;
    std::shared_ptr<TaskComment> findCommentById(const QString &uuid) const override;
    std::shared_ptr<Contact> findContactByUserId(const QString &userId) const override;
    std::shared_ptr<Contact> findContactByEmail(const QString &email) const override;
    std::shared_ptr<Tag> findTagByName(const QString &name) const override;

private:
    const QVDatabase &m_database;
};
