#pragma once

// The task rows the store benchmarks share.

#include "BenchmarkSQLite.h"

#include "QVDate.h"
#include "QVEnums.h"
#include "QVStringHelpers.h"
#include "Task.h"

namespace Benchmark {

// Five kinds of tasks in turn: planned for today, Next, Inbox, Someday and Waiting; every third
// one with a deadline, every seventh one with tags.
inline TaskPtr makeTask(int index, const QVDate &today)
{
    auto task = std::make_shared<Task>();
    task->setUuid(createUUID());
    task->setTitle(QStringLiteral("Task number %1").arg(index));
    task->setNotes(QStringLiteral("Notes of task %1").arg(index));
    task->setCreated(today.addingSeconds(-index));
    task->setUpdated(today);
    task->setPosition(qint64(index) * 1024);
    task->setSerialNo(quint64(index) + 1);
    static const QVTaskAttribute kinds[] = {QVTaskAttributePlan, QVTaskAttributeNext, QVTaskAttributeInbox,
                                            QVTaskAttributeNoPlan, QVTaskAttributeWaiting};
    const QVTaskAttribute kind = kinds[index % 5];
    task->setAttribute(kind);
    if (kind == QVTaskAttributePlan)
        task->setStoredStartAt(today.addingSeconds(-86400.0 * (index % 3)));
    if (index % 3 == 0)
        task->setEndAt(today.addingSeconds(86400.0 * (index % 10)));
    if (index % 7 == 0)
        task->setTags({QStringLiteral("home"), QStringLiteral("errand")});
    return task;
}

} // namespace Benchmark
