#pragma once

#include "QVIndexPath.h"

#include <memory>
#include <optional>

class QVTableData;
class QVTableView;
class Task;

// The table side of a plan list: the changes the upkeep asks for, each in the numbering the
// table holds at that moment (rows going out in the numbering before the change, rows coming in
// in the numbering after it). The table asks its view delegate for the new counts.
class QVPlanListTable
{
public:
    virtual ~QVPlanListTable() = default;
    virtual void reloadData() = 0;
    virtual void insertSection(qint64 section) = 0;
    virtual void deleteSection(qint64 section) = 0;
    virtual void insertRow(const QVIndexPath &path) = 0;
    virtual void deleteRow(const QVIndexPath &path) = 0;
    virtual void reloadRow(const QVIndexPath &path) = 0;
};

// A QVPlanListTable over the step's real table (not owned).
class QVPlanTableViewAdapter : public QVPlanListTable
{
public:
    explicit QVPlanTableViewAdapter(QVTableView *table)
        : m_table(table)
    {
    }
    void reloadData() override;
    void insertSection(qint64 section) override;
    void deleteSection(qint64 section) override;
    void insertRow(const QVIndexPath &path) override;
    void deleteRow(const QVIndexPath &path) override;
    void reloadRow(const QVIndexPath &path) override;

private:
    QVTableView *m_table;
};

// What re-placing one task did to a list, for the follow-up the step runs: the task was added
// (at `to`), moved (from `from` to `to`, possibly the same place), removed (from `from`), or
// nothing happened. `placed` is the task's new place when the table shows it there.
struct QVPlanListChange
{
    enum class Kind { None, Added, Moved, Removed };
    Kind kind = Kind::None;
    std::optional<QVIndexPath> from;
    std::optional<QVIndexPath> to;
    std::optional<QVIndexPath> placed;
};

// The upkeep of one plan list (Today: one section; Next: a section per project, each of which
// can be folded or show only its first task) after one task changed: the model first, then the
// least the table needs. A table reloads as a whole only when its list was empty and receives a
// task. Pure list arithmetic; the step runs the follow-ups (estimate fields, heights, the bars).
namespace QVDailyPlanUpkeep {

// Takes the task out of the list and puts it back where the list sorts it, when the list still
// takes it; otherwise it only leaves (as removeTask).
QVPlanListChange replaceTask(const std::shared_ptr<Task> &task, QVTableData &data, QVPlanListTable &table);

// Takes the task out of the list; nothing when the list does not hold it.
QVPlanListChange removeTask(const std::shared_ptr<Task> &task, QVTableData &data, QVPlanListTable &table);

} // namespace QVDailyPlanUpkeep
