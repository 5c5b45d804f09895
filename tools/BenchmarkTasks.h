#pragma once

// The task rows the store benchmarks share.

#include "BenchmarkSQLite.h"

#include "Box.h"
#include "QVDBBox.h"
#include "QVDatabase.h"
#include "QVDate.h"
#include "QVEnums.h"
#include "QVServices.h"
#include "QVStringHelpers.h"
#include "Task.h"

#include <QTemporaryDir>

namespace Benchmark {

// The start the store benchmarks share: the command line's count and rounds (each missing one
// taking its default), the program's services, and a fresh store named "store" in a temporary
// folder that lives as long as the run.
struct StoreRun
{
    int count = 0;
    int rounds = 0;
    QTemporaryDir root;

    // False, with the usage printed, when an argument is not a whole number above zero.
    bool begin(int argc, char *argv[], int defaultCount, int defaultRounds, const char *usage)
    {
        const std::optional<std::vector<int>> arguments = positiveArguments(argc, argv, {defaultCount, defaultRounds});
        if (!arguments) {
            out() << "usage: " << usage << "\n";
            return false;
        }
        count = (*arguments)[0];
        rounds = (*arguments)[1];
        QVInstallServices();
        if (!root.isValid())
            fail(QStringLiteral("make a temporary folder"));
        openStore(root, QStringLiteral("store"));
        return true;
    }
};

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

// A new item of an entity with a title: a fresh uuid, the index as position (times 1,024) and
// creation order (one second older per index), updated now.
template <class Item>
std::shared_ptr<Item> named(const QString &title, qint64 index, const QVDate &now)
{
    auto item = std::make_shared<Item>();
    item->setUuid(createUUID());
    item->setTitle(title);
    item->setPosition(index * 1024);
    item->setCreated(now.addingSeconds(-double(index)));
    item->setUpdated(now);
    return item;
}

// The fixed boxes, all shown, in their order; false when one could not be stored.
inline bool storeFixedBoxes(const QVDatabase &db)
{
    int position = 0;
    for (const QVBoxType type : {QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeTomorrow, QVBoxTypeNext, QVBoxTypeScheduled,
                                 QVBoxTypeSomeday, QVBoxTypeWaiting, QVBoxTypeCompleted, QVBoxTypeTrash,
                                 QVBoxTypeProjects}) {
        auto box = std::make_shared<Box>();
        box->setUuid(createUUID());
        box->setType(type);
        box->setPosition(position++);
        if (!db.dbBox().save(box, true))
            return false;
    }
    return true;
}

} // namespace Benchmark
