#pragma once

// A small store for the upload tests: one object of each kind the tests name, saved as the local
// user made them, with fixed times so that state records can be compared.

#include "../Database/DatabaseTestFixture.h"

#include "Contact.h"
#include "Context.h"
#include "Goal.h"
#include "Notice.h"
#include "Project.h"
#include "QVDatabase.h"
#include "QVOperation.h"
#include "SubTask.h"
#include "Tag.h"
#include "Task.h"
#include "TaskComment.h"
#include "UserAvatar.h"

#include <QStringList>

namespace SyncTest {

// 2026-12-01 10:00:00 UTC and later times of the fixtures, in seconds.
constexpr double kBase = 1796119200.0;
inline QVDate at(int minutes) { return QVDate::fromTimeIntervalSince1970(kBase + minutes * 60.0); }
inline qint64 wireAt(int minutes) { return qint64((kBase + minutes * 60.0) * 1000); }

// "itemType/opType/uuid/extraId", extra id "~" for none.
inline QVOperation operationOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    return QVOperation(parts.value(1).toInt(), parts.value(0).toInt(), parts.value(2),
                       parts.value(3) == QLatin1String("~") ? QString() : parts.value(3));
}

inline QString labelOf(const QVOperation &operation)
{
    return QStringLiteral("%1/%2/%3/%4")
        .arg(QString::number(operation.itemType()), QString::number(operation.opType()), operation.uuid(),
             operation.extraId().isNull() ? QStringLiteral("~") : operation.extraId());
}

// The operation log of the database file, oldest row first, as labels.
inline QStringList queuedOperations(const QString &path)
{
    QStringList labels;
    for (const QString &row : DatabaseTest::queryPlain(
             path, QStringLiteral("select zitemtype, zoptype, zitemid, ifnull(zextraid, '~') from ZOperationLogs order by z_pk")))
        labels << QString(row).replace(QLatin1Char('|'), QLatin1Char('/'));
    return labels;
}

template <class T>
std::shared_ptr<T> base(const QString &uuid, quint64 usn)
{
    auto object = std::make_shared<T>();
    object->setUuid(uuid);
    object->setSerialNo(usn);
    object->setCreated(at(0));
    object->setUpdated(at(1));
    return object;
}

// Tag G1 "home", context C1 "Office", project P1 "Work" (in C1), goal O1 "Fit" (completed at 2),
// task T1 "Call" in P1 and C1 (completed 3, trashed 4, archived 5, deleted 6) and its instance
// "20261214", the open task T3 "Plan" in P1 and C1, subtask S1, comment M1 (hidden 7), notice N1 (read 8), contact K1 and the avatar
// of user "u1". Every object has sequence number 7.
inline bool storeObjects()
{
    const auto db = QVDatabase::current();
    if (!db)
        return false;
    auto tag = base<Tag>(QStringLiteral("G1"), 7);
    tag->setTitle(QStringLiteral("home"));
    auto context = base<Context>(QStringLiteral("C1"), 7);
    context->setTitle(QStringLiteral("Office"));
    auto project = base<Project>(QStringLiteral("P1"), 7);
    project->setTitle(QStringLiteral("Work"));
    auto goal = base<Goal>(QStringLiteral("O1"), 7);
    goal->setTitle(QStringLiteral("Fit"));
    goal->setCompleted(at(2));
    auto task = base<Task>(QStringLiteral("T1"), 7);
    task->setTitle(QStringLiteral("Call"));
    task->setProjectId(QStringLiteral("P1"));
    task->setContextId(QStringLiteral("C1"));
    task->setContextTitle(QStringLiteral("Office"));
    task->setCompleted(at(3));
    task->setTrashed(at(4));
    task->setArchived(at(5));
    task->setDeleted(at(6));
    auto instance = base<Task>(QStringLiteral("T1"), 7);
    instance->setTitle(QStringLiteral("Call"));
    instance->setRepeatNo(QStringLiteral("20261214"));
    instance->setCompleted(at(9));
    auto live = base<Task>(QStringLiteral("T3"), 7);
    live->setTitle(QStringLiteral("Plan"));
    live->setProjectId(QStringLiteral("P1"));
    live->setContextId(QStringLiteral("C1"));
    live->setContextTitle(QStringLiteral("Office"));
    auto subtask = base<SubTask>(QStringLiteral("S1"), 7);
    subtask->setTitle(QStringLiteral("Dial"));
    subtask->setTaskId(QStringLiteral("T1"));
    auto comment = base<TaskComment>(QStringLiteral("M1"), 7);
    comment->setContent(QStringLiteral("Note"));
    comment->setTaskId(QStringLiteral("T1"));
    comment->setHidden(at(7));
    auto notice = base<Notice>(QStringLiteral("N1"), 7);
    notice->setRead(at(8));
    auto contact = base<Contact>(QStringLiteral("K1"), 7);
    contact->setName(QStringLiteral("Ann"));
    contact->setEmail(QStringLiteral("ann@example.org"));
    auto avatar = std::make_shared<UserAvatar>();
    avatar->setUserId(QStringLiteral("u1"));
    avatar->setImageData(QByteArray("\x89PNG", 4));
    avatar->setFilename(QStringLiteral("me.png"));
    return db->dbTag().save(tag, true) && db->dbContext().save(context, true) && db->dbProject().save(project, true)
           && db->dbGoal().save(goal, true) && db->dbTask().save(task, true) && db->dbTask().save(instance, true) && db->dbTask().save(live, true)
           && db->dbSubTask().save(subtask, true) && db->dbComment().save(comment, true)
           && db->dbNotice().save(notice, true) && db->dbContact().save(contact, true)
           && db->dbUserAvatar().save(avatar);
}

} // namespace SyncTest
